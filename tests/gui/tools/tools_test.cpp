// The design tool windows: calculator by keyboard, regionalisation, rain table, hydrograph
// editor and address; each changes what the core computes on "OK" and nothing on "Abbrechen".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QImage>
#include <QPainter>
#include <QTextBrowser>
#include <QFileInfo>
#include <QToolButton>

#include <cstdlib>
#include <functional>

#include "app/main_controller.h"
#include "app/main_window.h"
#include "cad/cad_view_widget.h"
#include "cad/shapes.h"
#include "model/k7model.h"
#include "model/nodes.h"
#include "report/page_painter.h"
#include "report/print_selection_dialog.h"
#include "tools/address_dialog.h"
#include "tools/ganglinien_dialog.h"
#include "tools/kostra_dialog.h"
#include "tools/regio_dialog.h"
#include "tools/tool_commands.h"
#include "tools/upn_window.h"
#include "design/calculator.h"

#include "../gui_test_app.h"

namespace lomira::gui {
namespace {

class ToolsTest : public test::GuiTest {
 protected:
  // With LOMIRA_GUI_GRAB set, the window is saved there as a picture.
  static void Grab(QWidget& w, const char* file) {
    // std::getenv returns null when LOMIRA_GUI_GRAB is unset, so in a normal run Grab does nothing
    // and the test's result never depends on it.
    if (const char* dir = std::getenv("LOMIRA_GUI_GRAB")) {
      // The window is shown and pending events are processed so that it is laid out and painted
      // before grab() takes its picture.
      w.show();
      QApplication::processEvents();
      // The picture's path is the variable's folder, a slash and the given file name; the return
      // value of save() is not checked, so a folder that cannot be written to does not fail the
      // test.
      w.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QString::fromLatin1(file));
    }
  }
};

// Drives the calculator only through key presses into the X field and button clicks, checking the
// X, Y, hex, binary and status displays after each step.
TEST_F(ToolsTest, CalculatorWorksFromTheKeyboard) {
  TUpnRechner calc;
  UpnWindow window(calc);
  window.show();
  QTest::keyClicks(window.x, QStringLiteral("3"));
  // Return pushes the typed 3 from X into Y.
  QTest::keyClick(window.x, Qt::Key_Return);  // Enter acts on release: push
  EXPECT_EQ(window.y->text(), QStringLiteral("3"));
  // A comma is the decimal separator, so "4,5" is accepted as typed.
  QTest::keyClicks(window.x, QStringLiteral("4,5"));
  EXPECT_EQ(window.x->text(), QStringLiteral("4,5"));
  QTest::keyClicks(window.x, QStringLiteral("+"));
  // "+" adds Y and X and shows the sum with six decimals; Y drops to 0, hex shows the integer part
  // 7 in eight digits and binary shows 111.
  EXPECT_EQ(window.x->text(), QStringLiteral("7,500000"));  // 3 + 4.5
  EXPECT_EQ(window.y->text(), QStringLiteral("0"));
  EXPECT_EQ(window.hex->text(), QStringLiteral("00000007"));
  EXPECT_EQ(window.bin->text(), QStringLiteral("111"));
  // A point is no decimal separator here: refused, X unchanged.
  QTest::keyClicks(window.x, QStringLiteral("."));
  // X still holds the earlier result, unchanged by the refused point.
  EXPECT_EQ(window.x->text(), QStringLiteral("7,500000"));

  // After a result a digit starts a new X and lifts the result; "ln" is the natural logarithm.
  QTest::keyClicks(window.x, QStringLiteral("8"));
  EXPECT_EQ(window.y->text(), QStringLiteral("7,500000"));
  // Buttons are found by their visible text; if the label changes, the loop clicks nothing and the
  // following expectation fails.
  for (QPushButton* b : window.findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("ln")) b->click();
  // 8 is 2 cubed, so ln 8 is 3 · ln 2.
  EXPECT_EQ(window.x->text(), QStringLiteral("2,079442"));  // ln 8 = 3 · 0.693147
  // Arrow up adds 1; "1 / x" of 0 fails and leaves X.
  QTest::keyClicks(window.x, QStringLiteral("0"));
  for (QPushButton* b : window.findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("1 / x")) b->click();
  // X still shows the 0 that was typed, and the status line (checked next) carries the failure
  // message.
  EXPECT_EQ(window.x->text(), QStringLiteral("0"));
  EXPECT_FALSE(window.status->text().isEmpty());
  Grab(window, "upn_rechner.png");
}

// Computes one regionalisation from four typed inputs against a named row of the built-in rain
// table, then checks the error path.
TEST_F(ToolsTest, RegioComputesWithTheDesignRainAndShowsErrors) {
  const TKostraList table = TKostraList::BuiltIn();
  RegioDialog dialog(*table.Find("Muster A138 (n=0,1)"));
  QStringList warnings;
  // The dialog's warn hook is replaced so warnings are collected here instead of being shown.
  dialog.warn = [&](const QString& text) { warnings << text; };
  // The hand-worked case A of the core: AEo 10, L 2000, dH 20, CN 80 → 1615,32 l/(s·km²).
  const char* inputs[] = {"10", "2000", "20", "80"};
  // The inputs are filled in the order AEo, L, dH, CN given in the comment above.
  for (int i = 0; i < 4; ++i) dialog.inputs[static_cast<std::size_t>(i)]->setText(QString::fromLatin1(inputs[i]));
  dialog.rechnen();
  // The result is shown with a comma and two decimals.
  EXPECT_EQ(dialog.result->text(), QStringLiteral("1615,32"));
  EXPECT_TRUE(warnings.isEmpty());
  Grab(dialog, "regionalisierung.png");

  // A height difference of 0 is invalid input: the result reads "Error" and exactly one warning
  // names the field.
  dialog.inputs[2]->setText(QStringLiteral("0"));
  dialog.rechnen();
  EXPECT_EQ(dialog.result->text(), QStringLiteral("Error"));
  EXPECT_EQ(warnings, QStringList{QStringLiteral("Eingabefehler: Höhendifferenz")});
}

// Ändern, a value typed into the panel, Übernehmen and then OK or Abbrechen.
TEST_F(ToolsTest, RainDialogTakesOverTheEditedRowOnlyOnOk) {
  // The same steps run twice, ending once with OK and once with Abbrechen; SCOPED_TRACE labels
  // which pass a failure came from.
  for (const bool confirm : {true, false}) {
    SCOPED_TRACE(confirm ? "OK" : "Abbrechen");
    // A fresh table for each pass keeps the OK pass from changing what the Abbrechen pass starts
    // with.
    TKostraList table = TKostraList::BuiltIn();
    const TSpenden before = *table.Find("Reinhold (n=1,0)");
    // Opening with a row's name preselects that row, here row 4.
    KostraDialog dialog(table, QStringLiteral("Muster A138 (n=0,1)"));
    dialog.show();
    EXPECT_EQ(dialog.list->currentRow(), 4);
    EXPECT_FALSE(dialog.panel->isVisible());
    dialog.aendern->click();
    EXPECT_TRUE(dialog.panel->isVisible());
    // OK stays disabled while the edit panel is open.
    EXPECT_FALSE(dialog.ok->isEnabled());
    // Field 0 is the name, field 1 is n and fields 2 onward are the intensities from 5 min, so
    // index 4 is the third duration, 15 min.
    QLineEdit* r15 = dialog.panelFields[4];  // "15 min"
    EXPECT_EQ(r15->text(), QStringLiteral("176,40"));
    // selectAll makes the typed text replace the field's contents; the name field below is not
    // selected, so " neu" is appended to the name.
    r15->selectAll();
    QTest::keyClicks(r15, QStringLiteral("181,234"));
    QTest::keyClicks(dialog.panelFields[0], QStringLiteral(" neu"));
    if (confirm) Grab(dialog, "regenspenden_aendern.png");
    // Übernehmen writes the panel into the list row only; the table itself changes only on OK.
    dialog.uebernehmen->click();
    EXPECT_FALSE(dialog.panel->isVisible());
    EXPECT_EQ(dialog.list->item(4, 4)->text(), QStringLiteral("181,234"));  // as typed
    EXPECT_EQ(table.Item(4).R15(), 176.4);                                  // not yet in the table
    if (confirm) {
      Grab(dialog, "regenspenden.png");
      dialog.ok->click();
      EXPECT_EQ(dialog.result(), QStringLiteral("Muster A138 (n=0,1) neu"));
      EXPECT_EQ(table.Item(4).Name, "Muster A138 (n=0,1) neu");
      EXPECT_EQ(table.Item(4).R15(), 181.234);  // full precision
      // The name change is recorded as one rename.
      ASSERT_EQ(dialog.renames().size(), 1u);
    } else {
      // With Abbrechen the row keeps its name and its 15-minute value.
      dialog.abbrechen->click();
      EXPECT_EQ(dialog.result(), QStringLiteral("Muster A138 (n=0,1)"));
      EXPECT_EQ(table.Item(4).Name, "Muster A138 (n=0,1)");
      EXPECT_EQ(table.Item(4).R15(), 176.4);
    }
    // The untouched row is exactly what it was (the list showed it rounded).
    EXPECT_EQ(table.Item(0).R, before.R);
  }
}

TEST_F(ToolsTest, RainDialogAddsARowForALocation) {
  TKostraList table = TKostraList::BuiltIn();
  KostraDialog dialog(table, QStringLiteral("Reinhold (n=1,0)"));
  dialog.show();
  // "Neu" appends a seventh row after the six built-in ones and opens the panel for it.
  dialog.neu->click();
  EXPECT_EQ(dialog.list->rowCount(), 7);
  EXPECT_TRUE(dialog.panel->isVisible());
  QTest::keyClicks(dialog.panelFields[0], QStringLiteral("KOSTRA Bremen D5"));
  dialog.panelFields[1]->selectAll();
  QTest::keyClicks(dialog.panelFields[1], QStringLiteral("0,2"));
  // 18 intensities of the location, 5 min … 72 h (a falling row of whole numbers).
  for (int k = 0; k < 18; ++k) {
    // The offset of 2 skips the name and n fields.
    QLineEdit* field = dialog.panelFields[static_cast<std::size_t>(k + 2)];
    field->selectAll();
    // k = 0 gives 400 and each step lowers it by 20, down to 60 at k = 17.
    QTest::keyClicks(field, QString::number(400 - 20 * k));
  }
  dialog.uebernehmen->click();
  // OK stores the new row at index 6 of the table.
  dialog.ok->click();
  ASSERT_EQ(table.Count(), 7);
  EXPECT_EQ(table.Item(6).Name, "KOSTRA Bremen D5");
  EXPECT_DOUBLE_EQ(table.Item(6).n, 0.2);
  EXPECT_DOUBLE_EQ(table.Item(6).R[0], 400.0);
  EXPECT_DOUBLE_EQ(table.Item(6).R[17], 60.0);  // 400 − 20 · 17
  EXPECT_EQ(dialog.result(), QStringLiteral("KOSTRA Bremen D5"));
}

// Edits a built-in daily profile hour by hour and checks that OK appends it under a new name while
// Abbrechen leaves the list as it was.
TEST_F(ToolsTest, HydrographEditorAppendsOnOkAndNothingOnAbbrechen) {
  for (const bool confirm : {true, false}) {
    SCOPED_TRACE(confirm ? "OK" : "Abbrechen");
    TSWGanglinien list = TSWGanglinien::BuiltIn();
    const int count = list.Count();
    GanglinienDialog dialog(list);
    QStringList warnings;
    dialog.warn = [&](const QString& text) { warnings << text; };
    dialog.show();
    // Index 1 loads the village's profile as the starting values.
    dialog.base->setCurrentIndex(1);  // the village: 0 at midnight, 3 at noon
    // There is one up and one down button per hour, 24 of each.
    ASSERT_EQ(dialog.up.size(), 24u);
    // Each click moves that hour's factor by 0.1.
    dialog.up[0]->click();     // 0 → 0.1
    dialog.down[12]->click();  // 3 → 2.9
    EXPECT_EQ(dialog.table->item(0, 1)->text(), QStringLiteral("0,1"));
    EXPECT_EQ(dialog.table->item(12, 1)->text(), QStringLiteral("2,9"));
    // Row 25 holds the sum of the factors, which stays at 24 because the two steps cancel.
    EXPECT_EQ(dialog.table->item(25, 1)->text(), QStringLiteral("24,0"));  // 24 + 0.1 − 0.1
    dialog.name->setText(QStringLiteral("Dorf mit Nachtabfluss"));
    if (!confirm) {
      // Buttons are found by object name; continue skips the OK checks for the Abbrechen pass.
      dialog.findChild<QPushButton*>(QStringLiteral("Abbrechen"))->click();
      EXPECT_EQ(list.Count(), count);
      continue;
    }
    Grab(dialog, "ganglinien_editor.png");
    // The same name again in other letter case is refused and the editor stays open.
    dialog.name->setText(QString::fromStdString(list.Item(0).Name).toUpper());
    dialog.findChild<QPushButton*>(QStringLiteral("OK"))->click();
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Eine Ganglinie mit diesem Namen existiert bereits.")});
    EXPECT_EQ(list.Count(), count);
    dialog.name->setText(QStringLiteral("Dorf mit Nachtabfluss"));
    dialog.findChild<QPushButton*>(QStringLiteral("OK"))->click();
    ASSERT_EQ(list.Count(), count + 1);
    // added() returns the index of the new entry, which is the old count.
    EXPECT_EQ(dialog.added(), count);
    EXPECT_EQ(list.Item(count).Name, "Dorf mit Nachtabfluss");
    EXPECT_DOUBLE_EQ(list.Item(count).H[0], 0.1);
    EXPECT_DOUBLE_EQ(list.Item(count).H[12], 2.9);
  }
}

// "&Hilfe" of every tool window opens the manual at the page that explains it.
TEST_F(ToolsTest, HelpButtonsOpenTheirPageOfTheManual) {
  TKostraList table = TKostraList::BuiltIn();
  TSWGanglinien daily = TSWGanglinien::BuiltIn();
  TUpnRechner calc;
  // Each case names the window, builds a fresh dialog of that kind and gives the manual page its
  // help must open.
  struct Case {
    const char* what;
    std::function<std::unique_ptr<QDialog>()> make;
    const char* page;
  };
  const Case cases[] = {
      {"Regenspenden", [&] { return std::make_unique<KostraDialog>(table, QString()); }, "werkzeuge.md"},
      {"Ganglinien-Editor", [&] { return std::make_unique<GanglinienDialog>(daily); }, "werkzeuge.md"},
      {"Regionalisierung", [&] { return std::make_unique<RegioDialog>(table.Item(0)); }, "werkzeuge.md"},
      {"UPN-Rechner", [&] { return std::make_unique<UpnWindow>(calc); }, "werkzeuge.md"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<QDialog> dialog = c.make();
    dialog->show();
    // The button is looked up by its object name "Hilfe", not by its label "&Hilfe".
    auto* help = dialog->findChild<QPushButton*>(QStringLiteral("Hilfe"));
    ASSERT_NE(help, nullptr);
    help->click();
    // After the click the dialog has a child text browser named "HelpBrowser".
    auto* browser = dialog->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
    ASSERT_NE(browser, nullptr);
    // Only the file name of the browser's source is compared, so the manual's folder does not
    // matter.
    EXPECT_EQ(QFileInfo(browser->source().toLocalFile()).fileName(), QString::fromLatin1(c.page));
    // Non-empty text shows that the page was actually loaded.
    EXPECT_FALSE(browser->toPlainText().isEmpty());
  }
}

// "&Drucken" of the rain dialog and the hydrograph editor: the pages show what the window shows,
// and the page painter puts them on paper.
TEST_F(ToolsTest, RainDialogAndHydrographEditorPrintTheirPages) {
  TKostraList table = TKostraList::BuiltIn();
  KostraDialog rain(table, QString::fromStdString(table.Item(2).Name));
  std::vector<TPageDocument> printed;
  // The print hook collects each document here instead of sending it to a printer.
  rain.print = [&](const TPageDocument& doc) { printed.push_back(doc); };
  rain.findChild<QPushButton*>(QStringLiteral("Drucken"))->click();

  TSWGanglinien daily = TSWGanglinien::BuiltIn();
  GanglinienDialog hydro(daily);
  hydro.print = [&](const TPageDocument& doc) { printed.push_back(doc); };
  hydro.name->setText(QStringLiteral("Dorf mit Nachtabfluss"));
  // Raises hour 3 so the printed table can be checked for that hour's new factor.
  hydro.up[3]->click();
  hydro.findChild<QPushButton*>(QStringLiteral("Drucken"))->click();

  // Each "Drucken" click hands over exactly one document.
  ASSERT_EQ(printed.size(), 2u);
  ASSERT_EQ(printed[0].Pages.size(), 1u);
  const std::string rainText = printed[0].Pages[0].PlainText();
  EXPECT_NE(rainText.find("gewählte Regenreihe: " + table.Item(2).Name), std::string::npos) << rainText;
  ASSERT_EQ(printed[1].Pages.size(), 1u);
  const std::string hydroText = printed[1].Pages[0].PlainText();
  EXPECT_NE(hydroText.find("Name der neuen Ganglinie: Dorf mit Nachtabfluss"), std::string::npos) << hydroText;
  // The clicked hour shows its new factor in the printed table as in the window's.
  EXPECT_NE(hydroText.find("3 " + hydro.table->item(3, 1)->text().toStdString()), std::string::npos) << hydroText;
  for (const TPageDocument& doc : printed) {
    // A page is landscape when it is wider than high.
    const bool landscape = doc.Pages[0].WidthMm > doc.Pages[0].HeightMm;
    // 840 × 1188 pixels is 210 × 297 mm at 4 pixels per mm, swapped for landscape.
    QImage image(landscape ? 1188 : 840, landscape ? 840 : 1188, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      paintPage(painter, doc.Pages[0], QRectF(0, 0, image.width(), image.height()));
    }
    if (const char* dir = std::getenv("LOMIRA_GUI_GRAB")) {
      // Comparing the address of doc with that of printed[0] numbers the files 1 and 2.
      image.save(QString::fromLocal8Bit(dir) + QStringLiteral("/druck_%1.png").arg(&doc == &printed[0] ? 1 : 2));
    }
    // Pixels darker than gray 200 count as ink; more than 500 of them show that the page painter
    // drew the page's content.
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
    EXPECT_GT(ink, 500);
  }
}

TEST_F(ToolsTest, AddressDialogReturnsTheTypedRecord) {
  // The record has seven fields: the first four are name, street, postcode and town, and the tests
  // below use index 4 as the telephone.
  const TAdresse start{"Büro Weser", "Am Deich 7", "28195", "Bremen", "", "", ""};
  AddressDialog dialog(start);
  // An untouched dialog returns the record it was given.
  EXPECT_EQ(dialog.address(), start);
  // Spaces around the telephone number are trimmed when the record is read back.
  dialog.fields[4]->setText(QStringLiteral(" 0421 1234 "));
  // "D-28195 Bremen" is cut to its first seven characters, "D-28195".
  dialog.fields[2]->setText(QStringLiteral("D-28195 Bremen"));  // cut to 7 characters
  const TAdresse typed = dialog.address();
  EXPECT_EQ(typed.Telefon, "0421 1234");
  EXPECT_EQ(typed.PLZ, "D-28195");
  Grab(dialog, "adresse.png");
}

// The menu commands in the main window: the address reaches the title block, the rain table's
// chosen row becomes the project's design rain, "Abbrechen" changes nothing.
class ToolCommandsTest : public ToolsTest {
 protected:
  // Builds the main window and controller as the simulation fixture does, but without clearing the
  // settings and without fetching the simulation window.
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    QDir(folder.path()).mkpath(QStringLiteral("programm"));
    TAppPaths paths;
    paths.UserDataDir = folder.filePath(QStringLiteral("programm")).toStdString();
    UiHooks hooks;
    hooks.askText = [](const QString&, const QString&, const QString& text) -> std::optional<QString> { return text; };
    hooks.warn = [this](const QString& text) { warnings << text; };
    // Every question is answered No and both file dialogs act as cancelled.
    hooks.ask = [](const QString&, TButtons) { return TAnswer::No; };
    hooks.openFileName = [](const QString&, const QString&) { return QString(); };
    hooks.saveFileName = [](const QString&, const QString&) { return QString(); };
    // Without a dialogHook every modal dialog returns 0, that is rejected.
    hooks.execDialog = [this](QDialog& dialog) { return dialogHook ? dialogHook(dialog) : 0; };
    hooks.popup = [](QMenu&, const QPoint&) {};
    hooks.showProtocol = [](const QStringList&) {};
    window = std::make_unique<MainWindow>();
    controller = new MainController(*window, paths, hooks);
  }
  void TearDown() override {
    window->setCloseQuery({});
    window.reset();
  }
  // Menu actions are found by their object names.
  QAction* action(const char* name) { return window->findChild<QAction*>(QString::fromLatin1(name)); }

  QTemporaryDir folder;
  std::unique_ptr<MainWindow> window;
  MainController* controller = nullptr;
  std::function<int(QDialog&)> dialogHook;
  QStringList warnings;
};

TEST_F(ToolCommandsTest, AddressFillsTheTitleBlockAndSurvivesANewProject) {
  TK7Model& m = *controller->model();
  // The title block is added as an IMP shape; dynamic_cast yields null if the model returns
  // another shape type.
  auto* block = dynamic_cast<TCadIMP*>(m.AddShapeAt("IMP", "Schriftfeld", 100, 100));
  ASSERT_NE(block, nullptr);
  ASSERT_TRUE(action("Kunde_Adresse")->isEnabled());

  // The hook types a name and a town, then rejects, which stands for "Abbrechen".
  dialogHook = [](QDialog& d) {
    auto& dialog = dynamic_cast<AddressDialog&>(d);
    dialog.fields[0]->setText(QStringLiteral("Büro Weser"));
    dialog.fields[3]->setText(QStringLiteral("Bremen"));
    return static_cast<int>(QDialog::Rejected);
  };
  action("Kunde_Adresse")->trigger();
  EXPECT_EQ(block->Val.find("Bremen"), std::string::npos);  // "Abbrechen": nothing taken over

  dialogHook = [](QDialog& d) {
    auto& dialog = dynamic_cast<AddressDialog&>(d);
    dialog.fields[0]->setText(QStringLiteral("Büro Weser"));
    dialog.fields[3]->setText(QStringLiteral("Bremen"));
    return static_cast<int>(QDialog::Accepted);
  };
  action("Kunde_Adresse")->trigger();
  // Fields() gives the title block's fields: 0 is the name, 3 the town and 8 the project name of
  // the current net.
  const auto fields = block->Fields();
  ASSERT_GE(fields.size(), 12u);
  EXPECT_EQ(fields[0], "Büro Weser");
  EXPECT_EQ(fields[3], "Bremen");
  EXPECT_EQ(fields[8], m.CurrentNet()->PROJEKTNAME);
  // The accepted record is also kept in the model's address table.
  EXPECT_EQ(m.Tables.CDSAdresse.AsString("ORT"), "Bremen");
  EXPECT_TRUE(warnings.isEmpty());
  if (std::getenv("LOMIRA_GUI_GRAB")) {
    window->resize(1100, 760);
    controller->view().zoomAll();
    Grab(*window, "schriftfeld.png");
  }

  // The record lives in the user data folder: a new project gets it too.
  ASSERT_TRUE(controller->newProject());
  // The address table of the new project comes from the same record, so the town is still there.
  EXPECT_EQ(controller->model()->Tables.CDSAdresse.AsString("ORT"), "Bremen");
}

TEST_F(ToolCommandsTest, ChosenRainRowBecomesTheProjectsDesignRain) {
  TNET& node = *controller->model()->CurrentNet();
  // The current design rain's name is kept to check that "Abbrechen" restores it.
  const std::string given = node.DesignRain.Name;
  ASSERT_TRUE(action("Zusaetzlich_RegenEditor")->isEnabled());

  // "Abbrechen" after choosing another line: the design rain stays.
  dialogHook = [](QDialog& d) {
    auto& dialog = dynamic_cast<KostraDialog&>(d);
    // Choosing row 4 and then cancelling must not change the node.
    dialog.list->selectRow(4);
    dialog.abbrechen->click();
    return static_cast<int>(QDialog::Rejected);
  };
  action("Zusaetzlich_RegenEditor")->trigger();
  EXPECT_EQ(node.DesignRain.Name, given);

  // "OK" on line 4 after raising its 15-minute value: the node takes row and value;
  // its runoff-coefficient row follows the new r15 = 200 (the table's 180 … 225 interval).
  dialogHook = [](QDialog& d) {
    auto& dialog = dynamic_cast<KostraDialog&>(d);
    dialog.list->selectRow(4);
    dialog.aendern->click();
    // setText alone does not emit textEdited, so the signal is emitted by hand to let the dialog
    // register the edit as if it were typed.
    dialog.panelFields[4]->setText(QStringLiteral("200"));
    emit dialog.panelFields[4]->textEdited(QStringLiteral("200"));
    dialog.uebernehmen->click();
    dialog.ok->click();
    return static_cast<int>(QDialog::Accepted);
  };
  action("Zusaetzlich_RegenEditor")->trigger();
  EXPECT_EQ(node.DesignRain.Name, "Muster A138 (n=0,1)");
  EXPECT_EQ(node.DesignRain.R15(), 200.0);
  // The node's coefficients are those that TAbflussbeiwerte::ForR15 gives for 200.
  EXPECT_EQ(node.Coefficients.a, TAbflussbeiwerte::ForR15(200).a);
  // The session's rain table keeps the edited 15-minute value as well as the node.
  EXPECT_EQ(controller->session().Kostra().Find("Muster A138 (n=0,1)")->R15(), 200.0);
}

}  // namespace
}  // namespace lomira::gui
