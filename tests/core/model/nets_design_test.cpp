// Design pass of the sewer nets: areas, runoff coefficient, dry-weather flows, load cases and
// the notes, on small nets worked by hand.
#include <gtest/gtest.h>

#include <string>

#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"

namespace lomira {
namespace {

class NetDesignTest : public ::testing::Test {
 protected:
  NetDesignTest() { node = model.AddComponent("NET", kProjectNodeName, 0, 0); }

  template <typename T>
  T& Add(const std::string& code, const std::string& name) {
    TCadShape* s = model.AddComponent(code, name, 100, 100);
    return dynamic_cast<T&>(*ElementOf(s));
  }

  // A combined net of two sub-areas: 10 ha at 40 % (category 1, fD 1.0) and 5 ha at 80 %
  // (category 3, fD 0.8): AEK 15 ha, AEb 8 ha, B 53.33 %, PSIm 0.9. 600 inhabitants at
  // 144 l/(E·d): QH24 1 l/s, QHx 2 l/s (X = 12 h); commercial 0.5 l/(s·ha) sealed over
  // 12 h on 365 days: QGx 4 l/s, QG24 2 l/s; infiltration 0.25 l/(s·ha): QF 2 l/s.
  TKEM& HandNet(const std::string& name) {
    TKEM& net = Add<TKEM>("KEM", name);
    net.Areas = {TAE{"Nord", 10, 40, 1.0, 1}, TAE{"Süd", 5, 80, 0.8, 3}};
    net.NGM = 1;
    net.TF = 15;
    net.ED = 40;
    net.WS = 144;
    net.X = 12;
    net.QG = 0.5;
    net.AG = 12;
    net.BG = 365;
    net.QF = 0.25;
    return net;
  }

  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Test", kostra};
  TCadShape* node = nullptr;
};

TEST_F(NetDesignTest, CombinedNetWorkedByHand) {
  TKEM& net = HandNet("Netz");
  model.Recalculate();

  EXPECT_DOUBLE_EQ(net.AEK, 15);
  EXPECT_DOUBLE_EQ(net.AEb, 8);
  EXPECT_DOUBLE_EQ(net.AEb1, 4);
  EXPECT_DOUBLE_EQ(net.AEb3, 4);
  EXPECT_EQ(net.B, 53);
  EXPECT_NEAR(net.PSIm, 0.9, 1e-12);
  // Design rain "Reinhold (n=1,0)": r15 = 100, working row a1 = 0, s1 = 0.92.
  EXPECT_NEAR(net.PSI, 0.92 * 8.0 / 15.0, 1e-12);
  // AFS63: (280·4 + 760·4) kg/a over 5.6·8: 92.857 mg/l.
  EXPECT_NEAR(net.CRAFS63, 4160.0 / 44.8, 1e-9);
  EXPECT_NEAR(net.QH24, 1.0, 1e-12);
  EXPECT_NEAR(net.QG24, 2.0, 1e-12);
  EXPECT_NEAR(net.QFDesign, 2.0, 1e-12);
  EXPECT_NEAR(net.QTx, 8.0, 1e-12);

  const TSUM& s = net.Sum;
  EXPECT_DOUBLE_EQ(s.E, 600);
  EXPECT_NEAR(s.QHx, 2.0, 1e-12);
  EXPECT_NEAR(s.QGx, 4.0, 1e-12);
  EXPECT_NEAR(s.QT24direkt, 5.0, 1e-12);
  EXPECT_DOUBLE_EQ(s.SumAE, 15);
  EXPECT_DOUBLE_EQ(s.SumAEK7, 15);
  EXPECT_DOUBLE_EQ(s.SumAEbK7, 8);
  EXPECT_DOUBLE_EQ(s.SumAEb1, 4);
  EXPECT_DOUBLE_EQ(s.SumAEb3, 4);
  EXPECT_NEAR(s.fD(), 0.9, 1e-12);
  EXPECT_DOUBLE_EQ(s.NGm(), 1);
  EXPECT_NEAR(s.AU, 7.36, 1e-12);
  EXPECT_DOUBLE_EQ(s.AFS63r, 4160);
  EXPECT_DOUBLE_EQ(s.SumTF, 15);
  // QR = r(15 min)·AU = 100·7.36 l/s.
  EXPECT_NEAR(s.QR, 736, 1e-9);
  EXPECT_TRUE(net.Messages.empty());

  // Load cases: dry weather (CH: BSB 500, CSB 1000; CG: BSB 500, CSB 600), and case 2 with
  // the rain rate 1 l/(s·ha) on 8 ha (CR: BSB 20, CSB 107; AFS63 92.857).
  const TParameter& dry = net.Parameters.Item(0);
  EXPECT_NEAR(dry.Q, 5, 1e-12);
  EXPECT_NEAR(dry.BSB, 1 * 500 + 2 * 500, 1e-9);
  EXPECT_NEAR(dry.CSB, 1 * 1000 + 2 * 600, 1e-9);
  EXPECT_NEAR(dry.AFS, 5 * 150, 1e-9);
  EXPECT_NEAR(dry.DO2, 0, 1e-12);
  EXPECT_NEAR(dry.PH(), 7.4, 1e-9);  // both sewage sets have pH 7.4
  const TParameter& wet = net.Parameters.Item(2);
  EXPECT_NEAR(wet.Q, 13, 1e-12);
  EXPECT_NEAR(wet.BSB, 1500 + 8 * 20, 1e-9);
  EXPECT_NEAR(wet.CSB, 2200 + 8 * 107, 1e-9);
  EXPECT_NEAR(wet.AFS, 750 + 8 * 4160.0 / 44.8, 1e-9);
  EXPECT_NEAR(wet.DO2, 8 * model.CurrentNet()->CR.DO2, 1e-9);
  EXPECT_NEAR(net.Parameters.Item(9).Q, 5 + 128 * 8, 1e-9);
}

TEST_F(NetDesignTest, CoefficientFollowsTheProjectDesignRain) {
  TKEM& net = HandNet("Netz");
  // "Muster A138 (n=0,1)": r15 = 176.4 lies 46.4/50 of the way from the row 130 to 180:
  // a1 = 0.0928, s1 = 0.92 − 0.928·0.07 = 0.85504; b = 53.33 %.
  model.CurrentNet()->SetDesignRain(*kostra.Find("Muster A138 (n=0,1)"));
  model.Recalculate();
  EXPECT_NEAR(net.PSI, 0.0928 + 0.85504 * 8.0 / 15.0, 1e-12);
  EXPECT_NEAR(net.Sum.AU, 15 * net.PSI, 1e-12);
  EXPECT_NEAR(net.Sum.QR, 176.4 * net.Sum.AU, 1e-9);

  // The time-coefficient option takes the design inflow instead: AU = Q1 / r(TF).
  model.CurrentNet()->ZEBEV = 1;
  net.Q1 = 882;
  model.Recalculate();
  EXPECT_NEAR(net.Sum.AU, 5, 1e-12);
}

TEST_F(NetDesignTest, FoulNetUpstreamOfCombinedNetAddsItsFlows) {
  TKEM& mixed = HandNet("Misch");
  TKES& foul = Add<TKES>("KES", "Schmutz");
  foul.Shape->SetParent(mixed.Shape);
  // 720 inhabitants at 120 l/(E·d): QH24 1 l/s, QHx 2.4 l/s at X = 10 h; infiltration
  // 0.5 l/s; 10 % of QS24 as rain water: QRT24 0.1 l/s.
  foul.ED = 720;
  foul.WS = 120;
  foul.X = 10;
  foul.QG = 0;
  foul.QF = 0.5;
  foul.PQRT24 = 10;
  model.Recalculate();

  EXPECT_DOUBLE_EQ(foul.Sum.E, 720);
  EXPECT_NEAR(foul.Sum.QHx, 2.4, 1e-12);
  EXPECT_NEAR(foul.Sum.QRT24, 0.1, 1e-12);
  EXPECT_DOUBLE_EQ(foul.Sum.AE, 0);
  EXPECT_DOUBLE_EQ(foul.Sum.AU, 0);
  EXPECT_NEAR(foul.Parameters.Item(0).Q, 1.5, 1e-12);
  for (int i = 1; i < 10; ++i) EXPECT_NEAR(foul.Parameters.Item(i).Q, 1.6, 1e-12) << i;

  const TSUM& s = mixed.Sum;
  EXPECT_DOUBLE_EQ(s.E, 1320);
  EXPECT_NEAR(s.QH24, 2.0, 1e-12);
  EXPECT_NEAR(s.QHx, 4.4, 1e-12);
  EXPECT_NEAR(s.QF, 2.5, 1e-12);
  EXPECT_NEAR(s.QRT24, 0.1, 1e-12);
  EXPECT_NEAR(s.QT24direkt, 6.5, 1e-12);
  EXPECT_DOUBLE_EQ(s.AE, 15);  // the foul net brings no area
  // Flow times add along the chain: 15 + 15 min; r(30) of the Reinhold row
  // 3800/39·(1 − 0.3684) = 61.5405 l/(s·ha). The longest flow time counts only nets with
  // area, and the foul net has none.
  EXPECT_DOUBLE_EQ(s.SumTF, 30);
  EXPECT_DOUBLE_EQ(s.lTF, 15);
  EXPECT_NEAR(s.QR, 3800.0 / 39.0 * 0.6316 * 7.36, 1e-9);
  EXPECT_NEAR(mixed.Parameters.Item(2).Q, 13 + 1.6, 1e-12);
  EXPECT_NEAR(mixed.Parameters.Item(0).Q, 5 + 1.5, 1e-12);
}

TEST_F(NetDesignTest, FoulNetWithoutRainShareHasEqualLoadCases) {
  TKES& foul = Add<TKES>("KES", "Schmutz");
  foul.ED = 500;
  foul.QF = 0.2;
  foul.PQRT24 = 0;
  model.Recalculate();
  for (int i = 1; i < 10; ++i) {
    SCOPED_TRACE(i);
    const TParameter& p = foul.Parameters.Item(i);
    const TParameter& dry = foul.Parameters.Item(0);
    EXPECT_DOUBLE_EQ(p.Q, dry.Q);
    EXPECT_DOUBLE_EQ(p.BSB, dry.BSB);
    EXPECT_DOUBLE_EQ(p.AFS, dry.AFS);
    EXPECT_DOUBLE_EQ(p.PHQ, dry.PHQ);
  }
}

TEST_F(NetDesignTest, Notes) {
  // A combined net without area and inhabitants delivers nothing.
  TKEM& empty = Add<TKEM>("KEM", "Leer");
  empty.Areas.clear();
  // A storm net fed by a combined net receives dry-weather flow.
  TKEM& mixed = HandNet("Misch");
  TKER& storm = Add<TKER>("KER", "Regen");
  mixed.Shape->SetParent(storm.Shape);
  // A storm net of its own is fine.
  TKER& clean = Add<TKER>("KER", "Sauber");
  model.Recalculate();

  EXPECT_EQ(empty.Messages, std::vector<std::string>{"nicht konfiguriert; kein Abfluss"});
  EXPECT_EQ(storm.Messages, std::vector<std::string>{"Fehlanschlüsse!"});
  EXPECT_TRUE(clean.Messages.empty());
  EXPECT_DOUBLE_EQ(clean.Sum.E, 0);
  EXPECT_DOUBLE_EQ(clean.Parameters.Item(0).Q, 0);
  // Its own load cases carry only rain: 2^(i−2) l/(s·ha) on its 10 sealed ha.
  EXPECT_NEAR(clean.Parameters.Item(3).Q, 20, 1e-12);
}

}  // namespace
}  // namespace lomira
