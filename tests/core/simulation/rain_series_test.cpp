/*
 * Tests the reading of rain files. OpenSeries reads a file's header, Position places the series
 * for a run, and ServeRain then hands out one value for each clock step: the rain of that step, or
 * the negative step evaporation when it is dry. ScanRainFile reports the faulty lines that a run
 * passes over or counts as dry. Helpers build runs, scratch folders and layout-L files, and
 * ServeSteps walks a run and keeps only its wet steps. The global operator new is replaced by a
 * counting one, so one test can show that stepping through a run allocates nothing.
 */
#include "simulation/rain_series.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <fstream>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "base/formats.h"
#include "simulation/rain_coverage.h"

// Counts every allocation of this test program, to show the per-step path makes none.
std::atomic<long> gAllocations{0};

// GCC 12 at -O3 takes the free() of these replaced operators for a mismatch with operator
// new (a false positive: both sides are the malloc family defined here).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  // Counts every call. A size of 0 asks malloc for 1 byte, because a successful new must return a
  // usable non-null pointer. A failed malloc throws std::bad_alloc, as the throwing form must.
  ++gAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The nothrow form too (std::stable_sort takes its buffer with it): every form that reaches the
// free() below must come from malloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // Counted like the throwing form, but a failed malloc returns null instead of throwing.
  ++gAllocations;
  return std::malloc(size == 0 ? 1 : size);
}
// All forms of new above take their memory from malloc, so every form of delete gives it back with
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace lomira {
namespace {

namespace fs = std::filesystem;

// An impossible date makes value() throw, which stops the test instead of giving a wrong time.
TDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return EncodeDateTime(year, month, day, hour, minute, second).value();
}

// Times are compared as text to the second, so two TDateTime doubles that differ only by rounding
// still match; "nn" stands for the minutes.
std::string Stamp(TDateTime dt) { return FormatDateTime("dd.mm.yyyy hh:nn:ss", dt); }

fs::path Fixture(const char* name) { return fs::path(LOMIRA_TEST_DATA_DIR) / "rain" / name; }

// A fresh folder for the files one test writes; removed afterwards.
class ScratchDir {
 public:
  // The folder is named after the suite and the test, so tests do not share files. remove_all
  // first clears what an earlier run left behind.
  ScratchDir() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::path(testing::TempDir()) /
            (std::string("rain_") + info->test_suite_name() + "_" + info->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  // Uses the error_code form of remove_all, so a failed removal cannot throw out of the
  // destructor.
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  // Binary mode writes the line ends exactly as the content gives them. The file is overwritten if
  // it exists.
  fs::path Write(const std::string& name, const std::string& content) const {
    const fs::path file = path_ / name;
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }

 private:
  fs::path path_;
};

// A run over the balance period [start, end) whose clock starts at midnight of the day before.
TRainRun RunFor(TDateTime balanceStart, TDateTime balanceEnd, int stepSeconds = 300) {
  // The clock starts at midnight of the day before the balance start, so every run serves one day
  // of lead-in first. ServeSteps expects every dry step to yield exactly -0.01, the negated
  // StepEvaporation.
  TRainRun run;
  run.BalanceStart = balanceStart;
  run.BalanceEnd = balanceEnd;
  run.ClockStart = DateOf(balanceStart) - 1.0;
  run.Clock = run.ClockStart;
  run.StepSeconds = stepSeconds;
  run.StepEvaporation = 0.01;
  return run;
}

// ExpectRain compares clock, the step's time as text. time keeps the raw value, so the annual sum
// can leave out the lead-in steps before the balance start.
struct RainStep {
  std::string clock;
  double value;
  TDateTime time = 0;
};

// Positions the series and serves every step from the clock start up to `until`; returns the
// steps with rain. Every dry step must hand out exactly the negative evaporation.
std::vector<RainStep> ServeSteps(TRainSeries& series, TRainRun run, TDateTime until) {
  // run is taken by value, so the caller's run keeps its clock. If positioning fails, the test is
  // marked failed and no steps are served.
  std::vector<RainStep> rain;
  auto positioned = series.Position(run);
  if (!positioned) {
    ADD_FAILURE() << positioned.error().message;
    return rain;
  }
  // Steps are counted in whole seconds rather than by adding fractions of a day, so the step times
  // do not drift over long runs.
  for (int64_t s = DateTimeToSeconds(run.ClockStart); s < DateTimeToSeconds(until);
       s += run.StepSeconds) {
    run.Clock = SecondsToDateTime(s);
    const auto served = series.ServeRain(run);
    // The first failed step ends the walk, so one fault does not produce a failure for each later
    // step.
    if (!served) {
      ADD_FAILURE() << served.error().message;
      break;
    }
    if (served->Rain) {
      rain.push_back({Stamp(run.Clock), served->Value, run.Clock});
    } else {
      // The comparison is exact: a dry step must give -0.01, not a nearby value.
      EXPECT_EQ(served->Value, -run.StepEvaporation) << Stamp(run.Clock);
    }
  }
  return rain;
}

// A mismatch in the number of steps returns from this helper only. Values must agree to within
// 1e-12 mm.
void ExpectRain(const std::vector<RainStep>& actual, const std::vector<RainStep>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].clock, expected[i].clock);
    EXPECT_NEAR(actual[i].value, expected[i].value, 1e-12) << expected[i].clock;
  }
}

// A layout-L data line: station 1, date, hour and twelve values of 5 columns.
std::string LineL(int day, int month, int year, int hour, const std::string& values) {
  // The head is 20 characters: station "00001", four spaces, day and month in 2 columns each, the
  // year in 4, a space and the hour in 2. The twelve 5-column values therefore start at column 21,
  // which puts value 2 in columns 26-30.
  char head[32];
  std::snprintf(head, sizeof head, "00001    %2d%2d%4d %2d", day, month, year, hour);
  return std::string(head) + values + "\n";
}
// Twelve fields of 5 columns, each 0.
const std::string kDryValues = "    0    0    0    0    0    0    0    0    0    0    0    0";

// A layout-L file with the stated period and the given data lines.
std::string FileL(const std::string& first, const std::string& last, const std::string& data) {
  return "00001  5Testreihe\n" + std::string(20, ' ') + first + last + "\nKopf\n" + data;
}

// Fields are given in TRainHeader order: station number, name, interval, first and last date,
// layout and unit exponent. The layout-M names keep their trailing spaces, since the name is read
// by its columns.
TEST(TRainSeries, ReadsTheHeaderOfBothLayoutsByTheirColumns) {
  struct Case {
    const char* file;
    TRainHeader expected;
  };
  const Case cases[] = {
      {"layout_l_5min.REG",
       {"12345", "Teststation Lindenau", 5, At(2000, 1, 1), At(2000, 1, 3), 'L', 0}},
      {"layout_m_5min.REG",
       {"54321", "Teststation Musterdorf        ", 5, At(2000, 12, 31), At(2001, 1, 1), 'M',
        -2}},
      {"layout_m_1min.REG",
       {"00777", "Minutenstation                ", 1, At(2010, 6, 15, 10), At(2010, 6, 15, 12),
        'M', -3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TRainSeries series;
    ASSERT_TRUE(series.OpenSeries(Fixture(c.file)).has_value());
    const TRainHeader& h = series.Header();
    EXPECT_EQ(h.StationNumber, c.expected.StationNumber);
    EXPECT_EQ(h.StationName, c.expected.StationName);
    EXPECT_EQ(h.Interval, c.expected.Interval);
    EXPECT_EQ(Stamp(h.FirstDate), Stamp(c.expected.FirstDate));
    EXPECT_EQ(Stamp(h.LastDate), Stamp(c.expected.LastDate));
    EXPECT_EQ(h.Layout, c.expected.Layout);
    EXPECT_EQ(h.UnitExponent, c.expected.UnitExponent);
  }
}

TEST(TRainSeries, LayoutLServesEachIntervalSkipsRepeatedTimesAndNeverTheLastLine) {
  // 10:00 holds 600 and 250 in its first and last interval, 11:00 is all zero, a second
  // 11:00 line (all 999) is skipped, 12:00 holds 1000; the closing line (5000s) is no data.
  TRainSeries series;
  ASSERT_TRUE(series.OpenSeries(Fixture("layout_l_5min.REG")).has_value());
  // The clock starts on 31.12.1999, before the file's data, so the lead-in day must be served as
  // dry.
  const TRainRun run = RunFor(At(2000, 1, 1), At(2000, 1, 4));
  ExpectRain(ServeSteps(series, run, run.BalanceEnd), {{"01.01.2000 10:00:00", 0.6},
                                                       {"01.01.2000 10:55:00", 0.25},
                                                       {"01.01.2000 12:00:00", 1.0}});
  // A repeated hour is passed over without being counted as a data fault, so there is no warning.
  EXPECT_EQ(series.DataFaults().Count, 0);
  EXPECT_EQ(series.DataFaultWarning(), std::nullopt);
}

TEST(TRainSeries, SplitsAnIntervalsRainOverItsSteps) {
  // 2 sub-steps of 2.5 min share 600/1000 mm as 0.3 + 0.3; a 1-minute step (set by another
  // gauge of 1-minute interval) gets a fifth. The total stays 0.6 + 0.25 + 1.0 mm.
  struct Case {
    int stepSeconds;
    std::vector<RainStep> firstSteps;
  };
  const Case cases[] = {
      {150, {{"01.01.2000 10:00:00", 0.3}, {"01.01.2000 10:02:30", 0.3}}},
      {75, {{"01.01.2000 10:00:00", 0.15}, {"01.01.2000 10:01:15", 0.15}}},
      {60, {{"01.01.2000 10:00:00", 0.12}, {"01.01.2000 10:01:00", 0.12}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stepSeconds);
    TRainSeries series;
    ASSERT_TRUE(series.OpenSeries(Fixture("layout_l_5min.REG")).has_value());
    const TRainRun run = RunFor(At(2000, 1, 1), At(2000, 1, 4), c.stepSeconds);
    const auto rain = ServeSteps(series, run, run.BalanceEnd);
    ASSERT_GE(rain.size(), 2u);
    ExpectRain({rain[0], rain[1]}, c.firstSteps);
    double total = 0;
    for (const RainStep& step : rain) total += step.value;
    EXPECT_NEAR(total, 1.85, 1e-12);
  }
}

TEST(TRainSeries, LayoutMHour24OnNewYearsEveIsMidnightOfTheNextYear) {
  // Header line 3 (all 900) is skipped by the header's count; units of 1/100 mm; the "E"
  // line at 01.01.2001 01:00 ends the series.
  TRainSeries series;
  // The run covers 31.12.2000 and 01.01.2001, so the hour-24 line has to fall on the first hour of
  // the new year to be served.
  ASSERT_TRUE(series.OpenSeries(Fixture("layout_m_5min.REG")).has_value());
  const TRainRun run = RunFor(At(2000, 12, 31), At(2001, 1, 2));
  ExpectRain(ServeSteps(series, run, run.BalanceEnd),
             {{"31.12.2000 23:00:00", 0.12}, {"01.01.2001 00:10:00", 2.5}});
  // After serving, the series stands on the "E" line, which is not served as rain.
  EXPECT_EQ(Stamp(series.LineTime()), "01.01.2001 01:00:00");
  EXPECT_TRUE(series.AtEnd());
}

TEST(TRainSeries, LinesOffTheHourServeFromTheirOwnStart) {
  // A layout-M line starting at 10:30 gives its first value at 10:30 and its last at 11:25,
  // whatever the position of these steps within the run's hour.
  const std::string file =
      "00002 0 0   0       Halbe Stunde\n" + std::string(20, ' ') +
      "    5   -20101200000000002012000000000    0\n"
      "0000201012000103000   100    0    0    0    0    0    0    0    0    0    0  200\n"
      "0000201012000120000     0    0    0    0    0    0    0    0    0    0    0    0\n";
  // The file is written into a scratch folder, so the test needs no fixture.
  ScratchDir dir;
  TRainSeries series;
  ASSERT_TRUE(series.OpenSeries(dir.Write("half.REG", file)).has_value());
  const TRainRun run = RunFor(At(2000, 1, 1), At(2000, 1, 2));
  ExpectRain(ServeSteps(series, run, run.BalanceEnd),
             {{"01.01.2000 10:30:00", 1.0}, {"01.01.2000 11:25:00", 2.0}});
}

// Positioning is done before the count is taken, so only the ServeRain calls of the loop are
// measured. The total of 1.85 mm and AtEnd show that the loop really read the whole file, at
// 2.5-minute steps.
TEST(TRainSeries, ServingAllocatesNothing) {
  TRainSeries series;
  ASSERT_TRUE(series.OpenSeries(Fixture("layout_l_5min.REG")).has_value());
  TRainRun run = RunFor(At(2000, 1, 1), At(2000, 1, 4), 150);
  ASSERT_TRUE(series.Position(run).has_value());
  double total = 0;
  const long before = gAllocations;
  for (int64_t s = DateTimeToSeconds(run.ClockStart); s < DateTimeToSeconds(run.BalanceEnd);
       s += run.StepSeconds) {
    run.Clock = SecondsToDateTime(s);
    const auto served = series.ServeRain(run);
    // Errors are not reported inside the counted loop, because building a failure message would
    // itself allocate.
    if (served && served->Rain) total += served->Value;
  }
  EXPECT_EQ(gAllocations - before, 0);
  EXPECT_NEAR(total, 1.85, 1e-12);
  EXPECT_TRUE(series.AtEnd());
}

// At a 60 s step each 1-minute interval is one step. At 30 s each value is split into two halves,
// so every wet minute appears twice at half its height.
TEST(TRainSeries, OneMinuteIntervalsCoverTwelveMinutesALine) {
  // Lines at 10:00, 10:12 and 10:30 in 1/1000 mm; 10:24-10:29 lie between lines and are dry.
  struct Case {
    int stepSeconds;
    std::vector<RainStep> expected;
  };
  const Case cases[] = {
      {60,
       {{"15.06.2010 10:00:00", 0.1},
        {"15.06.2010 10:11:00", 0.2},
        {"15.06.2010 10:12:00", 0.3},
        {"15.06.2010 10:41:00", 0.4}}},
      {30,
       {{"15.06.2010 10:00:00", 0.05},
        {"15.06.2010 10:00:30", 0.05},
        {"15.06.2010 10:11:00", 0.1},
        {"15.06.2010 10:11:30", 0.1},
        {"15.06.2010 10:12:00", 0.15},
        {"15.06.2010 10:12:30", 0.15},
        {"15.06.2010 10:41:00", 0.2},
        {"15.06.2010 10:41:30", 0.2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stepSeconds);
    TRainSeries series;
    ASSERT_TRUE(series.OpenSeries(Fixture("layout_m_1min.REG")).has_value());
    const TRainRun run = RunFor(At(2010, 6, 15), At(2010, 6, 16), c.stepSeconds);
    ExpectRain(ServeSteps(series, run, run.BalanceEnd), c.expected);
  }
}

TEST(TRainSeries, DataFaultsAreDryAndReportedOncePerFile) {
  const std::string data =
      LineL(1, 1, 2000, 1, "  100    0    0    0    0    0    0    0    0    0    0    0") +
      LineL(1, 1, 2000, 2, "  1x0  -10    0    0    0    0    0    0    0    0    0  300") +
      LineL(1, 1, 2000, 3, "  200  200") +                    // short line
      LineL(1, 1, 2000, 2, "  900  900  900  900  900  900  900  900  900  900  900  900") +
      "00001    xx 12000 04" + kDryValues + "\n" +           // unreadable date
      LineL(1, 1, 2000, 5, "  400    0    0    0    0    0    0    0    0    0    0    0") +
      LineL(2, 1, 2000, 0, kDryValues);
  ScratchDir dir;
  TRainSeries series;
  ASSERT_TRUE(series.OpenSeries(dir.Write("fault.REG", FileL(" 1  1 2000", " 1  1 2000", data))));
  const TRainRun run = RunFor(At(2000, 1, 1), At(2000, 1, 2));
  // Readable fields of faulty lines still count; "1x0", "-10" and missing fields are dry.
  ExpectRain(ServeSteps(series, run, run.BalanceEnd), {{"01.01.2000 01:00:00", 0.1},
                                                       {"01.01.2000 02:55:00", 0.3},
                                                       {"01.01.2000 03:00:00", 0.2},
                                                       {"01.01.2000 03:05:00", 0.2},
                                                       {"01.01.2000 05:00:00", 0.4}});
  EXPECT_EQ(series.DataFaults().FirstLine, 5);
  EXPECT_EQ(series.DataFaults().Count, 4);
  EXPECT_EQ(series.DataFaultWarning(),
            "Regendatei " + (dir.path() / "fault.REG").string() +
                ": 4 fehlerhafte Datenzeilen ab Zeile 5 als trocken gerechnet");
}

TEST(TRainSeries, UnusableLinesAreReportedAndTheLinesAfterThemAreRead) {
  // Header 01.01.2000 to 31.12.2000; data lines from file line 4, each hour's first value
  // (and the second where given) in 1/1000 mm; the last line closes the series.
  auto values = [](const char* first, const char* second = "    0") {
    return std::string(first) + second + "    0    0    0    0    0    0    0    0    0    0";
  };
  // The closing line on 02.01.2000 00:00 lies inside the header's year, so it counts among the
  // usable lines.
  const std::string close = LineL(2, 1, 2000, 0, kDryValues);
  struct Fault {
    int line;
    TRainFaultKind kind;
  };
  struct Case {
    const char* what;
    std::string data;
    std::vector<RainStep> rain;  // first value / 1000 mm at the hour; second at hh:05
    std::vector<Fault> faults;
    int records;  // usable lines, the closing line included
  };
  const Case cases[] = {
      {"line out of order: the 01:00 after 02:00 is passed over",
       LineL(1, 1, 2000, 1, values("  100")) + LineL(1, 1, 2000, 2, values("  200")) +
           LineL(1, 1, 2000, 1, values("  900")) + LineL(1, 1, 2000, 3, values("  300")) + close,
       {{"01.01.2000 01:00:00", 0.1}, {"01.01.2000 02:00:00", 0.2}, {"01.01.2000 03:00:00", 0.3}},
       {{6, TRainFaultKind::Backwards}},
       4},
      {"year 9999: the line is passed over, the rain after it stays",
       LineL(1, 1, 2000, 1, values("  100")) + LineL(1, 1, 9999, 2, values("  900")) +
           LineL(1, 1, 2000, 3, values("  300")) + LineL(1, 1, 2000, 4, values("  400")) + close,
       {{"01.01.2000 01:00:00", 0.1}, {"01.01.2000 03:00:00", 0.3}, {"01.01.2000 04:00:00", 0.4}},
       {{5, TRainFaultKind::OutsideHeader}},
       4},
      {"a day jumping ahead inside the header's period (11.01 between 01.01 01:00 and 03:00)",
       LineL(1, 1, 2000, 1, values("  100")) + LineL(11, 1, 2000, 2, values("  900")) +
           LineL(1, 1, 2000, 3, values("  300")) + close,
       {{"01.01.2000 01:00:00", 0.1}, {"01.01.2000 03:00:00", 0.3}},
       {{5, TRainFaultKind::OutOfPlace}},
       3},
      {"file cut in the middle of its last line",
       LineL(1, 1, 2000, 1, values("  100")) + LineL(1, 1, 2000, 2, values("  200")) +
           "00001     1 12000  3  300  3",
       {{"01.01.2000 01:00:00", 0.1}, {"01.01.2000 02:00:00", 0.2}},
       {{6, TRainFaultKind::ShortLine}},
       3},
      {"header only", "", {}, {}, 0},
      // Bits flipped: the hour " 2" became " :" (0x32 -> 0x3A), a "0" of 300 became "p"
      // (0x30 -> 0x70), the year 2000 became 3000 (0x32 -> 0x33). The second value 500 of the
      // 03:00 line is kept.
      {"bit flips",
       LineL(1, 1, 2000, 1, values("  100")) + "00001     1 12000  :" + values("  900") + "\n" +
           LineL(1, 1, 2000, 3, values("  3p0", "  500")) + LineL(1, 1, 3000, 4, values("  900")) +
           LineL(1, 1, 2000, 5, values("  600")) + close,
       {{"01.01.2000 01:00:00", 0.1}, {"01.01.2000 03:05:00", 0.5}, {"01.01.2000 05:00:00", 0.6}},
       {{5, TRainFaultKind::BadTime}, {6, TRainFaultKind::BadValue}, {7, TRainFaultKind::OutsideHeader}},
       4},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case overwrites lines.REG in the same folder. The header's period
    // 01.01.2000-31.12.2000 makes the years 9999 and 3000 fall outside it.
    const fs::path file = dir.Write("lines.REG", FileL(" 1  1 2000", "31 12 2000", c.data));
    const auto scan = ScanRainFile(file);
    ASSERT_TRUE(scan.has_value()) << scan.error().message;
    EXPECT_EQ(scan->Records, c.records);
    ASSERT_EQ(scan->Faults.size(), c.faults.size());
    // FaultCount must equal the number of listed faults here; none of these files has more faults
    // than are listed.
    EXPECT_EQ(scan->FaultCount, static_cast<int>(c.faults.size()));
    for (std::size_t i = 0; i < c.faults.size(); ++i) {
      EXPECT_EQ(scan->Faults[i].Line, c.faults[i].line);
      EXPECT_EQ(scan->Faults[i].Kind, c.faults[i].kind) << scan->Faults[i].Text;
      // rfind with position 0 only finds a match at the very start, so this checks that each text
      // begins with "Zeile N: ".
      EXPECT_EQ(scan->Faults[i].Text.rfind("Zeile " + std::to_string(c.faults[i].line) + ": ", 0), 0u)
          << scan->Faults[i].Text;
    }
    // A run reads the same lines: the rain of every usable line is served.
    TRainSeries series;
    ASSERT_TRUE(series.OpenSeries(file).has_value());
    const TRainRun run = RunFor(At(2000, 1, 1), At(2000, 1, 2));
    // The scan and the run must agree: a line the scan passes over serves no rain, and a line with
    // a bad value still serves its other values.
    ExpectRain(ServeSteps(series, run, run.BalanceEnd), c.rain);
  }
}

TEST(TRainSeries, FaultTextsSayWhatIsWrong) {
  const std::string data =
      LineL(1, 1, 2000, 1, "  100    0    0    0    0    0    0    0    0    0    0    0") +
      LineL(1, 1, 9999, 2, kDryValues) +
      LineL(1, 1, 2000, 3, "    0  1x0    0    0    0    0    0    0    0    0    0    0") +
      LineL(1, 1, 2000, 1, kDryValues) + LineL(2, 1, 2000, 0, kDryValues);
  ScratchDir dir;
  const auto scan = ScanRainFile(dir.Write("texts.REG", FileL(" 1  1 2000", "31 12 2000", data)));
  ASSERT_TRUE(scan.has_value());
  std::vector<std::string> texts;
  for (const TRainLineFault& f : scan->Faults) texts.push_back(f.Text);
  EXPECT_EQ(texts,
            (std::vector<std::string>{
                "Zeile 5: Zeitstempel 01.01.9999 02:00 liegt außerhalb des Zeitraums im "
                "Dateikopf; Zeile übergangen",
                "Zeile 6: Wert 2 (Spalten 26-30) ist keine Regenhöhe (\"1x0\"); als 0 gerechnet",
                "Zeile 7: Zeitstempel 01.01.2000 01:00 liegt vor dem der vorigen Zeile "
                "(01.01.2000 03:00); Zeile übergangen"}));
}

TEST(TRainSeries, DamagedHeadersAndMissingFilesAreErrorsWithFileAndLine) {
  // Both dates are valid, so each of the first cases fails on its interval alone.
  const std::string goodDates = " 1  1 2000 1  1 2001";
  const std::string longLine(5000, '1');
  // line is the file line the error must point to, for example 2 when only the first header line
  // exists, or 4 for an overlong first data line.
  struct Case {
    const char* what;
    std::string content;
    int line;
    std::string message;  // part of the message
  };
  const Case cases[] = {
      {"non-numeric interval", "00001 xxTest\n" + std::string(20, ' ') + goodDates + "\nKopf\n", 1,
       "Intervallbreite in Zeile 1"},
      {"interval of 10 minutes", "00001 10Test\n" + std::string(20, ' ') + goodDates + "\nKopf\n",
       1, "Intervallbreite 10 min in Zeile 1"},
      {"interval of 0 minutes", "00001  0Test\n" + std::string(20, ' ') + goodDates + "\nKopf\n",
       1, "zulässig sind 1 und 5 min"},
      {"non-numeric first date", FileL(" a  1 2000", " 1  1 2001", ""), 2, "Anfangsdatum"},
      {"impossible last date", FileL(" 1  1 2000", "31  2 2001", ""), 2, "Enddatum"},
      {"layout M with a bad date-time",
       "00001 0 0   0       Test\n" + std::string(20, ' ') +
           "    5   -33112200025000001012001000000    0\n",
       2, "Anfangsdatum"},
      {"layout M with missing extra header lines",
       "00001 0 0   0       Test\n" + std::string(20, ' ') +
           "    5   -33112200000000001012001000000    4\nnur eine\n",
       4, "Zeile 4 fehlt"},
      {"header of one line", "00001  5Test\n", 2, "Zeile 2 fehlt"},
      {"empty file", "", 1, "Zeile 1 fehlt"},
      {"overlong header line", longLine + "\n", 1, "länger als 4096 Zeichen"},
      {"overlong first data line", FileL(" 1  1 2000", " 1  1 2001", longLine), 4,
       "länger als 4096 Zeichen"},
  };
  ScratchDir dir;
  // Every case must fail as a syntax error naming the file in both its message and its file field.
  // It must leave the series closed, and RainFileInformation must give only the single text for an
  // invalid rain file.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir.Write("bad.REG", c.content);
    TRainSeries series;
    const auto opened = series.OpenSeries(file);
    ASSERT_FALSE(opened.has_value());
    EXPECT_NE(opened.error().message.find(c.message), std::string::npos) << opened.error().message;
    EXPECT_NE(opened.error().message.find(file.string()), std::string::npos);
    EXPECT_EQ(opened.error().file, file.string());
    EXPECT_EQ(opened.error().line, c.line);
    EXPECT_EQ(opened.error().kind, TFehlerKind::Syntax);
    EXPECT_FALSE(series.IsOpen());
    EXPECT_EQ(RainFileInformation(file), std::vector<std::string>{kInvalidRainFileText});
  }
}

TEST(TRainSeries, OpensOnlyRegularFiles) {
  ScratchDir dir;
  const fs::path fifo = dir.path() / "pipe.REG";
  // A FIFO in the scratch folder shows that a named pipe is refused like a directory or a device.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    fs::path path;
    const char* message;
    TFehlerKind kind;
  };
  const Case cases[] = {
      {dir.path() / "fehlt.REG", "Regendatei nicht gefunden: ", TFehlerKind::FileMissing},
      {dir.path(), "Regendatei ist keine gewöhnliche Datei: ", TFehlerKind::Io},
      {fifo, "Regendatei ist keine gewöhnliche Datei: ", TFehlerKind::Io},
      {"/dev/zero", "Regendatei ist keine gewöhnliche Datei: ", TFehlerKind::Io},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    TRainSeries series;
    const auto opened = series.OpenSeries(c.path);
    ASSERT_FALSE(opened.has_value());
    // The whole message must match: the fixed prefix followed by the path as given.
    EXPECT_EQ(opened.error().message, c.message + c.path.string());
    EXPECT_EQ(opened.error().kind, c.kind);
  }
}

TEST(TRainSeries, AnOverlongDataLineInTheRunIsAnErrorWithItsLineNumber) {
  const std::string data = LineL(1, 1, 2000, 1, kDryValues) + LineL(1, 1, 2000, 2, kDryValues) +
                           std::string(100000, '7') + "\n" + LineL(2, 1, 2000, 0, kDryValues);
  ScratchDir dir;
  const fs::path file = dir.Write("long.REG", FileL(" 1  1 2000", " 1  1 2000", data));
  TRainSeries series;
  ASSERT_TRUE(series.OpenSeries(file).has_value());
  TRainRun run = RunFor(At(2000, 1, 1), At(2000, 1, 2));
  // Positioning reads the 01:00 line; the look-ahead behind the 02:00 line meets line 6.
  ASSERT_TRUE(series.Position(run).has_value());
  TResult<TRainServed> served;
  // Stepping starts at 01:00 and goes on in 300 s steps until a ServeRain call fails or the
  // balance end is reached; the error is expected before the end.
  for (run.Clock = At(2000, 1, 1, 1); served.has_value() && run.Clock < run.BalanceEnd;
       run.Clock = SecondsToDateTime(DateTimeToSeconds(run.Clock) + 300)) {
    served = series.ServeRain(run);
  }
  ASSERT_FALSE(served.has_value());
  EXPECT_EQ(served.error().line, 6);
  EXPECT_EQ(served.error().message,
            "Zeile 6 der Regendatei " + file.string() + " ist länger als 4096 Zeichen");
}

TEST(RainFileInformation, ListsTheHeaderForTheGaugeEditor) {
  // The labels are padded to one column, and the station name keeps its trailing spaces.
  EXPECT_EQ(RainFileInformation(Fixture("layout_m_5min.REG")),
            (std::vector<std::string>{
                "Nummer des Regenschreibers: 54321",
                "Name des Regenschreibers:   Teststation Musterdorf        ",
                "Intervallbreite:            5 min",
                "Anfangsdatum:               31.12.2000",
                "Enddatum:                   01.01.2001",
            }));
  // For a 1-minute file the start date also shows its time, since such a series can start within a
  // day.
  EXPECT_EQ(RainFileInformation(Fixture("layout_m_1min.REG"))[3],
            "Anfangsdatum:               15.06.2010 10:00:00");
}

// Only Goerlitz.REG and Regen/Bautzen.REG exist in the project folder.
TEST(ResolveRainFile, FindsStoredNamesInTheProjectFolder) {
  ScratchDir dir;
  const fs::path project = dir.path();
  fs::create_directories(project / "Regen");
  dir.Write("Goerlitz.REG", "x");
  dir.Write("Regen/Bautzen.REG", "x");
  struct Case {
    std::string stored;
    fs::path expected;
  };
  // Drive letters, backslash paths and network paths are reduced to the file name, and the match
  // in the project folder ignores case. Relative names keep their subfolder, whichever slash they
  // use. The network path yields project/Bautzen.REG, although Bautzen.REG exists only under
  // Regen, because only the bare name is sought. Absolute POSIX names and the empty name come back
  // unchanged.
  const Case cases[] = {
      {"Goerlitz.REG", project / "Goerlitz.REG"},
      {"Regen/Bautzen.REG", project / "Regen/Bautzen.REG"},
      {"Regen\\Bautzen.REG", project / "Regen/Bautzen.REG"},
      {"C:\\Projekte\\Alt\\Goerlitz.REG", project / "Goerlitz.REG"},
      {"c:\\PROJEKTE\\GOERLITZ.reg", project / "Goerlitz.REG"},
      {"\\\\server\\regen\\Bautzen.REG", project / "Bautzen.REG"},  // missing: where it was sought
      {"D:\\Regen\\Fehlt.REG", project / "Fehlt.REG"},
      {"Fehlt.REG", project / "Fehlt.REG"},
      {"/daten/regen/Goerlitz.REG", "/daten/regen/Goerlitz.REG"},  // absolute names stay
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(ResolveRainFile(project, c.stored), c.expected);
  }
}

TEST(TRainSeries, ServesTheAnnualSumOfTheGoerlitzSeriesFor2000) {
  // Reference: 669.1 mm measured at DWD station 01684 in 2000 (5-minute values, UTC).
  TRainSeries series;
  ASSERT_TRUE(
      series.OpenSeries(fs::path(LOMIRA_SOURCE_DIR) / "examples/Regen/Goerlitz_01684_1993-2020.REG")
          .has_value());
  EXPECT_EQ(series.Header().Interval, 5);
  // The run begins on 31.12.1999, so the lead-in day would add rain from 1999 unless it is left
  // out below.
  const TRainRun run = RunFor(At(2000, 1, 1), At(2001, 1, 1));
  double sum = 0;
  for (const RainStep& step : ServeSteps(series, run, run.BalanceEnd)) {
    // Steps before the balance start are left out, so only the year 2000 is summed; the sum must
    // come to 669.1 mm within 0.1 mm.
    if (!TimeBefore(step.time, run.BalanceStart)) sum += step.value;
  }
  EXPECT_NEAR(sum, 669.1, 0.1);
  EXPECT_EQ(series.DataFaults().Count, 0);
}

}  // namespace
}  // namespace lomira
