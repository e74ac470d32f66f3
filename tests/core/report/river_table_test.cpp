// The river table of the discharge point's sheet: its rows, and their values per rain-runoff
// class after the design pass, computed by hand for a small reach with and without throttle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/discharge_point.h"
#include "report/river_table.h"

namespace lomira {
namespace {

TEST(RiverTable, RowsInPrintedOrderWithSymbolsAndUnits) {
  struct TRow {
    const char* label;
    const char* symbol;
    const char* unit;
  } const expected[] = {
      {"Regenabflußspende", "qrab", "l/(s*ha)"},
      {"Einleitungsabfluß", "QE", "l/s"},
      {"Einleitungsfrachten", "BSB5", "mg/s"},
      {"", "NH4-N", "mg/s"},
      {"", "AFS", "mg/s"},
      {"Gewässerabfluß", "Q", "l/s"},
      {"Gewässerfracht", "BSB5", "mg/s"},
      {"", "NH4-N", "mg/s"},
      {"", "AFS63", "mg/s"},
      {"Gewässerkonzentr.", "BSB5", "mg/l"},
      {"", "NH4-N", "mg/l"},
      {"", "AFS", "mg/l"},
      {"", "pH-Wert", "-"},
      {"", "Alkalinität", "mmol/l"},
      {"Fließtiefe", "hG", "m"},
      {"Durchflußquerschnitt", "AG", "m^2"},
      {"Fließgeschwindigkeit", "vG", "m/s"},
      {"mittlere Fließtiefe", "hm", "m"},
      {"Wiederbelüftungsrate", "K2", "h^-1"},
      {"kritische Fließzeit", "tkrit", "h"},
      {"kritisches Defizit", "Dkrit", "mg/l"},
      {"min. Sauerstoffgehalt", "ckrit", "mg/l"},
      {"NH3-N-Konzentration", "cNH3-N", "mg/l"},
  };
  const TEST point;
  const std::vector<TRiverClassRow> rows = RiverClassRows(point);
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].Label, expected[i].label);
    EXPECT_EQ(rows[i].Symbol, expected[i].symbol);
    EXPECT_EQ(rows[i].Unit, expected[i].unit);
  }
}

TEST(RiverTable, CellsFormattedAsTheLoadTable) {
  TEST point;
  point.Discharge.Item(9).BSB = 1234567.6;
  point.Discharge.Item(9).Q = 1234.567;
  const std::vector<TRiverClassRow> rows = RiverClassRows(point);
  // The class heading: 0.25 as "0", 0.5 as "0,5", 128 as "128".
  EXPECT_EQ(RiverCell(rows[0], 0), "0");
  EXPECT_EQ(RiverCell(rows[0], 1), "0,5");
  EXPECT_EQ(RiverCell(rows[0], 9), "128");
  EXPECT_EQ(RiverCell(rows[1], 9), "1.234,57");   // QE, l/s
  EXPECT_EQ(RiverCell(rows[2], 9), "1.234.568");  // BSB5 load, mg/s
}

// A rectangle 4 m wide and 2 m deep (BWSP = BSO), kst 30, 1.5 m fall over 1500 m (I = 0.001).
// River: AE0 10 km², MNq 20 l/(s·km²): MNQ = 200 l/s at BSB5 2, NH4-N 0.1, AFS63 10 mg/l,
// pH 7.3, alkalinity 2 mmol/l, no eutrophication (no initial deficit). No project node:
// 20 °C, saturation 14.60307 − 0.4021469·20 + 0.00768703·400 − 0.0000692575·8000
// = 9.080884 mg/l, pKa = 2729.92/293.2 + 0.09018 = 9.400958.
// Arriving: class 0 (dry weather) 100 l/s at BSB5 20, NH4-N 5, AFS63 50 mg/l; class 9
// (128 l/(s·ha)) 1800 l/s at BSB5 10, NH4-N 2, AFS63 100 mg/l; both at pH 7.3 and
// alkalinity 2, as the river, so the mixed water keeps pH 7.3 (TIC = (10^(6.3−7.3) + 1)·2
// = 2.2 mmol/l).
void SetUpReach(TEST& p, TElement& collector) {
  p.BSO = 4;
  p.BWSP = 4;
  p.HB = 2;
  p.KST = 30;
  p.SOLO = 1.5;
  p.SOLU = 0;
  p.LEN = 1500;
  p.HMNQ = 0.2;
  p.VMNQ = 0.3;
  p.AE0 = 10;
  p.SpendeMNQ = 20;
  p.SpendeHQ1 = 100;
  p.LQUELL = 1000;
  p.BSB = 2;
  p.NH4 = 0.1;
  p.AFS = 10;
  p.PH = 7.3;
  p.ALK = 2;
  struct TArrival {
    int k;
    double q, bsb, nh4, afs;
  } const arrivals[] = {{0, 100, 20, 5, 50}, {9, 1800, 10, 2, 100}};
  for (const TArrival& a : arrivals) {
    TParameter& r = collector.Parameters.Item(a.k);
    r.Q = a.q;
    r.BSB = a.q * a.bsb;
    r.NH4 = a.q * a.nh4;
    r.AFS = a.q * a.afs;
    r.ALK = a.q * 2;
    r.PHQ = a.q * 7.3;
    r.TIC = a.q * 2.2;
  }
}

// Row numbers of the table (see RowsInPrintedOrderWithSymbolsAndUnits).
enum TRow {
  kQE = 1, kEBSB, kENH4, kEAFS, kQ, kGBSB, kGNH4, kGAFS, kCBSB, kCNH4, kCAFS, kPH, kALK,
  kH, kA, kV, kHM, kK2, kTKrit, kDKrit, kCKrit, kNH3
};

struct TValueCase {
  TRow row;
  int k;
  double value;
};

void ExpectValues(const TEST& point, const std::vector<TValueCase>& cases) {
  const std::vector<TRiverClassRow> rows = RiverClassRows(point);
  for (const TValueCase& c : cases) {
    SCOPED_TRACE(rows[c.row].Label + " " + rows[c.row].Symbol + " class " + std::to_string(c.k));
    // The depth iteration stops within 1e-4 of the flow; 2e-3 covers what follows from it.
    EXPECT_NEAR(rows[c.row].Values[static_cast<std::size_t>(c.k)], c.value,
                2e-3 * std::fabs(c.value) + 1e-9);
  }
}

TEST(RiverTable, ValuesPerClassFromDischargeRiverAndReach) {
  TEST point;
  TElement collector;
  SetUpReach(point, collector);
  point.Calculate(collector);
  // Mixing: class 0 Q = 100 + 200 = 300 l/s, BSB5 2000 + 400 = 2400 mg/s (8 mg/l), NH4-N
  // 500 + 20 = 520 (1.7333), AFS63 5000 + 2000 = 7000 (23.333); class 9 Q = 2000 l/s, BSB5
  // 18000 + 400 = 18400 (9.2), NH4-N 3600 + 20 = 3620 (1.81), AFS63 180000 + 2000 = 182000 (91).
  // Depth: 30·(4h/(4 + 2h))^(2/3)·√0.001·4h·1000 = Q, solved by bisection:
  //   Q 300: h = 0.22777 m, A = 0.91109 m², v = 0.32928 m/s, hm = h;
  //   Q 2000: h = 0.77641 m, A = 3.10564 m², v = 0.64399 m/s.
  // K2 = (3 + 40/30)·v^0.7·h′^(−1.7) + 0.5/hm per day:
  //   class 0, hm < 0.5: h′ = (10 − 13.5·0.22777)^(−0.588) = 0.32050, K2 = 15.9737/d = 0.66557/h;
  //   class 9: h′ = hm, K2 = 5.54047/d = 0.23085/h.
  // Without initial deficit tkrit = ln(K2/0.72)/(K2 − 0.72): 0.20319 d = 4.8766 h and
  // 0.42332 d = 10.1596 h; Dkrit = 0.72·L0/(K2 − 0.72)·(e^(−0.72·t) − e^(−K2·t)) at tkrit:
  // 0.31152 and 0.88147 mg/l. The reach's flow time 1500/v/86400 = 0.052725 d and 0.026959 d
  // ends before tkrit: the lowest oxygen is at its end, 9.080884 − D(TF) = 9.080884 − 0.20089
  // = 8.88000 and 9.080884 − 0.16424 = 8.91665 mg/l.
  // NH3-N = NH4-N/(10^(9.400958 − 7.3) + 1) = NH4-N/127.1704: 0.013630 and 0.014233 mg/l.
  ExpectValues(point, {
                          {kQE, 0, 100},        {kQE, 9, 1800},
                          {kEBSB, 0, 2000},     {kEBSB, 9, 18000},
                          {kENH4, 0, 500},      {kEAFS, 9, 180000},
                          {kQ, 0, 300},         {kQ, 9, 2000},
                          {kGBSB, 0, 2400},     {kGNH4, 9, 3620},
                          {kGAFS, 0, 7000},     {kGAFS, 9, 182000},
                          {kCBSB, 0, 8},        {kCBSB, 9, 9.2},
                          {kCNH4, 0, 1.733333}, {kCAFS, 9, 91},
                          {kPH, 0, 7.3},        {kPH, 9, 7.3},
                          {kALK, 9, 2},
                          {kH, 0, 0.22777},     {kH, 9, 0.77641},
                          {kA, 0, 0.91109},     {kA, 9, 3.10564},
                          {kV, 0, 0.32928},     {kV, 9, 0.64399},
                          {kHM, 0, 0.22777},    {kHM, 9, 0.77641},
                          {kK2, 0, 0.66557},    {kK2, 9, 0.23085},
                          {kTKrit, 0, 4.8766},  {kTKrit, 9, 10.1596},
                          {kDKrit, 0, 0.31152}, {kDKrit, 9, 0.88147},
                          {kCKrit, 0, 8.88000}, {kCKrit, 9, 8.91665},
                          {kNH3, 0, 0.013630},  {kNH3, 9, 0.014233},
                      });
}

TEST(RiverTable, ThrottleLimitsTheDischargeAndTheRiverBelow) {
  TEST point;
  TElement collector;
  SetUpReach(point, collector);
  point.Abflussdrosselung = true;
  point.QM = 1000;
  point.Calculate(collector);
  // Class 9: 1800 l/s throttled to QD − MNQ = 800 l/s, its loads with it (BSB5 8000, NH4-N
  // 1600 mg/s); the river 800 + 200 = 1000 l/s with BSB5 8000 + 400 = 8400 mg/s (8.4 mg/l).
  // Depth at 1000 l/s: h = 0.49044 m, v = 0.50974 m/s; below 0.5 m:
  // h′ = (10 − 13.5·0.49044)^(−0.588) = 0.48873, K2 = 10.15101/d = 0.42296/h.
  // Class 0 (100 l/s) stays below the throttle.
  ExpectValues(point, {
                          {kQE, 0, 100},    {kQE, 9, 800},
                          {kEBSB, 9, 8000}, {kENH4, 9, 1600},
                          {kQ, 9, 1000},    {kGBSB, 9, 8400},
                          {kCBSB, 9, 8.4},  {kH, 9, 0.49044},
                          {kV, 9, 0.50974}, {kK2, 9, 0.42296},
                      });
}

}  // namespace
}  // namespace lomira
