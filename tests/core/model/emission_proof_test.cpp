// Emission proof of the overflow structures: the split at the throttle, the storage tank's
// storage method and AFS63 balance, the overflow's critical flow, the settling tank's surface,
// the notes and the result lists. Expected values worked out by hand in the comments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../storage_tank_inflow.h"
#include "model/k7model.h"
#include "model/nodes.h"
#include "model/structures.h"

namespace lomira {
namespace {

using Notes = std::vector<std::string>;

constexpr const char* kNoSettlingNote =
    "ETA_ges <= 0: Zulauffracht <= 280 kg/(ha*a), kein Absetzwirkungsgrad erforderlich";

class EmissionProof : public ::testing::Test {
 protected:
  EmissionProof() {
    node = dynamic_cast<TNET*>(ElementOf(model.AddComponent("NET", kProjectNodeName, 0, 0)));
    node->HNA = 800;
    node->O2SatProject = 10;
    collector.ModelRef = &model;
  }

  template <class T>
  T& Add(const char* code) {
    return *dynamic_cast<T*>(
        ElementOf(model.AddComponent(code, std::string("S") + std::to_string(++count), 0, 0)));
  }

  const TResultRow* FindRow(const std::vector<TResultRow>& rows, const std::string& symbol) {
    for (const TResultRow& r : rows) {
      if (r.Symbol == symbol) return &r;
    }
    return nullptr;
  }

  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Nachweis", kostra};
  TNET* node = nullptr;
  TElement collector;
  int count = 0;
};

// --- split at the throttle -----------------------------------------------------------------

TEST_F(EmissionProof, ThrottleKueAndBueShareTheInflow) {
  // Inflow: QHx 6, QGx 2, QF 2 (QTx 10); QH24 3, QG24 1 (QT24 6); QRT24 4, UQR 10, QR 30:
  // 50 l/s in all.
  TSUM& z = collector.Sum;
  z.E = 500;
  z.QHx = 6;
  z.QGx = 2;
  z.QF = 2;
  z.QH24 = 3;
  z.QG24 = 1;
  z.QRT24 = 4;
  z.UQR = 10;
  z.QR = 30;
  z.SumTF = 20;
  z.AU = 7;
  // Load case 0: 6 l/s dry weather; case 1: 50 l/s at CSB 200 mg/l, deficit 1 mg/l.
  collector.Parameters.Item(0).Q = 6;
  TParameter& u = collector.Parameters.Item(1);
  u.Q = 50;
  u.CSB = 10000;
  u.DO2 = 50;

  TRUB& s = Add<TRUB>("RUB");
  s.QM = 5;
  s.MaxQKUE = 12;
  s.O2DefizitKUE = 20;
  s.O2DefizitBUE = 40;
  s.Calculate(collector);

  // b = 5/10 = 0.5: own QT24 3; QRT24 min(5 - 3, 4) = 2; nothing left for UQR and QR.
  const TSUM& own = s.Sum;
  EXPECT_DOUBLE_EQ(own.QHx, 3);
  EXPECT_DOUBLE_EQ(own.QT24(), 3);
  EXPECT_DOUBLE_EQ(own.QRT24, 2);
  EXPECT_DOUBLE_EQ(own.UQR, 0);
  EXPECT_EQ(own.QR, 0);
  EXPECT_EQ(own.E, 500);
  EXPECT_EQ(own.SumTF, 20);
  EXPECT_EQ(own.AU, 0);
  // l = 0.5·min(1, 12/(10 - 5)) = 0.5: KÜ QT24 3; n = 12 - 3 = 9: QRT24 min(9, 4 - 2) = 2,
  // UQR min(7, 10) = 7, QR min(0, 30) = 0.
  const TSUM& ku = s.OverflowKU->Sum;
  EXPECT_DOUBLE_EQ(ku.QHx, 3);
  EXPECT_DOUBLE_EQ(ku.QT24(), 3);
  EXPECT_DOUBLE_EQ(ku.QRT24, 2);
  EXPECT_DOUBLE_EQ(ku.UQR, 7);
  EXPECT_EQ(ku.SumTF, 20);
  // s = 1 - 0.5 - 0.5 = 0: BÜ takes no dry weather; UQR 10 - 7 = 3 plus QR 30 = 33.
  const TSUM& bu = s.OverflowBU->Sum;
  EXPECT_DOUBLE_EQ(bu.QT24(), 0);
  EXPECT_DOUBLE_EQ(bu.QRT24, 0);
  EXPECT_DOUBLE_EQ(bu.UQR, 33);
  EXPECT_EQ(bu.QR, 0);
  // Nothing is lost: 5 + 12 + 33 = 50.
  EXPECT_DOUBLE_EQ(own.TotalFlow() + ku.TotalFlow() + bu.TotalFlow(), 50);

  // Load case 1: 5 l/s to the throttle, 12 to the KÜ, 33 to the BÜ at CSB 200; the deficits
  // are those set for the overflows: 20 % and 40 % of 10 mg/l.
  struct TCase {
    const TElement* part;
    double q, csb, do2;
  } cases[] = {{&s, 5, 1000, 5}, {s.OverflowKU.get(), 12, 2400, 24},
               {s.OverflowBU.get(), 33, 6600, 132}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.q);
    const TParameter& p = c.part->Parameters.Item(1);
    EXPECT_DOUBLE_EQ(p.Q, c.q);
    EXPECT_DOUBLE_EQ(p.CSB, c.csb);
    EXPECT_DOUBLE_EQ(p.DO2, c.do2);
  }
  EXPECT_DOUBLE_EQ(s.Parameters.Item(0).Q, 5);
  EXPECT_DOUBLE_EQ(s.OverflowKU->Parameters.Item(0).Q, 1);

  // Without a KÜ all the overflow goes to the BÜ.
  s.MaxQKUE = 0;
  s.Calculate(collector);
  EXPECT_EQ(s.OverflowKU->Parameters.Item(1).Q, 0);
  EXPECT_DOUBLE_EQ(s.OverflowBU->Parameters.Item(1).Q, 45);
  EXPECT_DOUBLE_EQ(s.OverflowBU->Sum.TotalFlow(), 45);
}

// --- storage tank --------------------------------------------------------------------------

class StorageTank : public EmissionProof {
 protected:
  StorageTank() {
    // QHx 16, QGx 3, QF 1 (QTx 20, QSx 19); QH24 8, QG24 1 (QT24 10); no QRT24; NG_m 1.5,
    // f_D 1; dry weather at CSB 600 mg/l (the shared inflow), and beside it:
    test::SetStorageTankInflow(collector, model);
    TSUM& z = collector.Sum;
    z.AEb = 4;
    z.QT24direkt = 2;
    z.SumQD = 5;
    z.VSum = 30;
    z.AFS63e = 100;
  }
};

TEST_F(StorageTank, StorageMethodAndAfs63Balance) {
  TRUB& s = Add<TRUB>("RUB");
  s.QM = 30;
  s.V = 100;
  s.Calculate(collector);
  const TRUB::TResults& r = s.Results;
  // Q_R,Dr = 30 - 10 - 0 = 20; q_R,Dr = 20/10 = 2, so a_f = 1; q_T,aM = 1.
  EXPECT_DOUBLE_EQ(r.QRDr, 20);
  EXPECT_DOUBLE_EQ(r.qRDr, 2);
  EXPECT_DOUBLE_EQ(r.a_f, 1);
  // Q_R,e = 3·10·1 + 3.2·20 = 94; m = 94/10 = 9.4; C_T 600 -> m_erf 7, a_C 1; HNA 800 -> a_h 0.
  EXPECT_DOUBLE_EQ(r.QRe, 94);
  EXPECT_DOUBLE_EQ(r.m, 9.4);
  EXPECT_DOUBLE_EQ(r.m_erf, 7);
  EXPECT_DOUBLE_EQ(r.a_C, 1);
  EXPECT_DOUBLE_EQ(r.a_h, 0);
  // x_a = 24·10/20 = 12; dI = (2·1.5 - 1)·0.001 = 0.002; tau = 1^0.45·430·0.002 = 0.86;
  // a_a = (24/12)²·(2 - 0.86)/10 = 0.456; C_b,CSB = 1.456·600 = 873.6.
  EXPECT_DOUBLE_EQ(r.x_a, 12);
  EXPECT_DOUBLE_EQ(r.dI, 0.002);
  EXPECT_NEAR(r.tau, 0.86, 1e-12);
  EXPECT_NEAR(r.a_a, 0.456, 1e-12);
  EXPECT_NEAR(r.CbCSB, 873.6, 1e-9);
  // b_R = 280·10/10 = 280 -> a_R = 1, C_R,a = 107; C_e = (107·9.4 + 873.6)/10.4 = 180.71154;
  // e_0 = 3700/110.71154 = 33.42018 %.
  EXPECT_NEAR(r.CeCSB, 1879.4 / 10.4, 1e-9);
  EXPECT_NEAR(r.e0CSB, 33.420184, 1e-6);
  // L = 2: H1 = 4050/2.551 = 1587.6127, H2 = 63.8/2.5 = 25.52;
  // V_s = 1587.6127/39.420184 - 25.52 = 14.754107 m³/ha; V_ges = 147.54107 m³; V_erf = V_ges
  // - 50 (upstream) = 97.54107 m³.
  EXPECT_NEAR(r.H1, 1587.612701, 1e-6);
  EXPECT_DOUBLE_EQ(r.H2, 25.52);
  EXPECT_NEAR(r.V_s, 14.754107, 1e-6);
  EXPECT_NEAR(r.V_ges, 147.54107, 1e-5);
  EXPECT_NEAR(r.V_erf, 97.54107, 1e-5);
  // AFS63: C_b = (0 + 1 + 0.456)·150 = 218.4; C_R = 280/5.6 = 50;
  // C_e = (50·9.4 + 218.4)/10.4 = 66.192308; V_e = 33.420184·56 = 1871.5303 m³/ha,
  // V_R,K = 66.579816·56 = 3728.4697; F_R,K = 15·3728.4697/1000 = 55.927045,
  // F_e = 1871.5303·66.192308/1000 = 123.88091 kg/ha.
  EXPECT_NEAR(r.CbAFS63, 218.4, 1e-9);
  EXPECT_NEAR(r.CRAFS63, 50, 1e-12);
  EXPECT_NEAR(r.CeAFS63, 688.4 / 10.4, 1e-9);
  EXPECT_NEAR(r.V_e + r.V_RK, 5600, 1e-9);
  EXPECT_NEAR(r.FRKAFS63, 55.927045, 1e-6);
  EXPECT_NEAR(r.FeAFS63, 123.88091, 1e-5);
  EXPECT_NEAR(r.FRausAFS63, 179.80796, 1e-5);
  // CSB: F_R,K = 3728.4697·70/1000 = 260.99288; F_e = 1871.5303·(9.4·107 + 873.6)/10.4/1000
  // = 338.20712 kg/ha.
  EXPECT_NEAR(r.FRKCSB, 260.99288, 1e-5);
  EXPECT_NEAR(r.FeCSB, 338.20712, 1e-5);
  // Critical flow with the element's own sealed area: 15·4 + 2 + 5 = 67 l/s.
  EXPECT_DOUBLE_EQ(r.QRKRIT, 60);
  EXPECT_DOUBLE_EQ(r.QKRIT, 67);

  // Passed on: the volumes and the throttle; of the potential 2800 kg/a the share e_0 is
  // emitted (935.7652), the rest retained; the 835.7652 added here go to the KÜ and BÜ 9:1.
  EXPECT_NEAR(s.Sum.SumV, 147.54107, 1e-5);
  EXPECT_EQ(s.Sum.VSum, 130);
  EXPECT_EQ(s.Sum.SumQD, 30);
  EXPECT_NEAR(s.Sum.AFS63e, 935.76516, 1e-5);
  EXPECT_NEAR(s.Sum.AFS63e + s.Sum.AFS63r, 2800, 1e-9);
  s.MaxQKUE = 10;
  s.Calculate(collector);
  EXPECT_NEAR(s.OverflowKU->Sum.AFS63r, 0.9 * 835.76516, 1e-5);
  EXPECT_NEAR(s.OverflowBU->Sum.AFS63r, 0.1 * 835.76516, 1e-5);

  EXPECT_TRUE(s.Messages.empty());
}

TEST_F(StorageTank, ResultListShowsTheSectionsAndFormattedValues) {
  TRUB& s = Add<TRUB>("RUB");
  s.QM = 30;
  s.Calculate(collector);
  const std::vector<TResultRow> rows = s.ResultRows();
  std::vector<std::string> sections;
  for (const TResultRow& r : rows) {
    if (r.Section) {
      sections.push_back(r.Caption);
      EXPECT_TRUE(r.Symbol.empty() && r.Value.empty() && r.Unit.empty());
    }
  }
  EXPECT_EQ(sections, (std::vector<std::string>{"----- Ergebnisse -----", "----- Frachtbilanz -----",
                                                "----- Eingangsgrößen -----",
                                                "----- Konstanten -----", "----- Bemessung -----"}));
  EXPECT_EQ(rows.front().Caption, "----- Ergebnisse -----");
  EXPECT_EQ(rows.back().Symbol, "H2");
  struct TCase {
    const char* symbol;
    const char* caption;
    const char* value;
    const char* unit;
  } cases[] = {
      {"e_0,CSB", "zulässige Entlastungsrate", "33,42", "%"},
      {"V_s", "spezifisches Speichervolumen", "14,75", "cbm/ha"},
      {"F_R,aus,AFS63", "gesamter spez. AFS63-Frachtaustrag", "179,81", "kg/ha"},
      {"V_R,K", "spez. RW-Volumen im KA-Ablauf", "3.728,47", "cbm/ha"},
      {"Q_M", "Mischwasserabfluss zur Kläranlage", "30,00", "l/s"},
      {"C_K,AFS63", "AFS63-Konzentration im Kläranlagenablauf", "15,00", "mg/l"},
      {"tau", "tau-Wert für Kanalablagerungen", "0,8600", "-"},
      {"a_a", "Einflusswert Kanalablagerungen", "0,4560", "-"},
      {"b_R,AFS63", "Flächenspezifischer Stoffabtrag AFS63", "280,00", "kg/(ha*a)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    const TResultRow* r = FindRow(rows, c.symbol);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Caption, c.caption);
    EXPECT_EQ(r->Value, c.value);
    EXPECT_EQ(r->Unit, c.unit);
  }
}

TEST_F(StorageTank, NotesAdviseOnTheThrottle) {
  struct TCase {
    double qm;
    Notes notes;
  } cases[] = {
      // Q_R,Dr 20, q_R,Dr 2: m 9.4 >= 7, e_0 33 %, V_s 14.8: all well.
      {30, {}},
      // Q_R,Dr 1, q 0.1; a_f = 0.5 + 50/100 = 1; Q_R,e 33.2, m 3.32 < 7;
      // C_e = (355.24 + 873.6)/4.32 = 284.45 -> e_0 17.3 %; L 0.1: H1 6148.2, H2 63.58,
      // V_s = 6148.2/23.25 - 63.58 = 200.9.
      {11,
       {"qr < 0,2 l/(s*ha); QD ++", "eo < 25 %", "VS > 40 cbm", "m < m erf; QD ++"}},
      // Q_R,Dr 50, q 5; Q_R,e 190, m 19; C_e = (2033 + 873.6)/20 = 145.33 -> e_0 49.1 %;
      // L 5: 743.1/55.1 - 18.96 < 0 -> V_s 0.
      {60, {"qr > 2 l/(s*ha); QD --"}},
      // Q_R,Dr 300, q 30; Q_R,e 990, m 99; C_e = (10593 + 873.6)/100 = 114.67 -> e_0 82.8 %.
      {310, {"qr > 2 l/(s*ha); QD --", "eo > 75 %"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.qm);
    TRUB& s = Add<TRUB>("RUB");
    s.QM = c.qm;
    s.Calculate(collector);
    EXPECT_EQ(s.Messages, c.notes);
    EXPECT_GE(s.Results.V_s, 0);
  }
}

TEST_F(StorageTank, WithoutAnyFlowOrAreaEverythingIsZero) {
  TRUB& s = Add<TRUB>("RUB");
  s.QM = 30;
  s.Calculate(TElement{});
  EXPECT_EQ(s.Results.V_s, 0);
  EXPECT_EQ(s.Results.V_ges, 0);
  EXPECT_EQ(s.Results.CbAFS63, 0);
  EXPECT_EQ(s.Results.CeAFS63, 0);
  EXPECT_EQ(s.Results.QRDr, 0);
}

// --- overflow ------------------------------------------------------------------------------

class Overflow : public EmissionProof {
 protected:
  Overflow() {
    // QH24 9, QF 1 (QT24 10); sealed area 5 ha, flow time 30 min; QT24 direkt 2 and 8 l/s of
    // throttles upstream; 2 ha of category II (1060 kg/a), 50 kg/a emitted upstream.
    TSUM& z = collector.Sum;
    z.QH24 = 9;
    z.QF = 1;
    z.AEb = 5;
    z.SumTF = 30;
    z.QT24direkt = 2;
    z.SumQD = 8;
    z.SumAEb2 = 2;
    z.AFS63e = 50;
    collector.Parameters.Item(0).Q = 10;
    collector.Parameters.Item(0).CSB = 9000;  // c_t = 9000/10 = 900 mg/l
  }
};

TEST_F(Overflow, CriticalAndRequiredThrottleFlow) {
  // r_krit = max(1800/(30 + 120), 7.5) = 12; QRKRIT = 12·5 = 60; QKRIT = 60 + 2 + 8 = 70;
  // m_erf = (900 - 180)/60 = 12; QD_erf = max(70, 10·13) = 130.
  struct TCase {
    double qm, m;
    Notes notes;
  } cases[] = {
      {140, 13, {}},
      {80, 7, {"m = 7,00 < m erf = 12,00", "QD = 80,00 < QD erf = 130,00"}},
      {60,
       5,
       {"m = 5,00 < m erf = 12,00", "QD = 60,00 < QKRIT = 70,00",
        "QD = 60,00 < QD erf = 130,00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.qm);
    TRU& s = Add<TRU>("RU");
    s.QM = c.qm;
    s.Calculate(collector);
    EXPECT_DOUBLE_EQ(s.Results.Rkrit, 12);
    EXPECT_DOUBLE_EQ(s.Results.QRKRIT, 60);
    EXPECT_DOUBLE_EQ(s.Results.QKRIT, 70);
    EXPECT_DOUBLE_EQ(s.Results.ct, 900);
    EXPECT_DOUBLE_EQ(s.Results.m_erf, 12);
    EXPECT_DOUBLE_EQ(s.Results.QD_erf, 130);
    EXPECT_DOUBLE_EQ(s.Results.m, c.m);
    EXPECT_EQ(s.Messages, c.notes);
    // AFS63: 10 % of 1060 kg/a emitted, 90 % retained; the KÜ carries 106 - 50 = 56.
    EXPECT_DOUBLE_EQ(s.Sum.AFS63e, 106);
    EXPECT_DOUBLE_EQ(s.Sum.AFS63r, 954);
    EXPECT_DOUBLE_EQ(s.OverflowKU->Sum.AFS63r, 56);
    EXPECT_EQ(s.Sum.SumQD, c.qm);
  }
}

TEST_F(Overflow, CriticalRainIntensityFollowsTheFlowTime) {
  struct TCase {
    double tf, rkrit;
  } cases[] = {{0, 15}, {30, 12}, {120, 7.5}, {300, 7.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tf);
    collector.Sum.SumTF = c.tf;
    TRU& s = Add<TRU>("RU");
    s.QM = 140;
    s.Calculate(collector);
    EXPECT_DOUBLE_EQ(s.Results.Rkrit, c.rkrit);
  }
}

TEST_F(Overflow, ResultListShowsTheProofValues) {
  TRU& s = Add<TRU>("RU");
  s.QM = 80;
  s.Calculate(collector);
  const std::vector<TResultRow> rows = s.ResultRows();
  ASSERT_NE(FindRow(rows, "Q_krit"), nullptr);
  EXPECT_EQ(FindRow(rows, "Q_krit")->Value, "70,00");
  EXPECT_EQ(FindRow(rows, "QD_erf")->Value, "130,00");
  EXPECT_EQ(FindRow(rows, "AFS63_e")->Value, "106");
  EXPECT_EQ(FindRow(rows, "r_krit")->Unit, "l/(s*ha)");
}

// --- settling tank -------------------------------------------------------------------------

class SettlingTank : public EmissionProof {
 protected:
  SettlingTank() {
    // 10 ha sealed, all of category III: 7600 kg/a, 760 kg/(ha·a). No foul water.
    TSUM& z = collector.Sum;
    z.AEb = 10;
    z.SumAEb = 10;
    z.SumAEb3 = 10;
    z.E = 100;
    z.VSum = 20;
  }
};

TEST_F(SettlingTank, RequiredSurfaceFromTheAfs63Balance) {
  TRKB& s = Add<TRKB>("RKB");
  s.QM = 100;
  s.MaxQKUE = 100;
  s.Calculate(collector);
  const TRKB::TResults& r = s.Results;
  // Q_krit = 200, Q_r,krit = 200 - 0, r_krit = 200/10 = 20.
  EXPECT_DOUBLE_EQ(r.Q_krit, 200);
  EXPECT_DOUBLE_EQ(r.r_krit, 20);
  // b_zu = 760, b_BÜ = 76; ETA_ges = 1 - 204/684 = 0.7017544;
  // q_A,b = -8.333·ln(0.7017544) - 1.6629 = 1.2884137 m/h.
  EXPECT_DOUBLE_EQ(r.B_AFS63zu, 7600);
  EXPECT_DOUBLE_EQ(r.b_BUEAFS63, 76);
  EXPECT_NEAR(r.ETA_ges, 1 - 204.0 / 684, 1e-12);
  EXPECT_NEAR(r.q_Ab, 1.2884137, 1e-6);
  // Q_bem = (10·20 + 0)·3.6 = 720 m³/h; A_erf = 720/1.2884137 = 558.8267 m²; V 1117.653 m³.
  EXPECT_DOUBLE_EQ(r.Q_bem, 720);
  EXPECT_NEAR(r.A_erf, 558.8267, 1e-4);
  EXPECT_NEAR(s.Sum.SumV, 1117.6534, 1e-4);
  // C_R = 760/560·100 = 135.714; ETA_sed = 0.667·exp(-0.1279·1.2884137) = 0.565665;
  // C_e,KÜ = 58.94547; e0 = (50 - 13.5 - 13.5714)/(0.9·43.94547) = 57.97228 %.
  EXPECT_NEAR(r.ETA_sed, 0.565665, 1e-6);
  EXPECT_NEAR(r.C_eKUE, 58.94547, 1e-5);
  EXPECT_NEAR(r.e0, 57.97228, 1e-5);
  // The balance closes at the permitted 280 kg/(ha·a): 31.77296 + 172.22704 + 76.
  EXPECT_NEAR(r.b_eK, 31.77296, 1e-5);
  EXPECT_NEAR(r.b_eges, 280, 1e-9);
  EXPECT_NEAR(s.Sum.AFS63e, 2482.2704, 1e-4);
  EXPECT_EQ(s.Sum.VSum, 20);
  EXPECT_TRUE(s.Messages.empty());

  const std::vector<TResultRow> rows = s.ResultRows();
  ASSERT_EQ(rows.size(), 20u);
  struct TCase {
    const char* symbol;
    const char* caption;
    const char* value;
    const char* unit;
  } cases[] = {
      {"B_AFS63,zu", "AFS63-Zulauffracht", "7.600", "kg/a"},
      {"a_BÜ", "Abflussanteil Beckenüberlauf", "10,00", "%"},
      {"ETA_ges", "erforderlicher Gesamtwirkungsgrad", "70,18", "%"},
      {"A_erf", "erforderliche Beckenoberfläche", "559", "m2"},
      {"V_erf", "erforderliches Beckenvolumen (T=2,0 m)", "1.118", "m3"},
      {"Q_bem", "Bemessungszufluss", "720", "m3/h"},
      {"ETA_sed", "AFS63-Sedimentationwirkungsgrad", "56,57", "%"},
      {"B_AFS63,e", "AFS63-Entlastungsfracht", "2.482", "kg/a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    const TResultRow* row = FindRow(rows, c.symbol);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Caption, c.caption);
    EXPECT_EQ(row->Value, c.value);
    EXPECT_EQ(row->Unit, c.unit);
  }
}

TEST_F(SettlingTank, NotesOnWrongConnectionsCriticalRainAndLoad) {
  struct TCase {
    const char* name;
    double qhx, qm, aeb1, aeb3;
    Notes notes;
  } cases[] = {
      {"foul water in a storm net", 1, 100, 0, 10, {"Fehlanschlüsse!"}},
      // r_krit = (100 + 40)/10 = 14 < 15.
      {"small throttle", 0, 40, 0, 10, {"r_krit < 15 l/(s*ha)"}},
      // 8 ha of category I: b_zu 224 kg/(ha·a) needs no settling (ETA_ges < 0); no retention
      // is credited, 224 kg/(ha·a) are emitted, below 280: no "b_e,ges" note (computed with
      // the unbounded surface loading it would read 313.6 > 280), but the note that no
      // settling is required.
      {"low inflow load", 0, 100, 8, 0, {kNoSettlingNote}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    collector.Sum.QHx = c.qhx;
    collector.Sum.SumAEb1 = c.aeb1;
    collector.Sum.SumAEb3 = c.aeb3;
    TRKB& s = Add<TRKB>("RKB");
    s.QM = c.qm;
    s.MaxQKUE = 100;
    s.Calculate(collector);
    EXPECT_EQ(s.Messages, c.notes);
  }
}

TEST_F(SettlingTank, InflowLoadAt280NeedsNoSettling) {
  // Roofs only: 10 ha of category I, 2800 kg/a, b_zu = 280, b_BÜ = 28;
  // ETA_ges = 1 - (280 - 28)/(280 - 28) = 0: ln(0) has no value, and neither have the surface
  // loading and the rows that follow from it. Q_bem = (10·15 + 0)·3.6 = 540 m3/h stays.
  collector.Sum.SumAEb3 = 0;
  collector.Sum.SumAEb1 = 10;
  TRKB& s = Add<TRKB>("RKB");
  s.QM = 50;
  s.MaxQKUE = 100;
  s.Calculate(collector);
  EXPECT_EQ(s.Results.ETA_ges, 0);
  EXPECT_EQ(s.Messages, Notes{kNoSettlingNote});
  const std::vector<TResultRow> rows = s.ResultRows();
  for (const char* symbol : {"q_A,b", "A_erf", "V_erf", "ETA_sed", "C_e,KÜ", "e0", "b_e,K",
                             "b_e,KÜ", "b_e,ges"}) {
    SCOPED_TRACE(symbol);
    ASSERT_NE(FindRow(rows, symbol), nullptr);
    EXPECT_EQ(FindRow(rows, symbol)->Value, "--");
  }
  EXPECT_EQ(FindRow(rows, "Q_bem")->Value, "540");
  EXPECT_EQ(FindRow(rows, "ETA_ges")->Value, "0,00");
  // No storage required; the whole inflow load counts as emitted: 2800 kg/a.
  EXPECT_EQ(s.Sum.SumV, 0);
  EXPECT_DOUBLE_EQ(s.Sum.AFS63e, 2800);
  EXPECT_EQ(FindRow(rows, "B_AFS63,e")->Value, "2.800");
}

TEST_F(SettlingTank, WithoutRequiredEfficiencyTheLoadingIsNoNumber) {
  // As the case "low inflow load" above: 8 ha of category I give b_zu = 224 kg/(ha·a),
  // b_BÜ = 22.4; ETA_ges = 1 - (280 - 22.4)/(224 - 22.4) = -0.278 < 0: ln(ETA_ges) has no value.
  collector.Sum.SumAEb1 = 8;
  collector.Sum.SumAEb3 = 0;
  TRKB& s = Add<TRKB>("RKB");
  s.QM = 100;
  s.MaxQKUE = 100;
  s.Calculate(collector);
  for (const TResultRow& row : s.ResultRows()) {
    if (row.Symbol == "q_A,b" || row.Symbol == "A_erf" || row.Symbol == "V_erf") {
      SCOPED_TRACE(row.Symbol);
      EXPECT_EQ(row.Value, "--");
    } else {
      EXPECT_EQ(row.Value.find("NAN"), std::string::npos) << row.Symbol;
    }
  }
}

TEST_F(SettlingTank, WithoutThrottleTheTankEndsTheDesignChain) {
  TRKB& s = Add<TRKB>("RKB");
  s.MaxQKUE = 150;
  s.Calculate(collector);
  EXPECT_EQ(s.Sum.E, 0);
  EXPECT_EQ(s.Sum.AEb, 0);
  EXPECT_EQ(s.Sum.SumAEb3, 0);
  EXPECT_EQ(s.Sum.SumV, 0);
  EXPECT_EQ(s.Sum.VSum, 0);
  // The emitted load stays: the overflows still reach the water.
  EXPECT_GT(s.Sum.AFS63e, 0);
  EXPECT_DOUBLE_EQ(s.Results.Q_krit, 150);
}

}  // namespace
}  // namespace lomira
