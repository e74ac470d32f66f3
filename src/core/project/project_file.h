// The project on disk: the main file ".L21" (one nested XML data packet with the drawing and
// all component data) and its companions ".DEF", ".PRL", "_TWGanglinien.XML" and
// "_FWGanglinien.XML", plus the program-wide hydrograph files.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "project/app_paths.h"
#include "data/table.h"
#include "model/hydrographs.h"

namespace lomira {

class TK7Model;

// The starting data of a new project: the program-wide hydrograph files replace the model's
// lists when they exist and can be read (otherwise the built-in lists stay).
void ApplyProgramHydrographs(TK7Model& model, const TAppPaths& paths);

// The defaults file text of the design-time defaults (what a project without ".DEF" has).
const std::string& DesignDefaultsText();

// The file names of a project.
std::string MainFileName(const std::string& basePath);  // base + ".L21"

// Field list of the main packet (root row with SHP, HYD and the type rows nested).
TFieldList ProjectPacketFields();

// The main packet of a model, ready for WritePacket.
TTable BuildProjectPacket(const TK7Model& model);

// Writes the five project files of base path: the main file, the defaults of the model's
// Tables, its print selection and its hydrograph lists, each replaced only once it is
// complete; the program-wide hydrograph files are written when neither the user's nor the
// installation's copy exists. Stops at the first file that cannot be written (the files not
// reached keep their old content). The caller resets the modification counter.
TResult<void> WriteProjectFile(const TK7Model& model, const std::string& basePath,
                               const TAppPaths& paths);

// Fills a model from base + ".L21" and its companions (shapes, elements, print selection,
// defaults and hydrograph lists are replaced). Problems that are
// mended (links to missing shapes, cycles) go to protocol as lines "\t<name>:: <text>".
// A damaged main file gives a German message naming the file; the model is then in an
// undefined state and must be discarded. Missing or unreadable companions are skipped
// (hydrographs fall back to the program-wide files, then to the main file's lists).
// mainFile names the main file when it is not base + ".L21" (another letter case).
TResult<void> ReadProjectFile(TK7Model& model, const std::string& basePath,
                              const TAppPaths& paths, std::vector<std::string>& protocol,
                              const std::string& mainFile = {});

// The part of ReadProjectFile that reads the main file's bytes: model.Name stays, companions
// are not touched and the design pass does not run (FinishProjectRead). file names the
// source in messages.
TResult<void> ReadProjectPacket(TK7Model& model, std::string_view bytes,
                                const std::string& file, std::vector<std::string>& protocol);

// Hydrograph files (flat packets of CDSTWGanglinie / CDSFWGanglinie).
std::string HydrographPacket(const TSWGanglinien& list);
std::string HydrographPacket(const TFWGanglinien& list);
// Reads a hydrograph file by field position (name from field 2, the values from field 3 on).
TResult<TSWGanglinien> ReadSWGanglinienFile(const std::string& path);
TResult<TFWGanglinien> ReadFWGanglinienFile(const std::string& path);

// Print selection file: one name per line.
std::string PrintSelectionText(const std::vector<std::string>& names);
std::vector<std::string> ParsePrintSelection(std::string_view bytes);

}  // namespace lomira
