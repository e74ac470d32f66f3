// "Anwender- und Standard-Vorgaben": the default expressions of the project-table fields.
#pragma once

#include <QDialog>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace lomira {
class TDataModule1;
}

namespace lomira::gui {

class DefaultsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit DefaultsDialog(TDataModule1& tables, QWidget* parent = nullptr);
  // Writes the edited expressions into the tables.
  void apply();
  // The row of a key ("KEZ.WS"), or null.
  QTreeWidgetItem* row(const QString& key) const;
  void resetRow(QTreeWidgetItem* item);
  void resetAll();

  QTreeWidget* list = nullptr;
  QLabel* info = nullptr;

 private:
  void showInfo(QTreeWidgetItem* item);
  QString standardDefault(QTreeWidgetItem* item) const;
  TDataModule1& tables_;
};

}  // namespace lomira::gui
