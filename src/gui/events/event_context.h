// What the result views (event view, calibration aid, animation player) take from the main
// window: the open project, its folder, the simulation window's store and the message calls.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

#include "app/ui_hooks.h"

class QChart;

namespace lomira {
class TK7Model;
}

namespace lomira::gui {

class SimulationWindow;

struct ResultViewContext {
  std::function<TK7Model*()> model;
  std::function<QString()> projectFolder;
  SimulationWindow* simulation = nullptr;
  UiHooks hooks;
  // True while a long-term run reads the model: a re-run must wait for its end.
  bool runGoing() const;
  // The refusal shown then.
  static QString busyText();
};

// The chart time of a model date-time (days since 30.12.1899, wall clock): milliseconds of the
// same wall-clock time in the local zone, which the charts' time axes label as they are.
qint64 ChartTime(double modelTime);
QDateTime ChartDateTime(qint64 chartTime);

// A chart of `series` line series over a time axis (labels in timeFormat) and a value axis,
// numbers written the German way, the legend below.
QChart* NewTimeChart(int series, const QString& timeFormat);

}  // namespace lomira::gui
