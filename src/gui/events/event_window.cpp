/*
 * Re-runs one stored event of the last long-term run and shows the recorded values as a line chart
 * or as a table; it also holds the chart-time and chart helpers shared by the result views. The
 * constructor builds four lists (component, event, follow-up days, quantity group), the chart and
 * the table, then fills the event list from the simulation store. Each change of a list calls
 * runEvent, which replays the run period into a new TStepTable and, only when the run finished,
 * moves it into recording_ and calls showRecording. The filling_ flag silences the list handlers
 * while code refills a list, so a rebuild does not start one replay per added item. Copy, save and
 * print all read recording_ and do nothing or return false until a run has succeeded.
 */
#include "events/event_window.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "base/formats.h"
#include "events/chart_export_menu.h"
#include "report/report_printing.h"
#include "report/event_table_print.h"
#include "cad/shapes.h"
#include "data/xml_packet.h"
#include "model/k7model.h"
#include "report/table_text.h"
#include "report/xlsx_export.h"
#include "simulation/event_run.h"
#include "simulation/simulation_window.h"

namespace lomira::gui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

int ThisYear() { return QDate::currentDate().year(); }

}  // namespace

// Subtracting 25569 days puts the model time on the Unix epoch, and the UTC fields are then reread
// as local time, so the axis shows the model's clock time whatever the zone offset. Example:
// 25569.5 gives 43,200,000 ms, which is 1 Jan 1970 12:00 UTC, read back as 12:00 local time; in a
// zone at UTC+1 the result is 39,600,000 ms.
qint64 ChartTime(double modelTime) {
  // llround keeps fractional days from being truncated a millisecond short, for example a third of
  // a day.
  const qint64 ms = static_cast<qint64>(std::llround((modelTime - 25569.0) * 86400000.0));
  const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
  return QDateTime(utc.date(), utc.time(), Qt::LocalTime).toMSecsSinceEpoch();
}

// This is the reverse reading used for axis ranges: the local QDateTime with these epoch
// milliseconds shows the same clock time that ChartTime started from.
QDateTime ChartDateTime(qint64 chartTime) { return QDateTime::fromMSecsSinceEpoch(chartTime); }

// The chart owns the new series and axes, and every series is attached to both axes. Callers find
// them again through series() and axes(...).first(), so the single time axis and the single value
// axis must stay the first ones.
QChart* NewTimeChart(int series, const QString& timeFormat) {
  auto* chart = new QChart;
  // With the German locale and localized numbers, the value axis uses a decimal comma.
  chart->setLocale(QLocale(QLocale::German, QLocale::Germany));
  chart->setLocalizeNumbers(true);
  chart->legend()->setAlignment(Qt::AlignBottom);
  for (int i = 0; i < series; ++i) chart->addSeries(new QLineSeries);
  auto* x = new QDateTimeAxis;
  x->setFormat(timeFormat);
  auto* y = new QValueAxis;
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  for (QAbstractSeries* s : chart->series()) {
    s->attachAxis(x);
    s->attachAxis(y);
  }
  return chart;
}

// Without a simulation window this is false, so nothing is refused.
bool ResultViewContext::runGoing() const { return simulation != nullptr && simulation->isRunning(); }

QString ResultViewContext::busyText() {
  return QStringLiteral("Die Langzeitsimulation läuft noch.\nWarten Sie ihr Ende ab.");
}

// The order matters here. rebuildComponents and setChecked run before any connect, so their
// signals reach no handler. The event list is filled under filling_. The final setGraphMode call
// does the first replay, because recording_ is still null and that counts as a change.
EventWindow::EventWindow(ResultViewContext context, const QString& component, bool graph, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(std::move(context)), component_(component), graph_(graph) {
  setObjectName(QStringLiteral("EreignisDiagramm"));
  setAttribute(Qt::WA_DeleteOnClose);

  components_ = new QComboBox;
  components_->setObjectName(QStringLiteral("Komponenten"));
  eventList_ = new QComboBox;
  eventList_->setObjectName(QStringLiteral("Ereignisse"));
  days_ = new QComboBox;
  days_->setObjectName(QStringLiteral("Nachlauftage"));
  // Each count is also stored as item data, and runEvent and chooseFollowUpDays read it through
  // currentData and findData rather than by position.
  for (int d : kFollowUpDays) days_->addItem(QString::number(d), d);
  groups_ = new QComboBox;
  groups_->setObjectName(QStringLiteral("Parameter"));
  tableMode_ = new QCheckBox(QStringLiteral("Tabelle"));
  tableMode_->setObjectName(QStringLiteral("Tabellenansicht"));
  copy_ = new QPushButton(QStringLiteral("Kopieren"));
  copy_->setObjectName(QStringLiteral("ButtonKopieren"));
  save_ = new QPushButton(QStringLiteral("Speichern"));
  save_->setObjectName(QStringLiteral("ButtonSpeichern"));
  print_ = new QPushButton(QStringLiteral("Drucken"));
  print_->setObjectName(QStringLiteral("ButtonDrucken"));

  auto* top = new QGridLayout;
  top->addWidget(new QLabel(QStringLiteral("Komponente")), 0, 0);
  top->addWidget(components_, 1, 0);
  top->addWidget(new QLabel(QStringLiteral("Ereignis")), 0, 1);
  top->addWidget(eventList_, 1, 1);
  top->addWidget(new QLabel(QStringLiteral("  Nachlauftage  ")), 0, 2);
  top->addWidget(days_, 1, 2);
  top->addWidget(new QLabel(QStringLiteral("Parameter")), 0, 3);
  top->addWidget(groups_, 1, 3);
  top->setColumnStretch(0, 2);
  top->setColumnStretch(1, 3);
  top->setColumnStretch(3, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(tableMode_);
  buttons->addStretch();
  buttons->addWidget(print_);
  buttons->addWidget(copy_);
  buttons->addWidget(save_);

  // There are six fixed series. showRecording fills one series per recording column and leaves the
  // rest empty and out of the legend, so columns after the sixth are not drawn.
  chart_ = NewTimeChart(6, QStringLiteral("dd.MM. HH:mm"));
  chart_->axes(Qt::Horizontal).first()->setTitleText(QStringLiteral("Zeit"));
  chartView_ = new QChartView(chart_);
  chartView_->setObjectName(QStringLiteral("Grafik"));
  chartView_->setRenderHint(QPainter::Antialiasing);
  chartView_->setMinimumSize(640, 360);
  table_ = new QTableWidget;
  table_->setObjectName(QStringLiteral("Tabelle"));
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(chartView_, 1);
  layout->addWidget(table_, 1);
  layout->addLayout(buttons);

  rebuildComponents();
  tableMode_->setChecked(!graph_);

  // The group list depends on the component's kind, so it is rebuilt before the replay reads
  // groups_.
  connect(components_, &QComboBox::currentTextChanged, this, [this](const QString& name) {
    if (filling_) return;
    component_ = name;
    rebuildGroups();
    runEvent();
  });
  connect(eventList_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) runEvent();
  });
  connect(days_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) runEvent();
  });
  connect(groups_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) runEvent();
  });
  // There is no loop here: setGraphMode updates the checkbox only under a QSignalBlocker.
  connect(tableMode_, &QCheckBox::toggled, this, [this](bool table) { setGraphMode(!table); });
  connect(copy_, &QPushButton::clicked, this, &EventWindow::copyToClipboard);
  connect(print_, &QPushButton::clicked, this, &EventWindow::printTable);
  ChartMenuSource menu;
  menu.picture = [this]() -> QWidget* { return chartView_; };
  // The chart menu only acts while the graph is shown and the last replay recorded at least one
  // row.
  menu.shown = [this] { return graph_ && chartView_->isVisible(); };
  menu.hasPoints = [this] { return recording_ != nullptr && recording_->RowCount() > 0; };
  menu.title = [this] { return windowTitle(); };
  attachChartMenu(chartView_, std::move(menu), context_.hooks);
  connect(save_, &QPushButton::clicked, this, [this] {
    const QString file = context_.hooks.saveFileName(
        QStringLiteral("Ganglinie speichern"),
        QStringLiteral("MS-EXCEL-Dateien (*.xlsx *.xls);;Ganglinien-Dateien (*.GL)"));
    if (!file.isEmpty()) saveTable(file);
  });

  // The constructor needs a simulation window in the context, because it reads the store here
  // without a check.
  events_ = StoredEvents(context_.simulation->store());
  filling_ = true;
  for (std::size_t i = 0; i < events_.size(); ++i) {
    // Entries are numbered from 1, while the list index used by runEvent stays zero-based.
    eventList_->addItem(Q(EventEntry(static_cast<int>(i) + 1, events_[i])));
  }
  filling_ = false;
  rebuildGroups();
  setGraphMode(graph_);
}

EventWindow::~EventWindow() = default;

TK7Model* EventWindow::model() const { return context_.model ? context_.model() : nullptr; }

// The marked-components entry only counts in graph mode; the table list never offers it.
bool EventWindow::markedMode() const { return graph_ && component_ == QString::fromUtf8(kMarkedComponents); }

// The components of the project; in graph mode preceded by "< markierte Komponenten >".
void EventWindow::rebuildComponents() {
  filling_ = true;
  components_->clear();
  if (graph_) components_->addItem(QString::fromUtf8(kMarkedComponents));
  if (TK7Model* m = model()) {
    for (const std::string& name : HydrologicalComponents(*m)) components_->addItem(Q(name));
  }
  // When the held name is not listed, the first real component is taken: index 1 in graph mode, to
  // skip the marked-components entry, and index 0 otherwise. If there is no component, itemText of
  // the missing index gives an empty name.
  if (components_->findText(component_) < 0) component_ = components_->itemText(graph_ ? 1 : 0);
  components_->setCurrentText(component_);
  filling_ = false;
}

void EventWindow::setGraphMode(bool graph) {
  // A missing recording also counts as a change. So the constructor's call, and any call after
  // failed runs, rebuild the lists and replay even when the mode stays the same.
  const bool changed = graph != graph_ || recording_ == nullptr;
  graph_ = graph;
  if (changed) rebuildComponents();
  {
    const QSignalBlocker block(tableMode_);
    tableMode_->setChecked(!graph);
  }
  chartView_->setVisible(graph);
  table_->setVisible(!graph);
  // Saving and printing exist only in table mode; in graph mode the chart menu takes their place.
  save_->setVisible(!graph);
  print_->setVisible(!graph);
  if (changed) {
    rebuildGroups();
    runEvent();
  }
}

// With filling_ false, the index change itself triggers runEvent. Setting the index that is
// already current emits nothing and does not re-run.
void EventWindow::chooseEvent(int index) { eventList_->setCurrentIndex(index); }
void EventWindow::chooseGroup(int index) { groups_->setCurrentIndex(index); }
// A count that is not offered gives index -1, an empty selection, and its missing data reads as 0
// days in runEvent.
void EventWindow::chooseFollowUpDays(int days) { days_->setCurrentIndex(days_->findData(days)); }

void EventWindow::rebuildGroups() {
  TK7Model* m = model();
  TElement* e = m ? FindRunComponent(*m, component_.toStdString()) : nullptr;
  groups_->setEnabled(e != nullptr);
  // When the component cannot be run, the list is emptied and disabled. runEvent then uses group 0
  // through std::max.
  if (e == nullptr) {
    filling_ = true;
    groups_->clear();
    filling_ = false;
    return;
  }
  const int previous = groups_->currentIndex();
  filling_ = true;
  groups_->clear();
  const auto groups = EventGroups(EventKindOf(*e), graph_);
  for (const std::string& g : groups) groups_->addItem(Q(g));
  // KeepGroup receives the old position and the new count and decides the position, so switching
  // between components of one kind can keep the chosen group.
  groups_->setCurrentIndex(KeepGroup(previous, groups.size()));
  filling_ = false;
}

void EventWindow::updateCaption() {
  setWindowTitle(Q(EventCaption(component_.toStdString(), eventList_->currentText().toStdString())));
}

bool EventWindow::runEvent() {
  TK7Model* m = model();
  const int index = eventList_->currentIndex();
  // The index check also covers an event list that refresh has just emptied or replaced.
  if (m == nullptr || index < 0 || static_cast<std::size_t>(index) >= events_.size()) return false;
  // A long-term run reads the model, so the replay is refused with the shared message instead of
  // running beside it.
  if (context_.runGoing()) {
    context_.hooks.warn(ResultViewContext::busyText());
    return false;
  }
  // Without a stored run period, nothing runs and no message is shown.
  const auto period = StoredRunPeriod(context_.simulation->store(), ThisYear());
  if (!period) return false;
  const TEreignis& event = events_[static_cast<std::size_t>(index)];
  const int days = days_->currentData().toInt();
  // The request spans the whole stored run period, while the recording is built only for the
  // event's start to its end plus the follow-up days, which are model days. Example: an event
  // ending at 45000.0 with 3 follow-up days records up to 45003.0.
  const TReplayRequest request = EventReplay(period->Start, period->End, event, days, component_.toStdString());
  std::unique_ptr<TStepTable> recording;
  TResult<TReplayOutcome> outcome = TReplayOutcome{};
  if (markedMode()) {
    std::vector<std::string> marked;
    // Only selected shapes that are components and can be found as run components are recorded. If
    // there are none, the warning is shown and nothing runs.
    for (TCadShape* s : m->SelectedShapes()) {
      if (s->IsComponent() && FindRunComponent(*m, s->Name) != nullptr) marked.push_back(s->Name);
    }
    if (marked.empty()) {
      context_.hooks.warn(QString::fromUtf8(kNothingMarked));
      return false;
    }
    auto r = std::make_unique<TMarkedRecording>(marked, event.Start, event.End + days);
    // The wait cursor covers only the replay call and is restored right after it, before any
    // message is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    outcome = ReplayPeriod(*m, context_.projectFolder().toStdString(), request, r->Names(), *r);
    QApplication::restoreOverrideCursor();
    recording = std::move(r);
  } else {
    TElement* e = FindRunComponent(*m, component_.toStdString());
    if (e == nullptr) return false;
    // groups_ reports -1 when its list is empty, which std::max turns into group 0.
    recording = MakeEventRecording(EventKindOf(*e), graph_, std::max(0, groups_->currentIndex()), event.Start,
                                   event.End + days);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    outcome = ReplayPeriod(*m, context_.projectFolder().toStdString(), request, *recording);
    QApplication::restoreOverrideCursor();
  }
  // There are two failures: the replay could not start (its error message is shown), or it ran but
  // did not finish (all its messages are shown as one text).
  if (!outcome) {
    context_.hooks.warn(Q(outcome.error().message));
    return false;
  }
  if (outcome->Status != TRunStatus::Finished) {
    QStringList lines;
    for (const std::string& s : outcome->Messages) lines.append(Q(s));
    context_.hooks.warn(lines.join(QLatin1Char('\n')));
    return false;
  }
  // The recording is replaced only after a finished run, so a failed re-run leaves the previous
  // chart or table and its caption in place.
  recording_ = std::move(recording);
  updateCaption();
  showRecording();
  // The beep marks the end of a possibly long replay.
  QApplication::beep();
  return true;
}

void EventWindow::showRecording() {
  if (!recording_) return;
  const auto& columns = recording_->Columns();
  if (graph_) {
    const auto series = chart_->series();
    double lo = 0, hi = 0;
    bool any = false;
    // The loop walks all six series, so series without a matching column are emptied here too.
    for (int i = 0; i < series.size(); ++i) {
      auto* s = static_cast<QLineSeries*>(series[i]);
      QList<QPointF> points;
      const bool used = static_cast<std::size_t>(i) < columns.size();
      if (used) {
        points.reserve(static_cast<qsizetype>(recording_->RowCount()));
        for (std::size_t r = 0; r < recording_->RowCount(); ++r) {
          const double v = recording_->Value(r, static_cast<std::size_t>(i));
          points.append(QPointF(static_cast<qreal>(ChartTime(recording_->Time(r))), v));
          // The first value seeds both lo and hi; after that they track the extremes over all
          // shown columns together.
          lo = any ? std::min(lo, v) : v;
          hi = any ? std::max(hi, v) : v;
          any = true;
        }
      }
      s->replace(points);
      s->setName(used ? Q(columns[static_cast<std::size_t>(i)].Label) : QString());
      // Series without a title stay out of the legend.
      for (QLegendMarker* marker : chart_->legend()->markers(s)) marker->setVisible(used);
    }
    auto* x = static_cast<QDateTimeAxis*>(chart_->axes(Qt::Horizontal).first());
    auto* y = static_cast<QValueAxis*>(chart_->axes(Qt::Vertical).first());
    if (recording_->RowCount() > 0) {
      x->setRange(ChartDateTime(ChartTime(recording_->Time(0))),
                  ChartDateTime(ChartTime(recording_->Time(recording_->RowCount() - 1))));
    }
    // Flat or empty data would give a zero-height axis. Example: all values 2.0 gives lo 2 and hi
    // 3, so the axis spans 0 to 3.05; with no data it spans 0 to 1.05.
    if (hi <= lo) hi = lo + 1;
    // The value axis always includes zero and gets 5 % headroom above the highest value.
    y->setRange(std::min(0.0, lo), hi + 0.05 * (hi - lo));
    y->applyNiceNumbers();
    chart_->setTitle(windowTitle());
    return;
  }
  // The row count comes from the recording and the fields come from its table form. Only the first
  // column is left-aligned; every other column is right-aligned.
  const TTable table = recording_->ToTable();
  table_->clear();
  table_->setColumnCount(table.FieldCount());
  table_->setRowCount(static_cast<int>(recording_->RowCount()));
  QStringList headers;
  for (int c = 0; c < table.FieldCount(); ++c) headers.append(Q(table.Field(c).Label()));
  table_->setHorizontalHeaderLabels(headers);
  for (std::size_t r = 0; r < recording_->RowCount(); ++r) {
    const TRecord& row = table.Row(static_cast<int>(r));
    for (int c = 0; c < table.FieldCount(); ++c) {
      auto* item = new QTableWidgetItem(Q(DisplayText(table.Field(c), row.values[static_cast<std::size_t>(c)])));
      if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table_->setItem(static_cast<int>(r), c, item);
    }
  }
  table_->resizeColumnsToContents();
}

// Copy does nothing until a replay succeeded; graph mode copies a picture of the chart view, and
// table mode copies the table as text.
void EventWindow::copyToClipboard() {
  if (!recording_) return;
  if (graph_) {
    copyWidgetMetafile(*chartView_, windowTitle());
  } else {
    QApplication::clipboard()->setText(Q(ClipboardText(recording_->ToTable())));
  }
}

// The suffix is compared in upper case, so "run.xls" and "RUN.XLS" both write a workbook, as
// "run.xlsx". Any other suffix, including .GL, writes "<folder>/<base>.xml", for example
// "C:/a/b.v2.GL" becomes "C:/a/b.v2.xml". A write error is shown and returns false.
bool EventWindow::saveTable(const QString& file) {
  if (!recording_) return false;
  const TTable table = recording_->ToTable();
  const QString suffix = QFileInfo(file).suffix().toUpper();
  TResult<void> ok;
  if (suffix == QStringLiteral("XLS") || suffix == QStringLiteral("XLSX")) {
    QString target = file;
    if (suffix == QStringLiteral("XLS")) target += QLatin1Char('x');  // the workbook format written
    ok = WriteWorkbook({WholeTableSheet(table, "Ganglinie")}, target.toStdString());
  } else {
    const QFileInfo info(file);
    ok = WritePacketFile(table, (info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".xml")).toStdString());
  }
  if (!ok) {
    context_.hooks.warn(Q(ok.error().message));
    return false;
  }
  return true;
}

QWidget* EventWindow::chartArea() const { return chartView_; }

// With no recording this returns an empty document, which printTable answers with a beep instead
// of a preview.
TPageDocument EventWindow::printedTable() const {
  if (!recording_) return {};
  const TTable table = recording_->ToTable();
  const std::string now = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yy hh:mm:ss")).toStdString();
  return EventTableReport(table, windowTitle().toStdString(), groups_->currentText().toStdString(), now).Run();
}

void EventWindow::printTable() {
  const TPageDocument document = printedTable();
  if (document.Pages.empty()) {
    QApplication::beep();
    return;
  }
  previewDocument(this, document, QStringLiteral("Druckvorschau"));
}

// Called after a new run. The window closes when the project is gone, when a single component is
// no longer a run component, or when the store now holds no events. Otherwise the list is refilled
// silently and runEvent runs once at the end.
void EventWindow::refresh() {
  TK7Model* m = model();
  if (m == nullptr || (!markedMode() && FindRunComponent(*m, component_.toStdString()) == nullptr)) {
    close();
    return;
  }
  events_ = StoredEvents(context_.simulation->store());
  const int previous = eventList_->currentIndex();
  filling_ = true;
  eventList_->clear();
  for (std::size_t i = 0; i < events_.size(); ++i) {
    eventList_->addItem(Q(EventEntry(static_cast<int>(i) + 1, events_[i])));
  }
  filling_ = false;
  if (events_.empty()) {
    close();
    return;
  }
  filling_ = true;
  // The old choice is kept by position, so after a new run the same position may name a different
  // event.
  eventList_->setCurrentIndex(previous >= 0 && previous < eventList_->count() ? previous : 0);
  filling_ = false;
  runEvent();
}

}  // namespace lomira::gui
