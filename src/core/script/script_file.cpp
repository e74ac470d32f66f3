/*
 * Reads a script file in one capped read, turns its Windows-1252 bytes into UTF-8 and splits them
 * into lines. Saving does the reverse: it ends every line with CR LF and writes the whole text at
 * once through WriteFileAtomically.
 */
#include "script/script_file.h"

#include "base/codec.h"
#include "data/atomic_file.h"

namespace lomira {

TResult<std::vector<std::string>> LoadScriptFile(const std::string& path) {
  const auto bytes = ReadWholeFile(path, kMaxScriptFileSize);
  if (!bytes) {
    return Fehler("Die Script-Datei kann nicht geöffnet werden. " + bytes.error().message, path);
  }
  const std::string text = Cp1252ToUtf8(*bytes);
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      // A CR directly followed by LF is one line end, so "a\r\n\r\nb" gives "a", "" and "b".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // A last line without a line end is kept, and a text that ends in a line end adds no empty line
  // after it.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

TResult<void> SaveScriptFile(const std::string& path, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += Utf8ToCp1252(line);
    bytes += "\r\n";
  }
  return WriteFileAtomically(path, bytes);
}

}  // namespace lomira
