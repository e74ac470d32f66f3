#include "model/water_chemistry.h"
#include "base/formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lomira {
namespace {

TEST(WaterChemistry, O2SaturationFollowsTemperatureAndAltitude) {
  // Polynomial by hand, e.g. t = 10: 14.60307 − 4.021469 + 0.768703 − 0.0692575 = 11.2810465;
  // altitude factor exp(−500/7991.0185) = 0.939347…
  const struct {
    double t, h, expected;
  } cases[] = {
      {0, 0, 14.60307},
      {20, 0, 9.080884},
      {10, 500, 10.596818},
      {25, 1000, 7.298674},
      {20, 7991.0185, 9.080884 / std::exp(1.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "t=" << c.t << " h=" << c.h);
    EXPECT_NEAR(O2Saturation(c.t, c.h), c.expected, 1e-6);
  }
}

TEST(WaterChemistry, AmmoniumConstantAtTwentyDegrees) {
  // 2729.92 / 293.2 + 0.09018
  EXPECT_NEAR(PKaNH4(20), 9.400958, 1e-6);
}

TEST(WaterChemistry, CarbonateEquilibriumRoundTrips) {
  // At pH = pK1 free CO2 equals bicarbonate: TIC = 2·alk.
  EXPECT_DOUBLE_EQ(TICFromPH(6.3, 2.5), 5.0);
  // pH 7.3: TIC = (0.1 + 1)·3.
  EXPECT_NEAR(TICFromPH(7.3, 3.0), 3.3, 1e-12);
  for (double pH : {5.5, 6.3, 7.0, 7.4, 8.2}) {
    SCOPED_TRACE(pH);
    double back = 0;
    ASSERT_TRUE(PHFromTIC(TICFromPH(pH, 2.8), 2.8, back));
    EXPECT_NEAR(back, pH, 1e-9);
  }
  double untouched = 7.1;
  EXPECT_FALSE(PHFromTIC(3.0, 3.0, untouched));  // no free CO2
  EXPECT_FALSE(PHFromTIC(1.0, 0.0, untouched));  // no alkalinity
  EXPECT_EQ(untouched, 7.1);
}

TEST(WaterChemistry, NH3ShareOfAmmonium) {
  // pKa − pH = 1: NH3 = NH4 / 11.
  EXPECT_NEAR(NH3FromNH4(2.2, 8.0, 9.0), 0.2, 1e-12);
}

TEST(WaterChemistry, LinearRegressionOnSmallSets) {
  // Sx = 10, Sy = 15, Sxx = 30, Sxy = 41, Syy = 61: slope (164 − 150)/(120 − 100) = 0.7,
  // intercept (15 − 7)/4 = 2, r² = (30 + 28.7 − 56.25)/(61 − 56.25) = 2.45/4.75.
  const std::vector<double> x = {1, 2, 3, 4, 99};
  const std::vector<double> y = {2, 4, 5, 4, -99};
  double slope = -1, intercept = -1;
  EXPECT_NEAR(LinearRegression(4, x, y, slope, intercept), 2.45 / 4.75, 1e-12);
  EXPECT_NEAR(slope, 0.7, 1e-12);
  EXPECT_NEAR(intercept, 2.0, 1e-12);

  // An exact line fits with r² = 1.
  const std::vector<double> line = {2, 5, 8, 11};
  EXPECT_NEAR(LinearRegression(4, x, line, slope, intercept), 1.0, 1e-12);
  EXPECT_NEAR(slope, 3.0, 1e-12);
  EXPECT_NEAR(intercept, -1.0, 1e-12);
}

TEST(WaterChemistry, LinearRegressionDegenerateSets) {
  double slope = -1, intercept = -1;
  // All x equal: slope 0, intercept the mean of y.
  const std::vector<double> same = {0.1, 0.1, 0.1};
  const std::vector<double> y = {1, 2, 6};
  LinearRegression(3, same, y, slope, intercept);
  EXPECT_EQ(slope, 0.0);
  EXPECT_NEAR(intercept, 3.0, 1e-12);
  // A slope below 1e−5 counts as 0.
  const std::vector<double> x2 = {0, 1};
  const std::vector<double> flat = {4, 4.000001};
  LinearRegression(2, x2, flat, slope, intercept);
  EXPECT_EQ(slope, 0.0);
  EXPECT_NEAR(intercept, 4.0000005, 1e-12);
  // No pairs: determination 0, no fault.
  EXPECT_EQ(LinearRegression(0, x2, flat, slope, intercept), 0.0);
  EXPECT_EQ(LinearRegression(-3, x2, flat, slope, intercept), 0.0);
}

TEST(WaterChemistry, FlowThresholdIsStepMinutesPerThousand) {
  EXPECT_DOUBLE_EQ(FlowThreshold(5), 0.005);
  EXPECT_DOUBLE_EQ(FlowThreshold(0.25), 0.00025);
  EXPECT_FALSE(IsFlowing(0.005, FlowThreshold(5)));  // must exceed, not reach
  EXPECT_TRUE(IsFlowing(0.0051, FlowThreshold(5)));
  EXPECT_TRUE(IsFlowing(0.0051, FlowThreshold(2.5)));
  EXPECT_FALSE(IsFlowing(0.0, FlowThreshold(5)));
}

TEST(WaterChemistry, TextToFloatFallsBackToDefault) {
  EXPECT_DOUBLE_EQ(TextToFloat("0,5"), 0.5);
  EXPECT_DOUBLE_EQ(TextToFloat("1.5", 0), 1.5);
  EXPECT_DOUBLE_EQ(TextToFloat("abc", 3.0), 3.0);
  EXPECT_DOUBLE_EQ(TextToFloat(""), 0.0);
}

}  // namespace
}  // namespace lomira
