// The run control: lock, progress and cancellation around one TSimulation.
#include "simulation/run_control.h"

#include <limits>
#include <map>
#include <mutex>

#include "model/k7model.h"
#include "cad/shapes.h"
#include "simulation/event_run.h"
#include "simulation/run_results.h"

namespace lomira {

namespace {

// The locked models with the number of their holders. The one table of the process: runs
// of several models may take and release their locks from different threads.
std::map<const TK7Model*, int>& Locks() {
  static std::map<const TK7Model*, int> locks;
  return locks;
}
std::mutex& LocksMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

TModelRunLock::TModelRunLock(TK7Model& model) : model_(&model) {
  const std::lock_guard guard(LocksMutex());
  ++Locks()[model_];
}

TModelRunLock::~TModelRunLock() {
  const std::lock_guard guard(LocksMutex());
  auto it = Locks().find(model_);
  if (it != Locks().end() && --it->second <= 0) Locks().erase(it);
}

bool IsRunLocked(const TK7Model& model) {
  const std::lock_guard guard(LocksMutex());
  return Locks().count(&model) > 0;
}

std::optional<std::string> EditRefusal(const TK7Model& model) {
  if (IsRunLocked(model)) return std::string(kRunLockedMessage);
  return std::nullopt;
}

TRunProgress TRunControl::Progress() const {
  TRunProgress p;
  p.Clock = SecondsToDateTime(clockSeconds_.load());
  p.Steps = steps_.load();
  p.Percent = percent_.load();
  return p;
}

TResult<TRunOutcome> TRunControl::Run(TK7Model& model, const std::filesystem::path& projectFolder,
                                      TDateTime start, TDateTime end) {
  // A cancel asked for while the worker thread was still starting stays in force; the flag
  // is cleared when the run ends, so that it cannot reach the next run.
  struct TRunning {
    std::atomic<bool>& flag;
    std::atomic<bool>& cancel;
    TRunning(std::atomic<bool>& f, std::atomic<bool>& c) : flag(f), cancel(c) { flag.store(true); }
    ~TRunning() {
      cancel.store(false);
      flag.store(false);
    }
  } running(running_, cancel_);
  steps_.store(0);
  percent_.store(0);
  modelState_.store(model.ModificationCount);

  TResultRecorder recorder(*store_);
  recorder.BeginRun();
  // The animation object, when one is chosen and takes part in the run.
  TElement* animated = nullptr;
  if (!animationObject_.empty() && animationObject_ != kNoAnimationObject) {
    animated = FindRunComponent(model, animationObject_);
  }
  if (animated != nullptr) {
    store_->Animation.Reset(animationObject_, animated->Shape ? animated->Shape->TypeCode() : "",
                            AnimationKindOf(*animated));
  }
  TAnimationProbe probe(store_->Animation);
  TProbeHooks hooks(animated, probe, std::numeric_limits<int64_t>::min(),
                    std::numeric_limits<int64_t>::max());
  TSimulation run(model, recorder, animated ? &hooks : nullptr);
  run.ProjectFolder = projectFolder;
  clockSeconds_.store(DateTimeToSeconds(start));
  // Once per simulated day: the date box shows the clock, the step box the step about to run.
  auto outcome = run.Run(start, end, [&](TDateTime, int percent) {
    clockSeconds_.store(run.ClockSeconds());
    steps_.store(run.Context.StepCount + 1);
    percent_.store(percent);
    if (OnProgress) OnProgress();
    return !cancel_.load();
  });
  // A finished run shows its final clock and the steps it made.
  if (outcome && outcome->Status == TRunStatus::Finished) {
    if (animated != nullptr) {
      store_->AddReport(store_->Animation.Name(), store_->Animation.TypeCode(), kAnimationReportTag);
    }
    clockSeconds_.store(run.ClockSeconds());
    steps_.store(run.Context.StepCount);
    percent_.store(100);
  }
  return outcome;
}

}  // namespace lomira
