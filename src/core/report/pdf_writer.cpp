// PDF output of page models. Coordinates: the page model's millimetres from the top-left
// corner become points from the bottom-left corner.
#include "report/pdf_writer.h"

#include <cstdio>
#include <vector>

#include "base/codec.h"
#include "data/atomic_file.h"

namespace lomira {
namespace {

// Serialises a page document as a PDF 1.4 file built in memory. PdfBytes uses a fixed object
// order, so that object numbers are known before anything is written. That order is the catalog,
// the page tree, five standard Type1 fonts and the info dictionary, then a page object and a
// content stream for each page. It then appends the cross-reference table from the recorded byte
// offsets. PageContent turns each item into content-stream operators, converting millimetres to
// points and flipping y from the model's top-left origin to PDF's bottom-left one.
constexpr double kPt = 72.0 / 25.4;  // points per millimetre

std::string Number(double v) {
  char buf[32];
  // Every number is written with two decimals, for example an A4 width of 595.28 pt.
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// A PDF string literal of the text in WinAnsi (characters outside it become "?").
std::string PdfString(std::string_view utf8) {
  // The text is converted to single-byte WinAnsi first. Parentheses and backslashes are then
  // escaped so that the literal stays balanced.
  const std::string bytes = Utf8ToCp1252(utf8);
  std::string out = "(";
  for (char c : bytes) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  out += ')';
  return out;
}

// Font resource name: F1 Helvetica, F2 bold, F3 oblique, F4 bold oblique, F5 Courier.
const char* FontResource(const TPageFont& f) {
  // Courier is checked first, so a bold Courier still maps to F5. Every other family, including
  // Arial, maps to a Helvetica face; Narrow is handled by Tz in PageContent.
  if (f.Family.find("Courier") != std::string::npos) return "F5";
  if (f.Bold && f.Italic) return "F4";
  if (f.Bold) return "F2";
  if (f.Italic) return "F3";
  return "F1";
}

// The dash pattern operator of a line style (lengths in points), empty for a solid line.
std::string DashPattern(TLineStyle style) {
  const std::vector<double> lengths = DashLengths(style);
  if (lengths.empty()) return {};
  std::string out = "[";
  bool first = true;
  for (double mm : lengths) {
    if (!first) out += ' ';
    first = false;
    // A 3 mm dash becomes 8.50 pt.
    out += Number(mm * kPt);
  }
  // The pattern starts at phase 0.
  out += "] 0 d ";
  return out;
}

std::string PageContent(const TPage& page) {
  std::string s;
  const double h = page.HeightMm;
  auto x = [](double mm) { return Number(mm * kPt); };
  // The y axis is flipped: on A4, 20 mm from the top becomes (297 − 20) × 2.8346 ≈ 785.20 pt from
  // the bottom.
  auto y = [h](double mm) { return Number((h - mm) * kPt); };
  // Stroke and fill both start black.
  s += "0 G 0 g\n";
  for (const TPageItem& item : page.Items) {
    switch (item.Kind) {
      case TPageItem::TKind::Line:
      case TPageItem::TKind::Polyline: {
        const std::vector<double> xy = item.Kind == TPageItem::TKind::Line
                                           ? std::vector<double>{item.X1, item.Y1, item.X2, item.Y2}
                                           : PolylinePoints(item);
        const std::string dash = DashPattern(item.Style);
        const bool grey = item.LineGrey > 0;
        // Grey is set only when non-zero, and black is restored after the stroke, so the next item
        // starts black.
        if (grey) s += Number(item.LineGrey) + " G ";
        s += Number(item.LineWidth * kPt) + " w " + dash;
        for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
          // The first point is a moveto and each later one a lineto; a Line is treated as a
          // two-point polyline.
          s += x(xy[i]) + " " + y(xy[i + 1]) + (i == 0 ? " m " : " l ");
        }
        s += "S\n";
        // The dash is reset so that later strokes are solid again.
        if (!dash.empty()) s += "[] 0 d\n";
        if (grey) s += "0 G\n";
        break;
      }
      case TPageItem::TKind::Rect:
      case TPageItem::TKind::Picture: {
        const double w = (item.X2 - item.X1) * kPt;
        const double hh = (item.Y2 - item.Y1) * kPt;
        // The re operator takes the lower-left corner and the size. The lower-left corner comes
        // from Y2, since Y2 lies lower on the page when Y2 > Y1.
        const std::string rect = x(item.X1) + " " + y(item.Y2) + " " + Number(w) + " " +
                                 Number(hh) + " re ";
        if (item.Kind == TPageItem::TKind::Rect && item.Filled) {
          // The fill is painted before the frame, and the fill colour is reset to black so that
          // later text stays black.
          s += Number(item.FillGrey) + " g " + rect + "f 0 g\n";
        }
        // Every Rect and Picture gets its frame stroked; a Picture is drawn here as that frame
        // alone.
        s += Number(item.LineWidth * kPt) + " w " + rect + "S\n";
        break;
      }
      case TPageItem::TKind::Text: {
        const TPageFont& f = item.Font;
        const double width = TextWidthMm(item.Text, f);
        double left = item.X1;
        // The anchor becomes the left edge using TextWidthMm, the same metrics that PlainText and
        // WrapText use.
        if (item.Align == TTextAlign::Right) left -= width;
        if (item.Align == TTextAlign::Center) left -= width / 2;
        // The top edge is the anchor: the baseline lies 0.8 of the size below it.
        const double base = item.Y1 + f.SizePt * kMmPerPoint * 0.9;
        s += "BT /" + std::string(FontResource(f)) + " " + Number(f.SizePt) + " Tf ";
        // A horizontal scale of 82 % matches the narrow factor in TextWidthMm; it is reset after
        // the text.
        if (f.Narrow) s += "82 Tz ";
        s += x(left) + " " + y(base) + " Td " + PdfString(item.Text) + " Tj ";
        if (f.Narrow) s += "100 Tz ";
        s += "ET\n";
        if (f.Underline) {
          // The underline runs 0.4 mm below the baseline, across the measured width of the text.
          s += "0.5 w " + x(left) + " " + y(base + 0.4) + " m " + x(left + width) + " " +
               y(base + 0.4) + " l S\n";
        }
        break;
      }
    }
  }
  return s;
}

}  // namespace

std::string PdfBytes(const TPageDocument& document) {
  std::vector<std::string> objects;  // object i+1
  const int pageCount = static_cast<int>(document.Pages.size());
  // 1 catalog, 2 pages, 3..7 fonts, 8 info, then per page: page object and content stream.
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Page i is object 9 + 2i and its content stream 10 + 2i; the first page is 9 and 10.
  for (int i = 0; i < pageCount; ++i) kids += std::to_string(9 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) +
                    " >>");
  for (const char* face : {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique",
                           "Helvetica-BoldOblique", "Courier"}) {
    objects.push_back(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + face +
                      " /Encoding /WinAnsiEncoding >>");
  }
  objects.push_back("<< /Title " + PdfString(document.Title) +
                    " /Producer (Lomira21) >>");
  for (int i = 0; i < pageCount; ++i) {
    const TPage& page = document.Pages[static_cast<std::size_t>(i)];
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
                      Number(page.WidthMm * kPt) + " " + Number(page.HeightMm * kPt) +
                      "] /Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R "
                      "/F5 7 0 R >> >> /Contents " + std::to_string(10 + 2 * i) + " 0 R >>");
    const std::string content = PageContent(page);
    // The Length is the byte count of the content, which holds only single-byte characters after
    // PdfString.
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                      content + "endstream");
  }
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Each object's byte offset is recorded for its cross-reference entry.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  // Entry 0 is the free-list head, so the table and /Size count one more than the objects.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t off : offsets) {
    char line[24];
    // Each entry is exactly 20 bytes: ten digits, the generation, "n" and a two-character line
    // end.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R /Info 8 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

TResult<void> WritePdf(const TPageDocument& document, const std::string& path) {
  // The result of the atomic write is returned as is.
  return WriteFileAtomically(path, PdfBytes(document));
}

}  // namespace lomira
