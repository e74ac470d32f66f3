// Date-time helpers of the scripts: days since 30.12.1899, parsing and formatting by the locale.
// Kept local to the scripts until the program-wide date module takes them over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "script/values.h"

namespace lomira::scriptdates {

// Calendar parts of a date-time; valid only for the years 1 to 9999.
struct TDateParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  int dayOfWeek = 0;  // 1 Monday .. 7 Sunday
  int dayOfYear = 0;  // 1 for 1 January
};

// Smallest and largest date-time value that still has a calendar date (1.1.0001, 31.12.9999).
inline constexpr double kMinDateTime = -693593.0;
inline constexpr double kMaxDateTime = 2958466.0;  // exclusive

// Splits a date-time; nothing for NaN or values outside the years 1 to 9999.
std::optional<TDateParts> Decode(double dateTime);

// Date-time of a calendar day and time; nothing for an invalid day or time.
std::optional<double> Encode(int year, int month, int day, int hour = 0, int minute = 0,
                             int second = 0, int millisecond = 0);

// Reads "d.m.yyyy" (also "d.m.yy" and "d.m" with the given year) with the locale's separator.
std::optional<double> ParseDate(std::string_view text, const TScriptLocale& loc, int currentYear);
// Reads "h:n" or "h:n:s" with the locale's separator.
std::optional<double> ParseTime(std::string_view text, const TScriptLocale& loc);
// Reads a date, a time, or a date followed by a blank and a time.
std::optional<double> ParseDateTime(std::string_view text, const TScriptLocale& loc,
                                    int currentYear);

// Formats by the usual pattern letters: d dd ddd dddd, m mm mmm mmmm, yy yyyy, h hh, n nn,
// s ss, z zzz, c, "/" and ":" for the locale's separators, texts in quotes kept as they are.
// An m directly after h or hh stands for minutes. Nothing for a value without a calendar date.
std::optional<std::string> Format(std::string_view pattern, double dateTime,
                                  const TScriptLocale& loc);

// "dd.mm.yyyy", plus " hh:nn:ss" when the time of day is not 0.
std::optional<std::string> ToText(double dateTime, const TScriptLocale& loc);

}  // namespace lomira::scriptdates
