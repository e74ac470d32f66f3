/*
 * Tests that the input tables of a run get the right rows and values for each element kind.
 * TInputProject builds a five-shape model by hand, and SetUpRun takes a simulation through its
 * preparation so that the recorder writes the input-data rows into a TDataModule2. The checks look
 * rows up by their key cell and compare them with values traced by hand from the fixture's
 * settings. A second test calls WriteInputData directly for a foul-water and a storm-water net,
 * and a last one checks the code-to-text helpers on their own.
 */
#include "simulation/input_data.h"

// The discharge point's class name is the name of GoogleTest's test macro: name it before
// the macro exists.
#include "model/discharge_point.h"
namespace lomira {
using TDischargePoint = TEST;
}

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/structures.h"
#include "simulation/run_results.h"
#include "simulation/simulation.h"

namespace lomira {
namespace {

// Project node <- discharge point "Fluss" <- local measure "Mulde" <- combined net "Netz"
// (4 ha, 50 % sealed, fD 0.8) with rain gauge "R1"; the net's GEW and the measure's BÜ go to
// "Fluss".
struct TInputProject {
  // kostra is declared before model because members are built in declaration order and model's
  // initializer takes kostra.
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Test", kostra};
  TKEM* net = nullptr;
  TOMA* oma = nullptr;
  TDischargePoint* est = nullptr;

  // Sets the inputs first, then links the shapes, and only then recalculates.
  TInputProject() {
    TCadShape* node = model.AddComponent("NET", kProjectNodeName, 0, 0);
    TCadShape* gauge = model.AddComponent("REG", "R1", 10, 0);
    TCadShape* river = model.AddComponent("EST", "Fluss", 20, 0);
    TCadShape* measure = model.AddComponent("OMA", "Mulde", 30, 0);
    TCadShape* netShape = model.AddComponent("KEM", "Netz", 40, 0);
    // The casts rely on each component code ("KEM", "OMA", "EST") giving an element of the
    // matching class.
    net = static_cast<TKEM*>(ElementOf(netShape));
    // 4 ha at 50 % sealed gives the 2 ha of A_RED and A_NB, and 2 ha × fD 0.8 gives the 1.6 ha of
    // A_U checked below.
    net->Areas = {{"Fläche", 4.0, 50, 0.8, 2}};
    net->ED = 40;
    net->QG = 0.5;
    net->QF = 0.1;
    net->K = 10;
    net->N = 3;
    net->NGM = 1;  // computed depression storage 2.5 − 0.5 = 2 mm
    oma = static_cast<TOMA*>(ElementOf(measure));
    // The treatment shares are given as fractions, and the measure's efficiency row holds them in
    // percent (0.3 -> BSB 30, 0.5 -> AFS 50, 0.2 -> CSB 20). PHQ and ALK are written unchanged.
    oma->V = 200;
    oma->QM = 10;
    oma->Treatment.BSB = 0.3;
    oma->Treatment.NH4 = 0.1;
    oma->Treatment.AFS = 0.5;
    oma->Treatment.CSB = 0.2;
    oma->Treatment.PHQ = 7.0;
    oma->Treatment.ALK = 1.5;
    oma->Script = {"QD := 5"};
    // An inactive script is still written, with Aktiv "False".
    oma->ScriptActive = false;
    est = static_cast<TDischargePoint*>(ElementOf(river));
    // LAGE 1 shows up as "Mittelgebirge", and the codes "2" and "0" further down become "mittlere
    // Intensität" and "keine".
    est->AE0 = 10;
    est->SpendeMNQ = 5;
    est->SpendeHQ1 = 100;
    est->LEN = 1000;
    est->SOLO = 101;
    est->SOLU = 100;
    est->BSO = 2;
    est->HB = 1.5;
    est->BWSP = 5;
    est->KST = 30;
    est->LAGE = 1;
    est->GUETE = "II";
    est->STRUKTUR = "?";
    est->EUTROPH = "2";
    est->WBP_ERHOBEN = "1";
    est->WBP1StrukturO = "3";
    est->WBP1StrukturU.assign(1, '?');  // (a literal here trips GCC 12's -Wrestrict at -O3)
    est->WBP1Aufwander = "2";
    est->WBP1AufUndAb = "0";
    est->WBP1ZuflussO = true;

    // Only the net gets a rain gauge, so the measure's Regenschreiber cell stays empty. Only the
    // measure gets an overflow link, so the net's Beckenueberlauf stays empty.
    netShape->SetParent(measure);
    netShape->SetKUE(gauge);
    netShape->SetGEW(river);
    measure->SetParent(river);
    measure->SetGEW(river);
    river->SetParent(node);
    // Runs after all links exist, so the measure and the discharge point can report the net's 4 ha
    // as their own A_EK.
    model.Recalculate();
  }
};

// value() assumes the date is valid, and every date used here is.
TDateTime At(int year, int month, int day) { return EncodeDateTime(year, month, day, 0, 0, 0).value(); }

// Scans every row and returns the first whose key cell holds exactly the string key. Empty or
// non-string cells never match, and nullptr means no row.
const TRecord* RowOf(const TTable& t, std::string_view keyField, std::string_view key) {
  for (const TRecord& r : t.Rows()) {
    const auto* s = std::get_if<std::string>(&r.values[t.FieldIndex(keyField)]);
    if (s && *s == key) return &r;
  }
  return nullptr;
}

// Counts all rows whose first column holds key. The tests use it with 0 to prove that a kind has
// no row in a table.
int RowsOf(const TTable& t, std::string_view key) {
  int n = 0;
  for (const TRecord& r : t.Rows()) {
    const auto* s = std::get_if<std::string>(&r.values[0]);
    if (s && *s == key) ++n;
  }
  return n;
}

// The run set-up: lists, step, every element prepared, then the recorder's set-up with the
// input-data rows.
void SetUpRun(TInputProject& p, TDataModule2& store) {
  // Each step the real run takes before its first time step happens here in the same order:
  // period, run lists, step, per-element preparation, and then OnRunPrepared. No step is
  // simulated.
  TResultRecorder recorder(store);
  recorder.BeginRun();
  TSimulation run(p.model, recorder);
  // The period of one year only has to be valid; the input rows checked below do not depend on it.
  ASSERT_TRUE(run.SetPeriod(At(2003, 1, 1), At(2004, 1, 1)));
  run.BuildRunLists();
  run.PrepareStep();
  TRunHooks hooks;
  for (TElement* e : run.Elements) hooks.PrepareElement(*e, run);
  recorder.OnRunPrepared(run);
}

TEST(WriteRunInputData, WritesTheRowsOfEachElementKind) {
  TInputProject p;
  TDataModule2 store;
  SetUpRun(p, store);

  // One system row per element of the run (gauges are not elements of the run).
  const TTable& system = store.Table("CDSBilSystem");
  // The project node, "Fluss", "Mulde" and "Netz" give 4; "R1" gives none.
  EXPECT_EQ(system.TotalCount(), 4);

  // The key field is given per case because cdsEstGuete is keyed by "Name", while the other tables
  // here use "Element".
  struct TText {
    const char* table;
    const char* keyField;
    const char* key;
    const char* field;
    const char* value;  // "" = empty
  };
  const TText texts[] = {
      {"CDSBilSystem", "Element", "Netz", "Typ", "KEM"},
      {"CDSBilSystem", "Element", "Netz", "Folgeelement", "Mulde"},
      {"CDSBilSystem", "Element", "Netz", "Regenschreiber", "R1"},
      {"CDSBilSystem", "Element", "Netz", "Gewaesserzuordnung", "Fluss"},
      {"CDSBilSystem", "Element", "Netz", "Beckenueberlauf", ""},
      {"CDSBilSystem", "Element", "Mulde", "Folgeelement", "Fluss"},
      {"CDSBilSystem", "Element", "Mulde", "Beckenueberlauf", "Fluss"},
      {"CDSBilSystem", "Element", "Mulde", "Klaerueberlauf", ""},
      {"CDSBilSystem", "Element", "Mulde", "Regenschreiber", ""},
      {"CDSBilSystem", "Element", "Fluss", "Folgeelement", kProjectNodeName},
      {"CDSBilFlaechen", "Element", "Mulde", "Typ", "OMA"},
      {"CDSScripts", "Element", "Mulde", "Script", "QD := 5"},
      {"CDSScripts", "Element", "Mulde", "Aktiv", "False"},
      {"CDSESTHydrologie", "Element", "Fluss", "Lage", "Mittelgebirge"},
      {"CDSWBP1", "Element", "Fluss", "Aufwanderhindernisse", "mittlere Intensität"},
      {"CDSWBP1", "Element", "Fluss", "AufUndAbwanderhindernisse", "keine"},
      {"cdsEstGuete", "Name", "Fluss", "Eutroph", "in Abschnitten"},
      {"cdsEstGuete", "Name", "Fluss", "Gueteklasse", "II"},
  };
  for (const TText& c : texts) {
    SCOPED_TRACE(std::string(c.table) + " " + c.key + " " + c.field);
    const TTable& t = store.Table(c.table);
    const TRecord* r = RowOf(t, c.keyField, c.key);
    ASSERT_NE(r, nullptr);
    const TValue& v = r->values[t.FieldIndex(c.field)];
    // An empty expected text means the cell must hold no value at all, not an empty string.
    if (*c.value == '\0') {
      EXPECT_TRUE(std::holds_alternative<std::monostate>(v));
    } else {
      // ASSERT ends the case before std::get could throw on a cell of another type.
      ASSERT_TRUE(std::holds_alternative<std::string>(v));
      EXPECT_EQ(std::get<std::string>(v), c.value);
    }
  }

  struct TNumber {
    const char* table;
    const char* key;
    const char* field;
    double value;  // NaN = empty
  };
  // A NaN marks an expected empty cell. It is tested with isnan because NaN never compares equal.
  const double empty = std::nan("");
  // The combined net takes its dry-weather inputs per inhabitant and per ha (ED, _qg, _qf), so E,
  // QG and QF stay 0; the foul-water test below shows the reverse. MV 2 is the computed depression
  // storage, and SUMV 200 at "Fluss" is the measure's volume added up downstream. The discharge
  // point has no throttle, so it reports QD 999999.99 and V 0. Its structure codes "3" and "?"
  // become 3 and an empty cell.
  const TNumber numbers[] = {
      // The net: 4 ha, 2 ha sealed, Σ AEb·fD = 1.6 ha; the run's depression storage and
      // cascade.
      {"CDSBilFlaechen", "Netz", "A_EK", 4},
      {"CDSBilFlaechen", "Netz", "A_RED", 2},
      {"CDSBilFlaechen", "Netz", "A_NB", 2},
      {"CDSBilFlaechen", "Netz", "A_U", 1.6},
      {"CDSBilFlaechen", "Netz", "MV", 2},
      {"CDSBilFlaechen", "Netz", "BV", 0.3},
      {"CDSBilFlaechen", "Netz", "K", 10},
      {"CDSBilFlaechen", "Netz", "n", 3},
      {"CDSBilFlaechen", "Netz", "TF", 15},
      {"CDSBilFlaechen", "Netz", "SUM_AE_K", 4},
      {"CDSKEZTW", "Netz", "ED", 40},
      {"CDSKEZTW", "Netz", "E", 0},
      {"CDSKEZTW", "Netz", "_qg", 0.5},
      {"CDSKEZTW", "Netz", "QG", 0},
      {"CDSKEZTW", "Netz", "_qf", 0.1},
      {"CDSKEZTW", "Netz", "QF", 0},
      {"CDSKEZRW", "Netz", "AEK", 4},
      {"CDSKEZRW", "Netz", "B", 50},
      {"CDSKEZRW", "Netz", "PSI", 0.9},
      {"CDSKEZRW", "Netz", "MV", -1},
      {"CDSKEZRW", "Netz", "N", 3},
      {"CDSKEZC", "Netz", "CHCSB", 1000},
      {"CDSKEZC", "Netz", "CHALK", 2.8},
      {"CDSKEZC", "Netz", "CGCSB", 600},
      {"CDSKEZC", "Netz", "CGPH", 7.4},
      {"CDSKEZC", "Netz", "CRCSB", empty},
      // The measure: its collector is the net (4 ha, 2 ha sealed).
      {"CDSBilFlaechen", "Mulde", "A_EK", 4},
      {"CDSBilFlaechen", "Mulde", "A_RED", 2},
      {"CDSBilFlaechen", "Mulde", "SUM_A_NB", 2},
      {"CDSBilFlaechen", "Mulde", "MV", empty},
      {"CDSBilFlaechen", "Mulde", "K", empty},
      {"CDSBilBauwerke", "Mulde", "V", 200},
      {"CDSBilBauwerke", "Mulde", "VSR", 100},
      {"CDSBilBauwerke", "Mulde", "QD", 10},
      {"CDSBilBauwerke", "Mulde", "SUMV", 200},
      {"CDSBilBauwerke", "Mulde", "SUMVSR", 100},
      {"CDSOMAETA", "Mulde", "BSB", 30},
      {"CDSOMAETA", "Mulde", "AFS", 50},
      {"CDSOMAETA", "Mulde", "CSB", 20},
      {"CDSOMAETA", "Mulde", "PH", 7},
      {"CDSOMAETA", "Mulde", "ALK", 1.5},
      // The discharge point without throttling; structure classes "3" and "?".
      {"CDSBilBauwerke", "Fluss", "V", 0},
      {"CDSBilBauwerke", "Fluss", "QD", 999999.99},
      {"CDSBilBauwerke", "Fluss", "SUMV", 200},
      {"CDSBilFlaechen", "Fluss", "A_EK", 4},
      {"CDSBilFlaechen", "Fluss", "SWGL", empty},
      {"CDSESTHydaulik", "Fluss", "Länge", 1000},
      {"CDSESTHydaulik", "Fluss", "KST", 30},
      {"CDSESTHydrologie", "Fluss", "AEO", 10},
      {"CDSESTHydrologie", "Fluss", "MNq", 5},
      {"CDSWBP1", "Fluss", "StrukturO", 3},
      {"CDSWBP1", "Fluss", "StrukturU", empty},
      {"cdsEstGuete", "Fluss", "Temperatur", 0},
      {"cdsEstGuete", "Fluss", "BSB5", 5},
      {"cdsEstGuete", "Fluss", "AFS", 15},
      {"cdsEstGuete", "Fluss", "StrukturGK", empty},
      {"cdsEstGuete", "Fluss", "WBPVerfahren", 1},
  };
  for (const TNumber& c : numbers) {
    SCOPED_TRACE(std::string(c.table) + " " + c.key + " " + c.field);
    const TTable& t = store.Table(c.table);
    // The key is taken from field 0, so each table named here must have its key column first.
    const TRecord* r = RowOf(t, t.Field(0).name, c.key);
    ASSERT_NE(r, nullptr);
    const TValue& v = r->values[t.FieldIndex(c.field)];
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::holds_alternative<std::monostate>(v));
      continue;
    }
    // Accepts a double or an int32_t cell. A cell of any other type leaves x as NaN, and
    // EXPECT_NEAR then fails.
    double x = std::nan("");
    if (const auto* d = std::get_if<double>(&v)) x = *d;
    if (const auto* i = std::get_if<int32_t>(&v)) x = *i;
    // The tolerance is relative above 1 and absolute below: QD 999999.99 allows about 0.001, and
    // A_U 1.6 allows 1e-9.
    EXPECT_NEAR(x, c.value, 1e-9 * std::max(1.0, std::fabs(c.value)));
  }

  // Rows only where the kind has them.
  EXPECT_EQ(RowsOf(store.Table("CDSKEZTW"), "Mulde"), 0);
  EXPECT_EQ(RowsOf(store.Table("CDSOMAETA"), "Netz"), 0);
  EXPECT_EQ(RowsOf(store.Table("CDSScripts"), "Netz"), 0);
  EXPECT_EQ(RowsOf(store.Table("CDSBilBauwerke"), "Netz"), 0);
  EXPECT_EQ(RowsOf(store.Table("CDSBilFlaechen"), kProjectNodeName), 0);
}

// Built without a fixture, because a foul-water and a storm-water net are both needed and neither
// has a collector.
TEST(WriteRunInputData, FoulAndStormNetsHaveTheirOwnRows) {
  // A foul-water net takes its inputs as flows: ED and the yields per ha stay 0, E is its
  // own inhabitants; it has no storm-water row. A storm-water net has no dry-weather row.
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Test", kostra};
  TCadShape* node = model.AddComponent("NET", kProjectNodeName, 0, 0);
  TCadShape* foul = model.AddComponent("KES", "SW", 10, 0);
  TCadShape* storm = model.AddComponent("KER", "RW", 20, 0);
  auto* kes = static_cast<TKES*>(ElementOf(foul));
  // Written as ED, but expected in the row as E, while the row's ED stays 0.
  kes->ED = 300;  // inhabitants
  kes->QG = 2;    // l/s
  kes->QF = 1;    // l/s
  foul->SetParent(node);
  storm->SetParent(node);
  model.Recalculate();

  TDataModule2 store;
  for (TCadShape* s : {foul, storm}) {
    // CollectUpstream is called for each shape just before its write, and the write is passed
    // model.SystemSum.
    model.CollectUpstream(s);
    WriteInputData(store, *ElementOf(s), *model.SystemSum);
  }
  const TTable& tw = store.Table("CDSKEZTW");
  const TRecord* r = RowOf(tw, "Element", "SW");
  ASSERT_NE(r, nullptr);
  // std::get throws unless the cell holds a double, so these cells must be doubles and not ints.
  EXPECT_EQ(std::get<double>(r->values[tw.FieldIndex("ED")]), 0);
  EXPECT_EQ(std::get<double>(r->values[tw.FieldIndex("E")]), 300);
  EXPECT_EQ(std::get<double>(r->values[tw.FieldIndex("QG")]), 2);
  EXPECT_EQ(std::get<double>(r->values[tw.FieldIndex("_qg")]), 0);
  EXPECT_EQ(std::get<double>(r->values[tw.FieldIndex("QF")]), 1);
  EXPECT_EQ(RowOf(tw, "Element", "RW"), nullptr);
  EXPECT_EQ(RowOf(store.Table("CDSKEZRW"), "Element", "SW"), nullptr);
  EXPECT_NE(RowOf(store.Table("CDSKEZRW"), "Element", "RW"), nullptr);
  // Both kinds get a concentration row, though each lacks one of the two flow rows.
  EXPECT_NE(RowOf(store.Table("CDSKEZC"), "Element", "SW"), nullptr);
  EXPECT_NE(RowOf(store.Table("CDSKEZC"), "Element", "RW"), nullptr);
}

TEST(InputDataTexts, CodesBecomeTheirTexts) {
  struct TCase {
    const char* code;
    const char* barrier;
    const char* eutroph;
  };
  // Codes "0" to "3" map to both lists; "4", "?" and an empty code give an empty text in both.
  // From "1" on, the two lists have different texts for the same code.
  const TCase cases[] = {
      {"0", "keine", "keine"},
      {"1", "geringe Intensität", "zu vermuten"},
      {"2", "mittlere Intensität", "in Abschnitten"},
      {"3", "hohe Intensität", "deutlich erkennbar"},
      {"4", "", ""},
      {"?", "", ""},
      {"", "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(MigrationBarrierText(c.code), c.barrier);
    EXPECT_EQ(EutrophText(c.code), c.eutroph);
  }
}

}  // namespace
}  // namespace lomira
