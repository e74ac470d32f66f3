// What a rain file covers: its records read from end to end, the gaps its gap list marks, the
// check of a rain gauge's file and whether a run's period has rain data.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "base/error.h"
#include "simulation/rain_series.h"

namespace lomira {

class TK7Model;
class TREG;

// A stretch of time [From, To).
struct TRainSpan {
  TDateTime From = 0;
  TDateTime To = 0;
};

// A rain file read from its first to its last line.
struct TRainScan {
  std::filesystem::path File;
  TRainHeader Header;
  int Records = 0;            // usable lines, the closing line (or end mark) included
  TDateTime FirstRecord = 0;  // time of the first usable line
  TDateTime LastRecord = 0;   // time of the last usable line, where the data end
  std::vector<TRainLineFault> Faults;  // the first kRainFaultListLimit faulty lines
  int FaultCount = 0;                  // all faulty lines
  // The hours of lines whose values are faulty (their time is known): hours without data.
  std::vector<TRainSpan> FaultySpans;
};

// Reads the whole file with the reader of a run, so that it takes and passes over the same
// lines. Fails only where a run fails: missing file, damaged header, over-long line.
TResult<TRainScan> ScanRainFile(const std::filesystem::path& file);

// The gaps listed beside a rain file (GapListPathFor: "NAME_Luecken.txt"). A line
// "dd.mm.yyyy hh:mm bis dd.mm.yyyy hh:mm: N Schritte" marks N missing intervals from the first
// time; "...: h Stunden" marks the time up to the second. Other lines are text. No file, no
// gaps.
std::vector<TRainSpan> ReadRainGapList(const std::filesystem::path& gapFile, int intervalMinutes);

// How far the records may fall short of the header's period before the header counts as
// wrong: a month. A file that holds only the hours with rain cannot show where its dry data
// begin or end, so within this margin the header's period stands.
inline constexpr double kHeaderToleranceDays = 31.0;

// The hours a rain file has data for.
struct TRainCoverage {
  bool HasData = false;
  TDateTime DataStart = 0;  // the data period [DataStart, DataEnd)
  TDateTime DataEnd = 0;
  bool HeaderDisagrees = false;  // the records fall short of the header by more than a month
  std::vector<TRainSpan> Gaps;   // inside the data period, in order, not overlapping
};

// The data period: the header's period, narrowed to the first or last record where the records
// fall short of it by more than kHeaderToleranceDays; the end is the last record's time when
// that lies later. A file without records has no data. Gaps (the gap list's and the hours of
// faulty lines) are clipped to the data period and merged.
TRainCoverage CoverageOf(const TRainScan& scan, const std::vector<TRainSpan>& listedGaps);

enum class TRainPeriodVerdict {
  Covered,        // rain data for every hour
  PartlyCovered,  // hours without data, at most half: a warning, computed as dry
  Refused,        // wholly outside the data or more than half of the hours without data
};

struct TRainPeriodCheck {
  TRainPeriodVerdict Verdict = TRainPeriodVerdict::Covered;
  double PeriodHours = 0;   // h
  double MissingHours = 0;  // h without data: before, after the data and in gaps
  std::string Text;         // the row text; empty when covered
};

// Whether the period [from, to) has rain data in the coverage (which has data).
TRainPeriodCheck CheckRainPeriod(const TRainCoverage& coverage, TDateTime from, TDateTime to);

// A row of a check: severity ("Fehler!", "Warnung!"), subject, text.
struct TRainFinding {
  std::string Severity;
  std::string Subject;
  std::string Text;
  bool operator==(const TRainFinding&) const = default;
};

// At most this many faulty lines get a row of their own; one row counts the rest.
inline constexpr std::size_t kRainFaultRowLimit = 100;

// The check of one rain gauge's file, with the findings in the form of the run's error table.
struct TRainGaugeCheck {
  std::vector<TRainFinding> Findings;
  // The file is there but cannot be read (damaged header); the run stops on it when it opens
  // the file.
  std::optional<TFehler> ReadError;
  std::optional<TRainCoverage> Coverage;  // when the file could be read
};

// The rain-gauge check: the file is there ("Regendatei nicht gefunden"), every unusable line
// (a row each, up to kRainFaultRowLimit), a file without records, a header whose period the
// records contradict. Relative file names are looked up in projectFolder.
TRainGaugeCheck CheckRainGauge(const TREG& gauge, const std::filesystem::path& projectFolder);

// The rain-gauge check of every gauge a run of the model would use, read errors included.
std::vector<TRainFinding> CheckRainGauges(const TK7Model& model,
                                          const std::filesystem::path& projectFolder);

// "dd.mm.yyyy hh:nn", the form of every time in the rain messages.
std::string RainTimeText(TDateTime t);
// Hours as the messages give them: "8.760", "27,25".
std::string RainHoursText(double hours);

}  // namespace lomira
