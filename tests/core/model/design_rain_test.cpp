/*
 * Tests rain-intensity lookup in the built-in rain series table: clamping below the first and
 * above the last tabulated duration, and linear interpolation between durations. Further tests
 * check that the computed series rows and their frequencies come out as expected. Rows are found
 * by name ignoring case, and the table's add and replace operations are covered. The last test
 * reads peak runoff coefficients from a working row chosen by the 15-minute intensity.
 */
#include "model/design_rain.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lomira {
namespace {

TEST(TSpenden, RainIntensityAtBetweenAndOutsideTheTabulatedDurations) {
  const TKostraList table = TKostraList::BuiltIn();
  // Find gives a pointer that is null when no row has the name.
  const TSpenden* row = table.Find("Muster A138 (n=0,1)");
  ASSERT_NE(row, nullptr);
  const struct {
    double d, expected;
  } cases[] = {
      {-5, 176.4},
      {0, 176.4},
      {5, 176.4},
      {10, 176.4},  // up to 15 min: the 15-minute value
      {15, 176.4},
      {20, 142.7},
      {25, (142.7 + 106) / 2},  // halfway between 20 and 30
      {45, 78.8},
      {1000, 7.7 + 2.9 * 80 / 360},    // between 720 and 1080
      {2000, 3.4 + 2.8 * 880 / 1440},  // between 1440 and 2880
      {4320, 2.6},
      {5000, 2.6},
      {1e9, 2.6},
      {std::nan(""), 176.4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.d);
    // Durations up to 15 min, negative ones and NaN all give the 15-minute value. Beyond the last
    // duration the last value is kept. Between durations the expected values count back from the
    // longer one, e.g. 1000 min is 80 of 360 min short of 1080.
    EXPECT_NEAR(RainIntensity(*row, c.d), c.expected, 1e-9);
  }
}

TEST(TSpenden, ReinholdRowsAreComputed) {
  const TKostraList table = TKostraList::BuiltIn();
  const TSpenden& n1 = table.Item(0);
  EXPECT_EQ(n1.Name, "Reinhold (n=1,0)");
  EXPECT_DOUBLE_EQ(n1.n, 1.0);
  // This row stores its 15-minute value directly rather than computing it.
  EXPECT_EQ(n1.R15(), 100.0);  // set exactly
  // 3800 / (5 + 9) · (1 − 0.3684)
  EXPECT_NEAR(n1.R[0], 171.434286, 1e-6);
  // n = 0.1, 60 min: 3800 / 69 · (0.1^−0.25 − 0.3684) = 55.072464 · 1.409879
  const TSpenden& n01 = table.Item(1);
  EXPECT_DOUBLE_EQ(n01.n, 0.1);
  // Per the comment above, R[6] is the 60-minute value.
  EXPECT_NEAR(n01.R[6], 77.645533, 1e-6);
  EXPECT_NEAR(n01.R15(), 3800.0 / 24 * (std::pow(0.1, -0.25) - 0.3684), 1e-9);
}

TEST(TKostraList, BuiltInRowsAndLookupWithoutRegardToCase) {
  const TKostraList table = TKostraList::BuiltIn();
  ASSERT_EQ(table.Count(), 6);
  const char* names[] = {"Reinhold (n=1,0)", "Reinhold (n=0,1)",    "Reinhold (n=0,2)",
                         "Reinhold (n=0,5)", "Muster A138 (n=0,1)", "Muster A138 (n=0,2)"};
  const double frequencies[] = {1.0, 0.1, 0.2, 0.5, 0.1, 0.2};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table.Item(i).Name, names[i]);
    EXPECT_DOUBLE_EQ(table.Item(i).n, frequencies[i]);
  }
  // Find returns the address of the stored row, so pointer equality shows the lookup ignores case.
  EXPECT_EQ(table.Find("REINHOLD (N=0,5)"), &table.Item(3));
  EXPECT_DOUBLE_EQ(*table.Frequency("muster a138 (n=0,2)"), 0.2);
  // The last of the 18 values of the row.
  EXPECT_DOUBLE_EQ((*table.Intensities("Muster A138 (n=0,2)"))[17], 2.3);

  const auto missing = table.Frequency("KOSTRA Musterstadt");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, "Die Regenreihe \"KOSTRA Musterstadt\" ist nicht vorhanden.");
}

TEST(TKostraList, AddAndReplaceRows) {
  TKostraList table = TKostraList::BuiltIn();
  std::array<double, 18> r{};
  r.fill(50);
  table.Add("Größere Stadt", 0.5, r);
  EXPECT_EQ(table.Count(), 7);
  ASSERT_NE(table.Find("GRÖßERE STADT"), nullptr);
  // Case folding does not equate ß with ss.
  EXPECT_EQ(table.Find("Grössere Stadt"), nullptr);
  // The first row of a name wins.
  table.Add("reinhold (n=1,0)", 0.9, r);
  EXPECT_DOUBLE_EQ(*table.Frequency("Reinhold (n=1,0)"), 1.0);
  // ReplaceAll drops the built-in rows as well.
  table.ReplaceAll({TSpenden{"Eigene", 0.2, r}});
  EXPECT_EQ(table.Count(), 1);
  EXPECT_FALSE(table.Row("Reinhold (n=1,0)").has_value());
}

TEST(TAbflussbeiwerte, PeakRunoffCoefficientFromTheWorkingRow) {
  const TAbflussbeiwerte r100 = TAbflussbeiwerte::ForR15(100);
  const struct {
    double b, ngm, expected;
  } cases[] = {
      // Group 2.5 at 50 %: halfway between 0.1 + 0.84·0.5 and 0.15 + 0.79·0.5.
      {50, 2.5, 0.5325}, {50, 1, 0.46},  // 0 + 0.92·0.5
      {50, 0.3, 0.46},                   // groups below 1 count as 1
      {100, 4, 0.95},                    // 0.2 + 0.75
      {100, 7, 0.95},                    // and above 4 as 4
      {0, 3, 0.15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "b=" << c.b << " NGM=" << c.ngm);
    EXPECT_NEAR(r100.PSI(c.b, c.ngm), c.expected, 1e-12);
  }
  // r15 = 155 lies halfway between the rows 130 and 180: a1 = 0.05, s1 = 0.885.
  EXPECT_NEAR(TAbflussbeiwerte::ForR15(155).PSI(100, 1), 0.05 + 0.885, 1e-12);
  // Outside the table the first or the last row.
  EXPECT_NEAR(TAbflussbeiwerte::ForR15(50).PSI(100, 1), 0.92, 1e-12);
  EXPECT_NEAR(TAbflussbeiwerte::ForR15(400).PSI(100, 4), 0.75 + 0.23, 1e-12);
}


}  // namespace
}  // namespace lomira
