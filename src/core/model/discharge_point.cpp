// Discharge point: input fields, table record and export columns.
#include "model/discharge_point.h"

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "base/numbers.h"
#include "base/numeric.h"
#include "model/project_tables.h"
#include "model/nodes.h"
#include "model/table_io.h"
#include "model/water_chemistry.h"

namespace lomira {

using namespace table_io;

namespace {

std::string Num(double v) { return ExportNumber(v); }

}  // namespace

// --- TEST --------------------------------------------------------------------------------


double TEST::EutrophPHRaise() const {
  // EUTROPH classes "1" and "2" raise the background pH by 0.5 and "3" by 1.0; any other text,
  // including the default "0", raises nothing.
  if (EUTROPH == "1" || EUTROPH == "2") return 0.5;
  if (EUTROPH == "3") return 1.0;
  return 0.0;
}

// The share of the oxygen saturation taken as the background's oxygen deficit: with class "3" and
// a saturation of 9 mg/l the deficit is 3.6 mg/l.
double TEST::EutrophDeficitShare() const {
  if (EUTROPH == "1" || EUTROPH == "2") return 0.2;
  if (EUTROPH == "3") return 0.4;
  return 0.0;
}

// The header names pair one for one with the values of ExportValues; a column added to one must be
// added at the same place in the other.
std::string TEST::ExportHeader(std::string_view sep) const {
  return Header(
      {"Sohle oben", "Sohle unten", "Länge", "Abflussdrosselung", "QD", "maxQKUE", "Volumen",
       "Sohlbreite", "Böschungshöhe", "Spiegelbreite", "Stricklerwert", "Fließtiefe bei MNQ",
       "Fließgeschwindigkeit bei MNQ", "AEo", "MNq", "Hq1", "Quellabstand", "x", "Lage",
       "cv BSB5", "cv NH4-N", "cv AFS 63", "cv pH", "cv ALK", "QUELLE", "QUELLLAUF", "TEMPORAER",
       "ORGANISCH", "STAU", "SALMONIDEN", "GUETE", "STRUKTURGUETE", "EUTROPH", "LAGE", "D0",
       "WBP: Struktur O", "WBP: Struktur U", "WBP: Aufwander", "WBP: AufUndAb", "WBP: Zufluss O",
       "WBP: Zufluss U", "WBP: Punkte", "WBP: N", "MNQ", "HQ1"},
      sep);
}

std::string TEST::ExportValues(std::string_view sep) const {
  const TNET* node = ProjectNode();
  // Without a project node the exported deficit is 0; otherwise it is the eutrophication share of
  // the node's oxygen saturation.
  const double d0 = node ? EutrophDeficitShare() * node->O2SatProject : 0.0;
  const std::string lage = std::to_string(LAGE);
  return Join({Num(SOLO),         Num(SOLU),          Num(LEN),
               BoolText(Abflussdrosselung), Num(QM),  Num(MaxQKUE),
               std::to_string(V), Num(BSO),           Num(HB),
               Num(BWSP),         Num(KST),           Num(HMNQ),
               Num(VMNQ),         Num(AE0),           Num(SpendeMNQ),
               Num(SpendeHQ1),    Num(LQUELL),        Num(X),
               lage,              Num(Background.BSB), Num(Background.NH4),
               Num(Background.AFS), Num(Background.PHQ), Num(Background.ALK),
               BoolText(QUELLE),  BoolText(QUELLLAUF), BoolText(TEMPORAER),
               BoolText(ORGANISCH), BoolText(STAU),   BoolText(Salmoniden),
               GUETE,             STRUKTUR,           EUTROPH,
               lage,              Num(d0),            WBP1StrukturO,
               WBP1StrukturU,     WBP1Aufwander,      WBP1AufUndAb,
               BoolWord(WBP1ZuflussO), BoolWord(WBP1ZuflussU), Num(WBPPunkte),
               Num(WBPN),         Num(MNQ()),         Num(HQ1())},
              sep);
}

// Built once, on the first call, and shared by every TEST afterwards. The structure rows QD and
// Volumen come first, then the input rows in the order given, then PH and DO2 last.
const TBindings<TEST>& TEST::Bindings() {
  using I = TESTInput;
  static const TBindings<TEST> rows = [] {
    std::vector<TFieldBinding<TEST>> r;
    for (const auto& b : StructureBindingRows(
             {TNamedColumn("QD").Def("0").Range(0, 999999.99),
              TNamedColumn("Volumen").Def("0").Range(0, 999999)})) r.emplace_back(b);
    // Each binding of the input record is turned into a binding of TEST as it is placed into r.
    for (TFieldBinding<I> b : std::vector<TFieldBinding<I>>{
             Bind(&I::KST, "KST").Def("25").Range(0, 200).Label("kst"),
             Bind(&I::BSO, "BSO").Def("0").Range(0, 300).Label("SohlBreite"),
             Bind(&I::BWSP, "BWSP").Def("0").Range(0, 500).Label("WasserspiegelBreite"),
             Bind(&I::HB, "HB").Def("0").Range(0, 20).Label("BösschungsHöhe"),
             Bind(&I::HMNQ, "HMNQ").Def("0").Range(0, 10).Label("FliesstiefeMNQ"),
             Bind(&I::VMNQ, "VMNQ").Def("0").Range(0, 20).Label("FliessgeschwindigkeitMNQ"),
             Bind(&I::AE0, "AE0").Def("0").Range(0, 10000).Label("Aeo").File("AEO"),
             Bind(&I::SpendeMNQ, "_MNQ").Def("0").Range(0, 10).Label("SpendeMNQ"),
             Bind(&I::SpendeHQ1, "_HQ1").Def("0").Range(0, 2000).Label("SpendeHQ1"),
             Bind(&I::LQUELL, "LQUELL").Def("0").Range(0, 100000).Label("QuellAbstand"),
             Bind(&I::QUELLE, "QUELLE").Def("FALSE").Label("Quelle"),
             Bind(&I::QUELLLAUF, "QUELLLAUF").Def("FALSE").Label("QuellLauf"),
             Bind(&I::TEMPORAER, "TEMPORAER").Def("FALSE").Label("TemporärGewässer"),
             Bind(&I::ORGANISCH, "ORGANISCH").Def("FALSE").Label("OrganischesGewässer"),
             Bind(&I::STAU, "STAU").Def("FALSE").Label("StauReguliertAU"),
             Bind(&I::GUETE, "GUETE").Def("'?'").Label("GewässerGüte").Width(6),
             Bind(&I::STRUKTUR, "STRUKTUR").Def("'?'").Label("StrukturGüte").Width(1),
             Bind(&I::EUTROPH, "EUTROPH").Def("'0'").Label("Eutroph").Width(1),
             Bind(&I::SOLO, "SOLO").Def("0").Range(0, 3000).Label("SohleOben"),
             Bind(&I::SOLU, "SOLU").Def("0").Range(0, 3000).Label("SohleUnten"),
             Bind(&I::LEN, "LEN").Def("0").Range(0, 100000).Label("Länge"),
             Bind(&I::WBP1ZuflussO, "WBP1ZuflussO").Def("FALSE")
                 .Label("WBP1.ZuflussOben").File("ZuflussO"),
             Bind(&I::WBP1ZuflussU, "WBP1ZuflussU").Def("FALSE")
                 .Label("WBP1.ZuflussUnten").File("ZuflussU"),
             Bind(&I::Abflussdrosselung, "Abflussdrosselung").Def("FALSE"),
             Bind(&I::Salmoniden, "Salmoniden").Def("FALSE"),
             Bind(&I::SO, "SO").Def("300").Range(0, 10000).Optional(),
             Bind(&I::SU, "SU").Def("300").Range(0, 10000).Optional(),
             Bind(&I::LO, "LO").Def("0").Range(0, 20000).Optional(),
             Bind(&I::LAGE, "LAGE").Stored(TFieldType::String, 1).Def("'0'")
                 .Label("Lage").File("Lage").Optional(),
             // The background travels in the file's concentration row "VB" (its pH below).
             Bind(&I::T, "T").Def("20").Range(0, 30).Label("Temperatur")
                 .File("T", "PAR", "VB").Optional(),
             Bind(&I::BSB, "BSB").Def("5").Range(0, 30).Label("VorbelastungBSB")
                 .File("BSB", "PAR", "VB"),
             Bind(&I::NH4, "NH4").Def("0,3").Range(0, 30).Label("VorbelastungNH4")
                 .File("NH4", "PAR", "VB"),
             Bind(&I::AFS, "AFS").Def("15").Range(0, 20000).Label("VorbelastungAFS")
                 .File("AFS", "PAR", "VB"),
             Bind(&I::CSB, "CSB").Def("10").Range(0, 300).Label("VorbelastungCSB")
                 .File("CSB", "PAR", "VB"),
             Bind(&I::ALK, "ALK").Def("2").Range(0, 7).Label("VorbelastungAlkalinität")
                 .File("ALK", "PAR", "VB"),
             Fixed<I>("xxx", 0).NoTable().File("xxx", "PAR", "VB"),
             Bind(&I::X, "X").Def("0,1").Range(0, 1).Label("x").IfBlank(0.1),
             // Beyond the documented file row; the file keeps them in this order.
             Bind(&I::SOEH, "SOEH").Def("0").Range(0, 10000).Optional(),
             Bind(&I::SUEH, "SUEH").Def("0").Range(0, 10000).Optional(),
             Bind(&I::SUEH2, "SUEH2").Def("0").Range(0, 20000).Optional(),
             Bind(&I::N, "N").Def("0,5").Label("n").Optional(),
             Bind(&I::DIVERSITAETO, "DIVERSITAETO").Def("'0'")
                 .Label("DiversitätOben").Width(1).Optional(),
             Bind(&I::DIVERSITAETU, "DIVERSITAETU").Def("'0'")
                 .Label("DiversitätUnten").Width(1).Optional(),
             Bind(&I::STRUKTURENO, "STRUKTURENO").Def("'0'")
                 .Label("StrukturenOben").Width(1).Optional(),
             Bind(&I::STRUKTURENU, "STRUKTURENU").Def("'0'")
                 .Label("StrukturenUnten").Width(1).Optional(),
             Bind(&I::MAKROPHYTENO, "MAKROPHYTENO").Def("'0'")
                 .Label("MakrophytenOben").Width(1).Optional(),
             Bind(&I::MAKROPHYTENU, "MAKROPHYTENU").Def("'0'")
                 .Label("MakrophytenUnten").Width(1).Optional(),
             Bind(&I::AUFUNDABO, "AUFUNDABO").Def("'0'")
                 .Label("AufUndAbwanderHindernisseOben").Width(1).Optional(),
             Bind(&I::AUFUNDABU, "AUFUNDABU").Def("'0'")
                 .Label("AufUndAbwanderHindernisseUnten").Width(1).Optional(),
             // Field names compare without regard to case: "AUFWANDER" would be the
             // documented integer field "Aufwander" of the file row.
             Bind(&I::AUFWANDER, "AUFWANDER").Def("'0'")
                 .Label("AufwanderHindernisse").File("AufwanderHindernisse").Width(1).Optional(),
             Bind(&I::ZUSAMMENFLUESSEO, "ZUSAMMENFLUESSEO").Def("'0'")
                 .Label("ZusammenflüsseOben").Width(1).Optional(),
             Bind(&I::ZUSAMMENFLUESSEU, "ZUSAMMENFLUESSEU").Def("'0'")
                 .Label("ZusammenflüsseUnten").Width(1).Optional(),
             Bind(&I::SUBSTRATO, "SUBSTRATO").Def("'0'").Label("SubstratOben").Width(2).Optional(),
             Bind(&I::SUBSTRATU, "SUBSTRATU").Def("'0'").Label("SubstratUnten").Width(2).Optional(),
             Bind(&I::WBP_ERHOBEN, "WBP_ERHOBEN").Def("'0'")
                 .Label("VerfahrenWiederbesiedlungsPotential").Width(1).Optional(),
             Bind(&I::WBP1StrukturO, "WBP1StrukturO").Def("'?'")
                 .Label("WBP1.StrukturenOben").Width(1).Optional(),
             Bind(&I::WBP1StrukturU, "WBP1StrukturU").Def("'?'")
                 .Label("WBP1.StrukturenUnten").Width(1).Optional(),
             Bind(&I::WBP1AufUndAb, "WBP1AufUndAb").Def("'0'")
                 .Label("WBP1.AufUndAbwanderHindernisse").Width(1).Optional(),
             Bind(&I::WBP1Aufwander, "WBP1Aufwander").Def("'0'")
                 .Label("WBP1.AufwanderHindernisse").Width(1).Optional()}) {
      r.emplace_back(b);
    }
    // The file keeps the background pH lowered by the eutrophication raise (the EUTROPH of
    // the EST row is read before the concentration rows), and the background's oxygen
    // deficit of the design for readers.
    r.push_back(TFieldBinding<TEST>(&I::PH, "PH")
                    .Def("7").Range(0, 9.5).Label("VorbelastungPH-Wert")
                    .File("PH", "PAR", "VB")
                    .FileConversion([](const TEST& e, double pH) { return pH - e.EutrophPHRaise(); },
                                    [](const TEST& e, double pH) { return pH + e.EutrophPHRaise(); }));
    // DO2 is written only to the file, never to the table, and its value is the background deficit
    // load that BackgroundRecord put into Background.
    r.push_back(Bind<TEST>("DO2", TFieldType::Float,
                           [](const TEST& e) { return TValue(e.Background.DO2); })
                    .NoTable()
                    .File("DO2", "PAR", "VB"));
    return TBindings<TEST>("EST", std::move(r));
  }();
  return rows;
}

// The table's columns in this order, with an integer ID first; the rows marked NoTable (xxx and
// DO2) are not among them.
TFieldList TEST::TableFields() {
  return lomira::TableFields(
      Bindings(),
      {fld::Int("ID"), "KST", "BSO", "BWSP", "HB", "HMNQ", "VMNQ", "AE0", "_MNQ", "_HQ1", "LQUELL",
       "QUELLE", "QUELLLAUF", "TEMPORAER", "ORGANISCH", "STAU", "T", "GUETE", "STRUKTUR",
       "EUTROPH", "SOLO", "SOLU", "LEN", "BSB", "NH4", "AFS", "CSB", "PH", "ALK", "SO", "SU", "LO",
       "DIVERSITAETO", "DIVERSITAETU", "STRUKTURENO", "STRUKTURENU", "MAKROPHYTENO",
       "MAKROPHYTENU", "AUFUNDABO", "AUFUNDABU", "AUFWANDER", "SOEH", "SUEH", "SUEH2",
       "ZUSAMMENFLUESSEO", "ZUSAMMENFLUESSEU", "N", "SUBSTRATO", "SUBSTRATU", "WBP_ERHOBEN",
       "LAGE", "WBP1StrukturO", "WBP1StrukturU", "WBP1ZuflussO", "WBP1ZuflussU", "WBP1AufUndAb",
       "WBP1Aufwander", "X", "Abflussdrosselung",
       "QD", "Volumen", "Salmoniden"});
}

// The common element record is written first, then one row is appended to CDSEst and posted;
// Append and Post must stay paired.
void TEST::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  TTable& t = dm.CDSEst;
  t.Append();
  PutBound(*this, Bindings(), t);
  t.Post();
}

void TEST::AssignFrom(const TElement& other) {
  TBauwerk::AssignFrom(other);
  AssignInput<TESTInput>(*this, other);
}

bool TEST::SameInput(const TElement& other) const {
  return TBauwerk::SameInput(other) && SameInputAs<TESTInput>(*this, other);
}

// Without a current record in CDSEst the fields keep the values they had.
void TEST::LoadFields(TDataModule1& dm) {
  TElement::LoadFields(dm);
  const TTable& t = dm.CDSEst;
  if (!t.HasCurrent()) return;
  GetBound(*this, Bindings(), t);
}

// --- oxygen sag and reach ------------------------------------------------------------------

double ReaerationRate(double v, double hm, double kst, double t) {
  // Below 0.5 m the depth term uses the substitute (10 − 13.5·hm)^(−0.588): hm = 0.3 gives
  // 5.95^(−0.588) ≈ 0.35. Example for the whole rate: t = 20, kst = 25, v = 0.5, hm = 1 gives
  // 4.6·0.5^0.7 + 0.5 ≈ 3.33. A velocity that is not positive leaves only the 0.5/hm term.
  const double depth = hm >= 0.5 ? hm : std::pow(10.0 - 13.5 * hm, -0.588);
  const double velocityTerm = v > 0.0 ? std::pow(v, 0.7) : 0.0;
  return std::pow(1.02, t - 20.0) * (3.0 + SafeDivide(40.0, kst)) * velocityTerm *
             std::pow(depth, -1.7) +
         SafeDivide(0.5, hm);
}

namespace {

// (1 − e^(−x))/x, 1 at x = 0.
double GrowthFactor(double x) { return x == 0.0 ? 1.0 : -std::expm1(-x) / x; }

// ln(1 + x)/x, 1 at x = 0; x > −1.
double LogFactor(double x) { return x == 0.0 ? 1.0 : std::log1p(x) / x; }

}  // namespace

// Deficit of the oxygen sag at time t: the decay of l0 at rate k1 adds to it, and reaeration at
// rate k2 removes it. The series form for |x| ≤ 0.5 keeps k2 = k1 finite.
double SagDeficit(double t, double k1, double k2, double d0, double l0) {
  const double delta = k2 - k1;
  const double x = delta * t;
  // (e^(−k1·t) − e^(−k2·t))/(k2 − k1): the difference of two nearly equal exponentials loses
  // all digits as k2 approaches k1, and the quotient is 0/0 at k2 = k1; written as
  // e^(−k1·t)·t·(1 − e^(−x))/x it is exact there and tends to t·e^(−k1·t).
  const double growth = std::fabs(x) > 0.5 ? (std::exp(-k1 * t) - std::exp(-k2 * t)) / delta
                                           : std::exp(-k1 * t) * t * GrowthFactor(x);
  return k1 * l0 * growth + d0 * std::exp(-k2 * t);
}

// Time of the greatest deficit, ln(z)/(k2 − k1) with z = (k2/k1)·(1 − (k2 − k1)·d0/(k1·l0)).
// Example: k1 = 0.2, k2 = 0.4, d0 = 1, l0 = 10 gives a = 1, b = −0.1 and t = (0.6931 −
// 0.1·1.0536)/0.2 ≈ 2.94, the same as ln(1.8)/0.2.
double SagCriticalTime(double k1, double k2, double d0, double l0) {
  // Without oxygen demand, reaeration or decay the deficit never rises again.
  if (!(l0 > 0.0) || !(k2 > 0.0) || !(k1 > 0.0)) return 0.0;
  const double delta = k2 - k1;
  // ln(z)/(k2 − k1) = ln(1 + a)/delta + ln(1 + b)/delta with a = delta/k1 and
  // b = −delta·d0/(k1·l0); each quotient is finite at delta = 0.
  const double a = delta / k1;
  const double b = -delta * d0 / (k1 * l0);
  if (!(1.0 + b > 0.0)) return 0.0;  // z ≤ 0: the deficit falls from the start
  const double t = (LogFactor(a) - d0 / l0 * LogFactor(b)) / k1;
  // A negative or non-finite time means the greatest deficit lies at the start; SagDeficit at t =
  // 0 then returns d0.
  return std::isfinite(t) && t > 0.0 ? t : 0.0;
}

// Splits the depth range from the low-flow depth to the top (bank-full height HB once qHigh
// reaches QVoll) into 20 slices of a trapezoidal section. In each slice the velocity follows
// Manning–Strickler, kst·R^(2/3)·√slope. L is the mean characteristic length of the slices, N the
// reach length in units of L rounded up, and K the mean storage time scaled by LEN/L.
TReachCascadeParameters ReachCascade(TProfil& profil, double qHigh, double qLow) {
  TReachCascadeParameters p;
  const double slope = profil.Slope();
  const double m = profil.SideSlope();
  const TFliesstiefe low = profil.DepthForFlow(qLow);
  const double top = qHigh >= profil.QVoll ? profil.HB : profil.DepthForFlow(qHigh).H;
  const double dh = (top - low.H) / 20.0;
  double qPrev = qLow;
  double aPrev = low.A;
  double sumF = 0.0;
  double sumS = 0.0;
  for (int i = 1; i <= 20; ++i) {
    const double h = low.H + i * dh;
    const double area = h * (profil.B + m * h);
    const double perimeter = profil.B + 2.0 * h * std::sqrt(1.0 + m * m);
    const double v =
        profil.KST * std::pow(SafeDivide(area, perimeter), 2.0 / 3.0) * std::sqrt(slope);
    // The section flow in m³/s is multiplied by 1000 to l/s, the unit of qLow and qHigh.
    const double q = v * area * 1000.0;
    const double dq = q - qPrev;
    const double da = area - aPrev;
    const double f = SafeDivide(q * dh, slope * dq);
    sumF += f;
    sumS += SafeDivide(f * da, dq / 1000.0);
    qPrev = q;
    aPrev = area;
  }
  p.L = sumF / 20.0;
  p.N = std::ceil(SafeDivide(profil.LEN / 1000.0, p.L));
  // The division by 60 turns seconds into minutes, the unit of TSpeiKa's storage constant.
  p.K = SafeDivide(sumS / 20.0 * profil.LEN, p.L) / 60.0;
  return p;
}

// --- TEST: design values -----------------------------------------------------------------

double TEST::HQ1ist() const { return std::max(HQ1() - SpendeHQ1 * Sum.SumAEbK7 / 100.0, 0.0); }

TParameter TEST::BackgroundRecord(double o2Sat) const {
  TParameter b;
  // An MNQ below 1e-6 is raised to 1e-6, so every load is a positive flow times its concentration.
  // Example: MNQ 20 and BSB 5 give the load 100. The pH carries the eutrophication raise, TIC
  // follows from that pH and the alkalinity, and CSB is always 0 here.
  const double q = std::max(MNQ(), 1e-6);
  const double pH = PH + EutrophPHRaise();
  b.Q = q;
  b.BSB = q * BSB;
  b.NH4 = q * NH4;
  b.AFS = q * AFS;
  b.ALK = q * ALK;
  b.PHQ = q * pH;
  b.TIC = q * TICFromPH(pH, ALK);
  b.DO2 = q * o2Sat * EutrophDeficitShare();
  b.CSB = 0.0;
  b.UpdatePH();
  return b;
}

TProfil TEST::InputProfil() const {
  TProfil p;
  p.B = BSO;
  p.HB = HB;
  p.KST = KST;
  p.SOLO = SOLO;
  p.SOLU = SOLU;
  p.LEN = LEN;
  p.BWSP = BWSP;
  p.Form = TProfil::kTrapez;
  p.VMNQ = VMNQ;
  p.HMNQ = HMNQ;
  // BankFull is called only after every field of the section is set.
  p.BankFull();
  return p;
}

void TEST::UpdateProfil() {
  // InputProfil starts a fresh TProfil, so HLast is saved and put back across the rebuild.
  const double hLast = Profil.HLast;
  Profil = InputProfil();
  Profil.HLast = hLast;
}

double TEST::Stretch(TAbflussParameter& r, bool withDepth, double o2Sat, double t, double d0,
                     double l0, double q) {
  if (withDepth) {
    const TFliesstiefe d = Profil.DepthForFlow(q);
    r.H = d.H;
    r.V = d.V;
    r.A = d.A;
    r.HM = d.MeanDepth;
  }
  // The flow time through the reach in days, LEN/V in seconds divided by 86400.
  r.TF = SafeDivide(LEN, r.V) / 86400.0;
  // Between rain events the river carries the same flow step after step: the four powers
  // are worked out again only when an input changes.
  if (!reaerationKnown_ || !SameBits(r.V, reaerationInputs_[0]) ||
      !SameBits(r.HM, reaerationInputs_[1]) || !SameBits(KST, reaerationInputs_[2]) ||
      !SameBits(t, reaerationInputs_[3])) {
    reaerationInputs_ = {r.V, r.HM, KST, t};
    reaerationRate_ = ReaerationRate(r.V, r.HM, KST, t);
    reaerationKnown_ = true;
  }
  r.K2 = reaerationRate_;
  r.TKrit = SagCriticalTime(kBSBDecayRate, r.K2, d0, l0);
  r.DKrit = SagDeficit(r.TKrit, kBSBDecayRate, r.K2, d0, l0);
  r.DTF = SagDeficit(r.TF, kBSBDecayRate, r.K2, d0, l0);
  // When the critical time falls at or after the end of the reach, the greatest deficit within the
  // reach is the one at its end.
  r.DMax = r.TKrit >= r.TF ? r.DTF : r.DKrit;
  r.O2Min = std::max(o2Sat - r.DMax, 0.0);
  r.BSBEnd = l0 * std::exp(-kBSBDecayRate * r.TF);
  return r.O2Min;
}

// --- TEST: run ---------------------------------------------------------------------------

void TEST::StretchInRun(std::size_t slot, double o2Sat, double t, double d0, double l0,
                        double q) {
  // Slot 0 serves the end of the reach and slot 1 the discharge point. A result is reused only
  // when all eight inputs match bit for bit. HLast is restored too, so the section ends in the
  // same state as after a real computation.
  TStretchMemo& m = stretchMemo_[slot];
  const std::array<double, 8> inputs = {o2Sat, t, d0, l0, q, KST, LEN, Profil.HLast};
  if (ReuseStretches && m.Known &&
      std::equal(inputs.begin(), inputs.end(), m.Inputs.begin(), SameBits)) {
    const double nh3 = StretchNow.NH3;  // not part of the stretch
    StretchNow = m.Result;
    StretchNow.NH3 = nh3;
    Profil.HLast = m.HLastAfter;
    return;
  }
  Stretch(StretchNow, true, o2Sat, t, d0, l0, q);
  m.Known = true;
  m.Inputs = inputs;
  m.Result = StretchNow;
  m.HLastAfter = Profil.HLast;
}

namespace {

// The storage count of a reach case: N limited to 1..10. The limit is applied to the double:
// a degenerate section (a characteristic length near 0) gives counts beyond any integer.
int ReachStorages(double n, bool& tooMany) {
  // Checked on the double before any conversion: a NaN fails both tests and gives 1, and 1e12
  // gives the limit together with the warning.
  tooMany = n > kMaxReachStorages;
  if (tooMany) return kMaxReachStorages;
  if (!(n >= 1.0)) return 1;  // also NaN
  return static_cast<int>(std::max<int64_t>(Round(n), 1));
}

}  // namespace

// Clears the memos, rebuilds the section from the input and forms the background from the project
// node. It then sets up one cascade for each load case. Example for the MNQ case: QVoll 5000, HQ1
// 3000 and MNQ 200 route between 200 and 2200.
void TEST::PrepareRun(double dtMinutes) {
  RunStepMinutes = dtMinutes;
  RunWarnings.clear();
  stretchMemo_ = {};
  Profil.HLast = 0.0;
  UpdateProfil();
  const TNET* node = ProjectNode();
  Background = BackgroundRecord(node ? node->O2SatProject : 0.0);
  RunNAM = node && node->NAM;

  auto setUp = [&](TSpeiKa& cascade, double qHigh, double qLow, const char* caseName) {
    const TReachCascadeParameters p = ReachCascade(Profil, qHigh, qLow);
    bool tooMany = false;
    const int n = ReachStorages(p.N, tooMany);
    if (tooMany) {
      RunWarnings.push_back(Name() + caseName + "\n\rUnzulässige Anzahl von Speicherstufen N = " +
                            fmt::format("{:.0f}", p.N) +
                            "\n\rN wurde vom Programm auf 10 gesetzt.\n\rBitte überprüfen Sie "
                            "die hydraulischen und die hydrologischen Parameter.");
    }
    // A non-finite K becomes 0, which Init turns into b = 0, that is, no retention.
    cascade.Setup(n, std::isfinite(p.K) ? p.K : 0.0);
    cascade.Init(dtMinutes);
  };
  const double mnq = MNQ();
  const double hq1ist = HQ1ist();
  setUp(CascadeMNQ, std::max(Profil.QVoll - HQ1() + mnq, mnq), mnq, " (Lastfall MNQ)");
  setUp(CascadeHQ1, std::max(Profil.QVoll, hq1ist), hq1ist, " (Lastfall HQ1)");
  // ReachCascade works on Profil and its depth searches may move HLast; resetting it gives every
  // run the same start.
  Profil.HLast = 0.0;
}

void TEST::StartRun() {
  RiverOut.Clear();
  RiverReach.Clear();
  RiverMix.Clear();
  LocalBackground.Clear();
  Storage.Clear();
  RiverStore = 0.0;
  RiverEvent.reset();

  // Example: a 5-minute step gives 5·60/1000 = 0.3 m³ per l/s.
  const double factor = RunStepMinutes * 60.0 / 1000.0;  // l/s -> m³ per step
  TFrachten& bg = OverflowBU->State.Current;
  bg.Clear();
  bg.Q = Background.Q * factor;
  bg.BSB = Background.BSB * factor;
  bg.NH4 = Background.NH4 * factor;
  bg.AFS = Background.AFS * factor;
  bg.CSB = Background.CSB * factor;
  bg.PHQ = Background.PHQ * factor;
  bg.ALK = Background.ALK * factor;
  bg.TIC = bg.Q * TICFromPH(bg.PH(), bg.ConcALK());
  // The deficit load per step, as in the design (not divided by 100).
  bg.DO2 = Background.DO2 * factor;
  // LocalBackground was cleared above, so it starts as this point's own background.
  bg.AddToAll(LocalBackground);

  // The river downstream carries this background already: the next discharge point's own
  // background (it starts later, in computation order) is reduced by it.
  const TElement* self = this;
  // The walk stops at a TNET, at the next TEST (whose current inflow receives this background), on
  // returning to itself, or after 100000 steps.
  TElement* next = Successor();
  for (int guard = 0; next && next != self && guard < 100000; ++guard) {
    if (dynamic_cast<TNET*>(next)) break;
    if (dynamic_cast<TEST*>(next)) {
      bg.AddToAll(next->State.Current);
      break;
    }
    next = next->Successor();
  }
  // A positive flow here is the background that an upstream discharge point added in its own
  // StartRun; it is taken off the local background and cleared before the first step.
  if (State.Current.Q > 0) {
    LocalBackground.Subtract(1.0, State.Current);
    State.Current.Clear();
  }

  // The flood basin's overflow goes to the follow-on element when no KÜ target is drawn; the
  // link is shown and saved with the drawing.
  if (Shape && !Shape->KUE() && Shape->Parent()) Shape->SetKUE(Shape->Parent());
}

void TEST::PrepareRun(TStepContext& run) {
  PrepareRun(run.StepMinutes);
  StartRun();
}

// Without throttling QD is set to kUnthrottledOutflow. The BSB slot of the extremes holds the
// lowest oxygen value (Step keeps the smaller one), so it starts at kO2ExtremeStart, not at 0.
void TEST::ResetRunState() {
  TBauwerk::ResetRunState();
  if (!Abflussdrosselung) QD = kUnthrottledOutflow;
  RiverStore = 0.0;
  RiverMix.Clear();
  RiverOut.Clear();
  RiverReach.Clear();
  LocalBackground.Clear();
  O2Load = 0.0;
  NH3Load = 0.0;
  StretchNow = TAbflussParameter{};
  stretchMemo_ = {};
  Extremes.Clear();
  ExtremeIndex.Clear();
  Extremes.BalanceSum.BSB = kO2ExtremeStart;
  Extremes.AggregateSum.BSB = kO2ExtremeStart;
  RiverEvent.reset();
  RunWarnings.clear();
}

void TEST::AddRemainingVolume(double&, double& structureVolume) const {
  // Only the structure volume grows, by the basin content and the water in the reach; the first
  // argument is left as it is.
  structureVolume += Storage.Current.Q + RiverReach.Q;
}

bool TEST::CloseRiverEvent(double now, TGewaesserereignis& closed) {
  constexpr double kSixHours = 0.25;  // d
  constexpr double kTimeTolerance = 1e-8;
  // An event closes once 0.25 d (six hours) have passed since its last wet step; the tolerance
  // absorbs rounding in the summed time. Example: End 10.0 closes at now = 10.25 but not at now =
  // 10.2.
  if (!RiverEvent || now - RiverEvent->End < kSixHours - kTimeTolerance) return false;
  RiverEvent->Duration = (RiverEvent->End - RiverEvent->Start) * 24.0;
  closed = *RiverEvent;
  RiverEvent.reset();
  return true;
}

void TEST::Step(TStepContext& run) {
  const double delta = run.StepVolumeFactor;  // l/s -> m³ per step
  const double eps = run.OverflowThreshold;
  TFrachten& in = State.Current;
  TFrachten& s = Storage.Current;
  TFrachten& o = Outflow.Current;
  TFrachten& k = OverflowKU->State.Current;
  const TFrachten& bg = OverflowBU->State.Current;
  const bool scripted = Abflussdrosselung && ScriptActive && !Code.empty() && run.Scripts;
  const bool nam = RunNAM;
  // Without ReuseUnchanged every memo and both cascade rest flags are cleared, so nothing from an
  // earlier step is reused.
  if (!run.ReuseUnchanged) {
    for (TStretchMemo& m : stretchMemo_) m.Known = false;
    CascadeMNQ.RestKnown = false;
    CascadeHQ1.RestKnown = false;
  }

  // 1. Flood-basin volume bookkeeping: the discharge-borne volume plus the natural flood.
  RiverMix.Clear();
  RiverOut.Clear();
  o.Clear();
  k.Clear();
  double qd = QD * delta;
  const double qn = HQ1ist() * delta;
  // The flood-basin store gains the discharge-borne volume Aux8 and the natural flood of the step.
  RiverStore += in.Aux8 + qn;
  // While the script runs, s.Q holds the basin volume; the stored content is put back afterwards,
  // and qd is refreshed from the QD the script may have set.
  if (scripted) {
    s.ResolvePH();  // its Q stands for the basin volume while the script runs
    const double stored = s.Q;
    s.Q = RiverStore;
    run.Scripts->RunScript(*this, run);
    qd = QD * delta;
    s.Q = stored;
  }
  const double r = Abflussdrosselung ? std::min(RiverStore, qd) : RiverStore;
  RiverStore = std::max(RiverStore - r, 0.0);
  const double u = std::max(RiverStore - V, 0.0);
  RiverStore -= u;
  // The discharge-borne part is release plus overflow minus the natural flood, and 0 in a step
  // without discharge volume. Example: Aux8 = 30, qn = 10, qd = 25, V = 100 and an empty store
  // give RiverStore 40, r = 25, u = 0, e = 15.
  const double e = in.Aux8 != 0.0 ? r + u - qn : 0.0;
  const double eHQ = CascadeHQ1.Route(1.0, e);

  // 2. Inflow and background into the basin.
  if (in.Q > 0) in.AddToAllLazy(s);
  if (bg.Q > 0) bg.AddToAllLazy(s);

  // 3. Throttle outflow of the step (a script may change it; its value counts half).
  qd = QD * delta;
  if (scripted) {
    run.Scripts->RunScript(*this, run);
    // The throttle is the mean of the values before and after the script.
    qd = (QD * delta + qd) / 2.0;
  }

  // 4. Throttled outflow.
  const double a = std::min(s.Q, qd);
  // Example: s.Q = 50, qd = 20, V = 25 give a = 20 and fa = 0.4; then b = 5, fb = 0.1 and g = 0.5.
  const double fa = a * SafeReciprocal(s.Q);
  if (fa > 0) {
    s.CopyTo(o);
    o.ScaleAllLazy(fa);
    o.AddToAllLazy(RiverMix);
  }

  // 5. Overflow of the basin above its volume.
  const double b = std::max(s.Q - a - V, 0.0);
  const double fb = b * SafeReciprocal(s.Q);
  if (b > 0) {
    k.MixAllLazy(fb, s);
    // The overflow keeps its Aux8 only when the project node's NAM is set.
    if (!nam) k.Aux8 = 0.0;
    RiverMix.MixAllLazy(1.0, k);
  }

  // 6. What stays in the basin.
  const double g = std::max(1.0 - fa - fb, 0.0);
  if (g < 1.0) s.ScaleAllLazy(g);

  // 7. The reach: the discharge volume is routed through the cascade, the background passes.
  RiverMix.AddToAllLazy(RiverReach);
  // Only the discharge-borne flow, the mix minus the background, passes the MNQ cascade; f is the
  // share of the reach content released. Example: RiverReach.Q 120, bg.Q 20 and w 40 give f = 0.5.
  const double w = CascadeMNQ.Route(1.0, RiverMix.Q - bg.Q);
  // Rounding, or a throttle below the background flow (a negative cascade input), can put
  // the share outside 0..1; beyond it the reach would hand on more than it holds, or hold a
  // negative volume.
  const double f = std::clamp((w + bg.Q) * SafeReciprocal(RiverReach.Q), 0.0, 1.0);
  RiverReach.CopyTo(RiverOut);
  RiverOut.ScaleAllLazy(f);
  RiverReach.ScaleAllLazy(1.0 - f);

  // 8. The water leaving the reach, with BSB5 decay and the deficit at the end of the reach;
  // the background is taken off again, the downstream discharge point brings its own.
  const double o2Sat = run.OxygenSaturation;
  const double t = run.WaterTemperature;
  // The flow is passed in l/s, volume per step divided by delta; BSB and DO2 are then replaced by
  // the values at the end of the reach.
  StretchInRun(0, o2Sat, t, RiverOut.ConcDO2(), RiverOut.ConcBSB(),
               RiverOut.Q * SafeReciprocal(delta));
  RiverOut.BSB = RiverOut.Q * StretchNow.BSBEnd;
  RiverOut.DO2 = RiverOut.Q * StretchNow.DTF;
  RiverOut.SubtractAll(1.0, bg);
  RiverOut.Aux8 = eHQ;
  // The outflow joins the inflow of the next element in the run.
  if (TElement* next = NextInRun()) RiverOut.AddToAllLazy(next->State.Current);

  // 9. The water at the discharge point.
  StretchInRun(1, o2Sat, t, RiverMix.ConcDO2(), RiverMix.ConcBSB(),
               RiverMix.Q * SafeReciprocal(delta));
  O2Load = RiverMix.Q * StretchNow.O2Min;
  RiverMix.UpdatePH();
  NH3Load = RiverMix.NH3Load(run.AmmoniumPKa);

  // 10. Sums, extremes and the river event of the balance period.
  if (!run.BalanceActive) return;
  const bool wet = run.RunoffInStep || run.RunoffInEvent;
  TState& bgState = OverflowBU->State;
  // The background's own sums are kept only without NAM.
  if (!nam && bg.Q > 0) {
    bg.AddToSum(bgState.BalanceSum);
    if (wet) bg.AddToSum(bgState.EventSum);
  }
  if (in.Q > 0) {
    in.AddToSum(State.BalanceSum);
    if (wet) in.AddToSum(State.EventSum);
  }
  const double qe = e * SafeReciprocal(delta);  // discharge-borne flow, l/s
  if (wet) {
    // Events are numbered from 1, so the next event is the count plus one.
    const double eventNumber = run.EventCount + 1;
    TFrachten& x = Extremes.BalanceSum;
    TFrachten& xi = ExtremeIndex.BalanceSum;
    const double mixReciprocal = SafeReciprocal(RiverMix.Q);
    if (qe > x.Q) {
      x.Q = qe;
      xi.Q = eventNumber;
    }
    const double o2 = O2Load * mixReciprocal;
    // The BSB slot holds the lowest oxygen concentration, so a smaller value replaces it.
    if (o2 < x.BSB) {
      x.BSB = o2;
      xi.BSB = eventNumber;
    }
    const double nh3 = NH3Load * mixReciprocal;
    if (nh3 > x.NH4) {
      x.NH4 = nh3;
      xi.NH4 = eventNumber;
    }
    const double afs = RiverMix.AFS * mixReciprocal;
    if (afs > x.AFS) {
      x.AFS = afs;
      xi.AFS = eventNumber;
    }
  }
  // A river event opens only after the balance start and ends at the last step whose rain runoff
  // exceeds the threshold.
  if (RiverMix.RainRunoff > eps && run.Clock > run.BalanceStart) {
    if (!RiverEvent) RiverEvent = TGewaesserereignis::StartedAt(run.Clock);
    RiverEvent->End = run.Clock;
  }
  if (RiverEvent) {
    RiverEvent->Record(run.Clock, RiverMix.RainRunoff, RiverMix.AFS, NH3Load, O2Load, RiverMix.Q,
                       eps);
    RiverEvent->QE = std::max(RiverEvent->QE, qe);
  }
  o.AddToSum(Outflow.BalanceSum);
  if (wet) o.AddToSum(Outflow.EventSum);
  // The overflow duration grows only in wet steps; dry-step overflow still reaches the balance
  // sum.
  if (b > 0) {
    TState& ku = OverflowKU->State;
    k.AddToSum(ku.BalanceSum);
    if (wet) {
      k.AddToSum(ku.EventSum);
      ku.BalanceSum.Duration += run.StepHours;
      ku.EventSum.Duration += run.StepHours;
    }
  }
  if (wet) {
    if (o.RainRunoff > eps) {
      Outflow.BalanceSum.Duration += run.StepHours;
      Outflow.EventSum.Duration += run.StepHours;
    }
    if (in.RainRunoff > eps) {
      State.BalanceSum.Duration += run.StepHours;
      State.EventSum.Duration += run.StepHours;
    }
  }
}

}  // namespace lomira
