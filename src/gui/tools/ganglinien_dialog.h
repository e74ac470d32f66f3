// "Ganglinien-Editor": derives a new daily or annual hydrograph from an existing one with the
// arrow buttons under its bars and appends it to the project's list of that kind.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "design/ganglinien_editor.h"
#include "report/page.h"

class QBarSet;
class QChartView;
class QComboBox;
class QLineEdit;
class QTableWidget;
class QToolButton;

namespace lomira::gui {

class GanglinienDialog : public QDialog {
  Q_OBJECT

 public:
  GanglinienDialog(TSWGanglinien& list, QWidget* parent = nullptr);
  GanglinienDialog(TFWGanglinien& list, QWidget* parent = nullptr);

  // Position of the appended hydrograph after "&OK", -1 otherwise.
  int added() const { return added_; }

  QComboBox* base = nullptr;
  QLineEdit* baseIndex = nullptr;
  QLineEdit* name = nullptr;
  QTableWidget* table = nullptr;
  QChartView* chart = nullptr;
  std::vector<QToolButton*> up;
  std::vector<QToolButton*> down;
  // Shows a refusal; a message box unless a test replaces it.
  std::function<void(const QString&)> warn;
  // "&Drucken": shows the pages in the print preview unless a test replaces it.
  std::function<void(const TPageDocument&)> print;

 private:
  void build();
  void refresh();
  void onOk();

  std::unique_ptr<TGanglinienEditor> editor_;
  QBarSet* bars_ = nullptr;
  int added_ = -1;
};

}  // namespace lomira::gui
