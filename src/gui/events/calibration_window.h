// The calibration aid "Modell-Abgleich": a measured flow series (.MGL) against the computed
// outflow of one component over the measured period, as "Ganglinie" and "Summenlinie", with
// the measures VOL, REFF and SA.
#pragma once

#include <QWidget>

#include <optional>

#include "events/event_context.h"
#include "simulation/calibration.h"

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace lomira::gui {

class CalibrationWindow : public QWidget {
  Q_OBJECT

 public:
  explicit CalibrationWindow(ResultViewContext context, QWidget* parent = nullptr);

  // Refills the component list from the open project (keeps the choice when it still exists).
  void refreshComponents();
  // "Laden": reads a .MGL file; a damaged one leaves everything as it was and shows why.
  bool loadMeasured(const QString& file);
  // "Rechnen": the run over the measured period for the chosen component.
  bool compute();
  // "Speichern": the computed hydrograph as a .MGL file.
  bool saveComputed(const QString& file);
  void chooseComponent(const QString& name);
  QString fieldText(const char* name) const;  // "VOL", "REFF", "SA"
  void showSumLine(bool sum);

 private:
  void showSeries();
  void clearMeasures();

  ResultViewContext context_;
  std::optional<TMeasuredSeries> measured_;
  THydrograph computed_;
  QComboBox* components_ = nullptr;
  QLineEdit* vol_ = nullptr;
  QLineEdit* reff_ = nullptr;
  QLineEdit* sa_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* fileLabel_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QChart* flowChart_ = nullptr;
  QChart* sumChart_ = nullptr;
};

}  // namespace lomira::gui
