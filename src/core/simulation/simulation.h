// The long-term simulation run TSimulation: set-up and pre-run checks, the time loop over the
// rain series with event detection, daily progress with cancellation, and the end processing.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/datetime.h"
#include "base/error.h"
#include "model/element.h"
#include "model/loads.h"
#include "simulation/climate.h"
#include "simulation/rain_series.h"

namespace lomira {

class TK7Model;
class TKEZ;
class TNET;
class TREG;
class TScriptRunner;
class TSimulation;

// Severities of the error table.
inline constexpr const char* kSeverityFehler = "Fehler!";
inline constexpr const char* kSeverityWarnung = "Warnung!";
inline constexpr const char* kSeverityHinweis = "Hinweis";

// Messages the caller shows in a message box.
inline constexpr const char* kPeriodErrorMessage = "Simulations-Ende <= Simulationsanfang!";
inline constexpr const char* kSetupFailedMessage =
    "Der Systemaufbau ist fehlerhaft\nDer Simulationslauf wird abgebrochen";
inline constexpr const char* kRunFinishedMessage = "Simulation abgeschlossen";

// What the run hands to the result store. Every call comes from the run's own thread, in the
// order of the run; none is made from the per-step path except CloseRiverEvents.
class TRunRecorder {
 public:
  virtual ~TRunRecorder() = default;
  // A row of the error table: severity ("Fehler!", "Warnung!", "Hinweis", ...), subject, text.
  virtual void AddErrorRow(std::string_view severity, std::string_view subject,
                           std::string_view text) = 0;
  // A row of the run report (S1, S2, S3).
  virtual void AddReportRow(std::string_view s1, std::string_view s2, std::string_view s3) = 0;
  // The run is set up (lists, step, gauges open): filter lists, gauge table rows and the
  // input-data tables are written here.
  virtual void OnRunPrepared(const TSimulation& /*run*/) {}
  // After the project node's step and the event detection, every step: the discharge
  // points' river events that are due are written. Must not allocate in the common case.
  virtual void CloseRiverEvents(const TSimulation& /*run*/) {}
  // An event with runoff has closed and was appended to run.Events (RecordEvent).
  virtual void OnEventClosed(const TSimulation& run, const TEreignis& event) = 0;
  // The clock has passed into a new year, or the run ends (the last, partial year).
  virtual void OnYearEnd(const TSimulation& run) = 0;
  // After the last year end: whole-run totals, yearly means and the balance report.
  virtual void OnRunEnd(const TSimulation& run) = 0;
  // After OnRunEnd and a blank report row: the receiving-water assessment of every
  // discharge point.
  virtual void AssessReceivingWaters(const TSimulation& /*run*/) {}
};

// A recorder that keeps the rows and counts the calls, for tests. Runs whose results are kept
// record into the result store through TResultRecorder (simulation/run_results.h).
class TCollectingRecorder : public TRunRecorder {
 public:
  struct TRow {
    std::string S1, S2, S3;
  };
  std::vector<TRow> ErrorRows;
  std::vector<TRow> ReportRows;
  std::vector<TEreignis> ClosedEvents;
  int YearEnds = 0;
  int RunEnds = 0;
  int Assessments = 0;

  void AddErrorRow(std::string_view severity, std::string_view subject,
                   std::string_view text) override;
  void AddReportRow(std::string_view s1, std::string_view s2, std::string_view s3) override;
  void OnEventClosed(const TSimulation& run, const TEreignis& event) override;
  void OnYearEnd(const TSimulation& run) override;
  void OnRunEnd(const TSimulation& run) override;
  void AssessReceivingWaters(const TSimulation& run) override;
};

// The largest step, in minutes, at which a combined or storm net's routing stays accurate:
// the storage constant K of its cascade, as the run prepares it (the input K, or
// (TF + 5 − NGM)·0.5/(n − 1) for n ≥ 2 storages, at least 1 minute). Each linear storage is
// routed exactly for an inflow held constant over the step; a step no longer than K keeps
// that inflow finer than the storage's response time, so peak and timing of the routed
// hydrograph do not depend noticeably on the step.
double NetAdmissibleStepMinutes(const TKEZ& net);

// The outcome of the pre-run check of one component's script.
struct TScriptCheckResult {
  // The text of the "Fehler!" row: "Script fehlerhaft!" (compile errors) or "Script:
  // Funktionsname / Argument" (the test run or a function evaluated at compile time failed);
  // empty when the script is fit to run.
  std::string Text;
  // What the user needs to mend it: the compiler's error lines ("Fehler in Zeile ...") or the
  // reason of the failure. The run lists them as "Hinweis" rows after the "Fehler!" row.
  std::vector<std::string> Details;
};

// The element-specific parts of a run. The default implementation hands each call to the
// element's own virtual operation; tests override the hooks to watch or replace them. All calls except the per-step ones
// (RainStep, AfterStep) come from the set-up or the end processing.
class TRunHooks {
 public:
  virtual ~TRunHooks() = default;
  // Largest admissible step of an element, minutes; infinity when it sets no limit. Default:
  // NetAdmissibleStepMinutes for combined and storm nets.
  virtual double AdmissibleStepMinutes(const TElement& element) const;
  // The pre-run check of an active script: compile with the model's interpreter, evaluate
  // once, keep the code in the element's Code. Default: run.Scripts().CheckScript(element).
  virtual TScriptCheckResult CheckScript(TElement& element, TSimulation& run);
  // Run set-up of one element (connector delay line, net PrepareRun and StartRun, discharge
  // point PrepareRun and StartRun, catchment PrepareCatchment), after the step is chosen.
  virtual void PrepareElement(TElement& element, TSimulation& run);
  // A gauge hands the value of the step to a net or natural catchment linked to it: x ≥ 0
  // is the rain depth in mm, x < 0 minus the evaporation of a dry step.
  virtual void RainStep(TElement& consumer, double x, TSimulation& run);
  // Post-pass of a step for one element, before its current record is cleared (previous
  // discharge, per-event start lists when run.EventBeganThisStep()).
  virtual void AfterStep(TElement& element, TSimulation& run);
  // End processing: storage left in the element, added to run.NetVolume or
  // run.StructureVolume.
  virtual void AddRemainingVolume(const TElement& element, TSimulation& run);
};

// Called once per simulated day with the clock and the progress in percent (0..100);
// returning false cancels the run.
using TProgressCallback = std::function<bool(TDateTime clock, int percent)>;

// The time step chosen for a run.
struct TStepChoice {
  double StepMinutes = 5;  // min
  int StepSeconds = 300;   // s
  int SubSteps = 1;        // sub-steps per 5-minute slot (1 with a last gauge of 1 minute)
};

// The step rule: the largest of 5, 2.5, 1.25, 1, 0.5 and 0.25 minutes not above limitMinutes
// (0.25 when none is), then no longer than any gauge interval (minutes, in gauge order).
TStepChoice ChooseStep(double limitMinutes, std::span<const int> gaugeIntervals);

// A rain gauge of the run with its open series and the elements it serves.
struct TGaugeRun {
  TREG* Gauge = nullptr;
  std::filesystem::path File;        // the resolved rain file
  TRainSeries Series;                // open from OpenGauges to the end processing
  std::vector<TElement*> Consumers;  // nets and natural catchments whose KUE is the gauge
  double ServedSealedArea = 0;       // Σ sealed area of the nets it serves, ha
};

enum class TRunStatus {
  Finished,       // end processing done
  Cancelled,      // stopped at a daily progress point; end processing skipped
  InvalidPeriod,  // end not after start; nothing ran
  SetupFailed,    // a "Fehler!" row of the pre-run check
};

struct TRunOutcome {
  TRunStatus Status = TRunStatus::Finished;
  // The message box text: kRunFinishedMessage, kPeriodErrorMessage, kSetupFailedMessage, or
  // empty for a cancelled run.
  std::string Message;
  // Further message boxes of the set-up, in order: a gauge's warnings ("name\ntext"), the
  // slope error of a discharge point.
  std::vector<std::string> Notices;
};

// Whether the period [start, end) is shorter than one calendar year: the end lies before the
// same day and time a year after the start (a start on 29 February counts to 28 February).
bool ShorterThanOneYear(TDateTime start, TDateTime end);

// One run of the model. The caller owns it (the program keeps the current one); the model,
// the recorder and the hooks must outlive it. Times are kept in whole seconds inside; the
// date-time accessors convert at the edge.
class TSimulation {
 public:
  TSimulation(TK7Model& model, TRunRecorder& recorder, TRunHooks* hooks = nullptr);
  ~TSimulation();
  TSimulation(const TSimulation&) = delete;
  TSimulation& operator=(const TSimulation&) = delete;

  // The whole run from start to end (date-times, read to whole seconds): SetPeriod,
  // BuildRunLists, Vorlauf, OpenGauges, PrepareStep, element set-up, the time loop and the
  // end processing. Fails only when a rain file cannot be read (header, over-long line).
  TResult<TRunOutcome> Run(TDateTime start, TDateTime end, const TProgressCallback& progress);

  // Asks the run to stop at its next daily progress point (as a false from the callback).
  void RequestCancel() { cancelRequested_ = true; }

  // The control scripts of the run: the host the model's interpreter sees while the run
  // lives, the SHOW texts and a script failure. Set up by BuildRunLists.
  TScriptRunner& Scripts() { return *scripts_; }
  const TScriptRunner& Scripts() const { return *scripts_; }

  // --- set-up steps, public for the caller that drives them one by one
  // Sets the balance period and the clock (midnight of the day before start). End not after
  // start: an error row ("Fehler", "Simulations-Ende <= ", "Simulationsanfang!"), false.
  bool SetPeriod(TDateTime start, TDateTime end);
  // The computation order from the project node; resets every element's run state; the step
  // limit of the nets; the net area totals.
  void BuildRunLists();
  // The pre-run checks; rows into the error table; false when a "Fehler!" row was written.
  // Active scripts are compiled and test-run here; when any is fit to run, Context.Scripts
  // is set so that the structures run them in their steps.
  bool Vorlauf();
  // Opens and positions every gauge's series.
  TResult<void> OpenGauges();
  // The step, the counters and the first day's climate.
  void PrepareStep();

  // --- clock
  // The clock lies in the balance period [BalanceStart, BalanceEnd) (whole seconds; the
  // 1e-8-day tolerance of date-times is below one second). The step that starts at the end
  // belongs to the next period.
  bool InBalancePeriod() const {
    return Context.ClockSeconds >= BalanceStartSeconds && Context.ClockSeconds < BalanceEndSeconds;
  }
  // Clock += StepSeconds, exactly; the date-time of the clock follows.
  void AdvanceClock() { SetClock(Context.ClockSeconds + Context.StepSeconds); }
  void SetClock(int64_t seconds) {
    Context.ClockSeconds = seconds;
    Context.Clock = SecondsToDateTime(seconds);
  }
  // The day's climate values for the clock's day of the year.
  void UpdateDailyClimate();
  // The hour's climate values for the clock.
  void UpdateHourlyClimate();
  // Progress in percent at the clock: 0 before the balance period, 100 at and after its
  // end, linear in between (exact period length, so runs shorter than a day work).
  int ProgressPercent() const;

  TDateTime Clock() const { return Context.Clock; }
  int64_t ClockSeconds() const { return Context.ClockSeconds; }
  bool EventBeganThisStep() const {
    return Context.EventOpen && EventStartSeconds == Context.ClockSeconds;
  }

  TK7Model& Model() const { return *model_; }
  const std::vector<TGaugeRun>& GaugeRuns() const { return gauges_; }
  // Folder in which relative rain file names are looked up (the project's folder).
  std::filesystem::path ProjectFolder;
  // Steps reuse what provably did not change since the step before (TStepContext::
  // ReuseUnchanged); false works every step out afresh, with the same results.
  bool ReuseUnchanged = true;
  // Elements whose inflow and state are those of the step before skip the work of the step
  // and keep its outputs (TElement::Quiet); they still add them to the sums each step. Works
  // with ReuseUnchanged in the run's own loop (default hooks, no scripts); false works every
  // element's step out, with the same results.
  bool SkipQuietSteps = true;
  // Element steps that were quiet in the last run (a measure of the shortcut, not a result).
  int64_t QuietElementSteps = 0;

  // The step values, the clock, the climate and the step's flags, as the elements see them
  // in their Step; the date-times in it mirror the exact second counts below.
  TStepContext Context;

  int RunDays = 0;         // whole days of the balance period
  int64_t StartTicks = 0;  // steady-clock milliseconds when the step was prepared
  int ModelState = -1;     // the model's modification counter at the start

  // Times of the run in whole seconds since 30.12.1899 (Context holds them as date-times).
  int64_t ClockStartSeconds = 0;
  int64_t BalanceStartSeconds = 0;
  int64_t BalanceEndSeconds = 0;
  int64_t LastRainSeconds = 0;    // start of the last step with rain
  int64_t LastRunoffSeconds = 0;  // start of the last step with runoff in the open event
  int64_t EventStartSeconds = 0;

  TDailyClimate Daily;    // the current day's values
  THourlyClimate Hourly;  // the current step's values

  double NetArea = 0;          // ha
  double NetSealedArea = 0;    // ha
  double NetVolume = 0;        // mm·ha (times 10: m³), water still routed in the nets
  double StructureVolume = 0;  // m³

  std::vector<TElement*> Elements;  // computation order; the project node last
  std::vector<TREG*> Gauges;
  // Hours of the balance period without rain data, per gauge (Gauges' order), from Vorlauf.
  std::vector<double> GaugeMissingHours;
  std::vector<TEreignis> Events;  // recorded rain events
  // The system-level balances per group are kept by the result store (TDataModule2::SystemSums).

 private:
  enum class TLoopEnd { Finished, Cancelled };

  // The rain-gauge check of every gauge and whether its data cover the balance period;
  // rows into the error table, notices; ok := false on a "Fehler!" row.
  void CheckGauges(bool& ok);
  TResult<TLoopEnd> TimeLoop(const TProgressCallback& progress);
  TResult<TLoopEnd> StepLoop(const TProgressCallback& progress);
  // Quiet steps: the plan of the elements that may be quiet (PlanQuietSteps, when the loop
  // starts), the flags of a step (MarkQuietElements, after the gauges have served) and the
  // current records a quiet element kept, cleared when the loop ends (EndQuietSteps).
  void PlanQuietSteps();
  void MarkQuietElements();
  void EndQuietSteps();
  TResult<void> ServeGauges();
  void StepElements();
  void DetectEvent();
  void PostPass();
  void CloseEvent();
  void EndProcessing();
  // Year-end processing of the results for the year just closed.
  void CloseYear();
  void ReportCancel();
  // SHOW texts of the scripts as report rows (component, text, time), and one row for those
  // beyond the cap.
  void ReportShowTexts();
  std::string Stamp(int64_t seconds) const;

  TK7Model* model_;
  TRunRecorder* recorder_;
  TRunHooks defaultHooks_;
  TRunHooks* hooks_;
  TNET* projectNode_ = nullptr;
  std::vector<TGaugeRun> gauges_;
  // The elements of Elements whose AfterStep does anything (HasAfterStep), in run order; set
  // when the time loop starts.
  std::vector<TElement*> afterStepElements_;
  // An element that may be quiet, with the elements that hand it water
  // (quietInputs_[First, Last)); Net is the element as a net served by a gauge.
  struct TQuietEntry {
    TElement* Element = nullptr;
    TKEZ* Net = nullptr;
    uint32_t First = 0;
    uint32_t Last = 0;
    bool ReadsClimate = false;
  };
  std::vector<TQuietEntry> quietPlan_;  // run order
  std::vector<const TElement*> quietInputs_;
  // The elements whose current record the post-pass clears: with quiet steps the others
  // keep theirs until the next step knows whether they are quiet.
  std::vector<TElement*> clearAfterStep_;
  TRainRun rainRun_;
  double stepLimitMinutes_ = 5;  // smallest admissible step of the nets, min
  int lastGaugeInterval_ = 0;    // interval of the last gauge in Gauges, min
  bool cancelRequested_ = false;
  // Whether a balanced step ran since the last year end, and how many year ends there were:
  // a run that ends exactly at New Year has closed its last year already.
  bool balancedSinceYearEnd_ = false;
  int yearEnds_ = 0;
  // The inputs of the last HourlyClimate, which change once an hour: the same inputs give
  // the same values, so Hourly is kept until they change.
  bool hourlyKnown_ = false;
  TDailyClimate hourlyDay_;
  int hourlyHour_ = 0;
  double hourlyStepMinutes_ = 0;
  double hourlyMNN_ = 0;
  std::vector<std::string> notices_;
  std::unique_ptr<TScriptRunner> scripts_;
};

}  // namespace lomira
