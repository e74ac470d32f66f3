/*
 * Connects the result views to the main window. InstallResultViews creates one ResultViews object
 * owned by the controller and links menu actions, the simulation's start and end signals, and the
 * undo group's changes to its methods. ResultViews hands each window a ResultViewContext whose
 * callbacks ask the controller for the current model at every call. It keeps the open event
 * windows in QPointer entries, each with the model it was opened on. The calibration and animation
 * windows are single instances, created on first use and shown again afterwards.
 */
#include "events/result_views_hook.h"

#include <QAction>
#include <QFileInfo>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QUndoGroup>

#include "app/main_controller.h"
#include "app/main_window.h"
#include "cad/shapes.h"
#include "events/animation_window.h"
#include "events/calibration_window.h"
#include "events/event_window.h"
#include "model/k7model.h"
#include "simulation/event_run.h"
#include "simulation/simulation_window.h"
#include "views/event_view.h"

namespace lomira::gui {

namespace {

// The open windows of the result views, kept with the main window.
class ResultViews : public QObject {
 public:
  ResultViews(MainController& controller, SimulationWindow& simulation)
      : QObject(&controller), controller_(controller), simulation_(simulation) {}

  // The callbacks capture the controller, not the model, so a window sees a project opened later.
  // The project folder is the absolute directory of the model's Name, and it is empty when no
  // project is open.
  ResultViewContext context() const {
    ResultViewContext c;
    MainController* controller = &controller_;
    c.model = [controller] { return controller->model(); };
    c.projectFolder = [controller]() -> QString {
      const TK7Model* m = controller->model();
      return m ? QFileInfo(QString::fromStdString(m->Name)).absolutePath() : QString();
    };
    c.simulation = &simulation_;
    c.hooks = controller_.hooks();
    return c;
  }

  // The first selected shape that is a run component gives the component. Without one, the first
  // hydrological component is used. A project without components opens nothing.
  void openEvent(bool graph) {
    TK7Model* m = controller_.model();
    if (m == nullptr) return;
    QString name;
    for (TCadShape* s : m->SelectedShapes()) {
      if (s->IsComponent() && FindRunComponent(*m, s->Name) != nullptr) {
        name = QString::fromStdString(s->Name);
        break;
      }
    }
    if (name.isEmpty()) {
      const auto all = HydrologicalComponents(*m);
      if (all.empty()) return;
      name = QString::fromStdString(all.front());
    }
    auto* window = new EventWindow(context(), name, graph, &controller_.window());
    // The model pointer is stored only so checkWindows can tell by comparison that another project
    // has been opened.
    windows_.append({window, m});
    window->show();
  }

  // After a change of the model: windows whose project is gone or whose component no longer
  // exists close.
  void checkWindows() {
    TK7Model* m = controller_.model();
    // A window closes when its project is no longer current, or, unless it shows marked
    // components, when its component is gone. prune then drops entries whose window has already
    // been deleted.
    for (auto& [window, model] : windows_) {
      if (!window) continue;
      const bool marked = window->component() == QString::fromUtf8(kMarkedComponents);
      if (model != m || m == nullptr ||
          (!marked && FindRunComponent(*m, window->component().toStdString()) == nullptr)) {
        window->close();
      }
    }
    prune();
  }

  // Closing comes first, so the refresh is meant for windows on the current project. The
  // calibration and animation windows then pick up the new run as well.
  void refreshWindows() {
    checkWindows();
    for (auto& [window, model] : windows_) {
      if (window) window->refresh();
    }
    prune();
    if (calibration_) calibration_->refreshComponents();
    if (animation_) animation_->prepare();
  }

  void openCalibration() {
    if (!calibration_) calibration_ = new CalibrationWindow(context(), &controller_.window());
    calibration_->refreshComponents();
    calibration_->show();
    calibration_->raise();
  }

  // All hydrological components are offered, with the current animation object preselected. The
  // object changes only when a choice is returned.
  void chooseAnimationObject() {
    TK7Model* m = controller_.model();
    if (m == nullptr) return;
    QStringList names;
    for (const std::string& n : HydrologicalComponents(*m)) names.append(QString::fromStdString(n));
    UiHooks hooks = controller_.hooks();
    if (auto chosen = ChooseAnimationObject(hooks, names, QString::fromStdString(simulation_.control().AnimationObject()),
                                            &controller_.window())) {
      simulation_.control().SetAnimationObject(chosen->toStdString());
    }
  }

  // The run writes into the store's recording from its own thread: the player lets go first.
  void releaseRecording() {
    if (animation_) animation_->release();
  }

  // Like runEvent, this refuses while a long-term run reads the model.
  void openAnimation() {
    if (context().runGoing()) {
      controller_.hooks().warn(ResultViewContext::busyText());
      return;
    }
    if (!animation_) animation_ = new AnimationWindow(context(), &controller_.window());
    animation_->prepare();
    animation_->show();
    animation_->raise();
  }

 private:
  void prune() {
    windows_.removeIf([](const auto& entry) { return entry.first.isNull(); });
  }

  MainController& controller_;
  SimulationWindow& simulation_;
  QList<std::pair<QPointer<EventWindow>, TK7Model*>> windows_;
  QPointer<CalibrationWindow> calibration_;
  QPointer<AnimationWindow> animation_;
};

}  // namespace

// Actions are looked up by object name, and a missing action is skipped without connecting
// anything. The "Animations-Objekt ..." and "Animation" entries are added only when the main
// window has a simulation menu.
void InstallResultViews(MainController& controller, SimulationWindow& simulation) {
  MainWindow& window = controller.window();
  auto* views = new ResultViews(controller, simulation);
  auto hook = [&window](const char* name) {
    QAction* a = window.action(QString::fromLatin1(name));
    if (a) MainWindow::markPending(a, false);
    return a;
  };
  if (QAction* a = hook("Objekt_EreignisGrafik")) {
    QObject::connect(a, &QAction::triggered, views, [views] { views->openEvent(true); });
  }
  if (QAction* a = hook("Objekt_EreignisTabelle")) {
    QObject::connect(a, &QAction::triggered, views, [views] { views->openEvent(false); });
  }
  if (QAction* a = hook("Simulation_Abgleich")) {
    a->setEnabled(true);
    QObject::connect(a, &QAction::triggered, views, [views] { views->openCalibration(); });
  }
  if (window.SimulationMenu) {
    QAction* choose = window.SimulationMenu->addAction(QStringLiteral("Animations-Objekt ..."));
    choose->setObjectName(QStringLiteral("Simulation_AnimationsObjekt"));
    QObject::connect(choose, &QAction::triggered, views, [views] { views->chooseAnimationObject(); });
    QAction* play = window.SimulationMenu->addAction(QStringLiteral("&Animation"));
    play->setObjectName(QStringLiteral("Simulation_Animation"));
    QObject::connect(play, &QAction::triggered, views, [views] { views->openAnimation(); });
  }
  // Starting a run releases the player's hold on the recording before the run writes to it, and
  // the end of the run refreshes all views.
  QObject::connect(&simulation, &SimulationWindow::runStarted, views, [views] { views->releaseRecording(); });
  QObject::connect(&simulation, &SimulationWindow::runEnded, views, [views] { views->refreshWindows(); });
  // Undo, redo and a change of the active stack can remove a component or switch the project, so
  // the open windows are checked each time.
  QObject::connect(window.UndoGroup, &QUndoGroup::indexChanged, views, [views] { views->checkWindows(); });
  QObject::connect(window.UndoGroup, &QUndoGroup::activeStackChanged, views, [views] { views->checkWindows(); });
}

}  // namespace lomira::gui
