/*
 * Replaces files by writing each one to a hidden temporary next to its target and renaming it over
 * the target. Stage and StageStream write, chmod and fsync a temporary and record it in staged_.
 * Commit renames the temporaries in stage order and then syncs each folder it touched, and the
 * destructor unlinks whatever is still staged. A process-wide fault record set by InjectFileFaults
 * lets WriteAll and Rename fail on a chosen call. Alongside sit an flock-based lock file, CRC-32,
 * bounded whole-file reading and a lookup of file names that ignores case.
 */
#include "data/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "base/formats.h"

namespace lomira {

namespace {

namespace fs = std::filesystem;

std::string FolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  // A bare file name has an empty parent; "." stands for the working folder instead.
  return folder.empty() ? std::string(".") : folder.string();
}

// The fault seam: counts file writes and renames, failing the chosen ones.
struct TFaults {
  int failWrite = 0;
  int failRename = 0;
  int writes = 0;
  int renames = 0;
  bool sync = true;
};
TFaults gFaults;

bool WriteAll(int fd, std::string_view bytes) {
  // The counter only advances while a failure is armed; the chosen call writes nothing and sets
  // errno to ENOSPC.
  if (gFaults.failWrite > 0 && ++gFaults.writes == gFaults.failWrite) {
    errno = ENOSPC;
    return false;
  }
  // write may accept fewer bytes than asked, so the loop resumes after a partial write and retries
  // a call interrupted by a signal.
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

bool Rename(const std::string& from, const std::string& to) {
  if (gFaults.failRename > 0 && ++gFaults.renames == gFaults.failRename) {
    errno = EIO;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// A new name only becomes durable once its folder is synced.
void SyncFolder(const std::string& folder) {
  if (!gFaults.sync) return;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failing to open or sync the folder is ignored, since the rename has already taken place.
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

void InjectFileFaults(int failWrite, int failRename, bool sync) {
  // Both counters are reset, so call numbers count from this call.
  gFaults = TFaults{failWrite, failRename, 0, 0, sync};
}

TResult<void> CheckWritableFolder(const std::string& folder) {
  const std::string name = folder.empty() ? std::string(".") : folder;
  std::error_code ec;
  if (!fs::exists(name, ec)) return Fehler("Der Ordner \"" + name + "\" ist nicht vorhanden.", name);
  if (!fs::is_directory(name, ec)) {
    return Fehler("\"" + name + "\" ist kein Ordner.", name);
  }
  // Creating a file needs write and search permission on the folder.
  if (::access(name.c_str(), W_OK | X_OK) != 0) {
    return Fehler("Im Ordner \"" + name + "\" können keine Dateien angelegt werden (schreibgeschützt).",
                  name);
  }
  return {};
}

TFileSetWriter::~TFileSetWriter() {
  // Only entries that were never committed remain here, so only their temporaries are removed.
  for (const TStaged& s : staged_) ::unlink(s.temp.c_str());
}

TResult<void> TFileSetWriter::Stage(const std::string& path, std::string_view bytes) {
  return StageStream(path, [&](const TByteSink& sink) { return sink(bytes); });
}

TResult<void> TFileSetWriter::StageStream(const std::string& path,
                                          const std::function<bool(const TByteSink&)>& produce) {
  const std::string failed = "Die Datei \"" + path + "\" kann nicht geschrieben werden: ";
  if (path.empty()) return Fehler(TFehlerKind::Io, "Es wurde kein Dateiname angegeben.");
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    return Fehler(failed + "Unter diesem Namen besteht ein Ordner.", path);
  }
  const std::string folder = FolderOf(path);
  if (!fs::is_directory(folder, ec)) {
    return Fehler(failed + "Der Ordner \"" + folder + "\" ist nicht vorhanden.", path);
  }
  // A replaced file keeps its rights; a write-protected one is refused as a direct write would
  // be (the rename alone would get past the protection, for the owner and for root alike).
  mode_t mode = 0;
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) {
    // A file with no write bit at all is refused even when access() would allow it, as it does for
    // root.
    if ((old.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) {
      return Fehler(failed + "Die Datei ist schreibgeschützt.", path);
    }
    mode = old.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is set to 0 and restored at once; with mask
    // 022 a new file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  const std::string name = fs::path(path).filename().string();
  std::string temp = folder + "/." + name + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return Fehler(failed + "Im Ordner kann keine Datei angelegt werden.", path);
  // The entry is recorded before writing, so the destructor removes the temporary even if the
  // writing below fails.
  staged_.push_back({path, temp});
  // The chain short-circuits: fchmod runs only after every byte is written, and fsync only after
  // fchmod.
  const bool written = produce([fd](std::string_view bytes) { return WriteAll(fd, bytes); }) &&
                       ::fchmod(fd, mode) == 0 &&
                       (!gFaults.sync || ::fsync(fd) == 0);
  // The descriptor is closed even after a failed write, and a failing close also counts as a
  // failed write.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    return Fehler(failed + "Der Datenträger ist voll oder nicht beschreibbar.", path);
  }
  return {};
}

TResult<void> TFileSetWriter::Commit() {
  std::set<std::string> folders;
  std::size_t done = 0;
  for (; done < staged_.size(); ++done) {
    const TStaged& s = staged_[done];
    // Stops at the first failed rename; targets already renamed stay replaced.
    if (!Rename(s.temp, s.target)) break;
    folders.insert(FolderOf(s.target));
  }
  // Folders are synced even after a failure, and the set syncs a folder shared by several targets
  // only once.
  for (const std::string& folder : folders) SyncFolder(folder);
  if (done < staged_.size()) {
    const std::string path = staged_[done].target;
    // Only the committed entries are dropped; the failed entry and those after it stay staged, and
    // the destructor removes their temporaries.
    staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(done));
    return Fehler("Die Datei \"" + path +
                      "\" kann nicht geschrieben werden: Die Datei kann nicht ersetzt werden.",
                  path);
  }
  staged_.clear();
  return {};
}

TResult<void> WriteFileAtomically(const std::string& path, std::string_view bytes) {
  TFileSetWriter writer;
  if (auto staged = writer.Stage(path, bytes); !staged) return staged;
  return writer.Commit();
}

int RemoveStaleTemporaries(const std::vector<std::string>& targets) {
  int removed = 0;
  std::error_code ec;
  for (const std::string& target : targets) {
    std::string prefix = ".";
    prefix.append(fs::path(target).filename().string()).append(".");
    for (fs::directory_iterator it(FolderOf(target), ec), end; !ec && it != end;
         it.increment(ec)) {
      const std::string name = it->path().filename().string();
      // mkstemp's six characters follow the prefix.
      if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
          it->is_regular_file(ec) && fs::remove(it->path(), ec)) {
        ++removed;
      }
    }
  }
  return removed;
}

TResult<TFileLock> TFileLock::TryAcquire(const std::string& lockPath,
                                         const std::string& busyMessage) {
  // A holder removes the file on release; a lock taken on a file that was removed meanwhile
  // guards nothing, so it is taken again on the new file.
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      return Fehler("Die Sperrdatei \"" + lockPath + "\" kann nicht angelegt werden.", lockPath);
    }
    // LOCK_NB makes a held lock fail at once with busyMessage instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return Fehler(busyMessage, lockPath);
    }
    struct stat held {}, named {};
    // If the locked file no longer has the path's inode and device, a holder removed it between
    // open and flock; the next attempt opens the new file.
    if (::fstat(fd, &held) == 0 && ::stat(lockPath.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
      return TFileLock(fd, lockPath);
    }
    ::close(fd);
  }
  return Fehler(busyMessage, lockPath);
}

TFileLock::TFileLock(TFileLock&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  // With -1 the moved-from object's destructor neither unlinks nor closes.
  other.fd_ = -1;
}

TFileLock::~TFileLock() {
  // The name is removed while the lock is still held; a process that opened the old file meanwhile
  // sees the mismatch in TryAcquire and tries again.
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
}

std::uint32_t Crc32(std::string_view bytes) { return Crc32Update(0, bytes); }

std::uint32_t Crc32Update(std::uint32_t crc32, std::string_view bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  // The inversion before and after makes the value chainable: Crc32Update(Crc32("ab"), "c") equals
  // Crc32("abc"), and Crc32Update(0, "") is 0.
  std::uint32_t crc = crc32 ^ 0xFFFFFFFFu;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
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
  // read fails on a final short chunk, but gcount still holds the bytes it took, so those are
  // appended too.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Checked after each chunk, so at most maxBytes plus one 64 KiB chunk is held before the
    // refusal.
    if (bytes.size() > maxBytes) {
      return Fehler(TFehlerKind::Range, "Die Datei \"" + path + "\" ist zu groß (höchstens " +
                        FormatNumber(static_cast<double>(maxBytes), 0) + " Bytes).",
                    path);
    }
  }
  // bad() reports a read error; failbit alone is set at a normal end of file.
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
      // Only ASCII letters are folded; other bytes compare as they are.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
  };
  const std::string key = lower(wanted);
  const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // When several names differ only in case, the first one in directory order wins.
    if (lower(it->path().filename().string()) == key && it->is_regular_file(ec)) {
      // A bare name stays bare; otherwise the folder from path is joined with the name that was
      // found.
      return (p.has_parent_path() ? folder / it->path().filename() : it->path().filename())
          .string();
    }
  }
  return std::nullopt;
}

}  // namespace lomira
