// One page of the simulation window: the filter lists of its table (element, period, value
// condition; on the system page the link lists), the grid of the filtered rows, its bar charts
// fed by the same rows, and on the discharge-point pages the assessment charts.
#pragma once

#include <QWidget>

#include <vector>

#include "views/result_pages.h"

class QChart;
class QCheckBox;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QTabWidget;
class QVBarModelMapper;

namespace lomira {
class TDataModule2;
}

namespace lomira::gui {

class ResultTableModel;

class ResultPage : public QWidget {
  Q_OBJECT

 public:
  ResultPage(TDataModule2& store, const TPageDef& def, QWidget* parent = nullptr);

  const TPageDef& definition() const { return def_; }
  // Takes over the lists of the store (after a run or a load) and shows the rows.
  void reload();
  // The store changed: the page reloads when it is next looked at (a run leaves tens of
  // thousands of rows; only the pages the user opens are formatted).
  void invalidate() { stale_ = true; }
  void ensureFresh() {
    if (stale_) reload();
  }
  // Shows the rows that pass the page's current filter text.
  void refreshRows();
  QString filterText() const;
  ResultTableModel& gridModel() {
    ensureFresh();
    return *grid_;
  }

 private:
  struct BarChart {
    TChartKind kind;
    ResultTableModel* model = nullptr;
    QChart* chart = nullptr;
    QVBarModelMapper* mapper = nullptr;
  };
  void buildFilterBar();
  void fillCombo(QComboBox* combo, const std::vector<std::string>& items, int index);
  void refreshAssessment();

  TDataModule2& store_;
  const TPageDef& def_;
  bool filling_ = false;
  bool stale_ = true;
  QComboBox* elements_ = nullptr;
  QComboBox* times_ = nullptr;
  QCheckBox* valueOn_ = nullptr;
  QComboBox* parameters_ = nullptr;
  QComboBox* comparisons_ = nullptr;
  QLineEdit* value_ = nullptr;
  QComboBox* linkColumns_ = nullptr;
  QComboBox* linkedElements_ = nullptr;
  QLabel* filterLabel_ = nullptr;
  QTableView* table_ = nullptr;
  ResultTableModel* grid_ = nullptr;
  std::vector<BarChart> charts_;
  QComboBox* assessedPoint_ = nullptr;
  QTabWidget* assessment_ = nullptr;
};

}  // namespace lomira::gui
