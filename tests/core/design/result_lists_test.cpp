// The result-bar lists: rows of a small net, the project node's T_m and the discharge point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/result_lists.h"
#include "model/discharge_point.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"

namespace lomira {
namespace {

std::vector<std::string> Captions(const TResultList& rows) {
  std::vector<std::string> out;
  for (const TResultBarRow& r : rows) out.push_back(r.Caption);
  return out;
}

const TResultBarRow& Find(const TResultList& rows, const std::string& caption) {
  for (const TResultBarRow& r : rows)
    if (r.Caption == caption) return r;
  static const TResultBarRow none{"?", "?", "?", 0};
  ADD_FAILURE() << "no row " << caption;
  return none;
}

// A combined net with these sums: 1000 inhabitants; QHx 5, QGx 1, QF 2, QH24 2.5, QG24 0.5
// (QSx 6, QTx 8, QS24 3, QT24 5 l/s); QR 300 l/s over AU 2 ha after 20 min flow time;
// 10 ha catchment with slope group 2, 4 ha sealed (1, 2, 1 ha in the categories) with an
// fD sum of 3.6 ha; AFS63 of the rain runoff 2100 kg/a; peak runoff coefficient 0.55.
// Project: hNa 700 mm, PSIa 0.5.
class ResultListsNet : public ::testing::Test {
 protected:
  void SetUp() override {
    model.AddComponent("NET", kProjectNodeName, 0, 0);
    TNET* node = model.CurrentNet();
    node->HNA = 700;
    node->PSIA = 0.5;
    net = dynamic_cast<TKEZ*>(ElementOf(model.AddComponent("KEM", "Netz", 0, 0)));
    ASSERT_NE(net, nullptr);
    TSUM& s = net->Sum;
    s.E = 1000;
    s.QHx = 5;
    s.QGx = 1;
    s.QF = 2;
    s.QH24 = 2.5;
    s.QG24 = 0.5;
    s.QR = 300;
    s.AU = 2;
    s.SumTF = 20;
    s.lTF = 25;
    s.AE = s.SumAE = 10;
    s.NGMSum = 2 * 10;
    s.AEb = s.SumAEb = 4;
    s.SumAEb1 = 1;
    s.SumAEb2 = 2;
    s.SumAEb3 = 1;
    s.FDSum = 3.6;
    s.AFS63r = 2100;
    net->PSI = 0.55;
  }

  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Test", kostra};
  TKEZ* net = nullptr;
};

TEST_F(ResultListsNet, NetShowsDryWeatherRainWaterAndNetLists) {
  const TResultBar bar = ResultBarFor(*net);
  EXPECT_TRUE(bar.ShowDryWeather);
  EXPECT_TRUE(bar.ShowRainWater);
  EXPECT_TRUE(bar.Project.empty());
  EXPECT_TRUE(bar.Own.empty());

  EXPECT_EQ(Captions(bar.DryWeather),
            (std::vector<std::string>{"E", "Q_H", "Q_G", "Q_S", "Q_F", "Q_T", "Q_H,24", "Q_G,24",
                                      "Q_S,24", "Q_T,24", "Q_R,Tr"}));
  EXPECT_EQ(Captions(bar.RainWater),
            (std::vector<std::string>{"uQ_R", "Q_R", "Q_Bem", "r", "Sum T_F", "LTF", "NG_m", "A_E",
                                      "A_b,a", "SUM A_E", "SUM A_b,a,I", "SUM A_b,a,II",
                                      "SUM A_b,a,III", "SUM A_b,a", "A_u", "AFS63_R", "SUM V_erf",
                                      "SUM Q_Dr", "f_D"}));
  EXPECT_EQ(Captions(bar.Net), (std::vector<std::string>{"f_R", "aa", "PSI-s"}));

  struct Expect {
    const TResultList* list;
    const char* caption;
    const char* text;
    const char* unit;
  } rows[] = {
      {&bar.DryWeather, "E", "1.000", "-"},
      {&bar.DryWeather, "Q_S", "6,00", "l/s"},
      {&bar.DryWeather, "Q_T", "8,00", "l/s"},
      {&bar.DryWeather, "Q_T,24", "5,00", "l/s"},
      // Q_Bem = QT24 + UQR + QR + QRT24 = 5 + 0 + 300 + 0
      {&bar.RainWater, "Q_Bem", "305,00", "l/s"},
      // flow time 20 ≥ 15 min: r = QR/AU = 300/2
      {&bar.RainWater, "r", "150,00", "l/(s*ha)"},
      {&bar.RainWater, "NG_m", "2,00", "-"},  // 20/10
      {&bar.RainWater, "SUM A_b,a,II", "2,00", "ha"},
      {&bar.RainWater, "AFS63_R", "2.100", "kg/a"},
      {&bar.RainWater, "f_D", "0,90", "-"},  // 3.6/4
      // f_R = 800·0.7/(700·0.5) = 1.6
      {&bar.Net, "f_R", "1,60", "-"},
      // aa = 2^(8/5)·(2 − 0.43·(2·2 − 1)·0.45^(5/3.6))/10
      //    = 3.031433·(2 − 1.29·0.329880)/10 = 0.477287
      {&bar.Net, "aa", "0,48", "-"},
      {&bar.Net, "PSI-s", "0,55", "-"},
  };
  for (const Expect& e : rows) {
    SCOPED_TRACE(e.caption);
    const TResultBarRow& row = Find(*e.list, e.caption);
    EXPECT_EQ(row.Text, e.text);
    EXPECT_EQ(row.Unit, e.unit);
  }
  EXPECT_NEAR(Find(bar.Net, "aa").Value, 0.4772870107750319, 1e-12);
}

TEST_F(ResultListsNet, ShortFlowTimeShowsTheDesignRainsFifteenMinuteIntensity) {
  net->Sum.SumTF = 10;
  const TResultBar bar = ResultBarFor(*net);
  const double r15 = model.CurrentNet()->DesignRain.R15();
  EXPECT_DOUBLE_EQ(Find(bar.RainWater, "r").Value, r15);
  EXPECT_NE(r15, 150.0);
}

TEST(ResultLists, RainIntensityWithoutReducedAreaHasNoValue) {
  // From 15 minutes on r is QR / AU: 150 l/s over 2 ha gives 75; without a reduced area (the
  // project node, a connector below a natural catchment) the quotient has no value.
  struct TCase {
    double au;
    bool isText;
    std::string text;
  } cases[] = {{2, false, "75,00"}, {0, true, "--"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.au);
    TSUM s;
    s.SumTF = 20;
    s.QR = 150;
    s.AU = c.au;
    const TResultList rows = RainWaterRows(s, nullptr);
    EXPECT_EQ(Find(rows, "r").IsText, c.isText);
    EXPECT_EQ(Find(rows, "r").Text, c.text);
  }
}

TEST(ResultLists, ProjectFlowTimeTm) {
  struct Case {
    const char* what;
    double ngm, sealed;  // slope group; sealed area of a 10 ha catchment
    int tm;
  } cases[] = {
      {"flat and at most half sealed", 1, 5, 15},
      {"slope group 2", 2, 8, 10},
      {"steep but half sealed", 4, 5, 10},
      {"steep and more than half sealed", 4, 6, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TNET node;
    node.Sum.SumAE = 10;
    node.Sum.NGMSum = c.ngm * 10;
    node.Sum.SumAEb = c.sealed;
    const TResultBar bar = ResultBarFor(node);
    ASSERT_EQ(bar.Project.size(), 1u);
    EXPECT_EQ(bar.Project[0].Caption, "T_m");
    EXPECT_EQ(bar.Project[0].Text, std::to_string(c.tm));
    EXPECT_EQ(bar.Project[0].Unit, "min");
    EXPECT_TRUE(bar.ShowDryWeather && bar.ShowRainWater);
  }
}

TEST(ResultLists, FactorsFallBackToZero) {
  TSUM empty;
  // 2^0·(2 − 0.43·(−1)·0.45^0)/10 = 0.243: nothing to divide gives the safe 0 exponents.
  EXPECT_NEAR(FactorAA(empty), 0.243, 1e-12);
  EXPECT_DOUBLE_EQ(FactorFR(0, 0.7), 0.0);
}

// The discharge point of the design tests: rectangle 2 m × 1 m, kst 25, I = 0.0016 (QVoll
// 1259.92 l/s, A 2 m², v 0.63 m/s), AE0 10 km², MNq 5, Hq1 100, x 0.1; upstream 200 l/s of
// overflows, 50 ha sealed area, AFS63 1000 kg/a.
TEST(ResultLists, DischargePointProof) {
  TEST point;
  point.BSO = 2;
  point.BWSP = 2;
  point.HB = 1;
  point.KST = 25;
  point.SOLO = 0.8;
  point.SOLU = 0;
  point.LEN = 500;
  point.AE0 = 10;
  point.SpendeMNQ = 5;
  point.SpendeHQ1 = 100;
  point.X = 0.1;
  point.LQUELL = 1000;
  point.WBP1StrukturO = "2";
  point.WBP1StrukturU = "3";
  TElement collector;
  collector.Sum.UQR = 200;
  collector.Sum.SumAEb = 50;
  collector.Sum.SumAEbK7 = 50;
  collector.Sum.AFS63r = 1000;
  point.Calculate(collector);

  const TResultBar bar = ResultBarFor(point);
  EXPECT_FALSE(bar.ShowDryWeather);
  EXPECT_FALSE(bar.ShowRainWater);
  EXPECT_EQ(Captions(bar.Own),
            (std::vector<std::string>{"MNQ", "HQ1_pnat", "HQ1_ist", "QE1", "QE1_zul",
                                      "QE1/QE1_zul", "Q", "Q/HQ1_pnat", "x_zul", "x", "I_S", "I_S",
                                      "A_voll", "Q_voll", "v_voll", "QD", "Punkte WBP", "WBP", "WBP",
                                      "SUM AEBK7", "AFS63_zul", "AFS63_vorh", "AFS63_E,zul",
                                      "AFS63_E.vorh"}));
  const std::vector<std::string> texts = {
      "50,00", "1.000,00", "950,00",
      "200,00",    // QE1 = Q_Bem = 200 (unthrottled)
      "150,00",    // 0.1·1000 + 100·50/100
      "1,33",      // 200/150
      "1.150,00",  // QE1 + HQ1ist
      "1,15",
      "0,10",      // x_zul
      "0,10",      // (1150 − 100·50/100)/1000 − 1
      "1,60", "625,00", "2,00", "1.260", "0,63",
      "--",        // no throttle
      "3,00", "hoch", "2,00", "50,00",
      "96.000",    // 9600·10
      "49.000",    // 4800·10 + 1000
      "50.400",    // 4800·10 + 4800·0.5
      "1.000"};
  ASSERT_EQ(bar.Own.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(bar.Own[i].Caption);
    EXPECT_EQ(bar.Own[i].Text, texts[i]);
  }
  EXPECT_EQ(Find(bar.Own, "Q_voll").Unit, "l/s");
  EXPECT_EQ(Find(bar.Own, "A_voll").Unit, "m**2");
}

}  // namespace
}  // namespace lomira
