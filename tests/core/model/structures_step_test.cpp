// Run steps of the structures: on-line and off-line tanks, the overflow without storage, the
// settling tank and the local measure, worked by hand at 5-minute steps (a flow of 10 l/s is
// 3 m³ per step).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/k7model.h"
#include "model/nodes.h"
#include "model/structures.h"
#include "model/water_chemistry.h"

namespace lomira {
namespace {

constexpr double kStepHours = 5.0 / 60.0;

// Rain water of volume q (m³) with BSB5 at cBsb mg/l, AFS63 200 mg/l and CSB 300 mg/l.
TFrachten Rain(double q, double cBsb = 100) {
  TFrachten r;
  r.Q = q;
  r.BSB = q * cBsb;
  r.AFS = q * 200;
  r.CSB = q * 300;
  r.RainRunoff = q;
  return r;
}

// A structure between a treatment plant (Parent), a KÜ target (KUE) and a BÜ target (GEW).
class StructureStep : public ::testing::Test {
 protected:
  StructureStep() {
    model.AddComponent("NET", kProjectNodeName, 0, 0);
    run.BalanceActive = true;
  }

  template <class T>
  T& Place(const char* code) {
    const std::string n = std::to_string(++placed);
    TCadShape* s = model.AddComponent(code, "Bauwerk " + n, 0, 0);
    plant = model.AddComponent("KLG", "Kläranlage " + n, 0, 0);
    kuTarget = model.AddComponent("CON", "KÜ-Ziel " + n, 0, 0);
    buTarget = model.AddComponent("CON", "BÜ-Ziel " + n, 0, 0);
    EXPECT_TRUE(s->SetParent(plant));
    EXPECT_TRUE(s->SetKUE(kuTarget));
    EXPECT_TRUE(s->SetGEW(buTarget));
    auto* e = dynamic_cast<T*>(ElementOf(s));
    e->ResetRunState();
    return *e;
  }

  // One step with the given inflow; the receivers' records are emptied first, as the run's
  // post-pass does after every step.
  void Step(TBauwerk& b, const TFrachten& in) {
    for (TCadShape* s : {plant, kuTarget, buTarget}) ElementOf(s)->State.Current.Clear();
    b.State.Current = in;
    run.RunoffInStep = false;
    b.Step(run);
  }

  const TFrachten& Received(TCadShape* s) const { return ElementOf(s)->State.Current; }

  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Bauwerke", kostra};
  TCadShape* plant = nullptr;
  TCadShape* kuTarget = nullptr;
  TCadShape* buTarget = nullptr;
  TStepContext run;
  int placed = 0;
};

struct TStepCase {
  double in;                     // inflow, m³
  double outflow, ku, bu, stored;  // throttle outflow, KÜ, BÜ, storage after the step, m³
};

void ExpectStep(const TBauwerk& b, const TStepCase& c) {
  EXPECT_NEAR(b.Outflow.Current.Q, c.outflow, 1e-9);
  EXPECT_NEAR(b.OverflowKU->State.Current.Q, c.ku, 1e-9);
  EXPECT_NEAR(b.OverflowBU->State.Current.Q, c.bu, 1e-9);
  EXPECT_NEAR(b.Storage.Current.Q, c.stored, 1e-9);
}

TEST_F(StructureStep, OnlineTankFillsThrottlesAndOverflows) {
  // V = 20 m³, throttle 3 m³ and flow to the KÜ 6 m³ per step. Everything enters the tank;
  // the KÜ takes what stands above 20 m³ after the throttle drained; the BÜ takes what the
  // throttle, the KÜ flow and the free volume cannot.
  auto& tank = Place<TRUB>("RUB");
  tank.QM = 10;
  tank.MaxQKUE = 20;
  tank.V = 20;
  tank.ResetRunState();
  const TStepCase steps[] = {
      {10, 3, 0, 0, 7},    // 10 in, 3 out, 7 stay
      {20, 3, 4, 0, 20},   // 27 - 3 = 24: 4 over the volume to the KÜ
      {40, 3, 6, 31, 20},  // 40 - 3 - 6 - (20 - 20) = 31 to the BÜ
      {0, 3, 0, 0, 17},
      {0, 3, 0, 0, 14},
  };
  const double cBsb[] = {100, 300, 50, 0, 0};
  double bsbIn = 0, bsbOut = 0;
  bool overflowed[5] = {};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    run.EventOverflow = false;
    Step(tank, Rain(steps[i].in, cBsb[i]));
    ExpectStep(tank, steps[i]);
    overflowed[i] = run.EventOverflow;
    EXPECT_TRUE(run.RunoffInStep);  // inflow or stored water in every step
    EXPECT_NEAR(Received(plant).Q, steps[i].outflow, 1e-9);
    EXPECT_NEAR(Received(kuTarget).Q, steps[i].ku, 1e-9);
    EXPECT_NEAR(Received(buTarget).Q, steps[i].bu, 1e-9);
    bsbIn += steps[i].in * cBsb[i];
    bsbOut += Received(plant).BSB + Received(kuTarget).BSB + Received(buTarget).BSB;
  }
  EXPECT_EQ(std::vector<bool>(overflowed, overflowed + 5),
            (std::vector<bool>{false, true, true, false, false}));

  // Mass: inflow = throttle + KÜ + BÜ + storage, for water and for loads.
  EXPECT_NEAR(tank.State.BalanceSum.Q, 70, 1e-9);
  EXPECT_NEAR(tank.Outflow.BalanceSum.Q, 15, 1e-9);
  EXPECT_NEAR(tank.OverflowKU->State.BalanceSum.Q, 10, 1e-9);
  EXPECT_NEAR(tank.OverflowBU->State.BalanceSum.Q, 31, 1e-9);
  EXPECT_NEAR(bsbIn, bsbOut + tank.Storage.Current.BSB, 1e-6);
  // Overflow durations: the KÜ ran in two steps, the BÜ in one.
  EXPECT_NEAR(tank.OverflowKU->State.BalanceSum.Duration, 2 * kStepHours, 1e-12);
  EXPECT_NEAR(tank.OverflowBU->State.BalanceSum.Duration, kStepHours, 1e-12);

  double netVolume = 0, structureVolume = 1;
  tank.AddRemainingVolume(netVolume, structureVolume);
  EXPECT_NEAR(structureVolume, 15, 1e-9);
  EXPECT_EQ(netVolume, 0);
}

TEST_F(StructureStep, FullTankWithoutKuFlowSendsNothingToTheKu) {
  // Without flow to the KÜ a full on-line tank sends its whole excess over the BÜ; the
  // rounding of the filled storage must not show up as a tiny KÜ volume (1250 m³ and 55 l/s
  // as the example's catch tank).
  auto& tank = Place<TRUB>("RUB");
  tank.QM = 55;
  tank.MaxQKUE = 0;
  tank.V = 1250;
  tank.ResetRunState();
  int overflowSteps = 0;
  int kuSteps = 0;
  for (int i = 0; i < 2000; ++i) {
    Step(tank, Rain(10 * (i % 17) + 3.7 * (i % 5) + 0.13 * (i % 11), 80 + i % 7));
    if (tank.OverflowKU->State.Current.Q != 0) ++kuSteps;
    if (tank.OverflowBU->State.Current.Q > 0) ++overflowSteps;
  }
  EXPECT_EQ(kuSteps, 0);
  EXPECT_GT(overflowSteps, 500);
}

TEST_F(StructureStep, OfflineTankServesTheThrottleFromTheInflowFirst) {
  // V = 20 m³, throttle 3 m³ per step, no flow to the KÜ.
  auto& tank = Place<TRKB>("RKB");
  tank.QM = 10;
  tank.V = 20;
  tank.Nebenschluss = true;
  tank.ResetRunState();
  const TStepCase steps[] = {
      {2, 2, 0, 0, 0},    // below the throttle: straight through, the tank stays empty
      {15, 3, 0, 0, 12},  // the rest goes into the tank
      {20, 3, 0, 9, 20},  // 20 - 3 - (20 - 12) = 9 to the BÜ
      {1, 3, 0, 0, 18},   // 1 straight through, 2 drained from the tank
      {0, 3, 0, 0, 15},
  };
  double in = 0, out = 0;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    Step(tank, Rain(steps[i].in));
    ExpectStep(tank, steps[i]);
    in += steps[i].in;
    out += Received(plant).Q + Received(kuTarget).Q + Received(buTarget).Q;
  }
  EXPECT_NEAR(in, out + tank.Storage.Current.Q, 1e-9);
  EXPECT_EQ(tank.RetainedAFS, 0);  // no clarified overflow, nothing settled
}

TEST_F(StructureStep, SingleStepSplits) {
  struct TCase {
    const char* name;
    bool offline;
    int volume;
    double maxQKUE, stored0;
    TStepCase step;
  } cases[] = {
      // Without volume and KÜ flow all above the throttle leaves as BÜ, in either mode.
      {"ohne Volumen, Hauptschluss", false, 0, 0, 0, {10, 3, 0, 7, 0}},
      {"ohne Volumen, Nebenschluss", true, 0, 0, 0, {10, 3, 0, 7, 0}},
      // A full tank: the KÜ flow (6 m³) passes before the BÜ starts.
      {"voll, KÜ vor BÜ", false, 20, 20, 20, {12, 3, 6, 3, 20}},
      // Small inflow on-line: through the tank, which ends empty.
      {"Hauptschluss, kleiner Zufluss", false, 20, 0, 0, {2, 2, 0, 0, 0}},
      // No inflow: the throttle drains the tank.
      {"leerlaufen", true, 20, 0, 5, {0, 3, 0, 0, 2}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto& tank = Place<TRUB>("RUB");
    tank.QM = 10;
    tank.MaxQKUE = c.maxQKUE;
    tank.V = c.volume;
    tank.Nebenschluss = c.offline;
    tank.ResetRunState();
    tank.Storage.Current = Rain(c.stored0);
    Step(tank, Rain(c.step.in));
    ExpectStep(tank, c.step);
    // Water and loads of one composition stay in that composition.
    EXPECT_NEAR(tank.Outflow.Current.ConcBSB(), c.step.outflow > 0 ? 100 : 0, 1e-9);
    EXPECT_NEAR(tank.OverflowBU->State.Current.ConcCSB(), c.step.bu > 0 ? 300 : 0, 1e-9);
  }
}

TEST_F(StructureStep, OverflowWithoutStorageSendsEverythingAboveTheThrottleToTheKU) {
  struct TCase {
    double qd, in, outflow, ku;
  } cases[] = {
      {10, 10, 3, 7},  // 3 m³ per step pass, 7 overflow
      {10, 2, 2, 0},   // below the throttle: no overflow
      {0, 5, 0, 5},    // no throttle: all to the KÜ
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    auto& ru = Place<TRU>("RU");
    ru.QM = c.qd;
    ru.ResetRunState();
    run.EventOverflow = false;
    Step(ru, Rain(c.in));
    EXPECT_NEAR(Received(plant).Q, c.outflow, 1e-9);
    EXPECT_NEAR(Received(kuTarget).Q, c.ku, 1e-9);
    EXPECT_NEAR(Received(kuTarget).ConcAFS(), c.ku > 0 ? 200 : 0, 1e-9);
    EXPECT_EQ(Received(buTarget).Q, 0);
    EXPECT_EQ(run.EventOverflow, c.ku > 0);
    EXPECT_NEAR(ru.OverflowKU->State.BalanceSum.Q + ru.Outflow.BalanceSum.Q, c.in, 1e-9);
    EXPECT_EQ(ru.Storage.Current.Q, 0);
  }
}

TEST_F(StructureStep, SettlingTankRetainsSolidsOfTheClarifiedOverflow) {
  // A full tank of 10 m³ without throttle takes 3 m³: 3 m³ leave as KÜ in 5 minutes, i.e.
  // 36 m³/h; the efficiency is 0.667·exp(−0.1279·36/Ased).
  struct TCase {
    double ased, eta;
  } cases[] = {{36, 0.5869208930442752}, {18, 0.5164559740508089}, {0, 0.667}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ased);
    auto& rkb = Place<TRKB>("RKB");
    rkb.V = 10;
    rkb.MaxQKUE = 100;
    rkb.Ased = c.ased;
    rkb.ResetRunState();
    rkb.Storage.Current = Rain(10);
    Step(rkb, Rain(3));
    EXPECT_NEAR(Received(kuTarget).Q, 3, 1e-9);
    EXPECT_NEAR(Received(kuTarget).AFS, 600 * (1 - c.eta), 1e-9);
    EXPECT_NEAR(rkb.RetainedAFS, 600 * c.eta, 1e-9);
    EXPECT_NEAR(Received(kuTarget).BSB, 300, 1e-9);  // only solids settle

    // Without throttle outflow the settled load waits in the tank ...
    Step(rkb, TFrachten{});
    EXPECT_NEAR(rkb.RetainedAFS, 600 * c.eta, 1e-9);
    // ... and leaves with the next throttle outflow: 3 m³ of stored water at 200 mg/l.
    rkb.QD = 10;
    Step(rkb, TFrachten{});
    EXPECT_NEAR(Received(plant).Q, 3, 1e-9);
    EXPECT_NEAR(Received(plant).AFS, 600 + 600 * c.eta, 1e-9);
    EXPECT_EQ(rkb.RetainedAFS, 0);
  }
}

TEST_F(StructureStep, ScriptThrottleCountsWithTheMeanOfOldAndNewValue) {
  // The script raises QD from 10 to 30 l/s: the step throttles (3 + 9)/2 = 6 m³.
  struct TRaise : TStepScripts {
    double seenStorage = -1;
    void RunScript(TElement& e, TStepContext&) override {
      auto& b = dynamic_cast<TBauwerk&>(e);
      seenStorage = b.Storage.Current.Q;
      b.QD = 30;
    }
  };
  for (const char* code : {"RUB", "RU"}) {
    SCOPED_TRACE(code);
    TRaise script;
    auto& b = Place<TBauwerk>(code);
    b.QM = 10;
    b.ResetRunState();
    b.ScriptActive = true;
    b.Code = {"QD := 30"};
    run.Scripts = &script;
    Step(b, Rain(10));
    EXPECT_NEAR(Received(plant).Q, 6, 1e-9);
    EXPECT_NEAR(Received(std::string(code) == "RU" ? kuTarget : buTarget).Q, 4, 1e-9);
    EXPECT_EQ(b.QD, 30);
    if (std::string(code) == "RUB") {
      EXPECT_NEAR(script.seenStorage, 10, 1e-9);  // the script sees this step's inflow stored
      EXPECT_NEAR(b.Storage.Current.Q, 0, 1e-9);
    }
  }
}

TEST_F(StructureStep, InactiveOrUncompiledScriptDoesNotRun) {
  struct TCount : TStepScripts {
    int calls = 0;
    void RunScript(TElement&, TStepContext&) override { ++calls; }
  } script;
  auto& tank = Place<TRUB>("RUB");
  run.Scripts = &script;
  tank.Code = {"x"};
  Step(tank, Rain(1));  // not active
  tank.ScriptActive = true;
  tank.Code.clear();
  Step(tank, Rain(1));  // active, but not compiled
  EXPECT_EQ(script.calls, 0);
}

TEST_F(StructureStep, SumsOnlyInTheBalancePeriodAndEventSumsOnlyWhenWet) {
  auto& tank = Place<TRUB>("RUB");
  tank.QM = 10;
  tank.V = 20;
  tank.ResetRunState();

  run.BalanceActive = false;
  Step(tank, Rain(10));
  EXPECT_EQ(tank.State.BalanceSum.Q, 0);
  EXPECT_EQ(tank.Outflow.BalanceSum.Q, 0);

  // Dry weather: only sewage, nothing stored, no event open.
  auto& dry = Place<TRUB>("RUB");
  dry.QM = 10;
  dry.V = 20;
  dry.ResetRunState();
  run.BalanceActive = true;
  run.RunoffInEvent = false;
  TFrachten sewage;
  sewage.Q = 1;
  sewage.Sewage = 1;
  Step(dry, sewage);
  EXPECT_FALSE(run.RunoffInStep);
  EXPECT_EQ(dry.State.BalanceSum.Q, 1);
  EXPECT_EQ(dry.State.EventSum.Q, 0);
  EXPECT_EQ(dry.State.BalanceSum.Duration, 0);
  EXPECT_EQ(dry.Outflow.BalanceSum.Q, 1);
  EXPECT_EQ(dry.Outflow.BalanceSum.Duration, 0);
}

TEST_F(StructureStep, EventSumsAndHoursCountOnlyStormWaterInWetSteps) {
  // One step of 5 minutes into an empty tank (throttle 10 l/s = 3 m³ per step, 20 m³) or an
  // overflow (throttle 10 l/s); everything passes the throttle. Storm water is what remains
  // of the inflow without sewage and without base flow of natural catchments; a step is wet
  // when it carries storm water or an event with runoff is open.
  struct TCase {
    const char* what;
    const char* code;
    double q, sewage, baseFlow;  // inflow, m³
    bool eventOpen;
    bool runoff;            // the step marks runoff
    double throttleEvent;   // throttle outflow in the event sum, m³
    double throttleHours;   // hours of the throttle (event and year), h
    double inflowHours;     // hours of the inflow in the year, h
  };
  const double h = 5.0 / 60;
  const TCase cases[] = {
      // Before: the throttle went into the event sum also in dry steps between events.
      {"sewage, no event", "RUB", 1, 1, 0, false, false, 0, 0, 0},
      // Before: counted as a throttle hour because 1e-12 m³ of rain water were left.
      {"rounding residue in an event", "RUB", 1 + 1e-12, 1, 0, true, false, 1 + 1e-12, 0, 0},
      {"storm water", "RUB", 2, 1, 0, false, true, 2, h, h},
      // Before: base flow marked runoff in every step and kept events open.
      {"base flow only", "RUB", 2, 0, 2, false, false, 0, 0, 0},
      {"base flow in an event", "RUB", 2, 0, 2, true, false, 2, 0, 0},
      {"direct runoff and base flow", "RUB", 2, 0, 1, false, true, 2, h, h},
      {"overflow: base flow only", "RU", 2, 0, 2, false, false, 0, 0, 0},
      {"overflow: storm water", "RU", 2, 1, 0, false, true, 2, h, h},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TBauwerk& b = std::string(c.code) == "RU" ? static_cast<TBauwerk&>(Place<TRU>("RU"))
                                               : static_cast<TBauwerk&>(Place<TRUB>("RUB"));
    b.QM = 10;
    b.V = 20;
    b.ResetRunState();
    b.QD = b.QM;
    TFrachten in;
    in.Q = c.q;
    in.Sewage = c.sewage;
    in.NaturalRunoff = c.baseFlow;
    in.BaseFlow = c.baseFlow;
    run.RunoffInEvent = c.eventOpen;
    Step(b, in);
    EXPECT_EQ(run.RunoffInStep, c.runoff);
    EXPECT_NEAR(b.Outflow.BalanceSum.Q, c.q, 1e-12);
    EXPECT_NEAR(b.Outflow.EventSum.Q, c.throttleEvent, 1e-12);
    EXPECT_NEAR(b.Outflow.EventSum.Duration, c.throttleHours, 1e-12);
    EXPECT_NEAR(b.Outflow.BalanceSum.Duration, c.throttleHours, 1e-12);
    EXPECT_NEAR(b.State.BalanceSum.Duration, c.inflowHours, 1e-12);
  }
  run.RunoffInEvent = false;
}

TEST_F(StructureStep, LocalMeasureTreatsReleasedWater) {
  // 5 m³ of water at BSB5 100, NH4-N 20, AFS63 200, CSB 300 mg/l, pH 7.5, alkalinity 3
  // mmol/l and a deficit of 2 mg/l; oxygen saturation 10 mg/l.
  TFrachten in;
  in.Q = 5;
  in.BSB = 500;
  in.NH4 = 100;
  in.AFS = 1000;
  in.CSB = 1500;
  in.PHQ = 37.5;
  in.ALK = 15;
  in.TIC = TICFromPH(7.5, 3) * 5;
  in.DO2 = 10;
  run.OxygenSaturation = 10;

  struct TCase {
    const char* name;
    bool offline;
    double pH, alk, deficit;          // treatment values (0: unchanged)
    double q, bsb, nh4, afs, csb;     // expected outflow, m³ and g
    double outPH, outAlk, outDO2;     // pH, mmol/l, g
  } cases[] = {
      // 3 of 5 m³ released, all values set by the measure.
      {"gesetzte Werte", false, 7.0, 2.0, 10, 3, 150, 45, 120, 540, 7.0, 2.0, 3},
      // pH, alkalinity and deficit unchanged: those of the water.
      {"unverändert", false, 0, 0, 0, 3, 150, 45, 120, 540, 7.5, 3.0, 6},
      // Off-line: the 3 m³ straight from the inflow are not treated.
      {"Nebenschluss", true, 7.0, 2.0, 10, 3, 300, 60, 600, 900, 7.5, 3.0, 6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto& oma = Place<TOMA>("OMA");
    oma.QM = 10;
    oma.V = 50;
    oma.Nebenschluss = c.offline;
    oma.Treatment.BSB = 0.5;
    oma.Treatment.NH4 = 0.25;
    oma.Treatment.AFS = 0.8;
    oma.Treatment.CSB = 0.4;
    oma.Treatment.PHQ = c.pH;
    oma.Treatment.ALK = c.alk;
    oma.Treatment.DO2 = c.deficit;
    oma.ResetRunState();
    Step(oma, in);
    const TFrachten& out = Received(plant);
    EXPECT_NEAR(out.Q, c.q, 1e-9);
    EXPECT_NEAR(out.BSB, c.bsb, 1e-9);
    EXPECT_NEAR(out.NH4, c.nh4, 1e-9);
    EXPECT_NEAR(out.AFS, c.afs, 1e-9);
    EXPECT_NEAR(out.CSB, c.csb, 1e-9);
    EXPECT_NEAR(out.PH(), c.outPH, 1e-9);
    EXPECT_NEAR(out.ConcALK(), c.outAlk, 1e-9);
    EXPECT_NEAR(out.DO2, c.outDO2, 1e-9);
    EXPECT_NEAR(oma.Storage.Current.Q, 2, 1e-9);
  }
}

TEST_F(StructureStep, LocalMeasureDrainedCompletelyKeepsTheWatersPH) {
  // All 2 m³ are released: the tank is empty afterwards, the outflow keeps pH 7.5 and
  // alkalinity 3 of the water (not the values of an empty tank).
  auto& oma = Place<TOMA>("OMA");
  oma.QM = 10;
  oma.V = 50;
  oma.Treatment = TParameter{};
  oma.ResetRunState();
  TFrachten in;
  in.Q = 2;
  in.PHQ = 15;
  in.ALK = 6;
  in.TIC = TICFromPH(7.5, 3) * 2;
  Step(oma, in);
  EXPECT_NEAR(Received(plant).Q, 2, 1e-9);
  EXPECT_NEAR(Received(plant).PH(), 7.5, 1e-9);
  EXPECT_NEAR(Received(plant).ConcALK(), 3, 1e-9);
  EXPECT_EQ(oma.Storage.Current.Q, 0);
}

TEST_F(StructureStep, WithoutTargetsOverflowsAreOnlyCounted) {
  auto& tank = Place<TRUB>("RUB");
  tank.QM = 10;
  tank.ResetRunState();
  tank.Shape->ClearKUE();
  tank.Shape->ClearGEW();
  Step(tank, Rain(10));
  EXPECT_NEAR(tank.OverflowBU->State.BalanceSum.Q, 7, 1e-9);
  EXPECT_EQ(Received(buTarget).Q, 0);
  EXPECT_NEAR(Received(plant).Q, 3, 1e-9);
}

}  // namespace
}  // namespace lomira
