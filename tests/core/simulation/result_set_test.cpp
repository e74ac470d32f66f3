// The result set as a unit: its table of contents, interrupted and concurrent saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "data/atomic_file.h"
#include "data/xml_packet.h"
#include "simulation/results_file.h"

namespace lomira {
namespace {

namespace fs = std::filesystem;

class ResultSet : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           (std::string("lomira_set_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "A");
    fs::create_directories(dir_ / "B");
  }
  void TearDown() override {
    InjectFileFaults(0, 0);
    fs::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static int Entries(const fs::path& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
  }
  fs::path dir_;
};

// A small store whose rows say which run wrote them.
void Fill(TDataModule2& dm, const std::string& run) {
  dm.AddReport("Lauf", run);
  for (const char* name : {"CDSSumA128", "CDSSumOMA"}) {
    TTable& t = dm.Table(name);
    t.Append();
    (void)t.SetString("Jahr", "Simulation");
    (void)t.SetString("Element", std::string(name) + " " + run);
    t.Post();
  }
}

// True when every table of loaded holds the rows of expected.
bool SameStore(const TDataModule2& loaded, const TDataModule2& expected) {
  for (std::size_t i = 0; i < expected.Tables().size(); ++i) {
    if (loaded.Tables()[i].Rows() != expected.Tables()[i].Rows()) return false;
  }
  return true;
}

void Rewrite(const fs::path& file, const std::string& from, const std::string& to) {
  std::ifstream in(file, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  in.close();
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Every write and every rename of a save over an older set fails once in turn (a full disk, a
// kill). Afterwards the older set loads unchanged, or the load names the tables that are not
// the run's and leaves them empty; no temporary file is left; the next good save loads whole.
TEST_F(ResultSet, FailureAtEveryStepLeavesTheOldSetOrNamesTheIncompleteSet) {
  TDataModule2 oldRun, newRun;
  Fill(oldRun, "alt");
  Fill(newRun, "neu");
  const int files = static_cast<int>(oldRun.Tables().size()) + 1;  // tables and contents
  const std::string chosen = Path("A/Lauf.S21");
  for (const bool renameFails : {false, true}) {
    for (int n = 1; n <= files; ++n) {
      SCOPED_TRACE(testing::Message() << (renameFails ? "rename " : "write ") << n);
      InjectFileFaults(0, 0, false);
      ASSERT_TRUE(SaveResults(oldRun, chosen));
      InjectFileFaults(renameFails ? 0 : n, renameFails ? n : 0, false);
      EXPECT_FALSE(SaveResults(newRun, chosen));
      InjectFileFaults(0, 0);
      EXPECT_EQ(Entries(dir_ / "A"), files);

      TDataModule2 loaded;
      auto result = LoadResults(loaded, chosen);
      // Nothing was replaced when a write or the first rename failed.
      const bool oldIntact = !renameFails || n == 1;
      // Every table already new while the contents are still the old run's: nothing is this run's.
      const bool allReplaced = renameFails && n == files;
      ASSERT_EQ(static_cast<bool>(result), !allReplaced);
      if (oldIntact) {
        EXPECT_TRUE(SameStore(loaded, oldRun));
        EXPECT_TRUE(result->Notice.empty());
        EXPECT_TRUE(result->Message.empty());
      } else if (allReplaced) {
        EXPECT_NE(result.error().message.find("Keine seiner Tabellen ist lesbar"), std::string::npos);
      } else {
        // n − 1 tables are already new: each is named as another run's and stays empty.
        ASSERT_EQ(result->FailedTables.size(), static_cast<std::size_t>(n - 1));
        const std::string& msg = result->Message;
        std::size_t named = 0;
        for (std::size_t at = msg.find("stammt aus einem anderen Lauf"); at != std::string::npos;
             at = msg.find("stammt aus einem anderen Lauf", at + 1)) {
          ++named;
        }
        EXPECT_EQ(named, static_cast<std::size_t>(n - 1)) << msg;
        for (const std::string& t : result->FailedTables) EXPECT_EQ(loaded.Table(t).TotalCount(), 0) << t;
      }
    }
  }
  ASSERT_TRUE(SaveResults(newRun, chosen));
  TDataModule2 loaded;
  ASSERT_TRUE(LoadResults(loaded, chosen));
  EXPECT_TRUE(SameStore(loaded, newRun));
}

// The first save into an empty folder, interrupted after some renames: the tables are there
// but the table of contents is not, and the set is named as incomplete.
TEST_F(ResultSet, InterruptedFirstSaveIsNamedIncomplete) {
  TDataModule2 run;
  Fill(run, "neu");
  const std::string chosen = Path("A/Lauf.S21");
  InjectFileFaults(0, 5);
  ASSERT_FALSE(SaveResults(run, chosen));
  InjectFileFaults(0, 0);
  EXPECT_EQ(Entries(dir_ / "A"), 4);
  TDataModule2 loaded;
  auto result = LoadResults(loaded, chosen);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().message.find("ist unvollständig: das Speichern wurde unterbrochen"),
            std::string::npos)
      << result.error().message;
}

TEST_F(ResultSet, TableOfContentsChecks) {
  TDataModule2 a, b;
  Fill(a, "A");
  Fill(b, "B");
  const fs::path folder = dir_ / "A";
  const fs::path a128 = folder / "Lauf_CDSSumA128.xml";
  const fs::path contents = folder / "Lauf_Inhalt.txt";
  struct TCase {
    const char* name;
    std::function<void()> damage;
    bool loads;
    std::string expected;  // part of the message (the notice when the set loads)
  };
  // A damaged table stays empty and is named with its reason; the others load.
  const std::string named = "Datei Lauf_CDSSumA128.xml";
  const std::string failed = " konnte nicht geladen werden";
  const TCase cases[] = {
      {"table missing", [&] { fs::remove(a128); }, true, named + failed},
      {"table of another run",
       [&] {
         ASSERT_TRUE(SaveResults(b, Path("B/Lauf.S21")));
         fs::copy_file(dir_ / "B/Lauf_CDSSumA128.xml", a128, fs::copy_options::overwrite_existing);
       },
       true, named + " (stammt aus einem anderen Lauf als der Ergebnissatz)" + failed},
      {"content changed", [&] { Rewrite(a128, "CDSSumA128 A", "CDSSumA128 X"); }, true,
       named + " (Inhalt stimmt nicht mit dem Inhaltsverzeichnis überein)" + failed},
      {"another table copied over it",
       [&] {
         fs::copy_file(folder / "Lauf_CDSSumOMA.xml", a128, fs::copy_options::overwrite_existing);
       },
       true, named + " (enthält die Tabelle CDSSumOMA)" + failed},
      {"table not listed",
       [&] {
         std::ifstream in(contents);
         std::string text(std::istreambuf_iterator<char>(in), {}), kept;
         in.close();
         std::istringstream lines(text);
         int tables = 0;
         for (std::string line; std::getline(lines, line);) {
           if (line.rfind("Tabelle\tCDSSumA128\t", 0) == 0 || line.rfind("Ende: ", 0) == 0) continue;
           if (line.rfind("Tabelle\t", 0) == 0) ++tables;
           kept += line + "\n";
         }
         std::ofstream(contents, std::ios::trunc) << kept << "Ende: " << tables << "\n";
       },
       true, named + " (nicht im Inhaltsverzeichnis des Ergebnissatzes)" + failed},
      {"contents cut short", [&] { Rewrite(contents, "Ende: ", "En"); }, false,
       "ist unvollständig: sein Inhaltsverzeichnis"},
      {"contents missing", [&] { fs::remove(contents); }, false,
       "ist unvollständig: das Speichern wurde unterbrochen"},
      {"older set without contents",
       [&] {
         fs::remove(contents);
         for (const TTable& t : a.Tables()) {
           ASSERT_TRUE(WritePacketFile(t, ResultTableFile(folder.string() + "/", "Lauf", t.Name())));
         }
       },
       true, "hat kein Inhaltsverzeichnis (mit einer älteren Version gespeichert)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_TRUE(SaveResults(a, Path("A/Lauf.S21")));
    c.damage();
    TDataModule2 loaded;
    auto result = LoadResults(loaded, Path("A/Lauf_CDSReport.s21"));
    ASSERT_EQ(static_cast<bool>(result), c.loads);
    const std::string message = !result                    ? result.error().message
                                : !result->Message.empty() ? result->Message
                                                           : result->Notice;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    if (result && !result->FailedTables.empty()) {
      // Only the damaged table is named; it stays empty.
      EXPECT_EQ(result->FailedTables, std::vector<std::string>{"CDSSumA128"});
      EXPECT_EQ(loaded.Table("CDSSumA128").TotalCount(), 0);
    } else {
      EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 0) << message;
      if (c.loads) {
        EXPECT_TRUE(SameStore(loaded, a));
      }
    }
  }
}

// Two saves to one set at the same time: one may be refused with a message, never are the
// two mixed; the set loads whole as one of the runs. Done a few times to meet overlaps.
TEST_F(ResultSet, SavesAtTheSameTimeExcludeEachOther) {
  TDataModule2 a, b;
  Fill(a, "A");
  Fill(b, "B");
  const std::string chosen = Path("A/Lauf.S21");
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    TResult<void> first, second;
    std::thread t1([&] { first = SaveResults(a, chosen); });
    std::thread t2([&] { second = SaveResults(b, chosen); });
    t1.join();
    t2.join();
    ASSERT_TRUE(first || second);
    for (const TResult<void>* r : {&first, &second}) {
      if (!*r) {
        EXPECT_NE(r->error().message.find("wird gerade von einem anderen Vorgang gespeichert"),
                  std::string::npos)
            << r->error().message;
      }
    }
    TDataModule2 loaded;
    ASSERT_TRUE(LoadResults(loaded, chosen));
    EXPECT_TRUE(SameStore(loaded, first ? a : b) || SameStore(loaded, b));
    EXPECT_FALSE(fs::exists(ResultLockFile(Path("A/"), "Lauf")));
  }

  // A save that holds the lock refuses the other one before anything is touched.
  ASSERT_TRUE(SaveResults(a, chosen));
  {
    auto held = TFileLock::TryAcquire(ResultLockFile(Path("A/"), "Lauf"), "besetzt");
    ASSERT_TRUE(held);
    auto refused = SaveResults(b, chosen);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("Es wird nicht darauf gewartet"), std::string::npos);
  }
  TDataModule2 loaded;
  ASSERT_TRUE(LoadResults(loaded, chosen));
  EXPECT_TRUE(SameStore(loaded, a));
}

TEST_F(ResultSet, NextSaveRemovesLeftoverTemporariesAndKeepsRights) {
  TDataModule2 a;
  Fill(a, "A");
  const std::string chosen = Path("A/Lauf.S21");
  ASSERT_TRUE(SaveResults(a, chosen));
  std::ofstream(dir_ / "A/.Lauf_CDSReport.s21.k3Jx0a") << "Rest";
  std::ofstream(dir_ / "A/.Lauf_Inhalt.txt.Zq81Lp") << "Rest";
  fs::permissions(dir_ / "A/Lauf_CDSSumKEZ.xml", fs::perms(0600));
  ASSERT_TRUE(SaveResults(a, chosen));
  EXPECT_EQ(Entries(dir_ / "A"), static_cast<int>(a.Tables().size()) + 1);
  EXPECT_EQ(fs::status(dir_ / "A/Lauf_CDSSumKEZ.xml").permissions(), fs::perms(0600));
}

TEST_F(ResultSet, TargetIsCheckedBeforeTheRun) {
  TDataModule2 a;
  Fill(a, "A");
  EXPECT_TRUE(CheckResultTarget(Path("A/Lauf.S21")));
  auto missing = CheckResultTarget(Path("fehlt/Lauf.S21"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "Der Ordner \"" + Path("fehlt") + "\" ist nicht vorhanden.");
  EXPECT_FALSE(CheckResultTarget(Path("A/Lauf.txt")));

  // One write-protected file of the set refuses the whole save; nothing is replaced.
  ASSERT_TRUE(SaveResults(a, Path("A/Lauf.S21")));
  fs::permissions(dir_ / "A/Lauf_CDSSumOMA.xml", fs::perms(0444));
  auto checked = CheckResultTarget(Path("A/Lauf.S21"));
  ASSERT_FALSE(checked);
  EXPECT_NE(checked.error().message.find("Lauf_CDSSumOMA.xml\" ist schreibgeschützt"),
            std::string::npos);
  TDataModule2 b;
  Fill(b, "B");
  EXPECT_FALSE(SaveResults(b, Path("A/Lauf.S21")));
  TDataModule2 loaded;
  ASSERT_TRUE(LoadResults(loaded, Path("A/Lauf.S21")));
  EXPECT_TRUE(SameStore(loaded, a));
}

}  // namespace
}  // namespace lomira
