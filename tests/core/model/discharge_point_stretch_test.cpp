// The discharge point's river stretch: reaeration, the oxygen sag, the reach cascades and the
// values of the pre-run check.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/discharge_point.h"

namespace lomira {
namespace {

constexpr double k1 = kBSBDecayRate;

TEST(DischargePointStretch, ReaerationRateFollowsDepthVelocityAndTemperature) {
  struct Case {
    const char* what;
    double v, hm, kst, t, expected;
  } cases[] = {
      // 1.02^0·(3 + 40/40)·1^0.7·1^(−1.7) + 0.5/1
      {"deep water takes its mean depth", 1.0, 1.0, 40.0, 20.0, 4.5},
      // h′ = (10 − 5.4)^(−0.588): 4·4.6^(0.588·1.7) + 0.5/0.4
      {"shallow water uses the depth term", 1.0, 0.4, 40.0, 20.0, 19.638771652972880},
      // 1.02^10·4 + 0.5
      {"warmer water aerates faster", 1.0, 1.0, 40.0, 30.0, 5.375977679979029},
      {"still and empty reach", 0.0, 0.0, 40.0, 20.0, 0.0},
      // Strickler value 0: the term 40/KST counts 0
      {"no Strickler value", 1.0, 1.0, 0.0, 20.0, 3.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(ReaerationRate(c.v, c.hm, c.kst, c.t), c.expected, 1e-9);
  }
}

TEST(DischargePointStretch, OxygenSagAtHandWorkedPoints) {
  struct Case {
    const char* what;
    double k2, d0, l0;
    double tKrit;              // d
    double t, deficitAtT;      // a further point of the curve
    double deficitAtTKrit;
  } cases[] = {
      // z = 2: TKrit = ln 2/0.72; there e^(−k1·t) = 1/2 and e^(−k2·t) = 1/4, D = 10·(1/2 − 1/4)
      {"reaeration twice the decay", 1.44, 0.0, 10.0, std::log(2.0) / 0.72, 1.0, 2.498244972778499,
       2.5},
      // k2 = k1: D(t) = (k1·L0·t + D0)·e^(−k1·t), TKrit = (1 − D0/L0)/k1 = 1.25 d
      {"equal rates use the limit form", k1, 1.0, 10.0, 1.25, 2.0, 15.4 * std::exp(-1.44),
       10.0 * std::exp(-0.9)},
      // k2 < k1: z = 1/2, TKrit = ln(1/2)/(−0.36); e^(−k1·t) = 1/4, e^(−k2·t) = 1/2,
      // D = 7.2/(−0.36)·(1/4 − 1/2) = 5
      {"slow reaeration still has its sag", 0.36, 0.0, 10.0, std::log(2.0) / 0.36, 0.0, 0.0, 5.0},
      // No oxygen demand: the deficit only decays from D0.
      {"no oxygen demand", 1.44, 2.0, 0.0, 0.0, 1.0, 2.0 * std::exp(-1.44), 2.0},
      // z = 2·(1 − 0.72·20/(0.72·10)) < 0: the deficit falls from the start
      {"initial deficit above the sag", 1.44, 20.0, 10.0, 0.0, 0.0, 20.0, 20.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double tKrit = SagCriticalTime(k1, c.k2, c.d0, c.l0);
    EXPECT_NEAR(tKrit, c.tKrit, 1e-12);
    EXPECT_NEAR(SagDeficit(tKrit, k1, c.k2, c.d0, c.l0), c.deficitAtTKrit, 1e-12);
    EXPECT_NEAR(SagDeficit(c.t, k1, c.k2, c.d0, c.l0), c.deficitAtT, 1e-12);
  }
}

TEST(DischargePointStretch, NearlyEqualRatesJoinTheLimitSmoothly) {
  // The classic form divides a difference of nearly equal exponentials by k2 − k1; around
  // k2 = k1 the curve must stay continuous instead of losing its digits.
  const double limit = SagDeficit(2.0, k1, k1, 1.0, 10.0);
  const double limitT = SagCriticalTime(k1, k1, 1.0, 10.0);
  for (double offset : {1e-13, -1e-13, 1e-9, -1e-9, 1e-6}) {
    SCOPED_TRACE(offset);
    EXPECT_NEAR(SagDeficit(2.0, k1, k1 + offset, 1.0, 10.0), limit, 1e-5);
    EXPECT_NEAR(SagCriticalTime(k1, k1 + offset, 1.0, 10.0), limitT, 1e-5);
  }
}

// A reach of 2 m bed width, 1 m bank height, 4 m surface width, Strickler 30, slope 1 ‰.
void SetReach(TEST& est) {
  est.BSO = 2;
  est.HB = 1;
  est.BWSP = 4;
  est.KST = 30;
  est.SOLO = 101;
  est.SOLU = 100;
  est.LEN = 1000;
}

TEST(DischargePointStretch, StretchCombinesFlowTimeReaerationAndSag) {
  TEST est;
  est.KST = 40;
  struct Case {
    const char* what;
    double len;  // m
    double tf;   // d
    double dMax, bsbEnd;
  } cases[] = {
      // K2 = 4.5, TKrit = ln(6.25)/3.78 = 0.4848 d inside the reach: DMax = DKrit
      {"sag maximum inside the reach", 86400.0, 1.0, 1.128557753614352, 10.0 * std::exp(-0.72)},
      // TF = 0.1 d < TKrit: the deficit still rises at the end, DMax = D(TF)
      {"reach shorter than the sag", 8640.0, 0.1, 0.5579099889322521, 10.0 * std::exp(-0.072)},
      // LEN/V with V = 0 is safe: TF = 0, the deficit of the mixed water is the largest
      {"no flow time", 0.0, 0.0, 0.0, 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    est.LEN = c.len;
    TAbflussParameter r;
    r.V = 1.0;
    r.HM = 1.0;
    const double o2 = est.Stretch(r, false, 9.0, 20.0, 0.0, 10.0, 100.0);
    EXPECT_NEAR(r.K2, 4.5, 1e-12);
    EXPECT_NEAR(r.TF, c.tf, 1e-12);
    EXPECT_NEAR(r.DMax, c.dMax, 1e-12);
    EXPECT_NEAR(r.BSBEnd, c.bsbEnd, 1e-12);
    EXPECT_NEAR(o2, 9.0 - c.dMax, 1e-12);
    EXPECT_EQ(r.O2Min, o2);
  }
  // A deficit above the saturation leaves no oxygen, not a negative content.
  TAbflussParameter r;
  r.V = 1.0;
  r.HM = 1.0;
  EXPECT_EQ(est.Stretch(r, false, 9.0, 20.0, 12.0, 0.0, 100.0), 0.0);
}

TEST(DischargePointStretch, StretchWithDepthTakesTheCrossSection) {
  TEST est;
  SetReach(est);
  est.UpdateProfil();
  TAbflussParameter r;
  est.Stretch(r, true, 9.0, 20.0, 0.0, 5.0, est.Profil.QVoll + 1.0);
  // Above the bank-full flow the bank-full section: h = HB, A = 3 m², HM = A/(2·m·HB + B) = 0.75
  EXPECT_DOUBLE_EQ(r.H, 1.0);
  EXPECT_DOUBLE_EQ(r.A, 3.0);
  EXPECT_DOUBLE_EQ(r.HM, 0.75);
  EXPECT_NEAR(r.V, 2072.301264110927 / 3000.0, 1e-12);
  EXPECT_NEAR(r.TF, 1000.0 / r.V / 86400.0, 1e-15);
}

TEST(DischargePointStretch, PreRunCheckValues) {
  struct Case {
    const char* what;
    double solo, solu, len, hq1Spende;
    bool slope, belowHQ1;
  } cases[] = {
      {"falling bed, flood fits", 101, 100, 1000, 1000, true, false},
      {"flood above the bank-full flow", 101, 100, 1000, 3000, true, true},
      {"level bed", 100, 100, 1000, 1000, false, false},
      {"adverse slope", 100, 101, 1000, 1000, false, false},
      {"no length", 101, 100, 0, 1000, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TEST est;
    SetReach(est);
    est.SOLO = c.solo;
    est.SOLU = c.solu;
    est.LEN = c.len;
    est.AE0 = 1;
    est.SpendeHQ1 = c.hq1Spende;
    EXPECT_EQ(est.HasBedSlope(), c.slope);
    // Without a falling bed the section is computed with the slope 1e−7 and carries little.
    if (c.slope) {
      EXPECT_NEAR(est.FullFlowCapacity(), 2072.301264110927, 1e-9);
      EXPECT_EQ(est.FullFlowBelowHQ1(), c.belowHQ1);
    }
  }
}

TEST(DischargePointReach, TooManyStoragesAreLimitedToTenWithOneWarningPerCase) {
  struct Case {
    const char* what;
    double solo, hb, bso, bwsp;
  } cases[] = {
      // slope 0.5 and 0.2 m depth: a characteristic length of decimetres, N in the dozens
      {"steep shallow reach", 5000.0, 0.2, 0.5, 0.9},
      // slope 1e7 and a millimetre of depth: L near 1e−10 m, N far beyond any integer
      {"absurd section", 1e11, 0.001, 0.001, 0.002},
  };
  const std::string tail =
      "\n\rN wurde vom Programm auf 10 gesetzt.\n\rBitte überprüfen Sie die hydraulischen und "
      "die hydrologischen Parameter.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TEST est;
    est.KST = 30;
    est.SOLO = c.solo;
    est.SOLU = 0;
    est.LEN = 10000;
    est.HB = c.hb;
    est.BSO = c.bso;
    est.BWSP = c.bwsp;
    est.AE0 = 0.01;
    est.SpendeMNQ = 10;
    est.PrepareRun(5.0);
    ASSERT_EQ(est.RunWarnings.size(), 2u);
    const std::string& mnq = est.RunWarnings[0];
    EXPECT_EQ(mnq.rfind(" (Lastfall MNQ)\n\rUnzulässige Anzahl von Speicherstufen N = ", 0), 0u);
    EXPECT_EQ(est.RunWarnings[1].rfind(" (Lastfall HQ1)\n\r", 0), 0u);
    ASSERT_GE(mnq.size(), tail.size());
    EXPECT_EQ(mnq.substr(mnq.size() - tail.size()), tail);
    EXPECT_EQ(est.CascadeMNQ.n, 10);
    EXPECT_EQ(est.CascadeHQ1.n, 10);
    EXPECT_TRUE(std::isfinite(est.CascadeMNQ.K));
  }
}

TEST(DischargePointReach, SectionWithoutDepthRangeRoutesWithoutRetention) {
  // MNQ above the bank-full flow: the depth range from MNQ to the top is empty, L = N = K = 0,
  // and the reach holds nothing back instead of dividing by a zero length.
  TEST est;
  SetReach(est);
  est.AE0 = 1;
  est.SpendeMNQ = 5000;
  est.PrepareRun(5.0);
  EXPECT_TRUE(est.RunWarnings.empty());
  EXPECT_EQ(est.CascadeMNQ.n, 1);
  EXPECT_EQ(est.CascadeMNQ.K, 0.0);
  EXPECT_DOUBLE_EQ(est.CascadeMNQ.Route(1.0, 7.0), 7.0);
  EXPECT_DOUBLE_EQ(est.CascadeMNQ.Route(1.0, 0.0), 0.0);
}

TEST(DischargePointReach, OrdinaryReachGetsOneStorageWithTheWaveTravelTime) {
  TEST est;
  SetReach(est);
  est.AE0 = 1;
  est.SpendeMNQ = 100;  // MNQ 100 l/s
  est.PrepareRun(5.0);
  EXPECT_TRUE(est.RunWarnings.empty());
  const TReachCascadeParameters p = ReachCascade(est.Profil, est.Profil.QVoll, 100.0);
  // The characteristic length of a 1 ‰ reach of about a metre of depth is hundreds of metres.
  EXPECT_GT(p.L, 100.0);
  EXPECT_LT(p.L, 1000.0);
  EXPECT_EQ(p.N, 1.0);
  EXPECT_EQ(est.CascadeMNQ.n, 1);
  EXPECT_GT(est.CascadeMNQ.K, 0.0);
}

}  // namespace
}  // namespace lomira
