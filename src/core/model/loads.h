// Quantities and loads that flow between components: the load record TParameter, its
// bookkeeping extension TFrachten, a component's run state TState, the ten design load cases
// TParameterArray, the number vector TVektor, the event records and the river cross-section.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lomira {

// Water quantity with the loads of the followed substances. In the run Q is m³ per step and
// every load is Q times a concentration in mg/l (ALK and TIC: Q times mmol/l; PHQ: Q times
// pH; DO2: Q times the oxygen deficit below saturation, mg/l). In the design pass Q is l/s.
// A concentration is a load divided by Q (safe: 0 for an empty record). pH is not summed:
// after mixing, scaling or subtracting it is recomputed from TIC and ALK (carbonate
// equilibrium, pK1 = 6.3); only where that is undefined (no alkalinity, no free CO2) does
// PHQ go with the volume, so such a water keeps its pH.
//
// The run's hot path mixes many records whose pH nobody reads before the next mix. Its
// "Lazy" operations (TFrachten::MixAllLazy and the like) skip the logarithm where the result
// has free CO2 and mark the record PHPending instead: its PHQ is then out of date, and the
// true one is exactly what UpdatePH computes from TIC and ALK (which is what the eager
// operation would have stored). Every operation and reader here honours the mark (PH,
// ResolvedPHQ, the eager operations resolve first), UpdatePH and Clear remove it. Code that
// writes Q, ALK, TIC or PHQ of a run record directly calls ResolvePH before, or sets all of
// PHQ, ALK and TIC anew and clears the mark. Nothing outside the run marks a record, so the
// design pass and the eager operations behave as before.
//
// Plain record of nine doubles and the mark; no operation allocates. The operations are not
// virtual: TFrachten hides some of them with versions that also handle its slots, so hand a
// TFrachten on as TFrachten wherever the slots matter.
struct TParameter {
  double Q = 0;    // water quantity: m³ per step (run) or l/s (design)
  double BSB = 0;  // BSB5 load, Q·mg/l
  double NH4 = 0;  // NH4-N load, Q·mg/l
  double AFS = 0;  // AFS63 load, Q·mg/l
  double CSB = 0;  // CSB load, Q·mg/l
  double ALK = 0;  // alkalinity load, Q·mmol/l
  double PHQ = 0;  // pH weight, Q·pH
  double TIC = 0;  // total inorganic carbon load, Q·mmol/l
  double DO2 = 0;  // oxygen-deficit load, Q·mg/l
  bool PHPending = false;  // PHQ out of date: UpdatePH gives the true one (see above)

  bool operator==(const TParameter&) const = default;

  // Stores the nine values as given (pH goes into PHQ unconverted; note the argument order).
  void SetValues(double q, double bsb, double nh4, double afs, double pH, double alk, double csb,
                 double tic, double do2);

  // Copies the nine fields into dst.
  void CopyTo(TParameter& dst) const { dst = *this; }
  // Mixes this record into dst with weight 1 (dst.Mix), pH recomputed.
  void AddTo(TParameter& dst) const;
  // Multiplies quantity and loads by f (pH stays); f = 1 leaves the record untouched.
  void Scale(double f);
  // For every source i with weights[i] > 0: adds weights[i] times its quantity and loads, then
  // recomputes pH. Pairs beyond the shorter span are ignored.
  void Mix(std::span<const double> weights, std::span<const TParameter* const> sources);
  void Mix(double weight, const TParameter& source);
  // For every source i with weights[i] > 0: each field becomes max(0, field − w·source field),
  // then pH is recomputed.
  void Subtract(std::span<const double> weights, std::span<const TParameter* const> sources);
  void Subtract(double weight, const TParameter& source);
  // All nine fields to 0.
  void Clear() { *this = TParameter{}; }

  // Concentrations (load / Q through the safe reciprocal; 0 for an empty record).
  double ConcBSB() const;
  double ConcNH4() const;
  double ConcAFS() const;
  double ConcCSB() const;
  double ConcALK() const;  // mmol/l
  double ConcDO2() const;  // oxygen deficit, mg/l
  double ConcTIC() const;  // mmol/l
  double PH() const;
  // Oxygen content in mg/l: saturation o2Sat minus the deficit concentration.
  double O2Content(double o2Sat) const { return o2Sat - ConcDO2(); }

  // pH from the carbonate equilibrium: with a = TIC/Q and b = ALK/Q, if (a − b)/b > 0 then
  // pH = −log10(10^−6.3·(a − b)/b) and PHQ = pH·Q; otherwise PHQ keeps its value.
  void UpdatePH();
  // UpdatePH of the run's hot path: where the equilibrium gives a pH, the pH is only marked
  // pending; elsewhere as UpdatePH.
  void UpdatePHLazy();
  // UpdatePH when the pH is pending; otherwise nothing.
  void ResolvePH() {
    if (PHPending) UpdatePH();
  }
  // The PHQ that ResolvePH would leave, without changing the record.
  double ResolvedPHQ() const;

  // NH3-N load at the ammonium constant pKa (PKaNH4 of the water temperature; in the run
  // the run's current water temperature, in the design pass the project temperature).
  double NH3Load(double pKa) const;
  // NH3-N concentration (mg/l) at the ammonium constant pKa.
  double NH3Conc(double pKa) const;

  // Column names of the load export, joined by sep (the caller fills the first two columns,
  // "ELEMENT" and "qrab", of each row).
  static std::string ExportHeader(std::string_view sep);
  // Q, BSB, NH4, AFS, pH, alkalinity (concentration), CSB, cBSB, cNH4, cAFS, cCSB, joined by
  // sep; numbers with 15 significant digits and the given decimal separator.
  std::string ExportValues(std::string_view sep, char decimalSeparator = ',') const;
  // The eight values of a result-list column, in row order: cBSB5, cNH4, cAFS, Q, pH,
  // alkalinity, oxygen deficit cDO2, oxygen content (o2Sat − cDO2). kColumnFormats gives
  // their display formats.
  std::array<double, 8> ColumnValues(double o2Sat) const;
  static constexpr std::array<const char*, 8> kColumnFormats = {"%8.2n", "%8.2n", "%8.0n", "%8.0n",
                                                                "%8.2n", "%8.2n", "%8.2n", "%8.2n"};
};

// A load record with thirteen bookkeeping slots (volumes in m³ unless stated). Aligned to a
// cache line: the run reads and writes several of them per component and step, and an
// unaligned record spans four lines instead of three (the last slot still fits the third).
struct alignas(64) TFrachten : TParameter {
  double Aux1 = 0;            // general accumulator
  double Losses = 0;          // net: rain lost to wetting/depressions; system sums: overflow
  double RainPart = 0;        // system sums: rain-water volume of an inflow
  double EffectiveDepth = 0;  // net runoff record: effective rain depth of the step, mm
  double Events = 0;          // number of overflow events
  double Duration = 0;        // hours
  double NaturalRunoff = 0;   // runoff of natural catchments contained in Q
  double Aux8 = 0;            // volume counting as discharge of the drainage system
  double Aux9 = 0;            // general accumulator (the discharge point keeps a maximum here)
  double RainRunoff = 0;      // rain runoff contained in Q
  double Infiltration = 0;    // infiltration water (Fremdwasser) contained in Q
  double Sewage = 0;          // sewage (domestic and commercial) contained in Q
  // Base flow of natural catchments contained in Q (the part of NaturalRunoff that drains
  // their soil stores): water that flows without rain and so never marks an event.
  double BaseFlow = 0;

  using TParameter::AddTo;
  using TParameter::CopyTo;
  using TParameter::Mix;

  // Base copy plus every slot except Aux9 (dst keeps its Aux9).
  void CopyTo(TFrachten& dst) const;
  // Base AddTo, then NaturalRunoff, BaseFlow, Aux8, RainRunoff and Aux9 are added to dst.
  void AddTo(TFrachten& dst) const;
  // For every source i (any weight, no lower bound): subtracts weights[i] times Q, BSB, AFS,
  // NH4, CSB, TIC, ALK, PHQ, DO2 and Aux8, then recomputes pH.
  void Subtract(std::span<const double> weights, std::span<const TFrachten* const> sources);
  void Subtract(double weight, const TFrachten& source);
  // All 21 fields to 0 (and no pH pending).
  void Clear();

  // Mix (base rules), then for every source i each of the twelve slots += weights[i]·slot.
  void MixAll(std::span<const double> weights, std::span<const TFrachten* const> sources);
  void MixAll(double weight, const TFrachten& source);
  // Adds this record into every target: base fields as by AddTo, then all twelve slots.
  void AddToAll(std::span<TFrachten* const> targets) const;
  void AddToAll(TFrachten& target) const;
  // MixAll, AddToAll and ScaleAll of the run's hot path: the same fields, but a result with
  // free CO2 gets its pH marked pending instead of computed (see TParameter).
  void MixAllLazy(double weight, const TFrachten& source);  // inline below
  void AddToAllLazy(TFrachten& target) const { target.MixAllLazy(1.0, *this); }
  void ScaleAllLazy(double f);
  // Adds this record into a running sum (an event, year or run sum of the run): AddToAllLazy.
  // Whoever reads the pH of such a sum resolves it first (TState::UpdateSumsPH).
  void AddToSum(TFrachten& sum) const { AddToAllLazy(sum); }
  // Scale(f) on the base fields, all twelve slots times f, then pH recomputed.
  void ScaleAll(double f);
  // Subtract (TFrachten rules), then every other slot once: weights[i] times Aux1, Losses,
  // RainPart, EffectiveDepth, Events, Duration, NaturalRunoff, Aux9, RainRunoff,
  // Infiltration, Sewage and BaseFlow of source i (Aux8 is already handled by Subtract).
  void SubtractAll(std::span<const double> weights, std::span<const TFrachten* const> sources);
  void SubtractAll(double weight, const TFrachten& source);

  // Splits the share f off this record: returns a copy scaled by f (ScaleAll) and keeps the
  // rest, scaled by 1 − f. Both parts keep the pH; together they hold every quantity.
  TFrachten SplitOff(double f);

  // The pH part of MixAllLazy where the sum is not well inside the equilibrium's limits
  // (q0, tic0, alk0: the fields before the mix).
  void MixLazyPHOutsideLimits(double q0, double tic0, double alk0, double weight,
                              const TFrachten& source);

  // The slots after the loads (Aux1 … BaseFlow): weight · those of source added, or scaled
  // by f. They take every weight, also one that the mix of the loads skipped.
  void MixSlots(double weight, const TFrachten& source);  // inline below
  void ScaleSlots(double f);

  // Dry-weather part of Q: Sewage + Infiltration.
  double DryWeather() const { return Sewage + Infiltration; }
  // True when Q exceeds its dry-weather part by more than the flow threshold (rain water).
  bool CarriesRain(double threshold) const { return Q - DryWeather() > threshold; }
  // The water of Q that a storm brought: Q without its dry-weather part and without the base
  // flow of natural catchments (rain runoff of paved areas and direct runoff of natural ones).
  double StormWater() const { return Q - DryWeather() - BaseFlow; }
};

// The pairs of the run's mixes (MixAllLazy, MixSlots, ScaleAllLazy) need these fields side by
// side.
static_assert(offsetof(TParameter, BSB) == offsetof(TParameter, Q) + sizeof(double));
static_assert(offsetof(TParameter, AFS) == offsetof(TParameter, NH4) + sizeof(double));
static_assert(offsetof(TParameter, ALK) == offsetof(TParameter, CSB) + sizeof(double));
static_assert(offsetof(TParameter, DO2) == offsetof(TParameter, TIC) + sizeof(double));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"  // single inheritance, no virtual base
static_assert(offsetof(TFrachten, Losses) == offsetof(TFrachten, Aux1) + sizeof(double));
static_assert(offsetof(TFrachten, EffectiveDepth) == offsetof(TFrachten, RainPart) + sizeof(double));
static_assert(offsetof(TFrachten, Duration) == offsetof(TFrachten, Events) + sizeof(double));
static_assert(offsetof(TFrachten, Aux8) == offsetof(TFrachten, NaturalRunoff) + sizeof(double));
static_assert(offsetof(TFrachten, RainRunoff) == offsetof(TFrachten, Aux9) + sizeof(double));
static_assert(offsetof(TFrachten, Sewage) == offsetof(TFrachten, Infiltration) + sizeof(double));
#pragma GCC diagnostic pop

namespace loads_detail {
// Two neighbouring fields of a record in one register (SSE2 on x86-64, where every double
// operation of the program runs anyway): a mix of two records then takes half the
// instructions. Each lane rounds exactly as the scalar operation would.
typedef double TPair __attribute__((vector_size(16)));
inline TPair LoadPair(const double* p) {
  TPair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void StorePair(double* p, TPair v) { std::memcpy(p, &v, sizeof v); }
// dst[0..1] += w · src[0..1].
inline void AddScaledPair(double* dst, double w, const double* src) {
  StorePair(dst, LoadPair(dst) + w * LoadPair(src));
}
// p[0..1] *= f.
inline void ScalePair(double* p, double f) { StorePair(p, LoadPair(p) * f); }

// Adds w times the mixable fields of src (everything but PHQ and DO2) to dst.
inline void AddMixable(TParameter& dst, double w, const TParameter& src) {
  dst.Q += w * src.Q;
  dst.BSB += w * src.BSB;
  dst.NH4 += w * src.NH4;
  dst.AFS += w * src.AFS;
  dst.ALK += w * src.ALK;
  dst.CSB += w * src.CSB;
  dst.TIC += w * src.TIC;
}

// True when UpdatePH finds a pH for a record with these fields (its very test). The first
// test settles the usual case without dividing: all quotients of UpdatePH are then far
// from their limits (Q and alkalinity well above 1e-11, free CO2 far above rounding).
inline bool WellInsideLimits(double q, double tic, double alk) {
  return q > 1e-11 && q < 1e250 && alk > 1.001e-11 * q && alk < 1e250 && tic > alk * (1 + 1e-9) &&
         tic < 1e250;
}
}  // namespace loads_detail

// Inline: the run calls it several times per component and step, most often with weight 1
// (AddToAllLazy, AddToSum), where the products fold away.
// The loads go in pairs of neighbouring fields: (Q, BSB), (NH4, AFS), (CSB, ALK), (TIC, DO2).
// The pH part reads neither DO2 nor anything the pairs write besides Q, TIC and ALK, so
// adding DO2 before it changes nothing.
inline void TFrachten::MixAllLazy(double weight, const TFrachten& source) {
  using loads_detail::AddScaledPair;
  if (weight > 0.0) {
    const double q0 = Q;
    const double tic0 = TIC;
    const double alk0 = ALK;
    AddScaledPair(&Q, weight, &source.Q);
    AddScaledPair(&NH4, weight, &source.NH4);
    AddScaledPair(&CSB, weight, &source.CSB);
    AddScaledPair(&TIC, weight, &source.TIC);
    if (loads_detail::WellInsideLimits(Q, TIC, ALK)) {
      PHPending = true;
    } else {
      MixLazyPHOutsideLimits(q0, tic0, alk0, weight, source);
    }
  }
  MixSlots(weight, source);
}

inline void TFrachten::MixSlots(double weight, const TFrachten& source) {
  using loads_detail::AddScaledPair;
  AddScaledPair(&Aux1, weight, &source.Aux1);                    // Aux1, Losses
  AddScaledPair(&RainPart, weight, &source.RainPart);            // RainPart, EffectiveDepth
  AddScaledPair(&Events, weight, &source.Events);                // Events, Duration
  AddScaledPair(&NaturalRunoff, weight, &source.NaturalRunoff);  // NaturalRunoff, Aux8
  AddScaledPair(&Aux9, weight, &source.Aux9);                    // Aux9, RainRunoff
  AddScaledPair(&Infiltration, weight, &source.Infiltration);    // Infiltration, Sewage
  BaseFlow += weight * source.BaseFlow;
}

// An empty record. Clear copies it: from outside loads.cpp the compiler cannot see that it
// is zero and copies it with vector moves, where a known zero fill becomes a string store
// that costs several times as much on a record of this size (the run clears records every
// step).
extern const TFrachten kEmptyFrachten;
inline void TFrachten::Clear() { *this = kEmptyFrachten; }

// True when a and b hold the same 22 values bit for bit (SameBits: 0 and −0 differ) and the
// same pH mark: a step fed with either computes the same.
bool SameRecordBits(const TFrachten& a, const TFrachten& b);

// Simulation state of a component: four load records.
struct TState {
  TFrachten Current;       // record of the current step; cleared after the step
  TFrachten EventSum;      // sum over the current wet-weather event
  TFrachten BalanceSum;    // sum over the current balance year
  TFrachten AggregateSum;  // sum over the whole run

  void Clear();
  // Resolves the pH of the three sums (the run feeds them through AddToSum).
  void UpdateSumsPH();
};

// The ten design load cases: index 0 dry weather, index i = 1..9 rain with the rain-runoff
// rate 2^(i−2) l/(s·ha).
struct TParameterArray {
  static constexpr int kCount = 10;
  std::array<TParameter, kCount> Items{};

  // Entry i; an index outside 0..9 is a programming error (std::out_of_range).
  TParameter& Item(int i) { return Items.at(static_cast<std::size_t>(i)); }
  const TParameter& Item(int i) const { return Items.at(static_cast<std::size_t>(i)); }
  // Entry i into entry i of other, for every i.
  void CopyTo(TParameterArray& other) const { other.Items = Items; }
  // Entry i AddTo entry i of other, for every i.
  void AddTo(TParameterArray& other) const;
  void Clear() { Items = {}; }
  // Rain-runoff rate of load case i in l/(s·ha): 0 for i = 0, else 2^(i−2).
  static double RainRate(int i);
};

// Growable vector of doubles (receiving-water assessment).
class TVektor {
 public:
  void Append(double x) { values_.push_back(x); }
  // Element i (0-based); outside the range a programming error (std::out_of_range).
  double Get(int i) const { return values_.at(static_cast<std::size_t>(i)); }
  int Count() const { return static_cast<int>(values_.size()); }
  // Sorts ascending when the flag is true, else descending.
  void Sort(bool ascending);
  std::span<const double> Values() const { return values_; }
  void Clear() { values_.clear(); }

 private:
  std::vector<double> values_;
};

// Sum of the first n elements of v (n limited to 0..Count).
double SumFirst(int n, const TVektor& v);

// A wet-weather event; times are date-times in days.
struct TEreignis {
  double Start = 0;         // date-time
  double End = 0;           // date-time
  bool Overflowed = false;  // an overflow happened during the event
  double Duration = 0;      // hours
  double QE = 0;            // largest discharge rate of the event
};

// The event at a discharge point, with the river's extremes and sums of the event.
struct TGewaesserereignis : TEreignis {
  double MaxQ = 0;    // largest river volume per step
  double MinO2 = 0;   // smallest O2 concentration, mg/l; 0 = not yet set
  double MaxNH3 = 0;  // largest NH3-N concentration, mg/l
  double MaxAFS = 0;  // largest AFS63 concentration, mg/l
  double EndMaxQ = 0;
  double EndMinO2 = 0;
  double EndMaxNH3 = 0;
  double EndMaxAFS = 0;
  double SumO2 = 0;  // sums of the per-step concentrations
  double SumNH3 = 0;
  double SumAFS = 0;
  double EndSumO2 = 0;
  double EndSumNH3 = 0;
  double EndSumAFS = 0;
  int EndCount = 0;
  int Count = 0;  // steps recorded
  bool Ended = false;

  // A new river event starting at time (all counters and extremes 0, not ended).
  static TGewaesserereignis StartedAt(double time);

  // One step of the event. rainPart: rain-runoff volume in the river record; afsLoad,
  // nh3Load, o2Load (oxygen content, not deficit): loads of the step; q: river volume of the
  // step; threshold: the run's flow threshold. A step without rain closes the event once
  // (End, Duration and the End… values frozen); a later wet step reopens it.
  void Record(double time, double rainPart, double afsLoad, double nh3Load, double o2Load, double q,
              double threshold);
};

// Result of TProfil::DepthForFlow.
struct TFliesstiefe {
  double H = 0;          // flow depth, m
  double V = 0;          // velocity, m/s
  double A = 0;          // wetted area, m²
  double W = 0;          // surface width, m
  double MeanDepth = 0;  // A / W, m
};

// Trapezoidal river cross-section.
struct TProfil {
  static constexpr int kTrapez = 41;
  double B = 0;        // bottom width, m
  double HB = 0;       // bank height, m
  double KST = 0;      // Strickler coefficient, m^(1/3)/s
  double SOLO = 0;     // bed level at the upper end, m
  double SOLU = 0;     // bed level at the lower end, m
  double LEN = 0;      // length, m
  double BWSP = 0;     // water-surface width at bank-full stage, m
  int Form = kTrapez;  // shape code; only the trapezoid exists
  double A = 0;        // bank-full area, m²
  double QVoll = 0;    // bank-full flow, l/s
  double V = 0;        // bank-full velocity, m/s
  double VMNQ = 0;     // observed velocity at mean low flow, m/s
  double HMNQ = 0;     // observed depth at mean low flow, m
  double HLast = 0;    // last computed depth, start of the next iteration, m

  // Bed slope (SOLO − SOLU)/LEN; 1e−7 when that is not positive.
  double Slope() const;
  // Side slope, horizontal per vertical: (BWSP − B)/2/HB.
  double SideSlope() const;
  // Computes A, V and QVoll at bank height; a failing computation sets all three to 0.
  void BankFull();
  // Depth, velocity, area, surface width and mean depth for a flow q in l/s (Manning-
  // Strickler, iterated from HLast, which it updates). Zeros when q = 0 or the section is
  // incomplete; the bank-full values when q >= QVoll.
  TFliesstiefe DepthForFlow(double q);
};

}  // namespace lomira
