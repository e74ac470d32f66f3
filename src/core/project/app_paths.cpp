/*
 * Works out the per-user data folder and the installation's data folder from the environment, and
 * tells callers where to read or write a program-wide file. FromEnvironment fills a TAppPaths.
 * ReadPath first tries the user's copy through UserFileExists and WritePath, then the
 * installation's copy.
 */
#include "project/app_paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace lomira {

namespace fs = std::filesystem;

namespace {

// An unset variable reads as an empty text, so unset and empty are handled alike.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string ExecutableFolder() {
  std::error_code ec;
  // Any error leaves the folder empty, so InstallDataDir stays empty.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().string();
}

std::string Normalised(const std::string& folder) {
  if (folder.empty()) return {};
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  std::string text = p.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

TAppPaths TAppPaths::FromEnvironment() {
  TAppPaths paths;
  std::string dataHome = Env("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored; without HOME the folder falls back to
  // "/tmp/.local/share".
  if (dataHome.empty() || dataHome.front() != '/') {
    const std::string home = Env("HOME");
    dataHome = (home.empty() ? std::string("/tmp") : home) + "/.local/share";
  }
  paths.UserDataDir = dataHome + "/lomira21";
#ifdef LOMIRA_INSTALL_DATADIR
  paths.InstallDataDir = LOMIRA_INSTALL_DATADIR;
#else
  const std::string bin = ExecutableFolder();
  // For example, "/usr/bin" gives "/usr/share/lomira21".
  if (!bin.empty()) paths.InstallDataDir = (fs::path(bin).parent_path() / "share" / "lomira21").string();
#endif
  return paths;
}

std::string TAppPaths::WritePath(const std::string& fileName) const {
  return (fs::path(UserDataDir) / fileName).string();
}

bool TAppPaths::UserFileExists(const std::string& fileName) const {
  std::error_code ec;
  return !UserDataDir.empty() && fs::is_regular_file(WritePath(fileName), ec);
}

std::string TAppPaths::ReadPath(const std::string& fileName) const {
  if (UserFileExists(fileName)) return WritePath(fileName);
  if (InstallDataDir.empty()) return {};
  const std::string installed = (fs::path(InstallDataDir) / fileName).string();
  std::error_code ec;
  return fs::is_regular_file(installed, ec) ? installed : std::string();
}

bool TAppPaths::IsProgramFolder(const std::string& folder) const {
  // An empty UserDataDir never matches.
  return !UserDataDir.empty() && Lower(Normalised(folder)) == Lower(Normalised(UserDataDir));
}

}  // namespace lomira
