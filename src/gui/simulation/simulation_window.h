// The simulation window: start and end of the balance period, "Berechnung starten" and
// "Berechnung abbrechen", the progress with date and step boxes, saving and loading a result
// set, and the result and input-data pages. The run works on a worker thread; while it runs
// the model is locked against edits and the pages wait for its end.
#pragma once

#include <QDateTime>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ui_hooks.h"
#include "simulation/results.h"
#include "simulation/results_file.h"
#include "simulation/run_control.h"

class QDateEdit;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QThread;
class QTimeEdit;

namespace lomira {
class TK7Model;
}

namespace lomira::gui {

class ResultPage;

class SimulationWindow : public QWidget {
  Q_OBJECT

 public:
  // currentModel: the project the next run computes (null when none is open); folder: where its
  // relative rain files are looked up.
  SimulationWindow(UiHooks hooks, std::function<TK7Model*()> currentModel,
                   std::function<QString()> projectFolder, QWidget* parent = nullptr);
  ~SimulationWindow() override;

  UiHooks& hooks() { return hooks_; }
  // The message "Simulation abgeschlossen" (an information box; tests replace it).
  std::function<void(const QString& text)> inform;
  TDataModule2& store() { return store_; }
  // The run control (the animation object of the next run is set on it).
  TRunControl& control() { return control_; }

  // The period of the next run. Until a period was set or a run started, the window proposes
  // the period the project's rain files cover together (else 1993 to 2020).
  void setPeriod(const QDateTime& start, const QDateTime& end);
  // "Berechnung starten": locks the model and starts the run on the worker thread; false when
  // nothing was started (no project, a run already going).
  bool startRun();
  // "Berechnung abbrechen": the run stops at its next simulated day.
  void cancelRun();
  // Cancels a running run and waits for its thread (closing the project or the program).
  void cancelAndWait();
  // Cancels a run and forgets the projects (their owner goes): the window then only shows
  // results.
  void detach();
  bool isRunning() const { return thread_ != nullptr; }
  // Whether this model is the one a running run reads.
  bool runs(const TK7Model* model) const { return isRunning() && runModel_ == model; }

  // "Simulation speichern" / "Simulation laden" with the file dialogs of the hooks.
  bool saveWithDialog();
  bool loadWithDialog();
  // Loads a result set from one of its files; a message names tables that stay empty.
  bool loadResults(const QString& file);
  bool saveResults(const QString& file);

  // Shows the page with that object name ("PageBauwerke", ...).
  void showPage(const QString& id);
  ResultPage* page(const QString& id) const;
  // The caption after the model changed since the run ("Simulation,  Modell wurde geändert!").
  void updateCaption();

 signals:
  // A run has started; the model is locked until runEnded.
  void runStarted();
  // The run has ended (finished, cancelled, failed); the pages show its results.
  void runEnded();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void showProgress();
  void finishRun();
  void setRunning(bool running);
  void reloadPages();
  void proposeRainPeriod();

  UiHooks hooks_;
  std::function<TK7Model*()> currentModel_;
  std::function<QString()> projectFolder_;
  TDataModule2 store_;
  TRunControl control_{store_};
  QThread* thread_ = nullptr;
  TK7Model* runModel_ = nullptr;
  TResultPeriod runPeriod_;  // the balance period of the results shown; {} for a loaded set
  std::optional<TModelRunLock> lock_;
  std::optional<TResult<TRunOutcome>> outcome_;
  std::string failure_;  // an exception that ended the run
  std::atomic<bool> progressQueued_{false};
  std::chrono::steady_clock::time_point lastProgress_;  // read and written by the run's thread
  QString caption_;
  bool periodChosen_ = false;  // by the user, a former run or the rain files

  QDateEdit* startDate_ = nullptr;
  QTimeEdit* startTime_ = nullptr;
  QDateEdit* endDate_ = nullptr;
  QTimeEdit* endTime_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* load_ = nullptr;
  QPushButton* print_ = nullptr;  // "Ergebnisse drucken": the run report
  QProgressBar* progress_ = nullptr;
  QLineEdit* dateBox_ = nullptr;
  QLineEdit* stepBox_ = nullptr;
  QListWidget* pageList_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  std::vector<ResultPage*> pageWidgets_;
};

}  // namespace lomira::gui
