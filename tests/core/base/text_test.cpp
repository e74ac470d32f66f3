// Case-insensitive comparison of names.
#include "base/text.h"

#include <gtest/gtest.h>

namespace lomira {
namespace {

// Umlauts fold like ASCII letters, and different lengths never match.
TEST(SameTextIgnoringCase, CoversUmlauts) {
  EXPECT_TRUE(SameTextIgnoringCase("Übergang ÄÖÜ", "übergang äöü"));
  EXPECT_TRUE(SameTextIgnoringCase("", ""));
  EXPECT_FALSE(SameTextIgnoringCase("abc", "abcd"));
  EXPECT_FALSE(SameTextIgnoringCase("ab", "ac"));
}

// A prefix sorts before the longer text.
TEST(CompareTextIgnoringCase, OrdersAlphabeticallyWithoutCase) {
  EXPECT_LT(CompareTextIgnoringCase("abc", "ABD"), 0);
  EXPECT_GT(CompareTextIgnoringCase("b", "A"), 0);
  EXPECT_LT(CompareTextIgnoringCase("ab", "abc"), 0);
  EXPECT_EQ(CompareTextIgnoringCase("Straße", "STRAßE"), 0);
}

TEST(TrimBlanks, RemovesOuterBlanksOnly) {
  EXPECT_EQ(TrimBlanks("  a b \t"), "a b");
  EXPECT_EQ(TrimBlanks("   "), "");
}

}  // namespace
}  // namespace lomira
