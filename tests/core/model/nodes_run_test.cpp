// Project node, treatment plant, connector, natural catchment and single area: derived project
// values, design sums and the per-step behaviour in the run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/k7model.h"
#include "model/nodes.h"
#include "model/discharge_point.h"
#include "model/structures.h"
#include "model/water_chemistry.h"

namespace lomira {
namespace {

// A model with its project node; components flow to the node unless linked otherwise.
class NodesRunTest : public ::testing::Test {
 protected:
  // Node() dereferences CurrentNet(), so the project node is added before any test body runs. Its
  // shape is kept so that a test can link a component straight to the node with SetParent.
  NodesRunTest() { nodeShape = model.AddComponent("NET", kProjectNodeName, 0, 0); }

  // Adds a component by type code and returns its element as T. The shape is handed out only when
  // the caller passes somewhere to put it, which tests that reparent or delete components need.
  template <typename T>
  T& Add(const std::string& code, const std::string& name, TCadShape** shape = nullptr) {
    TCadShape* s = model.AddComponent(code, name, 100, 100);
    EXPECT_NE(s, nullptr);
    if (shape) *shape = s;
    return *dynamic_cast<T*>(ElementOf(s));
  }

  TNET& Node() { return *model.CurrentNet(); }

  // Declared before model because members are initialised in declaration order and model's
  // initialiser reads kostra. Swapping the two would hand the model an unbuilt list.
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Test", kostra};
  TCadShape* nodeShape = nullptr;
  TStepContext run;  // 5-minute steps
};

// --- project node ---------------------------------------------------------------------------

TEST_F(NodesRunTest, ProjectNodeDerivesSaturationAmmoniumConstantAndRainDeficit) {
  // O2 saturation (14.60307 − 0.4021469·t + 0.00768703·t² − 0.0000692575·t³)·exp(−h/7991.0185),
  // pKa 2729.92/(t + 273.2) + 0.09018, rain deficit crDO2 % of the saturation.
  struct Case {
    double crT, mNN, crDO2;
    double o2Sat, pKa, deficit;
  } cases[] = {
      {20, 0, 10, 9.080884, 9.4009576262, 0.9080884},
      {10, 500, 10, 10.5968180252, 9.7297280226, 1.0596818025},
      {0, 0, 50, 14.60307, 10.0825665300, 7.301535},
  };
  // First case traced: at 20 °C and h = 0 the polynomial is 14.60307 − 8.042938 + 3.074812 −
  // 0.55406 = 9.080884 and exp(0) = 1. pKa is 2729.92/293.2 + 0.09018 ≈ 9.40096, and 10 % of
  // 9.080884 gives the 0.9080884 deficit.
  TNET& node = Node();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.crT);
    node.crT = c.crT;
    node.mNN = c.mNN;
    node.crDO2 = c.crDO2;
    // These project values are the same in every case: BSB, NH4, pH and ALK come back in CR as
    // set, while CR.Q, AFS and TIC stay 0.
    node.CrBSB = 12;
    node.CRNH4 = 3;
    node.CRPH = 7.1;
    node.CRALK = 1.5;
    node.Derive();
    EXPECT_NEAR(node.O2SatProject, c.o2Sat, 1e-9);
    EXPECT_NEAR(node.PKaProject, c.pKa, 1e-9);
    EXPECT_NEAR(node.CR.DO2, c.deficit, 1e-9);
    EXPECT_EQ(node.CR.Q, 0);
    EXPECT_EQ(node.CR.BSB, 12);
    EXPECT_EQ(node.CR.NH4, 3);
    EXPECT_EQ(node.CR.PHQ, 7.1);
    EXPECT_EQ(node.CR.ALK, 1.5);
    EXPECT_EQ(node.CR.CSB, 107);
    EXPECT_EQ(node.CR.AFS, 0);
    EXPECT_EQ(node.CR.TIC, 0);
  }
}

// The node takes SumAEb from the collector's SumAEbK7 (6, not 10), passes SumAEK7, SumAE and the
// parameter slots on, and rebuilds its coefficients from the 15-minute intensity.
TEST_F(NodesRunTest, ProjectNodeSealedAreaIsTheAreaReachingReceivingWaters) {
  TElement collector;
  collector.Sum.SumAEb = 10;
  collector.Sum.SumAEbK7 = 6;
  collector.Sum.SumAEK7 = 8;
  collector.Sum.SumAE = 20;
  collector.Parameters.Item(3).Q = 42;
  TNET& node = Node();
  node.DesignRain.R[2] = 180;  // the working row follows a changed 15-minute intensity
  node.Calculate(collector);
  EXPECT_EQ(node.Sum.SumAEb, 6);
  EXPECT_EQ(node.Sum.SumAEK7, 8);
  EXPECT_EQ(node.Sum.SumAE, 20);
  EXPECT_EQ(node.Parameters.Item(3).Q, 42);
  // Expected coefficients come from the same ForR15 lookup, so the test checks that Calculate
  // follows R[2] without fixing the coefficient values.
  const TAbflussbeiwerte expected = TAbflussbeiwerte::ForR15(180);
  EXPECT_EQ(node.Coefficients.a, expected.a);
  EXPECT_EQ(node.Coefficients.s, expected.s);
}

TEST_F(NodesRunTest, ProjectNodeCollectsTheSystemOutflowOnlyInTheBalancePeriod) {
  TNET& node = Node();
  node.ScriptVariables.Set("ZAEHLER", TbbValue::Integer(3));
  node.ResetRunState();
  EXPECT_EQ(node.ScriptVariables.Count(), 0u);

  // Step leaves Current as it is, so each balance step adds the same record. Two active steps give
  // 2 × 3 = 6 for Q, 60 for BSB and 4 for RainRunoff, and the step with BalanceActive false adds
  // nothing.
  node.State.Current.Q = 3;
  node.State.Current.BSB = 30;
  node.State.Current.RainRunoff = 2;
  run.BalanceActive = false;
  node.Step(run);
  EXPECT_EQ(node.State.BalanceSum.Q, 0);
  run.BalanceActive = true;
  node.Step(run);
  node.Step(run);
  EXPECT_DOUBLE_EQ(node.State.BalanceSum.Q, 6);
  EXPECT_DOUBLE_EQ(node.State.BalanceSum.BSB, 60);
  EXPECT_DOUBLE_EQ(node.State.BalanceSum.RainRunoff, 4);
}

// --- treatment plant ------------------------------------------------------------------------

TEST_F(NodesRunTest, PlantDesignCarriesTheInflowAtEffluentConcentrations) {
  TKLG& plant = Add<TKLG>("KLG", "Kläranlage");
  plant.Effluent.BSB = 5;
  plant.Effluent.NH4 = 2;
  plant.Effluent.PHQ = 7.4;
  plant.Effluent.ALK = 2.8;
  plant.Effluent.DO2 = 80;  // % of saturation
  // Only the collector's flows matter: each load is rebuilt as flow times effluent concentration,
  // with AFS at 15 mg/l and CSB at 70 mg/l.
  TElement collector;
  collector.Sum.QH24 = 1;
  collector.Sum.QG24 = 0.5;
  collector.Sum.QF = 0.5;
  collector.Sum.SumAEb = 3;
  collector.Sum.AFS63e = 100;
  collector.Sum.QT24direkt = 7;
  collector.Sum.SumTF = 15;
  collector.Sum.lTF = 20;
  collector.Parameters.Item(0).Q = 10;
  collector.Parameters.Item(0).BSB = 9999;  // the inflow's loads do not matter
  collector.Parameters.Item(5).Q = 40;
  plant.Calculate(collector);

  // Flow times and the direct dry-weather flow are cleared at the plant, while the sealed area
  // passes on.
  EXPECT_EQ(plant.Sum.QT24direkt, 0);
  EXPECT_EQ(plant.Sum.SumTF, 0);
  EXPECT_EQ(plant.Sum.lTF, 0);
  EXPECT_EQ(plant.Sum.SumAEb, 3);
  // 2 l/s · 31 536 000 s · 15 mg/l / 10^6 + 280 · 3 ha − 100 kg/a
  EXPECT_NEAR(plant.Sum.AFS63r, 946.08 + 840 - 100, 1e-9);
  // Slot 0 keeps Q = 10 and gets loads in l/s·mg/l: BSB 10 × 5 = 50, NH4 10 × 2 = 20, AFS 10 × 15
  // = 150, CSB 10 × 70 = 700 and ALK 10 × 2.8 = 28. PHQ is 10 × 7.4 = 74, a flow-weighted pH.
  const TParameter& p = plant.Parameters.Item(0);
  EXPECT_DOUBLE_EQ(p.Q, 10);
  EXPECT_DOUBLE_EQ(p.BSB, 50);
  EXPECT_DOUBLE_EQ(p.NH4, 20);
  EXPECT_DOUBLE_EQ(p.AFS, 150);
  EXPECT_DOUBLE_EQ(p.CSB, 700);
  EXPECT_DOUBLE_EQ(p.ALK, 28);
  EXPECT_DOUBLE_EQ(p.PHQ, 74);
  EXPECT_NEAR(p.TIC, 10 * (std::pow(10.0, -1.1) + 1) * 2.8, 1e-9);
  EXPECT_NEAR(p.DO2, 10 * 0.8 * 9.080884, 1e-9);  // project node at 20 °C, 0 m
  // Slot 5 keeps its flow of 40 and gets CSB at 70 mg/l, which is 2800. Slot 7, empty in the
  // collector, stays 0.
  EXPECT_DOUBLE_EQ(plant.Parameters.Item(5).CSB, 40 * 70);
  EXPECT_EQ(plant.Parameters.Item(7).Q, 0);
}

TEST_F(NodesRunTest, PlantStepEmitsEffluentLoadsAndKeepsVolumesAndSlots) {
  TKLG& plant = Add<TKLG>("KLG", "Kläranlage");
  plant.Effluent.BSB = 5;
  plant.Effluent.NH4 = 10;
  plant.Effluent.PHQ = 7;
  plant.Effluent.ALK = 2;
  plant.Effluent.DO2 = 80;
  run.OxygenSaturation = 9;
  run.BalanceActive = true;

  // The inflow's loads lie far from the effluent values, so each output below can only come from
  // effluent concentrations times Q = 2.
  TFrachten in;
  in.Q = 2;
  in.BSB = 400;
  in.NH4 = 60;
  in.AFS = 1000;
  in.CSB = 900;
  in.PHQ = 15;
  in.ALK = 12;
  in.TIC = 14;
  in.DO2 = 3;
  in.RainRunoff = 1.5;
  in.Sewage = 0.4;
  in.Infiltration = 0.1;
  plant.State.Current = in;
  plant.Step(run);

  // Step writes the effluent into the node's Current: BSB 2 × 5 = 10, NH4 2 × 10 = 20 and ALK 2 ×
  // 2 = 4. PHQ/Q gives back pH 7, and rain runoff passes through as volume.
  const TFrachten& out = Node().State.Current;
  EXPECT_DOUBLE_EQ(out.Q, 2);
  EXPECT_DOUBLE_EQ(out.BSB, 10);
  EXPECT_DOUBLE_EQ(out.NH4, 20);
  EXPECT_DOUBLE_EQ(out.AFS, 30);   // always 15 mg/l
  EXPECT_DOUBLE_EQ(out.CSB, 140);  // always 70 mg/l
  EXPECT_DOUBLE_EQ(out.ALK, 4);
  EXPECT_NEAR(out.PH(), 7, 1e-9);
  EXPECT_NEAR(out.TIC, 2 * (std::pow(10.0, -0.7) + 1) * 2, 1e-9);
  EXPECT_NEAR(out.DO2, 2 * 7.2, 1e-9);  // 80 % of 9 mg/l
  EXPECT_DOUBLE_EQ(out.RainRunoff, 1.5);
  // The plant's balance sums effluent loads (CSB 140, not the inflow's 900) and keeps volume parts
  // such as Sewage unchanged.
  EXPECT_DOUBLE_EQ(plant.State.BalanceSum.Sewage, 0.4);
  EXPECT_DOUBLE_EQ(plant.State.BalanceSum.CSB, 140);
  // Rain runoff of 1.5 lies above the step threshold, so the step is marked as having runoff.
  EXPECT_TRUE(run.RunoffInStep);
  // The plant's own record still holds the inflow.
  EXPECT_DOUBLE_EQ(plant.State.Current.BSB, 400);

  // Dry weather: no rain runoff, no runoff flag.
  run.RunoffInStep = false;
  in.RainRunoff = 0.004;  // below the 5-minute threshold of 0.005 m³
  plant.State.Current = in;
  plant.Step(run);
  EXPECT_FALSE(run.RunoffInStep);
}

// --- connector ------------------------------------------------------------------------------

TEST_F(NodesRunTest, ConnectorDesignAddsItsFlowTime) {
  TCON& con = Add<TCON>("CON", "Verbindung");
  con.TF = 12;
  TElement collector;
  collector.Sum.SumTF = 10;
  collector.Sum.lTF = 25;
  collector.Sum.AU = 4;
  collector.Sum.SumAEK7 = 9;
  collector.Sum.SumAEbK7 = 3;
  // Calculate adds TF = 12 to both SumTF (10 → 22) and lTF (25 → 37) and passes the area sums
  // through unchanged.
  con.Calculate(collector);
  EXPECT_EQ(con.Sum.SumTF, 22);
  EXPECT_EQ(con.Sum.lTF, 37);
  EXPECT_EQ(con.Sum.AU, 4);
  EXPECT_EQ(con.Sum.SumAEK7, 9);
  EXPECT_EQ(con.Sum.SumAEbK7, 3);
}

TEST_F(NodesRunTest, ConnectorDelaysByItsFlowTimeInStepsAndConservesMass) {
  struct Case {
    double tf, stepMinutes;
    int steps;
  } cases[] = {{12.5, 5, 2}, {7.5, 5, 2}, {2.5, 5, 0}, {0, 5, 0},
               {15, 5, 3},   {5, 1, 5},   {-3, 5, 0}, {5000, 5, 200}};
  // The cases show DelaySteps as TF divided by the step length with halves rounded to even (2.5 →
  // 2, 1.5 → 2, 0.5 → 0). Zero or negative TF gives 0, and 5000/5 = 1000 comes back as 200.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tf);
    TCadShape* shape = nullptr;
    // Names each case's connector, such as "C125" for 12.5 or "C-30" for −3.
    std::string name = std::to_string(static_cast<int>(c.tf * 10));
    name.insert(0, 1, 'C');
    TCON& con = Add<TCON>("CON", name, &shape);
    con.TF = c.tf;
    // SetStep takes minutes and seconds. The 1-minute case makes TF = 5 mean five steps.
    run.SetStep(c.stepMinutes, static_cast<int>(c.stepMinutes * 60));
    run.BalanceActive = true;
    // Both records are reset so that nothing from the previous case carries over. PrepareRun then
    // derives the delay.
    con.ResetRunState();
    Node().ResetRunState();
    con.PrepareRun(run);
    ASSERT_EQ(con.DelaySteps(), c.steps);

    // Six inflows, then dry steps until the line is empty.
    const int total = 6 + c.steps;
    std::vector<double> out;
    for (int i = 0; i < total; ++i) {
      if (i < 6) {
        con.State.Current.Q = i + 1;
        con.State.Current.BSB = 10.0 * (i + 1);
        con.State.Current.RainRunoff = 0.5 * (i + 1);
      }
      con.Step(run);
      out.push_back(Node().State.Current.Q);
      // BSB stays ten times Q at the outlet, so each step's record is shifted whole rather than
      // mixed with its neighbours.
      EXPECT_DOUBLE_EQ(Node().State.Current.BSB, 10 * Node().State.Current.Q);
      // The post-pass of the run.
      if (con.State.Current.Q > 0) con.State.Current.Clear();
      Node().State.Current.Clear();
    }
    for (int i = 0; i < total; ++i) {
      // Output at step i is the inflow of step i − steps: with 2 delay steps the node sees 0, 0,
      // 1, 2, 3, 4, 5, 6.
      const double expected = (i >= c.steps && i - c.steps < 6) ? i - c.steps + 1 : 0;
      EXPECT_DOUBLE_EQ(out[static_cast<std::size_t>(i)], expected) << "step " << i;
    }
    // The balance is 1 + 2 + … + 6 = 21 for Q and half of that, 10.5, for RainRunoff, whatever the
    // delay.
    EXPECT_DOUBLE_EQ(con.State.BalanceSum.Q, 21);
    EXPECT_DOUBLE_EQ(con.State.BalanceSum.RainRunoff, 10.5);
    EXPECT_EQ(con.DelaySteps(), c.steps);
    // Removes this case's connector so that the next case's node inflow comes only from its own
    // connector.
    model.DeleteComponent(shape);
  }
}

TEST_F(NodesRunTest, ConnectorSetUpHandsLeftoverWaterOn) {
  TCON& con = Add<TCON>("CON", "Verbindung");
  con.TF = 10;
  con.State.Current.Q = 4;
  con.State.Current.CSB = 80;
  // PrepareRun hands water left in Current on to the node at once, with its loads, and empties the
  // connector. TF = 10 at 5-minute steps gives 2 delay steps.
  con.PrepareRun(run);
  EXPECT_EQ(con.State.Current.Q, 0);
  EXPECT_DOUBLE_EQ(Node().State.Current.Q, 4);
  EXPECT_DOUBLE_EQ(Node().State.Current.CSB, 80);
  EXPECT_EQ(con.DelaySteps(), 2);
}

// --- natural catchment ----------------------------------------------------------------------

class CatchmentTest : public NodesRunTest {
 protected:
  // aeo is bound in the initialiser list through Add, which also fills aeoShape. NAM switches the
  // water balance model on, and cI, cS and cM set interception share, soil share and degree-day
  // factor.
  CatchmentTest() : aeo(Add<TAEO>("AEO", "Wald", &aeoShape)) {
    TNET& node = Node();
    node.NAM = true;
    node.cI = 0.05;
    node.cS = 0.7;
    node.cM = 2.47;
    aeo.kB = 1;
    aeo.kD = 1;
    // This is one 2 ha unit with CN 80. kD = 1 day sets the store's drainage, and at 10 °C
    // precipitation stays rain.
    aeo.HRUs.push_back(Unit("Wald", 2, 80));
    run.AirTemperature = 10;
  }

  static THRU Unit(const char* name, double ae, double cn) {
    THRU u;
    u.Bezeichnung = name;
    u.AE = ae;
    u.CN = cn;
    return u;
  }

  // Water held by the catchment in m³ (stores, snow), with the unit soils above their start.
  double Held(const std::vector<double>& soilStart) const {
    // 1 mm over 1 ha is 10 m³, hence the factor 10 on snow and on each unit's interception and
    // soil change.
    double v = aeo.Store + 10 * aeo.Snow * aeo.AreaSum;
    for (std::size_t i = 0; i < aeo.HRUs.size(); ++i) {
      const THRU& u = aeo.HRUs[i];
      v += 10 * u.AE * (u.Interception + u.Soil - soilStart[i]);
    }
    return v;
  }

  // Declared before aeo, so its nullptr initialiser runs first and Add then writes the shape. In
  // the other order the nullptr would overwrite the shape.
  TCadShape* aeoShape = nullptr;
  TAEO& aeo;
};

TEST_F(CatchmentTest, PreparationSetsDryCurveNumberRetentionAndHalfFullSoil) {
  aeo.HRUs.push_back(Unit("Wiese", 1.5, 60));
  aeo.Store = 5;
  aeo.Snow = 3;
  aeo.HRUs[0].Interception = 2;
  // PrepareCatchment empties store, snow and interception and sums the unit areas, 2 + 1.5 = 3.5
  // ha.
  aeo.PrepareCatchment();
  EXPECT_EQ(aeo.Store, 0);
  EXPECT_EQ(aeo.Snow, 0);
  EXPECT_DOUBLE_EQ(aeo.AreaSum, 3.5);
  const THRU& u = aeo.HRUs[0];
  EXPECT_NEAR(u.CN1, 63.15124724, 1e-7);  // 80 / 1.2668
  // S1 = 25400/CN1 − 254 = 402.209 − 254 = 148.209 mm, and the soil starts half full at 74.1045
  // mm.
  EXPECT_NEAR(u.S1, 148.209, 1e-9);
  EXPECT_NEAR(u.Soil, 74.1045, 1e-9);
  EXPECT_EQ(u.Interception, 0);
  // The divisor depends on the curve number: 1.5336 for CN 60 against 1.2668 for CN 80.
  EXPECT_NEAR(aeo.HRUs[1].CN1, 60 / 1.5336, 1e-9);
}

TEST_F(CatchmentTest, FirstRainStepFillsInterceptionAndRoutesTheExcess) {
  aeo.PrepareRun(run);
  aeo.RainStep(10, run);
  const THRU& u = aeo.HRUs[0];
  // Interception capacity 0.05·148.209 = 7.41045 mm; excess 2.58955 mm enters the soil.
  EXPECT_NEAR(u.Interception, 7.41045, 1e-9);
  EXPECT_NEAR(u.Soil, 74.5802684095, 1e-8);
  // V = 10·2 ha·(1.8556162583 + 0.2581332785) mm = 42.2749907 m³; 300 s of a 1-day store.
  EXPECT_NEAR(aeo.State.Current.Q, 0.1467881623, 1e-9);
  // The store keeps the rest: 42.2749907 − 42.2749907 × 300/86400 = 42.1282026.
  EXPECT_NEAR(aeo.Store, 42.1282025733, 1e-8);
  EXPECT_DOUBLE_EQ(aeo.State.Current.NaturalRunoff, aeo.State.Current.Q);
  EXPECT_EQ(aeo.StepStart.Value1, 0);  // the state before the step
}

TEST_F(CatchmentTest, RainEqualsRunoffPlusEvaporationPlusStorageChange) {
  aeo.HRUs.push_back(Unit("Wiese", 1.5, 60));
  aeo.PrepareRun(run);
  std::vector<double> soilStart;
  for (const THRU& u : aeo.HRUs) soilStart.push_back(u.Soil);

  double rain = 0, evaporation = 0, runoff = 0;  // m³
  std::vector<double> series;
  // There are 28 mm of rain (four 4 mm and eight 1.5 mm steps), then 30 steps of −0.04 mm taken as
  // evaporation.
  for (int i = 0; i < 12; ++i) series.push_back(i % 3 == 0 ? 4.0 : 1.5);
  for (int i = 0; i < 30; ++i) series.push_back(-0.04);  // never empties the interception
  for (double x : series) {
    aeo.RainStep(x, run);
    (x >= 0 ? rain : evaporation) += 10 * std::fabs(x) * aeo.AreaSum;
    runoff += aeo.State.Current.Q;
  }
  EXPECT_GT(runoff, 0);
  EXPECT_GT(aeo.Store, 0);
  // The balance must close within 0.01 % of the rain: water fell and then ran off, evaporated, or
  // is still held in interception, soil, store or snow.
  EXPECT_NEAR(rain, runoff + evaporation + Held(soilStart), 1e-4 * rain);
}

TEST_F(CatchmentTest, WithoutTheWaterBalanceModelNothingHappens) {
  // With NAM off, RainStep changes neither runoff, interception nor store, even with 20 mm of
  // rain.
  Node().NAM = false;
  aeo.PrepareRun(run);
  aeo.RainStep(20, run);
  EXPECT_EQ(aeo.State.Current.Q, 0);
  EXPECT_EQ(aeo.HRUs[0].Interception, 0);
  EXPECT_EQ(aeo.Store, 0);
}

TEST_F(CatchmentTest, FrostStoresSnowWhileEvaporationStillEmptiesInterception) {
  aeo.PrepareRun(run);
  aeo.RainStep(2, run);  // warm: 2 mm stay on the leaves
  ASSERT_NEAR(aeo.HRUs[0].Interception, 2, 1e-12);
  // Below freezing the precipitation goes into Snow and leaves interception at 2 mm.
  run.AirTemperature = -2;
  aeo.RainStep(5, run);
  EXPECT_DOUBLE_EQ(aeo.Snow, 5);
  EXPECT_NEAR(aeo.HRUs[0].Interception, 2, 1e-12);
  aeo.RainStep(-0.5, run);
  EXPECT_NEAR(aeo.HRUs[0].Interception, 1.5, 1e-12);
  // Evaporating 2 mm with 1.5 mm held empties interception to 0, and the snow is left untouched.
  aeo.RainStep(-2, run);
  EXPECT_EQ(aeo.HRUs[0].Interception, 0);
  EXPECT_DOUBLE_EQ(aeo.Snow, 5);
}

TEST_F(CatchmentTest, SnowMeltsByTheDegreeDayFactorUpToTheSnowStore) {
  // 2.47 mm/(d·°C) · 300 s / 86400 s · 4 °C = 0.0343056 mm per step.
  struct Case {
    double snow, melt;
  } cases[] = {{1.0, 0.0343055556}, {0.01, 0.01}, {0, 0}};
  run.AirTemperature = 4;
  // Melt is the degree-day amount capped by the snow present: 0.01 mm melts entirely and nothing
  // melts from 0. Meltwater lands in interception.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.snow);
    aeo.PrepareRun(run);
    aeo.Snow = c.snow;
    aeo.RainStep(0, run);
    EXPECT_NEAR(aeo.Snow, c.snow - c.melt, 1e-9);
    EXPECT_NEAR(aeo.HRUs[0].Interception, c.melt, 1e-9);
  }
}

TEST_F(CatchmentTest, RunoffCarriesTheBackgroundOfTheDischargePointPastConnectors) {
  TCadShape* conShape = nullptr;
  TCadShape* estShape = nullptr;
  Add<TCON>("CON", "Graben", &conShape);
  TEST& est = Add<TEST>("EST", "Bach", &estShape);
  est.Background.Q = 100;  // l/s at mean low flow, loads l/s·mg/l
  est.Background.BSB = 300;
  est.Background.NH4 = 10;
  est.Background.AFS = 1000;
  est.Background.ALK = 250;
  est.Background.PHQ = 780;
  est.Background.DO2 = 181.6;
  // The chain runs catchment → connector → discharge point, so the background is found across the
  // connector.
  ASSERT_TRUE(aeoShape->SetParent(conShape));
  ASSERT_TRUE(conShape->SetParent(estShape));

  aeo.PrepareRun(run);
  aeo.RainStep(10, run);
  const TFrachten& r = aeo.State.Current;
  const double q = r.Q;
  ASSERT_GT(q, 0);
  // Concentrations are the Background load divided by Background.Q: BSB 300/100 = 3, NH4 0.1, AFS
  // 10, ALK 2.5, pH 7.8 and DO2 1.816, each times the runoff. CSB, never set, stays 0.
  EXPECT_NEAR(r.BSB, 3 * q, 1e-12);
  EXPECT_NEAR(r.NH4, 0.1 * q, 1e-12);
  EXPECT_NEAR(r.AFS, 10 * q, 1e-12);
  EXPECT_EQ(r.CSB, 0);
  EXPECT_NEAR(r.ALK, 2.5 * q, 1e-12);
  EXPECT_NEAR(r.PHQ, 7.8 * q, 1e-12);
  EXPECT_NEAR(r.TIC, TICFromPH(7.8, 2.5) * q, 1e-12);
  EXPECT_NEAR(r.DO2, 1.816 * q, 1e-12);

  // Straight to the project node: water without loads.
  ASSERT_TRUE(aeoShape->SetParent(nodeShape));
  // The same rain gives the same water, but with no discharge point downstream the runoff carries
  // no loads.
  aeo.PrepareRun(run);
  aeo.RainStep(10, run);
  EXPECT_NEAR(aeo.State.Current.Q, q, 1e-12);
  EXPECT_EQ(aeo.State.Current.BSB, 0);
  EXPECT_EQ(aeo.State.Current.PHQ, 0);
  EXPECT_EQ(aeo.State.Current.TIC, 0);
}

TEST_F(CatchmentTest, ShortCatchmentStoreDrainsAtMostItsContent) {
  aeo.kD = 0.001;  // 86.4 s, shorter than the 300-s step
  aeo.PrepareRun(run);
  for (int i = 0; i < 20; ++i) {
    // Outflow per step is capped by the store's content, so neither goes negative and the store is
    // empty after 15 dry steps.
    aeo.RainStep(i < 5 ? 10 : 0, run);
    EXPECT_GE(aeo.Store, 0) << "step " << i;
    EXPECT_GE(aeo.State.Current.Q, 0) << "step " << i;
  }
  EXPECT_NEAR(aeo.Store, 0, 1e-12);
}

TEST_F(CatchmentTest, UnitWithoutRetentionKeepsItsRain) {
  aeo.HRUs[0].CN = 0;  // CN1 = 0 would give S1 = −254 mm
  aeo.PrepareRun(run);
  aeo.RainStep(30, run);
  EXPECT_EQ(aeo.State.Current.Q, 0);
  EXPECT_EQ(aeo.Store, 0);
}

TEST_F(CatchmentTest, EventStartEntryKIsTheStateAtTheStartOfRecordedEventK) {
  aeo.PrepareRun(run);
  // Runs one step with rain x; the post-pass follows with the given event state.
  auto step = [&](double x, int recorded, bool began) {
    aeo.RainStep(x, run);
    run.EventCount = recorded;
    // With began set, AfterStep keeps StepStart, the state before that step's rain, under index
    // EventCount. A start is therefore replaced until its event is recorded and the count moves
    // on.
    aeo.AfterStep(run, began);
  };
  step(10, 0, true);  // event 0 begins at the empty state
  step(10, 0, false);
  step(0, 1, false);  // event 0 recorded
  step(0, 1, false);
  const double storeAtB = aeo.Store;
  // B starts under index 1 while one event is recorded. C later starts under the same index and
  // replaces B's entry.
  step(5, 1, true);  // event B begins...
  step(0, 1, false);  // ...and ends without being recorded
  const double storeAtC = aeo.Store;
  const double soilAtC = aeo.HRUs[0].Soil;
  step(8, 1, true);  // event C begins: it is recorded event 1
  step(0, 2, false);
  ASSERT_NE(storeAtB, storeAtC);

  ASSERT_EQ(aeo.EventStarts.size(), 2u);
  ASSERT_EQ(aeo.HRUs[0].EventStarts.size(), 2u);
  EXPECT_EQ(aeo.EventStarts[0].Value1, 0);
  EXPECT_EQ(aeo.EventStarts[1].Value1, storeAtC);

  aeo.RestoreEventStart(1);
  EXPECT_EQ(aeo.Store, storeAtC);
  EXPECT_EQ(aeo.HRUs[0].Soil, soilAtC);
  // Restoring event 0 also brings the unit's soil back to its half-full start.
  aeo.RestoreEventStart(0);
  EXPECT_EQ(aeo.Store, 0);
  EXPECT_NEAR(aeo.HRUs[0].Soil, 74.1045, 1e-9);
  aeo.RestoreEventStart(7);  // unknown: nothing changes
  EXPECT_EQ(aeo.Store, 0);
}

TEST_F(CatchmentTest, RunoffCarriesItsBaseFlowPart) {
  // 20 mm in each of 6 steps, then 30 dry steps. Without groundwater drainage (kB = 0: the
  // safe reciprocal makes its rate 0) all runoff is direct runoff; without soil capacity for
  // direct runoff (cS = 0) all of it is base flow; with both, the base flow is a part of it.
  struct TCase {
    const char* what;
    double kB, cS;
  };
  for (const TCase& c : {TCase{"no groundwater drainage", 0, 0.7},
                         TCase{"no direct runoff", 1, 0}, TCase{"both", 1, 0.7}}) {
    SCOPED_TRACE(c.what);
    aeo.kB = c.kB;
    Node().cS = c.cS;
    aeo.PrepareRun(run);
    double q = 0, base = 0;
    // Each configuration restarts with PrepareRun and runs 6 wet and 30 dry steps.
    for (int i = 0; i < 36; ++i) {
      aeo.RainStep(i < 6 ? 20 : 0, run);
      const TFrachten& r = aeo.State.Current;
      EXPECT_EQ(r.NaturalRunoff, r.Q);
      EXPECT_GE(r.BaseFlow, 0);
      EXPECT_LE(r.BaseFlow, r.Q);
      if (c.kB == 0) {
        EXPECT_EQ(r.BaseFlow, 0);
      }
      if (c.cS == 0) {
        EXPECT_NEAR(r.BaseFlow, r.Q, 1e-12 * r.Q);
      }
      q += r.Q;
      base += r.BaseFlow;
    }
    EXPECT_GT(q, 0);
    if (c.kB > 0 && c.cS > 0) {
      EXPECT_GT(base, 0);
      EXPECT_LT(base, q);
    }
  }
}

TEST_F(CatchmentTest, InheritedStepPassesTheRunoffOnce) {
  run.BalanceActive = true;
  aeo.PrepareRun(run);
  aeo.RainStep(10, run);
  const double q = aeo.State.Current.Q;
  // Step passes the runoff from RainStep to the node as Q and NaturalRunoff and counts it once in
  // the balance.
  aeo.Step(run);
  EXPECT_DOUBLE_EQ(Node().State.Current.Q, q);
  EXPECT_DOUBLE_EQ(Node().State.Current.NaturalRunoff, q);
  EXPECT_DOUBLE_EQ(aeo.State.BalanceSum.Q, q);
}

// --- single area ----------------------------------------------------------------------------

TEST_F(NodesRunTest, SingleAreaAddsItsSubAreasToTheCollectorsSums) {
  TAEK& aek = Add<TAEK>("AEK", "Hof");
  TAE a;
  a.AE = 2;
  a.B = 50;
  a.PSIm = 0.8;
  TAE b;
  b.AE = 1;
  b.B = 20;
  b.PSIm = 1;
  // B is the sealed share in percent: 50 % of 2 ha plus 20 % of 1 ha gives 1.2 ha. With PSIm 0.8
  // and 1, the sealed runoff area is 1.0 ha.
  aek.Areas = {a, b};
  TElement collector;
  collector.Sum.AE = 5;
  collector.Sum.SumAE = 7;
  collector.Sum.AEb = 2;
  collector.Sum.SumAEb = 3;
  collector.Sum.AUVers = 1.5;
  collector.Sum.FDSum = 1.6;
  collector.Sum.E = 120;
  collector.Parameters.Item(0).Q = 6;
  aek.Calculate(collector);
  // Σ AE = 3 ha, Σ AEb = 1 + 0.2 ha, Σ AEb·fD = 0.8 + 0.2 ha.
  EXPECT_DOUBLE_EQ(aek.Sum.AE, 8);
  EXPECT_DOUBLE_EQ(aek.Sum.SumAE, 10);
  EXPECT_DOUBLE_EQ(aek.Sum.AEb, 3.2);
  EXPECT_DOUBLE_EQ(aek.Sum.SumAEb, 4.2);
  // AUVers and FDSum both grow by that 1.0 ha, from 1.5 to 2.5 and from 1.6 to 2.6, while E and
  // the parameter slots pass through.
  EXPECT_DOUBLE_EQ(aek.Sum.AUVers, 2.5);
  EXPECT_DOUBLE_EQ(aek.Sum.FDSum, 2.6);
  EXPECT_EQ(aek.Sum.E, 120);
  EXPECT_EQ(aek.Parameters.Item(0).Q, 6);
}

}  // namespace
}  // namespace lomira
