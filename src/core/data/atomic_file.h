// Whole-file reading and writing; a write replaces the target only once the new bytes are complete.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace lomira {

// Writes bytes to a temporary file in the target's folder and renames it over the target,
// so that a failed write leaves the previous file as it was.
TResult<void> WriteFileAtomically(const std::string& path, std::string_view bytes);

// Reads a whole file as bytes. A file larger than maxBytes is refused ("… ist zu groß") as
// soon as that many bytes have been read, so a huge file never fills the memory.
TResult<std::string> ReadWholeFile(const std::string& path,
                                   std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

// The existing regular file that path names, looked up as Windows does: when no file has
// exactly that name, a file in the same folder whose name differs only in the case of ASCII
// letters is taken (projects and rain files moved over from Windows). Nothing when neither
// exists.
std::optional<std::string> ExistingFileIgnoringCase(const std::string& path);

}  // namespace lomira
