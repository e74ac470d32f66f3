// Design pass of the structures: the local measure's limitation to its throttle flow and its
// treated load cases; the overflow structures pass the sums on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/k7model.h"
#include "model/nodes.h"
#include "model/structures.h"
#include "model/water_chemistry.h"

namespace lomira {
namespace {

class StructureDesign : public ::testing::Test {
 protected:
  StructureDesign() {
    node = model.AddComponent("NET", kProjectNodeName, 0, 0);
    collector.ModelRef = &model;
    // Upstream: QHx 4, QGx 2, QF 2 (QTx 8); QH24 2, QG24 1 (QT24 5); UQR 10, QR 50, QRT24 3.
    TSUM& z = collector.Sum;
    z.QHx = 4;
    z.QGx = 2;
    z.QF = 2;
    z.QH24 = 2;
    z.QG24 = 1;
    z.QT24direkt = 5;
    z.UQR = 10;
    z.QR = 50;
    z.QRT24 = 3;
    z.SumTF = 25;
    z.VSum = 100;
    z.AFS63r = 1000;
    // Load case 1: 30 l/s at BSB5 100, NH4-N 10, AFS63 200, CSB 300 mg/l, pH 7.2,
    // alkalinity 2.5 mmol/l, deficit 1 mg/l.
    TParameter& u = collector.Parameters.Item(1);
    u.Q = 30;
    u.BSB = 3000;
    u.NH4 = 300;
    u.AFS = 6000;
    u.CSB = 9000;
    u.PHQ = 30 * 7.2;
    u.ALK = 75;
    u.TIC = 30 * TICFromPH(7.2, 2.5);
    u.DO2 = 30;
  }

  TOMA& Measure() {
    TCadShape* s = model.AddComponent("OMA", "Maßnahme", 0, 0);
    auto& m = *dynamic_cast<TOMA*>(ElementOf(s));
    m.V = 50;
    m.Treatment.BSB = 0.5;
    m.Treatment.NH4 = 0.25;
    m.Treatment.AFS = 0.8;
    m.Treatment.CSB = 0.4;
    m.Treatment.DO2 = 10;
    return m;
  }

  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Entwurf", kostra};
  TCadShape* node = nullptr;
  TElement collector;
};

TEST_F(StructureDesign, LocalMeasureLimitsTheFlowsToItsThrottle) {
  struct TCase {
    double qm;
    double qhx, qh24, qf, qrt24, uqr, sumQD;
  } cases[] = {
      // 20 l/s: dry weather (QT24 5) and QRT24 3 pass, 12 of the 60 l/s rain runoff.
      {20, 4, 2, 2, 3, 12, 20},
      // 4 l/s, half the peak dry-weather flow: dry flows halved (QT24 2.5), 1.5 of QRT24.
      {4, 2, 1, 1, 1.5, 0, 4},
      // No throttle given: everything (68 l/s) passes.
      {0, 4, 2, 2, 3, 60, 68},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.qm);
    TOMA& m = Measure();
    m.QM = c.qm;
    m.Calculate(collector);
    EXPECT_NEAR(m.Sum.QHx, c.qhx, 1e-12);
    EXPECT_NEAR(m.Sum.QH24, c.qh24, 1e-12);
    EXPECT_NEAR(m.Sum.QF, c.qf, 1e-12);
    EXPECT_NEAR(m.Sum.QRT24, c.qrt24, 1e-12);
    EXPECT_NEAR(m.Sum.UQR, c.uqr, 1e-12);
    EXPECT_NEAR(m.Sum.SumQD, c.sumQD, 1e-12);
    EXPECT_EQ(m.Sum.QR, 0);
    EXPECT_EQ(m.Sum.SumTF, 0);
    EXPECT_EQ(m.Sum.QT24direkt, 0);  // removes BSB5: nothing passes untreated
    EXPECT_EQ(m.Sum.VSum, 150);
    EXPECT_NEAR(m.Sum.AFS63r, 200, 1e-9);
    EXPECT_EQ(m.Sum.AFS63e, 0);
    EXPECT_TRUE(m.Messages.empty());
  }
}

TEST_F(StructureDesign, LocalMeasureTreatsTheLoadCases) {
  dynamic_cast<TNET*>(ElementOf(node))->O2SatProject = 9;
  TOMA& m = Measure();
  m.QM = 20;
  m.Calculate(collector);
  const TParameter& c = m.Parameters.Item(1);
  EXPECT_NEAR(c.Q, 20, 1e-12);
  EXPECT_NEAR(c.ConcBSB(), 50, 1e-9);
  EXPECT_NEAR(c.ConcNH4(), 7.5, 1e-9);
  EXPECT_NEAR(c.ConcAFS(), 40, 1e-9);
  EXPECT_NEAR(c.ConcCSB(), 180, 1e-9);
  EXPECT_NEAR(c.PH(), 7.2, 1e-12);        // no outflow pH given: that of the inflow
  EXPECT_NEAR(c.ConcALK(), 2.5, 1e-12);
  EXPECT_NEAR(c.ConcDO2(), 0.9, 1e-12);   // 10 % of 9 mg/l
  EXPECT_NEAR(c.ConcTIC(), TICFromPH(7.2, 2.5), 1e-12);
  // Dry weather has no flow upstream: nothing passes.
  EXPECT_EQ(m.Parameters.Item(0).Q, 0);

  m.Treatment.PHQ = 7.0;
  m.Treatment.ALK = 2.0;
  m.Treatment.DO2 = 0;  // 0: the inflow's deficit stays
  m.Calculate(collector);
  EXPECT_NEAR(m.Parameters.Item(1).PH(), 7.0, 1e-12);
  EXPECT_NEAR(m.Parameters.Item(1).ConcALK(), 2.0, 1e-12);
  EXPECT_NEAR(m.Parameters.Item(1).ConcDO2(), 1.0, 1e-12);
}

TEST_F(StructureDesign, LocalMeasureWithoutAnyFlowIsNotConfigured) {
  TOMA& m = Measure();
  m.Calculate(TElement{});
  EXPECT_EQ(m.Messages, std::vector<std::string>{"nicht konfiguriert"});
}

TEST_F(StructureDesign, OverflowStructuresPassTheSumsOn) {
  for (const char* code : {"RUB", "RU", "RKB"}) {
    SCOPED_TRACE(code);
    TElement* e = ElementOf(model.AddComponent(code, std::string("Becken ") + code, 0, 0));
    e->Calculate(collector);
    EXPECT_EQ(e->Sum.QR, 50);
    EXPECT_EQ(e->Sum.VSum, 100);
    EXPECT_EQ(e->Parameters.Item(1).BSB, 3000);
  }
}

}  // namespace
}  // namespace lomira
