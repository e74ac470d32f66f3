// Whole-file reading and writing; a write replaces the target only once the new bytes are complete.
#pragma once

#include <cstddef>
#include <limits>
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

}  // namespace lomira
