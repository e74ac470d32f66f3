#include "data/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/formats.h"

namespace lomira {

namespace {

std::string FolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

TResult<void> WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const std::string failed = "Die Datei \"" + path + "\" kann nicht geschrieben werden: ";
  if (path.empty()) return Fehler(TFehlerKind::Io, "Es wurde kein Dateiname angegeben.");
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    return Fehler(TFehlerKind::Io, failed + "Unter diesem Namen besteht ein Ordner.", path);
  }
  const std::string name = std::filesystem::path(path).filename().string();
  std::string temp = FolderOf(path) + "/." + name + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return Fehler(TFehlerKind::Io, failed + "Im Ordner kann keine Datei angelegt werden.", path);
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(temp.c_str());
    return Fehler(TFehlerKind::Io, failed + "Der Datenträger ist voll oder nicht beschreibbar.", path);
  }
  // mkstemp creates the file readable for the owner only; give it the usual rights.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(temp.c_str(), 0666 & ~mask);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return Fehler(TFehlerKind::Io, failed + "Die Datei kann nicht ersetzt werden.", path);
  }
  return {};
}

TResult<std::string> ReadWholeFile(const std::string& path, std::size_t maxBytes) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    return Fehler(TFehlerKind::FileMissing, "Die Datei \"" + path + "\" ist nicht vorhanden.", path);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fehler(TFehlerKind::Io, "Die Datei \"" + path + "\" kann nicht geöffnet werden.", path);
  std::string bytes;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > maxBytes) {
      return Fehler(TFehlerKind::Range, "Die Datei \"" + path + "\" ist zu groß (höchstens " +
                        FormatNumber(static_cast<double>(maxBytes), 0) + " Bytes).",
                    path);
    }
  }
  if (in.bad()) return Fehler(TFehlerKind::Io, "Die Datei \"" + path + "\" kann nicht gelesen werden.", path);
  return bytes;
}

std::optional<std::string> ExistingFileIgnoringCase(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) return path;
  const fs::path p(path);
  const std::string wanted = p.filename().string();
  if (wanted.empty()) return std::nullopt;
  auto lower = [](std::string s) {
    for (char& c : s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
  };
  const std::string key = lower(wanted);
  const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (lower(it->path().filename().string()) == key && it->is_regular_file(ec)) {
      return (p.has_parent_path() ? folder / it->path().filename() : it->path().filename())
          .string();
    }
  }
  return std::nullopt;
}

}  // namespace lomira
