// "Fehlermeldung": the faults mended while a project was opened, with a print command.
#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

namespace lomira::gui {

class ErrorListDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ErrorListDialog(QStringList lines, QWidget* parent = nullptr);
  QPlainTextEdit* lines = nullptr;

 private:
  void print();
  QStringList lines_;
};

}  // namespace lomira::gui
