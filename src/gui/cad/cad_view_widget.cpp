/*
 * Wraps a TCadView in a widget. The view's control size is kept equal to the widget size. The
 * model is painted through PaintScene with a picture cache. Mouse input becomes CadMouseEvent
 * signals carrying both pixel and world coordinates, while the wheel pans or zooms directly. The
 * view's OnRepaint callback repaints and emits viewChanged, and CadNavigatorWidget listens to that
 * signal. The navigator keeps a private model holding only its red rectangle. It fits its mapping
 * to the main drawing together with the main view's visible area, and dragging the rectangle moves
 * the main view's origin.
 */
#include "cad/cad_view_widget.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "cad/model.h"
#include "cad/shapes.h"

namespace lomira::gui {

// --- CadViewWidget ---------------------------------------------------------------------

CadViewWidget::CadViewWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Mouse tracking makes mouseMoved arrive even with no button held, so tools can follow the
  // cursor.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(40, 30);
  QFont f(QStringLiteral("Arial"));
  f.setPointSize(8);
  setFont(f);
  resize(200, 100);
  // The mapping depends on the control size: the Y conversion measures from ControlHeight, as in
  // zoomAt.
  view_.ControlWidth = width();
  view_.ControlHeight = height();
  // Every view change that repaints passes through here, so the navigator and status bar follow
  // each one.
  view_.OnRepaint = [this] {
    update();
    emit viewChanged();
  };
}

CadViewWidget::~CadViewWidget() {
  // The callback is dropped so later view repaints cannot reach a destroyed widget. The model's
  // View is reset only if it still points at this view.
  view_.OnRepaint = nullptr;
  if (model_ && model_->View == &view_) model_->View = nullptr;
}

void CadViewWidget::setModel(TCadModel* model) {
  if (model_ && model_->View == &view_) model_->View = nullptr;
  model_ = model;
  if (model_) {
    model_->View = &view_;
    const QString name = QString::fromStdString(model_->Name);
    // A name containing '/' is taken as a file path, and its folder becomes the picture folder;
    // other names leave the folder as it was.
    if (name.contains(QLatin1Char('/'))) setProjectFolder(QFileInfo(name).absolutePath());
  }
  update();
  emit viewChanged();
}

void CadViewWidget::loadSettingsFrom(const TCadView& settings) {
  view_.CopySettings(settings);
  view_.SelPen = settings.SelPen;
  update();
  emit viewChanged();
}

void CadViewWidget::storeSettingsTo(TCadView& settings) const {
  settings.CopySettings(view_);
  settings.SelPen = view_.SelPen;
}

void CadViewWidget::setProjectFolder(const QString& folder) {
  pictures_.setProjectFolder(folder);
  update();
}

// For example, 128 becomes zoom 1.28.
void CadViewWidget::setZoomPercent(int percent) { view_.SetZoom(percent / 100.0); }

void CadViewWidget::panByMouse(QPoint previous, QPoint current) {
  // A pixel distance times the reciprocal zoom gives world units. Y is subtracted the other way
  // round because screen y grows downward. At ReciprocalZoom 0.5, a 10-pixel move right shifts the
  // origin 5 units left, so the drawing follows the mouse.
  const double r = view_.ReciprocalZoom();
  view_.SetOrigin(view_.OrgX - r * (current.x() - previous.x()),
                  view_.OrgY - r * (previous.y() - current.y()));
}

void CadViewWidget::zoomByMouse(QPoint previous, QPoint current) {
  // A drag from y 100 to y 50 gives factor 2 (zoom in). The guard keeps y 0 or above the widget
  // from dividing by zero.
  const double f = current.y() > 0 ? static_cast<double>(previous.y()) / current.y() : 1.0;
  view_.SetZoom(view_.Zoom * f);
}

void CadViewWidget::zoomAt(QPoint at, double factor) {
  // The world point under the pixel is read before zooming. The origin is then solved so that the
  // same point lands on the pixel again, with Y measured from the bottom edge.
  const double wx = view_.WorldX(at.x()), wy = view_.WorldY(at.y());
  const double old = view_.Zoom;
  view_.SetZoom(old * factor);
  // If SetZoom left the zoom unchanged, the origin is kept as well.
  if (view_.Zoom == old) return;
  const double r = view_.ReciprocalZoom();
  view_.SetOrigin(wx - r * at.x(), wy - r * (view_.ControlHeight - at.y()));
}

void CadViewWidget::zoomToBounds(bool selectedOnly) {
  const TWorldBounds b = model_ ? model_->GetBounds(selectedOnly) : TWorldBounds{};
  view_.ZoomToBounds(b.minX, b.minY, b.maxX, b.maxY);
}

void CadViewWidget::zoomAll() { zoomToBounds(false); }

bool CadViewWidget::zoomSelected() {
  // Whether a selection exists is judged only by the Selected flag of the last shape.
  if (!model_ || model_->Count() == 0 || !model_->Items(model_->Count() - 1)->Selected) {
    QApplication::beep();
    return false;
  }
  zoomToBounds(true);
  return true;
}

void CadViewWidget::resetView() {
  // The fields are set directly, and a single Repaint then updates the widget and emits
  // viewChanged.
  view_.Zoom = 0.9;
  view_.OrgX = -10;
  view_.OrgY = -10;
  view_.ShowParent = view_.ShowKUE = view_.ShowBUE = view_.ShowGEW = view_.ShowREG = true;
  view_.Repaint();
}

TCadShape* CadViewWidget::shapeAt(QPoint pixel) const {
  if (!model_) return nullptr;
  return model_->ShapeAt({pixel.x() - 2, pixel.y() - 2, pixel.x() + 2, pixel.y() + 2});
}

void CadViewWidget::selectInWindow(const QRect& rect) {
  if (!model_) return;
  // Normalised so that a drag in any direction gives left <= right and top <= bottom.
  const QRect r = rect.normalized();
  model_->SelectInWindow({r.left(), r.top(), r.right(), r.bottom()});
  update();
}

void CadViewWidget::selectCrossing(const QRect& rect) {
  if (!model_) return;
  const QRect r = rect.normalized();
  model_->SelectCrossing({r.left(), r.top(), r.right(), r.bottom()});
  update();
}

QRect CadViewWidget::shapeRect(const TCadShape& shape) const {
  const TWorldBounds e = shape.GetExtent();
  const int l = view_.ScreenX(e.minX), r = view_.ScreenX(e.maxX);
  // The top edge comes from maxY because larger world y lies higher on screen.
  const int t = view_.ScreenY(e.maxY), b = view_.ScreenY(e.minY);
  return QRect(QPoint(l, t), QPoint(r, b)).normalized();
}

QPointF CadViewWidget::worldAt(QPoint pixel) const {
  return {view_.WorldX(pixel.x()), view_.WorldY(pixel.y())};
}

QPoint CadViewWidget::pixelAt(QPointF world) const {
  return {view_.ScreenX(world.x()), view_.ScreenY(world.y())};
}

void CadViewWidget::setRubberBand(RubberBand kind, QPoint from, QPoint to) {
  band_ = kind;
  bandFrom_ = from;
  bandTo_ = to;
  update();
}

void CadViewWidget::clearRubberBand() {
  if (band_ == RubberBand::None) return;
  band_ = RubberBand::None;
  update();
}

void CadViewWidget::paintRubberBand(QPainter& p) const {
  if (band_ == RubberBand::None) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setBrush(Qt::NoBrush);
  // Dark dashes on a light underlay: visible on white paper and on filled symbols alike.
  const QRect r = QRect(bandFrom_, bandTo_).normalized();
  // White is drawn first, then black dashes over the same outline, so the gaps between dashes show
  // white.
  for (int pass = 0; pass < 2; ++pass) {
    p.setPen(pass == 0 ? QPen(Qt::white, 1) : QPen(Qt::black, 1, Qt::DashLine));
    switch (band_) {
      case RubberBand::Rectangle: p.drawRect(r); break;
      case RubberBand::RoundRect: p.drawRoundedRect(r, 7.5, 7.5); break;
      case RubberBand::Ellipse: p.drawEllipse(r); break;
      // The line uses the raw end points, not the normalised rectangle, so its direction is kept.
      case RubberBand::Line: p.drawLine(bandFrom_, bandTo_); break;
      case RubberBand::Rhombus: {
        // The rhombus corners are the midpoints of the rectangle's sides.
        const QPoint c = r.center();
        p.drawPolygon(QPolygon({QPoint(r.left(), c.y()), QPoint(c.x(), r.bottom()),
                                QPoint(r.right(), c.y()), QPoint(c.x(), r.top())}));
        break;
      }
      case RubberBand::None: break;
    }
  }
  p.restore();
}

void CadViewWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  RenderOptions options;
  options.pictures = &pictures_;
  PaintScene(p, model_, view_, size(), options);
  paintRubberBand(p);
}

QImage CadViewWidget::renderToImage() {
  // Paints exactly as paintEvent does, including any rubber band, into an RGB32 image the size of
  // the widget.
  QImage img(size(), QImage::Format_RGB32);
  QPainter p(&img);
  p.setFont(font());
  RenderOptions options;
  options.pictures = &pictures_;
  PaintScene(p, model_, view_, size(), options);
  paintRubberBand(p);
  return img;
}

void CadViewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The origin is the lower-left corner: it stays where it is, the view grows up and right.
  view_.ControlWidth = width();
  view_.ControlHeight = height();
  emit viewChanged();
}

CadMouseEvent CadViewWidget::makeEvent(const QMouseEvent* event) const {
  CadMouseEvent e;
  // The floating position is rounded to whole pixels before the world mapping, so screen and world
  // agree.
  e.screen = event->position().toPoint();
  e.world = worldAt(e.screen);
  e.button = event->button();
  e.buttons = event->buttons();
  e.modifiers = event->modifiers();
  return e;
}

void CadViewWidget::mousePressEvent(QMouseEvent* event) { emit mousePressed(makeEvent(event)); }
void CadViewWidget::mouseMoveEvent(QMouseEvent* event) { emit mouseMoved(makeEvent(event)); }
void CadViewWidget::mouseReleaseEvent(QMouseEvent* event) {
  emit mouseReleased(makeEvent(event));
}
void CadViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  emit mouseDoubleClicked(makeEvent(event));
}

void CadViewWidget::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  // A zero delta returns without accepting the event.
  if (delta.isNull()) return;
  // One notch is 120 units of angle delta, so a notch up zooms by 1.25 and a notch down by 0.8.
  if (event->modifiers() & Qt::ControlModifier) {
    // One notch zooms by a quarter around the mouse.
    zoomAt(event->position().toPoint(), std::pow(1.25, delta.y() / 120.0));
  } else {
    const QPoint here = event->position().toPoint();
    const bool sideways = event->modifiers() & Qt::ShiftModifier;
    // Panning uses a quarter of the delta, so one notch moves 30 pixels; Shift turns the vertical
    // wheel into horizontal movement.
    const int dx = sideways ? delta.y() / 4 : delta.x() / 4;
    const int dy = sideways ? 0 : delta.y() / 4;
    panByMouse(here, here + QPoint(dx, dy));
  }
  event->accept();
}

// --- CadNavigatorWidget ----------------------------------------------------------------

CadNavigatorWidget::CadNavigatorWidget(CadViewWidget* mainView, QWidget* parent)
    : QWidget(parent), main_(mainView), overview_(std::make_unique<TCadModel>("Übersicht")) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(60, 40);
  // Zoom 1 at origin 0 only lasts until the first updateNavigator fits the mapping.
  view_.SetZoomAndOrigin(1, 0, 0);
  view_.ShowGrid = false;
  view_.ControlWidth = width();
  view_.ControlHeight = height();
  overview_->View = &view_;
  // The rectangle is a shape of the overview model, so ShapeAt and MoveBy work on it in the
  // navigator's mapping; overview_ owns it.
  frame_ = overview_->AddShapeAt("REC", "Ausschnitt", 0, 0);
  frame_->Brush = TCadBrush{kClRed, kBrushSolid};
  frame_->Pen = TCadPen{kClRed, TPenStyle::Solid, kPenModeCopy, 1};
  frame_->Solid = true;
  view_.OnRepaint = [this] { update(); };
  connect(main_, &CadViewWidget::viewChanged, this, &CadNavigatorWidget::updateNavigator);
  // Every method that uses main_ checks it, so the navigator outlives its main view.
  connect(main_, &QObject::destroyed, this, [this] { main_ = nullptr; });
}

CadNavigatorWidget::~CadNavigatorWidget() { view_.OnRepaint = nullptr; }

const TCadShape& CadNavigatorWidget::frame() const { return *frame_; }

void CadNavigatorWidget::updateNavigator() {
  // During a drag the rectangle follows the mouse and is not recomputed from the main view; only a
  // repaint happens.
  if (!main_ || dragging_) {
    update();
    return;
  }
  const TCadView& mv = main_->view();
  TWorldBounds b = main_->model() ? main_->model()->GetBounds(false) : TWorldBounds{};
  const double r = mv.ReciprocalZoom();
  const double vw = r * mv.ControlWidth, vh = r * mv.ControlHeight;
  // The bounds grow to include the visible area, so the rectangle fits even when the view is
  // scrolled away from the drawing.
  b.minX = std::min(mv.OrgX, b.minX);
  b.minY = std::min(mv.OrgY, b.minY);
  b.maxX = std::max(mv.OrgX + vw, b.maxX);
  b.maxY = std::max(mv.OrgY + vh, b.maxY);
  const double dx = b.maxX - b.minX, dy = b.maxY - b.minY;
  // A margin of a few pixels keeps the frame of the rectangle inside the navigator.
  const double w = std::max(1, width() - 6), h = std::max(1, height() - 6);
  // The smaller factor makes both extents fit; an extent of zero width or height gives factor 1.
  const double zx = dx > 0 ? w / dx : 1, zy = dy > 0 ? h / dy : 1;
  const double z = std::min(zx, zy);
  // The rectangle is exactly the part the main view shows.
  frame_->X1 = mv.OrgX;
  frame_->Y1 = mv.OrgY;
  frame_->X2 = mv.OrgX + vw;
  frame_->Y2 = mv.OrgY + vh;
  const double rz = z > 0 ? 1 / z : 0;
  // The origin is shifted by a 3-pixel margin and by half of the unused space. With w 194, h 94
  // and a 100 x 100 drawing, z is 0.94 and 194/0.94 - 100 leaves about 106 units, so about 53 go
  // to the left.
  view_.SetZoomAndOrigin(z, b.minX - 3 * rz - (w / z - dx) / 2, b.minY - 3 * rz - (h / z - dy) / 2);
  update();
}

void CadNavigatorWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The whole area is filled first because the widget declares opaque painting.
  p.fillRect(rect(), Qt::white);
  RenderOptions options;
  options.overview = true;
  if (main_ && main_->model()) {
    // The overview shows the link kinds the main view shows.
    const TCadView& mv = main_->view();
    // The show flags and selection pen are copied on every paint, so changes in the main view show
    // at once.
    view_.ShowParent = mv.ShowParent;
    view_.ShowKUE = mv.ShowKUE;
    view_.ShowBUE = mv.ShowBUE;
    view_.ShowGEW = mv.ShowGEW;
    view_.ShowREG = mv.ShowREG;
    view_.SelPen = mv.SelPen;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    {
      // While the binding lives, the main drawing is painted through the navigator's mapping; the
      // inner block ends it before restore.
      ViewBinding bind(*main_->model(), &view_);
      PaintShapes(p, *main_->model(), options);
    }
    p.restore();
  }
  // The rectangle is painted by hand from its screen box, as a translucent fill rather than a
  // solid shape.
  const TRect b = frame_->ScreenBox();
  const QRect r = QRect(QPoint(b.left, b.top), QPoint(b.right, b.bottom)).normalized();
  p.setPen(QPen(ToQColor(kClRed), 1));
  QColor fill = ToQColor(kClRed);
  fill.setAlpha(40);  // translucent, so the drawing under it stays visible
  p.setBrush(fill);
  // Clipping to the widget plus 2 pixels keeps a rectangle larger than the navigator from having
  // its edges drawn across it.
  p.drawRect(r.intersected(rect().adjusted(-2, -2, 2, 2)));
  p.setPen(QColor(160, 160, 160));
  p.setBrush(Qt::NoBrush);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CadNavigatorWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  view_.ControlWidth = width();
  view_.ControlHeight = height();
  // A new size refits the mapping.
  updateNavigator();
}

void CadNavigatorWidget::moveMainToFrame() {
  // The main view's origin is its lower-left corner, matching the rectangle's X1, Y1.
  if (main_) main_->view().SetOrigin(frame_->X1, frame_->Y1);
}

void CadNavigatorWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  if (overview_->ShapeAt({at.x() - 2, at.y() - 2, at.x() + 2, at.y() + 2}) != frame_) {
    // A click beside the rectangle centres it there.
    const double w = frame_->X2 - frame_->X1, h = frame_->Y2 - frame_->Y1;
    frame_->X1 = view_.WorldX(at.x()) - w / 2;
    frame_->Y1 = view_.WorldY(at.y()) - h / 2;
    frame_->X2 = frame_->X1 + w;
    frame_->Y2 = frame_->Y1 + h;
  }
  // Dragging starts in both cases, so pressing beside the rectangle and moving carries on as a
  // drag.
  dragging_ = true;
  last_ = at;
  moveMainToFrame();
  update();
}

void CadNavigatorWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const QPoint at = event->position().toPoint();
  // MoveBy receives the pixel difference since the previous event.
  frame_->MoveBy(at.x() - last_.x(), at.y() - last_.y());
  last_ = at;
  moveMainToFrame();
  update();
}

void CadNavigatorWidget::mouseReleaseEvent(QMouseEvent* event) {
  // Only the left button ends the drag, matching the press.
  if (!dragging_ || event->button() != Qt::LeftButton) return;
  dragging_ = false;
  moveMainToFrame();
  // The rectangle is refitted from the main view now that the drag no longer holds it.
  updateNavigator();
}

}  // namespace lomira::gui
