#include "script/script_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/codec.h"

namespace lomira {

TResult<std::vector<std::string>> LoadScriptFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fehler("Die Script-Datei \"" + path + "\" kann nicht geöffnet werden.", path);
  std::string bytes;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxScriptFileSize)
      return Fehler("Die Script-Datei \"" + path + "\" ist zu groß (höchstens 1 MB).", path);
  }
  if (in.bad()) return Fehler("Die Script-Datei \"" + path + "\" kann nicht gelesen werden.", path);
  const std::string text = Cp1252ToUtf8(bytes);
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

TResult<void> SaveScriptFile(const std::string& path, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += Utf8ToCp1252(line);
    bytes += "\r\n";
  }
  const std::string temp = path + ".tmp~";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return Fehler("Die Script-Datei \"" + path + "\" kann nicht geschrieben werden.", path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return Fehler("Die Script-Datei \"" + path + "\" kann nicht geschrieben werden.", path);
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return Fehler("Die Script-Datei \"" + path + "\" kann nicht geschrieben werden.", path);
  }
  return {};
}

}  // namespace lomira
