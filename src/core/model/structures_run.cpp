// Run steps of the structures: the tank step of TBauwerk (storage tank, settling tank, local
// measure), the overflow without storage TRU, the settling efficiency of TRKB and the
// treatment of a local measure.
#include <algorithm>
#include <cmath>

#include "base/numeric.h"
#include "model/structures.h"
#include "model/water_chemistry.h"

namespace lomira {

namespace {

// Relative rounding tolerance of a full storage.
constexpr double kBrimTolerance = 1e-12;

void ClearIfFlowing(TFrachten& r) {
  if (r.Q != 0) r.Clear();
}

// Adds a step's record to an event and a balance sum.
void AddToSums(const TFrachten& r, TState& s) {
  r.AddToSum(s.EventSum);
  r.AddToSum(s.BalanceSum);
}

// Whether a record carries storm water above the flow threshold: rain runoff of paved areas
// or direct runoff of natural ones. Neither dry weather nor the base flow of natural
// catchments counts, so that water which flows without rain marks no event and no hours.
bool CarriesStormWater(const TFrachten& r, const TStepContext& run) {
  return std::fabs(r.StormWater()) > run.OverflowThreshold;
}

// The inflow of the step into the structure's own sums (common to every structure): the
// year balance always, the event sum in wet steps; a step with storm water counts for the
// duration of the sums it went into.
void SumInflow(const TFrachten& in, TState& state, bool wet, const TStepContext& run) {
  if (!(in.Q > 0)) return;
  in.AddToSum(state.BalanceSum);
  if (wet) in.AddToSum(state.EventSum);
  if (CarriesStormWater(in, run)) {
    state.BalanceSum.Duration += run.StepHours;
    if (wet) state.EventSum.Duration += run.StepHours;
  }
}

// The throttle outflow of the step: the year balance always; the event sum only in wet steps,
// so that an event holds the water throttled while it lasts and not what passed since the
// previous one; its hours are the wet steps in which it carried storm water.
void SumThrottle(const TFrachten& o, TState& outflow, bool wet, const TStepContext& run) {
  if (!(o.Q > 0)) return;
  o.AddToSum(outflow.BalanceSum);
  if (!wet) return;
  o.AddToSum(outflow.EventSum);
  if (CarriesStormWater(o, run)) {
    outflow.EventSum.Duration += run.StepHours;
    outflow.BalanceSum.Duration += run.StepHours;
  }
}

}  // namespace

// --- TBauwerk ----------------------------------------------------------------------------

void TBauwerk::Step(TStepContext& run) {
  TFrachten& in = State.Current;
  TFrachten& s = Storage.Current;
  TFrachten& o = Outflow.Current;
  TFrachten& k = OverflowKU->State.Current;
  TFrachten& b = OverflowBU->State.Current;
  const double dv = run.StepVolumeFactor;  // l/s -> m³ per step
  const double eps = run.OverflowThreshold;
  const double volume = V;

  // Quiet steps: the step repeats itself with the same inflow when the storage it starts
  // with is the one it ends with; watched while the storage is empty.
  const bool watch = run.SkipQuiet && s.Q == 0 && RetainedAFS == 0;
  if (watch) storageAtStart_ = s;

  // Storm water in the inflow, or water still held from it, keeps the event going.
  quietRunoff_ = std::fabs(in.StormWater() + s.Q) > eps;
  if (quietRunoff_) run.RunoffInStep = true;
  ClearIfFlowing(o);
  ClearIfFlowing(k);
  ClearIfFlowing(b);

  double f = QD * dv;  // throttle volume of the step
  const double perIn = SafeReciprocal(in.Q);

  // Off-line the throttle takes its share straight from the inflow.
  const double direct = Nebenschluss ? std::min(f, in.Q) : 0.0;
  if (direct * perIn > 0) o.MixAllLazy(direct * perIn, in);

  if (ScriptRuns(run)) {
    // The script sees the storage with this step's inflow in it; the step throttles with
    // the mean of the throttle volume before and after the script.
    s.ResolvePH();
    s.Q += in.Q - direct;
    run.Scripts->RunScript(*this, run);
    f = (f + QD * dv) / 2;
    s.Q = s.Q - in.Q + direct;
  }

  // Basin overflow: what exceeds the throttle, the flow to the KÜ and the free storage.
  const double overflowBU = std::max(in.Q - f - dv * MaxQKUE - volume + s.Q, 0.0);
  if (overflowBU * perIn > 0) {
    b.MixAllLazy(overflowBU * perIn, in);
    if (TElement* target = GEWInRun()) {
      b.AddToAllLazy(target->State.Current);
    }
  }

  const double intoStorage = std::max((in.Q - overflowBU - direct) * perIn, 0.0);
  if (intoStorage > 0) s.MixAllLazy(intoStorage, in);

  // Release from the storage to the throttle.
  const double released = std::min(s.Q, f - direct);
  const double r = std::max(released * SafeReciprocal(s.Q), 0.0);
  if (r > 0) {
    o.MixAllLazy(r, s);
    s.ScaleAllLazy(1 - r);
    Treat(r, run);
  }

  // Settled solids leave with the throttle outflow; they wait in the tank for a step that
  // has one, so none is lost.
  if (RetainedAFS > 0 && o.Q > 0) {
    o.AFS += RetainedAFS;
    RetainedAFS = 0;
  }

  if (o.Q > 0) {
    if (TElement* next = NextInRun()) o.AddToAllLazy(next->State.Current);
  }

  // Clarified overflow: what the storage holds above its volume.
  // A storage filled to the brim by the basin overflow can stand a rounding error above its
  // volume; that is no overflow.
  double overflowKU = std::max(s.Q - volume, 0.0);
  if (overflowKU <= kBrimTolerance * std::max(volume, 1.0)) overflowKU = 0;
  const double share = std::min(overflowKU * SafeReciprocal(s.Q), 1.0);
  if (share > 0) {
    k.MixAllLazy(share, s);
    s.ScaleAllLazy(1 - share);
    const double eta = SettlingEfficiency(overflowKU, run);
    if (eta > 0) {
      RetainedAFS += k.AFS * eta;
      k.AFS = (1 - eta) * k.AFS;
    }
    if (TElement* target = KUEInRun()) {
      k.AddToAllLazy(target->State.Current);
    }
  }

  if (overflowBU + overflowKU > eps) run.EventOverflow = true;
  quietPassOn_ = o.Q > 0;
  AtRest = watch && overflowBU == 0 && overflowKU == 0 && RetainedAFS == 0 &&
           SameRecordBits(s, storageAtStart_);

  if (!run.BalanceActive) return;
  const bool wet = run.RunoffInStep || run.RunoffInEvent;
  SumInflow(in, State, wet, run);
  if (b.Q > 0) {
    AddToSums(b, OverflowBU->State);
    if (overflowBU * perIn > 0.0001) {
      OverflowBU->State.EventSum.Duration += run.StepHours;
      OverflowBU->State.BalanceSum.Duration += run.StepHours;
    }
  }
  SumThrottle(o, Outflow, wet, run);
  if (k.Q > 0) {
    AddToSums(k, OverflowKU->State);
    if (overflowKU > eps) {
      OverflowKU->State.EventSum.Duration += run.StepHours;
      OverflowKU->State.BalanceSum.Duration += run.StepHours;
    }
  }
}

void TBauwerk::QuietStep(TStepContext& run) {
  const TFrachten& o = Outflow.Current;
  if (quietRunoff_) run.RunoffInStep = true;
  if (quietPassOn_) {
    TElement* next = NextInRun();
    if (next && !next->Quiet) o.AddToAllLazy(next->State.Current);
  }
  // At rest neither overflow carries water.
  if (!run.BalanceActive) return;
  const bool wet = run.RunoffInStep || run.RunoffInEvent;
  SumInflow(State.Current, State, wet, run);
  SumThrottle(o, Outflow, wet, run);
}

void TBauwerk::Treat(double, const TStepContext&) {}

void TBauwerk::AddRemainingVolume(double&, double& structureVolume) const {
  structureVolume += Storage.Current.Q;
}

// --- TRU ---------------------------------------------------------------------------------

void TRU::Step(TStepContext& run) {
  TFrachten& in = State.Current;
  TFrachten& o = Outflow.Current;
  TFrachten& k = OverflowKU->State.Current;
  const double eps = run.OverflowThreshold;

  if (o.Q > 0) o.Clear();
  if (k.Q > 0) k.Clear();
  quietRunoff_ = CarriesStormWater(in, run);
  if (quietRunoff_) run.RunoffInStep = true;

  const double q0 = QD;
  if (ScriptRuns(run)) run.Scripts->RunScript(*this, run);

  const double perIn = SafeReciprocal(in.Q);
  const double t = std::min((QD + q0) / 2 * run.StepVolumeFactor * perIn, 1.0);
  quietPassOn_ = t > 0;
  if (t > 0) {
    o.MixAllLazy(t, in);
    if (TElement* next = NextInRun()) o.AddToAllLazy(next->State.Current);
  }

  const double above = std::max(in.Q - o.Q, 0.0);
  const double u = std::min(above * perIn, 1.0);
  if (u > 0) {
    run.EventOverflow = true;
    k.MixAllLazy(u, in);
    if (TElement* target = KUEInRun()) {
      k.AddToAllLazy(target->State.Current);
    }
  }
  // Without storage, a step without overflow repeats itself with the same inflow.
  AtRest = run.SkipQuiet && !(u > 0) && k.Q == 0;

  if (!run.BalanceActive) return;
  const bool wet = run.RunoffInStep || run.RunoffInEvent;
  SumInflow(in, State, wet, run);
  SumThrottle(o, Outflow, wet, run);
  if (k.Q > 0) {
    AddToSums(k, OverflowKU->State);
    if (above > eps) {
      OverflowKU->State.EventSum.Duration += run.StepHours;
      OverflowKU->State.BalanceSum.Duration += run.StepHours;
    }
  }
}

// --- TRKB --------------------------------------------------------------------------------

double TRKB::SettlingEfficiency(double overflow, const TStepContext& run) const {
  const double surfaceLoading = SafeDivide(SafeDivide(overflow, run.StepHours), Ased);  // m/h
  return 0.667 * std::exp(-0.1279 * surfaceLoading);
}

// --- TOMA --------------------------------------------------------------------------------

void TOMA::Treat(double fraction, const TStepContext& run) {
  if (!(fraction > 0)) return;
  TFrachten& o = Outflow.Current;
  const TFrachten& s = Storage.Current;
  // Unchanged values are those of the stored water; a storage drained completely in this
  // step has no concentrations left, and then the released water itself gives them.
  const TFrachten& source = s.Q > 0 ? static_cast<const TFrachten&>(s) : o;
  const double pH = Treatment.PHQ != 0 ? Treatment.PHQ : source.PH();
  const double alk = Treatment.ALK != 0 ? Treatment.ALK : source.ConcALK();
  o.BSB *= 1 - Treatment.BSB;
  o.NH4 *= 1 - Treatment.NH4;
  o.AFS *= 1 - Treatment.AFS;
  o.CSB *= 1 - Treatment.CSB;
  o.PHQ = o.Q * pH;
  o.ALK = o.Q * alk;
  o.TIC = TICFromPH(pH, alk) * o.Q;
  o.PHPending = false;  // PHQ, ALK and TIC are set anew
  o.Duration = 0;
  o.Aux8 = o.Q;
  // A deficit of 0 leaves the outflow's oxygen as it is, as in the design.
  if (Treatment.DO2 != 0) o.DO2 = o.Q * run.OxygenSaturation * Treatment.DO2 / 100;
}

}  // namespace lomira
