// Quantities and loads that flow between components, events and the river cross-section.
#include "model/loads.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/numeric.h"
#include "model/water_chemistry.h"

namespace lomira {

namespace {

// Difference floored at zero: ClampedMinus(3, 5) is 0 and ClampedMinus(5, 3) is 2. Subtract
// applies it field by field, so an over-large subtraction empties a field instead of making it
// negative.
inline double ClampedMinus(double a, double b) { return std::max(0.0, a - b); }

// In loads.h: MixAllLazy is inline.
using loads_detail::AddMixable;
using loads_detail::WellInsideLimits;

// Decides whether UpdatePH would find a pH, and so whether a Lazy operation may mark the record
// pending. The cheap WellInsideLimits test settles the usual case without dividing; only otherwise
// are TIC/Q and ALK/Q formed and passed to HasFreeCO2.
inline bool EquilibriumDefined(double q, double tic, double alk) {
  if (WellInsideLimits(q, tic, alk)) return true;
  if (alk == 0) return false;  // the alkalinity's reciprocal is then taken as 0
  const double r = SafeReciprocal(q);
  return HasFreeCO2(tic * r, alk * r);
}

// The PHQ that UpdatePH leaves in a record with these fields.
inline double EquilibriumPHQ(double q, double tic, double alk, double phq) {
  // When PHFromTIC fails, the given phq comes back unchanged, so a water without a defined
  // equilibrium keeps its pH weight.
  const double r = SafeReciprocal(q);
  double pH = 0;
  return PHFromTIC(tic * r, alk * r, pH) ? pH * q : phq;
}

// EquilibriumPHQ(q, tic, alk, phq) · f. A store emptied completely scales by f = 0: the product
// is then a zero with the sign of pH·q, and well inside the limits pH·q is finite with q > 0,
// so the sign of the pH decides, and that needs no logarithm.
inline double ScaledEquilibriumPHQ(double q, double tic, double alk, double phq, double f) {
  // SameRecordBits tells 0 from −0, so this shortcut must give exactly the sign the eager product
  // would: a positive pH gives +0 and a pH not above zero gives −0.
  if (f == 0 && WellInsideLimits(q, tic, alk)) {
    const double r = SafeReciprocal(q);
    return (PHFromTICNotPositive(tic * r, alk * r) ? -1.0 : 1.0) * f;
  }
  return EquilibriumPHQ(q, tic, alk, phq) * f;
}

// Uses fifteen significant digits, then replaces the point, so 1234.5 with ',' becomes "1234,5".
// An exponent form such as 1e+20 has no point and stays as it is.
std::string FormatExportNumber(double x, char decimalSeparator) {
  std::string text = fmt::format("{:.15g}", x);
  if (decimalSeparator != '.') std::replace(text.begin(), text.end(), '.', decimalSeparator);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------- TParameter

void TParameter::SetValues(double q, double bsb, double nh4, double afs, double pH, double alk,
                           double csb, double tic, double do2) {
  Q = q;
  BSB = bsb;
  NH4 = nh4;
  AFS = afs;
  PHQ = pH;
  ALK = alk;
  CSB = csb;
  TIC = tic;
  DO2 = do2;
  PHPending = false;
}

// Goes through the eager Mix, so dst ends with its pH computed and no pending mark; the source is
// only read.
void TParameter::AddTo(TParameter& dst) const { dst.Mix(1.0, *this); }

void TParameter::Scale(double f) {
  // This early return also leaves a pending mark in place; every other factor ends in UpdatePH.
  if (f == 1.0) return;
  // Resolving first makes PHQ current. Where UpdatePH then keeps PHQ (no equilibrium, e.g. after f
  // = 0), the scaled weight is the true one and not a stale value.
  ResolvePH();
  Q *= f;
  BSB *= f;
  NH4 *= f;
  AFS *= f;
  ALK *= f;
  CSB *= f;
  TIC *= f;
  // Scaling a water does not change its pH. Where the carbonate equilibrium cannot give the
  // pH (no alkalinity), UpdatePH keeps PHQ, so PHQ is scaled with the volume beforehand.
  PHQ *= f;
  UpdatePH();
  DO2 *= f;
}

void TParameter::Mix(double weight, const TParameter& source) {
  // The negated test turns away zero, negative and NaN weights alike; the record and its mark are
  // left untouched.
  if (!(weight > 0.0)) return;
  ResolvePH();
  // Adds Q, BSB, NH4, AFS, ALK, CSB and TIC. PHQ and DO2 are added separately around the pH
  // update.
  AddMixable(*this, weight, source);
  // The mixed pH comes from the carbonate equilibrium. The flow-weighted sum only stands
  // when that is undefined (no alkalinity); otherwise UpdatePH overwrites it.
  PHQ += weight * source.ResolvedPHQ();
  UpdatePH();
  DO2 += weight * source.DO2;
}

void TParameter::Mix(std::span<const double> weights, std::span<const TParameter* const> sources) {
  // Only the first min(sizes) pairs are used: three weights with two sources mix two sources.
  const std::size_t n = std::min(weights.size(), sources.size());
  for (std::size_t i = 0; i < n; ++i) Mix(weights[i], *sources[i]);
}

void TParameter::Subtract(double weight, const TParameter& source) {
  if (!(weight > 0.0)) return;
  ResolvePH();
  // Each field is floored on its own: Q = 2 minus 1·3 gives Q = 0, while the other fields keep
  // whatever remains of them.
  Q = ClampedMinus(Q, weight * source.Q);
  BSB = ClampedMinus(BSB, weight * source.BSB);
  NH4 = ClampedMinus(NH4, weight * source.NH4);
  AFS = ClampedMinus(AFS, weight * source.AFS);
  ALK = ClampedMinus(ALK, weight * source.ALK);
  CSB = ClampedMinus(CSB, weight * source.CSB);
  TIC = ClampedMinus(TIC, weight * source.TIC);
  // As in Mix: PHQ follows the volume where the equilibrium leaves it alone.
  PHQ = ClampedMinus(PHQ, weight * source.ResolvedPHQ());
  UpdatePH();
  DO2 = ClampedMinus(DO2, weight * source.DO2);
}

void TParameter::Subtract(std::span<const double> weights,
                          std::span<const TParameter* const> sources) {
  const std::size_t n = std::min(weights.size(), sources.size());
  for (std::size_t i = 0; i < n; ++i) Subtract(weights[i], *sources[i]);
}

double TParameter::ConcBSB() const { return SafeDivide(BSB, Q); }
double TParameter::ConcNH4() const { return SafeDivide(NH4, Q); }
double TParameter::ConcAFS() const { return SafeDivide(AFS, Q); }
double TParameter::ConcCSB() const { return SafeDivide(CSB, Q); }
double TParameter::ConcALK() const { return SafeDivide(ALK, Q); }
double TParameter::ConcDO2() const { return SafeDivide(DO2, Q); }
double TParameter::ConcTIC() const { return SafeDivide(TIC, Q); }
// Reads through ResolvedPHQ, so a pending record reports its true pH without being changed. For
// example, a resolved PHQ of 14 with Q = 2 gives 7.
double TParameter::PH() const { return SafeDivide(ResolvedPHQ(), Q); }

void TParameter::UpdatePH() {
  PHQ = EquilibriumPHQ(Q, TIC, ALK, PHQ);
  PHPending = false;
}

void TParameter::UpdatePHLazy() {
  // Where no pH can be computed, UpdatePH runs instead; it keeps PHQ and clears the mark. So a
  // record is never left pending without a computable pH.
  if (EquilibriumDefined(Q, TIC, ALK)) {
    PHPending = true;
  } else {
    UpdatePH();
  }
}

double TParameter::ResolvedPHQ() const {
  return PHPending ? EquilibriumPHQ(Q, TIC, ALK, PHQ) : PHQ;
}

// NH3FromNH4 receives the NH4 load and the resolved pH, so the result is a load; NH3Conc divides
// it by Q.
double TParameter::NH3Load(double pKa) const { return NH3FromNH4(NH4, PH(), pKa); }

double TParameter::NH3Conc(double pKa) const { return SafeDivide(NH3Load(pKa), Q); }

std::string TParameter::ExportHeader(std::string_view sep) {
  // There are thirteen names for the eleven values of ExportValues. The caller fills the first two
  // columns, and the remaining eleven names line up one to one with the values array.
  static constexpr const char* kNames[] = {"ELEMENT", "qrab",    "Q",           "BSB5", "NH4-N",
                                           "AFS63",   "pH-WERT", "ALKALINITÄT", "CSB",  "c BSB5",
                                           "c NH4-N", "c AFS63", "c CSB"};
  std::string out;
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    if (i > 0) out += sep;
    out += kNames[i];
  }
  return out;
}

std::string TParameter::ExportValues(std::string_view sep, char decimalSeparator) const {
  const double values[] = {Q,   BSB,       NH4,       AFS,       PH(),     ConcALK(),
                           CSB, ConcBSB(), ConcNH4(), ConcAFS(), ConcCSB()};
  std::string out;
  for (std::size_t i = 0; i < std::size(values); ++i) {
    if (i > 0) out += sep;
    out += FormatExportNumber(values[i], decimalSeparator);
  }
  return out;
}

std::array<double, 8> TParameter::ColumnValues(double o2Sat) const {
  // The order matches kColumnFormats entry by entry.
  return {ConcBSB(), ConcNH4(), ConcAFS(), Q, PH(), ConcALK(), ConcDO2(), O2Content(o2Sat)};
}

// ----------------------------------------------------------------------------- TFrachten

const TFrachten kEmptyFrachten{};

void TFrachten::CopyTo(TFrachten& dst) const {
  // The assignment copies everything, the pH mark included. dst's Aux9 is therefore saved before
  // the copy and restored after it.
  const double keptAux9 = dst.Aux9;
  dst = *this;
  dst.Aux9 = keptAux9;
}

// Only these five slots are added. Aux1, Losses, RainPart, EffectiveDepth, Events, Duration,
// Infiltration and Sewage of dst stay as they were.
void TFrachten::AddTo(TFrachten& dst) const {
  TParameter::AddTo(dst);
  dst.NaturalRunoff += NaturalRunoff;
  dst.BaseFlow += BaseFlow;
  dst.Aux8 += Aux8;
  dst.RainRunoff += RainRunoff;
  dst.Aux9 += Aux9;
}

// Unlike TParameter::Subtract, there is no weight test and no floor at zero: a negative weight
// adds, and a field may go below zero.
void TFrachten::Subtract(double weight, const TFrachten& source) {
  ResolvePH();
  Q -= weight * source.Q;
  BSB -= weight * source.BSB;
  AFS -= weight * source.AFS;
  NH4 -= weight * source.NH4;
  CSB -= weight * source.CSB;
  TIC -= weight * source.TIC;
  ALK -= weight * source.ALK;
  PHQ -= weight * source.ResolvedPHQ();
  DO2 -= weight * source.DO2;
  Aux8 -= weight * source.Aux8;
  // Runs after PHQ is reduced, so where the equilibrium is undefined the kept weight is already
  // the difference.
  UpdatePH();
}

void TFrachten::Subtract(std::span<const double> weights,
                         std::span<const TFrachten* const> sources) {
  const std::size_t n = std::min(weights.size(), sources.size());
  for (std::size_t i = 0; i < n; ++i) Subtract(weights[i], *sources[i]);
}

void TFrachten::MixAll(double weight, const TFrachten& source) {
  TParameter::Mix(weight, source);
  // The slots take every weight, also one that Mix skipped (in use weights are positive).
  MixSlots(weight, source);
}

void TFrachten::MixAll(std::span<const double> weights, std::span<const TFrachten* const> sources) {
  const std::size_t n = std::min(weights.size(), sources.size());
  for (std::size_t i = 0; i < n; ++i) MixAll(weights[i], *sources[i]);
}

void TFrachten::AddToAll(TFrachten& target) const { target.MixAll(1.0, *this); }

void TFrachten::MixLazyPHOutsideLimits(double q0, double tic0, double alk0, double weight,
                                       const TFrachten& source) {
  // MixAllLazy calls this after adding the pairs, so Q, TIC and ALK already hold the sum. This
  // full test catches the cases WellInsideLimits rejected.
  if (EquilibriumDefined(Q, TIC, ALK)) {
    PHPending = true;
  } else {
    // As in Mix: without free CO2 the pH goes with the volume.
    const double before = PHPending ? EquilibriumPHQ(q0, tic0, alk0, PHQ) : PHQ;
    PHQ = before + weight * source.ResolvedPHQ();
    PHPending = false;
  }
}

void TFrachten::ScaleAllLazy(double f) {
  // ScaleAll with f = 1 changes no field but ends in UpdatePH, so the lazy version only refreshes
  // the mark.
  if (f == 1.0) {
    UpdatePHLazy();  // ScaleAll leaves the fields and updates the pH
  } else {
    // These are kept for the pending branch below, which must resolve the stale PHQ from the
    // fields as they were before scaling.
    const double q0 = Q;
    const double tic0 = TIC;
    const double alk0 = ALK;
    // In pairs, as MixAllLazy: (Q, BSB), (NH4, AFS), (CSB, ALK), (TIC, DO2).
    loads_detail::ScalePair(&Q, f);
    loads_detail::ScalePair(&NH4, f);
    loads_detail::ScalePair(&CSB, f);
    loads_detail::ScalePair(&TIC, f);
    if (EquilibriumDefined(Q, TIC, ALK)) {
      PHPending = true;
    } else {
      // A pending record scaled by f = 0 gets the signed zero from ScaledEquilibriumPHQ. A PHQ
      // that is not pending is simply scaled like the volume.
      PHQ = PHPending ? ScaledEquilibriumPHQ(q0, tic0, alk0, PHQ, f) : PHQ * f;
      PHPending = false;
    }
  }
  ScaleSlots(f);
}

void TFrachten::AddToAll(std::span<TFrachten* const> targets) const {
  for (TFrachten* target : targets) AddToAll(*target);
}

void TFrachten::ScaleSlots(double f) {
  using loads_detail::ScalePair;
  // Each ScalePair covers the two neighbouring fields named beside it, which the static_asserts in
  // loads.h guarantee. BaseFlow has no partner and is scaled alone.
  ScalePair(&Aux1, f);           // Aux1, Losses
  ScalePair(&RainPart, f);       // RainPart, EffectiveDepth
  ScalePair(&Events, f);         // Events, Duration
  ScalePair(&NaturalRunoff, f);  // NaturalRunoff, Aux8
  ScalePair(&Aux9, f);           // Aux9, RainRunoff
  ScalePair(&Infiltration, f);   // Infiltration, Sewage
  BaseFlow *= f;
}

void TFrachten::ScaleAll(double f) {
  Scale(f);
  ScaleSlots(f);
  // Scale has updated the pH unless f = 1; the slots do not enter it.
  if (f == 1.0) UpdatePH();
}

void TFrachten::SubtractAll(double weight, const TFrachten& source) {
  // Subtract already handles Aux8, so it is absent from the list that follows.
  Subtract(weight, source);
  Aux1 -= weight * source.Aux1;
  Losses -= weight * source.Losses;
  RainPart -= weight * source.RainPart;
  EffectiveDepth -= weight * source.EffectiveDepth;
  Events -= weight * source.Events;
  Duration -= weight * source.Duration;
  NaturalRunoff -= weight * source.NaturalRunoff;
  Aux9 -= weight * source.Aux9;
  RainRunoff -= weight * source.RainRunoff;
  Infiltration -= weight * source.Infiltration;
  Sewage -= weight * source.Sewage;
  BaseFlow -= weight * source.BaseFlow;
}

void TFrachten::SubtractAll(std::span<const double> weights,
                            std::span<const TFrachten* const> sources) {
  const std::size_t n = std::min(weights.size(), sources.size());
  for (std::size_t i = 0; i < n; ++i) SubtractAll(weights[i], *sources[i]);
}

// Example: Q = 8 and f = 0.25 return a part with Q = 2 and leave Q = 6 here. The part is copied
// first, so both scalings start from the same values.
TFrachten TFrachten::SplitOff(double f) {
  TFrachten part = *this;
  part.ScaleAll(f);
  ScaleAll(1.0 - f);
  return part;
}

bool SameRecordBits(const TFrachten& a, const TFrachten& b) {
  using F = double TFrachten::*;
  // Holds member pointers to all 22 doubles, the nine load fields and the thirteen slots, and
  // compares them in one loop.
  static constexpr F kFields[] = {
      &TFrachten::Q,        &TFrachten::BSB,          &TFrachten::NH4,
      &TFrachten::AFS,      &TFrachten::CSB,          &TFrachten::ALK,
      &TFrachten::PHQ,      &TFrachten::TIC,          &TFrachten::DO2,
      &TFrachten::Aux1,     &TFrachten::Losses,       &TFrachten::RainPart,
      &TFrachten::EffectiveDepth, &TFrachten::Events, &TFrachten::Duration,
      &TFrachten::NaturalRunoff,  &TFrachten::Aux8,   &TFrachten::Aux9,
      &TFrachten::RainRunoff, &TFrachten::Infiltration, &TFrachten::Sewage,
      &TFrachten::BaseFlow};
  for (const F f : kFields) {
    if (!SameBits(a.*f, b.*f)) return false;
  }
  // The mark is compared as well, because equal PHQ bits mean different things when one record's
  // PHQ is stale.
  return a.PHPending == b.PHPending;
}

// ------------------------------------------------------------------ TState, arrays, vector

void TState::Clear() {
  Current.Clear();
  EventSum.Clear();
  BalanceSum.Clear();
  AggregateSum.Clear();
}

void TState::UpdateSumsPH() {
  // Current is not resolved here; only the three sums are fed through AddToSum.
  EventSum.ResolvePH();
  BalanceSum.ResolvePH();
  AggregateSum.ResolvePH();
}

void TParameterArray::AddTo(TParameterArray& other) const {
  // Works index by index over all ten entries. Each goes through TParameter::AddTo, so the pH is
  // computed eagerly.
  for (int i = 0; i < kCount; ++i) Items[i].AddTo(other.Items[i]);
}

// ldexp(1, i − 2) is 2^(i−2): i = 1 gives 0.5, i = 2 gives 1 and i = 9 gives 128. Zero and
// negative indices give 0.
double TParameterArray::RainRate(int i) { return i <= 0 ? 0.0 : std::ldexp(1.0, i - 2); }

void TVektor::Sort(bool ascending) {
  if (ascending)
    std::sort(values_.begin(), values_.end());
  else
    std::sort(values_.begin(), values_.end(), std::greater<>());
}

double SumFirst(int n, const TVektor& v) {
  // Clamping makes n < 0 sum nothing and n > Count sum every element, so Get is never called out
  // of range here.
  const int count = std::clamp(n, 0, v.Count());
  double sum = 0;
  for (int i = 0; i < count; ++i) sum += v.Get(i);
  return sum;
}

// ---------------------------------------------------------------------------- events

TGewaesserereignis TGewaesserereignis::StartedAt(double time) {
  TGewaesserereignis e;
  e.Start = time;
  return e;
}

void TGewaesserereignis::Record(double time, double rainPart, double afsLoad, double nh3Load,
                                double o2Load, double q, double threshold) {
  // A wet step keeps the event open or reopens it. The first dry step after a wet one freezes the
  // snapshot; later dry steps skip it because Ended is already true.
  if (rainPart > threshold) {
    Ended = false;
  } else if (!Ended) {
    Ended = true;
    End = time;
    // Times are in days, so End − Start = 0.5 gives a Duration of 12 hours.
    Duration = (End - Start) * 24.0;
    EndMaxQ = MaxQ;
    EndMinO2 = MinO2;
    EndMaxNH3 = MaxNH3;
    EndMaxAFS = MaxAFS;
    EndSumO2 = SumO2;
    EndSumNH3 = SumNH3;
    EndSumAFS = SumAFS;
    EndCount = Count;
  }
  // The running extremes and sums below are updated on every step, dry ones included. After the
  // event closes they keep moving while the End… values stay frozen.
  const double r = SafeReciprocal(q);
  const double o2 = o2Load * r;
  // MinO2 = 0 means unset, so the first step takes its own concentration rather than the minimum
  // with zero.
  MinO2 = MinO2 == 0.0 ? o2 : std::min(MinO2, o2);
  MaxNH3 = std::max(MaxNH3, nh3Load * r);
  MaxAFS = std::max(MaxAFS, afsLoad * r);
  MaxQ = std::max(MaxQ, q);
  SumO2 += o2;
  SumNH3 += nh3Load * r;
  SumAFS += afsLoad * r;
  Count += 1;
}

// ---------------------------------------------------------------------------- TProfil

double TProfil::Slope() const {
  const double i = SafeDivide(SOLO - SOLU, LEN);
  // The floor keeps sqrt(Slope()) positive in the velocity formulas. For example, SOLO = SOLU
  // gives 1e−7.
  return i > 0.0 ? i : 1e-7;
}

// Example: B = 2, BWSP = 6 and HB = 1 give m = 2, the horizontal run per metre of height on each
// bank.
double TProfil::SideSlope() const { return SafeDivide(BWSP - B, 2.0 * HB); }

void TProfil::BankFull() {
  const double h = HB;
  const double m = SideSlope();
  // Example with B = 2, HB = 1, m = 2: the area is 1·(2 + 2) = 4 m² and the perimeter is 2 + 2·√5
  // ≈ 6.47 m. The factor 1000 below turns m³/s into l/s.
  const double area = h * (B + m * h);
  const double perimeter = B + 2.0 * h * std::sqrt(1.0 + m * m);
  const double v = KST * std::pow(SafeDivide(area, perimeter), 2.0 / 3.0) * std::sqrt(Slope());
  const double q = v * area * 1000.0;
  // If any of the three is not finite, all three are set to 0; no partial result is kept.
  if (std::isfinite(area) && std::isfinite(v) && std::isfinite(q)) {
    A = area;
    V = v;
    QVoll = q;
  } else {
    A = V = QVoll = 0.0;
  }
}

TFliesstiefe TProfil::DepthForFlow(double q) {
  const double slope = Slope();
  // A negative flow has no depth either.
  if (!(q > 0.0) || KST == 0.0 || B == 0.0 || HB == 0.0 || BWSP == 0.0) return {};
  const double m = SideSlope();
  // At or above bank-full, the stored BankFull values are returned without iterating, and HLast is
  // not updated. BankFull must have run first.
  if (q >= QVoll) {
    return {HB, V, A, BWSP, SafeDivide(A, 2.0 * m * HB + B)};
  }
  double h = HLast;
  // With qc = q the first correction adds h·0, so pass 0 only clamps and evaluates the start
  // depth; a HLast of 0 becomes 0.0001.
  double qc = q;  // the first pass only evaluates the start depth
  TFliesstiefe r;
  for (int pass = 0; pass < 100; ++pass) {
    // Each pass moves h by half the relative flow error. With q = 100, qc = 200 shrinks h by 25 %
    // and qc = 50 grows it by 25 %.
    if (qc > q)
      h -= h * (qc - q) * SafeReciprocal(qc) / 2.0;
    else
      h += h * (q - qc) * SafeReciprocal(q) / 2.0;
    // Keeps the depth between 0.1 mm and bank height, so the iteration can neither reach zero nor
    // leave the section.
    h = std::max(0.0001, std::min(HB, h));
    r.A = h * (m * h + B);
    r.W = 2.0 * m * h + B;
    r.V = KST * std::pow(SafeDivide(r.A, h * 2.0 * std::sqrt(m * m + 1.0) + B), 2.0 / 3.0) *
          std::sqrt(slope);
    qc = r.V * r.A * 1000.0;
    if (!std::isfinite(qc)) return {};
    // Stops within 0.01 % or 0.001 l/s of q. After 100 passes the last depth is returned even if
    // neither test holds.
    if (std::fabs(qc - q) < q * 1e-4 || std::fabs(qc - q) < 0.001) break;
  }
  r.H = h;
  r.MeanDepth = SafeDivide(r.A, r.W);
  // Stored as the start depth of the next call, so similar consecutive flows converge in few
  // passes.
  HLast = h;
  return r;
}

}  // namespace lomira
