// Whole-file reading and writing; a write replaces the target only once the new bytes are complete,
// and a set of files (a result set, a project) is replaced as one step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace lomira {

// Writes bytes to a temporary file in the target's folder and renames it over the target,
// so that a failed write leaves the previous file as it was. A write-protected target is
// refused; a replaced file keeps its permission bits; the folder is synced after the rename.
TResult<void> WriteFileAtomically(const std::string& path, std::string_view bytes);

// Several files written as a unit: Stage writes each one completely to a temporary file
// next to its target (nothing is replaced yet), Commit renames them over their targets in the
// order staged and syncs the folders. Temporaries not committed are removed when the writer
// goes, so a failure at any point leaves no temporary behind. The file staged last should be
// the one that makes the set valid (a manifest, a project's main file).
class TFileSetWriter {
 public:
  TFileSetWriter() = default;
  TFileSetWriter(const TFileSetWriter&) = delete;
  TFileSetWriter& operator=(const TFileSetWriter&) = delete;
  ~TFileSetWriter();

  // Refuses a folder that is missing or cannot take files and a write-protected target.
  TResult<void> Stage(const std::string& path, std::string_view bytes);
  // As Stage, for contents too large to build in memory first: produce hands them to the sink
  // piece by piece and returns false when the sink did (the disk is full).
  using TByteSink = std::function<bool(std::string_view bytes)>;
  TResult<void> StageStream(const std::string& path,
                            const std::function<bool(const TByteSink&)>& produce);
  TResult<void> Commit();

 private:
  struct TStaged {
    std::string target;
    std::string temp;
  };
  std::vector<TStaged> staged_;
};

// Checks that a folder exists and that files can be created in it; the message names the
// folder as missing, as not a folder or as write-protected.
TResult<void> CheckWritableFolder(const std::string& folder);

// Removes the temporary files that an interrupted write to one of these targets left behind
// (".NAME.XXXXXX" next to each target). Returns how many were removed.
int RemoveStaleTemporaries(const std::vector<std::string>& targets);

// An exclusive lock on a lock file, held until the object goes or the process ends (the
// system releases it even after a kill). The lock file is removed on release.
class TFileLock {
 public:
  // Takes the lock without waiting; busyMessage is the error when another process holds it.
  static TResult<TFileLock> TryAcquire(const std::string& lockPath,
                                       const std::string& busyMessage);
  TFileLock(TFileLock&& other) noexcept;
  TFileLock& operator=(TFileLock&&) = delete;
  ~TFileLock();

 private:
  TFileLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};

// CRC-32 (the polynomial of zip and PNG) of bytes.
std::uint32_t Crc32(std::string_view bytes);
// The CRC-32 of a text given in pieces: crc32 of the pieces so far (0 before the first).
std::uint32_t Crc32Update(std::uint32_t crc32, std::string_view bytes);

// Test seam: from this call on, the failWrite-th file write and the failRename-th rename
// fail as a full disk or a failing rename would (0 = never); sync false skips the syncs,
// which only matter for a power loss, so that long fault tables run fast.
void InjectFileFaults(int failWrite, int failRename, bool sync = true);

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
