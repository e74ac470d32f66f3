/*
 * Collects a balance period, runs the simulation on a QThread through control_, and shows store_
 * through ResultPage widgets. startRun stores the period, locks the model and starts the thread.
 * The thread's OnProgress callback posts throttled showProgress calls to the window's thread. Its
 * finished signal queues finishRun, which releases the lock, reads outcome_ or failure_, picks
 * caption and page, and emits runEnded. cancelAndWait stops a run synchronously and calls
 * finishRun directly, so finishRun must tolerate a second call. Pages are only invalidated after a
 * run or load and rebuild when shown or fetched.
 */
#include "simulation/simulation_window.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDateEdit>
#include <QFileInfo>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QThread>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <chrono>
#include <exception>

#include "base/datetime.h"
#include "base/formats.h"
#include "model/k7model.h"
#include "model/nodes.h"
#include "report/report_printing.h"
#include "report/simulation_report.h"
#include "simulation/result_page.h"
#include "simulation/results_file.h"
#include "simulation/rain_period.h"

namespace lomira::gui {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

const QString kCaption = QStringLiteral("Simulation");
// finishRun compares caption_ with this text to decide whether to show the information box.
const QString kCaptionFinished = QString::fromUtf8(kRunFinishedMessage);
const QString kCaptionCancelled = QStringLiteral("Simulation abgebrochen");
const QString kCaptionChanged = QStringLiteral("Simulation,  Modell wurde geändert!");
const QString kResultFilter = QStringLiteral("Lomira21-Simulation (*.S21 *.s21)");

// When EncodeDateTime yields no value, the time falls back to 0.0 instead of failing.
TDateTime ToDateTime(const QDate& date, const QTime& time) {
  auto value = EncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                              time.second());
  return value ? *value : 0.0;
}

// The text of an error that ended a run: the message, and the component when it names one.
QString FailureText(const TFehler& fehler) {
  QString text = Q(fehler.message);
  // The component is put in front only when the message does not already contain it. Component
  // "B1" with "Volumen fehlt" gives "B1: Volumen fehlt", while "B1 ist leer" stays as it is.
  if (!fehler.component.empty() && fehler.message.find(fehler.component) == std::string::npos) {
    text = Q(fehler.component) + QStringLiteral(": ") + text;
  }
  return text;
}

}  // namespace

// Builds the period row, the buttons, the progress row and the page list, then restores the last
// stored period. The order matters: setRunning, reloadPages and showPage need all widgets and
// pages to exist.
SimulationWindow::SimulationWindow(UiHooks hooks, std::function<TK7Model*()> currentModel,
                                   std::function<QString()> projectFolder, QWidget* parent)
    : QWidget(parent, Qt::Window),
      hooks_(std::move(hooks)),
      currentModel_(std::move(currentModel)),
      projectFolder_(std::move(projectFolder)),
      caption_(kCaption) {
  setObjectName(QStringLiteral("SimulationForm"));
  setWindowTitle(caption_);
  // A public field, so it can be replaced; finishRun calls it only when it is set.
  inform = [this](const QString& text) { QMessageBox::information(this, kCaption, text); };

  auto* layout = new QVBoxLayout(this);
  auto* period = new QGridLayout;
  auto dateEdit = [](const char* name) {
    auto* e = new QDateEdit;
    e->setObjectName(QLatin1String(name));
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    e->setCalendarPopup(true);
    return e;
  };
  auto timeEdit = [](const char* name) {
    auto* e = new QTimeEdit;
    e->setObjectName(QLatin1String(name));
    e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return e;
  };
  startDate_ = dateEdit("StartDate");
  startTime_ = timeEdit("StartTime");
  endDate_ = dateEdit("EndDate");
  endTime_ = timeEdit("EndTime");
  period->addWidget(new QLabel(QStringLiteral("Bilanzierungsbeginn:")), 0, 0);
  period->addWidget(startDate_, 0, 1);
  period->addWidget(startTime_, 0, 2);
  period->addWidget(new QLabel(QStringLiteral("Bilanzierungsende:")), 1, 0);
  period->addWidget(endDate_, 1, 1);
  period->addWidget(endTime_, 1, 2);

  auto button = [](const char* name, const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    return b;
  };
  start_ = button("ButtonStart", QStringLiteral("Berechnung starten"));
  cancel_ = button("ButtonAbbruch", QStringLiteral("Berechnung abbrechen"));
  save_ = button("ButtonSpeichern", QStringLiteral("Simulation speichern"));
  load_ = button("ButtonLaden", QStringLiteral("Simulation laden"));
  print_ = button("ButtonDrucken", QStringLiteral("Ergebnisse drucken"));
  period->addWidget(start_, 0, 3);
  period->addWidget(cancel_, 1, 3);
  period->addWidget(save_, 0, 4);
  period->addWidget(load_, 1, 4);
  period->addWidget(print_, 0, 5);
  period->setColumnStretch(6, 1);
  layout->addLayout(period);

  auto* progressRow = new QHBoxLayout;
  progress_ = new QProgressBar;
  progress_->setObjectName(QStringLiteral("ProgressBar"));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setFormat(QStringLiteral("%p%"));
  dateBox_ = new QLineEdit;
  dateBox_->setObjectName(QStringLiteral("DateBox"));
  dateBox_->setReadOnly(true);
  stepBox_ = new QLineEdit;
  stepBox_->setObjectName(QStringLiteral("StepBox"));
  stepBox_->setReadOnly(true);
  // The date box fits a full date-time sample plus 16 pixels. The step box gets two thirds of that
  // width.
  const int boxWidth = fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 16;
  dateBox_->setFixedWidth(boxWidth);
  stepBox_->setFixedWidth(boxWidth * 2 / 3);
  progressRow->addWidget(progress_, 1);
  progressRow->addWidget(new QLabel(QStringLiteral("Datum:")));
  progressRow->addWidget(dateBox_);
  progressRow->addWidget(new QLabel(QStringLiteral("Zeitschritt:")));
  progressRow->addWidget(stepBox_);
  layout->addLayout(progressRow);

  auto* split = new QSplitter(Qt::Horizontal);
  pageList_ = new QListWidget;
  pageList_->setObjectName(QStringLiteral("PageList"));
  pages_ = new QStackedWidget;
  pages_->setObjectName(QStringLiteral("Pages"));
  QFont bold = pageList_->font();
  bold.setBold(true);
  // A heading is added whenever the group differs from the previous definition, so each group's
  // definitions must be adjacent or its heading repeats.
  std::optional<TPageGroup> group;
  for (const TPageDef& def : PageDefs()) {
    if (group != def.Group) {
      group = def.Group;
      auto* heading = new QListWidgetItem(def.Group == TPageGroup::Results
                                              ? QStringLiteral("Ergebnisse")
                                              : QStringLiteral("Eingangsdaten"));
      // Headings carry no flags and no UserRole data, which is how every handler below tells them
      // apart from page items.
      heading->setFlags(Qt::NoItemFlags);
      heading->setFont(bold);
      pageList_->addItem(heading);
    }
    // Each page is built on store_ and is kept in pageWidgets_ for invalidation and lookup by
    // name.
    auto* page = new ResultPage(store_, def);
    pageWidgets_.push_back(page);
    const int index = pages_->addWidget(page);
    // The two leading spaces indent page names under their heading. The UserRole value is the
    // page's index in pages_.
    auto* item = new QListWidgetItem(QStringLiteral("  ") + QString::fromUtf8(def.Caption.data(), static_cast<qsizetype>(def.Caption.size())));
    item->setData(Qt::UserRole, index);
    pageList_->addItem(item);
  }
  pageList_->setMaximumWidth(pageList_->sizeHintForColumn(0) + 24);
  connect(pageList_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    // A heading or a cleared selection changes nothing. A selected page is rebuilt only if it was
    // invalidated.
    if (item != nullptr && item->data(Qt::UserRole).isValid()) {
      pages_->setCurrentIndex(item->data(Qt::UserRole).toInt());
      if (auto* page = qobject_cast<ResultPage*>(pages_->currentWidget())) page->ensureFresh();
    }
  });
  split->addWidget(pageList_);
  split->addWidget(pages_);
  split->setStretchFactor(1, 1);
  layout->addWidget(split, 1);

  connect(start_, &QPushButton::clicked, this, [this] { startRun(); });
  connect(cancel_, &QPushButton::clicked, this, &SimulationWindow::cancelRun);
  connect(save_, &QPushButton::clicked, this, [this] { saveWithDialog(); });
  connect(load_, &QPushButton::clicked, this, [this] { loadWithDialog(); });
  connect(print_, &QPushButton::clicked, this, [this] {
    // The report's title block names the current project.
    TReportHeader header;
    // The header comes from the model open now, which need not be the one the shown results came
    // from. Without a model or net, only the date is filled.
    if (TK7Model* model = currentModel_ ? currentModel_() : nullptr) {
      if (const TNET* node = model->CurrentNet()) {
        header.ProjectName = node->PROJEKTNAME;
        header.ProjectNumber = node->NUMMER;
        header.Variant = node->VARIANTE;
        header.Client = node->AUFTRAGGEBER;
      }
    }
    header.DateTimeText = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yy hh:mm:ss")).toStdString();
    printSimulationReport(this, store_, header);
  });

  // These defaults apply only when no run ever stored a period.
  QSettings settings;
  const QDateTime start = settings.value(QStringLiteral("simulation/start"),
                                         QDateTime(QDate(1993, 1, 1), QTime(0, 0))).toDateTime();
  const QDateTime end = settings.value(QStringLiteral("simulation/end"),
                                       QDateTime(QDate(2021, 1, 1), QTime(0, 0))).toDateTime();
  setPeriod(start, end);
  // setPeriod has just set periodChosen_. Resetting it here makes only a stored period count, so
  // proposeRainPeriod may replace the defaults.
  periodChosen_ = settings.contains(QStringLiteral("simulation/start"));
  proposeRainPeriod();
  setRunning(false);
  reloadPages();
  showPage(QStringLiteral("PageBauwerke"));
  resize(1100, 760);
}

// The thread must stop before anything it touches goes. The pages are deleted by hand because
// store_ is destroyed before QWidget's destructor would delete the child widgets.
SimulationWindow::~SimulationWindow() {
  cancelAndWait();
  // The pages refer to the store, which goes before the child widgets would.
  for (ResultPage* page : pageWidgets_) delete page;
  pageWidgets_.clear();
}

// Every caller checks currentModel_ and projectFolder_ before calling them, so clearing both is
// enough. Clearing runModel_ keeps updateCaption from comparing with a model that is gone.
void SimulationWindow::detach() {
  cancelAndWait();
  currentModel_ = nullptr;
  projectFolder_ = nullptr;
  runModel_ = nullptr;
}

// Called from the constructor and on each show. The first successful proposal ends all further
// ones, because setPeriod marks the period as chosen.
void SimulationWindow::proposeRainPeriod() {
  if (periodChosen_) return;
  TK7Model* model = currentModel_ ? currentModel_() : nullptr;
  if (!model) return;
  // Without a folder callback, the rain files are looked up with an empty path.
  const std::filesystem::path folder = projectFolder_ ? projectFolder_().toStdString() : std::string();
  const auto period = CommonRainPeriod(*model, folder);
  if (!period) return;
  const auto toQt = [](TDateTime t) {
    const TDateTimeParts p = DecodeDateTime(t);
    return QDateTime(QDate(p.date.year, p.date.month, p.date.day), QTime(p.time.hour, p.time.minute, p.time.second));
  };
  setPeriod(toQt(period->Start), toQt(period->End));
}

void SimulationWindow::setPeriod(const QDateTime& start, const QDateTime& end) {
  // Any call ends the rain-period proposals, including the one proposeRainPeriod makes itself.
  periodChosen_ = true;
  startDate_->setDate(start.date());
  startTime_->setTime(start.time());
  endDate_->setDate(end.date());
  endTime_->setTime(end.time());
}

bool SimulationWindow::startRun() {
  if (isRunning()) return false;
  TK7Model* model = currentModel_ ? currentModel_() : nullptr;
  if (model == nullptr) {
    hooks_.warn(QStringLiteral("Es ist kein Projekt geöffnet."));
    return false;
  }
  QSettings settings;
  // The period is stored before the run starts, so the next window restores it even when the run
  // fails.
  settings.setValue(QStringLiteral("simulation/start"), QDateTime(startDate_->date(), startTime_->time()));
  settings.setValue(QStringLiteral("simulation/end"), QDateTime(endDate_->date(), endTime_->time()));
  const TDateTime start = ToDateTime(startDate_->date(), startTime_->time());
  const TDateTime end = ToDateTime(endDate_->date(), endTime_->time());
  const std::filesystem::path folder = projectFolder_ ? projectFolder_().toStdString() : std::string();

  // The pages hold copies of what they show; the store itself belongs to the run until it ends.
  lock_.emplace(*model);
  runModel_ = model;
  runPeriod_ = TResultPeriod{start, end};
  // The previous run's outcome and exception text are cleared, so finishRun reads only this run's
  // result.
  outcome_.reset();
  failure_.clear();
  caption_ = kCaption;
  setWindowTitle(caption_);
  progress_->setValue(0);
  dateBox_->clear();
  stepBox_->clear();
  setRunning(true);
  // Reset to the clock's epoch, so the first progress call always passes the 100 ms check.
  lastProgress_ = std::chrono::steady_clock::time_point{};
  control_.OnProgress = [this] {
    // At most ten updates a second, one pending at a time: the run never waits for the
    // window, and the window does not repaint for every simulated day.
    const auto now = std::chrono::steady_clock::now();
    // Runs on the worker thread. For calls at 0, 50 and 120 ms: the first posts an update, the
    // second is dropped by the timer, and the third posts only if the first has been handled. The
    // queued lambda clears the flag before reading, so a call meanwhile can post again.
    if (now - lastProgress_ < std::chrono::milliseconds(100)) return;
    lastProgress_ = now;
    if (!progressQueued_.exchange(true)) {
      QMetaObject::invokeMethod(this, [this] {
        progressQueued_.store(false);
        showProgress();
      }, Qt::QueuedConnection);
    }
  };
  // The model pointer and the copied folder and times are captured. outcome_ and failure_ are
  // written only here and read by finishRun after wait().
  thread_ = QThread::create([this, model, folder, start, end] {
    try {
      outcome_ = control_.Run(*model, folder, start, end);
    } catch (const std::exception& e) {
      failure_ = e.what();
    }
  });
  thread_->setObjectName(QStringLiteral("Simulation"));
  // Queued, so finishRun runs on the window's thread after the worker has returned.
  connect(thread_, &QThread::finished, this, &SimulationWindow::finishRun, Qt::QueuedConnection);
  thread_->start();
  emit runStarted();
  return true;
}

void SimulationWindow::cancelRun() {
  if (!isRunning()) return;
  // The button is disabled so the request is not repeated. The thread keeps going until the run
  // notices the request.
  control_.RequestCancel();
  cancel_->setEnabled(false);
}

void SimulationWindow::cancelAndWait() {
  if (!isRunning()) return;
  control_.RequestCancel();
  // Blocks the window's thread until Run returns. finishRun then runs at once, and the queued call
  // that follows finds thread_ null and returns.
  thread_->wait();
  finishRun();
}

void SimulationWindow::showProgress() {
  const TRunProgress p = control_.Progress();
  dateBox_->setText(Q(FormatDateTime("dd.mm.yyyy hh:nn:ss", p.Clock)));
  stepBox_->setText(QString::number(p.Steps));
  progress_->setValue(p.Percent);
}

void SimulationWindow::finishRun() {
  // Guards the second call that follows cancelAndWait.
  if (thread_ == nullptr) return;
  thread_->wait();
  // deleteLater, since this may be running inside the thread's own finished signal.
  thread_->deleteLater();
  thread_ = nullptr;
  lock_.reset();
  // One last progress update shows where the run stopped, because throttled updates may lag
  // behind.
  showProgress();
  setRunning(false);

  QString message;
  QString page = QStringLiteral("PageBauwerke");
  // The checks come in order: an exception first, then an absent or failed outcome (using its
  // error text), then the status of a successful run.
  if (!failure_.empty()) {
    caption_ = kCaptionCancelled;
    message = QStringLiteral("Die Simulation wurde wegen eines Fehlers beendet:\n") + Q(failure_);
    page = QStringLiteral("PageReport");
  } else if (!outcome_ || !*outcome_) {
    caption_ = kCaptionCancelled;
    message = outcome_ ? FailureText(outcome_->error()) : QStringLiteral("Die Simulation wurde beendet.");
    page = QStringLiteral("PageReport");
  } else {
    const TRunOutcome& o = **outcome_;
    QStringList notices;
    for (const std::string& n : o.Notices) notices.append(Q(n));
    switch (o.Status) {
      case TRunStatus::Finished:
        caption_ = kCaptionFinished;
        // The bar is forced to 100 because the last throttled update may have shown less.
        progress_->setValue(100);
        if (!notices.isEmpty()) hooks_.warn(notices.join(QStringLiteral("\n\n")));
        break;
      case TRunStatus::Cancelled:
        caption_ = kCaptionCancelled;
        page = QStringLiteral("PageReport");
        break;
      // An invalid period keeps the plain caption and shows the error page with the message.
      case TRunStatus::InvalidPeriod:
        caption_ = kCaption;
        message = Q(o.Message);
        page = QStringLiteral("PageFehler");
        break;
      case TRunStatus::SetupFailed:
        caption_ = kCaptionCancelled;
        for (const QString& n : notices) hooks_.warn(n);
        message = Q(o.Message);
        page = QStringLiteral("PageFehler");
        break;
    }
  }
  setWindowTitle(caption_);
  reloadPages();
  showPage(page);
  if (!message.isEmpty()) hooks_.warn(message);
  // The information box appears only after a finished run, and after the warnings above.
  if (caption_ == kCaptionFinished && inform) inform(kCaptionFinished);
  emit runEnded();
}

// The date fields, page list and pages are disabled with the buttons, because the store belongs to
// the run until it ends.
void SimulationWindow::setRunning(bool running) {
  start_->setEnabled(!running);
  cancel_->setEnabled(running);
  save_->setEnabled(!running);
  load_->setEnabled(!running);
  print_->setEnabled(!running);
  for (QWidget* w : {static_cast<QWidget*>(startDate_), static_cast<QWidget*>(startTime_),
                     static_cast<QWidget*>(endDate_), static_cast<QWidget*>(endTime_),
                     static_cast<QWidget*>(pageList_), static_cast<QWidget*>(pages_)}) {
    w->setEnabled(!running);
  }
}

// All pages are marked stale, but only the visible one rebuilds now. The others rebuild when
// selected or fetched through page().
void SimulationWindow::reloadPages() {
  for (ResultPage* page : pageWidgets_) page->invalidate();
  if (auto* current = qobject_cast<ResultPage*>(pages_->currentWidget())) current->ensureFresh();
}

bool SimulationWindow::saveWithDialog() {
  if (isRunning()) return false;
  QString file = hooks_.saveFileName(QStringLiteral("Simulationsergebnisse speichern als ..."), kResultFilter);
  if (file.isEmpty()) return false;
  // ".S21" is added only when the name has no suffix at all: "ergebnis" becomes "ergebnis.S21",
  // while "ergebnis.txt" stays.
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".S21");
  return saveResults(file);
}

bool SimulationWindow::saveResults(const QString& file) {
  if (isRunning()) return false;
  // For a loaded set, runPeriod_ is empty, so that empty period is what gets written.
  if (auto saved = SaveResults(store_, file.toStdString(), runPeriod_); !saved) {
    hooks_.warn(Q(saved.error().message));
    return false;
  }
  return true;
}

bool SimulationWindow::loadWithDialog() {
  if (isRunning()) return false;
  const QString file = hooks_.openFileName(QStringLiteral("Simulationsergebnisse öffnen"), kResultFilter);
  if (file.isEmpty()) return false;
  return loadResults(file);
}

bool SimulationWindow::loadResults(const QString& file) {
  if (isRunning()) {
    hooks_.warn(QStringLiteral("Während der Simulation können keine Ergebnisse geladen werden."));
    return false;
  }
  auto loaded = LoadResults(store_, file.toStdString());
  if (!loaded) {
    hooks_.warn(Q(loaded.error().message));
    return false;
  }
  // Loaded results belong to no model state.
  runModel_ = nullptr;
  // The caption names the loaded file. updateCaption keeps it, since runModel_ is null.
  runPeriod_ = {};
  caption_ = kCaption + QStringLiteral(" – ") + QFileInfo(file).fileName();
  setWindowTitle(caption_);
  reloadPages();
  showPage(QStringLiteral("PageBauwerke"));
  // The message of a successful load is shown after the pages are rebuilt.
  if (!loaded->Message.empty()) hooks_.warn(Q(loaded->Message));
  return true;
}

void SimulationWindow::showPage(const QString& id) {
  // Searches the list in order and skips headings. An unknown id leaves the current page as it
  // was.
  for (int row = 0; row < pageList_->count(); ++row) {
    QListWidgetItem* item = pageList_->item(row);
    if (!item->data(Qt::UserRole).isValid()) continue;
    if (pages_->widget(item->data(Qt::UserRole).toInt())->objectName() == id) {
      pageList_->setCurrentItem(item);
      pages_->setCurrentIndex(item->data(Qt::UserRole).toInt());
      if (auto* page = qobject_cast<ResultPage*>(pages_->currentWidget())) page->ensureFresh();
      return;
    }
  }
}

// A page is brought up to date before it is handed out. Null for an unknown id.
ResultPage* SimulationWindow::page(const QString& id) const {
  for (ResultPage* p : pageWidgets_) {
    if (p->objectName() == id) {
      p->ensureFresh();
      return p;
    }
  }
  return nullptr;
}

void SimulationWindow::updateCaption() {
  if (isRunning()) return;
  TK7Model* current = currentModel_ ? currentModel_() : nullptr;
  // A negative ModelState never counts as changed. With ModelState 5 and ModificationCount 7, the
  // caption reports a changed model, but only while the run's model is still the current one.
  const bool changed = runModel_ != nullptr && runModel_ == current && control_.ModelState() >= 0 &&
                       control_.ModelState() < current->ModificationCount;
  setWindowTitle(changed ? kCaptionChanged : caption_);
}

void SimulationWindow::showEvent(QShowEvent* event) {
  // Each show may propose rain-file dates until a period is chosen, and re-checks the caption.
  proposeRainPeriod();
  updateCaption();
  QWidget::showEvent(event);
}

void SimulationWindow::closeEvent(QCloseEvent* event) {
  // Closing only hides the window; a run goes on and the main window stays locked until it ends.
  event->accept();
}

}  // namespace lomira::gui
