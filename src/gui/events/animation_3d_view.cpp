/*
 * Paints the animation chart's data as a pseudo-3-D picture rather than letting the chart draw
 * itself. On each repaint, paintEvent reads the chart's title, named series and axis ranges. It
 * maps time and value into a unit cube through a TObliqueView fitted to the plot area, then draws
 * the walls and grid, the faces returned by AnimationFaces, and finally the axis labels. setDepth
 * and setRotation only store the value and schedule a repaint; the view keeps no copy of the data.
 */
#include "events/animation_3d_view.h"

#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QLogValueAxis>
#include <QPainter>
#include <QPainterPath>
#include <QValueAxis>

#include <cmath>

#include "views/animation_3d.h"

namespace lomira::gui {

namespace {

QPointF P(const TScreenPoint& p) { return {p.X, p.Y}; }

}  // namespace

Animation3DView::Animation3DView(QChart* chart, QWidget* parent) : QWidget(parent), chart_(chart) {
  setObjectName(QStringLiteral("Animation3D"));
  setMinimumSize(640, 360);
  setAutoFillBackground(false);
}

void Animation3DView::setDepth(int percent) {
  depth_ = percent;
  update();
}

void Animation3DView::setRotation(int degrees) {
  rotation_ = degrees;
  update();
}

void Animation3DView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.setRenderHint(QPainter::Antialiasing);
  const QFontMetrics fm(font());
  const int line = fm.height();

  // Title and legend above, value labels at the left, time labels below.
  painter.setPen(Qt::black);
  QFont bold = font();
  bold.setBold(true);
  painter.setFont(bold);
  painter.drawText(QRect(0, 4, width(), line + 2), Qt::AlignHCenter, chart_->title());
  painter.setFont(font());
  int x = 10;
  const int legendY = line + 10;
  std::vector<QLineSeries*> shown;
  for (QAbstractSeries* s : chart_->series()) {
    auto* series = static_cast<QLineSeries*>(s);
    // Series with an empty name are left out of both legend and picture; the cast assumes every
    // chart series is a QLineSeries.
    if (series->name().isEmpty()) continue;
    shown.push_back(series);
    painter.fillRect(QRect(x, legendY + 2, 12, line - 4), series->color());
    painter.drawText(QPoint(x + 16, legendY + fm.ascent()), series->name());
    x += 16 + fm.horizontalAdvance(series->name()) + 16;
  }
  // The left margin fits a label as wide as "00000,0"; the bottom keeps room for the time labels.
  const QRectF plot(fm.horizontalAdvance(QStringLiteral("00000,0")) + 16, legendY + line + 12,
                    width() - fm.horizontalAdvance(QStringLiteral("00000,0")) - 40, height() - legendY - 3 * line - 24);
  // A window too small for a 20-pixel plot gets only its title and legend.
  if (plot.width() < 20 || plot.height() < 20) return;

  TObliqueView view(depth_, rotation_);
  view.Fit(plot.left(), plot.top(), plot.width(), plot.height());

  // Ranges of the chart's axes: time in chart milliseconds, values linear or logarithmic.
  auto* xAxis = qobject_cast<QDateTimeAxis*>(chart_->axes(Qt::Horizontal).value(0));
  QAbstractAxis* yAxis = chart_->axes(Qt::Vertical).value(0);
  // Without a date-time axis and a vertical axis nothing more is drawn; a vertical axis of another
  // type keeps the range 0 to 1.
  if (xAxis == nullptr || yAxis == nullptr) return;
  const double t0 = static_cast<double>(xAxis->min().toMSecsSinceEpoch());
  const double t1 = static_cast<double>(xAxis->max().toMSecsSinceEpoch());
  double v0 = 0, v1 = 1;
  const auto* logAxis = qobject_cast<QLogValueAxis*>(yAxis);
  if (const auto* linear = qobject_cast<QValueAxis*>(yAxis)) {
    v0 = linear->min();
    v1 = linear->max();
  } else if (logAxis) {
    // On a logarithmic axis the range is held as exponents, clamped at 1e-12 so zero or negative
    // bounds stay finite: 0.0001 to 100 gives -4 to 2, and a value of 1 maps to (0 + 4) / 6 ≈
    // 0.67.
    v0 = std::log10(std::max(logAxis->min(), 1e-12));
    v1 = std::log10(std::max(logAxis->max(), 1e-12));
  }
  // Both maps return 0 for an empty range rather than dividing by zero.
  auto unitX = [&](double t) { return t1 > t0 ? (t - t0) / (t1 - t0) : 0.0; };
  auto unitY = [&](double v) {
    if (logAxis) v = std::log10(std::max(v, 1e-12));
    return v1 > v0 ? (v - v0) / (v1 - v0) : 0.0;
  };

  // The walls behind: floor, back and left side, with the value grid on the back wall.
  painter.setPen(QPen(QColor(160, 160, 160), 1));
  auto edge = [&](double xa, double ya, double za, double xb, double yb, double zb) {
    painter.drawLine(P(view.ToScreen(xa, ya, za)), P(view.ToScreen(xb, yb, zb)));
  };
  // Cube corners are (time, value, depth) in 0..1: first the four floor edges at value 0, then the
  // vertical and top edges of the walls at time 0 and depth 1.
  edge(0, 0, 0, 1, 0, 0);
  edge(1, 0, 0, 1, 0, 1);
  edge(0, 0, 0, 0, 0, 1);
  edge(0, 0, 1, 1, 0, 1);
  edge(0, 0, 0, 0, 1, 0);
  edge(0, 1, 0, 0, 1, 1);
  edge(0, 0, 1, 0, 1, 1);
  edge(1, 0, 1, 1, 1, 1);
  // Labels of the value axis along the front's left edge and of the time along its foot; drawn
  // over the areas (on a white ground) so that a turned picture keeps them readable.
  const QLocale german(QLocale::German, QLocale::Germany);
  struct Label {
    QRectF box;
    int align;
    QString text;
  };
  std::vector<Label> labels;
  // Six grid heights at fifths of the value range, each with a label. Texts use no decimals from
  // 100, one from 1 and two significant digits below, e.g. 250.4 → "250", 12.34 → "12,3", 0.0456 →
  // "0,046".
  for (int k = 0; k <= 5; ++k) {
    const double u = k / 5.0;
    painter.setPen(QPen(QColor(215, 215, 215), 1));
    edge(0, u, 1, 1, u, 1);
    edge(0, u, 0, 0, u, 1);
    double value = v0 + u * (v1 - v0);
    if (logAxis) value = std::pow(10.0, value);
    const QString text = std::fabs(value) >= 100 ? german.toString(value, 'f', 0)
                         : std::fabs(value) >= 1 ? german.toString(value, 'f', 1)
                                                 : german.toString(value, 'g', 2);
    const QPointF at = P(view.ToScreen(0, u, 0));
    const double w = fm.horizontalAdvance(text) + 4;
    labels.push_back({QRectF(at.x() - w - 4, at.y() - line / 2.0, w, line), Qt::AlignRight | Qt::AlignVCenter, text});
  }
  // Five time labels at quarters of the axis, centred below the front foot.
  for (int k = 0; k <= 4; ++k) {
    const double u = k / 4.0;
    const QPointF at = P(view.ToScreen(u, 0, 0));
    const QString text = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(t0 + u * (t1 - t0))).toString(QStringLiteral("dd.MM. HH:mm"));
    const double w = fm.horizontalAdvance(text) + 4;
    labels.push_back({QRectF(at.x() - w / 2, at.y() + 4, w, line), Qt::AlignCenter, text});
  }

  // The series as areas, farthest face first.
  std::vector<std::vector<TScreenPoint>> points;
  for (QLineSeries* s : shown) {
    std::vector<TScreenPoint> p;
    // Chart x values are milliseconds, the same unit as the axis range read above.
    for (const QPointF& q : s->points()) p.push_back({unitX(q.x()), unitY(q.y())});
    points.push_back(std::move(p));
  }
  for (const TFace3D& face : AnimationFaces(view, points)) {
    // face.Series indexes shown, because points was built in the same order.
    const QColor base = shown[static_cast<std::size_t>(face.Series)]->color();
    QPolygonF polygon;
    for (const TScreenPoint& c : face.Corners) polygon << P(c);
    painter.setPen(QPen(base.darker(140), 1));
    painter.setBrush(face.Top ? base.lighter(135) : base);
    painter.drawPolygon(polygon);
  }
  painter.setBrush(Qt::NoBrush);
  // Labels are painted last so that areas turned over them cannot hide them.
  for (const Label& l : labels) {
    painter.fillRect(l.box, QColor(255, 255, 255, 210));
    painter.setPen(Qt::black);
    painter.drawText(l.box, l.align, l.text);
  }
}

}  // namespace lomira::gui
