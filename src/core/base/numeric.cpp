#include "base/numeric.h"

#include <cfenv>
#include <limits>

namespace lomira {

namespace {

int64_t Saturate(double r) {
  constexpr double kMax = 9223372036854775807.0;  // rounds to 2^63
  if (std::isnan(r)) return 0;
  if (r >= kMax) return std::numeric_limits<int64_t>::max();
  if (r <= -kMax) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

}  // namespace

int64_t Round(double x) {
  // nearbyint follows the current rounding mode; the program never changes it from
  // round-to-nearest-even, but be explicit about what Round promises.
  double r;
  if (std::fegetround() == FE_TONEAREST) {
    r = std::nearbyint(x);
  } else {
    r = std::floor(x);
    double diff = x - r;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  }
  return Saturate(r);
}

int64_t Trunc(double x) { return Saturate(std::trunc(x)); }

}  // namespace lomira
