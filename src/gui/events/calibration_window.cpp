/*
 * Builds the calibration window: a side panel with the component list, the Load, Compute and Save
 * buttons and three read-only measure fields, beside two tabbed charts that each plot a measured
 * and a computed line. Loading a .MGL file replaces the measured series, empties the computed
 * hydrograph and clears the measures. Computing runs the calibration for the chosen component
 * against the measured series, then fills the computed line and the measures. Saving writes the
 * computed hydrograph. Each change ends in showSeries, which redraws the flow chart from the Flow
 * values and the sum chart from the Sum values of the same two hydrographs.
 */
#include "events/calibration_window.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "data/atomic_file.h"
#include "events/chart_export_menu.h"
#include "model/k7model.h"
#include "views/event_view.h"

namespace lomira::gui {

namespace {

// Shorthand for turning the model's std::string texts into QString.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Fill and the menu lambdas use series 0 as the measured line and series 1 as the computed line,
// so the names are set in that same order.
QChart* MakeChart(const QString& measured, const QString& computed, const QString& unit) {
  QChart* chart = NewTimeChart(2, QStringLiteral("dd.MM. HH:mm"));
  chart->series()[0]->setName(measured);
  chart->series()[1]->setName(computed);
  chart->axes(Qt::Vertical).first()->setTitleText(unit);
  return chart;
}

// Fills the two lines of a chart (sum: the sum lines) and fits the axes.
void Fill(QChart* chart, const THydrograph* measured, const THydrograph& computed, bool sum) {
  // lo starts at 0 and hi at 1, so the value axis always includes zero and reaches at least 1:
  // flows between 0.2 and 0.6 give a range of 0 to 1.05 before rounding.
  const auto series = chart->series();
  double lo = 0, hi = 1;
  // any records whether a first point has been seen, so the time range starts from that point and
  // not from the zero start values.
  qint64 t0 = 0, t1 = 0;
  bool any = false;
  auto fill = [&](QLineSeries* s, const THydrograph* h) {
    QList<QPointF> points;
    // A null hydrograph (no measured series loaded) still replaces its line with an empty list,
    // which removes the old points.
    if (h) {
      for (std::size_t i = 0; i < h->Size(); ++i) {
        // sum picks the running total of each point in place of the flow at that point.
        const double v = sum ? h->Sum[i] : h->Flow[i];
        const qint64 t = ChartTime(h->Time(i));
        points.append(QPointF(static_cast<qreal>(t), v));
        hi = std::max(hi, v);
        lo = std::min(lo, v);
        t0 = any ? std::min(t0, t) : t;
        t1 = any ? std::max(t1, t) : t;
        any = true;
      }
    }
    s->replace(points);
  };
  fill(static_cast<QLineSeries*>(series[0]), measured);
  // The computed hydrograph is always passed, but it may be empty after Clear, which leaves its
  // line blank.
  fill(static_cast<QLineSeries*>(series[1]), &computed);
  auto* x = static_cast<QDateTimeAxis*>(chart->axes(Qt::Horizontal).first());
  auto* y = static_cast<QValueAxis*>(chart->axes(Qt::Vertical).first());
  // With no points, or with every point at one instant, the time axis keeps its previous range
  // rather than taking a zero-width one.
  if (any && t1 > t0) {
    x->setRange(ChartDateTime(t0), ChartDateTime(t1));
  }
  // Adds 5% headroom above the largest value; applyNiceNumbers then widens the bounds to round
  // tick steps.
  y->setRange(lo, hi * 1.05);
  y->applyNiceNumbers();
}

}  // namespace

CalibrationWindow::CalibrationWindow(ResultViewContext context, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(std::move(context)) {
  setObjectName(QStringLiteral("ModellAbgleich"));
  setWindowTitle(QStringLiteral("Modell-Abgleich"));
  components_ = new QComboBox;
  components_->setObjectName(QStringLiteral("KomponentenListe"));
  components_->setToolTip(QStringLiteral("Komponenten-Liste"));
  auto* load = new QPushButton(QStringLiteral("Laden"));
  load->setObjectName(QStringLiteral("ButtonLaden"));
  auto* save = new QPushButton(QStringLiteral("Speichern"));
  save->setObjectName(QStringLiteral("ButtonSpeichern"));
  auto* compute = new QPushButton(QStringLiteral("Rechnen"));
  compute->setObjectName(QStringLiteral("ButtonRechnen"));
  // fieldText finds these fields by their object names through findChild, so the names "VOL",
  // "REFF" and "SA" must stay as they are.
  auto field = [](const char* name, const QString& tip) {
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setToolTip(tip);
    e->setMaximumWidth(110);
    return e;
  };
  vol_ = field("VOL", QStringLiteral("Volumen-Abweichung"));
  reff_ = field("REFF", QStringLiteral("Ganglinien-Abweichung"));
  sa_ = field("SA", QStringLiteral("Scheitelabfluss-Abweichung"));

  auto* side = new QVBoxLayout;
  side->addWidget(new QLabel(QStringLiteral("Komponente")));
  side->addWidget(components_);
  side->addWidget(load);
  side->addWidget(compute);
  side->addWidget(save);
  auto* measures = new QFormLayout;
  measures->addRow(QStringLiteral("VOL:"), vol_);
  measures->addRow(QStringLiteral("REFF:"), reff_);
  measures->addRow(QStringLiteral("SA:"), sa_);
  side->addLayout(measures);
  side->addStretch();

  flowChart_ = MakeChart(QStringLiteral("Messwerte [l/s]"), QStringLiteral("berechnete Werte [l/s]"), QStringLiteral("l/s"));
  sumChart_ = MakeChart(QStringLiteral("Messwerte [cbm]"), QStringLiteral("berechnete Werte [cbm]"), QStringLiteral("cbm"));
  tabs_ = new QTabWidget;
  // The tab order matters: showSumLine selects index 1 for the sum chart and index 0 for the flow
  // chart.
  for (auto [chart, title] : {std::pair{flowChart_, QStringLiteral("Ganglinie")}, {sumChart_, QStringLiteral("Summenlinie")}}) {
    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(600, 360);
    view->setObjectName(title);
    tabs_->addTab(view, title);
    ChartMenuSource menu;
    menu.picture = [view]() -> QWidget* { return view; };
    menu.shown = [view] { return view->isVisible(); };
    // True as soon as either of the two lines holds at least one point.
    menu.hasPoints = [chart] {
      for (QAbstractSeries* s : chart->series()) {
        if (static_cast<QLineSeries*>(s)->count() > 0) return true;
      }
      return false;
    };
    menu.title = [title] { return title; };
    attachChartMenu(view, std::move(menu), context_.hooks);
  }
  auto* body = new QHBoxLayout;
  body->addLayout(side);
  body->addWidget(tabs_, 1);
  auto* statusBar = new QStatusBar;
  status_ = new QLabel;
  fileLabel_ = new QLabel;
  fileLabel_->setObjectName(QStringLiteral("MesswertDatei"));
  statusBar->addWidget(status_, 1);
  statusBar->addWidget(fileLabel_, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(statusBar);

  // An empty file name from the dialog means it was cancelled, and nothing is loaded.
  connect(load, &QPushButton::clicked, this, [this] {
    const QString file = context_.hooks.openFileName(QStringLiteral("Messwert-Ganglinie laden"),
                                                     QStringLiteral("Messwert-Ganglinien (*.MGL *.mgl)"));
    if (!file.isEmpty()) loadMeasured(file);
  });
  connect(compute, &QPushButton::clicked, this, &CalibrationWindow::compute);
  connect(save, &QPushButton::clicked, this, [this] {
    const QString file = context_.hooks.saveFileName(QStringLiteral("Berechnete Ganglinie speichern"),
                                                     QStringLiteral("Messwert-Ganglinien (*.MGL *.mgl)"));
    if (!file.isEmpty()) saveComputed(file);
  });
  // Fills the list once at construction; later project changes need another call.
  refreshComponents();
}

void CalibrationWindow::refreshComponents() {
  // The old choice is read before clear() empties the list, so it can be selected again
  // afterwards.
  const QString previous = components_->currentText();
  components_->clear();
  // context_.model is a callable that may be unset or may return null; in both cases the list
  // stays empty.
  if (TK7Model* m = context_.model ? context_.model() : nullptr) {
    for (const std::string& name : HydrologicalComponents(*m)) components_->addItem(Q(name));
  }
  const int keep = components_->findText(previous);
  // When the old name is gone, findText gives -1 and the first component is chosen instead.
  components_->setCurrentIndex(keep >= 0 ? keep : 0);
}

// The combo box is not editable, so a name that matches no item leaves the choice unchanged.
void CalibrationWindow::chooseComponent(const QString& name) { components_->setCurrentText(name); }

QString CalibrationWindow::fieldText(const char* name) const {
  const auto* e = findChild<QLineEdit*>(QLatin1String(name));
  // An unknown name gives an empty string.
  return e ? e->text() : QString();
}

void CalibrationWindow::showSumLine(bool sum) { tabs_->setCurrentIndex(sum ? 1 : 0); }

void CalibrationWindow::clearMeasures() {
  vol_->clear();
  reff_->clear();
  sa_->clear();
}

bool CalibrationWindow::loadMeasured(const QString& file) {
  auto read = ReadMeasuredSeries(file.toStdString(), QDate::currentDate().year());
  // Returns before any member is touched, so the previous series, the computed line and the
  // measures stay as they were.
  if (!read) {
    context_.hooks.warn(Q(read.error().message));
    return false;
  }
  measured_ = std::move(*read);
  // The old computed line belongs to the previous measured period, so it is dropped along with the
  // measures.
  computed_.Clear();
  fileLabel_->setText(file);
  clearMeasures();
  showSeries();
  return true;
}

bool CalibrationWindow::compute() {
  TK7Model* m = context_.model ? context_.model() : nullptr;
  // Without a model there is nothing to run, and no message is shown.
  if (m == nullptr) return false;
  // A loaded file with no points counts as no series.
  if (!measured_ || measured_->Series.Size() == 0) {
    context_.hooks.warn(QStringLiteral("Es ist keine Messwert-Ganglinie geladen."));
    return false;
  }
  // Refuses while another run is going and shows the shared busy text.
  if (context_.runGoing()) {
    context_.hooks.warn(ResultViewContext::busyText());
    return false;
  }
  // Cleared before the run so that a failed run shows no stale computed line.
  computed_.Clear();
  // The calibration runs synchronously, so the wait cursor covers the whole call and is restored
  // before any warning appears.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto result = RunCalibration(*m, context_.projectFolder().toStdString(), components_->currentText().toStdString(), *measured_);
  QApplication::restoreOverrideCursor();
  // This error means the run could not be set up; a run that started but failed is handled by the
  // status check below.
  if (!result) {
    context_.hooks.warn(Q(result.error().message));
    return false;
  }
  if (result->Outcome.Status != TRunStatus::Finished) {
    // Every failed check at once, then the run is abandoned.
    for (const std::string& message : result->Outcome.Messages) context_.hooks.warn(Q(message));
    // Redraws with the cleared computed line, so only the measured line remains.
    showSeries();
    return false;
  }
  computed_ = std::move(result->Computed);
  vol_->setText(Q(FormatMeasure(result->Measures.VOL)));
  reff_->setText(Q(FormatMeasure(result->Measures.REFF)));
  sa_->setText(Q(FormatMeasure(result->Measures.SA)));
  // The status bar names the component that the shown measures belong to.
  status_->setText(components_->currentText());
  showSeries();
  QApplication::beep();
  return true;
}

bool CalibrationWindow::saveComputed(const QString& file) {
  if (auto ok = WriteFileAtomically(file.toStdString(), MeasuredSeriesText(computed_)); !ok) {
    context_.hooks.warn(Q(ok.error().message));
    return false;
  }
  return true;
}

void CalibrationWindow::showSeries() {
  // Null when nothing is loaded; Fill then empties the measured lines.
  const THydrograph* measured = measured_ ? &measured_->Series : nullptr;
  Fill(flowChart_, measured, computed_, false);
  Fill(sumChart_, measured, computed_, true);
}

}  // namespace lomira::gui
