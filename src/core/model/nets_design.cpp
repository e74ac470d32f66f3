// Sewer nets: the design pass (areas, runoff coefficient, dry-weather flows, load cases).
#include <algorithm>
#include <cmath>

#include "base/numeric.h"
#include "model/design_rain.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/table_io.h"
#include "model/water_chemistry.h"

namespace lomira {

namespace {

// Each Calculate adds this message when Sum.TotalFlow() of the finished sum record is zero.
constexpr const char* kNotConfigured = "nicht konfiguriert; kein Abfluss";
// Only TKER::Calculate adds this message. TKER sets no dry-weather sums of its own, so any QHx,
// QGx or QF above zero has come in from the collector through AddUpstream.
constexpr const char* kMisconnections = "Fehlanschlüsse!";

// AFS63 yield of the sealed area per category, kg/(ha·a).
constexpr double kAfsYield1 = 280, kAfsYield2 = 530, kAfsYield3 = 760;

}  // namespace

// Each Calculate calls this first. Later steps read what it sets here: the area totals, PSIm, the
// sealed sub-areas and the design flows QH24, QG24 and QFDesign. Only a net that routes rain keeps
// its sealed areas and the AFS63 concentration; every other net stores them as zero.
void TKEZ::DeriveOwnValues() {
  const TAreaSums areas = SumAreas(Areas);
  AEK = areas.AEK;
  B = table_io::RoundToInt(areas.B());
  PSIm = areas.PSIm();
  // Worked example: with AEb1 = 1 ha and no other sealed area, CRAFS63 = 280 / (5.6 · 1) = 50.
  // When AEb = 0, the division goes through SafeDivide.
  if (RoutesRain()) {
    AEb1 = areas.AEb1;
    AEb2 = areas.AEb2;
    AEb3 = areas.AEb3;
    AEb = areas.AEb;
    // 5.6 = 800 mm · 0.7 / 100: the mean yearly runoff depth of the yield figures, so that
    // kg/(ha·a) over m³/(ha·a) gives mg/l.
    CRAFS63 = SafeDivide(kAfsYield1 * AEb1 + kAfsYield2 * AEb2 + kAfsYield3 * AEb3, 5.6 * AEb);
  } else {
    // A foul-water net takes its flows as given; its sub-areas drain elsewhere.
    AEb1 = AEb2 = AEb3 = AEb = 0;
    CRAFS63 = 0;
  }
  // QTx adds the peak-hour flows QGx and QHx to QF. The 24-hour values stored here are the ones
  // LoadCases and the run read later.
  const TOwnFlows f = OwnFlows();
  QH24 = f.QH24;
  QG24 = f.QG24;
  QFDesign = f.QF;
  QTx = f.QGx + f.QHx + f.QF;
}

// A net without dry weather returns a default TOwnFlows. A rain net scales ED, QG and QF by its
// areas. A foul-water net takes them as absolute values.
TKEZ::TOwnFlows TKEZ::OwnFlows() const {
  TOwnFlows f;
  if (!CarriesDryWeather()) return f;
  if (RoutesRain()) {
    f.E = static_cast<double>(Trunc(ED * AEK));
    f.QGx = AEb * QG;
    f.QF = AEb * QF;
  } else {
    f.E = static_cast<double>(Trunc(ED));
    f.QGx = QG;
    f.QF = QF;
  }
  // E · WS spread over the 86400 seconds of a day. For example, E = 1000 and WS = 150 give about
  // 1.736.
  f.QH24 = f.E * WS / 86400.0;
  // The daily mean flow is concentrated into X hours, so X = 12 doubles it. X = 0 goes through
  // SafeDivide.
  f.QHx = SafeDivide(f.QH24 * 24.0, X);
  f.QG24 = f.QGx / 24.0 * AG / 365.0 * BG;
  // Only a foul-water net gets a QRT24, as PQRT24 percent of its dry-weather flow. For example,
  // QH24 = 2, QG24 = 1 and PQRT24 = 50 give 1.5.
  if (!RoutesRain()) f.QRT24 = (f.QH24 + f.QG24) * PQRT24 / 100.0;
  return f;
}

// Starts a new sum record. The net's own CSB, RW, HW, GELAENDE and STRASSE are carried over from
// the previous Sum; every other field keeps the TSUM default until later steps fill it.
TSUM TKEZ::FreshSum(const TElement& collector) const {
  TSUM s;
  s.CSB = Sum.CSB;
  s.RW = Sum.RW;
  s.HW = Sum.HW;
  s.GELAENDE = Sum.GELAENDE;
  s.STRASSE = Sum.STRASSE;
  // Not a net quantity: passed on from upstream as every element does.
  s.BSCSB = collector.Sum.BSCSB;
  return s;
}

// Writes the net's own areas both into the element fields and into the cumulative Sum* fields,
// which AddUpstream then increases by the collector's values. It reads PSI, so PSI must be set
// before this is called.
void TKEZ::AreaSums(TSUM& s) const {
  const TAreaSums areas = SumAreas(Areas);
  const TNET* node = ProjectNode();
  s.AE = s.SumAE = s.SumAEK7 = AEK;
  s.AEb = s.SumAEb = s.SumAEbK7 = AEb;
  s.AEb1 = s.SumAEb1 = AEb1;
  s.AEb2 = s.SumAEb2 = AEb2;
  s.AEb3 = s.SumAEb3 = AEb3;
  s.FDSum = s.AUVers = s.FDSumK7 = areas.AEbPSIm;
  s.SumTF = s.lTF = TF;
  s.NGMSum = AEK * NGM;
  s.QRT24 = 0;
  s.UQR = 0;
  s.AFS63e = 0;
  // With ZEBEV = 1, AU is back-calculated as Q1 over the design rain intensity at flow time TF.
  // Otherwise AU is AEK · PSI.
  if (node && node->ZEBEV == 1) {
    s.AU = SafeDivide(Q1, RainIntensity(node->DesignRain, TF));
  } else {
    s.AU = AEK * PSI;
  }
  s.AFS63r = kAfsYield1 * AEb1 + kAfsYield2 * AEb2 + kAfsYield3 * AEb3;
}

// Case 0 is dry weather, with a = 0. Every other case i adds rain runoff RainRate(i) · aeb plus
// qrt24. Each parameter is the collector's value plus the own flows times their concentrations.
// TKEM and TKER pass AEb and 0; TKES passes 0 and its QRT24.
void TKEZ::LoadCases(const TElement& collector, double aeb, double qrt24) {
  const TNET* node = ProjectNode();
  const TParameter cr = node ? node->CR : TParameter{};
  const double ticRain = TICFromPH(cr.PHQ, cr.ALK);
  const double ticDomestic = TICFromPH(CH.PHQ, CH.ALK);
  const double ticCommercial = TICFromPH(CG.PHQ, CG.ALK);
  const double qt24 = QH24 + QG24 + QFDesign;
  for (int i = 0; i < TParameterArray::kCount; ++i) {
    const double a = i == 0 ? 0.0 : TParameterArray::RainRate(i) * aeb + qrt24;
    const TParameter& u = collector.Parameters.Item(i);
    TParameter& p = Parameters.Item(i);
    p.Q = qt24 + u.Q + a;
    p.BSB = u.BSB + QH24 * CH.BSB + QG24 * CG.BSB + a * cr.BSB;
    p.NH4 = u.NH4 + QH24 * CH.NH4 + QG24 * CG.NH4 + a * cr.NH4;
    // AFS uses one dry-weather concentration for the whole of qt24, infiltration included.
    p.AFS = u.AFS + qt24 * TNET::AFSDryWeather + a * CRAFS63;
    p.CSB = u.CSB + QH24 * CH.CSB + QG24 * CG.CSB + a * TNET::CSBRain;
    // Infiltration water counts with the domestic carbonate values.
    p.ALK = u.ALK + CH.ALK * QH24 + CG.ALK * QG24 + CH.ALK * QFDesign + a * cr.ALK;
    p.TIC = u.TIC + ticDomestic * QH24 + ticCommercial * QG24 + ticDomestic * QFDesign +
            a * ticRain;
    // The flow-weighted pH stays where the carbonate equilibrium gives none (no alkalinity).
    p.PHQ = u.PHQ + CH.PHQ * QH24 + CG.PHQ * QG24 + CH.PHQ * QFDesign + a * cr.PHQ;
    p.UpdatePH();
    // Oxygen deficit as in the run: rain runoff with the project's deficit in mg/l, dry
    // weather with none.
    p.DO2 = u.DO2 + a * cr.DO2;
  }
}

// Volumes SumV, SumQD and VSum are taken over from upstream, not added. Flow times chain: TF = 5
// after an upstream SumTF of 10 gives 15. QR is the larger of the upstream QR and the rain
// intensity at that summed time times the summed AU.
void TKEZ::AddUpstream(TSUM& s, const TSUM& c) const {
  s.QRT24 += c.QRT24;
  s.QT24direkt += c.QT24direkt;
  s.E += c.E;
  s.QGx += c.QGx;
  s.QF += c.QF;
  s.QH24 += c.QH24;
  s.QHx += c.QHx;
  s.QG24 += c.QG24;
  s.AE += c.AE;
  s.AEb += c.AEb;
  s.AU += c.AU;
  s.FDSum += c.FDSum;
  s.AUVers += c.AUVers;
  s.SumAE += c.SumAE;
  s.SumAEb1 += c.SumAEb1;
  s.SumAEb2 += c.SumAEb2;
  s.SumAEb3 += c.SumAEb3;
  s.SumAEb += c.SumAEb;
  s.lTF += c.lTF;
  s.UQR += c.UQR;
  s.NGMSum += c.NGMSum;
  s.AFS63r += c.AFS63r;
  s.SumV = c.SumV;
  s.SumQD = c.SumQD;
  s.VSum = c.VSum;
  s.SumTF = TF + c.SumTF;
  const TSpenden* rain = DesignRain();
  const double r = rain ? RainIntensity(*rain, s.SumTF) : 0.0;
  s.QR = std::max(c.QR, r * s.AU);
}

namespace {

// QT24direkt is the sum of the three 24-hour flows passed in.
void SetDryWeatherSums(TSUM& s, double e, double qhx, double qh24, double qgx, double qg24,
                       double qf) {
  s.E = e;
  s.QHx = qhx;
  s.QH24 = qh24;
  s.QGx = qgx;
  s.QG24 = qg24;
  s.QF = qf;
  s.QT24direkt = qh24 + qg24 + qf;
}

// Looks up the runoff coefficient for imperviousness b and the net's slope group NGM.
double PsiOf(const TKEZ& net, double b) {
  const TNET* node = net.ProjectNode();
  // Without a project node: the row of a new project's design rain (r15 = 100 l/(s·ha)).
  const TAbflussbeiwerte table = node ? node->Coefficients : TAbflussbeiwerte::ForR15(100);
  return table.PSI(b, net.NGM);
}

}  // namespace

// The order matters here. PSI must exist before AreaSums computes AU, and LoadCases reads the
// flows set by DeriveOwnValues. AddUpstream must follow AreaSums, because AreaSums overwrites the
// cumulative fields.
void TKEM::Calculate(const TElement& collector) {
  Messages.clear();
  DeriveOwnValues();
  PSI = PsiOf(*this, SumAreas(Areas).B());
  TSUM s = FreshSum(collector);
  AreaSums(s);
  const TOwnFlows f = OwnFlows();
  SetDryWeatherSums(s, f.E, f.QHx, f.QH24, f.QGx, f.QG24, f.QF);
  LoadCases(collector, AEb, 0.0);
  AddUpstream(s, collector.Sum);
  Sum = s;
  if (Sum.TotalFlow() == 0) Messages.push_back(kNotConfigured);
}

// A foul-water net has PSI 0 and skips AreaSums, so its area fields keep what FreshSum left and
// gain only the upstream values.
void TKES::Calculate(const TElement& collector) {
  Messages.clear();
  DeriveOwnValues();
  PSI = 0;
  TSUM s = FreshSum(collector);
  const TOwnFlows f = OwnFlows();
  SetDryWeatherSums(s, f.E, f.QHx, f.QH24, f.QGx, f.QG24, f.QF);
  s.QRT24 = f.QRT24;
  LoadCases(collector, 0.0, f.QRT24);
  AddUpstream(s, collector.Sum);
  Sum = s;
  if (Sum.TotalFlow() == 0) Messages.push_back(kNotConfigured);
}

// A rain net carries no dry-weather flow of its own, so SetDryWeatherSums is not called.
void TKER::Calculate(const TElement& collector) {
  Messages.clear();
  DeriveOwnValues();
  PSI = PsiOf(*this, SumAreas(Areas).B());
  TSUM s = FreshSum(collector);
  AreaSums(s);
  LoadCases(collector, AEb, 0.0);
  AddUpstream(s, collector.Sum);
  Sum = s;
  if (Sum.TotalFlow() == 0) Messages.push_back(kNotConfigured);
  if (Sum.QHx + Sum.QGx + Sum.QF > 0) Messages.push_back(kMisconnections);
}

}  // namespace lomira
