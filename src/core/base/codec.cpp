/*
 * Converts text between Windows-1252 bytes and UTF-8, and walks UTF-8 one code point at a time.
 * DecodeUtf8 is the one reader: every UTF-8 input function here advances through the text with it,
 * so all of them count a malformed byte the same way, as one byte giving U+FFFD. ByteOf reverses
 * the byte-to-code-point mapping that Cp1252ToUtf8 applies. That mapping is the identity outside
 * 0x80..0x9F and kHighBlock inside that range.
 */
#include "base/codec.h"

#include <array>

namespace lomira {

namespace {

// Code points of the bytes 0x80..0x9F; the unassigned ones map to themselves.
constexpr std::array<char32_t, 32> kHighBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Byte of a code point, or -1 when 1252 has none.
int ByteOf(char32_t cp) {
  // Below 0x80 and in 0xA0..0xFF the byte equals the code point. Only 0x80..0x9F need the table,
  // which is searched linearly.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (std::size_t i = 0; i < kHighBlock.size(); ++i) {
    if (kHighBlock[i] == cp) return static_cast<int>(0x80 + i);
  }
  return -1;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // Two bytes carry 11 bits: 5 in the lead byte after the 110 prefix and 6 in the continuation
    // byte after 10. For example, U+00E9 gives C3 A9.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

char32_t DecodeUtf8(std::string_view s, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int extra;
  char32_t cp;
  char32_t minimum;
  // The high bits of the lead byte give the sequence length and the minimum code point that length
  // may encode. A lone continuation byte, or any other lead byte, falls to the else branch.
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return 0xFFFD;
  }
  // The last continuation byte sits at pos + extra, so that index must exist. A lead byte too near
  // the end fails here.
  if (pos + extra >= s.size()) {  // sequence cut short
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, values past U+10FFFF and surrogates are rejected. For example, C0 80 decodes
  // to 0, which is below the minimum 0x80, so the result is U+FFFD.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += extra + 1;
  return cp;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  // The extra eighth is headroom for bytes that need two or three UTF-8 bytes.
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    char32_t cp = b;
    // Only 0x80..0x9F go through the table, indexed by the byte minus 0x80. Every other byte is
    // its own code point.
    if (b >= 0x80 && b <= 0x9F) cp = kHighBlock[b - 0x80];
    AppendUtf8(out, cp);
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const int b = ByteOf(DecodeUtf8(utf8, pos));
    out.push_back(b < 0 ? '?' : static_cast<char>(static_cast<unsigned char>(b)));
  }
  return out;
}

bool IsCp1252Representable(std::string_view utf8) {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    // Stops at the first character without a byte. Malformed input decodes to U+FFFD, so it is
    // reported the same way.
    if (ByteOf(DecodeUtf8(utf8, pos)) < 0) return false;
  }
  return true;
}

std::size_t Utf8Length(std::string_view utf8) {
  std::size_t n = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    DecodeUtf8(utf8, pos);
    ++n;
  }
  return n;
}

}  // namespace lomira
