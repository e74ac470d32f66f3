// The animation player: the recording of the animation object replayed as a moving two-hour
// window, forwards or backwards at an adjustable speed, with a cross-hair read-out and export
// of the recording. The object is chosen before the run ("Animations-Objekt ...").
#pragma once

#include <QWidget>

#include <memory>

#include "events/event_context.h"
#include "simulation/animation.h"

#include <QColor>

class QChart;
class QChartView;
class QCheckBox;
class QGraphicsLineItem;
class QLabel;
class QSlider;
class QStackedWidget;
class QTimer;

namespace lomira::gui {

class AnimationWindow : public QWidget {
  Q_OBJECT

 public:
  explicit AnimationWindow(ResultViewContext context, QWidget* parent = nullptr);

  // Takes the store's recording (after a run or after loading a set) and draws the first
  // window.
  void prepare();
  // Lets go of the store's recording before a run writes a new one into it.
  void release();
  void setPlaying(bool on);
  bool playing() const;
  void setBackwards(bool on);
  // One timer tick.
  void tick();
  void goTo(std::size_t record);
  const TAnimationPlayer* player() const { return player_.get(); }
  // The read-out of the cross-hair at a point of the chart view: time and value as the axes
  // label them.
  void readOut(const QPoint& viewPoint);
  QString readOutText() const;
  // "Daten exportieren ...": the recording from the current window on (as much as a sheet
  // takes) to a workbook, sheet "Animation".
  bool exportData(const QString& file);
  // "Kopieren": the shown window as text.
  void copyWindow();
  // "3&D:": the window drawn as areas one behind another (depth and rotation bars enabled).
  void setThreeD(bool on);
  bool threeD() const;
  // The picture shown now (the chart, or the 3-D picture): what the exports take.
  QWidget* picture() const;
  // "Farbe ...": the cross-hair's colour, chosen in the colour dialog.
  void chooseCrossHairColor();
  QColor crossHairColor() const { return crossColor_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void drawWindow();
  void showCurrent();
  void applyScale();
  // The left axis: logarithmic from 0.0001 to round(largest Q) + 1, or linear by the scale bar.
  void setLogarithmic(bool on);
  void moveCrossHair(const QPoint& viewPoint);

  ResultViewContext context_;
  std::unique_ptr<TAnimationPlayer> player_;
  QChart* chart_ = nullptr;
  QChartView* view_ = nullptr;
  QTimer* timer_ = nullptr;
  QCheckBox* animate_ = nullptr;
  QCheckBox* backwards_ = nullptr;
  QCheckBox* crossHair_ = nullptr;
  QCheckBox* logarithmic_ = nullptr;
  QSlider* speed_ = nullptr;
  QSlider* position_ = nullptr;
  QSlider* scale_ = nullptr;
  QLabel* timeLabel_ = nullptr;
  QLabel* valueLabel_ = nullptr;
  QLabel* readTime_ = nullptr;
  QLabel* readValue_ = nullptr;
  QWidget* exportButtons_ = nullptr;
  QCheckBox* threeD_ = nullptr;
  QSlider* depth_ = nullptr;
  QSlider* rotation_ = nullptr;
  QStackedWidget* pictures_ = nullptr;
  class Animation3DView* view3d_ = nullptr;
  QColor crossColor_ = QColor(255, 0, 0);
  QGraphicsLineItem* crossX_ = nullptr;
  QGraphicsLineItem* crossY_ = nullptr;
  bool updating_ = false;
};

// The dialog "Animations-Objekt ...": "     [kein Element]" and every component of the drawing
// with a component object, the current one chosen. Returns the chosen name, or nothing on
// "Abbrechen".
std::optional<QString> ChooseAnimationObject(UiHooks& hooks, const QStringList& components, const QString& current,
                                             QWidget* parent);

}  // namespace lomira::gui
