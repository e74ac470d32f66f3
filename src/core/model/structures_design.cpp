// Emission proof of the overflow structures: the split of the design sums and load cases at
// the throttle, the storage tank's storage method, the overflow's critical flow, the settling
// tank's required surface, their notes and their result lists.
#include <algorithm>
#include <cmath>

#include "base/formats.h"
#include "base/numeric.h"
#include "model/nodes.h"
#include "model/structures.h"

namespace lomira {

namespace {

// Fixed concentrations of the proof, mg/l.
constexpr double kCR_CSB = 107;     // CSB of rain runoff
constexpr double kCK_CSB = 70;      // CSB of the treatment-plant effluent
constexpr double kCT_AFS63 = 150;   // AFS63 of dry-weather flow
constexpr double kCK_AFS63 = 15;    // AFS63 of the treatment-plant effluent

// All nine fields of u times f (the design split keeps every concentration, pH included).
TParameter Scaled(const TParameter& u, double f) {
  TParameter c = u;
  c.Q *= f;
  c.BSB *= f;
  c.NH4 *= f;
  c.AFS *= f;
  c.CSB *= f;
  c.ALK *= f;
  c.PHQ *= f;
  c.TIC *= f;
  c.DO2 *= f;
  return c;
}

void SetDryWeather(TSUM& s, const TSUM& z, double f) {
  s.QHx = z.QHx * f;
  s.QGx = z.QGx * f;
  s.QF = z.QF * f;
  s.QH24 = z.QH24 * f;
  s.QG24 = z.QG24 * f;
}

TResultRow Section(const char* title) { return TResultRow{title, "", "", "", true, 0.0}; }

TResultRow Row(const char* caption, const char* symbol, double value, const char* unit,
               const char* pattern = "###,##0.00") {
  return TResultRow{caption, symbol, FormatFloat(pattern, value), unit, false, value};
}

TResultRow RowN(const char* caption, const char* symbol, double value, const char* unit,
                int decimals) {
  return TResultRow{caption, symbol, FormatNumber(value, decimals), unit, false, value};
}

constexpr const char* kFine = "###,##0.0000";

constexpr const char* kNoSettlingNeeded =
    "ETA_ges <= 0: Zulauffracht <= 280 kg/(ha*a), kein Absetzwirkungsgrad erforderlich";

}  // namespace

// --- TEBW --------------------------------------------------------------------------------

void TEBW::Calculate(const TElement& collector) {
  const TSUM& z = collector.Sum;
  Inflow = z;
  InflowCases = collector.Parameters;
  Messages.clear();

  TElement& ku = *OverflowKU;
  TElement& bu = *OverflowBU;
  ku.Sum = TSUM{};
  bu.Sum = TSUM{};

  // Load cases: the throttle takes up to QM, the KÜ up to MaxQKUE, the BÜ the rest; the
  // overflows carry the oxygen deficit set for them.
  const TNET* node = ProjectNode();
  const double o2sat = node ? node->O2SatProject : 0.0;  // mg/l
  for (int i = 0; i < TParameterArray::kCount; ++i) {
    const TParameter& u = collector.Parameters.Item(i);
    const double a = std::min(u.Q, QM);
    Parameters.Item(i) = Scaled(u, SafeDivide(a, u.Q));
    const double k = std::max(std::min(u.Q - a, MaxQKUE), 0.0);
    TParameter& kc = ku.Parameters.Item(i);
    kc = Scaled(u, SafeDivide(k, u.Q));
    kc.DO2 = k * o2sat * O2DefizitKUE / 100;
    const double l = std::max(u.Q - a - k, 0.0);
    TParameter& bc = bu.Parameters.Item(i);
    bc = Scaled(u, SafeDivide(l, u.Q));
    bc.DO2 = l * o2sat * O2DefizitBUE / 100;
  }

  // Own sums: the collector's totals, with the flows cut to the throttle. A structure has no
  // catchment of its own: the local areas and the directly passed dry-weather flow of the
  // collector arrive below it only through its throttle (Sum QD), so they are not carried on
  // (otherwise the next structure would count them twice).
  TSUM& own = Sum;
  own.CopyFrom(z);
  own.AU = 0;
  own.AE = own.AEb = own.AEb1 = own.AEb2 = own.AEb3 = 0;
  own.QT24direkt = 0;
  const double b = std::min(1.0, SafeDivide(QM, z.QTx()));
  SetDryWeather(own, z, b);
  double d = QM - own.QT24();
  own.QRT24 = std::min(d, z.QRT24);
  d -= own.QRT24;
  own.UQR = std::min(d, z.UQR);
  own.QR = std::min(d - own.UQR, z.QR);

  // KÜ: what the throttle leaves of the peak dry-weather flow, up to MaxQKUE.
  const double l = (1 - b) * std::min(1.0, SafeDivide(MaxQKUE, z.QTx() - own.QTx()));
  TSUM& k = ku.Sum;
  SetDryWeather(k, z, l);
  k.NGMSum = 0;
  k.SumTF = z.SumTF;
  k.AU = 0;
  double n = MaxQKUE - k.QT24();
  k.QRT24 = std::min(n, z.QRT24 - own.QRT24);
  n -= k.QRT24;
  k.UQR = std::min(n, z.UQR - own.UQR);
  k.QR = std::min(n - k.UQR, z.QR - own.QR);

  // BÜ: the rest.
  const double s = std::max(1 - b - l, 0.0);
  TSUM& bs = bu.Sum;
  SetDryWeather(bs, z, s);
  bs.NGMSum = 0;
  bs.SumTF = z.SumTF;
  bs.QRT24 = std::max(z.QRT24 - own.QRT24 - k.QRT24, 0.0);
  bs.UQR = std::max(z.UQR - own.UQR - k.UQR, 0.0);
  bs.QR = std::max(z.QR - own.QR - k.QR, 0.0);
  bs.AU = 0;

  // Rain flow that has passed a structure goes on as rain runoff sum.
  for (TSUM* t : {&own, &k, &bs}) {
    t->UQR += t->QR;
    t->QR = 0;
  }

  CalculateStructure();
}

void TEBW::CalculateStructure() {}

std::vector<TResultRow> TEBW::ResultRows() const { return {}; }

// --- TRUB --------------------------------------------------------------------------------

void TRUB::CalculateStructure() {
  const TSUM& z = Inflow;
  const TParameter& p0 = InflowCases.Item(0);
  const TNET* node = ProjectNode();
  TResults& r = Results;
  r = TResults{};

  r.QRKRIT = 15 * z.SumAEb;
  const double o = z.QT24() + r.QRKRIT > 0 ? 1.0 : 0.0;
  r.x = SafeDivide(QM - z.QF, z.QSx());

  r.A_ba = z.SumAEb;
  r.f_D = SafeDivide(z.FDSum, r.A_ba);
  r.t_f = z.lTF;
  r.NG_m = SafeDivide(z.NGMSum, z.SumAE);
  r.QTaM = z.QT24();
  r.QT = z.QTx();
  r.QRTr = z.QRT24;
  r.CTaMCSB = SafeDivide(p0.CSB, p0.Q);
  r.A_baI = z.SumAEb1;
  r.A_baII = z.SumAEb2;
  r.A_baIII = z.SumAEb3;
  r.V_vor = z.SumV;
  r.hNaM = node ? node->HNA : 0.0;

  r.QRDr = std::max((QM - r.QTaM - r.QRTr) * o, 0.0);
  r.qRDr = SafeDivide(r.QRDr, r.A_ba);
  r.qTaM = SafeDivide(r.QTaM, r.A_ba);
  r.a_f = r.qRDr >= 2 ? 1.0 : std::max(0.5 + SafeDivide(50, r.t_f + 100), 0.885);
  r.QRe = (3 * r.A_ba * r.f_D + 3.2 * r.QRDr) * r.a_f;
  r.m = SafeDivide(r.QRe + r.QRTr, r.QTaM);
  r.m_erf = std::max((r.CTaMCSB - 180) / 60, 7.0);

  r.a_C = std::max(r.CTaMCSB / 600, 1.0);
  r.a_h = std::min(0.25, std::max(r.hNaM / 800 - 1, -0.25));
  r.x_a = SafeDivide(24 * r.QTaM, r.QT);
  r.dI = xDI > 0 ? xDI : (2 * r.NG_m - 1) * 0.001;
  // A negative base (only from negative inputs) would make the power undefined.
  r.tau = std::pow(std::max(SafeDivide(r.qTaM, r.f_D), 0.0), 0.45) * 430 * r.dI;
  const double xa = SafeDivide(24, r.x_a);
  r.a_a = std::max(xa * xa * (2 - r.tau) / 10, 0.0);
  r.CbCSB = (r.a_C + r.a_h + r.a_a) * 600;

  r.bRAFS63 = SafeDivide(z.AFS63Potential(), r.A_ba);
  r.aRAFS63 = std::max(r.bRAFS63 / 478, 1.0);
  r.CRaCSB = r.aRAFS63 * kCR_CSB;
  r.CeCSB = SafeDivide(r.CRaCSB * r.m + r.CbCSB, r.m + 1);
  r.e0CSB = SafeDivide(3700, r.CeCSB - kCK_CSB);

  const double L = SafeDivide(r.qRDr, r.f_D);
  r.H1 = SafeDivide(25 * L + 4000, L + 0.551);
  r.H2 = SafeDivide(13.5 * L + 36.8, L + 0.5);
  r.V_s = o * std::max(SafeDivide(r.H1, r.e0CSB + 6) - r.H2, 0.0);
  r.V_ges = r.V_s * r.A_ba * r.f_D * o;
  r.V_erf = r.V_ges - r.V_vor;

  // Balance over the annual rain runoff of 560 mm = 5600 m³/ha.
  r.V_e = r.e0CSB * 560 * 0.1;
  r.V_RK = (100 - r.e0CSB) * 560 * 0.1;
  r.CbAFS63 = o * (r.a_h + 1 + r.a_a) * kCT_AFS63;
  r.CRAFS63 = r.bRAFS63 / 5.6;
  r.CeAFS63 = o * SafeDivide(r.CRAFS63 * r.m + r.CbAFS63, r.m + 1);
  r.FRKAFS63 = kCK_AFS63 * r.V_RK / 1000;
  r.FeAFS63 = r.V_e * r.CeAFS63 / 1000;
  r.FRausAFS63 = r.FeAFS63 + r.FRKAFS63;
  r.FRKCSB = r.V_RK * kCK_CSB / 1000;
  r.FeCSB = r.V_e * SafeDivide(r.m * kCR_CSB + r.CbCSB, r.m + 1) / 1000;
  r.FRausCSB = r.FeCSB + r.FRKCSB;

  Sum.SumV = z.SumV + r.V_erf;
  Sum.VSum = z.VSum + V;
  Sum.SumQD = QM;

  r.QRKRIT = 15 * z.AEb;
  r.QKRIT = r.QRKRIT + z.QT24direkt + z.SumQD;

  // AFS63: the share e_0 of the potential is emitted; what this structure adds to the
  // emission goes to the overflows (mostly the KÜ when the tank has one).
  const double t = z.AFS63Potential();
  Sum.AFS63e = t * r.e0CSB / 100;
  Sum.AFS63r = t * (1 - r.e0CSB / 100);
  const double delta = Sum.AFS63e - z.AFS63e;
  if (MaxQKUE > 0) {
    OverflowKU->Sum.AFS63r = 0.9 * delta;
    OverflowBU->Sum.AFS63r = 0.1 * delta;
  } else {
    OverflowKU->Sum.AFS63r = 0;
    OverflowBU->Sum.AFS63r = delta;
  }

  if (r.qRDr < 0.2) {
    Messages.push_back("qr < 0,2 l/(s*ha); QD ++");
  } else if (r.qRDr > 2) {
    Messages.push_back("qr > 2 l/(s*ha); QD --");
  }
  if (r.e0CSB < 25) {
    Messages.push_back("eo < 25 %");
  } else if (r.e0CSB > 75) {
    Messages.push_back("eo > 75 %");
  }
  if (r.V_s > 40) Messages.push_back("VS > 40 cbm");
  if (r.m_erf > r.m) Messages.push_back("m < m erf; QD ++");
}

std::vector<TResultRow> TRUB::ResultRows() const {
  const TResults& r = Results;
  return {
      Section("----- Ergebnisse -----"),
      Row("zulässige Entlastungsrate", "e_0,CSB", r.e0CSB, "%"),
      Row("spezifisches Speichervolumen", "V_s", r.V_s, "cbm/ha"),
      Row("erforderliches Gesamtspeichervolumen", "V_ges", r.V_ges, "cbm"),
      Row("Speichervolumen Vorentlastungen", "V_vor", r.V_vor, "cbm"),
      Row("erforderliches lokales Speichervolumen", "V_erf", r.V_erf, "cbm"),
      Section("----- Frachtbilanz -----"),
      Row("AFS63-Bemessungskonzentration", "C_b,AFS63", r.CbAFS63, "mg/l"),
      Row("AFS63-Konzentration im Regenwasserabfluss", "C_R,AFS63", r.CRAFS63, "mg/l"),
      Row("AFS63-Entlastungskonzentration", "C_e,AFS63", r.CeAFS63, "mg/l"),
      Row("spez. Entlastungsvolumen", "V_e", r.V_e, "cbm/ha"),
      Row("spez. RW-Volumen im KA-Ablauf", "V_R,K", r.V_RK, "cbm/ha"),
      Row("spez. AFS63-Stoffaustrag Regenwasser Kläranlage", "F_R,K,AFS63", r.FRKAFS63,
          "kg/ha"),
      Row("spez. AFS63-Stoffaustrag Regenentlastungen", "F_e,AFS63", r.FeAFS63, "kg/ha"),
      Row("gesamter spez. AFS63-Frachtaustrag", "F_R,aus,AFS63", r.FRausAFS63, "kg/ha"),
      Row("spez. CSB-Stoffaustrag Regenwasser Kläranlage", "F_R,K,CSB", r.FRKCSB, "kg/ha"),
      Row("spez. CSB-Stoffaustrag Regenentlastungen", "F_e,CSB", r.FeCSB, "kg/ha"),
      Row("gesamter spez. CSB-Frachtaustrag", "F_R,aus,CSB", r.FRausCSB, "kg/ha"),
      Section("----- Eingangsgrößen -----"),
      Row("mittlere Jahresniederschlagshöhe", "h_N,aM", r.hNaM, "mm"),
      Row("angeschlossene befestigte Gesamtfläche", "A_b,a", r.A_ba, "ha"),
      Row("Abminderungsfaktor durchlässige Teilflächen in A_b,a", "f_D", r.f_D, "-"),
      Row("längste Fließzeit im Gesamtgebiet", "t_f", r.t_f, "min"),
      Row("mittlere Geländeneigungsgruppe", "NG_m", r.NG_m, "-"),
      Row("längengewichtetes Produkt dI", "dI", r.dI, "-", kFine),
      Row("Mischwasserabfluss zur Kläranlage", "Q_M", QM, "l/s"),
      Row("Trockenwetterabfluss, 24-h-Mittel", "Q_T,aM", r.QTaM, "l/s"),
      Row("Trockenwetterabfluss, Tagesspitze", "Q_T", r.QT, "l/s"),
      Row("Regenabfluss aus Trenngebieten", "Q_R,Tr", r.QRTr, "l/s"),
      Row("mittlere CSB-Konzentration im Trockenwetterabfluss", "C_T,aM,CSB", r.CTaMCSB,
          "mg/l"),
      Row("Fläche der Belastungskategorie I (gering belastet)", "A_b,a,I", r.A_baI, "ha"),
      Row("Fläche der Belastungskategorie II (mäßig belastet)", "A_b,a,II", r.A_baII, "ha"),
      Row("Fläche der Belastungskategorie III (stark belastet)", "A_b,a,III", r.A_baIII, "ha"),
      Section("----- Konstanten -----"),
      Row("CSB-Konzentration im Regenwasserabfluss", "C_R,CSB", kCR_CSB, "mg/l"),
      Row("CSB-Konzentration im Kläranlagenablauf", "C_K,CSB", kCK_CSB, "mg/l"),
      Row("mittlere AFS63-Konzentration im TW-Abfluss", "C_T,AFS63", kCT_AFS63, "mg/l"),
      Row("AFS63-Konzentration im Kläranlagenablauf", "C_K,AFS63", kCK_AFS63, "mg/l"),
      Section("----- Bemessung -----"),
      Row("RW-Abfluss, Drosselabfluss zur Kläranlage, 24-h-Mittel", "Q_R,Dr", r.QRDr, "l/s"),
      Row("Regenabflussspende, Drosselabfluss zur Kläranlage", "q_R,Dr", r.qRDr, "l/(s*ha)"),
      Row("TW-Abflussspende aus Gesamtgebiet", "q_T,aM", r.qTaM, "l/(s*ha)"),
      Row("Fließzeitabminderung", "a_f", r.a_f, "-"),
      Row("mittlerer Regenabfluss bei Entlastung", "Q_R,e", r.QRe, "l/s"),
      Row("mittleres Mischverhältnis", "m", r.m, "-"),
      Row("Einflusswert CSB-TW-Konzentration", "a_C", r.a_C, "-"),
      Row("Einflusswert Jahresniederschlag", "a_h", r.a_h, "-", kFine),
      Row("x_a-Wert für Kanalablagerungen", "x_a", r.x_a, "-", kFine),
      Row("dI-Wert für Kanalablagerungen", "dI", r.dI, "m", kFine),
      Row("tau-Wert für Kanalablagerungen", "tau", r.tau, "-", kFine),
      Row("Einflusswert Kanalablagerungen", "a_a", r.a_a, "-", kFine),
      Row("Bemessungskonzentration CSB", "C_b,CSB", r.CbCSB, "mg/l"),
      // Computed per hectare and year; the row shows the true unit.
      Row("Flächenspezifischer Stoffabtrag AFS63", "b_R,AFS63", r.bRAFS63, "kg/(ha*a)"),
      Row("Konzentration AFS63 im Regenwasserabfluss", "C_R,AFS63", r.CRAFS63, "mg/l"),
      Row("Einflusswert AFS63-Fracht im Regenwasserabfluss", "a_R,AFS63", r.aRAFS63, "-"),
      Row("Angepasste Konzentration C_R,a im RW-Abfluss", "C_R,a,CSB", r.CRaCSB, "mg/l"),
      Row("rechnerische CSB-Entlastungskonzentration", "C_e,CSB", r.CeCSB, "mg/l"),
      Row("Hilfsgröße 1", "H1", r.H1, "-"),
      Row("Hilfsgröße 2", "H2", r.H2, "-"),
  };
}

// --- TRU ---------------------------------------------------------------------------------

void TRU::CalculateStructure() {
  const TSUM& z = Inflow;
  const TParameter& p0 = InflowCases.Item(0);
  TResults& r = Results;
  r = TResults{};

  r.Rkrit = std::max(SafeDivide(1800, z.SumTF + 120), 7.5);
  r.QRKRIT = r.Rkrit * z.AEb;
  r.QKRIT = r.QRKRIT + z.QT24direkt + z.SumQD;
  const double qt24 = z.QT24();
  // Load and flow of the same dry-weather case: below a throttle the design sums' flows and
  // the load case are cut by different factors.
  r.ct = SafeDivide(p0.CSB, p0.Q);
  r.m = SafeDivide(QM - qt24, qt24);
  r.m_erf = std::max((r.ct - 180) / 60, 7.0);
  r.QD_erf = std::max(r.QKRIT, qt24 * (r.m_erf + 1));

  Sum.SumQD = QM;
  const double t = z.AFS63Potential();
  Sum.AFS63e = t * 10 / 100;
  Sum.AFS63r = t * 0.9;
  OverflowKU->Sum.AFS63r = Sum.AFS63e - z.AFS63e;

  const auto flow = [](double q) { return FormatFloat("######0.00", q); };
  if (r.m_erf > r.m) {
    Messages.push_back("m = " + FormatFloat("##0.00", r.m) +
                       " < m erf = " + FormatFloat("#0.00", r.m_erf));
  }
  if (r.QKRIT > QM) Messages.push_back("QD = " + flow(QM) + " < QKRIT = " + flow(r.QKRIT));
  if (r.QD_erf > QM) Messages.push_back("QD = " + flow(QM) + " < QD erf = " + flow(r.QD_erf));
}

std::vector<TResultRow> TRU::ResultRows() const {
  // The overflow has no list of its own in the form; it shows the quantities of its result
  // bar, followed by the two required values of the proof.
  const TResults& r = Results;
  return {
      RowN("", "C_T", r.ct, "mg/l", 2),
      RowN("", "r_krit", r.Rkrit, "l/(s*ha)", 2),
      RowN("", "Q_R,krit", r.QRKRIT, "l/s", 2),
      RowN("", "Q_krit", r.QKRIT, "l/s", 2),
      RowN("", "m", r.m, "-", 2),
      RowN("", "m_erf", r.m_erf, "-", 2),
      RowN("", "QD_erf", r.QD_erf, "l/s", 2),
      RowN("", "AFS63_e", Sum.AFS63e, "kg/a", 0),
  };
}

// --- TRKB --------------------------------------------------------------------------------

void TRKB::CalculateStructure() {
  const TSUM& z = Inflow;
  TResults& r = Results;
  r = TResults{};

  r.Q_krit = QM + MaxQKUE;
  r.Q_rkrit = r.Q_krit - z.QF;
  r.r_krit = SafeDivide(r.Q_rkrit, z.AEb);

  r.a_BUE = 0.1;
  r.B_AFS63zu = z.AFS63Potential();
  r.b_AFS63zu = SafeDivide(r.B_AFS63zu, z.AEb);
  r.b_BUEAFS63 = r.a_BUE * r.b_AFS63zu;
  r.ETA_ges = 1 - SafeDivide(280 - r.b_BUEAFS63, r.b_AFS63zu - r.b_BUEAFS63);
  r.Q_bem = (z.AEb * r.r_krit + z.QF) * 3.6;
  r.C_RAFS63 = r.b_AFS63zu / 560 * 100;
  // At or below 280 kg/(ha·a) of inflow no removal is needed: the logarithm of the surface
  // loading has no value, and neither have the values that follow from it. No retention is
  // credited: the whole inflow load counts as emitted.
  r.Settles = r.ETA_ges > 0;
  if (r.Settles) {
    r.q_Ab = -8.333 * std::log(r.ETA_ges) - 1.6629;
    r.A_erf = SafeDivide(r.Q_bem, r.q_Ab);
    r.V_erf = 2 * r.A_erf;
    r.ETA_sed = 0.667 * std::exp(-0.1279 * r.q_Ab);
    r.C_eKUE = (1 - r.ETA_sed) * r.C_RAFS63;
    r.e0 = SafeDivide(50 - (1 - r.a_BUE) * kCK_AFS63 - r.C_RAFS63 * r.a_BUE,
                      (1 - r.a_BUE) * (r.C_eKUE - kCK_AFS63)) *
           100;
    r.b_eK = (1 - r.a_BUE) * kCK_AFS63 * 0.56 * 10 * (1 - r.e0 / 100);
    r.b_eKUE = r.e0 * (1 - r.a_BUE) * r.C_eKUE * 0.56 * 10 / 100;
    r.b_eges = r.b_eK + r.b_eKUE + r.b_BUEAFS63;
    r.B_AFS63e = (r.b_eKUE + r.b_BUEAFS63) * z.AEb;
  } else {
    r.B_AFS63e = r.B_AFS63zu;
  }
  Sum.SumV = r.V_erf;
  Sum.AFS63e = r.B_AFS63e;

  if (z.QSx() > 0) Messages.push_back("Fehlanschlüsse!");
  if (r.r_krit < 15) Messages.push_back("r_krit < 15 l/(s*ha)");
  if (SafeDivide(Sum.AFS63e, z.AEb) > 280) Messages.push_back("b_e,ges > 280 kg/(ha*a)");
  if (!r.Settles) Messages.push_back(kNoSettlingNeeded);

  // Without a throttle the tank ends the design chain.
  if (QM == 0) {
    TSUM& o = Sum;
    o.E = o.QHx = o.QH24 = o.QGx = o.QG24 = o.QF = o.QT24direkt = 0;
    o.UQR = o.QR = o.QRT24 = o.NGMSum = o.SumTF = o.lTF = o.SumQD = o.SumV = 0;
    o.AE = o.AEb = o.AEb1 = o.AEb2 = o.AEb3 = o.FDSum = o.AUVers = 0;
    o.SumAE = o.SumAEb = o.SumAEb1 = o.SumAEb2 = o.SumAEb3 = 0;
    o.VSum = 0;
  }
}

std::vector<TResultRow> TRKB::ResultRows() const {
  const TResults& r = Results;
  // Rows that follow from the surface loading have no value when no removal is needed.
  const auto settled = [&r](const char* caption, const char* symbol, double value,
                            const char* unit, int decimals) {
    return r.Settles ? RowN(caption, symbol, value, unit, decimals)
                     : TResultRow{caption, symbol, "--", unit, false, 0.0};
  };
  return {
      RowN("AFS63-Zulauffracht", "B_AFS63,zu", r.B_AFS63zu, "kg/a", 0),
      RowN("spezifische AFS63-Zulauffracht", "b_AFS63,zu", r.b_AFS63zu, "kg/(ha*a)", 0),
      RowN("Abflussanteil Beckenüberlauf", "a_BÜ", r.a_BUE * 100, "%", 2),
      RowN("spez. AFS63-Ablauffracht Beckenüberlauf", "b_BÜ,AFS63", r.b_BUEAFS63, "kg/(ha*a)",
           0),
      RowN("erforderlicher Gesamtwirkungsgrad", "ETA_ges", r.ETA_ges * 100, "%", 2),
      settled("maximale Oberflächenbeschickung", "q_A,b", r.q_Ab, "m/h", 2),
      // Computed in m³/h and l/(s·ha); the rows show the true units.
      RowN("Bemessungszufluss", "Q_bem", r.Q_bem, "m3/h", 0),
      settled("erforderliche Beckenoberfläche", "A_erf", r.A_erf, "m2", 0),
      settled("erforderliches Beckenvolumen (T=2,0 m)", "V_erf", r.V_erf, "m3", 0),
      RowN("kritischer Abfluss", "Q_krit", r.Q_krit, "l/s", 2),
      RowN("kritischer Regenabfluss", "Q_r,krit", r.Q_rkrit, "l/s", 2),
      RowN("kritische Regenspende", "r_krit", r.r_krit, "l/(s*ha)", 2),
      RowN("AFS63-Regenwasserkonzentration", "C_R,AFS63", r.C_RAFS63, "mg/l", 2),
      settled("AFS63-Sedimentationwirkungsgrad", "ETA_sed", r.ETA_sed * 100, "%", 2),
      settled("AFS63-Entlastungskonzentration KÜ", "C_e,KÜ", r.C_eKUE, "mg/l", 2),
      settled("relative Entlastungsrate", "e0", r.e0, "%", 2),
      settled("spez. AFS63-Entlastungsfracht Kläranlage", "b_e,K", r.b_eK, "kg/(ha*a)", 2),
      settled("spez. AFS63-Entlastungsfracht Klärüberlauf", "b_e,KÜ", r.b_eKUE, "kg/(ha*a)", 2),
      settled("spez. AFS-Einleitungsfracht gesamt", "b_e,ges", r.b_eges, "kg/(ha*a)", 2),
      RowN("AFS63-Entlastungsfracht", "B_AFS63,e", r.B_AFS63e, "kg/a", 0),
  };
}

}  // namespace lomira
