/*
 * Turns numbers and date-times into text under format patterns, and reads dates and times back
 * from text, with German day and month names and separators taken from TFormatSettings. Every
 * number path first converts the value with ToDecimal into a digit string and an exponent, rounded
 * once. General, Fixed, Exponent and ApplySection then only place those digits, using DigitAt to
 * pad with '0'. FormatFloat picks one ';'-section by sign, ScanSection measures it and
 * ApplySection writes it, while TryFormat walks %-specifiers over an argument list and fails with
 * nullopt rather than guessing. FormatDateTime decodes the value once into a TDateContext that the
 * recursive AppendDateFormat reads for every token, and the Scan functions read fields with
 * ReadField and leave validation to EncodeDate and EncodeTime.
 */
#include "base/formats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/codec.h"
#include "base/numbers.h"

namespace lomira {

namespace {

constexpr int kMaxPrecision = 18;     // significant digits a value is taken to
constexpr int kMaxWidth = 255;        // widths and minimum digit counts are capped here
constexpr size_t kMaxPatternLength = 255;

// A value as decimal digits: 0.d1d2d3... × 10^exponent.
struct TDecimal {
  bool negative = false;
  std::string digits;  // no leading or trailing zeros; empty for zero
  int exponent = 0;    // number of digits before the decimal point (may be <= 0)
};

// |value| taken to `precision` significant digits (correctly rounded), then rounded to
// `decimals` places after the point with halves away from zero. decimals < 0 skips that step.
TDecimal ToDecimal(double value, int precision, int decimals) {
  TDecimal d;
  // The sign is kept apart from the digits, so callers decide whether a result that is zero shows
  // a minus. signbit also marks -0.0.
  d.negative = std::signbit(value);
  const double a = std::fabs(value);
  // Zero, infinity and NaN all give an empty digit string. Every caller here deals with non-finite
  // values before calling.
  if (a == 0.0 || !std::isfinite(a)) return d;
  precision = std::clamp(precision, 1, kMaxPrecision);
  char buffer[64];
  // Scientific notation with precision - 1 places yields exactly precision significant digits. For
  // example, 1234.56 with precision 5 gives "1.2346e+03", from which the point is dropped and the
  // exponent read.
  const auto res =
      std::to_chars(buffer, buffer + sizeof buffer, a, std::chars_format::scientific, precision - 1);
  const std::string_view text(buffer, static_cast<size_t>(res.ptr - buffer));
  const size_t e = text.find('e');
  for (size_t i = 0; i < e; ++i) {
    if (text[i] != '.') d.digits += text[i];
  }
  int exp10 = 0;
  const char* expBegin = text.data() + e + 1;
  if (*expBegin == '+') ++expBegin;
  std::from_chars(expBegin, text.data() + text.size(), exp10);
  // The text's exponent counts the digits after the first one, while ours counts the digits before
  // the point, hence the +1. So 1.2346e+03 becomes 0.12346 × 10^4.
  d.exponent = exp10 + 1;

  if (decimals >= 0) {
    // keep is the number of digits that stay, and the first dropped digit decides the rounding.
    // Because the digits hold the magnitude, rounding up moves away from zero.
    const long keep = static_cast<long>(d.exponent) + decimals;
    if (keep < static_cast<long>(d.digits.size())) {
      // Here all digits lie beyond the requested places, so the value becomes zero. For example,
      // 0.0004 with 2 decimals has exponent -3, which gives keep -1.
      if (keep < 0) {
        d.digits.clear();
      } else {
        // With keep 0, the first digit alone decides the rounding. For example, 0.006 with 2
        // decimals has exponent -2 and keep 0, and rounds up to 0.01.
        const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
        d.digits.resize(static_cast<size_t>(keep));
        if (up) {
          while (!d.digits.empty() && d.digits.back() == '9') d.digits.pop_back();
          if (d.digits.empty()) {
            d.digits.assign(1, '1');
            d.exponent += 1;
          } else {
            d.digits.back() = static_cast<char>(d.digits.back() + 1);
          }
        }
      }
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  // A value that is zero after rounding gets exponent 0, so every zero reaches the callers in one
  // form.
  if (d.digits.empty()) d.exponent = 0;
  return d;
}

// Digit i of the decimal counted from the first significant digit, '0' outside.
char DigitAt(const TDecimal& d, long i) {
  return i >= 0 && i < static_cast<long>(d.digits.size()) ? d.digits[static_cast<size_t>(i)]
                                                          : '0';
}

std::string SpecialText(double value) {
  if (std::isnan(value)) return "NAN";
  // Only non-finite values get here, so anything that is neither NaN nor positive is negative
  // infinity.
  return value > 0 ? "INF" : "-INF";
}

// The integer digits of d (empty for values below 1).
std::string IntegerDigits(const TDecimal& d) {
  std::string s;
  // Positions past the stored digits read as '0'. For example, digits "15" with exponent 4 give
  // "1500".
  for (long i = 0; i < d.exponent; ++i) s += DigitAt(d, i);
  return s;
}

void AppendGrouped(std::string& out, std::string_view digits, char separator) {
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    out += digits[i];
    const size_t fromRight = n - 1 - i;
    // A separator follows each digit that has a multiple of three digits to its right. With ',' as
    // the separator, "1234567" becomes 1,234,567.
    if (fromRight > 0 && fromRight % 3 == 0) out += separator;
  }
}

std::string General(double value, int precision, int minExponentDigits,
                    const TFormatSettings& fs) {
  if (!std::isfinite(value)) return SpecialText(value);
  const TDecimal d = ToDecimal(value, precision, -1);
  if (d.digits.empty()) return "0";
  std::string out;
  if (d.negative) out += '-';
  // Scientific notation is used when the integer part needs more digits than the precision, or
  // when the value is below 0.0001. With precision 15, 1e14 (exponent 15) prints in full, 1e15
  // (exponent 16) prints as 1E15, 0.00001 (exponent -4) prints in full, and 1e-6 prints as 1E-6.
  if (d.exponent > precision || d.exponent < -4) {
    out += d.digits[0];
    if (d.digits.size() > 1) {
      out += fs.decimalSeparator;
      out.append(d.digits, 1);
    }
    out += 'E';
    // e is the usual exponent of the form d.ddd, one less than ours. minExponentDigits pads it
    // with zeros, and a positive exponent gets no '+'.
    int e = d.exponent - 1;
    if (e < 0) {
      out += '-';
      e = -e;
    }
    std::string ed = std::to_string(e);
    if (static_cast<int>(ed.size()) < minExponentDigits) {
      out.append(static_cast<size_t>(minExponentDigits) - ed.size(), '0');
    }
    out += ed;
    return out;
  }
  // A value below 1 prints a zero, the separator, -exponent zeros, then the digits. For example,
  // digits "25" with exponent -1 give 0.025.
  if (d.exponent <= 0) {
    out += '0';
    out += fs.decimalSeparator;
    out.append(static_cast<size_t>(-d.exponent), '0');
    out += d.digits;
    return out;
  }
  out += IntegerDigits(d);
  // The separator only appears when digits remain after the integer part, so 12 prints without
  // one.
  if (static_cast<int>(d.digits.size()) > d.exponent) {
    out += fs.decimalSeparator;
    out.append(d.digits, static_cast<size_t>(d.exponent));
  }
  return out;
}

std::string Fixed(double value, int decimals, bool grouped, const TFormatSettings& fs) {
  if (!std::isfinite(value)) return SpecialText(value);
  decimals = std::clamp(decimals, 0, kMaxPrecision);
  const TDecimal d = ToDecimal(value, kMaxPrecision, decimals);
  // Values that round to 10^18 or more (exponent above 18) are written by FloatToStr in its
  // general form instead.
  if (d.exponent > kMaxPrecision) return FloatToStr(value, fs);
  std::string out;
  // A value that rounded to zero gets no minus, so -0.001 with 2 decimals prints as 0.00.
  if (d.negative && !d.digits.empty()) out += '-';
  std::string integer = IntegerDigits(d);
  if (integer.empty()) integer.assign(1, '0');
  if (grouped) {
    AppendGrouped(out, integer, fs.thousandSeparator);
  } else {
    out += integer;
  }
  if (decimals > 0) {
    out += fs.decimalSeparator;
    // The decimals are read from the digit string at their place and padded with '0'. ToDecimal
    // has already rounded to exactly this many places.
    for (int k = 0; k < decimals; ++k) out += DigitAt(d, d.exponent + k);
  }
  return out;
}

std::string Exponent(double value, int precision, const TFormatSettings& fs) {
  if (!std::isfinite(value)) return SpecialText(value);
  precision = std::clamp(precision, 1, kMaxPrecision);
  const TDecimal d = ToDecimal(value, precision, -1);
  std::string out;
  if (d.negative && !d.digits.empty()) out += '-';
  out += DigitAt(d, 0);
  // Exactly precision digits are shown, padded with zeros, whereas General drops trailing zeros.
  if (precision > 1) {
    out += fs.decimalSeparator;
    for (int k = 1; k < precision; ++k) out += DigitAt(d, k);
  }
  // Zero shows exponent 0. The exponent always has a sign and at least three digits, so 1234.56
  // with precision 4 gives 1.235E+003 when '.' is the separator.
  const int e = d.digits.empty() ? 0 : d.exponent - 1;
  out += 'E';
  out += e < 0 ? '-' : '+';
  const std::string ed = std::to_string(std::abs(e));
  if (ed.size() < 3) out.append(3 - ed.size(), '0');
  out += ed;
  return out;
}

// ---- FormatFloat ----

bool IsQuote(char c) { return c == '\'' || c == '"'; }

// The sections of a pattern, split at ";" outside quotes.
std::vector<std::string_view> Sections(std::string_view pattern) {
  std::vector<std::string_view> result;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // Inside quotes only the same quote character ends the run, so a ';' there belongs to the
    // text. An unclosed quote makes the rest of the pattern one section.
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (IsQuote(c)) {
      quote = c;
    } else if (c == ';') {
      result.push_back(pattern.substr(start, i - start));
      start = i + 1;
    }
  }
  // The last section is always added. A pattern without ';' gives one section, and "a;" gives two,
  // the second empty.
  result.push_back(pattern.substr(start));
  return result;
}

bool IsExponentAt(std::string_view s, size_t i) {
  // An 'E' only counts as an exponent when a sign follows it; otherwise it is literal text.
  return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

struct TSectionInfo {
  int digitCount = 0;     // all "0" and "#" placeholders (not the exponent's)
  int integerCount = 0;   // placeholders before the decimal point
  int minInteger = 0;     // integer digits always shown (from the first "0" on)
  int minDecimals = 0;    // decimals always shown (up to the last "0")
  int maxDecimals = 0;    // decimals rounded to
  bool grouping = false;
  bool scientific = false;
};

TSectionInfo ScanSection(std::string_view s) {
  // Example "#,##0.00": six placeholders, the first '0' at index 3, the point after four
  // placeholders and the last '0' at count 6. That gives integerCount 4, minInteger 1, minDecimals
  // 2, maxDecimals 2 and grouping on.
  TSectionInfo info;
  int decimalIndex = -1;
  int firstZero = -1;
  int lastZero = -1;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '#') {
      ++info.digitCount;
    } else if (c == '0') {
      if (firstZero < 0) firstZero = info.digitCount;
      ++info.digitCount;
      lastZero = info.digitCount;
    } else if (c == '.') {
      // Only the first point counts as the decimal point. Later points have no effect, neither
      // here nor in ApplySection.
      if (decimalIndex < 0) decimalIndex = info.digitCount;
    } else if (c == ',') {
      info.grouping = true;
    } else if (IsExponentAt(s, i)) {
      // The exponent's own zeros are skipped, so they are not counted as digit placeholders.
      // ApplySection reads them as the minimum width of the exponent.
      info.scientific = true;
      i += 1;
      while (i + 1 < s.size() && s[i + 1] == '0') ++i;
    } else if (IsQuote(c)) {
      const size_t close = s.find(c, i + 1);
      // Quoted text is skipped to its closing quote, or to the end if there is none, so nothing
      // inside it is ever a placeholder.
      i = close == std::string_view::npos ? s.size() : close;
    }
  }
  // Without a point, every placeholder belongs to the integer part.
  if (decimalIndex < 0) decimalIndex = info.digitCount;
  info.integerCount = decimalIndex;
  // minInteger runs from the first '0' to the point, so "#0#.#" forces two integer digits.
  info.minInteger = firstZero >= 0 && firstZero < decimalIndex ? decimalIndex - firstZero : 0;
  // minDecimals runs from the point to the last '0'. If the last '0' lies before the point, no
  // decimals are forced.
  info.minDecimals = lastZero > decimalIndex ? lastZero - decimalIndex : 0;
  info.maxDecimals = info.digitCount - decimalIndex;
  return info;
}

// Writes one section for the decimal d (already rounded for this section).
std::string ApplySection(std::string_view s, const TSectionInfo& info, const TDecimal& d,
                         bool withSign, const TFormatSettings& fs) {
  std::string integer;
  std::string fraction;
  int shownExponent = 0;
  // Scientific layout takes the first integerCount significant digits as the integer part and
  // shifts the exponent to match. For example, "0.00E+00" with 1234.5 rounds to the digits "123"
  // with exponent 4, giving 1.23E+03.
  if (info.scientific) {
    if (!d.digits.empty()) {
      for (int k = 0; k < info.integerCount; ++k) integer += DigitAt(d, k);
      shownExponent = d.exponent - info.integerCount;
    }
    for (int k = 0; k < info.maxDecimals; ++k) fraction += DigitAt(d, info.integerCount + k);
  } else {
    // Fixed layout takes all integer digits of the value, however few placeholders there are, plus
    // maxDecimals places of fraction.
    integer = IntegerDigits(d);
    for (int k = 0; k < info.maxDecimals; ++k) fraction += DigitAt(d, d.exponent + k);
  }
  // Zero-padding to minInteger is what lets a '0' placeholder print where the value has no digit.
  // For example, 0.5 with "0.0" turns the empty integer part into "0".
  if (static_cast<int>(integer.size()) < info.minInteger) {
    integer.insert(0, static_cast<size_t>(info.minInteger) - integer.size(), '0');
  }
  // Trailing zeros of the fraction are dropped down to minDecimals. With "0.0#", 1.5 shows as 1.5
  // and 1 as 1.0.
  while (static_cast<int>(fraction.size()) > info.minDecimals && !fraction.empty() &&
         fraction.back() == '0') {
    fraction.pop_back();
  }

  std::string out;
  if (withSign) out += '-';
  const int intLen = static_cast<int>(integer.size());
  const bool grouping = info.grouping && !info.scientific;
  // Writes one integer digit, then a group separator when a multiple of three digits follows it.
  auto emitInteger = [&](int index) {  // index into `integer`
    out += integer[static_cast<size_t>(index)];
    const int fromRight = intLen - 1 - index;
    if (grouping && fromRight > 0 && fromRight % 3 == 0) out += fs.thousandSeparator;
  };
  bool leadingDone = false;
  // Integer digits beyond the placeholder count are all written at once, before the first
  // placeholder or point. So "0" shows 1234 in full: "123" here, then "4" at the placeholder.
  auto emitLeading = [&]() {
    if (leadingDone) return;
    leadingDone = true;
    for (int j = 0; j < intLen - info.integerCount; ++j) emitInteger(j);
  };
  bool decimalDone = false;
  int placeholder = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '#' || c == '0') {
      emitLeading();
      if (placeholder < info.integerCount) {
        const int fromRight = info.integerCount - 1 - placeholder;
        // Placeholders are matched to digits from the right. A placeholder with no digit left
        // prints nothing, since minInteger has already padded the digits a '0' needs.
        if (fromRight < intLen) emitInteger(intLen - 1 - fromRight);
      } else {
        const int k = placeholder - info.integerCount;
        // Fraction placeholders beyond the trimmed fraction print nothing.
        if (k < static_cast<int>(fraction.size())) out += fraction[static_cast<size_t>(k)];
      }
      ++placeholder;
    } else if (c == '.') {
      if (!decimalDone) {
        emitLeading();
        // The separator is left out when no decimals remain, so "0.##" shows 3 as 3.
        if (!fraction.empty()) out += fs.decimalSeparator;
        decimalDone = true;
      }
    } else if (c == ',') {
      // only switches grouping on
    } else if (IsExponentAt(s, i)) {
      out += c;
      // E- shows a sign only for negative exponents, E+ for all exponents. The zeros after the
      // sign set the minimum number of exponent digits, clamped to 1..4.
      const bool alwaysSign = s[i + 1] == '+';
      i += 1;
      int zeros = 0;
      while (i + 1 < s.size() && s[i + 1] == '0') {
        ++i;
        ++zeros;
      }
      if (shownExponent < 0) {
        out += '-';
      } else if (alwaysSign) {
        out += '+';
      }
      const std::string ed = std::to_string(std::abs(shownExponent));
      const size_t minDigits = static_cast<size_t>(std::clamp(zeros, 1, 4));
      if (ed.size() < minDigits) out.append(minDigits - ed.size(), '0');
      out += ed;
    } else if (IsQuote(c)) {
      const size_t close = s.find(c, i + 1);
      const size_t end = close == std::string_view::npos ? s.size() : close;
      // Quoted text is copied without its quotes, and an unclosed quote copies to the end.
      out.append(s.substr(i + 1, end - i - 1));
      i = end;
    } else {
      // Any other character is copied as it stands.
      out += c;
    }
  }
  return out;
}

// ---- FormatDateTime ----

constexpr std::string_view kShortDayNames[7] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
constexpr std::string_view kLongDayNames[7] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                               "Donnerstag", "Freitag", "Samstag"};
constexpr std::string_view kShortMonthNames[12] = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                                   "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
constexpr std::string_view kLongMonthNames[12] = {
    "Januar", "Februar", "März",      "April",   "Mai",      "Juni",
    "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

void AppendNumber(std::string& out, int value, int minDigits) {
  std::string s = std::to_string(value);
  // Pads with leading zeros to minDigits, so the value 7 with minDigits 2 appends 07.
  if (static_cast<int>(s.size()) < minDigits) out.append(static_cast<size_t>(minDigits) - s.size(), '0');
  out += s;
}

struct TDateContext {
  TDateTimeParts parts;
  int dayOfWeek = 0;  // 0 Sunday .. 6 Saturday
  bool hasTime = false;
  const TFormatSettings* settings = nullptr;
};

void AppendDateFormat(std::string& out, std::string_view pattern, const TDateContext& ctx,
                      int level) {
  // Nesting stops after two levels, so the named formats (ddddd, t, c) cannot recurse without end.
  // Tokens nested any deeper produce nothing.
  if (level > 2) return;
  const TDateParts& date = ctx.parts.date;
  const TTimeParts& time = ctx.parts.time;
  char lastToken = ' ';
  size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    // Letters match regardless of case, by upper-casing. A run is counted by the exact character,
    // though, so "Dd" is two one-letter tokens.
    char token = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    if (token >= 'A' && token <= 'Z') {
      // An M that follows an H token, with only non-letters between them, means minutes. In
      // "hh:mm" the mm are minutes; in "dd.mm.yyyy" they are months.
      if (token == 'M' && lastToken == 'H') token = 'N';
      lastToken = token;
    }
    size_t count = 1;
    while (i + count < pattern.size() && pattern[i + count] == c) ++count;
    // Runs longer than 8 act like 8, but the whole run is consumed.
    const int n = static_cast<int>(std::min<size_t>(count, 8));
    switch (token) {
      case 'Y':
        if (n <= 2) {
          // y and yy both give the last two digits of the year; three or more letters give four
          // digits.
          AppendNumber(out, date.year % 100, 2);
        } else {
          AppendNumber(out, date.year, 4);
        }
        i += count;
        break;
      case 'M':
        if (n <= 2) {
          AppendNumber(out, date.month, n);
        } else {
          // mmm gives the short German month name, and mmmm or longer the full name.
          out += (n == 3 ? kShortMonthNames : kLongMonthNames)[date.month - 1];
        }
        i += count;
        break;
      case 'D':
        if (n <= 2) {
          AppendNumber(out, date.day, n);
        } else if (n == 3) {
          out += kShortDayNames[ctx.dayOfWeek];
        } else if (n == 4) {
          out += kLongDayNames[ctx.dayOfWeek];
        } else {
          // ddddd inserts the short date format, and dddddd or more the long one.
          AppendDateFormat(out, n == 5 ? kShortDateFormat : kLongDateFormat, ctx, level + 1);
        }
        i += count;
        break;
      case 'H':
        // h and hh give at least that many digits, and longer runs still give two.
        AppendNumber(out, time.hour, std::min(n, 2));
        i += count;
        break;
      case 'N':
        AppendNumber(out, time.minute, std::min(n, 2));
        i += count;
        break;
      case 'S':
        AppendNumber(out, time.second, std::min(n, 2));
        i += count;
        break;
      case 'Z':
        // z gives the milliseconds without padding, and zzz or longer pads them to three digits.
        AppendNumber(out, time.millisecond, n >= 3 ? 3 : 1);
        i += count;
        break;
      case 'T':
        AppendDateFormat(out, n == 1 ? kShortTimeFormat : kLongTimeFormat, ctx, level + 1);
        i += count;
        break;
      case 'C':
        AppendDateFormat(out, kShortDateFormat, ctx, level + 1);
        // c writes the time only when dt has a time of day other than midnight.
        if (ctx.hasTime) {
          out += ' ';
          AppendDateFormat(out, kLongTimeFormat, ctx, level + 1);
        }
        i += count;
        break;
      case '/':
        // Each '/' or ':' is replaced by the separator alone, one per character, so "//" gives two
        // separators.
        out += ctx.settings->dateSeparator;
        ++i;
        break;
      case ':':
        out += ctx.settings->timeSeparator;
        ++i;
        break;
      case '\'':
      case '"': {
        const size_t close = pattern.find(c, i + 1);
        const size_t end = close == std::string_view::npos ? pattern.size() : close;
        out.append(pattern.substr(i + 1, end - i - 1));
        // i moves past the closing quote. Without one it moves past the end, which ends the loop.
        i = end + 1;
        break;
      }
      default:
        // Unrecognised characters, letters included, are copied one at a time.
        out += c;
        ++i;
        break;
    }
  }
}

std::string PadToWidth(std::string text, int width, bool left) {
  // Width counts code points rather than bytes and is capped at 255. When left is set the spaces
  // go on the right (left-aligned), otherwise on the left. Text that is already as wide is kept
  // whole.
  width = std::min(width, kMaxWidth);
  const size_t length = Utf8Length(text);
  if (width > 0 && length < static_cast<size_t>(width)) {
    const std::string pad(static_cast<size_t>(width) - length, ' ');
    text = left ? text + pad : pad + text;
  }
  return text;
}

std::optional<double> AsReal(const TFormatArg& arg) {
  if (const auto* d = std::get_if<double>(&arg)) return *d;
  if (const auto* i = std::get_if<long long>(&arg)) return static_cast<double>(*i);
  return std::nullopt;
}

// Reads up to three decimal digits' worth of a number (further digits are read but capped).
int ReadCount(std::string_view s, size_t& i) {
  int value = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    // Clamping at 100000 keeps long digit runs from overflowing int. Limits such as kMaxWidth are
    // applied to the result later.
    value = std::min(value * 10 + (s[i] - '0'), 100000);
    ++i;
  }
  return value;
}

}  // namespace

std::string FloatToStr(double value, const TFormatSettings& settings) {
  // 15 significant digits, with no minimum exponent width.
  return General(value, 15, 0, settings);
}

std::string FormatFloat(std::string_view pattern, double value,
                        const TFormatSettings& settings) {
  if (!std::isfinite(value)) return SpecialText(value);
  // An empty or overlong pattern falls back to FloatToStr.
  if (pattern.empty() || pattern.size() > kMaxPatternLength) return FloatToStr(value, settings);
  const std::vector<std::string_view> sections = Sections(pattern);
  auto section = [&](size_t index) -> std::string_view {
    // An empty or missing section falls back to the first, so "0.0;;" uses the first section for
    // negatives and zero as well.
    return index < sections.size() && !sections[index].empty() ? sections[index] : sections[0];
  };
  // Sections by sign: 0 for positive, 1 for negative, 2 for zero.
  const size_t chosen = value > 0 ? 0 : value < 0 ? 1 : 2;
  std::string_view s = section(chosen);
  TSectionInfo info = ScanSection(s);
  // A scientific section rounds to as many significant digits as it has placeholders. A fixed
  // section rounds to its maxDecimals places after the point.
  const TDecimal d = info.scientific
                         ? ToDecimal(value, std::max(info.digitCount, 1), -1)
                         : ToDecimal(value, kMaxPrecision, info.maxDecimals);
  // As in Fixed, values of 10^18 and more go to FloatToStr.
  if (!info.scientific && d.exponent > kMaxPrecision) return FloatToStr(value, settings);
  if (d.digits.empty()) {
    // Rounded to zero: the zero section, or the first, and no sign.
    s = section(2);
    info = ScanSection(s);
    return ApplySection(s, info, TDecimal{}, false, settings);
  }
  // A minus is only added when a negative value is printed with the first section. For example,
  // "0.00;(0.00)" shows -1234.5 as (1234.50) with no minus, while "0.00" alone gives -1234.50.
  const bool usesFirstForNegative = value < 0 && s.data() == sections[0].data();
  return ApplySection(s, info, d, usesFirstForNegative, settings);
}

std::string FormatFixed(double value, int decimals) { return Fixed(value, decimals, false, {}); }

// Same as FormatFixed, but with thousand separators. Both use default-constructed settings.
std::string FormatNumber(double value, int decimals) { return Fixed(value, decimals, true, {}); }

std::string FormatN(int width, int precision, double value) {
  // The number is right-aligned to width.
  return PadToWidth(FormatNumber(value, precision), width, false);
}

std::optional<std::string> TryFormat(std::string_view pattern,
                                     std::span<const TFormatArg> args) {
  std::string out;
  size_t next = 0;
  size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i++];
    if (c != '%') {
      out += c;
      continue;
    }
    // %% is a literal percent sign.
    if (i < pattern.size() && pattern[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Optional argument index "n:".
    size_t j = i;
    const int index = ReadCount(pattern, j);
    // Digits followed by ':' select the argument, and later specifiers go on from it. So "%1:s %s"
    // reads arguments 1 and 2, counting from 0.
    if (j > i && j < pattern.size() && pattern[j] == ':') {
      next = static_cast<size_t>(index);
      i = j + 1;
    }
    bool left = false;
    if (i < pattern.size() && pattern[i] == '-') {
      left = true;
      ++i;
    }
    const int width = ReadCount(pattern, i);
    int precision = -1;
    if (i < pattern.size() && pattern[i] == '.') {
      ++i;
      precision = ReadCount(pattern, i);
    }
    // The whole call fails with nullopt on a specifier cut off at the end, an argument index past
    // the list, a wrong argument type or an unknown letter.
    if (i >= pattern.size()) return std::nullopt;
    // OR with 0x20 lower-cases ASCII letters, so %D and %d are the same.
    const char type = static_cast<char>(pattern[i] | 0x20);  // lower case
    ++i;
    if (next >= args.size()) return std::nullopt;
    const TFormatArg& arg = args[next++];
    std::string text;
    switch (type) {
      case 'd':
      case 'x': {
        const auto* v = std::get_if<long long>(&arg);
        if (v == nullptr) return std::nullopt;
        bool negative = false;
        if (type == 'd') {
          negative = *v < 0;
          // The magnitude is taken in unsigned arithmetic, so even the smallest long long prints
          // correctly. The minus is added after the zero padding, so "%.3d" of -5 gives -005.
          const unsigned long long magnitude =
              negative ? 0ULL - static_cast<unsigned long long>(*v) : static_cast<unsigned long long>(*v);
          text = std::to_string(magnitude);
        } else {
          char buffer[24];
          // Hex writes the unsigned bit pattern in upper case, so -1 gives FFFFFFFFFFFFFFFF.
          const auto res = std::to_chars(buffer, buffer + sizeof buffer,
                                         static_cast<unsigned long long>(*v), 16);
          text.assign(buffer, res.ptr);
          for (char& ch : text) {
            if (ch >= 'a' && ch <= 'f') ch = static_cast<char>(ch - 32);
          }
        }
        // For d and x the precision is the minimum number of digits, capped at 255. Without a
        // precision (-1) there is no padding.
        const int minDigits = std::min(precision, kMaxWidth);
        if (static_cast<int>(text.size()) < minDigits) {
          text.insert(0, static_cast<size_t>(minDigits) - text.size(), '0');
        }
        if (negative) text.insert(0, 1, '-');
        break;
      }
      case 'f':
      case 'n':
      case 'e':
      case 'g': {
        const auto v = AsReal(arg);
        if (!v) return std::nullopt;
        // Default precisions: f 6 decimals, n 2 decimals, e 15 digits, g 15 significant digits.
        if (type == 'f') text = FormatFixed(*v, precision < 0 ? 6 : precision);
        if (type == 'n') text = FormatNumber(*v, precision < 0 ? 2 : precision);
        if (type == 'e') text = Exponent(*v, precision < 0 ? 15 : precision, {});
        if (type == 'g') {
          text = General(*v, std::clamp(precision < 0 ? 15 : precision, 1, kMaxPrecision), 0, {});
        }
        break;
      }
      case 's': {
        const auto* v = std::get_if<std::string>(&arg);
        if (v == nullptr) return std::nullopt;
        text = *v;
        // Precision truncates a string to that many code points, cutting only between whole UTF-8
        // sequences.
        if (precision >= 0 && Utf8Length(text) > static_cast<size_t>(precision)) {
          size_t pos = 0;
          for (int k = 0; k < precision; ++k) DecodeUtf8(text, pos);
          text.resize(pos);
        }
        break;
      }
      default:
        return std::nullopt;
    }
    out += PadToWidth(std::move(text), width, left);
  }
  return out;
}

std::string FormatArgText(const TFormatArg& arg) {
  if (const auto* s = std::get_if<std::string>(&arg)) return *s;
  if (const auto* i = std::get_if<long long>(&arg)) return std::to_string(*i);
  // An argument that is neither a string nor an integer is taken as a double.
  return FloatToStr(std::get<double>(arg));
}

std::string Format(std::string_view pattern, const TFormatArg& arg) {
  auto result = TryFormat(pattern, std::span<const TFormatArg>(&arg, 1));
  // A pattern that does not fit the argument gives the argument's plain text instead of failing.
  return result ? std::move(*result) : FormatArgText(arg);
}

std::string FormatDateTime(std::string_view pattern, TDateTime dt,
                           const TFormatSettings& settings) {
  TDateContext ctx;
  ctx.settings = &settings;
  ctx.parts = DecodeDateTime(dt);
  // Out-of-range and NaN values decode to year 0 and give an empty string.
  if (ctx.parts.date.year == 0) return {};
  // DayOfTheWeek counts 1 Monday .. 7 Sunday. The % 7 turns Sunday into 0, which indexes the name
  // tables, since they start with Sunday.
  ctx.dayOfWeek = DayOfTheWeek(dt) % 7;
  const TTimeParts& t = ctx.parts.time;
  // Exactly midnight, after rounding to milliseconds, counts as no time, so c then shows the date
  // alone.
  ctx.hasTime = t.hour != 0 || t.minute != 0 || t.second != 0 || t.millisecond != 0;
  std::string out;
  // An empty pattern means "c", the short date followed by the time when there is one.
  AppendDateFormat(out, pattern.empty() ? std::string_view("c") : pattern, ctx, 0);
  return out;
}

std::string DateToStr(TDateTime dt) { return FormatDateTime(kShortDateFormat, dt); }
std::string TimeToStr(TDateTime dt) { return FormatDateTime(kLongTimeFormat, dt); }
std::string DateTimeToStr(TDateTime dt) { return FormatDateTime("c", dt); }

namespace {

// Only spaces and tabs are trimmed.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Reads an unsigned number of 1..maxDigits digits at pos; its digit count goes to `digits`.
std::optional<int> ReadField(std::string_view s, size_t& pos, int maxDigits, int& digits) {
  digits = 0;
  int value = 0;
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
    // More than maxDigits digits fails rather than stopping, so "123" is not a two-digit day.
    if (++digits > maxDigits) return std::nullopt;
    value = value * 10 + (s[pos] - '0');
    ++pos;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

// The date at the start of s; pos is left after it.
std::optional<TDateTime> ScanDate(std::string_view s, size_t& pos, int currentYear,
                                  const TFormatSettings& fs) {
  int digits = 0;
  const auto day = ReadField(s, pos, 2, digits);
  // The day must be followed directly by the date separator. The month may end the text.
  if (!day || pos >= s.size() || s[pos] != fs.dateSeparator) return std::nullopt;
  ++pos;
  const auto month = ReadField(s, pos, 2, digits);
  if (!month) return std::nullopt;
  int year = currentYear;
  if (pos < s.size() && s[pos] == fs.dateSeparator) {
    ++pos;
    // A separator after the month with no digit after it is accepted and keeps currentYear.
    if (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      const auto y = ReadField(s, pos, 4, digits);
      if (!y) return std::nullopt;
      year = *y;
      // One or two digits pick the century that places the year at or after the threshold. With
      // currentYear 2024 the threshold is 1974, so "05" becomes 2005 and "80" becomes 1980. Three
      // or four digits are taken as they stand.
      if (digits <= 2) {
        const int threshold =
            fs.twoDigitYearStart != 0 ? fs.twoDigitYearStart : currentYear - 50;
        year += threshold / 100 * 100;
        if (year < threshold) year += 100;
      }
    }
  }
  // EncodeDate rejects impossible dates such as 31.02., which then fail to parse.
  const auto date = EncodeDate(year, *month, *day);
  if (!date) return std::nullopt;
  return *date;
}

// The time at pos; pos is left after it.
std::optional<TDateTime> ScanTime(std::string_view s, size_t& pos, const TFormatSettings& fs) {
  int digits = 0;
  const auto hour = ReadField(s, pos, 2, digits);
  if (!hour || pos >= s.size() || s[pos] != fs.timeSeparator) return std::nullopt;
  ++pos;
  const auto minute = ReadField(s, pos, 2, digits);
  if (!minute) return std::nullopt;
  int second = 0;
  int millisecond = 0;
  // Seconds are optional, and milliseconds can only follow seconds, introduced by the decimal
  // separator.
  if (pos < s.size() && s[pos] == fs.timeSeparator) {
    ++pos;
    const auto sec = ReadField(s, pos, 2, digits);
    if (!sec) return std::nullopt;
    second = *sec;
    if (pos < s.size() && s[pos] == fs.decimalSeparator) {
      ++pos;
      const auto ms = ReadField(s, pos, 3, digits);
      if (!ms) return std::nullopt;
      // The digits are read as a fraction of a second, so "5" is 500 ms, "05" is 50 ms and "005"
      // is 5 ms.
      millisecond = *ms * (digits == 1 ? 100 : digits == 2 ? 10 : 1);
    }
  }
  const auto time = EncodeTime(*hour, *minute, second, millisecond);
  if (!time) return std::nullopt;
  return *time;
}

std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  out += text;
  out += '\'';
  return out;
}

}  // namespace

TResult<TDateTime> StrToDate(std::string_view text, int currentYear,
                             const TFormatSettings& settings) {
  const std::string_view s = TrimBlanks(text);
  size_t pos = 0;
  const auto date = ScanDate(s, pos, currentYear, settings);
  // The trimmed text must be used up completely. The message quotes the text as it was given.
  if (!date || pos != s.size()) return Fehler(TFehlerKind::Syntax, Quoted(text) + " ist kein gültiges Datum");
  return *date;
}

TResult<TDateTime> StrToTime(std::string_view text, const TFormatSettings& settings) {
  const std::string_view s = TrimBlanks(text);
  size_t pos = 0;
  const auto time = ScanTime(s, pos, settings);
  if (!time || pos != s.size()) return Fehler(TFehlerKind::Syntax, Quoted(text) + " ist keine gültige Uhrzeit");
  return *time;
}

TResult<TDateTime> StrToDateTime(std::string_view text, int currentYear,
                                 const TFormatSettings& settings) {
  const std::string_view s = TrimBlanks(text);
  size_t pos = 0;
  const auto date = ScanDate(s, pos, currentYear, settings);
  if (date) {
    if (pos == s.size()) return *date;
    // Date and time must be separated by at least one space; tabs do not count.
    const size_t blanks = pos;
    while (pos < s.size() && s[pos] == ' ') ++pos;
    if (pos > blanks) {
      const auto time = ScanTime(s, pos, settings);
      // A negative date has the time subtracted, as in EncodeDateTime, so the fraction still
      // counts forward from midnight.
      if (time && pos == s.size()) return *date >= 0 ? *date + *time : *date - *time;
    }
  } else {
    pos = 0;  // a time alone is a time on 30.12.1899
    const auto time = ScanTime(s, pos, settings);
    if (time && pos == s.size()) return *time;
  }
  // A valid date followed by anything other than a valid time also fails; there is no fallback to
  // the date alone.
  return Fehler(TFehlerKind::Syntax, Quoted(text) + " ist kein gültiges Datum mit Uhrzeit");
}

double TextToFloat(std::string_view text, double defaultValue) {
  // The program's decimal separator is tried first, then a point. If both fail, defaultValue is
  // returned.
  if (auto v = ParseNumber(text, kDecimalSeparator)) return *v;
  if (auto v = ParseNumber(text, '.')) return *v;
  return defaultValue;
}

}  // namespace lomira
