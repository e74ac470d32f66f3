// The one table model of the result pages: a page's filtered rows for the grid, or a chart
// table (categories × series) for a bar chart's model mapper.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

#include "views/result_pages.h"

namespace lomira::gui {

class ResultTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  // The grid: display texts as core formatted them, numbers right-aligned.
  void setGrid(const TPageGrid& grid);
  // A chart table: one row per category, one column per series, the values as numbers (the
  // display role gives the number, which the bar model mapper reads).
  void setChart(const TChartTable& chart);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QStringList headings_;
  QStringList rowHeadings_;
  std::vector<bool> numeric_;
  std::vector<QStringList> cells_;
  std::vector<std::vector<double>> values_;
  bool chart_ = false;
};

}  // namespace lomira::gui
