// Import of version-2 projects (".MOD", "_SHP.xml" and one XML file per table).
#include <gtest/gtest.h>

#include <filesystem>

#include "cad/rows.h"
#include "project/import_older.h"
#include "project/project_file.h"
#include "element_compare.h"
#include "import_test_util.h"
#include "model/design_rain.h"
#include "model/discharge_point.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/rain_gauge.h"
#include "model/structures.h"
#include "project_test_util.h"

namespace lomira {
namespace {

using namespace import_test;

// The project node's name; each test expects it as the name of the first shape.
const std::string P = kProjectNodeName;
// Fixture keys every file as "/alt/" plus its file name, so kBase plus a suffix such as "_SHP.xml"
// finds a fixture file only if that file's name starts with "Projekt".
const std::string kBase = "/alt/Projekt";

// The fixture project tests/data/import/v2 in memory, ready to be damaged.
TFileMap Fixture() {
  // The directory is read afresh on each call, so every test or table case damages its own copy.
  TFileMap map;
  const std::string dir = std::string(LOMIRA_TEST_DATA_DIR) + "/import/v2";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    map.files["/alt/" + name] = ReadFixture("import/v2/" + name);
  }
  return map;
}

// Changes only the first occurrence of from. at() throws if the file is not in the map. The ASSERT
// returns only from Replace when from is missing, so the calling test goes on with the text
// unchanged.
void Replace(TFileMap& map, const std::string& file, const std::string& from, const std::string& to) {
  std::string& text = map.files.at(kBase + file);
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// kostra is declared before model, so it is initialized before model is built from it.
struct TImported {
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"neu", kostra};
  std::vector<std::string> protocol;
  TResult<TImportResult> result;
};

// Imports the project at kBase as version 2, reading files through the map's reader; the
// application paths name a directory that is not present.
void Import(const TFileMap& files, TImported& out) {
  TAppPaths paths{"/nicht/vorhanden", ""};
  out.result = ImportOlderProject(out.model, kBase, 2, paths, out.protocol, files.Reader());
}

TEST(ImportVersion2, DrawingAndTablesBecomeTheModel) {
  const TFileMap files = Fixture();
  TImported in;
  Import(files, in);
  // The error message is streamed only when the assertion fails, so error() is never called on a
  // success.
  ASSERT_TRUE(in.result) << in.result.error().message;
  EXPECT_FALSE(in.result->Empty);
  EXPECT_TRUE(in.result->Messages.empty());
  // Like any streamed message, front() is evaluated only on failure, which means only when the
  // protocol is not empty.
  EXPECT_TRUE(in.protocol.empty()) << in.protocol.front();
  const TK7Model& m = in.model;

  // Node first and hidden; the selected shape at the end; the text shape kept.
  ASSERT_EQ(m.Count(), 10);
  EXPECT_EQ(m.Items(0)->Name, P);
  EXPECT_FALSE(m.Items(0)->Visible);
  EXPECT_EQ(m.Items(9)->Name, "Netz 1");
  EXPECT_EQ(m.FindByName("Titel")->TypeCode(), "TEX");
  EXPECT_EQ(m.FindByName("Titel")->Val, "Entwässerung Musterstadt");
  // 9 of the 10 shapes carry an element.
  EXPECT_EQ(m.ElementList().size(), 9u);
  EXPECT_EQ(m.Settings.Zoom, 1.5);
  EXPECT_TRUE(m.AmRaster);

  const TCadShape* net = m.FindByName("Netz 1");
  EXPECT_EQ(net->TypeCode(), "KEM");  // shape code KEZ of the older drawing
  EXPECT_EQ(net->X2, 40);
  EXPECT_EQ(ParentName(m, "Netz 1"), "RÜB 1");
  EXPECT_EQ(KueName(m, "Netz 1"), "Regenschreiber");
  EXPECT_EQ(GewName(m, "Netz 1"), "Einleitung");
  EXPECT_EQ(KueName(m, "RÜB 1"), "Einleitung");
  EXPECT_EQ(ParentName(m, "Einleitung"), P);

  const auto* kem = Element<TKEM>(m, "Netz 1");
  ASSERT_NE(kem, nullptr);
  EXPECT_EQ(kem->ED, 60);
  EXPECT_EQ(kem->Sum.STRASSE, "Hauptstraße");
  // One sub-area row, compared member by member against the imported KEM element.
  EXPECT_EQ(kem->Areas, (std::vector<TAE>{{" ", 20, 35, 1.0, 2}}));
  const auto* node = Element<TNET>(m, P);
  EXPECT_EQ(node->PROJEKTNAME, "Musterstadt");
  EXPECT_EQ(node->DATUM, (TDatum{2004, 7, 15}));
  EXPECT_EQ(Element<TRUB>(m, "RÜB 1")->QM, 25);
  EXPECT_EQ(Element<TRUB>(m, "RÜB 1")->V, 800);
  EXPECT_EQ(Element<TCON>(m, "Verz")->TF, 7.5);
  EXPECT_EQ(Element<TKLG>(m, "KA")->Effluent.BSB, 6);
  EXPECT_EQ(Element<TEST>(m, "Einleitung")->KST, 28);
  EXPECT_EQ(Element<TREG>(m, "Regenschreiber")->FileName, "C:\\Regen\\reihe.dat");
  EXPECT_EQ(Element<TAEO>(m, "Wald")->kB, 2);
  EXPECT_EQ(Element<TOMA>(m, "Maßnahme")->ART, "Bodenfilter");

  // The order of the selection is part of the expectation.
  EXPECT_EQ(in.model.PrintSelection, (std::vector<std::string>{"Netz 1", "KA"}));
  EXPECT_TRUE(m.Tables.CDSHyd.IsEmpty());
}

// Each case makes one text change in one fixture file. It then expects exactly the listed protocol
// lines and result messages, and that the name in gone has left the drawing.
TEST(ImportVersion2, DamagedDrawingIsRepairedOrReported) {
  const struct {
    const char* what;
    std::string file, from, to;
    std::vector<std::string> protocol;
    std::vector<std::string> messages;
    const char* gone;  // a name that is no longer in the drawing
  } cases[] = {
      {"Element ohne Datensatz", "_HYD.xml", "<ROW ID=\"5\" VON=\"KA\"", "<ROW ID=\"5\" VON=\"KA2\"",
       {}, {"KA nicht in Datenbank gefunden"}, ""},
      {"doppelter Name", "_SHP.xml", "<ROW Name=\"Ma&#223;nahme\"", "<ROW Name=\"wald\"",
       {"\twald:: wird gelöscht (doppelter Name)"}, {}, "Maßnahme"},
      {"Verbindung ins Leere", "_SHP.xml", "<ROW Name=\"Verz\"", "<ROW Name=\"Verzug\"",
       {"\tR\xC3\x9C" "B 1:: Die Verbindung zu \"Verz\" entfällt (Element nicht vorhanden)."},
       {"Verzug nicht in Datenbank gefunden"}, "Verz"},
      {"unbekannter Typ", "_SHP.xml", "Typ=\"TEX\"", "Typ=\"XYZ\"",
       {"\tTitel:: wird gelöscht (unbekannter Zeichnungstyp \"XYZ\")"}, {}, "Titel"},
      {"ungültiger Name", "_SHP.xml", "<ROW Name=\"Wald\"", "<ROW Name=\"~Wald\"",
       {"\t~Wald:: wird gelöscht (ungültiger Name)"}, {}, "~Wald"},
      {"Typ passt nicht", "_HYD.xml", "VON=\"KA\" BIS=\"Einleitung\" TYP=\"KLG\"",
       "VON=\"KA\" BIS=\"Einleitung\" TYP=\"EST\"",
       {"\tKA:: Der Typ \"EST\" der Komponente passt nicht zum Zeichnungselement \"KLG\"; die "
        "Eingabedaten werden nicht übernommen."},
       {}, ""},
  };
  // A new fixture per case keeps the edits of earlier cases out of later ones.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TFileMap files = Fixture();
    Replace(files, c.file, c.from, c.to);
    TImported in;
    Import(files, in);
    ASSERT_TRUE(in.result) << in.result.error().message;
    EXPECT_EQ(in.protocol, c.protocol);
    EXPECT_EQ(in.result->Messages, c.messages);
    // An empty gone string skips the name check.
    if (*c.gone) {
      EXPECT_EQ(in.model.FindByName(c.gone), nullptr);
    }
    // Whatever is repaired or deleted, the project node stays the first shape.
    EXPECT_EQ(in.model.Items(0)->Name, P);
  }
}

TEST(ImportVersion2, RepeatedKeyKeepsTheLastRecordsDetailRow) {
  // Discharge point and rain gauge share key 6: the gauge (later) keeps it, the discharge
  // point gets a fresh key together with the first detail row of key 6 in its own table.
  TFileMap files = Fixture();
  // Both edits change only the first matching row of each table.
  Replace(files, "_HYD.xml", "<ROW ID=\"7\"", "<ROW ID=\"6\"");
  Replace(files, "_REG.xml", "ID=\"7\"", "ID=\"6\"");
  TImported in;
  Import(files, in);
  ASSERT_TRUE(in.result);
  EXPECT_TRUE(in.protocol.empty());  // the two rows lie in different tables
  EXPECT_EQ(Element<TEST>(in.model, "Einleitung")->KST, 28);
  EXPECT_EQ(Element<TREG>(in.model, "Regenschreiber")->FileName, "C:\\Regen\\reihe.dat");
}

// A drawing packet cut off after its opening tags makes the whole import fail. The error names the
// drawing file, and the model gets no shapes.
TEST(ImportVersion2, UnreadableDrawingRefusesTheOpen) {
  TFileMap files = Fixture();
  files.files[kBase + "_SHP.xml"] = "<DATAPACKET Version=\"2.0\"><METADATA>";
  TImported in;
  Import(files, in);
  ASSERT_FALSE(in.result);
  EXPECT_NE(in.result.error().message.find("Projekt_SHP.xml"), std::string::npos)
      << in.result.error().message;
  EXPECT_EQ(in.model.Count(), 0);
}

// The project node's NET shape is renamed, so the drawing has no project node. The import then
// succeeds but marks the result Empty and leaves the model without shapes. The protocol lists the
// deleted shape and the connection that points to the old name.
TEST(ImportVersion2, DrawingWithoutProjectNodeIsEmpty) {
  TFileMap files = Fixture();
  Replace(files, "_SHP.xml", "Name=\"geschlossenes Siedlungsgebiet\" Typ=\"NET\"",
          "Name=\"Knoten\" Typ=\"NET\"");
  TImported in;
  Import(files, in);
  ASSERT_TRUE(in.result);
  EXPECT_TRUE(in.result->Empty);
  EXPECT_EQ(in.model.Count(), 0);
  EXPECT_EQ(in.protocol,
            (std::vector<std::string>{
                "\tKnoten:: wird gelöscht (weiteres geschlossenes Siedlungsgebiet)",
                "\tEinleitung:: Die Verbindung zu \"geschlossenes Siedlungsgebiet\" entfällt "
                "(Element nicht vorhanden)."}));
}

// Round trip: import, write as a current project file into a temporary directory, read it back,
// then compare the two models field by field.
TEST(ImportVersion2, ImportedProjectSavedOpensAgainIdentical) {
  TFileMap files = Fixture();
  // A defaults file with one setting, looked for again after the reread.
  files.files[kBase + ".DEF"] = "CDSKEZWS=150\r\n";
  TSWGanglinien dryWeather = TSWGanglinien::BuiltIn();
  // An extra dry-weather hydrograph with 24 values, added to the built-in list and written as the
  // project's hydrograph packet. Both the import and the reread must keep the full count.
  dryWeather.Append({"Gewerbe S\xC3\xBC" "d", {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1, 1, 1,
                                                1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1, 1, 1, 1, 1, 1}});
  files.files[kBase + "_TWGanglinien.XML"] = HydrographPacket(dryWeather);
  TImported in;
  Import(files, in);
  ASSERT_TRUE(in.result) << in.result.error().message;
  const TK7Model& imported = in.model;
  ASSERT_EQ(imported.SWGanglinien.Count(), dryWeather.Count());

  testing::TTempDir dir;
  const std::string base = dir / "projekte/Neu";
  ASSERT_TRUE(WriteProjectFile(imported, base, TAppPaths{}));
  TK7Model read("leer", in.kostra);
  std::vector<std::string> protocol;
  ASSERT_TRUE(ReadProjectFile(read, base, TAppPaths{}, protocol));
  EXPECT_TRUE(protocol.empty());

  // The model row, each shape row in order, and each element must match. Items(i) of both models
  // is compared, so the order of the shapes must also survive.
  EXPECT_EQ(read.ToModRow(), imported.ToModRow());
  ASSERT_EQ(read.Count(), imported.Count());
  for (int i = 0; i < imported.Count(); ++i) {
    const TCadShape* s = imported.Items(i);
    SCOPED_TRACE(s->Name);
    EXPECT_EQ(ShapeToRow(*read.Items(i)), ShapeToRow(*s));
    // ASSERT here, so ExpectSameElement runs only when both shapes carry an element.
    ASSERT_EQ(ElementOf(read.Items(i)) != nullptr, ElementOf(s) != nullptr);
    if (ElementOf(s)) testing::ExpectSameElement(*ElementOf(s), *ElementOf(read.Items(i)));
  }
  EXPECT_EQ(read.PrintSelection, (std::vector<std::string>{"Netz 1", "KA"}));
  EXPECT_EQ(read.Tables.DefaultsText(), imported.Tables.DefaultsText());
  EXPECT_NE(read.Tables.DefaultsText().find("CDSKEZWS=150"), std::string::npos);
  ASSERT_EQ(read.SWGanglinien.Count(), dryWeather.Count());
  EXPECT_EQ(read.SWGanglinien.Items().back().Name, "Gewerbe S\xC3\xBC" "d");
  EXPECT_EQ(read.SWGanglinien.Items().back().H, dryWeather.Items().back().H);
  // The export summary is compared as a last check over the whole model.
  EXPECT_EQ(read.ExportSummary(), imported.ExportSummary());
}

}  // namespace
}  // namespace lomira
