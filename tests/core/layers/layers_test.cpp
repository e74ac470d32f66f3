// The folders of the core library include only the layers below them, and nothing there includes Qt.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each folder of src/core with the folders it may include besides itself. A new folder gets a row here.
const std::map<std::string, std::set<std::string>>& AllowedLayers() {
  // The rows are flat, not inherited: a folder may include a layer only if that layer is in its
  // own set. So "simulation" and "design" may not include each other, and "base" may include only
  // itself.
  static const std::map<std::string, std::set<std::string>> allowed = {
      {"base", {}},
      {"data", {"base"}},
      {"cad", {"base", "data"}},
      {"script", {"base", "data"}},
      {"model", {"base", "data", "cad", "script"}},
      {"simulation", {"base", "data", "cad", "script", "model"}},
      {"design", {"base", "data", "cad", "script", "model"}},
      {"project", {"base", "data", "cad", "script", "model", "simulation", "design"}},
      {"forms", {"base", "data", "cad", "script", "model", "simulation", "design", "project"}},
      {"report", {"base", "data", "cad", "script", "model", "simulation", "design", "project"}},
      {"views", {"base", "data", "cad", "script", "model", "simulation", "design", "project"}},
  };
  return allowed;
}

// One include directive found in a file. `file` is relative to the scanned root with forward
// slashes, and `line` counts from 1.
struct TInclude {
  std::string file;
  int line;
  std::string target;  // the text between the quotes or angle brackets
  // True when the target was written in angle brackets, false for quotes.
  bool angled;
};

std::vector<TInclude> IncludesOf(const fs::path& file, const fs::path& root) {
  // Group 1 is the opening delimiter and group 2 the target up to the first '>' or '"'. Whitespace
  // is allowed before and after '#' and before the delimiter.
  static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<TInclude> result;
  // A file that cannot be opened fails the first getline and so yields no includes.
  std::ifstream in(file);
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    std::smatch m;
    if (std::regex_search(text, m, includeLine)) {
      result.push_back({fs::relative(file, root).generic_string(), line, m[2].str(), m[1].str() == "<"});
    }
  }
  return result;
}

// Returns one line per include that breaks the layering of `root` (a copy of src/core or src/core itself).
std::vector<std::string> LayerViolations(const fs::path& root) {
  // This matches Qt class headers such as QString, any path under a folder starting with Qt, and
  // lowercase q…h headers. It is tested before the angled check, so a Qt header is reported
  // however it was written.
  static const std::regex qtHeader(R"(^(Q[A-Za-z]+|Qt[A-Za-z]*/.*|q[a-z]+\.h)$)");
  std::vector<std::string> violations;
  const auto& allowed = AllowedLayers();
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    // The first component of the relative path is the top folder. A file lying directly in root
    // gets its own file name here, which has no row.
    const std::string folder = fs::relative(entry.path(), root).begin()->string();
    const auto own = allowed.find(folder);
    for (const auto& inc : IncludesOf(entry.path(), root)) {
      const std::string where = inc.file + ":" + std::to_string(inc.line) + " " + inc.target;
      if (std::regex_match(inc.target, qtHeader)) {
        violations.push_back(where + " (Qt im Kern)");
        continue;
      }
      // Angled non-Qt includes are library headers and take no part in the layering.
      if (inc.angled) continue;
      const auto slash = inc.target.find('/');
      if (slash == std::string::npos) continue;  // a header beside the file
      // "model/nets.h" gives the layer "model".
      const std::string layer = inc.target.substr(0, slash);
      // A folder without a row reports every quoted include that has a slash, whatever it targets.
      if (own == allowed.end()) {
        violations.push_back(where + " (Ordner " + folder + " hat keine Schicht)");
      } else if (layer != folder && !own->second.count(layer)) {
        violations.push_back(where + " (" + folder + " darf " + layer + " nicht einbinden)");
      }
    }
  }
  return violations;
}

// LOMIRA_SOURCE_DIR must be defined by the build for this to compile.
fs::path CoreRoot() { return fs::path(LOMIRA_SOURCE_DIR) / "src" / "core"; }

TEST(Layers, CoreFoldersIncludeOnlyLowerLayersAndNoQt) {
  const auto violations = LayerViolations(CoreRoot());
  std::string all;
  for (const auto& v : violations) all += v + "\n";
  EXPECT_TRUE(violations.empty()) << all;
}

TEST(Layers, EveryCoreFolderHasALayer) {
  // Only the direct subfolders of src/core are checked; plain files there are skipped.
  for (const auto& entry : fs::directory_iterator(CoreRoot())) {
    if (entry.is_directory()) {
      EXPECT_TRUE(AllowedLayers().count(entry.path().filename().string())) << entry.path();
    }
  }
}

// The check itself: a small tree with one upward include, one Qt include and one clean file.
TEST(Layers, CheckFindsUpwardAndQtIncludes) {
  // Any leftover tree of the same name is removed first, so stale files cannot add violations.
  const fs::path root = fs::temp_directory_path() / ("lomira_layers_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(root);
  struct TFile {
    const char* path;
    const char* text;
  };
  const TFile files[] = {
      {"base/ok.h", "#include <vector>\n#include \"base/other.h\"\n"},
      {"data/up.cpp", "#include \"data/table.h\"\n#include \"model/nets.h\"\n"},
      {"model/gui.cpp", "#include <QString>\n"},
      {"simulation/run.cpp", "#include \"model/nets.h\"\n#include \"design/calculator.h\"\n"},
  };
  for (const auto& f : files) {
    fs::create_directories((root / f.path).parent_path());
    // The temporary stream is flushed and closed at the end of the statement, before the scan
    // reads the file.
    std::ofstream(root / f.path) << f.text;
  }
  auto violations = LayerViolations(root);
  // Directory iteration order is unspecified, so the results are sorted before comparing.
  std::sort(violations.begin(), violations.end());
  // The tree is removed before the ASSERT, so a failed count does not leave it behind.
  fs::remove_all(root);
  ASSERT_EQ(violations.size(), 3u);
  EXPECT_EQ(violations[0], "data/up.cpp:2 model/nets.h (data darf model nicht einbinden)");
  EXPECT_EQ(violations[1], "model/gui.cpp:1 QString (Qt im Kern)");
  EXPECT_EQ(violations[2], "simulation/run.cpp:2 design/calculator.h (simulation darf design nicht einbinden)");
}

}  // namespace
