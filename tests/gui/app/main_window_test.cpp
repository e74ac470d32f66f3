// The main window shell: menus and shortcuts, tool group, undo actions, settings, plug-in points.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTest>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUndoStack>

#include <memory>

#include "app/app_settings.h"
#include "app/main_window.h"
#include "../gui_test_app.h"

namespace lomira::gui {
namespace {

// Each test starts and ends with an empty settings store, so window size, tool bar visibility and
// the recent-project list written by one test cannot leak into another.
class MainWindowTest : public test::GuiTest {
 protected:
  // The clear runs before the MainWindow is built, so every window in a test reads defaults. The
  // clear in TearDown leaves nothing behind for the next test.
  void SetUp() override { QSettings().clear(); }
  void TearDown() override { QSettings().clear(); }
};

// The menu (a menu bar caption or a popup's object name, then submenu captions) that holds an entry.
QMenu* FindMenu(MainWindow& window, const QStringList& path) {
  // Resolves the first level by menu bar caption. The loop does not stop early, so the last
  // matching caption wins. Popup menus are not on the bar, so they are found by object name
  // instead. The path must hold at least one level.
  QMenu* menu = nullptr;
  for (QAction* action : window.menuBar()->actions()) {
    if (action->text() == path.front()) menu = action->menu();
  }
  // The object-name fallback only runs when no bar caption matched. That is how "PaintBoxPopup"
  // and "ObjectPopup" are reached.
  if (menu == nullptr) menu = window.findChild<QMenu*>(path.front());
  // Each further level narrows to a submenu. For "&Datei|&Export" the bar gives "&Datei", then its
  // "&Export" submenu is taken. A missing level sets menu to nullptr and ends the loop.
  for (qsizetype i = 1; menu != nullptr && i < path.size(); ++i) {
    QMenu* sub = nullptr;
    for (QAction* action : menu->actions()) {
      // Only actions that carry a submenu count here, so a plain entry with the same caption as a
      // submenu is ignored.
      if (action->menu() != nullptr && action->text() == path[i]) sub = action->menu();
    }
    menu = sub;
  }
  return menu;
}

// Matches the caption exactly, including the '&' mnemonic and any trailing blank such as "Löschen
// ". A null menu yields null, so FindEntry(FindMenu(...)) can be chained and the caller's ASSERT
// reports either failure.
QAction* FindEntry(QMenu* menu, const QString& caption) {
  if (menu == nullptr) return nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text() == caption) return action;
  }
  return nullptr;
}

// Checks every expected menu entry and its key against a table, then checks the order of the
// top-level menus.
TEST_F(MainWindowTest, EveryMenuEntryHasItsCaptionAndShortcut) {
  struct Case {
    const char* path;  // '|' separates the levels
    const char* caption;
    const char* keys;  // portable key text, empty for none
  };
  // Submenu names such as "Lösen " and captions such as "Zuflüsse " keep their trailing blanks,
  // because FindMenu and FindEntry compare text exactly.
  const Case cases[] = {
      {"&Datei", "&Neu", "Ctrl+N"},
      {"&Datei", "Ö&ffnen...", "Ctrl+O"},
      {"&Datei", "Schließen...", ""},
      {"&Datei", "&Speichern", "Ctrl+S"},
      {"&Datei", "Speichern &unter...", "Ctrl+U"},
      {"&Datei", "&Drucken...", "Ctrl+P"},
      // The exports give Ctrl+C and Ctrl+E to "&Kopieren" and "&Editieren...".
      {"&Datei|&Export", "&CSV-File in Zwischenablage", "Ctrl+Shift+C"},
      {"&Datei|&Export", "&EXCEL-Mappe", "Ctrl+Shift+E"},
      {"&Datei|&Export", "&Metadatei in Zwischenablage", "Ctrl+M"},
      {"&Datei|&Export", "&Bitmap in Zwischenablage", "Ctrl+B"},
      {"&Datei|&Export", "In &Datei...", "Ctrl+D"},
      {"&Datei", "&Beenden", "F4"},
      {"&Bearbeiten", "&Rückgängig", "Ctrl+Z"},
      {"&Bearbeiten", "&Wiederholen", "Ctrl+Y"},
      {"&Bearbeiten", "Editor automatisch &öffnen", ""},
      {"&Bearbeiten", "&Neue Komponenten am Raster ausrichten", ""},
      {"&Bearbeiten", "&Ausschneiden", "Ctrl+X"},
      {"&Bearbeiten", "&Kopieren", "Ctrl+C"},
      {"&Bearbeiten", "&Einfügen", "Ctrl+V"},
      {"&Bearbeiten", "&Editieren...", "Ctrl+E"},
      {"&Bearbeiten", "&Löschen", "Del"},
      {"&Bearbeiten", "&Umbenennen...", "F2"},
      {"&Bearbeiten", "&Grafikeigenschaften...", "Ctrl+G"},
      {"&Bearbeiten", "&Rechts- und Hochwerte übernehmen", "Ctrl+R"},
      {"&Bearbeiten", "&Alle markieren", "Ctrl+A"},
      {"&Bearbeiten", "&Suchen...", "Ctrl+F"},
      {"&Ansicht", "&Abfluss", ""},
      {"&Ansicht", "&KÜ-Zuordnung", ""},
      {"&Ansicht", "&BÜ-Zuordnung", ""},
      {"&Ansicht", "&Gewässer-Zuordnung", ""},
      {"&Ansicht", "&Regenschreiber-Zuordnung", ""},
      {"&Ansicht", "R&aster", ""},
      {"&Ansicht|&Zoom", "&Gesamtprojekt", ""},
      {"&Ansicht|&Zoom", "&markierte Komponenten", ""},
      {"&Ansicht|&Zoom", "1 %", ""},
      {"&Ansicht|&Zoom", "100 %", ""},
      {"&Ansicht|&Zoom", "1024 %", ""},
      {"&Ansicht|&Ausblenden", "&Grafik-Komponenten", ""},
      {"&Ansicht|&Ausblenden", "&Hydrologische Komponenten", ""},
      {"&Ansicht|&Ausblenden", "&Konfigurierte Komponenten", ""},
      {"&Ansicht|&Ausblenden", "Komponenten ohne &Verbindung", ""},
      {"&Ansicht|&Ausblenden", "&Markierte Komponenten", ""},
      {"&Ansicht", "&Versteckte einblenden", ""},
      {"&Ansicht|&Werkzeugleiste", "&Hydrologische Komponenten", ""},
      {"&Ansicht|&Werkzeugleiste", "&Grafik-Komponenten", ""},
      {"&Ansicht", "&Standardvorgaben", ""},
      {"&Simulation", "&Langzeitsimulation", ""},
      {"&Simulation", "&Modell-Abgleich", ""},
      {"&Einfügen", "MW-Netz", ""},
      {"&Einfügen", "Versickerungsfläche", ""},
      {"&Einfügen", "Beschriftungsfeld", ""},
      {"&Zusätzlich", "&Fenster drucken", ""},
      {"&Zusätzlich", "&Regionalisierungs-Rechner", ""},
      {"&Zusätzlich", "&UPN-Rechner", ""},
      {"&Zusätzlich", "Regen-Editor", ""},
      {"Kunde", "&Adresse editieren...", ""},
      {"&Hilfe", "In&fo...", ""},
      {"&Hilfe", "&Inhalt", ""},
      {"&Hilfe", "&Hilfe benutzen", ""},
      {"PaintBoxPopup", "alle löschen", ""},
      {"PaintBoxPopup", "alle markieren", ""},
      {"PaintBoxPopup", "geschlossenes Siedlungsgebiet", ""},
      {"ObjectPopup", "Editieren ...", ""},
      {"ObjectPopup", "Drucken...", ""},
      {"ObjectPopup", "Grafikeigenschaften...", ""},
      {"ObjectPopup|Verbinden", "Folgekomponente", ""},
      {"ObjectPopup|Verbinden", "Klärüberlauf", ""},
      {"ObjectPopup|Verbinden", "Beckenüberlauf", ""},
      {"ObjectPopup|Verbinden", "Gewässer", ""},
      {"ObjectPopup|Verbinden", "Regenschreiber", ""},
      {"ObjectPopup|Spiegeln", "horizontal", ""},
      {"ObjectPopup|Spiegeln", "vertikal", ""},
      {"ObjectPopup|Lösen ", "Folgekomponente", ""},
      {"ObjectPopup|Lösen ", "Zuflüsse ", ""},
      {"ObjectPopup|Lösen ", "Klärüberlauf", ""},
      {"ObjectPopup|Lösen ", "Beckenüberlauf", ""},
      {"ObjectPopup|Lösen ", "Gewässerzuordnung", ""},
      {"ObjectPopup|Lösen ", "Regenschreiber", ""},
      {"ObjectPopup|Lösen ", "alle Verbindungen", ""},
      {"ObjectPopup|Fließrichtung", "unten", ""},
      {"ObjectPopup|Fließrichtung", "rechts", ""},
      {"ObjectPopup|Fließrichtung", "&links", ""},
      {"ObjectPopup|Fließrichtung", "oben", ""},
      {"ObjectPopup|Teilen", "Folgekomponente", ""},
      {"ObjectPopup|Teilen", "Klärberlauf", ""},
      {"ObjectPopup|Teilen", "Beckenüberlauf", ""},
      {"ObjectPopup|Teilen", "Gewässerzuordnung", ""},
      {"ObjectPopup", "Ausrichten ...", ""},
      {"ObjectPopup", "nach hinten setzen", ""},
      {"ObjectPopup", "Ausblenden", ""},
      {"ObjectPopup", "Löschen ", ""},
      {"ObjectPopup", "Ereignis-Grafik", ""},
      {"ObjectPopup", "Ereignis-Tabelle", ""},
  };
  MainWindow window;
  for (const Case& c : cases) {
    // Labels any failure with "path → caption", so a failing row in the table can be identified.
    SCOPED_TRACE(QStringLiteral("%1 → %2").arg(QString::fromUtf8(c.path), QString::fromUtf8(c.caption)).toStdString());
    // Splits the path at '|' into levels. "ObjectPopup|Spiegeln" becomes the popup's object name
    // followed by one submenu caption.
    QMenu* menu = FindMenu(window, QString::fromUtf8(c.path).split(QLatin1Char('|')));
    ASSERT_NE(menu, nullptr);
    QAction* entry = FindEntry(menu, QString::fromUtf8(c.caption));
    ASSERT_NE(entry, nullptr);
    // Every entry needs an object name, because other windows look actions up by it through
    // MainWindow::action.
    EXPECT_FALSE(entry->objectName().isEmpty());
    // fromString of an empty text gives an empty sequence, so rows with "" require that the entry
    // has no shortcut at all.
    EXPECT_EQ(entry->shortcut(), QKeySequence::fromString(QString::fromLatin1(c.keys)));
  }
  // The top-level menus in their order; "&Modelle" is filled with the open projects.
  QStringList titles;
  // Collects bar captions in their displayed order for the comparison below.
  for (QAction* action : window.menuBar()->actions()) titles.append(action->text());
  EXPECT_EQ(titles, (QStringList{"&Datei", "&Bearbeiten", "&Ansicht", "&Simulation", "&Modelle",
                                 QStringLiteral("&Einfügen"), QStringLiteral("&Zusätzlich"), "Kunde", "&Hilfe"}));
}

// Each named tool must have its German tooltip and a usable icon. The creation tools are then
// counted and checked.
TEST_F(MainWindowTest, ToolButtonsCarryTheirGermanHints) {
  struct Case {
    const char* button;
    const char* hint;
  };
  const Case cases[] = {
      {"btnNeu", "Neu"}, {"btnOpen", "Öffnen"}, {"btnSave", "Speichern"}, {"btnPrint", "Drucken"},
      {"btnSelSin", "Einzelauswahl"}, {"btnSelCrs", "Schnitt-Auswahl"}, {"btnSelWin", "Fenster-Auswahl"},
      {"btnPan", "verschieben"}, {"btnZoom", "zoomen"}, {"btnZoomAll", "alles zoomen"},
      {"btnZoomSelected", "markierte zoomen"}, {"NET", "geschlossenes Siedlungsgebiet"},
      {"KEM", "MW-Netz"}, {"KES", "SW-Netz"}, {"KER", "RW-Netz"}, {"AEO", "natürliches Einzugsgebiet"},
      {"RU", "RÜ"}, {"RUB", "RÜB /SK"}, {"RKB", "RKB"}, {"OMA", "ortspezifische Maßnahme"}, {"KLG", "KLG"},
      {"EST", "Einleitung"}, {"CON", "Connector"}, {"REG", "Regenschreiber"}, {"AEK", "AEV"},
      {"VFL", "Versickerungsfläche"}, {"VBE", "Versickerungsbecken"}, {"VMU", "Versickerungsmulde"},
      {"VRI", "Versickerungsrigole"}, {"VSC", "Versickerungsschacht"},
      {"LIN", "Linie"}, {"REC", "Rechteck"}, {"CIR", "Ellipse / Kreis"}, {"RRE", "abgerundetes Rechteck"},
      {"RAU", "Raute"}, {"DIM", "Vermaßung"}, {"BMP", "Bild"}, {"YON", "Entscheidung"}, {"TEX", "Text"},
      {"DOT", "Punkt"}, {"IMP", "Beschriftungsfeld"}, {"POL", "Poly-Linie"}, {"POG", "Polygon"},
      {"Drehen", "markierte drehen"}, {"HSpiegeln", "markierte horizontal spiegeln"},
      {"VSpiegeln", "markierte vertikal spiegeln"},
  };
  MainWindow window;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // toolButton returns the QAction behind the button, so tooltip and icon are read from the
    // action.
    QAction* button = window.toolButton(QString::fromLatin1(c.button));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.hint));
    // A null 24×24 pixmap would mean the icon resource is missing or cannot be rendered.
    EXPECT_FALSE(button->icon().pixmap(24, 24).isNull());
  }
  // Exactly the creation tools carry the tag 1.
  EXPECT_EQ(window.componentTools().size(), 18);
  EXPECT_EQ(window.graphicTools().size(), 13);
  // The two lists are joined, so one loop checks all 31 tools.
  for (QAction* tool : window.componentTools() + window.graphicTools()) EXPECT_TRUE(MainWindow::isCreationTool(tool));
  // Selection, pan and zoom tools are the counter-examples that must not count as creation tools.
  for (QAction* tool : {window.action(u"btnSelSin"), window.action(u"btnPan"),
                        window.action(u"btnZoom")}) EXPECT_FALSE(MainWindow::isCreationTool(tool));
}

// With every command available (a selection, a filled clipboard, recorded events) no key may
// reach two actions; in particular the exports no longer take Ctrl+C and Ctrl+E.
// Other windows find actions by their object names: a name must lead to one action only, and
// the lookup must find it, also in the tool bars (their toggle entries).
TEST_F(MainWindowTest, EveryNamedActionIsFoundByItsUniqueObjectName) {
  // Every action child with a non-empty object name is visited. Unnamed ones are skipped because
  // nothing can look them up.
  MainWindow window;
  // Remembers names already met, so a second action with the same name is reported.
  QMap<QString, QAction*> seen;
  for (QAction* action : window.findChildren<QAction*>()) {
    const QString name = action->objectName();
    if (name.isEmpty()) continue;
    EXPECT_FALSE(seen.contains(name)) << name.toStdString();
    seen.insert(name, action);
    // The lookup must return this very object, not just an action with the same name.
    EXPECT_EQ(window.action(name), action) << name.toStdString();
  }
  // A tool bar's toggle entry is reachable under its own object name, just like the menu actions.
  EXPECT_EQ(window.action(u"Werkzeugleiste_Grafik"), window.ToolBarGrafik->toggleViewAction());
  // An unknown name must give nullptr rather than some fallback action.
  EXPECT_EQ(window.action(u"keine Aktion"), nullptr);
}

// Checks that no key sequence belongs to more than one enabled action, with as many commands
// enabled as possible.
TEST_F(MainWindowTest, NoTwoEnabledActionsShareAShortcut) {
  MainWindow window;
  // One selected of five shapes, clipboard filled, events recorded. Per the field order used in
  // the command-state table below, this enables the most commands.
  window.updateCommandStates(CommandState{1, 5, true, true});
  // Two pushes followed by one undo leave one command to undo and one to redo, so both entries are
  // enabled.
  window.UndoStack->push(new QUndoCommand(QStringLiteral("Verschieben")));
  window.UndoStack->push(new QUndoCommand(QStringLiteral("Verschieben")));
  window.UndoStack->undo();  // both undo and redo enabled
  ASSERT_TRUE(window.action(u"Bearbeiten_Rueckgaengig")->isEnabled() && window.action(u"Bearbeiten_Wiederholen")->isEnabled());

  // Maps each key text to the names of the enabled actions that own it.
  QMap<QString, QStringList> owners;
  for (QAction* action : window.findChildren<QAction*>()) {
    // Disabled actions are left out, so only keys that can actually fire are compared.
    if (!action->isEnabled()) continue;
    // All shortcuts of an action are counted, not only the primary one.
    for (const QKeySequence& key : action->shortcuts()) owners[key.toString()].append(action->objectName());
  }
  for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
    // On failure, prints the key together with every owner, comma-separated.
    EXPECT_EQ(it.value().size(), 1) << it.key().toStdString() << ": " << it.value().join(u',').toStdString();
  }
  // Ctrl+C belongs only to copying. The CSV export moved to Ctrl+Shift+C, as checked below.
  EXPECT_EQ(owners.value(QStringLiteral("Ctrl+C")), QStringList{QStringLiteral("Bearbeiten_Kopieren")});
  EXPECT_EQ(owners.value(QStringLiteral("Ctrl+Z")), QStringList{QStringLiteral("Bearbeiten_Rueckgaengig")});
  EXPECT_EQ(owners.value(QStringLiteral("Ctrl+Y")), QStringList{QStringLiteral("Bearbeiten_Wiederholen")});
  EXPECT_EQ(owners.value(QStringLiteral("Ctrl+Shift+C")), QStringList{QStringLiteral("Export_CSV")});
  // "&Editieren..." opens a component form, which is not there yet; its key stays reserved.
  EXPECT_EQ(window.action(u"Bearbeiten_Editieren")->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
}

// The undo and redo entries track the window's QUndoStack: enabled state, and captions carrying
// the command text.
TEST_F(MainWindowTest, UndoAndRedoFollowTheUndoStack) {
  // Minimal command that moves an int by a fixed amount. redo adds the amount and undo subtracts
  // it, so the position shows which step ran.
  struct Move : QUndoCommand {
    Move(int* position, int by) : QUndoCommand(QStringLiteral("Verschieben")), position_(position), by_(by) {}
    void redo() override { *position_ += by_; }
    void undo() override { *position_ -= by_; }
    int* position_;
    int by_;
  };
  MainWindow window;
  QAction* undo = window.action(u"Bearbeiten_Rueckgaengig");
  QAction* redo = window.action(u"Bearbeiten_Wiederholen");
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());

  int position = 0;
  // QUndoStack::push runs redo immediately, so position goes from 0 to 5 before any entry is
  // triggered.
  window.UndoStack->push(new Move(&position, 5));
  EXPECT_EQ(position, 5);
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
  // The undo caption is the fixed caption, a blank, then the command text.
  EXPECT_EQ(undo->text(), QStringLiteral("&Rückgängig Verschieben"));

  // Triggering the entry undoes: 5 - 5 gives 0. Only redo remains available.
  undo->trigger();
  EXPECT_EQ(position, 0);
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_TRUE(redo->isEnabled());
  EXPECT_EQ(redo->text(), QStringLiteral("&Wiederholen Verschieben"));

  redo->trigger();
  EXPECT_EQ(position, 5);
  // Clearing the stack disables both entries and drops the command text from the captions.
  window.UndoStack->clear();
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
  EXPECT_EQ(undo->text(), QStringLiteral("&Rückgängig"));
}

// Enables commands from a CommandState of selected count, shape count, clipboard flag and events
// flag. Entries whose windows are pending stay disabled.
TEST_F(MainWindowTest, CommandsFollowSelectionClipboardAndPendingWindows) {
  struct Case {
    const char* what;
    CommandState state;
    bool copy;       // "&Kopieren" and the other selection commands
    bool paste;
    bool selectAll;
    bool events;     // "Ereignis-Grafik"
  };
  // Each row traces a rule. Copy needs a selection; paste follows the clipboard flag; select-all
  // needs shapes. In "one selected, clipboard filled", {1,3,true,false} enables all three. Events
  // stays false in every row.
  const Case cases[] = {
      {"empty drawing", {0, 0, false, false}, false, false, false, false},
      {"shapes, none selected", {0, 3, false, false}, false, false, true, false},
      {"one selected, clipboard filled", {1, 3, true, false}, true, true, true, false},
      {"events recorded", {2, 3, false, true}, true, false, true, false},
  };
  MainWindow window;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same window is reused. Each call must set every state afresh rather than only enabling.
    window.updateCommandStates(c.state);
    // All five selection commands share the copy column.
    for (QAction* action : {window.action(u"Bearbeiten_Kopieren"), window.action(u"Bearbeiten_Ausschneiden"),
                            window.action(u"Bearbeiten_Loeschen"), window.action(u"Bearbeiten_Umbenennen"),
                            window.action(u"Bearbeiten_Koordinaten")}) {
      EXPECT_EQ(action->isEnabled(), c.copy) << action->objectName().toStdString();
    }
    EXPECT_EQ(window.action(u"Bearbeiten_Einfuegen")->isEnabled(), c.paste);
    EXPECT_EQ(window.action(u"Bearbeiten_AlleMarkieren")->isEnabled(), c.selectAll);
    // Entries whose windows are not built yet stay disabled whatever the state.
    EXPECT_EQ(window.action(u"Objekt_EreignisGrafik")->isEnabled(), c.events);
    EXPECT_FALSE(window.action(u"Bearbeiten_Grafikeigenschaften")->isEnabled());
    EXPECT_FALSE(window.action(u"Bearbeiten_Editieren")->isEnabled());
  }
  // Pending actions are marked by MainWindow::isPending and must stay disabled after all the state
  // updates above.
  for (QAction* pending : {window.action(u"Simulation_Langzeit"), window.action(u"Simulation_Abgleich"),
                           window.action(u"Datei_Drucken"), window.action(u"Export_Excel"), window.action(u"NET"),
                           window.action(u"Kunde_Adresse"), window.action(u"Zusaetzlich_UPN")}) {
    EXPECT_TRUE(MainWindow::isPending(pending)) << pending->objectName().toStdString();
    EXPECT_FALSE(pending->isEnabled()) << pending->objectName().toStdString();
  }
}

// Exactly one tool is down at a time. Zoom-all returns to single selection, and the tool bar
// toggles hide and show their bars.
TEST_F(MainWindowTest, ToolGroupKeepsOneToolDownAndReturnsToSingleSelection) {
  MainWindow window;
  // A fresh window starts on single selection.
  EXPECT_EQ(window.currentTool(), window.action(u"btnSelSin"));
  // Counts toolChanged emissions, so each tool switch is seen exactly once.
  QSignalSpy toolChanges(&window, &MainWindow::toolChanged);

  // The "&Einfügen" entry presses the tool of its component.
  QAction* entry = FindEntry(FindMenu(window, {QStringLiteral("&Einfügen")}), QStringLiteral("Versickerungsfläche"));
  ASSERT_NE(entry, nullptr);
  // The insert-menu entry presses the matching tool button, VFL, which releases single selection.
  entry->trigger();
  EXPECT_EQ(window.currentTool(), window.toolButton(QStringLiteral("VFL")));
  EXPECT_FALSE(window.action(u"btnSelSin")->isChecked());
  EXPECT_EQ(toolChanges.count(), 1);

  // "alles zoomen" zooms like the menu entry and presses single selection again.
  QSignalSpy zoomAll(window.action(u"Zoom_Gesamt"), &QAction::triggered);
  window.action(u"btnZoomAll")->trigger();
  EXPECT_EQ(zoomAll.count(), 1);
  EXPECT_EQ(window.currentTool(), window.action(u"btnSelSin"));
  // The switch back to single selection is the second tool change in this test.
  EXPECT_EQ(toolChanges.count(), 2);

  // "&Werkzeugleiste" hides and shows the creation tool bars.
  window.show();
  EXPECT_TRUE(window.action(u"Werkzeugleiste_Grafik")->isChecked());
  window.action(u"Werkzeugleiste_Grafik")->trigger();
  EXPECT_TRUE(window.ToolBarGrafik->isHidden());
  window.action(u"Werkzeugleiste_Grafik")->trigger();
  EXPECT_FALSE(window.ToolBarGrafik->isHidden());
}

// Checks the window's title, icon, dock, drawing view slot, model menu, result tabs and status
// panels.
TEST_F(MainWindowTest, PlugInPointsForViewsProjectsAndStatus) {
  MainWindow window;
  EXPECT_EQ(window.windowTitle(), QStringLiteral("QRT Lomira21"));
  EXPECT_FALSE(window.windowIcon().isNull());
  EXPECT_EQ(window.centralWidget(), window.Panel1);
  EXPECT_EQ(window.NavigatorDock->widget(), window.PanelUebersicht);
  EXPECT_FALSE(window.ElementBox->isEditable());

  // setDrawingView moves the widget into Panel1 as its parent.
  auto* view = new QWidget;
  window.setDrawingView(view);
  EXPECT_EQ(view->parentWidget(), window.Panel1);
  // Installing a second view leaves it as Panel1's only direct child widget; the earlier one no
  // longer sits there.
  auto* replacement = new QWidget;
  window.setDrawingView(replacement);
  EXPECT_EQ(window.Panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly), QList<QWidget*>{replacement});

  // The drawing name is appended to the base title after " - ".
  window.setDrawingName(QStringLiteral("Unbenannt1"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("QRT Lomira21 - Unbenannt1"));

  // "&Modelle": one checked entry per open project; an ampersand in a name stays visible.
  QSignalSpy chosen(&window, &MainWindow::modelChosen);
  // Calling twice with the same list must replace the entries, not append, which is why exactly
  // two remain.
  window.setModelEntries({QStringLiteral("Unbenannt1"), QStringLiteral("Lauf & Co")}, 1);
  window.setModelEntries({QStringLiteral("Unbenannt1"), QStringLiteral("Lauf & Co")}, 1);
  const QList<QAction*> models = window.ModelleMenu->actions();
  ASSERT_EQ(models.size(), 2);
  // The '&' is doubled so Qt shows a literal ampersand instead of making "C" a mnemonic.
  EXPECT_EQ(models[1]->text(), QStringLiteral("Lauf && Co"));
  EXPECT_TRUE(models[1]->isChecked());
  // Choosing an entry emits modelChosen with its index, here 0.
  models[0]->trigger();
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.front().front().toInt(), 0);

  // Result bar: the list tabs and the inflow/outflow choice.
  QStringList tabs;
  // Reads every result tab caption in order. "Netz" appears twice.
  for (int i = 0; i < window.ResultTabs->count(); ++i) tabs.append(window.ResultTabs->tabText(i));
  EXPECT_EQ(tabs, (QStringList{"Regenwasser", QStringLiteral("Regenüberlaufbecken"), "Trockenwetter", "Einleitung",
                               QStringLiteral("Regenüberlauf"), QStringLiteral("Regenklärbecken"), "Netz", "Netz",
                               "Fehlerhinweise"}));
  EXPECT_EQ(window.TabControl1->tabText(0), QStringLiteral("Zufluss"));
  EXPECT_EQ(window.TabControl1->tabText(1), QStringLiteral("Abfluss"));

  // Status bar: 17 panels, the captions fixed, the values formatted with six decimals.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  StatusValues values;
  values.mouseX = 3512345.5;
  values.mouseY = -12.25;
  values.elementName = QStringLiteral("KEM.1");
  values.zoom = 0.9;
  values.selectedCount = 2;
  values.shapeCount = 7;
  values.changeCount = 4;
  window.setStatusValues(values);
  QLocale::setDefault(QLocale::c());
  QStringList panels;
  for (QLabel* panel : window.StatusPanels) panels.append(panel->text());
  // Caption and value alternate across 17 labels. Unset coordinates show "0,000000". "2 / 7" is
  // selected count over shape count. No thousands separator appears in the mouse X value.
  EXPECT_EQ(panels, (QStringList{"Maus", "3512345,500000 / -12,250000", "KEM.1", "X1", "0,000000", "Y1", "0,000000",
                                 "X2", "0,000000", "Y2", "0,000000", "Zoom", "0,900000", "Anzahl", "2 / 7",
                                 QStringLiteral("Änd."), "4"}));
}

// Geometry, tool bar visibility, last folder and the recent list written by one window must be
// read back by a new one.
TEST_F(MainWindowTest, SettingsSurviveARestart) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Creates an empty file and returns its path. EXPECT is used rather than ASSERT because ASSERT
  // only works in functions returning void.
  const auto makeFile = [&folder](const QString& name) {
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
  };
  QStringList projects;
  // Ten projects, Projekt0 to Projekt9, noted oldest first.
  for (int i = 0; i < 10; ++i) projects.append(makeFile(QStringLiteral("Projekt%1.L21").arg(i)));
  const QString vanished = makeFile(QStringLiteral("weg.L21"));

  {
    MainWindow first;
    first.show();
    first.resize(900, 640);
    first.ToolBarGrafik->hide();
    for (const QString& path : projects) first.noteProjectFile(path);
    first.noteProjectFile(vanished);
    // The file is removed after being noted, so the recent list holds an entry whose file no
    // longer exists.
    ASSERT_TRUE(QFile::remove(vanished));
    first.close();
  }

  MainWindow second;
  second.show();
  EXPECT_EQ(second.size(), QSize(900, 640));
  EXPECT_TRUE(second.ToolBarGrafik->isHidden());
  EXPECT_FALSE(second.action(u"Werkzeugleiste_Grafik")->isChecked());
  // The folder of the noted projects is stored in cleaned form under the key "Projekt".
  EXPECT_EQ(AppSettings().lastFolder(QStringLiteral("Projekt")), QDir::cleanPath(folder.path()));

  // Eight entries were kept, newest first; the vanished file is not offered.
  emit second.ZuletztMenu->aboutToShow();
  QStringList offered;
  for (QAction* action : second.ZuletztMenu->actions()) offered.append(action->data().toString());
  // Eight kept entries are weg.L21 and Projekt9 down to Projekt3. Dropping the removed file leaves
  // these seven, newest first.
  const QStringList expected{projects[9], projects[8], projects[7], projects[6], projects[5], projects[4], projects[3]};
  EXPECT_EQ(offered, expected);

  QSignalSpy open(&second, &MainWindow::projectOpenRequested);
  // The newest entry requests Projekt9 to be opened; the menu does not open the file itself.
  second.ZuletztMenu->actions().front()->trigger();
  ASSERT_EQ(open.count(), 1);
  EXPECT_EQ(open.front().front().toString(), projects[9]);
}

// Re-adding an existing file moves it to the front instead of duplicating it. A folder that does
// not exist falls back to the home path.
TEST_F(MainWindowTest, RecentListKeepsEachFileOnceAndIgnoresMissingFolders) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString a = folder.filePath(QStringLiteral("A.L21"));
  const QString b = folder.filePath(QStringLiteral("B.L21"));
  for (const QString& path : {a, b}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  AppSettings settings;
  settings.addRecentProject(a);
  settings.addRecentProject(b);
  // After a, b, a the list is {a, b}: a is newest again and appears once.
  settings.addRecentProject(a);
  EXPECT_EQ(settings.recentProjects(), (QStringList{a, b}));

  // The stored folder does not exist, so lastFolder offers the home directory instead.
  settings.setLastFolder(QStringLiteral("Export"), folder.filePath(QStringLiteral("gibt-es-nicht")));
  EXPECT_EQ(settings.lastFolder(QStringLiteral("Export")), QDir::homePath());
  // Confirms QSettings writes to a test location, as with QStandardPaths test mode, so the
  // fixture's clear() only touches that store.
  EXPECT_TRUE(QSettings().fileName().contains(QStringLiteral("qttest")));
}

// The result lists only display values; the keyboard stays with the element list.
TEST_F(MainWindowTest, EnteringAResultListReturnsFocusToTheElementList) {
  MainWindow window;
  window.show();
  window.activateWindow();
  // Focus is only reported for an active window, so the test waits until it is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(QApplication::focusWidget(), window.ElementBox);
  // Both a list view and the plain-text tab are tried. Each must give focus straight back.
  for (QWidget* list : std::initializer_list<QWidget*>{window.ListViewRUEB, window.Memo1}) {
    window.ResultTabs->setCurrentWidget(list);
    list->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), window.ElementBox) << list->objectName().toStdString();
  }
}

// The installed menu entry names the installed icon, and the window shows the same picture.
TEST_F(MainWindowTest, DesktopEntryAndIconBelongTogether) {
  // The desktop entry must describe the application and point at an SVG icon identical to the one
  // bundled into the window.
  const QString resources = QStringLiteral(LOMIRA_SOURCE_DIR "/src/gui/resources/");
  QFile entry(resources + QStringLiteral("de.lomira21.Lomira21.desktop"));
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
  QMap<QString, QString> keys;
  // Simple key=value parse. Lines without '=', such as the section header, are skipped. A repeated
  // key keeps its last value.
  for (const QString& line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'))) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq > 0) keys.insert(line.left(eq), line.mid(eq + 1));
  }
  EXPECT_EQ(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
  EXPECT_EQ(keys.value(QStringLiteral("Name")), QStringLiteral("Lomira21"));
  EXPECT_EQ(keys.value(QStringLiteral("Categories")), QStringLiteral("Science;Engineering;"));
  EXPECT_TRUE(keys.value(QStringLiteral("Exec")).startsWith(QStringLiteral("lomira21")));
  EXPECT_TRUE(keys.value(QStringLiteral("Comment")).contains(QStringLiteral("Nachweis gemäß")));

  // The Icon key is a base name, so the file is looked up beside the entry with ".svg" appended.
  const QString iconFile = resources + keys.value(QStringLiteral("Icon")) + QStringLiteral(".svg");
  QFile installed(iconFile);
  QFile bundled(QStringLiteral(":/lomira21.svg"));
  MainWindow window;  // registers the bundled resources
  ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
  // The ":/" file is opened only after the window exists, because building it registers the
  // resources.
  ASSERT_TRUE(bundled.open(QIODevice::ReadOnly));
  // The installed and bundled icons must be byte-identical. The installed one must also parse as
  // valid SVG.
  EXPECT_EQ(installed.readAll(), bundled.readAll());
  EXPECT_TRUE(QSvgRenderer(iconFile).isValid());
}

}  // namespace
}  // namespace lomira::gui
