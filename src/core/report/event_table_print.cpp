// The printed event table.
#include "report/event_table_print.h"

#include <algorithm>
#include <numeric>

#include "data/table.h"
#include "report/table_text.h"

namespace lomira {

namespace {


// Lays the event table out for the band report engine. EventPrintColumns measures every caption
// and every cell to size the columns and choose the orientation. EventTableReport builds one
// section whose page header, caption row and footer are fixed bands, while each record's band is
// built on demand by RowBand. RowBand wraps each cell to its column, so the tallest cell sets the
// row's height, and it right-aligns number columns. The detail callback keeps a pointer to the
// table, so the table must stay alive and unchanged while the report runs.
std::string CellText(const TTable& table, int row, int column) {
  return DisplayText(table.Field(column), table.Row(row).values[static_cast<std::size_t>(column)]);
}

// The lines of one row (or of the captions) cut to the columns, and their band.
TBand RowBand(const std::vector<std::string>& texts, const TTable& table, const std::vector<double>& widths,
              const TPageFont& font, bool rule) {
  std::vector<std::vector<std::string>> lines(texts.size());
  // Starting at 1 gives even a row of empty cells one line of height.
  std::size_t height = 1;
  for (std::size_t c = 0; c < texts.size(); ++c) {
    // The text may use the column less its trailing gap. The 1 mm floor keeps the width positive
    // when shrunk columns are narrower than the gap; WrapText then cuts the text into single
    // characters.
    lines[c] = WrapText(texts[c], font, std::max(1.0, widths[c] - kEventPrintGapMm));
    height = std::max(height, lines[c].size());
  }
  TBand band;
  // A cell that wraps into 3 lines makes the whole row 3 × 4 = 12 mm tall.
  band.HeightMm = static_cast<double>(height) * kEventPrintLineMm;
  TPage p;
  double x = 0;
  for (std::size_t c = 0; c < texts.size(); ++c) {
    for (std::size_t k = 0; k < lines[c].size(); ++k) {
      // Each line sits 0.4 mm below its line slot's top. Coordinates are relative to the band's
      // top-left corner.
      const double y = 0.4 + static_cast<double>(k) * kEventPrintLineMm;
      if (IsNumberColumn(table.Field(static_cast<int>(c)))) {
        // Number columns are anchored at the column's right edge less the gap; other columns start
        // 1 mm inside their left edge.
        p.AddText(x + widths[c] - kEventPrintGapMm, y, lines[c][k], font, TTextAlign::Right);
      } else {
        p.AddText(x + 1, y, lines[c][k], font);
      }
    }
    x += widths[c];
  }
  // Only the caption band gets a rule. x now holds the sum of all column widths, so the rule spans
  // the table.
  if (rule) p.AddLine(0, band.HeightMm - 0.2, x, band.HeightMm - 0.2);
  // The scratch page only collects items; they are moved into the band.
  band.Items = std::move(p.Items);
  return band;
}

}  // namespace

TEventPrintColumns EventPrintColumns(const TTable& table) {
  TEventPrintColumns out;
  const TPageFont cell = PageFont(7), caption = PageFont(7, true);
  for (int c = 0; c < table.FieldCount(); ++c) {
    double w = TextWidthMm(table.Field(c).Label(), caption);
    // The width is the widest of the bold caption and every row's text, so measuring costs one
    // pass over all TotalCount() rows.
    for (int r = 0; r < table.TotalCount(); ++r) w = std::max(w, TextWidthMm(CellText(table, r, c), cell));
    // The 1 mm left inset that RowBand uses, plus the gap after the text.
    out.Widths.push_back(w + 1 + kEventPrintGapMm);
  }
  const TBandReport engine;
  // With a 10 mm right margin, an upright page has 175 mm across and a turned page 262 mm.
  const double upright = 210 - kEventPrintLeftMm - engine.RightMm;
  const double turned = 297 - kEventPrintLeftMm - engine.RightMm;
  const double total = std::accumulate(out.Widths.begin(), out.Widths.end(), 0.0);
  out.Landscape = total > upright;
  if (total > turned) {
    // Example: columns totalling 524 mm are each halved so that they total 262 mm; their texts
    // then wrap in RowBand.
    for (double& w : out.Widths) w *= turned / total;
  }
  return out;
}

TBandReport EventTableReport(const TTable& table, const std::string& caption, const std::string& group,
                             const std::string& dateTimeText) {
  const TEventPrintColumns columns = EventPrintColumns(table);
  TBandReport report;
  report.TopMm = kEventPrintTopMm;
  report.LeftMm = kEventPrintLeftMm;
  // Landscape swaps the A4 width and height.
  report.PageWidthMm = columns.Landscape ? 297 : 210;
  report.PageHeightMm = columns.Landscape ? 210 : 297;
  report.DateTimeText = dateTimeText;
  report.Title = caption;
  // The width inside the margins, used for the header and footer rules and right-aligned texts.
  const double width = report.PageWidthMm - report.LeftMm - report.RightMm;

  TReportSection s;
  s.Group = group;
  s.Title = caption;
  TBand head;
  head.HeightMm = kEventPrintHeaderMm;
  {
    TPage p;
    p.AddText(1, 1, "{Titel}", PageFont(9, true));
    p.AddText(1, 1 + LineHeightMm(PageFont(9, true)), "Parameter: {Gruppe}", PageFont(8));
    p.AddText(width - 1, 1, "{Datum}", PageFont(8), TTextAlign::Right);
    p.AddLine(0, head.HeightMm - 0.2, width, head.HeightMm - 0.2);
    head.Items = std::move(p.Items);
  }
  s.PageHeader = head;
  std::vector<std::string> labels;
  for (int c = 0; c < table.FieldCount(); ++c) labels.push_back(table.Field(c).Label());
  // Captions go through the same widths and wrapping as cells, so a long caption can make the
  // caption band taller.
  s.ColumnHeader = RowBand(labels, table, columns.Widths, PageFont(7, true), true);
  TBand footer;
  footer.HeightMm = kEventPrintFooterMm;
  {
    TPage p;
    p.AddLine(0, 0, width, 0);
    p.AddText(1, 0.8, "QRT Lomira21   Ereignis-Tabelle", PageFont(7));
    p.AddText(width - 1, 0.8, "Seite {Seite}", PageFont(7), TTextAlign::Right);
    footer.Items = std::move(p.Items);
  }
  s.PageFooter = footer;
  s.RecordCount = table.TotalCount();
  // The callback runs after this function returns. It captures a pointer to the table and its own
  // copy of the widths, not the local columns.
  const TTable* t = &table;
  const std::vector<double> widths = columns.Widths;
  s.Detail = [t, widths](int record) {
    std::vector<std::string> texts;
    for (int c = 0; c < t->FieldCount(); ++c) texts.push_back(CellText(*t, record, c));
    return RowBand(texts, *t, widths, PageFont(7), false);
  };
  report.Sections.push_back(std::move(s));
  return report;
}

}  // namespace lomira
