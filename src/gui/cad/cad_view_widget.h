// The drawing view: a widget that shows one drawing through the core's world/screen mapping,
// with grid, zoom steps, panning, zoom to extent and rubber bands, and hands mouse actions to
// the editing tools as signals. The navigator shows the whole drawing with the visible part.
#pragma once

#include <QPointF>
#include <QWidget>

#include <array>
#include <memory>

#include "cad/shape_renderer.h"
#include "cad/view.h"

namespace lomira {
class TCadModel;
class TCadShape;
}  // namespace lomira

namespace lomira::gui {

// A mouse action on the view: pixel position, the world point the core maps it to, the button
// that changed (none for a move) and the buttons and modifiers held.
struct CadMouseEvent {
  QPoint screen;
  QPointF world;
  Qt::MouseButton button = Qt::NoButton;
  Qt::MouseButtons buttons;
  Qt::KeyboardModifiers modifiers;
};

// Outline of a rubber band while a tool drags it.
enum class RubberBand { None, Rectangle, RoundRect, Rhombus, Line, Ellipse };

class CadViewWidget : public QWidget {
  Q_OBJECT

 public:
  // The zoom steps of the "&Zoom" menu in percent.
  static constexpr std::array<int, 12> kZoomSteps = {1, 2, 4, 8, 16, 32, 64, 100, 128, 256, 512,
                                                     1024};

  explicit CadViewWidget(QWidget* parent = nullptr);
  ~CadViewWidget() override;

  // Shows a drawing (nullptr: none). The drawing maps through this view from now on; the view
  // takes no ownership. The previous drawing falls back to its own Settings.
  void setModel(TCadModel* model);
  TCadModel* model() const { return model_; }
  // Drops the drawing without touching it (it is about to be freed or already is).
  void forgetModel() {
    model_ = nullptr;
    update();
  }
  // The mapping and settings of the view (origin, zoom, grid, show flags, selection pen).
  TCadView& view() { return view_; }
  const TCadView& view() const { return view_; }

  // Settings between a drawing's own Settings object and the view (switching projects,
  // saving): origin, zoom, grid and show flags.
  void loadSettingsFrom(const TCadView& settings);
  void storeSettingsTo(TCadView& settings) const;

  // Pictures of picture shapes are looked for relative to this folder.
  void setProjectFolder(const QString& folder);
  PictureCache& pictures() { return pictures_; }

  // --- zoom and pan
  // Zoom = percent / 100 through the checking setter.
  void setZoomPercent(int percent);
  // Moves the drawing with the mouse: the previous position (qx, qy) follows to (px, py).
  void panByMouse(QPoint previous, QPoint current);
  // Zoom by a vertical drag: the factor previous.y / current.y (1 when current.y <= 0); the
  // lower-left corner stays fixed.
  void zoomByMouse(QPoint previous, QPoint current);
  // Zoom by `factor` keeping the world point under the pixel `at` in place.
  void zoomAt(QPoint at, double factor);
  // Zoom to all visible shapes.
  void zoomAll();
  // Zoom to the selection; without one only a warning beep, and false.
  bool zoomSelected();
  // The reset of a new project: zoom 0.9, origin (-10, -10), all link kinds shown.
  void resetView();

  // --- picks (forwarded to the drawing)
  // The shape under the pixel (5 x 5 pick square), or nullptr.
  TCadShape* shapeAt(QPoint pixel) const;
  void selectInWindow(const QRect& rect);
  void selectCrossing(const QRect& rect);
  // Screen rectangle of a shape's extent (normalised).
  QRect shapeRect(const TCadShape& shape) const;
  QPointF worldAt(QPoint pixel) const;
  QPoint pixelAt(QPointF world) const;

  // --- rubber band drawn over the drawing until cleared; corners in pixels.
  void setRubberBand(RubberBand kind, QPoint from, QPoint to);
  void clearRubberBand();
  RubberBand rubberBand() const { return band_; }

  // Paints the view into an image of its size (for tests and the window screenshot).
  QImage renderToImage();

 signals:
  void mousePressed(const lomira::gui::CadMouseEvent& event);
  void mouseMoved(const lomira::gui::CadMouseEvent& event);
  void mouseReleased(const lomira::gui::CadMouseEvent& event);
  void mouseDoubleClicked(const lomira::gui::CadMouseEvent& event);
  // Origin, zoom or size changed (the navigator and the status bar follow).
  void viewChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  CadMouseEvent makeEvent(const QMouseEvent* event) const;
  void paintRubberBand(QPainter& p) const;
  void zoomToBounds(bool selectedOnly);

  TCadModel* model_ = nullptr;
  TCadView view_;
  PictureCache pictures_;
  RubberBand band_ = RubberBand::None;
  QPoint bandFrom_, bandTo_;
};

// The navigator: the whole drawing of a main view at a small scale with a red rectangle for
// the part the main view shows; dragging the rectangle (or clicking beside it) pans the main
// view. It holds its own drawing "Übersicht" with the rectangle "Ausschnitt".
class CadNavigatorWidget : public QWidget {
  Q_OBJECT

 public:
  explicit CadNavigatorWidget(CadViewWidget* mainView, QWidget* parent = nullptr);
  ~CadNavigatorWidget() override;

  // Recomputes the navigator's mapping and the rectangle from the main view and repaints.
  void updateNavigator();
  TCadView& view() { return view_; }
  // The rectangle "Ausschnitt" (world coordinates of the main drawing).
  const TCadShape& frame() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void moveMainToFrame();

  CadViewWidget* main_;
  TCadView view_;
  std::unique_ptr<TCadModel> overview_;  // "Übersicht"
  TCadShape* frame_ = nullptr;           // "Ausschnitt"
  bool dragging_ = false;
  QPoint last_;
};

}  // namespace lomira::gui
