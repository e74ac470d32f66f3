// libFuzzer harness for the import of older projects: the input holds the files of one
// project, separated by "\n#@#\n"; the first byte chooses the version (odd 1, even 2).
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/import_older.h"
#include "project/project_file.h"
#include "data/xml_packet.h"
#include "model/design_rain.h"
#include "model/k7model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lomira;
  // An empty input has no version byte, so it is ignored.
  if (size == 0) return 0;
  const int version = (data[0] & 1) ? 1 : 2;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

  // The pieces are assigned to these suffixes in order. An input with only one separator yields
  // just "/p/A.HYD" and "/p/A.NET" for version 1, and any pieces beyond the last suffix are
  // dropped.
  const std::vector<std::string> names =
      version == 1 ? std::vector<std::string>{".HYD", ".NET", ".KEZ", ".EBW", ".KLG", ".OMA",
                                              ".EST", ".AEO", ".DEF", ".PRL"}
                   : std::vector<std::string>{".MOD", "_SHP.xml", "_HYD.xml", "_NET.xml",
                                              "_KEZ.xml", "_EBW.xml", "_KLG.xml", "_OMA.xml",
                                              "_EST.xml", "_CON.xml", "_REG.xml", "_AEO.xml",
                                              "_PAR.xml", "_ETA.xml", ".PRL"};
  std::map<std::string, std::string> files;
  constexpr std::string_view kSeparator = "\n#@#\n";
  for (const std::string& name : names) {
    // When no separator is left, end is npos: substr then takes the whole rest, and the loop stops
    // right after storing it.
    const std::size_t end = rest.find(kSeparator);
    files["/p/A" + name] = std::string(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + kSeparator.size());
  }
  // The reader serves only the pieces split above. Any other path reads as absent.
  const TFileReader read = [&](const std::string& path) -> std::optional<std::string> {
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  };

  // The built-in list is built once per process and shared by all inputs.
  static const TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model("fuzz", kostra);
  std::vector<std::string> protocol;
  auto result = ImportOlderProject(model, "/p/A", version, TAppPaths{"/nicht/vorhanden", ""},
                                   protocol, read);
  if (result) {
    // An import reported as Empty is completed with StartEmptyProject before the write. This way
    // the write check also covers that path.
    if (result->Empty) StartEmptyProject(model, protocol);
    // What was imported must also be writable.
    (void)WritePacket(BuildProjectPacket(model));
  }
  return 0;
}
