// Infiltration elements: design of surface, basin, swale, trench and shaft, the lists their
// forms show, and their pass-through in the run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/infiltration.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"

namespace lomira {
namespace {

// Round intensities, l/(s·ha), for 5 … 4320 min, so that the rates can be followed by hand.
constexpr std::array<double, 18> kTestRain = {200, 150, 120, 100, 80, 60, 50, 40, 30,
                                              25,  20,  15,  10,  8,  6,  5,  3,  2};

class InfiltrationTest : public ::testing::Test {
 protected:
  InfiltrationTest() {
    kostra.Add("Test (n=1)", 1, kTestRain);
    model.AddComponent("NET", kProjectNodeName, 0, 0);
  }

  template <typename T>
  T& Add(const std::string& code, const std::string& name, TCadShape** shape = nullptr) {
    TCadShape* s = model.AddComponent(code, name, 100, 100);
    EXPECT_NE(s, nullptr);
    if (shape) *shape = s;
    return *dynamic_cast<T*>(ElementOf(s));
  }

  // Calculate with a collector that brings the reduced area for infiltration au, ha.
  static void Design(TVersickerung& v, double au) {
    TElement collector;
    collector.Sum.AUVers = au;
    v.Calculate(collector);
  }

  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Test", kostra};
};

TEST_F(InfiltrationTest, SurfaceAreaFollowsPermeabilityAndIntensity) {
  // A_s = A_u·10000 / (10^7·KF / (2·R) − 1).
  struct Case {
    double au, kf, r, as;
  } cases[] = {
      {0.1, 0.0001, 100, 250},     // 1000 / (5 − 1)
      {0.1, 0.00001, 100, -2000},  // 1000 / (0,5 − 1): the soil is too tight
      {0.4, 0.0002, 204.6, 4000 / (2000 / 409.2 - 1)},
      {0.1, 0.00005, 250, 0},      // 10^7·KF/(2R) = 1: the reciprocal of 0 counts as 0
      {0.1, 0, 100, 0},            // no permeability
      {0.1, 0.0001, 0, 0},         // no rain
      {0, 0.0001, 100, 0},         // nothing connected
  };
  TVFL& v = Add<TVFL>("VFL", "Fläche");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kf << " " << c.r);
    v.KF = c.kf;
    v.R = c.r;
    Design(v, c.au);
    EXPECT_NEAR(v.Area, c.as, 1e-9);
    EXPECT_EQ(v.QSerf, 0);
    EXPECT_EQ(v.Volume, 0);
  }
  // The tight soil of the second case: a message and no number in place of -2000 m2.
  v.KF = 0.00001;
  v.R = 100;
  Design(v, 0.1);
  ASSERT_EQ(v.Messages.size(), 1u);
  EXPECT_NE(v.Messages[0].find("Durchlässigkeit zu gering"), std::string::npos);
  EXPECT_EQ(v.Ergebnisse().at(0).Wert, "--");

  v.KF = 0.0001;
  v.R = 100;
  Design(v, 0.1);
  EXPECT_TRUE(v.Messages.empty());
  const auto rows = v.Ergebnisse();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Bezeichnung, "Versickerungsfläche");
  EXPECT_EQ(rows[0].Symbol, "As");
  EXPECT_EQ(rows[0].Einheit, "m2");
  EXPECT_EQ(rows[0].Wert, "  250,00");
  EXPECT_TRUE(v.RegenListe().empty());
}

TEST_F(InfiltrationTest, BasinWithoutPreTreatmentUsesAFifthOfTheBottomPermeability) {
  // LS 10, BS 5, slope 1:2, Z 1: Lo = 14, Bo = 9, As = 50, Ao = 126, Ab = 76,
  // V = 1/3·(126 + 50 + √6300) = 85,1242 m³.
  // Without pre-treatment k = 0,0001/5: Qs,min = 50·0,00002/2·1000 = 0,5 l/s,
  // Qs,max = 76·0,0001/2·1000 + 0,5 = 4,3 l/s, Qs,m = 2,4 l/s.
  // Rates for A_u 0,4 ha: 0,4·r(D) − 85124,18/(72·D); up to 45 min the storage covers the
  // rain (0); the largest at 180 min: 0,4·25 − 6,5682 = 3,4318 l/s.
  TVBE& v = Add<TVBE>("VBE", "Becken");
  v.Regen = "test (N=1)";  // found without regard to case
  v.LS = 10;
  v.BS = 5;
  v.M = 2;
  v.Z = 1;
  v.KFS = 0.0001;
  v.KFB = 0.0001;
  v.Vorreinigung = false;
  Design(v, 0.4);
  EXPECT_DOUBLE_EQ(v.Lo, 14);
  EXPECT_DOUBLE_EQ(v.Bo, 9);
  EXPECT_DOUBLE_EQ(v.Area, 50);
  EXPECT_DOUBLE_EQ(v.Ao, 126);
  EXPECT_DOUBLE_EQ(v.Ab, 76);
  EXPECT_NEAR(v.Volume, 85.12417978, 1e-8);
  EXPECT_NEAR(v.QSmin, 0.5, 1e-12);
  EXPECT_NEAR(v.QSmax, 4.3, 1e-12);
  EXPECT_NEAR(v.Rates[0], 2.4, 1e-12);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(v.Rates[i], 0) << i;
  EXPECT_NEAR(v.Rates[7], 0.295329, 1e-6);   // 60 min: 20 − 19,7047
  EXPECT_NEAR(v.Rates[10], 3.431776, 1e-6);  // 180 min
  EXPECT_NEAR(v.QSerf, 3.431776, 1e-6);
  EXPECT_TRUE(v.Messages.empty());

  v.Vorreinigung = true;  // k = KFS: Qs,min = 2,5, Qs,max = 6,3, Qs,m = 4,4
  Design(v, 0.4);
  EXPECT_NEAR(v.QSmin, 2.5, 1e-12);
  EXPECT_NEAR(v.QSmax, 6.3, 1e-12);
  EXPECT_NEAR(v.Rates[0], 4.4, 1e-12);

  const std::vector<std::string> captions = {
      "undurchlässige Fläche", "Länge oben", "Breite oben", "Fläche Sohle",
      "Fläche oben (WSp)", "Fläche Böschung", "Volumen", "minimale Sickerleistung",
      "maximale Sickerleistung", "mittlere Sickerleistung", "erforderliche Sickerleistung"};
  const auto rows = v.Ergebnisse();
  ASSERT_EQ(rows.size(), captions.size());
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].Bezeichnung, captions[i]);
  EXPECT_EQ(rows[0].Wert, "    0,40");
  EXPECT_EQ(rows[6].Symbol, "V");
  EXPECT_EQ(rows[6].Einheit, "m3");
  EXPECT_EQ(rows[6].Wert, "   85,12");
  EXPECT_EQ(rows[10].Symbol, "Qs,erf");
  EXPECT_EQ(rows[10].Wert, "    3,43");
}

TEST_F(InfiltrationTest, SwaleCountsItsOwnAreaAndReportsTheEmptyingTime) {
  // L 20, B 2, Z 0,3, 1:2: Lo = 20, Bo = 2 + 2·0,3·2 = 3,2, unten 40 m², oben 64 m²,
  // ASi = 52 m², V = 0,3·52 = 15,6 m³, QSm = 52·0,00005/2·1000 = 1,3 l/s,
  // TE = 2·0,3/0,00005 s = 12000 s = 3,333 h. Contributing area 0,4 + 52/10000 = 0,4052 ha;
  // largest rate at 10 min: 0,4052·150 − 15600/(72·10) = 60,78 − 21,6667 = 39,1133 l/s.
  TVMU& v = Add<TVMU>("VMU", "Mulde");
  v.Regen = "Test (n=1)";
  v.KF = 0.00005;
  v.L = 20;
  v.B = 2;
  v.Z = 0.3;
  v.M = 2;
  Design(v, 0.4);
  EXPECT_DOUBLE_EQ(v.Bo, 3.2);
  EXPECT_DOUBLE_EQ(v.AUnten, 40);
  EXPECT_DOUBLE_EQ(v.AOben, 64);
  EXPECT_DOUBLE_EQ(v.ASi, 52);
  EXPECT_NEAR(v.Volume, 15.6, 1e-12);
  EXPECT_NEAR(v.Rates[0], 1.3, 1e-12);
  EXPECT_NEAR(v.TE, 10.0 / 3, 1e-9);
  EXPECT_NEAR(v.Rates[1], 37.706667, 1e-6);  // 5 min: 81,04 − 43,3333
  EXPECT_NEAR(v.QSerf, 39.113333, 1e-6);
  const auto rows = v.Ergebnisse();
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[3].Bezeichnung, "Fläche unten");
  EXPECT_EQ(rows[3].Symbol, "Au");
  EXPECT_EQ(rows[6].Einheit, "cbm");
  EXPECT_EQ(rows[9].Bezeichnung, "Entleerungszeit");
  EXPECT_EQ(rows[9].Einheit, "h");
  EXPECT_EQ(rows[9].Wert, "    3,33");

  v.KF = 0;  // no permeability: no rate and no emptying time, no fault
  Design(v, 0.4);
  EXPECT_EQ(v.Rates[0], 0);
  EXPECT_EQ(v.TE, 0);
}

TEST_F(InfiltrationTest, TrenchStoresWithPorosityAndPipes) {
  // BR 2, HR 1, LR 20: b_Rs = 2,5 m, As = 50 m², QSm = 50·0,00008/2·1000 = 2 l/s.
  // Without pipes s_RR = 0,35, V = 2·1·20·0,35 = 14 m³.
  // One pipe DI 0,3 / DA 0,35: s_RR = 0,35·(2 + π/4·(0,09/0,35 − 0,1225))/2 = 0,368506,
  // V = 40·0,368506 = 14,74024 m³; outlet 1·0,5·20 = 10 dm²; largest rate at 10 min:
  // 0,4·150 − 14740,24/720 = 39,5274 l/s.
  struct Case {
    int a;
    double di, da, srr, volume, qserf, outlet;
  } cases[] = {
      {0, 0, 0, 0.35, 14, 80 - 14000.0 / 360, 0},  // largest at 5 min
      {1, 0.3, 0.35, 0.368505944, 14.740237769, 39.527447543, 10},
  };
  TVRI& v = Add<TVRI>("VRI", "Rigole");
  v.Regen = "Test (n=1)";
  v.KF = 0.00008;
  v.LR = 20;
  v.BR = 2;
  v.HR = 1;
  v.SR = 0.35;
  v.AAUS = 0.5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    v.A = c.a;
    v.DI = c.di;
    v.DA = c.da;
    Design(v, 0.4);
    EXPECT_DOUBLE_EQ(v.BRs, 2.5);
    EXPECT_DOUBLE_EQ(v.Area, 50);
    EXPECT_NEAR(v.Rates[0], 2, 1e-12);
    EXPECT_NEAR(v.SRR, c.srr, 1e-9);
    EXPECT_NEAR(v.Volume, c.volume, 1e-8);
    EXPECT_NEAR(v.QSerf, c.qserf, 1e-8);
    EXPECT_DOUBLE_EQ(v.Auslassflaeche, c.outlet);
  }
  const auto rows = v.Ergebnisse();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].Bezeichnung, "versickerungswirksame Breite");
  EXPECT_EQ(rows[1].Bezeichnung, "Versickerungsfläche");  // without the typo
  EXPECT_EQ(rows[2].Bezeichnung, "Speichervolumen");
  EXPECT_EQ(rows[2].Wert, "   14,74");
}

TEST_F(InfiltrationTest, ShaftGivesFilterPermeabilityAndRequiredDepths) {
  // DA 1,2, DI 1, HR 1: As = π·1,44/4 + π·1,2·1/2 = 3,015929 m², V = π/4 = 0,785398 m³,
  // QSm = 3,015929·0,00005/2·1000 = 0,075398 l/s,
  // kfF = 0,00005·(1,44 + 2,4)/1 = 0,000192 m/s; hS(A) 2,5, hS(B) 3,0, hF 3,5 m;
  // largest rate at 5 min: 0,4·200 − 785,398/360 = 77,8183 l/s.
  TVSC& v = Add<TVSC>("VSC", "Schacht");
  v.Regen = "Test (n=1)";
  v.KF = 0.00005;
  v.DA = 1.2;
  v.DI = 1;
  v.HR = 1;
  Design(v, 0.4);
  EXPECT_NEAR(v.Area, 3.015928947, 1e-9);
  EXPECT_NEAR(v.Volume, 0.785398163, 1e-9);
  EXPECT_NEAR(v.Rates[0], 0.075398224, 1e-9);
  EXPECT_NEAR(v.KFFerf, 0.000192, 1e-15);
  EXPECT_DOUBLE_EQ(v.HSA, 2.5);
  EXPECT_DOUBLE_EQ(v.HSB, 3.0);
  EXPECT_DOUBLE_EQ(v.HFerf, 3.5);
  EXPECT_NEAR(v.QSerf, 77.818338435, 1e-8);
  const auto rows = v.Ergebnisse();
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[1].Einheit, "m3");  // a volume, not an area
  EXPECT_EQ(rows[4].Bezeichnung, "erf. Durchlässigkeit Filterschicht");
  EXPECT_EQ(rows[4].Wert, " 0,000192");
  EXPECT_EQ(rows[7].Bezeichnung, "erforderlicher Flurabstand");
  EXPECT_EQ(rows[7].Wert, "    3,50");

  v.DI = 0;  // no inner diameter: no storage and a filter permeability of 0, no fault
  Design(v, 0.4);
  EXPECT_EQ(v.Volume, 0);
  EXPECT_EQ(v.KFFerf, 0);
  EXPECT_NEAR(v.QSerf, 80, 1e-12);
}

TEST_F(InfiltrationTest, RequiredRatesEdgeCases) {
  // The shaft with V = π/4 m³: rates 0,4·r(D) − 785,398/(60·D·f_Z).
  struct Case {
    const char* what;
    double au, fz, qserf;
  } cases[] = {
      {"nothing connected", 0, 1.2, 0},
      {"f_Z 0 leaves the storage out", 0.4, 0, 80},
      {"f_Z 1,1", 0.4, 1.1, 80 - 785.398163397 / 330},
  };
  TVSC& v = Add<TVSC>("VSC", "Schacht");
  v.Regen = "Test (n=1)";
  v.DA = 1.2;
  v.DI = 1;
  v.HR = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    v.FZ = c.fz;
    Design(v, c.au);
    EXPECT_NEAR(v.QSerf, c.qserf, 1e-9);
    for (int i = 1; i <= 18; ++i) EXPECT_GE(v.Rates[i], 0);
  }
}

TEST_F(InfiltrationTest, MissingRainRowGivesNoRatesAndANote) {
  TVBE& v = Add<TVBE>("VBE", "Becken");
  v.Regen = "Unbekannt";
  v.LS = 10;
  v.BS = 5;
  v.Z = 1;
  Design(v, 0.4);
  ASSERT_EQ(v.Messages.size(), 1u);
  EXPECT_EQ(v.Messages[0], "Die Regenreihe \"Unbekannt\" ist nicht vorhanden.");
  EXPECT_EQ(v.QSerf, 0);
  for (int i = 1; i <= 18; ++i) EXPECT_EQ(v.Rates[i], 0);
  EXPECT_NEAR(v.Rates[0], 0.5, 1e-12);  // needs no rain: 50·0,00002/2·1000, no slopes
  EXPECT_FALSE(v.RainFrequency().has_value());
  EXPECT_TRUE(v.RegenListe().empty());

  v.Regen = "Test (n=1)";  // the note goes with the next calculation
  Design(v, 0.4);
  EXPECT_TRUE(v.Messages.empty());
  EXPECT_EQ(v.RainFrequency(), 1);
}

TEST_F(InfiltrationTest, RainListAndChartShowEveryDuration) {
  TVSC& v = Add<TVSC>("VSC", "Schacht");
  v.Regen = "Test (n=1)";
  v.KF = 0.00005;
  v.DA = 1.2;
  v.DI = 1;
  v.HR = 1;
  Design(v, 0.4);
  const auto list = v.RegenListe();
  ASSERT_EQ(list.size(), 18u);
  struct Case {
    std::size_t i;
    const char* dauer;
    const char* r;
  } cases[] = {{0, "5 min", "  200,00"}, {5, "45 min", "   60,00"}, {6, "1 h", "   50,00"},
               {7, "1,5 h", "   40,00"}, {17, "72 h", "    2,00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dauer);
    EXPECT_EQ(list[c.i].Dauer, c.dauer);
    EXPECT_EQ(list[c.i].RText, c.r);
    EXPECT_EQ(list[c.i].QSerf, v.Rates[c.i + 1]);
  }
  EXPECT_EQ(list[0].QSerfText, "   77,82");

  const TVersickerungsGrafik g = v.Grafik();
  EXPECT_EQ(g.D[17], 4320);
  EXPECT_EQ(g.Labels[17], "4320");
  EXPECT_EQ(g.Erforderlich[0], v.QSerf);
  for (double q : g.Vorhanden) EXPECT_EQ(q, v.Rates[0]);
}

TEST_F(InfiltrationTest, DesignPassTakesTheReducedAreaOfUpstreamSingleAreas) {
  // Two sub-areas: 1 ha at 50 % with fD 0,8 and 0,5 ha at 100 % with fD 1:
  // A_u = 0,5·0,8 + 0,5·1 = 0,9 ha. The swale is not designed on the sealed area (1 ha).
  TCadShape* aekShape = nullptr;
  TCadShape* vmuShape = nullptr;
  TAEK& aek = Add<TAEK>("AEK", "Hof", &aekShape);
  TAE a;
  a.AE = 1;
  a.B = 50;
  a.PSIm = 0.8;
  TAE b;
  b.AE = 0.5;
  b.B = 100;
  b.PSIm = 1;
  aek.Areas = {a, b};
  TVMU& v = Add<TVMU>("VMU", "Mulde", &vmuShape);
  v.Regen = "Test (n=1)";
  v.L = 20;
  v.B = 2;
  v.Z = 0.3;
  v.M = 2;
  ASSERT_TRUE(aekShape->SetParent(vmuShape));
  model.Recalculate();
  EXPECT_NEAR(v.Au, 0.9, 1e-12);
  // 10 min: 0,9052·150 − 21,6667 = 114,1133 l/s.
  EXPECT_NEAR(v.Rates[2], 0.9052 * 150 - 15600.0 / 720, 1e-9);
}

TEST_F(InfiltrationTest, RunPassesEveryInflowOnSoBalanceHolds) {
  // In the run the facility does not infiltrate and stores nothing: over a short rain
  // sequence inflow = passed on (to the project node) + infiltrated (0) + storage change (0).
  TVRI& v = Add<TVRI>("VRI", "Rigole");
  TNET& node = *model.CurrentNet();
  TStepContext run;
  run.BalanceActive = true;
  const double inflow[] = {0, 1.2, 3.5, 0.4, 0.003, 0};  // m³ per step
  double total = 0;
  for (double q : inflow) {
    v.State.Current.Q = q;
    v.State.Current.RainRunoff = q;
    v.State.Current.CSB = q * 107;
    v.Step(run);
    v.State.Current.Clear();  // what the run does after every step
    total += q;
  }
  double netVolume = 0, structureVolume = 0;
  v.AddRemainingVolume(netVolume, structureVolume);
  EXPECT_NEAR(node.State.Current.Q, total, 1e-12);
  EXPECT_NEAR(node.State.Current.RainRunoff, total, 1e-12);
  EXPECT_NEAR(node.State.Current.CSB, total * 107, 1e-9);
  EXPECT_NEAR(v.State.BalanceSum.Q, total, 1e-12);
  EXPECT_EQ(structureVolume, 0);
  EXPECT_EQ(netVolume, 0);
}

}  // namespace
}  // namespace lomira
