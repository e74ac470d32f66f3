// Rounding, truncation and the safe reciprocal every division of the model goes through.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace lomira {

// Divisors whose magnitude is not above this are treated as zero.
inline constexpr double kSafeReciprocalLimit = 1e-11;

// 1/x, or 0 when |x| <= 1e-11 (also for NaN, which compares false and yields 0).
inline double SafeReciprocal(double x) {
  return std::fabs(x) > kSafeReciprocalLimit ? 1.0 / x : 0.0;
}

// a/b through the safe reciprocal: 0 when b is (nearly) zero.
inline double SafeDivide(double a, double b) { return a * SafeReciprocal(b); }

// True when a and b are the same double bit for bit: unlike ==, 0 and −0 differ and a NaN
// equals itself. The key test of a result kept for reuse.
inline bool SameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// Values outside the int64 range saturate; NaN yields 0.
int64_t Round(double x);

// Towards zero (2.7 -> 2, -2.7 -> -2), saturating like Round.
int64_t Trunc(double x);

// Nearest integer as a double, halves to even; keeps NaN and infinities.
inline double RoundHalfEven(double x) { return std::nearbyint(x); }

}  // namespace lomira
