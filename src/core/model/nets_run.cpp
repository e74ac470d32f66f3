// Sewer nets in the simulation: loss model, routing cascade, dry-weather hydrographs, the
// runoff of a step, the event start list and the water left at the end.
#include <algorithm>
#include <cmath>

#include "base/datetime.h"
#include "base/numeric.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/water_chemistry.h"

namespace lomira {

namespace {

// Depression storage taken for MV = 0: practically none, but LossRate stays finite.
constexpr double kNoDepressionStorage = 1e-9;
// Drying of the depressions besides evaporation, mm/h.
constexpr double kDryingPerHour = 0.072;
// Infiltration water: pH 7, alkalinity 2 mmol/l.
constexpr double kInfiltrationPH = 7.0;
constexpr double kInfiltrationALK = 2.0;
// A net holds water on its surface when its depressions hold more than this, mm.
constexpr double kHeldDepthLimit = 0.01;

}  // namespace

int TKEZ::CascadeStorageCount() const {
  return std::clamp(N == -1 ? 3 : N, 1, TSpeiKa::kMaxStorages);
}

double TKEZ::CascadeStorageConstant() const {
  const int n = CascadeStorageCount();
  double k = K;
  if (k == 0) k = n >= 2 ? (TF + 5.0 - NGM) * 0.5 / (n - 1) : 1.0;
  return k >= 1.0 ? k : 1.0;  // also for NaN
}

void TKEZ::PrepareRun(TStepContext& run) {
  DeriveOwnValues();
  Cascade.Setup(CascadeStorageCount(), CascadeStorageConstant());
  if (MV == 0) {
    MVeff = kNoDepressionStorage;
  } else if (MV > 0) {
    MVeff = MV;
  } else {
    // The slope group's default; groups beyond 4 would give no storage at all.
    MVeff = std::max(2.5 - 0.5 * NGM, kNoDepressionStorage);
  }
  BVeff = BV >= 0 ? BV : 0.5;
  // A final coefficient below the initial one (refused by the pre-run check) would let the
  // fill grow without bound; such a net loses PSIb of the rain from the start.
  LossRate = std::max(0.0, (PSIb - PSIa) / MVeff);
  WetCapacity = BVeff;
  Fill = 0;
  PrevFill = 0;
  EventStarts.reserve(64);
  StartRun(run);
}

void TKEZ::StartRun(const TStepContext& run) {
  const TNET* node = ProjectNode();
  RainFactor = 1;
  if (RoutesRain() && node) {
    const double f = SafeDivide(800.0 * 0.7, node->HNA * node->PSIA);
    if (f != 0) RainFactor = f;
  }
  rainConc_ = node ? node->CR : TParameter{};
  rainConc_.CSB = TNET::CSBRain;
  ticRain_ = TICFromPH(rainConc_.PHQ, rainConc_.ALK);
  ticDomestic_ = TICFromPH(CH.PHQ, CH.ALK);
  ticCommercial_ = TICFromPH(CG.PHQ, CG.ALK);
  ticInfiltration_ = TICFromPH(kInfiltrationPH, kInfiltrationALK);

  hourFactors_.fill(1.0);
  monthFactors_.fill(1.0);
  if (const TK7Model* model = Model()) {
    if (model->SWGanglinien.IsValidIndex(SWGL)) hourFactors_ = model->SWGanglinien.Item(SWGL).H;
    if (model->FWGanglinien.IsValidIndex(FWGL)) monthFactors_ = model->FWGanglinien.Item(FWGL).H;
  }
  factorDay_ = INT64_MIN;
  monthFactor_ = 1;
  factorHourEnd_ = factorHourStart_;
  routesRain_ = RoutesRain();
  carriesDryWeather_ = CarriesDryWeather();
  stepKnown_ = false;

  TFrachten& r = RunoffState.Current;
  r.Clear();
  if (CarriesDryWeather()) AddDryWeather(r, 1.0, 1.0, run.StepVolumeFactor);

  if (RoutesRain()) Cascade.Init(run.StepMinutes);
}

double TKEZ::LossStep(double x, TStepContext& run) {
  PrevFill = Fill;
  const double d = Fill;
  double result = 0;
  if (x > 0) {
    if (x >= WetCapacity) {
      const double e = x - WetCapacity;
      WetCapacity = 0;
      Fill = 1.0 - std::exp(-LossRate * e) * (1.0 - d);
      result = e * PSIb - (Fill - d) * MVeff;
    } else {
      WetCapacity -= x;
    }
    if (run.MainRun && run.BalanceActive) RunoffState.BalanceSum.Losses += (x - result) * AEb;
  } else {
    const double v = -x;
    WetCapacity = std::min(BVeff, WetCapacity + v);
    const double exponent = -LossRate * (v + run.StepMinutes * kDryingPerHour / 60.0);
    if (!dryingKnown_ || !SameBits(exponent, dryingExponent_)) {
      dryingKnown_ = true;
      dryingExponent_ = exponent;
      dryingFactor_ = std::exp(exponent);
    }
    Fill = d * dryingFactor_;
  }
  if (Fill * MVeff > kHeldDepthLimit || WetCapacity < BVeff) run.StorageInUse = true;
  return result;
}

double TKEZ::HourFactor(const TStepContext& run) const {
  const int64_t s = run.ClockSeconds;
  const int64_t inDay = ((s % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
  return hourFactors_[static_cast<std::size_t>(inDay / 3600)];
}

double TKEZ::MonthFactor(const TStepContext& run) {
  int64_t day = run.ClockSeconds / kSecondsPerDay;
  if (run.ClockSeconds % kSecondsPerDay < 0) --day;
  if (day != factorDay_) {
    factorDay_ = day;
    const int month = MonthOf(SecondsToDateTime(day * kSecondsPerDay));
    monthFactor_ = month >= 1 && month <= 12 ? monthFactors_[static_cast<std::size_t>(month - 1)]
                                             : 1.0;
  }
  return monthFactor_;
}

void TKEZ::DryWeatherFactors(const TStepContext& run, double& h, double& m) {
  const int64_t s = run.ClockSeconds;
  if (!(s >= factorHourStart_ && s < factorHourEnd_)) {
    const int64_t inHour = ((s % 3600) + 3600) % 3600;
    factorHourStart_ = s - inHour;
    factorHourEnd_ = factorHourStart_ + 3600;
    hourFactorKept_ = HourFactor(run);
    monthFactorKept_ = MonthFactor(run);
  }
  h = hourFactorKept_;
  m = monthFactorKept_;
}

void TKEZ::AddDryWeather(TFrachten& r, double h, double m, double volumeFactor) const {
  const double sewage = (QH24 + QG24) * h * volumeFactor;
  const double infiltration = QFDesign * m * volumeFactor;
  const double volume = sewage + infiltration;
  r.Q += volume;
  r.BSB += (QH24 * CH.BSB + QG24 * CG.BSB) * h * volumeFactor;
  r.NH4 += (QH24 * CH.NH4 + QG24 * CG.NH4) * h * volumeFactor;
  r.CSB += (QH24 * CH.CSB + QG24 * CG.CSB) * h * volumeFactor;
  r.AFS += TNET::AFSDryWeather * volume;
  r.ALK += ((QH24 * CH.ALK + QG24 * CG.ALK) * h + QFDesign * kInfiltrationALK * m) * volumeFactor;
  r.TIC += (ticInfiltration_ * QFDesign * m + (ticDomestic_ * QH24 + ticCommercial_ * QG24) * h) *
           volumeFactor;
  // Volume-weighted pH: kept where the carbonate equilibrium gives none (no alkalinity).
  r.PHQ += ((QH24 * CH.PHQ + QG24 * CG.PHQ) * h + QFDesign * kInfiltrationPH * m) * volumeFactor;
  r.Sewage += sewage;
  r.Infiltration += infiltration;
  r.UpdatePHLazy();
}

void TKEZ::RainStep(double x, TStepContext& run) {
  // Upstream elements add their outflow only after the gauges have served, so both records
  // start the step empty (State.Current is set at the end: nothing here reads it).
  TFrachten& r = RunoffState.Current;
  if (!run.ReuseUnchanged) {
    stepKnown_ = false;
    dryingKnown_ = false;
    factorDay_ = INT64_MIN;
    factorHourEnd_ = factorHourStart_;
    Cascade.RestKnown = false;
  }

  double v = 0;      // rain runoff of the step, m³
  double depth = 0;  // effective rain depth, mm (stays 0 in a net that routes no rain)
  if (routesRain_) {
    const double e = LossStep(x, run);
    v = 10.0 * Cascade.Route(AEb, e);  // mm·ha -> m³
    depth = Cascade.LastInput();
    if (v > run.OverflowThreshold) run.RunoffInStep = true;
  }
  const bool rain = v > 0;
  const bool dry = carriesDryWeather_ && run.Clock <= run.BalanceEnd + kTimeEpsilon &&
                   QH24 + QG24 + QFDesign > 0;
  double h = 0.0;
  double m = 0.0;
  if (dry) DryWeatherFactors(run, h, m);
  const double volumeFactor = run.StepVolumeFactor;

  // The record depends only on these values; between rain events they stay the same for an
  // hour, so the record (r itself, which nothing else writes) and its mix into the empty
  // State.Current are kept and reused while they do.
  const bool recordKnown =
      stepKnown_ && rain == stepRain_ && (!rain || SameBits(v, stepRunoff_)) && dry == stepDry_ &&
      (!dry || (SameBits(h, stepHour_) && SameBits(m, stepMonth_) &&
                SameBits(volumeFactor, stepVolume_)));
  // The output of the net itself is that of the step before: the same record and the same
  // effective depth.
  AtRest = run.SkipQuiet && recordKnown && SameBits(depth, r.EffectiveDepth);
  if (!recordKnown) {
    stepKnown_ = true;
    stepRain_ = rain;
    stepRunoff_ = v;
    stepDry_ = dry;
    stepHour_ = h;
    stepMonth_ = m;
    stepVolume_ = volumeFactor;
    TFrachten& k = r;
    k.Clear();
    if (rain) {
      const TParameter& cr = rainConc_;
      k.Q = v;
      k.BSB = v * cr.BSB * RainFactor;
      k.NH4 = v * cr.NH4 * RainFactor;
      k.AFS = v * CRAFS63 * RainFactor;
      k.PHQ = v * cr.PHQ;
      k.ALK = v * cr.ALK;
      k.CSB = v * TNET::CSBRain;
      k.Duration = 0;
      k.TIC = ticRain_ * v;
      k.DO2 = v * cr.DO2;
      k.RainRunoff = v;
    }
    if (dry) AddDryWeather(k, h, m, volumeFactor);
    k.Aux8 = k.Q;
    stepInflow_.Clear();
    if (k.Q > 0) k.AddToAllLazy(stepInflow_);
  }
  r.EffectiveDepth = depth;
  if (r.Q > 0 && run.BalanceActive) r.AddToSum(RunoffState.BalanceSum);
  // With quiet steps the run sets State.Current once it knows whether the net is quiet.
  if (!run.SkipQuiet) LoadStepRecord();
}

void TKEZ::LoadStepRecord() {
  const TFrachten& r = RunoffState.Current;
  // The kept records have an effective depth of 0; the step's own is added as the mix adds
  // it into the empty record.
  if (r.Q > 0) {
    State.Current = stepInflow_;
    State.Current.EffectiveDepth += r.EffectiveDepth;
  } else {
    State.Current.Clear();
  }
}

// In a step in which no event began this keeps only what the records give: an entry of
// EventStarts is added when an event begins, after the list was cut to the events recorded
// before, so it never holds more than EventCount + 1 entries in between.
void TKEZ::AfterStep(TStepContext& run, bool eventBegan) {
  PreviousRunoff = RunoffState.Current.Q;
  PreviousDischarge = std::max(0.0, State.Current.Q - RunoffState.Current.Q);
  if (!routesRain_) return;
  // Entry k belongs to recorded event k. An event that closed without runoff was not
  // recorded: its entry is dropped when the next event begins.
  const std::size_t recorded = static_cast<std::size_t>(std::max(0, run.EventCount));
  const std::size_t keep = eventBegan ? recorded : recorded + 1;
  if (EventStarts.size() > keep) EventStarts.resize(keep);
  if (eventBegan) EventStarts.push_back(TStartCondition{PrevFill, 0.0});
}

double TKEZ::RemainingSurfaceStorage() const {
  return RoutesRain() ? Cascade.StoredVolume() : 0.0;
}

double TKEZ::HeldSurfaceWater() const {
  if (!RoutesRain()) return 0.0;
  return std::max(0.0, BVeff - WetCapacity) + Fill * MVeff;
}

void TKEZ::AddRemainingVolume(double& netVolume, double& /*structureVolume*/) const {
  netVolume += RemainingSurfaceStorage();
}

void TKEZ::RestoreEventStart(int k) {
  if (k < 0 || static_cast<std::size_t>(k) >= EventStarts.size()) return;
  Fill = EventStarts[static_cast<std::size_t>(k)].Value1;
}

}  // namespace lomira
