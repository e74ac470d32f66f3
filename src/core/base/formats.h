// Display formatting of numbers and date-times with the German separators (or those of a
// TFormatSettings), and reading numbers and dates typed by the user.
//
// The number patterns are those of the program's lists and sheets ("###,##0.00", "#0.0000",
// "0.0;-0.0;'-'", "0.00E+00"); the date patterns use the letters d, m, y, h, n, s, z, t, c.
// Rounding in all number formats: the value is first taken to 18 significant decimal digits,
// then rounded to the shown decimals with halves away from zero (0.125 -> "0,13"; the double
// nearest to 2.675 lies below it and gives "2,67"). A value that rounds to zero is shown
// without a sign ("0,00" for -0.004). This differs from Round(), which rounds halves to even.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/datetime.h"

namespace lomira {

inline constexpr char kDecimalSeparator = ',';
inline constexpr char kThousandSeparator = '.';
inline constexpr char kDateSeparator = '.';
inline constexpr char kTimeSeparator = ':';
inline constexpr std::string_view kShortDateFormat = "dd/mm/yyyy";  // "/": the date separator
inline constexpr std::string_view kLongDateFormat = "dddd, d. mmmm yyyy";
inline constexpr std::string_view kShortTimeFormat = "hh:nn";
inline constexpr std::string_view kLongTimeFormat = "hh:nn:ss";

// The separators and the reading rule for two-digit years that the functions below follow;
// the defaults are the German ones of the program's lists and sheets. The script interpreter
// passes its own locale.
struct TFormatSettings {
  char decimalSeparator = kDecimalSeparator;
  char thousandSeparator = kThousandSeparator;
  char dateSeparator = kDateSeparator;
  char timeSeparator = kTimeSeparator;
  // Two-digit years fall in the hundred years from this year on (1950: 50 -> 1950,
  // 49 -> 2049); 0 means from 50 years before the current year.
  int twoDigitYearStart = 0;
};

// A number by a pattern: "0" digit or zero, "#" digit or nothing, the first "." the decimal
// separator, any "," thousands grouping (both written as `settings` gives them), "E+"/"E-"/
// "e+"/"e-" with up to four "0" an exponent, text in ' or " quotes and every other character
// literal; up to three sections separated by ";" for positive, negative and zero values (an
// empty or missing section uses the first, with a "-" in front of negative values). An empty
// pattern, a pattern over 255 characters and a value needing more than 18 integer digits give
// FloatToStr's text. NaN and infinities give "NAN", "INF", "-INF".
std::string FormatFloat(std::string_view pattern, double value,
                        const TFormatSettings& settings = {});

// The shortest general form with up to 15 significant digits ("0,1", "1234,5", "1E20",
// "1,5E-6"): fixed notation from 0,00001 up to 15 integer digits, otherwise an exponent.
std::string FloatToStr(double value, const TFormatSettings& settings = {});

// Fixed point with `decimals` places (capped to 0..18), no grouping: like "%.2f" -> "-1234,50".
std::string FormatFixed(double value, int decimals);
// As FormatFixed with thousands grouping: like "%.2n" -> "-1.234,50".
std::string FormatNumber(double value, int decimals);
// "%W.Pn": FormatNumber right-aligned in at least `width` characters (width capped to 255).
std::string FormatN(int width, int precision, double value);

// One argument of Format: a whole number, a real or a text.
using TFormatArg = std::variant<long long, double, std::string>;

// printf-like formatting as the program's patterns use it: "%" [index ":"] ["-"] [width]
// ["." precision] type, with the types d (whole number, precision = minimum digits),
// x (hexadecimal), f (fixed point, 6 decimals unless given: the polyline points and the
// dimension texts are written with a bare "%f"), n (fixed point with grouping, 2 decimals
// unless given), e (exponent, precision 15), g (general, precision 15), s (text, precision =
// maximum characters) and "%%" for a percent sign. Whole numbers are accepted for f, n, e and g.
// Returns nothing when the pattern is malformed, names a type it does not know, runs out of
// arguments or meets an argument of the wrong kind (a text for "%d").
std::optional<std::string> TryFormat(std::string_view pattern, std::span<const TFormatArg> args);

// TryFormat with one argument; on any failure the argument's plain text (a text as it is,
// numbers as FloatToStr or decimal digits), never an exception.
std::string Format(std::string_view pattern, const TFormatArg& arg);

// The plain text of an argument as Format falls back to it.
std::string FormatArgText(const TFormatArg& arg);

// A date-time by a pattern: d, dd (day), ddd, dddd (day name "Mo", "Montag"), ddddd (short
// date), dddddd (long date); m, mm (month; minutes when directly after an h or hh specifier,
// literal characters in between not counting), mmm, mmmm (month name "Mrz", "März"); yy, yyyy;
// h, hh; n, nn; s, ss; z, zzz (milliseconds); t (short time), tt (long time); c (short date
// and, unless midnight, the long time); "/" and ":" the date and time separators of
// `settings`; quoted text literal; every other character literal. An empty pattern means "c".
// The value is split after rounding to whole milliseconds, so 23:59:59.9996 shows as 00:00:00
// of the next day. A value outside the date range (or NaN) gives an empty text.
std::string FormatDateTime(std::string_view pattern, TDateTime dt,
                           const TFormatSettings& settings = {});

std::string DateToStr(TDateTime dt);      // "31.12.2000"
std::string TimeToStr(TDateTime dt);      // "23:05:09"
std::string DateTimeToStr(TDateTime dt);  // "31.12.2000 23:05:09", "31.12.2000" at midnight

// Dates and times typed by the user or read from texts, by the German rules: "d.m.yyyy",
// "d.m.yy", "d.m." or "d.m" (in `currentYear`); times "h:n", "h:n:s", "h:n:s,zzz"; a date-time
// is a date, optionally followed by blanks and a time, or a time alone. The separators are
// those of `settings`. A two-digit year yy is taken in the century that puts it at or after
// currentYear - 50 (in 2025: 75 -> 1975, 74 -> 2074) unless `settings` fixes the window.
// Anything else yields the German message "'…' ist kein gültiges Datum" (… "keine gültige
// Uhrzeit", … "kein gültiges Datum mit Uhrzeit").
TResult<TDateTime> StrToDate(std::string_view text, int currentYear,
                             const TFormatSettings& settings = {});
TResult<TDateTime> StrToTime(std::string_view text, const TFormatSettings& settings = {});
TResult<TDateTime> StrToDateTime(std::string_view text, int currentYear,
                                 const TFormatSettings& settings = {});

// A number typed by the user: the decimal comma, or failing that a point ("1,5", "1.5",
// " -2e3 "); no thousands separators. A text that is no number gives `defaultValue`.
double TextToFloat(std::string_view text, double defaultValue = 0.0);

}  // namespace lomira
