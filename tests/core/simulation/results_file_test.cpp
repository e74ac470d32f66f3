// Saving and loading the result file set.
#include "simulation/results_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/datetime.h"

namespace lomira {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards; its name contains "_" on purpose.
class ResultsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / (std::string("lomira_erg_") + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// A store with rows of several kinds: texts with umlauts, quotes and markup, date-times,
// booleans, empty fields, a memo with line breaks.
void Fill(TDataModule2& dm) {
  dm.PrepareResultViews();
  dm.AddError("Warnung!", "RÜB <1> & \"2\"", "BÜ undefiniert");
  dm.AddReport("Bilanzierungsbeginn", "01.01.00 00:00:00");
  dm.AddReport({});
  TTable& ev = dm.Table("CDSEreignisse");
  ev.Append();
  (void)ev.SetInteger("Nr.", 1);
  (void)ev.SetFloat("Beginn", *EncodeDateTime(2000, 6, 10, 10, 0, 15));
  (void)ev.SetFloat("Ende", *EncodeDateTime(2000, 6, 10, 16, 30, 0));
  (void)ev.SetString("Dauer", "6,25");
  (void)ev.SetBoolean("Entlastung", true);
  ev.Post();
  TTable& kez = dm.Table("CDSSumKEZ");
  kez.Append();
  (void)kez.SetString("Jahr", "2000");
  (void)kez.SetString("Element", "Netz 'Süd'");
  (void)kez.SetString("Typ", "KEM");
  (void)kez.SetFloat("AU", 0.1 + 0.2);
  (void)kez.SetFloat("_QR", -1.5e-7);
  kez.Post();
  TTable& system = dm.Table("CDSBilSystem");
  system.Append();
  (void)system.SetString("Element", "Netz 'Süd'");
  (void)system.SetString("Typ", "KEM");
  system.Post();
  TTable& scripts = dm.Table("CDSScripts");
  scripts.Append();
  (void)scripts.SetString("Element", "B1");
  (void)scripts.SetValue("Script", std::string("if Q > 1 then\r\n  QD := 2\r\nend"));
  (void)scripts.SetString("Aktiv", "True");
  scripts.Post();
  TTable& anim = dm.Table("CDSAnimation");
  for (double q : {1.5, 7.25, 3.0}) {
    anim.Append();
    (void)anim.SetFloat("Zeit", 36526.5);
    (void)anim.SetFloat("Q", q);
    anim.Post();
  }
  dm.AddReport({});
  dm.AddReport("RÜB 1", "RUB", "Animationsobjekt");
}

TEST_F(ResultsFile, SavedSetLoadsBackIdentical) {
  TDataModule2 saved;
  Fill(saved);
  ASSERT_TRUE(SaveResults(saved, Path("Lauf_1.S21")));
  EXPECT_TRUE(fs::exists(dir_ / "Lauf_1_CDSReport.s21"));
  EXPECT_TRUE(fs::exists(dir_ / "Lauf_1_CDSEreignisse.xml"));
  EXPECT_TRUE(fs::exists(dir_ / "Lauf_1_CDSAnimation.xml"));
  EXPECT_FALSE(fs::exists(dir_ / "Lauf_1.S21"));

  // Choosing the report file of the set again saves over the same set.
  ASSERT_TRUE(SaveResults(saved, Path("Lauf_1_CDSReport.s21")));
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
  // One file per table and the set's table of contents.
  EXPECT_EQ(files, static_cast<int>(saved.Tables().size()) + 1);
  EXPECT_TRUE(fs::exists(dir_ / "Lauf_1_Inhalt.txt"));

  TDataModule2 loaded;
  auto info = LoadResults(loaded, Path("Lauf_1_CDSReport.s21"));
  ASSERT_TRUE(info) << info.error().message;
  ASSERT_EQ(loaded.Tables().size(), saved.Tables().size());
  for (std::size_t i = 0; i < saved.Tables().size(); ++i) {
    SCOPED_TRACE(saved.Tables()[i].Name());
    // The animation rows come back into the store's recording, not into the table.
    if (saved.Tables()[i].Name() == "CDSAnimation") continue;
    EXPECT_TRUE(loaded.Tables()[i].SameContent(saved.Tables()[i]));
    EXPECT_EQ(loaded.Tables()[i].Rows(), saved.Tables()[i].Rows());
  }
  ASSERT_EQ(loaded.Animation.Size(), 3u);
  const double q[] = {1.5, 7.25, 3.0};
  for (std::size_t r = 0; r < 3; ++r) {
    EXPECT_EQ(loaded.Animation.Time(r), 36526.5);
    EXPECT_EQ(loaded.Animation.Value(r, 0), q[r]);
  }
  EXPECT_TRUE(info->HasAnimation);
  EXPECT_EQ(info->AnimationMax, 7.25);
  EXPECT_EQ(info->AnimationName, "RÜB 1");
  EXPECT_EQ(info->AnimationType, "RUB");
  // The views list the fixed entries and what the loaded tables name.
  const TResultPage& nets = loaded.Page(TResultPageKind::Netze);
  EXPECT_EQ(nets.Elements.Items.front(), "<alle Netze>");
  EXPECT_EQ(nets.Elements.Items.back(), "Netz 'Süd'");
  EXPECT_EQ(nets.Times.Items.back(), "2000");
  EXPECT_EQ(loaded.Page(TResultPageKind::EreignisseBauwerke).Times.Items.back(),
            "10.06.2000 10:00:15");
}

TEST_F(ResultsFile, BaseNameComesFromTheFileNameOnly) {
  struct TCase {
    const char* chosen;
    const char* base;
  };
  const TCase cases[] = {
      {"/erg/Lauf1.S21", "Lauf1"},
      {"/erg/Lauf1_CDSReport.s21", "Lauf1"},
      {"/erg/Lauf_1_CDSReport.s21", "Lauf_1"},
      {"/mein_ordner/Lauf1.s21", "Lauf1"},
      {"C:\\Erg_2\\Lauf1.S21", "Lauf1"},
      {"Lauf_1_cdsreport.S21", "Lauf_1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.chosen);
    EXPECT_EQ(ResultBaseName(c.chosen), c.base);
  }
  // A set in a folder with "_" in its name loads by either of its names.
  TDataModule2 saved;
  Fill(saved);
  ASSERT_TRUE(SaveResults(saved, Path("Lauf1.S21")));
  for (const char* chosen : {"Lauf1.S21", "Lauf1_CDSReport.s21"}) {
    TDataModule2 loaded;
    auto info = LoadResults(loaded, Path(chosen));
    EXPECT_TRUE(info) << chosen << ": " << info.error().message;
  }
}

TEST_F(ResultsFile, WrongExtensionsAreRefused) {
  TDataModule2 dm;
  Fill(dm);
  auto saved = SaveResults(dm, Path("Lauf1.xml"));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message, "Ungültige Datei-Extension");
  EXPECT_TRUE(fs::is_empty(dir_));

  auto loaded = LoadResults(dm, Path("Lauf1_CDSSumKEZ.xml"));
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().message,
            "Lauf1_CDSSumKEZ.xml\nist keine gültige Lomira21 - Simulations - Datei");
}

TEST_F(ResultsFile, MissingOrDamagedTablesStayEmptyWhileTheOthersLoad) {
  TDataModule2 saved;
  Fill(saved);
  ASSERT_TRUE(SaveResults(saved, Path("Lauf1.S21")));
  fs::remove(dir_ / "Lauf1_CDSSumKEZ.xml");
  {
    std::ofstream damaged(dir_ / "Lauf1_CDSFehler.xml", std::ios::binary | std::ios::trunc);
    damaged << "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD";
  }
  {
    std::ofstream foreign(dir_ / "Lauf1_CDSAnimation.xml", std::ios::binary | std::ios::trunc);
    foreign << "kein XML \xFF\xFE\x00";
  }

  // Another table's packet in place of the events table.
  fs::copy_file(dir_ / "Lauf1_CDSReport.s21", dir_ / "Lauf1_CDSEreignisse.xml",
                fs::copy_options::overwrite_existing);

  // The four unreadable tables stay empty, named one per line with what the table of contents
  // tells of them; every other table loads.
  TDataModule2 current;
  current.AddReport("alt", "ersetzt");
  auto result = LoadResults(current, Path("Lauf1_CDSReport.s21"));
  ASSERT_TRUE(result) << result.error().message;
  const std::string expected = "Ergebnissatz " + (dir_ / "Lauf1").string() +
                               ":\n"
                               "Datei Lauf1_CDSFehler.xml (Inhalt stimmt nicht mit dem "
                               "Inhaltsverzeichnis überein) konnte nicht geladen werden\n"
                               "Datei Lauf1_CDSEreignisse.xml (enthält die Tabelle CDSReport) "
                               "konnte nicht geladen werden\n"
                               "Datei Lauf1_CDSSumKEZ.xml konnte nicht geladen werden\n"
                               "Datei Lauf1_CDSAnimation.xml (Inhalt stimmt nicht mit dem "
                               "Inhaltsverzeichnis überein) konnte nicht geladen werden\n"
                               "Diese Tabellen bleiben leer; alle anderen wurden geladen.";
  EXPECT_EQ(result->Message, expected);
  EXPECT_EQ(result->FailedTables,
            (std::vector<std::string>{"CDSFehler", "CDSEreignisse", "CDSSumKEZ", "CDSAnimation"}));
  for (const TTable& table : current.Tables()) {
    SCOPED_TRACE(table.Name());
    const bool failed = table.Name() == "CDSFehler" || table.Name() == "CDSEreignisse" ||
                        table.Name() == "CDSSumKEZ" || table.Name() == "CDSAnimation";
    if (failed) {
      EXPECT_EQ(table.TotalCount(), 0);
    } else {
      EXPECT_EQ(table.Rows(), saved.Table(table.Name()).Rows());
    }
  }

  // A set that does not exist at all: the store keeps what it held, and the message names the
  // set on its first line and each missing table on a line of its own.
  auto none = LoadResults(current, Path("Fehlt.S21"));
  ASSERT_FALSE(none);
  EXPECT_EQ(current.Table("CDSReport").Rows(), saved.Table("CDSReport").Rows());
  const std::string& msg = none.error().message;
  EXPECT_EQ(msg.substr(0, msg.find('\n')),
            "Der Ergebnissatz " + (dir_ / "Fehlt").string() + " konnte nicht geladen werden.");
  EXPECT_EQ(std::count(msg.begin(), msg.end(), '\n'),
            static_cast<long>(saved.Tables().size()) + 1);
  EXPECT_NE(msg.find("\nCDSReport\nCDSFehler\n"), std::string::npos) << msg;
}

}  // namespace
}  // namespace lomira
