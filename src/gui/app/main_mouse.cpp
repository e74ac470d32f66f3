// The mouse on the drawing view: selection, moving, grips, connecting, and the creation of
// components and graphic shapes by click, rubber band and successive clicks.
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/main_controller.h"
#include "app/main_window.h"
#include "base/numeric.h"
#include "cad/cad_view_widget.h"
#include "cad/model.h"
#include "cad/shapes.h"
#include "model/k7model.h"

namespace lomira::gui {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QString ToolName(const QAction* tool) { return tool ? tool->objectName() : QString(); }

bool IsRubberBandTool(const QString& name) {
  static const QStringList tools{QStringLiteral("REC"), QStringLiteral("LIN"), QStringLiteral("CIR"),
                                 QStringLiteral("RRE"), QStringLiteral("DIM"), QStringLiteral("YON"),
                                 QStringLiteral("BMP"), QStringLiteral("RAU")};
  return tools.contains(name);
}

bool IsPolyTool(const QString& name) { return name == QStringLiteral("POL") || name == QStringLiteral("POG"); }

bool IsLineTool(const QString& name) { return name == QStringLiteral("LIN") || name == QStringLiteral("DIM"); }

RubberBand BandOf(const QString& tool) {
  if (tool == QStringLiteral("RRE")) return RubberBand::RoundRect;
  if (tool == QStringLiteral("RAU")) return RubberBand::Rhombus;
  if (IsLineTool(tool)) return RubberBand::Line;
  if (tool == QStringLiteral("CIR")) return RubberBand::Ellipse;
  return RubberBand::Rectangle;
}

// A box shape whose sides can be dragged at its grips.
bool IsBoxShape(const TCadShape* s) {
  return !s->IsComponent() && !dynamic_cast<const TCadLIN*>(s) && !dynamic_cast<const TCadDim*>(s) &&
         !dynamic_cast<const TCadPOL*>(s) && !dynamic_cast<const TCadDOT*>(s);
}

}  // namespace

QString MainController::proposedName(const QString& code) const {
  TK7Model* m = model();
  for (int n = 1;; ++n) {
    const QString name = code + QStringLiteral(".%1").arg(n);
    if (!m->NameExists(name.toStdString())) return name;
  }
}

TCadShape* MainController::newElement(QPoint pixel, bool askName) {
  TK7Model* m = model();
  m->DeselectAll();
  QAction* tool = window_.currentTool();
  if (!MainWindow::isCreationTool(tool)) return nullptr;
  const QString code = ToolName(tool);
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
  if (m->AmRaster && v.GridMinor > 0) {
    const double w = s->X2 - s->X1, h = s->Y2 - s->Y1;
    s->X1 = v.GridMinor * static_cast<double>(Round(s->X1 / v.GridMinor));
    s->Y1 = v.GridMinor * static_cast<double>(Round(s->Y1 / v.GridMinor));
    s->X2 = s->X1 + w;
    s->Y2 = s->Y1 + h;
  }
  if (const TCadShape* node = m->ProjectNode()) s->Font = node->Font;
  m->Select(s);
  current_ = s;
  if (!IsPolyTool(code)) window_.pressSingleSelection();
  m->Recalculate(s);
  return s;
}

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
  const QString tool = ToolName(window_.currentTool());
  const bool shift = e.modifiers & Qt::ShiftModifier;
  const bool ctrl = e.modifiers & Qt::ControlModifier;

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
  if (e.button != Qt::LeftButton || pressed_) return;

  grip_ = -1;
  if (!IsPolyTool(tool)) current_ = view_->shapeAt(at);
  pressed_ = true;
  start_ = end_ = at;

  if (IsRubberBandTool(tool) || tool == QStringLiteral("btnPan") || tool == QStringLiteral("btnZoom") ||
      tool == QStringLiteral("btnSelCrs") || tool == QStringLiteral("btnSelWin")) {
    refreshStatus();
    return;
  }

  if (tool == QStringLiteral("btnSelSin")) {
    if (current_) {
      TCadShape* shape = current_;
      if (ctrl && shift) {
        if (auto* pol = dynamic_cast<TCadPOL*>(shape)) {
          edit(QStringLiteral("Punkt einfügen"), [&] {
            const TPolyPoint p{e.world.x(), e.world.y()};
            std::size_t at = pol->Points.size();
            for (std::size_t i = 0; i + 1 < pol->Points.size(); ++i) {
              const TPolyPoint a = pol->Points[i], b = pol->Points[i + 1];
              const bool inside = p.X >= std::min(a.X, b.X) && p.X <= std::max(a.X, b.X) &&
                                  p.Y >= std::min(a.Y, b.Y) && p.Y <= std::max(a.Y, b.Y);
              if (!inside) continue;
              const double y = a.X == b.X ? p.Y : a.Y + (b.Y - a.Y) * (p.X - a.X) / (b.X - a.X);
              if (std::abs(y - p.Y) < 6) {
                at = i + 1;
                break;
              }
            }
            pol->Points.insert(pol->Points.begin() + static_cast<std::ptrdiff_t>(at), p);
          });
        } else {
          edit(QStringLiteral("Verbinden"), [&] {
            showMessages(m->ConnectParent(shape));
            recalculate();
          });
        }
      } else if (ctrl) {
        edit(QStringLiteral("Verbinden"), [&] {
          showMessages(m->ConnectKUE(shape, true));
          recalculate();
        });
      } else if (shift) {
        m->ToggleSelect(shape);
        if (!shape->Selected) current_ = nullptr;
        m->SelectEntry(current_ && current_->IsComponent() ? current_ : m->ProjectNode());
      } else if (connectMode_ == 0) {
        m->DeselectAll();
        m->Select(shape);
        m->SelectEntry(shape->IsComponent() ? shape : m->ProjectNode());
        m->CollectUpstream(m->SelectedEntry());
        if (!shape->IsComponent() && !dynamic_cast<TCadDOT*>(shape)) {
          grip_ = shape->HandleAt({at.x(), at.y()});
        }
      } else {
        const int mode = connectMode_;
        edit(QStringLiteral("Verbinden"), [&] {
          switch (mode) {
            case 1: showMessages(m->ConnectParent(shape)); break;
            case 2: showMessages(m->ConnectKUE(shape, true)); break;
            case 3: showMessages(m->ConnectGEW(shape, true)); break;
            case 4: showMessages(m->ConnectBUE(shape, true)); break;
            default: showMessages(m->ConnectREG(shape, true)); break;
          }
          recalculate();
        });
      }
      // Moving or resizing from here on is one undo step, pushed at the release.
      if (current_ && m->IndexOf(current_) >= 0) {
        pending_ = DrawingSnapshot::Capture(*m);
        pendingText_ = grip_ >= 0 ? QStringLiteral("Größe ändern") : QStringLiteral("Verschieben");
      }
    } else {
      m->DeselectAll();
      m->SelectEntry(m->ProjectNode());
    }
  } else if (IsPolyTool(tool)) {
    if (!polyOpen_) {
      pending_ = DrawingSnapshot::Capture(*m);
      m->DeselectAll();
      TCadShape* s = newElement(at, false);
      auto* pol = dynamic_cast<TCadPOL*>(s);
      if (pol) {
        pol->Points.push_back({e.world.x(), e.world.y()});
        polyOpen_ = true;
      } else {
        pending_.reset();
      }
    }
    if (auto* pol = dynamic_cast<TCadPOL*>(current_); polyOpen_ && pol) {
      pol->Points.push_back({e.world.x(), e.world.y()});
    }
  } else if (MainWindow::isCreationTool(window_.currentTool())) {
    DrawingSnapshot before = DrawingSnapshot::Capture(*m);
    pending_ = std::move(before);
    TCadShape* s = newElement(at, true);
    pressed_ = false;  // the name question swallowed the release
    if (s) {
      if (dynamic_cast<TCadTEX*>(s)) s->Val = s->Name;
      pushPending(QStringLiteral("Einfügen ") + Q(s->Name));
    } else {
      pending_.reset();
    }
  }
  connectMode_ = 0;
  refreshAll();
}

void MainController::mouseMove(const CadMouseEvent& e) {
  TK7Model* m = model();
  if (!m) return;
  mouse_ = e.screen;
  const QPoint at = e.screen;
  const QString tool = ToolName(window_.currentTool());
  if (pressed_ && (e.buttons & Qt::LeftButton)) {
    if (IsRubberBandTool(tool) || tool == QStringLiteral("btnSelCrs") || tool == QStringLiteral("btnSelWin")) {
      end_ = at;
      view_->setRubberBand(IsRubberBandTool(tool) ? BandOf(tool) : RubberBand::Rectangle, start_, at);
    } else if (tool == QStringLiteral("btnPan")) {
      view_->panByMouse(start_, at);
      start_ = end_ = at;
    } else if (tool == QStringLiteral("btnZoom")) {
      view_->zoomByMouse(start_, at);
      start_ = end_ = at;
    } else if (current_ && m->IndexOf(current_) > 0) {
      const TCadView& v = view_->view();
      TCadShape* s = current_;
      if (grip_ >= 0 && IsBoxShape(s)) {
        const double dx = v.WorldX(at.x()) - v.WorldX(start_.x());
        const double dy = v.WorldY(at.y()) - v.WorldY(start_.y());
        switch (grip_) {
          case 3: s->X2 += dx; break;
          case 6: s->Y2 += dy; break;
          case 9: s->X1 += dx; break;
          case 12: s->Y1 += dy; break;
          default: break;
        }
        start_ = at;
        if (s->X1 >= s->X2) {
          std::swap(s->X1, s->X2);
          if (grip_ == 3) grip_ = 9;
          else if (grip_ == 9) grip_ = 3;
        }
        if (s->Y1 >= s->Y2) {
          std::swap(s->Y1, s->Y2);
          if (grip_ == 6) grip_ = 12;
          else if (grip_ == 12) grip_ = 6;
        }
      } else if (grip_ >= 0) {
        const double wx = v.WorldX(at.x()), wy = v.WorldY(at.y());
        if (auto* pol = dynamic_cast<TCadPOL*>(s)) {
          if (static_cast<std::size_t>(grip_) < pol->Points.size()) pol->Points[static_cast<std::size_t>(grip_)] = {wx, wy};
        } else if (grip_ == 1) {
          s->X1 = wx;
          s->Y1 = wy;
        } else if (grip_ == 2) {
          s->X2 = wx;
          s->Y2 = wy;
        }
      } else {
        if (!s->Selected) m->Select(s);
        const int dx = at.x() - start_.x(), dy = at.y() - start_.y();
        if (e.modifiers & Qt::ShiftModifier) {
          m->DragSelected(dx, dy);
        } else {
          s->MoveBy(dx, dy);
        }
        start_ = at;
      }
      view_->update();
      navigator_->updateNavigator();
    }
  }
  if (polyOpen_) {
    if (auto* pol = dynamic_cast<TCadPOL*>(current_); pol && !pol->Points.empty()) {
      pol->Points.back() = {e.world.x(), e.world.y()};
      view_->update();
    }
  }
  refreshStatus();
}

void MainController::mouseRelease(const CadMouseEvent& e) {
  TK7Model* m = model();
  if (!m) return;
  mouse_ = e.screen;
  if (e.button == Qt::RightButton) return;
  if (e.button != Qt::LeftButton || !pressed_) return;
  grip_ = -1;
  pressed_ = false;
  const QString tool = ToolName(window_.currentTool());
  const QRect band = QRect(start_, e.screen).normalized();
  view_->clearRubberBand();

  if (tool == QStringLiteral("btnSelCrs") || tool == QStringLiteral("btnSelWin")) {
    if (!(e.modifiers & Qt::ShiftModifier)) m->DeselectAll();
    if (tool == QStringLiteral("btnSelCrs")) {
      view_->selectCrossing(band);
    } else {
      view_->selectInWindow(band);
    }
    current_ = m->AnySelected() ? m->Items(m->Count() - 1) : nullptr;
    m->SelectEntry(current_ && current_->IsComponent() ? current_ : m->ProjectNode());
    window_.pressSingleSelection();
  } else if (IsRubberBandTool(tool)) {
    int left = std::min(start_.x(), e.screen.x()), right = std::max(start_.x(), e.screen.x());
    int top = std::min(start_.y(), e.screen.y()), bottom = std::max(start_.y(), e.screen.y());
    if (!IsLineTool(tool)) {
      // Too small a box is widened to 20 pixels from its left or top side.
      right = std::max(right, left + 20);
      bottom = std::max(bottom, top + 20);
    }
    pending_ = DrawingSnapshot::Capture(*m);
    TCadShape* s = newElement(QPoint(left, bottom), true);
    if (s) {
      const TCadView& v = view_->view();
      if (IsLineTool(tool)) {
        // The press point is the first end, the release point the second.
        s->X1 = v.WorldX(start_.x());
        s->Y1 = v.WorldY(start_.y());
        s->X2 = v.WorldX(e.screen.x());
        s->Y2 = v.WorldY(e.screen.y());
      } else {
        s->X2 = v.WorldX(right);
        s->Y2 = v.WorldY(top);
        if (auto* arc = dynamic_cast<TCadArc*>(s)) arc->ResetArcPoints();
      }
      pushPending(QStringLiteral("Einfügen ") + Q(s->Name));
    } else {
      pending_.reset();
    }
  } else if (tool == QStringLiteral("btnSelSin")) {
    pushPending(pendingText_);
  }
  refreshAll();
}

void MainController::mouseDoubleClick(const CadMouseEvent& e) {
  mouse_ = e.screen;
  if (window_.currentTool() != window_.btnSelSin) return;
  // The component forms are not part of this window; graphic shapes open their properties.
  if (current_ && !current_->IsComponent()) graphicProperties();
}

void MainController::updateCursor(QPoint at) {
  const QString tool = ToolName(window_.currentTool());
  Qt::CursorShape shape = Qt::ArrowCursor;
  if (tool == QStringLiteral("btnPan")) shape = Qt::OpenHandCursor;
  else if (tool == QStringLiteral("btnZoom")) shape = Qt::SizeVerCursor;
  else if (tool == QStringLiteral("btnSelCrs")) shape = Qt::CrossCursor;
  else if (MainWindow::isCreationTool(window_.currentTool())) shape = Qt::DragMoveCursor;
  else if (current_ && model() && model()->IndexOf(current_) > 0 && current_->Selected) {
    const int grip = current_->HandleAt({at.x(), at.y()});
    const bool lineLike = dynamic_cast<const TCadLIN*>(current_) || dynamic_cast<const TCadDim*>(current_) ||
                          (dynamic_cast<const TCadPOL*>(current_) && !polyOpen_);
    if (grip >= 0 && lineLike) shape = Qt::SizeBDiagCursor;
    else if (IsBoxShape(current_) && !dynamic_cast<const TCadIMP*>(current_)) {
      if (grip == 3 || grip == 9) shape = Qt::SizeHorCursor;
      else if (grip == 6 || grip == 12) shape = Qt::SizeVerCursor;
    }
  }
  if (view_->cursor().shape() != shape) view_->setCursor(shape);
}

}  // namespace lomira::gui
