/*
 * Pins down the German-style formatting and parsing in base/formats: FormatFloat patterns,
 * FloatToStr, the printf-like Format and TryFormat, FormatDateTime letters, and the date and
 * number parsers. Most tests run a table of rows through one call and compare exact strings. By
 * default the decimal separator is a comma, thousands and date parts use a point, and time parts
 * use a colon. Date parsing takes the current year as an argument, 2025 here, so the results do
 * not depend on the clock.
 */
#include "base/formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace lomira {
namespace {

struct FloatCase {
  const char* pattern;
  double value;
  const char* expected;
};

// EXPECT_EQ does not stop the loop, so every failing row is reported. The trace puts the pattern
// in quotes so that an empty pattern still shows.
void CheckFloatCases(std::initializer_list<FloatCase> cases) {
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << c.pattern << "\" " << c.value);
    EXPECT_EQ(FormatFloat(c.pattern, c.value), c.expected);
  }
}

// A ',' anywhere in the integer part turns on grouping for all integer digits. Rounding happens
// before grouping, so 999.5 under '#,##0' becomes 1000 and prints as '1.000'.
TEST(FormatFloat, GroupsThousandsAndPadsDecimals) {
  CheckFloatCases({
      {"###,##0.00", 1234567.891, "1.234.567,89"},
      {"###,##0.00", -1234.5, "-1.234,50"},
      {"###,##0.00", 0.0, "0,00"},
      {"###,##0.00", 12.0, "12,00"},
      {"#,##0", 999.5, "1.000"},           // the carry opens a new group
      {"#,##0", 999999.5, "1.000.000"},
      {"###,###,##0", 123.0, "123"},
      {"###,###,##0.000000000", 1234567.1, "1.234.567,100000000"},
      {"######0", 3500000.4, "3500000"},
      {"#0.0000", 0.25, "0,2500"},
      {"##0.000", 0.0005, "0,001"},
      {"0.00", 7.0, "7,00"},
      {"0", 123.0, "123"},
  });
}

// Rounding works on the double's exact value at the pattern's number of decimals. Only true halves
// go away from zero, which is why 2.675 and 1.005 round down.
TEST(FormatFloat, RoundsHalvesAwayFromZeroOnTheDecimalDigits) {
  CheckFloatCases({
      {"0.00", 0.125, "0,13"},          // an exact half: away from zero (Round() gives even)
      {"0.00", -0.125, "-0,13"},
      {"######0", 2.5, "3"},
      {"######0", -2.5, "-3"},
      {"0.0", 0.05, "0,1"},             // the double lies just above 0.05
      {"0.00", 2.675, "2,67"},          // the double lies just below 2.675
      {"0.00", 1.005, "1,00"},          // likewise
      {"#,##0.00", 129809.495, "129.809,49"},
      {"###,##0.00", -0.005, "-0,01"},  // the double lies just beyond -0.005
      // 18 significant digits of the double 0.1, the rest zeros.
      {"0.000000000000000000000", 0.1, "0,100000000000000006000"},
  });
}

// The sign is decided after rounding. In the third, zero section, anything that rounds to zero at
// the first section's precision counts as zero.
TEST(FormatFloat, ValuesRoundingToZeroHaveNoSign) {
  CheckFloatCases({
      {"###,##0.00", -0.004, "0,00"},
      {"0", -0.4, "0"},
      {"0", -0.6, "-1"},
      {"0.0", -0.0, "0,0"},
      {"0.00;(0.00);'null'", -0.001, "null"},  // rounded to zero: the zero section
      {"0.00;(0.00);'null'", 0.001, "null"},
  });
}

// Sections are positive;negative;zero. The negative section brings its own sign marks. Quoted text
// is copied literally, and '#' shows nothing for a zero integer part, so '#.00' gives ',50'.
TEST(FormatFloat, OptionalDigitsSectionsAndLiterals) {
  CheckFloatCases({
      {"#", 0.0, ""},
      {"#.##", 5.0, "5"},
      {"0.##", 1.5, "1,5"},
      {"#.00", 0.5, ",50"},
      {"####.#0", 12.5, "12,50"},
      {"####.#0", 0.5, ",50"},
      {".00", 5.5, "5,50"},                     // integer digits need no placeholder
      {"0.00;(0.00)", -5.0, "(5,00)"},
      {"0.00;(0.00)", 5.0, "5,00"},
      {"0.00;;'null'", -5.0, "-5,00"},          // empty section: the first, with a sign
      {"0.00;(0.00);'null'", 0.0, "null"},
      {"'ca. '0.0' m'", 2.25, "ca. 2,3 m"},
      {"\"Q = \"0.0", 1.0, "Q = 1,0"},
      {"'a;b' 0", 3.0, "a;b 3"},                // ";" inside quotes is no section break
      {"0 %", 12.0, "12 %"},
      {"abc", 5.0, "abc"},                      // no placeholder: only the text
  });
}

// '+' after E always prints the exponent sign, while '-' prints it only for negatives. The count
// of zeros sets the minimum exponent width. The mantissa keeps the pattern's integer digits: 12345
// under '00.0E+0' is 12,3E+3.
TEST(FormatFloat, ExponentForms) {
  CheckFloatCases({
      {"0.00E+00", 12345.0, "1,23E+04"},
      {"0.00E+00", 0.000123, "1,23E-04"},
      {"0.00E+00", -12345.0, "-1,23E+04"},
      {"0.00E+00", 0.0, "0,00E+00"},
      {"0.0e-0", 1500.0, "1,5e3"},
      {"0.0E+0000", 1.0, "1,0E+0000"},
      {"00.0E+0", 12345.0, "12,3E+3"},
  });
}

// 1e19 and 1e20 are printed in the exponent form, as is any value under an empty pattern. An
// unclosed quote runs to the end of the pattern.
TEST(FormatFloat, LargeValuesSpecialValuesAndOddPatterns) {
  CheckFloatCases({
      {"#,##0", 1e17, "100.000.000.000.000.000"},
      {"0", 123456789012345678.0, "123456789012345680"},  // 18 digits still fit
      {"0", 1e20, "1E20"},                                // beyond: the general form
      {"###,##0.00", -1e19, "-1E19"},
      {"", 0.1, "0,1"},
      {"0.00", std::nan(""), "NAN"},
      {"0.00", std::numeric_limits<double>::infinity(), "INF"},
      {"0.00", -std::numeric_limits<double>::infinity(), "-INF"},
      {"0.00", 1e-300, "0,00"},
      {"'unclosed 0", 5.0, "unclosed 0"},
  });
  // A 300-character pattern does not give 300 digits; it gives the plain general form.
  EXPECT_EQ(FormatFloat(std::string(300, '0'), 5.0), "5");  // overlong pattern
}

// At most 15 significant digits are shown, with no trailing zeros. The exponent form starts at
// 1e15, and below 1e-5 in magnitude: 0.00001 stays plain, while 0.000001 is written 1E-6.
TEST(FloatToStr, ShortestGeneralForm) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {0.0, "0"},
      {0.1, "0,1"},
      {-1234.5, "-1234,5"},
      {1.0 / 3.0, "0,333333333333333"},
      {2.0 / 3.0, "0,666666666666667"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1E15"},
      {0.00001, "0,00001"},
      {0.000001, "1E-6"},
      {-1.5e-7, "-1,5E-7"},
      {1e300, "1E300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FloatToStr(c.value), c.expected);
  }
}

// FormatN(width, decimals, value) groups digits and right-aligns them with spaces; it never cuts
// the result. FormatFixed does not group. Decimals are capped at 18, negative decimals count as 0,
// and the padded width stops at 255 characters.
TEST(FormatNumbers, FixedAndGroupedWithWidth) {
  EXPECT_EQ(FormatN(8, 2, 1234.5), "1.234,50");
  EXPECT_EQ(FormatN(10, 2, -1234.5), " -1.234,50");
  EXPECT_EQ(FormatN(8, 2, 3.14159), "    3,14");
  EXPECT_EQ(FormatN(8, 0, 1234567.5), "1.234.568");  // wider than 8: not cut
  EXPECT_EQ(FormatN(8, 2, -0.001), "    0,00");
  EXPECT_EQ(FormatN(8, 2, 0.125), "    0,13");
  EXPECT_EQ(FormatNumber(-999.999, 2), "-1.000,00");
  EXPECT_EQ(FormatFixed(-1234.5, 2), "-1234,50");
  EXPECT_EQ(FormatFixed(2.0, 6), "2,000000");
  EXPECT_EQ(FormatFixed(2.5, 0), "3");
  EXPECT_EQ(FormatFixed(1.0, 100), "1,000000000000000000");  // capped at 18 decimals
  EXPECT_EQ(FormatFixed(1.0, -5), "1");
  EXPECT_EQ(FormatFixed(1e25, 2), "1E25");
  EXPECT_EQ(FormatN(100000, 2, 1.0).size(), 255u);  // width capped
  EXPECT_EQ(FormatN(8, 2, std::nan("")), "     NAN");
}

// '%n' groups digits, and '%f' defaults to six decimals. Precision pads '%d' with zeros after the
// sign and cuts '%s'. '-' aligns left, '%x' prints upper-case hex, and '%e' shows 15 significant
// digits with a three-digit exponent.
TEST(Format, PrintfLikeTypes) {
  const struct {
    const char* pattern;
    TFormatArg arg;
    const char* expected;
  } cases[] = {
      {"%8.2n", 1234.5, "1.234,50"},
      {"%.0n", 1234567.0, "1.234.567"},
      {"%.5n", 0.000004, "0,00000"},
      {"%f", 1.5, "1,500000"},
      {"%n", 1234.5, "1.234,50"},
      {"%9.6f", 0.0000125, " 0,000013"},
      {"%.2f", 12LL, "12,00"},  // whole numbers pass for real types
      {"%d", 42LL, "42"},
      {"%5d", -42LL, "  -42"},
      {"%.4d", -42LL, "-0042"},
      {"%-6s|", std::string("ab"), "ab    |"},
      {"%.2s", std::string("Größe"), "Gr"},
      {"%6s", std::string("Größe"), " Größe"},  // width counts characters, not bytes
      {"%x", 255LL, "FF"},
      {"%.8x", 5LL, "00000005"},
      {"%e", 1234.5, "1,23450000000000E+003"},
      {"%.3e", -0.00012345, "-1,23E-004"},
      {"%g", 0.5, "0,5"},
      {"%s %%", std::string("50"), "50 %"},
      {"Wert: %0:s", std::string("x"), "Wert: x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Format(c.pattern, c.arg), c.expected);
  }
}

// A pattern that does not fit its argument makes Format return the argument in plain form, with
// doubles in the short general form. For the same input, TryFormat returns an empty optional.
TEST(Format, FailuresGiveThePlainValue) {
  const struct {
    const char* pattern;
    TFormatArg arg;
    const char* expected;
  } cases[] = {
      {"%d", std::string("abc"), "abc"},  // a text value for "%d" shows the raw value
      {"%d", 1.5, "1,5"},
      {"%s", 1.5, "1,5"},
      {"%s", 7LL, "7"},
      {"%q", 3LL, "3"},
      {"%", std::string("x"), "x"},
      {"%8.", std::string("x"), "x"},
      {"%s %s", std::string("x"), "x"},
      {"%*d", 4LL, "4"},
      {"%1:s", std::string("x"), "x"},
      {"% von QSx", 3.0, "3"},  // "% v" is no format: the label is not mistaken for one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Format(c.pattern, c.arg), c.expected);
    EXPECT_FALSE(TryFormat(c.pattern, std::span<const TFormatArg>(&c.arg, 1)).has_value());
  }
  // Plain specifiers use the arguments in order, while indexed ones can reorder them.
  const TFormatArg two[] = {std::string("a"), 2LL};
  EXPECT_EQ(TryFormat("%s-%d", two), "a-2");
  EXPECT_EQ(TryFormat("%1:d%0:s", two), "2a");
}

// 'm' means minutes only when it comes straight after an hour field; otherwise it is the month.
// 'n' is always minutes. Three or four letters give German short or full names. '/' and ':' become
// the date and time separators, and letters that are not codes are copied.
TEST(FormatDateTime, PatternLetters) {
  // The seventh argument, 7 milliseconds, is what z and zzz print.
  const double dt = *EncodeDateTime(2001, 2, 3, 4, 5, 6, 7);  // a Saturday
  const struct {
    const char* pattern;
    const char* expected;
  } cases[] = {
      {"dd.mm.yy hh:nn:ss", "03.02.01 04:05:06"},
      {"d.m.yyyy h:n:s", "3.2.2001 4:5:6"},
      {"hh:mm", "04:05"},  // m after h: minutes
      {"h:mm:ss", "4:05:06"},
      {"dd.mm.yyyy hh:mm", "03.02.2001 04:05"},
      {"hh dd mm", "04 03 02"},  // another letter between: the month again
      {"mm", "02"},
      {"ddd, dddd", "Sa, Samstag"},
      {"mmm mmmm", "Feb Februar"},
      {"ddddd", "03.02.2001"},
      {"dddddd", "Samstag, 3. Februar 2001"},
      {"z zzz", "7 007"},
      {"t", "04:05"},
      {"tt", "04:05:06"},
      {"c", "03.02.2001 04:05:06"},
      {"", "03.02.2001 04:05:06"},
      {"yyyy/mm/dd", "2001.02.03"},
      {"'Uhr' hh", "Uhr 04"},
      {"\"am\" dd", "am 03"},
      {"Q-dd", "Q-03"},
      {"'open", "open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(FormatDateTime(c.pattern, dt), c.expected);
  }
  EXPECT_EQ(FormatDateTime("mmmm", *EncodeDate(2001, 3, 1)), "März");
}

// The value is rounded to whole milliseconds before it is split into fields, so 0.4 ms before
// midnight carries into the next day, month and year.
TEST(FormatDateTime, ShortFormsRoundingAndOddValues) {
  const double midnight = *EncodeDate(2000, 12, 31);
  EXPECT_EQ(DateToStr(midnight + 0.75), "31.12.2000");
  EXPECT_EQ(TimeToStr(midnight + 0.75), "18:00:00");
  EXPECT_EQ(DateTimeToStr(midnight), "31.12.2000");  // midnight: no time
  EXPECT_EQ(DateTimeToStr(midnight + 1.0 / 86400.0), "31.12.2000 00:00:01");
  // 0.4 ms before the new year shows as the new year.
  EXPECT_EQ(FormatDateTime("dd.mm.yy hh:nn:ss", midnight + 1.0 - 0.4 / kMSecsPerDay),
            "01.01.01 00:00:00");
  // The day comes from the integer part and the time from the size of the fraction: -1.25 is day
  // -1 at 06:00.
  EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn", -1.25), "29.12.1899 06:00");
  EXPECT_EQ(FormatDateTime("dd.mm.yyyy", std::nan("")), "");
  EXPECT_EQ(DateTimeToStr(1e12), "");
  EXPECT_EQ(FormatDateTime(std::string(40, 'd'), midnight).empty(), false);
}

// StrToDateTime accepts day.month[.year] with an optional h:m[:s[,fraction]], and blanks around
// the parts. A missing year takes the given year. A two-digit year falls into the 100 years that
// start 50 years earlier, 1975 to 2074 here.
TEST(StrToDateTime, GermanDatesAndTimes) {
  const struct {
    const char* text;
    double expected;  // NaN: refused
  } cases[] = {
      {"01.01.2001", 36892},
      {" 1.1.2001 ", 36892},
      {"29.02.2000", 36585},
      {"1.1.01", 36892},         // two digits: within 50 years of 2025
      {"1.1.75", 27395},         // 1975
      {"1.1.74", 63555},         // 2074
      {"3.2.", 45691},           // the current year 2025
      {"3.2", 45691},
      {"01.01.2001 12:00", 36892.5},
      {"01.01.2001  06:00:00", 36892.25},
      {"01.01.2001 00:00:01,5", 36892 + 1.5 / 86400},
      {"29.12.1899 06:00", -1.25},
      {"18:00", 0.75},
      {"29.02.2001", NAN},
      {"1.13.2001", NAN},
      {"01.01.2001 24:00", NAN},
      {"01.01.2001 12", NAN},
      {"01.01.2001x", NAN},
      {"1/1/2001", NAN},
      {"", NAN},
      {"123.1.2001", NAN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto dt = StrToDateTime(c.text, 2025);
    if (std::isnan(c.expected)) {
      ASSERT_FALSE(dt.has_value());
      EXPECT_EQ(dt.error().message,
                std::string(1, '\'').append(c.text).append("' ist kein gültiges Datum mit Uhrzeit"));
    } else {
      ASSERT_TRUE(dt.has_value()) << dt.error().message;
      // 1e-11 of a day is under a microsecond, so the tolerance only absorbs floating-point error
      // in the time fraction.
      EXPECT_NEAR(*dt, c.expected, 1e-11);
    }
  }
  EXPECT_EQ(*StrToDate("01.01.2001", 2025), 36892.0);
  EXPECT_EQ(StrToDate("01.01.2001 12:00", 2025).error().message,
            "'01.01.2001 12:00' ist kein gültiges Datum");
  // 6:30 is 6.5 / 24 of a day.
  EXPECT_EQ(*StrToTime("6:30"), 0.2708333333333333);
  EXPECT_EQ(StrToTime("6").error().message, "'6' ist keine gültige Uhrzeit");
  // What DateTimeToStr writes reads back (the script's FORMATDATETIME relies on it).
  const double dt = *EncodeDateTime(2003, 7, 14, 13, 45, 30);
  // DateTimeToStr's text, even for a negative day, reads back to exactly the same double.
  EXPECT_EQ(*StrToDateTime(DateTimeToStr(dt), 2025), dt);
  EXPECT_EQ(*StrToDateTime(DateTimeToStr(-1.25), 2025), -1.25);
}

// TFormatSettings changes formatting and parsing alike. Parsing accepts only the configured date
// separator.
TEST(FormatSettings, OtherSeparatorsAndAFixedTwoDigitYearWindow) {
  TFormatSettings fs;
  fs.decimalSeparator = '.';
  fs.thousandSeparator = '\'';
  fs.dateSeparator = '/';
  fs.timeSeparator = '.';
  // A start year fixes the window at 1950 to 2049, whatever the current year passed in.
  fs.twoDigitYearStart = 1950;
  EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891, fs), "1'234'567.89");
  EXPECT_EQ(FormatFloat("", 0.5, fs), "0.5");
  EXPECT_EQ(FloatToStr(-1.5e-6, fs), "-1.5E-6");

  // 4 h 5 min 6 s is 14706 seconds, added as a fraction of 86400.
  const double dt = 36925 + (4 * 3600 + 5 * 60 + 6) / 86400.0;  // 03.02.2001 04:05:06
  EXPECT_EQ(FormatDateTime("c", dt, fs), "03/02/2001 04.05.06");
  EXPECT_EQ(FormatDateTime("dd/mm/yy hh:nn", dt, fs), "03/02/01 04.05");
  EXPECT_EQ(FormatDateTime("dd.mm", dt, fs), "03.02");  // only "/" and ":" are replaced
  EXPECT_NEAR(*StrToDateTime("3/2/2001 4.05.06", 2025, fs), dt, 1e-11);
  EXPECT_FALSE(StrToDate("03.02.2001", 2025, fs).has_value());

  // The window fixed at 1950..2049 against the default one of 50 years before 2025.
  const struct {
    const char* text;
    double fixedWindow;
    double defaultWindow;
  } years[] = {
      {"1/1/49", 54424, 54424},        // 2049 both
      {"1/1/50", 18264, 54424 + 365},  // 1950 / 2050
      {"1/1/74", 27030, 63555},        // 1974 / 2074
  };
  // Only the separator is changed, so the default window of 1975 to 2074 applies.
  TFormatSettings slashes;
  slashes.dateSeparator = '/';
  for (const auto& c : years) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(*StrToDate(c.text, 2025, fs), c.fixedWindow);
    EXPECT_EQ(*StrToDate(c.text, 2025, slashes), c.defaultWindow);
  }
}

// One decimal comma or point, a sign, an exponent and outer blanks are accepted. Anything else,
// including 'nan' and overflow, returns the fallback, which defaults to zero.
TEST(TextToFloat, DecimalCommaOrPointElseDefault) {
  const struct {
    const char* text;
    double fallback;
    double expected;
  } cases[] = {
      {"1,5", 0, 1.5},   {"1.5", 0, 1.5},     {" -2e3 ", 0, -2000}, {"0,001", 9, 0.001},
      {"abc", 7, 7},     {"", 0, 0},          {"1.234,5", -1, -1},  {"1,2,3", -1, -1},
      {"nan", 3, 3},     {"1e999", 4, 4},     {"+3", 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToFloat(c.text, c.fallback), c.expected);
  }
  EXPECT_EQ(TextToFloat("x"), 0.0);
}

}  // namespace
}  // namespace lomira
