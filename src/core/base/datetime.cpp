/*
 * Converts between calendar dates, times of day and the day-count TDateTime. The calendar work
 * goes through Unix day numbers: DaysFromCivil and CivilFromDays translate dates to and from days
 * since 1970, and kEpochOffset shifts those to days since 30.12.1899. Every decoder first passes
 * the value through SplitInRange, which rounds to whole milliseconds and rejects NaN and
 * out-of-range values, so the part accessors give zeros for such input. Negative values keep the
 * time as the magnitude of the fraction, and EncodeDateTime, DateTimeToSeconds and
 * SecondsToDateTime all follow that rule.
 */
#include "base/datetime.h"

#include <cmath>
#include <optional>
#include <fmt/format.h>

#include "base/numeric.h"

namespace lomira {

namespace {

// Days from 01.01.1970 of a proleptic Gregorian date (the usual era-based conversion).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // January and February are treated as the last months of the previous year, so each year runs
  // from March to February and the leap day falls at its end. doy is the day within that shifted
  // year.
  y -= m <= 2 ? 1 : 0;
  // The era is a floor division, so negative years land in the era before rather than being
  // truncated towards zero.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

TDateParts CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return {static_cast<int>(y), m, d};
}

// The offset is negative because 1899 lies before 1970. Subtracting it turns Unix days into the
// program's day numbers, so EncodeDate(1899, 12, 31) gives 1.
const int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);  // 30.12.1899 in Unix days

// Whole days (signed, towards zero) and milliseconds of the day, after rounding to ms.
struct TSplit {
  int64_t days;
  int64_t msecs;
};

TSplit Split(TDateTime dt) {
  // The day is the whole part towards zero and the time of day the magnitude of the
  // fraction, for negative values too. A time that rounds to 24:00 moves on to midnight of
  // the following calendar day, which for a negative value is the day number plus one.
  const double whole = std::trunc(dt);
  int64_t days = static_cast<int64_t>(whole);
  // For -1.25 the whole part is -1 and the fraction magnitude 0.25 gives 21600000 ms. That is day
  // -1 (29.12.1899) at 06:00.
  int64_t msecs = static_cast<int64_t>(std::nearbyint(std::fabs(dt - whole) * kMSecsPerDay));
  // A fraction that rounds to a full day moves on to the next day. For example, 0.9999999999 gives
  // 86400000 ms, so the result is day 1 at 00:00.
  if (msecs >= kMSecsPerDay) {
    msecs -= kMSecsPerDay;
    days += 1;
  }
  return {days, msecs};
}

// The split of dt when it lies in the date range (after rounding), else nothing.
std::optional<TSplit> SplitInRange(TDateTime dt) {
  // The coarse check keeps the int64 cast in Split within range. The exact range test can only
  // follow after rounding, because rounding may carry into the next day.
  if (!(dt > kMinDateTime - 2.0 && dt < kMaxDateTime + 2.0)) return std::nullopt;  // NaN too
  const TSplit s = Split(dt);
  if (s.days < kMinDateTime || s.days > kMaxDateTime) return std::nullopt;
  return s;
}

}  // namespace

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInYear(int year) { return IsLeapYear(year) ? 366 : 365; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

TResult<TDateTime> EncodeDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month)) {
    return Fehler(TFehlerKind::Range, fmt::format("Ungültiges Datum: {:02}.{:02}.{:04}", day, month, year));
  }
  // The day number is the Unix day count minus the offset.
  return static_cast<double>(DaysFromCivil(year, month, day) - kEpochOffset);
}

TResult<TDateTime> EncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999) {
    return Fehler(TFehlerKind::Range, fmt::format("Ungültige Uhrzeit: {:02}:{:02}:{:02}", hour, minute, second));
  }
  const int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  return static_cast<double>(ms) / kMSecsPerDay;
}

TResult<TDateTime> EncodeDateTime(int year, int month, int day, int hour, int minute,
                                  int second, int millisecond) {
  auto date = EncodeDate(year, month, day);
  if (!date) return date;
  auto time = EncodeTime(hour, minute, second, millisecond);
  if (!time) return time;
  // A negative date subtracts the time, so that the magnitude of the fraction is the time of day.
  // For example, 29.12.1899 (-1) at 06:00 (0.25) gives -1.25. Day 0 counts as non-negative and
  // adds the time.
  return *date >= 0 ? *date + *time : *date - *time;
}

TDateTimeParts DecodeDateTime(TDateTime dt) {
  TDateTimeParts parts;
  const auto s = SplitInRange(dt);
  if (!s) return parts;
  parts.date = CivilFromDays(s->days + kEpochOffset);
  int64_t ms = s->msecs;
  // The milliseconds of the day are peeled off from the smallest unit up. Each step keeps the
  // remainder and carries the quotient on.
  parts.time.millisecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  parts.time.second = static_cast<int>(ms % 60);
  ms /= 60;
  parts.time.minute = static_cast<int>(ms % 60);
  parts.time.hour = static_cast<int>(ms / 60);
  return parts;
}

TDateParts DecodeDate(TDateTime dt) { return DecodeDateTime(dt).date; }
TTimeParts DecodeTime(TDateTime dt) { return DecodeDateTime(dt).time; }

int YearOf(TDateTime dt) { return DecodeDate(dt).year; }
int MonthOf(TDateTime dt) { return DecodeDate(dt).month; }
int DayOf(TDateTime dt) { return DecodeDate(dt).day; }
int HourOf(TDateTime dt) { return DecodeTime(dt).hour; }
int MinuteOf(TDateTime dt) { return DecodeTime(dt).minute; }
int SecondOf(TDateTime dt) { return DecodeTime(dt).second; }

int DayOfYear(TDateTime dt) {
  const auto s = SplitInRange(dt);
  if (!s) return 0;
  const int64_t days = s->days + kEpochOffset;
  const TDateParts d = CivilFromDays(days);
  // The day of the year is the distance from 1 January of the same year plus one, so 1 January
  // gives 1.
  return static_cast<int>(days - DaysFromCivil(d.year, 1, 1) + 1);
}

int DayOfTheWeek(TDateTime dt) {
  const auto s = SplitInRange(dt);
  if (!s) return 0;
  // 01.01.1970 was a Thursday (4).
  const int64_t days = s->days + kEpochOffset;
  // Day 0 of the Unix count gives ((0 + 7 + 3) % 7) + 1 = 4, that is Thursday with Monday = 1.
  // Adding 7 before the second modulo keeps days before 1970 non-negative.
  return static_cast<int>(((days % 7 + 7 + 3) % 7) + 1);
}

TDateTime DateOf(TDateTime dt) { return std::trunc(dt); }

TDateTime StartOfYear(int year) {
  if (year < 1) year = 1;
  if (year > 9999) year = 9999;
  return static_cast<double>(DaysFromCivil(year, 1, 1) - kEpochOffset);
}

TDateTime StartOfTheYear(TDateTime dt) { return StartOfYear(YearOf(dt)); }

TDateTime StartOfNextYear(TDateTime dt) {
  const int year = YearOf(dt);
  // Past 9999 the year has no start within the date range; go on counting days.
  if (year >= 9999) return static_cast<double>(DaysFromCivil(10000, 1, 1) - kEpochOffset);
  return StartOfYear(year + 1);
}

int64_t DateTimeToSeconds(TDateTime dt) {
  if (std::isnan(dt)) return 0;
  if (std::fabs(dt) > 1e14) return Round(dt * kSecondsPerDay);  // saturates
  const double whole = std::trunc(dt);
  const int64_t days = static_cast<int64_t>(whole);
  // The fraction is rounded in seconds on its own, as its magnitude, matching the negative-value
  // convention.
  const int64_t secs = Round(std::fabs(dt - whole) * kSecondsPerDay);
  // For -1.25 this gives -86400 + 21600 = -64800, which is 18 hours before 30.12.1899 00:00.
  return days * kSecondsPerDay + secs;
}

TDateTime SecondsToDateTime(int64_t seconds) {
  int64_t days = seconds / kSecondsPerDay;
  int64_t secs = seconds % kSecondsPerDay;
  // The seconds of the day must be non-negative, so a negative remainder borrows a day. For
  // example, -90000 gives days -1 and secs -3600, which become days -2 and secs 82800.
  if (secs < 0) {
    secs += kSecondsPerDay;
    days -= 1;
  }
  const double fraction = static_cast<double>(secs) / kSecondsPerDay;
  const double d = static_cast<double>(days);
  // The result follows the negative-value convention: -90000 seconds gives -2 - 0.9583, that is
  // 28.12.1899 at 23:00, 25 hours before the epoch.
  return days >= 0 ? d + fraction : d - fraction;
}

TDateTime RoundToSecond(TDateTime dt) {
  if (!std::isfinite(dt)) return dt;
  // Rounding goes through whole seconds, so the result converts back to the same second count.
  return SecondsToDateTime(DateTimeToSeconds(dt));
}

}  // namespace lomira
