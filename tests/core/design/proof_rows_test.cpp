// The proof rows of a component: the numbers behind the shown values, the sections of the
// lists and the messages, for a storage tank, an overflow, a discharge point and a trench.
// Expected values worked out by hand in the comments.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "../storage_tank_inflow.h"
#include "design/proof_rows.h"
#include "model/discharge_point.h"
#include "model/infiltration.h"
#include "model/k7model.h"
#include "model/nodes.h"
#include "model/structures.h"

namespace lomira {
namespace {

using TKind = TProofRow::TKind;

// The first row with this symbol after the section titled section ("" = anywhere).
const TProofRow* Find(const std::vector<TProofRow>& rows, const std::string& symbol,
                      const std::string& section = "") {
  bool inSection = section.empty();
  for (const TProofRow& r : rows) {
    if (r.Kind == TKind::Section && !section.empty()) inSection = r.Caption == section;
    if (inSection && r.Kind != TKind::Section && r.Symbol == symbol) return &r;
  }
  return nullptr;
}

std::vector<std::string> Sections(const std::vector<TProofRow>& rows) {
  std::vector<std::string> out;
  for (const TProofRow& r : rows) {
    if (r.Kind == TKind::Section) out.push_back(r.Caption);
  }
  return out;
}

std::vector<std::string> Messages(const std::vector<TProofRow>& rows) {
  std::vector<std::string> out;
  for (const TProofRow& r : rows) {
    if (r.Kind == TKind::Message) out.push_back(r.Text);
  }
  return out;
}

// One project with a storage tank, an overflow and a discharge point.
class ProofRowsTest : public ::testing::Test {
 protected:
  ProofRowsTest() {
    node = dynamic_cast<TNET*>(ElementOf(model.AddComponent("NET", kProjectNodeName, 0, 0)));
    node->HNA = 800;
    node->O2SatProject = 10;
    tank = dynamic_cast<TRUB*>(ElementOf(model.AddComponent("RUB", "Becken", 10, 0)));
    overflow = dynamic_cast<TRU*>(ElementOf(model.AddComponent("RU", "Überlauf", 20, 0)));
    point = dynamic_cast<TEST*>(ElementOf(model.AddComponent("EST", "Einleitung", 30, 0)));
  }

  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Nachweis", kostra};
  TNET* node = nullptr;
  TRUB* tank = nullptr;
  TRU* overflow = nullptr;
  TEST* point = nullptr;
};

TEST_F(ProofRowsTest, StorageTankRowsCarryTheNumbersOfItsEmissionProof) {
  // QTx 20 (QSx 19), QT24 10; 10 ha sealed of category I with f_D 1, NG_m 1.5; 50 m³
  // upstream storage; dry weather at CSB 600 mg/l; QM 30.
  TElement collector;
  test::SetStorageTankInflow(collector, model);
  tank->QM = 30;
  tank->Calculate(collector);

  const std::vector<TProofRow> rows = ProofRows(*tank);
  // Only the tank's own list: no dry-weather or rain-water list.
  EXPECT_EQ(Sections(rows),
            (std::vector<std::string>{"----- Ergebnisse -----", "----- Frachtbilanz -----",
                                      "----- Eingangsgrößen -----", "----- Konstanten -----",
                                      "----- Bemessung -----"}));
  struct TCase {
    const char* symbol;
    double number;
    const char* text;
    const char* unit;
  } cases[] = {
      // Q_R,Dr 20, m 9.4, C_b,CSB 873.6, C_e = 1879.4/10.4, e_0 = 3700/(C_e − 70).
      {"e_0,CSB", 3700 / (1879.4 / 10.4 - 70), "33,42", "%"},
      {"Q_R,Dr", 20, "20,00", "l/s"},
      {"m", 9.4, "9,40", "-"},
      {"C_b,CSB", 873.6, "873,60", "mg/l"},
      // V_R,K = (100 − e_0)·56 m³/ha.
      {"V_R,K", (100 - 3700 / (1879.4 / 10.4 - 70)) * 56, "3.728,47", "cbm/ha"},
      {"Q_M", 30, "30,00", "l/s"},
      {"C_K,CSB", 70, "70,00", "mg/l"},
      {"tau", 0.86, "0,8600", "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    const TProofRow* r = Find(rows, c.symbol);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Kind, TKind::Number);
    EXPECT_NEAR(r->Number, c.number, 1e-9);
    EXPECT_EQ(r->Text, c.text);
    EXPECT_EQ(r->Unit, c.unit);
  }
  EXPECT_EQ(Find(rows, "V_s")->Number, tank->Results.V_s);
  EXPECT_TRUE(Messages(rows).empty());

  // A throttle of 11 l/s gives all four notes, listed after the values in their order.
  tank->QM = 11;
  tank->Calculate(collector);
  const std::vector<TProofRow> noted = ProofRows(*tank);
  EXPECT_EQ(Messages(noted), (std::vector<std::string>{"qr < 0,2 l/(s*ha); QD ++", "eo < 25 %",
                                                       "VS > 40 cbm", "m < m erf; QD ++"}));
  EXPECT_EQ(noted.back().Kind, TKind::Message);
  EXPECT_EQ(noted[noted.size() - 5].Symbol, "H2");
}

TEST_F(ProofRowsTest, OverflowShowsItsProofAndTheDryWeatherAndRainWaterLists) {
  // QH24 9, QF 1 (QT24 10); 5 ha sealed, 30 min flow time; 2 l/s QT24 direkt, 8 l/s of
  // throttles upstream; c_t = 900 mg/l.
  TElement collector;
  collector.ModelRef = &model;
  TSUM& z = collector.Sum;
  z.QH24 = 9;
  z.QF = 1;
  z.AEb = 5;
  z.SumTF = 30;
  z.QT24direkt = 2;
  z.SumQD = 8;
  z.SumAEb2 = 2;
  collector.Parameters.Item(0).Q = 10;
  collector.Parameters.Item(0).CSB = 9000;
  overflow->QM = 80;
  overflow->Calculate(collector);

  const std::vector<TProofRow> rows = ProofRows(*overflow);
  EXPECT_EQ(Sections(rows),
            (std::vector<std::string>{"Ergebnisse", "Trockenwetter", "Regenwasser"}));
  // r_krit = 1800/150 = 12; Q_krit = 12·5 + 2 + 8 = 70; m_erf = (900 − 180)/60 = 12;
  // QD_erf = 10·13 = 130; AFS63: 10 % of 530·2 kg/a.
  struct TCase {
    const char* symbol;
    double number;
    const char* text;
  } cases[] = {{"r_krit", 12, "12,00"},  {"Q_krit", 70, "70,00"}, {"m", 7, "7,00"},
               {"m_erf", 12, "12,00"},   {"QD_erf", 130, "130,00"}, {"AFS63_e", 106, "106"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    const TProofRow* r = Find(rows, c.symbol, "Ergebnisse");
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->Number, c.number);
    EXPECT_EQ(r->Text, c.text);
  }
  // The result-bar rows: label as symbol, the own sums after the throttle (all dry weather
  // passes: QT24 10).
  const TProofRow* qt24 = Find(rows, "Q_T,24", "Trockenwetter");
  ASSERT_NE(qt24, nullptr);
  EXPECT_EQ(qt24->Caption, "");
  EXPECT_DOUBLE_EQ(qt24->Number, 10);
  EXPECT_EQ(qt24->Unit, "l/s");
  ASSERT_NE(Find(rows, "SUM Q_Dr", "Regenwasser"), nullptr);
  EXPECT_DOUBLE_EQ(Find(rows, "SUM Q_Dr", "Regenwasser")->Number, 80);
  EXPECT_EQ(Messages(rows),
            (std::vector<std::string>{"m = 7,00 < m erf = 12,00", "QD = 80,00 < QD erf = 130,00"}));
}

TEST_F(ProofRowsTest, DischargePointListsNumbersAndTexts) {
  // Rectangle 2 m × 1 m, kst 25, 0.8 m fall over 500 m; AE0 10 km², MNq 5, Hq1 100, x 0.1;
  // upstream 200 l/s of overflows, 50 ha sealed, AFS63 1000 kg/a; no throttle.
  point->BSO = 2;
  point->BWSP = 2;
  point->HB = 1;
  point->KST = 25;
  point->SOLO = 0.8;
  point->SOLU = 0;
  point->LEN = 500;
  point->AE0 = 10;
  point->SpendeMNQ = 5;
  point->SpendeHQ1 = 100;
  point->X = 0.1;
  point->LQUELL = 100;  // closer than 150 m to the source: "Einleitungsverbot"
  point->WBP1StrukturO = "2";
  point->WBP1StrukturU = "3";
  TElement collector;
  collector.Sum.UQR = 200;
  collector.Sum.SumAEb = 50;
  collector.Sum.SumAEbK7 = 50;
  collector.Sum.AFS63r = 1000;
  point->Calculate(collector);

  const std::vector<TProofRow> rows = ProofRows(*point);
  EXPECT_EQ(Sections(rows), (std::vector<std::string>{"Einleitung", "Hydraulik"}));
  struct TCase {
    const char* symbol;
    const char* unit;
    TKind kind;
    double number;
    const char* text;
  } cases[] = {
      {"MNQ", "l/s", TKind::Number, 50, "50,00"},
      {"QE1_zul", "l/s", TKind::Number, 150, "150,00"},       // 0.1·1000 + 100·50/100
      {"QE1/QE1_zul", "-", TKind::Number, 200.0 / 150, "1,33"},
      {"Q", "l/s", TKind::Number, 1150, "1.150,00"},          // 200 + HQ1ist 950
      {"QD", "l/s", TKind::Text, 0, "--"},                    // no throttle
      {"WBP", "-", TKind::Text, 0, "hoch"},                   // P = trunc(2.5 + 0.5) = 3
      {"AFS63_vorh", "kg/a", TKind::Number, 49000, "49.000"},  // 4800·10 + 1000
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    const TProofRow* r = Find(rows, c.symbol);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Kind, c.kind);
    EXPECT_EQ(r->Unit, c.unit);
    EXPECT_NEAR(r->Number, c.number, 1e-9);
    EXPECT_EQ(r->Text, c.text);
  }
  const std::vector<std::string> messages = Messages(rows);
  EXPECT_EQ(messages, point->Messages);
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Einleitungsverbot"), messages.end());

  // "Hydraulik": thirteen quantities for each of the ten load cases. Nothing arrives in the
  // load cases here, so every case carries the river at MNQ alone; the smallest oxygen
  // content of the cases is the proof's.
  std::vector<const TProofRow*> hydraulics;
  bool inHydraulics = false;
  for (const TProofRow& r : rows) {
    if (r.Kind == TKind::Section) inHydraulics = r.Caption == "Hydraulik";
    if (inHydraulics && r.Kind == TKind::Number) hydraulics.push_back(&r);
  }
  ASSERT_EQ(hydraulics.size(), 130u);
  EXPECT_EQ(hydraulics[0]->Caption, "Q");
  EXPECT_EQ(hydraulics[0]->Symbol, "qrab=0");
  EXPECT_EQ(hydraulics[1]->Symbol, "qrab=0.5");
  EXPECT_EQ(hydraulics[9]->Symbol, "qrab=128");
  EXPECT_EQ(hydraulics[120]->Caption, "NH3-N");
  double minO2 = 1e9;
  for (const TProofRow* r : hydraulics) {
    if (r->Caption == "Q") {
      EXPECT_NEAR(r->Number, 50, 1e-9);
      EXPECT_EQ(r->Text, "50,00");
    }
    if (r->Caption == "O2") minO2 = std::min(minO2, r->Number);
  }
  EXPECT_NEAR(minO2, point->MinO2, 1e-12);
}

TEST_F(ProofRowsTest, TrenchListsItsResultsAndTheRequiredRatePerDuration) {
  constexpr std::array<double, 18> kRain = {200, 150, 120, 100, 80, 60, 50, 40, 30,
                                            25,  20,  15,  10,  8,  6,  5,  3,  2};
  kostra.Add("Test (n=1)", 1, kRain);
  auto* trench = dynamic_cast<TVRI*>(ElementOf(model.AddComponent("VRI", "Rigole", 40, 0)));
  ASSERT_NE(trench, nullptr);
  trench->Regen = "Test (n=1)";
  trench->KF = 0.00008;
  trench->LR = 20;
  trench->BR = 2;
  trench->HR = 1;
  trench->SR = 0.35;
  TElement collector;
  collector.Sum.AUVers = 0.4;
  trench->Calculate(collector);

  const std::vector<TProofRow> rows = ProofRows(*trench);
  const std::vector<std::string> sections = Sections(rows);
  ASSERT_GE(sections.size(), 2u);
  EXPECT_EQ(sections[0], "Ergebnisse");
  EXPECT_EQ(sections[1], "Regen");
  // V = 2·1·20·0.35 = 14 m³; Q_s,erf(5 min) = 0.4·200 − 14000/(60·5·1.2) = 80 − 14000/360.
  EXPECT_DOUBLE_EQ(Find(rows, "V", "Ergebnisse")->Number, 14);
  EXPECT_EQ(Find(rows, "V", "Ergebnisse")->Caption, "Speichervolumen");
  EXPECT_NEAR(Find(rows, "QS", "Ergebnisse")->Number, 80 - 14000.0 / 360, 1e-9);
  const TProofRow* first = Find(rows, "Q_s,erf", "Regen");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Caption, "5 min");
  EXPECT_NEAR(first->Number, 80 - 14000.0 / 360, 1e-9);
  EXPECT_EQ(first->Unit, "l/s");
  // 72 h: 0.4·2 − 14000/(60·4320·1.2) = 0.8 − 0.0450103.
  const TProofRow* last = nullptr;
  int rates = 0;
  for (const TProofRow& r : rows) {
    if (r.Symbol == "Q_s,erf") {
      last = &r;
      ++rates;
    }
  }
  EXPECT_EQ(rates, 18);
  EXPECT_EQ(last->Caption, "72 h");
  EXPECT_NEAR(last->Number, 0.8 - 14000.0 / (60 * 4320 * 1.2), 1e-12);
}

TEST_F(ProofRowsTest, DesignPassLeavesRowsForEveryComponent) {
  // Overflow -> tank -> project node; the overflow's KÜ goes to the discharge point.
  TCadShape* tankShape = model.ElementList()[static_cast<std::size_t>(
                                                 model.ElementListIndexOf("Becken"))]
                             .Shape;
  TCadShape* overflowShape =
      model.ElementList()[static_cast<std::size_t>(model.ElementListIndexOf("Überlauf"))].Shape;
  overflowShape->SetParent(tankShape);
  tank->QM = 30;
  overflow->QM = 80;
  model.Recalculate();
  for (const TElement* e : model.ComputationOrder().Elements) {
    SCOPED_TRACE(e->Name());
    const std::vector<TProofRow> rows = ProofRows(*e);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().Kind, TKind::Section);
  }
  // The tank's rows follow its fields after the pass.
  EXPECT_EQ(Find(ProofRows(*tank), "V_ges")->Number, tank->Results.V_ges);
  EXPECT_EQ(Find(ProofRows(*tank), "Q_M")->Number, 30);
}

}  // namespace
}  // namespace lomira
