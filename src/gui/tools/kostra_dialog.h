// "Regenspenden": the rain table's rows in a grid with a chart of the selected row, and the
// edit panel that changes one row.
#pragma once

#include "report/page.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

#include "design/kostra_editor.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QChartView;
class QLineSeries;

namespace lomira::gui {

class KostraDialog : public QDialog {
  Q_OBJECT

 public:
  // Opens on table with the row named givenName selected; the table is changed only by "&OK".
  KostraDialog(TKostraList& table, const QString& givenName, QWidget* parent = nullptr);

  // After the dialog: the chosen row's name ("&OK") or the given one ("&Abbrechen").
  QString result() const { return result_; }
  // The rows renamed by "&OK" (old and new name), for the components that use them.
  const std::vector<TKostraUmbenennung>& renames() const { return renames_; }

  QTableWidget* list = nullptr;
  QGroupBox* panel = nullptr;
  std::array<QLineEdit*, 1 + kKostraWerte> panelFields{};  // "Name", "Häufigkeit n", 5 min …
  QPushButton* aendern = nullptr;
  QPushButton* neu = nullptr;
  QPushButton* uebernehmen = nullptr;
  QPushButton* verwerfen = nullptr;
  QPushButton* ok = nullptr;
  QPushButton* abbrechen = nullptr;
  QLabel* status = nullptr;
  QChartView* chart = nullptr;
  // Shows a refusal; a message box unless a test replaces it.
  std::function<void(const QString&)> warn;
  // "&Drucken": shows the pages in the print preview unless a test replaces it.
  std::function<void(const TPageDocument&)> print;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fillList();
  void showState();
  void showChart();
  void onOk();
  void onAbbrechen();

  TKostraEditor editor_;
  QString result_;
  std::vector<TKostraUmbenennung> renames_;
  QLineSeries* series_ = nullptr;
};

}  // namespace lomira::gui
