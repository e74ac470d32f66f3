// The printed event table: the table of the event view laid out by the band report engine,
// its captions repeated on every page, the window's caption and the page number on each.
#pragma once

#include <string>
#include <vector>

#include "report/band_report.h"

namespace lomira {

class TTable;

// Geometry of the printed event table (mm). Rows are one line of 7-point text each; a cell
// wider than its column wraps, which makes its row taller.
inline constexpr double kEventPrintTopMm = 20;
inline constexpr double kEventPrintLeftMm = 25;
inline constexpr double kEventPrintHeaderMm = 10;  // page header: caption and date
inline constexpr double kEventPrintLineMm = 4;     // one line of a row or of the captions
inline constexpr double kEventPrintFooterMm = 5;   // page footer: program and page number
inline constexpr double kEventPrintGapMm = 2;      // after the text of a column

// Columns of the printed table: their widths (mm, the gap included) and whether they run in
// landscape. Each column is as wide as its caption or its widest cell; when they do not fit
// across an upright page the page turns, and when they do not fit across a turned page either
// they shrink in proportion (their texts wrap).
struct TEventPrintColumns {
  std::vector<double> Widths;
  bool Landscape = false;
};
TEventPrintColumns EventPrintColumns(const TTable& table);

// The report of the table: top margin 20 mm, left margin 25 mm (the engine's 10 mm at the
// right and bottom). Caption: the window's caption; date: "dd.mm.yy hh:nn:ss" of the print.
// The report reads the table while it runs: the table must outlive Run().
TBandReport EventTableReport(const TTable& table, const std::string& caption, const std::string& group,
                             const std::string& dateTimeText);

}  // namespace lomira
