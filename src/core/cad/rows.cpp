/*
 * Converts drawing shapes to flat table rows and back, and polyline point lists to text and back.
 * ShapeToRow copies attributes and link target names out of a shape and writes polyline points
 * into Val. ApplyRow writes a row back onto an existing shape, reparses polyline points from Val
 * and resets arc rays from the new box. Numbers are written with a decimal comma and read back
 * with either separator.
 */
#include "cad/rows.h"

#include <fmt/format.h>

#include "base/numbers.h"
#include "cad/shapes.h"

namespace lomira {

namespace {

// Six decimals with the decimal comma, independent of the process locale.
std::string FormatFixedComma(double v) {
  // fmt without a locale specifier always prints a dot, so swapping it gives a fixed form: 1.5
  // becomes "1.500000" and then "1,500000".
  std::string s = fmt::format("{:.6f}", v);
  for (char& c : s) {
    if (c == '.') c = ',';
  }
  return s;
}

double ReadNumber(const std::string& text) {
  // The comma is tried first and the dot second. A part that parses with neither reads as 0 rather
  // than failing the whole list.
  if (auto v = ParseNumber(text, ',')) return *v;
  if (auto v = ParseNumber(text, '.')) return *v;
  return 0;
}

}  // namespace

std::string FormatPolyPoints(const std::vector<TPolyPoint>& points) {
  std::string out;
  for (const TPolyPoint& p : points) {
    out += FormatFixedComma(p.X);
    out += ';';
    out += FormatFixedComma(p.Y);
    // Each value ends with ';', so an empty list gives "" and one point gives "x;y;".
    out += ';';
  }
  return out;
}

std::vector<TPolyPoint> ParsePolyPoints(const std::string& text) {
  const std::vector<std::string> parts = SplitVal(text, ';');
  std::vector<TPolyPoint> points;
  // Parts are taken in pairs and a leftover odd value is dropped: "1,0;2,0;3,0" yields one point.
  // The trailing ';' adds no empty part, because SplitVal stops at the end of the text.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    points.push_back({ReadNumber(parts[i]), ReadNumber(parts[i + 1])});
  }
  return points;
}

TShapeRow ShapeToRow(const TCadShape& s) {
  TShapeRow r;
  r.Name = s.Name;
  r.Typ = s.TypeCode();
  // A missing link target is stored as an empty name.
  r.Parent = s.Parent() ? s.Parent()->Name : std::string();
  r.KUE = s.KUE() ? s.KUE()->Name : std::string();
  r.GEW = s.GEW() ? s.GEW()->Name : std::string();
  r.X1 = s.X1;
  r.Y1 = s.Y1;
  r.X2 = s.X2;
  r.Y2 = s.Y2;
  r.FontCharSet = s.Font.CharSet;
  r.FontColor = s.Font.Color;
  r.FontSize = s.Font.Size;
  r.FontName = s.Font.Name;
  r.FontStyle = FontStyleText(s.Font);
  r.PenColor = s.Pen.Color;
  r.PenMode = s.Pen.Mode;
  r.PenWidth = s.Pen.Width;
  r.BrushColor = s.Brush.Color;
  r.BrushStyle = s.Brush.Style;
  r.HGespiegelt = s.HGespiegelt;
  r.VGespiegelt = s.VGespiegelt;
  r.Solid = s.Solid;
  r.Selected = s.Selected;
  r.Visible = s.Visible;
  r.Ausrichtung = s.Ausrichtung;
  // A polyline's real data is Points, so Val is replaced by their text form.
  if (auto p = dynamic_cast<const TCadPOL*>(&s)) {
    r.Val = FormatPolyPoints(p->Points);
  } else {
    r.Val = s.Val;
  }
  r.TextPos = s.TextPos;
  r.Alignment = s.Alignment;
  r.Format = s.Format;
  return r;
}

void ApplyRow(TCadShape& s, const TShapeRow& r) {
  s.X1 = r.X1;
  s.Y1 = r.Y1;
  s.X2 = r.X2;
  s.Y2 = r.Y2;
  s.Font.CharSet = r.FontCharSet;
  s.Font.Color = r.FontColor;
  s.Font.Size = r.FontSize;
  s.Font.Name = r.FontName;
  SetFontStyleText(s.Font, r.FontStyle);
  s.Pen.Color = r.PenColor;
  s.Pen.Mode = r.PenMode;
  s.Pen.Width = r.PenWidth;
  s.Brush.Color = r.BrushColor;
  s.Brush.Style = r.BrushStyle;
  s.HGespiegelt = r.HGespiegelt;
  s.VGespiegelt = r.VGespiegelt;
  s.Solid = r.Solid;
  s.Selected = r.Selected;
  s.Visible = r.Visible;
  s.Ausrichtung = r.Ausrichtung;
  s.Val = r.Val;
  // These columns are optional in the row. When one is absent the shape keeps its current value.
  if (r.TextPos) s.TextPos = *r.TextPos;
  if (r.Alignment) s.Alignment = *r.Alignment;
  if (r.Format) s.Format = *r.Format;
  // This runs after Val has been assigned. The text is moved into Points and Val is emptied, so a
  // polyline never holds its points in both places.
  if (auto p = dynamic_cast<TCadPOL*>(&s)) {
    p->Points = ParsePolyPoints(r.Val);
    p->Val.clear();
  }
  // The row carries no arc start or end, so an arc's rays are rebuilt from the box just applied.
  if (auto a = dynamic_cast<TCadArc*>(&s)) a->ResetArcPoints();
}

}  // namespace lomira
