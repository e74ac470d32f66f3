// A project's files are written as a unit, the main file last.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/atomic_file.h"
#include "model/k7model.h"
#include "project/import_older.h"
#include "project/project_file.h"
#include "project_test_util.h"

namespace lomira {
namespace {

namespace fs = std::filesystem;
using testing::TTempDir;

// An interrupted write (each of the five renames failing in turn, the last one is the main
// file's) never leaves a project that opens, nor a temporary file; the retry succeeds.
TEST(ProjectWrite, InterruptedWriteLeavesNoProjectThatOpensAndRetrySucceeds) {
  const TKostraList kostra = TKostraList::BuiltIn();
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    TTempDir dir;
    const std::string base = dir / "projekte/Neu";
    TK7Model model(base, kostra);
    std::vector<std::string> started;
    StartEmptyProject(model, started);  // what `new` writes: the settlement area alone
    InjectFileFaults(0, n, false);
    EXPECT_FALSE(WriteProjectFile(model, base, TAppPaths{}));
    InjectFileFaults(0, 0);
    EXPECT_FALSE(fs::exists(base + ".L21"));
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir / "projekte")) {
      EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
      ++files;
    }
    EXPECT_EQ(files, n - 1);
    TK7Model read("leer", kostra);
    std::vector<std::string> protocol;
    EXPECT_FALSE(ReadProjectFile(read, base, TAppPaths{}, protocol));

    ASSERT_TRUE(WriteProjectFile(model, base, TAppPaths{}));
    protocol.clear();
    auto reread = ReadProjectFile(read, base, TAppPaths{}, protocol);
    EXPECT_TRUE(reread) << reread.error().message;
  }
}

}  // namespace
}  // namespace lomira
