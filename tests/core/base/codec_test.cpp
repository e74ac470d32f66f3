/*
 * Tests the conversion between Windows-1252 bytes and UTF-8: every byte survives a round trip, the
 * 0x80–0x9F block maps to Windows-1252 characters where assigned, and text that cannot be held or
 * broken UTF-8 becomes '?'.
 */
#include "base/codec.h"

#include <gtest/gtest.h>

namespace lomira {
namespace {

TEST(Codec, AllBytesRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Codec, HighBlockDiffersFromLatin1) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0x80, "\u20AC"}, {0x84, "\u201E"}, {0x93, "\u201C"}, {0x96, "\u2013"},
      {0x9F, "\u0178"}, {0xE4, "ä"},      {0xDF, "ß"},      {0xD6, "Ö"},
      {0x81, "\u0081"},  // unassigned: kept as the C1 code point
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(Cp1252ToUtf8(byte), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), byte);
  }
}

TEST(Codec, UnrepresentableAndMalformedBecomeQuestionMark) {
  EXPECT_EQ(Utf8ToCp1252("a\u4E2Db"), "a?b");
  EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");          // cut short
  // Each rejected byte gives one '?', so the overlong pair gives two and the three-byte surrogate
  // gives three.
  EXPECT_EQ(Utf8ToCp1252("\xC0\xAF"), "??");       // overlong
  EXPECT_EQ(Utf8ToCp1252("\xED\xA0\x80x"), "???x");  // surrogate
  EXPECT_FALSE(IsCp1252Representable("\u4E2D"));
  EXPECT_TRUE(IsCp1252Representable("Straße €"));
}

TEST(Codec, LengthCountsCharacters) {
  // "Ü" takes two bytes, so 9 bytes count as 8 characters.
  EXPECT_EQ(Utf8Length("Überlauf"), 8u);
  EXPECT_EQ(Utf8Length(""), 0u);
}

}  // namespace
}  // namespace lomira
