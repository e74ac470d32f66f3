// The page model's line breaking: at blanks, hard line breaks, and words wider than a line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/page.h"

namespace lomira {
namespace {

TEST(WrapText, BreaksAtBlanksAndCutsWordsWiderThanALine) {
  // A font whose em is 10 mm (10 mm = 72/2.54 pt): Helvetica's "a" and "b" are 556/1000 em,
  // "c" 500, the blank 278, so "aaa" = 16.68 mm, "aaa bbb" = 36.14 mm, "aaa bbb ccc" = 53.92 mm.
  TPageFont font;
  font.SizePt = 72.0 / 2.54;
  struct TCase {
    const char* text;
    double width;
    std::vector<std::string> lines;
  };
  const TCase cases[] = {
      {"aaa bbb ccc", 60, {"aaa bbb ccc"}},
      {"aaa bbb ccc", 40, {"aaa bbb", "ccc"}},
      {"aaa bbb ccc", 36.14, {"aaa bbb", "ccc"}},  // exactly as wide as the line: still fits
      {"aaa bbb ccc", 36.0, {"aaa", "bbb ccc"}},   // "bbb ccc" = 16.68 + 2.78 + 15 = 34.46
      {"aaa  bbb\nccc", 60, {"aaa bbb", "ccc"}},   // runs of blanks count once; \n breaks
      // A word wider than the line: 12 mm take two "a" (11.12 mm), the rest goes on.
      {"aaaaa", 12, {"aa", "aa", "a"}},
      // Even a line narrower than one character keeps every character.
      {"ab", 1, {"a", "b"}},
      {"", 10, {""}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.width));
    EXPECT_EQ(WrapText(c.text, font, c.width), c.lines);
  }
}

TEST(WrapText, KeepsMultiByteCharactersWhole) {
  TPageFont font;
  font.SizePt = 72.0 / 2.54;  // em 10 mm; "Ä" 667/1000 em, "ü" 556
  // 7 mm hold one character only: each piece is one whole UTF-8 character.
  EXPECT_EQ(WrapText("Äü", font, 7), (std::vector<std::string>{"Ä", "ü"}));
}

}  // namespace
}  // namespace lomira
