/*
 * Converts between day-count date values and calendar fields, and parses and formats dates and
 * times. A value counts days from 30.12.1899, with the time of day as its fraction. Decode and
 * Encode go through the civil-day helpers, which count from 1.1.1970, shifted by kEpochOffset. The
 * parsers split text at the locale's separators and pass the numbers to Encode or build a day
 * fraction. ToText and Format both start from Decode, so a value outside its range yields no text.
 */
#include "script/script_dates.h"

#include <cmath>
#include <cstdio>

namespace lomira::scriptdates {

namespace {

// Days from 1.1.1970 for a proleptic Gregorian date (H. Hinnant's algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Counting the year from March puts the leap day at its end, so months follow a fixed 153-day
  // pattern per five months. A 400-year era repeats every 146097 days, and the final subtraction
  // makes 1.1.1970 day 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Inverse of DaysFromCivil: z counts days from 1.1.1970. Month and day come from a March-based
// year, so January and February raise the year by one at the end.
void CivilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

// 30.12.1899 counted from 1.1.1970.
constexpr long long kEpochOffset = -25569;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Encode checks month before calling this, since kDays is indexed by m - 1.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Indexed 0 = Sunday to 6 = Saturday; Format maps dayOfWeek 7 (Sunday) to index 0.
const char* const kShortDays[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
const char* const kLongDays[] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                 "Donnerstag", "Freitag", "Samstag"};
const char* const kShortMonths[] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                    "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
const char* const kLongMonths[] = {"Januar", "Februar", "März",     "April",   "Mai",      "Juni",
                                   "Juli",   "August",  "September", "Oktober", "November",
                                   "Dezember"};

// Strips spaces and every control byte (values up to 32) from both ends.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return s;
}

// Splits "a<sep>b<sep>c" into up to three runs of 1 to 4 digits.
int SplitNumbers(std::string_view s, char sep, int out[3], int maxParts) {
  int count = 0;
  std::size_t i = 0;
  while (true) {
    if (count == maxParts) return -1;
    int digits = 0;
    int value = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      if (++digits > 4) return -1;
      value = value * 10 + (s[i] - '0');
      ++i;
    }
    if (digits == 0) return -1;
    out[count++] = value;
    if (i == s.size()) return count;
    if (s[i] != sep) return -1;
    ++i;
  }
}

// Zero-fills to at least width digits; wider values print in full, so width 2 and 2024 gives 2024.
void Pad(std::string& out, int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  out += buf;
}

}  // namespace

std::optional<TDateParts> Decode(double dateTime) {
  // The negated test also rejects NaN.
  if (!(dateTime >= kMinDateTime && dateTime < kMaxDateTime)) return std::nullopt;
  // Negative values count the day backwards and the fraction forwards, as the day count does.
  const double dayPart = std::trunc(dateTime);
  // For example, -1.25 gives dayPart -1 and fraction 0.25, which is 29.12.1899 at 06:00, not
  // 28.12. at 18:00.
  double fraction = std::fabs(dateTime - dayPart);
  long long ms = std::llround(fraction * 86400000.0);
  long long days = static_cast<long long>(dayPart);
  if (ms >= 86400000) ms = 86399999;  // a fraction rounding up to midnight stays on its day
  TDateParts p;
  CivilFromDays(days + kEpochOffset, p.year, p.month, p.day);
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.millisecond = static_cast<int>(ms % 1000);
  // 30.12.1899 was a Saturday; 1.1.1900 (day 2) a Monday.
  p.dayOfWeek = static_cast<int>(((days - 2) % 7 + 7) % 7) + 1;
  // Counts 1 for 1 January, taken as the distance from that year's first day.
  p.dayOfYear =
      static_cast<int>(days + kEpochOffset - DaysFromCivil(p.year, 1, 1)) + 1;
  return p;
}

std::optional<double> Encode(int year, int month, int day, int hour, int minute, int second,
                             int millisecond) {
  // Uses proleptic Gregorian leap rules, so 29.2.1900 is rejected.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999)
    return std::nullopt;
  // For example, 1.1.1900 gives DaysFromCivil -25567; subtracting kEpochOffset -25569 gives 2.
  const double days = static_cast<double>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochOffset);
  const double time = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) /
                      86400000.0;
  // Before the epoch the time is subtracted, matching Decode, which reads the fraction forward
  // from the truncated day.
  return days >= 0 ? days + time : days - time;
}

std::optional<double> ParseDate(std::string_view text, const TScriptLocale& loc,
                                int currentYear) {
  text = Trim(text);
  int parts[3] = {0, 0, 0};
  // The parts are day, month and year in that order; a single number fails.
  const int n = SplitNumbers(text, loc.dateSeparator, parts, 3);
  if (n < 2) return std::nullopt;
  int year = currentYear;
  if (n == 3) {
    year = parts[2];
    // Two-digit years: 00-49 are 20xx, 50-99 are 19xx.
    const std::size_t yearDigits = text.size() - text.rfind(loc.dateSeparator) - 1;
    if (yearDigits <= 2) year += year < 50 ? 2000 : 1900;
  }
  // Encode checks the day against the month, so 31.4. yields no value.
  return Encode(year, parts[1], parts[0]);
}

std::optional<double> ParseTime(std::string_view text, const TScriptLocale& loc) {
  text = Trim(text);
  int parts[3] = {0, 0, 0};
  // Seconds are optional and default to 0; milliseconds are not read.
  const int n = SplitNumbers(text, loc.timeSeparator, parts, 3);
  if (n < 2) return std::nullopt;
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
  // The result is a day fraction only, so 12:00 gives 0.5.
  return (parts[0] * 3600.0 + parts[1] * 60.0 + parts[2]) / 86400.0;
}

std::optional<double> ParseDateTime(std::string_view text, const TScriptLocale& loc,
                                    int currentYear) {
  text = Trim(text);
  // Only the first blank splits. Without one, the text is tried as a date first, so when both
  // separators are equal a date wins.
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) {
    if (auto d = ParseDate(text, loc, currentYear)) return d;
    return ParseTime(text, loc);
  }
  const auto d = ParseDate(text.substr(0, blank), loc, currentYear);
  const auto t = ParseTime(text.substr(blank + 1), loc);
  if (!d || !t) return std::nullopt;
  // Same sign rule as Encode, so the time lies forward from the day for negative dates.
  return *d >= 0 ? *d + *t : *d - *t;
}

std::optional<std::string> ToText(double dateTime, const TScriptLocale& loc) {
  const auto p = Decode(dateTime);
  if (!p) return std::nullopt;
  std::string out;
  Pad(out, p->day, 2);
  out += loc.dateSeparator;
  Pad(out, p->month, 2);
  out += loc.dateSeparator;
  Pad(out, p->year, 4);
  // The time part is added only when some field is non-zero. Milliseconds are never printed, so a
  // value with only milliseconds still gets " 00:00:00".
  if (p->hour || p->minute || p->second || p->millisecond) {
    out += ' ';
    Pad(out, p->hour, 2);
    out += loc.timeSeparator;
    Pad(out, p->minute, 2);
    out += loc.timeSeparator;
    Pad(out, p->second, 2);
  }
  return out;
}

std::optional<std::string> Format(std::string_view f, double dateTime, const TScriptLocale& loc) {
  const auto decoded = Decode(dateTime);
  if (!decoded) return std::nullopt;
  const TDateParts& p = *decoded;
  const int weekday0 = p.dayOfWeek % 7;  // 0 Sunday .. 6 Saturday
  std::string out;
  // Set only by an h run and cleared by the next letter run. Separators, quotes and other
  // non-letters leave it, so in "hh:mm" the m run prints minutes.
  bool lastWasHour = false;
  std::size_t i = 0;
  auto run = [&](char c) {
    std::size_t n = 0;
    while (i + n < f.size() && (f[i + n] | 0x20) == c) ++n;
    return n;
  };
  while (i < f.size()) {
    const char c = f[i];
    const char lc = static_cast<char>(c | 0x20);
    // Quoted text is copied as is; an unclosed quote takes the rest of the format.
    if (c == '\'' || c == '"') {
      const std::size_t end = f.find(c, i + 1);
      const std::size_t stop = end == std::string_view::npos ? f.size() : end;
      out.append(f.substr(i + 1, stop - i - 1));
      i = stop == f.size() ? stop : stop + 1;
      continue;
    }
    if (c == '/') {
      out += loc.dateSeparator;
      ++i;
      continue;
    }
    if (c == ':') {
      out += loc.timeSeparator;
      ++i;
      continue;
    }
    const bool letter = (lc >= 'a' && lc <= 'z');
    if (!letter) {
      out += c;
      ++i;
      continue;
    }
    std::size_t n = run(lc);
    bool hourNow = false;
    switch (lc) {
      case 'd':
        // One or two d give the day padded to that width, three give the short weekday name and
        // four or more the long one.
        if (n >= 4) out += kLongDays[weekday0];
        else if (n == 3) out += kShortDays[weekday0];
        else Pad(out, p.day, static_cast<int>(n));
        break;
      case 'm':
        if (lastWasHour && n <= 2) Pad(out, p.minute, static_cast<int>(n));
        else if (n >= 4) out += kLongMonths[p.month - 1];
        else if (n == 3) out += kShortMonths[p.month - 1];
        else Pad(out, p.month, static_cast<int>(n));
        break;
      case 'y':
        // One or two y give two digits; three or more give the four-digit year.
        if (n <= 2) Pad(out, p.year % 100, 2);
        else Pad(out, p.year, 4);
        break;
      case 'h':
        Pad(out, p.hour, n >= 2 ? 2 : 1);
        hourNow = true;
        break;
      case 'n':
        Pad(out, p.minute, n >= 2 ? 2 : 1);
        break;
      case 's':
        Pad(out, p.second, n >= 2 ? 2 : 1);
        break;
      case 'z':
        Pad(out, p.millisecond, n >= 3 ? 3 : 1);
        break;
      case 'c': {
        const auto t = ToText(dateTime, loc);
        if (t) out += *t;
        break;
      }
      // Any other letter is copied as its whole run.
      default:
        out.append(f.substr(i, n));
        break;
    }
    lastWasHour = hourNow;
    i += n;
  }
  return out;
}

}  // namespace lomira::scriptdates
