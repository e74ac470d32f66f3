/*
 * Checks ParseNumber and ParseInteger, and the FormatRoundTrip writers, whose text must read back
 * to the same double under any C locale.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace lomira {
namespace {

// The separator defaults to a point. Outer blanks are allowed, but trailing text, overflow and
// 'nan' give an empty optional.
TEST(Numbers, ParsesWithEitherSeparator) {
  EXPECT_EQ(ParseNumber("0,5", ','), 0.5);
  EXPECT_EQ(ParseNumber(" 12.25 "), 12.25);
  EXPECT_EQ(ParseNumber("-1e-3"), -0.001);
  EXPECT_EQ(ParseNumber("+3"), 3.0);
  EXPECT_FALSE(ParseNumber("1.5", ','));
  EXPECT_FALSE(ParseNumber(""));
  EXPECT_FALSE(ParseNumber("12a"));
  EXPECT_FALSE(ParseNumber("1e999"));
  EXPECT_FALSE(ParseNumber("nan"));
  EXPECT_EQ(ParseInteger(" 42"), 42);
  EXPECT_FALSE(ParseInteger("4.2"));
}

TEST(Numbers, RoundTripIsExactAndLocaleIndependent) {
  // A German locale would turn printf's point into a comma; the file form must not change.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  for (double v : {0.1, 1.0 / 3.0, 1e-20, 123456789.125, -0.0, 5e-324, 1.7976931348623157e308}) {
    SCOPED_TRACE(v);
    const std::string text = FormatRoundTrip(v);
    EXPECT_EQ(text.find(','), std::string::npos);
    EXPECT_EQ(ParseNumber(text), v);
  }
  // The locale is reset for the checks that follow and for later tests.
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(FormatRoundTrip(3.0), "3");
  EXPECT_EQ(FormatRoundTripComma(0.5), "0,5");
}

}  // namespace
}  // namespace lomira
