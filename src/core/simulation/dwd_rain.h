// Import of measured rain from the station files of the German Weather Service (DWD) into a
// rain file of layout L (5-minute values) or M (1-minute values).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace lomira {

// One DWD station file: its name (for messages) and its text.
struct TDwdFile {
  std::string name;
  std::string text;
};

// Minutes since 1 January 1970 00:00 UTC; the whole import counts in these.
using TRainMinute = std::int64_t;

TRainMinute RainMinuteOf(int year, int month, int day, int hour = 0, int minute = 0);
// A day given as "dd.mm.yyyy" or "yyyy-mm-dd" (00:00); nothing when it is no valid date.
std::optional<TRainMinute> ParseRainDay(const std::string& text);
// "dd.mm.yyyy hh:mm"
std::string FormatRainMinute(TRainMinute minute);

struct TRainGap {
  TRainMinute from = 0;  // start of the first missing interval
  TRainMinute to = 0;    // end of the last missing interval
  double Hours() const { return static_cast<double>(to - from) / 60.0; }
};

struct TRainYearSum {
  int year = 0;
  double mm = 0.0;
};

// The imported series on a regular grid from `first` in steps of `interval` minutes.
struct TDwdSeries {
  std::string station;                 // station number, five digits
  int interval = 5;                    // 5 or 1 minutes
  TRainMinute first = 0;               // start of the first interval (UTC)
  std::vector<std::int32_t> values;    // rain depth per interval in 1/1000 mm, -1 missing
  TRainMinute End() const { return first + interval * static_cast<TRainMinute>(values.size()); }
};

struct TDwdImportOptions {
  int interval = 5;                      // minutes of the written series: 5 or 1
  std::optional<TRainMinute> from;       // first day (00:00) of the period
  std::optional<TRainMinute> to;         // last day of the period (included)
};

// Reads and merges the files of one station. Time stamps are turned into UTC: the 10-minute
// product counts in CET before 2000. Overlapping files give every interval once (the value of
// the file read first). A damaged line gives a German message naming file and line.
TResult<TDwdSeries> ReadDwdFiles(const std::vector<TDwdFile>& files, const TDwdImportOptions& options);

std::vector<TRainGap> GapsOf(const TDwdSeries& series);
std::vector<TRainYearSum> AnnualSums(const TDwdSeries& series);

// The text of the rain file: layout L for 5-minute series, layout M for 1-minute series.
// Only lines with rain are written, and a closing line after the period.
TResult<std::string> RainFileText(const TDwdSeries& series, const std::string& stationName);

// The summary printed after an import (period, annual sums, gaps, largest value).
std::string RainImportSummary(const TDwdSeries& series);
// The companion list of gaps.
std::string RainGapListText(const TDwdSeries& series);
// The companion file of a rain file: "NAME_Luecken.txt" in the same folder.
std::string GapListPathFor(const std::string& rainFile);

// Reads the files (a station's zip: its produkt_*.txt members), merges, writes the rain file and
// its gap list atomically. Nothing is written when any input is damaged.
TResult<TDwdSeries> ImportDwdRain(const std::vector<std::string>& inputs, const std::string& outFile,
                                  const TDwdImportOptions& options);

}  // namespace lomira
