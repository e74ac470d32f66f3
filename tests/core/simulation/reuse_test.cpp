// Steps reuse what provably did not change since the step before (dry-weather records and
// drying factors of the nets, drained cascades, river stretches, the hourly climate, the
// plant's effluent carbon). The proof: the same system run with the reuse switched off gives
// every result table bit for bit.
#include <gtest/gtest.h>

#include "base/datetime.h"
#include "cad/shapes.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "result_tables.h"

namespace lomira {
namespace {

using testing_results::ExpectSameTables;
using testing_results::RunExample;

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
    // Quiet steps build on reuse: off with it, so that the fresh run works everything out.
    RunExample(reused, {.Reuse = true, .SkipQuiet = false}, c.from, c.to, c.setUp);
    RunExample(fresh, {.Reuse = false, .SkipQuiet = false}, c.from, c.to, c.setUp);
    const std::size_t rows = ExpectSameTables(reused, fresh);
    EXPECT_GT(rows, 100u) << "the run wrote its tables";
    EXPECT_FALSE(reused.Table("CDSEreignisse").Rows().empty()) << "the period had events";
  }
}

}  // namespace
}  // namespace lomira
