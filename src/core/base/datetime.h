// Date-times as day counts: whole part = days since 30.12.1899, fraction = time of day.
#pragma once

#include <cstdint>

#include "base/error.h"

namespace lomira {

// Days since 30.12.1899 00:00. For values below zero the fraction still counts forward
// from midnight: -1.25 is 29.12.1899 06:00 (day = whole part towards zero, time = |fraction|).
// Values between -1 and 0 therefore fall on 30.12.1899, like their positive mirror images.
using TDateTime = double;

// Two times closer than this (in days, about 0.86 ms) count as equal.
inline constexpr double kTimeEpsilon = 1e-8;

inline constexpr int64_t kSecondsPerDay = 86400;
inline constexpr int64_t kMSecsPerDay = 86400000;

// Date-times of 01.01.0001 00:00 and of 31.12.9999 00:00, the range the decoders accept.
inline constexpr double kMinDateTime = -693593.0;
inline constexpr double kMaxDateTime = 2958465.0;

struct TDateParts {
  int year = 0;   // 1..9999; 0 when the value lies outside the date range or is NaN
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

struct TTimeParts {
  int hour = 0;         // 0..23
  int minute = 0;       // 0..59
  int second = 0;       // 0..59
  int millisecond = 0;  // 0..999
};

struct TDateTimeParts {
  TDateParts date;
  TTimeParts time;
};

bool IsLeapYear(int year);  // Gregorian: 1900 is not, 2000 is
int DaysInYear(int year);
int DaysInMonth(int year, int month);  // 0 for a month outside 1..12

// The day number of a calendar date; years 1..9999. An impossible date (31.02., month 13)
// yields a German message naming it.
TResult<TDateTime> EncodeDate(int year, int month, int day);

// The fraction of a day of a time of day: hour 0..23, minute and second 0..59, ms 0..999.
TResult<TDateTime> EncodeTime(int hour, int minute, int second, int millisecond = 0);

// Date and time together; before 30.12.1899 the time is subtracted, so that the value
// decodes to the given date and time again.
TResult<TDateTime> EncodeDateTime(int year, int month, int day, int hour, int minute,
                                  int second, int millisecond = 0);

// Splits a date-time after rounding it to whole milliseconds; a time that rounds to 24:00
// belongs to the next day. Outside kMinDateTime..kMaxDateTime (and for NaN) all parts are 0.
TDateTimeParts DecodeDateTime(TDateTime dt);
TDateParts DecodeDate(TDateTime dt);
TTimeParts DecodeTime(TDateTime dt);

int YearOf(TDateTime dt);
int MonthOf(TDateTime dt);
int DayOf(TDateTime dt);
int HourOf(TDateTime dt);
int MinuteOf(TDateTime dt);
int SecondOf(TDateTime dt);
int DayOfYear(TDateTime dt);     // 1 for 1 January; 0 outside the date range
int DayOfTheWeek(TDateTime dt);  // 1 Monday .. 7 Sunday; 0 outside the date range

// Midnight of the day of dt (the whole part towards zero, as the convention above says).
TDateTime DateOf(TDateTime dt);
// 1 January 00:00 of the given year (clamped to 1..9999), of dt's year, of the year after.
TDateTime StartOfYear(int year);
TDateTime StartOfTheYear(TDateTime dt);
TDateTime StartOfNextYear(TDateTime dt);

// Whole seconds since 30.12.1899 00:00, to the nearest second (halves to even); NaN gives 0,
// values beyond the int64 range saturate. Exact inverse of SecondsToDateTime.
int64_t DateTimeToSeconds(TDateTime dt);
TDateTime SecondsToDateTime(int64_t seconds);

// dt rounded to the nearest whole second.
TDateTime RoundToSecond(TDateTime dt);

// Comparisons with the tolerance kTimeEpsilon.
inline bool SameTime(TDateTime a, TDateTime b) {
  return a - b < kTimeEpsilon && b - a < kTimeEpsilon;
}
// a lies clearly before b.
inline bool TimeBefore(TDateTime a, TDateTime b) { return a < b - kTimeEpsilon; }
// a lies before b or at the same time.
inline bool TimeBeforeOrSame(TDateTime a, TDateTime b) { return a < b + kTimeEpsilon; }

}  // namespace lomira
