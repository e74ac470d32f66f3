// Pages of the design tool windows: heading, context lines, bar chart and a paginated table.
#include "report/table_print.h"

#include <algorithm>
#include <cmath>

#include "base/formats.h"
#include "design/ganglinien_editor.h"
#include "design/kostra_editor.h"

namespace lomira {

namespace {

// Height kept free for the footer; Bottom() subtracts it together with the margin, so on portrait
// A4 rows must end above 297 - 15 - 8 = 274 mm.
constexpr double kFooterMm = 8;  // footer band above the bottom margin

// The 1e-9 tolerance treats values a hair off a whole number as whole.
std::string AxisLabel(double v) {
  // Whole numbers without decimals, the rest with one ("1,5").
  return std::fabs(v - std::round(v)) < 1e-9 ? FormatFloat("0", v) : FormatFloat("0.0", v);
}

// Lays out one TTablePrint from top to bottom; y_ is the write position in mm on the last page,
// and every drawing step reads and advances it. It holds a reference to the print, so the print
// must outlive the layout, and Build moves doc_ out, so it yields the document once.
class TLayout {
 public:
  // Landscape swaps the A4 sides to 297 x 210 mm; every later coordinate derives from these two
  // values.
  explicit TLayout(const TTablePrint& print) : print_(print) {
    width_ = print.Landscape ? 297 : 210;
    height_ = print.Landscape ? 210 : 297;
  }

  // The order is required: NewPage creates the page that Page() and the chart write to, and
  // Footers runs last because "von n" needs the final page count.
  TPageDocument Build() {
    NewPage(true);
    if (!print_.Bars.empty()) Chart();
    Table();
    Footers();
    return std::move(doc_);
  }

 private:
  double Bottom() const { return height_ - kTablePrintMarginMm - kFooterMm; }
  // back() needs at least one page, which Build's first NewPage provides.
  TPage& Page() { return doc_.Pages.back(); }

  // Every page starts with the title at the top margin; only the first page also gets the context
  // lines and a 3 mm gap, while continuation pages go straight to the table.
  void NewPage(bool first) {
    TPage page;
    page.WidthMm = width_;
    page.HeightMm = height_;
    doc_.Pages.push_back(std::move(page));
    y_ = kTablePrintMarginMm;
    const TPageFont title = PageFont(12, true);
    Page().AddText(kTablePrintMarginMm, y_, print_.Title, title);
    y_ += LineHeightMm(title) + 2;
    if (!first) return;
    const TPageFont text = PageFont(9);
    for (const std::string& line : print_.Lines) {
      Page().AddText(kTablePrintMarginMm, y_, line, text);
      y_ += LineHeightMm(text);
    }
    y_ += 3;
  }

  // Draws on the first page at the cursor, in a fixed 60 mm band: the axis caption on top, bars
  // rising from base. Needs a non-empty Bars, which Build checks before calling.
  void Chart() {
    const TPageFont small = PageFont(7);
    const double labelWidth = 12;
    const double left = kTablePrintMarginMm + labelWidth;
    const double right = width_ - kTablePrintMarginMm;
    const double top = y_ + LineHeightMm(small) + 1;  // room for the axis caption
    const double base = y_ + kTablePrintChartMm;
    const double plot = base - top;
    Page().AddText(left, y_, print_.BarAxisTitle, small);
    const double largest = *std::max_element(print_.Bars.begin(), print_.Bars.end());
    // Bars 0.4 and 2.3 give axisMax 3; all bars zero or negative give 1; the 1e-9 keeps a largest
    // bar of 2.0000000001 at 2.
    const double axisMax = std::max(1.0, std::ceil(largest - 1e-9));
    // Value axis with a label at every whole number, at most ten of them.
    const double step = std::ceil(axisMax / 10);
    // axisMax 24 gives step 3 and labels 0, 3, ..., 24; the 1e-9 lets the label at axisMax itself
    // be drawn.
    for (double v = 0; v <= axisMax + 1e-9; v += step) {
      // 0 maps to base and axisMax to top; page y grows downward.
      const double y = base - v / axisMax * plot;
      Page().AddLine(left - 1, y, left, y);
      Page().AddText(left - 1.5, y - LineHeightMm(small) / 2, AxisLabel(v), small, TTextAlign::Right);
    }
    Page().AddLine(left, top, left, base);
    Page().AddLine(left, base, right, base);
    // Each bar gets an equal slot of the axis width and fills its middle 70 percent, from 0.15 to
    // 0.85 of the slot.
    const double slot = (right - left) / static_cast<double>(print_.Bars.size());
    for (std::size_t i = 0; i < print_.Bars.size(); ++i) {
      const double x = left + slot * static_cast<double>(i);
      // Negative values draw as bars of height zero.
      const double h = std::max(0.0, print_.Bars[i]) / axisMax * plot;
      TPageItem bar;
      bar.Kind = TPageItem::TKind::Rect;
      bar.X1 = x + slot * 0.15;
      bar.X2 = x + slot * 0.85;
      bar.Y1 = base - h;
      bar.Y2 = base;
      bar.Filled = true;
      bar.FillGrey = 0.6;
      Page().Items.push_back(bar);
      if (i < print_.BarLabels.size()) Page().AddText(x + slot / 2, base + 1, print_.BarLabels[i], small, TTextAlign::Center);
    }
    // The table starts 4 mm below the bar labels.
    y_ = base + 1 + LineHeightMm(small) + 4;
  }

  // First column as wide as its bold caption or its longest cell plus 4 mm, at most half the
  // usable width; the others share the rest, each at most 30 mm. Landscape, first 40 mm, 5
  // columns: min(30, 227 / 4) = 30 mm each. The caption count fixes the columns; cells beyond it
  // are not printed.
  void Widths() {
    const std::size_t columns = print_.Header.size();
    const TPageFont font = PageFont(8);
    const TPageFont bold = PageFont(8, true);
    double first = columns > 0 ? TextWidthMm(print_.Header[0], bold) : 0;
    for (const auto& row : print_.Rows) {
      if (!row.empty()) first = std::max(first, TextWidthMm(row[0], font));
    }
    first += 4;
    const double available = width_ - 2 * kTablePrintMarginMm;
    widths_.assign(columns, 0);
    if (columns == 0) return;
    widths_[0] = std::min(first, available / 2);
    if (columns > 1) {
      const double other = std::min(30.0, (available - widths_[0]) / static_cast<double>(columns - 1));
      for (std::size_t c = 1; c < columns; ++c) widths_[c] = other;
    }
  }

  // First cell left-aligned at its column's left edge, the others right-aligned 1 mm inside their
  // right edge; a missing or empty cell leaves its column blank but still advances x, so later
  // cells stay in place.
  void Row(const std::vector<std::string>& cells, const TPageFont& font) {
    double x = kTablePrintMarginMm;
    for (std::size_t c = 0; c < widths_.size(); ++c) {
      if (c < cells.size() && !cells[c].empty()) {
        if (c == 0) Page().AddText(x, y_, cells[c], font);
        else Page().AddText(x + widths_[c] - 1, y_, cells[c], font, TTextAlign::Right);
      }
      x += widths_[c];
    }
    y_ += LineHeightMm(font) + 1;
  }

  // The rule lies in the 1 mm gap Row leaves under the captions and spans exactly the summed
  // column widths.
  void HeaderRow() {
    Row(print_.Header, PageFont(8, true));
    double total = 0;
    for (double w : widths_) total += w;
    Page().AddLine(kTablePrintMarginMm, y_ - 0.5, kTablePrintMarginMm + total, y_ - 0.5);
  }

  // Without captions no table is printed, even when there are rows. The captions move to a new
  // page unless they and one data row fit, and each page break repeats them.
  void Table() {
    if (print_.Header.empty()) return;
    Widths();
    const TPageFont font = PageFont(8);
    const double row = LineHeightMm(font) + 1;
    if (y_ + 2 * row > Bottom()) NewPage(false);
    HeaderRow();
    for (const auto& cells : print_.Rows) {
      if (y_ + row > Bottom()) {
        NewPage(false);
        HeaderRow();
      }
      Row(cells, font);
    }
  }

  // Runs once all pages exist, so each page shows its number and the total, e.g. "Seite 2 von 3",
  // under a rule 1 mm above the footer text.
  void Footers() {
    const TPageFont font = PageFont(7);
    const double y = height_ - kTablePrintMarginMm - LineHeightMm(font);
    const std::size_t count = doc_.Pages.size();
    for (std::size_t i = 0; i < count; ++i) {
      TPage& page = doc_.Pages[i];
      page.AddLine(kTablePrintMarginMm, y - 1, width_ - kTablePrintMarginMm, y - 1);
      page.AddText(kTablePrintMarginMm, y, "QRT Lomira21", font);
      page.AddText(width_ - kTablePrintMarginMm, y,
                   "Seite " + std::to_string(i + 1) + " von " + std::to_string(count), font, TTextAlign::Right);
    }
  }

  const TTablePrint& print_;
  TPageDocument doc_;
  std::vector<double> widths_;
  double width_ = 210;
  double height_ = 297;
  double y_ = 0;
};

}  // namespace

// The document takes the print's title after the layout is done.
TPageDocument TablePrintDocument(const TTablePrint& print) {
  TPageDocument doc = TLayout(print).Build();
  doc.Title = print.Title;
  return doc;
}

// Each row is the line's name followed by its values in list order. A selection outside the list,
// such as -1, adds no "gewählte Regenreihe" line.
TTablePrint RainTablePrint(const TKostraEditor& editor) {
  TTablePrint p;
  p.Title = "Regenspenden";
  p.Landscape = true;
  p.Header.assign(kKostraSpalten.begin(), kKostraSpalten.end());
  p.Lines.push_back("Regenspenden r in l/(s*ha) je Dauerstufe D, Häufigkeit n in 1/a");
  const auto& lines = editor.Zeilen();
  if (editor.Selected() >= 0 && editor.Selected() < static_cast<int>(lines.size())) {
    p.Lines.push_back("gewählte Regenreihe: " + lines[static_cast<std::size_t>(editor.Selected())].Name);
  }
  for (const TKostraZeile& line : lines) {
    std::vector<std::string> row{line.Name};
    row.insert(row.end(), line.Werte.begin(), line.Werte.end());
    p.Rows.push_back(std::move(row));
  }
  return p;
}

// A daily hydrograph expects factors summing to 24 and heads its first column "Zeit", a monthly
// one 12 and "Monat". A base index outside the base names leaves the base line out.
TTablePrint GanglinienPrint(const TGanglinienEditor& editor, std::string_view newName) {
  TTablePrint p;
  const bool daily = editor.Art() == TGanglinienArt::Tagesgang;
  p.Title = std::string("Ganglinien-Editor: ") + editor.Seite();
  const std::vector<std::string> bases = editor.BaseNames();
  if (editor.BaseIndex() >= 0 && editor.BaseIndex() < static_cast<int>(bases.size())) {
    p.Lines.push_back("ausgehend von Ganglinie: " + bases[static_cast<std::size_t>(editor.BaseIndex())]);
  }
  p.Lines.push_back("Name der neuen Ganglinie: " + std::string(newName));
  p.Lines.push_back("Summe der Faktoren: " + FormatFloat("0.0", editor.Sum()) + " (Soll " + (daily ? "24" : "12") + ")");
  p.Bars = editor.Factors();
  // Labels count up from FirstLabel: FirstLabel 1 and Count 12 give "1" to "12"; bars beyond Count
  // stay unlabelled.
  for (int i = 0; i < editor.Count(); ++i) p.BarLabels.push_back(std::to_string(editor.FirstLabel() + i));
  p.BarAxisTitle = daily ? "QSx / QS24" : "QF (Monat) / QF (Jahr)";
  p.Header = {daily ? "Zeit" : "Monat", "Wert", "x"};
  for (const TGanglinienTabellenZeile& z : editor.Tabelle()) p.Rows.push_back({z.Zeit, z.Wert, z.X});
  return p;
}

}  // namespace lomira
