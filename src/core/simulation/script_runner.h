// The control scripts of a run: the model as the scripts see it (TScriptHost), the pre-run
// check of a component's script, and its execution within the steps (TStepScripts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "model/run_context.h"
#include "script/host.h"
#include "script/values.h"

namespace lomira {

class TbbInterpreter;
class TElement;
class TSimulation;
struct TScriptCheckResult;

// Row texts of the pre-run check and of a script that fails during the run.
inline constexpr const char* kScriptFaultyText = "Script fehlerhaft!";
inline constexpr const char* kScriptFunctionText = "Script: Funktionsname / Argument";
inline constexpr const char* kScriptBudgetText = "Script: Rechenzeit überschritten";
inline constexpr const char* kScriptValueText = "Script: unzulässiger Wert";

// The text of the "Fehler!" row for a script that failed in the way `fault` tells.
const char* ScriptFailureRowText(TScriptFault fault);

// One text of SHOW, with the step and the component whose script showed it.
struct TShowText {
  int64_t ClockSeconds = 0;  // clock of the step, s since 30.12.1899
  std::string Component;
  std::string Text;
};

// Owned by a TSimulation. Binds the model's interpreter to the run while the run lives.
class TScriptRunner final : public TStepScripts, public TScriptHost {
 public:
  // Most SHOW texts a run keeps; further ones are only counted.
  static constexpr std::size_t kMaxShowTexts = 1000;

  explicit TScriptRunner(TSimulation& run);
  ~TScriptRunner() override;
  TScriptRunner(const TScriptRunner&) = delete;
  TScriptRunner& operator=(const TScriptRunner&) = delete;

  // Run set-up, after the run lists are built: binds the model's interpreter to this run and
  // to the project node's global store (emptied), indexes the run's components by name and
  // forgets the SHOW texts and any failure of an earlier run.
  void BeginRun();

  // The pre-run check of an active script: clears the element's Code, compiles its Script,
  // evaluates it once, restores the throttle outflow QD the test run may have changed, and
  // keeps the compiled program in Code. A failing check leaves Code empty.
  TScriptCheckResult CheckScript(TElement& element);

  // True when an element of the run has an active, compiled script.
  bool HasScripts() const;

  // Post-pass of a step, before the current records are cleared: the inflow of every element
  // of the run becomes its inflow of the last completed step. Allocates nothing.
  void RecordPreviousInflows();

  // Runs the element's compiled Code with the model's interpreter. After a failure no script
  // runs any more; the run stops after the elements of the step (Failed).
  void RunScript(TElement& element, TStepContext& run) override;

  // A script failed during the run; Failure() names the component, the step and the reason.
  bool Failed() const { return failed_; }
  const TFehler& Failure() const { return failure_; }
  // The interpreter's own message of the failure (without component and time).
  const std::string& FailureReason() const { return failureReason_; }
  // What kind of failure it was.
  TScriptFault FailureFault() const { return failureFault_; }

  // SHOW texts of the pre-run check and the run, in order, at most kMaxShowTexts.
  const std::vector<TShowText>& ShowTexts() const { return shown_; }
  // SHOW texts beyond kMaxShowTexts that were dropped.
  std::size_t DroppedShowTexts() const { return dropped_; }

  // --- TScriptHost
  double CurrentTime() const override;
  double StepMinutes() const override;
  double StepSeconds() const override;
  double BalanceStart() const override;
  double BalanceEnd() const override;
  double Now() const override;
  bool GetElementValues(std::string_view name, TScriptElementValues& out) const override;
  // Sets QD of a structure or discharge point (never below 0 l/s); other components ignore it.
  void SetQD(std::string_view name, double qd) override;
  // The range of the component's throttle field (QM of an overflow structure, QD of a local
  // measure or discharge point).
  bool QDRange(std::string_view name, double& low, double& high) const override;
  void Show(std::string_view text) override;

 private:
  struct TEntry {
    TElement* Element = nullptr;
    std::string Name;
    int Order = -1;  // position in the run's computation order; -1 for rain gauges
    bool HasQDRange = false;  // a structure or discharge point: QD must lie in [QDLow, QDHigh]
    double QDLow = 0;
    double QDHigh = 0;
  };

  const TEntry* FindByName(std::string_view name) const;
  const TEntry* FindByElement(const TElement* element) const;

  TSimulation* run_;
  TbbInterpreter* interpreter_;
  std::vector<TEntry> entries_;         // the run's components
  std::vector<std::size_t> byName_;     // entries_ indexes ordered by name (case-insensitive)
  std::vector<std::size_t> byElement_;  // entries_ indexes ordered by element address
  std::vector<double> previousInflow_;  // per computation order: inflow of the last step, m³
  bool failed_ = false;
  TFehler failure_;
  std::string failureReason_;
  TScriptFault failureFault_ = TScriptFault::Function;
  std::vector<TShowText> shown_;
  std::size_t dropped_ = 0;
};

}  // namespace lomira
