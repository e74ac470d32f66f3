// "Druck-Auswahldialog": choose and order the components whose sheets are printed.
#pragma once

#include <QDialog>

#include <memory>

#include "report/component_sheets.h"
#include "report/print_selection.h"

class QCheckBox;
class QPrinter;
class QListWidget;
class QPushButton;

namespace lomira {
class TK7Model;
}

namespace lomira::gui {

class PrintSelectionDialog : public QDialog {
  Q_OBJECT
 public:
  PrintSelectionDialog(TK7Model& model, QWidget* parent = nullptr);
  ~PrintSelectionDialog() override;
  // The print list stays with the model when the dialog closes (saved with the project).
  void done(int result) override;
  // The sheets of the current print list.
  TPageDocument sheets() const;
  const TPrintSelection& selection() const { return selection_; }

 private:
  void refill();
  void updateButtons();
  void preview();
  void print();

  TK7Model& model_;
  TPrintSelection selection_;
  QListWidget* available_ = nullptr;
  QListWidget* selected_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* addAll_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* removeAll_ = nullptr;
  QPushButton* leftUp_ = nullptr;
  QPushButton* leftDown_ = nullptr;
  QPushButton* rightUp_ = nullptr;
  QPushButton* rightDown_ = nullptr;
  QPushButton* preview_ = nullptr;
  QPushButton* print_ = nullptr;
  QCheckBox* hideA128_ = nullptr;
  std::unique_ptr<QPrinter> printer_;  // set up by "&Einrichten...", used by "&Drucken..."
};

}  // namespace lomira::gui
