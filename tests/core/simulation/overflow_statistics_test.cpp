// The overflow statistics of whole runs: event sums, counts per year, yearly means and the
// system row of the overflow structures, events that end although a natural catchment keeps
// running, and a run that stops at its end.
#include "simulation/run_results.h"

// The discharge point's class name is the name of GoogleTest's test macro: include the model
// before the macro exists.
#include "model/structures.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "base/formats.h"
#include "cad/shapes.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/rain_gauge.h"
#include "rain_file.h"

namespace lomira {
namespace {

using testing_rain::TRainLine;
using testing_rain::WriteRainFile;

TDateTime At(int year, int month, int day, int hour = 0, int minute = 0) {
  return EncodeDateTime(year, month, day, hour, minute, 0).value();
}

// A rain line of twelve equal 5-minute values, in 1/1000 mm.
TRainLine Hour(TDateTime start, int value) {
  TRainLine line{start, {}};
  line.values.fill(value);
  return line;
}

// A net without routing: the rain of a step on its sealed area leaves in the same step, and
// a constant sewage flow leaves every step. Enough to follow the structures by hand.
class TPlainNet : public TKEM {
 public:
  double sewage = 0;  // m³ per step
  double rain = 0;    // mm of the current step

  void RainStep(double x, TStepContext&) override { rain = x > 0 ? x : 0; }
  void PrepareRun(TStepContext&) override {}
  void AfterStep(TStepContext&, bool) override {}
  void AddRemainingVolume(double&, double&) const override {}
  void Step(TStepContext& ctx) override {
    const double v = rain * SumAreas(Areas).AEb * 10;  // mm·ha -> m³
    rain = 0;
    if (v > ctx.OverflowThreshold) ctx.RunoffInStep = true;
    TFrachten r;
    r.Q = v + sewage;
    r.RainRunoff = v;
    r.Sewage = sewage;
    if (r.Q > 0) {
      if (TElement* next = Successor()) r.AddToAllLazy(next->State.Current);
    }
  }
};

struct TModel {
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Statistik", kostra};
  TCadShape* node = nullptr;
  TCadShape* gauge = nullptr;

  explicit TModel(const std::filesystem::path& rain) {
    node = model.AddComponent("NET", kProjectNodeName, 0, 0);
    gauge = model.AddComponent("REG", "Regenschreiber", 10, 0);
    static_cast<TREG*>(ElementOf(gauge))->FileName = rain.string();
  }

  // A plain net of the given sealed area (ha) and sewage flow (m³ per step) into `to`.
  void Net(const std::string& name, double sealed, double sewage, TCadShape* to) {
    TCadShape* shape = model.AddComponent("KEM", name, 30, 0);
    auto net = std::make_unique<TPlainNet>();
    net->K = 10;  // admits the 5-minute step
    net->Areas = {{"Fläche", 2 * sealed, 50, 1, 2}};
    net->sewage = sewage;
    model.BindElement(*shape, std::move(net));
    shape->SetParent(to);
    shape->SetKUE(gauge);
    shape->SetGEW(node);
  }

  // A structure of the given type with throttle outflow (l/s) and volume (m³).
  TBauwerk& Structure(const char* code, const std::string& name, double qm, int volume,
                      TCadShape* to, TCadShape** shape = nullptr) {
    TCadShape* s = model.AddComponent(code, name, 20, 0);
    if (shape != nullptr) *shape = s;
    s->SetParent(to);
    auto* b = static_cast<TBauwerk*>(ElementOf(s));
    b->QM = qm;
    b->V = volume;
    return *b;
  }
};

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

std::string Text(const TTable& t, const TRecord& r, std::string_view field) {
  const auto* s = std::get_if<std::string>(&r.values[t.FieldIndex(field)]);
  return s ? *s : std::string();
}

// Overflow event rows of a structure per year (Q_KUE + Q_BUE above 0.0001 m³).
std::map<std::string, int> OverflowRowsPerYear(const TTable& events, const std::string& name) {
  std::map<std::string, int> rows;
  for (const TRecord& r : events.Rows()) {
    if (Text(events, r, "Name") != name) continue;
    if (Num(events, r, "Q_KUE") + Num(events, r, "Q_BUE") > 0.0001) ++rows[Text(events, r, "Jahr")];
  }
  return rows;
}

// Nothing of a run lies after its end: no year row of a later year, no time after the end
// (the gauge table lists the range of the rain file, which is no result).
void ExpectNothingAfter(const TDataModule2& store, TDateTime end) {
  const std::string nextYear = fmt::format("{:04}", DecodeDate(end).year);
  for (const TTable& t : store.Tables()) {
    if (t.Name() == "CDSREG1") continue;
    const int jahr = t.FieldIndex("Jahr");
    for (const TRecord& r : t.Rows()) {
      if (jahr >= 0) {
        const auto* s = std::get_if<std::string>(&r.values[jahr]);
        EXPECT_TRUE(!s || *s != nextYear) << t.Name();
      }
      for (int c = 0; c < t.FieldCount(); ++c) {
        if (!IsDateTimeField(t.Field(c))) continue;
        if (const auto* d = std::get_if<double>(&r.values[c])) {
          EXPECT_LE(*d, end + 1e-9) << t.Name() << "." << t.Field(c).name;
        }
      }
    }
  }
}

// Two years (2001, 2002) at 5-minute steps; one gauge, 1 mm in every step of
//   A: 01.06.2001 10:00-10:55, B: 31.12.2001 23:00 - 01.01.2002 00:55 (24 steps),
//   C: 01.07.2002 10:00-10:55.
// Nets (rain · sealed area · 10 in the same step):
//   N1 1 ha + 0.3 m³ sewage every step -> "RÜB" (on-line, QD 11 l/s = 3.3 m³/step, V 50 m³,
//      no KÜ capacity), its throttle -> "RÜ" (QD 20 l/s = 6 m³/step);
//   N2 1 ha -> "RÜ";  N3 0.5 ha -> "RÜ ohne Drossel" (QD 0);
//   N4 0.5 ha -> "RKB" (QD 10 l/s = 3 m³/step, V 10 m³, KÜ capacity 1000 l/s).
// Hand computation, per rain step:
//   RÜB: inflow 10.3; storage +7 per step, full after 7 steps (49 m³); step 8 overflows
//     10.3 − 3.3 − 50 + 49 = 6, every later rain step 7 (BÜ). After the rain the 50 m³ drain
//     at 3.3 − 0.3 = 3 per step: the throttle carries rain water 17 more steps.
//     A: BÜ 6 + 4·7 = 34; B: 6 + 16·7 = 118 (34 in 2001, 84 in 2002); C: 34.
//     An event closes at the first dry step more than 6 h after its last rain (A: 17:00),
//     85 wet steps: inflow 12·10.3 + 73·0.3 = 145.5, throttle 145.5 − 34 = 111.5;
//     B: 97 wet steps, inflow 24·10.3 + 73·0.3 = 269.1, throttle 269.1 − 118 = 151.1.
//     Throttle hours: A 12 + 17 steps = 29/12 h, B 24 + 17 = 41/12 h.
//   RÜ: inflow 3.3 + 10 = 13.3, KÜ 7.3 per rain step: A 87.6, B 175.2, C 87.6;
//     event inflow A 111.5 + 120 = 231.5, throttle 231.5 − 87.6 = 143.9.
//   RÜ ohne Drossel: everything overflows, 5 per rain step: A 60, B 120, C 60.
//   RKB: inflow 5, storage +2 per step up to 10 m³ (5 steps), then KÜ 2 per rain step:
//     A 7·2 = 14, B 19·2 = 38 (14 in 2001, 24 in 2002), C 14; throttle A 60 − 14 = 46,
//     16 steps with throttle (12 + 4 to empty 10 m³).
TEST(OverflowStatistics, TwoYearsOfTankSettlingTankOverflowsAndAStormAcrossNewYear) {
  const auto rain = WriteRainFile(
      "statistik.REG", At(2000, 12, 30), At(2003, 1, 2),
      {Hour(At(2001, 6, 1, 10), 1000), Hour(At(2001, 12, 31, 23), 1000),
       Hour(At(2002, 1, 1, 0), 1000), Hour(At(2002, 7, 1, 10), 1000)});
  TModel m(rain);
  TCadShape* ru = nullptr;
  TCadShape* rub = nullptr;
  TCadShape* ru0 = nullptr;
  TCadShape* rkb = nullptr;
  m.Structure("RU", "RÜ", 20, 0, m.node, &ru);
  m.Structure("RUB", "RÜB", 11, 50, ru, &rub);
  m.Structure("RU", "RÜ ohne Drossel", 0, 0, m.node, &ru0);
  TBauwerk& settling = m.Structure("RKB", "RKB", 10, 10, m.node, &rkb);
  settling.MaxQKUE = 1000;
  settling.Ased = 100;
  m.Net("N1", 1, 0.3, rub);
  m.Net("N2", 1, 0, ru);
  m.Net("N3", 0.5, 0, ru0);
  m.Net("N4", 0.5, 0, rkb);

  TDataModule2 store;
  TResultRecorder recorder(store);
  recorder.BeginRun();
  TSimulation run(m.model, recorder);
  const auto outcome = run.Run(At(2001, 1, 1), At(2003, 1, 1), {});
  ASSERT_TRUE(outcome) << outcome.error().message;
  ASSERT_EQ(outcome->Status, TRunStatus::Finished);
  ASSERT_EQ(run.Context.StepMinutes, 5.0);
  ASSERT_EQ(run.Events.size(), 3u);

  // Event rows (rules 1, 2 and 6). Before: the tank's throttle of event A held all water
  // since the run began (13,193.9 m³ against 145.5 m³ inflow), and the overflow without
  // throttle wrote no rows at all.
  const TTable& ev = store.Table("CDSEreignisseBauwerke");
  EXPECT_EQ(ev.TotalCount(), 12);  // 3 events × 4 structures
  struct TEventCase {
    const char* name;
    int nr;
    const char* jahr;
    double q, qKue, qBue, qGes, tGes;  // tGes < 0: not checked
  };
  const TEventCase events[] = {
      {"RÜB", 1, "2001", 145.5, 0, 34, 111.5, 29 / 12.0},
      {"RÜB", 2, "2001", 269.1, 0, 118, 151.1, 41 / 12.0},
      {"RÜB", 3, "2002", 145.5, 0, 34, 111.5, 29 / 12.0},
      {"RÜ", 1, "2001", 231.5, 87.6, 0, 143.9, -1},
      {"RÜ", 2, "2001", 391.1, 175.2, 0, 215.9, -1},
      {"RÜ ohne Drossel", 1, "2001", 60, 60, 0, 0, 0},
      {"RÜ ohne Drossel", 2, "2001", 120, 120, 0, 0, 0},
      {"RÜ ohne Drossel", 3, "2002", 60, 60, 0, 0, 0},
      {"RKB", 1, "2001", 60, 14, 0, 46, 16 / 12.0},
      {"RKB", 2, "2001", 120, 38, 0, 82, 28 / 12.0},
  };
  for (const TEventCase& c : events) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.nr));
    const TRecord* r = nullptr;
    for (const TRecord& row : ev.Rows()) {
      if (Text(ev, row, "Name") == c.name && Num(ev, row, "Nr") == c.nr) r = &row;
    }
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Text(ev, *r, "Jahr"), c.jahr);
    EXPECT_NEAR(Num(ev, *r, "Q"), c.q, 1e-6);
    EXPECT_NEAR(Num(ev, *r, "Q_KUE"), c.qKue, 1e-6);
    EXPECT_NEAR(Num(ev, *r, "Q_BUE"), c.qBue, 1e-6);
    EXPECT_NEAR(Num(ev, *r, "Q_ges"), c.qGes, 1e-6);
    if (c.tGes >= 0) {
      EXPECT_NEAR(Num(ev, *r, "T_ges"), c.tGes, 1e-9);
    }
  }
  // Invariant: a tank's throttle part of an event is at most its inflow plus its volume.
  for (const TRecord& r : ev.Rows()) {
    EXPECT_LE(Num(ev, r, "Q_ges"), Num(ev, r, "Q") + 50 + 1e-6) << Text(ev, r, "Name");
  }

  // Counts per year (rules 4 and 6): the storm across New Year counts in 2001, the year of
  // its row. Before: 1/2 for the three structures with throttle, 0/0 without.
  const TTable& a128 = store.Table("CDSSumA128");
  for (const char* name : {"RÜB", "RÜ", "RÜ ohne Drossel", "RKB"}) {
    SCOPED_TRACE(name);
    const std::map<std::string, int> rows = OverflowRowsPerYear(ev, name);
    struct TYearCase {
      const char* jahr;
      double n;
    };
    // "i.M." (rule 3): 3 overflows in Y = 730/365 = 2 years; before: 3.
    for (const TYearCase& y : {TYearCase{"2001", 2}, TYearCase{"2002", 1},
                               TYearCase{"Simulation", 3}, TYearCase{"i.M.", 1.5}}) {
      SCOPED_TRACE(y.jahr);
      const TRecord* r = FindRow(a128, {{"Element", name}, {"Jahr", y.jahr}});
      ASSERT_NE(r, nullptr);
      EXPECT_DOUBLE_EQ(Num(a128, *r, "n"), y.n);
      if (std::isdigit(static_cast<unsigned char>(y.jahr[0]))) {
        // Invariant: a year's n is the number of its overflow event rows.
        EXPECT_EQ(rows.count(y.jahr) ? rows.at(y.jahr) : 0, y.n);
      }
    }
  }

  // Volumes per year.
  struct TYearVolume {
    const char* name;
    const char* jahr;
    const char* field;
    double value;
  };
  const TYearVolume volumes[] = {
      {"RÜB", "2001", "QBUE", 68},   {"RÜB", "2002", "QBUE", 118}, {"RÜ", "2001", "QKUE", 175.2},
      {"RKB", "2001", "QKUE", 28},   {"RKB", "2002", "QKUE", 38},
      {"RÜ ohne Drossel", "2002", "QKUE", 120},
  };
  for (const TYearVolume& c : volumes) {
    SCOPED_TRACE(std::string(c.name) + " " + c.jahr + " " + c.field);
    const TRecord* r = FindRow(a128, {{"Element", c.name}, {"Jahr", c.jahr}});
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(Num(a128, *r, c.field), c.value, 1e-6);
  }
  // Throttle hours of the tank per year (rule 2): 2001 A 29 + B 12 steps, 2002 B 12 + 17 and
  // C 29 steps.
  const TTable& loads = store.Table("CDSFrachtenBauwerke");
  const TRecord* l2001 = FindRow(loads, {{"Name", "RÜB"}, {"Jahr", "2001"}});
  const TRecord* l2002 = FindRow(loads, {{"Name", "RÜB"}, {"Jahr", "2002"}});
  ASSERT_TRUE(l2001 && l2002);
  EXPECT_NEAR(Num(loads, *l2001, "T_ges"), 41 / 12.0, 1e-9);
  EXPECT_NEAR(Num(loads, *l2002, "T_ges"), 58 / 12.0, 1e-9);

  // The system row (rule 5) counts the water of each net once: the tank's throttle that
  // enters the overflow below it is not new water. Whole run: sewage 210,240 steps · 0.3 =
  // 63,072 m³; rain 48 mm on 3 ha = 1,440 m³. Throttle leaving: RÜ 63,366 + 480 − 350.4 =
  // 63,495.6 (the tank passes 63,072 + 480 − 186) and RKB 240 − 66 = 174. Overflow: KÜ
  // 350.4 + 240 + 66, BÜ 186: 842.4 m³ = 58.5 % of the rain. Before: inflow 127,878 m³,
  // QR 1,739.4 m³ (the tank's throttled rain water again), E0 48.4 %, n 9.
  struct TSystemCase {
    const char* element;
    const char* jahr;
    double qzu, qr, qd, qkue, qbue, n, e0;  // qzu, qd < 0: not checked
  };
  const TSystemCase system[] = {
      {"Gesamtsystem", "Simulation", 64512, 1440, 63669.6, 656.4, 186, 12, 58.5},
      {"Gesamtsystem (365 Tage)", "Jahresmittel", 32256, 720, 31834.8, 328.2, 93, 6, 58.5},
      // 2001: 24 mm on 3 ha; overflow 68 + 175.2 + 120 + 28 = 391.2 m³.
      {"Gesamtsystem", "2001", 31536 + 720, 720, -1, 175.2 + 120 + 28, 68, 8, 391.2 / 7.2},
      // 2002: overflow 118 + 175.2 + 120 + 38 = 451.2 m³.
      {"Gesamtsystem", "2002", 31536 + 720, 720, -1, 175.2 + 120 + 38, 118, 4, 451.2 / 7.2},
  };
  for (const TSystemCase& c : system) {
    SCOPED_TRACE(c.jahr);
    const TRecord* r = FindRow(a128, {{"Element", c.element}, {"Jahr", c.jahr}});
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(Num(a128, *r, "QZU"), c.qzu, 1e-6);
    EXPECT_NEAR(Num(a128, *r, "QR"), c.qr, 1e-6);
    if (c.qd >= 0) {
      EXPECT_NEAR(Num(a128, *r, "QD"), c.qd, 1e-6);
    }
    EXPECT_NEAR(Num(a128, *r, "QKUE"), c.qkue, 1e-6);
    EXPECT_NEAR(Num(a128, *r, "QBUE"), c.qbue, 1e-6);
    EXPECT_DOUBLE_EQ(Num(a128, *r, "n"), c.n);
    EXPECT_NEAR(Num(a128, *r, "E0"), c.e0, 1e-9);
  }
  // Invariant: E0 of every row follows from the row's own columns.
  for (const TRecord& r : a128.Rows()) {
    const double qr = Num(a128, r, "QR");
    if (qr <= 0) continue;
    EXPECT_NEAR(Num(a128, r, "E0"), (Num(a128, r, "QKUE") + Num(a128, r, "QBUE")) / qr * 100,
                1e-9)
        << Text(a128, r, "Element") << " " << Text(a128, r, "Jahr");
  }
  ExpectNothingAfter(store, At(2003, 1, 1));
}

// A run ending at New Year whose last steps carry rain: the step at the end belongs to the
// next period, the open event closes at the end, and the run stops there.
// Net 1 ha -> tank (QD 10 l/s = 3 m³/step, V 10 m³): 1 mm per step from 31.12.2002 23:00 on,
// 10 m³ per step; the storage holds 7 m³ after the first step, the second overflows 4 m³ and
// every later one 7 m³: BÜ 74 = 120 − 12 · 3 throttled − 10 left in the tank.
TEST(OverflowStatistics, RunWhoseLastStepCarriesRainEndsAtItsEnd) {
  const auto rain = WriteRainFile("letzter_schritt.REG", At(2002, 12, 30), At(2003, 1, 2),
                                  {Hour(At(2002, 12, 31, 23), 1000), Hour(At(2003, 1, 1, 0), 1000)});
  TModel m(rain);
  TCadShape* tank = nullptr;
  m.Structure("RUB", "Becken", 10, 10, m.node, &tank);
  m.Net("Netz", 1, 0, tank);

  TDataModule2 store;
  TResultRecorder recorder(store);
  recorder.BeginRun();
  TSimulation run(m.model, recorder);
  const TDateTime end = At(2003, 1, 1);
  const auto outcome = run.Run(At(2002, 12, 31), end, {});
  ASSERT_TRUE(outcome) << outcome.error().message;
  ASSERT_EQ(outcome->Status, TRunStatus::Finished);
  EXPECT_EQ(run.Clock(), end);

  // 12 mm fell in the period; the millimetre at 00:00 belongs to 2003. Before: 13 mm, and a
  // row "2003" with 1 mm.
  const TTable& reg = store.Table("CDSSumREG");
  for (const char* jahr : {"2002", "Simulation"}) {
    const TRecord* r = FindRow(reg, {{"Regenschreiber", "Regenschreiber"}, {"Jahr", jahr}});
    ASSERT_NE(r, nullptr) << jahr;
    EXPECT_NEAR(Num(reg, *r, "N"), 12, 1e-9) << jahr;
  }
  // The event is closed at the end with its last runoff at 23:55, and counted in 2002.
  const TTable& events = store.Table("CDSEreignisse");
  ASSERT_EQ(events.TotalCount(), 1);
  EXPECT_NEAR(Num(events, events.Row(0), "Ende"), At(2002, 12, 31, 23, 55), 1e-9);
  const TTable& a128 = store.Table("CDSSumA128");
  const TRecord* year = FindRow(a128, {{"Element", "Becken"}, {"Jahr", "2002"}});
  ASSERT_NE(year, nullptr);
  EXPECT_EQ(Num(a128, *year, "n"), 1);
  EXPECT_NEAR(Num(a128, *year, "QZU"), 120, 1e-9);
  EXPECT_NEAR(Num(a128, *year, "QBUE"), 120 - 10 - 12 * 3, 1e-9);
  EXPECT_NE(FindRow(store.Table("CDSReport"),
                    {{"S1", "letztes Intervall"}, {"S2", "01.01.03 00:00:00"}}),
            nullptr);
  ExpectNothingAfter(store, end);
}

// A natural catchment whose groundwater store keeps a base flow far above the flow threshold
// drains into a storage tank: base flow is no rain runoff, so the events end after the direct
// runoff of each storm has drained, and the tank's overflows count in both years.
TEST(OverflowStatistics, BaseFlowOfANaturalCatchmentKeepsNoEventOpen) {
  // Four storms of 12 · 4.2 mm in 2001 and 2002, summer and autumn (no snow).
  const auto rain = WriteRainFile(
      "natur.REG", At(2000, 12, 30), At(2003, 1, 2),
      {Hour(At(2001, 6, 15, 14), 4200), Hour(At(2001, 9, 10, 8), 4200),
       Hour(At(2002, 5, 20, 16), 4200), Hour(At(2002, 8, 5, 12), 4200)});
  TModel m(rain);
  m.model.CurrentNet()->NAM = true;
  TCadShape* tank = nullptr;
  m.Structure("RUB", "Becken", 20, 100, m.node, &tank);  // 6 m³ per step
  TCadShape* forest = m.model.AddComponent("AEO", "Wald", 40, 0);
  auto* aeo = static_cast<TAEO*>(ElementOf(forest));
  // 10 ha, CN 80: soil capacity 0.7 · 148.2 mm; the base flow starts at 300 s / (10 d) ·
  // 74.1 mm · 10 ha · 10 = 2.6 m³ per step (500 times the threshold of 0.005 m³) and stays
  // below the throttle's 6 m³ at a full soil (3.6 m³).
  aeo->kB = 10;
  aeo->kD = 0.1;
  THRU unit;
  unit.Bezeichnung = "Wald";
  unit.AE = 10;
  unit.CN = 80;
  aeo->HRUs = {unit};
  forest->SetParent(tank);
  forest->SetKUE(m.gauge);

  TDataModule2 store;
  TResultRecorder recorder(store);
  recorder.BeginRun();
  TSimulation run(m.model, recorder);
  const TDateTime end = At(2003, 1, 1);
  const auto outcome = run.Run(At(2001, 1, 1), end, {});
  ASSERT_TRUE(outcome) << outcome.error().message;
  ASSERT_EQ(outcome->Status, TRunStatus::Finished);
  EXPECT_EQ(run.Clock(), end);

  // One event per storm, each ending within two days of its rain. Before: one event from the
  // first storm on that never ended, the run went on 14 days past its end.
  ASSERT_EQ(run.Events.size(), 4u);
  const TDateTime starts[] = {At(2001, 6, 15, 14), At(2001, 9, 10, 8), At(2002, 5, 20, 16),
                              At(2002, 8, 5, 12)};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(run.Events[i].Start, starts[i], 1e-9);
    EXPECT_GT(run.Events[i].Duration, 1.0);
    EXPECT_LT(run.Events[i].Duration, 48.0);
  }
  // The tank overflowed in both years; n of each year is its number of overflow rows.
  const std::map<std::string, int> rows = OverflowRowsPerYear(store.Table("CDSEreignisseBauwerke"),
                                                              "Becken");
  const TTable& a128 = store.Table("CDSSumA128");
  for (const char* jahr : {"2001", "2002"}) {
    SCOPED_TRACE(jahr);
    const TRecord* r = FindRow(a128, {{"Element", "Becken"}, {"Jahr", jahr}});
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(rows.count(jahr), 1u);
    EXPECT_GE(rows.at(jahr), 1);
    EXPECT_EQ(Num(a128, *r, "n"), rows.at(jahr));
  }
  ExpectNothingAfter(store, end);
}

}  // namespace
}  // namespace lomira
