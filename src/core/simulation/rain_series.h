// Rain series files of the rain gauges: header, line-by-line reading in step with the run's
// clock, positioning at the run start and the rain (or evaporation) served per step.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "base/error.h"

namespace lomira {

// Longest line a rain file may have, in bytes; a longer one is an error, never a buffer
// grown without bound (real lines have 80 characters).
inline constexpr std::size_t kRainLineLimit = 4096;

// The editor's single information line when a file cannot be read.
inline constexpr const char* kInvalidRainFileText =
    "Ungültige Regendatei kann nicht geöffnet werden.";

// What the header of a rain file states.
struct TRainHeader {
  std::string StationNumber;  // columns 1-5 of line 1, blanks removed
  std::string StationName;    // UTF-8; layout L trimmed, layout M kept with its blanks
  int Interval = 0;           // interval width, minutes: 1 or 5
  TDateTime FirstDate = 0;    // first date (-time) of the stated period
  TDateTime LastDate = 0;     // last date (-time) of the stated period
  char Layout = 'L';          // 'L' or 'M'
  int UnitExponent = 0;       // layout M: -3 means 1/1000 mm, any other value 1/100 mm
};

// The run's times and step values a gauge needs; the run fills one and updates Clock and
// StepEvaporation before every service.
struct TRainRun {
  TDateTime Clock = 0;         // current simulation time
  TDateTime ClockStart = 0;    // clock at the run's start (midnight before BalanceStart)
  TDateTime BalanceStart = 0;  // start of the balance period
  TDateTime BalanceEnd = 0;    // end of the balance period, the end of the run
  int StepSeconds = 300;       // length of one (sub-)step, s
  double StepEvaporation = 0;  // potential evaporation within one step, mm
};

// What one service hands out. Rain: Value >= 0 is the depth in mm of this step and the run
// sets RainInStep and LastRainTime := Clock. Dry: Value = -StepEvaporation.
struct TRainServed {
  double Value = 0;  // mm per step; negative = evaporation of a dry step
  bool Rain = false;
};

// Faulty data lines met while reading (unreadable times or values, short lines, times out of
// order or outside the header's period); what cannot be read counts as dry.
struct TRainDataFaults {
  int FirstLine = 0;  // line number of the first faulty line, 0 when none
  int Count = 0;      // number of faulty lines
};

// What is wrong with a data line.
enum class TRainFaultKind {
  BadTime,        // date or hour unreadable or impossible; the line is passed over
  OutsideHeader,  // time before the header's first date or after the day of its last date
  Backwards,      // time before that of the line taken before it; passed over
  OutOfPlace,     // time later than the next line's, which follows the line before it
  ShortLine,      // fewer than 80 columns; the fields present count
  BadValue,       // a value field that is no depth; it counts as 0
};

// One line that the reader could not use as it stands, with what is wrong with it.
struct TRainLineFault {
  int Line = 0;  // 1-based line number in the file
  TRainFaultKind Kind = TRainFaultKind::BadTime;
  TDateTime Time = 0;  // the line's time where it could be read (value faults), else 0
  std::string Text;    // German: "Zeile 17: Zeitstempel 01.01.9999 00:00 liegt ..."
};

// The most faults with their texts one reader keeps; beyond it they are only counted.
inline constexpr std::size_t kRainFaultListLimit = 1000;

// One rain file, open for an inspection or a run. Move-only; closes its file when destroyed.
class TRainSeries {
 public:
  TRainSeries();
  ~TRainSeries();
  TRainSeries(TRainSeries&& other) noexcept;
  TRainSeries& operator=(TRainSeries&& other) noexcept;
  TRainSeries(const TRainSeries&) = delete;
  TRainSeries& operator=(const TRainSeries&) = delete;

  // Opens a regular file and reads its header (layout M when columns 6-13 of line 1 hold
  // " 0 0   0", else L); the file then stands before the first data line. A missing file,
  // a directory or device, a damaged header or an interval other than 1 or 5 minutes give
  // a German message with the file name and line number.
  TResult<void> OpenSeries(const std::filesystem::path& path);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  const TRainHeader& Header() const { return header_; }
  const std::filesystem::path& Path() const { return path_; }

  // Reads lines up to the first one that starts later than LineTime (lines that do not
  // advance are skipped) and takes its values, in mm. Values are 0 when the clock has reached
  // the run's end, when the line starts at or after it or before ClockStart, and for the last
  // line of the file, which is never data. Returns whether a new line became current; an
  // error only for a line longer than kRainLineLimit.
  TResult<bool> ReadNextLine(const TRainRun& run);

  // Positions the open series for a run starting at run.ClockStart. Whether the series covers
  // the run is judged before, from the whole file (simulation/rain_coverage.h).
  TResult<void> Position(const TRainRun& run);

  // The rain of the step starting at run.Clock: the value of the interval holding the clock
  // spread evenly over the steps of that interval, or -StepEvaporation when the interval is
  // dry, before the current line, beyond the run's end or beyond the file. Reads the next
  // line with the last step of a line's twelfth interval. Allocates nothing.
  TResult<TRainServed> ServeRain(const TRainRun& run);

  bool LineTimeSet() const { return lineTimeSet_; }
  TDateTime LineTime() const { return lineTime_; }          // start of the current line
  const std::array<double, 13>& LineValues() const { return lineValues_; }  // [1..12], mm
  bool AtEnd() const { return !hasNext_; }                   // no further line to read

  TRainDataFaults DataFaults() const { return faults_; }
  // Keeps every faulty line (up to kRainFaultListLimit) with its text in *sink from now on;
  // nullptr stops it. A run leaves it off: the check before the run has listed them.
  void CollectFaults(std::vector<TRainLineFault>* sink) { faultSink_ = sink; }
  // The one row text summarising the data faults of this file, nothing when there were none.
  std::optional<std::string> DataFaultWarning() const;

 private:
  enum class TFetch { Line, End, TooLong };
  TFetch FetchRawLine(std::string& out);
  TResult<void> FetchNext();
  TResult<std::string> HeaderLine(int number);
  bool ParseLineTime(const std::string& line, TDateTime& time) const;
  // The values of a data line into LineValues; the kind of its first fault when it has one.
  std::optional<TRainFaultKind> ParseLineValues(const std::string& line);
  // Whether a line's time lies in the header's period (the day of the last date included, for
  // the closing line after the last data).
  bool InsideHeader(TDateTime t) const;
  // Counts a fault of the line just taken (current_); with a sink, keeps it with its text.
  // other: the neighbour's time for faults of order.
  void NoteFault(int lineNumber, TRainFaultKind kind, TDateTime time, TDateTime other);
  void ClearValues() { lineValues_.fill(0.0); }

  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  std::string fileText_;  // the path as shown in messages
  TRainHeader header_;
  double divisor_ = 1000.0;  // file unit -> mm

  std::vector<char> readBuffer_;
  std::size_t readPos_ = 0;
  std::size_t readLen_ = 0;
  bool fileEof_ = false;
  int physicalLine_ = 0;  // number of the last line taken from the file

  std::string current_;  // the line being taken (reused)
  std::string next_;     // look-ahead: the next non-blank line (reused)
  bool hasNext_ = false;
  int nextLineNo_ = 0;

  bool lineTimeSet_ = false;
  TDateTime lineTime_ = 0;
  std::array<double, 13> lineValues_{};

  TRainDataFaults faults_;
  std::vector<TRainLineFault>* faultSink_ = nullptr;
};

// The editor's information on a rain file: the five lines "Nummer des Regenschreibers: " ...
// "Enddatum: ...", or the single line kInvalidRainFileText when it cannot be read.
std::vector<std::string> RainFileInformation(const std::filesystem::path& path);

// Where a stored rain file name points: a relative name lies in the project folder; an
// absolute name stays. A name from a Windows project (drive letter, UNC or backslashes) is
// tried as a relative path in the project folder and then by its file name alone (also
// without regard to case). When nothing exists, the primary interpretation is returned.
std::filesystem::path ResolveRainFile(const std::filesystem::path& projectFolder,
                                      const std::string& storedName);

}  // namespace lomira
