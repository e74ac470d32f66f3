#include "simulation/climate.h"

#include <gtest/gtest.h>

namespace lomira {
namespace {

TEST(DailyClimate, SeasonalValuesOfChosenDays) {
  struct Case {
    int day;
    double air, water, evaporation;
  };
  // Day 20 is the coldest (cos = 1): 8.2 − 8.7 = −0.5 °C air, 0.75·(−0.5) + 5 = 4.625 °C water.
  // Day 203 lies 183 days later, almost at the opposite point of the 365.242-day cycle:
  // 8.2 + 8.7·0.99978… = 16.8998 °C.
  const Case cases[] = {
      {20, -0.5, 4.625, 0.16313358},
      {111, 8.15352944, 11.11514708, 1.78174700},
      {203, 16.89981509, 17.67486132, 3.57779783},
      {355, 0.65104153, 5.48828115, 0.15954157},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    const TDailyClimate d = DailyClimate(c.day);
    EXPECT_NEAR(d.AirTemperature, c.air, 1e-7);
    EXPECT_NEAR(d.WaterTemperature, c.water, 1e-7);
    EXPECT_NEAR(d.Evaporation, c.evaporation, 1e-7);
  }
}

TEST(DailyClimate, EvaporationIsNeverNegative) {
  // Below −5 °C the factor (T + 5) turns negative; the evaporation stays 0.
  EXPECT_EQ(PotentialEvaporation(20, -6.0), 0.0);
  EXPECT_EQ(PotentialEvaporation(20, -5.0), 0.0);
  for (int d = 1; d <= 366; ++d) EXPECT_GE(DailyClimate(d).Evaporation, 0.0) << d;
}

TEST(HourlyClimate, DailyValuesSpreadOverTheHours) {
  const TDailyClimate day = DailyClimate(203);
  struct Case {
    int hour;
    double water, stepEvaporation, oxygen, pKa;
  };
  // Water at 05:00 is 0.87 of the day's value, at 17:00 1.13 of it; the evaporation of a
  // 5-minute step is the day's value /24/12 times 1 − 0.9·cos(2π(h − 2.5)/24).
  const Case cases[] = {
      {5, 17.67486132 * 0.87, 0.00355273, 9.61711875, 9.55011193},
      {14, 19.29960317, 0.02350788, 8.86790467, 9.42325249},
      {17, 17.67486132 * 1.13, 0.02129309, 8.75098338, 9.40182803},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hour);
    const THourlyClimate h = HourlyClimate(day, c.hour, 5.0, 300.0);
    EXPECT_EQ(h.AirTemperature, day.AirTemperature);
    EXPECT_NEAR(h.WaterTemperature, c.water, 1e-7);
    EXPECT_NEAR(h.StepEvaporation, c.stepEvaporation, 1e-8);
    EXPECT_NEAR(h.OxygenSaturation, c.oxygen, 1e-7);
    EXPECT_NEAR(h.AmmoniumPKa, c.pKa, 1e-7);
  }
  // Over a day the hourly factors of the evaporation average to 1.
  double sum = 0;
  for (int h = 0; h < 24; ++h) sum += HourlyClimate(day, h, 60.0, 0.0).StepEvaporation;
  EXPECT_NEAR(sum, day.Evaporation, 1e-12);
}

}  // namespace
}  // namespace lomira
