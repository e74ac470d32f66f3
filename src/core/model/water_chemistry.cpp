// Water-chemistry and small numeric helpers shared by the water-quality model.
#include "model/water_chemistry.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "base/numeric.h"

namespace lomira {

double O2Saturation(double t, double h) {
  const double poly = 14.60307 - 0.4021469 * t + 0.00768703 * t * t - 0.0000692575 * t * t * t;
  return poly * std::exp(-h / 7991.0185);
}

double PKaNH4(double t) { return 2729.92 * SafeReciprocal(t + 273.2) + 0.09018; }

double TICFromPH(double pH, double alk) {
  // 10^−pH / 10^−6.3 written as one power to keep the precision at high pH.
  return (std::pow(10.0, kPK1Carbonate - pH) + 1.0) * alk;
}

bool PHFromTIC(double tic, double alk, double& pH) {
  const double ratio = SafeDivide(tic - alk, alk);
  if (!(ratio > 0.0)) return false;
  pH = -std::log10(std::pow(10.0, -kPK1Carbonate) * ratio);
  return true;
}

bool PHFromTICNotPositive(double tic, double alk) {
  // The argument of the logarithm in PHFromTIC; its logarithm is negative exactly below 1.
  return !(std::pow(10.0, -kPK1Carbonate) * SafeDivide(tic - alk, alk) < 1.0);
}

double NH3FromNH4(double nh4, double pH, double pKa) {
  return nh4 * SafeReciprocal(std::pow(10.0, pKa - pH) + 1.0);
}

double LinearRegression(int n, std::span<const double> x, std::span<const double> y, double& slope,
                        double& intercept) {
  const int count =
      std::max(0, std::min({n, static_cast<int>(x.size()), static_cast<int>(y.size())}));
  double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
  for (int i = 0; i < count; ++i) {
    sx += x[i];
    sy += y[i];
    sxx += x[i] * x[i];
    sxy += x[i] * y[i];
    syy += y[i] * y[i];
  }
  const double dn = count;
  slope = (dn * sxy - sx * sy) * SafeReciprocal(dn * sxx - sx * sx);
  if (std::fabs(slope) < 1e-5) slope = 0.0;
  intercept = SafeReciprocal(dn) * (sy - sx * slope);
  if (count <= 0) return 0.0;
  return (intercept * sy + slope * sxy - sy * sy / dn) * SafeReciprocal(syy - sy * sy / dn);
}

}  // namespace lomira
