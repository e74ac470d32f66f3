// The page model of every printed report: pages of drawing instructions in millimetres (text,
// line, rectangle, picture) that one painter renders to the screen, a printer or a PDF file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lomira {

enum class TTextAlign { Left, Right, Center };

// How a line is drawn: solid, dashed (3 mm dash, 2 mm gap), dotted (1 mm, 1.5 mm) or dash-dot;
// printed charts are black, so their series differ by the line.
enum class TLineStyle { Solid, Dash, Dot, DashDot };

// The pattern of a line style in millimetres: dash, gap, dash, gap …; empty for a solid line.
// The PDF writer and the screen painter both draw from it.
std::vector<double> DashLengths(TLineStyle style);

// A font as the sheets name it; the painter maps the family to an installed face (the PDF
// writer to Helvetica, Helvetica-Bold and so on).
struct TPageFont {
  std::string Family = "Arial";
  double SizePt = 8;  // points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Narrow = false;  // a narrow face ("Arial Narrow")
  bool operator==(const TPageFont&) const = default;
};

// The standard face at a size (points), bold or regular.
TPageFont PageFont(double sizePt, bool bold = false);

// One drawing instruction. Coordinates in millimetres from the page's top-left corner.
struct TPageItem {
  enum class TKind { Text, Line, Rect, Picture, Polyline };
  TKind Kind = TKind::Text;
  // Text: (X1, Y1) is the anchor: the left end, the right end or the centre of the text's top
  // edge, by Align. Line: from (X1, Y1) to (X2, Y2). Rect and Picture: corners (X1, Y1) and
  // (X2, Y2). Polyline: (X1, Y1) and (X2, Y2) are the corners of the box around its points,
  // which are held relative to (X1, Y1), so that moving the corners moves the line.
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  std::vector<double> Points;  // Polyline: x0, y0, x1, y1, … in mm from (X1, Y1)
  std::string Text;  // Text: the text (UTF-8); Picture: the picture's name (a tool icon code)
  TPageFont Font;
  TTextAlign Align = TTextAlign::Left;
  double LineWidth = 0.2;  // mm, lines and rectangle frames
  TLineStyle Style = TLineStyle::Solid;  // lines and polylines
  double LineGrey = 0;                   // lines and polylines: 0 black .. 1 white
  bool Filled = false;     // Rect: filled with FillGrey
  double FillGrey = 1.0;   // 0 black .. 1 white
};

struct TPage {
  double WidthMm = 210;
  double HeightMm = 297;
  std::vector<TPageItem> Items;

  void AddText(double x, double y, std::string text, const TPageFont& font,
               TTextAlign align = TTextAlign::Left);
  void AddLine(double x1, double y1, double x2, double y2, double width = 0.2);
  void AddRect(double x1, double y1, double x2, double y2, double width = 0.2);
  void AddPicture(double x1, double y1, double x2, double y2, std::string name);
  // A line through the points (x0, y0, x1, y1, … in mm from the page's corner); fewer than two
  // points add nothing.
  void AddPolyline(const std::vector<double>& xy, double width = 0.2,
                   TLineStyle style = TLineStyle::Solid);
  // The texts of the page top to bottom, left to right, one line per distinct top edge, the
  // texts of a line joined by a blank (tests and the plain-text form read it).
  std::string PlainText() const;
};

// The points of a polyline in page millimetres (x0, y0, x1, y1, …).
std::vector<double> PolylinePoints(const TPageItem& item);

// A laid-out report: its title (the print job's name) and its pages.
struct TPageDocument {
  std::string Title;
  std::vector<TPage> Pages;
};

// Font metrics without a font file: the widths of the standard Helvetica faces (the PDF base
// font) scaled to the size; a narrow face is 82 % of the width. Height of a line of text: the
// size times 1.15.
double TextWidthMm(std::string_view text, const TPageFont& font);
double LineHeightMm(const TPageFont& font);
// The text broken into lines no wider than widthMm under font: at blanks and line breaks, and a
// word wider than a whole line between its characters, so that nothing is lost. An empty text
// gives one empty line.
std::vector<std::string> WrapText(std::string_view text, const TPageFont& font, double widthMm);
inline constexpr double kMmPerPoint = 25.4 / 72.0;

}  // namespace lomira
