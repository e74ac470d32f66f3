// Steps reuse what provably did not change since the step before (dry-weather records and
// drying factors of the nets, drained cascades, river stretches, the hourly climate, the
// plant's effluent carbon). The proof: the same system run with the reuse switched off gives
// every result table bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "base/datetime.h"
#include "cad/shapes.h"
#include "model/design_rain.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "project/app_paths.h"
#include "project/project_file.h"
#include "simulation/results.h"
#include "simulation/run_results.h"
#include "simulation/simulation.h"

namespace lomira {
namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(LOMIRA_SOURCE_DIR) / "examples" / "Kleinstadt";

bool SameValue(const TValue& a, const TValue& b) {
  if (std::holds_alternative<double>(a) && std::holds_alternative<double>(b)) {
    const double x = std::get<double>(a), y = std::get<double>(b);
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  return a == b;
}

// Runs the example over the period into a result store; `setUp` may change the model first.
void RunExample(TDataModule2& store, bool reuse, TDateTime from, TDateTime to,
                void (*setUp)(TK7Model&)) {
  const TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model((kExample / "Kleinstadt").string(), kostra);
  std::vector<std::string> protocol;
  const TAppPaths paths{(fs::temp_directory_path() / "lomira_reuse_test").string(), ""};
  ASSERT_TRUE(ReadProjectFile(model, (kExample / "Kleinstadt").string(), paths, protocol));
  if (setUp) {
    setUp(model);
    model.Recalculate();
  }
  TResultRecorder recorder(store);
  recorder.BeginRun();
  TSimulation run(model, recorder);
  run.ProjectFolder = kExample;
  run.ReuseUnchanged = reuse;
  const auto outcome = run.Run(from, to, {});
  ASSERT_TRUE(outcome);
  ASSERT_EQ(outcome->Status, TRunStatus::Finished);
}

// A combined net with a storage constant of 2 minutes: the run steps at 1.25 minutes, four
// sub-steps per 5-minute interval.
void ShortStep(TK7Model& model) {
  for (int i = 0; i < model.Count(); ++i) {
    if (auto* net = dynamic_cast<TKEM*>(ElementOf(model.Items(i)))) {
      net->K = 2;
      return;
    }
  }
}

TEST(TSimulation, ReusingUnchangedStepsChangesNoResultTable) {
  struct TCase {
    const char* name;
    TDateTime from, to;
    void (*setUp)(TK7Model&);
  };
  // Two years with a year end, dry spells and storms; a summer at the short step.
  const TCase cases[] = {
      {"5 min", *EncodeDate(2002, 1, 1), *EncodeDate(2004, 1, 1), nullptr},
      {"1,25 min", *EncodeDate(2002, 5, 1), *EncodeDate(2002, 9, 1), ShortStep},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDataModule2 reused, fresh;
    RunExample(reused, true, c.from, c.to, c.setUp);
    RunExample(fresh, false, c.from, c.to, c.setUp);
    std::size_t rows = 0;
    for (const TTable& t : reused.Tables()) {
      const TTable& other = fresh.Table(t.Name());
      ASSERT_EQ(t.Rows().size(), other.Rows().size()) << t.Name();
      for (std::size_t r = 0; r < t.Rows().size(); ++r) {
        const std::vector<TValue>& a = t.Rows()[r].values;
        const std::vector<TValue>& b = other.Rows()[r].values;
        // The run time is the one row that may differ.
        if (!a.empty() && a[0] == TValue(std::string("Rechenzeit"))) continue;
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
          EXPECT_TRUE(SameValue(a[k], b[k])) << t.Name() << " row " << r << " column " << k;
        }
      }
      rows += t.Rows().size();
    }
    EXPECT_GT(rows, 100u) << "the run wrote its tables";
    EXPECT_FALSE(reused.Table("CDSEreignisse").Rows().empty()) << "the period had events";
  }
}

}  // namespace
}  // namespace lomira
