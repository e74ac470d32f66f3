// The band report engine: sections of title, page-header, column-header, detail (one per
// record), summary and page-footer bands flowed over pages of the page model.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "report/page.h"

namespace lomira {

// A band: its height and its drawing instructions relative to the band's top-left corner
// (x from the left margin). Texts may hold the placeholders "{Seite}" (page number), "{Datum}"
// (the report's date and time), "{Gruppe}" and "{Titel}" (of the section).
struct TBand {
  double HeightMm = 0;
  std::vector<TPageItem> Items;
  int Columns = 1;  // printed this many times side by side across the page
};

struct TReportSection {
  int Index = 0;
  std::string Group;
  std::string Title;
  bool Print = true;
  std::optional<TBand> TitleBand;     // on the section's first page only
  std::optional<TBand> PageHeader;    // at the top of every page
  std::optional<TBand> ColumnHeader;  // above the detail bands of every page
  std::optional<TBand> Summary;
  std::optional<TBand> PageFooter;    // at the body bottom of every page
  int RecordCount = 0;
  std::function<TBand(int record)> Detail;  // the detail band of record 0..RecordCount-1
};

struct TBandReport {
  double PageWidthMm = 297;  // A4 landscape
  double PageHeightMm = 210;
  double TopMm = 25, BottomMm = 10, LeftMm = 25, RightMm = 10;
  std::string DateTimeText;  // "dd.mm.yy hh:nn:ss", set by the caller when the report runs
  std::string Title = "Lomira.K9";
  std::vector<TReportSection> Sections;

  // Lays the printed sections out. A band that does not fit below the current line starts a
  // new page; a band taller than the body is split between its items over as many pages as
  // it needs, and an item taller than a whole body is clipped at the body bottom: nothing is
  // ever drawn over the page footer. No printed section: no page.
  TPageDocument Run() const;

  // Bottom of the body of a page (mm from the top) for a footer of the given height.
  double BodyBottom(double footerHeight) const { return PageHeightMm - BottomMm - footerHeight; }
};

// Bottom edge of an item relative to its origin (texts: their line height).
double ItemBottom(const TPageItem& item);

}  // namespace lomira
