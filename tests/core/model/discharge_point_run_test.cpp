// The discharge point in the run: mixing with the river, the throttled flood basin, the
// reach, river events and the hand-over of the background between discharge points.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "model/design_rain.h"
#include "model/k7model.h"
#include "model/nodes.h"
#include "model/water_chemistry.h"
#include "model/discharge_point.h"

namespace lomira {
namespace {

// A reach of 2 m bed width, 1 m bank height, slope 1 ‰, with 100 l/s mean low flow of
// BSB5 2, NH4-N 0.1, AFS63 10 mg/l, pH 7.5 and alkalinity 2 mmol/l.
void SetRiver(TEST& est) {
  est.BSO = 2;
  est.HB = 1;
  est.BWSP = 4;
  est.KST = 30;
  est.SOLO = 101;
  est.SOLU = 100;
  est.LEN = 1000;
  est.AE0 = 1;
  est.SpendeMNQ = 100;
  est.SpendeHQ1 = 0;
  est.BSB = 2;
  est.NH4 = 0.1;
  est.AFS = 10;
  est.PH = 7.5;
  est.ALK = 2;
}

TStepContext FiveMinuteRun() {
  TStepContext run;
  run.SetStep(5.0, 300);  // 0.3 m³ per l/s and step: the background brings 30 m³
  run.WaterTemperature = 20;
  run.OxygenSaturation = 9.0;
  run.AmmoniumPKa = PKaNH4(20);
  run.BalanceStart = 40000.0;
  run.Clock = run.BalanceStart;
  return run;
}

// Sewage of volume q (m³) with BSB5 20, NH4-N 5, AFS63 100 mg/l, alkalinity 1 mmol/l; rain
// runoff rain (m³) of it; all of it discharge-borne.
TFrachten Inflow(double q, double rain = 0) {
  TFrachten f;
  f.Q = q;
  f.BSB = 20 * q;
  f.NH4 = 5 * q;
  f.AFS = 100 * q;
  f.ALK = 1 * q;
  f.TIC = TICFromPH(7.0, 1.0) * q;
  f.PHQ = 7.0 * q;
  f.RainRunoff = rain;
  f.Aux8 = q;
  return f;
}

// One step as the run does it: the inflow arrives, the element steps, the record is cleared.
void StepWith(TEST& est, TStepContext& run, const TFrachten& in) {
  est.State.Current = in;
  est.Step(run);
  est.State.Current.Clear();
  run.Clock += 5.0 / 1440.0;
}

void Start(TEST& est, TStepContext& run) {
  est.ResetRunState();
  est.PrepareRun(run);
}

TEST(DischargePointRun, RiverWaterIsTheFlowWeightedMixOfDischargeAndBackground) {
  struct Case {
    const char* what;
    double q;                          // inflow, m³
    double mixQ, bsb, nh4, afs, alk;  // river water at the discharge point
  } cases[] = {
      // (30·2 + 10·20)/40, (30·0.1 + 10·5)/40, (30·10 + 10·100)/40, (30·2 + 10·1)/40
      {"sewage into the river", 10.0, 40.0, 6.5, 1.325, 32.5, 1.75},
      {"dry river", 0.0, 30.0, 2.0, 0.1, 10.0, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TEST est;
    SetRiver(est);
    TStepContext run = FiveMinuteRun();
    Start(est, run);
    StepWith(est, run, Inflow(c.q));
    EXPECT_NEAR(est.RiverMix.Q, c.mixQ, 1e-12);
    EXPECT_NEAR(est.RiverMix.ConcBSB(), c.bsb, 1e-12);
    EXPECT_NEAR(est.RiverMix.ConcNH4(), c.nh4, 1e-12);
    EXPECT_NEAR(est.RiverMix.ConcAFS(), c.afs, 1e-12);
    EXPECT_NEAR(est.RiverMix.ConcALK(), c.alk, 1e-12);
    // Unthrottled: nothing stays in the basin.
    EXPECT_NEAR(est.Storage.Current.Q, 0.0, 1e-12);
    // The smallest oxygen of the step, below the saturation of the step.
    EXPECT_GT(est.O2Load, 0.0);
    EXPECT_LE(est.O2Load / est.RiverMix.Q, 9.0);
  }
}

TEST(DischargePointRun, ReusedStretchesGiveTheBitsOfAFreshComputation) {
  // The stretches of a step are reused while their inputs repeat bit for bit; a second
  // discharge point works every stretch out anew. Both see the same water: dry steps, a
  // shower, dry steps again, the same flow with twice the loads (a stretch must not be
  // reused for the flow alone), and a lower oxygen saturation.
  TEST reused;
  TEST fresh;
  TStepContext runReused = FiveMinuteRun();
  TStepContext runFresh = FiveMinuteRun();
  for (TEST* est : {&reused, &fresh}) SetRiver(*est);
  fresh.ReuseStretches = false;
  Start(reused, runReused);
  Start(fresh, runFresh);
  auto bits = [](double x) { return std::bit_cast<uint64_t>(x); };
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE(step);
    const bool shower = step >= 40 && step < 50;
    TFrachten in = shower ? Inflow(60.0, 50.0) : Inflow(2.0);
    if (step >= 180) {
      in.BSB *= 2;
      in.NH4 *= 2;
      in.DO2 = 0.5 * in.Q;
    }
    if (step == 240) runReused.OxygenSaturation = runFresh.OxygenSaturation = 8.0;
    StepWith(reused, runReused, in);
    StepWith(fresh, runFresh, in);
    ASSERT_EQ(bits(reused.O2Load), bits(fresh.O2Load));
    ASSERT_EQ(bits(reused.NH3Load), bits(fresh.NH3Load));
    ASSERT_EQ(bits(reused.StretchNow.DMax), bits(fresh.StretchNow.DMax));
    ASSERT_EQ(bits(reused.StretchNow.H), bits(fresh.StretchNow.H));
    ASSERT_EQ(bits(reused.RiverOut.Q), bits(fresh.RiverOut.Q));
    ASSERT_EQ(bits(reused.RiverOut.BSB), bits(fresh.RiverOut.BSB));
    ASSERT_EQ(bits(reused.RiverOut.DO2), bits(fresh.RiverOut.DO2));
    ASSERT_EQ(bits(reused.Profil.HLast), bits(fresh.Profil.HLast));
  }
}

TEST(DischargePointRun, ThrottledBasinRetainsAndOverflowsAndKeepsTheBalance) {
  TEST est;
  SetRiver(est);
  est.Abflussdrosselung = true;
  est.QM = 150;  // 45 m³ per step
  est.V = 50;
  TStepContext run = FiveMinuteRun();
  Start(est, run);

  // Inflow 40 m³ for three steps, then dry; the background adds 30 m³ every step.
  struct Expected {
    double in, outflow, overflow, stored;
  } steps[] = {
      {40, 45, 0, 25},   // 70 arrive, 45 pass the throttle
      {40, 45, 0, 50},   // the basin is full
      {40, 45, 25, 50},  // 120: 45 throttled, 25 above the volume overflow
      {0, 45, 0, 35},  {0, 45, 0, 20}, {0, 45, 0, 5},
      {0, 35, 0, 0},  // the basin runs empty
      {0, 30, 0, 0},  // the background alone
  };
  double inQ = 0, inBSB = 0, bgQ = 0, bgBSB = 0, mixQ = 0, mixBSB = 0, passed = 0;
  const TFrachten& bg = est.BackgroundStep();
  for (const Expected& e : steps) {
    SCOPED_TRACE(inQ);
    const TFrachten in = Inflow(e.in);
    StepWith(est, run, in);
    EXPECT_NEAR(est.Outflow.Current.Q, e.outflow, 1e-9);
    EXPECT_NEAR(est.OverflowKU->State.Current.Q, e.overflow, 1e-9);
    EXPECT_NEAR(est.Storage.Current.Q, e.stored, 1e-9);
    EXPECT_NEAR(est.RiverMix.Q, e.outflow + e.overflow, 1e-9);
    inQ += in.Q;
    inBSB += in.BSB;
    bgQ += bg.Q;
    bgBSB += bg.BSB;
    mixQ += est.RiverMix.Q;
    mixBSB += est.RiverMix.BSB;
    passed += est.RiverOut.Q;
  }
  // The basin loses nothing: what came in went to the river or is still stored.
  EXPECT_NEAR(inQ + bgQ, mixQ + est.Storage.Current.Q, 1e-9);
  EXPECT_NEAR(inBSB + bgBSB, mixBSB + est.Storage.Current.BSB, 1e-9);
  // Downstream gets the discharge without the background; the rest is still in the reach.
  for (int i = 0; i < 100; ++i) {
    StepWith(est, run, TFrachten{});
    passed += est.RiverOut.Q;
  }
  double stored = 0, unused = 0;
  est.AddRemainingVolume(unused, stored);
  EXPECT_NEAR(passed + stored, inQ, 1e-9);
  EXPECT_NEAR(stored, est.RiverReach.Q, 1e-12);
}

TEST(DischargePointRun, ThrottleBelowTheBackgroundFlowKeepsTheReachNonNegative) {
  // 50 l/s throttle against 100 l/s mean low flow: the discharge volume entering the reach
  // is negative; the reach's share is kept within 0..1, so the reach never holds a negative
  // volume and no water appears or vanishes.
  TEST est;
  SetRiver(est);
  est.Abflussdrosselung = true;
  est.QM = 50;
  est.V = 100;
  TStepContext run = FiveMinuteRun();
  Start(est, run);
  double in = 0, outWithBackground = 0;
  for (int i = 0; i < 50; ++i) {
    const TFrachten f = Inflow(i < 5 ? 20.0 : 0.0);
    in += f.Q + est.BackgroundStep().Q;
    StepWith(est, run, f);
    EXPECT_GE(est.RiverReach.Q, 0.0);
    outWithBackground += est.RiverOut.Q + est.BackgroundStep().Q;
  }
  EXPECT_NEAR(in, outWithBackground + est.Storage.Current.Q + est.RiverReach.Q, 1e-9);
}

TEST(DischargePointRun, WithoutThrottlingEverythingPassesInTheSameStep) {
  TEST est;
  SetRiver(est);
  est.QM = 10;  // ignored without throttling
  est.V = 5;
  TStepContext run = FiveMinuteRun();
  est.ResetRunState();
  EXPECT_EQ(est.QD, 999999.99);
  EXPECT_EQ(est.QM, 10.0);  // the input stays
  est.PrepareRun(run);
  StepWith(est, run, Inflow(500.0));
  EXPECT_NEAR(est.Outflow.Current.Q, 530.0, 1e-9);
  EXPECT_EQ(est.OverflowKU->State.Current.Q, 0.0);
  EXPECT_NEAR(est.Storage.Current.Q, 0.0, 1e-9);
}

TEST(DischargePointRun, RiverEventStartsWithRainRunoffAndClosesSixHoursAfterItsEnd) {
  TEST est;
  SetRiver(est);
  TStepContext run = FiveMinuteRun();
  Start(est, run);
  run.BalanceActive = true;
  run.EventCount = 2;
  const double t0 = run.Clock;
  const double dt = 5.0 / 1440.0;

  // The very first step of the balance period starts no event.
  run.RunoffInStep = true;
  StepWith(est, run, Inflow(10.0, 10.0));
  EXPECT_FALSE(est.RiverEvent.has_value());
  // Two wet steps open it; AFS63 of the first is (30·10 + 10·100)/40 = 32.5 mg/l.
  StepWith(est, run, Inflow(10.0, 10.0));
  ASSERT_TRUE(est.RiverEvent.has_value());
  EXPECT_DOUBLE_EQ(est.RiverEvent->Start, t0 + dt);
  EXPECT_NEAR(est.RiverEvent->MaxAFS, 32.5, 1e-9);
  StepWith(est, run, Inflow(70.0, 70.0));  // (30·10 + 70·100)/100 = 73 mg/l
  EXPECT_NEAR(est.RiverEvent->MaxAFS, 73.0, 1e-9);
  EXPECT_NEAR(est.RiverEvent->MaxQ, 100.0, 1e-9);
  EXPECT_NEAR(est.RiverEvent->QE, 70.0 / 0.3, 1e-9);  // discharge-borne flow, l/s
  // The run's extremes carry the event number (events recorded so far + 1).
  EXPECT_NEAR(est.Extremes.BalanceSum.AFS, 73.0, 1e-9);
  EXPECT_EQ(est.ExtremeIndex.BalanceSum.AFS, 3.0);
  EXPECT_LT(est.Extremes.BalanceSum.BSB, 9.1);

  // The first dry step ends it.
  run.RunoffInStep = false;
  const double end = run.Clock;
  StepWith(est, run, Inflow(1.0));
  ASSERT_TRUE(est.RiverEvent.has_value());
  EXPECT_TRUE(est.RiverEvent->Ended);
  EXPECT_DOUBLE_EQ(est.RiverEvent->End, end);
  EXPECT_EQ(est.RiverEvent->EndCount, 2);

  TGewaesserereignis closed;
  EXPECT_FALSE(est.CloseRiverEvent(end + 0.25 - dt, closed));
  // Rain runoff again before six hours have passed: the same event goes on.
  run.RunoffInStep = true;
  run.Clock = end + 0.1;
  StepWith(est, run, Inflow(10.0, 10.0));
  EXPECT_FALSE(est.RiverEvent->Ended);
  EXPECT_DOUBLE_EQ(est.RiverEvent->Start, t0 + dt);
  run.RunoffInStep = false;
  const double end2 = run.Clock;
  StepWith(est, run, TFrachten{});
  EXPECT_FALSE(est.CloseRiverEvent(end2 + 0.25 - dt, closed));
  ASSERT_TRUE(est.CloseRiverEvent(end2 + 0.25, closed));
  EXPECT_FALSE(est.RiverEvent.has_value());
  EXPECT_DOUBLE_EQ(closed.Start, t0 + dt);
  EXPECT_DOUBLE_EQ(closed.End, end2);
  EXPECT_NEAR(closed.Duration, (end2 - t0 - dt) * 24.0, 1e-9);
}

TEST(DischargePointRun, ResetStartsTheOxygenMinimumAt9Point1AndDropsTheEvent) {
  TEST est;
  SetRiver(est);
  est.Abflussdrosselung = true;
  est.QM = 80;
  est.RiverEvent = TGewaesserereignis::StartedAt(1.0);
  est.Extremes.BalanceSum.Q = 5;
  est.ResetRunState();
  EXPECT_FALSE(est.RiverEvent.has_value());
  EXPECT_EQ(est.QD, 80.0);
  EXPECT_EQ(est.Extremes.BalanceSum.BSB, 9.1);
  EXPECT_EQ(est.Extremes.AggregateSum.BSB, 9.1);
  EXPECT_EQ(est.Extremes.BalanceSum.Q, 0.0);
}

TEST(DischargePointRun, DownstreamDischargePointCountsOnlyItsLocalBackground) {
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Test", kostra};
  model.AddComponent("NET", kProjectNodeName, 0, 0);
  TCadShape* upShape = model.AddComponent("EST", "oben", 0, 0);
  TCadShape* downShape = model.AddComponent("EST", "unten", 100, 0);
  ASSERT_TRUE(upShape->SetParent(downShape));
  auto& up = dynamic_cast<TEST&>(*ElementOf(upShape));
  auto& down = dynamic_cast<TEST&>(*ElementOf(downShape));
  SetRiver(up);
  SetRiver(down);
  down.AE0 = 3;  // 300 l/s at the lower point, 100 l/s of them from above

  TStepContext run = FiveMinuteRun();
  for (TEST* e : {&up, &down}) e->ResetRunState();
  for (TEST* e : {&up, &down}) e->PrepareRun(run);  // computation order: upstream first
  EXPECT_NEAR(up.LocalBackground.Q, 30.0, 1e-12);
  EXPECT_NEAR(down.BackgroundStep().Q, 90.0, 1e-12);
  EXPECT_NEAR(down.LocalBackground.Q, 60.0, 1e-12);
  EXPECT_NEAR(down.LocalBackground.ConcAFS(), 10.0, 1e-12);
  EXPECT_EQ(down.State.Current.Q, 0.0);
  // The upper point's basin overflow goes to its follow-on element when none is drawn.
  EXPECT_EQ(upShape->KUE(), downShape);

  // Sewage at the upper point reaches the lower one through the reach, without background.
  double arrived = 0;
  for (int i = 0; i < 200; ++i) {
    up.State.Current = Inflow(i == 0 ? 10.0 : 0.0);
    up.Step(run);
    up.State.Current.Clear();
    arrived += down.State.Current.Q;
    down.State.Current.Clear();
  }
  EXPECT_NEAR(arrived + up.RiverReach.Q, 10.0, 1e-9);
  EXPECT_GT(arrived, 9.0);
}

}  // namespace
}  // namespace lomira
