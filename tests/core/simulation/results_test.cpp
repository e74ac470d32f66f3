// Rows of the result store: events, year ends, run end, yearly means and the balance report.
#include "simulation/results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/datetime.h"

namespace lomira {
namespace {

double EncodeDT(int y, int m, int d, int h = 0, int n = 0) {
  return *EncodeDateTime(y, m, d, h, n, 0);
}

// The value of a column in the row of a table whose columns key1/key2 hold the given texts.
const TRecord* FindRow(const TTable& t, std::string_view jahr, std::string_view element,
                       std::string_view elementColumn = "Element") {
  const int j = t.FieldIndex("Jahr");
  const int e = t.FieldIndex(elementColumn);
  for (const TRecord& r : t.Rows()) {
    const auto* jv = std::get_if<std::string>(&r.values[j]);
    const auto* ev = std::get_if<std::string>(&r.values[e]);
    if (jv && ev && *jv == jahr && *ev == element) return &r;
  }
  return nullptr;
}

double Num(const TTable& t, const TRecord& r, std::string_view field) {
  const TValue& v = r.values[t.FieldIndex(field)];
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<int32_t>(&v)) return *i;
  return NAN;
}

std::string Text(const TTable& t, const TRecord& r, std::string_view field) {
  const auto* s = std::get_if<std::string>(&r.values[t.FieldIndex(field)]);
  return s ? *s : std::string();
}

// An overflow tank "RÜB 1" discharging its throttle outflow to the plant "KA"; its KÜ goes
// to the plant too, its BÜ has no target. One gauge "R1" serving 12 ha.
struct TTwoElements {
  TState rubIn, rubKU, rubBU, rubOut, rubStorage, klgIn, gauge;
  std::vector<TResultElement> elements;
  std::vector<TResultGauge> gauges;
  TResultRun run;

  TTwoElements() {
    TResultElement rub;
    rub.Name = "RÜB 1";
    rub.TypeCode = "RUB";
    rub.Kind = TResultKind::OverflowStructure;
    rub.State = &rubIn;
    rub.OverflowKU = &rubKU;
    rub.OverflowBU = &rubBU;
    rub.Outflow = &rubOut;
    rub.Storage = &rubStorage;
    rub.Parent = 1;
    rub.HasKUE = true;
    rub.HasGEW = false;
    rub.AEb = 10;
    TResultElement klg;
    klg.Name = "KA";
    klg.TypeCode = "KLG";
    klg.Kind = TResultKind::TreatmentPlant;
    klg.State = &klgIn;
    elements = {rub, klg};
    gauges = {{"R1", &gauge, 12}};
    run.RunDays = 730;
    run.NetSealedArea = 12;
    run.StepMinutes = 5;
    run.StepCount = 210240;
    run.RunSeconds = 42;
  }

  // What the elements' Step would have summed over one balance year.
  void FillYear() {
    rubIn.BalanceSum.Q = 1000;
    rubIn.BalanceSum.Sewage = 100;
    rubIn.BalanceSum.Infiltration = 50;
    rubIn.BalanceSum.CSB = 100000;  // g
    rubKU.BalanceSum.Q = 200;
    rubKU.BalanceSum.Duration = 10;
    rubKU.BalanceSum.CSB = 20000;
    rubBU.BalanceSum.Q = 50;
    rubBU.BalanceSum.Duration = 2;
    rubBU.BalanceSum.CSB = 10000;
    rubOut.BalanceSum.Q = 750;
    rubStorage.BalanceSum.Q = 5;
    klgIn.BalanceSum.Q = 750;
    klgIn.BalanceSum.Sewage = 100;
    klgIn.BalanceSum.Infiltration = 50;
    gauge.BalanceSum.Q = 600;     // mm
    gauge.BalanceSum.BSB = -400;  // evaporation, mm
    gauge.BalanceSum.Duration = 100;
  }
};

TEST(Results, EventYearAndRunRowsOfATankAndItsPlant) {
  TDataModule2 dm;
  dm.ResetResults();
  dm.PrepareResultViews();
  TTwoElements m;

  // An event with overflow in the first year.
  m.rubIn.EventSum.Q = 300;
  m.rubKU.EventSum.Q = 40;
  m.rubKU.EventSum.Duration = 3;
  m.rubKU.EventSum.CSB = 5000;
  m.rubBU.EventSum.Q = 10;
  m.rubOut.EventSum.Q = 250;
  m.rubOut.EventSum.Duration = 6;
  TEreignis event{EncodeDT(2000, 6, 10, 10), EncodeDT(2000, 6, 10, 16), true};
  m.run.EventCount = 1;
  m.FillYear();
  dm.RecordEvent(event, m.elements, m.run);

  const TTable& ev = dm.Table("CDSEreignisse");
  ASSERT_EQ(ev.TotalCount(), 1);
  EXPECT_EQ(Num(ev, ev.Row(0), "Nr."), 1);
  EXPECT_EQ(Text(ev, ev.Row(0), "Dauer"), "6,00");
  EXPECT_EQ(std::get<bool>(ev.Row(0).values[ev.FieldIndex("Entlastung")]), true);
  const TTable& eb = dm.Table("CDSEreignisseBauwerke");
  ASSERT_EQ(eb.TotalCount(), 1);
  const TRecord& er = eb.Row(0);
  EXPECT_EQ(Text(eb, er, "Jahr"), "2000");
  EXPECT_DOUBLE_EQ(Num(eb, er, "Dauer"), 6);
  EXPECT_DOUBLE_EQ(Num(eb, er, "Q"), 300);
  EXPECT_DOUBLE_EQ(Num(eb, er, "Q_KUE"), 40);
  EXPECT_DOUBLE_EQ(Num(eb, er, "T_KUE"), 3);
  EXPECT_DOUBLE_EQ(Num(eb, er, "CSB_KUE"), 5);  // kg
  EXPECT_DOUBLE_EQ(Num(eb, er, "Q_BUE"), 10);
  EXPECT_DOUBLE_EQ(Num(eb, er, "Q_ges"), 250);
  EXPECT_DOUBLE_EQ(Num(eb, er, "T_ges"), 6);
  EXPECT_EQ(m.rubIn.BalanceSum.Events, 1);  // the overflow counts as an event of the year
  EXPECT_EQ(m.rubKU.EventSum.Q, 0);
  EXPECT_EQ(m.rubOut.EventSum.Duration, 0);
  EXPECT_EQ(m.rubIn.EventSum.Q, 0);
  EXPECT_EQ(dm.Page(TResultPageKind::EreignisseBauwerke).Times.Items.back(), "10.06.2000 10:00:00");

  // Year 2000 closes on the first clock of 2001.
  m.run.Clock = EncodeDT(2001, 1, 1);
  dm.CloseYear(m.elements, m.gauges, m.run);
  // Year 2001: the same sums again, no event.
  m.FillYear();
  m.run.Clock = EncodeDT(2002, 1, 1);
  m.run.RainEnd = EncodeDT(2001, 12, 31, 23);
  dm.CloseYear(m.elements, m.gauges, m.run);
  dm.CloseRun(m.elements, m.gauges, m.run);

  const TTable& a128 = dm.Table("CDSSumA128");
  ASSERT_EQ(a128.TotalCount(), 8);
  const char* const order[8][2] = {{"2000", "RÜB 1"},
                                   {"2000", "Gesamtsystem"},
                                   {"2001", "RÜB 1"},
                                   {"2001", "Gesamtsystem"},
                                   {"Simulation", "Gesamtsystem"},
                                   {"Jahresmittel", "Gesamtsystem (365 Tage)"},
                                   {"Simulation", "RÜB 1"},
                                   {"i.M.", "RÜB 1"}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Text(a128, a128.Row(i), "Jahr"), order[i][0]);
    EXPECT_EQ(Text(a128, a128.Row(i), "Element"), order[i][1]);
  }
  struct TCase {
    const char* jahr;
    const char* element;
    double au, qzu, qr, qd, qkue, tkue, qbue, n;
  };
  const TCase cases[] = {
      {"2000", "RÜB 1", 10, 1000, 850, 750, 200, 10, 50, 1},
      {"2001", "RÜB 1", 10, 1000, 850, 750, 200, 10, 50, 0},
      {"2000", "Gesamtsystem", 12, 1000, 850, 750, 200, 10, 50, 1},
      {"Simulation", "RÜB 1", 10, 2000, 1700, 1500, 400, 20, 100, 1},
      // One overflow in two years: 0.5 a year.
      {"i.M.", "RÜB 1", 10, 1000, 850, 750, 200, 10, 50, 0.5},
      {"Simulation", "Gesamtsystem", 12, 2000, 1700, 1500, 400, 20, 100, 1},
      {"Jahresmittel", "Gesamtsystem (365 Tage)", 12, 1000, 850, 750, 200, 10, 50, 0.5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.jahr) + " " + c.element);
    const TRecord* r = FindRow(a128, c.jahr, c.element);
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(Num(a128, *r, "AU"), c.au);
    EXPECT_DOUBLE_EQ(Num(a128, *r, "QZU"), c.qzu);
    EXPECT_DOUBLE_EQ(Num(a128, *r, "QS"), c.qzu / 10);
    EXPECT_DOUBLE_EQ(Num(a128, *r, "QR"), c.qr);
    EXPECT_DOUBLE_EQ(Num(a128, *r, "QD"), c.qd);
    EXPECT_DOUBLE_EQ(Num(a128, *r, "QKUE"), c.qkue);
    EXPECT_DOUBLE_EQ(Num(a128, *r, "TKUE"), c.tkue);
    EXPECT_DOUBLE_EQ(Num(a128, *r, "QBUE"), c.qbue);
    EXPECT_EQ(Num(a128, *r, "n"), c.n);
    EXPECT_NEAR(Num(a128, *r, "E0"), 250.0 / 850.0 * 100, 1e-9);  // 29.41 %
    EXPECT_EQ(Text(a128, *r, "Typ"), std::string(c.element).starts_with("Ges") ? "***" : "RUB");
  }

  // The plant learns the upstream overflow: 250 m³ of 850 m³ rain water per year.
  const TTable& klg = dm.Table("CDSSUMKLG");
  struct TKlgCase {
    const char* jahr;
    const char* element;
    double jam, jsm, behandelt, entlastet;
  };
  const TKlgCase klgCases[] = {{"2000", "KA", 750, 150, 600, 250},
                               {"2001", "Gesamtsystem", 750, 150, 600, 250},
                               {"Simulation", "KA", 1500, 300, 1200, 500},
                               {"i.M.", "KA", 750, 150, 600, 250},
                               {"Jahresmittel", "Gesamtsystem (365 Tage)", 750, 150, 600, 250}};
  for (const TKlgCase& c : klgCases) {
    SCOPED_TRACE(std::string(c.jahr) + " " + c.element);
    const TRecord* r = FindRow(klg, c.jahr, c.element);
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(Num(klg, *r, "JAM"), c.jam);
    EXPECT_DOUBLE_EQ(Num(klg, *r, "JSM"), c.jsm);
    EXPECT_DOUBLE_EQ(Num(klg, *r, "QRbehandelt"), c.behandelt);
    EXPECT_DOUBLE_EQ(Num(klg, *r, "QRentlastet"), c.entlastet);
    EXPECT_NEAR(Num(klg, *r, "E0"), 250.0 / 850.0 * 100, 1e-9);
  }

  // Loads rows: two years, the run and its yearly mean, numbered by the rows before them.
  const TTable& loads = dm.Table("CDSFrachtenBauwerke");
  ASSERT_EQ(loads.TotalCount(), 4);
  const TRecord* sim = FindRow(loads, "Simulation", "RÜB 1", "Name");
  const TRecord* mean = FindRow(loads, "i.M.", "RÜB 1", "Name");
  ASSERT_TRUE(sim && mean);
  EXPECT_EQ(Num(loads, *sim, "Nr"), 2);
  EXPECT_DOUBLE_EQ(Num(loads, *sim, "Q"), 2000);
  EXPECT_DOUBLE_EQ(Num(loads, *sim, "CSB"), 200);
  EXPECT_DOUBLE_EQ(Num(loads, *sim, "CSB_KUE"), 40);
  EXPECT_DOUBLE_EQ(Num(loads, *mean, "Q"), 1000);
  EXPECT_DOUBLE_EQ(Num(loads, *mean, "T_KUE"), 10);
  EXPECT_DOUBLE_EQ(Num(loads, *mean, "CSB_BUE"), 10);
  // The run sums stay whole-run totals after the mean rows.
  EXPECT_DOUBLE_EQ(m.rubIn.AggregateSum.Q, 2000);
  EXPECT_DOUBLE_EQ(m.rubKU.AggregateSum.Duration, 20);
  EXPECT_EQ(m.rubStorage.BalanceSum.Q, 0);

  const TTable& reg = dm.Table("CDSSumREG");
  const TRecord* regMean = FindRow(reg, "i.M.", "R1", "Regenschreiber");
  ASSERT_NE(regMean, nullptr);
  EXPECT_DOUBLE_EQ(Num(reg, *regMean, "N"), 600);
  EXPECT_DOUBLE_EQ(Num(reg, *regMean, "V"), 400);
  EXPECT_DOUBLE_EQ(Num(reg, *regMean, "Stunden"), 100);

  // Year lists got both years.
  const auto& years = dm.Page(TResultPageKind::Bauwerke).Times.Items;
  EXPECT_EQ(years[years.size() - 2], "2000");
  EXPECT_EQ(years.back(), "2001");

  // Balance report: gross rain 12 ha · 1200 mm · 10 = 144000 m³; the BÜ without target (100
  // m³) leaves the system; CSB over KÜ and BÜ: 2 · 30 kg.
  const TTable& rep = dm.Table("CDSReport");
  auto row = [&](std::string_view s1) -> const TRecord* {
    for (const TRecord& r : rep.Rows()) {
      const auto* s = std::get_if<std::string>(&r.values[0]);
      if (s && *s == s1) return &r;
    }
    return nullptr;
  };
  struct TReportCase {
    const char* s1;
    const char* s2;
    const char* s3;
  };
  const TReportCase reportCases[] = {
      {"Bilanzierungsdauer", "730 Tage", ""},
      {"letzte Regenstunde", "31.12.01 23:00:00", ""},
      {"letztes Intervall", "01.01.02 00:00:00", ""},
      {"Zeitschrittweite dt", "5 min", ""},
      {"Zeitschritte", "210240", ""},
      {"Rechenzeit", "42 sec", ""},
      // 100 / 144000 · 100 = 0,0694 %
      {"  davon Überleitung extern", "100,000 cbm", "0,07 %"},
      {"Brutto-Niederschlag", "144.000,000 cbm", "100,00 %"},
      // the BÜ record carries no dry-weather flow
      {"Trockenwetterabfluss extern", "0,000 cbm", "(nicht Teil von QR)"},
      {"gesamte CSB-Entlastungsfracht", "60   kg", "(QRT-A 3-2)"},
      {"mittlere CSB Entlastungsfracht", "30 kg/a", "(QRT-A 3-2)"},
  };
  for (const TReportCase& c : reportCases) {
    SCOPED_TRACE(c.s1);
    const TRecord* r = row(c.s1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Text(rep, *r, "S2"), c.s2);
    EXPECT_EQ(Text(rep, *r, "S3"), c.s3);
  }
}

// An overflow "RÜ" whose throttle enters the tank "RÜB", whose BÜ enters the soil filter
// "RBF" (a local measure); tank and filter throttle to the plant "KA", which drains to the
// project node.
struct TSeries {
  TState ru[5], rub[5], rbf[5], ka, node;  // inflow, KÜ, BÜ, throttle, storage
  std::vector<TResultElement> elements;
  TResultRun run;

  static TResultElement Structure(const char* name, const char* type, TResultKind kind,
                                  TState* s, int parent) {
    TResultElement e;
    e.Name = name;
    e.TypeCode = type;
    e.Kind = kind;
    e.State = &s[0];
    e.OverflowKU = &s[1];
    e.OverflowBU = &s[2];
    e.Outflow = &s[3];
    e.Storage = &s[4];
    e.Parent = parent;
    return e;
  }

  TSeries() {
    elements.push_back(Structure("RÜ", "RU", TResultKind::OverflowStructure, ru, 1));
    elements.push_back(Structure("RÜB", "RUB", TResultKind::OverflowStructure, rub, 3));
    elements.back().GEWTarget = 2;
    elements.push_back(Structure("RBF", "OMA", TResultKind::LocalMeasure, rbf, 3));
    TResultElement plant;
    plant.Name = "KA";
    plant.Kind = TResultKind::TreatmentPlant;
    plant.State = &ka;
    plant.Parent = 4;
    elements.push_back(plant);
    TResultElement sink;
    sink.Name = "Netz";
    sink.Kind = TResultKind::ProjectNode;
    sink.State = &node;
    elements.push_back(sink);
    run.RunDays = 730;
  }

  static void Set(TFrachten& r, double q, double sewage) {
    r.Q = q;
    r.Sewage = sewage;
  }
  // A year: 100 m³ (10 sewage) into the RÜ, 20 KÜ, 80 (8) on to the tank, which gets 200
  // (20) of its own, overflows 30 to the filter and throttles 250 (25); the filter
  // overflows 5 and throttles 25.
  void FillYear() {
    Set(ru[0].BalanceSum, 100, 10);
    Set(ru[1].BalanceSum, 20, 0);
    Set(ru[3].BalanceSum, 80, 8);
    Set(rub[0].BalanceSum, 280, 28);
    Set(rub[2].BalanceSum, 30, 0);
    Set(rub[3].BalanceSum, 250, 25);
    Set(rbf[0].BalanceSum, 30, 0);
    Set(rbf[1].BalanceSum, 5, 0);
    Set(rbf[3].BalanceSum, 25, 0);
  }
};

TEST(Results, SystemRowCountsWaterOnceAndALateEventInItsStartYear) {
  TDataModule2 dm;
  dm.ResetResults();
  dm.PrepareResultViews();
  TSeries m;
  m.FillYear();
  m.run.Clock = EncodeDT(2001, 1, 1);
  dm.CloseYear(m.elements, {}, m.run);

  // A storm from 31.12.2000 22:00 closes in 2001, after the rows of 2000 were written; the RÜ
  // overflowed 5 m³ in it, the tank nothing (but it received inflow: it gets a row).
  m.ru[0].EventSum.Q = 12;
  m.ru[1].EventSum.Q = 5;
  m.rub[0].EventSum.Q = 7;
  m.run.EventCount = 1;
  dm.RecordEvent({EncodeDT(2000, 12, 31, 22), EncodeDT(2001, 1, 1, 2), true}, m.elements, m.run);
  EXPECT_EQ(dm.Table("CDSEreignisseBauwerke").TotalCount(), 2);

  m.FillYear();
  m.run.Clock = EncodeDT(2002, 1, 1);
  dm.CloseYear(m.elements, {}, m.run);
  dm.CloseRun(m.elements, {}, m.run);

  // Overflow structures, per year: the RÜ's 80 m³ throttle enters the tank and is no new
  // inflow: QZU 100 + 280 − 80 = 300, QS 10 + 28 − 8 = 30, QR 270; it does not leave the
  // system either: QD 250; E0 = (20 + 30) / 270 = 18.52 %. Before: QZU 380, QR 342, QD 330,
  // E0 14.62 %. The tank's BÜ enters a local measure, which is no structure of this row.
  // Local measures: the filter's inflow is the tank's BÜ, new water for this row.
  struct TCase {
    const char* table;
    const char* element;
    const char* jahr;
    double qzu, qs, qd, qkue, qbue, n;
  };
  const TCase cases[] = {
      {"CDSSumA128", "Gesamtsystem", "2000", 300, 30, 250, 20, 30, 1},
      {"CDSSumA128", "Gesamtsystem", "2001", 300, 30, 250, 20, 30, 0},
      {"CDSSumA128", "Gesamtsystem", "Simulation", 600, 60, 500, 40, 60, 1},
      {"CDSSumA128", "Gesamtsystem (365 Tage)", "Jahresmittel", 300, 30, 250, 20, 30, 0.5},
      {"CDSSumA128", "RÜ", "2000", 100, 10, 80, 20, 0, 1},
      {"CDSSumA128", "RÜ", "2001", 100, 10, 80, 20, 0, 0},
      {"CDSSumA128", "RÜ", "Simulation", 200, 20, 160, 40, 0, 1},
      {"CDSSumA128", "RÜ", "i.M.", 100, 10, 80, 20, 0, 0.5},
      {"CDSSumA128", "RÜB", "2000", 280, 28, 250, 0, 30, 0},
      {"CDSSumOMA", "Gesamtsystem", "2000", 30, 0, 25, 5, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.element + " " + c.jahr);
    const TTable& t = dm.Table(c.table);
    const TRecord* r = FindRow(t, c.jahr, c.element);
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(Num(t, *r, "QZU"), c.qzu);
    EXPECT_DOUBLE_EQ(Num(t, *r, "QS"), c.qs);
    EXPECT_DOUBLE_EQ(Num(t, *r, "QD"), c.qd);
    EXPECT_DOUBLE_EQ(Num(t, *r, "QKUE"), c.qkue);
    EXPECT_DOUBLE_EQ(Num(t, *r, "QBUE"), c.qbue);
    EXPECT_DOUBLE_EQ(Num(t, *r, "n"), c.n);
    const double qr = c.qzu - c.qs;
    EXPECT_NEAR(Num(t, *r, "E0"), qr > 0 ? (c.qkue + c.qbue) / qr * 100 : 0, 1e-9);
  }
  // The event row carries the year the event began.
  const TTable& ev = dm.Table("CDSEreignisseBauwerke");
  EXPECT_EQ(Text(ev, ev.Row(0), "Jahr"), "2000");
}

TEST(Results, YearlyMeansFollowTheRunLength) {
  struct TCase {
    int runDays;
    double divisor;
  };
  const TCase cases[] = {{730, 2.0}, {200, 200.0 / 365.0}, {0, 1.0 / 365.0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.runDays);
    EXPECT_NEAR(YearDivisor(c.runDays), c.divisor, 1e-15);
    TDataModule2 dm;
    TState gauge, plant;
    gauge.AggregateSum.Q = 73;  // mm over the run
    plant.AggregateSum.Q = 365;
    std::vector<TResultGauge> gauges = {{"R1", &gauge, 1}};
    TResultElement klg;
    klg.Name = "KA";
    klg.Kind = TResultKind::TreatmentPlant;
    klg.State = &plant;
    std::vector<TResultElement> elements = {klg};
    TResultRun run;
    run.RunDays = c.runDays;
    dm.CloseRun(elements, gauges, run);
    const TTable& reg = dm.Table("CDSSumREG");
    const TRecord* r = FindRow(reg, "i.M.", "R1", "Regenschreiber");
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(Num(reg, *r, "N"), 73 / c.divisor, 1e-9);
    const TTable& klgTable = dm.Table("CDSSUMKLG");
    const TRecord* k = FindRow(klgTable, "i.M.", "KA");
    ASSERT_NE(k, nullptr);
    EXPECT_NEAR(Num(klgTable, *k, "JAM"), 365 / c.divisor, 1e-9);
    EXPECT_EQ(Num(klgTable, *k, "E0"), 0);  // no rain part: no division by zero
    // Every number written is finite, also with empty system sums.
    for (const TTable& t : dm.Tables()) {
      for (const TRecord& row : t.Rows()) {
        for (const TValue& v : row.values) {
          if (const auto* d = std::get_if<double>(&v)) {
            EXPECT_TRUE(std::isfinite(*d)) << t.Name();
          }
        }
      }
    }
  }
}

TEST(Results, DischargePointKeepsRunExtremesWithTheirEvents) {
  TDataModule2 dm;
  TState in, ku, bu, out, extremes, index;
  extremes.AggregateSum.BSB = 9.1;  // set by the run set-up
  TResultElement est;
  est.Name = "E1";
  est.TypeCode = "EST";
  est.Kind = TResultKind::DischargePoint;
  est.State = &in;
  est.OverflowKU = &ku;
  est.OverflowBU = &bu;
  est.Outflow = &out;
  est.Extremes = &extremes;
  est.ExtremeIndex = &index;
  est.HQ1pnat = 1000;
  est.HQ1ist = 400;
  est.X = 0.1;
  est.MNQ = 50;
  est.AE0 = 10;
  est.SumAEbK7 = 100;
  std::vector<TResultElement> elements = {est};
  TResultRun run;
  run.RunDays = 730;

  auto year = [&](double q, double qEvent, double o2, double o2Event) {
    extremes.BalanceSum.Q = q;
    index.BalanceSum.Q = qEvent;
    extremes.BalanceSum.BSB = o2;
    index.BalanceSum.BSB = o2Event;
    dm.CloseYear(elements, {}, run);
  };
  run.Clock = EncodeDT(2001, 1, 1);
  year(5, 2, 4, 1);
  EXPECT_EQ(extremes.BalanceSum.BSB, 9.1);
  EXPECT_EQ(extremes.BalanceSum.Q, 0);
  run.Clock = EncodeDT(2002, 1, 1);
  year(3, 7, 3, 8);
  dm.CloseRun(elements, {}, run);

  const TTable& t = dm.Table("CDSSumEST");
  ASSERT_EQ(t.TotalCount(), 3);
  const TRecord* sim = FindRow(t, "Simulation", "E1");
  ASSERT_NE(sim, nullptr);
  EXPECT_EQ(Num(t, *sim, "maxQE"), 5);
  EXPECT_EQ(Num(t, *sim, "eQ"), 2);
  EXPECT_EQ(Num(t, *sim, "minO2"), 3);
  EXPECT_EQ(Num(t, *sim, "eO2"), 8);
  EXPECT_DOUBLE_EQ(Num(t, *sim, "QE1zul"), 1000 * 1.1 - 400);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(sim->values[t.FieldIndex("maxCSB")]));
  const TRecord* y2 = FindRow(t, "2001", "E1");
  ASSERT_NE(y2, nullptr);
  EXPECT_EQ(Num(t, *y2, "maxQE"), 3);

  // Background factor (10 − 100/100) · 320000 / 365 / 86400 · 1000 / 50.
  const TTable& loads = dm.Table("CDSFrachtenGewaesser");
  ASSERT_EQ(loads.TotalCount(), 4);
  EXPECT_NEAR(Num(loads, loads.Row(3), "AFS_Vorbelastung"), 1.826484018, 1e-9);
  // Discharge points write no rows of their own to the structure tables.
  EXPECT_EQ(dm.Table("CDSFrachtenBauwerke").TotalCount(), 0);
}

}  // namespace
}  // namespace lomira
