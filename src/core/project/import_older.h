// Import of projects of the two older formats: version 1 (".TRE", one binary table file per
// table, drawing generated from the drainage tree) and version 2 (".MOD" and "_SHP.xml" with
// the drawing, one XML file per table). The older files are only read.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "project/app_paths.h"
#include "project/project_file.h"

namespace lomira {

class TK7Model;

// Reads a file's bytes; nothing when the file does not exist or cannot be read.
using TFileReader = std::function<std::optional<std::string>(const std::string& path)>;
// The reader of the file system.
TFileReader DiskFileReader();

struct TImportResult {
  // The project holds no project node "geschlossenes Siedlungsgebiet" (no component at all,
  // only "ABS" records, or a drawing without node): the model is empty and the caller starts
  // a new empty project in its place (the session's new command, or StartEmptyProject).
  bool Empty = false;
  // "<name> nicht in Datenbank gefunden": drawing shapes without record, each to be shown in
  // a warning message of its own.
  std::vector<std::string> Messages;
};

// Imports the older project at basePath (file name without extension) into the model:
// tables, repairs (each with its line in protocol), shapes, elements and links, then the
// companions into the model (".DEF" into the defaults of its Tables, ".PRL" into its
// PrintSelection, the hydrograph files into its lists, falling back to the program-wide
// files, then to the built-in lists) and the design pass twice. The
// model's name becomes basePath. version: 1 or 2. An unreadable drawing file (version 2) or
// another version gives a German message; damaged tables are repaired or reported instead.
// read: the file source (DiskFileReader when empty).
TResult<TImportResult> ImportOlderProject(TK7Model& model, const std::string& basePath, int version,
                                          const TAppPaths& paths,
                                          std::vector<std::string>& protocol,
                                          const TFileReader& read = {});

// The format version of an older project's file name by its extension (any letter case):
// ".TRE" 1, ".MOD" 2; 0 otherwise.
int OlderFormatVersion(const std::string& fileName);

// The two protocol lines of an older project without project node.
inline constexpr const char* kLineNoProjectNode = "\tDas System hat kein geschlossenes Siedlungsgebiet";
inline constexpr const char* kLineNewEmptyProject = "\tLomira hat ein neues leeres Projekt angelegt";

// Turns an empty import into a new project holding only the project node and adds the two
// protocol lines.
void StartEmptyProject(TK7Model& model, std::vector<std::string>& protocol);

}  // namespace lomira
