// The data module: new-record defaults, keys, type-code lookup, element operations, defaults file.
#include "model/project_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace lomira {
namespace {

// Each new element gets a master row in CDSHyd and one row in its code's detail table, filled with
// the table's defaults and sharing the master ID.
TEST(TDataModule1, NewRecordsCarryTheDefaultsOfTheirTable) {
  struct Case {
    const char* code;
    const char* field;
    TValue expected;
  };
  const Case cases[] = {
      {"NET", "NUMMER", std::string("1")},
      {"NET", "PROJEKTNAME", std::string("Projekt 1")},
      {"NET", "R15", 100.0},
      {"NET", "HNA", int32_t{800}},
      {"NET", "PSIA", 0.7},
      {"NET", "ZEBEV", std::string("0")},
      {"NET", "NAM", false},
      {"NET", "cM", 2.47},
      {"NET", "Regenreihe", std::string("Reinhold (n=1,0)")},
      {"KEM", "WS", 120.0},
      {"KEM", "NGM", 2.0},
      {"KEM", "N", int32_t{3}},
      {"KEM", "MV", -1.0},
      {"KEM", "PSIb", 0.9},
      {"KEM", "CGCSB", 600.0},
      {"KEM", "SWGL", int32_t{0}},
      {"RUB", "MaxQKUE", 999999.0},
      {"RUB", "rkrit", 15.0},
      {"RUB", "Nebenschluss", false},
      {"EST", "GUETE", std::string("?")},  // stored as '?' with quotes
      {"EST", "EUTROPH", std::string("0")},
      {"EST", "NH4", 0.3},
      {"EST", "PH", 7.0},
      {"EST", "SO", int32_t{300}},
      {"EST", "X", 0.1},
      {"KLG", "ALK", 2.8},
      {"KLG", "O2Defizit", 80.0},
      {"CON", "TF", 0.0},
      // A new local measure starts as a retention basin, not with the soil-filter values.
      {"OMA", "ART", std::string("Regenrückhaltebecken")},
      {"OMA", "N", 0.5},
      {"OMA", "BSB", 0.0},
      {"OMA", "AFS", 0.0},
      {"OMA", "DO2", 10.0},
      {"OMA", "DO2KUE", 10.0},
      {"OMA", "MaxQKUE", 999999.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + "." + c.field);
    // A fresh module per case, so each detail table holds exactly the one new row.
    TDataModule1 dm;
    ASSERT_TRUE(dm.AppendElement("Komponente", c.code));
    TTable* detail = dm.GetTable(c.code);
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(detail->RecordCount(), 1);
    EXPECT_EQ(detail->Value(c.field), c.expected);
    EXPECT_EQ(detail->AsInteger("ID"), dm.CDSHyd.AsInteger("ID"));
  }
}

TEST(TDataModule1, NewProjectNodeIsDatedToday) {
  TDataModule1 dm;
  ASSERT_TRUE(dm.AppendElement("geschlossenes Siedlungsgebiet", "NET"));
  EXPECT_EQ(dm.CDSNet.AsDate("DATUM"), TDatum::Today());
}

TEST(TDataModule1, NewInfiltrationBasinRowGetsRainSeriesAndMasterId) {
  TDataModule1 dm;
  ASSERT_TRUE(dm.AppendElement("V1", "VBE"));
  ASSERT_TRUE(dm.AppendElement("V2", "VBE"));
  EXPECT_EQ(dm.CDSVBE.TotalCount(), 0);  // VBE has no detail table of its own in the lookup
  // Appending to CDSVBE directly fills its defaults and takes the latest master ID, 2 after two
  // elements.
  dm.CDSVBE.Append();
  EXPECT_EQ(dm.CDSVBE.AsString("Regen"), "Reinhold (n=0,1)");
  EXPECT_EQ(dm.CDSVBE.AsInteger("ID"), 2);
  EXPECT_EQ(dm.CDSVBE.AsFloat("FZ"), 1.2);
  EXPECT_EQ(dm.CDSVBE.AsFloat("KFS"), 0.0001);
}

TEST(TDataModule1, MasterIdsCountOnFromTheLargestLoaded) {
  TDataModule1 dm;
  ASSERT_TRUE(dm.AppendElement("A", "KEM"));
  // In an empty module IDs start at 1.
  EXPECT_EQ(dm.CDSHyd.AsInteger("ID"), 1);

  dm.ClearAll();
  for (int32_t id : {12, 57, 3}) {
    TRecord row;
    row.values.resize(dm.CDSHyd.FieldCount());
    // ID is field 0, and the rows are loaded out of order.
    row.values[0] = id;
    dm.CDSHyd.AppendRow(row);
  }
  // The next ID is the largest loaded, 57, plus one, so the new element gets 58.
  dm.SetNextIdFromLoadedRecords();
  ASSERT_TRUE(dm.AppendElement("B", "KEM"));
  EXPECT_EQ(dm.CDSHyd.AsInteger("ID"), 58);
}

TEST(TDataModule1, GetTableMatchesWholeCodesOnly) {
  TDataModule1 dm;
  struct Case {
    const char* code;
    const TTable* expected;
  };
  // Several codes share a detail table: KEM, KES, KER and KEZ all use CDSKEZ. Codes without a
  // table, the empty string, fragments and comma lists give nullptr.
  const Case cases[] = {
      {"KEM", &dm.CDSKEZ}, {"KES", &dm.CDSKEZ}, {"KER", &dm.CDSKEZ}, {"KEZ", &dm.CDSKEZ},
      {"RU", &dm.CDSEbw},  {"RUB", &dm.CDSEbw}, {"RKB", &dm.CDSEbw}, {"RUE", &dm.CDSEbw},
      {"EBW", &dm.CDSEbw}, {"HYD", &dm.CDSHyd}, {"AEO", &dm.CDSAEO}, {"ETA", &dm.CDSETA},
      {"VFL", nullptr},    {"ABS", nullptr},    {"", nullptr},
      // Parts of the code lists are not codes.
      {"E", nullptr},      {"K", nullptr},      {"KE", nullptr},      {"UB", nullptr},
      {"RU,RUB", nullptr}, {"KEZ,", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(dm.GetTable(c.code), c.expected);
  }
}

TEST(TDataModule1, RegistryKeepsItsOrderAndDesignDefaults) {
  TDataModule1 dm;
  std::string codes;
  for (const TRegistryEntry& e : dm.Registry) codes += e.code + " ";
  // Registry order is fixed, and DesignDefaults holds one entry per field over all registered
  // tables.
  EXPECT_EQ(codes, "HYD NET KEZ EBW KLG OMA EST CON REG AEO PAR ETA ");
  std::size_t fields = 0;
  for (const TRegistryEntry& e : dm.Registry) fields += e.table->Fields().size();
  EXPECT_EQ(dm.DesignDefaults.size(), fields);
}

TEST(TDataModule1, LocateAndDeleteElementTakeTheDetailRowAlong) {
  TDataModule1 dm;
  ASSERT_TRUE(dm.AppendElement("Netz", "KEM"));
  ASSERT_TRUE(dm.AppendElement("Becken", "RUB"));
  ASSERT_TRUE(dm.AppendElement("Aussen 1", "AEO"));
  ASSERT_TRUE(dm.AppendElement("Aussen 2", "AEO"));

  // LocateElement matches names case-sensitively and moves the detail tables to the located
  // element, so only CDSKEZ shows a record.
  ASSERT_TRUE(dm.LocateElement("Netz"));
  EXPECT_EQ(dm.CDSKEZ.RecordCount(), 1);
  EXPECT_EQ(dm.CDSEbw.RecordCount(), 0);
  EXPECT_FALSE(dm.LocateElement("netz"));

  // Deleting takes the detail row along with the master row, so 4 master rows become 3.
  EXPECT_TRUE(dm.DeleteElement("Becken"));
  EXPECT_EQ(dm.CDSEbw.TotalCount(), 0);
  EXPECT_EQ(dm.CDSHyd.TotalCount(), 3);

  // The unlinked table's cursor stands on "Aussen 2"; deleting "Aussen 1" must still remove
  // the row with its own key.
  dm.CDSAEO.Last();
  EXPECT_TRUE(dm.DeleteElement("Aussen 1"));
  ASSERT_EQ(dm.CDSAEO.TotalCount(), 1);
  dm.CDSAEO.First();
  // IDs were given 1 to 4 in order, so ID 4 is the remaining "Aussen 2".
  EXPECT_EQ(dm.CDSAEO.AsInteger("ID"), 4);

  // An unknown name returns false. The count of 2 comes from the earlier "Aussen 1" deletion.
  EXPECT_FALSE(dm.DeleteElement("gibt es nicht"));
  EXPECT_EQ(dm.CDSHyd.TotalCount(), 2);

  // ClearAll empties every table and sets NextId back to 0.
  dm.ClearAll();
  EXPECT_EQ(dm.CDSHyd.TotalCount(), 0);
  EXPECT_EQ(dm.CDSKEZ.TotalCount(), 0);
  EXPECT_EQ(dm.NextId, 0);
}

TEST(TDataModule1, DomesticConcentrationsFromWaterConsumption) {
  TDataModule1 dm;
  ASSERT_TRUE(dm.AppendElement("Netz", "KEM"));
  ASSERT_TRUE(dm.CDSKEZ.SetFloat("WS", 120));
  // With WS = 120 no warning comes back, and CHBSB becomes 500, CHNH4 11000/WS − 2 and CHCSB 1000.
  EXPECT_FALSE(dm.DeriveDomesticConcentrations());
  EXPECT_DOUBLE_EQ(dm.CDSKEZ.AsFloat("CHBSB"), 500.0);
  EXPECT_DOUBLE_EQ(dm.CDSKEZ.AsFloat("CHNH4"), 11000.0 / 120.0 - 2.0);  // 89.666...
  EXPECT_DOUBLE_EQ(dm.CDSKEZ.AsFloat("CHCSB"), 1000.0);

  ASSERT_TRUE(dm.CDSKEZ.SetFloat("WS", 19.9));
  ASSERT_TRUE(dm.CDSKEZ.SetFloat("CHBSB", 42));
  ASSERT_TRUE(dm.CDSKEZ.SetFloat("chT", 30));
  // WS below 20 returns the warning and puts CHBSB back to 500 and chT to 15, replacing the values
  // just set.
  const auto warning = dm.DeriveDomesticConcentrations();
  ASSERT_TRUE(warning);
  EXPECT_EQ(*warning, "Der spezifische Wasserverbrauch ws muss größer als 20 l/(E*d) sein");
  EXPECT_EQ(dm.CDSKEZ.AsFloat("CHBSB"), 500.0);
  EXPECT_EQ(dm.CDSKEZ.AsFloat("chT"), 15.0);
}

TEST(TDataModule1, EditorDefaultGroupsResetTheirFields) {
  TDataModule1 dm;
  ASSERT_TRUE(dm.AppendElement("Filter", "OMA"));
  for (const char* stoff : {"BSB", "NH4"}) {
    dm.CDSETA.Append();
    ASSERT_TRUE(dm.CDSETA.SetString("Stoff", stoff));
    ASSERT_TRUE(dm.CDSETA.SetFloat("Wert", 7));
    dm.CDSETA.Post();
  }
  // The soil filter defaults set BSB 80, NH4 60 and DO2 60. The retention values then zero BSB,
  // set DO2KUE to 10 and zero every CDSETA row's Wert.
  dm.ResetOmaSoilFilterDefaults();
  EXPECT_EQ(dm.CDSOma.AsFloat("BSB"), 80.0);
  EXPECT_EQ(dm.CDSOma.AsFloat("NH4"), 60.0);
  EXPECT_EQ(dm.CDSOma.AsFloat("DO2"), 60.0);
  dm.SetOmaRetentionValues();
  EXPECT_EQ(dm.CDSOma.AsFloat("BSB"), 0.0);
  EXPECT_EQ(dm.CDSOma.AsFloat("DO2KUE"), 10.0);
  for (dm.CDSETA.First(); !dm.CDSETA.Eof(); dm.CDSETA.Next()) {
    EXPECT_EQ(dm.CDSETA.AsFloat("Wert"), 0.0);
  }

  ASSERT_TRUE(dm.AppendElement("Einleitung", "EST"));
  for (int i = 0; i < 3; ++i) {  // fewer rows than values: stops when they run out
    dm.CDSETA.Append();
    dm.CDSETA.Post();
  }
  ASSERT_TRUE(dm.CDSEst.SetFloat("BSB", 20));
  // Quality class II sets BSB to 5 and writes 5, 0.3 and 15 into the ETA rows in order.
  dm.ResetEstQualityClassII();
  EXPECT_EQ(dm.CDSEst.AsFloat("BSB"), 5.0);
  std::vector<double> werte;
  for (dm.CDSETA.First(); !dm.CDSETA.Eof(); dm.CDSETA.Next()) werte.push_back(dm.CDSETA.AsFloat("Wert"));
  EXPECT_EQ(werte, (std::vector<double>{5.0, 0.3, 15.0}));
}

TEST(TDataModule1, DefaultsFileNamesFieldObjectsAndReplacesExpressions) {
  TDataModule1 dm;
  // Each line is CDS + table + field = expression, ended by CR LF. Numbers use decimal commas,
  // strings are quoted, booleans read FALSE, and a field without a default has an empty
  // expression.
  const std::string text = dm.DefaultsText();
  EXPECT_EQ(text.substr(0, 11), "CDSHydID=\r\n");
  for (const char* line : {"\r\nCDSOmaN=0,5\r\n", "\r\nCDSOmaART='Regenrückhaltebecken'\r\n",
                           "\r\nCDSNetCRBSB=20\r\n", "\r\nCDSEst_MNQ=0\r\n",
                           "\r\nCDSETASTOFF=\r\n", "\r\nCDSETAWERT=\r\n",
                           "\r\nCDSKEZCHBSB=500\r\n", "\r\nCDSHydScriptAktiv=FALSE\r\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }

  // Lines may end in LF or CR LF, the table name matches in any case (CDSoma), and the unknown key
  // Fremd is skipped. The new expressions apply to elements appended afterwards.
  dm.ApplyDefaultsText("CDSOmaN=0,25\nCDSomaART='Bodenfilter'\r\nCDSKEZWS=abc\r\nFremd=1\r\n");
  ASSERT_TRUE(dm.AppendElement("Filter", "OMA"));
  EXPECT_EQ(dm.CDSOma.AsFloat("N"), 0.25);
  EXPECT_EQ(dm.CDSOma.AsString("ART"), "Bodenfilter");
  ASSERT_TRUE(dm.AppendElement("Netz", "KEM"));
  EXPECT_EQ(dm.CDSKEZ.AsFloat("WS"), 0.0);  // an expression that is no number gives 0

  // A blanked expression falls back to the one the field was built with.
  dm.ApplyDefaultsText("CDSOmaN=\r\n");
  ASSERT_TRUE(dm.AppendElement("Filter 2", "OMA"));
  EXPECT_EQ(dm.CDSOma.AsFloat("N"), 0.5);
}

TEST(TDataModule1, ProjectFilesCompleteAndOverwriteQuestion) {
  // A directory per process id keeps parallel test runs apart, and remove_all clears files an
  // earlier run left.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("lomira_files_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string base = (dir / "Stadt").string();
  const auto touch = [](const std::string& path) { std::ofstream(path) << "x"; };
  TDataModule1 dm;

  // A version 3 project needs only the .L21 file.
  EXPECT_FALSE(dm.ProjectFilesComplete(base, 3));
  int asked = 0;
  const auto refuse = [&](std::string_view question) {
    ++asked;
    EXPECT_EQ(question,
              "Dieser Ordner enthält bereits Projektdateien.\rSollen diese überschrieben werden?");
    return false;
  };
  // With no project files, ConfirmOverwrite returns false without calling the question.
  EXPECT_FALSE(dm.ConfirmOverwrite(base, refuse));  // nothing there: no question
  EXPECT_EQ(asked, 0);

  touch(base + ".L21");
  EXPECT_TRUE(dm.ProjectFilesComplete(base, 3));

  // Version 2 needs the drawing files and every table file but REG, PAR, ETA and AEO.
  touch(base + ".MOD");
  touch(base + "_SHP.xml");
  for (const char* code : {"HYD", "NET", "KEZ", "EBW", "KLG", "OMA", "EST"}) {
    touch(base + "_" + code + ".xml");
  }
  // Without the CON table file, version 2 is still incomplete.
  EXPECT_FALSE(dm.ProjectFilesComplete(base, 2));
  touch(base + "_CON.XML");  // named on Windows, where the case of a name did not count
  EXPECT_TRUE(dm.ProjectFilesComplete(base, 2));
  // The same files do not make a version 1 project complete.
  EXPECT_FALSE(dm.ProjectFilesComplete(base, 1));

  // With files present the question is asked once, and when it is answered false, ConfirmOverwrite
  // returns true.
  EXPECT_TRUE(dm.ConfirmOverwrite(base, refuse));
  EXPECT_EQ(asked, 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lomira
