/*
 * Checks the rounding, truncation and guarded-division helpers, including overflow and NaN.
 */
#include "base/numeric.h"

#include <gtest/gtest.h>

#include <limits>

namespace lomira {
namespace {

// Exact halves go to the even neighbour for both signs. Overflow saturates at the int64_t maximum,
// and NaN gives 0.
TEST(Numeric, RoundHalvesToEven) {
  const struct {
    double x;
    int64_t expected;
  } cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},  {3.5, 4},       {-0.5, 0},
               {-1.5, -2}, {-2.5, -2}, {2.4, 2},  {2.6, 3},       {-2.6, -3},
               {1e300, std::numeric_limits<int64_t>::max()},      {std::nan(""), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(Round(c.x), c.expected);
  }
}

TEST(Numeric, TruncGoesTowardsZero) {
  EXPECT_EQ(Trunc(2.7), 2);
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_EQ(Trunc(-1e300), std::numeric_limits<int64_t>::min());
}

// A magnitude up to 1e-11, or NaN, gives zero, while 2e-11 still inverts. A zero divisor gives
// zero.
TEST(Numeric, SafeReciprocalIsZeroAtTheLimit) {
  EXPECT_DOUBLE_EQ(SafeReciprocal(4.0), 0.25);
  EXPECT_EQ(SafeReciprocal(1e-11), 0.0);
  EXPECT_EQ(SafeReciprocal(-1e-11), 0.0);
  EXPECT_DOUBLE_EQ(SafeReciprocal(2e-11), 5e10);
  EXPECT_EQ(SafeReciprocal(std::nan("")), 0.0);
  EXPECT_EQ(SafeDivide(3.0, 0.0), 0.0);
}

}  // namespace
}  // namespace lomira
