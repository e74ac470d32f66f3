// The sub-area list editor of the net, natural-catchment and AEK forms: the list with "&Neu",
// "&Ändern", "&Löschen" and an edit panel with "&Übernehmen" / "&Verwerfen".
#pragma once

#include <QWidget>

#include <vector>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace lomira::gui {

class ComponentForm;

class AreaEditor : public QWidget {
  Q_OBJECT

 public:
  explicit AreaEditor(ComponentForm& form);
  QTreeWidget* list() const { return list_; }
  // The edit panel: opened for a new row (row -1) or the selected one.
  void openPanel(int row);
  // "&Übernehmen": false (panel stays open, message in the status bar) when a text is refused.
  bool takePanel();
  void closePanel();
  // The panel's line edits; a column with fixed choices (the category) is a choice control.
  std::vector<QLineEdit*> edits() const { return edits_; }
  // The panel's control of a column, in the order of the row's fields; null when unknown.
  QWidget* control(const QString& field) const;

 private:
  void reload();
  void setPanelOpen(bool open);

  ComponentForm& form_;
  QTreeWidget* list_ = nullptr;
  QWidget* panel_ = nullptr;
  std::vector<QLineEdit*> edits_;
  std::vector<QWidget*> controls_;  // every column's control, line edit or choice control
  std::vector<QPushButton*> listButtons_;
  int row_ = -1;
};

}  // namespace lomira::gui
