// The run's climate: daily air and water temperature and potential evaporation from the day
// of the year, and their hourly values for one time step.
#pragma once

namespace lomira {

// Latitude the evaporation formula is set for, degrees north.
inline constexpr double kClimateLatitude = 51.13;

// Values of one day.
struct TDailyClimate {
  double AirTemperature = 0;    // °C
  double WaterTemperature = 0;  // °C
  double Evaporation = 0;       // potential evaporation, mm/d
};

// Values of one step within a day.
struct THourlyClimate {
  double AirTemperature = 0;    // °C, the day's value
  double WaterTemperature = 0;  // water temperature of the hour, °C
  double StepEvaporation = 0;   // potential evaporation within the step, mm
  double OxygenSaturation = 0;  // mg/l at WaterTemperature and the project altitude
  double AmmoniumPKa = 0;       // pKa of ammonium at WaterTemperature
};

// Potential evaporation in mm/d on day d of the year (1 = 1 January) at air temperature
// airTemperature (°C) and latitude 51.13°; never negative.
double PotentialEvaporation(int dayOfYear, double airTemperature);

// The climate of day d of the year (1 = 1 January): a seasonal cosine with its minimum on
// 20 January, 8.2 ± 8.7 °C air, 0.75·air + 5 °C water, and the day's potential evaporation.
TDailyClimate DailyClimate(int dayOfYear);

// The values of a step beginning in hour 0..23 of a day: water temperature ±13 % around the
// day's value (coolest at 05:00), the day's evaporation spread over the hours (most at
// 14:30) and scaled to stepMinutes, oxygen saturation at altitude mNN (m above sea level).
THourlyClimate HourlyClimate(const TDailyClimate& day, int hour, double stepMinutes, double mNN);

}  // namespace lomira
