// The working part of the main window: the open projects, the file commands, the mouse on the
// drawing, the editing commands with their undo steps and the refresh of every display.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <optional>

#include "app/snapshot.h"
#include "app/ui_hooks.h"
#include "project/project_session.h"

class QAction;
class QUndoGroup;
class QUndoStack;

namespace lomira {
class TCadModel;
class TCadShape;
class TK7Model;
}  // namespace lomira

namespace lomira::gui {

class CadNavigatorWidget;
class CadViewWidget;
class DrawingTool;
class MainWindow;
class SimulationWindow;
struct CadMouseEvent;

class MainController : public QObject {
  Q_OBJECT

 public:
  // Builds the view and the navigator into the window, connects every command and starts a
  // new, unnamed project. paths: where the program-wide files live (the "program folder").
  MainController(MainWindow& window, TAppPaths paths, UiHooks hooks);
  ~MainController() override;

  MainWindow& window() { return window_; }
  CadViewWidget& view();
  CadNavigatorWidget& navigator();
  TProjectSession& session() { return *session_; }
  UiHooks& hooks() { return hooks_; }
  // The current project's model (never null while the window lives).
  TK7Model* model() const;
  QUndoStack* undoStack() const;
  // The shape picked by the last press or created last; null for none.
  TCadShape* currentShape() const { return current_; }
  int connectMode() const { return connectMode_; }
  bool polylineOpen() const { return polyOpen_; }
  bool clipboardFilled() const { return clipboard_ != nullptr; }

  // --- file commands (answers through the hooks)
  bool openProject(const QString& fileName);
  bool openWithDialog();
  bool saveProject();
  bool saveProjectAs();
  bool newProject();
  bool closeProject();
  // The close query of the main window: closes the projects one by one; false keeps the window.
  bool closeAll();
  void switchProject(int index);
  // A result set (".S21") into the simulation window, which is shown.
  bool openResults(const QString& fileName);
  // The long-term simulation window (created with the controller).
  SimulationWindow* simulationWindow() const;

  // --- mouse on the drawing view (pixel positions of the view)
  void mousePress(const CadMouseEvent& e);
  void mouseMove(const CadMouseEvent& e);
  void mouseRelease(const CadMouseEvent& e);
  void mouseDoubleClick(const CadMouseEvent& e);

  // --- editing commands
  void deleteSelected();
  void deleteAll();
  void renameSelected();
  void copySelection();
  void cutSelection();
  void paste();
  void searchComponent();
  void alignSelected();
  void graphicProperties();
  void editDefaults();
  void setConnectMode(int mode) { connectMode_ = mode; }
  // Runs change on the current model as one undo step named text (nothing is pushed when
  // neither the drawing nor an element's input changed); afterwards every display is refreshed.
  void edit(const QString& text, const std::function<void()>& change);
  // As edit; successive edits with the same non-empty merge key (a form's component and
  // field) become one undo step.
  void edit(const QString& text, const QString& mergeKey, const std::function<void()>& change);
  // Element list box: a component chosen.
  void chooseEntry(int index);
  // Arrow keys on the element list box (the key is consumed).
  void nudge(int key, Qt::KeyboardModifiers modifiers);

  // Every display after a change: element list box, status bar, result bar, view, navigator,
  // caption, "&Modelle" and the command states.
  void refreshAll();
  void refreshStatus();
  void refreshElementBox();
  void refreshResults();

 private:
  // The tools work on the mouse state below and use the element creation and undo helpers.
  friend class DrawingTool;

  // While a simulation run reads the current model, an edit is refused with a message (true).
  bool refuseEdit();
  // Before a project (model; nullptr: every project) closes while a run reads it: asks whether
  // to cancel the run; false keeps it open.
  bool confirmRunStop(const TK7Model* model);
  void connectCommands();
  // One tool per button of the tool group; the plain tool serves when no button is down.
  void createTools();
  DrawingTool& activeTool();
  DrawingTool& toolFor(const QAction* action);
  // Repaints view and navigator while the mouse drags shapes.
  void repaintDrawing();
  void connectEditCommands();
  void attachCurrentModel();
  QUndoStack* stackFor(TCadModel* model);
  void dropStack(TCadModel* model);
  void afterFileCommand();
  void showMessages(const std::vector<std::string>& messages);
  void recalculate();
  // The new-element procedure at a pixel; null when nothing was created.
  TCadShape* newElement(QPoint pixel, bool askName);
  QString proposedName(const QString& code) const;
  void closePolyline(bool dropLast);
  void pushPending(const QString& text);
  void updateCursor(QPoint at);
  void showObjectPopup(QPoint at);
  void prepareObjectPopup();

  MainWindow& window_;
  UiHooks hooks_;
  std::unique_ptr<TProjectSession> session_;
  // Children of the window's panels; the window may free them before the controller.
  QPointer<CadViewWidget> view_;
  QPointer<CadNavigatorWidget> navigator_;
  QUndoGroup* undoGroup_ = nullptr;
  std::map<TCadModel*, QUndoStack*> stacks_;
  std::unique_ptr<TCadModel> clipboard_;
  std::map<const QAction*, std::unique_ptr<DrawingTool>> tools_;
  std::unique_ptr<DrawingTool> plainTool_;

  TCadShape* current_ = nullptr;
  bool pressed_ = false;
  QPoint start_, end_, mouse_;
  int grip_ = -1;
  bool polyOpen_ = false;
  int connectMode_ = 0;
  // The drawing before a press that may move, resize or draw; pushed at the release.
  std::optional<DrawingSnapshot> pending_;
  QString pendingText_;
  QPointer<QWidget> simulation_;  // the SimulationWindow
};

}  // namespace lomira::gui
