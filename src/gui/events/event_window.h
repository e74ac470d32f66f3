// The window "Ereignis-Diagramm": one event of the last long-term run re-run for the whole
// system, with one quantity group of one component shown as a graph or as a table. The
// component is held by name: the window refreshes after a new run and closes when its
// component or project is gone.
#pragma once

#include <QWidget>

#include <memory>
#include <vector>

#include "events/event_context.h"
#include "report/page.h"
#include "views/event_view.h"

class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QPushButton;
class QTableWidget;

namespace lomira::gui {

class EventWindow : public QWidget {
  Q_OBJECT

 public:
  EventWindow(ResultViewContext context, const QString& component, bool graph, QWidget* parent = nullptr);
  ~EventWindow() override;

  QString component() const { return component_; }
  bool graphMode() const { return graph_; }
  void setGraphMode(bool graph);
  // Chooses an entry of the lists (positions as shown) and runs the event again.
  void chooseEvent(int index);
  void chooseGroup(int index);
  void chooseFollowUpDays(int days);
  // Re-reads the events of the store and the components of the project; closes the window when
  // the component or the project is gone, else runs the event again.
  void refresh();
  // Runs the chosen event; false when nothing could run (the message was shown).
  bool runEvent();
  const TStepTable* recording() const { return recording_.get(); }
  // "Kopieren": the table as text, or the graph as a picture.
  void copyToClipboard();
  // "Speichern" in table mode: .xlsx/.xls as a workbook (sheet "Ganglinie"), else an XML
  // data packet with the extension ".xml".
  bool saveTable(const QString& file);
  // "Drucken" in table mode: the pages of the printed table (shown in the print preview).
  TPageDocument printedTable() const;
  void printTable();
  // The chart with its pop-up menu.
  QWidget* chartArea() const;

 private:
  void rebuildGroups();
  void rebuildComponents();
  bool markedMode() const;
  void showRecording();
  void updateCaption();
  TK7Model* model() const;

  ResultViewContext context_;
  QString component_;
  bool graph_ = true;
  std::vector<TEreignis> events_;
  std::unique_ptr<TStepTable> recording_;
  bool filling_ = false;

  QComboBox* components_ = nullptr;
  QComboBox* eventList_ = nullptr;
  QComboBox* days_ = nullptr;
  QComboBox* groups_ = nullptr;
  QCheckBox* tableMode_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* print_ = nullptr;
  QChartView* chartView_ = nullptr;
  QChart* chart_ = nullptr;
  QTableWidget* table_ = nullptr;
};

}  // namespace lomira::gui
