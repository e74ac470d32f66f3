// The mouse tools of the drawing: one class per tool button, tied to its action. The controller
// hands each mouse event on the drawing to the tool whose button is down; the tool edits the
// drawing through the shapes' own operations and the controller's undo steps.
#pragma once

#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/snapshot.h"

class QAction;

namespace lomira {
class TCadShape;
class TK7Model;
}  // namespace lomira

namespace lomira::gui {

class CadViewWidget;
class MainController;
class MainWindow;
struct CadMouseEvent;

class DrawingTool {
 public:
  DrawingTool(MainController& controller, QAction* action) : controller_(controller), action_(action) {}
  virtual ~DrawingTool() = default;
  DrawingTool(const DrawingTool&) = delete;
  DrawingTool& operator=(const DrawingTool&) = delete;

  QAction* action() const { return action_; }

  // The tool's button went down.
  virtual void activate() {}
  // Whether a press leaves the current shape as it is instead of picking the shape under the
  // mouse (a polyline being drawn stays current).
  virtual bool keepsCurrentShape() const { return false; }
  // The left button went down; the controller has noted the press point and, unless the tool
  // keeps it, made the shape under the mouse current. Returns true when the press was a command
  // after which every display is refreshed, false when only the status bar follows.
  virtual bool press(const CadMouseEvent& e);
  // The mouse moved with the left button held since a press. By default the current shape
  // follows the mouse: at its grip when one was picked, else as a whole (with Shift everything
  // selected and what flows into it).
  virtual void drag(const CadMouseEvent& e);
  // The left button came up after a press.
  virtual void release(const CadMouseEvent& /*e*/) {}
  virtual void doubleClick(const CadMouseEvent& /*e*/) {}
  // The cursor over the drawing at a pixel; by default the resize arrows over a grip of the
  // current shape.
  virtual Qt::CursorShape cursor(QPoint at) const;

 protected:
  // The controller's state that the tools share with the editing commands.
  MainController& controller() const { return controller_; }
  TK7Model& model() const;
  CadViewWidget& view() const;
  MainWindow& window() const;
  TCadShape*& current() const;
  QPoint& start() const;
  QPoint& end() const;
  int& grip() const;
  bool& polylineOpen() const;
  int connectMode() const;
  bool& pressed() const;
  // The drawing before a press that may move, resize or draw, pushed as one undo step later.
  std::optional<DrawingSnapshot>& pending() const;
  QString& pendingText() const;
  void capturePending(const QString& text = {}) const;
  void pushPending(const QString& text) const;
  void edit(const QString& text, const std::function<void()>& change) const;
  void showMessages(const std::vector<std::string>& messages) const;
  void recalculate() const;
  TCadShape* newElement(QPoint pixel, bool askName) const;
  void refreshStatus() const;
  // Ends the polyline being drawn; dropLast takes back its moving last point.
  void closePolyline(bool dropLast) const;

 private:
  MainController& controller_;
  QAction* action_;
};

// The tool of a tool button, chosen by the button's name: selection, pan, zoom, the rubber-band
// and polyline shapes and the components placed by a click. A button without a tool of its own
// gets the plain tool (it picks and moves shapes like the single selection).
std::unique_ptr<DrawingTool> MakeDrawingTool(MainController& controller, QAction* action);

}  // namespace lomira::gui
