// Re-runs of a part of the long-term period for the event view and the calibration aid.
#include "simulation/event_run.h"

#include <algorithm>

#include "model/k7model.h"
#include "model/rain_gauge.h"

namespace lomira {

// Each row is stored as owned strings because the views passed in need not outlive the call. Rows
// keep the order in which the run reported them, and FailureMessages lists them in that same
// order.
void TErrorRowRecorder::AddErrorRow(std::string_view severity, std::string_view subject,
                                    std::string_view text) {
  ErrorRows.push_back({std::string(severity), std::string(subject), std::string(text)});
}

std::vector<std::string> TErrorRowRecorder::FailureMessages() const {
  std::vector<std::string> messages;
  for (const TRow& row : ErrorRows) {
    // Only rows whose severity is kSeverityFehler or the plain word "Fehler" become messages.
    // Every other severity, such as the warnings, is dropped.
    if (row.Severity != kSeverityFehler && row.Severity != "Fehler") continue;
    messages.push_back(row.Subject + ": " + row.Text);
  }
  return messages;
}

// The step is watched when the run's clock, in seconds, lies within the inclusive bounds. Within
// that window, each chosen component is sampled when it is the element that just stepped. A chosen
// component that is not in run.Elements, such as a gauge, is sampled when the first element steps,
// so it is sampled once per step.
void TProbeHooks::AfterStep(TElement& element, TSimulation& run) {
  const int64_t t = run.ClockSeconds();
  if (t >= from_ && t <= to_) {
    for (const TElement* chosen : chosen_) {
      if (&element == chosen) {
        probe_->Sample(element, run);
      } else if (!run.Elements.empty() && &element == run.Elements.front() && chosen != nullptr &&
                 std::find(run.Elements.begin(), run.Elements.end(), chosen) == run.Elements.end()) {
        // A rain gauge steps before the elements and has no post-pass of its own.
        probe_->Sample(*chosen, run);
      }
    }
  }
  // The default hooks run after every step, inside the window or not, so the probe only adds
  // sampling to what the run does anyway.
  TRunHooks::AfterStep(element, run);
}

// The computation order is searched elements first, then gauges, with an exact name comparison.
// The first match wins, so an element hides a gauge of the same name. When nothing matches, the
// result is nullptr, which both ReplayPeriod overloads turn into a German message.
TElement* FindRunComponent(TK7Model& model, std::string_view name) {
  const TRunOrder order = model.ComputationOrder();
  for (TElement* e : order.Elements) {
    if (e->Name() == name) return e;
  }
  for (TREG* g : order.Gauges) {
    if (g->Name() == name) return g;
  }
  return nullptr;
}

namespace {

// The window bounds are converted to seconds for TProbeHooks, and the run keeps only error rows.
// The step callback returns false once the clock has passed To, which ends the run early. That
// early stop is reported as Cancelled and is mapped to Finished below.
TResult<TReplayOutcome> Replay(TK7Model& model, const std::filesystem::path& projectFolder,
                               const TReplayRequest& request, std::vector<const TElement*> chosen,
                               TStepProbe& probe) {
  const int64_t from = DateTimeToSeconds(request.From);
  const int64_t to = DateTimeToSeconds(request.To);
  TErrorRowRecorder recorder;
  TProbeHooks hooks(std::move(chosen), probe, from, to);
  TSimulation run(model, recorder, &hooks);
  run.ProjectFolder = projectFolder;
  // The last watched step must lie inside the run: the run ends one step after it at least.
  const TDateTime end = std::max(request.RunEnd, request.To + 1.0 / (24 * 60));
  auto result = run.Run(request.RunStart, end, [&](TDateTime, int) {
    return run.ClockSeconds() <= to;
  });
  if (!result) return tl::unexpected(result.error());
  TReplayOutcome outcome;
  outcome.Status = result->Status;
  if (result->Status == TRunStatus::Cancelled) outcome.Status = TRunStatus::Finished;
  if (result->Status == TRunStatus::InvalidPeriod) outcome.Messages.push_back(result->Message);
  // The failed pre-run checks come first, one message per error row, and the run's own message
  // comes last. InvalidPeriod gives only the run's message.
  if (result->Status == TRunStatus::SetupFailed) {
    outcome.Messages = recorder.FailureMessages();
    outcome.Messages.push_back(result->Message);
  }
  return outcome;
}

tl::unexpected<TFehler> UnknownComponent(const std::string& name) {
  return Fehler("Die Komponente \"" + name + "\" ist nicht im Berechnungsablauf des Systems enthalten.");
}

}  // namespace

TResult<TReplayOutcome> ReplayPeriod(TK7Model& model, const std::filesystem::path& projectFolder,
                                     const TReplayRequest& request, TStepProbe& probe) {
  TElement* chosen = FindRunComponent(model, request.Component);
  if (chosen == nullptr) return UnknownComponent(request.Component);
  return Replay(model, projectFolder, request, {chosen}, probe);
}

TResult<TReplayOutcome> ReplayPeriod(TK7Model& model, const std::filesystem::path& projectFolder,
                                     const TReplayRequest& request,
                                     const std::vector<std::string>& components, TStepProbe& probe) {
  std::vector<const TElement*> chosen;
  for (const std::string& name : components) {
    TElement* e = FindRunComponent(model, name);
    // The first unknown name fails the whole call before any run starts. No partial replay is
    // made.
    if (e == nullptr) return UnknownComponent(name);
    chosen.push_back(e);
  }
  return Replay(model, projectFolder, request, std::move(chosen), probe);
}

TReplayRequest EventReplay(TDateTime runStart, TDateTime runEnd, const TEreignis& event,
                           int followUpDays, std::string component) {
  TReplayRequest r;
  r.RunStart = runStart;
  r.RunEnd = runEnd;
  r.From = event.Start;
  // TDateTime counts in days, so the follow-up days are added directly. For example, an event
  // ending at 5.5 with 2 follow-up days gives To = 7.5.
  r.To = event.End + followUpDays;
  r.Component = std::move(component);
  return r;
}

TResult<std::vector<TEreignis>> RunForEvents(TK7Model& model,
                                             const std::filesystem::path& projectFolder,
                                             TDateTime runStart, TDateTime runEnd,
                                             TReplayOutcome& outcome) {
  TErrorRowRecorder recorder;
  TSimulation run(model, recorder);
  run.ProjectFolder = projectFolder;
  // No step callback is passed, so the run covers the whole period. The events are returned
  // whatever the status, so the caller must read outcome.Status to tell a finished run from one
  // that did not start.
  auto result = run.Run(runStart, runEnd, {});
  if (!result) return tl::unexpected(result.error());
  // The outcome is reset so that messages from an earlier use of the same object do not remain.
  outcome = {};
  outcome.Status = result->Status;
  if (result->Status == TRunStatus::InvalidPeriod) outcome.Messages.push_back(result->Message);
  if (result->Status == TRunStatus::SetupFailed) {
    outcome.Messages = recorder.FailureMessages();
    outcome.Messages.push_back(result->Message);
  }
  return run.Events;
}

}  // namespace lomira
