// Where the program keeps its program-wide files: the user's data folder (written) and the
// read-only defaults of the installation.
#pragma once

#include <string>

namespace lomira {

// The two folders of the program-wide files ("TWGanglinien.XML", "FWGanglinien.XML", ...).
// The user data folder plays the part of the program folder: files are written there, and it
// is the folder in which projects may not be saved. Files missing there are read from the
// installation's data folder.
struct TAppPaths {
  std::string UserDataDir;     // $XDG_DATA_HOME/lomira21, default ~/.local/share/lomira21
  std::string InstallDataDir;  // <prefix>/share/lomira21, read only; may be empty

  // From the environment: XDG_DATA_HOME (or HOME) and the folder of the running program
  // (<prefix>/bin/.. + /share/lomira21).
  static TAppPaths FromEnvironment();

  // The path to write a program-wide file to (user data folder + name).
  std::string WritePath(const std::string& fileName) const;
  // The path to read a program-wide file from: the user's copy when it exists, else the
  // installation's when that exists, else empty.
  std::string ReadPath(const std::string& fileName) const;
  // True when the user data folder holds the file (the installation's copy does not count).
  bool UserFileExists(const std::string& fileName) const;
  // True when folder names the user data folder (after normalising; letter case ignored, as
  // the save command compares folders).
  bool IsProgramFolder(const std::string& folder) const;
};

}  // namespace lomira
