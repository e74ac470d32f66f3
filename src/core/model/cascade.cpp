// The storage cascade of n equal linear storages.
#include "model/cascade.h"

#include <algorithm>
#include <cmath>

namespace lomira {

namespace {

using TBinomials = std::array<std::array<double, TSpeiKa::kMaxStorages + 1>, TSpeiKa::kMaxStorages + 1>;

constexpr TBinomials MakeBinomials() {
  TBinomials c{};
  for (int m = 0; m <= TSpeiKa::kMaxStorages; ++m) {
    c[m][0] = 1.0;
    for (int k = 1; k <= m; ++k) c[m][k] = c[m - 1][k - 1] + (k <= m - 1 ? c[m - 1][k] : 0.0);
  }
  return c;
}

constexpr TBinomials kC = MakeBinomials();

}  // namespace

void TSpeiKa::Setup(int storages, double storageConstant) {
  n = std::clamp(storages, 1, kMaxStorages);
  K = storageConstant;
}

void TSpeiKa::Init(double dtMinutes) {
  n = std::clamp(n, 1, kMaxStorages);
  b = K > 0.0 ? std::exp(-dtMinutes / K) : 0.0;
  g = std::pow(1.0 - b, n) / std::ldexp(1.0, n - 1);
  X.fill(0.0);
  Y.fill(0.0);
}

double TSpeiKa::Route(double scale, double input) {
  // Signs and powers follow the expansion of (1 − b·z⁻¹)^n.
  double o = ((n - 1) % 2 == 0 ? 1.0 : -1.0) * std::pow(b, n) * X[0];
  double s = input;
  double bi = 1.0;
  for (int i = 1; i < n; ++i) {
    bi *= b;
    o += (i % 2 == 1 ? 1.0 : -1.0) * kC[n][i] * bi * X[n - i];
    s += kC[n - 1][i] * Y[n - i];
  }
  for (int j = 0; j + 1 < n; ++j) {
    X[j] = X[j + 1];
    Y[j] = Y[j + 1];
  }
  const double result = s * scale * g + o;
  Y[n - 1] = input;
  X[n - 1] = result;
  return result;
}

double TSpeiKa::StoredVolume(double scale) const {
  // Summing the routing equation over all past steps gives, with c = (1 − b)^n (the sum of
  // both coefficient rows), c·(input sum − output sum) = Σ_m x(t−m)·Σ_{j>m} g_j
  // − Σ_m y(t−m)·Σ_{k>m} a_k, where a_k = C(n, k)(−b)^k and g_j = g·C(n−1, j).
  const double c = std::pow(1.0 - b, n);
  if (!(c > 0.0)) return 0.0;
  double sum = 0.0;
  // Outputs: y(t−m) = X[n−1−m], m = 0..n−1.
  for (int m = 0; m < n; ++m) {
    double tail = 0.0;
    for (int k = m + 1; k <= n; ++k) tail += kC[n][k] * std::pow(-b, k);
    sum -= X[n - 1 - m] * tail;
  }
  // Inputs: x(t−m) = Y[n−1−m], m = 0..n−2.
  for (int m = 0; m + 1 < n; ++m) {
    double tail = 0.0;
    for (int j = m + 1; j <= n - 1; ++j) tail += g * kC[n - 1][j];
    sum += scale * Y[n - 1 - m] * tail;
  }
  return sum / c;
}

}  // namespace lomira
