// The mouse on the drawing view: what every tool shares (the right button's links and context
// menus, the press point, the open polyline, the cursor), and the creation of new elements. The
// left button's work is done by the tool whose button is down (app/drawing_tools.h).
#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/drawing_tools.h"
#include "app/main_controller.h"
#include "app/main_window.h"
#include "base/numeric.h"
#include "cad/cad_view_widget.h"
#include "cad/model.h"
#include "forms/form_launcher.h"
#include "cad/shapes.h"
#include "model/k7model.h"
#include "tools/tool_commands.h"

namespace lomira::gui {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Tries the suffixes 1, 2, 3 and so on, and returns the first name the model does not know yet.
// For example, with "KEM.1" taken and "KEM.2" free, the code "KEM" yields "KEM.2".
QString MainController::proposedName(const QString& code) const {
  TK7Model* m = model();
  for (int n = 1;; ++n) {
    const QString name = code + QStringLiteral(".%1").arg(n);
    if (!m->NameExists(name.toStdString())) return name;
  }
}

// Clears the selection before anything else, so a refused or cancelled creation leaves nothing
// selected. The tool's object name is the type code handed to the model. When asked, the name
// dialog repeats until the model's own check and the uniqueness test both pass. Cancelling it
// returns to single selection.
TCadShape* MainController::newElement(QPoint pixel, bool askName) {
  TK7Model* m = model();
  m->DeselectAll();
  QAction* tool = window_.currentTool();
  if (!MainWindow::isCreationTool(tool)) return nullptr;
  const QString code = tool->objectName();
  QString name = proposedName(code);
  if (askName) {
    QString proposal = name;
    for (;;) {
      const std::optional<QString> answer =
          hooks_.askText(QStringLiteral("Element-Bezeichnung"), QStringLiteral("Name ?"), proposal);
      if (!answer) {
        window_.pressSingleSelection();
        return nullptr;
      }
      name = answer->trimmed();
      std::string refusal = m->CheckName(name.toStdString());
      // Graphic shapes are not in the element list, but their names are unique as well.
      if (refusal.empty() && m->NameExists(name.toStdString())) {
        refusal = "Ein Element mit diesem Namen existiert bereits!";
      }
      if (refusal.empty()) break;
      hooks_.warn(Q(refusal));
      // The next round shows the user's untrimmed answer again rather than the original proposal,
      // so the user can correct what they typed.
      proposal = *answer;
    }
  }
  const TCadView& v = view_->view();
  int px = pixel.x(), py = pixel.y();
  if (code == QStringLiteral("DOT")) {
    // The 12 x 12 marker is centred on the click.
    const int half = static_cast<int>(Round(v.Zoom * 6));
    px -= half;
    py += half;
  }
  TCadShape* s = m->AddComponent(code.toStdString(), name.toStdString(), v.WorldX(px), v.WorldY(py));
  if (!s) return nullptr;
  if (m->AmRaster) s->SnapToGrid(v.GridMinor);
  // A new shape takes over the project node's font, when there is a project node.
  if (const TCadShape* node = m->ProjectNode()) s->Font = node->Font;
  m->Select(s);
  current_ = s;
  // A polyline keeps its tool active so that further clicks add points; any other shape returns to
  // single selection.
  if (!dynamic_cast<TCadPOL*>(s)) window_.pressSingleSelection();
  m->Recalculate(s);
  return s;
}

// Does nothing unless a polyline is open. With dropLast, the trailing point is removed, but never
// the only one. The pending snapshot becomes one undo step, named after the shape: a polygon or a
// polyline.
void MainController::closePolyline(bool dropLast) {
  if (!polyOpen_) return;
  polyOpen_ = false;
  auto* pol = dynamic_cast<TCadPOL*>(current_);
  if (pol && dropLast && pol->Points.size() > 1) pol->Points.pop_back();
  pushPending(pol && dynamic_cast<TCadPOG*>(pol) ? QStringLiteral("Polygon") : QStringLiteral("Poly-Linie"));
  refreshAll();
}

void MainController::mousePress(const CadMouseEvent& e) {
  TK7Model* m = model();
  if (!m || refuseEdit()) return;
  mouse_ = e.screen;
  const QPoint at = e.screen;
  const bool shift = e.modifiers & Qt::ShiftModifier;
  const bool ctrl = e.modifiers & Qt::ControlModifier;

  // The right button never starts a drag. Ctrl+Shift links a discharge or rain gauge, Ctrl links a
  // basin overflow, each as one undo step. A click on an unselected shape selects it, adding to
  // the selection with Shift, and opens the object menu. A right click also closes an open
  // polyline at the click point.
  if (e.button == Qt::RightButton) {
    TCadShape* shape = view_->shapeAt(at);
    if (shape) {
      if (ctrl && shift) {
        edit(QStringLiteral("Verbinden"), [&] {
          const std::string code = shape->TypeCode();
          if (code == "EST") showMessages(m->ConnectGEW(shape, true));
          if (code == "REG") showMessages(m->ConnectREG(shape, true));
          recalculate();
        });
      } else if (ctrl) {
        edit(QStringLiteral("Verbinden"), [&] {
          showMessages(m->ConnectBUE(shape, true));
          recalculate();
        });
      } else if (!shape->Selected) {
        if (!shift) m->DeselectAll();
        m->Select(shape);
        current_ = shape;
        // The element list shows the shape itself when it is a component, otherwise the project
        // node.
        m->SelectEntry(shape->IsComponent() ? shape : m->ProjectNode());
        refreshAll();
        showObjectPopup(at);
      } else if (!polyOpen_) {
        current_ = shape;
        showObjectPopup(at);
      }
    } else if (!polyOpen_) {
      hooks_.popup(*window_.PaintBoxPopup, view_->mapToGlobal(at));
    }
    if (polyOpen_) {
      if (auto* pol = dynamic_cast<TCadPOL*>(current_); pol && !pol->Points.empty()) {
        pol->Points.back() = {e.world.x(), e.world.y()};
      }
      closePolyline(false);
    }
    window_.pressSingleSelection();
    refreshAll();
    return;
  }
  // A second left press while one is still held is ignored.
  if (e.button != Qt::LeftButton || pressed_) return;

  DrawingTool& tool = activeTool();
  grip_ = -1;
  if (!tool.keepsCurrentShape()) current_ = view_->shapeAt(at);
  pressed_ = true;
  start_ = end_ = at;
  // When the tool declines the press, pressed_ stays set and the connect mode survives. A mode
  // chosen in the object menu therefore lasts until a press the tool accepts.
  if (!tool.press(e)) return;
  connectMode_ = 0;
  refreshAll();
}

void MainController::mouseMove(const CadMouseEvent& e) {
  if (!model()) return;
  mouse_ = e.screen;
  // Drags reach the tool only while the left button is still held; this guards against a release
  // the view missed.
  if (pressed_ && (e.buttons & Qt::LeftButton)) activeTool().drag(e);
  if (polyOpen_) {
    // The last point of an open polyline follows the mouse as a rubber segment.
    if (auto* pol = dynamic_cast<TCadPOL*>(current_); pol && !pol->Points.empty()) {
      pol->Points.back() = {e.world.x(), e.world.y()};
      view_->update();
    }
  }
  refreshStatus();
}

void MainController::mouseRelease(const CadMouseEvent& e) {
  if (!model()) return;
  mouse_ = e.screen;
  if (e.button == Qt::RightButton) return;
  if (e.button != Qt::LeftButton || !pressed_) return;
  grip_ = -1;
  pressed_ = false;
  // The rubber band is cleared before the tool finishes, so the tool works on the final drawing.
  view_->clearRubberBand();
  activeTool().release(e);
  refreshAll();
}

void MainController::mouseDoubleClick(const CadMouseEvent& e) {
  mouse_ = e.screen;
  activeTool().doubleClick(e);
}

void MainController::repaintDrawing() {
  view_->update();
  navigator_->updateNavigator();
}

void MainController::createTools() {
  // One tool for each action of the tool group, keyed by the action pointer that currentTool later
  // returns.
  for (QAction* action : window_.ToolGroup->actions()) tools_[action] = MakeDrawingTool(*this, action);
  plainTool_ = std::make_unique<DrawingTool>(*this, nullptr);
}

DrawingTool& MainController::activeTool() { return toolFor(window_.currentTool()); }

DrawingTool& MainController::toolFor(const QAction* action) {
  const auto it = tools_.find(action);
  // A null action (no button down) or an action without a tool falls back to the plain tool.
  return it != tools_.end() ? *it->second : *plainTool_;
}

void MainController::updateCursor(QPoint at) {
  const Qt::CursorShape shape = activeTool().cursor(at);
  // Sets the cursor only when it changes.
  if (view_->cursor().shape() != shape) view_->setCursor(shape);
}

}  // namespace lomira::gui
