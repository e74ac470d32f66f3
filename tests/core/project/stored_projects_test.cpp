// Every project stored with the sources reads and writes back to the bytes this program has
// always written for it (project_written holds them; older stored files gain the fields added
// since), and each companion the project has comes back unchanged.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/table.h"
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
  for (const fs::path& root :
       {fs::path(LOMIRA_TEST_DATA_DIR), fs::path(LOMIRA_SOURCE_DIR) / "examples"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const fs::path& p = entry.path();
      if (!entry.is_regular_file() || p.extension() != ".L21") continue;
      if (p.filename().string().rfind("damaged_", 0) == 0) continue;
      if (p.parent_path().filename() == "project_written") continue;
      files.push_back(p);
    }
  }
  return files;
}

// A project node read from a file without date takes today's; project_written holds
// DATUM="heute" for it.
std::string WithTodayNamed(std::string text, bool sourceHasDate) {
  if (sourceHasDate) return text;
  const TDatum d = TDatum::Today();
  const std::string today =
      "DATUM=\"" + std::to_string(d.year * 10000 + d.month * 100 + d.day) + "\"";
  for (std::size_t at = text.find(today); at != std::string::npos; at = text.find(today, at)) {
    text.replace(at, today.size(), "DATUM=\"heute\"");
  }
  return text;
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
    const fs::path written =
        fs::path(LOMIRA_TEST_DATA_DIR) / "project_written" / file.filename();
    ASSERT_TRUE(fs::exists(written));
    const bool dated = ReadText(file.string()).find("DATUM=\"") != std::string::npos;
    EXPECT_EQ(WithTodayNamed(ReadText(out + ".L21"), dated), ReadText(written.string()));
    // Written again, nothing changes.
    TK7Model again("y", Kostra());
    ASSERT_TRUE(ReadProjectFile(again, out, dir.Paths(), protocol));
    ASSERT_TRUE(WriteProjectFile(again, out + "2", dir.Paths()));
    EXPECT_EQ(WithTodayNamed(ReadText(out + "2.L21"), dated), ReadText(written.string()));
    for (const char* companion : {".DEF", ".PRL", "_TWGanglinien.XML", "_FWGanglinien.XML"}) {
      if (!fs::exists(base + companion)) continue;
      SCOPED_TRACE(companion);
      EXPECT_EQ(ReadText(out + companion), ReadText(base + companion));
    }
  }
}

}  // namespace
}  // namespace lomira
