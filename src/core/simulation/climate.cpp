// The run's climate values.
#include "simulation/climate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/water_chemistry.h"

namespace lomira {

double PotentialEvaporation(int dayOfYear, double airTemperature) {
  const double d = dayOfYear;
  const double phi = kClimateLatitude / 57.3;
  const double delta = 0.4093 * std::sin(d / 58.1 - 1.405);
  const double p = std::max(std::cos(phi - delta), 0.001);
  const double cc = std::cos(phi) * std::cos(delta);
  // Clamping keeps acos within its domain when p and cc give a value beyond ±1.
  const double x = std::clamp(1.0 - p / cc, -1.0, 1.0);
  const double omega = std::acos(x);
  // The guard keeps sqrt away from a negative rounding result when |x| reaches 1.
  const double root = x * x >= 1.0 ? 0.0 : std::sqrt(1.0 - x * x);
  // omega is 0 only at x = 1, where the root is 0 too: the bracket then is −1.
  const double ratio = omega > 0.0 ? root / omega : 0.0;
  // The 0.001 floors here and on p keep these factors from reaching zero or going negative.
  const double o = std::max(p + cc * (ratio - 1.0), 0.001);
  const double e =
      (airTemperature + 5.0) * omega * 446.0 * o * (std::cos(d / 58.1) / 30.0 + 1.0) / 100.0 / 28.5;
  return std::max(0.0, e);
}

TDailyClimate DailyClimate(int dayOfYear) {
  // a is 1 on day 20, which gives the lowest air temperature, 8.2 − 8.7 = −0.5 °C. Half a year
  // later the temperature reaches 16.9 °C.
  const double a = std::cos(2.0 * std::numbers::pi * (dayOfYear - 20) / 365.242);
  TDailyClimate c;
  c.AirTemperature = 8.2 - 8.7 * a;
  c.WaterTemperature = 0.75 * c.AirTemperature + 5.0;
  c.Evaporation = PotentialEvaporation(dayOfYear, c.AirTemperature);
  return c;
}

THourlyClimate HourlyClimate(const TDailyClimate& day, int hour, double stepMinutes, double mNN) {
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  THourlyClimate c;
  c.AirTemperature = day.AirTemperature;
  c.WaterTemperature = day.WaterTemperature * (1.0 - 0.13 * std::cos(kTwoPi * (hour - 5) / 24.0));
  // The hourly factor averages to 1 over hours 0..23, so 24 steps of 60 minutes add up to the
  // day's evaporation.
  c.StepEvaporation = day.Evaporation * (1.0 - 0.9 * std::cos(kTwoPi * (hour - 2.5) / 24.0)) /
                      24.0 / 60.0 * stepMinutes;
  c.OxygenSaturation = O2Saturation(c.WaterTemperature, mNN);
  c.AmmoniumPKa = PKaNH4(c.WaterTemperature);
  return c;
}

}  // namespace lomira
