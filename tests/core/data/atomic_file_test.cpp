// Single files and file sets replaced as a unit, the save lock and the fault seam.
#include "data/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace lomira {
namespace {

namespace fs = std::filesystem;

class AtomicFileSet : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           (std::string("lomira_af_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    InjectFileFaults(0, 0);
    fs::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  int Entries() const {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++n;
    return n;
  }
  fs::path dir_;
};

TEST(Crc32, MatchesTheStandardCheckValue) {
  // The published check value of CRC-32 (zip, PNG) for the nine digits "123456789".
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32(""), 0u);
}

TEST_F(AtomicFileSet, ReplacedFileKeepsItsRightsAndProtectedFileIsRefused) {
  ASSERT_TRUE(WriteFileAtomically(Path("a.xml"), "alt"));
  fs::permissions(Path("a.xml"), fs::perms(0640));
  ASSERT_TRUE(WriteFileAtomically(Path("a.xml"), "neu"));
  EXPECT_EQ(Read("a.xml"), "neu");
  EXPECT_EQ(fs::status(Path("a.xml")).permissions(), fs::perms(0640));

  // Read-only: refused as a direct write would be (also for root, who could write it).
  fs::permissions(Path("a.xml"), fs::perms(0444));
  auto r = WriteFileAtomically(Path("a.xml"), "anders");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("schreibgeschützt"), std::string::npos) << r.error().message;
  EXPECT_EQ(Read("a.xml"), "neu");
  EXPECT_EQ(fs::status(Path("a.xml")).permissions(), fs::perms(0444));
  EXPECT_EQ(Entries(), 1);
}

TEST_F(AtomicFileSet, MissingFolderIsNamed) {
  const std::string missing = Path("fehlt");
  auto write = WriteFileAtomically(missing + "/a.xml", "x");
  ASSERT_FALSE(write);
  EXPECT_NE(write.error().message.find("Der Ordner \"" + missing + "\" ist nicht vorhanden"),
            std::string::npos)
      << write.error().message;
  auto check = CheckWritableFolder(missing);
  ASSERT_FALSE(check);
  EXPECT_EQ(check.error().message, "Der Ordner \"" + missing + "\" ist nicht vorhanden.");
  EXPECT_TRUE(CheckWritableFolder(dir_.string()));
}

// A set of three files: a failing write (any of the three) or rename leaves every file as it
// was before the set, or with its new content for the renames before the failure; never a
// temporary file.
TEST_F(AtomicFileSet, FailedSetLeavesNoTemporaryAndReplacesOnlyWhatWasRenamed) {
  struct TCase {
    int failWrite;
    int failRename;
    const char* expected;  // contents of a, b, c afterwards
  };
  const TCase cases[] = {
      {1, 0, "111"}, {2, 0, "111"}, {3, 0, "111"},  // nothing renamed yet
      {0, 1, "111"}, {0, 2, "211"}, {0, 3, "221"},  // renames go a, b, c
      {0, 0, "222"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "write " << c.failWrite << " rename " << c.failRename);
    for (const char* f : {"a", "b", "c"}) ASSERT_TRUE(WriteFileAtomically(Path(f), "1"));
    InjectFileFaults(c.failWrite, c.failRename);
    bool ok = true;
    {
      TFileSetWriter set;
      for (const char* f : {"a", "b", "c"}) {
        if (ok && !set.Stage(Path(f), "2")) ok = false;
      }
      if (ok && !set.Commit()) ok = false;
    }
    InjectFileFaults(0, 0);
    EXPECT_EQ(ok, c.failWrite == 0 && c.failRename == 0);
    EXPECT_EQ(Read("a") + Read("b") + Read("c"), c.expected);
    EXPECT_EQ(Entries(), 3);
  }
}

TEST_F(AtomicFileSet, LockExcludesASecondHolderUntilReleased) {
  const std::string lockFile = Path("Lauf.S21.lock");
  {
    auto first = TFileLock::TryAcquire(lockFile, "besetzt");
    ASSERT_TRUE(first);
    auto second = TFileLock::TryAcquire(lockFile, "besetzt");
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message, "besetzt");
  }
  EXPECT_FALSE(fs::exists(lockFile));
  EXPECT_TRUE(TFileLock::TryAcquire(lockFile, "besetzt"));
}

TEST_F(AtomicFileSet, StaleTemporariesOfTheTargetsAreRemoved) {
  for (const char* name : {".a.xml.Ab3x9Z", ".a.xml.q", ".b.xml.123456", "a.xml", ".c.xml.Zz9yy8"}) {
    std::ofstream(dir_ / name) << "x";
  }
  EXPECT_EQ(RemoveStaleTemporaries({Path("a.xml"), Path("b.xml")}), 2);
  // Another file's temporary and names not made by mkstemp stay.
  EXPECT_TRUE(fs::exists(dir_ / ".a.xml.q"));
  EXPECT_TRUE(fs::exists(dir_ / ".c.xml.Zz9yy8"));
  EXPECT_TRUE(fs::exists(dir_ / "a.xml"));
  EXPECT_EQ(Entries(), 3);
}

}  // namespace
}  // namespace lomira
