// The mouse tools: single selection with moving, grips and connecting; area selection; pan and
// zoom; shapes drawn as a rubber band or point by point; components placed by a click.
#include "app/drawing_tools.h"

#include <QAction>

#include <algorithm>

#include "app/main_controller.h"
#include "app/main_window.h"
#include "cad/cad_view_widget.h"
#include "cad/model.h"
#include "cad/shapes.h"
#include "forms/form_launcher.h"
#include "model/k7model.h"
#include "tools/tool_commands.h"

namespace lomira::gui {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

TPolyPoint WorldOf(const CadMouseEvent& e) { return {e.world.x(), e.world.y()}; }

TPolyPoint WorldAt(const TCadView& v, QPoint pixel) { return {v.WorldX(pixel.x()), v.WorldY(pixel.y())}; }

// A box shape whose sides can be dragged at its grips.
bool IsBoxShape(const TCadShape* s) {
  return !s->IsComponent() && !dynamic_cast<const TCadLIN*>(s) && !dynamic_cast<const TCadDim*>(s) &&
         !dynamic_cast<const TCadPOL*>(s) && !dynamic_cast<const TCadDOT*>(s);
}

// --- single selection ---------------------------------------------------------------------

// Picks, marks and moves shapes and links them: Ctrl links as emergency overflow (KÜ),
// Ctrl+Shift as follow-on link (on a polyline: inserts a point), Shift adds to or takes from the
// selection, a pending "Verbinden" command links to the clicked shape.
class SelectTool : public DrawingTool {
 public:
  using DrawingTool::DrawingTool;

  void activate() override {
    if (polylineOpen()) closePolyline(true);
  }

  bool press(const CadMouseEvent& e) override {
    TK7Model& m = model();
    TCadShape* shape = current();
    if (!shape) {
      m.DeselectAll();
      m.SelectEntry(m.ProjectNode());
      return true;
    }
    const bool shift = e.modifiers & Qt::ShiftModifier;
    const bool ctrl = e.modifiers & Qt::ControlModifier;
    if (ctrl && shift) {
      if (auto* pol = dynamic_cast<TCadPOL*>(shape)) {
        edit(QStringLiteral("Punkt einfügen"), [&] { pol->InsertPoint(WorldOf(e)); });
      } else {
        connect(1, shape);
      }
    } else if (ctrl) {
      connect(2, shape);
    } else if (shift) {
      m.ToggleSelect(shape);
      if (!shape->Selected) current() = nullptr;
      m.SelectEntry(current() && current()->IsComponent() ? current() : m.ProjectNode());
    } else if (connectMode() == 0) {
      m.DeselectAll();
      m.Select(shape);
      m.SelectEntry(shape->IsComponent() ? shape : m.ProjectNode());
      m.CollectUpstream(m.SelectedEntry());
      if (!shape->IsComponent() && !dynamic_cast<TCadDOT*>(shape)) grip() = shape->HandleAt({e.screen.x(), e.screen.y()});
    } else {
      connect(connectMode(), shape);
    }
    // Moving or resizing from here on is one undo step, pushed at the release.
    if (current() && m.IndexOf(current()) >= 0) {
      capturePending(grip() >= 0 ? QStringLiteral("Größe ändern") : QStringLiteral("Verschieben"));
    }
    return true;
  }

  void release(const CadMouseEvent&) override { pushPending(pendingText()); }

  void doubleClick(const CadMouseEvent&) override {
    // A component opens its form, a graphic shape its graphic properties.
    if (current()) openEditor(controller(), current());
  }

 private:
  // Links the shape by a "Verbinden" mode: 1 follow-on, 2 KÜ, 3 GEW, 4 BÜ, 5 REG.
  void connect(int mode, TCadShape* shape) {
    TK7Model& m = model();
    edit(QStringLiteral("Verbinden"), [&] {
      switch (mode) {
        case 1: showMessages(m.ConnectParent(shape)); break;
        case 2: showMessages(m.ConnectKUE(shape, true)); break;
        case 3: showMessages(m.ConnectGEW(shape, true)); break;
        case 4: showMessages(m.ConnectBUE(shape, true)); break;
        default: showMessages(m.ConnectREG(shape, true)); break;
      }
      recalculate();
    });
  }
};

// --- area selection, pan, zoom ----------------------------------------------------------------

// Marks what a rubber band crosses (Schnitt-Auswahl) or holds (Fenster-Auswahl); Shift keeps
// the marks made before.
class AreaSelectTool : public DrawingTool {
 public:
  AreaSelectTool(MainController& controller, QAction* action, bool crossing)
      : DrawingTool(controller, action), crossing_(crossing) {}

  bool press(const CadMouseEvent&) override {
    refreshStatus();
    return false;
  }

  void drag(const CadMouseEvent& e) override {
    end() = e.screen;
    view().setRubberBand(RubberBand::Rectangle, start(), e.screen);
  }

  void release(const CadMouseEvent& e) override {
    TK7Model& m = model();
    const QRect band = QRect(start(), e.screen).normalized();
    if (!(e.modifiers & Qt::ShiftModifier)) m.DeselectAll();
    if (crossing_) {
      view().selectCrossing(band);
    } else {
      view().selectInWindow(band);
    }
    current() = m.AnySelected() ? m.Items(m.Count() - 1) : nullptr;
    m.SelectEntry(current() && current()->IsComponent() ? current() : m.ProjectNode());
    window().pressSingleSelection();
  }

  Qt::CursorShape cursor(QPoint at) const override {
    return crossing_ ? Qt::CrossCursor : DrawingTool::cursor(at);
  }

 private:
  bool crossing_;
};

// Pans (verschieben) or zooms the view by the mouse's way since the last move.
class ViewTool : public DrawingTool {
 public:
  using ViewMove = void (CadViewWidget::*)(QPoint previous, QPoint current);
  ViewTool(MainController& controller, QAction* action, ViewMove move, Qt::CursorShape shape)
      : DrawingTool(controller, action), move_(move), shape_(shape) {}
  bool press(const CadMouseEvent&) override {
    refreshStatus();
    return false;
  }
  void drag(const CadMouseEvent& e) override {
    (view().*move_)(start(), e.screen);
    start() = end() = e.screen;
  }
  Qt::CursorShape cursor(QPoint) const override { return shape_; }

 private:
  ViewMove move_;
  Qt::CursorShape shape_;
};

// --- creation ---------------------------------------------------------------------------------

// Draws a graphic shape as a rubber band from press to release: a line or dimension from the
// press point to the release point, the others in the band's box (at least 20 pixels wide and
// high, widened from its left and top side).
class BandShapeTool : public DrawingTool {
 public:
  BandShapeTool(MainController& controller, QAction* action, RubberBand band)
      : DrawingTool(controller, action), band_(band) {}

  bool press(const CadMouseEvent&) override {
    refreshStatus();
    return false;
  }

  void drag(const CadMouseEvent& e) override {
    end() = e.screen;
    view().setRubberBand(band_, start(), e.screen);
  }

  void release(const CadMouseEvent& e) override {
    const bool line = band_ == RubberBand::Line;
    const QPoint from = start(), to = e.screen;
    int left = std::min(from.x(), to.x()), right = std::max(from.x(), to.x());
    int top = std::min(from.y(), to.y()), bottom = std::max(from.y(), to.y());
    if (!line) {
      right = std::max(right, left + 20);
      bottom = std::max(bottom, top + 20);
    }
    capturePending();
    TCadShape* s = newElement(QPoint(left, bottom), true);
    if (!s) {
      pending().reset();
      return;
    }
    const TCadView& v = view().view();
    if (line) {
      const TPolyPoint a = WorldAt(v, from), b = WorldAt(v, to);
      s->X1 = a.X;
      s->Y1 = a.Y;
      s->X2 = b.X;
      s->Y2 = b.Y;
    } else {
      s->X2 = v.WorldX(right);
      s->Y2 = v.WorldY(top);
      if (auto* arc = dynamic_cast<TCadArc*>(s)) arc->ResetArcPoints();
    }
    pushPending(QStringLiteral("Einfügen ") + Q(s->Name));
  }

  Qt::CursorShape cursor(QPoint) const override { return Qt::DragMoveCursor; }

 private:
  RubberBand band_;
};

// Draws a polyline or polygon point by point: the first click starts it with two points, each
// further click fixes the moving last point and adds a new one; a right click or the return to
// single selection ends it (one undo step for the whole shape).
class PolylineTool : public DrawingTool {
 public:
  using DrawingTool::DrawingTool;

  bool keepsCurrentShape() const override { return true; }

  bool press(const CadMouseEvent& e) override {
    if (!polylineOpen()) {
      capturePending();
      model().DeselectAll();
      auto* pol = dynamic_cast<TCadPOL*>(newElement(e.screen, false));
      if (pol) {
        pol->Points.push_back(WorldOf(e));
        polylineOpen() = true;
      } else {
        pending().reset();
      }
    }
    if (auto* pol = dynamic_cast<TCadPOL*>(current()); polylineOpen() && pol) pol->Points.push_back(WorldOf(e));
    return true;
  }

  Qt::CursorShape cursor(QPoint) const override { return Qt::DragMoveCursor; }
};

// Places a component or a click-created graphic shape at the click after asking its name.
class PlaceTool : public DrawingTool {
 public:
  using DrawingTool::DrawingTool;

  bool press(const CadMouseEvent& e) override {
    capturePending();
    TCadShape* s = newElement(e.screen, true);
    pressed() = false;  // the name question swallowed the release
    if (s) {
      if (dynamic_cast<TCadTEX*>(s)) s->Val = s->Name;
      if (dynamic_cast<TCadIMP*>(s)) ApplyUserData(controller(), model());
      pushPending(QStringLiteral("Einfügen ") + Q(s->Name));
      if (model().AutoOeffnen) openEditor(controller(), s);
    } else {
      pending().reset();
    }
    return true;
  }

  Qt::CursorShape cursor(QPoint) const override { return Qt::DragMoveCursor; }
};

}  // namespace

// --- the plain tool -----------------------------------------------------------------------

bool DrawingTool::press(const CadMouseEvent&) { return true; }

void DrawingTool::drag(const CadMouseEvent& e) {
  TK7Model& m = model();
  TCadShape* s = current();
  if (!s || m.IndexOf(s) <= 0) return;
  const QPoint at = e.screen;
  if (grip() >= 0) {
    const TCadView& v = view().view();
    // A box side follows the mouse's offset since the last move, a point grip the mouse itself.
    grip() = s->DragGrip(grip(), WorldAt(v, start()), WorldAt(v, at));
    if (IsBoxShape(s)) start() = at;
  } else {
    if (!s->Selected) m.Select(s);
    const int dx = at.x() - start().x(), dy = at.y() - start().y();
    if (e.modifiers & Qt::ShiftModifier) {
      m.DragSelected(dx, dy);
    } else {
      s->MoveBy(dx, dy);
    }
    start() = at;
  }
  controller().repaintDrawing();
}

Qt::CursorShape DrawingTool::cursor(QPoint at) const {
  const TCadShape* s = current();
  if (!s || model().IndexOf(s) <= 0 || !s->Selected) return Qt::ArrowCursor;
  const int g = s->HandleAt({at.x(), at.y()});
  const bool lineLike = dynamic_cast<const TCadLIN*>(s) || dynamic_cast<const TCadDim*>(s) ||
                        (dynamic_cast<const TCadPOL*>(s) && !polylineOpen());
  if (g >= 0 && lineLike) return Qt::SizeBDiagCursor;
  if (IsBoxShape(s) && !dynamic_cast<const TCadIMP*>(s)) {
    if (g == 3 || g == 9) return Qt::SizeHorCursor;
    if (g == 6 || g == 12) return Qt::SizeVerCursor;
  }
  return Qt::ArrowCursor;
}

TK7Model& DrawingTool::model() const { return *controller_.model(); }
CadViewWidget& DrawingTool::view() const { return controller_.view(); }
MainWindow& DrawingTool::window() const { return controller_.window(); }
TCadShape*& DrawingTool::current() const { return controller_.current_; }
QPoint& DrawingTool::start() const { return controller_.start_; }
QPoint& DrawingTool::end() const { return controller_.end_; }
int& DrawingTool::grip() const { return controller_.grip_; }
bool& DrawingTool::polylineOpen() const { return controller_.polyOpen_; }
int DrawingTool::connectMode() const { return controller_.connectMode_; }
bool& DrawingTool::pressed() const { return controller_.pressed_; }
std::optional<DrawingSnapshot>& DrawingTool::pending() const { return controller_.pending_; }
QString& DrawingTool::pendingText() const { return controller_.pendingText_; }
void DrawingTool::capturePending(const QString& text) const {
  controller_.pending_ = DrawingSnapshot::Capture(model());
  if (!text.isEmpty()) controller_.pendingText_ = text;
}
void DrawingTool::pushPending(const QString& text) const { controller_.pushPending(text); }
void DrawingTool::edit(const QString& text, const std::function<void()>& change) const {
  controller_.edit(text, change);
}
void DrawingTool::showMessages(const std::vector<std::string>& messages) const {
  controller_.showMessages(messages);
}
void DrawingTool::recalculate() const { controller_.recalculate(); }
TCadShape* DrawingTool::newElement(QPoint pixel, bool askName) const {
  return controller_.newElement(pixel, askName);
}
void DrawingTool::refreshStatus() const { controller_.refreshStatus(); }
void DrawingTool::closePolyline(bool dropLast) const { controller_.closePolyline(dropLast); }

std::unique_ptr<DrawingTool> MakeDrawingTool(MainController& controller, QAction* action) {
  const QString name = action->objectName();
  const auto is = [&name](std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&name](const char* n) { return name == QLatin1String(n); });
  };
  if (name == QLatin1String("btnSelSin")) return std::make_unique<SelectTool>(controller, action);
  if (name == QLatin1String("btnSelCrs")) return std::make_unique<AreaSelectTool>(controller, action, true);
  if (name == QLatin1String("btnSelWin")) return std::make_unique<AreaSelectTool>(controller, action, false);
  if (name == QLatin1String("btnPan")) {
    return std::make_unique<ViewTool>(controller, action, &CadViewWidget::panByMouse, Qt::OpenHandCursor);
  }
  if (name == QLatin1String("btnZoom")) {
    return std::make_unique<ViewTool>(controller, action, &CadViewWidget::zoomByMouse, Qt::SizeVerCursor);
  }
  if (is({"LIN", "DIM"})) return std::make_unique<BandShapeTool>(controller, action, RubberBand::Line);
  if (is({"RRE"})) return std::make_unique<BandShapeTool>(controller, action, RubberBand::RoundRect);
  if (is({"RAU"})) return std::make_unique<BandShapeTool>(controller, action, RubberBand::Rhombus);
  if (is({"CIR"})) return std::make_unique<BandShapeTool>(controller, action, RubberBand::Ellipse);
  if (is({"REC", "YON", "BMP"})) return std::make_unique<BandShapeTool>(controller, action, RubberBand::Rectangle);
  if (is({"POL", "POG"})) return std::make_unique<PolylineTool>(controller, action);
  if (MainWindow::isCreationTool(action)) return std::make_unique<PlaceTool>(controller, action);
  return std::make_unique<DrawingTool>(controller, action);
}

}  // namespace lomira::gui
