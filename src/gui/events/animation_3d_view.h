// The player's 3-D picture: the series of the chart's two-hour window as areas standing one
// behind another, painted through the core's oblique projection (views/animation_3d.h).
#pragma once

#include <QWidget>

class QChart;

namespace lomira::gui {

class Animation3DView : public QWidget {
  Q_OBJECT

 public:
  // Draws what `chart` holds: its series, axis ranges and title.
  explicit Animation3DView(QChart* chart, QWidget* parent = nullptr);
  void setDepth(int percent);
  void setRotation(int degrees);
  int depth() const { return depth_; }
  int rotation() const { return rotation_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QChart* chart_;
  int depth_ = 15;
  int rotation_ = 360;
};

}  // namespace lomira::gui
