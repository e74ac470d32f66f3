/*
 * Checks the built-in hydrograph lists: six daily hydrographs whose hourly factors each sum to 24,
 * and one annual hydrograph whose monthly factors sum to 12. It also checks how Factor looks up a
 * value by hydrograph index and hour or month, wraps out-of-range times, and gives 1.0 for an
 * index with no hydrograph.
 */
#include "model/hydrographs.h"

#include <gtest/gtest.h>

#include <numeric>

namespace lomira {
namespace {

TEST(TSWGanglinien, BuiltInDailyHydrographsSumTo24) {
  const TSWGanglinien list = TSWGanglinien::BuiltIn();
  // The names are in list order, so names[i] must match Item(i).
  const char* names[] = {"ausgeglichen",
                         "Dorf,  <=  5.000 E",
                         "Kleinstadt,  5.000 - 10.000 E",
                         "Mittelstadt,  10.000 - 50.000 E",
                         "größere Stadt,  50.000 - 250.000 E",
                         "Großstadt,  > 250.000 E"};
  ASSERT_EQ(list.Count(), 6);
  for (int i = 0; i < list.Count(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(list.Item(i).Name, names[i]);
    const auto& h = list.Item(i).H;
    // A sum of 24 gives a mean factor of 1; the tolerance allows for rounding in the summed
    // decimals.
    EXPECT_NEAR(std::accumulate(h.begin(), h.end(), 0.0), 24.0, 1e-9);
  }
  // Spot values: village at noon, large city at midnight.
  EXPECT_DOUBLE_EQ(list.Factor(1, 12), 3.0);
  EXPECT_DOUBLE_EQ(list.Factor(5, 0), 0.6);
  EXPECT_DOUBLE_EQ(list.Factor(5, 24), 0.6);  // hour of day wraps
  // An index that names no hydrograph gives the balanced factor.
  EXPECT_DOUBLE_EQ(list.Factor(6, 12), 1.0);
  EXPECT_DOUBLE_EQ(list.Factor(-1, 12), 1.0);
}

TEST(TFWGanglinien, BuiltInAnnualHydrographSumsTo12) {
  const TFWGanglinien list = TFWGanglinien::BuiltIn();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Item(0).Name, "ausgeglichen");
  const auto& h = list.Item(0).H;
  EXPECT_DOUBLE_EQ(std::accumulate(h.begin(), h.end(), 0.0), 12.0);

  // Appending to a copy leaves the built-in list unchanged; the appended hydrograph gets index 1.
  TFWGanglinien custom = list;
  TFWGanglinie wet{"nasser Winter", {2, 2, 1.5, 1, 0.5, 0.5, 0.5, 0.5, 0.5, 1, 1, 2}};
  custom.Append(wet);
  EXPECT_DOUBLE_EQ(custom.Factor(1, 1), 2.0);   // January
  EXPECT_DOUBLE_EQ(custom.Factor(1, 12), 2.0);  // December
  EXPECT_DOUBLE_EQ(custom.Factor(1, 5), 0.5);
  EXPECT_DOUBLE_EQ(custom.Factor(1, 13), 2.0);  // brought into 1..12
}

}  // namespace
}  // namespace lomira
