// Runs of the example into a result store, and the comparison of two result stores table by
// table, value by value, bit for bit: the proof that a shortcut of the run changes nothing.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "base/datetime.h"
#include "model/design_rain.h"
#include "model/k7model.h"
#include "project/app_paths.h"
#include "project/project_file.h"
#include "simulation/results.h"
#include "simulation/run_results.h"
#include "simulation/simulation.h"

namespace lomira::testing_results {

inline const std::filesystem::path kExample =
    std::filesystem::path(LOMIRA_SOURCE_DIR) / "examples" / "Kleinstadt";

// The switches of a run that must not change its results.
struct TShortcuts {
  bool Reuse = true;
  bool SkipQuiet = true;
};

// Runs `model` over [from, to) into `store`; returns the run's count of quiet element steps.
inline int64_t RunInto(TK7Model& model, TDataModule2& store, TShortcuts shortcuts,
                       TDateTime from, TDateTime to,
                       const std::filesystem::path& folder = kExample) {
  TResultRecorder recorder(store);
  recorder.BeginRun();
  TSimulation run(model, recorder);
  run.ProjectFolder = folder;
  run.ReuseUnchanged = shortcuts.Reuse;
  run.SkipQuietSteps = shortcuts.SkipQuiet;
  const auto outcome = run.Run(from, to, {});
  EXPECT_TRUE(outcome);
  if (outcome) {
    EXPECT_EQ(outcome->Status, TRunStatus::Finished);
  }
  return run.QuietElementSteps;
}

// Reads the example and runs it over the period; `setUp` may change the model first.
inline int64_t RunExample(TDataModule2& store, TShortcuts shortcuts, TDateTime from, TDateTime to,
                          void (*setUp)(TK7Model&)) {
  namespace fs = std::filesystem;
  const TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model((kExample / "Kleinstadt").string(), kostra);
  std::vector<std::string> protocol;
  const TAppPaths paths{(fs::temp_directory_path() / "lomira_reuse_test").string(), ""};
  EXPECT_TRUE(ReadProjectFile(model, (kExample / "Kleinstadt").string(), paths, protocol));
  if (setUp) {
    setUp(model);
    model.Recalculate();
  }
  return RunInto(model, store, shortcuts, from, to);
}

inline bool SameValue(const TValue& a, const TValue& b) {
  if (std::holds_alternative<double>(a) && std::holds_alternative<double>(b)) {
    const double x = std::get<double>(a), y = std::get<double>(b);
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  return a == b;
}

// Expects every table of `a` in `b` with the same rows, every value bit for bit, apart from
// the run time row; returns the number of rows compared.
inline std::size_t ExpectSameTables(const TDataModule2& a, const TDataModule2& b) {
  std::size_t rows = 0;
  for (const TTable& t : a.Tables()) {
    const TTable& other = b.Table(t.Name());
    EXPECT_EQ(t.Rows().size(), other.Rows().size()) << t.Name();
    if (t.Rows().size() != other.Rows().size()) continue;
    for (std::size_t r = 0; r < t.Rows().size(); ++r) {
      const std::vector<TValue>& x = t.Rows()[r].values;
      const std::vector<TValue>& y = other.Rows()[r].values;
      // The run time is the one row that may differ.
      if (!x.empty() && x[0] == TValue(std::string("Rechenzeit"))) continue;
      EXPECT_EQ(x.size(), y.size()) << t.Name() << " row " << r;
      if (x.size() != y.size()) continue;
      for (std::size_t k = 0; k < x.size(); ++k) {
        EXPECT_TRUE(SameValue(x[k], y[k])) << t.Name() << " row " << r << " column " << k;
      }
    }
    rows += t.Rows().size();
  }
  return rows;
}

}  // namespace lomira::testing_results
