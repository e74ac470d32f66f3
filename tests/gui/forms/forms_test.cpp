// The component forms on the example project, offscreen: every form opens on a component,
// takes one changed input and shows the changed design value in its result list; "OK" is one
// undo step; a refused text keeps the form open.
#include <gtest/gtest.h>

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUndoStack>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "app/main_controller.h"
#include "app/main_window.h"
#include "forms/area_editor.h"
#include "forms/component_form.h"
#include "forms/form_launcher.h"
#include "forms/street_list.h"
#include "forms/form_session.h"
#include "cad/shapes.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/rain_gauge.h"
#include "model/structures.h"
#include "simulation/dwd_rain.h"
#include "model/discharge_point.h"
#include "model/infiltration.h"
#include "project/user_address.h"
#include "tools/ganglinien_dialog.h"
#include "tools/kostra_dialog.h"

#include "../gui_test_app.h"

namespace lomira::gui {
namespace {

namespace fs = std::filesystem;

class FormsTest : public test::GuiTest {
 protected:
  void SetUp() override {
    QSettings().clear();
    ASSERT_TRUE(folder.isValid());
    // A copy of the example next to a copy of its rain folder, as the project expects them.
    const fs::path root = fs::path(folder.path().toStdString());
    const fs::path examples = fs::path(LOMIRA_SOURCE_DIR) / "examples";
    fs::create_directories(root / "Kleinstadt");
    for (const auto& f : fs::directory_iterator(examples / "Kleinstadt")) {
      fs::copy_file(f.path(), root / "Kleinstadt" / f.path().filename());
    }
    fs::create_directories(root / "programm");
    TAppPaths paths;
    paths.UserDataDir = (root / "programm").string();
    UiHooks hooks;
    hooks.askText = [](const QString&, const QString&, const QString& text) -> std::optional<QString> { return text; };
    hooks.warn = [this](const QString& text) { warnings.append(text); };
    hooks.ask = [](const QString&, TButtons) { return TAnswer::No; };
    hooks.openFileName = [](const QString&, const QString&) { return QString(); };
    hooks.saveFileName = [](const QString&, const QString&) { return QString(); };
    hooks.execDialog = [this](QDialog& dialog) {
      auto* form = qobject_cast<ComponentForm*>(&dialog);
      if (!form && onOtherDialog) return onOtherDialog(dialog);
      if (!form || !onForm) return static_cast<int>(QDialog::Rejected);
      onForm(*form);
      return dialog.result();
    };
    hooks.popup = [](QMenu&, const QPoint&) {};
    hooks.showProtocol = [](const QStringList&) {};
    window = std::make_unique<MainWindow>();
    controller = new MainController(*window, paths, hooks);
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(controller->openProject(QString::fromStdString((root / "Kleinstadt" / "Kleinstadt.L21").string())));
  }

  void TearDown() override {
    window->setCloseQuery({});
    delete controller;
    window.reset();
  }

  TCadShape* Shape(const char* name) {
    const int i = model()->ElementListIndexOf(name);
    return i < 0 ? nullptr : model()->ElementList()[static_cast<std::size_t>(i)].Shape;
  }
  TK7Model* model() { return controller->model(); }

  // Types text into the field's control as a user would.
  static void Type(ComponentForm& form, const char* field, const QString& text) {
    QWidget* w = form.binder().editor(QString::fromLatin1(field));
    ASSERT_NE(w, nullptr) << field;
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
      box->setChecked(text == QStringLiteral("TRUE"));
      return;
    }
    // A field with fixed choices: the choice whose stored value is the text.
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
      const int i = combo->findData(text);
      ASSERT_GE(i, 0) << field;
      combo->setCurrentIndex(i);
      emit combo->activated(i);
      return;
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
      for (QRadioButton* b : group->findChildren<QRadioButton*>()) {
        if (b->property("value").toString() == text) {
          b->click();
          return;
        }
      }
      FAIL() << field << " has no choice " << text.toStdString();
    }
    auto* edit = qobject_cast<QLineEdit*>(w);
    ASSERT_NE(edit, nullptr) << field;
    edit->setText(text);
    emit edit->textEdited(text);
  }

  // The cell of a result list: the row whose first column is caption, the given column.
  static QString Cell(ComponentForm& form, const QString& list, const QString& caption, int column) {
    QTreeWidget* tree = form.resultList(list);
    if (!tree) return QStringLiteral("<keine Liste %1>").arg(list);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = tree->topLevelItem(i);
      if (item->text(0) == caption || item->text(1) == caption) return item->text(column);
    }
    return QStringLiteral("<keine Zeile %1>").arg(caption);
  }

  QTemporaryDir folder;
  std::unique_ptr<MainWindow> window;
  MainController* controller = nullptr;
  std::function<void(ComponentForm&)> onForm;
  // Dialogs a form opens (hydrograph editor, ...): rejected unless set.
  std::function<int(QDialog&)> onOtherDialog;
  QStringList warnings;
};

// One case per form: the component, what is typed, and where the changed value shows.
struct FormCase {
  const char* component;
  const char* formClass;
  std::function<void(ComponentForm&)> change;
  std::function<void(ComponentForm&)> check;
};

TEST_F(FormsTest, EveryFormShowsTheChangedDesignValue) {
  // Components the example lacks, added to the copy: a natural catchment, an AEK area, the
  // five infiltration facilities (the storm-water net drains to the surface infiltration).
  for (const char* code : {"AEO", "AEK", "VFL", "VBE", "VMU", "VRI", "VSC"}) {
    ASSERT_NE(model()->AddComponent(code, std::string("Neu ") + code, 2000, 2000), nullptr) << code;
  }
  ASSERT_TRUE(Shape("Sonnenhang Regenwasser")->SetParent(Shape("Neu VFL")));
  model()->Recalculate();

  const auto q = [](const char* s) { return QString::fromUtf8(s); };
  const std::vector<FormCase> cases = {
      // Storage tank: "Mischwasserabfluss zur Kläranlage" Q_M is the throttle flow itself.
      {"RÜB Marktplatz", "TFormEBW", [](ComponentForm& f) { Type(f, "QM", "61,5"); },
       [&](ComponentForm& f) { EXPECT_EQ(Cell(f, q("Bemessung"), q("Q_M"), 2), q("61,50")); }},
      // Overflow without throttle flow: nothing passes on, every case of "Ablauf" carries 0 l/s.
      {"RÜ Mühlweg", "TFormEBW", [](ComponentForm& f) { Type(f, "QM", "0"); },
       [&](ComponentForm& f) {
         for (int c = 1; c <= 10; ++c) EXPECT_EQ(Cell(f, q("Ablauf"), q("Q [l/s]"), c), q("0")) << c;
       }},
      // Settling tank: Q_krit = QM + MaxQKUE = 30 + 20 = 50 l/s.
      {"RKB Sonnenhang", "TFormEBW",
       [](ComponentForm& f) {
         Type(f, "QM", "30");
         Type(f, "MaxQKUE", "20");
       },
       [&](ComponentForm& f) { EXPECT_EQ(Cell(f, q("Bemessung"), q("Q_krit"), 2), q("50,00")); }},
      // Plant: the outflow carries the plant's outflow concentration of BSB5 in every case.
      {"Kläranlage Kleinstadt", "TFormKLG", [](ComponentForm& f) { Type(f, "BSB", "7,5"); },
       [&](ComponentForm& f) { EXPECT_EQ(Cell(f, q("Ablauf"), q("BSB5 [mg/l]"), 1), q("7,50")); }},
      // Local measure removing all BSB5: its outflow holds none.
      {"RBF Schwarzbachaue", "TFormOMA", [](ComponentForm& f) { Type(f, "BSB", "100"); },
       [&](ComponentForm& f) { EXPECT_EQ(Cell(f, q("Ablauf"), q("BSB5 [mg/l]"), 1), q("0,00")); }},
      // Discharge point throttled to 0 l/s: the river stretch carries no mixed water.
      {"Einleitung Schwarzbach", "TFormEST",
       [](ComponentForm& f) {
         Type(f, "Abflussdrosselung", "TRUE");
         Type(f, "QD", "0");
       },
       [&](ComponentForm& f) {
         EXPECT_EQ(Cell(f, q("Gewässerabschnitt"), q("Q [l/s]"), 1), q("0"));
         EXPECT_FALSE(f.binder().editor(QStringLiteral("QD"))->isHidden());
       }},
      // Surface infiltration: 10^7·0,00001/(2·100) = 0,5 < 1, the soil is too tight: no area.
      {"Neu VFL", "TFormVFL",
       [](ComponentForm& f) {
         Type(f, "KF", "0,00001");
         Type(f, "R", "100");
       },
       [&](ComponentForm& f) { EXPECT_EQ(Cell(f, q("Ergebnisse"), q("As"), 2), q("--")); }},
      // Basin 10 m x 5 m, 1:2, 1 m deep: As = 50 m2, Ao = 14·9 = 126 m2.
      {"Neu VBE", "TFormVBE",
       [](ComponentForm& f) {
         Type(f, "LS", "10");
         Type(f, "BS", "5");
         Type(f, "M", "2");
         Type(f, "Z", "1");
       },
       [&](ComponentForm& f) {
         EXPECT_EQ(Cell(f, q("Ergebnisse"), q("Ao"), 2).trimmed(), q("126,00"));
         EXPECT_EQ(Cell(f, q("Ergebnisse"), q("As"), 2).trimmed(), q("50,00"));
       }},
      // Swale 10 m x 2 m, 0,3 m deep, 1:2: Bo = 2 + 2·0,3·2 = 3,2 m; ASi = (20 + 32)/2 = 26 m2;
      // V = 0,3·26 = 7,8 m3.
      {"Neu VMU", "TFormVMU",
       [](ComponentForm& f) {
         Type(f, "L", "10");
         Type(f, "B", "2");
         Type(f, "Z", "0,3");
         Type(f, "M", "2");
       },
       [&](ComponentForm& f) {
         EXPECT_EQ(Cell(f, q("Ergebnisse"), q("ASi"), 2).trimmed(), q("26,00"));
         EXPECT_EQ(Cell(f, q("Ergebnisse"), q("V"), 2).trimmed(), q("7,80"));
       }},
      // Trench without pipes, 10 m x 1 m x 0,5 m: BRs = 1,25 m, As = 12,5 m2,
      // V = 1·0,5·10·0,35 = 1,75 m3.
      {"Neu VRI", "TFormVRI",
       [](ComponentForm& f) {
         Type(f, "LR", "10");
         Type(f, "BR", "1");
         Type(f, "HR", "0,5");
       },
       [&](ComponentForm& f) {
         EXPECT_EQ(Cell(f, q("Ergebnisse"), q("As"), 2).trimmed(), q("12,50"));
         EXPECT_EQ(Cell(f, q("Ergebnisse"), q("V"), 2).trimmed(), q("1,75"));
       }},
      // Shaft with HR = 1 m: hS(A) = 2,5 m, hS(B) = 3,0 m, hF = 3,5 m.
      {"Neu VSC", "TFormVSC", [](ComponentForm& f) { Type(f, "HR", "1"); },
       [&](ComponentForm& f) {
         EXPECT_EQ(Cell(f, q("Ergebnisse"), q("hS(A)"), 2).trimmed(), q("2,50"));
         EXPECT_EQ(Cell(f, q("Ergebnisse"), q("hF"), 2).trimmed(), q("3,50"));
       }},
      // Connector: its flow time adds to the upstream flow time: 20 -> 35 min is 15 min more.
      {"Hauptsammler Talstraße", "TFormABS", [](ComponentForm& f) { Type(f, "TF", "20"); },
       [&](ComponentForm& f) {
         const double before = QLocale(QLocale::German).toDouble(Cell(f, q("Kennwerte"), q("Sum T_F"), 1));
         Type(f, "TF", "35");
         const double after = QLocale(QLocale::German).toDouble(Cell(f, q("Kennwerte"), q("Sum T_F"), 1));
         EXPECT_NEAR(after - before, 15, 0.006);
       }},
      // Rain gauge: a file that does not exist gives the one line of the information memo.
      {"Regenschreiber Görlitz", "TFormREG", [](ComponentForm& f) { Type(f, "FileName", "gibt-es-nicht.REG"); },
       [&](ComponentForm& f) {
         auto* info = f.findChild<QPlainTextEdit*>(QStringLiteral("Information"));
         ASSERT_NE(info, nullptr);
         EXPECT_EQ(info->toPlainText(), q("Ungültige Regendatei kann nicht geöffnet werden."));
       }},
      // Project node: the 15-minute intensity of the design rain row is the chart's third bar;
      // the result bar's rain list of a net with a flow time below 15 min would show it.
      {"geschlossenes Siedlungsgebiet", "TFormNET", [](ComponentForm& f) { Type(f, "KOS.R15", "123,4"); },
       [&](ComponentForm& f) {
         ASSERT_NE(f.session().Element().DesignRain(), nullptr);
         EXPECT_DOUBLE_EQ(f.session().Element().DesignRain()->R15(), 123.4);
       }},
      // Net: a new sub-area of 10 ha adds 10 ha to "Einzugsgebietsgröße".
      {"Altstadt", "TFormKEZ",
       [](ComponentForm& f) {
         auto* editor = f.findChild<AreaEditor*>();
         ASSERT_NE(editor, nullptr);
         const QString before = Cell(f, QStringLiteral("Flächen"), QStringLiteral("Einzugsgebietsgröße"), 2);
         f.setProperty("before", QLocale(QLocale::German).toDouble(before.trimmed()));
         editor->openPanel(-1);
         const QStringList texts = {QStringLiteral("Neubaugebiet"), QStringLiteral("10"), QStringLiteral("0,9"),
                                    QStringLiteral("50"), QStringLiteral("2")};
         for (std::size_t i = 0; i < editor->edits().size(); ++i) editor->edits()[i]->setText(texts[static_cast<qsizetype>(i)]);
         EXPECT_TRUE(editor->takePanel());
       },
       [&](ComponentForm& f) {
         const double after = QLocale(QLocale::German).toDouble(
             Cell(f, QStringLiteral("Flächen"), QStringLiteral("Einzugsgebietsgröße"), 2).trimmed());
         EXPECT_NEAR(after - f.property("before").toDouble(), 10, 0.006);
       }},
      // Natural catchment and AEK area: a sub-area of 5 ha makes 5 ha in all.
      {"Neu AEO", "TFormAEO",
       [](ComponentForm& f) {
         auto* editor = f.findChild<AreaEditor*>();
         ASSERT_NE(editor, nullptr);
         editor->openPanel(-1);
         const QStringList texts = {QStringLiteral("Wald"), QStringLiteral("5"), QStringLiteral("60")};
         for (std::size_t i = 0; i < editor->edits().size(); ++i) editor->edits()[i]->setText(texts[static_cast<qsizetype>(i)]);
         EXPECT_TRUE(editor->takePanel());
       },
       [&](ComponentForm& f) { EXPECT_EQ(Cell(f, q("Teilflächen"), q("Summe"), 1), q("5,00")); }},
      {"Neu AEK", "TFormAEK",
       [](ComponentForm& f) {
         auto* editor = f.findChild<AreaEditor*>();
         ASSERT_NE(editor, nullptr);
         editor->openPanel(-1);
         const QStringList texts = {QStringLiteral("Hof"), QStringLiteral("5"), QStringLiteral("1"),
                                    QStringLiteral("40"), QStringLiteral("2")};
         for (std::size_t i = 0; i < editor->edits().size(); ++i) editor->edits()[i]->setText(texts[static_cast<qsizetype>(i)]);
         EXPECT_TRUE(editor->takePanel());
       },
       [&](ComponentForm& f) {
         EXPECT_EQ(Cell(f, q("Kennwerte"), q("A_E"), 1), q("5,00"));
         // 40 % of 5 ha are paved.
         EXPECT_EQ(Cell(f, q("Kennwerte"), q("A_b,a"), 1), q("2,00"));
       }},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.component);
    TCadShape* shape = Shape(c.component);
    ASSERT_NE(shape, nullptr);
    bool shown = false;
    onForm = [&](ComponentForm& form) {
      shown = true;
      EXPECT_EQ(form.objectName(), QString::fromLatin1(c.formClass));
      c.change(form);
      c.check(form);
      form.reject();
    };
    openEditor(*controller, shape);
    EXPECT_TRUE(shown);
  }
}

TEST_F(FormsTest, OkIsOneUndoStepAndSurvivesSaveAndOpen) {
  TCadShape* shape = Shape("RÜB Marktplatz");
  ASSERT_NE(shape, nullptr);
  auto* tank = dynamic_cast<TRUB*>(ElementOf(shape));
  const int before = tank->V;
  ASSERT_NE(before, 1500);
  QUndoStack* stack = controller->undoStack();
  const int steps = stack->count();
  QString required;
  onForm = [&](ComponentForm& form) {
    const QString was = Cell(form, QStringLiteral("Bemessung"), QStringLiteral("Q_M"), 2);
    Type(form, "QM", "80");
    EXPECT_NE(Cell(form, QStringLiteral("Bemessung"), QStringLiteral("Q_M"), 2), was);
    Type(form, "V", "1500");
    form.accept();
  };
  openEditor(*controller, shape);
  EXPECT_EQ(tank->V, 1500);
  EXPECT_DOUBLE_EQ(tank->QM, 80);
  ASSERT_EQ(stack->count(), steps + 1);
  stack->undo();
  tank = dynamic_cast<TRUB*>(ElementOf(Shape("RÜB Marktplatz")));
  EXPECT_EQ(tank->V, before);
  stack->redo();
  tank = dynamic_cast<TRUB*>(ElementOf(Shape("RÜB Marktplatz")));
  EXPECT_EQ(tank->V, 1500);

  ASSERT_TRUE(controller->saveProject());
  const QString file = QString::fromStdString(model()->Name) + QStringLiteral(".L21");
  ASSERT_TRUE(controller->closeProject());
  ASSERT_TRUE(controller->openProject(file));
  tank = dynamic_cast<TRUB*>(ElementOf(Shape("RÜB Marktplatz")));
  ASSERT_NE(tank, nullptr);
  EXPECT_EQ(tank->V, 1500);
  EXPECT_DOUBLE_EQ(tank->QM, 80);
}

TEST_F(FormsTest, RefusedTextKeepsTheFormOpenAndStoresNothing) {
  TCadShape* shape = Shape("RÜB Marktplatz");
  auto* tank = dynamic_cast<TRUB*>(ElementOf(shape));
  const double qm = tank->QM;
  const int steps = controller->undoStack()->count();
  onForm = [&](ComponentForm& form) {
    Type(form, "QM", "fünf");
    QWidget* edit = form.binder().editor(QStringLiteral("QM"));
    EXPECT_TRUE(edit->property("invalid").toBool());
    EXPECT_TRUE(form.statusBar()->currentMessage().contains(QStringLiteral("keine Zahl")));
    form.accept();
    EXPECT_NE(form.result(), QDialog::Accepted);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("\"Drosselabfluss\"")));
    form.reject();
  };
  openEditor(*controller, shape);
  EXPECT_DOUBLE_EQ(tank->QM, qm);
  EXPECT_EQ(controller->undoStack()->count(), steps);
}

TEST_F(FormsTest, ResultBarShowsCaptionsValuesAndUnitsOfTheSelectedComponent) {
  controller->chooseEntry(model()->ElementListIndexOf("RÜB Marktplatz"));
  window->TabControl1->setCurrentIndex(1);  // "Abfluss": the component itself
  QTreeWidget* list = window->ListViewRUEB;
  bool found = false;
  const auto* tank = dynamic_cast<const TRUB*>(ElementOf(Shape("RÜB Marktplatz")));
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list->topLevelItem(i);
    if (!item->text(0).endsWith(QStringLiteral(" Q_M"))) continue;
    found = true;
    // The row of the throttle flow shows the project's QM in l/s, not a shifted label.
    EXPECT_EQ(item->text(1), QLocale(QLocale::German).toString(tank->QM, 'f', 2));
    EXPECT_EQ(item->text(2), QStringLiteral("l/s"));
  }
  EXPECT_TRUE(found);
  // The notes of the design pass ("Fehlerhinweise") are there from the opening on: the
  // example has a component with notes, and selecting it shows them.
  const TElement* noted = nullptr;
  for (const TElementListEntry& entry : model()->ElementList()) {
    const TElement* e = ElementOf(entry.Shape);
    if (e && !e->Messages.empty()) {
      noted = e;
      break;
    }
  }
  ASSERT_NE(noted, nullptr);
  controller->chooseEntry(model()->ElementListIndexOf(noted->Name()));
  QStringList lines;
  for (const std::string& m : noted->Messages) lines.append(QString::fromStdString(m));
  EXPECT_EQ(window->Memo1->toPlainText(), lines.join(QLatin1Char('\n')));
  EXPECT_TRUE(window->Memo1->toPlainText().startsWith(QString::fromStdString(noted->Messages.front())));
}

TEST_F(FormsTest, NetFormOffersTheTabsOfItsNetType) {
  struct Case {
    const char* net;
    const char* caption;
    QStringList present;
    QStringList absent;
    const char* start = "Flächen";  // the tab the form opens on
  };
  const Case cases[] = {
      {"Altstadt",
       "Mischwassernetz",
       {"Flächen", "Trockenwetter", "Hydrologie", "Ganglinien", "Abminderungswerte fD", "Kategorien"},
       {}},
      {"Sonnenhang Schmutzwasser", "Schmutzwassernetz", {"Trockenwetter", "Konzentrationen"},
       {"Flächen", "Hydrologie", "det. Nachweis", "Abminderungswerte fD", "Kategorien"},
       "Trockenwetter"},
      {"Sonnenhang Regenwasser", "Regenwassernetz", {"Flächen", "Hydrologie", "Abminderungswerte fD", "Kategorien"},
       {"Trockenwetter", "Konzentrationen", "Ganglinien"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.net);
    onForm = [&](ComponentForm& form) {
      QStringList tabs;
      for (int i = 0; i < form.inputTabs()->count(); ++i) tabs.append(form.inputTabs()->tabText(i));
      EXPECT_TRUE(form.windowTitle().startsWith(QString::fromUtf8(c.caption))) << form.windowTitle().toStdString();
      for (const QString& t : c.present) EXPECT_TRUE(tabs.contains(t)) << t.toStdString();
      for (const QString& t : c.absent) EXPECT_FALSE(tabs.contains(t)) << t.toStdString();
      EXPECT_EQ(form.inputTabs()->tabText(form.inputTabs()->currentIndex()), QString::fromUtf8(c.start));
      form.reject();
    };
    openEditor(*controller, Shape(c.net));
  }
  // The storm-water net's infiltration rate moved to "Hydrologie" and is still edited.
  onForm = [&](ComponentForm& form) {
    EXPECT_NE(form.binder().editor(QStringLiteral("QF")), nullptr);
    form.reject();
  };
  openEditor(*controller, Shape("Sonnenhang Regenwasser"));
}

TEST_F(FormsTest, FlowSideButtonSwitchesTheResultBar) {
  window->TabControl1->setCurrentIndex(0);
  onForm = [&](ComponentForm& form) {
    auto* button = form.findChild<QPushButton*>(QStringLiteral("btnAnzeige"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Anzeige Zufluss"));
    button->click();
    EXPECT_EQ(window->resultSide(), 1);
    EXPECT_EQ(button->text(), QStringLiteral("Anzeige Abfluss"));
    // The outflow side shows the tank's own proof.
    EXPECT_GT(window->ListViewRUEB->topLevelItemCount(), 0);
    form.reject();
  };
  openEditor(*controller, Shape("RÜB Marktplatz"));
}

// "&neu >>" on the net form and the menu entry open the hydrograph editor; a hydrograph made
// there joins the project's list and the form's choice list, the net keeps its choice.
TEST_F(FormsTest, NewHydrographJoinsTheChoiceListWithoutBeingChosen) {
  const int daily = model()->SWGanglinien.Count();
  const int annual = model()->FWGanglinien.Count();
  const auto named = [](const char* name, bool confirm) {
    return [name, confirm](QDialog& d) {
      auto& editor = dynamic_cast<GanglinienDialog&>(d);
      editor.name->setText(QString::fromUtf8(name));
      editor.findChild<QPushButton*>(QString::fromLatin1(confirm ? "OK" : "Abbrechen"))->click();
      return editor.result();
    };
  };
  const int netChoice = dynamic_cast<TKEZ*>(ElementOf(Shape("Altstadt")))->SWGL;
  onForm = [&](ComponentForm& form) {
    auto* box = form.findChild<QComboBox*>(QStringLiteral("SWGL"));
    auto* button = form.findChild<QPushButton*>(QStringLiteral("btnNeuSWGL"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(button, nullptr);
    const int chosen = box->currentIndex();
    onOtherDialog = named("Altstadt Wochenende", false);
    button->click();
    EXPECT_EQ(box->count(), daily);
    onOtherDialog = named("Altstadt Wochenende", true);
    button->click();
    ASSERT_EQ(box->count(), daily + 1);
    EXPECT_EQ(box->itemText(daily), QStringLiteral("Altstadt Wochenende"));
    EXPECT_EQ(box->currentIndex(), chosen);
    form.accept();
  };
  openEditor(*controller, Shape("Altstadt"));
  ASSERT_EQ(model()->SWGanglinien.Count(), daily + 1);
  EXPECT_EQ(model()->SWGanglinien.Item(daily).Name, "Altstadt Wochenende");
  EXPECT_EQ(dynamic_cast<TKEZ*>(ElementOf(Shape("Altstadt")))->SWGL, netChoice);

  QAction* menu = window->findChild<QAction*>(QStringLiteral("Zusaetzlich_GanglinienFW"));
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->isEnabled());
  onOtherDialog = named("Talsperre", true);
  menu->trigger();
  ASSERT_EQ(model()->FWGanglinien.Count(), annual + 1);
  EXPECT_EQ(model()->FWGanglinien.Item(annual).Name, "Talsperre");
}

// The gauge form's DWD import: the station file becomes a rain file that the gauge then reads;
// an import given up leaves the gauge's file as it was.
TEST_F(FormsTest, RainGaugeTakesTheImportedDwdFile) {
  const fs::path root = fs::path(folder.path().toStdString());
  const fs::path station = root / "produkt_5min.txt";
  std::ofstream(station, std::ios::binary) << "STATIONS_ID;MESS_DATUM;RS_05;eor\n"
                                              "   4928;202306010000;   0.30;eor\n"
                                              "   4928;202306010005;   1.25;eor\n";
  const fs::path rain = root / "Kleinstadt" / "Station4928.REG";
  QString startedIn;
  onForm = [&](ComponentForm& form) {
    const std::string before = form.session().Text("FileName");
    auto* button = form.findChild<QPushButton*>(QStringLiteral("btnImportDWD"));
    ASSERT_NE(button, nullptr);
    form.importRain = [&](const QString& start) {
      startedIn = start;
      return QString();  // the user cancelled
    };
    button->click();
    EXPECT_EQ(form.session().Text("FileName"), before);
    form.importRain = [&](const QString&) {
      const auto written = ImportDwdRain({station.string()}, rain.string(), {});
      return written ? QString::fromStdString(rain.string()) : QString();
    };
    button->click();
    EXPECT_EQ(form.session().Text("FileName"), rain.string());
    const QString info = form.findChild<QPlainTextEdit*>(QStringLiteral("Information"))->toPlainText();
    EXPECT_TRUE(info.contains(QStringLiteral("4928"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("5 min"))) << info.toStdString();
    form.accept();
  };
  openEditor(*controller, Shape("Regenschreiber Görlitz"));
  // The search starts in the folder of the gauge's current file.
  EXPECT_FALSE(startedIn.isEmpty());
  const auto* gauge = dynamic_cast<const TREG*>(ElementOf(Shape("Regenschreiber Görlitz")));
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->FileName, rain.string());
}

// "&Hilfe" opens the manual at the page of the form's component kind.
TEST_F(FormsTest, HelpButtonOpensTheComponentsPage) {
  const std::pair<const char*, const char*> cases[] = {
      {"RÜB Marktplatz", "bauwerke.md"},
      {"Altstadt", "kanalnetz.md"},
      {"Regenschreiber Görlitz", "regenschreiber.md"},
  };
  for (const auto& [component, page] : cases) {
    SCOPED_TRACE(component);
    onForm = [&, page = page](ComponentForm& form) {
      auto* help = form.findChild<QPushButton*>(QStringLiteral("btnHilfe"));
      ASSERT_NE(help, nullptr);
      help->click();
      auto* browser = form.findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
      ASSERT_NE(browser, nullptr);
      EXPECT_EQ(QFileInfo(browser->source().toLocalFile()).fileName(), QString::fromLatin1(page));
      form.reject();
    };
    openEditor(*controller, Shape(component));
  }
}

// "OK" in the project node's form fills the title blocks with the node's values again.
TEST_F(FormsTest, ProjectNodeOkRefillsTheTitleBlocks) {
  auto* block = dynamic_cast<TCadIMP*>(model()->AddShapeAt("IMP", "Schriftfeld", 100, 100));
  ASSERT_NE(block, nullptr);
  onForm = [&](ComponentForm& form) {
    Type(form, "PROJEKTNAME", "Neustadt Nord");
    Type(form, "VARIANTE", "B");
    form.accept();
  };
  openEditor(*controller, model()->ProjectNode());
  const auto fields = block->Fields();
  ASSERT_GE(fields.size(), 12u);
  // Seven address fields, then number, name, variant, client and date.
  EXPECT_EQ(fields[8], "Neustadt Nord");
  EXPECT_EQ(fields[9], "B");
}

// The discharge point's fixed choices are offered as choices, and they decide the proof: structure
// class 1 with quality class I-II bans the discharge in the lowland but not in the uplands.
TEST_F(FormsTest, ChoicesOfTheDischargePointDecideTheDischargeBan) {
  onForm = [&](ComponentForm& form) {
    auto* lage = qobject_cast<QGroupBox*>(form.binder().editor(QStringLiteral("LAGE")));
    ASSERT_NE(lage, nullptr);
    QStringList words;
    for (QRadioButton* b : lage->findChildren<QRadioButton*>()) words.append(b->text());
    EXPECT_EQ(words, (QStringList{QStringLiteral("Tiefland"), QStringLiteral("Mittelgebirge")}));
    auto* guete = qobject_cast<QComboBox*>(form.binder().editor(QStringLiteral("GUETE")));
    ASSERT_NE(guete, nullptr);
    EXPECT_EQ(guete->count(), 8);
    EXPECT_EQ(guete->itemText(2), QStringLiteral("I-II"));
    auto* barriers = qobject_cast<QComboBox*>(form.binder().editor(QStringLiteral("WBP1Aufwander")));
    ASSERT_NE(barriers, nullptr);
    EXPECT_EQ(barriers->itemText(3), QString::fromUtf8("hohe Intensität"));

    // No other reason for a ban: far from the source, no raised protection need.
    Type(form, "LQUELL", "1000");
    for (const char* flag : {"QUELLE", "QUELLLAUF", "TEMPORAER", "ORGANISCH", "STAU"}) Type(form, flag, "FALSE");
    Type(form, "STRUKTUR", "1");
    Type(form, "GUETE", "I-II");
    const auto banned = [&form] {
      const auto& m = form.session().Element().Messages;
      return std::find(m.begin(), m.end(), "Einleitungsverbot") != m.end();
    };
    Type(form, "LAGE", "0");
    EXPECT_TRUE(banned());
    Type(form, "LAGE", "1");
    EXPECT_FALSE(banned());
    form.accept();
  };
  openEditor(*controller, Shape("Einleitung Schwarzbach"));
  const auto* point = dynamic_cast<const TEST*>(ElementOf(Shape("Einleitung Schwarzbach")));
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->LAGE, 1);
  EXPECT_EQ(point->GUETE, "I-II");
}

// "&Schriftart ...": the chosen font is the label's after "OK", in the same undo step as the rest;
// "Abbrechen" leaves the label's font as it was.
TEST_F(FormsTest, LabelFontIsTakenOnOkAndUndoneWithTheRest) {
  TCadShape* shape = Shape("RÜB Marktplatz");
  const TCadFont before = shape->Font;
  TCadFont chosen = before;
  chosen.Size = before.Size + 4;
  chosen.Bold = !before.Bold;
  const auto pick = [&](ComponentForm& form) {
    form.chooseFont = [&](const TCadFont&) { return std::optional<TCadFont>(chosen); };
    auto* button = form.findChild<QPushButton*>(QStringLiteral("btnSchriftart"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    button->click();
  };
  onForm = [&](ComponentForm& form) {
    pick(form);
    form.reject();
  };
  openEditor(*controller, shape);
  EXPECT_EQ(Shape("RÜB Marktplatz")->Font, before);

  const int steps = controller->undoStack()->count();
  onForm = [&](ComponentForm& form) {
    pick(form);
    Type(form, "QM", "70");
    form.accept();
  };
  openEditor(*controller, shape);
  EXPECT_EQ(Shape("RÜB Marktplatz")->Font, chosen);
  ASSERT_EQ(controller->undoStack()->count(), steps + 1);
  controller->undoStack()->undo();
  EXPECT_EQ(Shape("RÜB Marktplatz")->Font, before);
  EXPECT_NE(dynamic_cast<TRUB*>(ElementOf(Shape("RÜB Marktplatz")))->QM, 70);
}

// "&Drucken" prints the form as it is seen, titled like the window.
TEST_F(FormsTest, PrintHandsOverThePictureOfTheForm) {
  onForm = [&](ComponentForm& form) {
    QImage printed;
    QString title;
    form.print = [&](const QImage& picture, const QString& t) {
      printed = picture;
      title = t;
    };
    auto* button = form.findChild<QPushButton*>(QStringLiteral("btnDrucken"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_FALSE(printed.isNull());
    EXPECT_EQ(printed.deviceIndependentSize().toSize(), form.size());
    EXPECT_EQ(title, form.windowTitle());
    // Without the hook the same picture goes to a printer; here one that writes a PDF file.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("formular.pdf")));
    printFormPicture(printer, printed, title);
    // The form is wider than high: landscape.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_GT(QFileInfo(printer.outputFileName()).size(), 1000);
    form.reject();
  };
  openEditor(*controller, Shape("RÜB Marktplatz"));
}

// A click on a bar of the daily hydrograph names the hour and its factor: "Dorf" has 2,5 at 13 h.
TEST_F(FormsTest, ClickedHydrographBarShowsHourAndFactor) {
  QStringList shown;
  onForm = [&](ComponentForm& form) {
    form.inform = [&](const QString& text) { shown.append(text); };
    auto* daily = form.findChild<QComboBox*>(QStringLiteral("SWGL"));
    ASSERT_NE(daily, nullptr);
    daily->setCurrentIndex(1);  // "Dorf,  <=  5.000 E"
    QBarSet* hours = nullptr;
    for (QChartView* view : form.findChildren<QChartView*>()) {
      if (view->chart()->title() != QStringLiteral("Schmutzwasser-Tagesgang")) continue;
      for (QAbstractSeries* series : view->chart()->series()) {
        if (auto* bars = qobject_cast<QBarSeries*>(series); bars && !bars->barSets().isEmpty()) hours = bars->barSets()[0];
      }
    }
    ASSERT_NE(hours, nullptr);
    emit hours->clicked(13);
    form.reject();
  };
  openEditor(*controller, Shape("Altstadt"));
  EXPECT_EQ(shown, QStringList{QStringLiteral("x=13 : y=2,5")});
}

// "Reihe..." opens the rain table on the facility's row; the row chosen there becomes its rain
// row and its frequency stands beside it; "Abbrechen" changes nothing.
TEST_F(FormsTest, RainRowButtonTakesTheRowChosenInTheRainTable) {
  ASSERT_NE(model()->AddComponent("VBE", "Becken Nord", 2000, 2000), nullptr);
  const auto choose = [](const char* row, bool confirm) {
    return [row, confirm](QDialog& d) -> int {
      auto& dialog = dynamic_cast<KostraDialog&>(d);
      EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Regenspenden"));
      for (int r = 0; r < dialog.list->rowCount(); ++r) {
        if (dialog.list->item(r, 0)->text() == QString::fromUtf8(row)) dialog.list->setCurrentCell(r, 0);
      }
      (confirm ? dialog.ok : dialog.abbrechen)->click();
      return static_cast<QDialog&>(dialog).result();
    };
  };
  onForm = [&](ComponentForm& form) {
    auto* n = form.findChild<QLineEdit*>(QStringLiteral("Haeufigkeit"));
    ASSERT_NE(n, nullptr);
    // The built-in row of a new basin, "Reinhold (n=0,1)", from the opening on.
    EXPECT_EQ(n->text(), QStringLiteral("0,1"));
    auto* button = form.findChild<QPushButton*>(QStringLiteral("btnReihe"));
    ASSERT_NE(button, nullptr);
    onOtherDialog = choose("Reinhold (n=0,5)", false);
    button->click();
    EXPECT_EQ(form.session().Text("Regen"), "Reinhold (n=0,1)");
    onOtherDialog = choose("Reinhold (n=0,2)", true);
    button->click();
    EXPECT_EQ(form.session().Text("Regen"), "Reinhold (n=0,2)");
    EXPECT_EQ(qobject_cast<QLineEdit*>(form.binder().editor(QStringLiteral("Regen")))->text(),
              QStringLiteral("Reinhold (n=0,2)"));
    EXPECT_EQ(n->text(), QStringLiteral("0,2"));
    form.accept();
  };
  openEditor(*controller, Shape("Becken Nord"));
  const auto* basin = dynamic_cast<const TVBE*>(ElementOf(Shape("Becken Nord")));
  ASSERT_NE(basin, nullptr);
  EXPECT_EQ(basin->Regen, "Reinhold (n=0,2)");
}

}  // namespace
}  // namespace lomira::gui

namespace lomira::gui {
namespace {

// The area editor offers the sub-area category as the choices I/II/III; choosing one stores its
// number (I = 1, II = 2, III = 3), a new row starts on the column's default II.
TEST_F(FormsTest, AreaCategoryIsChosenByItsWordsAndStoredAsItsNumber) {
  onForm = [&](ComponentForm& form) {
    auto* editor = form.findChild<AreaEditor*>();
    ASSERT_NE(editor, nullptr);
    auto* category = qobject_cast<QGroupBox*>(editor->control(QStringLiteral("Kategorie")));
    ASSERT_NE(category, nullptr);
    const QList<QRadioButton*> buttons = category->findChildren<QRadioButton*>();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("I (gering belastet)"));
    EXPECT_EQ(buttons[2]->text(), QStringLiteral("III (stark belastet)"));
    TFormSession& s = form.session();
    ASSERT_GT(s.RowCount(), 0);
    const std::size_t column = 4;  // Bezeichnung, AE, B, PSI, Kategorie
    ASSERT_EQ(s.RowFields()[column], "Kategorie");
    struct Case {
      int button;
      const char* stored;
    };
    for (const Case& c : {Case{2, "3"}, Case{0, "1"}, Case{1, "2"}}) {
      SCOPED_TRACE(c.stored);
      editor->openPanel(0);
      buttons[c.button]->click();
      ASSERT_TRUE(editor->takePanel());
      EXPECT_EQ(s.RowTexts(0)[column], c.stored);
      // Opened again, the row shows its category checked.
      editor->openPanel(0);
      EXPECT_TRUE(buttons[c.button]->isChecked());
      editor->closePanel();
    }
    const int rows = s.RowCount();
    editor->openPanel(-1);
    EXPECT_TRUE(buttons[1]->isChecked());
    const QStringList texts = {QStringLiteral("Gewerbe"), QStringLiteral("2"), QStringLiteral("0,9"),
                               QStringLiteral("80")};
    ASSERT_EQ(editor->edits().size(), 4u);
    for (std::size_t i = 0; i < editor->edits().size(); ++i) editor->edits()[i]->setText(texts[static_cast<qsizetype>(i)]);
    buttons[2]->click();
    ASSERT_TRUE(editor->takePanel());
    ASSERT_EQ(s.RowCount(), rows + 1);
    EXPECT_EQ(s.RowTexts(rows)[column], "3");
    form.reject();
  };
  openEditor(*controller, Shape("Altstadt"));
}

// The daily hydrograph's 24 hours are too many to name each at the form's size: every second
// hour is named under the centre of its bar (hour h at x = h), so no label is cut to "...";
// the twelve months keep a label each.
TEST_F(FormsTest, HydrographChartsNameTheirHoursAndMonthsUnderTheBars) {
  QStringList hours, months;
  QList<double> at;
  onForm = [&](ComponentForm& form) {
    for (QChartView* view : form.findChildren<QChartView*>()) {
      const QList<QAbstractAxis*> axes = view->chart()->axes(Qt::Horizontal);
      if (axes.isEmpty()) continue;
      if (view->chart()->title() == QStringLiteral("Schmutzwasser-Tagesgang")) {
        auto* axis = qobject_cast<QCategoryAxis*>(axes.first());
        ASSERT_NE(axis, nullptr);
        hours = axis->categoriesLabels();
        for (const QString& label : hours) at.append(axis->endValue(label));
        EXPECT_DOUBLE_EQ(axis->min(), -0.5);
        EXPECT_DOUBLE_EQ(axis->max(), 23.5);
      } else if (view->chart()->title() == QStringLiteral("Fremdwasser-Jahresgang")) {
        auto* axis = qobject_cast<QBarCategoryAxis*>(axes.first());
        ASSERT_NE(axis, nullptr);
        months = axis->categories();
      }
    }
    form.reject();
  };
  openEditor(*controller, Shape("Altstadt"));
  EXPECT_EQ(hours, (QStringList{"0", "2", "4", "6", "8", "10", "12", "14", "16", "18", "20", "22"}));
  EXPECT_EQ(at, (QList<double>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22}));
  EXPECT_EQ(months, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
}

// "Reihe..." renames the basin's own row; "Abbrechen" of the form then gives back the basin's
// other inputs but keeps the renamed row, which is still the row it had.
TEST_F(FormsTest, CancelAfterRenamingTheRainRowKeepsTheNewName) {
  TCadShape* shape = model()->AddComponent("VBE", "Becken Süd", 2000, 2000);
  ASSERT_NE(shape, nullptr);
  const auto* basin = dynamic_cast<const TVBE*>(ElementOf(shape));
  ASSERT_NE(basin, nullptr);
  ASSERT_EQ(basin->Regen, "Reinhold (n=0,1)");
  const double ls = basin->LS;
  onOtherDialog = [](QDialog& d) -> int {
    auto& dialog = dynamic_cast<KostraDialog&>(d);
    // The dialog opens on the basin's row; its name is changed and the change confirmed.
    dialog.aendern->click();
    dialog.panelFields[0]->setText(QStringLiteral("Hausregen"));
    emit dialog.panelFields[0]->textEdited(QStringLiteral("Hausregen"));
    dialog.uebernehmen->click();
    dialog.ok->click();
    return static_cast<QDialog&>(dialog).result();
  };
  onForm = [&](ComponentForm& form) {
    Type(form, "LS", QStringLiteral("10"));
    auto* button = form.findChild<QPushButton*>(QStringLiteral("btnReihe"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(form.session().Text("Regen"), "Hausregen");
    form.reject();
  };
  openEditor(*controller, shape);
  EXPECT_NE(controller->session().Kostra().Find("Hausregen"), nullptr);
  EXPECT_EQ(controller->session().Kostra().Find("Reinhold (n=0,1)"), nullptr);
  EXPECT_EQ(basin->Regen, "Hausregen");
  EXPECT_DOUBLE_EQ(basin->LS, ls);
}

// "neu..." on tab "Lage": the asked names join the street list once, in name order, become the
// component's street and go into the street file of the user folder.
TEST_F(FormsTest, NewStreetJoinsTheListAndIsTheComponentsStreetAfterOk) {
  TCadShape* shape = Shape("RÜB Marktplatz");
  TElement* tank = ElementOf(shape);
  const fs::path file = fs::path(folder.path().toStdString()) / "programm" / kStrassenFile;
  ASSERT_EQ(model()->Tables.CDSStrassen.TotalCount(), 0);  // no street file anywhere yet
  onForm = [&](ComponentForm& form) {
    QStringList asked;
    QStringList answers = {QStringLiteral("Zur Aue"), QStringLiteral("Am Anger"), QStringLiteral(" Zur Aue ")};
    form.askText = [&](const QString& title, const QString& label) -> std::optional<QString> {
      asked.append(title + QLatin1Char('|') + label);
      return answers.takeFirst();
    };
    QComboBox* list = form.streetList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(form.binder().editor(QStringLiteral("STRASSE")), list->lineEdit());
    auto* add = form.findChild<QPushButton*>(QStringLiteral("btnNeueStrasse"));
    ASSERT_NE(add, nullptr);
    const int changes = model()->ModificationCount;
    add->click();
    add->click();
    // Two new names: two changes; the list in name order; the field shows the last one.
    EXPECT_EQ(model()->ModificationCount, changes + 2);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("Am Anger"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("Zur Aue"));
    EXPECT_EQ(list->currentText(), QStringLiteral("Am Anger"));
    // A name the list has already: not added twice, no change, but it is chosen.
    add->click();
    EXPECT_EQ(model()->ModificationCount, changes + 2);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentText(), QStringLiteral("Zur Aue"));
    EXPECT_EQ(asked, QStringList(3, QStringLiteral("neue Straße|Name ?")));
    form.accept();
  };
  openEditor(*controller, shape);
  EXPECT_EQ(tank->Sum.STRASSE, "Zur Aue");
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
  // The street file holds both names, for the next session.
  TTable saved("CDSStrassen", TFieldList{fld::Str("STRASSE", 32)});
  ASSERT_TRUE(LoadStrassen(controller->session().Paths(), saved).has_value());
  ASSERT_EQ(saved.TotalCount(), 2);
  EXPECT_TRUE(fs::exists(file));
}

// "Abbrechen" in the name dialog, and a name that is refused, change nothing; a street picked
// from the list, or typed although the list does not have it, becomes the component's street.
TEST_F(FormsTest, NewStreetCancelledOrRefusedChangesNothing) {
  TCadShape* shape = Shape("RÜB Marktplatz");
  TElement* tank = ElementOf(shape);
  const std::string before = tank->Sum.STRASSE;
  onForm = [&](ComponentForm& form) {
    QComboBox* list = form.streetList();
    ASSERT_NE(list, nullptr);
    auto* add = form.findChild<QPushButton*>(QStringLiteral("btnNeueStrasse"));
    ASSERT_NE(add, nullptr);
    const int changes = model()->ModificationCount;
    const QString shown = list->currentText();
    form.askText = [](const QString&, const QString&) -> std::optional<QString> { return std::nullopt; };
    add->click();
    // 33 characters: one more than the field holds.
    form.askText = [](const QString&, const QString&) -> std::optional<QString> {
      return QStringLiteral("Straße der Deutschen Einheit 1234");
    };
    add->click();
    EXPECT_EQ(model()->ModificationCount, changes);
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->currentText(), shown);
    EXPECT_EQ(model()->Tables.CDSStrassen.TotalCount(), 0);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("zu lang"))) << warnings[0].toStdString();
    form.reject();
  };
  openEditor(*controller, shape);
  EXPECT_EQ(tank->Sum.STRASSE, before);
  EXPECT_FALSE(fs::exists(fs::path(folder.path().toStdString()) / "programm" / kStrassenFile));

  // A street picked from the list becomes the component's street.
  ASSERT_TRUE(InsertStrasse(model()->Tables.CDSStrassen, "Am Anger").value_or(false));
  onForm = [&](ComponentForm& form) {
    QComboBox* list = form.streetList();
    ASSERT_EQ(list->count(), 1);
    list->setCurrentIndex(0);
    emit list->textActivated(list->itemText(0));
    form.accept();
  };
  openEditor(*controller, shape);
  EXPECT_EQ(tank->Sum.STRASSE, "Am Anger");

  // Free text is still taken: a street that is not in the list.
  onForm = [&](ComponentForm& form) {
    Type(form, "STRASSE", QStringLiteral("Feldweg 3"));
    form.accept();
  };
  openEditor(*controller, shape);
  EXPECT_EQ(tank->Sum.STRASSE, "Feldweg 3");
}

}  // namespace
}  // namespace lomira::gui
