// The run control: a run of the example project with progress, cancellation at a daily
// progress point, and the lock that refuses edits while a run reads the model.
#include "simulation/run_control.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <memory>
#include <thread>

#include "base/datetime.h"
#include "model/k7model.h"
#include "project/app_paths.h"
#include "project/project_session.h"
#include "simulation/run_results.h"
#include "simulation/simulation.h"
#include "example_session.h"

namespace lomira {
namespace {

namespace fs = std::filesystem;

class RunControl : public ExampleSession {
 protected:
  static TDateTime Date(int y, int m, int d) { return *EncodeDate(y, m, d); }
};

TEST_F(RunControl, CancelAtADailyProgressPointLeavesTheAbbruchRow) {
  TDataModule2 store;
  TRunControl control(store);
  int calls = 0;
  // The third progress point asks to stop; the run reads the flag right there.
  control.OnProgress = [&] {
    if (++calls == 3) control.RequestCancel();
  };
  auto outcome = control.Run(*model_, Example().parent_path(), Date(1993, 1, 1), Date(1993, 3, 1));
  ASSERT_TRUE(outcome) << outcome.error().message;
  EXPECT_EQ(outcome->Status, TRunStatus::Cancelled);
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(control.Running());
  // The clock starts at 31.12.1992 00:00, so the third progress point shows 02.01.1993 00:00
  // with two whole days done; a day has 288 five-minute slots of 1, 2, 4, 5, 10 or 20 steps,
  // so the steps done are a multiple of 2 · 288, and the step box shows the next one.
  const TRunProgress p = control.Progress();
  EXPECT_EQ(p.Clock, Date(1993, 1, 2));
  EXPECT_GT(p.Steps, 1);
  EXPECT_EQ((p.Steps - 1) % (2 * 288), 0) << p.Steps;
  const TTable& report = store.Table("CDSReport");
  ASSERT_GT(report.TotalCount(), 0);
  const TRecord& last = report.Row(report.TotalCount() - 1);
  EXPECT_EQ(std::get<std::string>(last.values[report.FieldIndex("S1")]), "Abbruch!");
  EXPECT_EQ(control.ModelState(), model_->ModificationCount);
}

// The window asks for the cancel on its own thread; when that happens while the worker is still
// starting (before the first progress point), the run stops at its first day all the same, and
// the next run is not touched by it.
TEST_F(RunControl, CancelAskedBeforeTheRunStartsStopsItAndNotTheNext) {
  TDataModule2 store;
  TRunControl control(store);
  control.RequestCancel();
  auto outcome = control.Run(*model_, Example().parent_path(), Date(1993, 1, 1), Date(1993, 3, 1));
  ASSERT_TRUE(outcome) << outcome.error().message;
  EXPECT_EQ(outcome->Status, TRunStatus::Cancelled);
  auto next = control.Run(*model_, Example().parent_path(), Date(1993, 1, 1), Date(1993, 1, 15));
  ASSERT_TRUE(next) << next.error().message;
  EXPECT_EQ(next->Status, TRunStatus::Finished);
}

// Two values are the same when they are equal and doubles agree bit for bit.
bool SameValue(const TValue& a, const TValue& b) {
  if (a.index() != b.index()) return false;
  if (const double* x = std::get_if<double>(&a)) {
    return std::bit_cast<uint64_t>(*x) == std::bit_cast<uint64_t>(std::get<double>(b));
  }
  return a == b;
}

// The window runs the model as the command line does, but after its own design pass on
// opening, through the run control and on a thread of its own. Every result table must come
// out the same, bit for bit, but the run's time in the report.
TEST_F(RunControl, WindowRunGivesTheCommandLinesTablesBitForBit) {
  const TDateTime from = Date(1993, 5, 1), to = Date(1993, 8, 1);  // summer storms, river events
  TDataModule2 cli;
  {
    TResultRecorder recorder(cli);
    recorder.BeginRun();
    TSimulation run(*model_, recorder);
    run.ProjectFolder = Example().parent_path();
    auto outcome = run.Run(from, to, [](TDateTime, int) { return true; });
    ASSERT_TRUE(outcome) << outcome.error().message;
    ASSERT_EQ(outcome->Status, TRunStatus::Finished);
  }
  TDataModule2 window;
  model_->DesignSystem();
  TRunControl control(window);
  TResult<TRunOutcome> outcome = TRunOutcome{};
  std::thread worker([&] { outcome = control.Run(*model_, Example().parent_path(), from, to); });
  worker.join();
  ASSERT_TRUE(outcome) << outcome.error().message;
  ASSERT_EQ(outcome->Status, TRunStatus::Finished);

  ASSERT_EQ(cli.Tables().size(), window.Tables().size());
  long compared = 0;
  for (std::size_t t = 0; t < cli.Tables().size(); ++t) {
    const TTable& a = cli.Tables()[t];
    const TTable& b = window.Tables()[t];
    SCOPED_TRACE(a.Name());
    ASSERT_EQ(a.TotalCount(), b.TotalCount());
    for (int r = 0; r < a.TotalCount(); ++r) {
      const TRecord& ra = a.Row(r);
      const TRecord& rb = b.Row(r);
      ASSERT_EQ(ra.values.size(), rb.values.size());
      const bool runTime = !ra.values.empty() && ra.values[0] == TValue(std::string("Rechenzeit"));
      if (runTime) continue;
      for (std::size_t c = 0; c < ra.values.size(); ++c) {
        EXPECT_TRUE(SameValue(ra.values[c], rb.values[c])) << "row " << r << ", field " << c;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 1000);
}

TEST_F(RunControl, FinishedRunReportsFullProgress) {
  TDataModule2 store;
  TRunControl control(store);
  auto outcome = control.Run(*model_, Example().parent_path(), Date(1993, 1, 1), Date(1993, 1, 15));
  ASSERT_TRUE(outcome) << outcome.error().message;
  EXPECT_EQ(outcome->Status, TRunStatus::Finished);
  EXPECT_EQ(control.Progress().Percent, 100);
  EXPECT_GT(store.Table("CDSSumA128").TotalCount(), 0);
}

TEST_F(RunControl, LockRefusesEditsWhileHeld) {
  EXPECT_FALSE(EditRefusal(*model_));
  {
    TModelRunLock lock(*model_);
    auto refusal = EditRefusal(*model_);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, kRunLockedMessage);
    TModelRunLock second(*model_);  // nested holders count
  }
  EXPECT_FALSE(EditRefusal(*model_));
}

}  // namespace
}  // namespace lomira
