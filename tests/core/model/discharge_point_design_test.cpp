// The discharge point's receiving-water proof: design flows, mixed load cases with their river
// stretch, ammonia, AFS63 balance, recolonisation points and the findings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "model/discharge_point.h"
#include "model/water_chemistry.h"

namespace lomira {
namespace {

// The reach of every case: a rectangle 2 m wide and 1 m deep (BWSP = BSO), kst 25, 0.8 m fall
// over 500 m (I = 0.0016). Bank-full: A = 2 m², R = 2/4 = 0.5 m,
// v = 25·0.5^(2/3)·0.04 = 0.6299605 m/s, QVoll = 1259.92 l/s, mean depth A/B = 1 m.
// River: AE0 = 10 km², MNq = 5, Hq1 = 100 l/(s·km²): MNQ = 50 l/s, HQ1pnat = 1000 l/s.
// Background at MNQ: BSB5 5, NH4-N 0.3 mg/l, pH 8, alkalinity 2 mmol/l, no eutrophication.
// No project node: saturation O2Saturation(20, 0) = 9.080884 mg/l, pKa = PKaNH4(20).
void SetUpPoint(TEST& p) {
  p.BSO = 2;
  p.BWSP = 2;
  p.HB = 1;
  p.KST = 25;
  p.SOLO = 0.8;
  p.SOLU = 0;
  p.LEN = 500;
  p.HMNQ = 0.1;
  p.VMNQ = 0.3;
  p.AE0 = 10;
  p.SpendeMNQ = 5;
  p.SpendeHQ1 = 100;
  p.X = 0.1;
  p.LQUELL = 1000;
  p.STRUKTUR.assign(1, '3');
  p.GUETE = "II";
  p.BSB = 5;
  p.NH4 = 0.3;
  p.PH = 8;
  p.ALK = 2;
}

// What arrives from upstream: 200 l/s of overflows, 50 ha sealed area reaching the river,
// AFS63 of the rain runoff 1000 kg/a; load case 5 carries 1450 l/s at BSB5 10, NH4-N 4,
// pH 8, alkalinity 2 and an oxygen deficit of 0.6 mg/l.
void SetUpCollector(TElement& c) {
  c.Sum.UQR = 200;
  c.Sum.SumAEb = 50;
  c.Sum.SumAEbK7 = 50;
  c.Sum.AFS63r = 1000;
  TParameter& p = c.Parameters.Item(5);
  const double q = 1450;
  p.Q = q;
  p.BSB = q * 10;
  p.NH4 = q * 4;
  p.ALK = q * 2;
  p.PHQ = q * 8;
  p.TIC = q * TICFromPH(8, 2);
  p.DO2 = q * 0.6;
}

bool HasMessage(const TEST& p, const std::string& text) {
  return std::find(p.Messages.begin(), p.Messages.end(), text) != p.Messages.end();
}

TEST(DischargePointDesign, FloodFlowsFromYieldsAndSealedArea) {
  struct Case {
    const char* what;
    double ae0, hq1, x, sealed;  // km², l/(s·km²), -, Sum AEb K7 in ha
    double hq1pnat, hq1ist, qe1zul;
  } cases[] = {
      // HQ1ist = 1000 − 100·50/100 = 950; QE1_zul = 0.1·1000 + 100·50/100 = 150
      {"sealed area leaves the natural flood", 10, 100, 0.1, 50, 1000, 950, 150},
      // QE1_zul = 0.2·1000 + 0
      {"no sealed area", 10, 100, 0.2, 0, 1000, 1000, 200},
      // 200 − 100·500/100 < 0: HQ1ist 0; QE1_zul = 0.1·200 + 500 = 520
      {"sealed area beyond the catchment", 2, 100, 0.1, 500, 200, 0, 520},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TEST point;
    SetUpPoint(point);
    point.AE0 = c.ae0;
    point.SpendeHQ1 = c.hq1;
    point.X = c.x;
    TElement collector;
    collector.Sum.SumAEbK7 = c.sealed;
    point.Calculate(collector);
    EXPECT_NEAR(point.HQ1(), c.hq1pnat, 1e-9);
    EXPECT_NEAR(point.HQ1ist(), c.hq1ist, 1e-9);
    EXPECT_NEAR(point.QE1zul(), c.qe1zul, 1e-9);
  }
}

TEST(DischargePointDesign, MixedOxygenCaseFollowsTheStretch) {
  TEST point;
  SetUpPoint(point);
  TElement collector;
  SetUpCollector(collector);
  point.Calculate(collector);

  // Mixed case 5: Q = 1450 + 50 = 1500 l/s (above QVoll: the bank-full section),
  // L0 = (1450·10 + 50·5)/1500 = 9.833333 mg/l, D0 = 1450·0.6/1500 = 0.58 mg/l.
  // TF = 500/0.6299605/86400 = 0.009186349 d;
  // K2 = (3 + 40/25)·0.6299605^0.7·1^(−1.7) + 0.5/1 = 3.828719 1/d;
  // z = K2/0.72·(1 − (K2 − 0.72)·0.58/(0.72·L0)) = 3.963 ≥ 1: TKrit = ln z/(K2 − 0.72)
  // = 0.442982 d, later than TF, so the largest deficit is the one at the end,
  // DTF = 0.72·L0/(K2 − 0.72)·(e^(−0.72·TF) − e^(−K2·TF)) + 0.58·e^(−K2·TF) = 0.6236516,
  // O2min = 9.080884 − 0.6236516 = 8.457232 mg/l.
  const TParameter& mixed = point.Mixed.Item(5);
  const TAbflussParameter& s = point.StretchResults[5];
  EXPECT_NEAR(mixed.Q, 1500, 1e-9);
  EXPECT_NEAR(s.V, 0.6299605249474366, 1e-9);
  EXPECT_NEAR(s.TF, 0.009186348680371525, 1e-12);
  EXPECT_NEAR(s.K2, 3.8287192461128696, 1e-9);
  EXPECT_NEAR(s.TKrit, 0.44298224411753323, 1e-9);
  EXPECT_NEAR(s.DTF, 0.6236515881012117, 1e-9);
  EXPECT_NEAR(s.O2Min, 8.45723241189879, 1e-9);
  // The mixed deficit load: (9.080884 − 8.457232)·1500 = 935.4774.
  EXPECT_NEAR(mixed.DO2, 935.4773821518165, 1e-6);
  // Passed on: (1500 − 50)·L0·e^(−0.72·TF) = 14164.34 BSB5 and (1500 − 50)·DTF = 904.2948.
  const TParameter& passed = point.Parameters.Item(5);
  EXPECT_NEAR(passed.Q, 1450, 1e-9);
  EXPECT_NEAR(passed.BSB, 14164.337472801926, 1e-6);
  EXPECT_NEAR(passed.DO2, 904.2948027467569, 1e-6);
  // The inflow cases stay as they arrived.
  EXPECT_NEAR(point.Inflow.Item(5).BSB, 14500, 1e-9);
  EXPECT_LE(point.MinO2, 8.45723241189879 + 1e-9);
}

TEST(DischargePointDesign, AmmoniaOfTheMixedCase) {
  TEST point;
  SetUpPoint(point);
  TElement collector;
  SetUpCollector(collector);
  point.Calculate(collector);

  // Both waters have pH 8 at alkalinity 2, so the mixture keeps pH 8.
  // cNH4 = (1450·4 + 50·0.3)/1500 = 3.876667 mg/l; pKa(20 °C) = 2729.92/293.2 + 0.09018
  // = 9.400958; NH3-N = 3.876667/(10^(9.400958 − 8) + 1) = 0.1481096 mg/l > 0.1.
  EXPECT_NEAR(point.Mixed.Item(5).PH(), 8.0, 1e-9);
  EXPECT_NEAR(point.StretchResults[5].NH3, 0.14810958663330936, 1e-9);
  EXPECT_NEAR(point.MaxNH3, 0.14810958663330936, 1e-9);
  EXPECT_TRUE(HasMessage(point, "NH3-N > 0.1 mg/l"));
}

TEST(DischargePointDesign, ThrottleLimitsPassedOnAndMixedCases) {
  TEST point;
  SetUpPoint(point);
  point.Abflussdrosselung = true;
  point.QM = 500;
  TElement collector;
  SetUpCollector(collector);
  point.Calculate(collector);
  // Passed on: 1450 scaled to min(1450, 500 − 50) = 450, every load with it;
  // mixed: 450 + 50 = 500 = QD.
  const TParameter& passed = point.Parameters.Item(5);
  EXPECT_NEAR(passed.Q, 450, 1e-9);
  EXPECT_NEAR(passed.NH4, 450 * 4, 1e-9);
  EXPECT_NEAR(point.Mixed.Item(5).Q, 500, 1e-9);
  // What enters the river is that throttled case before the reach: BSB5 450·10 = 4500 mg/s
  // and deficit 450·0.6 = 270, where the passed-on case carries the decayed BSB5 of the
  // mixed water, at most 450·(4500 + 50·5)/500 = 4275 mg/s.
  const TParameter& discharged = point.Discharge.Item(5);
  EXPECT_NEAR(discharged.Q, 450, 1e-9);
  EXPECT_NEAR(discharged.BSB, 4500, 1e-9);
  EXPECT_NEAR(discharged.NH4, 450 * 4, 1e-9);
  EXPECT_NEAR(discharged.DO2, 270, 1e-9);
  EXPECT_LT(passed.BSB, 4275);
  // Q_Bem 200 below QD: the unthrottled sums with the reach's flow time.
  EXPECT_DOUBLE_EQ(point.Sum.UQR, 200);
  EXPECT_GT(point.Sum.SumTF, 0);

  // Throttled sums, QD 550 below Q_Bem = 600 l/s of overflows:
  // UQR = max(0, min(550 − 950, 600)) = 0 and no flow time; with a smaller natural flood
  // (Hq1 10: HQ1ist = 100 − 10·50/100 = 95) UQR = min(550 − 95, 600) = 455.
  struct Case {
    double hq1, uqr;
  } cases[] = {{100, 0}, {10, 455}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hq1);
    point.QM = 550;
    point.SpendeHQ1 = c.hq1;
    collector.Sum.UQR = 600;
    point.Calculate(collector);
    EXPECT_NEAR(point.Sum.UQR, c.uqr, 1e-9);
    EXPECT_DOUBLE_EQ(point.Sum.SumTF, 0);
    EXPECT_DOUBLE_EQ(point.Sum.QR, 0);
  }
}

TEST(DischargePointDesign, AFS63Balance) {
  struct Case {
    const char* what;
    bool spawning;
    double zul, vorh, ezul;
  } cases[] = {
      // a = 9600: 9600·10; 4800·10 + 1000; (9600 − 4800)·10 + 4800·50/100
      {"ordinary water", false, 96000, 49000, 50400},
      // a = 6400: 6400·10; 48000 + 1000; 1600·10 + 2400
      {"spawning water", true, 64000, 49000, 18400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TEST point;
    SetUpPoint(point);
    point.Salmoniden = c.spawning;
    TElement collector;
    SetUpCollector(collector);
    point.Calculate(collector);
    EXPECT_NEAR(point.AFS63zul, c.zul, 1e-9);
    EXPECT_NEAR(point.AFS63vorh, c.vorh, 1e-9);
    EXPECT_NEAR(point.AFS63Ezul, c.ezul, 1e-9);
    EXPECT_NEAR(point.Sum.AFS63r, 1000, 1e-9);
  }
}

TEST(DischargePointDesign, RecolonisationPoints) {
  struct Case {
    const char* what;
    const char *upper, *lower, *both, *up;
    bool tribUpper, tribLower;
    double points, factor;
  } cases[] = {
      {"classes 2 and 3: trunc(3.0)", "2", "3", "0", "0", false, false, 3, 2},
      {"strong barriers add 2", "2", "3", "3", "0", false, false, 5, 1},
      {"medium upstream barrier adds 1", "2", "3", "0", "2", false, false, 4, 1},
      {"unknown class counts 7", "?", "3", "0", "0", false, false, 7, 0.5},
      {"tributaries lower, not below 0", "1", "1", "0", "0", true, true, 0, 2},
      {"classes 3 and 4: trunc(4.0)", "3", "4", "0", "0", true, false, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TEST point;
    point.WBP1StrukturO = c.upper;
    point.WBP1StrukturU = c.lower;
    point.WBP1AufUndAb = c.both;
    point.WBP1Aufwander = c.up;
    point.WBP1ZuflussO = c.tribUpper;
    point.WBP1ZuflussU = c.tribLower;
    double points = -1, factor = -1;
    point.RecolonisationPoints(points, factor);
    EXPECT_DOUBLE_EQ(points, c.points);
    EXPECT_DOUBLE_EQ(factor, c.factor);
  }
}

TEST(DischargePointDesign, Findings) {
  struct Case {
    const char* what;
    std::function<void(TEST&)> change;
    const char* message;
    bool listed;
  } cases[] = {
      {"near the source", [](TEST& p) { p.LQUELL = 100; }, "Einleitungsverbot", true},
      {"spring run", [](TEST& p) { p.QUELLLAUF = true; }, "Einleitungsverbot", true},
      {"pristine lowland water",
       [](TEST& p) {
         p.STRUKTUR.assign(1, '1');
         p.GUETE = "I-II";
         p.LAGE = 0;
       },
       "Einleitungsverbot", true},
      {"pristine upland water",
       [](TEST& p) {
         p.STRUKTUR.assign(1, '1');
         p.GUETE = "I-II";
         p.LAGE = 1;
       },
       "Einleitungsverbot", false},
      {"ordinary water", [](TEST&) {}, "Einleitungsverbot", false},
      {"throttle below MNQ",
       [](TEST& p) {
         p.Abflussdrosselung = true;
         p.QM = 40;
       },
       "QD < MNQ", true},
      // (1000 + 200 − 50)/1000 = 1.15 > 1.1
      {"flood above the allowed exceedance", [](TEST&) {}, "Q Gew > (1 + x) * HQ1 pnat", true},
      {"flood within a larger exceedance", [](TEST& p) { p.X = 0.2; },
       "Q Gew > (1 + x) * HQ1 pnat", false},
      // 200 + 950 < 1259.92; with Hq1 150: HQ1pnat 1500 > QVoll
      {"bed holds the flood", [](TEST&) {}, "Q_voll < Q", false},
      {"bed too small for the flood", [](TEST& p) { p.SpendeHQ1 = 150; }, "Qvoll < HQ1pnat",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TEST point;
    SetUpPoint(point);
    c.change(point);
    TElement collector;
    SetUpCollector(collector);
    point.Calculate(collector);
    EXPECT_EQ(HasMessage(point, c.message), c.listed);
  }
}

TEST(DischargePointDesign, SectionWithoutDepthIsNotConfigured) {
  TEST point;
  SetUpPoint(point);
  point.LQUELL = 100;  // would give a ban
  point.BSO = 0;       // no section: no depth at mean low flow
  TElement collector;
  SetUpCollector(collector);
  point.Calculate(collector);
  EXPECT_EQ(point.Messages, std::vector<std::string>{"nicht konfiguriert"});
}

}  // namespace
}  // namespace lomira
