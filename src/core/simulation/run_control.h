// Running a simulation away from the window's thread: the run with its recorder, progress that
// another thread may read, the cancel flag the run reads once per simulated day, and the lock
// that refuses edits of the model while a run reads it.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/datetime.h"
#include "base/error.h"
#include "simulation/results.h"
#include "simulation/simulation.h"

namespace lomira {

class TK7Model;

// The refusal shown when the model is edited while a run reads it.
inline constexpr const char* kRunLockedMessage =
    "Das Modell kann während der Simulation nicht geändert werden.\n"
    "Warten Sie das Ende der Berechnung ab oder brechen Sie sie ab.";

// Holds the model's run lock while it lives. Taken, released and asked on the thread that edits
// the model (the window's thread): before the run starts and after it has ended.
class TModelRunLock {
 public:
  explicit TModelRunLock(TK7Model& model);
  ~TModelRunLock();
  TModelRunLock(const TModelRunLock&) = delete;
  TModelRunLock& operator=(const TModelRunLock&) = delete;

 private:
  TK7Model* model_;
};

// Whether a run lock on the model is held.
bool IsRunLocked(const TK7Model& model);
// The message refusing an edit of a locked model; nothing when the model may be edited.
std::optional<std::string> EditRefusal(const TK7Model& model);

// Progress of a run: the simulated clock, the step count and the percent of the balance period.
// While it runs: the clock of the day that begins and the step about to run; after it has
// finished: the final clock and the steps made.
struct TRunProgress {
  TDateTime Clock = 0;
  long long Steps = 0;
  int Percent = 0;
};

// One run into a result store. Run() works on the calling thread (a worker); Progress(),
// RequestCancel() and Running() may be called from any thread while it works.
class TRunControl {
 public:
  explicit TRunControl(TDataModule2& store) : store_(&store) {}

  // Called on the run's thread once per simulated day, after the progress was stored.
  std::function<void()> OnProgress;

  // Empties the store and runs the model from start to end; relative rain files are looked up
  // in projectFolder. The caller holds the model's run lock and keeps model and store alive.
  // A script or element failure during the loop comes back as the error; the store then holds
  // the rows written up to it.
  TResult<TRunOutcome> Run(TK7Model& model, const std::filesystem::path& projectFolder,
                           TDateTime start, TDateTime end);

  // The component recorded for the animation player (by name; empty or kNoAnimationObject:
  // none). Its flows are recorded at every step into the store's Animation, and a finished
  // run's report ends with the row (name, type, "Animationsobjekt").
  void SetAnimationObject(std::string name) { animationObject_ = std::move(name); }
  const std::string& AnimationObject() const { return animationObject_; }

  // Asks the run to stop at its next daily progress point (the run report gets the row
  // "Abbruch!").
  void RequestCancel() { cancel_.store(true); }
  bool Running() const { return running_.load(); }
  TRunProgress Progress() const;
  // The model's modification counter when the last run started; -1 before any run.
  int ModelState() const { return modelState_.load(); }

 private:
  TDataModule2* store_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> running_{false};
  std::atomic<int64_t> clockSeconds_{0};
  std::atomic<long long> steps_{0};
  std::atomic<int> percent_{0};
  std::atomic<int> modelState_{-1};
  std::string animationObject_;
};

}  // namespace lomira
