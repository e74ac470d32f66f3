// The storage cascade of n equal linear storages.
#include "model/cascade.h"

#include <algorithm>
#include <cmath>

#include "base/numeric.h"

namespace lomira {

namespace {

// Outflow below which a cascade without input counts as drained, in the units of its scaled
// input. Without the cut the residue decays for days through ever smaller numbers and, with
// b > 0.5, ends as a never-vanishing trace of subnormal numbers; every step hands it on as
// runoff that no sum can hold but that the arithmetic downstream pays for many times over.
constexpr double kDrained = 1e-20;

}  // namespace

void TSpeiKa::Setup(int storages, double storageConstant) {
  n = std::clamp(storages, 1, kMaxStorages);
  K = storageConstant;
  RestKnown = false;
}

void TSpeiKa::Init(double dtMinutes) {
  n = std::clamp(n, 1, kMaxStorages);
  b = K > 0.0 ? std::exp(-dtMinutes / K) : 0.0;
  g = std::pow(1.0 - b, n) / std::ldexp(1.0, n - 1);
  U.fill(0.0);
  lastInput = 0.0;
  Stored = 0.0;
  RestKnown = false;
}

double TSpeiKa::Route(double scale, double input) {
  const double x = scale * input;
  const bool noInput = SameBits(x, 0.0);
  const std::size_t count = static_cast<std::size_t>(std::clamp(n, 1, kMaxStorages));
  if (noInput && RestKnown) {
    // The storages stay as they are (see RestKnown).
    lastInput = input;
    const double out = U[count - 1];
    Stored += x - out;
    return out;
  }
  const double a = (1.0 - b) / 2.0;
  double upstreamOld = U[0];
  U[0] = b * U[0] + (1.0 - b) * x;
  double upstreamNew = U[0];
  bool unchanged = SameBits(U[0], upstreamOld);
  for (std::size_t k = 1; k < count; ++k) {
    const double old = U[k];
    U[k] = b * old + a * (upstreamNew + upstreamOld);
    unchanged = unchanged && SameBits(U[k], old);
    upstreamOld = old;
    upstreamNew = U[k];
  }
  if (noInput && std::fabs(upstreamNew) < kDrained &&
      std::all_of(U.begin(), U.begin() + count, [](double u) { return std::fabs(u) < kDrained; })) {
    unchanged = std::all_of(U.begin(), U.begin() + count, [](double u) { return u == 0.0; });
    std::fill(U.begin(), U.begin() + count, 0.0);
    upstreamNew = 0.0;
  }
  RestKnown = noInput && unchanged;
  lastInput = input;
  Stored += x - upstreamNew;
  return upstreamNew;
}

}  // namespace lomira
