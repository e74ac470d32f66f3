// Every project stored with the sources reads and writes back to the same bytes: the main file
// and each companion the project has.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/k7model.h"
#include "project/project_file.h"
#include "project_test_util.h"

namespace lomira {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::TTempDir;

const TKostraList& Kostra() {
  static const TKostraList list = TKostraList::BuiltIn();
  return list;
}

// The main files below the test data and the examples, damaged fixtures aside.
std::vector<fs::path> StoredProjects() {
  std::vector<fs::path> files;
  for (const fs::path root : {fs::path(LOMIRA_TEST_DATA_DIR), fs::path(LOMIRA_SOURCE_DIR) / "examples"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const fs::path& p = entry.path();
      if (!entry.is_regular_file() || p.extension() != ".L21") continue;
      if (p.filename().string().rfind("damaged_", 0) == 0) continue;
      files.push_back(p);
    }
  }
  return files;
}

TEST(StoredProjects, ReadAndWriteBackByteForByte) {
  const std::vector<fs::path> files = StoredProjects();
  ASSERT_GE(files.size(), 4u);  // components, links, new project, the example
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    TTempDir dir;
    TK7Model m("x", Kostra());
    std::vector<std::string> protocol;
    const std::string base = (file.parent_path() / file.stem()).string();
    ASSERT_TRUE(ReadProjectFile(m, base, dir.Paths(), protocol, file.string()));
    const std::string out = dir / ("projekte/" + file.stem().string());
    ASSERT_TRUE(WriteProjectFile(m, out, dir.Paths()));
    EXPECT_EQ(ReadText(out + ".L21"), ReadText(file.string()));
    for (const char* companion : {".DEF", ".PRL", "_TWGanglinien.XML", "_FWGanglinien.XML"}) {
      if (!fs::exists(base + companion)) continue;
      SCOPED_TRACE(companion);
      EXPECT_EQ(ReadText(out + companion), ReadText(base + companion));
    }
  }
}

}  // namespace
}  // namespace lomira
