// Design and per-step behaviour of the project node, treatment plant, connector, natural
// catchment and single area.
#include <algorithm>

#include "base/numeric.h"
#include "model/nodes.h"
#include "model/discharge_point.h"
#include "model/structures.h"
#include "model/water_chemistry.h"

namespace lomira {

namespace {

constexpr double kSecondsPerDayD = 86400.0;
// Seconds of a year, for the annual AFS63 load of the plant's dry-weather effluent.
constexpr double kSecondsPerYear = 31536000.0;

}  // namespace

// --- TNET --------------------------------------------------------------------------------

void TNET::Calculate(const TElement& collector) {
  Coefficients = TAbflussbeiwerte::ForR15(DesignRain.R15());
  TElement::Calculate(collector);
  // The settlement's sealed area is the area that reaches a water; its fD numerator is taken
  // over the same area, so that f_D stays a share.
  Sum.SumAEb = collector.Sum.SumAEbK7;
  Sum.FDSum = collector.Sum.FDSumK7;
  Sum.SumAEK7 = collector.Sum.SumAEK7;
}

void TNET::Step(TStepContext& run) {
  const TFrachten& current = State.Current;
  if (run.BalanceActive && current.Q > 0) current.AddToSum(State.BalanceSum);
}

void TNET::ResetRunState() {
  TElement::ResetRunState();
  ScriptVariables.Clear();
}

// --- TKLG --------------------------------------------------------------------------------

double TKLG::ProjectO2Saturation() const {
  if (const TNET* node = ProjectNode()) return node->O2SatProject;
  return O2Saturation(20.0, 0.0);  // a project node's starting temperature and altitude
}

void TKLG::Calculate(const TElement& collector) {
  const TSUM& c = collector.Sum;
  Sum.CopyFrom(c);
  Sum.QT24direkt = 0;
  Sum.SumTF = 0;
  Sum.lTF = 0;
  const double pH = Effluent.PHQ;
  const double tic = TICFromPH(pH, Effluent.ALK);
  const double deficit = O2DeficitFromPercent(Effluent.DO2, ProjectO2Saturation());
  for (int i = 0; i < TParameterArray::kCount; ++i) {
    const double q = collector.Parameters.Item(i).Q;
    TParameter& p = Parameters.Item(i);
    p.Q = q;
    p.BSB = q * Effluent.BSB;
    p.NH4 = q * Effluent.NH4;
    p.AFS = q * TNET::AFSEffluent;
    p.CSB = q * TNET::CSBEffluent;
    p.ALK = q * Effluent.ALK;
    p.PHQ = q * pH;
    p.TIC = q * tic;
    p.DO2 = q * deficit;
  }
  Sum.AFS63r = c.QT24() * kSecondsPerYear * TNET::AFSEffluent / 1e6 + 280.0 * c.SumAEb - c.AFS63e;
}

void TKLG::Step(TStepContext& run) {
  State.Current.CopyTo(Output);
  const double q = Output.Q;
  const double pH = Effluent.PHQ;
  Output.BSB = q * Effluent.BSB;
  Output.NH4 = q * Effluent.NH4;
  Output.AFS = q * TNET::AFSEffluent;
  Output.PHQ = q * pH;
  Output.ALK = q * Effluent.ALK;
  Output.CSB = q * TNET::CSBEffluent;
  if (!run.ReuseUnchanged || !ticKnown_ || !SameBits(pH, ticPH_) || !SameBits(Effluent.ALK, ticALK_)) {
    ticKnown_ = true;
    ticPH_ = pH;
    ticALK_ = Effluent.ALK;
    tic_ = TICFromPH(pH, Effluent.ALK);
  }
  Output.TIC = tic_ * q;
  Output.PHPending = false;  // PHQ, ALK and TIC are the effluent's
  Output.DO2 = q * O2DeficitFromPercent(Effluent.DO2, run.OxygenSaturation);
  if (TElement* next = NextInRun()) Output.AddToAllLazy(next->State.Current);
  if (IsFlowing(Output.RainRunoff, run.OverflowThreshold)) run.RunoffInStep = true;
  if (run.BalanceActive) Output.AddToSum(State.BalanceSum);
}

// --- TCON --------------------------------------------------------------------------------

void TCON::Calculate(const TElement& collector) {
  TElement::Calculate(collector);
  Sum.SumTF += TF;
  Sum.lTF += TF;
  Sum.SumAEbK7 = collector.Sum.SumAEbK7;
  Sum.FDSumK7 = collector.Sum.FDSumK7;
  Sum.SumAEK7 = collector.Sum.SumAEK7;
  Sum.AU = collector.Sum.AU;
}

void TCON::PrepareRun(TStepContext& run) {
  std::size_t n = 0;
  if (TF > 0) {
    // Round halves to even: 12.5 min at 5-minute steps delays by 2 steps.
    const double tf = std::min(TF, kMaxTF);
    n = static_cast<std::size_t>(std::max<int64_t>(0, Round(SafeDivide(tf, run.StepMinutes))));
  }
  DelayLine.assign(n, TFrachten{});
  delayHead_ = 0;
  TFrachten& current = State.Current;
  if (current.Q > 0) {
    if (TElement* next = NextInRun()) next->State.Current.MixAll(1.0, current);
    current.Clear();
  }
}

void TCON::Step(TStepContext& run) {
  if (!DelayLine.empty()) {
    // The inflow takes the oldest record's place in the ring; the oldest leaves now.
    std::swap(State.Current, DelayLine[delayHead_]);
    if (++delayHead_ == DelayLine.size()) delayHead_ = 0;
  }
  AtRest = run.SkipQuiet && DelayLine.empty();
  TElement::Step(run);
}

// --- TAEO --------------------------------------------------------------------------------

namespace {

// The concentrations of the first discharge point downstream past connectors (Q = 1), or
// all 0 when the first other element is not a discharge point.
TParameter DownstreamBackground(const TElement& from) {
  TParameter c;
  const TElement* e = from.Successor();
  // Connectors form no cycles in a sound drawing; the bound keeps a damaged one finite.
  for (int guard = 0; e && dynamic_cast<const TCON*>(e) && guard < 100000; ++guard) {
    e = e->Successor();
  }
  const auto* est = dynamic_cast<const TEST*>(e);
  if (!est) return c;
  const TParameter& b = est->Background;
  const double r = SafeReciprocal(b.Q);
  c.Q = 1;
  c.BSB = b.BSB * r;
  c.NH4 = b.NH4 * r;
  c.AFS = b.AFS * r;
  c.CSB = b.CSB * r;
  c.ALK = b.ALK * r;
  c.PHQ = b.PHQ * r;
  c.DO2 = b.DO2 * r;
  c.TIC = TICFromPH(c.PHQ, c.ALK);
  return c;
}

}  // namespace

void TAEO::PrepareCatchment() {
  Store = 0;
  BaseStore = 0;
  Snow = 0;
  AreaSum = 0;
  for (THRU& u : HRUs) {
    u.Interception = 0;
    u.CN1 = u.CN * SafeReciprocal(2.334 - 0.01334 * u.CN);
    u.S1 = 25400.0 * SafeReciprocal(u.CN1) - 254.0;
    u.Soil = u.S1 / 2;
    AreaSum += u.AE;
  }
  RunoffConcentrations = DownstreamBackground(*this);
}

void TAEO::PrepareRun(TStepContext& /*run*/) {
  PrepareCatchment();
  EventStarts.clear();
}

void TAEO::RainStep(double x, TStepContext& run) {
  const TNET* node = ProjectNode();
  if (!node || !node->NAM) return;
  const double dt = run.StepSeconds;  // s
  if (run.MainRun) {
    StepStart = {Store, Snow, BaseStore};
    for (THRU& u : HRUs) u.StepStart = {u.Interception, u.Soil};
  }
  const double precipitation = std::max(x, 0.0);  // mm
  const double evaporation = std::max(-x, 0.0);   // mm, potential

  double input = 0;  // rain and melt water reaching the units, mm
  if (run.AirTemperature > 0) {
    const double melt = std::min(Snow, node->cM / kSecondsPerDayD * dt * run.AirTemperature);
    Snow = std::max(Snow - melt, 0.0);
    input = precipitation + melt;
  } else {
    Snow += precipitation;
  }

  const double kb = SafeReciprocal(kB * kSecondsPerDayD);  // 1/s
  const double rdt = SafeReciprocal(dt);
  double volume = 0;      // m³ reaching the catchment store
  double baseVolume = 0;  // the base flow in it, m³
  for (THRU& u : HRUs) {
    // Units without a positive retention (CN 0, or 100 and beyond) would get negative store
    // capacities; they keep what falls on them.
    if (!(u.S1 > 0)) continue;
    const double capI = node->cI * u.S1;
    u.Interception += input - evaporation;
    double excess = 0, unmet = 0;  // mm
    if (u.Interception > capI) {
      excess = u.Interception - capI;
      u.Interception = capI;
    } else if (u.Interception <= 0) {
      unmet = -u.Interception;
      u.Interception = 0;
    }
    const double qe = excess * rdt;  // mm/s
    const double qd = unmet * rdt;
    const double capS = node->cS * u.S1;
    const double rcapS = SafeReciprocal(capS);
    const double kt = (qe + qd) * rcapS + kb;
    const auto f = [&](double b) { return qe - kt * b; };

    // One classical Runge-Kutta step; the guards keep the intermediate states from going
    // below zero when the step is long against the store's response time.
    double b = u.Soil;
    const double k1 = f(b) * dt;
    if (b + k1 / 2 < 0) b = -k1 / 2;
    const double k2 = f(b + k1 / 2) * dt;
    if (b + k2 / 2 < 0) b = -k2 / 2;
    const double k3 = f(b + k2 / 2) * dt;
    if (b + k3 < 0) b = -k3;
    const double k4 = f(b + k3) * dt;
    const double bOld = b;
    b = std::max(b + (k1 + 2 * k2 + 2 * k3 + k4) / 6, 0.0);

    const double mean = (b + bOld) / 2;
    const double direct = std::min(excess * mean * rcapS, excess);  // mm
    const double base = kb * dt * mean;                              // mm
    volume += 10.0 * u.AE * (direct + base);                         // mm·ha -> m³
    baseVolume += 10.0 * u.AE * base;
    u.Soil = std::min(b, capS);
  }

  // Linear catchment store. A storage constant shorter than the step would drain more than
  // the store holds and make it swing with growing amplitude; at most its content leaves.
  const double content = Store + volume;
  double outflow = content * dt * SafeReciprocal(kD * kSecondsPerDayD);
  if (content > 0) outflow = std::min(outflow, content);
  Store = content - outflow;
  // The base flow leaves the store in the share it has in the store's content.
  const double baseContent = BaseStore + baseVolume;
  const double baseOutflow =
      std::min(std::max(outflow * SafeDivide(baseContent, content), 0.0), std::max(outflow, 0.0));
  BaseStore = std::max(baseContent - baseOutflow, 0.0);

  TFrachten& current = State.Current;
  if (current.Q != 0) current.Clear();
  if (outflow > 0) {
    const TParameter& c = RunoffConcentrations;
    current.Q = outflow;
    current.BSB = outflow * c.BSB;
    current.NH4 = outflow * c.NH4;
    current.AFS = outflow * c.AFS;
    current.CSB = outflow * c.CSB;
    current.ALK = outflow * c.ALK;
    current.PHQ = outflow * c.PHQ;
    current.TIC = outflow * c.TIC;
    current.DO2 = outflow * c.DO2;
    current.NaturalRunoff = outflow;
    current.BaseFlow = baseOutflow;
  }
}

void TAEO::AfterStep(TStepContext& run, bool eventBegan) {
  TElement::AfterStep(run, eventBegan);
  if (!run.MainRun) return;
  const auto recorded = static_cast<std::size_t>(std::max(run.EventCount, 0));
  // The open event keeps its entry; an event that ended without being recorded leaves one
  // behind, which goes when the next event begins so that entry k stays recorded event k.
  const std::size_t keep = eventBegan ? recorded : recorded + 1;
  if (EventStarts.size() > keep) EventStarts.resize(keep);
  for (THRU& u : HRUs) {
    if (u.EventStarts.size() > keep) u.EventStarts.resize(keep);
  }
  if (!eventBegan) return;
  EventStarts.push_back(StepStart);
  StepStart = {};
  for (THRU& u : HRUs) {
    u.EventStarts.push_back(u.StepStart);
    u.StepStart = {};
  }
}

void TAEO::RestoreEventStart(int k) {
  if (k < 0) return;
  const auto i = static_cast<std::size_t>(k);
  for (THRU& u : HRUs) {
    if (i >= u.EventStarts.size()) continue;
    u.Interception = u.EventStarts[i].Value1;
    u.Soil = u.EventStarts[i].Value2;
  }
  if (i < EventStarts.size()) {
    Store = EventStarts[i].Value1;
    Snow = EventStarts[i].Value2;
    BaseStore = EventStarts[i].Value3;
  }
}

// --- TAEK --------------------------------------------------------------------------------

void TAEK::Calculate(const TElement& collector) {
  const TSUM& c = collector.Sum;
  TElement::Calculate(collector);
  double ae = 0, aeb = 0, aebFD = 0;
  for (const TAE& a : Areas) {
    ae += a.AE;
    aeb += a.AEb();
    aebFD += a.AEb() * a.PSIm;
  }
  Sum.AE = ae + c.AE;
  Sum.SumAE = ae + c.SumAE;
  Sum.AEb = aeb + c.AEb;
  Sum.SumAEb = aeb + c.SumAEb;
  Sum.AUVers = aebFD + c.AUVers;
  Sum.FDSum = aebFD + c.FDSum;
}

}  // namespace lomira
