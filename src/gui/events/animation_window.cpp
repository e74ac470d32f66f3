/*
 * Plays back the recorded animation of one component as a moving time window on a chart, with 2-D
 * and 3-D pictures, a cross-hair readout and export buttons. A TAnimationPlayer built by prepare
 * holds the window position, which the timer's tick, the position slider and goTo move. Each move
 * runs drawWindow to refill the chart series and axis, then showCurrent to update the labels and
 * the slider. The recording is read anew from the store at each step; release drops the player and
 * plotted points, and prepare rebuilds them. updating_ keeps slider changes made by code from
 * feeding back into goTo.
 */
#include "events/animation_window.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QStackedWidget>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QListWidget>
#include <QLogValueAxis>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>

#include "base/formats.h"
#include "events/animation_3d_view.h"
#include "events/chart_export_menu.h"
#include "views/chart_export.h"
#include "report/table_text.h"
#include "report/xlsx_export.h"
#include "simulation/simulation_window.h"

namespace lomira::gui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

AnimationWindow::AnimationWindow(ResultViewContext context, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(std::move(context)) {
  setObjectName(QStringLiteral("Animation"));
  setWindowTitle(QStringLiteral("Animation"));
  chart_ = NewTimeChart(TAnimationRecording::kFields, QStringLiteral("dd.MM.yyyy HH:mm"));
  view_ = new QChartView(chart_);
  view_->setObjectName(QStringLiteral("AnimationsGrafik"));
  view_->setRenderHint(QPainter::Antialiasing);
  view_->setMinimumSize(640, 360);
  view_->setMouseTracking(true);
  view_->viewport()->installEventFilter(this);

  // 10 ms is only the start; the speed slider sets the interval through
  // TAnimationPlayer::TimerInterval.
  timer_ = new QTimer(this);
  timer_->setInterval(10);
  animate_ = new QCheckBox(QStringLiteral("&Animation"));
  animate_->setObjectName(QStringLiteral("CheckAnimation"));
  backwards_ = new QCheckBox(QStringLiteral("rückwärts"));
  backwards_->setObjectName(QStringLiteral("CheckRueckwaerts"));
  logarithmic_ = new QCheckBox(QStringLiteral("Logarithmisch"));
  logarithmic_->setObjectName(QStringLiteral("CheckLogarithmisch"));
  crossHair_ = new QCheckBox(QStringLiteral("Fadenkreuz"));
  crossHair_->setObjectName(QStringLiteral("CheckFadenkreuz"));
  speed_ = new QSlider(Qt::Horizontal);
  speed_->setObjectName(QStringLiteral("Geschwindigkeit"));
  speed_->setRange(1, 1000);
  // The speed slider starts at its maximum and is enabled only while playing, by setPlaying.
  speed_->setValue(1000);
  speed_->setEnabled(false);
  position_ = new QSlider(Qt::Horizontal);
  position_->setObjectName(QStringLiteral("Position"));
  scale_ = new QSlider(Qt::Horizontal);
  scale_->setObjectName(QStringLiteral("Skalierung"));
  scale_->setRange(0, 100);
  scale_->setValue(100);
  timeLabel_ = new QLabel;
  timeLabel_->setObjectName(QStringLiteral("AktuelleZeit"));
  valueLabel_ = new QLabel;
  valueLabel_->setObjectName(QStringLiteral("AktuellerWert"));
  readTime_ = new QLabel;
  readValue_ = new QLabel;

  view3d_ = new Animation3DView(chart_);
  pictures_ = new QStackedWidget;
  pictures_->addWidget(view_);
  pictures_->addWidget(view3d_);
  threeD_ = new QCheckBox(QStringLiteral("3&D:"));
  threeD_->setObjectName(QStringLiteral("Check3D"));
  depth_ = new QSlider(Qt::Horizontal);
  depth_->setObjectName(QStringLiteral("Tiefe"));
  depth_->setRange(1, 100);
  depth_->setValue(15);
  depth_->setEnabled(false);
  rotation_ = new QSlider(Qt::Horizontal);
  rotation_->setObjectName(QStringLiteral("Drehung"));
  rotation_->setRange(270, 360);
  rotation_->setValue(360);
  rotation_->setEnabled(false);
  auto* color = new QPushButton(QStringLiteral("Farbe ..."));
  color->setObjectName(QStringLiteral("ButtonFarbe"));
  // The cross-hair lines sit in the chart's scene above the series (z 1000) and stay hidden until
  // the mouse moves inside the plot.
  crossX_ = chart_->scene()->addLine(QLineF(), QPen(crossColor_));
  crossY_ = chart_->scene()->addLine(QLineF(), QPen(crossColor_));
  crossX_->setZValue(1000);
  crossY_->setZValue(1000);
  crossX_->hide();
  crossY_->hide();

  auto* exportBitmap = new QPushButton(QStringLiteral("als Bitmap in Zwischenablage"));
  auto* exportMetafile = new QPushButton(QStringLiteral("als Metafile in Zwischenablage"));
  auto* saveChart = new QPushButton(QStringLiteral("Grafik speichern ..."));
  auto* exportData = new QPushButton(QStringLiteral("Daten exportieren ..."));
  exportData->setObjectName(QStringLiteral("ButtonDatenExportieren"));
  auto* copy = new QPushButton(QStringLiteral("Kopieren"));
  exportButtons_ = new QWidget;
  auto* exportRow = new QHBoxLayout(exportButtons_);
  exportRow->setContentsMargins(0, 0, 0, 0);
  for (QPushButton* b : {exportBitmap, exportMetafile, saveChart, exportData, copy}) exportRow->addWidget(b);
  exportRow->addStretch();

  auto* controls = new QFormLayout;
  auto* checks = new QHBoxLayout;
  checks->addWidget(animate_);
  checks->addWidget(backwards_);
  checks->addWidget(logarithmic_);
  checks->addWidget(crossHair_);
  checks->addWidget(color);
  checks->addStretch();
  controls->addRow(checks);
  auto* depthRow = new QHBoxLayout;
  depthRow->addWidget(threeD_);
  depthRow->addWidget(new QLabel(QStringLiteral("Tiefe")));
  depthRow->addWidget(depth_, 1);
  depthRow->addWidget(new QLabel(QStringLiteral("Drehung")));
  depthRow->addWidget(rotation_, 1);
  controls->addRow(depthRow);
  controls->addRow(QStringLiteral("Geschwindigkeit"), speed_);
  controls->addRow(QStringLiteral("Position"), position_);
  controls->addRow(QStringLiteral("Scalierung linke Achse"), scale_);
  auto* readout = new QGridLayout;
  readout->addWidget(new QLabel(QStringLiteral("Zeit:")), 0, 0);
  readout->addWidget(timeLabel_, 0, 1);
  readout->addWidget(new QLabel(QStringLiteral("Wert:")), 0, 2);
  readout->addWidget(valueLabel_, 0, 3);
  readout->addWidget(new QLabel(QStringLiteral("Fadenkreuz:")), 1, 0);
  readout->addWidget(readTime_, 1, 1);
  readout->addWidget(readValue_, 1, 3);
  readout->setColumnStretch(1, 1);
  readout->setColumnStretch(3, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pictures_, 1);
  layout->addLayout(readout);
  layout->addLayout(controls);
  layout->addWidget(exportButtons_);

  connect(timer_, &QTimer::timeout, this, &AnimationWindow::tick);
  connect(animate_, &QCheckBox::toggled, this, &AnimationWindow::setPlaying);
  connect(speed_, &QSlider::valueChanged, this,
          [this](int v) { timer_->setInterval(TAnimationPlayer::TimerInterval(v, speed_->maximum())); });
  // The slider is 1-based, so value 1 goes to record 0; moves made by showCurrent under updating_,
  // or during playback, are ignored.
  connect(position_, &QSlider::valueChanged, this, [this](int v) {
    if (!updating_ && !timer_->isActive()) goTo(static_cast<std::size_t>(std::max(v - 1, 0)));
  });
  connect(scale_, &QSlider::valueChanged, this, &AnimationWindow::applyScale);
  connect(logarithmic_, &QCheckBox::toggled, this, &AnimationWindow::setLogarithmic);
  // picture() is the page in front, so the exports take the 2-D chart or the 3-D view as currently
  // shown.
  connect(exportBitmap, &QPushButton::clicked, this, [this] { copyWidgetBitmap(*picture()); });
  connect(exportMetafile, &QPushButton::clicked, this, [this] { copyWidgetMetafile(*picture(), chart_->title()); });
  connect(saveChart, &QPushButton::clicked, this, [this] {
    const QString file = context_.hooks.saveFileName(QStringLiteral("Grafik speichern"), QString::fromUtf8(kChartFileFilter));
    if (!file.isEmpty()) saveWidgetPicture(*picture(), file, chart_->title(), context_.hooks);
  });
  connect(threeD_, &QCheckBox::toggled, this, &AnimationWindow::setThreeD);
  connect(depth_, &QSlider::valueChanged, view3d_, &Animation3DView::setDepth);
  connect(rotation_, &QSlider::valueChanged, view3d_, &Animation3DView::setRotation);
  connect(color, &QPushButton::clicked, this, &AnimationWindow::chooseCrossHairColor);
  // The 3-D picture takes the chart's axes: it follows their scaling.
  connect(scale_, &QSlider::valueChanged, view3d_, [this] { view3d_->update(); });
  connect(logarithmic_, &QCheckBox::toggled, view3d_, [this] { view3d_->update(); });
  // Switching the cross-hair off hides it at once; switching it on shows it only at the next mouse
  // move.
  connect(crossHair_, &QCheckBox::toggled, this, [this](bool on) {
    if (!on) {
      crossX_->hide();
      crossY_->hide();
    }
  });
  connect(exportData, &QPushButton::clicked, this, [this] {
    const QString name = Q(context_.simulation->store().Animation.Name()) + QStringLiteral(".xlsx");
    const QString file = context_.hooks.saveFileName(QStringLiteral("Daten exportieren"), QStringLiteral("MS-EXCEL-Dateien (*.xlsx)"));
    if (!file.isEmpty()) this->exportData(file);
    (void)name;
  });
  connect(copy, &QPushButton::clicked, this, &AnimationWindow::copyWindow);
  prepare();
}

// Rebuilds the player from the recording as it is now, renames the series and resets slider, scale
// and window to the start; the constructor calls it once.
void AnimationWindow::prepare() {
  setPlaying(false);
  const TAnimationRecording& rec = context_.simulation->store().Animation;
  double stepMinutes = 5;
  // The step is the distance of the first two records, e.g. 300 seconds → 5 minutes; with fewer
  // than two records it stays 5.
  if (rec.Size() > 1) stepMinutes = double(rec.Seconds(1) - rec.Seconds(0)) / 60.0;
  player_ = std::make_unique<TAnimationPlayer>(rec, stepMinutes);
  const bool dischargePoint = rec.TypeCode() == "EST";
  const auto titles = AnimationSeriesTitles(rec.Kind(), dischargePoint);
  const auto series = chart_->series();
  // Series beyond the title list get an empty name and a hidden legend marker; the 3-D view skips
  // such series too.
  for (int i = 0; i < series.size(); ++i) {
    const bool used = static_cast<std::size_t>(i) < titles.size();
    series[i]->setName(used ? Q(titles[static_cast<std::size_t>(i)]) : QString());
    for (QLegendMarker* m : chart_->legend()->markers(series[i])) m->setVisible(used);
  }
  chart_->setTitle(rec.Empty() ? QStringLiteral("keine Aufzeichnung") : Q(rec.Name()));
  // setRange may clamp the value and emit valueChanged; updating_ keeps that from calling goTo.
  updating_ = true;
  // The range is at least 1..1, so an empty recording still gives a valid slider.
  position_->setRange(1, std::max<int>(1, static_cast<int>(rec.Size())));
  updating_ = false;
  applyScale();
  goTo(0);
}

// Stops playback and drops the player so that later steps do nothing until prepare runs again.
void AnimationWindow::release() {
  setPlaying(false);
  player_.reset();
  for (QAbstractSeries* s : chart_->series()) static_cast<QLineSeries*>(s)->clear();
  timeLabel_->clear();
  valueLabel_->clear();
}

bool AnimationWindow::playing() const { return timer_->isActive(); }

void AnimationWindow::setPlaying(bool on) {
  // Starting is refused without a player or with an empty recording, and the box is then unticked
  // again.
  if (on && (player_ == nullptr || context_.simulation->store().Animation.Empty())) on = false;
  {
    // Blocked so that ticking the box from code does not re-enter setPlaying through toggled.
    const QSignalBlocker block(animate_);
    animate_->setChecked(on);
  }
  if (on) {
    timer_->start();
  } else {
    timer_->stop();
  }
  speed_->setEnabled(on);
  // Exports are possible only while playback is stopped.
  exportButtons_->setEnabled(!on);
}

void AnimationWindow::setBackwards(bool on) { backwards_->setChecked(on); }

void AnimationWindow::goTo(std::size_t record) {
  if (!player_) return;
  player_->GoTo(record);
  drawWindow();
  showCurrent();
}

void AnimationWindow::drawWindow() {
  const TAnimationRecording& rec = context_.simulation->store().Animation;
  const auto series = chart_->series();
  for (int f = 0; f < series.size(); ++f) {
    QList<QPointF> points;
    // Only as many series as the recording has fields get points; the others are emptied.
    if (f < rec.Width()) {
      // A set loaded since may hold fewer rows than the window reached.
      for (std::size_t r = player_->WindowFirst(); r < std::min(player_->WindowEnd(), rec.Size()); ++r) {
        points.append(QPointF(static_cast<qreal>(ChartTime(rec.Time(r))), rec.Value(r, f)));
      }
    }
    static_cast<QLineSeries*>(series[f])->replace(points);
  }
  if (player_->WindowEnd() > player_->WindowFirst() && player_->WindowFirst() < rec.Size()) {
    auto* x = static_cast<QDateTimeAxis*>(chart_->axes(Qt::Horizontal).first());
    const qint64 t0 = ChartTime(rec.Time(player_->WindowFirst()));
    // The axis spans the whole two hours even while the window is still filling.
    const qint64 step = rec.Size() > 1 ? (rec.Seconds(1) - rec.Seconds(0)) * 1000 : 300000;
    x->setRange(ChartDateTime(t0),
                ChartDateTime(t0 + step * static_cast<qint64>(player_->WindowLength() - 1)));
  }
  // At scale position 0 the axis follows the data, so it is refitted for each new window.
  if (scale_->value() == 0) applyScale();
  if (threeD()) view3d_->update();
}

void AnimationWindow::tick() {
  if (!player_) return;
  // Backward steps keep playing; only a failed forward step stops the timer.
  if (backwards_->isChecked()) {
    player_->StepBackward();
  } else if (!player_->StepForward()) {
    setPlaying(false);
  }
  drawWindow();
  showCurrent();
}

void AnimationWindow::showCurrent() {
  const TAnimationRecording& rec = context_.simulation->store().Animation;
  // The labels are cleared when the window is empty or reaches past a recording that has since
  // shrunk.
  if (!player_ || rec.Empty() || player_->WindowEnd() == 0 || player_->WindowEnd() > rec.Size()) {
    timeLabel_->clear();
    valueLabel_->clear();
    return;
  }
  // The labels show the newest record of the window and its first field.
  const std::size_t last = player_->WindowEnd() - 1;
  timeLabel_->setText(Q(DateTimeToStr(rec.Time(last))));
  valueLabel_->setText(Q(FormatFloat("0.00", rec.Value(last, 0))));
  updating_ = true;
  position_->setValue(static_cast<int>(player_->WindowFirst()) + 1);
  updating_ = false;
}

// The vertical axis is replaced rather than changed in type: it is detached from every series,
// removed and deleted before the new one is attached.
void AnimationWindow::setLogarithmic(bool on) {
  QAbstractAxis* old = chart_->axes(Qt::Vertical).first();
  QAbstractAxis* axis = nullptr;
  if (on) {
    auto* log = new QLogValueAxis;
    // A log axis cannot reach 0, so it runs from 0.0001 to the rounded peak plus 1, e.g. a peak of
    // 42.6 → 44; without a player the top is 1.
    const double max = player_ ? std::round(context_.simulation->store().Animation.MaxQ()) + 1 : 1;
    log->setRange(0.0001, max);
    log->setLabelFormat(QStringLiteral("%g"));
    axis = log;
  } else {
    axis = new QValueAxis;
  }
  for (QAbstractSeries* s : chart_->series()) s->detachAxis(old);
  chart_->removeAxis(old);
  delete old;
  chart_->addAxis(axis, Qt::AlignLeft);
  for (QAbstractSeries* s : chart_->series()) s->attachAxis(axis);
  // Only the linear axis takes the scale slider; for a log axis applyScale returns at once.
  if (!on) applyScale();
}

void AnimationWindow::applyScale() {
  auto* y = qobject_cast<QValueAxis*>(chart_->axes(Qt::Vertical).first());
  if (y == nullptr) return;  // logarithmic: the scale bar does not apply
  // A positive maximum from the player for the slider position fixes the top; otherwise the
  // plotted data decide it.
  const double max = player_ ? player_->AxisMaximum(scale_->value()) : 0;
  if (max > 0) {
    y->setRange(0, max);
    return;
  }
  // Position 0: the axis follows the shown data.
  double hi = 1;
  // The top is the highest plotted value, at least 1, plus 5%: a peak of 8 gives 0..8.4, and data
  // below 1 give 0..1.05.
  for (QAbstractSeries* s : chart_->series()) {
    for (const QPointF& p : static_cast<QLineSeries*>(s)->points()) hi = std::max(hi, p.y());
  }
  y->setRange(0, hi * 1.05);
}

void AnimationWindow::readOut(const QPoint& viewPoint) {
  // The viewport point is mapped to the scene, then to chart values; x comes back in chart
  // milliseconds.
  const QPointF value = chart_->mapToValue(view_->mapToScene(viewPoint));
  const QDateTime t = ChartDateTime(static_cast<qint64>(value.x()));
  readTime_->setText(t.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
  readValue_->setText(Q(FormatFloat("0.00", value.y())));
}

QString AnimationWindow::readOutText() const { return readTime_->text() + QLatin1Char(' ') + readValue_->text(); }

bool AnimationWindow::eventFilter(QObject* watched, QEvent* event) {
  // Mouse tracking is on for the viewport, so moves arrive without a pressed button.
  if (watched == view_->viewport() && event->type() == QEvent::MouseMove && crossHair_->isChecked()) {
    moveCrossHair(static_cast<QMouseEvent*>(event)->position().toPoint());
  }
  // Leaving the chart hides the cross-hair whether or not it is switched on.
  if (watched == view_->viewport() && event->type() == QEvent::Leave) {
    crossX_->hide();
    crossY_->hide();
  }
  return QWidget::eventFilter(watched, event);
}

// The cross-hair spans the plot area through the mouse; outside the plot it hides.
void AnimationWindow::moveCrossHair(const QPoint& viewPoint) {
  // The readout updates even when the mouse is outside the plot.
  readOut(viewPoint);
  const QPointF at = view_->mapToScene(viewPoint);
  const QRectF plot = chart_->plotArea();
  const bool inside = plot.contains(chart_->mapFromScene(at));
  crossX_->setVisible(inside);
  crossY_->setVisible(inside);
  if (!inside) return;
  const QPointF p = chart_->mapFromScene(at);
  // The lines are built in chart coordinates from plot edge to plot edge, then mapped to the scene
  // where the line items live.
  crossX_->setLine(QLineF(chart_->mapToScene(QPointF(plot.left(), p.y())), chart_->mapToScene(QPointF(plot.right(), p.y()))));
  crossY_->setLine(QLineF(chart_->mapToScene(QPointF(p.x(), plot.top())), chart_->mapToScene(QPointF(p.x(), plot.bottom()))));
}

void AnimationWindow::chooseCrossHairColor() {
  QColorDialog dialog(crossColor_, this);
  dialog.setObjectName(QStringLiteral("FarbeFadenkreuz"));
  dialog.setWindowTitle(QStringLiteral("Farbe des Fadenkreuzes"));
  // A cancelled dialog keeps the current colour.
  if (context_.hooks.execDialog(dialog) != QDialog::Accepted) return;
  // selectedColor is used when set; otherwise the colour currently in the dialog is taken.
  const QColor chosen = dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
  if (!chosen.isValid()) return;
  crossColor_ = chosen;
  crossX_->setPen(QPen(crossColor_));
  crossY_->setPen(QPen(crossColor_));
}

void AnimationWindow::setThreeD(bool on) {
  {
    const QSignalBlocker block(threeD_);
    threeD_->setChecked(on);
  }
  depth_->setEnabled(on);
  rotation_->setEnabled(on);
  // The cross-hair belongs to the 2-D scene, so it is hidden while the 3-D view is in front.
  pictures_->setCurrentWidget(on ? static_cast<QWidget*>(view3d_) : view_);
  if (on) {
    crossX_->hide();
    crossY_->hide();
  }
  view3d_->update();
}

bool AnimationWindow::threeD() const { return threeD_->isChecked(); }

QWidget* AnimationWindow::picture() const { return pictures_->currentWidget(); }

// Writes the rows from the window's first record on, at most kMaxSheetRows of them, into one
// sheet; a write error is shown through the hooks and returns false.
bool AnimationWindow::exportData(const QString& file) {
  const TAnimationRecording& rec = context_.simulation->store().Animation;
  if (!player_) return false;
  const std::size_t first = player_ ? player_->WindowFirst() : 0;
  const TTable table = AnimationRows(rec, first, kMaxSheetRows, rec.TypeCode() == "EST");
  if (auto ok = WriteWorkbook({WholeTableSheet(table, "Animation")}, file.toStdString()); !ok) {
    context_.hooks.warn(Q(ok.error().message));
    return false;
  }
  return true;
}

// Copies only the rows of the current window as clipboard text; nothing happens while the window
// holds no record.
void AnimationWindow::copyWindow() {
  const TAnimationRecording& rec = context_.simulation->store().Animation;
  if (!player_ || player_->WindowEnd() == 0) return;
  const TTable table = AnimationRows(rec, player_->WindowFirst(), player_->WindowEnd() - player_->WindowFirst(),
                                     rec.TypeCode() == "EST");
  QApplication::clipboard()->setText(Q(ClipboardText(table)));
}

// Lists the no-object entry followed by the components and preselects current, or else the first
// entry. Returns nullopt on cancel; otherwise the chosen text, which may be the no-object entry.
std::optional<QString> ChooseAnimationObject(UiHooks& hooks, const QStringList& components, const QString& current,
                                             QWidget* parent) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("AnimationsObjekt"));
  dialog.setWindowTitle(QStringLiteral("Animations-Objekt"));
  auto* list = new QListWidget;
  list->addItem(QString::fromUtf8(kNoAnimationObject));
  list->addItems(components);
  const auto found = list->findItems(current, Qt::MatchExactly);
  list->setCurrentRow(found.isEmpty() ? 0 : list->row(found.first()));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(list);
  layout->addWidget(buttons);
  if (hooks.execDialog(dialog) != QDialog::Accepted || list->currentItem() == nullptr) return std::nullopt;
  return list->currentItem()->text();
}

}  // namespace lomira::gui
