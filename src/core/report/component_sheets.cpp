// The component sheets: the line-layout engine on the 8.5 × 11 inch frame (tab stops, styles,
// right-aligned columns, rules), the header, hints line and footer, and each kind's blocks.
#include "report/component_sheets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "base/formats.h"
#include "base/text.h"
#include "cad/shapes.h"
#include "design/proof_rows.h"
#include "design/result_lists.h"
#include "model/design_rain.h"
#include "model/discharge_point.h"
#include "model/element.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/structures.h"
#include "report/river_charts.h"
#include "report/river_table.h"

namespace lomira {

// Converts a position on the 8.5 × 11 inch frame to millimetres of the sheet page. 8.5 in maps to
// the full sheet width, so the frame scales with the page size.
double SheetX(double inches) { return inches * kSheetWidthMm / 8.5; }
double SheetY(double inches) { return inches * kSheetHeightMm / 11.0; }

namespace {

using TTabs = std::array<double, 16>;
// Tab stops in inches from the left edge; std::array sets every stop after the listed ones to 0.
constexpr TTabs kDefaultTabs = {0.7, 2.8, 3.5, 4.2, 4.9, 5.6, 6.6, 7.0, 7.6};
constexpr TTabs kLabelTabs = {0.7, 1.7, 2.2, 7.7, 8.0, 10.5};
constexpr TTabs kClassTabs = {0.7, 1.7, 2.2, 2.75, 3.3, 3.85, 4.4, 4.95,
                              5.5, 6.05, 6.6, 7.15, 7.7, 8.0, 8.7, 8.7};

constexpr const char* kNumber = "###,##0.00";
constexpr const char* kNumber4 = "###,##0.0000";
constexpr const char* kCount = "#,###,##0";
constexpr const char* kLoad = "###,###,##0";

// The default pattern groups thousands and keeps two decimals; the other patterns above are passed
// where a row needs four decimals or none.
std::string Num(double v, const char* pattern = kNumber) { return FormatFloat(pattern, v); }

// Maps the style numbers used by the sheets to fonts; any number not listed, such as 4, keeps the
// default font.
TPageFont StyleFont(int style) {
  TPageFont f;
  switch (style) {
    case 1: case 2: case 3: f.Bold = f.Italic = true; break;
    case 5: f.Narrow = true; break;
    case 6: f.Bold = f.Underline = true; break;
    case 7: f.SizePt = 6; break;
    case 8: f.Bold = true; break;
    case 9: case 10: f.Family = "Courier New"; break;
    default: break;
  }
  return f;
}

// The state of one page being drawn; positions in inches.
class TSheetLayout {
 public:
  // Holds the page by reference, so the page must outlive the layout. Every drawing call converts
  // inches to mm through SheetX and SheetY.
  explicit TSheetLayout(TPage& page) : page_(page) {}

  TTabs Tabs = kDefaultTabs;
  // A set flag right-aligns that column's text. Flags persist across rows until cleared, so the
  // helpers set them before a row and clear them after it.
  std::array<bool, 16> Right{};
  // The top of the current line in inches. Row advances it, and blocks reset it to draw two things
  // on the same line.
  double Y = 0.4;

  // The font's line height, converted from mm to inches, with 5 % added as line spacing.
  double LineHeight(int style) const { return LineHeightMm(StyleFont(style)) / 25.4 * 1.05; }

  void Cell(int column, const std::string& text, double y, int style) {
    // Empty texts and columns outside 0 … 15 draw nothing, so a row can pass an empty string to
    // skip a column.
    if (text.empty() || column < 0 || column > 15) return;
    const TPageFont font = StyleFont(style);
    // A right-aligned cell ends 0.1 in before the next tab stop. Column 15 has no next stop, so it
    // is always drawn left-aligned.
    if (Right[column] && column < 15) {
      page_.AddText(SheetX(Tabs[column + 1] - 0.1), SheetY(y), text, font, TTextAlign::Right);
    } else {
      page_.AddText(SheetX(Tabs[column]), SheetY(y), text, font);
    }
  }
  // Cells go to columns 0, 1, 2 … in order. The optional rule runs from Tabs[rule] to 8.0 in at
  // the row's top edge, above its text, before Y advances by one line of the style.
  void Row(const std::vector<std::string>& cells, int style, int rule = -1) {
    for (std::size_t i = 0; i < cells.size(); ++i) Cell(static_cast<int>(i), cells[i], Y, style);
    if (rule >= 0 && rule < 16) Line(Tabs[rule], Y, 8.0, Y);
    Y += LineHeight(style);
  }
  void TextAt(double x, const std::string& text, int style, TTextAlign align = TTextAlign::Left) {
    page_.AddText(SheetX(x), SheetY(Y), text, StyleFont(style), align);
  }
  void Line(double x1, double y1, double x2, double y2) {
    page_.AddLine(SheetX(x1), SheetY(y1), SheetX(x2), SheetY(y2));
  }
  void ClearRight() { Right.fill(false); }
  TPage& Page() { return page_; }

 private:
  TPage& page_;
};

// Everything a sheet reads.
struct TSheetData {
  // Model is mutable because BuildSheetPage borrows its scratch collector. Node may be null when
  // the element has no project node, and every use checks it.
  TK7Model& Model;
  const TElement& Element;
  const TElement& Inflow;
  const TNET* Node;
  const TSheetOptions& Options;
};

// A text of the user's address record (the project's copy of it); empty without one.
std::string AddressField(const TK7Model& model, const char* name) {
  // Only the first record is read. An empty table, an unknown field, an index past the row's
  // values or a non-text value gives the empty string.
  const TTable& address = model.Tables.CDSAdresse;
  if (address.TotalCount() == 0) return std::string();
  const int i = address.FieldIndex(name);
  const TRecord& row = address.Row(0);
  if (i < 0 || i >= static_cast<int>(row.values.size())) return std::string();
  const auto* text = std::get_if<std::string>(&row.values[static_cast<std::size_t>(i)]);
  return text ? *text : std::string();
}

// ---------------------------------------------------------------------------------------------
// Header, hints, footer

void Header(TSheetLayout& l, const TSheetData& d, const std::string& title,
            const std::string& name) {
  // Resets Tabs and Y, so the header does not depend on what the layout held before.
  l.Tabs = kDefaultTabs;
  l.Y = 0.4;
  // The organisation option wins; only when it is empty does the address record's NAME fill the
  // first line.
  l.Row({d.Options.Organisation.empty() ? AddressField(d.Model, "NAME") : d.Options.Organisation}, 3);
  const TNET* n = d.Node;
  l.TextAt(0.7, n ? n->PROJEKTNAME : "", 4);
  l.TextAt(4.0, "Projekt-Nummer:", 4);
  l.TextAt(5.3, n ? n->NUMMER : "", 4);
  // The rule sits under the project name line at its current Y, before Y moves on to the next
  // line.
  l.Line(0.7, l.Y, 8.0, l.Y);
  l.Y += l.LineHeight(4);
  l.TextAt(0.7, n ? n->VARIANTE : "", 4);
  l.TextAt(4.0, "Auftraggeber:", 4);
  l.TextAt(5.3, n ? n->AUFTRAGGEBER : "", 4);
  l.Y += l.LineHeight(4);
  const double y0 = l.Y;
  // The title row is moved right to 0.95 in to leave room for the type picture at 0.7 in; the stop
  // is restored right after.
  l.Tabs[0] = 0.95;
  l.Row({title, name}, 8);
  l.Tabs[0] = 0.7;
  // Going back to the title's line and writing an empty row draws only the rule above the title.
  // It then advances by the same line height the title row did.
  l.Y = y0;
  l.Row({}, 8, 0);
  // The picture is a square one title line high (its side is in inches), inset by 0.1 mm at its
  // left and top.
  const double side = l.LineHeight(8);
  l.Page().AddPicture(SheetX(0.7), SheetY(y0) + 0.1, SheetX(0.7 + side) - 0.1,
                      SheetY(y0 + side), d.Element.TypeCode());
}

// The notes from column 1 to the frame's right edge, on as many lines as they need.
void Hints(TSheetLayout& l, const TSheetData& d) {
  const double y = l.Y;
  // The heading and the first text line share one line. Y goes back after the heading, and the
  // first text row draws its rule at the same height.
  l.Row({"Hinweise"}, 1, 0);
  l.Y = y;
  std::string text;
  // Messages are joined with "; "; with no messages the text "keine" is printed.
  for (const std::string& m : d.Element.Messages) text += (text.empty() ? "" : "; ") + m;
  if (text.empty()) text = "keine";
  // The wrap width runs from the column 1 stop to the frame edge at 8.0 in, in mm as WrapText
  // measures.
  const double width = SheetX(8.0) - SheetX(l.Tabs[1]);
  bool first = true;
  for (const std::string& line : WrapText(text, StyleFont(4), width)) {
    l.Row({"", line}, 4, first ? 0 : -1);
    first = false;
  }
}

void Footer(TSheetLayout& l, const TSheetData& d, int index, int count) {
  l.Tabs = kDefaultTabs;
  // The footer always sits at 10.5 in, whatever Y the sheet's content reached.
  l.Y = 10.5;
  l.TextAt(l.Tabs[0], "QRT Lomira21   Vereinfachter Nachweis", 2);
  if (d.Node && d.Node->DATUM.IsValid()) {
    l.TextAt(5.0, DateToStr(d.Node->DATUM.ToDateTime()), 4);
  }
  // Index 0 hides the element counter; otherwise the counter text is cut to 24 characters.
  if (index > 0) {
    std::string text = "Element  " + std::to_string(index) + "  von  " + std::to_string(count);
    if (text.size() > 24) text.resize(24);
    l.TextAt(8.0, text, 4, TTextAlign::Right);
  }
  l.Line(l.Tabs[0], 10.5, 8.0, 10.5);
}

// ---------------------------------------------------------------------------------------------
// Flow table

struct TFlowRow {
  const char* Label;
  const char* Symbol;
  const char* Unit;
};
// The position in this array is the row number that FlowValue and NetOwnCell switch on, so the
// order must stay as it is.
constexpr std::array<TFlowRow, 23> kFlowRows = {{
    {"Einwohnerzahl", "EZ", "E"},
    {"häuslicher Schmutzwasserabfluss", "Qh24", "l/s"},
    {"gewerblicher Schmutzwasserabfluss", "Qg24", "l/s"},
    {"Schmutzwasserabfluss", "Qs24", "l/s"},
    {"Fremdwasserabfluss", "Qf24", "l/s"},
    {"Trockenwetterabfluss", "Qt24", "l/s"},
    {"häuslicher Schmutzwasserabfluss", "Qhx", "l/s"},
    {"gewerblicher Schmutzwasserabfluss", "Qgx", "l/s"},
    {"Schmutzwasserabfluss", "Qsx", "l/s"},
    {"Trockenwetterabfluss", "Qtx", "l/s"},
    {"abgeminderter Regenabfluss", "Qr", "l/s"},
    {"unabminderbarar Regenabfluss", "uQr", "l/s"},
    {"längste Fliesszeit", "LTf", "min"},
    {"maßgebliche Fliesszeit", "Tf", "min"},
    {"Regenspende", "r", "l/(s*ha)"},
    {"Regenabfluss aus Trennsystem", "QrT24", "l/s"},
    {"Einzugsgebietsfläche", "AE", "ha"},
    {" ", "Sum AE", "ha"},
    {"befestigte Fläche", "AEb", "ha"},
    {" ", "Sum AEb", "ha"},
    {"undurchlässige Fläche", "Au", "ha"},
    {"mittlere Geländeneigungsgruppe", "NGm", "-"},
    {"mittlerer Befestigungsgrad", "B", "%"},
}};

// Maps a flow-table row to the sum's value. Row 14 needs the design rain and gives 0 without one.
// Row 22 is the paved share in per cent: SumAEb 1 of SumAE 4 gives 25, and a zero area gives 0.
double FlowValue(const TSUM& s, int row, const TSpenden* rain) {
  switch (row) {
    case 0: return s.E;
    case 1: return s.QH24;
    case 2: return s.QG24;
    case 3: return s.QS24();
    case 4: return s.QF;
    case 5: return s.QT24();
    case 6: return s.QHx;
    case 7: return s.QGx;
    case 8: return s.QSx();
    case 9: return s.QTx();
    case 10: return s.QR;
    case 11: return s.UQR;
    case 12: return s.lTF;
    case 13: return s.SumTF;
    case 14: return rain ? RainIntensity(*rain, s.SumTF) : 0.0;
    case 15: return s.QRT24;
    case 16: return s.AE;
    case 17: return s.SumAE;
    case 18: return s.AEb;
    case 19: return s.SumAEb;
    case 20: return s.AU;
    case 21: return s.NGm();
    case 22: return s.SumAE > 1e-11 ? s.SumAEb / s.SumAE * 100 : 0.0;
    default: return 0;
  }
}

std::string FlowCell(const TSUM& s, int row, const TSpenden* rain) {
  // Row 0 is a count and is printed without decimals.
  return Num(FlowValue(s, row, rain), row == 0 ? kCount : kNumber);
}

// The "Element" column of a net: its own share of the flows.
std::string NetOwnCell(const TKEZ& net, const TSUM& inflow, int row, const TSpenden* rain) {
  // Rows 0 … 11 and 18 … 20 are the outflow sum minus the inflow sum; for example, 12.5 l/s out
  // and 10 l/s in give 2.5 l/s. The other rows take the net's own fields, and row 21 and unknown
  // rows stay empty.
  const TSUM& s = net.Sum;
  if (row <= 11 || (row >= 18 && row <= 20)) {
    return Num(FlowValue(s, row, rain) - FlowValue(inflow, row, rain), row == 0 ? kCount : kNumber);
  }
  switch (row) {
    case 12: case 13: return Num(net.TF);
    case 14: return "-";
    // PQRT24 is a percentage of the net's own Qs24, as the design pass takes it.
    case 15: return Num((s.QS24() - inflow.QS24()) * net.PQRT24 / 100.0);
    case 16: case 17: return Num(net.AEK);
    case 22: return Num(net.B);
    default: return "";
  }
}

// Sum of the clarified and basin overflow of a structure.
TSUM OverflowSum(const TBauwerk& b, const TSpenden* rain) {
  // A structure with neither overflow gives a default TSUM.
  TSUM s;
  if (b.OverflowKU) b.OverflowKU->Sum.AddTo(s, rain);
  if (b.OverflowBU) b.OverflowBU->Sum.AddTo(s, rain);
  return s;
}

void FlowTable(TSheetLayout& l, const TSheetData& d) {
  const TElement& e = d.Element;
  const TSpenden* rain = e.DesignRain();
  // Column choice: the project node shows its own sum and the plant its inflow, each in one column
  // without captions. A net shows inflow, outflow and its own share, and a TEBW structure adds its
  // overflow sum. Every other kind shows inflow and outflow.
  const auto* net = dynamic_cast<const TKEZ*>(&e);
  const auto* structure = dynamic_cast<const TBauwerk*>(&e);
  std::vector<std::string> captions;
  std::vector<const TSUM*> sums;
  TSUM overflow;
  if (dynamic_cast<const TKLG*>(&e) || dynamic_cast<const TNET*>(&e)) {
    sums = {dynamic_cast<const TNET*>(&e) ? &e.Sum : &d.Inflow.Sum};
  } else if (net) {
    captions = {"Zulauf", "Ablauf", "Element"};
    sums = {&d.Inflow.Sum, &e.Sum};
  } else if (structure && dynamic_cast<const TEBW*>(&e)) {
    overflow = OverflowSum(*structure, rain);
    captions = {"Zulauf", "Ablauf", "Abschlag"};
    sums = {&d.Inflow.Sum, &e.Sum, &overflow};
  } else {
    captions = {"Zulauf", "Ablauf"};
    sums = {&d.Inflow.Sum, &e.Sum};
  }
  // A net has two sums but three value columns; NetOwnCell fills the third.
  const int valueColumns = net ? 3 : static_cast<int>(sums.size());

  // The heading's title shares its line with the column captions. The right-alignment flags set
  // here stay on for the rows that follow, until the ClearRight at the end of the table, so every
  // row's values end on the same tab.
  auto heading = [&](const std::string& title, const std::string& extra) {
    const double y = l.Y;
    l.Row({title}, 1, 0);
    l.Y = y;
    std::vector<std::string> cells = {"", extra};
    for (const std::string& c : captions) cells.push_back(c);
    l.ClearRight();
    for (int c = 2; c < 2 + valueColumns; ++c) l.Right[c] = true;
    l.Row(cells, 4);
  };
  auto rows = [&](int from, int to) {
    for (int r = from; r <= to; ++r) {
      // Row 21 is never printed in this table.
      if (r == 21) continue;
      std::vector<std::string> cells = {kFlowRows[r].Label, kFlowRows[r].Symbol};
      for (const TSUM* s : sums) cells.push_back(FlowCell(*s, r, rain));
      if (net) cells.push_back(NetOwnCell(*net, d.Inflow.Sum, r, rain));
      // The unit goes in the column after the last value, which is not right-aligned.
      cells.push_back(kFlowRows[r].Unit);
      l.Row(cells, 4);
    }
  };
  heading("Trockenwetterabfluss", "Tagesmittel");
  rows(0, 5);
  // Sub-heading between the daily-mean rows 0 … 5 and the peak rows 6 … 9.
  l.Row({"", "Tagesspitze"}, 2);
  rows(6, 9);
  heading("Regenwetterabfluss", "");
  rows(10, 15);
  heading("Einzugsgebiet", "");
  rows(16, 22);
  if (net) {
    // The ratio is AU/AE, and 0 when the area is zero; the net's own column uses its PSI field
    // instead.
    auto ratio = [](const TSUM& s) { return s.AE > 1e-11 ? s.AU / s.AE : 0.0; };
    l.Row({"Abflußbeiwert", "PSI", Num(ratio(d.Inflow.Sum)), Num(ratio(e.Sum)), Num(net->PSI),
           "-"}, 4);
    const double aa = FactorAA(e.Sum);
    l.Row({"Ablagerungsbeiwert", "aa", Num(FactorAA(d.Inflow.Sum)), Num(aa), Num(aa), "-"}, 4);
  }
  l.ClearRight();
}

// ---------------------------------------------------------------------------------------------
// Location block and load table

void Location(TSheetLayout& l, const TSheetData& d) {
  const TSUM& s = d.Element.Sum;
  l.Row({"Lage"}, 1, 0);
  // Values in columns 2 and 6 are right-aligned; the other cells are left-aligned.
  l.Right[2] = true;
  l.Right[6] = true;
  l.Row({"Rechtswert", "RW", Num(s.RW), "-", "Hochwert", "HW", Num(s.HW), "-"}, 4);
  l.Row({"Gelände", "Gel", Num(s.GELAENDE), "mNN", "Strasse", s.STRASSE}, 4);
  l.ClearRight();
}

// Load divided by flow; 0 when the flow is zero up to 1e-11.
double Conc(double load, double q) { return std::abs(q) > 1e-11 ? load / q : 0.0; }

// The value columns are filled first, one class per column from a shared top. Y then returns to
// that top, and the label column is drawn over the same lines.
void LoadTable(TSheetLayout& l, const TSheetData& d) {
  l.Row({"Frachten und Konzentrationen"}, 1, 0);
  const double top = l.Y;
  l.Tabs = kClassTabs;
  l.ClearRight();
  for (int c = 2; c < 12; ++c) l.Right[c] = true;
  // Own Q minus the 24-hour dry-weather flow is printed in the rain-runoff line.
  const double qt24 = d.Element.Sum.QT24();
  // Each class k writes 20 lines in column k + 2: rate, inflow Q, 3 loads, 5 concentrations, rain
  // runoff, outflow Q, 3 loads and 5 concentrations. The label rows below add up to 1 + 9 + 10 =
  // 20 lines, so the two lists must change together.
  for (int k = 0; k < TParameterArray::kCount; ++k) {
    l.Y = top;
    auto cell = [&](const std::string& text) {
      l.Cell(k + 2, text, l.Y, 5);
      l.Y += l.LineHeight(5);
    };
    const double rate = TParameterArray::RainRate(k);
    // Class 1's rate keeps one decimal; the other rates are printed as whole numbers.
    cell(FormatFloat(k == 1 ? "0.0" : "##0", rate));
    const TParameter& in = d.Inflow.Parameters.Item(k);
    cell(Num(in.Q));
    for (double v : {in.BSB, in.NH4, in.AFS}) cell(Num(v, kLoad));
    for (double v : {in.BSB, in.NH4, in.AFS, in.PHQ, in.ALK}) cell(Num(Conc(v, in.Q)));
    const TParameter& own = d.Element.Parameters.Item(k);
    cell(Num(own.Q - qt24));
    cell(Num(own.Q));
    for (double v : {own.BSB, own.NH4, own.AFS}) cell(Num(v, kLoad));
    for (double v : {own.BSB, own.NH4, own.AFS, own.PHQ, own.ALK}) cell(Num(Conc(v, own.Q)));
  }
  l.Y = top;
  l.Tabs = kLabelTabs;
  l.ClearRight();
  struct TGroupRow { const char* Label; const char* Symbol; const char* Unit; };
  auto group = [&](std::initializer_list<TGroupRow> rows) {
    bool first = true;
    for (const TGroupRow& r : rows) {
      const double y = l.Y;
      l.Cell(0, r.Label, y, 5);
      l.Cell(1, r.Symbol, y, 5);
      l.Cell(3, r.Unit, y, 5);
      // A group's first row is ruled from column 0, and the rows that continue it from column 1.
      l.Line(l.Tabs[first ? 0 : 1], y, 8.0, y);
      l.Y += l.LineHeight(5);
      first = false;
    }
  };
  {
    // The rate row gets no rule.
    const double y = l.Y;
    l.Cell(0, "Regenabflußspende", y, 5);
    l.Cell(1, "qrab", y, 5);
    l.Cell(3, "l/(s*ha)", y, 5);
    l.Y += l.LineHeight(5);
  }
  for (int side = 0; side < 2; ++side) {
    if (side == 0) {
      group({{"Mischwasserzufluß", "QM", "l/s"}});
      group({{"Zuflußfracht", "BSB5", "mg/s"}, {"", "NH4-N", "mg/s"}, {"", "AFS63", "mg/s"}});
      group({{"Zuflußkonzentration", "BSB5", "mg/l"}, {"", "NH4-N", "mg/l"},
             {"", "AFS63", "mg/l"}, {"", "pH-Wert", "-"}, {"", "Alkalinität", "mmol/l"}});
    } else {
      group({{"Regenabfluß", "QR", "l/s"}});
      group({{"Mischwasserabfluß", "QM", "l/s"}});
      group({{"Abflußfracht", "BSB5", "mg/s"}, {"", "NH4-N", "mg/s"}, {"", "AFS63", "mg/s"}});
      group({{"Abflußkonzentration", "BSB5", "mg/l"}, {"", "NH4-N", "mg/l"},
             {"", "AFS63", "mg/l"}, {"", "pH-Wert", "-"}, {"", "Alkalinität", "mmol/l"}});
    }
  }
  // A closing rule under the last group, then an empty line; the default tabs are restored for the
  // next block.
  l.Line(l.Tabs[0], l.Y, 8.0, l.Y);
  l.Y += l.LineHeight(5);
  l.Tabs = kDefaultTabs;
}

// ---------------------------------------------------------------------------------------------
// Row helpers of the kinds' blocks

// label, symbol, value, unit (value right-aligned).
void ValueRow(TSheetLayout& l, const std::string& label, const std::string& symbol,
              const std::string& value, const std::string& unit, int style = 4) {
  // Clearing the flags before and after keeps a value row from inheriting or leaving
  // right-alignment.
  l.ClearRight();
  l.Right[2] = true;
  l.Row({label, symbol, value, unit}, style);
  l.ClearRight();
}

// label, empty, symbol, value, unit with a rule from column 0.
void EmissionRow(TSheetLayout& l, const std::string& label, const std::string& symbol,
                 double value, const std::string& unit, const char* pattern = kNumber,
                 int style = 4) {
  // Column 1 stays empty so the long label gets two tab widths. The value in column 3 is
  // right-aligned, and each row gets a rule from column 0.
  l.ClearRight();
  l.Right[3] = true;
  l.Row({label, "", symbol, Num(value, pattern), unit}, style, 0);
  l.ClearRight();
}

// The area goes in column 3 and its share of the total in column 6, in per cent. For example, 2 of
// 8 ha gives 25; a zero total prints 0.
void ShareRow(TSheetLayout& l, const std::string& label, const std::string& symbol, double value,
              double total) {
  l.ClearRight();
  l.Right[3] = true;
  l.Right[6] = true;
  l.Row({label, "", symbol, Num(value), "ha", "", Num(total > 1e-11 ? value / total * 100 : 0),
         "%"}, 4, 0);
  l.ClearRight();
}

void Heading(TSheetLayout& l, const std::string& title) { l.Row({title}, 1, 0); }

// The proof rows of a kind without a sheet of its own, as its form shows them.
void ProofBlock(TSheetLayout& l, const TElement& e) {
  for (const TProofRow& row : ProofRows(e)) {
    // Rows stop once Y passes 10.2 in, so the block never runs into the footer at 10.5 in; the
    // remaining rows are dropped.
    if (l.Y > 10.2) break;  // the footer's line stays clear
    switch (row.Kind) {
      case TProofRow::TKind::Section: Heading(l, row.Caption); break;
      case TProofRow::TKind::Number:
        ValueRow(l, row.Caption, row.Symbol, Num(row.Number), row.Unit);
        break;
      case TProofRow::TKind::Text: ValueRow(l, row.Caption, row.Symbol, row.Text, row.Unit); break;
      case TProofRow::TKind::Message: break;  // in the hints line
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The kinds

void NetSheet(TSheetLayout& l, const TSheetData& d, const TKEZ& net) {
  Hints(l, d);
  FlowTable(l, d);
  const std::string code = net.TypeCode();
  // The type code decides which rows appear. KEM and KEZ show ED and qg, KES prints QF as a
  // percentage of the net's QSx, and KER skips the whole dry-weather block.
  const bool combined = code == "KEM" || code == "KEZ";
  const bool foul = code == "KES";
  if (code != "KER") {
    Heading(l, "Trockenwetteranfall");
    if (combined) ValueRow(l, "Einwohnerdichte", "ED", Num(net.ED), "E/ha");
    ValueRow(l, "spezifischer Wasserverbrauch", "ws", Num(net.WS), "l/(E*d)");
    ValueRow(l, "Stundenansatz", "x", Num(net.X), "h");
    if (combined) ValueRow(l, "gewerbliche Schmutzwasserspende", "qg", Num(net.QG), "l/(s*ha)");
    ValueRow(l, "Arbeitsstunden / Tag", "ag", Num(net.AG), "h/d");
    ValueRow(l, "Produktionstage / Jahr", "bg", Num(net.BG), "d/a");
    if (foul) {
      const double qsx = net.Sum.QSx();
      // Example: QF 0.5 with QSx 2 prints 25; a zero QSx prints 0.
      ValueRow(l, "Fremdwasseranfall", "", Num(qsx > 1e-11 ? net.QF * 100 / qsx : 0), "% von QSx");
    } else {
      ValueRow(l, "Fremdwasserspende", "qf", Num(net.QF), "l/(s*ha)");
    }
    ValueRow(l, "Schmutzwasser-Ganglinie", "SWGL", Num(net.SWGL, kLoad), "-");
    ValueRow(l, "Fremdwasser-Ganglinie", "FWGL", Num(net.FWGL, kLoad), "-");
    l.ClearRight();
    // The heading line also carries the ch and cg captions, right-aligned in columns 1 and 2 like
    // the values below them.
    l.Right[1] = l.Right[2] = true;
    const double y = l.Y;
    l.Row({"Abfluss-Belastung"}, 1, 0);
    l.Y = y;
    l.Row({"", "ch", "cg"}, 4);
    auto two = [&](const char* label, double ch, double cg, const char* unit) {
      l.Row({label, Num(ch), Num(cg), unit}, 4);
    };
    two("BSB5", net.CH.BSB, net.CG.BSB, "mg/l");
    two("Nges", net.CH.NH4, net.CG.NH4, "mg/l");
    // AFS63 shows the fixed dry-weather constant in both columns.
    two("AFS63", TNET::AFSDryWeather, TNET::AFSDryWeather, "mg/l");
    two("CSB", net.CH.CSB, net.CG.CSB, "mg/l");
    two("pH-Wert", net.CH.PHQ, net.CG.PHQ, "-");
    two("Alkalinität", net.CH.ALK, net.CG.ALK, "mmol/l");
    l.ClearRight();
  }
  Location(l, d);
  LoadTable(l, d);
}

void NetAreasSheet(TSheetLayout& l, const TKEZ& net) {
  Heading(l, "Einzugsgebietsflächen");
  l.ClearRight();
  // The name stays left-aligned in column 0, while the five values are right-aligned and end at
  // the next stop.
  for (int c = 1; c <= 5; ++c) l.Right[c] = true;
  // Columns 2..6 are right-aligned: a right-aligned cell ends at the next tab stop.
  l.Tabs = {0.7, 2.8, 3.5, 4.2, 4.9, 5.6, 6.6, 7.0, 7.6};
  l.Row({"Name", "AE [ha]", "B [%]", "fD [-]", "Kategorie", "AEb [ha]"}, 1, 0);
  for (const TAE& a : net.Areas) {
    // Areas below 10.2 in are not printed.
    if (l.Y > 10.2) break;
    l.Row({a.Bezeichnung, Num(a.AE), Num(a.B), Num(a.PSIm), Num(a.Kategorie, kLoad),
           Num(a.AEb())}, 4);
  }
  l.ClearRight();
}

void StructureForwarding(TSheetLayout& l, const TBauwerk& b) {
  Heading(l, "Weiterleitung");
  ValueRow(l, "Drosselabfluß", "QD", Num(b.QM), "l/s");
}

void OverflowSheet(TSheetLayout& l, const TSheetData& d, const TRU& ru) {
  Hints(l, d);
  FlowTable(l, d);
  // With HideA128 set, only the throttle flow is printed in place of the results block.
  if (d.Options.HideA128) {
    StructureForwarding(l, ru);
  } else {
    const auto& r = ru.Results;
    Heading(l, "QRT A 3-2");
    ValueRow(l, "Drosselabfluß", "QD", Num(ru.QM), "l/s");
    ValueRow(l, "kritische Regenspende", "r krit", Num(r.Rkrit), "l/(s*ha)");
    ValueRow(l, "kritischer Regenabfluss", "Qr krit", Num(r.QRKRIT), "l/s");
    ValueRow(l, "kritischer Mischwasserabfluss", "Q krit", Num(r.QKRIT), "l/s");
    ValueRow(l, "Mischverhältnis", "m", Num(r.m), "-");
    ValueRow(l, "Mindest-Mischverhältnis", "erf. m", Num(r.m_erf), "-");
    ValueRow(l, "Trockenwetter-Konzentration", "ct CSB", Num(r.ct), "mg/l");
    ValueRow(l, "AFS63-Entlastungsfracht", "AFS63_e", Num(ru.Sum.AFS63e), "kg/a");
    ValueRow(l, "AFS63-Regenwasserfracht", "AFS63_R", Num(ru.Sum.AFS63r), "kg/a");
  }
  Location(l, d);
  LoadTable(l, d);
}

// settling is true for the RKB page and false for the RUB page; the settling block adds the volume
// and the maximum overflow.
void TankSheet(TSheetLayout& l, const TSheetData& d, const TBauwerk& b, bool settling) {
  Hints(l, d);
  FlowTable(l, d);
  if (settling) {
    Heading(l, "Drosselabfluß");
    ValueRow(l, "Drosselabfluß", "QD", Num(b.QM), "l/s");
    ValueRow(l, "Speichervolumen", "VOL", Num(b.V), "m^3");
    ValueRow(l, "max. Klärüberlauf", "maxQKÜ", Num(b.MaxQKUE), "l/s");
  } else {
    StructureForwarding(l, b);
  }
  Location(l, d);
  LoadTable(l, d);
}

// RUB's second page prints only result values and fixed constants, without hints or a flow table.
void RubProofSheet(TSheetLayout& l, const TSheetData& d, const TRUB& rub) {
  const auto& r = rub.Results;
  const TNET* n = d.Node;
  Heading(l, "Emissionsnachweis");
  // The precipitation height comes from the project node when there is one, and otherwise from the
  // results.
  EmissionRow(l, "mittlere Jahresniederschlagshöhe", "h_N,aM", n ? n->HNA : r.hNaM, "mm");
  EmissionRow(l, "angeschlossene befestigte Gesamtfläche", "A_b,a", r.A_ba, "ha");
  EmissionRow(l, "Abminderungsfaktor durchlässige Teilflächen in A_b,a", "f_D", r.f_D, "-");
  EmissionRow(l, "längste Ffließzeit im Gesamtgebiet", "t_f", r.t_f, "min");
  EmissionRow(l, "mittlere Geländeneigungsgruppe", "NG_m", r.NG_m, "-");
  EmissionRow(l, "längengewichtetes Produkt dI", "dI", r.dI, "-", kNumber4);
  EmissionRow(l, "Mischwasserabfluss zur Kläranlage", "Q_M", rub.QM, "l/s");
  EmissionRow(l, "Trockenwetterabfluss, 24-h-Mittel", "Q_T,aM", r.QTaM, "l/s");
  EmissionRow(l, "Trockenwetterabfluss, Tagesspitze", "Q_T", r.QT, "l/s");
  EmissionRow(l, "Regenabfluss aus Trenngebieten", "Q_R,Tr", r.QRTr, "l/s");
  EmissionRow(l, "mittlere CSB-Konzentration im Trockenwetterabfluss", "C_T,aM,CSB", r.CTaMCSB,
              "mg/l");
  ShareRow(l, "Fläche der Belastungskategorie I (gering belastet)", "A_b,a,I", r.A_baI, r.A_ba);
  ShareRow(l, "Fläche der Belastungskategorie II (mäßig belastet)", "A_b,a,II", r.A_baII, r.A_ba);
  ShareRow(l, "Fläche der Belastungskategorie III (stark belastet)", "A_b,a,III", r.A_baIII,
           r.A_ba);
  Heading(l, "Konstanten");
  EmissionRow(l, "CSB-Konzentration im Regenwasserabfluss", "C_R,CSB", TNET::CSBRain, "mg/l");
  EmissionRow(l, "CSB-Konzentration im Kläranlagenablauf", "C_K,CSB", TNET::CSBEffluent, "mg/l");
  EmissionRow(l, "mittlere AFS63-Konzentration im TW-Abfluss", "C_T,AFS63", TNET::AFSDryWeather,
              "mg/l");
  EmissionRow(l, "AFS63-Konzentration im Kläranlagenablauf", "C_K,AFS63", TNET::AFSEffluent,
              "mg/l");
  Heading(l, "Bemessung");
  EmissionRow(l, "RW-Abfluss, Drosselabfluss zur Kläranlage, 24-h-Mittel", "Q_R,Dr", r.QRDr,
              "l/s");
  EmissionRow(l, "Regenabflussspende, Drosselabfluss zur Kläranlage", "q_R,Dr", r.qRDr,
              "l/(s*ha)");
  EmissionRow(l, "TW-Abflussspende aus Gesamtgebiet", "q_T,aM", r.qTaM, "l/(s*ha)");
  EmissionRow(l, "Fließzeitabminderung", "a_f", r.a_f, "-");
  EmissionRow(l, "mittlerer Regenabfluss bei Entlastung", "Q_R,e", r.QRe, "l/s");
  EmissionRow(l, "mittleres Mischverhältnis", "m", r.m, "-");
  EmissionRow(l, "Einflusswert CSB-TW-Konzentration", "a_C", r.a_C, "-");
  EmissionRow(l, "Einflusswert Jahresniederschlag", "a_h", r.a_h, "-", kNumber4);
  EmissionRow(l, "x_a-Wert für Kanalablagerungen", "x_a", r.x_a, "-", kNumber4);
  EmissionRow(l, "dI-Wert für Kanalablagerungen", "dI", r.dI, "m", kNumber4);
  EmissionRow(l, "tau-Wert für Kanalablagerungen", "tau", r.tau, "-", kNumber4);
  EmissionRow(l, "Einflusswert Kanalablagerungen", "a_a", r.a_a, "-", kNumber4);
  EmissionRow(l, "Bemessungskonzentration CSB", "C_b,CSB", r.CbCSB, "mg/l");
  EmissionRow(l, "Flächenspezifischer Stoffabtrag AFS63", "b_R,AFS63", r.bRAFS63, "kg/(ha*a)");
  EmissionRow(l, "Konzentration AFS63 im Regenwasserabfluss", "C_R,AFS63", r.CRAFS63, "mg/l");
  EmissionRow(l, "Einflusswert AFS63-Fracht im Regenwasserabfluss", "a_R,AFS63", r.aRAFS63, "-");
  EmissionRow(l, "Angepasste Konzentration C_R,a im RW-Abfluss", "C_R,a,CSB", r.CRaCSB, "mg/l");
  EmissionRow(l, "rechnerische CSB-Entlastungskonzentration", "C_e,CSB", r.CeCSB, "mg/l");
  // This one row uses style 1.
  EmissionRow(l, "zulässige Entlastungsrate e_0,CSB", "e_0,CSB", r.e0CSB, "%", kNumber, 1);
  EmissionRow(l, "Hilfsgröße 1", "H1", r.H1, "-");
  EmissionRow(l, "Hilfsgröße 2", "H2", r.H2, "-");
  EmissionRow(l, "spezifisches Speichervolumen", "V_s", r.V_s, "cbm/ha");
  EmissionRow(l, "erforderliches Gesamtspeichervolumen", "V_ges", r.V_ges, "cbm");
  EmissionRow(l, "Speichervolumen Vorentlastungen", "V_vor", r.V_vor, "cbm");
  EmissionRow(l, "erforderliches Speichervolumen", "V_erf", r.V_erf, "cbm");
  Heading(l, "Frachtbilanz");
  EmissionRow(l, "AFS63-Bemessungskonzentration", "C_b,AFS63", r.CbAFS63, "mg/l");
  EmissionRow(l, "AFS63-Konzentration im Regenwasserabfluss", "C_R,AFS63", r.CRAFS63, "mg/l");
  EmissionRow(l, "AFS63-Entlastungskonzentration", "C_e,AFS63", r.CeAFS63, "mg/l");
  EmissionRow(l, "spez. Entlastungsvolumen", "V_e", r.V_e, "cbm/ha");
  EmissionRow(l, "spez. RW-Volumen im KA-Ablauf", "V_R,K", r.V_RK, "cbm/ha");
  EmissionRow(l, "spez. AFS63-Stoffaustrag Regenwasser Kläranlage", "F_R,K,AFS63", r.FRKAFS63,
              "kg/ha");
  EmissionRow(l, "spez. AFS63-Stoffaustrag Regenentlastungen", "F_e,AFS63", r.FeAFS63, "kg/ha");
  EmissionRow(l, "gesamter spez. AFS63-Frachtaustrag", "F_R,aus,AFS63", r.FRausAFS63, "kg/ha");
  EmissionRow(l, "spez. CSB-Stoffaustrag Regenwasser Kläranlage", "F_R,K,CSB", r.FRKCSB, "kg/ha");
  EmissionRow(l, "spez. CSB-Stoffaustrag Regenentlastungen", "F_e,CSB", r.FeCSB, "kg/ha");
  EmissionRow(l, "gesamter spez. CSB-Frachtaustrag", "F_R,aus,CSB", r.FRausCSB, "kg/ha");
  // An empty row with a rule closes the last group.
  l.Row({}, 1, 0);
}

void RkbProofSheet(TSheetLayout& l, const TSheetData& d, const TRKB& rkb) {
  const auto& r = rkb.Results;
  const TSUM& in = d.Inflow.Sum;
  // Empty rows with rule 0 draw a rule and leave a blank line between the groups.
  l.Row({}, 1, 0);
  Heading(l, "Emissionsnachweis");
  // The shares are of the inflow's total paved area SumAEb.
  ShareRow(l, "befestigte Einzugsgebietsfläche Kategorie I", "A_b,a,I", in.SumAEb1, in.SumAEb);
  ShareRow(l, "befestigte Einzugsgebietsfläche Kategorie II", "A_b,a,II", in.SumAEb2, in.SumAEb);
  ShareRow(l, "befestigte Einzugsgebietsfläche Kategorie III", "A_b,a,III", in.SumAEb3,
           in.SumAEb);
  EmissionRow(l, "Fremdwasserabfluss", "Q_F", in.QF, "l/s");
  l.Row({}, 1, 0);
  Heading(l, "Konstanten");
  // The literals 15 and 10 are printed as constants; the computed a_BUE further down is a fraction
  // and is multiplied by 100 to give per cent.
  EmissionRow(l, "kritische Regenspende", "r_krit", 15, "l/(s*ha)");
  EmissionRow(l, "AFS63-Konzentration im Kläranlagenablauf", "C_K,AFS63", TNET::AFSEffluent,
              "mg/l");
  EmissionRow(l, "Abflussanteil Beckenüberlauf", "a_BÜ", 10, "%");
  l.Row({}, 1, 0);
  Heading(l, "Bemessung");
  EmissionRow(l, "gesamte befestigte Einzugsgebietsfläche", "A_b,a", in.SumAEb, "ha");
  EmissionRow(l, "AFS63-Zulauffracht", "B_AFS63,zu", r.B_AFS63zu, "kg/a");
  EmissionRow(l, "spezifische AFS63-Zulauffracht", "b_AFS63", r.b_AFS63zu, "kg/(ha*a)");
  EmissionRow(l, "Abflussanteil Beckenüberlauf", "a_BÜ", r.a_BUE * 100, "%");
  EmissionRow(l, "spez. AFS63-Einleitungsfracht Beckenüberlauf", "b_BÜ,AFS63", r.b_BUEAFS63,
              "kg/(ha*a)");
  EmissionRow(l, "erforderlicher AFS63-Gesamtwirkungsgrad", "ETA_ges,erf", r.ETA_ges * 100, "%");
  EmissionRow(l, "maximale zulässige Oberflächenbeschickung", "q_A,zul", r.q_Ab, "m/h");
  EmissionRow(l, "kritischer Abfluss", "Q_krit", r.Q_krit, "l/s");
  EmissionRow(l, "kritischer Regenabfluss", "Q_R,krit", r.Q_rkrit, "l/s");
  // The design inflow is computed per hour for the surface loading.
  EmissionRow(l, "Bemessungszufluss", "Q_bem", r.Q_bem, "m^3/h");
  EmissionRow(l, "erforderliche Beckenoberfläche", "A_erf", r.A_erf, "m2");
  // The volume is taken from the element's sum, not from the results.
  EmissionRow(l, "erforderliches Beckenvolumen", "V_erf", rkb.Sum.SumV, "m^3");
  l.Row({}, 1, 0);
  Heading(l, "Frachtbilanz");
  EmissionRow(l, "AFS63-Regenwasserkonzentration", "C_R,AFS63", r.C_RAFS63, "mg/l");
  EmissionRow(l, "Sedimentationswirkungsgrad", "ETA_sed", r.ETA_sed * 100, "%");
  EmissionRow(l, "AFS63-Entlastungskonzentration Klärüberlauf", "C_e,KÜ", r.C_eKUE, "mg/l");
  EmissionRow(l, "zulässige relative Entlastunsrate Klärüberlauf", "e0_KÜ", r.e0, "%");
  EmissionRow(l, "spez. AFS63-Ablauffracht Kläranlage", "b_e,K", r.b_eK, "kg/(ha*a)");
  EmissionRow(l, "spez. AFS63-Entlastungsfracht Klärüberlauf", "b_e,KÜ", r.b_eKUE, "kg/(ha*a)");
  EmissionRow(l, "spez. AFS63-Einleitungsfracht gesamt", "b_e,ges", r.b_eges, "kg/(ha*a)");
  EmissionRow(l, "AFS63-Einleitungsfracht gesamt", "B_e,ges", r.B_AFS63e, "kg/a");
  l.Row({}, 1, 0);
}

void PlantSheet(TSheetLayout& l, const TSheetData& d, const TKLG& klg) {
  Hints(l, d);
  FlowTable(l, d);
  ValueRow(l, "Summe erforderl. Speichervolumen", "Sum V", Num(klg.Sum.SumV), "m^3");
  Heading(l, "Ablauf-Konzentrationen bei Regenwetter");
  const TParameter& c = klg.Effluent;
  ValueRow(l, "", "c BSB5", Num(c.BSB), "mg/l");
  ValueRow(l, "", "c NH4-N", Num(c.NH4), "mg/l");
  ValueRow(l, "", "c AFS63", Num(c.AFS), "mg/l");
  ValueRow(l, "", "c CSB", Num(c.CSB), "mg/l");
  ValueRow(l, "", "pH-Wert", Num(c.PHQ), "-");
  ValueRow(l, "", "Alkalinität", Num(c.ALK), "mmol/l");
  Location(l, d);
  LoadTable(l, d);
}

void MeasureSheet(TSheetLayout& l, const TSheetData& d, const TOMA& oma) {
  Hints(l, d);
  FlowTable(l, d);
  Heading(l, "Bauwerksdadaten");
  l.Row({"Bauwerksart", oma.ART}, 4);
  ValueRow(l, "Drosselabfluß", "QD", Num(oma.QM), "l/s");
  ValueRow(l, "Speichervolumen", "VOL", Num(oma.V), "m^3");
  ValueRow(l, "max. Klärüberlauf", "maxQKÜ", Num(oma.MaxQKUE), "l/s");
  ValueRow(l, "Überlaufhäufigkeit (Eingabe)", "n", Num(oma.N), "1/a");
  Heading(l, "Abbauleistung und Ablaufkonzentrationen");
  const TParameter& t = oma.Treatment;
  // Treatment fractions are multiplied by 100 to give per cent; pH and alkalinity are printed as
  // they are.
  ValueRow(l, "", "BSB5", Num(t.BSB * 100), "%");
  ValueRow(l, "", "NH4-N", Num(t.NH4 * 100), "%");
  ValueRow(l, "", "AFS63", Num(t.AFS * 100), "%");
  ValueRow(l, "", "CSB", Num(t.CSB * 100), "%");
  ValueRow(l, "", "pH-Wert", Num(t.PHQ), "-");
  ValueRow(l, "", "Alkalinität", Num(t.ALK), "mmol/l");
  Location(l, d);
  LoadTable(l, d);
}

void ProjectSheet(TSheetLayout& l, const TSheetData& d, const TNET& node) {
  Hints(l, d);
  Heading(l, "Entwurfsverfasser");
  const auto field = [&d](const char* name) { return AddressField(d.Model, name); };
  // The designer option wins over the address record's NAME; the other address lines always come
  // from the record.
  l.Row({"Name", d.Options.Designer.empty() ? field("NAME") : d.Options.Designer}, 4);
  l.Row({"Strasse", field("STRASSE")}, 4);
  l.Row({"PLZ", field("PLZ")}, 4);
  l.Row({"Ort", field("ORT")}, 4);
  l.Row({"Telefon", field("TELEFON")}, 4);
  l.Row({"Fax", field("FAX")}, 4);
  l.Row({"e-mail", field("EMAIL")}, 4);
  {
    const double y = l.Y;
    l.Row({"Abflussbelastung"}, 1, 0);
    l.Y = y;
    l.ClearRight();
    // The captions and values are right-aligned in columns 2 to 4, with the substance in column 1.
    // An empty string leaves its cell blank.
    l.Right[2] = l.Right[3] = l.Right[4] = true;
    l.Row({"", "", "cR", "cT", "cK"}, 4);
    auto conc = [&](const char* substance, const std::string& cr, const std::string& ct,
                    const std::string& ck, const char* unit) {
      l.Row({"", substance, cr, ct, ck, unit}, 4);
    };
    conc("BSB5", Num(node.CrBSB), "", "", "mg/l");
    conc("Nges", Num(node.CRNH4), "", "", "mg/l");
    conc("AFS63", "", Num(TNET::AFSDryWeather), Num(TNET::AFSEffluent), "mg/l");
    conc("CSB", Num(TNET::CSBRain), "", Num(TNET::CSBEffluent), "mg/l");
    conc("pH-Wert", Num(node.CRPH), "", "", "-");
    conc("Alkalinität", Num(node.CRALK), "", "", "mmol/l");
    l.ClearRight();
  }
  Heading(l, "Hydrologie und Hydraulik");
  ValueRow(l, "mittlere Jahresniederschlagshöhe", "HNa", Num(node.HNA, "#,##0"), "mm/a");
  ValueRow(l, "Jahresabflußbeiwert", "PSIa", Num(node.PSIA), "-");
  ValueRow(l, "Wassertemperatur, sommerl.Maximum", "T", Num(20), "°C");
  ValueRow(l, "Summe erforderl. Speichervolumen", "Sum V", Num(node.Sum.SumV), "m^3");
  // The answer stands in the value column: the label is longer than the symbol column.
  l.ClearRight();
  l.Right[2] = true;
  // ZEBEV 0 prints "ja"; any other value prints "nein".
  l.Row({"Abflussberechnung nach Zeitbeiwertverfahren", "", node.ZEBEV == 0 ? "ja" : "nein"}, 4);
  l.ClearRight();
  Heading(l, "Regenspenden");
  // Each half writes a duration header and one row of nine values: half 0 takes R[0 … 8] and half
  // 1 takes R[9 … 17].
  l.Tabs = kClassTabs;
  l.ClearRight();
  for (int c = 2; c <= 10; ++c) l.Right[c] = true;
  const TSpenden& rain = node.DesignRain;
  for (int half = 0; half < 2; ++half) {
    std::vector<std::string> head = half == 0
        ? std::vector<std::string>{"Dauerstufe", "D", "5 min", "10 min", "15 min", "20 min",
                                   "30 min", "45 min", "60 min", "90 min", "120 min"}
        : std::vector<std::string>{"Dauerstufe", "D", "3 h", "4 h", "6 h", "9 h", "12 h",
                                   "18 h", "24 h", "48 h", "72 h"};
    l.Row(head, 1);
    std::vector<std::string> values = {"Spende", "r"};
    for (int i = 0; i < 9; ++i) values.push_back(Num(rain.R[static_cast<std::size_t>(half * 9 + i)]));
    values.push_back("l/(s*ha)");
    l.Row(values, 4);
  }
  l.Tabs = kDefaultTabs;
  l.ClearRight();
  // Default tabs and cleared flags are restored first, because the flow table lays out on whatever
  // stops the layout holds.
  FlowTable(l, d);
  Heading(l, "Statistik");
  const TSystemStatistik stat = SystemStatistik(d.Model);
  const std::map<std::string, int>& count = stat.Count;
  l.ClearRight();
  l.Right[2] = true;
  const auto row = [&](const char* label, int n) { l.Row({label, "", std::to_string(n)}, 4); };
  // Codes missing from the count print 0.
  const auto of = [&count](const char* code) {
    const auto it = count.find(code);
    return it == count.end() ? 0 : it->second;
  };
  row("Gesamtzahl der hydrologischen Elemente", stat.Total);
  row("- Geschlossenes Siedlungsgebiet", of("NET"));
  row("- Mischwassernetze", of("KEM"));
  row("- Regenwassernetze", of("KER"));
  row("- Schmutzwassernetze", of("KES"));
  row("- Regenüberläufe", of("RU"));
  row("- Regenüberlaufbecken und Stauraumkanäle", of("RUB"));
  row("- Regenklärbecken", of("RKB"));
  row("- Kläranlagen", of("KLG"));
  row("- Ortspezifische Maßnahmen", of("OMA"));
  row("- Einleitungsstellen", of("EST"));
  row("- Verbindungen", of("CON"));
  row("Anzahl nicht konfigurierter Elemente", stat.NichtKonfiguriert);
  row("Regenentlastungen mit Verletzung der Anforderungen", stat.RegenentlastungenVerletzt);
  row("Einleitungsstellen mit Verletzung der Anforderungen", stat.EinleitungsstellenVerletzt);
  l.ClearRight();
}

// The project's second page: the load cases arriving at the project node and leaving it.
void ProjectLoadSheet(TSheetLayout& l, const TSheetData& d) {
  // The load table here compares the inflow collected above the project node with the node's own
  // parameters.
  Hints(l, d);
  LoadTable(l, d);
}

// The steady-state river values of a discharge point per rain-runoff class, laid out like the
// load table: a rule from column 0 over the first row of each group, from column 1 over the
// rows that continue it, none over the class heading, and a closing rule.
void RiverTable(TSheetLayout& l, const TEST& point) {
  Heading(l, "Abfluß im Gewässer");
  l.Tabs = kClassTabs;
  l.ClearRight();
  for (int c = 2; c < 12; ++c) l.Right[c] = true;
  bool heading = true;
  for (const TRiverClassRow& row : RiverClassRows(point)) {
    std::vector<std::string> cells = {row.Label, row.Symbol};
    // One cell per class value through RiverCell, then the unit.
    for (std::size_t k = 0; k < row.Values.size(); ++k) cells.push_back(RiverCell(row, k));
    cells.push_back(row.Unit);
    l.Row(cells, 5, heading ? -1 : row.Label.empty() ? 1 : 0);
    heading = false;
  }
  l.Line(l.Tabs[0], l.Y, 8.0, l.Y);
  l.Tabs = kDefaultTabs;
  l.ClearRight();
}

// The three diagrams under the river table, side by side from 0.75, 3.2 and 5.65 in, as tall
// as the room above the footer allows (at most 2.6 in).
void RiverDiagrams(TSheetLayout& l, const TEST& point) {
  const double top = l.Y + 0.1;
  // Example: a top of 8.0 in gives a height of 2.35 in, and a top of 7.0 gives 3.35, capped to
  // 2.6. Close to the footer the height never drops below 1.0 in.
  const double height = std::clamp(10.35 - top, 1.0, 2.6);
  const std::array<TChart, 3> charts = DischargePointClassCharts(point);
  const double left[] = {0.75, 3.2, 5.65};
  for (std::size_t i = 0; i < charts.size(); ++i) {
    // Each chart is 2.35 in wide, so the 2.45 in spacing leaves 0.1 in between charts.
    DrawChart(l.Page(), charts[i], SheetX(left[i]), SheetY(top), SheetX(2.35), SheetY(height));
  }
  // Y moves below the diagrams.
  l.Y = top + height;
}

// A value of the discharge point's result list by its symbol (0 when it is not listed).
double PointValue(const TResultList& list, const std::string& symbol) {
  // Returns the first row whose caption equals symbol exactly.
  for (const TResultBarRow& row : list) {
    if (row.Caption == symbol) return row.Value;
  }
  return 0;
}

std::string YesNo(bool v) { return v ? "ja" : "nein"; }

// Variant 1 of a discharge point: hydrology, hydraulics, load and quality, river per class.
void PointDataSheet(TSheetLayout& l, const TSheetData& d, const TEST& p) {
  const TResultList list = DischargePointRows(p);
  Hints(l, d);
  Heading(l, "Hydrologische Kenndaten");
  // Two groups per line: the second group's label from 4.85 in, symbol 6.5, value up to 7.5.
  l.Tabs = {0.7, 2.8, 3.5, 4.2, 4.85, 6.5, 7.0, 7.6, 8.0};
  auto keyRow = [&](const char* label, const char* symbol, double value, const char* unit,
                    const char* flag, bool on) {
    // The flag's ja/nein answer goes in column 6, after an empty column 5.
    l.ClearRight();
    l.Right[2] = true;
    l.Row({label, symbol, Num(value), unit, flag, "", YesNo(on)}, 4);
  };
  keyRow("natürliches Einzugsgebiet", "AEo", p.AE0, "km^2", "Quelle", p.QUELLE);
  keyRow("Niedrigwasserspende", "MNq", p.SpendeMNQ, "l/(s*km^2)", "Quellauf", p.QUELLLAUF);
  keyRow("pot. nat. Hochwasserspende", "Hq1 pnat", p.SpendeHQ1, "l/(s*km^2)",
         "naturnahes Temporärgewässer", p.TEMPORAER);
  keyRow("mittl. Niedrigwasserabfluß", "MNQ", p.MNQ(), "l/s", "organisches Gewässer", p.ORGANISCH);
  keyRow("pot. nat. Hochwasserabfluß", "HQ1 pnat", p.HQ1(), "l/s",
         "im Einflussbereich staugeregelt", p.STAU);
  keyRow("Quellabstand", "LQuell", p.LQUELL, "m", "Laichgewässer für Großsalmoniden", p.Salmoniden);
  // LAGE 1 prints the first text; any other value prints the second.
  l.Row({"", "", "", "", p.LAGE == 1 ? "Mittelgebirgsgewässer" : "Tieflandgewässer"}, 4);

  Heading(l, "Hydraulische Kenndaten");
  auto pair = [&](const char* l1, const char* s1, const std::string& v1, const char* u1,
                  const char* l2, const char* s2, const std::string& v2, const char* u2) {
    l.ClearRight();
    // Values in columns 2 and 6 are right-aligned.
    l.Right[2] = l.Right[6] = true;
    l.Row({l1, s1, v1, u1, l2, s2, v2, u2}, 4);
  };
  pair("Sohle oben", "SOLO", Num(p.SOLO), "mNN", "Abflußquerschnitt", "A voll",
       Num(PointValue(list, "A_voll")), "m^2");
  pair("Sohle unten", "SOLU", Num(p.SOLU), "mNN", "Abflußleistung", "Q voll",
       Num(PointValue(list, "Q_voll"), kLoad), "l/s");
  pair("Länge", "L", Num(p.LEN), "m", "Fließgeschwindigkeit", "v voll",
       Num(PointValue(list, "v_voll")), "m/s");
  // The slope is printed in per mille. Example: 100.5 and 100.0 mNN over 250 m give 0.002, printed
  // as 2; a zero length gives 0.
  const double slope = p.LEN > 1e-11 ? (p.SOLO - p.SOLU) / p.LEN : 0.0;
  pair("Sohlgefälle", "IS", Num(slope * 1000), "o/oo", "Fließtiefe (Begehung)", "hMNQ",
       Num(p.HMNQ), "m");
  pair("Sohlrauhigkeit", "kst", Num(p.KST), "m^(1/3)/s", "Fließgeschw. (Begehung)", "vMNQ",
       Num(p.VMNQ), "m/s");
  // The side slope as 1 : n, horizontal per vertical.
  pair("Sohlbreite", "bS", Num(p.BSO), "m", "Böschungsneigung", "n",
       Num(p.InputProfil().SideSlope()), "1:");
  pair("mittl. Böschungshöhe", "hB", Num(p.HB), "m", "", "", "", "");
  if (p.Abflussdrosselung) {
    pair("Spiegelbreite bei hB", "BWSP", Num(p.BWSP), "m", "Drosselabfluss", "QD", Num(p.QM), "l/s");
  } else {
    pair("Spiegelbreite bei hB", "BWSP", Num(p.BWSP), "m", "ungedrosselter Abfluss", "", "", "");
  }
  pair("Speichervolumen", "VOL", Num(p.V), "m^3", "max. Abfluss Klärüberlauf", "QKÜ",
       Num(p.MaxQKUE), "l/s");

  Heading(l, "Belastungsgrößen und Güte");
  auto quality = [&](const char* label, const char* symbol, double value, const char* unit,
                     const std::string& what, const std::string& text) {
    l.ClearRight();
    l.Right[2] = true;
    l.Row({label, symbol, Num(value), unit, what, "", text}, 4);
  };
  quality("Summe der undurchlässigen Flächen", "Sum Au K7", PointValue(list, "SUM AEBK7"), "ha",
          "", "");
  quality("Summe der Einleitungsabflüsse", "Sum QE1", PointValue(list, "QE1"), "l/s", "", "");
  // The river's deficit at mean low flow, in per cent of the saturation.
  quality("Sauerstoff-Anfangsdefizit", "Do", p.EutrophDeficitShare() * 100, "%", "", "");
  quality("Vorbelastung", "BSB5", p.BSB, "mg/l", "Gewässer-Güteklasse", p.GUETE);
  quality("", "NH4-N", p.NH4, "mg/l", "Struktur-Güteklasse", p.STRUKTUR);
  // The codes "0", "1" and "2" pick their text; any other code prints the last one.
  const std::string eutroph = p.EUTROPH == "0"   ? "keine"
                              : p.EUTROPH == "1" ? "zu vermuten"
                              : p.EUTROPH == "2" ? "in Abschnitten"
                                                 : "deutlich erkennbar";
  quality("", "AFS63", p.AFS, "mg/l", "Eutrophierung", eutroph);
  quality("", "pH-Wert", p.PH, "-", "", "");
  // "0" and "1" pick their texts; any other code prints "Verfahren 2".
  const std::string wbp = p.WBP_ERHOBEN == "0"   ? "nicht erhoben"
                          : p.WBP_ERHOBEN == "1" ? "Verfahren 1"
                                                 : "Verfahren 2";
  quality("", "Alkalinität", p.ALK, "mmol/l", "Wiederbesiedlungspotenzial", wbp);
  l.ClearRight();
  // Default tabs are restored before RiverTable, which sets the class tabs itself.
  l.Tabs = kDefaultTabs;
  RiverTable(l, p);
  RiverDiagrams(l, p);
}

// Variant 2 of a discharge point: annual AFS63 loads and the hydraulic load.
void PointLoadSheet(TSheetLayout& l, const TEST& p) {
  const TResultList list = DischargePointRows(p);
  Heading(l, "Jahresfrachten AFS63");
  ValueRow(l, "zulässige Abflussfracht", "AFS63_zul", Num(p.AFS63zul), "kg/a");
  ValueRow(l, "vorhandene Abflussfracht", "AFS63_vorh", Num(p.AFS63vorh), "kg/a");
  ValueRow(l, "zulässige Einleitungsfracht", "AFS63_E_zul", Num(p.AFS63Ezul), "kg/a");
  ValueRow(l, "vorhandene Einleitungsfracht", "AFS63_E.vorh", Num(PointValue(list, "AFS63_E.vorh")),
           "kg/a");
  Heading(l, "Hydraulische Belastung");
  ValueRow(l, "HQ2pnat / HQ1pnat - 1", "x", Num(p.X), "-");
  ValueRow(l, "Summe zul. Einleitungsabflüsse", "QE zul", Num(PointValue(list, "QE1_zul")), "l/s");
  ValueRow(l, "Summe vorh. Einleitungsabflüsse", "Sum QE1", Num(PointValue(list, "QE1")), "l/s");
  l.ClearRight();
  l.Right[2] = true;
  // The text after the unit shows the factor 1 + X; for example, X 0.5 gives 1.5.
  l.Row({"Gewässerabfluß", "Q Gew", Num(PointValue(list, "Q")), "l/s",
         "= " + Num(1 + p.X) + " * HQ1 p nat"}, 4);
  l.ClearRight();
  // WBPN of 2 and above prints "hoch", 1 up to 2 prints "mittel", and anything lower prints
  // "gering".
  const std::string wbpClass = p.WBPN >= 2 ? "hoch " : p.WBPN >= 1 ? "mittel " : "gering ";
  l.Row({"Wiederbesiedlungspotenzial", wbpClass}, 4);
  l.Row({"Überlaufhäufigkeit", "n = " + Num(p.N) + " /a"}, 1);
  // A value of "-1" prints "?"; other values print as they are.
  auto structure = [](const std::string& v) { return v == "-1" ? std::string("?") : v; };
  Heading(l, "Verhältnisse oberhalb der Einleitung");
  l.Row({"Strukturgüte", structure(p.WBP1StrukturO), "(nurKriterien Querprofil und Sohlstruktur)"}, 4);
  l.Row({"Zufluß Gewässer mit Strukturgüte 1,2,3,4 oder 5:", "", "", "", YesNo(p.WBP1ZuflussO)}, 4);
  Heading(l, "Verhältnisse unterhalb der Einleitung");
  l.Row({"Strukturgüte", structure(p.WBP1StrukturU), "(nurKriterien Querprofil und Sohlstruktur)"}, 4);
  l.Row({"Zufluß Gewässer mit Strukturgüte 1,2 oder 3:", "", "", "", YesNo(p.WBP1ZuflussU)}, 4);
  Heading(l, "Hindernisse");
  l.Row({"Auf- und Abwanderhindernisse", p.WBP1AufUndAb}, 4);
  l.Row({"Aufwanderhindernisse", p.WBP1Aufwander}, 4);
}

// Kinds whose sheet shows their inflow, outflow and the results of their form.
void GenericSheet(TSheetLayout& l, const TSheetData& d) {
  Hints(l, d);
  FlowTable(l, d);
  ProofBlock(l, d.Element);
}

std::string Title(const TElement& e, int variant) {
  // Titles are chosen by the normalised type code, and kinds not listed fall back to the model's
  // class text. Variant 2 of RUB and RKB gets the short titles.
  const std::string code = NormaliseTypeCode(e.TypeCode());
  if (code == "KEM") return "Mischwassernetz       ";
  if (code == "KES") return "Schmutzwassernetz     ";
  if (code == "KER") return "Regenwassernetz       ";
  if (code == "EST") return "Einleitung";
  if (code == "KLG") return "Kläranlage";
  if (code == "OMA") return "ortspezifische Maßnahme";
  if (code == "NET") return "geschlossenes Siedlungsgebiet";
  if (code == "CON") return "Connector";
  if (code == "RU") return "Regenüberlauf";
  if (code == "RUB") return variant == 2 ? "RÜB" : "Regenüberlaufbecken";
  if (code == "RKB") return variant == 2 ? "RKB" : "Regenklärbecken";
  return TK7Model::ClassText(code);
}

// Null elements and REG elements are never printed.
bool Printable(const TElement* e) { return e && NormaliseTypeCode(e->TypeCode()) != "REG"; }

}  // namespace

// Component names in model order, kept only when they have a printable element.
std::vector<std::string> PrintableComponents(const TK7Model& model) {
  std::vector<std::string> names;
  for (int i = 0; i < model.Count(); ++i) {
    const TCadShape* s = model.Items(i);
    if (s->IsComponent() && Printable(ElementOf(s))) names.push_back(s->Name);
  }
  return names;
}

// Keeps the input order and uses the model's spelling of each matched name. Names that match no
// printable component are dropped, and a name given twice appears twice.
std::vector<std::string> CleanPrintList(const TK7Model& model,
                                        const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& name : names) {
    for (int i = 0; i < model.Count(); ++i) {
      const TCadShape* s = model.Items(i);
      if (s->IsComponent() && SameTextIgnoringCase(s->Name, name) && Printable(ElementOf(s))) {
        out.push_back(s->Name);
        break;
      }
    }
  }
  return out;
}

// Count holds the normalised code of every element, including codes outside the list. Total and
// the problem counters cover only the listed codes.
TSystemStatistik SystemStatistik(const TK7Model& model) {
  TSystemStatistik stat;
  static constexpr const char* kCounted[] = {"NET", "KEM", "KER", "KES", "RU", "RUB", "RKB", "KLG", "OMA", "EST", "CON"};
  for (int i = 0; i < model.Count(); ++i) {
    const TElement* e = ElementOf(model.Items(i));
    if (!e) continue;
    const std::string code = NormaliseTypeCode(e->TypeCode());
    ++stat.Count[code];
    const bool counted = std::find_if(std::begin(kCounted), std::end(kCounted),
                                      [&code](const char* c) { return code == c; }) != std::end(kCounted);
    if (!counted) continue;
    ++stat.Total;
    if (const auto* point = dynamic_cast<const TEST*>(e)) {
      // A discharge point without a usable cross-section has the one note "nicht konfiguriert"
      // and no proof; every other note is a violated requirement.
      if (point->Messages.empty()) continue;
      const bool configured = std::find(point->Messages.begin(), point->Messages.end(), "nicht konfiguriert") ==
                              point->Messages.end();
      ++(configured ? stat.EinleitungsstellenVerletzt : stat.NichtKonfiguriert);
      continue;
    }
    // Any other listed kind except NET counts as not configured when its total flow is 0. A TEBW
    // with notes also counts as violated, so one element can count in both.
    if (code != "NET" && e->Sum.TotalFlow() == 0) ++stat.NichtKonfiguriert;
    if (dynamic_cast<const TEBW*>(e) && !e->Messages.empty()) ++stat.RegenentlastungenVerletzt;
  }
  return stat;
}

int SheetPageCount(const TElement& element) {
  const std::string code = NormaliseTypeCode(element.TypeCode());
  // These kinds have two page variants; every other kind has one.
  for (const char* two : {"EST", "RUB", "RKB", "KEM", "KES", "KER", "NET"}) {
    if (code == two) return 2;
  }
  return 1;
}

TPage BuildSheetPage(TK7Model& model, const TElement& element, int variant, int listIndex,
                     int listCount, const TSheetOptions& options) {
  TPage page;
  page.WidthMm = kSheetWidthMm;
  page.HeightMm = kSheetHeightMm;
  // The model's scratch collector is borrowed for the inflow and put back afterwards.
  std::unique_ptr<TElement> kept = std::move(model.SystemSum);
  // Whatever CollectUpstream leaves in SystemSum becomes the inflow, and the collector moved out
  // above is put back. Keep this order: moving first keeps the model's own collector from being
  // lost.
  model.CollectUpstream(element.Shape);
  std::unique_ptr<TElement> inflow = std::move(model.SystemSum);
  model.SystemSum = std::move(kept);
  // Without a collected inflow, an empty element linked to the model is used, so the sheets can
  // still read inflow sums.
  if (!inflow) {
    inflow = std::make_unique<TElement>();
    inflow->ModelRef = &model;
  }
  TSheetData d{model, element, *inflow, element.ProjectNode(), options};
  TSheetLayout l(page);
  const auto* node = dynamic_cast<const TNET*>(&element);
  // The project node's header shows a blank name.
  Header(l, d, Title(element, variant), node ? " " : element.Name());

  // The class casts are tried in this order and the first match wins; CON is matched by type code.
  // Variant 2 is only requested for kinds that SheetPageCount gives two pages.
  if (const auto* net = dynamic_cast<const TKEZ*>(&element)) {
    if (variant == 2) NetAreasSheet(l, *net);
    else NetSheet(l, d, *net);
  } else if (const auto* rub = dynamic_cast<const TRUB*>(&element)) {
    if (variant == 2) RubProofSheet(l, d, *rub);
    else TankSheet(l, d, *rub, false);
  } else if (const auto* rkb = dynamic_cast<const TRKB*>(&element)) {
    if (variant == 2) RkbProofSheet(l, d, *rkb);
    else TankSheet(l, d, *rkb, true);
  } else if (const auto* ru = dynamic_cast<const TRU*>(&element)) {
    OverflowSheet(l, d, *ru);
  } else if (const auto* oma = dynamic_cast<const TOMA*>(&element)) {
    MeasureSheet(l, d, *oma);
  } else if (const auto* klg = dynamic_cast<const TKLG*>(&element)) {
    PlantSheet(l, d, *klg);
  } else if (node) {
    if (variant == 2) ProjectLoadSheet(l, d);
    else ProjectSheet(l, d, *node);
  } else if (NormaliseTypeCode(element.TypeCode()) == "CON") {
    Hints(l, d);
    FlowTable(l, d);
    Location(l, d);
    LoadTable(l, d);
  } else if (const auto* point = dynamic_cast<const TEST*>(&element)) {
    if (variant == 2) PointLoadSheet(l, *point);
    else PointDataSheet(l, d, *point);
  } else {
    GenericSheet(l, d);
  }
  // The footer comes last and sets its own Y, so it lands at 10.5 in however far the content went.
  Footer(l, d, listIndex, listCount);
  return page;
}

TPageDocument BuildSheets(TK7Model& model, const std::vector<std::string>& names,
                          const TSheetOptions& options, int from, int to) {
  TPageDocument doc;
  doc.Title = "Lomira21 Komponentenblätter";
  const int count = static_cast<int>(names.size());
  // from and to are 1-based, inclusive positions in names. A to of 0 or less, or one past the end,
  // means the last name, and a from below 1 starts at the first.
  if (to <= 0 || to > count) to = count;
  for (int i = std::max(from, 1); i <= to; ++i) {
    TCadShape* shape = nullptr;
    // Each name matches the first component with that name, ignoring case.
    for (int k = 0; k < model.Count() && !shape; ++k) {
      if (model.Items(k)->IsComponent() &&
          SameTextIgnoringCase(model.Items(k)->Name, names[static_cast<std::size_t>(i - 1)])) {
        shape = model.Items(k);
      }
    }
    const TElement* element = ElementOf(shape);
    // Names without a printable element are skipped, while count still includes them.
    if (!Printable(element)) continue;
    for (int v = 1; v <= SheetPageCount(*element); ++v) {
      // i and count are positions in the whole list, so a partial range keeps each element's
      // number in the footer.
      doc.Pages.push_back(BuildSheetPage(model, *element, v, i, count, options));
    }
  }
  return doc;
}

}  // namespace lomira
