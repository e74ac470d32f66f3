// "Regionalisierungs-Rechner": Hq1,pnat of a natural catchment with the project's design rain.
#pragma once

#include <QDialog>

#include <array>
#include <functional>

#include "design/regio.h"
#include "model/design_rain.h"

class QLineEdit;
class QTableWidget;

namespace lomira::gui {

class RegioDialog : public QDialog {
  Q_OBJECT

 public:
  // rain: the project node's design rain row, copied.
  explicit RegioDialog(const TSpenden& rain, QWidget* parent = nullptr);

  // "Rechnen": reads the four fields, shows the result or "Error" and the message.
  void rechnen();

  std::array<QLineEdit*, 4> inputs{};  // AEo, L, dH, CN
  QLineEdit* result = nullptr;
  QTableWidget* cnTable = nullptr;
  // Shows a refusal; a message box unless a test replaces it.
  std::function<void(const QString&)> warn;

 private:
  TSpenden rain_;
  TRegioRechner rechner_;
};

}  // namespace lomira::gui
