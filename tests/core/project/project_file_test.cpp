/*
 * Tests the round trip between a TK7Model and its project files: WriteProjectFile writes the main
 * base + ".L21" packet together with hydrograph XML and ".DEF" side files, and ReadProjectFile
 * rebuilds a model from them. When reading repairs a problem it adds a protocol line; when it
 * refuses a file it returns an error whose message names that file. Every test works in its own
 * TTempDir, whose Paths() give a user folder that does not exist at first and an install folder.
 * The checks cover the exact XML form, independence from the process locale, where hydrograph
 * files go, link repair, and refusal of damaged files without writing anything.
 */
#include "project/project_file.h"

#include <filesystem>
#include <locale>

#include <gtest/gtest.h>

#include "cad/model.h"
#include "cad/shapes.h"
#include "project/project_session.h"
#include "model/project_tables.h"
#include "data/xml_packet.h"
#include "project_test_util.h"

namespace lomira {
namespace {

using testing::MainFile;
using testing::ReadText;
using testing::TTempDir;
using testing::WriteText;
namespace fs = std::filesystem;

// A function-local static builds the built-in list once, on first use, and every model in these
// tests is handed that same object, which outlives all of them.
const TKostraList& Kostra() {
  static const TKostraList list = TKostraList::BuiltIn();
  return list;
}

// A drawing with the project node, two linked components and free graphics whose texts carry
// everything a text can hold.
std::unique_ptr<TK7Model> SampleDrawing() {
  auto m = std::make_unique<TK7Model>("x", Kostra());
  // The hidden project node is added first; several checks below expect Items(0) to be this node.
  TCadShape* node = m->AddShapeAt("NET", kProjectNodeName, 0, 0);
  node->Visible = false;
  TCadShape* net = m->AddShapeAt("KEM", "Netz Übach", 100, 50.25);
  TCadShape* est = m->AddShapeAt("EST", "Einleitung <Bach> & \"Süd\"", 300, -20);
  TCadShape* gauge = m->AddShapeAt("REG", "Regenschreiber 1", -50, 80);
  // The links form a tree: net points to est as follow-on and as GEW, and to gauge as KUE, while
  // est and gauge end at the node, so every link resolves and reading finds no cycle.
  net->SetParent(est);
  net->SetKUE(gauge);
  net->SetGEW(est);
  est->SetParent(node);
  gauge->SetParent(node);
  TCadShape* text = m->AddShapeAt("TEX", "", 10, 10);
  // CR LF, a tab, the XML special characters and non-ASCII letters all sit in one value, so
  // escaping and character encoding are both exercised.
  text->Val = "Zeile 1\r\nZeile 2\t<&>\"'ß€";
  text->Alignment = "LTA_00000000";
  text->Font.Name = "Courier New";
  text->Font.Bold = true;
  auto* poly = dynamic_cast<TCadPOL*>(m->AddShapeAt("POL", "", 0, 0));
  // Forty points need far more than the 512 characters of the documented width.
  for (int i = 0; i < 40; ++i) poly->Points.push_back({i * 1.5, -i * 100.25});
  // A selected shape is read back behind the unselected ones, which the round-trip test has to
  // allow for.
  est->Selected = true;
  // Non-default settings make the ToModRow comparison cover more than default values.
  m->Settings.OrgX = -123.5;
  m->Settings.Zoom = 1.75;
  m->AutoOeffnen = true;
  return m;
}

TEST(ProjectFile, DrawingSurvivesSaveAndOpen) {
  TTempDir dir;
  auto original = SampleDrawing();
  // Print selection names carry umlauts and XML special characters, like the shape names they
  // refer to.
  original->PrintSelection = {"Netz Übach", "Einleitung <Bach> & \"Süd\""};
  original->SWGanglinien.Append({"eigene Ganglinie ä", {}});
  // The base has no extension and its folder name contains a space; the files are named after it,
  // for example base + ".L21".
  const std::string base = dir / "projekte/Variante 1";
  ASSERT_TRUE(WriteProjectFile(*original, base, dir.Paths()));

  TK7Model read("leer", Kostra());
  std::vector<std::string> protocol;
  ASSERT_TRUE(ReadProjectFile(read, base, dir.Paths(), protocol));
  // A drawing without broken links is read without any protocol line.
  EXPECT_TRUE(protocol.empty());
  // After reading, the model is named after the base path without the extension.
  EXPECT_EQ(read.Name, base);
  EXPECT_EQ(read.ToModRow(), original->ToModRow());
  // Selected shapes come last after opening; apart from that the rows are the same.
  std::vector<TShapeRow> expected = original->ToShapeRows();
  // The partition starts behind the project node, so the node stays first, and being stable it
  // keeps the order inside each group; in the sample, the selected est row moves behind the POL
  // row.
  std::stable_partition(expected.begin() + 1, expected.end(), [](const TShapeRow& r) { return !r.Selected; });
  EXPECT_EQ(read.ToShapeRows(), expected);
  EXPECT_EQ(read.PrintSelection, original->PrintSelection);
  ASSERT_EQ(read.SWGanglinien.Count(), original->SWGanglinien.Count());
  // The appended own hydrograph is read back as the last entry.
  EXPECT_EQ(read.SWGanglinien.Items().back().Name, "eigene Ganglinie ä");
}

TEST(ProjectFile, WrittenFileHasTheDocumentedForm) {
  TTempDir dir;
  TK7Model m("x", Kostra());
  m.AddShapeAt("NET", kProjectNodeName, 0, 0)->Visible = false;
  m.AddShapeAt("TEX", "", 0.5, -2)->Val = "a<b & \"c\"\r\n";
  ASSERT_TRUE(WriteProjectFile(m, dir / "projekte/p", dir.Paths()));
  // The main file is the base plus ".L21".
  const std::string file = ReadText(dir / "projekte/p.L21");

  // rfind with start position 0 only matches at the very beginning, so this is a prefix check of
  // the header and the first fields.
  EXPECT_EQ(file.rfind("<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<DATAPACKET Version=\"2.0\">"
                       "<METADATA><FIELDS><FIELD attrname=\"ProgVersion\" fieldtype=\"string\" WIDTH=\"255\"/>"
                       "<FIELD attrname=\"OrgX\" fieldtype=\"r8\"/>",
                       0),
            0u);
  // Each piece only has to appear somewhere in the file; failed pieces are streamed into the
  // failure message.
  for (const char* piece : {
           "<FIELD attrname=\"GridColor\" fieldtype=\"i4\"/>",
           "<FIELD attrname=\"ShowParent\" fieldtype=\"boolean\"/>",
           "<FIELD attrname=\"SHP\" fieldtype=\"nested\"><FIELDS><FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"32\"/>",
           "<FIELD attrname=\"Val\" fieldtype=\"string\" WIDTH=\"512\"/>",
           "<FIELD attrname=\"Script\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>",
           "<FIELD attrname=\"DATUM\" fieldtype=\"date\"/>",
           "<PARAMS/></FIELD>",
           "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW ProgVersion=\"4.0\" OrgX=\"-10\"",
           " ShowParent=\"TRUE\"",
           " Typ=\"TEX\" X1=\"0.5\" Y1=\"-2\"",
           " Val=\"a&lt;b &amp; &quot;c&quot;&#13;&#10;\"",
           "<SHP><ROW Name=\"geschlossenes Siedlungsgebiet\" Typ=\"NET\"",
       }) {
    EXPECT_NE(file.find(piece), std::string::npos) << piece;
  }
  // The project node's row has no successor: the empty link is left out.
  EXPECT_EQ(file.find("Parent=\"\""), std::string::npos);
  // The 25 characters are "</ROWDATA>" (10), "</DATAPACKET>" (13) and CR LF (2).
  EXPECT_EQ(file.substr(file.size() - 25), "</ROWDATA></DATAPACKET>\r\n");
}

// Numbers go to the file with a point whatever the locale of the process says.
TEST(ProjectFile, NumbersDoNotFollowTheProcessLocale) {
  // A numpunct facet that reports a comma as the decimal point stands in for a locale such as
  // German.
  struct TComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  TTempDir dir;
  // std::locale takes ownership of the new facet; the previous global locale is kept to put it
  // back.
  const std::locale old = std::locale::global(std::locale(std::locale::classic(), new TComma));
  TK7Model m("x", Kostra());
  m.AddShapeAt("NET", kProjectNodeName, 0.25, 0);
  // The results are kept in bools and only asserted after the locale is restored, so a failing
  // ASSERT cannot return early and leave the comma locale in force for later tests.
  const bool written = static_cast<bool>(WriteProjectFile(m, dir / "projekte/p", dir.Paths()));
  TK7Model read("y", Kostra());
  std::vector<std::string> protocol;
  const bool opened = static_cast<bool>(ReadProjectFile(read, dir / "projekte/p", dir.Paths(), protocol));
  std::locale::global(old);
  ASSERT_TRUE(written);
  ASSERT_TRUE(opened);
  EXPECT_NE(ReadText(dir / "projekte/p.L21").find("X1=\"0.25\""), std::string::npos);
  // The value read back is 0.25 and not 0 or 25, so parsing ignores the comma locale too.
  EXPECT_DOUBLE_EQ(read.Items(0)->X1, 0.25);
}

TEST(ProjectFile, ProgramFolderHydrographFilesAreWrittenOnlyOnce) {
  TTempDir dir;
  TK7Model m("x", Kostra());
  m.AddShapeAt("NET", kProjectNodeName, 0, 0);
  // With no hydrograph files in the user or install folder, the first write creates the program
  // files in the user folder.
  ASSERT_TRUE(WriteProjectFile(m, dir / "projekte/a", dir.Paths()));
  const std::string programFile = dir / "user/TWGanglinien.XML";
  ASSERT_TRUE(fs::exists(programFile));
  ASSERT_TRUE(fs::exists(dir / "user/FWGanglinien.XML"));
  // The project's own copy is byte-identical to the program file at that point.
  EXPECT_EQ(ReadText(programFile), ReadText(dir / "projekte/a_TWGanglinien.XML"));

  m.SWGanglinien.Append({"nur im Projekt b", {}});
  // The second write does not touch the program file, which still holds only the built-in entries,
  // while project b's own file has the extra entry.
  ASSERT_TRUE(WriteProjectFile(m, dir / "projekte/b", dir.Paths()));
  auto programList = ReadSWGanglinienFile(programFile);
  ASSERT_TRUE(programList);
  EXPECT_EQ(programList->Count(), TSWGanglinien::BuiltIn().Count());
  EXPECT_EQ(ReadSWGanglinienFile(dir / "projekte/b_TWGanglinien.XML")->Count(), programList->Count() + 1);
}

TEST(ProjectFile, InstalledHydrographFilesServeAsProgramDefaults) {
  TTempDir dir;
  TFWGanglinien installed;
  installed.Append({"Installiert", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}});
  fs::create_directories(dir / "install");
  // An installed file with a single entry of twelve ones.
  WriteText(dir / "install/FWGanglinien.XML", HydrographPacket(installed));
  TK7Model fresh("neu", Kostra());
  // A fresh model takes its hydrographs from the installed file.
  ApplyProgramHydrographs(fresh, dir.Paths());
  ASSERT_EQ(fresh.FWGanglinien.Count(), 1);
  EXPECT_EQ(fresh.FWGanglinien.Item(0).Name, "Installiert");
  // A project without own hydrograph files falls back to them, too.
  TK7Model m("x", Kostra());
  m.AddShapeAt("NET", kProjectNodeName, 0, 0);
  ASSERT_TRUE(WriteProjectFile(m, dir / "projekte/p", dir.Paths()));
  // With an installed file present, no program copy is written to the user folder.
  EXPECT_FALSE(fs::exists(dir / "user/FWGanglinien.XML"));
  // Without the project's own file, reading has to fall back to the installed one.
  fs::remove(dir / "projekte/p_FWGanglinien.XML");
  TK7Model read("y", Kostra());
  std::vector<std::string> protocol;
  ASSERT_TRUE(ReadProjectFile(read, dir / "projekte/p", dir.Paths(), protocol));
  EXPECT_EQ(read.FWGanglinien.Item(0).Name, "Installiert");
}

TEST(ProjectFile, DefaultsTravelWithTheProject) {
  TTempDir dir;
  TK7Model m("x", Kostra());
  m.AddShapeAt("NET", kProjectNodeName, 0, 0);
  // The defaults text is key=value lines ending in CR LF, with a comma in the number.
  m.Tables.ApplyDefaultsText("CDSOmaN=0,75\r\n");
  ASSERT_TRUE(WriteProjectFile(m, dir / "projekte/mit", dir.Paths()));
  ASSERT_TRUE(WriteProjectFile(m, dir / "projekte/ohne", dir.Paths()));
  // "ohne" keeps its main file but loses its defaults file.
  fs::remove(dir / "projekte/ohne.DEF");

  TK7Model read("y", Kostra());
  std::vector<std::string> protocol;
  ASSERT_TRUE(ReadProjectFile(read, dir / "projekte/mit", dir.Paths(), protocol));
  EXPECT_NE(read.Tables.DefaultsText().find("CDSOmaN=0,75"), std::string::npos);
  // No file: the design defaults, also in a model that held other defaults before.
  ASSERT_TRUE(ReadProjectFile(read, dir / "projekte/ohne", dir.Paths(), protocol));
  EXPECT_EQ(read.Tables.DefaultsText(), TDataModule1().DefaultsText());
}

// A minimal project node row used as the first SHP row in the hand-made main files.
const std::string kNode = R"(<ROW Name="geschlossenes Siedlungsgebiet" Typ="NET" X2="10" Y2="10"/>)";

TEST(ProjectFile, BrokenLinksAreDroppedWithAProtocolLine) {
  struct TCase {
    const char* label;
    std::string rows;
    const char* protocolPart;
    const char* parentOfA;  // expected follow-on of A, "" for none
  };
  // Unknown follow-ons are dropped, leaving no parent; a link to itself is replaced by the project
  // node; in the two-row cycle A keeps B, so the link that gets changed is B's; a KUE to itself
  // leaves the parent as it was.
  const TCase cases[] = {
      {"unknown follow-on", kNode + R"(<ROW Name="A" Typ="KEM" Parent="Gibtsnicht"/>)",
       "A:: Folgeelement \"Gibtsnicht\" nicht gefunden", ""},
      {"link to itself", kNode + R"(<ROW Name="A" Typ="KEM" Parent="A"/>)", "Kreislauf",
       kProjectNodeName},
      {"cycle", kNode + R"(<ROW Name="A" Typ="RU" Parent="B"/><ROW Name="B" Typ="RU" Parent="A"/>)",
       "Kreislauf", "B"},
      {"KUE to itself", kNode + R"(<ROW Name="A" Typ="RU" Parent="geschlossenes Siedlungsgebiet" KUE="A"/>)",
       "Kreislauf", kProjectNodeName},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.label);
    TTempDir dir;
    // Only the main file is written, so every side file is missing.
    WriteText(dir / "projekte/p.L21", MainFile(c.rows));
    TK7Model m("x", Kostra());
    std::vector<std::string> protocol;
    ASSERT_TRUE(ReadProjectFile(m, dir / "projekte/p", dir.Paths(), protocol));
    ASSERT_FALSE(protocol.empty());
    EXPECT_NE(protocol.front().find(c.protocolPart), std::string::npos) << protocol.front();
    // Protocol lines start with a tab character.
    EXPECT_EQ(protocol.front().front(), '\t');
    const TCadShape* a = m.FindByName("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Parent() ? a->Parent()->Name : std::string(), c.parentOfA);
    // Repairs never move the project node from the first place.
    EXPECT_EQ(m.Items(0)->Name, kProjectNodeName);
  }
}

TEST(ProjectFile, DamagedMainFileGivesAMessageNamingTheFile) {
  struct TCase {
    const char* label;
    std::string content;
    const char* problem;
  };
  // A valid main file holding only the node, which the truncated case cuts in half.
  const std::string full = MainFile(kNode);
  // The 40 replaced characters are exactly the root row with its empty SHP table, so ROWDATA ends
  // up empty. "Netz" and "NETZ" are refused as duplicates, so names are compared without case. A
  // 32-character name is refused. "1,5" is refused, since numbers need a point. Empty content
  // stands for a file that is never written.
  const TCase cases[] = {
      {"not xml", "Dies ist keine XML-Datei.", "keine XML-Daten"},
      {"cut short", full.substr(0, full.size() / 2), "XML"},
      {"wrong root", "<?xml version=\"1.0\"?><PROJEKT/>", "DATAPACKET"},
      {"no drawing table", "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                           "<FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA><ROW A=\"1\"/>"
                           "</ROWDATA></DATAPACKET>", "SHP"},
      {"no root row", MainFile("").replace(MainFile("").find("<ROW ProgVersion=\"4.0\"><SHP></SHP></ROW>"), 40, ""),
       "genau einen Stammdatensatz"},
      {"unknown type", MainFile(kNode + R"(<ROW Name="A" Typ="XYZ"/>)"), "unbekannten Typ \"XYZ\""},
      {"duplicate name", MainFile(kNode + R"(<ROW Name="Netz" Typ="KEM"/><ROW Name="NETZ" Typ="KES"/>)"),
       "\"NETZ\" kommt mehrfach vor"},
      {"overlong name", MainFile(kNode + R"(<ROW Name="12345678901234567890123456789012" Typ="KEM"/>)"),
       "ungültigen Namen"},
      {"empty name", MainFile(kNode + R"(<ROW Typ="KEM"/>)"), "ungültigen Namen"},
      {"number", MainFile(R"(<ROW Name="geschlossenes Siedlungsgebiet" Typ="NET" X1="1,5"/>)"),
       "\"1,5\" des Feldes \"X1\" ist keine Zahl"},
      {"no project node", MainFile(R"(<ROW Name="A" Typ="KEM"/>)"), "kein geschlossenes Siedlungsgebiet"},
      {"two project nodes", MainFile(kNode + R"(<ROW Name="B" Typ="NET"/>)"), "mehr als ein"},
      {"missing file", "", "nicht vorhanden"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.label);
    TTempDir dir;
    const std::string file = dir / "projekte/p.L21";
    // In the missing-file case nothing is written at all.
    if (!c.content.empty()) WriteText(file, c.content);
    TK7Model m("x", Kostra());
    std::vector<std::string> protocol;
    auto read = ReadProjectFile(m, dir / "projekte/p", dir.Paths(), protocol);
    ASSERT_FALSE(read);
    // The message contains the full path of the main file.
    EXPECT_NE(read.error().message.find(file), std::string::npos) << read.error().message;
    EXPECT_NE(read.error().message.find(c.problem), std::string::npos) << read.error().message;
    // Nothing was written anywhere.
    EXPECT_FALSE(fs::exists(dir / "user"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "projekte"), fs::directory_iterator()),
              c.content.empty() ? 0 : 1);
  }
}

TEST(ProjectFile, DamagedFixturesAreRefused) {
  const std::string folder = std::string(LOMIRA_TEST_DATA_DIR) + "/project";
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Only files whose names start with "damaged_" are used.
    if (entry.path().filename().string().rfind("damaged_", 0) != 0) continue;
    SCOPED_TRACE(entry.path().string());
    ++seen;
    TK7Model m("x", Kostra());
    std::vector<std::string> protocol;
    // The base is the file's path without its extension.
    const std::string base = (entry.path().parent_path() / entry.path().stem()).string();
    // The file path is also passed as the last argument, and the default TAppPaths{} is used.
    auto read = ReadProjectFile(m, base, TAppPaths{}, protocol, entry.path().string());
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().message.find(entry.path().string()), std::string::npos);
  }
  // At least one damaged file must exist, so the test cannot pass without checking anything.
  EXPECT_GT(seen, 0);
}

TEST(ProjectFile, PrintSelectionKeepsOrderAndUmlauts) {
  const std::vector<std::string> names = {"Zulauf Süd", "RÜB 1", "a & b"};
  const std::string bytes = PrintSelectionText(names);
  // Each name becomes single-byte Latin-1 (ü is 0xFC, Ü is 0xDC) followed by CR LF. The literal is
  // split after each hex escape so the next letter is not taken as another hex digit.
  EXPECT_EQ(bytes, "Zulauf S\xFC" "d\r\nR\xDC" "B 1\r\na & b\r\n");
  EXPECT_EQ(ParsePrintSelection(bytes), names);
  // Lines ending in LF alone are accepted as well, and empty lines are dropped.
  EXPECT_EQ(ParsePrintSelection("x\ny\n\n"), (std::vector<std::string>{"x", "y"}));
}

}  // namespace
}  // namespace lomira
