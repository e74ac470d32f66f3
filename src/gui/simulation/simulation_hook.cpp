/*
 * Hooks a SimulationWindow into the main controller and its main window. InstallSimulation builds
 * the window with two callbacks: one returns the controller's current model, the other returns the
 * folder of that model's file. It connects the "Simulation_Langzeit" action so that it brings the
 * window to the front. It also pauses the undo group from runStarted until runEnded. The
 * MainController methods below reach the window through simulation_, open a result set in it, and
 * ask before a running computation is stopped.
 */
#include "simulation/simulation_hook.h"

#include <QAction>
#include <QFileInfo>
#include <QPointer>
#include <QUndoGroup>
#include <QUndoStack>

#include "app/main_controller.h"
#include "app/main_window.h"
#include "model/k7model.h"
#include "simulation/simulation_window.h"

namespace lomira::gui {

// Only the part after the last dot counts. "a.s21" matches, while a bare "S21" has an empty suffix
// and does not.
bool IsResultSetFile(const QString& fileName) {
  return QFileInfo(fileName).suffix().compare(QStringLiteral("S21"), Qt::CaseInsensitive) == 0;
}

SimulationWindow* InstallSimulation(MainController& controller) {
  MainWindow& window = controller.window();
  // Both lambdas capture the controller by reference, so they must not run once it is gone. The
  // folder callback gives an empty string without a model, else the absolute directory of the
  // model's Name.
  auto* simulation = new SimulationWindow(
      controller.hooks(), [&controller] { return controller.model(); },
      [&controller]() -> QString {
        const TK7Model* m = controller.model();
        return m ? QFileInfo(QString::fromStdString(m->Name)).absolutePath() : QString();
      },
      &window);
  // When no action of that name exists, the window is still created and returned.
  if (auto* action = window.findChild<QAction*>(QStringLiteral("Simulation_Langzeit"))) {
    MainWindow::markPending(action, false);
    QObject::connect(action, &QAction::triggered, simulation, [simulation] {
      simulation->show();
      simulation->raise();
      simulation->activateWindow();
    });
  }
  // While a run reads the model, undo and redo would change it behind the run's back: the undo
  // group has no active stack until the run ends.
  auto paused = std::make_shared<QPointer<QUndoStack>>();
  QObject::connect(simulation, &SimulationWindow::runEnded, &controller, [&window, paused] {
    // The saved stack comes back only if it still exists and is still in the group. The slot is
    // cleared in every case, so the next run saves afresh.
    if (*paused && window.UndoGroup->stacks().contains(paused->data())) {
      window.UndoGroup->setActiveStack(paused->data());
    }
    paused->clear();
  });
  QObject::connect(simulation, &SimulationWindow::runStarted, &controller, [&window, paused] {
    *paused = window.UndoGroup->activeStack();
    window.UndoGroup->setActiveStack(nullptr);
  });
  // Results of a model that was changed since the run say so in the caption.
  QObject::connect(window.UndoGroup, &QUndoGroup::indexChanged, simulation, &SimulationWindow::updateCaption);
  return simulation;
}

SimulationWindow* MainController::simulationWindow() const {
  // A null simulation_ gives null here, which both callers below check before use.
  return static_cast<SimulationWindow*>(simulation_.data());
}

// The window is shown even when loading failed, so its warning and current contents are visible.
// Without a window the result is false.
bool MainController::openResults(const QString& fileName) {
  SimulationWindow* simulation = simulationWindow();
  if (simulation == nullptr) return false;
  const bool loaded = simulation->loadResults(fileName);
  simulation->show();
  simulation->raise();
  return loaded;
}

// True means the caller may go ahead. A null model asks about any running run, while a given model
// only matters when it is the one being computed. Yes cancels and blocks until the worker thread
// has ended.
bool MainController::confirmRunStop(const TK7Model* model) {
  SimulationWindow* simulation = simulationWindow();
  if (simulation == nullptr || !simulation->isRunning()) return true;
  if (model != nullptr && !simulation->runs(model)) return true;
  const TAnswer answer = hooks_.ask(
      QStringLiteral("Die Simulation läuft noch.\nSoll die Berechnung abgebrochen werden?"), TButtons::YesNo);
  if (answer != TAnswer::Yes) return false;
  simulation->cancelAndWait();
  return true;
}

}  // namespace lomira::gui
