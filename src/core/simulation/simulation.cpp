// The long-term simulation run.
#include "simulation/simulation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "base/formats.h"
#include "base/numeric.h"
#include "base/vector_state.h"
#include "model/input_ranges.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/rain_gauge.h"
#include "model/discharge_point.h"
#include "model/structures.h"
#include "model/water_chemistry.h"
#include "simulation/rain_coverage.h"
#include "simulation/script_runner.h"

namespace lomira {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int64_t kSixHours = 6 * 3600;

// Day number of a time in seconds (floor, so that the day changes at every midnight).
int64_t DayNumber(int64_t seconds) {
  int64_t d = seconds / kSecondsPerDay;
  if (seconds % kSecondsPerDay < 0) --d;
  return d;
}

// Asks the memory for the parts of an element that its step reads and writes (the object's
// first line with its class, the current record and the year sum) a little ahead of the step:
// the elements lie scattered on the heap, where the processor's own prefetch does not find
// them, and the records of a large system do not stay in the cache from one step to the next.
inline void PrefetchStepRecords(const TElement* e) {
  __builtin_prefetch(e);
  const char* current = reinterpret_cast<const char*>(&e->State.Current);
  const char* sum = reinterpret_cast<const char*>(&e->State.BalanceSum);
  // The loop walks both records in 64-byte steps. The second argument 1 marks the prefetch as
  // being for writing.
  for (std::size_t line = 0; line < sizeof(TFrachten); line += 64) {
    __builtin_prefetch(current + line, 1);
    __builtin_prefetch(sum + line, 1);
  }
}

// How many elements ahead of the step the records are asked for.
constexpr std::size_t kPrefetchDistance = 2;

bool IsCombinedOrStorm(const TElement* e) {
  return dynamic_cast<const TKEM*>(e) != nullptr || dynamic_cast<const TKER*>(e) != nullptr;
}

bool IsCombinedOrFoul(const TElement* e) {
  return dynamic_cast<const TKEM*>(e) != nullptr || dynamic_cast<const TKES*>(e) != nullptr;
}

}  // namespace

bool ShorterThanOneYear(TDateTime start, TDateTime end) {
  const TDateTimeParts s = DecodeDateTime(start);
  // The same day and time a year later; 29 February counts to 28 February.
  int day = s.date.day;
  // 29 February of a leap year maps to 28 February of the following non-leap year. Otherwise the
  // encoding of the later date would fail.
  if (s.date.month == 2 && day == 29 && !IsLeapYear(s.date.year + 1)) day = 28;
  const auto later = EncodeDateTime(s.date.year + 1, s.date.month, day, s.time.hour,
                                    s.time.minute, s.time.second);
  // EncodeDateTime failing means there is no later date, so the period counts as shorter.
  if (!later) return true;  // no year after the start in the calendar
  return DateTimeToSeconds(end) < DateTimeToSeconds(*later);
}

// --- recorder --------------------------------------------------------------------------------

void TCollectingRecorder::AddErrorRow(std::string_view severity, std::string_view subject,
                                      std::string_view text) {
  // The collecting recorder only keeps copies of rows and closed events, and counts the year ends,
  // run ends and assessments.
  ErrorRows.push_back({std::string(severity), std::string(subject), std::string(text)});
}

void TCollectingRecorder::AddReportRow(std::string_view s1, std::string_view s2,
                                       std::string_view s3) {
  ReportRows.push_back({std::string(s1), std::string(s2), std::string(s3)});
}

void TCollectingRecorder::OnEventClosed(const TSimulation&, const TEreignis& event) {
  ClosedEvents.push_back(event);
}

void TCollectingRecorder::OnYearEnd(const TSimulation&) { ++YearEnds; }
void TCollectingRecorder::OnRunEnd(const TSimulation&) { ++RunEnds; }
void TCollectingRecorder::AssessReceivingWaters(const TSimulation&) { ++Assessments; }

// --- step limit and step choice ---------------------------------------------------------------

double NetAdmissibleStepMinutes(const TKEZ& net) {
  // N = -1 stands for three storages; any other N is clamped to 1..kMaxStorages.
  const int n = std::clamp(net.N == -1 ? 3 : net.N, 1, TSpeiKa::kMaxStorages);
  double k = net.K;
  // K = 0 derives the step limit from TF and NGM. For example, TF = 20, NGM = 5 and n = 3 give (20
  // + 5 − 5) · 0.5 / 2 = 5 minutes. With a single storage the limit is 1.
  if (k == 0) k = n >= 2 ? (net.TF + 5.0 - net.NGM) * 0.5 / (n - 1) : 1.0;
  if (!(k >= 1.0)) k = 1.0;  // also NaN
  return k;
}

// Only combined and storm nets limit the step. Every other element returns infinity, so it drops
// out of BuildRunLists' minimum.
double TRunHooks::AdmissibleStepMinutes(const TElement& element) const {
  if (IsCombinedOrStorm(&element))
    return NetAdmissibleStepMinutes(static_cast<const TKEZ&>(element));
  return kInfinity;
}

// The default hooks forward to the element or the script runner. Tests or special runs can replace
// them; any replacement disables the quiet-step plan and the fast post-pass.
TScriptCheckResult TRunHooks::CheckScript(TElement& element, TSimulation& run) {
  return run.Scripts().CheckScript(element);
}

void TRunHooks::PrepareElement(TElement& element, TSimulation& run) {
  element.PrepareRun(run.Context);
}

void TRunHooks::RainStep(TElement& consumer, double x, TSimulation& run) {
  consumer.RainStep(x, run.Context);
}

void TRunHooks::AfterStep(TElement& element, TSimulation& run) {
  element.AfterStep(run.Context, run.EventBeganThisStep());
}

void TRunHooks::AddRemainingVolume(const TElement& element, TSimulation& run) {
  element.AddRemainingVolume(run.NetVolume, run.StructureVolume);
}

// The first divisor i of 5 minutes is taken whose step fits the limit and is a whole multiple of a
// quarter minute. For example, limit 2: i = 2 gives 2.5 (too long), i = 3 gives 1.67 (not a
// quarter multiple), i = 4 gives 1.25. Only a limit below 0.25 leaves the 0.25 fallback.
TStepChoice ChooseStep(double limitMinutes, std::span<const int> gaugeIntervals) {
  double candidate = 0.25;
  for (int i = 1; i <= 20; ++i) {
    const double c = 5.0 / i;
    const double quarters = c / 0.25;
    if (c <= limitMinutes && i * c == 5.0 && quarters == std::floor(quarters)) {
      candidate = c;
      break;
    }
  }
  TStepChoice choice;
  choice.StepMinutes = candidate;
  // A positive gauge interval shorter than the chosen step replaces it.
  for (int interval : gaugeIntervals) {
    if (interval > 0) choice.StepMinutes = std::min(choice.StepMinutes, double(interval));
  }
  // For example, a 1.25-minute step gives 75 seconds and 4 sub-steps per 5-minute slot.
  choice.StepSeconds = static_cast<int>(Round(choice.StepMinutes * 60.0));
  choice.SubSteps = static_cast<int>(Round(5.0 / choice.StepMinutes));
  // When the last gauge's interval is 1, each slot runs a single sub-step whatever the step
  // length.
  if (!gaugeIntervals.empty() && gaugeIntervals.back() == 1) choice.SubSteps = 1;
  return choice;
}

// --- run ----------------------------------------------------------------------------------

TSimulation::TSimulation(TK7Model& model, TRunRecorder& recorder, TRunHooks* hooks)
    : model_(&model),
      recorder_(&recorder),
      hooks_(hooks ? hooks : &defaultHooks_),
      scripts_(std::make_unique<TScriptRunner>(*this)) {}

TSimulation::~TSimulation() = default;

std::string TSimulation::Stamp(int64_t seconds) const {
  return FormatDateTime("dd.mm.yy hh:nn:ss", SecondsToDateTime(seconds));
}

bool TSimulation::SetPeriod(TDateTime start, TDateTime end) {
  BalanceStartSeconds = DateTimeToSeconds(start);
  BalanceEndSeconds = DateTimeToSeconds(end);
  // The clock starts at midnight of the day before the balance start's day, so stores fill for at
  // least one day before balancing. For example, a start at 12:00 on day 100 puts the clock at
  // 00:00 on day 99.
  SetClock((DayNumber(BalanceStartSeconds) - 1) * kSecondsPerDay);
  ClockStartSeconds = Context.ClockSeconds;
  Context.ClockStart = SecondsToDateTime(ClockStartSeconds);
  Context.BalanceStart = SecondsToDateTime(BalanceStartSeconds);
  Context.BalanceEnd = SecondsToDateTime(BalanceEndSeconds);
  // The context fields above are set even when the period is then rejected.
  if (BalanceEndSeconds <= BalanceStartSeconds) {
    recorder_->AddErrorRow("Fehler", "Simulations-Ende <= ", "Simulationsanfang!");
    return false;
  }
  return true;
}

void TSimulation::BuildRunLists() {
  const TRunOrder order = model_->ComputationOrder();
  Gauges = order.Gauges;
  Elements = order.Elements;
  projectNode_ = model_->CurrentNet();
  // The limit starts at 5 minutes, the slot length, and every element's admissible step can only
  // lower it.
  stepLimitMinutes_ = 5.0;
  NetArea = 0;
  NetSealedArea = 0;
  for (TREG* g : Gauges) g->ResetRunState();
  for (TElement* e : Elements) {
    e->ResetRunState();
    stepLimitMinutes_ = std::min(stepLimitMinutes_, hooks_->AdmissibleStepMinutes(*e));
    if (IsCombinedOrStorm(e)) {
      const TAreaSums areas = SumAreas(static_cast<const TKEZ*>(e)->Areas);
      NetArea += areas.AEK;
      NetSealedArea += areas.AEb;
    }
  }
  Context.StepMinutes = stepLimitMinutes_;
  // BeginRun indexes Gauges and Elements, so it must run after both lists are filled.
  scripts_->BeginRun();
}

bool TSimulation::Vorlauf() {
  bool ok = true;
  // `fail` records an error and clears ok, but the checks go on so that every fault gets its row.
  // `warn` leaves ok alone.
  auto fail = [&](std::string_view subject, std::string_view text) {
    recorder_->AddErrorRow(kSeverityFehler, subject, text);
    ok = false;
  };
  auto warn = [&](std::string_view subject, std::string_view text) {
    recorder_->AddErrorRow(kSeverityWarnung, subject, text);
  };

  if (Gauges.empty()) fail("Das System enthält keinen Regenschreiber", "Abbruch");
  CheckGauges(ok);
  if (Elements.size() < 2) fail("Das System enthält keine Komponenten", "Abbruch");
  // Values outside their fields' ranges and links the project file named to no component.
  for (const TInputFault& f : InputFaults(*model_)) fail(f.Component, f.Text);

  const TCadShape* nodeShape = projectNode_ ? projectNode_->Shape : nullptr;
  for (TElement* e : Elements) {
    const TCadShape* shape = e->Shape;
    if (!shape) continue;
    const std::string name = e->Name();
    // An element whose shape hangs directly under the project node's shape gets a hint row.
    if (e != projectNode_ && nodeShape && shape->Parent() == nodeShape) {
      recorder_->AddErrorRow(kSeverityHinweis, name, "Nachfolger undefiniert");
    }
    if (const auto* net = dynamic_cast<const TKEZ*>(e)) {
      if (!shape->KUE()) fail(name, "Kein Regenschreiber!");
      if (IsCombinedOrStorm(e) && !shape->GEW()) warn(name, "Keine Gewässerzuordnung");
      if (IsCombinedOrFoul(e)) {
        if (!model_->SWGanglinien.IsValidIndex(net->SWGL)) fail(name, "SW-Ganglinie fehlt!");
        if (!model_->FWGanglinien.IsValidIndex(net->FWGL)) fail(name, "FW-Ganglinie fehlt!");
      }
      // With a final coefficient below the initial one the loss rate turns negative and the
      // depression-storage fill grows without bound.
      if (IsCombinedOrStorm(e) && net->PSIb < net->PSIa) {
        fail(name, "End-Abflussbeiwert PSIe < Anfangs-Abflussbeiwert PSIa");
      }
    }
    if (const auto* est = dynamic_cast<const TEST*>(e)) {
      if (est->Abflussdrosselung && !shape->KUE()) warn(name, "KÜ undefiniert");
      TProfil profil;
      profil.B = est->BSO;
      profil.HB = est->HB;
      profil.KST = est->KST;
      profil.SOLO = est->SOLO;
      profil.SOLU = est->SOLU;
      profil.LEN = est->LEN;
      profil.BWSP = est->BWSP;
      profil.BankFull();
      if (profil.QVoll < est->HQ1()) warn(name, "Qvoll < HQ1pnat");
      if (!(est->LEN > 0) || !(est->SOLO - est->SOLU > 0)) {
        fail(name, "kein Gefälle oder Gegengefälle. Abbruch!");
        notices_.push_back("Fehler!" + name + " : Kein Gefälle oder Gegengefälle. Abbruch!");
        // This return skips the remaining elements, the script checks, the period warning and the
        // setting of Context.Scripts.
        return false;  // the check ends at this element
      }
    } else if (dynamic_cast<const TBauwerk*>(e)) {
      if (!dynamic_cast<const TRU*>(e) && !shape->GEW()) warn(name, "BÜ undefiniert");
      if (!shape->KUE()) warn(name, "KÜ undefiniert");
    }
    if (e->ScriptActive) {
      e->Code.clear();
      const TScriptCheckResult check = hooks_->CheckScript(*e, *this);
      if (!check.Text.empty()) {
        fail(name, check.Text);
        // Each detail becomes a hint row, with the detail in the subject column and the
        // component's name in the text column.
        for (const std::string& d : check.Details) {
          recorder_->AddErrorRow(kSeverityHinweis, d, name);
        }
      }
    }
  }

  if (ShorterThanOneYear(Context.BalanceStart, Context.BalanceEnd)) {
    warn("Simulationsdauer < 1 Jahr", "Ergebnisse werden hochgerechnet");
  }
  // Scripts run only when every check passed and at least one element has a compiled script.
  // Otherwise the steps see no script host, which also keeps the quiet steps and the fast
  // post-pass available.
  Context.Scripts = ok && scripts_->HasScripts() ? scripts_.get() : nullptr;
  return ok;
}

void TSimulation::CheckGauges(bool& ok) {
  // One entry per gauge, in the order of Gauges; Run reports the non-zero ones.
  GaugeMissingHours.assign(Gauges.size(), 0.0);
  for (std::size_t i = 0; i < Gauges.size(); ++i) {
    const TREG* g = Gauges[i];
    // A file that cannot be read at all stops the run when it is opened, with its message.
    const TRainGaugeCheck check = CheckRainGauge(*g, ProjectFolder);
    for (const TRainFinding& f : check.Findings) {
      recorder_->AddErrorRow(f.Severity, f.Subject, f.Text);
      if (f.Severity == kSeverityFehler) ok = false;
    }
    // The period check needs readable data; a gauge without them has already produced its
    // findings.
    if (!check.Coverage || !check.Coverage->HasData) continue;
    const TRainPeriodCheck period =
        CheckRainPeriod(*check.Coverage, Context.BalanceStart, Context.BalanceEnd);
    switch (period.Verdict) {
      case TRainPeriodVerdict::Covered:
        break;
      case TRainPeriodVerdict::PartlyCovered:
        recorder_->AddErrorRow(kSeverityWarnung, g->Name(), period.Text);
        notices_.push_back(g->Name() + "\n" + period.Text);
        // Only a partly covered period records missing hours; a refused one stops the run instead.
        GaugeMissingHours[i] = period.MissingHours;
        break;
      case TRainPeriodVerdict::Refused:
        recorder_->AddErrorRow(kSeverityFehler, g->Name(), period.Text);
        notices_.push_back(g->Name() + "\n" + period.Text);
        ok = false;
        break;
    }
  }
}

TResult<void> TSimulation::OpenGauges() {
  gauges_.clear();
  gauges_.reserve(Gauges.size());
  // The rain series position against the same clock and period as the step context.
  rainRun_.ClockStart = Context.ClockStart;
  rainRun_.Clock = Context.Clock;
  rainRun_.BalanceStart = Context.BalanceStart;
  rainRun_.BalanceEnd = Context.BalanceEnd;
  for (TREG* g : Gauges) {
    TGaugeRun& run = gauges_.emplace_back();
    run.Gauge = g;
    run.File = ResolveRainFile(ProjectFolder, g->FileName);
    // The first gauge that cannot be opened or positioned ends the set-up with its error, and
    // gauges_ stays partly filled.
    if (auto r = run.Series.OpenSeries(run.File); !r) return tl::unexpected(r.error());
    // Whether the series covers the period was checked before the run (CheckGauges).
    if (auto r = run.Series.Position(rainRun_); !r) return tl::unexpected(r.error());
    // The nets and catchments whose rain gauge this is.
    if (const TCadShape* gs = g->Shape) {
      // Consumers are the shapes that flow into the gauge and name it as their KÜ. They are mapped
      // to elements, limited to nets and catchments, and each is kept once.
      for (TCadShape* s : gs->Inflows()) {
        if (s->KUE() != gs) continue;
        TElement* e = ElementOf(s);
        if (!e || std::find(run.Consumers.begin(), run.Consumers.end(), e) != run.Consumers.end()) {
          continue;
        }
        if (dynamic_cast<TKEZ*>(e) || dynamic_cast<TAEO*>(e)) run.Consumers.push_back(e);
      }
    }
  }
  return {};
}

void TSimulation::PrepareStep() {
  std::vector<int> intervals;
  intervals.reserve(gauges_.size());
  for (const TGaugeRun& g : gauges_) intervals.push_back(g.Series.Header().Interval);
  const TStepChoice choice = ChooseStep(stepLimitMinutes_, intervals);
  StartTicks = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count();
  // The last gauge's interval is kept, the same one ChooseStep uses for its single sub-step rule.
  lastGaugeInterval_ = intervals.empty() ? 0 : intervals.back();
  Context.SetStep(choice.StepMinutes, choice.StepSeconds);
  Context.SubSteps = choice.SubSteps;
  // The number of whole days in the balance period; a part day is truncated.
  RunDays = static_cast<int>((BalanceEndSeconds - BalanceStartSeconds) / kSecondsPerDay);
  Context.StepCount = 0;
  Context.BalanceActive = false;
  Context.RunoffInStep = false;
  Context.Slot = 1;
  Context.SubStep = 1;
  Context.EventOverflow = false;
  Context.EventOpen = false;
  Context.RunoffInEvent = false;
  Context.RainInStep = false;
  Context.StorageInUse = false;
  Events.clear();
  Context.EventCount = 0;
  rainRun_.StepSeconds = Context.StepSeconds;
  // The clock was set before, so the first step already has its day's climate.
  UpdateDailyClimate();
}

void TSimulation::UpdateDailyClimate() {
  Daily = DailyClimate(DayOfYear(Clock()));
  Context.DailyAirTemperature = Daily.AirTemperature;
  Context.DailyWaterTemperature = Daily.WaterTemperature;
  Context.DailyEvaporation = Daily.Evaporation;
}

void TSimulation::UpdateHourlyClimate() {
  const int64_t secondOfDay =
      Context.ClockSeconds - DayNumber(Context.ClockSeconds) * kSecondsPerDay;
  const int hour = static_cast<int>(secondOfDay / 3600);
  const double mNN = projectNode_ ? projectNode_->mNN : 0.0;
  // The hourly climate is recomputed only when reuse is off, nothing is known yet, or one of its
  // inputs differs bit for bit from the last computation.
  if (!Context.ReuseUnchanged || !hourlyKnown_ || hour != hourlyHour_ || !SameBits(mNN, hourlyMNN_) ||
      !SameBits(Context.StepMinutes, hourlyStepMinutes_) ||
      !SameBits(Daily.AirTemperature, hourlyDay_.AirTemperature) ||
      !SameBits(Daily.WaterTemperature, hourlyDay_.WaterTemperature) ||
      !SameBits(Daily.Evaporation, hourlyDay_.Evaporation)) {
    hourlyKnown_ = true;
    hourlyHour_ = hour;
    hourlyMNN_ = mNN;
    hourlyStepMinutes_ = Context.StepMinutes;
    hourlyDay_ = Daily;
    Hourly = HourlyClimate(Daily, hour, Context.StepMinutes, mNN);
  }
  // ClimateChanged compares the previous step's values with the new ones before they are copied.
  // MarkQuietElements uses it to wake elements that read the climate.
  Context.ClimateChanged = !SameBits(Context.AirTemperature, Hourly.AirTemperature) ||
                           !SameBits(Context.WaterTemperature, Hourly.WaterTemperature) ||
                           !SameBits(Context.StepEvaporation, Hourly.StepEvaporation) ||
                           !SameBits(Context.OxygenSaturation, Hourly.OxygenSaturation) ||
                           !SameBits(Context.AmmoniumPKa, Hourly.AmmoniumPKa);
  Context.AirTemperature = Hourly.AirTemperature;
  Context.WaterTemperature = Hourly.WaterTemperature;
  Context.StepEvaporation = Hourly.StepEvaporation;
  Context.OxygenSaturation = Hourly.OxygenSaturation;
  Context.AmmoniumPKa = Hourly.AmmoniumPKa;
}

int TSimulation::ProgressPercent() const {
  if (Context.ClockSeconds >= BalanceEndSeconds) return 100;
  if (Context.ClockSeconds <= BalanceStartSeconds) return 0;
  // For example, a clock halfway between balance start and end gives 50. The clamp keeps rounding
  // within 0..100.
  const double f = double(Context.ClockSeconds - BalanceStartSeconds) /
                   double(BalanceEndSeconds - BalanceStartSeconds);
  return static_cast<int>(std::clamp<int64_t>(Round(100.0 * f), 0, 100));
}

void TSimulation::ReportShowTexts() {
  for (const TShowText& t : scripts_->ShowTexts()) {
    recorder_->AddReportRow(t.Component, t.Text, Stamp(t.ClockSeconds));
  }
  if (const std::size_t dropped = scripts_->DroppedShowTexts(); dropped > 0) {
    // The texts dropped beyond the cap appear as one summary row with their count.
    recorder_->AddReportRow("SHOW", fmt::format("{} weitere Ausgaben nicht aufgezeichnet", dropped),
                            "");
  }
}

void TSimulation::ReportCancel() {
  recorder_->AddReportRow("", "", "");
  recorder_->AddReportRow("Abbruch!", "Simulation abgebrochen", "");
}

TResult<TRunOutcome> TSimulation::Run(TDateTime start, TDateTime end,
                                      const TProgressCallback& progress) {
  TRunOutcome outcome;
  // The run may have been started from a thread whose vector state slows all of its arithmetic.
  ClearUpperVectorState();
  // A run object serves one run; a second call starts from the same empty state.
  Context = TStepContext{};
  NetVolume = 0;
  StructureVolume = 0;
  Events.clear();
  notices_.clear();
  cancelRequested_ = false;
  balancedSinceYearEnd_ = false;
  yearEnds_ = 0;
  hourlyKnown_ = false;
  // The model's modification count is kept so that the results can be matched to the model state
  // they came from.
  ModelState = model_->ModificationCount;
  Context.ReuseUnchanged = ReuseUnchanged;
  if (!SetPeriod(start, end)) {
    outcome.Status = TRunStatus::InvalidPeriod;
    outcome.Message = kPeriodErrorMessage;
    return outcome;
  }
  BuildRunLists();
  // A failed pre-run check still reports the SHOW texts its test runs produced, then the cancel
  // rows.
  if (!Vorlauf()) {
    ReportShowTexts();
    ReportCancel();
    outcome.Status = TRunStatus::SetupFailed;
    outcome.Message = kSetupFailedMessage;
    outcome.Notices = notices_;
    return outcome;
  }
  // An unreadable rain file ends Run with the error itself, without an outcome.
  if (auto r = OpenGauges(); !r) return tl::unexpected(r.error());
  PrepareStep();

  for (TGaugeRun& g : gauges_) {
    for (TElement* consumer : g.Consumers) {
      if (auto* net = dynamic_cast<TKEZ*>(consumer)) {
        // Each gauge sums the sealed area of the nets it serves.
        g.ServedSealedArea += SumAreas(net->Areas).AEb;
        net->EventStarts.clear();
      }
    }
  }
  for (TElement* e : Elements) {
    hooks_->PrepareElement(*e, *this);
    // A discharge point's reach that needs more than 10 storages is shown once per case.
    if (const auto* est = dynamic_cast<const TEST*>(e)) {
      notices_.insert(notices_.end(), est->RunWarnings.begin(), est->RunWarnings.end());
    }
  }
  // Connection elements start the time loop with empty current records, whatever their preparation
  // left in them.
  for (TElement* e : Elements) {
    if (dynamic_cast<TCON*>(e)) e->State.Current.Clear();
  }
  recorder_->OnRunPrepared(*this);

  recorder_->AddReportRow("Bilanzierungsbeginn", Stamp(BalanceStartSeconds), "");
  recorder_->AddReportRow("Bilanzierungsende", Stamp(BalanceEndSeconds), "");
  recorder_->AddReportRow("erstes Intervall", Stamp(Context.ClockSeconds), "");
  for (std::size_t i = 0; i < Gauges.size() && i < GaugeMissingHours.size(); ++i) {
    if (GaugeMissingHours[i] > 0) {
      recorder_->AddReportRow("Stunden ohne Regendaten", RainHoursText(GaugeMissingHours[i]),
                              Gauges[i]->Name());
    }
  }
  Context.OverflowThreshold = FlowThreshold(Context.StepMinutes);
  // The gap of six dry hours that closes an event is counted from the clock start until the first
  // rain.
  LastRainSeconds = Context.ClockSeconds;
  Context.LastRainTime = Context.Clock;

  auto loop = TimeLoop(progress);
  ReportShowTexts();
  if (!loop) {
    // Only a script failure gets the error and hint rows here. Other loop errors return without
    // rows.
    if (scripts_->Failed()) {
      // Like the pre-run check: the row names the component, a note gives the reason.
      const TFehler& f = scripts_->Failure();
      recorder_->AddErrorRow(kSeverityFehler, f.component,
                             ScriptFailureRowText(scripts_->FailureFault()));
      recorder_->AddErrorRow(kSeverityHinweis, scripts_->FailureReason(), f.component);
      ReportCancel();
    }
    return tl::unexpected(loop.error());
  }
  // Notices are handed back for both a cancelled and a finished run; only a finished run reaches
  // EndProcessing.
  outcome.Notices = notices_;
  if (*loop == TLoopEnd::Cancelled) {
    ReportCancel();
    outcome.Status = TRunStatus::Cancelled;
    return outcome;
  }
  EndProcessing();
  outcome.Status = TRunStatus::Finished;
  outcome.Message = kRunFinishedMessage;
  return outcome;
}

TResult<TSimulation::TLoopEnd> TSimulation::TimeLoop(const TProgressCallback& progress) {
  afterStepElements_.clear();
  for (TElement* e : Elements) {
    if (e->HasAfterStep()) afterStepElements_.push_back(e);
  }
  PlanQuietSteps();
  auto end = StepLoop(progress);
  // Runs after an error or a cancel too, so no element stays marked quiet beyond the loop.
  EndQuietSteps();
  return end;
}

void TSimulation::PlanQuietSteps() {
  QuietElementSteps = 0;
  quietPlan_.clear();
  quietInputs_.clear();
  clearAfterStep_.clear();
  // Quiet steps need reuse of unchanged values, the main run, the default hooks and no scripts.
  // Any of these missing turns the whole plan off.
  Context.SkipQuiet = SkipQuietSteps && Context.ReuseUnchanged && Context.MainRun &&
                      hooks_ == &defaultHooks_ && !Context.Scripts;
  for (TElement* e : Elements) {
    e->Quiet = false;
    e->AtRest = false;
  }
  if (!Context.SkipQuiet) return;
  // The nets served by a gauge: their step record comes from RainStep.
  std::unordered_set<const TElement*> served;
  for (const TGaugeRun& g : gauges_) served.insert(g.Consumers.begin(), g.Consumers.end());
  // Every element that may write into an element's current record in a step: the ones that
  // hand it water along any of their links (a superset does no harm).
  std::unordered_map<const TElement*, std::vector<std::size_t>> inputs;
  for (std::size_t i = 0; i < Elements.size(); ++i) {
    const TElement* e = Elements[i];
    const TElement* targets[] = {e->NextInRun(), e->KUEInRun(), e->GEWInRun()};
    for (std::size_t t = 0; t < std::size(targets); ++t) {
      // A target reached by several links of the same element is listed once for it.
      if (!targets[t] || std::find(targets, targets + t, targets[t]) != targets + t) continue;
      inputs[targets[t]].push_back(i);
    }
  }
  for (std::size_t i = 0; i < Elements.size(); ++i) {
    TElement* e = Elements[i];
    auto* net = dynamic_cast<TKEZ*>(e);
    // A net may step quietly only when a gauge serves it, because its step record comes from
    // RainStep.
    bool may = e->MayStepQuietly() && (!net || served.contains(e));
    const std::vector<std::size_t>& from = inputs[e];
    // An input stepping after the element would reach it only in the next step.
    for (std::size_t k : from) may = may && k < i;
    if (!may) {
      // Elements outside the plan have their records cleared by the post-pass every step.
      clearAfterStep_.push_back(e);
      continue;
    }
    TQuietEntry entry;
    entry.Element = e;
    entry.Net = net;
    // Each plan entry's inputs are the range [First, Last) of the shared quietInputs_ vector, so
    // no per-element vector is kept.
    entry.First = static_cast<uint32_t>(quietInputs_.size());
    for (std::size_t k : from) quietInputs_.push_back(Elements[k]);
    entry.Last = static_cast<uint32_t>(quietInputs_.size());
    entry.ReadsClimate = e->StepReadsClimate();
    quietPlan_.push_back(entry);
  }
}

void TSimulation::MarkQuietElements() {
  int64_t quiet = 0;
  for (const TQuietEntry& q : quietPlan_) {
    TElement* e = q.Element;
    // An element is quiet only when it is at rest, its climate input is unchanged or unread, and
    // every input is quiet in this step. Inputs outside the plan keep Quiet false, so they never
    // let an element go quiet.
    bool isQuiet = e->AtRest && !(q.ReadsClimate && Context.ClimateChanged);
    for (uint32_t k = q.First; isQuiet && k < q.Last; ++k) isQuiet = quietInputs_[k]->Quiet;
    e->Quiet = isQuiet;
    if (isQuiet) {
      ++quiet;
    } else if (q.Net) {
      // A net that is not quiet reloads its step record from the rain served this step.
      q.Net->LoadStepRecord();
    } else if (e->State.Current.Q > 0) {
      // The clearing the post-pass left to this step.
      e->State.Current.Clear();
    }
  }
  QuietElementSteps += quiet;
}

void TSimulation::EndQuietSteps() {
  if (!Context.SkipQuiet) return;
  for (const TQuietEntry& q : quietPlan_) {
    TElement* e = q.Element;
    if (e->State.Current.Q > 0) e->State.Current.Clear();
    e->Quiet = false;
  }
  Context.SkipQuiet = false;
}

// Each pass of the outer loop runs 12 five-minute slots of SubSteps sub-steps each.
TResult<TSimulation::TLoopEnd> TSimulation::StepLoop(const TProgressCallback& progress) {
  bool first = true;
  int64_t previous = Context.ClockSeconds;
  // The run steps through [start, end) and never past it.
  while (Context.ClockSeconds < BalanceEndSeconds) {
    for (Context.Slot = 1; Context.Slot <= 12; ++Context.Slot) {
      // A day change is noticed only at the start of a slot. That is where the daily climate, the
      // progress callback and a cancel request are handled.
      if (first || DayNumber(previous) < DayNumber(Context.ClockSeconds)) {
        first = false;
        UpdateDailyClimate();
        const bool goOn = !progress || progress(Clock(), ProgressPercent());
        ClearUpperVectorState();  // the progress display may run foreign code on this thread
        if (!goOn || cancelRequested_) return TLoopEnd::Cancelled;
      }
      for (Context.SubStep = 1; Context.SubStep <= Context.SubSteps; ++Context.SubStep) {
        ++Context.StepCount;
        Context.RunoffInStep = false;
        Context.RainInStep = false;
        Context.StorageInUse = false;
        // Steps before the balance start run only to fill the stores and add nothing to the sums.
        Context.BalanceActive = InBalancePeriod() && Context.ClockSeconds >= BalanceStartSeconds;
        balancedSinceYearEnd_ = balancedSinceYearEnd_ || Context.BalanceActive;
        if (auto r = ServeGauges(); !r) return tl::unexpected(r.error());
        if (Context.SkipQuiet) MarkQuietElements();
        StepElements();
        // A failed script stops the run before the post-pass, so that step's records stay as they
        // were.
        if (Context.Scripts && scripts_->Failed()) return tl::unexpected(scripts_->Failure());
        PostPass();
        previous = Context.ClockSeconds;
        AdvanceClock();
        if (Context.ClockSeconds >= BalanceEndSeconds) break;
      }
      // The day before the balance period is run only to fill the stores; its year (when
      // the period starts on 1 January) has no balance and gets no year rows.
      if (DayNumber(previous) != DayNumber(Context.ClockSeconds) &&
          previous >= BalanceStartSeconds &&
          DayOfYear(Clock()) < DayOfYear(SecondsToDateTime(previous))) {
        CloseYear();
      }
      if (Context.ClockSeconds >= BalanceEndSeconds) break;
    }
  }
  // An event still open at the end closes there, with its last step of runoff as its end.
  if (Context.EventOpen) {
    Context.EventOpen = false;
    // The event is recorded only when it had runoff.
    if (Context.RunoffInEvent) CloseEvent();
  }
  return TLoopEnd::Finished;
}

TResult<void> TSimulation::ServeGauges() {
  // Without gauges the hourly climate is not updated either.
  if (gauges_.empty()) return {};
  UpdateHourlyClimate();
  rainRun_.Clock = Clock();
  rainRun_.StepEvaporation = Context.StepEvaporation;
  for (TGaugeRun& g : gauges_) {
    auto served = g.Series.ServeRain(rainRun_);
    if (!served) return tl::unexpected(served.error());
    TFrachten& current = g.Gauge->State.Current;
    current.Clear();
    // The rain flag, not the sign, decides: a dry step without evaporation serves −0.
    if (served->Rain) {
      Context.RainInStep = true;
      LastRainSeconds = Context.ClockSeconds;
      Context.LastRainTime = Context.Clock;
      current.Q = served->Value;
      if (Context.BalanceActive) {
        g.Gauge->State.BalanceSum.Q += served->Value;
        g.Gauge->State.BalanceSum.Duration += Context.StepHours;
      }
    } else {
      // A dry step keeps the negated value in BSB of the current record, while the balance sum
      // adds it unnegated.
      current.BSB = -served->Value;
      if (Context.BalanceActive) g.Gauge->State.BalanceSum.BSB += served->Value;
    }
    // Every consumer receives the value, wet or dry.
    for (TElement* consumer : g.Consumers) hooks_->RainStep(*consumer, served->Value, *this);
  }
  return {};
}

void TSimulation::StepElements() {
  const std::size_t n = Elements.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The records of the element two places ahead are requested while this one steps.
    if (i + kPrefetchDistance < n) PrefetchStepRecords(Elements[i + kPrefetchDistance]);
    TElement* e = Elements[i];
    if (e->Quiet) {
      e->QuietStep(Context);
    } else {
      e->Step(Context);
    }
    // Events are judged right after the project node steps, once all elements before it have set
    // the step's flags.
    if (e == projectNode_) {
      DetectEvent();
      recorder_->CloseRiverEvents(*this);
    }
  }
}

void TSimulation::DetectEvent() {
  if (Context.RunoffInStep) {
    Context.RunoffInEvent = true;
    LastRunoffSeconds = Context.ClockSeconds;
    Context.LastRunoffTime = Context.Clock;
  }
  if (Context.RainInStep) {
    if (!Context.EventOpen) {
      EventStartSeconds = Context.ClockSeconds;
      Context.EventStart = Context.Clock;
      Context.EventOpen = true;
    }
  } else if (Context.EventOpen && !Context.RunoffInStep &&
             Context.ClockSeconds - LastRainSeconds > kSixHours) {
    Context.EventOpen = false;
    if (Context.RunoffInEvent) CloseEvent();
  }
}

void TSimulation::CloseEvent() {
  TEreignis event;
  event.Start = SecondsToDateTime(EventStartSeconds);
  event.End = SecondsToDateTime(LastRunoffSeconds);
  event.Overflowed = Context.EventOverflow;
  // For example, 5400 s between the event start and the last runoff give 1.5 hours.
  event.Duration = double(LastRunoffSeconds - EventStartSeconds) / 3600.0;
  Context.EventOverflow = false;
  Context.RunoffInEvent = false;
  Events.push_back(event);
  Context.EventCount = static_cast<int>(Events.size());
  recorder_->OnEventClosed(*this, Events.back());
}

void TSimulation::PostPass() {
  // The fast path applies only with the default hooks and no scripts; the general path below
  // serves all other runs.
  if (hooks_ == &defaultHooks_ && !Context.Scripts) {
    // An element's post-pass reads and clears only its own records, so the elements with a
    // post-pass of their own may all go before the clearing.
    const bool eventBegan = EventBeganThisStep();
    if (eventBegan) {
      for (TElement* e : afterStepElements_) e->AfterStep(Context, true);
    } else {
      // A quiet element's records are those of the step before, and so is what its post-pass
      // would keep of them.
      for (TElement* e : afterStepElements_) {
        if (!e->Quiet) e->AfterStep(Context, false);
      }
    }
    // With quiet steps only the unplanned elements are cleared here. The planned ones are cleared
    // by MarkQuietElements in the next step, when they turn out not to be quiet.
    for (TElement* e : Context.SkipQuiet ? clearAfterStep_ : Elements) {
      if (e->State.Current.Q > 0) e->State.Current.Clear();
    }
    return;
  }
  for (TElement* e : Elements) hooks_->AfterStep(*e, *this);
  // The inflows must be recorded before the clearing below removes them.
  if (Context.Scripts) scripts_->RecordPreviousInflows();
  for (TElement* e : Elements) {
    if (e->State.Current.Q > 0) e->State.Current.Clear();
  }
}

void TSimulation::CloseYear() {
  recorder_->OnYearEnd(*this);
  balancedSinceYearEnd_ = false;
  ++yearEnds_;
}

void TSimulation::EndProcessing() {
  for (TGaugeRun& g : gauges_) {
    // RainEnd becomes the latest line time among the series that have one.
    if (g.Series.LineTimeSet()) Context.RainEnd = std::max(Context.RainEnd, g.Series.LineTime());
    g.Series.Close();
  }
  for (TElement* e : Elements) hooks_->AddRemainingVolume(*e, *this);
  // A year is closed at the end when balanced steps followed the last year close, or when no year
  // was closed at all.
  if (balancedSinceYearEnd_ || yearEnds_ == 0) CloseYear();
  recorder_->OnRunEnd(*this);
  recorder_->AddReportRow("", "", "");
  recorder_->AssessReceivingWaters(*this);
  Context.BalanceActive = false;
}

}  // namespace lomira
