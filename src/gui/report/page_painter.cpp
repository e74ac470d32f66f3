// Page model painter.
#include "report/page_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QSvgRenderer>

#include <algorithm>

namespace lomira::gui {

namespace {

// Draws the core's millimetre page model with a QPainter: paintDocument begins the painter on a
// paged device, clamps the page range and gives each page, with the current viewport, to
// paintPage. paintPage scales millimetres by separate horizontal and vertical factors and draws
// the items in list order. toQFont rounds the point size to whole pixels (at least 1), and uses a
// typewriter hint for families containing "Courier" and condensed stretch for narrow fonts.
QFont toQFont(const TPageFont& f, double pixelsPerPoint) {
  QFont font(QString::fromStdString(f.Family));
  font.setStyleHint(f.Family.find("Courier") != std::string::npos ? QFont::TypeWriter
                                                                  : QFont::SansSerif);
  font.setPixelSize(std::max(1, static_cast<int>(f.SizePt * pixelsPerPoint + 0.5)));
  font.setBold(f.Bold);
  font.setItalic(f.Italic);
  font.setUnderline(f.Underline);
  if (f.Narrow) font.setStretch(QFont::Condensed);
  return font;
}

}  // namespace

// Example: a 210 mm page on a 2480 px wide target gives sx ≈ 11.8 px per mm. The clip and render
// hints sit between save and restore, so the painter that paintDocument reuses for each page gets
// its state back.
void paintPage(QPainter& painter, const TPage& page, const QRectF& target) {
  const double sx = target.width() / page.WidthMm;
  const double sy = target.height() / page.HeightMm;
  auto pt = [&](double x, double y) { return QPointF(target.left() + x * sx, target.top() + y * sy); };
  painter.save();
  painter.setClipRect(target);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  for (const TPageItem& item : page.Items) {
    // A LineGrey of 0 or below draws black; above it, the value is an equal red, green and blue
    // fraction.
    QPen pen(item.LineGrey > 0 ? QColor::fromRgbF(item.LineGrey, item.LineGrey, item.LineGrey)
                               : QColor(Qt::black));
    const double width = std::max(1.0, item.LineWidth * sy);
    pen.setWidthF(width);
    if (item.Style != TLineStyle::Solid) {
      // The pattern in millimetres, as the PDF writer draws it; Qt counts in pen widths.
      const double mm = sy / width;
      QList<qreal> dashes;
      for (double length : DashLengths(item.Style)) dashes.append(length * mm);
      pen.setDashPattern(dashes);
    }
    painter.setPen(pen);
    switch (item.Kind) {
      case TPageItem::TKind::Line:
        painter.drawLine(pt(item.X1, item.Y1), pt(item.X2, item.Y2));
        break;
      case TPageItem::TKind::Polyline: {
        QPolygonF line;
        // Points holds x, y pairs relative to X1, Y1; an odd last value is skipped.
        for (std::size_t i = 0; i + 1 < item.Points.size(); i += 2) {
          line << pt(item.X1 + item.Points[i], item.Y1 + item.Points[i + 1]);
        }
        painter.drawPolyline(line);
        break;
      }
      case TPageItem::TKind::Rect: {
        const QRectF r(pt(item.X1, item.Y1), pt(item.X2, item.Y2));
        // The fill comes first and the outline is drawn without a brush, so the frame stays on top
        // of the grey.
        if (item.Filled) painter.fillRect(r, QColor::fromRgbF(item.FillGrey, item.FillGrey, item.FillGrey));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        break;
      }
      case TPageItem::TKind::Picture: {
        QSvgRenderer svg(QStringLiteral(":/icons/%1.svg").arg(QString::fromStdString(item.Text)));
        const QRectF r(pt(item.X1, item.Y1), pt(item.X2, item.Y2));
        if (svg.isValid()) svg.render(&painter, r);
        break;
      }
      case TPageItem::TKind::Text: {
        // Font sizes follow the vertical scale, so the text fits the lines laid out in core.
        const QFont font = toQFont(item.Font, sy * kMmPerPoint);
        painter.setFont(font);
        const QString text = QString::fromStdString(item.Text);
        const QFontMetricsF metrics(font, painter.device());
        const double width = metrics.horizontalAdvance(text);
        double left = target.left() + item.X1 * sx;
        // Depending on alignment, X1 is the left edge, the right edge or the centre of the text;
        // Y1 is its top, so the ascent moves it down to the baseline.
        if (item.Align == TTextAlign::Right) left -= width;
        if (item.Align == TTextAlign::Center) left -= width / 2;
        painter.drawText(QPointF(left, target.top() + item.Y1 * sy + metrics.ascent()), text);
        break;
      }
    }
  }
  painter.restore();
}

bool paintDocument(QPagedPaintDevice& device, const TPageDocument& document, int from, int to) {
  const int count = static_cast<int>(document.Pages.size());
  // Example with 5 pages: from 0 and to 9 become 1 and 5, and page i is read at index i - 1.
  if (from <= 0) from = 1;
  if (to <= 0 || to > count) to = count;
  QPainter painter;
  if (!painter.begin(&device)) return false;
  for (int i = from; i <= to; ++i) {
    // A new device page is opened only before the second and later pages.
    if (i > from) device.newPage();
    const QRectF area = painter.viewport();
    paintPage(painter, document.Pages[static_cast<std::size_t>(i - 1)], area);
  }
  painter.end();
  return true;
}

}  // namespace lomira::gui
