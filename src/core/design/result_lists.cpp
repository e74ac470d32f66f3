// The result-bar lists of the selected component.
#include "design/result_lists.h"

#include <algorithm>
#include <cmath>

#include "base/formats.h"
#include "base/numeric.h"
#include "model/design_rain.h"
#include "model/discharge_point.h"
#include "model/nets.h"
#include "model/nodes.h"

namespace lomira {

namespace {

// A row with a "%.<decimals>n" value.
TResultBarRow Row(const char* caption, double value, const char* unit, int decimals = 2) {
  // Keeps the unrounded number in Value beside its text, with IsText false; decimals defaults to
  // two places, and the count rows "E" and the annual loads pass 0.
  return {caption, FormatNumber(value, decimals), unit, value, false};
}

// A row whose value is a word or "--" rather than a number: Value is 0 and IsText is true, so a
// reader of Value can tell it carries no figure.
TResultBarRow TextRow(const char* caption, std::string text, const char* unit) {
  return {caption, std::move(text), unit, 0.0, true};
}

}  // namespace

TResultList DryWeatherRows(const TSUM& s) {
  return {
      Row("E", s.E, "-", 0),          Row("Q_H", s.QHx, "l/s"),
      Row("Q_G", s.QGx, "l/s"),       Row("Q_S", s.QSx(), "l/s"),
      Row("Q_F", s.QF, "l/s"),        Row("Q_T", s.QTx(), "l/s"),
      Row("Q_H,24", s.QH24, "l/s"),   Row("Q_G,24", s.QG24, "l/s"),
      Row("Q_S,24", s.QS24(), "l/s"), Row("Q_T,24", s.QT24(), "l/s"),
      Row("Q_R,Tr", s.QRT24, "l/s"),
  };
}

TResultList RainWaterRows(const TSUM& s, const TSpenden* rain) {
  // From 15 minutes on, the intensity behind the design rain flow, QR / AU; without a
  // reduced area (the project node, a connector below a natural catchment) that has no value.
  const bool fromFlow = s.SumTF >= 15.0;
  // r is unknown only when it would come from the flow and the reduced area AU is zero within
  // 1e-11; below 15 minutes it comes from the rain row and always counts as known.
  const bool known = !fromFlow || std::fabs(s.AU) > 1e-11;
  // From 15 minutes of flow time on, r = QR / AU; below that, the design rain's 15-minute
  // intensity, or 0 when the element has no rain row.
  const double r = fromFlow ? SafeDivide(s.QR, s.AU) : (rain ? rain->R15() : 0.0);
  return {
      Row("uQ_R", s.UQR, "l/s"),
      Row("Q_R", s.QR, "l/s"),
      Row("Q_Bem", s.TotalFlow(), "l/s"),
      known ? Row("r", r, "l/(s*ha)") : TextRow("r", "--", "l/(s*ha)"),
      Row("Sum T_F", s.SumTF, "min"),
      Row("LTF", s.lTF, "min"),
      Row("NG_m", s.NGm(), "-"),
      Row("A_E", s.AE, "ha"),
      Row("A_b,a", s.AEb, "ha"),
      Row("SUM A_E", s.SumAE, "ha"),
      Row("SUM A_b,a,I", s.SumAEb1, "ha"),
      Row("SUM A_b,a,II", s.SumAEb2, "ha"),
      Row("SUM A_b,a,III", s.SumAEb3, "ha"),
      Row("SUM A_b,a", s.SumAEb, "ha"),
      Row("A_u", s.AU, "ha"),
      Row("AFS63_R", s.AFS63r, "kg/a", 0),
      Row("SUM V_erf", s.SumV, "cbm"),
      Row("SUM Q_Dr", s.SumQD, "l/s"),
      Row("f_D", s.fD(), "-"),
  };
}

// 800·0.7 = 560 over hNa·PSIa: for example hna = 800 and psia = 0.7 give exactly 1.
double FactorFR(double hna, double psia) { return SafeDivide(800.0 * 0.7, hna * psia); }

double FactorAA(const TSUM& s) {
  const double qt24 = s.QT24();
  const double aa = std::pow(2.0, SafeDivide(s.QTx(), qt24)) *
                    (2.0 - 0.43 * (2.0 * s.NGm() - 1.0) * std::pow(0.45, SafeDivide(qt24, s.FDSum))) /
                    10.0;
  // A negative result is clipped to 0, and a NaN or infinite one (from the powers or the
  // divisions) is replaced by 0.
  return std::isfinite(aa) ? std::max(0.0, aa) : 0.0;
}

int FlowTimeTm(const TSUM& s) {
  // Worked cases: NG_m 1 with at most half sealed gives 15; NG_m 2 gives 10 whatever the sealing;
  // NG_m 4 gives 10 when at most half sealed and 5 when more.
  const double ngm = s.NGm();
  const bool halfSealed = s.SumAEb <= s.SumAE / 2.0;
  if (ngm <= 1.0 && halfSealed) return 15;
  if (ngm <= 3.0 || halfSealed) return 10;
  return 5;
}

TResultList NetRows(const TKEZ& net, double hna, double psia) {
  return {Row("f_R", FactorFR(hna, psia), "-"), Row("aa", FactorAA(net.Sum), "-"),
          Row("PSI-s", net.PSI, "-")};
}

TResultList ProjectRows(const TNET& node) {
  const int tm = FlowTimeTm(node.Sum);
  // T_m is a whole number of minutes, so its text is the plain integer rather than a FormatNumber
  // result.
  return {{"T_m", std::to_string(tm), "min", static_cast<double>(tm), false}};
}

std::vector<THydraulikZeile> HydraulikRows(const TEST& p) {
  using TField = double (*)(const TEST&, std::size_t);
  struct TQuantity {
    const char* caption;
    const char* unit;
    TField value;
  };
  // Captureless lambdas convert to plain function pointers, which lets the whole table be a
  // constexpr static array. K2 is divided by 24 and T krit and TF are multiplied by 24 to match
  // the per-hour and hour units of their rows.
  static constexpr TQuantity kQuantities[] = {
      {"Q", "l/s", [](const TEST& e, std::size_t i) { return e.Mixed.Items[i].Q; }},
      {"h", "m", [](const TEST& e, std::size_t i) { return e.StretchResults[i].H; }},
      {"v", "m/s", [](const TEST& e, std::size_t i) { return e.StretchResults[i].V; }},
      {"hm", "m", [](const TEST& e, std::size_t i) { return e.StretchResults[i].HM; }},
      {"A", "m^2", [](const TEST& e, std::size_t i) { return e.StretchResults[i].A; }},
      {"K2", "h^-1", [](const TEST& e, std::size_t i) { return e.StretchResults[i].K2 / 24; }},
      {"T krit", "h", [](const TEST& e, std::size_t i) { return e.StretchResults[i].TKrit * 24; }},
      {"D krit", "mg/l", [](const TEST& e, std::size_t i) { return e.StretchResults[i].DKrit; }},
      {"TF", "h", [](const TEST& e, std::size_t i) { return e.StretchResults[i].TF * 24; }},
      {"D (tf)", "mg/l", [](const TEST& e, std::size_t i) { return e.StretchResults[i].DTF; }},
      {"D (A)", "mg/l", [](const TEST& e, std::size_t i) { return e.StretchResults[i].DMax; }},
      {"O2", "mg/l", [](const TEST& e, std::size_t i) { return e.StretchResults[i].O2Min; }},
      {"NH3-N", "mg/l", [](const TEST& e, std::size_t i) { return e.StretchResults[i].NH3; }},
  };
  std::vector<THydraulikZeile> rows;
  // One output row per quantity, in the table's order; the captions are what DischargePointCharts
  // later searches for ("O2", "NH3-N").
  rows.reserve(std::size(kQuantities));
  for (const TQuantity& q : kQuantities) {
    THydraulikZeile row{q.caption, q.unit, {}};
    // Values has a fixed size, so each lambda reads indices 0 up to its size minus one;
    // Mixed.Items and StretchResults must hold at least that many entries.
    for (std::size_t i = 0; i < row.Values.size(); ++i) row.Values[i] = q.value(p, i);
    rows.push_back(std::move(row));
  }
  return rows;
}

TResultList DischargePointRows(const TEST& p) {
  const double hq1 = p.HQ1();
  const double qe1 = p.QE1();
  const double qe1zul = p.QE1zul();
  const double q = p.QRiver();
  const TProfil profil = p.InputProfil();
  const double slope = profil.Slope();
  // WBPN of 2 or more reads "hoch", from 1 up to below 2 "mittel", below 1 "gering"; both the word
  // and the number get a row.
  const char* wbp = p.WBPN >= 2.0 ? "hoch" : (p.WBPN >= 1.0 ? "mittel" : "gering");
  // The row "x" is (Q − SpendeHQ1·SUM A_b,a/100) / HQ1_pnat − 1, and the slope I_S is shown twice:
  // per mille (×1000) and as the ratio 1:(1/slope).
  TResultList rows = {
      Row("MNQ", p.MNQ(), "l/s"),
      Row("HQ1_pnat", hq1, "l/s"),
      Row("HQ1_ist", p.HQ1ist(), "l/s"),
      Row("QE1", qe1, "l/s"),
      Row("QE1_zul", qe1zul, "l/s"),
      Row("QE1/QE1_zul", SafeDivide(qe1, qe1zul), "-"),
      Row("Q", q, "l/s"),
      Row("Q/HQ1_pnat", SafeDivide(q, hq1), "-"),
      Row("x_zul", p.X, "-"),
      Row("x", (q - p.SpendeHQ1 * p.Sum.SumAEb / 100.0) * SafeReciprocal(hq1) - 1.0, "-"),
      Row("I_S", slope * 1000.0, "o/oo"),
      Row("I_S", SafeReciprocal(slope), "1:"),
      Row("A_voll", profil.A, "m**2"),
      Row("Q_voll", profil.QVoll, "l/s", 0),
      Row("v_voll", profil.V, "m/s"),
      p.Abflussdrosselung ? Row("QD", p.QM, "l/s") : TextRow("QD", "--", "l/s"),
      Row("Punkte WBP", p.WBPPunkte, "-"),
      TextRow("WBP", wbp, "-"),
      Row("WBP", p.WBPN, "-"),
      Row("SUM AEBK7", p.Sum.SumAEbK7, "ha"),
      Row("AFS63_zul", p.AFS63zul, "kg/a", 0),
      Row("AFS63_vorh", p.AFS63vorh, "kg/a", 0),
      Row("AFS63_E,zul", p.AFS63Ezul, "kg/a", 0),
      Row("AFS63_E.vorh", p.Sum.AFS63r, "kg/a", 0),
  };
  return rows;
}

TResultBar ResultBarFor(const TElement& e) {
  TResultBar bar;
  const std::string kind = e.ClassName();
  // The discharge point is tested before the kind names, so it gets only its own list and none of
  // the sum lists.
  if (const auto* point = dynamic_cast<const TEST*>(&e)) {
    bar.Own = DischargePointRows(*point);
    return bar;
  }
  // TRUB and TRKB return a bar with no list shown and Own empty.
  if (kind == "TRUB" || kind == "TRKB") return bar;  // their emission proof only
  bar.ShowDryWeather = bar.ShowRainWater = true;
  bar.DryWeather = DryWeatherRows(e.Sum);
  bar.RainWater = RainWaterRows(e.Sum, e.DesignRain());
  // A net takes hNa and PSIa from its project node, or 0 for both without one; the net test comes
  // first, so only an element that is no TKEZ can get the project list.
  if (const auto* net = dynamic_cast<const TKEZ*>(&e)) {
    const TNET* node = e.ProjectNode();
    bar.Net = NetRows(*net, node ? node->HNA : 0.0, node ? node->PSIA : 0.0);
  } else if (const auto* node = dynamic_cast<const TNET*>(&e)) {
    bar.Project = ProjectRows(*node);
  }
  return bar;
}

}  // namespace lomira
