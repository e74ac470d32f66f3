// Discharge point: the receiving-water proof of the design pass (flow sums, discharge ban,
// recolonisation points, mixed load cases with their river stretches, AFS63 balance).
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "base/numbers.h"
#include "base/numeric.h"
#include "model/design_rain.h"
#include "model/discharge_point.h"
#include "model/nodes.h"
#include "model/water_chemistry.h"

namespace lomira {

namespace {

// A project without node computes at the node's starting temperature and altitude.
constexpr double kDefaultTemperature = 20.0;  // °C

// A class digit "1".."7" (or a barrier intensity "0".."3"); nothing for "?" or other text.
std::optional<long long> ClassNumber(const std::string& text) { return ParseInteger(text); }

bool StructureAllowsBan(const std::string& s) { return s == "?" || s == "1"; }

}  // namespace

double TEST::QE1zul() const { return X * HQ1() + SpendeHQ1 * Sum.SumAEbK7 / 100.0; }

double TEST::QE1() const {
  if (Abflussdrosselung) return std::max(0.0, std::min(QM - HQ1ist(), QBem()));
  return QBem();
}

double TEST::QRiver() const {
  const double q = QE1() + HQ1ist();
  return Abflussdrosselung ? std::min(QM, q) : q;
}

void TEST::RecolonisationPoints(double& points, double& factor) const {
  const auto upper = ClassNumber(WBP1StrukturO);
  const auto lower = ClassNumber(WBP1StrukturU);
  double p = 7.0;
  if (upper && lower) {
    p = static_cast<double>(Trunc((static_cast<double>(*upper) + static_cast<double>(*lower)) /
                                      2.0 +
                                  0.5));
  }
  const long long both = ClassNumber(WBP1AufUndAb).value_or(0);
  const long long up = ClassNumber(WBP1Aufwander).value_or(0);
  if (both == 3 || up == 3)
    p += 2.0;
  else if (both == 2 || up == 2)
    p += 1.0;
  if (WBP1ZuflussO) p -= 1.0;
  if (WBP1ZuflussU) p -= 1.0;
  points = std::max(p, 0.0);
  factor = points <= 3.0 ? 2.0 : (points <= 5.0 ? 1.0 : 0.5);
}

void TEST::Calculate(const TElement& collector) {
  Messages.clear();
  MaxNH3 = 0.0;
  MinO2 = 10.0;
  const TNET* node = ProjectNode();
  const double o2Sat = node ? node->O2SatProject : O2Saturation(kDefaultTemperature, 0.0);
  const double temperature = node ? node->crT : kDefaultTemperature;
  const double pKa = node ? node->PKaProject : PKaNH4(kDefaultTemperature);
  const TSUM& system = collector.Sum;

  // 1. Bank-full values; the design iterates its depths from the bed.
  Profil.HLast = 0.0;
  UpdateProfil();
  const double hq1pnat = HQ1();
  const double mnq = MNQ();

  // 2.
  if (hq1pnat > Profil.QVoll) Messages.emplace_back("Qvoll < HQ1pnat");

  // 3. Discharge ban.
  if (LQUELL < 150.0 || QUELLE || QUELLLAUF || TEMPORAER || ORGANISCH || STAU) {
    Messages.emplace_back("Einleitungsverbot");
  } else if (StructureAllowsBan(STRUKTUR) &&
             (GUETE == "?" || GUETE == "I" || (GUETE == "I-II" && LAGE == 0))) {
    Messages.emplace_back("Einleitungsverbot");
  }

  // 4. Flow sums: the point has no area of its own.
  Sum.CopyFrom(system);
  Sum.AE = 0.0;
  Sum.AEb = 0.0;
  Sum.AU = 0.0;
  Sum.AUVers = 0.0;
  Sum.SumAEbK7 = system.SumAEbK7;
  Sum.FDSumK7 = system.FDSumK7;
  Sum.SumAEK7 = system.SumAEK7;
  const double hq1ist = HQ1ist();  // needs Sum.SumAEbK7
  if (Abflussdrosselung && system.TotalFlow() > QM) {
    Sum.UQR = std::max(0.0, std::min(QM - hq1ist - system.QT24() - system.QRT24,
                                     system.UQR + system.QR));
    Sum.SumTF = 0.0;
    Sum.QR = 0.0;
  } else {
    const TFliesstiefe d = Profil.DepthForFlow(system.TotalFlow() + hq1ist);
    Sum.SumTF += SafeDivide(LEN, d.V) / 60.0;
    // The rain runoff arriving here runs on for the flow time of the reach: its intensity
    // drops with the longer duration over the reduced area that drains here. (Taken over
    // the point's own area of 0 the runoff of the nets upstream would vanish from the
    // proof.) Without a reduced area upstream the arriving runoff stays as it is.
    if (system.AU > 0.0) {
      const TSpenden* rain = DesignRain();
      Sum.QR = rain ? RainIntensity(*rain, Sum.SumTF) * system.AU : system.QR;
    }
  }

  // 5.
  if (QBem() + hq1ist > Profil.QVoll) Messages.emplace_back("Q_voll < Q");

  // 6.
  RecolonisationPoints(WBPPunkte, WBPN);

  // 7. Mean low flow: the computed values replace the observed ones in the cross-section.
  const TFliesstiefe low = Profil.DepthForFlow(mnq + Sum.QT24());
  Profil.HMNQ = low.H;
  Profil.VMNQ = low.V;
  if (HMNQ * 1.1 < low.H)
    Messages.emplace_back("hMNQ(ber.) > 1,1 * hMNQ(beob.)");
  else if (HMNQ * 0.9 > low.H)
    Messages.emplace_back("hMNQ(ber.) < 0,9 * hMNQ(beob.)");
  if (VMNQ * 1.1 < low.V)
    Messages.emplace_back("vMNQ(ber.) > 1,1 * vMNQ(beob.)");
  else if (VMNQ * 0.9 > low.V)
    Messages.emplace_back("vMNQ(ber.) < 0,9 * vMNQ(beob.)");

  Background = BackgroundRecord(o2Sat);
  collector.Parameters.CopyTo(Inflow);
  collector.Parameters.CopyTo(Parameters);
  if (Abflussdrosselung) {
    for (TParameter& p : Parameters.Items)
      p.Scale(SafeDivide(std::max(0.0, std::min(p.Q, QM - mnq)), p.Q));
  }
  Parameters.CopyTo(Discharge);
  for (int i = 0; i < TParameterArray::kCount; ++i) {
    TParameter& passed = Parameters.Item(i);
    TParameter& mixed = Mixed.Item(i);
    TAbflussParameter& stretch = StretchResults[static_cast<std::size_t>(i)];
    mixed = passed;
    mixed.Mix(1.0, Background);
    if (Abflussdrosselung) mixed.Scale(SafeDivide(std::max(0.0, std::min(mixed.Q, QM)), mixed.Q));
    stretch = TAbflussParameter{};
    const double o2 =
        Stretch(stretch, true, o2Sat, temperature, mixed.ConcDO2(), mixed.ConcBSB(), mixed.Q);
    mixed.DO2 = (o2Sat - o2) * mixed.Q;
    MinO2 = std::min(MinO2, stretch.O2Min);
    // What leaves the reach on top of the river's own low flow; a throttle below MNQ leaves
    // nothing (rather than negative loads).
    const double carried = std::max(mixed.Q - mnq, 0.0);
    passed.BSB = carried * stretch.BSBEnd;
    passed.DO2 = carried * stretch.DTF;
    mixed.UpdatePH();
    const double nh3 = mixed.NH3Conc(pKa);
    stretch.NH3 = std::isfinite(nh3) ? nh3 : 0.0;
    MaxNH3 = std::max(MaxNH3, stretch.NH3);
  }

  // 8. AFS63 balance, kg/a.
  const double a = Salmoniden ? 6400.0 : 9600.0;
  AFS63zul = a * AE0;
  AFS63vorh = 4800.0 * AE0 + system.AFS63r;
  AFS63Ezul = (a - 4800.0) * AE0 + 4800.0 * Sum.SumAEbK7 / 100.0;
  Sum.AFS63r = system.AFS63r;

  // 9.
  if (!(Profil.HMNQ > 0.0)) {
    Messages.assign({"nicht konfiguriert"});
    return;
  }
  if (Abflussdrosselung && mnq > QM) Messages.emplace_back("QD < MNQ");
  if (MaxNH3 > 0.1) Messages.emplace_back("NH3-N > 0.1 mg/l");
  if (MinO2 < 5.0) Messages.emplace_back("O2-Gehalt < 5 mg/l");
  if (X + 1.0 <
      (hq1pnat + QBem() - SpendeHQ1 * Sum.SumAEbK7 / 100.0) * SafeReciprocal(hq1pnat))
    Messages.emplace_back("Q Gew > (1 + x) * HQ1 pnat");
}

}  // namespace lomira
