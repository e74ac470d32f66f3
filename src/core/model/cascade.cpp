// The storage cascade of n equal linear storages.
#include "model/cascade.h"

#include <algorithm>
#include <cmath>

namespace lomira {

void TSpeiKa::Setup(int storages, double storageConstant) {
  n = std::clamp(storages, 1, kMaxStorages);
  K = storageConstant;
}

void TSpeiKa::Init(double dtMinutes) {
  n = std::clamp(n, 1, kMaxStorages);
  b = K > 0.0 ? std::exp(-dtMinutes / K) : 0.0;
  g = std::pow(1.0 - b, n) / std::ldexp(1.0, n - 1);
  U.fill(0.0);
  lastInput = 0.0;
  Stored = 0.0;
}

double TSpeiKa::Route(double scale, double input) {
  const double x = scale * input;
  const double a = (1.0 - b) / 2.0;
  double upstreamOld = U[0];
  U[0] = b * U[0] + (1.0 - b) * x;
  double upstreamNew = U[0];
  for (int k = 1; k < n; ++k) {
    const double old = U[k];
    U[k] = b * old + a * (upstreamNew + upstreamOld);
    upstreamOld = old;
    upstreamNew = U[k];
  }
  lastInput = input;
  Stored += x - upstreamNew;
  return upstreamNew;
}

}  // namespace lomira
