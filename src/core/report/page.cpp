// Page model: adding instructions, the plain-text form and the Helvetica metrics.
#include "report/page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "base/codec.h"

namespace lomira {

// Builds page models item by item and measures text for them. The Add functions append drawing
// instructions in call order, which is the order PdfBytes paints them. AddText drops empty
// strings, and AddPolyline stores its points relative to their bounding box. TextWidthMm sums
// per-character Helvetica advance widths and scales them to millimetres. It has tables for
// printable ASCII and a few German letters and symbols, with 556 units for anything else. WrapText
// and PlainText both rely on these metrics to break and order texts.
TPageFont PageFont(double sizePt, bool bold) {
  TPageFont f;
  f.SizePt = sizePt;
  f.Bold = bold;
  return f;
}

void TPage::AddText(double x, double y, std::string text, const TPageFont& font,
                    TTextAlign align) {
  if (text.empty()) return;
  TPageItem item;
  item.Kind = TPageItem::TKind::Text;
  item.X1 = x;
  item.Y1 = y;
  item.Text = std::move(text);
  item.Font = font;
  item.Align = align;
  Items.push_back(std::move(item));
}

namespace {

TPageItem Shape(TPageItem::TKind kind, double x1, double y1, double x2, double y2) {
  TPageItem item;
  item.Kind = kind;
  item.X1 = x1;
  item.Y1 = y1;
  item.X2 = x2;
  item.Y2 = y2;
  return item;
}

}  // namespace

void TPage::AddLine(double x1, double y1, double x2, double y2, double width) {
  Items.push_back(Shape(TPageItem::TKind::Line, x1, y1, x2, y2));
  Items.back().LineWidth = width;
}

void TPage::AddRect(double x1, double y1, double x2, double y2, double width) {
  Items.push_back(Shape(TPageItem::TKind::Rect, x1, y1, x2, y2));
  Items.back().LineWidth = width;
}

void TPage::AddPicture(double x1, double y1, double x2, double y2, std::string name) {
  Items.push_back(Shape(TPageItem::TKind::Picture, x1, y1, x2, y2));
  Items.back().Text = std::move(name);
}

// Lengths are in millimetres. The return after the switch covers values outside the enumerators.
std::vector<double> DashLengths(TLineStyle style) {
  switch (style) {
    case TLineStyle::Solid: return {};
    case TLineStyle::Dash: return {3, 2};
    case TLineStyle::Dot: return {1, 1.5};
    case TLineStyle::DashDot: return {3, 1.5, 1, 1.5};
  }
  return {};
}

void TPage::AddPolyline(const std::vector<double>& xy, double width, TLineStyle style) {
  // Fewer than four numbers means fewer than two points. An odd trailing number is ignored
  // throughout.
  if (xy.size() < 4) return;
  // Bounding box example: points (10, 20) and (30, 5) give corners (10, 5) and (30, 20), and the
  // points are stored as (0, 15) and (20, 0).
  double left = xy[0], top = xy[1], right = xy[0], bottom = xy[1];
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
    left = std::min(left, xy[i]);
    right = std::max(right, xy[i]);
    top = std::min(top, xy[i + 1]);
    bottom = std::max(bottom, xy[i + 1]);
  }
  TPageItem item = Shape(TPageItem::TKind::Polyline, left, top, right, bottom);
  // Reserves only the even count, since a trailing odd coordinate is dropped.
  item.Points.reserve(xy.size() - xy.size() % 2);
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
    item.Points.push_back(xy[i] - left);
    item.Points.push_back(xy[i + 1] - top);
  }
  item.LineWidth = width;
  item.Style = style;
  Items.push_back(std::move(item));
}

std::vector<double> PolylinePoints(const TPageItem& item) {
  // The inverse of AddPolyline: adding (X1, Y1) back gives page coordinates.
  std::vector<double> xy = item.Points;
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
    xy[i] += item.X1;
    xy[i + 1] += item.Y1;
  }
  return xy;
}

std::string TPage::PlainText() const {
  // Texts whose top edges lie within 0.5 mm share a line.
  std::map<long, std::vector<const TPageItem*>> lines;
  for (const TPageItem& item : Items) {
    if (item.Kind != TPageItem::TKind::Text) continue;
    // The key is Y1 in half millimetres, rounded. Y1 = 10.1 and 10.2 both give key 20 and share a
    // line. Because the map is ordered, lines come out top to bottom.
    lines[std::lround(item.Y1 * 2)].push_back(&item);
  }
  std::string out;
  for (auto& [key, items] : lines) {
    // Items are ordered by their left edge, derived from the anchor and Align with the same
    // metrics as the painter. The stable sort keeps insertion order for equal edges.
    std::stable_sort(items.begin(), items.end(), [](const TPageItem* a, const TPageItem* b) {
      auto left = [](const TPageItem* i) {
        if (i->Align == TTextAlign::Left) return i->X1;
        const double w = TextWidthMm(i->Text, i->Font);
        return i->Align == TTextAlign::Right ? i->X1 - w : i->X1 - w / 2;
      };
      return left(a) < left(b);
    });
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) out += ' ';
      out += items[i]->Text;
    }
    out += '\n';
  }
  return out;
}

namespace {

// Advance widths of Helvetica (1/1000 em) for the characters 32..126.
constexpr std::array<short, 95> kHelvetica = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // ' '../
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0..?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @..O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // P.._
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // `..o
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};      // p..~

// Helvetica-Bold for the same range.
constexpr std::array<short, 95> kHelveticaBold = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584};

int CharWidth(char32_t c, bool bold) {
  // Printable ASCII indexes the table at c − 32, for example 'A' (65) at index 33.
  if (c >= 32 && c <= 126) return (bold ? kHelveticaBold : kHelvetica)[c - 32];
  switch (c) {
    case U'Ä': return bold ? 722 : 667;
    case U'Ö': return 778;
    case U'Ü': return 722;
    case U'ß': return 611;
    case U'°': return 400;
    case U'²':
    case U'³': return 333;
    case U'·': return 278;
    case U'ä':
    case U'ö':
    case U'ü': return bold ? 611 : 556;
    // Any other character is given a digit's width. Ö, Ü and ß use one width for both faces.
    default: return 556;
  }
}

}  // namespace

double TextWidthMm(std::string_view text, const TPageFont& font) {
  long units = 0;
  std::size_t pos = 0;
  while (pos < text.size()) units += CharWidth(DecodeUtf8(text, pos), font.Bold);
  const double factor = font.Narrow ? 0.82 : 1.0;
  // Example: "Hallo" is 722 + 556 + 222 + 222 + 556 = 2278 units. At 8 pt that is 2.278 × 8 ×
  // 0.3528 ≈ 6.43 mm.
  return units / 1000.0 * font.SizePt * kMmPerPoint * factor;
}

// An 8 pt line is 8 × 0.3528 × 1.15 ≈ 3.25 mm high.
double LineHeightMm(const TPageFont& font) { return font.SizePt * kMmPerPoint * 1.15; }

std::vector<std::string> WrapText(std::string_view text, const TPageFont& font, double widthMm) {
  std::vector<std::string> lines;
  std::string line;
  // The tolerance lets a text exactly as wide as the line fit despite floating-point rounding.
  auto fits = [&](std::string_view s) { return TextWidthMm(s, font) <= widthMm + 1e-9; };
  auto addWord = [&](std::string_view word) {
    if (word.empty()) return;
    // Words join with a single blank. Runs of separators yield empty words, which are skipped, so
    // several blanks collapse to one.
    std::string candidate = line.empty() ? std::string(word) : line + ' ' + std::string(word);
    if (fits(candidate)) {
      line = std::move(candidate);
      return;
    }
    // The current line is closed, and the word that did not fit starts afresh.
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
    // A word wider than a line is cut between characters; every piece holds one at least.
    std::size_t pos = 0;
    while (pos < word.size()) {
      const std::size_t start = pos;
      // Each piece is one whole UTF-8 character, so a multi-byte character is never split.
      DecodeUtf8(word, pos);
      const std::string_view piece = word.substr(start, pos - start);
      // An empty line always takes the piece, even if it is too wide. This is what guarantees
      // progress and at least one character per line.
      if (!line.empty() && !fits(line + std::string(piece))) {
        lines.push_back(std::move(line));
        line.clear();
      }
      line += piece;
    }
  };
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    // Blanks, tabs, CR and LF end a word. In a CR LF pair the CR ends the word and the LF forces
    // the line break.
    if (!end && text[i] != ' ' && text[i] != '\n' && text[i] != '\r' && text[i] != '\t') continue;
    addWord(text.substr(begin, i - begin));
    begin = i + 1;
    // A line break closes the line even when it is empty, so blank lines in the text survive.
    if (!end && text[i] == '\n') {
      lines.push_back(std::move(line));
      line.clear();
    }
  }
  // The last line is kept unless it is empty and there are earlier lines. An empty text thus gives
  // one empty line, while a trailing line break adds none.
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace lomira
