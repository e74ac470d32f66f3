// Script text files (".L3s"): Windows-1252 text, one script line per line.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace lomira {

// Largest script file that is read (bytes).
inline constexpr std::size_t kMaxScriptFileSize = 1'000'000;

// Reads a script file into lines (UTF-8). Lines may end in CR LF, LF or CR. A missing file or
// one over kMaxScriptFileSize gives "Die Script-Datei kann nicht geöffnet werden. " and why.
TResult<std::vector<std::string>> LoadScriptFile(const std::string& path);

// Writes the lines as Windows-1252 with CR LF through WriteFileAtomically: a failed write
// leaves the previous file as it was.
TResult<void> SaveScriptFile(const std::string& path, const std::vector<std::string>& lines);

}  // namespace lomira
