// "UPN-Rechner": the reverse-Polish pocket calculator as a window. The calculator's state is
// one for the whole program, so stack and angle unit survive between openings.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace lomira {
class TUpnRechner;
}

namespace lomira::gui {

// The program's one calculator state.
TUpnRechner& UpnState();

class UpnWindow : public QDialog {
  Q_OBJECT

 public:
  explicit UpnWindow(TUpnRechner& calc, QWidget* parent = nullptr);

  QLineEdit* t = nullptr;
  QLineEdit* z = nullptr;
  QLineEdit* y = nullptr;
  QLineEdit* x = nullptr;
  QLabel* hex = nullptr;
  QLabel* bin = nullptr;
  QLabel* status = nullptr;
  QRadioButton* deg = nullptr;
  QRadioButton* rad = nullptr;
  QRadioButton* grad = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Shows the registers, Hex/Bin, the status line and the caret of X as the core holds them.
  void refresh();
  // Hands the caret and marked text of X to the core before an operation.
  void takeSelection();

  TUpnRechner& calc_;
};

// Opens the calculator free beside the main window ("&UPN-Rechner" in the menu); a second call
// raises the open window.
void ShowUpnRechner(QWidget* parent);
// Opens the calculator modally (the forms' "&Rechner..." buttons); returns when it is closed.
void ExecUpnRechner(QWidget* parent);

}  // namespace lomira::gui
