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
  dryKnown_ = false;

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
  // start the step empty.
  State.Current.Clear();
  TFrachten& r = RunoffState.Current;
  r.Clear();

  bool onlyDryWeather = true;  // no field that AddDryWeather touches is set yet
  bool fromDryRecord = false;  // r is dryRecord_ with the step's effective depth
  if (RoutesRain()) {
    const double e = LossStep(x, run);
    const double v = 10.0 * Cascade.Route(AEb, e);  // mm·ha -> m³
    if (v > 0) {
      onlyDryWeather = false;
      const TParameter& cr = rainConc_;
      r.Q = v;
      r.BSB = v * cr.BSB * RainFactor;
      r.NH4 = v * cr.NH4 * RainFactor;
      r.AFS = v * CRAFS63 * RainFactor;
      r.PHQ = v * cr.PHQ;
      r.ALK = v * cr.ALK;
      r.CSB = v * TNET::CSBRain;
      r.Duration = 0;
      r.TIC = ticRain_ * v;
      r.DO2 = v * cr.DO2;
      r.RainRunoff = v;
    }
    r.EffectiveDepth = Cascade.LastInput();
    if (v > run.OverflowThreshold) run.RunoffInStep = true;
  }

  if (CarriesDryWeather() && run.Clock <= run.BalanceEnd + kTimeEpsilon &&
      QH24 + QG24 + QFDesign > 0) {
    const double h = HourFactor(run);
    const double m = MonthFactor(run);
    const double volumeFactor = run.StepVolumeFactor;
    if (onlyDryWeather) {
      // Adding into the empty record gives the same record every step of the hour.
      if (!dryKnown_ || !SameBits(h, dryHour_) || !SameBits(m, dryMonth_) ||
          !SameBits(volumeFactor, dryVolume_)) {
        dryKnown_ = true;
        dryHour_ = h;
        dryMonth_ = m;
        dryVolume_ = volumeFactor;
        dryRecord_.Clear();
        AddDryWeather(dryRecord_, h, m, volumeFactor);
        dryRecord_.Aux8 = dryRecord_.Q;
        dryInflow_.Clear();
        if (dryRecord_.Q > 0) dryRecord_.AddToAll(dryInflow_);
      }
      const double depth = r.EffectiveDepth;
      r = dryRecord_;
      r.EffectiveDepth = depth;
      fromDryRecord = true;
    } else {
      AddDryWeather(r, h, m, volumeFactor);
    }
  }

  r.Aux8 = r.Q;
  if (r.Q > 0) {
    if (fromDryRecord) {
      // State.Current is empty (cleared above): the mix is the one kept with the record;
      // only the effective depth of the step differs.
      State.Current = dryInflow_;
      State.Current.EffectiveDepth += r.EffectiveDepth;
    } else {
      r.AddToAllLazy(State.Current);
    }
    if (run.BalanceActive) r.AddToSum(RunoffState.BalanceSum);
  }
}

void TKEZ::AfterStep(TStepContext& run, bool eventBegan) {
  PreviousRunoff = RunoffState.Current.Q;
  PreviousDischarge = std::max(0.0, State.Current.Q - RunoffState.Current.Q);
  if (!RoutesRain()) return;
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
