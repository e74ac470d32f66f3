#include "simulation/run_results.h"

// The discharge point's class name is the name of GoogleTest's test macro: include the model
// before the macro exists.
#include "model/structures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "cad/shapes.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/rain_gauge.h"

// Defined with the replaced operator new in rain_series_test.cpp.
extern std::atomic<long> gAllocations;

namespace lomira {
namespace {

TDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return EncodeDateTime(year, month, day, hour, minute, second).value();
}

// The rain file: 30.12.2002 to 02.01.2003 in 5-minute intervals; 12 x 2 mm on 31.12.2002 from
// 10:00 (24 mm), 6 x 1 mm on 01.01.2003 from 14:00 (6 mm).
const std::string kRainFile =
    std::string(LOMIRA_TEST_DATA_DIR) + "/simulation/jahreswechsel_5min.REG";

// A combined net whose runoff is its rain on its sealed area (runoff coefficient 1), passed on
// at once. Its routing and losses are not what this test is about.
class TSealedNet : public TKEM {
 public:
  double rain = 0;  // mm of the current step
  void RainStep(double x, TStepContext&) override { rain = x > 0 ? x : 0; }
  void PrepareRun(TStepContext&) override {}
  void AfterStep(TStepContext&, bool) override {}
  void AddRemainingVolume(double&, double&) const override {}
  void Step(TStepContext& ctx) override {
    const double v = rain * SumAreas(Areas).AEb * 10;  // m³
    rain = 0;
    if (v <= 0) return;
    ctx.RunoffInStep = true;
    if (ctx.BalanceActive) RunoffState.BalanceSum.Q += v;
    if (TElement* next = Successor()) next->State.Current.Q += v;
  }
};

// A tank that sends half of every inflow to its KÜ and half to its throttle outflow.
class THalvingTank : public TRUB {
 public:
  void PrepareRun(TStepContext&) override {}
  void AfterStep(TStepContext&, bool) override {}
  void AddRemainingVolume(double&, double&) const override {}
  void Step(TStepContext& ctx) override {
    const double in = State.Current.Q;
    if (in <= 0) return;
    ctx.RunoffInStep = true;
    ctx.EventOverflow = true;
    for (TFrachten* f : {&State.EventSum, &State.BalanceSum}) {
      if (f == &State.BalanceSum && !ctx.BalanceActive) continue;
      f->Q += in;
    }
    for (TState* s : {&OverflowKU->State, &Outflow}) {
      s->EventSum.Q += in / 2;
      s->EventSum.Duration += ctx.StepHours;
      if (ctx.BalanceActive) {
        s->BalanceSum.Q += in / 2;
        s->BalanceSum.Duration += ctx.StepHours;
      }
    }
    if (TElement* next = Successor()) next->State.Current.Q += in / 2;
  }
};

// Project node <- tank "Becken" <- net "Netz" (2 ha sealed) with rain gauge "Regenschreiber".
struct TSmallProject {
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Test", kostra};

  TSmallProject() {
    TCadShape* node = model.AddComponent("NET", kProjectNodeName, 0, 0);
    TCadShape* gauge = model.AddComponent("REG", "Regenschreiber", 10, 0);
    static_cast<TREG*>(ElementOf(gauge))->FileName = kRainFile;
    TCadShape* tank = model.AddComponent("RUB", "Becken", 20, 0);
    model.BindElement(*tank, std::make_unique<THalvingTank>());
    TCadShape* net = model.AddComponent("KEM", "Netz", 30, 0);
    auto sealed = std::make_unique<TSealedNet>();
    sealed->K = 10;  // admits the 5-minute step
    sealed->Areas = {{"Fläche", 4.0, 50, 1, 2}};
    model.BindElement(*net, std::move(sealed));
    net->SetParent(tank);
    net->SetKUE(gauge);
    net->SetGEW(node);
  }
};

// The first row of a table whose fields have the given texts, or nullptr.
const TRecord* FindRow(const TTable& t, std::vector<std::pair<std::string, std::string>> keys) {
  for (const TRecord& r : t.Rows()) {
    bool all = true;
    for (const auto& [field, text] : keys) {
      const auto* s = std::get_if<std::string>(&r.values[t.FieldIndex(field)]);
      if (!s || *s != text) all = false;
    }
    if (all) return &r;
  }
  return nullptr;
}

double Num(const TTable& t, const TRecord& r, std::string_view field) {
  const TValue& v = r.values[t.FieldIndex(field)];
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<int32_t>(&v)) return *i;
  return std::nan("");
}

bool Lists(const TFilterList& list, const std::string& item) {
  return std::find(list.Items.begin(), list.Items.end(), item) != list.Items.end();
}

TEST(TResultRecorder, RunOverTheYearEndFillsEventYearAndRunRows) {
  TSmallProject p;
  TDataModule2 store;
  TResultRecorder recorder(store);
  recorder.BeginRun();
  TSimulation run(p.model, recorder);
  const auto outcome = run.Run(At(2002, 12, 30), At(2003, 1, 2), {});
  ASSERT_TRUE(outcome) << outcome.error().message;
  ASSERT_EQ(outcome->Status, TRunStatus::Finished);
  ASSERT_EQ(run.Context.StepMinutes, 5.0);

  // Views: the run's three elements in computation order, the tank's parent the node.
  ASSERT_EQ(recorder.Elements().size(), 3u);
  EXPECT_EQ(recorder.Elements()[0].Name, "Netz");
  EXPECT_EQ(recorder.Elements()[0].Kind, TResultKind::Net);
  EXPECT_EQ(recorder.Elements()[0].Gauge, 0);
  EXPECT_EQ(recorder.Elements()[0].AU, 2.0);
  EXPECT_EQ(recorder.Elements()[1].Kind, TResultKind::OverflowStructure);
  EXPECT_EQ(recorder.Elements()[0].Parent, 1);
  EXPECT_EQ(recorder.Elements()[1].Parent, 2);
  EXPECT_EQ(recorder.Elements()[2].Kind, TResultKind::ProjectNode);
  ASSERT_EQ(recorder.Gauges().size(), 1u);
  EXPECT_EQ(recorder.Gauges()[0].ServedArea, 2.0);

  // Two events: 24 mm on 2 ha = 480 m³ into the tank, then 6 mm = 120 m³.
  const TTable& events = store.Table("CDSEreignisse");
  ASSERT_EQ(events.TotalCount(), 2);
  EXPECT_EQ(Num(events, events.Row(0), "Beginn"), At(2002, 12, 31, 10));
  EXPECT_EQ(Num(events, events.Row(0), "Ende"), At(2002, 12, 31, 10, 55));
  EXPECT_EQ(Num(events, events.Row(1), "Beginn"), At(2003, 1, 1, 14));
  EXPECT_EQ(Num(events, events.Row(1), "Nr."), 2);
  const TTable& tankEvents = store.Table("CDSEreignisseBauwerke");
  ASSERT_EQ(tankEvents.TotalCount(), 2);
  struct TEventCase {
    double q, qKue, qGes, tGes;
  };
  const TEventCase expectedEvents[] = {{480, 240, 240, 1.0}, {120, 60, 60, 0.5}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TRecord& r = tankEvents.Row(i);
    EXPECT_DOUBLE_EQ(Num(tankEvents, r, "Q"), expectedEvents[i].q);
    EXPECT_DOUBLE_EQ(Num(tankEvents, r, "Q_KUE"), expectedEvents[i].qKue);
    EXPECT_DOUBLE_EQ(Num(tankEvents, r, "Q_ges"), expectedEvents[i].qGes);
    EXPECT_NEAR(Num(tankEvents, r, "T_ges"), expectedEvents[i].tGes, 1e-12);
  }

  // Year rows of 2002 and 2003, the run and the yearly means (3 days: Y = 3/365).
  const double y = 3.0 / 365.0;
  struct TRowCase {
    const char* table;
    const char* keyField;
    const char* key;
    const char* jahr;
    const char* field;
    double value;
  };
  const TRowCase rows[] = {
      {"CDSSumREG", "Regenschreiber", "Regenschreiber", "2002", "N", 24},
      {"CDSSumREG", "Regenschreiber", "Regenschreiber", "2002", "Stunden", 1},
      {"CDSSumREG", "Regenschreiber", "Regenschreiber", "2003", "N", 6},
      {"CDSSumREG", "Regenschreiber", "Regenschreiber", "Simulation", "N", 30},
      {"CDSSumREG", "Regenschreiber", "Regenschreiber", "i.M.", "N", 30 / y},
      {"CDSSumA128", "Element", "Becken", "2002", "QZU", 480},
      {"CDSSumA128", "Element", "Becken", "2002", "QKUE", 240},
      {"CDSSumA128", "Element", "Becken", "2002", "n", 1},
      {"CDSSumA128", "Element", "Becken", "2002", "E0", 50},
      {"CDSSumA128", "Element", "Becken", "2003", "QD", 60},
      {"CDSSumA128", "Element", "Becken", "Simulation", "QZU", 600},
      {"CDSSumA128", "Element", "Becken", "Simulation", "n", 2},
      {"CDSSumA128", "Element", "Becken", "i.M.", "QKUE", 300 / y},
      {"CDSSumA128", "Element", "Gesamtsystem", "2003", "QZU", 120},
      {"CDSSumA128", "Element", "Gesamtsystem", "Simulation", "QBUE", 0},
      {"CDSSumA128", "Element", "Gesamtsystem", "Simulation", "QKUE", 300},
      {"CDSSumKEZ", "Element", "Netz", "2002", "N", 24},
      {"CDSSumKEZ", "Element", "Netz", "2002", "QGES", 480},
      {"CDSSumKEZ", "Element", "Netz", "Simulation", "QGES", 600},
      {"CDSSumKEZ", "Element", "Gesamtsystem", "Simulation", "AU", 2},
      {"CDSFrachtenBauwerke", "Name", "Becken", "2003", "Q_KUE", 60},
  };
  for (const TRowCase& c : rows) {
    SCOPED_TRACE(std::string(c.table) + " " + c.key + " " + c.jahr + " " + c.field);
    const TTable& t = store.Table(c.table);
    const TRecord* r = FindRow(t, {{c.keyField, c.key}, {"Jahr", c.jahr}});
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(Num(t, *r, c.field), c.value, 1e-9 * std::max(1.0, std::fabs(c.value)));
  }

  // The gauge row of the report and the balance: gross rain 2 ha x 30 mm x 10 = 600 m³.
  const TTable& gauges = store.Table("CDSREG1");
  ASSERT_EQ(gauges.TotalCount(), 1);
  EXPECT_EQ(Num(gauges, gauges.Row(0), "Intervall"), 5);
  EXPECT_EQ(Num(gauges, gauges.Row(0), "Beginn"), At(2002, 12, 30));
  EXPECT_EQ(Num(gauges, gauges.Row(0), "Ende"), At(2003, 1, 2));
  const TTable& report = store.Table("CDSReport");
  EXPECT_NE(FindRow(report, {{"S1", "Bilanzierungsbeginn"}, {"S2", "30.12.02 00:00:00"}}),
            nullptr);
  EXPECT_NE(FindRow(report, {{"S1", "Brutto-Niederschlag"}, {"S2", "600,000 cbm"}}),
            nullptr);
  EXPECT_NE(FindRow(report, {{"S1", "Bilanzierungsdauer"}, {"S2", "3 Tage"}}), nullptr);
  EXPECT_NE(FindRow(store.Table("CDSFehler"),
                    {{"S2", "Simulationsdauer < 1 Jahr"}, {"S3", "Ergebnisse werden hochgerechnet"}}),
            nullptr);

  // The result views list the run's names, years and events.
  EXPECT_TRUE(Lists(store.Page(TResultPageKind::Bauwerke).Elements, "Becken"));
  EXPECT_TRUE(Lists(store.Page(TResultPageKind::Netze).Elements, "Netz"));
  EXPECT_TRUE(Lists(store.Page(TResultPageKind::Regenschreiber).Elements, "Regenschreiber"));
  EXPECT_TRUE(Lists(store.Page(TResultPageKind::Bauwerke).Times, "2002"));
  EXPECT_TRUE(Lists(store.Page(TResultPageKind::Bauwerke).Times, "2003"));
  EXPECT_EQ(store.Page(TResultPageKind::EreignisseBauwerke).Times.Items.size(), 3u);
}

TEST(TResultRecorder, RunEndingAtNewYearClosesThatYearOnce) {
  // The year 2002 is closed when the clock passes into 2003, which is also the end.
  TSmallProject p;
  TDataModule2 store;
  TResultRecorder recorder(store);
  recorder.BeginRun();
  TSimulation run(p.model, recorder);
  const auto outcome = run.Run(At(2002, 12, 30), At(2003, 1, 1), {});
  ASSERT_TRUE(outcome);
  ASSERT_EQ(outcome->Status, TRunStatus::Finished);
  const TTable& t = store.Table("CDSSumREG");
  std::vector<std::string> years;
  for (const TRecord& r : t.Rows()) years.push_back(std::get<std::string>(r.values[0]));
  EXPECT_EQ(years, (std::vector<std::string>{"2002", "Simulation", "i.M."}));
  const TRecord* r = FindRow(t, {{"Regenschreiber", "Regenschreiber"}, {"Jahr", "2002"}});
  ASSERT_NE(r, nullptr);
  EXPECT_DOUBLE_EQ(Num(t, *r, "N"), 24);
}

TEST(TResultRecorder, SecondRunStartsFromAnEmptyStore) {
  TSmallProject p;
  TDataModule2 store;
  TResultRecorder recorder(store);
  std::vector<int> rowCounts;
  for (int pass = 0; pass < 2; ++pass) {
    recorder.BeginRun();
    TSimulation run(p.model, recorder);
    const auto outcome = run.Run(At(2002, 12, 30), At(2003, 1, 2), {});
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->Status, TRunStatus::Finished);
    int count = 0;
    for (const TTable& t : store.Tables()) {
      if (t.Name() != "CDSReport") count += t.TotalCount();  // the run time may differ
    }
    rowCounts.push_back(count);
  }
  EXPECT_EQ(rowCounts[0], rowCounts[1]);
  // The system sums start empty again: the run total is that of one run.
  const TTable& t = store.Table("CDSSumA128");
  const TRecord* r = FindRow(t, {{"Element", "Gesamtsystem"}, {"Jahr", "Simulation"}});
  ASSERT_NE(r, nullptr);
  EXPECT_DOUBLE_EQ(Num(t, *r, "QZU"), 600);
}

TEST(TResultRecorder, DryDaysAllocateNothing) {
  TSmallProject p;
  TDataModule2 store;
  TResultRecorder recorder(store);
  recorder.BeginRun();
  TSimulation run(p.model, recorder);
  std::vector<long> atDayStart;
  atDayStart.reserve(16);
  const auto outcome = run.Run(At(2002, 12, 30), At(2003, 1, 2), [&](TDateTime, int) {
    atDayStart.push_back(gAllocations);
    return true;
  });
  ASSERT_TRUE(outcome);
  // Calls: 29.12. (before the period), 30.12. (dry), 31.12. (rain, event), ...
  ASSERT_GE(atDayStart.size(), 3u);
  EXPECT_EQ(atDayStart[2] - atDayStart[1], 0) << "a dry simulated day allocated memory";
}

TEST(MakeResultElement, StructureRowsCarryTheSealedAreaUpstream) {
  // Net A (10 ha at 60 %: 6 ha sealed) → RÜ 1 → RÜ 2, which also takes net B (5 ha at 40 %:
  // 2 ha sealed). The structures have no local area of their own; the summary rows show the
  // sealed area upstream: 6 ha at RÜ 1, 6 + 2 = 8 ha at RÜ 2.
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model("Kette", kostra);
  model.AddComponent("NET", kProjectNodeName, 0, 0);
  auto add = [&model](const char* code, const char* name) {
    return ElementOf(model.AddComponent(code, name, 0, 0));
  };
  auto* a = dynamic_cast<TKEM*>(add("KEM", "A"));
  auto* b = dynamic_cast<TKEM*>(add("KEM", "B"));
  a->Areas = {TAE{"A", 10, 60, 1.0, 2}};
  b->Areas = {TAE{"B", 5, 40, 1.0, 2}};
  TElement* ru1 = add("RU", "RÜ 1");
  TElement* ru2 = add("RU", "RÜ 2");
  ASSERT_TRUE(a->Shape->SetParent(ru1->Shape));
  ASSERT_TRUE(ru1->Shape->SetParent(ru2->Shape));
  ASSERT_TRUE(b->Shape->SetParent(ru2->Shape));
  model.Recalculate();
  EXPECT_DOUBLE_EQ(MakeResultElement(*ru1, -1).AEb, 6);
  EXPECT_DOUBLE_EQ(MakeResultElement(*ru2, -1).AEb, 8);
}

TEST(ParseRunDate, AcceptsTheTwoDateFormsWithOptionalTime) {
  struct TCase {
    const char* text;
    bool ok;
    TDateTime expected;
  };
  const TCase cases[] = {
      {"2003-01-02", true, At(2003, 1, 2)},
      {"02.01.2003", true, At(2003, 1, 2)},
      {"2003-01-02 06:30", true, At(2003, 1, 2, 6, 30)},
      {"2003-01-02T06:30:15", true, At(2003, 1, 2, 6, 30, 15)},
      {"29.02.2004 23:59:59", true, At(2004, 2, 29, 23, 59, 59)},
      {"29.02.2003", false, 0},       // no leap year
      {"2003-13-01", false, 0},       // no month 13
      {"2003-01-02 24:00", false, 0},  // no hour 24
      {"2003-01-02 6:30", false, 0},   // hours with two digits
      {"2.1.2003", false, 0},
      {"2003/01/02", false, 0},
      {"2003-01-02 06:30 ", false, 0},
      {"", false, 0},
      {"morgen", false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = ParseRunDate(c.text);
    ASSERT_EQ(parsed.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*parsed, c.expected);
    } else {
      EXPECT_NE(parsed.error().message.find(std::string("„") + c.text + "“"), std::string::npos)
          << parsed.error().message;
    }
  }
}

TEST(TableText, WritesMachineReadableValues) {
  TTable t("CDSTest", {fld::Str("Name", 32), fld::Flt("Q"), fld::Int("n"), fld::Bool("OK"),
                       fld::Flt("Start").Display(std::string(kDateTimeDisplay))});
  t.Append();
  (void)t.SetString("Name", "Becken\t1");
  (void)t.SetFloat("Q", 0.1);
  (void)t.SetInteger("n", -3);
  (void)t.SetBoolean("OK", true);
  (void)t.SetFloat("Start", At(2003, 1, 2, 6, 30, 15));
  t.Post();
  t.Append();  // a row of empty values
  t.Post();
  t.Append();
  (void)t.SetFloat("Q", 1234567.125);
  t.Post();

  EXPECT_EQ(TableText(t),
            "# CDSTest\n"
            "Name\tQ\tn\tOK\tStart\n"
            "Becken 1\t0.1\t-3\tTrue\t2003-01-02 06:30:15\n"
            "\t\t\t\t\n"
            "\t1234567.125\t\t\t\n");
  const int picked[] = {2};
  EXPECT_EQ(TableText(t, picked), "# CDSTest\nName\tQ\tn\tOK\tStart\n\t1234567.125\t\t\t\n");
}

}  // namespace
}  // namespace lomira
