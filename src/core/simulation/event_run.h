// Re-running a part of a long-term run to look at one component step by step: the event view
// (one event with its follow-up days) and the calibration aid (a measured period). Both drive
// TSimulation::Run itself, so every value they see is the value the long-term run computes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "base/error.h"
#include "model/loads.h"
#include "simulation/simulation.h"
#include "simulation/step_probe.h"

namespace lomira {

class TElement;
class TK7Model;

// A run that records nothing but its error rows (the pre-run check findings).
class TErrorRowRecorder : public TRunRecorder {
 public:
  struct TRow {
    std::string Severity, Subject, Text;
  };
  std::vector<TRow> ErrorRows;

  void AddErrorRow(std::string_view severity, std::string_view subject,
                   std::string_view text) override;
  void AddReportRow(std::string_view, std::string_view, std::string_view) override {}
  void OnEventClosed(const TSimulation&, const TEreignis&) override {}
  void OnYearEnd(const TSimulation&) override {}
  void OnRunEnd(const TSimulation&) override {}
  // The "Fehler!" rows as the messages a run shows one by one: subject + ": " + text.
  std::vector<std::string> FailureMessages() const;
};

// Hooks that hand the chosen component to a probe after each step inside [FromSeconds,
// ToSeconds] (step starts, inclusive) and otherwise do what the default hooks do. A rain gauge
// is handed over once per step, before the first element's post-pass.
class TProbeHooks : public TRunHooks {
 public:
  TProbeHooks(const TElement* chosen, TStepProbe& probe, int64_t fromSeconds, int64_t toSeconds)
      : chosen_{chosen}, probe_(&probe), from_(fromSeconds), to_(toSeconds) {}
  // Several chosen components, handed over in the run's order.
  TProbeHooks(std::vector<const TElement*> chosen, TStepProbe& probe, int64_t fromSeconds,
              int64_t toSeconds)
      : chosen_(std::move(chosen)), probe_(&probe), from_(fromSeconds), to_(toSeconds) {}
  void AfterStep(TElement& element, TSimulation& run) override;

 private:
  std::vector<const TElement*> chosen_;
  TStepProbe* probe_;
  int64_t from_;
  int64_t to_;
};

// What the re-run of a part of the long-term period needs.
struct TReplayRequest {
  TDateTime RunStart = 0;  // the long-term run's balance period
  TDateTime RunEnd = 0;
  TDateTime From = 0;      // the watched steps: start times in [From, To]
  TDateTime To = 0;
  std::string Component;   // the chosen component by name
};

struct TReplayOutcome {
  TRunStatus Status = TRunStatus::Finished;
  // The messages of a run that did not start: the period error or the failed pre-run checks
  // one by one followed by kSetupFailedMessage.
  std::vector<std::string> Messages;
};

// The element or gauge of that name in the model (case as written), or nullptr.
TElement* FindRunComponent(TK7Model& model, std::string_view name);

// Runs the model from RunStart as the long-term run does and hands the chosen component to the
// probe in every step that starts within [From, To]; the run stops at the first day boundary
// after To. A watched period reaching past RunEnd extends the run to it (the steps before
// RunEnd are the same either way: nothing before the end depends on where it lies). Every
// value is the long-term run's own: same start, same state, same code. Unknown component: a
// German message.
TResult<TReplayOutcome> ReplayPeriod(TK7Model& model, const std::filesystem::path& projectFolder,
                                     const TReplayRequest& request, TStepProbe& probe);
// The same for several components (request.Component is not used): each is handed to the
// probe after its step.
TResult<TReplayOutcome> ReplayPeriod(TK7Model& model, const std::filesystem::path& projectFolder,
                                     const TReplayRequest& request,
                                     const std::vector<std::string>& components, TStepProbe& probe);

// The watched period of event `event` with `followUpDays` days after its end: from its start
// to its end + the follow-up days.
TReplayRequest EventReplay(TDateTime runStart, TDateTime runEnd, const TEreignis& event,
                           int followUpDays, std::string component);

// The follow-up day choices of the event view.
inline constexpr int kFollowUpDays[] = {0, 1, 2, 3, 4, 5, 6, 7, 14, 30};

// The events of the long-term run over [runStart, runEnd) as the run records them; for the
// command line, which has no stored run. Fails as a run does.
TResult<std::vector<TEreignis>> RunForEvents(TK7Model& model,
                                             const std::filesystem::path& projectFolder,
                                             TDateTime runStart, TDateTime runEnd,
                                             TReplayOutcome& outcome);

}  // namespace lomira
