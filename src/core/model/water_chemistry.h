// Water-chemistry and small numeric helpers shared by the water-quality model: oxygen
// saturation, ammonium equilibrium, carbonate equilibrium, regression, flow threshold.
#pragma once

#include <span>
#include <string_view>

#include "base/numeric.h"

namespace lomira {

// Carbonate equilibrium constant pK1 used throughout (free CO2 / bicarbonate).
inline constexpr double kPK1Carbonate = 6.3;

// Oxygen saturation in mg/l at water temperature t (°C) and altitude h (m above sea level):
// (14.60307 − 0.4021469·t + 0.00768703·t² − 0.0000692575·t³) · exp(−h / 7991.0185).
double O2Saturation(double t, double h);

// pKa of the ammonium/ammonia equilibrium at water temperature t (°C):
// 2729.92 / (t + 273.2) + 0.09018.
double PKaNH4(double t);

// Total inorganic carbon (mmol/l) of a water with the given pH and alkalinity (mmol/l):
// (10^−pH / 10^−6.3 + 1) · alk. The inverse of TParameter::UpdatePH.
double TICFromPH(double pH, double alk);

// True when a water with the given total inorganic carbon and alkalinity (both mmol/l, or
// both loads of the same volume) holds free CO2: (tic − alk)/alk is positive (alk zero: no).
// Exactly the case in which PHFromTIC gives a pH.
inline bool HasFreeCO2(double tic, double alk) { return SafeDivide(tic - alk, alk) > 0.0; }

// pH of a water from its total inorganic carbon and alkalinity (both mmol/l, or both loads
// of the same volume): 6.3 − log10((tic − alk) / alk). Returns false and leaves pH alone
// when there is no free CO2 ((tic − alk)/alk not positive, or alk zero).
bool PHFromTIC(double tic, double alk, double& pH);

// True when the pH PHFromTIC gives is negative or −0, that is when 10^−6.3·(tic − alk)/alk
// is 1 or more; found without the logarithm. Meaningful only where HasFreeCO2(tic, alk).
bool PHFromTICNotPositive(double tic, double alk);

// NH3-N share of an ammonium concentration or load: nh4 / (10^(pKa − pH) + 1).
double NH3FromNH4(double nh4, double pH, double pKa);

// Oxygen deficit in mg/l from a deficit given in % of the saturation o2Sat (mg/l).
inline double O2DeficitFromPercent(double percent, double o2Sat) { return percent / 100.0 * o2Sat; }

// Least-squares line y = slope·x + intercept over the first n pairs (n is limited to the
// shorter of x and y). Returns the coefficient of determination; 0 when n <= 0. A slope of
// magnitude below 1e−5 is taken as 0; all divisions are safe, so equal x give slope 0 and
// the mean of y as intercept.
double LinearRegression(int n, std::span<const double> x, std::span<const double> y, double& slope,
                        double& intercept);

// Flow threshold of a run in m³ per step: step length in minutes / 1000 (0.005 at 5 min).
inline constexpr double FlowThreshold(double stepMinutes) { return stepMinutes / 1000.0; }

// True when a volume per step counts as flowing: it exceeds the flow threshold.
inline constexpr bool IsFlowing(double q, double threshold) { return q > threshold; }


}  // namespace lomira
