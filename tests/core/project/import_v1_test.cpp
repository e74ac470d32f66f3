// Import of version-1 projects (".TRE" with one binary table file per table).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/binary_packet.h"
#include "project/import_older.h"
#include "import_test_util.h"
#include "model/design_rain.h"
#include "model/discharge_point.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/rain_gauge.h"
#include "model/structures.h"

namespace lomira {
namespace {

using namespace import_test;

// Path without extension; every table file is this path plus "." and the table code.
const std::string kBase = "/alt/Alt";
const std::string P = kProjectNodeName;

// Columns of the hydraulic table: component name, numeric ID, follow-on target, type code, a value
// and a memo line.
const std::vector<TCol> kHydColumns = {{"VON", TKind::Str}, {"ID", TKind::Int},
                                       {"BIS", TKind::Str}, {"TYP", TKind::Str, 3},
                                       {"RW", TKind::Float}, {"MEMO", TKind::Str, 512}};

// A detail file: the first column holds the component name.
std::string Detail(std::vector<TCol> columns, const std::vector<TBinRow>& rows) {
  // Prepends the name column, so Detail({}, {{P}}) is a one-column table holding just the name.
  columns.insert(columns.begin(), TCol{"ID", TKind::Str});
  return BinaryPacket(columns, rows);
}

struct TOldProject {
  TFileMap files;
  // The ".TRE" file is always present, even if empty.
  TOldProject() { files.files[kBase + ".TRE"] = ""; }
  void Table(const std::string& code, const std::string& bytes) { files.files[kBase + "." + code] = bytes; }
  void Hyd(const std::vector<TBinRow>& rows) { Table("HYD", BinaryPacket(kHydColumns, rows)); }
};

// kostra is declared before model, so it is built first and is ready when model is constructed
// with it.
struct TImported {
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"neu", kostra};
  std::vector<std::string> protocol;
  TImportResult result;
};

// Writes the project as a seed of the import fuzzer when LOMIRA_FUZZ_SEED_DIR names a folder
// (first byte 1: version 1; the files in the fuzzer's order, separated by "\n#@#\n").
void SaveSeed(const std::string& name, const TOldProject& old) {
  // Without the variable no seed is written and the tests run unchanged.
  const char* dir = std::getenv("LOMIRA_FUZZ_SEED_DIR");
  if (!dir) return;
  std::string seed = "\x01";
  // Each slot keeps its position: a missing file leaves an empty slot between separators.
  const char* codes[] = {".HYD", ".NET", ".KEZ", ".EBW", ".KLG", ".OMA", ".EST", ".AEO", ".DEF", ".PRL"};
  for (std::size_t i = 0; i < std::size(codes); ++i) {
    if (i > 0) seed += "\n#@#\n";
    auto it = old.files.files.find(kBase + codes[i]);
    if (it != old.files.files.end()) seed += it->second;
  }
  std::ofstream(std::filesystem::path(dir) / name, std::ios::binary) << seed;
}

void Import(const TOldProject& old, TImported& out) {
  // The folder paths point nowhere, so nothing outside the file map can be read.
  TAppPaths paths{"/nicht/vorhanden", ""};
  auto r = ImportOlderProject(out.model, kBase, 1, paths, out.protocol, old.files.Reader());
  // Shows the importer's own message when it refuses the project.
  ASSERT_TRUE(r) << r.error().message;
  out.result = *r;
}

TEST(ImportVersion1, EveryTableIsMappedOntoTheComponents) {
  TOldProject old;
  // The padded name "  Netz A " is trimmed to "Netz A"; "~Becken" is a connector record naming
  // Becken's overflow target; short rows leave RW and MEMO NULL.
  old.Hyd({{P, 1, "", "NET", 0.0, "Projektknoten"},
           {"  Netz A ", 2, "Becken", "KEZ", 3512345.0, "erste Zeile"},
           {"Becken", 3, "Klärwerk", "EBW"},
           {"~Becken", 4, "Bach", "ABS"},
           {"Klärwerk", 5, "Bach", "KLG"},
           {"Bach", 6, P, "EST"},
           {"Überlauf", 7, "Klärwerk", "RUE"},
           {"Netz B", 8, "Überlauf", "KES"},
           {"Mulde", 9, "Bach", "OMA"},
           {"Wald", 10, "Bach", "AEO"}});
  // 38000.0 days becomes the date checked below as 14 January 2004.
  old.Table("NET", Detail({{"PROJEKTNAME", TKind::Str, 40}, {"HNA", TKind::Int}, {"DATUM", TKind::Date}},
                          {{P, "Altprojekt", 750, 38000.0}}));
  // Netz B omits WS, so it gets a NULL cell.
  old.Table("KEZ", Detail({{"AEK", TKind::Float}, {"B", TKind::Int}, {"WS", TKind::Float}},
                          {{"Netz A", 12.5, 40, 150.0}, {"Netz B", 3.0, 20}}));
  old.Table("EBW", Detail({{"QM", TKind::Float}, {"V", TKind::Float}, {"Nebenschluss", TKind::Bool}},
                          {{"Becken", 30.0, 500.0, true}, {"Überlauf", 12.0}}));
  old.Table("KLG", Detail({{"BSB", TKind::Float}, {"NH4", TKind::Float}}, {{"Klärwerk", 8.0, 4.0}}));
  old.Table("OMA", Detail({{"ART", TKind::Str, 60}, {"BSB", TKind::Float}}, {{"Mulde", "Bodenfilter", 70.0}}));
  old.Table("EST", Detail({{"KST", TKind::Float}, {"GUETE", TKind::Str, 6}}, {{"Bach", 30.0, "II"}}));
  old.Table("AEO", Detail({{"kB", TKind::Float}, {"kD", TKind::Float}}, {{"Wald", 1.5, 0.8}}));
  SaveSeed("v1_alle_tabellen", old);
  TImported in;
  Import(old, in);
  const TK7Model& m = in.model;

  // The message after << is evaluated only when the expectation fails, so front() is read only on
  // a non-empty protocol.
  EXPECT_TRUE(in.protocol.empty()) << in.protocol.front();
  EXPECT_FALSE(in.result.Empty);
  EXPECT_TRUE(in.result.Messages.empty());
  EXPECT_EQ(m.Name, kBase);
  // Ten records minus the "~Becken" connector record leave nine components.
  ASSERT_EQ(m.Count(), 9);
  EXPECT_EQ(m.Items(0)->Name, P);
  // The project node is imported but hidden.
  EXPECT_FALSE(m.Items(0)->Visible);
  EXPECT_EQ(m.ElementList().size(), 9u);
  // An import does not count as a modification of the model.
  EXPECT_EQ(m.ModificationCount, 0);

  // Older type codes become the current ones.
  const std::pair<const char*, const char*> types[] = {
      {"Netz A", "KEM"}, {"Becken", "RUB"}, {"Klärwerk", "KLG"}, {"Bach", "EST"},
      {"Überlauf", "RU"}, {"Netz B", "KES"}, {"Mulde", "OMA"}, {"Wald", "AEO"}};
  for (const auto& [name, code] : types) {
    SCOPED_TRACE(name);
    const TCadShape* s = m.FindByName(name);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->TypeCode(), code);
    ASSERT_NE(ElementOf(s), nullptr);
    EXPECT_EQ(ElementOf(s)->TypeCode(), code);
  }

  // Links: follow-on from BIS, the overflow from the "~" record, the receiving water.
  EXPECT_EQ(ParentName(m, "Netz A"), "Becken");
  EXPECT_EQ(ParentName(m, "Becken"), "Klärwerk");
  EXPECT_EQ(ParentName(m, "Bach"), P);
  EXPECT_EQ(KueName(m, "Becken"), "Bach");
  // Überlauf has no "~" record, so it gets no overflow target.
  EXPECT_EQ(KueName(m, "Überlauf"), "");
  EXPECT_EQ(GewName(m, "Netz A"), "Bach");
  EXPECT_EQ(GewName(m, "Netz B"), "");  // foul-water nets get no receiving water
  EXPECT_EQ(m.FindByName("~Becken"), nullptr);

  // Values of every table.
  const auto* node = Element<TNET>(m, P);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->PROJEKTNAME, "Altprojekt");
  EXPECT_EQ(node->HNA, 750);
  // Matches the day count 38000 written in the NET table.
  EXPECT_EQ(node->DATUM, (TDatum{2004, 1, 14}));
  EXPECT_EQ(node->VARIANTE, "Variante 1");  // absent column: the field's default
  const auto* netA = Element<TKEZ>(m, "Netz A");
  ASSERT_NE(netA, nullptr);
  EXPECT_EQ(netA->WS, 150);
  // RW comes from the hydraulic record, not from the KEZ detail row.
  EXPECT_EQ(netA->Sum.RW, 3512345);
  // The MEMO column of the hydraulic record becomes a one-line memo.
  EXPECT_EQ(netA->Memo, std::vector<std::string>{"erste Zeile"});
  // The area entry takes AEK 12.5 and B 40 from the KEZ row.
  EXPECT_EQ(netA->Areas, (std::vector<TAE>{{" ", 12.5, 40, 1.0, 2}}));
  EXPECT_EQ(Element<TKEZ>(m, "Netz B")->Areas, (std::vector<TAE>{{" ", 3.0, 20, 1.0, 2}}));
  const auto* tank = Element<TEBW>(m, "Becken");
  EXPECT_EQ(tank->QM, 30);
  EXPECT_EQ(tank->V, 500);
  EXPECT_TRUE(tank->Nebenschluss);
  EXPECT_EQ(Element<TEBW>(m, "Überlauf")->QM, 12);
  // The treatment plant's BSB lands in its effluent values.
  EXPECT_EQ(Element<TKLG>(m, "Klärwerk")->Effluent.BSB, 8);
  EXPECT_EQ(Element<TOMA>(m, "Mulde")->ART, "Bodenfilter");
  EXPECT_EQ(Element<TEST>(m, "Bach")->KST, 30);
  EXPECT_EQ(Element<TEST>(m, "Bach")->GUETE, "II");
  EXPECT_EQ(Element<TAEO>(m, "Wald")->kB, 1.5);

  // The tables hand the project over to the elements.
  EXPECT_TRUE(m.Tables.CDSHyd.IsEmpty());
  EXPECT_TRUE(m.Tables.CDSKEZ.Rows().empty());
}

TEST(ImportVersion1, DrawingIsLaidOutAlongTheDrainageTree) {
  TOldProject old;
  // N1 drains through T into the node, N2 straight into it.
  old.Hyd({{P, 1, "", "NET"}, {"N1", 2, "T", "KEM"}, {"N2", 3, P, "KEM"}, {"T", 4, P, "RUB"}});
  old.Table("NET", Detail({}, {{P}}));
  old.Table("KEZ", Detail({}, {{"N1"}, {"N2"}}));
  old.Table("EBW", Detail({}, {{"T"}}));
  TImported in;
  Import(old, in);
  const TK7Model& m = in.model;
  ASSERT_EQ(m.Count(), 4);
  // The project node's inflows: first the follow-on links in list order, then the nets'
  // receiving-water links.
  std::vector<std::string> inflows;
  for (const TCadShape* s : m.Items(0)->Inflows()) inflows.push_back(s->Name);
  // N2 and T name the node as follow-on in list order; N1 and N2 then follow as nets whose
  // receiving water is the node.
  EXPECT_EQ(inflows, (std::vector<std::string>{"N2", "T", "N1", "N2"}));

  const struct {
    const char* name;
    double x1, y1;
  } cases[] = {{P.c_str(), 0, 100}, {"N2", 200, 0}, {"T", 200, 100}, {"N1", 400, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TCadShape* s = m.FindByName(c.name);
    // A newly created shape of the same type supplies the default size to compare against.
    const auto fresh = CreateShape(s->TypeCode());
    EXPECT_EQ(s->X1, c.x1);
    EXPECT_EQ(s->Y1, c.y1);
    EXPECT_EQ(s->X2 - s->X1, fresh->X2 - fresh->X1);  // size kept
    EXPECT_EQ(s->Y2 - s->Y1, fresh->Y2 - fresh->Y1);
  }
  // The tank has no overflow target: the net's chain ends at the project node.
  EXPECT_EQ(GewName(m, "N1"), P);
  EXPECT_EQ(GewName(m, "N2"), P);
}

TEST(ImportVersion1, OverflowRecordNamingItsOwnStructureGivesNoTarget) {
  TOldProject old;
  // The "~T" record names T itself as target, so the connector gives T no overflow target and is
  // dropped without a protocol line.
  old.Hyd({{P, 1, "", "NET"}, {"T", 2, P, "RUB"}, {"~T", 3, "T", "ABS"}});
  old.Table("NET", Detail({}, {{P}}));
  old.Table("EBW", Detail({}, {{"T"}}));
  TImported in;
  Import(old, in);
  EXPECT_EQ(in.model.Count(), 2);
  EXPECT_EQ(KueName(in.model, "T"), "");
  EXPECT_TRUE(in.protocol.empty());
}

TEST(ImportVersion1, DamagedTablesAreRepairedLineByLine) {
  TOldProject old;
  // Each record tests one repair: P's target X is corrected, B has no target, C has no KEZ row, X
  // and Y form a chain ending in the undefined Z, D and E2 share ID 7, "d" duplicates D, a blank
  // name, and V drains through the connector Abschlag.
  old.Hyd({{P, 1, "X", "NET"},
           {"A", 2, "A", "KEM"},
           {"B", 3, "", "KEM"},
           {"C", 4, P, "KEM"},
           {"X", 5, "Y", "KEM"},
           {"Y", 6, "Z", "KEM"},
           {"D", 7, P, "KEM"},
           {"E2", 7, P, "KEM"},
           {"d", 8, P, "KEM"},
           {"  ", 9, P, "KEM"},
           {"K", 10, P, "KLG"},
           {"V", 11, "Abschlag", "KEM"},
           {"Abschlag", 12, P, "ABS"}});
  old.Table("NET", Detail({}, {{P}}));
  // KEZ rows: D with B 120 out of range and WS "abc", a second D row, rows for Nix and ~D without
  // master record, and K, whose master is a KLG.
  old.Table("KEZ", Detail({{"B", TKind::Int}, {"WS", TKind::Str}},
                          {{"A"}, {"B"}, {"X"}, {"Y"}, {"D", 120, "abc"}, {"E2", 30}, {"D", 50},
                           {"Nix"}, {"~D"}, {"K"}, {"V"}}));
  old.Table("KLG", Detail({}, {{"K"}}));
  SaveSeed("v1_beschaedigt", old);
  TImported in;
  Import(old, in);

  // The first block lists the repairs made while reading the tables, the second the repairs of the
  // links between components, each in the order they happen.
  const std::vector<std::string> expected = {
      "Lomira hat beim Laden des mit der Version 1 erstellten Projekts folgende Fehler behoben:",
      "\td:: wird gelöscht (doppelter Name)",
      "\t:: wird gelöscht (ungültiger Name)",
      "\tD:: Der Wert 120 ist für das Feld \"Befestigungsgrad\" nicht zulässig. Erlaubt ist der "
      "Bereich 0 bis 100. Es gilt der Vorgabewert.",
      "\tD:: Der Wert \"abc\" passt nicht zum Feld \"Wasserverbrauch\" der Tabelle CDSKEZ; es gilt "
      "der Vorgabewert.",
      "\tD:: wird gelöscht (doppelter Name)",
      "\tNix:: wird gelöscht (kein Master-Datensatz)",
      "\t~D:: wird gelöscht (kein Master-Datensatz)",
      "\tK:: wird gelöscht (kein Master-Datensatz)",
      "Lomira hat beim Öffnen des Projektes Verletzungen der referentiellen Integrität "
      "festgestellt und behoben.",
      "Bitte überprüfen Sie unbedingt die Eingabedaten folgender Komponenten und korrigieren Sie "
      "diese erforderlichenfalls.",
      "",
      "\tE2",
      "\tD",
      "\t" + P + ":: Name der Zielkomponente korrigiert.",
      "\tB:: gelöscht (Zielkomponente ist nicht definiert)",
      "\tC:: gelöscht (kein Detail-Datensatz)",
      "\tY:: gelöscht (ungültige Zielkomponente)",
      "\tX:: gelöscht (ungültige Zielkomponente)",
      "\tV:: wird über Verbinder Abschlag an \"" + P + "\" angeschlossen.",
  };
  EXPECT_EQ(in.protocol, expected);

  const TK7Model& m = in.model;
  std::vector<std::string> names;
  for (int i = 0; i < m.Count(); ++i) names.push_back(m.Items(i)->Name);
  // Only these five components survive the repairs, in this order.
  EXPECT_EQ(names, (std::vector<std::string>{P, "D", "E2", "K", "V"}));
  // Refused values keep their defaults; the renumbered component keeps its own detail row.
  EXPECT_EQ(Element<TKEZ>(m, "D")->B, 0);
  // 120 is the WS default that replaces the refused "abc".
  EXPECT_EQ(Element<TKEZ>(m, "D")->WS, 120);
  // E2 shares ID 7 with D yet keeps B 30 from its own row.
  EXPECT_EQ(Element<TKEZ>(m, "E2")->Areas.at(0).B, 30);
  // A component draining into a version-1 connector drains where the connector does.
  EXPECT_EQ(ParentName(m, "V"), P);
}

TEST(ImportVersion1, TwoNetsSharingAnIdKeepTheirOwnDataInEitherRowOrder) {
  // Both records carry ID 5; the detail rows are keyed by name, in either order.
  const TBinRow nord = {"Netz Nord", 8.0, 45.0};
  const TBinRow sued = {"Netz Süd", 5.0, 30.0};
  const struct {
    const char* what;
    std::vector<TBinRow> kez;
  } cases[] = {{"Zeilen in Tabellenfolge", {nord, sued}}, {"Zeilen umgekehrt", {sued, nord}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TOldProject old;
    old.Hyd({{P, 1, "", "NET"}, {"Netz Nord", 5, P, "KEM"}, {"Netz Süd", 5, P, "KEM"}});
    old.Table("NET", Detail({}, {{P}}));
    old.Table("KEZ", Detail({{"AEK", TKind::Float}, {"ED", TKind::Float}}, c.kez));
    TImported in;
    Import(old, in);

    // Inhabitants = Trunc(ED · AEK): 45 · 8 = 360 and 30 · 5 = 150.
    const auto* n = Element<TKEZ>(in.model, "Netz Nord");
    const auto* s = Element<TKEZ>(in.model, "Netz Süd");
    ASSERT_NE(n, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(n->AEK, 8);
    EXPECT_EQ(n->ED, 45);
    EXPECT_EQ(n->Sum.E, 360);
    EXPECT_EQ(s->AEK, 5);
    EXPECT_EQ(s->ED, 30);
    EXPECT_EQ(s->Sum.E, 150);
    // The earlier record gets the fresh key; both are still named for checking.
    const std::vector<std::string> expected = {
        "Lomira hat beim Öffnen des Projektes Verletzungen der referentiellen Integrität "
        "festgestellt und behoben.",
        "Bitte überprüfen Sie unbedingt die Eingabedaten folgender Komponenten und korrigieren "
        "Sie diese erforderlichenfalls.",
        "", "\tNetz Süd", "\tNetz Nord"};
    EXPECT_EQ(in.protocol, expected);
  }
}

TEST(ImportVersion1, ComponentBehindAConnectorDrainsWhereTheConnectorDrains) {
  // Netz Ost (8 ha · 45 E/ha = 360 E) drains into connector records, Netz West
  // (15 ha · 50 E/ha = 750 E) straight into the tank T.
  const std::string lost = "\tNetz Ost:: Die Zielkomponente \"ABS 1\" ist kein Element; die Verbindung entfällt.";
  const struct {
    const char* what;
    std::vector<TBinRow> connectors;
    const char* parent;
    std::string line;
    // 1110 = 360 of Netz Ost plus 750 of Netz West when Ost reaches T; only 750 when the link is
    // lost.
    double tankInhabitants;
  } cases[] = {
      {"Verbinder mit Ziel", {{"ABS 1", 6, "T", "ABS"}}, "T",
       "\tNetz Ost:: wird über Verbinder ABS 1 an \"T\" angeschlossen.", 1110},
      {"zwei Verbinder hintereinander", {{"ABS 1", 6, "ABS 2", "ABS"}, {"ABS 2", 7, "T", "ABS"}}, "T",
       "\tNetz Ost:: wird über Verbinder ABS 1, ABS 2 an \"T\" angeschlossen.", 1110},
      {"Verbinder ohne Ziel", {{"ABS 1", 6, "", "ABS"}}, "", lost, 750},
      {"Verbinder im Kreis", {{"ABS 1", 6, "ABS 2", "ABS"}, {"ABS 2", 7, "ABS 1", "ABS"}}, "", lost, 750},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TBinRow> hyd = {{P, 1, "", "NET"},
                                {"T", 2, P, "RUB"},
                                {"Netz Ost", 3, "ABS 1", "KEM"},
                                {"Netz West", 4, "T", "KEM"}};
    // The connector records follow the components in the hydraulic table.
    hyd.insert(hyd.end(), c.connectors.begin(), c.connectors.end());
    TOldProject old;
    old.Hyd(hyd);
    old.Table("NET", Detail({}, {{P}}));
    old.Table("EBW", Detail({}, {{"T"}}));
    old.Table("KEZ", Detail({{"AEK", TKind::Float}, {"ED", TKind::Float}},
                            {{"Netz Ost", 8.0, 45.0}, {"Netz West", 15.0, 50.0}}));
    TImported in;
    Import(old, in);
    const TK7Model& m = in.model;

    EXPECT_EQ(in.protocol, std::vector<std::string>{c.line});
    ASSERT_EQ(m.Count(), 4);  // connectors never become components
    EXPECT_EQ(ParentName(m, "Netz Ost"), c.parent);
    EXPECT_EQ(Element<TKEZ>(m, "Netz Ost")->AEK, 8);  // the net keeps its data either way
    // The tank's inhabitants show whether Netz Ost's load arrives through the connectors.
    EXPECT_EQ(Element<TEBW>(m, "T")->Sum.E, c.tankInhabitants);
  }
}

TEST(ImportVersion1, ColumnTypeTheReaderRefusesLeavesTheTableEmptyWithItsMessage) {
  TOldProject old;
  old.Hyd({{P, 1, "", "NET"}, {"K", 2, P, "KLG"}});
  old.Table("NET", Detail({}, {{P}}));
  // The override type word makes the reader refuse the column, though the cell is written as a
  // double.
  const std::string klg = Detail({{"BSB", TKind::Float, 0, 0x00050008}}, {{"K", 5.0}});
  old.Table("KLG", klg);
  // Reading the same bytes directly yields the exact refusal text the protocol must repeat.
  const auto refusal = ReadBinaryPacket(klg, "Alt.KLG");
  ASSERT_FALSE(refusal);

  TImported in;
  Import(old, in);
  // A header line, the table's refusal and the deletion of K, whose KLG row is now missing.
  ASSERT_EQ(in.protocol.size(), 3u);
  EXPECT_EQ(in.protocol[1], "\tAlt.KLG:: " + refusal.error().message + " Die Tabelle bleibt leer.");
  EXPECT_EQ(in.protocol[2], "\tK:: gelöscht (kein Detail-Datensatz)");
  // Only the project node is left.
  EXPECT_EQ(in.model.Count(), 1);
}

TEST(ImportVersion1, ProjectWithoutComponentsOrNodeIsEmpty) {
  const struct {
    const char* what;
    std::vector<TBinRow> hyd;
  } cases[] = {
      {"keine Datensätze", {}},
      {"nur Verbindungselemente", {{"Abschlag", 1, "X", "ABS"}}},
      {"Knoten anders benannt", {{"Projekt", 1, "", "NET"}, {"N", 2, "Projekt", "KEM"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TOldProject old;
    old.Hyd(c.hyd);
    // Every case has KEZ and NET rows, but without matching master records they add no components.
    old.Table("KEZ", Detail({}, {{"N"}}));
    old.Table("NET", Detail({}, {{"Projekt"}}));
    TImported in;
    Import(old, in);
    EXPECT_TRUE(in.result.Empty);
    EXPECT_EQ(in.model.Count(), 0);
    // Starting an empty project adds the node P and appends two lines at the end of the protocol.
    StartEmptyProject(in.model, in.protocol);
    ASSERT_EQ(in.model.Count(), 1);
    EXPECT_EQ(in.model.Items(0)->Name, P);
    ASSERT_GE(in.protocol.size(), 2u);
    EXPECT_EQ(in.protocol[in.protocol.size() - 2], "\tDas System hat kein geschlossenes Siedlungsgebiet");
    EXPECT_EQ(in.protocol.back(), "\tLomira hat ein neues leeres Projekt angelegt");
  }
}

TEST(ImportVersion1, CompanionFilesAreReadAndOldFilesKeptAsTheyWere) {
  TOldProject old;
  old.Hyd({{P, 1, "", "NET"}, {"N", 2, P, "KEM"}});
  old.Table("NET", Detail({}, {{P}}));
  old.Table("KEZ", Detail({}, {{"N"}}));
  // The print list is one name per CRLF line, with the node name in CP1252.
  old.files.files[kBase + ".PRL"] = "N\r\n" + Utf8ToCp1252(P) + "\r\n";
  old.files.files[kBase + ".DEF"] = "CDSKEZWS=150\r\n";
  // Snapshot to prove the import only reads the files.
  const auto before = old.files.files;
  TImported in;
  Import(old, in);
  // The print selection keeps the order of the file's lines.
  EXPECT_EQ(in.model.PrintSelection, (std::vector<std::string>{"N", P}));
  // Default lines from the DEF file end up in the tables' defaults text.
  EXPECT_NE(in.model.Tables.DefaultsText().find("CDSKEZWS=150"), std::string::npos);
  EXPECT_EQ(old.files.files, before);
}

}  // namespace
}  // namespace lomira
