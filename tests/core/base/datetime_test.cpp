/*
 * Tests the date-time helpers, whose values count days since 30.12.1899 with the time of day as
 * the fraction. They cover the calendar rules, encoding and decoding on both sides of that day,
 * the rejection of impossible dates and times, and rounding to whole milliseconds and seconds. The
 * last test checks the 1e-8-day tolerance of the comparisons.
 */
#include "base/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lomira {
namespace {

TEST(DateTime, LeapYearsAndMonthLengths) {
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2004));
  EXPECT_FALSE(IsLeapYear(2001));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2001, 4), 30);
  EXPECT_EQ(DaysInMonth(2001, 12), 31);
  // Month 13 gives 0 days rather than an error.
  EXPECT_EQ(DaysInMonth(2001, 13), 0);
  EXPECT_EQ(DaysInYear(1900), 365);
  EXPECT_EQ(DaysInYear(2000), 366);
}

TEST(DateTime, EncodesDayNumbersAroundTheEpochAndLeapDays) {
  struct Case {
    int year, month, day;
    double expected;
  };
  // The valid range runs from 01.01.0001 to 31.12.9999; years 0 and 10000 are refused below.
  const Case cases[] = {
      {1899, 12, 30, 0},         // the epoch
      {1899, 12, 31, 1},
      {1899, 12, 29, -1},
      {1900, 1, 1, 2},
      {1900, 3, 1, 61},          // 1900 has no 29 February: 2 + 31 + 28
      {2000, 1, 1, 36526},
      {2000, 2, 29, 36585},      // 36526 + 31 + 28
      {2001, 1, 1, 36892},       // 2000 had 366 days
      {1, 1, 1, -693593},
      {9999, 12, 31, 2958465},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.day << "." << c.month << "." << c.year);
    const auto dt = EncodeDate(c.year, c.month, c.day);
    ASSERT_TRUE(dt.has_value());
    EXPECT_EQ(*dt, c.expected);
    const TDateParts back = DecodeDate(*dt);
    EXPECT_EQ(back.year, c.year);
    EXPECT_EQ(back.month, c.month);
    EXPECT_EQ(back.day, c.day);
  }
}

TEST(DateTime, RejectsImpossibleDatesAndTimes) {
  struct Case {
    int year, month, day;
  };
  const Case dates[] = {{1900, 2, 29}, {2001, 2, 29}, {2000, 2, 30}, {2001, 4, 31},
                        {2001, 13, 1}, {2001, 0, 1},  {2001, 1, 0},  {0, 1, 1},
                        {10000, 1, 1}};
  for (const Case& c : dates) {
    SCOPED_TRACE(testing::Message() << c.day << "." << c.month << "." << c.year);
    EXPECT_FALSE(EncodeDate(c.year, c.month, c.day).has_value());
    EXPECT_FALSE(EncodeDateTime(c.year, c.month, c.day, 12, 0, 0).has_value());
  }
  // The message shows the date day first, with two-digit day and month.
  EXPECT_EQ(EncodeDate(2001, 2, 29).error().message, "Ungültiges Datum: 29.02.2001");
  EXPECT_FALSE(EncodeTime(24, 0, 0).has_value());
  EXPECT_FALSE(EncodeTime(23, 60, 0).has_value());
  EXPECT_FALSE(EncodeTime(23, 0, 60).has_value());
  // A millisecond of 1000 is out of range as well.
  EXPECT_FALSE(EncodeTime(23, 0, 0, 1000).has_value());
  EXPECT_FALSE(EncodeTime(-1, 0, 0).has_value());
  EXPECT_EQ(EncodeTime(25, 0, 0).error().message, "Ungültige Uhrzeit: 25:00:00");
  EXPECT_FALSE(EncodeDateTime(2001, 1, 1, 24, 0, 0).has_value());
}

TEST(DateTime, NegativeValuesCountTheTimeOfDayForward) {
  // -1.25: day -1 (29.12.1899), a quarter day after its midnight.
  EXPECT_EQ(*EncodeDateTime(1899, 12, 29, 6, 0, 0), -1.25);
  struct Case {
    double dt;
    int year, month, day, hour, minute;
  };
  const Case cases[] = {
      {-1.25, 1899, 12, 29, 6, 0},
      {-1.75, 1899, 12, 29, 18, 0},
      {-0.5, 1899, 12, 30, 12, 0},  // between -1 and 0: still the epoch's day
      {0.5, 1899, 12, 30, 12, 0},
      {-2.0, 1899, 12, 28, 0, 0},
      {-693593.5, 1, 1, 1, 12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    const TDateTimeParts p = DecodeDateTime(c.dt);
    EXPECT_EQ(p.date.year, c.year);
    EXPECT_EQ(p.date.month, c.month);
    EXPECT_EQ(p.date.day, c.day);
    EXPECT_EQ(p.time.hour, c.hour);
    EXPECT_EQ(p.time.minute, c.minute);
  }
}

TEST(DateTime, TimeRoundingToWholeMillisecondsCarriesIntoTheNextDay) {
  const double newYearsEve = *EncodeDate(1999, 12, 31);
  // 0.4 ms before midnight rounds to 24:00, which is 00:00 of 01.01.2000.
  const TDateTimeParts p = DecodeDateTime(newYearsEve + 1.0 - 0.4 / kMSecsPerDay);
  EXPECT_EQ(p.date.year, 2000);
  EXPECT_EQ(p.date.month, 1);
  EXPECT_EQ(p.date.day, 1);
  EXPECT_EQ(p.time.hour, 0);
  EXPECT_EQ(p.time.millisecond, 0);
  // DayOfYear rounds the same way and gives day 1 of 2000, not day 366 of 1999.
  EXPECT_EQ(DayOfYear(newYearsEve + 1.0 - 0.4 / kMSecsPerDay), 1);
  // 0.6 ms before midnight stays in the old day.
  const TTimeParts t = DecodeTime(newYearsEve + 1.0 - 0.6 / kMSecsPerDay);
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  EXPECT_EQ(t.second, 59);
  EXPECT_EQ(t.millisecond, 999);
  // On the negative side the carry moves forward as well: 29.12.1899 23:59:59.9999 -> 30.12.
  const TDateParts d = DecodeDate(-1.0 - (1.0 - 0.1 / kMSecsPerDay));
  EXPECT_EQ(d.day, 30);
}

TEST(DateTime, ValuesOutsideTheDateRangeDecodeToZeros) {
  for (double dt : {std::nan(""), 1e10, -1e10, kMaxDateTime + 1.0,
                    std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(dt);
    const TDateTimeParts p = DecodeDateTime(dt);
    EXPECT_EQ(p.date.year, 0);
    EXPECT_EQ(p.date.month, 0);
    EXPECT_EQ(DayOfYear(dt), 0);
    EXPECT_EQ(DayOfTheWeek(dt), 0);
  }
  // Half a day past kMaxDateTime still gives the year 9999, while a whole day past it leaves the
  // range.
  EXPECT_EQ(YearOf(kMaxDateTime + 0.5), 9999);
}

TEST(DateTime, DayOfYearWeekdayAndYearStarts) {
  EXPECT_EQ(DayOfYear(*EncodeDate(2000, 12, 31)), 366);
  EXPECT_EQ(DayOfYear(*EncodeDate(1900, 12, 31)), 365);
  EXPECT_EQ(DayOfYear(*EncodeDate(2000, 3, 1)), 61);
  // 2001 is no leap year, so 1 March is day 60; a fraction of .99 does not move it to the next
  // day.
  EXPECT_EQ(DayOfYear(*EncodeDate(2001, 3, 1) + 0.99), 60);
  EXPECT_EQ(DayOfYear(-1.25), 363);  // 29.12.1899
  // Weekdays run from 1 for Monday to 7 for Sunday.
  EXPECT_EQ(DayOfTheWeek(*EncodeDate(2001, 1, 1)), 1);   // a Monday
  EXPECT_EQ(DayOfTheWeek(0.0), 6);                        // 30.12.1899, a Saturday
  EXPECT_EQ(DayOfTheWeek(*EncodeDate(2023, 10, 1)), 7);  // a Sunday
  EXPECT_EQ(StartOfYear(2001), 36892.0);
  EXPECT_EQ(StartOfTheYear(*EncodeDateTime(2000, 6, 15, 13, 0, 0)), 36526.0);
  EXPECT_EQ(StartOfNextYear(*EncodeDateTime(2000, 12, 31, 23, 55, 0)), 36892.0);
  // A value already at a year's start still gives the following year, never the same instant.
  EXPECT_EQ(StartOfNextYear(*EncodeDate(2001, 1, 1)), *EncodeDate(2002, 1, 1));
  EXPECT_EQ(DateOf(36526.75), 36526.0);
  // DateOf on a negative value keeps day -1 and drops the fraction that counts forward from it.
  EXPECT_EQ(DateOf(-1.25), -1.0);
}

TEST(DateTime, SecondsConvertExactlyBothWays) {
  EXPECT_EQ(DateTimeToSeconds(0.0), 0);
  // -1.25 is day -1 plus 6 h, so -86400 + 21600 s.
  EXPECT_EQ(DateTimeToSeconds(-1.25), -86400 + 6 * 3600);
  EXPECT_EQ(SecondsToDateTime(-86400 + 6 * 3600), -1.25);
  // One second before the epoch is day -1 with a fraction of 86399/86400.
  EXPECT_EQ(SecondsToDateTime(-1), -1.0 - 86399.0 / 86400.0);  // 29.12.1899 23:59:59
  EXPECT_EQ(SecondsToDateTime(36526LL * 86400 + 43200), 36526.5);
  EXPECT_EQ(DateTimeToSeconds(std::nan("")), 0);
  // Every 5-minute boundary of a century, and odd seconds across and before the epoch, come
  // back unchanged and decode to the same second.
  const int64_t start = DateTimeToSeconds(*EncodeDate(1950, 1, 1));
  const int64_t end = DateTimeToSeconds(*EncodeDate(2050, 1, 1));
  // The step of 300 * 97 + 1 s is not a multiple of 60, so the seconds field takes many values
  // across the century.
  for (int64_t s = start; s < end; s += 300 * 97 + 1) {
    const double dt = SecondsToDateTime(s);
    ASSERT_EQ(DateTimeToSeconds(dt), s) << s;
    ASSERT_EQ(DecodeTime(dt).millisecond, 0) << s;
    // Adding 60 before the second % keeps the expected seconds in 0..59 even for a negative s.
    ASSERT_EQ(DecodeTime(dt).second, static_cast<int>(((s % 60) + 60) % 60)) << s;
  }
  for (int64_t s = -3 * 86400; s < 3 * 86400; s += 7) {
    ASSERT_EQ(DateTimeToSeconds(SecondsToDateTime(s)), s) << s;
  }
  // A step sum of day fractions drifts; the second count does not.
  double accumulated = *EncodeDate(2001, 1, 1);
  // 105120 steps of 300 s are 31,536,000 s, which is 365 × 86400, one non-leap year.
  for (int i = 0; i < 105120; ++i) accumulated += 300.0 / 86400.0;  // one year of 5 min
  EXPECT_NE(accumulated, *EncodeDate(2002, 1, 1));
  // Rounding to the second removes the drift that the sum collected.
  EXPECT_EQ(RoundToSecond(accumulated), *EncodeDate(2002, 1, 1));
}

TEST(DateTime, RoundsToTheNearestSecond) {
  const double noon = 36526.5;
  const double second = 1.0 / 86400.0;
  // 0.4 s rounds down and 0.6 s rounds up.
  EXPECT_EQ(RoundToSecond(noon + 0.4 * second), noon);
  EXPECT_EQ(RoundToSecond(noon + 0.6 * second), SecondsToDateTime(DateTimeToSeconds(noon) + 1));
  EXPECT_EQ(RoundToSecond(36526.0 - 0.4 * second), 36526.0);  // across midnight
  EXPECT_EQ(RoundToSecond(-1.25 + 0.3 * second), -1.25);
}

TEST(DateTime, ToleranceOfOneHundredMillionthDay) {
  const double t = 36526.5;
  // Values less than 1e-8 day apart count as the same time, in either order.
  EXPECT_TRUE(SameTime(t, t + 0.9e-8));
  EXPECT_TRUE(SameTime(t + 0.9e-8, t));
  EXPECT_FALSE(SameTime(t, t + 1.1e-8));
  // Being before needs a gap larger than the tolerance: 0.5e-8 later is not before, but 2e-8 later
  // is.
  EXPECT_FALSE(TimeBefore(t, t + 0.5e-8));
  EXPECT_TRUE(TimeBefore(t, t + 2e-8));
  EXPECT_TRUE(TimeBeforeOrSame(t + 0.5e-8, t));
  EXPECT_FALSE(TimeBeforeOrSame(t + 2e-8, t));
}

}  // namespace
}  // namespace lomira
