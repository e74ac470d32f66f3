// The simulation window at work: a run of the example project from the window compared with
// the command line, save and load of its result set, cancelling, the lock against edits while
// a run goes, the filter lists of a page and a result set with a damaged table.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QFileInfo>
#include <QTest>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUndoGroup>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/main_controller.h"
#include "app/main_window.h"
#include "forms/component_form.h"
#include "forms/form_launcher.h"
#include "model/k7model.h"
#include "model/rain_gauge.h"
#include "simulation/result_page.h"
#include "simulation/result_table_model.h"
#include "simulation/results_file.h"
#include "simulation/run_control.h"
#include "simulation/simulation_window.h"
#include "views/result_pages.h"

#include "../simulation_fixture.h"

namespace lomira::gui {
namespace {

// Built by joining string literals at compile time, so the example's project file path depends
// only on the source tree. It is opened from the window by startExample and from the command line
// in the two-year test, and each test run of it must use the same file.
const QString kExample = QStringLiteral(LOMIRA_SOURCE_DIR "/examples/Kleinstadt/Kleinstadt.L21");

// Helpers shared by the window tests. They reach the window only through the base's simulation,
// window and controller members, so each test here starts from a fresh window in the state the
// base prepares.
class SimulationWindowTest : public test::SimulationWindowFixture {
 protected:
  // Searches the simulation window's children by object name. Every name passed here must belong
  // to a button of the window, because callers use the result directly.
  QPushButton* button(const char* name) { return simulation->findChild<QPushButton*>(QLatin1String(name)); }
  // Starts a run of the example from the menu entry and the start button.
  void startExample(QDate from, QDate to) {
    // An ASSERT inside this void helper ends only the helper. The test that called it goes on
    // after a failure.
    ASSERT_TRUE(controller->openProject(kExample));
    // The long-term simulation entry in the main window's menu. It must be enabled once a project
    // is open, and triggering it shows the simulation window.
    QAction* entry = window->findChild<QAction*>(QStringLiteral("Simulation_Langzeit"));
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    ASSERT_TRUE(simulation->isVisible());
    // Both ends fall at midnight. The period is set before the start so that the run covers
    // exactly the dates given, which later checks compare with the command line and with the saved
    // table of contents.
    simulation->setPeriod(QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0)));
    button("ButtonStart")->click();
    // The running state must be set by the time the click returns. The end is reported later
    // through runEnded.
    ASSERT_TRUE(simulation->isRunning());
  }
  // Checks for an emission already seen before waiting. QSignalSpy::wait only waits for a new
  // emission, so without the count check a run that ended before the call would run into the
  // timeout and fail.
  bool waitForEnd(QSignalSpy& ended, int seconds) {
    return ended.count() > 0 || ended.wait(seconds * 1000);
  }
  // The texts of a page's grid, row by row.
  std::vector<QStringList> gridOf(const char* id) {
    // Reads the model behind a page's grid, with the page looked up by its object name.
    ResultTableModel& m = simulation->page(QLatin1String(id))->gridModel();
    std::vector<QStringList> rows;
    for (int r = 0; r < m.rowCount(); ++r) {
      QStringList cells;
      // Compares the display texts, so checks see the formatted cells, for example "700,3" for
      // 700.25, and not the stored values.
      for (int c = 0; c < m.columnCount(); ++c) cells.append(m.data(m.index(r, c), Qt::DisplayRole).toString());
      rows.push_back(cells);
    }
    return rows;
  }

};

// The command line's rows of a table as the grid formats them: its machine-readable values read
// back and put through the column formats.
std::vector<QStringList> CliRowsAsGrid(const std::string& output, const std::string& tableName) {
  // Holds only the table definitions here. Its field names and types drive the parsing below.
  const TDataModule2 names;
  const TTable& table = names.Table(tableName);
  std::vector<QStringList> rows;
  std::istringstream in(output);
  std::string line;
  bool inside = false, header = false;
  while (std::getline(in, line)) {
    // A line starting with "# " opens a section. Only the section whose title is exactly this
    // table's name counts, and the first line after that title is its header, which is skipped.
    if (line.rfind("# ", 0) == 0) {
      inside = line == "# " + tableName;
      header = inside;
      continue;
    }
    // Lines of other tables and blank lines are ignored.
    if (!inside || line.empty()) continue;
    if (header) {
      header = false;
      continue;
    }
    QStringList cells;
    std::istringstream fields(line);
    std::string text;
    for (int c = 0; c < table.FieldCount(); ++c) {
      // Fields are separated by tabs. A line with fewer fields than the table gets empty trailing
      // cells, so every row has FieldCount cells.
      if (!std::getline(fields, text, '\t')) text.clear();
      const TFieldDef& f = table.Field(c);
      TValue v;
      // An empty field becomes a null value, a Float field is parsed with stod, an Integer field
      // with stol narrowed to 32 bits, and anything else stays text.
      if (text.empty()) {
        v = std::monostate{};
      } else if (f.type == TFieldType::Float) {
        v = std::stod(text);
      } else if (f.type == TFieldType::Integer) {
        v = static_cast<int32_t>(std::stol(text));
      } else {
        v = text;
      }
      // Formatted through the table's own column definition, so the rows can be compared with the
      // grid's display texts cell by cell.
      cells.append(QString::fromStdString(CellText(ColumnDef(tableName, f), f, v)));
    }
    rows.push_back(cells);
  }
  return rows;
}

TEST_F(SimulationWindowTest, TwoYearRunShowsTheCommandLinesOverflowsAndRoundTripsItsResultSet) {
  // The spy exists before the start, so an early end is still counted.
  QSignalSpy ended(simulation, &SimulationWindow::runEnded);
  startExample(QDate(1993, 1, 1), QDate(1995, 1, 1));
  ASSERT_TRUE(waitForEnd(ended, 600));
  EXPECT_EQ(simulation->windowTitle(), QStringLiteral("Simulation abgeschlossen"));
  // The end of the run produced exactly one information message.
  EXPECT_EQ(informed, QStringList{QStringLiteral("Simulation abgeschlossen")});
  EXPECT_TRUE(button("ButtonStart")->isEnabled());
  EXPECT_FALSE(button("ButtonAbbruch")->isEnabled());
  // The lock on the model is lifted once the run has ended.
  EXPECT_FALSE(IsRunLocked(*controller->model()));
  EXPECT_EQ(simulation->findChild<QProgressBar*>(QStringLiteral("ProgressBar"))->value(), 100);

  QProcess cli;
  // The same project and the same period through the command line. It prints only CDSSumA128, and
  // --quiet keeps other output off standard output.
  cli.start(QStringLiteral(LOMIRA_CLI_PATH),
            {QStringLiteral("simulate"), kExample, QStringLiteral("--from"), QStringLiteral("1993-01-01"),
             QStringLiteral("--to"), QStringLiteral("1995-01-01"), QStringLiteral("--print"), QStringLiteral("CDSSumA128"),
             QStringLiteral("--quiet")});
  // The timeout is given in milliseconds: 600000 ms is the same 600 s that the window run is
  // allowed.
  ASSERT_TRUE(cli.waitForFinished(600000));
  ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  const std::vector<QStringList> expected = CliRowsAsGrid(cli.readAllStandardOutput().toStdString(), "CDSSumA128");
  ASSERT_FALSE(expected.empty());
  // Two calendar years and "Simulation", "i.M." per structure, plus the system rows.
  const std::vector<QStringList> shown = gridOf("PageBauwerke");
  // Every row and every cell must match in order, so sorting or formatting differences fail here.
  EXPECT_EQ(shown, expected);

  // Saved, then loaded into a fresh store: the same pages.
  saveName = QDir(folder.path()).filePath(QStringLiteral("Lauf1"));
  ASSERT_TRUE(button("ButtonSpeichern")->isEnabled());
  // Saves under saveName, set just above. The tables land as Lauf1_ followed by the table's suffix
  // in the test folder.
  button("ButtonSpeichern")->click();
  EXPECT_TRUE(QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("Lauf1_CDSReport.s21"))));
  {
    // Its table of contents names the balance period of the run, as a set saved by the command
    // line does.
    std::ifstream contents(QDir(folder.path()).filePath(QStringLiteral("Lauf1_Inhalt.txt")).toStdString());
    std::stringstream text;
    text << contents.rdbuf();
    // The period appears in day.month.year form with both ends of the run.
    EXPECT_NE(text.str().find("Zeitraum: 01.01.1993 - 01.01.1995\n"), std::string::npos) << text.str();
  }
  // The grids are taken before the reset so they can be compared with the loaded set.
  const std::vector<QStringList> report = gridOf("PageReport");
  const std::vector<QStringList> events = gridOf("PageEreignisse");
  // Empties the results, so grids that match after loading can only come from the file.
  simulation->store().ResetResults();
  openName = QDir(folder.path()).filePath(QStringLiteral("Lauf1_CDSReport.s21"));
  // Cleared so that only warnings raised by the load count.
  warnings.clear();
  button("ButtonLaden")->click();
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(gridOf("PageBauwerke"), expected);
  EXPECT_EQ(gridOf("PageReport"), report);
  EXPECT_EQ(gridOf("PageEreignisse"), events);

  // Loaded results belong to no model state; those of a run warn once the model changes.
  ended.clear();
  // One month keeps this second run short.
  simulation->setPeriod(QDateTime(QDate(1993, 1, 1), QTime(0, 0)), QDateTime(QDate(1993, 2, 1), QTime(0, 0)));
  button("ButtonStart")->click();
  ASSERT_TRUE(waitForEnd(ended, 600));
  EXPECT_EQ(simulation->windowTitle(), QStringLiteral("Simulation abgeschlossen"));
  // Changes the model after a finished run. The title then marks the shown results as belonging to
  // an older model; the two spaces belong to the title.
  controller->deleteAll();
  EXPECT_EQ(simulation->windowTitle(), QStringLiteral("Simulation,  Modell wurde geändert!"));
}

TEST_F(SimulationWindowTest, APeriodOutsideTheRainDataIsRefusedNamingTheDataPeriod) {
  // The example's series: header 1993-2020, closing line 01.01.2021 00:00.
  QSignalSpy ended(simulation, &SimulationWindow::runEnded);
  // Both ends lie before 1993, where the example's rain data begins.
  startExample(QDate(1990, 1, 1), QDate(1991, 1, 1));
  // The refusal happens during setup, so a short wait suffices.
  ASSERT_TRUE(waitForEnd(ended, 120));
  const QString text = QStringLiteral(
      "Der Zeitraum 01.01.1990 00:00 bis 01.01.1991 00:00 liegt außerhalb der Regendaten "
      "(01.01.1993 00:00 bis 01.01.2021 00:00)");
  // The warnings come in this order: first the gauge's name, a line break and the period text,
  // then the general setup failure.
  EXPECT_EQ(warnings, (QStringList{QStringLiteral("Regenschreiber Görlitz\n") + text,
                                   QString::fromUtf8(kSetupFailedMessage)}));
  EXPECT_EQ(simulation->windowTitle(), QStringLiteral("Simulation abgebrochen"));
  // No completion message when the run did not start.
  EXPECT_TRUE(informed.isEmpty());
  const std::vector<QStringList> errors = gridOf("PageFehler");
  const QStringList row{QStringLiteral("Fehler!"), QStringLiteral("Regenschreiber Görlitz"), text};
  // The error page holds this row somewhere among its rows, not necessarily first.
  EXPECT_NE(std::find(errors.begin(), errors.end(), row), errors.end());
}

TEST_F(SimulationWindowTest, CancelLeavesTheAbbruchRowAndAReadyWindow) {
  QSignalSpy ended(simulation, &SimulationWindow::runEnded);
  // The full 28 years make the run long enough to be cancelled while it goes.
  startExample(QDate(1993, 1, 1), QDate(2021, 1, 1));
  // The first progress shows in the date box; then the cancel button.
  QLineEdit* date = simulation->findChild<QLineEdit*>(QStringLiteral("DateBox"));
  // Polls up to 1000 × 10 ms = 10 s until the date box shows the first progress or the run has
  // ended.
  for (int i = 0; i < 1000 && date->text().isEmpty() && ended.isEmpty(); ++i) QTest::qWait(10);
  ASSERT_TRUE(ended.isEmpty()) << "the run ended before it could be cancelled";
  button("ButtonAbbruch")->click();
  ASSERT_TRUE(waitForEnd(ended, 120));
  EXPECT_EQ(simulation->windowTitle(), QStringLiteral("Simulation abgebrochen"));
  EXPECT_TRUE(informed.isEmpty());
  EXPECT_TRUE(button("ButtonStart")->isEnabled());
  EXPECT_FALSE(button("ButtonAbbruch")->isEnabled());
  EXPECT_TRUE(button("ButtonLaden")->isEnabled());
  const std::vector<QStringList> report = gridOf("PageReport");
  ASSERT_FALSE(report.empty());
  // The cancel is logged as the report's last row.
  EXPECT_EQ(report.back().value(0), QStringLiteral("Abbruch!"));
  EXPECT_EQ(report.back().value(1), QStringLiteral("Simulation abgebrochen"));
  // The project can be edited again.
  EXPECT_FALSE(EditRefusal(*controller->model()));
}

TEST_F(SimulationWindowTest, EditsAreRefusedAndClosingAsksWhileARunGoes) {
  QSignalSpy ended(simulation, &SimulationWindow::runEnded);
  startExample(QDate(1993, 1, 1), QDate(2021, 1, 1));
  TK7Model* model = controller->model();
  // The model's size and change count are taken before the attempts, so any refused edit that
  // still changed something shows up.
  const int shapes = model->Count();
  const int changes = model->ModificationCount;

  controller->deleteAll();
  EXPECT_EQ(model->Count(), shapes);
  EXPECT_EQ(model->ModificationCount, changes);
  EXPECT_EQ(warnings, QStringList{QString::fromUtf8(kRunLockedMessage)});
  // No undo stack is active while a run goes, so undo and redo cannot change the model either.
  EXPECT_EQ(window->UndoGroup->activeStack(), nullptr);

  // A component's form does not open either: it writes into the model at every keystroke.
  int forms = 0;
  // Counts every component form that opens. It is cleared right after, so later code opens forms
  // unobserved.
  setFormObserver([&forms](ComponentForm&) { ++forms; });
  openEditor(*controller, model->ElementList().front().Shape);
  setFormObserver({});
  EXPECT_EQ(forms, 0);
  // Each refused attempt adds the same warning once.
  EXPECT_EQ(warnings, (QStringList{QString::fromUtf8(kRunLockedMessage), QString::fromUtf8(kRunLockedMessage)}));

  // Closing the project asks; "Nein" keeps project and run.
  answer = TAnswer::No;
  // With the answer No, closing returns false and leaves both the model and the run in place.
  EXPECT_FALSE(controller->closeProject());
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked.front(), QStringLiteral("Die Simulation läuft noch.\nSoll die Berechnung abgebrochen werden?"));
  EXPECT_EQ(controller->model(), model);
  EXPECT_TRUE(simulation->isRunning());

  // "Ja" cancels the run, then the project closes.
  answer = TAnswer::Yes;
  EXPECT_TRUE(controller->closeProject());
  EXPECT_FALSE(simulation->isRunning());
  // Cancelling on close ends the run exactly once.
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(simulation->windowTitle(), QStringLiteral("Simulation abgebrochen"));
  // The undo stack is active again after the run.
  EXPECT_NE(window->UndoGroup->activeStack(), nullptr);
}

// A small result set: gauge R1 in two years, and structures in one.
void SaveSmallSet(const std::string& path) {
  TDataModule2 store;
  // Prepares the result tables before any rows are added to them.
  store.PrepareResultViews();
  TTable& reg = store.Table("CDSSumREG");
  // Two rows for gauge R1, in 2003 and 2004, each with N = 700.25.
  for (const char* year : {"2003", "2004"}) {
    reg.Append();
    (void)reg.SetString("Jahr", year);
    (void)reg.SetString("Regenschreiber", "R1");
    (void)reg.SetFloat("N", 700.25);
    // Post commits the row that Append opened. The fields are set between the two.
    reg.Post();
  }
  TTable& sum = store.Table("CDSSumA128");
  for (const char* name : {"RÜB 1", "RÜ 2"}) {
    sum.Append();
    (void)sum.SetString("Jahr", "2003");
    (void)sum.SetString("Element", name);
    (void)sum.SetString("Typ", "RUB");
    (void)sum.SetFloat("QKUE", 1234.5);
    sum.Post();
    // Each structure also gets a row in the system table.
    TTable& system = store.Table("CDSBilSystem");
    system.Append();
    (void)system.SetString("Element", name);
    (void)system.SetString("Typ", "RUB");
    system.Post();
  }
  ASSERT_TRUE(SaveResults(store, path));
}

TEST_F(SimulationWindowTest, FilterListsOfAPageBuildItsFilterText) {
  const QString set = QDir(folder.path()).filePath(QStringLiteral("Klein.S21"));
  SaveSmallSet(set.toStdString());
  // "Datei → Öffnen" takes a result set.
  openName = set;
  // A result set passed to the open command is loaded into the simulation window, which is then
  // shown.
  ASSERT_TRUE(controller->openWithDialog());
  EXPECT_TRUE(simulation->isVisible());
  simulation->showPage(QStringLiteral("PageRegenschreiber"));
  ResultPage* page = simulation->page(QStringLiteral("PageRegenschreiber"));
  auto combo = [&](const char* name) { return page->findChild<QComboBox*>(QLatin1String(name)); };
  QLabel* label = page->findChild<QLabel*>(QStringLiteral("FilterText"));
  // With no filter, both gauge rows show.
  EXPECT_EQ(label->text(), QStringLiteral("Filter: keiner"));
  EXPECT_EQ(gridOf("PageRegenschreiber").size(), 2u);

  // The example of the gauge page: R1, 2003, the condition on with N >= (empty value box).
  combo("ElementList")->setCurrentText(QStringLiteral("R1"));
  combo("TimeList")->setCurrentText(QStringLiteral("2003"));
  // Conditions join in list order with " and ", and each value is quoted.
  EXPECT_EQ(page->filterText(), QStringLiteral("Regenschreiber = 'R1' and Jahr = '2003'"));
  page->findChild<QCheckBox*>(QStringLiteral("ValueCondition"))->setChecked(true);
  // With the value box empty, choosing a parameter yields the condition N >= '0', since >= is the
  // default comparison.
  combo("ParameterList")->setCurrentText(QStringLiteral("N"));
  EXPECT_EQ(combo("ComparisonList")->currentText(), QStringLiteral(">="));
  EXPECT_EQ(page->filterText(), QStringLiteral("Regenschreiber = 'R1' and Jahr = '2003' and N >= '0'"));
  EXPECT_EQ(label->text(), QStringLiteral("Filter: Regenschreiber = 'R1' and Jahr = '2003' and N >= '0'"));
  const std::vector<QStringList> rows = gridOf("PageRegenschreiber");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].value(0), QStringLiteral("2003"));
  // 700.25 is shown with one decimal and a decimal comma.
  EXPECT_EQ(rows[0].value(2), QStringLiteral("700,3"));

  // A value condition no row meets, typed into the value box.
  QLineEdit* value = page->findChild<QLineEdit*>(QStringLiteral("ValueEdit"));
  value->setFocus();
  // Typed keys reach the value box, so the filter follows each keystroke: the 800 replaces the 0,
  // and 700.25 no longer meets it.
  QTest::keyClicks(value, QStringLiteral("800"));
  EXPECT_EQ(page->filterText(), QStringLiteral("Regenschreiber = 'R1' and Jahr = '2003' and N >= '800'"));
  EXPECT_TRUE(gridOf("PageRegenschreiber").empty());

  // One structure on the overflow page.
  ResultPage* structures = simulation->page(QStringLiteral("PageBauwerke"));
  // Each page keeps its own filter. The gauge page's conditions do not reach the structures page.
  structures->findChild<QComboBox*>(QStringLiteral("ElementList"))->setCurrentText(QStringLiteral("RÜ 2"));
  EXPECT_EQ(structures->filterText(), QStringLiteral("Element = 'RÜ 2'"));
  ASSERT_EQ(gridOf("PageBauwerke").size(), 1u);
  EXPECT_EQ(gridOf("PageBauwerke")[0].value(1), QStringLiteral("RÜ 2"));
}

TEST_F(SimulationWindowTest, ASetWithADamagedTableLoadsTheRestWithAMessage) {
  const std::string set = QDir(folder.path()).filePath(QStringLiteral("Klein.S21")).toStdString();
  SaveSmallSet(set);
  // SaveSmallSet writes each table as Klein_ followed by the table name and .xml. This overwrites
  // the gauge table with XML cut off in mid-element.
  const QString damaged = QDir(folder.path()).filePath(QStringLiteral("Klein_CDSSumREG.xml"));
  {
    std::ofstream out(damaged.toStdString(), std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD";
  }
  // Loading still succeeds when only one table fails.
  ASSERT_TRUE(simulation->loadResults(QString::fromStdString(set)));
  ASSERT_EQ(warnings.size(), 1);
  // The message names the set without its extension, the file that failed, and the other tables
  // that were kept.
  EXPECT_EQ(warnings.front(), QStringLiteral("Ergebnissatz ") + QDir(folder.path()).filePath(QStringLiteral("Klein")) +
                                  QStringLiteral(":\nDatei Klein_CDSSumREG.xml (Inhalt stimmt nicht mit dem Inhaltsverzeichnis überein) konnte nicht geladen werden\n"
                                                 "Diese Tabellen bleiben leer; alle anderen wurden geladen."));
  // The damaged table stays empty, while the structure table loads its two rows.
  EXPECT_TRUE(gridOf("PageRegenschreiber").empty());
  EXPECT_EQ(gridOf("PageBauwerke").size(), 2u);
}

// Opened for the first time, the window proposes the period the project's rain file covers
// (the test file: the days 1.1.2000 to 3.1.2000); a period once chosen stays.
TEST_F(SimulationWindowTest, FirstPeriodIsTheRainFilesPeriod) {
  ASSERT_TRUE(controller->openProject(kExample));
  TK7Model* m = controller->model();
  // Points every gauge of the model at the test rain file. The dynamic_cast skips elements that
  // are not gauges.
  for (int i = 0; i < m->Count(); ++i) {
    if (auto* gauge = dynamic_cast<TREG*>(ElementOf(m->Items(i)))) {
      gauge->SetFileName(LOMIRA_TEST_DATA_DIR "/rain/layout_l_5min.REG");
    }
  }
  QAction* entry = window->findChild<QAction*>(QStringLiteral("Simulation_Langzeit"));
  entry->trigger();
  ASSERT_TRUE(simulation->isVisible());
  // Combines a page's date box and time box into one date and time.
  const auto shown = [this](const char* date, const char* time) {
    return simulation->findChild<QDateEdit*>(QLatin1String(date))->date().startOfDay().addSecs(
        QTime(0, 0).secsTo(simulation->findChild<QTimeEdit*>(QLatin1String(time))->time()));
  };
  EXPECT_EQ(shown("StartDate", "StartTime"), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
  // The end is midnight after the last day, so the data's 3.1.2000 ends at 4.1.2000 00:00.
  EXPECT_EQ(shown("EndDate", "EndTime"), QDateTime(QDate(2000, 1, 4), QTime(0, 0)));

  simulation->setPeriod(QDateTime(QDate(2000, 1, 2), QTime(6, 0)), QDateTime(QDate(2000, 1, 3), QTime(0, 0)));
  // Hiding and triggering the entry again must keep the period chosen before, instead of proposing
  // the file's period again.
  simulation->hide();
  entry->trigger();
  EXPECT_EQ(shown("StartDate", "StartTime"), QDateTime(QDate(2000, 1, 2), QTime(6, 0)));
}

}  // namespace
}  // namespace lomira::gui
