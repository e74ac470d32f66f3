/*
 * Connects the main window's actions, the drawing view and the project session to one controller
 * that keeps an undo stack for each open model. File commands go through the session.
 * attachCurrentModel then binds the view, the active undo stack and the menu check marks to the
 * session's current model, and refreshAll redraws the model list, element box, result bar and
 * status. Every drawing change runs through edit(), which takes a snapshot before and after the
 * change and pushes a SnapshotCommand only when the two differ. Before any command that may
 * replace or close the current model, the view's settings are first stored back into that model's
 * Settings.
 */
#include "app/main_controller.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUndoGroup>
#include <QUndoStack>

#include <filesystem>
#include <tuple>

#include "app/drawing_tools.h"
#include "app/main_window.h"
#include "cad/cad_view_widget.h"
#include "cad/drawing_export.h"
#include "cad/model.h"
#include "cad/shapes.h"
#include "dialogs/align_dialog.h"
#include "dialogs/defaults_dialog.h"
#include "dialogs/graphics_dialog.h"
#include "dialogs/search_dialog.h"
#include "forms/form_launcher.h"
#include "model/element.h"
#include "model/k7model.h"
#include "report/print_selection_dialog.h"
#include "report/report_printing.h"
#include "tools/tool_commands.h"
#include "events/result_views_hook.h"
#include "simulation/simulation_hook.h"
#include "simulation/run_control.h"
#include "simulation/simulation_window.h"

namespace lomira::gui {

namespace {

// The model side works with std::string and the Qt widgets with QString; these two helpers convert
// between them.
QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

// openProject sends result-set files to openResults, so this one filter also offers simulation
// results.
const QString kProjectFilter = QStringLiteral("Lomira21-Projekt (*.L21 *.l21);;Ältere Projekte (*.MOD *.TRE);;Simulationsergebnisse (*.S21 *.s21);;Alle Dateien (*)");

// Moves the keys of the element list box to the controller.
class ElementBoxKeys : public QObject {
 public:
  // The controller is the QObject parent, so Qt deletes the filter together with the controller.
  explicit ElementBoxKeys(MainController& c) : QObject(&c), c_(c) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Events other than key presses pass through unchanged.
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      // Returning true after handling keeps the combo box from also acting on the key.
      case Qt::Key_Delete:
        c_.deleteSelected();
        return true;
      // Arrow keys move or resize the selection instead of stepping through the box's items; the
      // modifiers go along so nudge() can tell Shift and Ctrl apart.
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down:
        c_.nudge(key->key(), key->modifiers());
        return true;
      // Any other key gets the normal handling.
      default:
        return QObject::eventFilter(watched, event);
    }
  }

 private:
  MainController& c_;
};

}  // namespace

// The session is created first because every later step reads the current model from it. The
// commands are wired before the first project is attached, so the setChecked calls in
// attachCurrentModel already run the toggle handlers. The session keeps callbacks that capture
// this, but session_ is a member and dies with the controller.
MainController::MainController(MainWindow& window, TAppPaths paths, UiHooks hooks)
    : QObject(&window), window_(window), hooks_(std::move(hooks)) {
  TFileUi ui;
  ui.Ask = [this](const std::string& question, TButtons buttons) { return hooks_.ask(Q(question), buttons); };
  // Carriage returns become line feeds, so the line breaks in the model's text show up in Qt.
  ui.Message = [this](const std::string& text) { hooks_.warn(Q(text).replace(QLatin1Char('\r'), QLatin1Char('\n'))); };
  ui.AskSaveName = [this](const std::string& title) -> std::optional<std::string> {
    const QString file = hooks_.saveFileName(Q(title), QStringLiteral("Lomira21-Projekt (*.L21)"));
    // An empty name from the dialog is reported to the session as no name.
    if (file.isEmpty()) return std::nullopt;
    // A name without a suffix gets .L21 added: "plan" becomes "plan.L21". "plan.old" already has a
    // suffix and is kept as it is.
    return S(QFileInfo(file).suffix().isEmpty() ? file + QStringLiteral(".L21") : file);
  };
  ui.ShowProtocol = [this](const std::vector<std::string>& lines) {
    QStringList list;
    for (const std::string& line : lines) list.append(Q(line));
    hooks_.showProtocol(list);
  };
  session_ = std::make_unique<TProjectSession>(std::move(paths), std::move(ui));

  view_ = new CadViewWidget;
  view_->setObjectName(QStringLiteral("PaintBox"));
  navigator_ = new CadNavigatorWidget(view_);
  window_.setDrawingView(view_);
  window_.setNavigatorView(navigator_);

  // All models share the window's undo group; stackFor adds one stack per model to it.
  undoGroup_ = window_.UndoGroup;
  connectCommands();
  connectEditCommands();
  ConnectToolCommands(window_, *this);
  simulation_ = InstallSimulation(*this);
  // InstallResultViews dereferences simulationWindow(), so it has to come after InstallSimulation.
  InstallResultViews(*this, *simulationWindow());
  // Closing the window asks closeAll; a false result keeps the window open.
  window_.setCloseQuery([this] { return closeAll(); });

  // The program starts with a fresh project, which is then bound to the view and shown.
  session_->New();
  attachCurrentModel();
  view_->resetView();
  refreshAll();
}

MainController::~MainController() {
  // A run must not outlive the models it reads.
  if (SimulationWindow* simulation = simulationWindow()) simulation->detach();
  // The models go with the session; the view must not look at them any more.
  if (view_) view_->forgetModel();
}

CadViewWidget& MainController::view() { return *view_; }
CadNavigatorWidget& MainController::navigator() { return *navigator_; }

// The cast assumes every session model is a TK7Model. Callers check for null, since the session
// may have no current model.
TK7Model* MainController::model() const { return static_cast<TK7Model*>(session_->CurrentModel()); }

// This is the stack attachCurrentModel made active for the current model.
QUndoStack* MainController::undoStack() const { return undoGroup_->activeStack(); }

// Stacks are created on first use, parented to the controller and added to the group; later calls
// with the same model return the same stack.
QUndoStack* MainController::stackFor(TCadModel* m) {
  auto it = stacks_.find(m);
  if (it != stacks_.end()) return it->second;
  auto* stack = new QUndoStack(this);
  undoGroup_->addStack(stack);
  stacks_[m] = stack;
  return stack;
}

// A model without a stack is ignored, so dropping a model twice does nothing the second time.
void MainController::dropStack(TCadModel* m) {
  auto it = stacks_.find(m);
  if (it == stacks_.end()) return;
  // The stack leaves the group before it is deleted, so the group never holds a deleted stack.
  undoGroup_->removeStack(it->second);
  delete it->second;
  stacks_.erase(it);
}

// The interaction state (current shape, pending snapshot, mouse press, open polyline, connect
// mode) refers to the previous model's shapes, so it is reset first. With no model, only the view
// is unbound; the undo stack and the menu checks keep their last state.
void MainController::attachCurrentModel() {
  TK7Model* m = model();
  current_ = nullptr;
  pending_.reset();
  pressed_ = false;
  polyOpen_ = false;
  connectMode_ = 0;
  view_->setModel(m);
  if (!m) return;
  ApplyUserData(*this, *m);
  view_->loadSettingsFrom(m->Settings);
  QUndoStack* stack = stackFor(m);
  undoGroup_->setActiveStack(stack);
  // The window keeps its own pointer to the active stack, so it is updated along with the group.
  window_.UndoStack = stack;
  // The menu checks follow the drawing and its view settings.
  const TCadView& v = view_->view();
  const std::pair<QAction*, bool> checks[] = {
      {window_.action(u"Ansicht_Abfluss"), v.ShowParent}, {window_.action(u"Ansicht_KUE"), v.ShowKUE},
      {window_.action(u"Ansicht_BUE"), v.ShowBUE},        {window_.action(u"Ansicht_GEW"), v.ShowGEW},
      {window_.action(u"Ansicht_REG"), v.ShowREG},        {window_.action(u"Ansicht_Raster"), v.ShowGrid},
      {window_.action(u"Bearbeiten_AutoOeffnen"), m->AutoOeffnen},
      {window_.action(u"Bearbeiten_AmRaster"), m->AmRaster}};
  // setChecked fires the toggled handlers from connectCommands, which write the same values back
  // into the view and the model.
  for (const auto& [action, on] : checks) action->setChecked(on);
  const QString name = Q(m->Name);
  // Only a name with a path sets the project folder; a bare file name leaves the folder as it was.
  if (name.contains(QLatin1Char('/'))) view_->setProjectFolder(QFileInfo(name).absolutePath());
}

// --- file commands ----------------------------------------------------------------------

void MainController::afterFileCommand() {
  attachCurrentModel();
  refreshAll();
}

// An empty name fails at once. Before the session opens anything, the current view settings are
// stored into the model.
bool MainController::openProject(const QString& fileName) {
  if (fileName.isEmpty()) return false;
  if (IsResultSetFile(fileName)) return openResults(fileName);
  if (TK7Model* m = model()) view_->storeSettingsTo(m->Settings);
  if (!session_->Open(S(fileName))) {
    // After a failed open the window is still refreshed, so it shows whatever the session now
    // holds.
    refreshAll();
    return false;
  }
  // The window is given the absolute path, even when fileName was relative.
  window_.noteProjectFile(QFileInfo(fileName).absoluteFilePath());
  // The design values and notes of every component are shown from the start.
  if (TK7Model* m = model()) m->DesignSystem();
  afterFileCommand();
  return true;
}

bool MainController::openWithDialog() {
  // A cancelled dialog gives an empty name, and openProject returns false for it.
  const QString file = hooks_.openFileName(QStringLiteral("Projekt öffnen"), kProjectFilter);
  return openProject(file);
}

bool MainController::saveProject() {
  TK7Model* m = model();
  if (!m) return false;
  view_->storeSettingsTo(m->Settings);
  // A project that was never saved lives in the program folder, where it may not be stored:
  // saving it asks for a name.
  const std::string folder = std::filesystem::path(m->Name).parent_path().string();
  const bool unnamed = session_->Paths().IsProgramFolder(folder.empty() ? std::string(".") : folder);
  const bool ok = unnamed ? session_->SaveAs() : session_->Save();
  // m->Name is read after saving because SaveAs may have given the model a new name.
  if (ok) window_.noteProjectFile(Q(MainFileName(m->Name)));
  refreshAll();
  return ok;
}

bool MainController::saveProjectAs() {
  TK7Model* m = model();
  if (!m) return false;
  view_->storeSettingsTo(m->Settings);
  const bool ok = session_->SaveAs();
  if (ok) window_.noteProjectFile(Q(MainFileName(m->Name)));
  refreshAll();
  return ok;
}

bool MainController::newProject() {
  if (TK7Model* m = model()) view_->storeSettingsTo(m->Settings);
  // If New fails, nothing is reattached or refreshed and the old model stays current.
  if (!session_->New()) return false;
  afterFileCommand();
  // The view is reset after attaching, so a new drawing starts from the default view instead of
  // the previous zoom.
  view_->resetView();
  return true;
}

bool MainController::closeProject() {
  TK7Model* old = model();
  // confirmRunStop may refuse, for example while a run reads this model; then nothing is closed.
  if (!confirmRunStop(old)) return false;
  if (old) view_->storeSettingsTo(old->Settings);
  // The view lets go of the model before Close, so it never points at a deleted model.
  view_->forgetModel();
  const bool closed = session_->Close(true);
  // old is used only as a key here; the stack is dropped only when the close succeeded.
  if (closed) dropStack(old);
  afterFileCommand();
  return closed;
}

bool MainController::closeAll() {
  if (!confirmRunStop(nullptr)) return false;
  if (TK7Model* m = model()) view_->storeSettingsTo(m->Settings);
  // The model pointers are collected before closing, because afterwards the closed projects can no
  // longer be listed.
  std::vector<TCadModel*> before;
  for (int i = 0; i < session_->Count(); ++i) before.push_back(session_->Project(i).Model.get());
  view_->forgetModel();
  const bool all = session_->CloseAll();
  for (TCadModel* m : before) {
    bool open = false;
    // The pointers are only compared, never dereferenced; a model still in the session keeps its
    // stack.
    for (int i = 0; i < session_->Count(); ++i) open = open || session_->Project(i).Model.get() == m;
    if (!open) dropStack(m);
  }
  // If every project closed, the window is closing and nothing is reattached. If some remain, for
  // example after a cancelled save, they are shown again.
  if (!all) afterFileCommand();
  return all;
}

void MainController::switchProject(int index) {
  // An index outside the session's projects is ignored.
  if (index < 0 || index >= session_->Count()) return;
  if (TK7Model* m = model()) view_->storeSettingsTo(m->Settings);
  session_->SetCurrent(index);
  attachCurrentModel();
  TK7Model* m = model();
  // When nothing is selected as the entry yet, the model's first item becomes the entry.
  if (!m->SelectedEntry() && m->Count() > 0) m->SelectEntry(m->Items(0));
  // A model that a simulation run reads keeps its design values until the run ends.
  if (!IsRunLocked(*m)) m->DesignSystem();
  current_ = nullptr;
  refreshAll();
}

// --- refresh -------------------------------------------------------------------------------

void MainController::refreshAll() {
  TK7Model* m = model();
  QStringList names;
  for (int i = 0; i < session_->Count(); ++i) {
    // The model list shows only file names: "C:/p/a.L21" is listed as "a.L21".
    names.append(QFileInfo(Q(session_->Project(i).Model->Name)).fileName());
  }
  window_.setModelEntries(names, session_->CurrentIndex());
  // The drawing name shows the full path with the platform's separators.
  window_.setDrawingName(m ? QDir::toNativeSeparators(Q(m->Name)) : QString());
  refreshElementBox();
  refreshResults();
  refreshStatus();
  view_->update();
  navigator_->updateNavigator();
}

void MainController::refreshElementBox() {
  TK7Model* m = model();
  QComboBox* box = window_.ElementBox;
  // The box's signals are blocked during the rebuild, so the refill does not count as a user
  // choice.
  const QSignalBlocker block(box);
  box->clear();
  if (!m) return;
  int chosen = -1;
  const auto& list = m->ElementList();
  for (std::size_t i = 0; i < list.size(); ++i) {
    box->addItem(Q(list[i].Name));
    if (list[i].Shape == m->SelectedEntry()) chosen = static_cast<int>(i);
  }
  // If the selected entry is not in the list, the project node's entry is shown instead.
  if (chosen < 0) chosen = m->ElementListIndexOf(kProjectNodeName);
  box->setCurrentIndex(chosen);
}

void MainController::refreshStatus() {
  TK7Model* m = model();
  StatusValues s;
  // mouse_ is the last mouse position in view coordinates; worldAt converts it to drawing
  // coordinates.
  s.mouseX = view_->worldAt(mouse_).x();
  s.mouseY = view_->worldAt(mouse_).y();
  s.zoom = view_->view().Zoom;
  CommandState state;
  // This is the controller's own shape clipboard, not the system clipboard.
  state.clipboardFilled = clipboard_ != nullptr;
  if (m) {
    if (const TCadShape* shape = view_->shapeAt(mouse_)) {
      s.elementName = Q(shape->Name);
      // For a polyline the first two points are shown. With fewer points, the fields that are not
      // set keep StatusValues' defaults.
      if (const auto* pol = dynamic_cast<const TCadPOL*>(shape)) {
        if (!pol->Points.empty()) {
          s.x1 = pol->Points[0].X;
          s.y1 = pol->Points[0].Y;
        }
        if (pol->Points.size() > 1) {
          s.x2 = pol->Points[1].X;
          s.y2 = pol->Points[1].Y;
        }
      } else {
        s.x1 = shape->X1;
        s.y1 = shape->Y1;
        s.x2 = shape->X2;
        s.y2 = shape->Y2;
      }
    } else {
      // With no shape under the cursor, the status shows the project node's name.
      s.elementName = QString::fromUtf8(kProjectNodeName);
    }
    s.selectedCount = static_cast<int>(m->SelectedShapes().size());
    // The project node is an item of the model but is not counted as a shape: 5 items with a
    // project node give 4.
    s.shapeCount = m->Count() - (m->ProjectNode() ? 1 : 0);
    s.changeCount = m->ModificationCount;
    state.selectedCount = s.selectedCount;
    state.shapeCount = s.shapeCount;
  }
  if (const SimulationWindow* simulation = simulationWindow()) {
    // store() is called on a non-const window, hence the const_cast. Events count as recorded once
    // the table has any row.
    state.eventsRecorded = const_cast<SimulationWindow*>(simulation)->store().Table("CDSEreignisse").TotalCount() > 0;
  }
  window_.setStatusValues(s);
  window_.updateCommandStates(state);
  updateCursor(mouse_);
}

void MainController::refreshResults() {
  TK7Model* m = model();
  // Results are shown for the selected element, or else for the project node's element.
  const TElement* e = m ? m->SelectedElement() : nullptr;
  if (!e && m) e = ElementOf(m->ProjectNode());
  if (m) fillResultBar(window_, *m, e, window_.resultSide());
}

// --- commands --------------------------------------------------------------------------

void MainController::showMessages(const std::vector<std::string>& messages) {
  for (const std::string& text : messages) hooks_.warn(Q(text));
}

void MainController::recalculate() {
  TK7Model* m = model();
  // No null check here: callers run it only inside edit() changes, after edit has already checked
  // the model.
  m->DesignSystem();
  // After the design pass, the upstream of the selected entry is collected again.
  if (TCadShape* entry = m->SelectedEntry()) m->CollectUpstream(entry);
}

// Returns true only when editing is refused and the user has been warned. With no model it returns
// false, so callers still check the model themselves.
bool MainController::refuseEdit() {
  TK7Model* m = model();
  if (!m) return false;
  const auto refusal = EditRefusal(*m);
  if (refusal) hooks_.warn(Q(*refusal));
  return refusal.has_value();
}

void MainController::edit(const QString& text, const std::function<void()>& change) {
  edit(text, QString(), change);
}

void MainController::edit(const QString& text, const QString& mergeKey,
                          const std::function<void()>& change) {
  TK7Model* m = model();
  // The change runs between two snapshots, so whatever it alters in the drawing or the element
  // data goes into one undo step.
  if (!m || refuseEdit()) return;
  DrawingSnapshot before = DrawingSnapshot::Capture(*m);
  change();
  DrawingSnapshot after = DrawingSnapshot::Capture(*m);
  // A change of element input alone is an undo step as well.
  if (!after.SameContent(before)) {
    // ModificationCount rises by one per undo step, on top of anything the change itself counts.
    ++m->ModificationCount;
    // On undo or redo the callback clears current_ and pending_, because the restored drawing may
    // not contain the shapes they point to.
    undoStack()->push(new SnapshotCommand(
        text, m, std::move(before), std::move(after),
        [this] {
          current_ = nullptr;
          pending_.reset();
          refreshAll();
        },
        mergeKey));
  }
  // The window is refreshed even when nothing changed.
  refreshAll();
}

// pending_ holds a "before" snapshot taken earlier, and this closes it against the current state.
// It is cleared before the comparison, so a second call does nothing.
void MainController::pushPending(const QString& text) {
  TK7Model* m = model();
  if (!pending_ || !m) return;
  DrawingSnapshot before = std::move(*pending_);
  pending_.reset();
  DrawingSnapshot after = DrawingSnapshot::Capture(*m);
  if (after.SameContent(before)) return;
  ++m->ModificationCount;
  undoStack()->push(new SnapshotCommand(text, m, std::move(before), std::move(after), [this] {
    current_ = nullptr;
    pending_.reset();
    refreshAll();
  }));
}

void MainController::deleteSelected() {
  TK7Model* m = model();
  if (!m || !m->AnySelected()) return;
  // The undo step keeps shapes and element data, so nothing is lost without a question.
  edit(QStringLiteral("Löschen"), [m] { m->DeleteSelected(); });
  // Cleared afterwards, since current_ may have been among the deleted shapes.
  current_ = nullptr;
}

void MainController::deleteAll() {
  TK7Model* m = model();
  if (!m) return;
  edit(QStringLiteral("alle löschen"), [m] {
    m->SelectAll();
    m->DeleteSelected();
  });
  current_ = nullptr;
}

void MainController::renameSelected() {
  TK7Model* m = model();
  if (refuseEdit()) return;
  // Only the model's last item is renamed, and only when it is selected; fewer than two items
  // always gives the warning.
  if (!m || m->Count() < 2 || !m->Items(m->Count() - 1)->Selected) {
    hooks_.warn(QStringLiteral("Es ist kein Element markiert!"));
    return;
  }
  TCadShape* s = m->Items(m->Count() - 1);
  QString proposal = Q(s->Name);
  // Asks again until the name is accepted or the dialog is cancelled; after a refusal the rejected
  // text is offered again so it can be corrected.
  for (;;) {
    const std::optional<QString> answer =
        hooks_.askText(QStringLiteral("Umbenennen"), Q(s->Name) + QStringLiteral(" umbenennen in "), proposal);
    if (!answer) return;
    // Surrounding blanks are dropped, so " A1 " is checked as "A1".
    const std::string name = S(answer->trimmed());
    std::string refusal = m->CheckName(name);
    // The name's own rules are checked first, and only a valid name is checked for being unique.
    if (refusal.empty() && m->NameExists(name)) refusal = "Ein Element mit diesem Namen existiert bereits!";
    if (refusal.empty()) {
      edit(QStringLiteral("Umbenennen"), [m, s, name] {
        // Components are renamed through the model; other shapes only get the new name and a
        // modification count.
        if (s->IsComponent()) {
          m->RenameComponent(s, name);
        } else {
          s->Name = name;
          ++m->ModificationCount;
        }
      });
      return;
    }
    hooks_.warn(Q(refusal));
    proposal = *answer;
  }
}

void MainController::copySelection() {
  TK7Model* m = model();
  if (!m || !m->AnySelected()) return;
  clipboard_ = m->CopySelection();
  refreshStatus();
}

void MainController::cutSelection() {
  // With nothing selected, both the copy and the delete return at once.
  copySelection();
  deleteSelected();
}

void MainController::paste() {
  TK7Model* m = model();
  if (!m || !clipboard_) return;
  edit(QStringLiteral("Einfügen"), [this, m] {
    m->DeselectAll();
    // The pasted shapes become the new selection. The clipboard stays filled, so pasting again
    // adds another copy.
    const std::vector<TCadShape*> pasted = m->Paste(*clipboard_);
    for (TCadShape* s : pasted) {
      if (!s->Selected) m->Select(s);
    }
    // Running the design pass inside the change puts the new design values into the same undo
    // step.
    m->DesignSystem();
  });
}

void MainController::searchComponent() {
  TK7Model* m = model();
  if (!m) return;
  QStringList names;
  for (const TElementListEntry& entry : m->ElementList()) names.append(Q(entry.Name));
  SearchDialog dialog(names, &window_);
  if (hooks_.execDialog(dialog) != QDialog::Accepted) return;
  const QString name = dialog.result();
  if (name.isEmpty()) return;
  // FindComponent returns a refusal text, or an empty string on success.
  const std::string refusal = m->FindComponent(S(name));
  if (!refusal.empty()) hooks_.warn(Q(refusal));
  // current_ follows the model's selected entry even after a failed search.
  current_ = m->SelectedEntry();
  refreshAll();
}

void MainController::alignSelected() {
  TK7Model* m = model();
  if (refuseEdit()) return;
  if (!m || m->SelectedShapes().size() < 2) {
    hooks_.warn(QStringLiteral("Sie müssen mindestens 2 Elemente markieren"));
    return;
  }
  AlignDialog dialog(&window_);
  if (hooks_.execDialog(dialog) != QDialog::Accepted) return;
  // The grid is read before the change; the [&] capture is fine because edit() runs the change at
  // once.
  const double grid = view_->view().GridMinor;
  edit(QStringLiteral("Ausrichten"), [&] { AlignSelected(*m, dialog.horizontal(), dialog.vertical(), grid); });
}

void MainController::graphicProperties() {
  TK7Model* m = model();
  if (refuseEdit()) return;
  if (!m) return;
  std::vector<TCadShape*> shapes = m->SelectedShapes();
  // With nothing selected, the shape under current_ is edited instead.
  if (shapes.empty() && current_) shapes.push_back(current_);
  if (shapes.empty()) return;
  GraphicsDialog dialog(shapes, view_->pictures(), &window_);
  if (hooks_.execDialog(dialog) != QDialog::Accepted) return;
  edit(QStringLiteral("Grafikeigenschaften"), [&] { dialog.apply(); });
}

void MainController::editDefaults() {
  TK7Model* m = model();
  if (refuseEdit()) return;
  if (!m) return;
  // The field defaults belong to the project's own data module and are saved with it.
  DefaultsDialog dialog(m->Tables, &window_);
  if (hooks_.execDialog(dialog) != QDialog::Accepted) return;
  // The defaults are not part of the drawing snapshot, so this change is counted as a modification
  // but is not an undo step.
  dialog.apply();
  ++m->ModificationCount;
  refreshStatus();
}

void MainController::chooseEntry(int index) {
  TK7Model* m = model();
  // An index outside the element list is ignored.
  if (!m || index < 0 || index >= static_cast<int>(m->ElementList().size())) return;
  TCadShape* s = m->ElementList()[static_cast<std::size_t>(index)].Shape;
  m->DeselectAll();
  m->SelectEntry(s);
  // The project node becomes the entry only. Any other shape is also selected, made visible and
  // scrolled into view.
  if (s == m->ProjectNode()) {
    current_ = nullptr;
  } else {
    m->Select(s);
    s->Visible = true;
    current_ = s;
    m->ScrollIntoView(s);
  }
  // The upstream is collected in both cases, so the result bar follows the chosen entry.
  m->CollectUpstream(s);
  refreshAll();
}

void MainController::nudge(int key, Qt::KeyboardModifiers modifiers) {
  TK7Model* m = model();
  if (refuseEdit()) return;
  if (!m || !m->AnySelected()) return;
  // Ctrl resizes through NudgeSelected, with Shift passed as its negation. Without Ctrl, Shift
  // drags and no modifier moves.
  const bool shift = modifiers & Qt::ShiftModifier;
  const bool ctrl = modifiers & Qt::ControlModifier;
  int dx = 0, dy = 0;
  TNudgeKey which = TNudgeKey::Left;
  switch (key) {
    case Qt::Key_Left: dx = -1; which = TNudgeKey::Left; break;
    case Qt::Key_Right: dx = 1; which = TNudgeKey::Right; break;
    case Qt::Key_Up: dy = -1; which = TNudgeKey::Up; break;
    // Any key other than Left, Right or Up counts as Down; ElementBoxKeys sends only arrow keys.
    default: dy = 1; which = TNudgeKey::Down; break;
  }
  if (ctrl) {
    edit(QStringLiteral("Größe ändern"), [m, which, shift] { m->NudgeSelected(which, !shift); });
  } else {
    edit(QStringLiteral("Verschieben"), [m, dx, dy, shift] {
      if (shift) {
        m->DragSelected(dx, dy);
      } else {
        m->MoveSelected(dx, dy);
      }
    });
  }
}

void MainController::prepareObjectPopup() {
  TK7Model* m = model();
  if (!m) return;
  const TShapeCounter c = m->CountSelected();
  // Reads the count of one shape kind from the selection counter.
  const auto n = [&c](TShapeCounter::Index i) { return c.Counts[static_cast<std::size_t>(i)]; };
  using I = TShapeCounter;
  // Each link kind is offered only when the selection holds at least one of the kinds that can
  // carry it.
  const bool kue = n(I::RU) + n(I::RUB) + n(I::RKB) + n(I::OMA) + n(I::YON) + n(I::EST) > 0;
  const bool bue = n(I::RU) + n(I::RUB) + n(I::RKB) + n(I::OMA) + n(I::YON) > 0;
  const bool gew = n(I::KER) + n(I::KEM) > 0;
  const bool reg = n(I::KER) + n(I::KEM) + n(I::KES) + n(I::AEO) > 0;
  int components = 0;
  for (TCadShape* s : m->SelectedShapes()) components += s->IsComponent() ? 1 : 0;
  const int boxes = n(I::REC) + n(I::RAU) + n(I::CIR) + n(I::RRE) + n(I::YON);
  // Linking needs at least one component, box kind or DOT in the selection.
  const bool linkable = components + boxes + n(I::DOT) > 0;
  // Editing needs exactly one selected shape, and an action that is no longer marked pending.
  window_.action(u"Objekt_Editieren")->setEnabled(c.Total == 1 && !MainWindow::isPending(window_.action(u"Objekt_Editieren")));
  window_.action(u"Verbinden_KUE")->setEnabled(kue);
  window_.action(u"Loesen_KUE")->setEnabled(kue);
  window_.action(u"Teilen_KUE")->setEnabled(kue);
  window_.action(u"Verbinden_BUE")->setEnabled(bue);
  window_.action(u"Loesen_BUE")->setEnabled(bue);
  window_.action(u"Teilen_BUE")->setEnabled(bue);
  window_.action(u"Verbinden_GEW")->setEnabled(gew);
  window_.action(u"Loesen_GEW")->setEnabled(gew);
  window_.action(u"Teilen_GEW")->setEnabled(gew);
  window_.action(u"Verbinden_REG")->setEnabled(reg);
  window_.action(u"Loesen_REG")->setEnabled(reg);
  // Splitting the rain-gauge link would put a connector where the run expects the gauge.
  window_.action(u"Teilen_REG")->setEnabled(false);
  for (QMenu* menu : {window_.VerbindenMenu, window_.LoesenMenu, window_.TeilenMenu}) {
    menu->menuAction()->setEnabled(linkable);
  }
  // A DOT alone can be linked but has no direction, so the direction menu also needs a component
  // or a box.
  window_.RichtungMenu->menuAction()->setEnabled(linkable && components + boxes > 0);
  // With an empty selection both mirror checks start false. direction -1 means no shape seen yet;
  // same turns false at the first differing value, so 6 and 3 leave no direction checked.
  bool allH = c.Total > 0, allV = c.Total > 0;
  int direction = -1;
  bool same = true;
  for (TCadShape* s : m->SelectedShapes()) {
    allH = allH && s->HGespiegelt;
    allV = allV && s->VGespiegelt;
    if (direction < 0) direction = s->Ausrichtung;
    else if (direction != s->Ausrichtung) same = false;
  }
  window_.action(u"Spiegeln_H")->setCheckable(true);
  window_.action(u"Spiegeln_V")->setCheckable(true);
  window_.action(u"Spiegeln_H")->setChecked(allH);
  window_.action(u"Spiegeln_V")->setChecked(allV);
  const std::pair<QAction*, int> directions[] = {{window_.action(u"Richtung_Unten"), 6},
                                                 {window_.action(u"Richtung_Rechts"), 3},
                                                 {window_.action(u"Richtung_Links"), 9},
                                                 {window_.action(u"Richtung_Oben"), 12}};
  for (const auto& [action, d] : directions) {
    action->setCheckable(true);
    action->setChecked(same && direction == d);
  }
}

void MainController::showObjectPopup(QPoint at) {
  // The popup is prepared every time, so its states match the current selection.
  prepareObjectPopup();
  // The point is in view coordinates and is mapped to the screen for the popup.
  hooks_.popup(*window_.ObjectPopup, view_->mapToGlobal(at));
}

// --- wiring ------------------------------------------------------------------------------

void MainController::connectCommands() {
  MainWindow& w = window_;
  createTools();
  connect(view_, &CadViewWidget::mousePressed, this, &MainController::mousePress);
  connect(view_, &CadViewWidget::mouseMoved, this, &MainController::mouseMove);
  connect(view_, &CadViewWidget::mouseReleased, this, &MainController::mouseRelease);
  connect(view_, &CadViewWidget::mouseDoubleClicked, this, &MainController::mouseDoubleClick);
  // Zoom and scroll changes refresh only the status line.
  connect(view_, &CadViewWidget::viewChanged, this, [this] { refreshStatus(); });

  connect(w.action(u"Datei_Neu"), &QAction::triggered, this, [this] { newProject(); });
  connect(w.action(u"Datei_Oeffnen"), &QAction::triggered, this, [this] { openWithDialog(); });
  connect(w.action(u"Datei_Speichern"), &QAction::triggered, this, [this] { saveProject(); });
  connect(w.action(u"Datei_Speichern_Unter"), &QAction::triggered, this, [this] { saveProjectAs(); });
  connect(w.action(u"Datei_Schliessen"), &QAction::triggered, this, [this] { closeProject(); });
  connect(&w, &MainWindow::projectOpenRequested, this, [this](const QString& path) { openProject(path); });
  connect(&w, &MainWindow::modelChosen, this, &MainController::switchProject);

  // Component sheets through the print selection, the selected components' sheets, and the
  // project workbook.
  for (QAction* ready : {w.action(u"Datei_Drucken"), w.action(u"Objekt_Drucken"), w.action(u"Export_Excel")}) {
    // The pending mark is cleared on the three actions connected below.
    MainWindow::markPending(ready, false);
  }
  connect(w.action(u"Datei_Drucken"), &QAction::triggered, this, [this] {
    TK7Model* m = model();
    if (!m) return;
    // Only a changed print selection counts as a modification; it is not an undo step.
    const std::vector<std::string> before = m->PrintSelection;
    PrintSelectionDialog dialog(*m, &window_);
    hooks_.execDialog(dialog);
    if (m->PrintSelection != before) ++m->ModificationCount;
    refreshStatus();
  });
  connect(w.action(u"Objekt_Drucken"), &QAction::triggered, this, [this] {
    TK7Model* m = model();
    if (!m) return;
    std::vector<std::string> names;
    for (TCadShape* s : m->SelectedShapes()) {
      // Each name goes to the front, so the list is in reverse order of the selection.
      if (s->IsComponent()) names.insert(names.begin(), s->Name);
    }
    const TPageDocument sheets = BuildSheets(*m, CleanPrintList(*m, names), TSheetOptions{});
    // With no sheet to show, the program only beeps.
    if (sheets.Pages.empty()) {
      QApplication::beep();
      return;
    }
    previewDocument(&window_, sheets, QStringLiteral("Vorschau"));
  });
  connect(w.action(u"Export_Excel"), &QAction::triggered, this, [this] {
    QString file = hooks_.saveFileName(QStringLiteral("EXCEL-Mappe"),
                                       QStringLiteral("Excel-Arbeitsmappe (*.xlsx)"));
    if (file.isEmpty() || !model()) return;
    // The suffix check ignores case: "a.XLSX" is kept and "a" becomes "a.xlsx".
    if (!file.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) file += QStringLiteral(".xlsx");
    if (const QString problem = exportProjectWorkbook(*model(), file); !problem.isEmpty()) {
      hooks_.warn(problem);
    }
  });

  // View flags, zoom and export.
  const std::pair<QAction*, bool TCadView::*> flags[] = {
      {w.action(u"Ansicht_Abfluss"), &TCadView::ShowParent}, {w.action(u"Ansicht_KUE"), &TCadView::ShowKUE},
      {w.action(u"Ansicht_BUE"), &TCadView::ShowBUE},        {w.action(u"Ansicht_GEW"), &TCadView::ShowGEW},
      {w.action(u"Ansicht_REG"), &TCadView::ShowREG},        {w.action(u"Ansicht_Raster"), &TCadView::ShowGrid}};
  for (const auto& [action, flag] : flags) {
    // The member pointer is captured by value; a toggle sets that flag on the view and repaints
    // it.
    connect(action, &QAction::toggled, this, [this, flag = flag](bool on) {
      view_->view().*flag = on;
      view_->view().Repaint();
    });
  }
  connect(w.action(u"Bearbeiten_AutoOeffnen"), &QAction::toggled, this, [this](bool on) {
    if (TK7Model* m = model()) m->AutoOeffnen = on;
  });
  connect(w.action(u"Bearbeiten_AmRaster"), &QAction::toggled, this, [this](bool on) {
    if (TK7Model* m = model()) m->AmRaster = on;
  });
  connect(w.action(u"Zoom_Gesamt"), &QAction::triggered, this, [this] { view_->zoomAll(); });
  connect(w.action(u"Zoom_Markierte"), &QAction::triggered, this, [this] { view_->zoomSelected(); });
  for (QAction* action : w.zoomPercentActions()) {
    // Each zoom action carries its percentage in its data.
    connect(action, &QAction::triggered, this, [this, action] { view_->setZoomPercent(action->data().toInt()); });
  }
  auto showExport = [this](const ExportResult& result) {
    if (!result.ok()) hooks_.warn(result.error);
  };
  connect(w.action(u"Export_Metadatei"), &QAction::triggered, this, [this, showExport] {
    showExport(ExportDrawingToClipboard(*model(), view_->view(), ExportKind::Vector, &view_->pictures()));
  });
  connect(w.action(u"Export_Bitmap"), &QAction::triggered, this, [this, showExport] {
    showExport(ExportDrawingToClipboard(*model(), view_->view(), ExportKind::Bitmap, &view_->pictures()));
  });
  connect(w.action(u"Export_CSV"), &QAction::triggered, this,
          [this] { QGuiApplication::clipboard()->setText(Q(model()->ExportSummary())); });
  connect(w.action(u"Export_Datei"), &QAction::triggered, this, [this, showExport] {
    const QString file = hooks_.saveFileName(
        QStringLiteral("Export"),
        QStringLiteral("Systemübersicht (*.csv);;SVG-Grafik (*.svg);;PNG-Bild (*.png);;BMP-Bild (*.bmp)"));
    if (file.isEmpty()) return;
    // The suffix is compared in upper case, so ".csv" and ".CSV" both write the summary; other
    // suffixes go to the drawing export.
    if (QFileInfo(file).suffix().toUpper() == QStringLiteral("CSV")) {
      if (auto written = model()->ExportSummaryToFile(S(file)); !written) hooks_.warn(Q(written.error().message));
      return;
    }
    showExport(ExportDrawingToFile(*model(), view_->view(), file, &view_->pictures()));
  });

  // Element list box.
  connect(w.ElementBox, qOverload<int>(&QComboBox::activated), this, &MainController::chooseEntry);
  // The filter is parented to the controller, so the box does not own it.
  w.ElementBox->installEventFilter(new ElementBoxKeys(*this));
  connect(&w, &MainWindow::toolChanged, this, [this](QAction* tool) {
    // The chosen tool is activated and the cursor updated right away, without waiting for the
    // mouse to move.
    toolFor(tool).activate();
    updateCursor(mouse_);
  });
}

void MainController::connectEditCommands() {
  MainWindow& w = window_;
  for (QAction* pending : {w.action(u"Bearbeiten_Grafikeigenschaften"), w.action(u"Bearbeiten_Suchen"),
                           w.action(u"Ansicht_Standardvorgaben")}) {
    // The pending mark is cleared on these three edit actions.
    MainWindow::markPending(pending, false);
  }
  connect(w.action(u"Bearbeiten_Loeschen"), &QAction::triggered, this, &MainController::deleteSelected);
  connect(w.action(u"Objekt_Loeschen"), &QAction::triggered, this, &MainController::deleteSelected);
  connect(w.action(u"PaintBox_AlleLoeschen"), &QAction::triggered, this, &MainController::deleteAll);
  connect(w.action(u"Bearbeiten_Umbenennen"), &QAction::triggered, this, &MainController::renameSelected);
  connect(w.action(u"Bearbeiten_Kopieren"), &QAction::triggered, this, &MainController::copySelection);
  connect(w.action(u"Bearbeiten_Ausschneiden"), &QAction::triggered, this, &MainController::cutSelection);
  connect(w.action(u"Bearbeiten_Einfuegen"), &QAction::triggered, this, &MainController::paste);
  connect(w.action(u"Bearbeiten_Suchen"), &QAction::triggered, this, &MainController::searchComponent);
  connect(w.action(u"Objekt_Ausrichten"), &QAction::triggered, this, &MainController::alignSelected);
  connect(w.action(u"Bearbeiten_Grafikeigenschaften"), &QAction::triggered, this, &MainController::graphicProperties);
  connect(w.action(u"Objekt_Grafikeigenschaften"), &QAction::triggered, this, &MainController::graphicProperties);
  connect(w.action(u"Ansicht_Standardvorgaben"), &QAction::triggered, this, &MainController::editDefaults);
  auto selectAll = [this] {
    // Selecting all is not wrapped in edit(), so it makes no undo step.
    model()->SelectAll();
    refreshAll();
  };
  connect(w.action(u"Bearbeiten_AlleMarkieren"), &QAction::triggered, this, selectAll);
  connect(w.action(u"PaintBox_AlleMarkieren"), &QAction::triggered, this, selectAll);
  connect(w.action(u"Bearbeiten_Koordinaten"), &QAction::triggered, this, [this] {
    TK7Model* m = model();
    edit(QStringLiteral("Rechts- und Hochwerte übernehmen"), [m] { m->MoveToCoordinates(); });
    // Once the move is done, the model's last item is scrolled into view if anything is selected.
    if (m->AnySelected()) m->ScrollIntoView(m->Items(m->Count() - 1));
  });

  // Commands on the selection, each one undo step.
  struct SelectionCommand {
    QAction* action;
    const char* text;
    void (TCadModel::*op)();
    bool recalc;
  };
  const SelectionCommand commands[] = {
      {w.action(u"Drehen"), "Drehen", &TCadModel::RotateSelected, false},
      {w.action(u"HSpiegeln"), "Spiegeln", &TCadModel::MirrorSelectedH, false},
      {w.action(u"VSpiegeln"), "Spiegeln", &TCadModel::MirrorSelectedV, false},
      {w.action(u"Spiegeln_H"), "Spiegeln", &TCadModel::MirrorSelectedH, false},
      {w.action(u"Spiegeln_V"), "Spiegeln", &TCadModel::MirrorSelectedV, false},
      {w.action(u"Loesen_Folge"), "Lösen", &TCadModel::ReleaseParent, true},
      {w.action(u"Loesen_Zufluesse"), "Lösen", &TCadModel::ReleaseInflows, true},
      {w.action(u"Loesen_KUE"), "Lösen", &TCadModel::ReleaseKUE, true},
      {w.action(u"Loesen_BUE"), "Lösen", &TCadModel::ReleaseGEW, true},
      {w.action(u"Loesen_GEW"), "Lösen", &TCadModel::ReleaseGEW, true},
      {w.action(u"Loesen_REG"), "Lösen", &TCadModel::ReleaseKUE, true},
      {w.action(u"Loesen_Alle"), "Lösen", &TCadModel::ReleaseAll, true},
      {w.action(u"Objekt_NachHinten"), "nach hinten setzen", &TCadModel::SendToBack, false},
      {w.action(u"Ausblenden_Grafik"), "Ausblenden", &TCadModel::HideGraphics, false},
      {w.action(u"Ausblenden_Hydrologie"), "Ausblenden", &TCadModel::HideComponents, false},
      {w.action(u"Ausblenden_OhneVerbindung"), "Ausblenden", &TCadModel::HideUnconnected, false},
      {w.action(u"Ausblenden_Markierte"), "Ausblenden", &TCadModel::HideSelectedWithUpstream, false},
      {w.action(u"Objekt_Ausblenden"), "Ausblenden", &TCadModel::HideSelectedWithUpstream, false},
      {w.action(u"Ansicht_Einblenden"), "Einblenden", &TCadModel::ShowAll, false},
  };
  for (const SelectionCommand& c : commands) {
    // The row is captured by value into both lambdas, so each connection keeps its own copy.
    connect(c.action, &QAction::triggered, this, [this, c] {
      edit(QString::fromUtf8(c.text), [this, c] {
        TK7Model* m = model();
        (m->*c.op)();
        // The design pass runs inside the change, so its new values go into the same undo step.
        if (c.recalc) recalculate();
      });
      // After hiding with upstream, the entry goes back to the project node outside the undo step,
      // and current_ is cleared.
      if (c.op == &TCadModel::HideSelectedWithUpstream) {
        model()->SelectEntry(model()->ProjectNode());
        current_ = nullptr;
        refreshAll();
      }
    });
  }
  connect(w.action(u"Ausblenden_Konfiguriert"), &QAction::triggered, this, [this] {
    edit(QStringLiteral("Ausblenden"), [this] {
      TK7Model* m = model();
      // Starts at item 1, so item 0 is never hidden. Visible components whose element has a
      // nonzero total flow are hidden, and deselected if they were selected.
      for (int i = 1; i < m->Count(); ++i) {
        TCadShape* s = m->Items(i);
        const TElement* e = ElementOf(s);
        if (!s->IsComponent() || !e || e->Sum.TotalFlow() == 0) continue;
        s->Visible = false;
        if (s->Selected) m->Deselect(s);
      }
    });
  });
  const std::pair<QAction*, int> directions[] = {
      {w.action(u"Richtung_Unten"), 6}, {w.action(u"Richtung_Rechts"), 3}, {w.action(u"Richtung_Links"), 9},
      {w.action(u"Richtung_Oben"), 12}};
  for (const auto& [action, d] : directions) {
    connect(action, &QAction::triggered, this,
            [this, d = d] { edit(QStringLiteral("Fließrichtung"), [this, d] { model()->SetDirectionSelected(d); }); });
  }
  const std::pair<QAction*, int> splits[] = {
      {w.action(u"Teilen_Folge"), 1}, {w.action(u"Teilen_KUE"), 2}, {w.action(u"Teilen_BUE"), 4},
      {w.action(u"Teilen_GEW"), 3}};
  for (const auto& [action, mode] : splits) {
    connect(action, &QAction::triggered, this, [this, mode = mode] {
      edit(QStringLiteral("Teilen"), [this, mode] {
        // The link is split and the design is recomputed in the same undo step.
        model()->SplitLink(mode);
        recalculate();
      });
    });
  }
  const std::pair<QAction*, int> modes[] = {
      {w.action(u"Verbinden_Folge"), 1}, {w.action(u"Verbinden_KUE"), 2}, {w.action(u"Verbinden_BUE"), 4},
      {w.action(u"Verbinden_GEW"), 3}, {w.action(u"Verbinden_REG"), 5}};
  for (const auto& [action, mode] : modes) {
    // This only stores the mode for the next linking action; attachCurrentModel resets it to 0.
    connect(action, &QAction::triggered, this, [this, mode = mode] { connectMode_ = mode; });
  }
  // The component forms: "Editieren ..." (context menu), "&Editieren..." (Ctrl+E).
  for (const char* name : {"Objekt_Editieren", "Bearbeiten_Editieren", "Objekt_Grafikeigenschaften", "Objekt_Ausrichten"}) {
    // Actions that the window does not have are skipped.
    if (auto* action = w.findChild<QAction*>(QString::fromLatin1(name))) MainWindow::markPending(action, false);
  }
  for (const char* name : {"Objekt_Editieren", "Bearbeiten_Editieren"}) {
    if (auto* action = w.findChild<QAction*>(QString::fromLatin1(name))) {
      // current_ may be null here; openEditor receives it as it is.
      connect(action, &QAction::triggered, this, [this] { openEditor(*this, current_); });
    }
  }
  // Switching the result side redraws only the result bar.
  connect(&w, &MainWindow::resultSideChanged, this, [this] { refreshResults(); });
}

}  // namespace lomira::gui
