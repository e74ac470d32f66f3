/*
 * Holds either a text grid or a numeric chart table behind one Qt table model, switched by chart_.
 * Each setter resets the model and empties the other mode's storage, so rowCount, data and
 * headerData read only the active one.
 */
#include "simulation/result_table_model.h"

namespace lomira::gui {

void ResultTableModel::setGrid(const TPageGrid& grid) {
  beginResetModel();
  chart_ = false;
  headings_.clear();
  rowHeadings_.clear();
  values_.clear();
  for (const std::string& h : grid.Headings) headings_.append(QString::fromStdString(h));
  numeric_ = grid.Numeric;
  // Cells are converted to QString once here, so data() only indexes stored texts.
  cells_.clear();
  cells_.reserve(grid.Cells.size());
  for (const auto& row : grid.Cells) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(row.size()));
    for (const std::string& cell : row) texts.append(QString::fromStdString(cell));
    cells_.push_back(std::move(texts));
  }
  endResetModel();
}

void ResultTableModel::setChart(const TChartTable& chart) {
  beginResetModel();
  chart_ = true;
  headings_.clear();
  rowHeadings_.clear();
  cells_.clear();
  for (const std::string& s : chart.Series) headings_.append(QString::fromStdString(s));
  for (const std::string& c : chart.Categories) rowHeadings_.append(QString::fromStdString(c));
  // Every chart column counts as numeric, so all values align right.
  numeric_.assign(chart.Series.size(), true);
  values_ = chart.Values;
  endResetModel();
}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // In chart mode the row count comes from values_, one row per category.
  return static_cast<int>(chart_ ? values_.size() : cells_.size());
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headings_.size());
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const auto r = static_cast<std::size_t>(index.row());
  const auto c = static_cast<std::size_t>(index.column());
  if (role == Qt::TextAlignmentRole) {
    // Columns without a numeric flag align left.
    const bool right = c < numeric_.size() && numeric_[c];
    return QVariant::fromValue(Qt::Alignment(right ? Qt::AlignRight | Qt::AlignVCenter
                                                   : Qt::AlignLeft | Qt::AlignVCenter));
  }
  if (role != Qt::DisplayRole) return {};
  if (chart_) {
    if (r >= values_.size() || c >= values_[r].size()) return {};
    return values_[r][c];
  }
  // A short row gives an empty cell instead of reading past its end.
  if (r >= cells_.size() || c >= static_cast<std::size_t>(cells_[r].size())) return {};
  return cells_[r][static_cast<qsizetype>(c)];
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return headings_.value(section);
  if (chart_) return rowHeadings_.value(section);
  // Grid rows are numbered from 1 in the vertical header.
  return section + 1;
}

}  // namespace lomira::gui
