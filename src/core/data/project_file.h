// The project on disk: the main file ".L21" (one nested XML data packet with the drawing and
// all component data) and its companions ".DEF", ".PRL", "_TWGanglinien.XML" and
// "_FWGanglinien.XML", plus the program-wide hydrograph files.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "data/app_paths.h"
#include "data/table.h"
#include "model/hydrographs.h"

namespace lomira {

class TCadModel;

// What a project keeps besides its drawing and elements. Each open project has its own, so
// opening a second project does not change the hydrographs or defaults of the first.
struct TProjectData {
  TSWGanglinien SWGanglinien = TSWGanglinien::BuiltIn();
  TFWGanglinien FWGanglinien = TFWGanglinien::BuiltIn();
  std::vector<std::string> PrintSelection;  // component names in print order
  // The defaults file text (TDataModule1::DefaultsText form, UTF-8); empty: design defaults.
  std::string Defaults;
};

// The starting data of a new project: the program-wide hydrograph files when they exist and
// can be read, otherwise the built-in lists; design defaults; no print selection.
TProjectData NewProjectData(const TAppPaths& paths);

// The file names of a project.
std::string MainFileName(const std::string& basePath);  // base + ".L21"

// Field list of the main packet (root row with SHP, HYD and the type rows nested).
TFieldList ProjectPacketFields();

// The main packet of a model, ready for WritePacket.
TTable BuildProjectPacket(const TCadModel& model, const TProjectData& data);

// Writes the five project files of base path, each replaced only once it is complete; the
// program-wide hydrograph files are written when neither the user's nor the installation's
// copy exists. Stops at the first file that cannot be written (the files not reached keep
// their old content). The caller resets the modification counter.
TResult<void> WriteProjectFile(const TCadModel& model, const TProjectData& data,
                               const std::string& basePath, const TAppPaths& paths);

// Fills an empty model and data from base + ".L21" and its companions. Problems that are
// mended (links to missing shapes, cycles) go to protocol as lines "\t<name>:: <text>".
// A damaged main file gives a German message naming the file; the model is then in an
// undefined state and must be discarded. Missing or unreadable companions are skipped
// (hydrographs fall back to the program-wide files, then to the main file's lists).
// mainFile names the main file when it is not base + ".L21" (another letter case).
TResult<void> ReadProjectFile(TCadModel& model, TProjectData& data, const std::string& basePath,
                              const TAppPaths& paths, std::vector<std::string>& protocol,
                              const std::string& mainFile = {});

// The part of ReadProjectFile that reads the main file's bytes: model.Name stays, companions
// are not touched and the design pass does not run. file names the source in messages.
TResult<void> ReadProjectPacket(TCadModel& model, TProjectData& data, std::string_view bytes,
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
