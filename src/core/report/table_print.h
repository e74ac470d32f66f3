// Printed pages of the design tool windows: a title, a few lines of context, an optional bar
// chart and a table that runs over as many pages as it needs, its captions on every page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/page.h"

namespace lomira {

class TKostraEditor;
class TGanglinienEditor;

struct TTablePrint {
  std::string Title;                            // heading of every page
  std::vector<std::string> Lines;               // context under the heading (first page)
  std::vector<double> Bars;                     // bar chart above the table; none when empty
  std::vector<std::string> BarLabels;           // one per bar
  std::string BarAxisTitle;                     // caption of the value axis
  std::vector<std::string> Header;              // table captions
  std::vector<std::vector<std::string>> Rows;   // table cells; columns from the second on are right-aligned
  bool Landscape = false;
};

// A4 pages: 15 mm margins, the footer "QRT Lomira21" with the page's number "Seite i von n".
// The value axis of the chart runs from 0 to the largest bar rounded up to a whole number.
TPageDocument TablePrintDocument(const TTablePrint& print);

// "&Drucken" of the rain dialog: the rows as the list shows them, the selected one named.
TTablePrint RainTablePrint(const TKostraEditor& editor);
// "&Drucken" of the hydrograph editor: base, new name, the bars and the table of factors.
TTablePrint GanglinienPrint(const TGanglinienEditor& editor, std::string_view newName);

// Geometry of the layout (mm), for tests.
inline constexpr double kTablePrintMarginMm = 15;
inline constexpr double kTablePrintChartMm = 60;

}  // namespace lomira
