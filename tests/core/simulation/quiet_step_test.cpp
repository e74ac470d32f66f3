// Quiet steps: an element whose inflow and state are those of the step before keeps the
// outputs of that step and only adds them to its sums. The proof that this changes nothing:
// the same system run with the shortcut off gives every result table bit for bit, over dry
// spells, a rain that starts within an hour, tanks that are still emptying when the rain has
// ended, a second rain while they empty, and every hour change of the dry-weather pattern.
#include <gtest/gtest.h>

#include "../../../bench/bench_network.h"
#include "base/datetime.h"
#include "model/design_rain.h"
#include "model/k7model.h"
#include "rain_file.h"
#include "result_tables.h"

namespace lomira {
namespace {

using testing_rain::TRainLine;
using testing_rain::WriteRainFile;
using testing_results::ExpectSameTables;
using testing_results::RunExample;
using testing_results::RunInto;
using testing_results::TShortcuts;

TDateTime At(int year, int month, int day, int hour = 0) {
  return *EncodeDate(year, month, day) + hour / 24.0;
}

// The benchmark's network of two groups (six combined nets on two storage tanks and an
// overflow, a foul net, a storm net on a settling tank and a local measure, a connector, the
// plant and the river) under a rain of its own: dry from 1 to 2 June, then 2 mm in every
// 5 minutes from 10:35 to 11:20 (20 mm: the tanks of 800 m³ under about 8 ha of sealed area
// overflow, and at 20 l/s = 72 m³/h they take hours to empty), 0.3 mm in each of 14:10,
// 14:15 and 14:20 while they still empty, and dry again until 5 June.
std::filesystem::path NetworkRain() {
  std::array<int, 12> first{}, second{}, late{};
  for (int i = 7; i < 12; ++i) first[static_cast<std::size_t>(i)] = 2000;   // 10:35 .. 10:55
  for (int i = 0; i < 5; ++i) second[static_cast<std::size_t>(i)] = 2000;   // 11:00 .. 11:20
  for (int i = 2; i < 5; ++i) late[static_cast<std::size_t>(i)] = 300;      // 14:10 .. 14:20
  return WriteRainFile("quiet_network.REG", At(2001, 5, 30), At(2001, 6, 6),
                       {{At(2001, 6, 2, 10), first},
                        {At(2001, 6, 2, 11), second},
                        {At(2001, 6, 2, 14), late}});
}

int64_t RunNetwork(TDataModule2& store, TShortcuts shortcuts) {
  const TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model("Netz", kostra);
  bench::BuildNetwork(model, 20, NetworkRain().string());
  return RunInto(model, store, shortcuts, At(2001, 6, 1), At(2001, 6, 5), NetworkRain().parent_path());
}

TEST(TSimulation, QuietStepsChangeNoResultTableOfTheNetwork) {
  TDataModule2 quiet, full;
  const int64_t quietSteps = RunNetwork(quiet, {});
  const int64_t fullQuiet = RunNetwork(full, {.Reuse = true, .SkipQuiet = false});
  EXPECT_GT(ExpectSameTables(quiet, full), 100u) << "the run wrote its tables";
  EXPECT_FALSE(quiet.Table("CDSEreignisse").Rows().empty()) << "the rain made an event";
  // Four days at 2,5 minutes (the nets' storage constant sets the step) are 2304 steps of 23
  // elements; 20 of them (not the plant, the river, the project node) may be quiet, and in
  // the dry hours they are in all but the first steps of an hour: more than a quarter of
  // 2304 · 20 = 46080.
  EXPECT_GT(quietSteps, 46080 / 4);
  EXPECT_EQ(fullQuiet, 0);
}

TEST(TSimulation, QuietStepsChangeNoResultTableOfTheExample) {
  // Two years with a year end, dry spells and storms.
  TDataModule2 quiet, full;
  const int64_t quietSteps =
      RunExample(quiet, {}, *EncodeDate(2002, 1, 1), *EncodeDate(2004, 1, 1), nullptr);
  RunExample(full, {.Reuse = true, .SkipQuiet = false}, *EncodeDate(2002, 1, 1),
             *EncodeDate(2004, 1, 1), nullptr);
  EXPECT_GT(ExpectSameTables(quiet, full), 100u) << "the run wrote its tables";
  EXPECT_FALSE(quiet.Table("CDSEreignisse").Rows().empty()) << "the period had events";
  EXPECT_GT(quietSteps, 0);
}

}  // namespace
}  // namespace lomira
