// The component editor: a frame with the input tabs a form declares, the common tabs "Lage",
// "Notiz", "Grafik" and "Script", the result tabs and the buttons, bound field by field to a
// form session in core through one binder.
#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cad/shapes.h"
#include "design/ganglinien_editor.h"
#include "project/app_paths.h"

class QCheckBox;
class QComboBox;
class QImage;
class QLabel;
class QLineEdit;
class QPrinter;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace lomira {
struct TChoiceList;
class TFormSession;
struct TFormTable;
struct TFormChart;
}  // namespace lomira

namespace lomira::gui {

// One control of a form: the table field it edits, the caption beside it and the unit after it.
struct FieldDecl {
  const char* field;
  const char* caption;
  const char* unit = "";
};

struct TabDecl {
  const char* title;
  std::vector<FieldDecl> fields;
};

class ComponentForm;

// What a form is: its class name and caption, the input tabs, the field that has the focus when
// it opens and a function adding its own result pages (lists, charts).
struct FormDecl {
  const char* className;
  const char* caption;
  std::vector<TabDecl> tabs;
  const char* firstField = nullptr;
  std::function<void(ComponentForm&)> addOwnPages;
};

// The declaration for a component's type code ("RUB", "KEM", "NET", ...); never null.
const FormDecl& FormFor(const std::string& typeCode);

// A control offering fixed choices, as the binder shows a field with choices: up to three as a
// radio group (short words side by side), more as a list. chosen gets the stored value of the
// choice the user takes (connected with context as receiver).
QWidget* MakeChoiceControl(const TChoiceList& choices, const QString& key, QObject* context,
                           std::function<void(const QString& value)> chosen);
// Shows a stored value in a choice control: a value none of the choices joins a list as it is
// and leaves a group without a checked button.
void ShowChoice(QWidget* control, const QString& value);
// The stored value of the choice a choice control shows ("" when none).
QString ChosenValue(const QWidget* control);

// Makes a control from a field definition and routes its edits to the session: a line edit for
// numbers, texts and dates, a check box for a boolean. Entering a control shows the range hint in
// the status bar; a refused text marks the control invalid (red) and the status bar says why.
// F4 stores the value as default for new components, F5 brings back the design default.
class FieldBinder : public QObject {
  Q_OBJECT

 public:
  FieldBinder(TFormSession& session, QStatusBar* status, QObject* parent = nullptr);
  // The control for a field, or null when the session has no such field.
  QWidget* bind(const char* field, const QString& caption);
  QWidget* editor(const QString& field) const { return editors_.value(field.toUpper()); }
  // Takes text into the field as if typed into its control (a pick from a list beside it).
  void enter(const QString& field, const QString& text) { take(field.toUpper(), text); }
  // Re-reads every control from the session (after defaults buttons or F5).
  void reload();

 signals:
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void take(const QString& field, const QString& text);
  void showState(const QString& field, bool withText = true);

  TFormSession& session_;
  QStatusBar* status_;
  QHash<QString, QWidget*> editors_;  // by upper-case field name
};

class ComponentForm : public QDialog {
  Q_OBJECT

 public:
  ComponentForm(TFormSession& session, const FormDecl& decl, QWidget* parent = nullptr);
  ~ComponentForm() override;

  TFormSession& session() { return session_; }
  FieldBinder& binder() { return *binder_; }
  QTabWidget* inputTabs() const { return inputTabs_; }
  QTabWidget* resultTabs() const { return resultTabs_; }
  QStatusBar* statusBar() const { return status_; }
  // The result list of that tab title, or null.
  QTreeWidget* resultList(const QString& title) const;
  // Adds a result page that is refilled after every change.
  void addResultPage(const QString& title, QWidget* page, std::function<void()> refill);
  // A result list refilled from a table after every change.
  QTreeWidget* addTablePage(const QString& title, std::function<TFormTable()> table);
  // A chart page refilled after every change.
  void addChartPage(const QString& title, std::function<std::vector<TFormChart>()> charts);
  // A button on an input tab that runs action on the session's records, then reloads.
  void addDefaultsButton(int tab, const QString& text, std::function<void()> action);
  // Refills every result page.
  void refresh();

  // "Anzeige Zufluss": switches the main window's result bar and returns the title of the tab
  // now shown ("Zufluss" or "Abfluss"); without it the button switches the form's own tabs.
  std::function<QString()> toggleFlowSide;
  void setFlowSideTitle(const QString& title);

  // Shows the refusal of "OK" (a message box unless set).
  std::function<void(const QString&)> warn;
  // Shows a message that is no refusal (the value of a clicked bar; a message box unless set).
  std::function<void(const QString&)> inform;

  // "&neu >>" of the net form: the hydrograph editor of that kind over the project's list;
  // returns the position of the added hydrograph or -1. Unset, the buttons do nothing.
  std::function<int(TGanglinienArt)> newHydrograph;

  // "Reihe..." of the infiltration forms: the rain table dialog "Regenspenden" opened on the
  // given row name; the chosen row's name after "OK", nothing after "Abbrechen". Unset, the
  // button does nothing.
  std::function<std::optional<QString>(const QString& rowName)> chooseRainRow;

  // "&Schriftart ..." on tab "Grafik": the font dialog opened on the label font; the chosen
  // font, nothing after "Abbrechen". Unset, the platform's font dialog.
  std::function<std::optional<TCadFont>(const TCadFont& current)> chooseFont;

  // "neu..." beside the street on tab "Lage": asks for a name (title, prompt); nothing after
  // "Abbrechen". Unset, an input dialog.
  std::function<std::optional<QString>(const QString& title, const QString& label)> askText;
  // The folders of the street file, which "neu..." writes back; unset, a new street stays in
  // the list for this session only.
  std::optional<TAppPaths> appPaths;
  // The street list of tab "Lage" (editable: a street not in the list may be typed).
  QComboBox* streetList() const { return streets_; }

  // "&Drucken": the form's picture with the title of the printout; unset, the print preview
  // (from which it goes to a printer or into a PDF file).
  std::function<void(const QImage& picture, const QString& title)> print;

  // "Regenreihe importieren (DWD)..." of the rain-gauge form: imports station files into a rain
  // file, starting in the given folder, and returns the written file (empty when none was).
  std::function<QString(const QString& startFolder)> importRain;

  // "&OK": refused with a message while a field is invalid (the form stays open).
  void accept() override;
  void reject() override;

 signals:
  // After every recalculation (the main window refreshes its result bar).
  void recalculated();

 private:
  QWidget* buildFieldTab(const TabDecl& tab);
  QWidget* buildLageTab();
  void fillStreets();
  void newStreet();
  QWidget* buildNotizTab();
  QWidget* buildGrafikTab();
  QWidget* buildScriptTab();

  TFormSession& session_;
  QTabWidget* inputTabs_ = nullptr;
  QTabWidget* resultTabs_ = nullptr;
  QStatusBar* status_ = nullptr;
  FieldBinder* binder_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QPlainTextEdit* script_ = nullptr;
  QPlainTextEdit* scriptOutput_ = nullptr;
  QCheckBox* scriptActive_ = nullptr;
  QLineEdit* x1_ = nullptr;
  QComboBox* streets_ = nullptr;
  QLineEdit* y1_ = nullptr;
  QPushButton* flowSide_ = nullptr;
  int side_ = 0;  // 0 "Zufluss", 1 "Abfluss"
  std::vector<std::function<void()>> refills_;
  bool done_ = false;
};

// The form's picture on one page of printer (paper corner as origin): the title line, then the
// picture at its size on the screen or shrunk to the page, as core lays it out.
void printFormPicture(QPrinter& printer, const QImage& picture, const QString& title);

// Fills a tree widget from a table (header and rows).
void FillTable(QTreeWidget* list, const TFormTable& table);

}  // namespace lomira::gui
