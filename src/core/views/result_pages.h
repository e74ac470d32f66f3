// What the pages of the simulation window show: one table of pages (result tables of a run and
// the input-data tables), one table of column captions, units and number formats, the grid of
// a page's filtered rows as display texts, and the data of its bar charts.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/table.h"
#include "simulation/results.h"

namespace lomira {

// The bar charts a page may carry; each works on the page's filtered rows.
enum class TChartKind {
  OverflowVolume,    // CDSSumA128/CDSSumOMA: KÜ + BÜ volume per structure and year, m³
  OverflowDuration,  // the same for the overflow durations, h
  EventsPerYear,     // CDSEreignisse: events per year with and without overflow
  RainPerYear        // CDSSumREG: rain depth per gauge and year, mm
};

enum class TPageGroup { Results, InputData };

// One page of the window.
struct TPageDef {
  std::string_view Id;       // object name of the page
  std::string_view Caption;  // entry in the page list
  std::string_view Table;    // table of the result store
  TPageGroup Group = TPageGroup::Results;
  std::optional<TResultPageKind> Filter;  // the filter lists of the page, if it has them
  std::vector<TChartKind> Charts;
  bool Assessment = false;  // the receiving-water assessment charts of a discharge point
};

// Every page, in the order of the page list: the results first, then the input data.
const std::vector<TPageDef>& PageDefs();
const TPageDef* FindPageDef(std::string_view id);

// How one column is shown.
struct TColumnDef {
  std::string Caption;
  std::string Unit;    // "" when the column has none
  std::string Format;  // number pattern of FormatFloat; "" for texts, booleans and dates
};
// The column of a field of a table: its caption, unit and format.
TColumnDef ColumnDef(std::string_view table, const TFieldDef& field);
// The heading of a column: caption, and the unit in brackets when it has one.
std::string ColumnHeading(const TColumnDef& column);

// A value as the grid shows it: numbers in the column's format with the decimal comma,
// date-times "dd.mm.yyyy hh:nn", booleans "ja"/"nein", empty values empty.
std::string CellText(const TColumnDef& column, const TFieldDef& field, const TValue& value);

// The rows of a page as display texts.
struct TPageGrid {
  std::vector<std::string> Headings;
  std::vector<bool> Numeric;  // per column: right-aligned number
  std::vector<std::vector<std::string>> Cells;
};
TPageGrid BuildGrid(const TTable& table, std::span<const int> rows);

// A bar chart: categories along the axis, one bar set per series ([category][series]).
struct TChartTable {
  std::string Title;
  std::string CategoryTitle;
  std::string ValueTitle;
  std::vector<std::string> Categories;
  std::vector<std::string> Series;
  std::vector<std::vector<double>> Values;
};
// The chart of a kind from the given rows of the table.
TChartTable BuildChart(TChartKind kind, const TTable& table, std::span<const int> rows);

// The filter text of a page from its lists. The value condition counts only when it is switched
// on: its lists always have a column chosen, and "column >= '0'" alone would hide the rows whose
// column is empty or negative.
std::string PageFilterText(const TDataModule2& store, const TPageDef& page, bool valueCondition);
// The rows of a page that pass its filter text (all rows when empty); the error of a filter
// text that cannot be read.
TResult<std::vector<int>> PageRows(const TDataModule2& store, const TPageDef& page,
                                   bool valueCondition = false);

}  // namespace lomira
