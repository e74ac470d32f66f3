/*
 * Builds the main window's widgets and leaves the work to signals and to the controller. It
 * creates the menus, popups, tool bars with an exclusive tool group, the drawing and navigator
 * panels, the result dock and the status bar. The create steps must run in the constructor's
 * order, because later steps reuse actions, menus and docks made by earlier ones. Commands not yet
 * available carry a "pending" property that keeps them disabled through every state update. The
 * controller installs the drawing and navigator views, feeds the status panels and command states
 * and answers the close query. The window saves its geometry when it closes.
 */
#include "app/main_window.h"

#include <QAction>
#include <algorithm>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoGroup>
#include <QUndoStack>
#include <QVBoxLayout>

#include "app/app_settings.h"
#include "dialogs/help_window.h"
#include "dialogs/rain_import_dialog.h"

// The resources live in the static library; naming them here keeps the linker from dropping them.
static void InitLomiraResources() { Q_INIT_RESOURCE(lomira); }

namespace lomira::gui {

namespace {

// The caption when no drawing is named; setDrawingName appends " - " and the drawing's name to it.
const QString kTitle = QStringLiteral("QRT Lomira21");
// A dynamic property on an action; when true, the action stays disabled whatever
// updateCommandStates computes.
const char* const kPendingProperty = "lomiraPending";
// A dynamic property set on the tool buttons: 1 for a tool that creates shapes, 0 for the
// selection, pan and zoom tools; isCreationTool reads it.
const char* const kTagProperty = "tag";

// Turns a Qt::CTRL | key combination into the sequence AddEntry expects.
QKeySequence Keys(QKeyCombination combination) { return QKeySequence(combination); }

// The action is owned by owner and appended to menu. Its object name makes it findable through
// action(). An empty key leaves the action without a shortcut.
QAction* AddEntry(QWidget* owner, QMenu* menu, const char* name, const QString& text,
                  const QKeySequence& key = {}) {
  auto* action = new QAction(text, owner);
  action->setObjectName(QString::fromLatin1(name));
  if (!key.isEmpty()) action->setShortcut(key);
  menu->addAction(action);
  return action;
}

// A checkable entry with its starting state.
QAction* AddToggle(QWidget* owner, QMenu* menu, const char* name, const QString& text, bool checked) {
  QAction* action = AddEntry(owner, menu, name, text);
  action->setCheckable(true);
  action->setChecked(checked);
  return action;
}

// The submenu belongs to parent; its object name allows lookup by name.
QMenu* AddSubMenu(QMenu* parent, const char* name, const QString& text) {
  QMenu* menu = parent->addMenu(text);
  menu->setObjectName(QString::fromLatin1(name));
  return menu;
}

// Resource icon of a tool or button; for example, "KEM" becomes ":/icons/KEM.svg".
QIcon ToolIcon(const QString& name) { return QIcon(QStringLiteral(":/icons/%1.svg").arg(name)); }

// The tool buttons that create shapes: button name (= type code) and hint.
struct ToolEntry {
  // Becomes the action's object name, its icon name, and the type code that the new-element
  // procedure passes to the model.
  const char* code;
  // Tooltip and visible text of the action, stored as UTF-8.
  const char* hint;
};

// The order here is the order on the hydrology tool bar and in "&Einfügen".
constexpr ToolEntry kComponentTools[] = {
    {"KEM", "MW-Netz"},
    {"KES", "SW-Netz"},
    {"KER", "RW-Netz"},
    {"AEO", "natürliches Einzugsgebiet"},
    {"RU", "RÜ"},
    {"RUB", "RÜB /SK"},
    {"RKB", "RKB"},
    {"OMA", "ortspezifische Maßnahme"},
    {"KLG", "KLG"},
    {"EST", "Einleitung"},
    {"CON", "Connector"},
    {"REG", "Regenschreiber"},
    {"AEK", "AEV"},
    {"VFL", "Versickerungsfläche"},
    {"VBE", "Versickerungsbecken"},
    {"VMU", "Versickerungsmulde"},
    {"VRI", "Versickerungsrigole"},
    {"VSC", "Versickerungsschacht"},
};

// The graphic creation tools, in the order of their tool bar and of the second half of
// "&Einfügen".
constexpr ToolEntry kGraphicTools[] = {
    {"LIN", "Linie"},       {"REC", "Rechteck"},        {"CIR", "Ellipse / Kreis"},
    {"RRE", "abgerundetes Rechteck"},                   {"RAU", "Raute"},
    {"DIM", "Vermaßung"},   {"BMP", "Bild"},            {"YON", "Entscheidung"},
    {"TEX", "Text"},        {"DOT", "Punkt"},           {"IMP", "Beschriftungsfeld"},
    {"POL", "Poly-Linie"},  {"POG", "Polygon"},
};

// Each percentage becomes a zoom entry whose data holds the number; for example, 256 gives
// "Zoom_256" with the caption "256 %".
constexpr int kZoomPercents[] = {1, 2, 4, 8, 16, 32, 64, 100, 128, 256, 512, 1024};

// Captions of the 17 status panels; the empty ones carry values.
const char* const kStatusCaptions[MainWindow::kStatusPanelCount] = {
    "Maus", "", "", "X1", "", "Y1", "", "X2", "", "Y2", "", "Zoom", "", "Anzahl", "", "Änd.", ""};

// A read-only three-column value list with no tree indent and no selection; the unit column takes
// the spare width.
QTreeWidget* MakeResultList(const char* name) {
  auto* list = new QTreeWidget;
  list->setObjectName(QString::fromLatin1(name));
  list->setColumnCount(3);
  list->setHeaderLabels({QStringLiteral("Größe"), QStringLiteral("Wert"), QStringLiteral("Einheit")});
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->header()->setStretchLastSection(true);
  list->setColumnWidth(0, 230);
  list->setColumnWidth(1, 120);
  return list;
}

// Example: 1234.5 in a German locale gives "1234,500000"; an English locale uses a point instead.
QString FormatF(double value) {
  // "%f" of the user's locale: six decimals, no thousands separators.
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', 6);
}

}  // namespace

// The order of the create steps matters. The file and view menus must exist before createToolBars
// reuses their actions and fills "&Werkzeugleiste" and "&Einfügen". The navigator dock must exist
// before createResultBar sizes it.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  InitLomiraResources();
  setObjectName(QStringLiteral("MainFrm"));
  setWindowTitle(kTitle);
  setWindowIcon(QIcon(QStringLiteral(":/lomira21.svg")));

  // The window's own stack is added to the group and made active. The undo and redo actions
  // created from the group then have a stack to follow from the start.
  UndoGroup = new QUndoGroup(this);
  UndoStack = new QUndoStack(this);
  UndoStack->setObjectName(QStringLiteral("UndoStack"));
  UndoGroup->addStack(UndoStack);
  UndoGroup->setActiveStack(UndoStack);

  createFileMenu();
  createEditMenu();
  createViewMenu();
  createOtherMenus();
  createPopups();
  createToolBars();
  createWorkArea();
  createResultBar();
  createStatusBar();

  // Every named action of the window, its tool bars and docks; the first of a name wins.
  for (QAction* a : findChildren<QAction*>()) {
    // Runs after every create step, so the tool buttons made in createToolBars are registered too;
    // actions without an object name are left out.
    if (!a->objectName().isEmpty() && !actions_.contains(a->objectName())) actions_.insert(a->objectName(), a);
  }

  // Empty values fill the panels with zeros, and an empty command state disables the
  // selection-dependent commands until the controller reports a real state.
  setStatusValues(StatusValues{});
  updateCommandStates(CommandState{});
  // Runs after all tool bars and docks exist, because the saved window state is matched to them by
  // their object names.
  restoreSettings();
  ElementBox->setFocus();
}

MainWindow::~MainWindow() = default;

void MainWindow::createFileMenu() {
  DateiMenu = menuBar()->addMenu(QStringLiteral("&Datei"));
  DateiMenu->setObjectName(QStringLiteral("DateiMenu"));
  Datei_Neu = AddEntry(this, DateiMenu, "Datei_Neu", QStringLiteral("&Neu"), Keys(Qt::CTRL | Qt::Key_N));
  Datei_Oeffnen =
      AddEntry(this, DateiMenu, "Datei_Oeffnen", QStringLiteral("Ö&ffnen..."), Keys(Qt::CTRL | Qt::Key_O));
  ZuletztMenu = AddSubMenu(DateiMenu, "ZuletztMenu", QStringLiteral("&Zuletzt geöffnet"));
  // The list is read from the settings each time the menu opens, so paths recorded after start-up
  // appear without further calls.
  connect(ZuletztMenu, &QMenu::aboutToShow, this, &MainWindow::rebuildRecentMenu);
  Datei_Schliessen = AddEntry(this, DateiMenu, "Datei_Schliessen", QStringLiteral("Schließen..."));
  DateiMenu->addSeparator();
  Datei_Speichern =
      AddEntry(this, DateiMenu, "Datei_Speichern", QStringLiteral("&Speichern"), Keys(Qt::CTRL | Qt::Key_S));
  Datei_Speichern_Unter = AddEntry(this, DateiMenu, "Datei_Speichern_Unter", QStringLiteral("Speichern &unter..."),
                                   Keys(Qt::CTRL | Qt::Key_U));
  DateiMenu->addSeparator();
  Datei_Drucken =
      AddEntry(this, DateiMenu, "Datei_Drucken", QStringLiteral("&Drucken..."), Keys(Qt::CTRL | Qt::Key_P));
  markPending(Datei_Drucken);

  // Ctrl+C and Ctrl+E belong to "&Kopieren" and "&Editieren..."; the two exports that had the
  // same keys take them with Shift.
  ExportMenu = AddSubMenu(DateiMenu, "ExportMenu", QStringLiteral("&Export"));
  Export_CSV = AddEntry(this, ExportMenu, "Export_CSV", QStringLiteral("&CSV-File in Zwischenablage"),
                        Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  Export_Excel = AddEntry(this, ExportMenu, "Export_Excel", QStringLiteral("&EXCEL-Mappe"),
                          Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
  markPending(Export_Excel);
  Export_Metadatei = AddEntry(this, ExportMenu, "Export_Metadatei", QStringLiteral("&Metadatei in Zwischenablage"),
                              Keys(Qt::CTRL | Qt::Key_M));
  Export_Bitmap = AddEntry(this, ExportMenu, "Export_Bitmap", QStringLiteral("&Bitmap in Zwischenablage"),
                           Keys(Qt::CTRL | Qt::Key_B));
  Export_Datei =
      AddEntry(this, ExportMenu, "Export_Datei", QStringLiteral("In &Datei..."), Keys(Qt::CTRL | Qt::Key_D));
  DateiMenu->addSeparator();
  // F4 alone quits the program.
  Datei_Beenden = AddEntry(this, DateiMenu, "Datei_Beenden", QStringLiteral("&Beenden"), Keys(Qt::Key_F4));
  // Closing goes through closeEvent and therefore through the close query, which may keep the
  // window open.
  connect(Datei_Beenden, &QAction::triggered, this, &QWidget::close);
  // Fills the menu once, so it has entries even before it is first opened.
  rebuildRecentMenu();
}

void MainWindow::createEditMenu() {
  BearbeitenMenu = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
  BearbeitenMenu->setObjectName(QStringLiteral("BearbeitenMenu"));
  // Undo and redo follow the group's active stack, and their text gains the name of the step they
  // would undo or redo.
  Bearbeiten_Rueckgaengig = UndoGroup->createUndoAction(this, QStringLiteral("&Rückgängig"));
  Bearbeiten_Rueckgaengig->setObjectName(QStringLiteral("Bearbeiten_Rueckgaengig"));
  Bearbeiten_Rueckgaengig->setShortcut(Keys(Qt::CTRL | Qt::Key_Z));
  BearbeitenMenu->addAction(Bearbeiten_Rueckgaengig);
  Bearbeiten_Wiederholen = UndoGroup->createRedoAction(this, QStringLiteral("&Wiederholen"));
  Bearbeiten_Wiederholen->setObjectName(QStringLiteral("Bearbeiten_Wiederholen"));
  // Redo answers to both Ctrl+Y and Ctrl+Shift+Z.
  Bearbeiten_Wiederholen->setShortcuts({Keys(Qt::CTRL | Qt::Key_Y), Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  BearbeitenMenu->addAction(Bearbeiten_Wiederholen);
  BearbeitenMenu->addSeparator();

  // Both options start unchecked; the controller reads their state.
  Bearbeiten_AutoOeffnen = AddToggle(this, BearbeitenMenu, "Bearbeiten_AutoOeffnen",
                                     QStringLiteral("Editor automatisch &öffnen"), false);
  Bearbeiten_AmRaster = AddToggle(this, BearbeitenMenu, "Bearbeiten_AmRaster",
                                  QStringLiteral("&Neue Komponenten am Raster ausrichten"), false);
  BearbeitenMenu->addSeparator();
  Bearbeiten_Ausschneiden = AddEntry(this, BearbeitenMenu, "Bearbeiten_Ausschneiden", QStringLiteral("&Ausschneiden"),
                                     Keys(Qt::CTRL | Qt::Key_X));
  Bearbeiten_Kopieren =
      AddEntry(this, BearbeitenMenu, "Bearbeiten_Kopieren", QStringLiteral("&Kopieren"), Keys(Qt::CTRL | Qt::Key_C));
  Bearbeiten_Einfuegen =
      AddEntry(this, BearbeitenMenu, "Bearbeiten_Einfuegen", QStringLiteral("&Einfügen"), Keys(Qt::CTRL | Qt::Key_V));
  Bearbeiten_Editieren = AddEntry(this, BearbeitenMenu, "Bearbeiten_Editieren", QStringLiteral("&Editieren..."),
                                  Keys(Qt::CTRL | Qt::Key_E));
  markPending(Bearbeiten_Editieren);
  Bearbeiten_Loeschen =
      AddEntry(this, BearbeitenMenu, "Bearbeiten_Loeschen", QStringLiteral("&Löschen"), Keys(Qt::Key_Delete));
  Bearbeiten_Umbenennen =
      AddEntry(this, BearbeitenMenu, "Bearbeiten_Umbenennen", QStringLiteral("&Umbenennen..."), Keys(Qt::Key_F2));
  Bearbeiten_Grafikeigenschaften =
      AddEntry(this, BearbeitenMenu, "Bearbeiten_Grafikeigenschaften", QStringLiteral("&Grafikeigenschaften..."),
               Keys(Qt::CTRL | Qt::Key_G));
  markPending(Bearbeiten_Grafikeigenschaften);
  Bearbeiten_Koordinaten =
      AddEntry(this, BearbeitenMenu, "Bearbeiten_Koordinaten", QStringLiteral("&Rechts- und Hochwerte übernehmen"),
               Keys(Qt::CTRL | Qt::Key_R));
  BearbeitenMenu->addSeparator();
  Bearbeiten_AlleMarkieren = AddEntry(this, BearbeitenMenu, "Bearbeiten_AlleMarkieren",
                                      QStringLiteral("&Alle markieren"), Keys(Qt::CTRL | Qt::Key_A));
  Bearbeiten_Suchen =
      AddEntry(this, BearbeitenMenu, "Bearbeiten_Suchen", QStringLiteral("&Suchen..."), Keys(Qt::CTRL | Qt::Key_F));
  markPending(Bearbeiten_Suchen);
}

void MainWindow::createViewMenu() {
  AnsichtMenu = menuBar()->addMenu(QStringLiteral("&Ansicht"));
  AnsichtMenu->setObjectName(QStringLiteral("AnsichtMenu"));
  // A new project shows all five kinds of links; the grid starts hidden.
  Ansicht_Abfluss = AddToggle(this, AnsichtMenu, "Ansicht_Abfluss", QStringLiteral("&Abfluss"), true);
  Ansicht_KUE = AddToggle(this, AnsichtMenu, "Ansicht_KUE", QStringLiteral("&KÜ-Zuordnung"), true);
  Ansicht_BUE = AddToggle(this, AnsichtMenu, "Ansicht_BUE", QStringLiteral("&BÜ-Zuordnung"), true);
  Ansicht_GEW = AddToggle(this, AnsichtMenu, "Ansicht_GEW", QStringLiteral("&Gewässer-Zuordnung"), true);
  Ansicht_REG = AddToggle(this, AnsichtMenu, "Ansicht_REG", QStringLiteral("&Regenschreiber-Zuordnung"), true);
  Ansicht_Raster = AddToggle(this, AnsichtMenu, "Ansicht_Raster", QStringLiteral("R&aster"), false);
  AnsichtMenu->addSeparator();

  ZoomMenu = AddSubMenu(AnsichtMenu, "ZoomMenu", QStringLiteral("&Zoom"));
  Zoom_Gesamt = AddEntry(this, ZoomMenu, "Zoom_Gesamt", QStringLiteral("&Gesamtprojekt"));
  Zoom_Markierte = AddEntry(this, ZoomMenu, "Zoom_Markierte", QStringLiteral("&markierte Komponenten"));
  ZoomMenu->addSeparator();
  // Example: the loop adds twelve entries from "1 %" to "1024 %"; Zoom_Prozent keeps them in the
  // same order as kZoomPercents.
  for (int percent : kZoomPercents) {
    const QByteArray name = "Zoom_" + QByteArray::number(percent);
    QAction* action = AddEntry(this, ZoomMenu, name.constData(), QStringLiteral("%1 %").arg(percent));
    action->setData(percent);
    Zoom_Prozent.append(action);
  }

  AusblendenMenu = AddSubMenu(AnsichtMenu, "AusblendenMenu", QStringLiteral("&Ausblenden"));
  Ausblenden_Grafik = AddEntry(this, AusblendenMenu, "Ausblenden_Grafik", QStringLiteral("&Grafik-Komponenten"));
  Ausblenden_Hydrologie =
      AddEntry(this, AusblendenMenu, "Ausblenden_Hydrologie", QStringLiteral("&Hydrologische Komponenten"));
  Ausblenden_Konfiguriert =
      AddEntry(this, AusblendenMenu, "Ausblenden_Konfiguriert", QStringLiteral("&Konfigurierte Komponenten"));
  Ausblenden_OhneVerbindung =
      AddEntry(this, AusblendenMenu, "Ausblenden_OhneVerbindung", QStringLiteral("Komponenten ohne &Verbindung"));
  Ausblenden_Markierte =
      AddEntry(this, AusblendenMenu, "Ausblenden_Markierte", QStringLiteral("&Markierte Komponenten"));
  // Sits in "&Ansicht" itself, below the "&Ausblenden" submenu, because it undoes all five hide
  // commands at once.
  Ansicht_Einblenden = AddEntry(this, AnsichtMenu, "Ansicht_Einblenden", QStringLiteral("&Versteckte einblenden"));
  AnsichtMenu->addSeparator();
  // The two entries are bound to their tool bars in createToolBars.
  WerkzeugleisteMenu = AddSubMenu(AnsichtMenu, "WerkzeugleisteMenu", QStringLiteral("&Werkzeugleiste"));
  AnsichtMenu->addSeparator();
  Ansicht_Standardvorgaben =
      AddEntry(this, AnsichtMenu, "Ansicht_Standardvorgaben", QStringLiteral("&Standardvorgaben"));
  markPending(Ansicht_Standardvorgaben);
}

void MainWindow::createOtherMenus() {
  SimulationMenu = menuBar()->addMenu(QStringLiteral("&Simulation"));
  SimulationMenu->setObjectName(QStringLiteral("SimulationMenu"));
  Simulation_Langzeit = AddEntry(this, SimulationMenu, "Simulation_Langzeit", QStringLiteral("&Langzeitsimulation"));
  Simulation_Abgleich = AddEntry(this, SimulationMenu, "Simulation_Abgleich", QStringLiteral("&Modell-Abgleich"));
  markPending(Simulation_Langzeit);
  markPending(Simulation_Abgleich);

  ModelleMenu = menuBar()->addMenu(QStringLiteral("&Modelle"));
  ModelleMenu->setObjectName(QStringLiteral("ModelleMenu"));
  // Exactly one project entry can be checked; setModelEntries replaces the entries whenever the
  // list of open projects changes.
  modelGroup_ = new QActionGroup(this);
  modelGroup_->setExclusive(true);

  // Filled with the creation tools in createToolBars.
  EinfuegenMenu = menuBar()->addMenu(QStringLiteral("&Einfügen"));
  EinfuegenMenu->setObjectName(QStringLiteral("EinfuegenMenu"));

  ZusaetzlichMenu = menuBar()->addMenu(QStringLiteral("&Zusätzlich"));
  ZusaetzlichMenu->setObjectName(QStringLiteral("ZusaetzlichMenu"));
  Zusaetzlich_FensterDrucken =
      AddEntry(this, ZusaetzlichMenu, "Zusaetzlich_FensterDrucken", QStringLiteral("&Fenster drucken"));
  connect(Zusaetzlich_FensterDrucken, &QAction::triggered, this, &MainWindow::printWindow);
  ZusaetzlichMenu->addSeparator();
  Zusaetzlich_Regio = AddEntry(this, ZusaetzlichMenu, "Zusaetzlich_Regio", QStringLiteral("&Regionalisierungs-Rechner"));
  Zusaetzlich_UPN = AddEntry(this, ZusaetzlichMenu, "Zusaetzlich_UPN", QStringLiteral("&UPN-Rechner"));
  Zusaetzlich_RegenEditor = AddEntry(this, ZusaetzlichMenu, "Zusaetzlich_RegenEditor", QStringLiteral("Regen-Editor"));
  {
    // The submenu gets no object name, but its two entries do, so both can still be found through
    // action().
    QMenu* hydrographs = ZusaetzlichMenu->addMenu(QStringLiteral("&Ganglinien-Editor"));
    markPending(AddEntry(this, hydrographs, "Zusaetzlich_GanglinienSW", QStringLiteral("&Schmutzwasser-Tagesgang...")));
    markPending(AddEntry(this, hydrographs, "Zusaetzlich_GanglinienFW", QStringLiteral("&Fremdwasser-Jahresgang...")));
  }
  // Not kept in a member; the import is started directly from here, and its object name still
  // allows lookup.
  connect(AddEntry(this, ZusaetzlichMenu, "Zusaetzlich_RegenImport", QStringLiteral("Regenreihe importieren (DWD)...")),
          &QAction::triggered, this, [this] { lomira::gui::ImportDwdRainInteractively(this); });
  markPending(Zusaetzlich_Regio);
  markPending(Zusaetzlich_UPN);
  markPending(Zusaetzlich_RegenEditor);

  KundeMenu = menuBar()->addMenu(QStringLiteral("Kunde"));
  KundeMenu->setObjectName(QStringLiteral("KundeMenu"));
  Kunde_Adresse = AddEntry(this, KundeMenu, "Kunde_Adresse", QStringLiteral("&Adresse editieren..."));
  markPending(Kunde_Adresse);

  HilfeMenu = menuBar()->addMenu(QStringLiteral("&Hilfe"));
  HilfeMenu->setObjectName(QStringLiteral("HilfeMenu"));
  Hilfe_Inhalt = AddEntry(this, HilfeMenu, "Hilfe_Inhalt", QStringLiteral("&Inhalt"));
  Hilfe_Benutzen = AddEntry(this, HilfeMenu, "Hilfe_Benutzen", QStringLiteral("&Hilfe benutzen"));
  connect(Hilfe_Inhalt, &QAction::triggered, this, [this] { lomira::gui::ShowHelp(this); });
  // The entry exists only for its name; it is never shown.
  Hilfe_Benutzen->setVisible(false);
  Hilfe_Info = AddEntry(this, HilfeMenu, "Hilfe_Info", QStringLiteral("In&fo..."));
  connect(Hilfe_Info, &QAction::triggered, this, &MainWindow::showInfo);
}

void MainWindow::createPopups() {
  PaintBoxPopup = new QMenu(this);
  PaintBoxPopup->setObjectName(QStringLiteral("PaintBoxPopup"));
  // Context menu for a right click on empty drawing space.
  PaintBox_AlleLoeschen = AddEntry(this, PaintBoxPopup, "PaintBox_AlleLoeschen", QStringLiteral("alle löschen"));
  PaintBox_AlleMarkieren = AddEntry(this, PaintBoxPopup, "PaintBox_AlleMarkieren", QStringLiteral("alle markieren"));
  PaintBoxPopup->addSeparator();
  PaintBox_NET = AddEntry(this, PaintBoxPopup, "PaintBox_NET", QStringLiteral("geschlossenes Siedlungsgebiet"));
  markPending(PaintBox_NET);

  // Context menu for a right click on a shape; the controller fills in its states before showing
  // it.
  ObjectPopup = new QMenu(this);
  ObjectPopup->setObjectName(QStringLiteral("ObjectPopup"));
  Objekt_Editieren = AddEntry(this, ObjectPopup, "Objekt_Editieren", QStringLiteral("Editieren ..."));
  Objekt_Drucken = AddEntry(this, ObjectPopup, "Objekt_Drucken", QStringLiteral("Drucken..."));
  Objekt_Grafikeigenschaften =
      AddEntry(this, ObjectPopup, "Objekt_Grafikeigenschaften", QStringLiteral("Grafikeigenschaften..."));
  markPending(Objekt_Editieren);
  markPending(Objekt_Drucken);
  markPending(Objekt_Grafikeigenschaften);
  ObjectPopup->addSeparator();

  VerbindenMenu = AddSubMenu(ObjectPopup, "VerbindenMenu", QStringLiteral("Verbinden"));
  Verbinden_Folge = AddEntry(this, VerbindenMenu, "Verbinden_Folge", QStringLiteral("Folgekomponente"));
  Verbinden_KUE = AddEntry(this, VerbindenMenu, "Verbinden_KUE", QStringLiteral("Klärüberlauf"));
  Verbinden_BUE = AddEntry(this, VerbindenMenu, "Verbinden_BUE", QStringLiteral("Beckenüberlauf"));
  Verbinden_GEW = AddEntry(this, VerbindenMenu, "Verbinden_GEW", QStringLiteral("Gewässer"));
  Verbinden_REG = AddEntry(this, VerbindenMenu, "Verbinden_REG", QStringLiteral("Regenschreiber"));
  // The connect mode each entry sets for the next left click.
  Verbinden_Folge->setData(1);
  Verbinden_KUE->setData(2);
  Verbinden_BUE->setData(4);
  Verbinden_GEW->setData(3);
  Verbinden_REG->setData(5);

  SpiegelnMenu = AddSubMenu(ObjectPopup, "SpiegelnMenu", QStringLiteral("Spiegeln"));
  Spiegeln_H = AddToggle(this, SpiegelnMenu, "Spiegeln_H", QStringLiteral("horizontal"), false);
  Spiegeln_V = AddToggle(this, SpiegelnMenu, "Spiegeln_V", QStringLiteral("vertikal"), false);

  // The trailing blanks of "Lösen " and "Zuflüsse " are part of the captions.
  LoesenMenu = AddSubMenu(ObjectPopup, "LoesenMenu", QStringLiteral("Lösen "));
  Loesen_Folge = AddEntry(this, LoesenMenu, "Loesen_Folge", QStringLiteral("Folgekomponente"));
  Loesen_Zufluesse = AddEntry(this, LoesenMenu, "Loesen_Zufluesse", QStringLiteral("Zuflüsse "));
  Loesen_KUE = AddEntry(this, LoesenMenu, "Loesen_KUE", QStringLiteral("Klärüberlauf"));
  Loesen_BUE = AddEntry(this, LoesenMenu, "Loesen_BUE", QStringLiteral("Beckenüberlauf"));
  Loesen_GEW = AddEntry(this, LoesenMenu, "Loesen_GEW", QStringLiteral("Gewässerzuordnung"));
  Loesen_REG = AddEntry(this, LoesenMenu, "Loesen_REG", QStringLiteral("Regenschreiber"));
  LoesenMenu->addSeparator();
  Loesen_Alle = AddEntry(this, LoesenMenu, "Loesen_Alle", QStringLiteral("alle Verbindungen"));

  RichtungMenu = AddSubMenu(ObjectPopup, "RichtungMenu", QStringLiteral("Fließrichtung"));
  Richtung_Unten = AddToggle(this, RichtungMenu, "Richtung_Unten", QStringLiteral("unten"), false);
  Richtung_Rechts = AddToggle(this, RichtungMenu, "Richtung_Rechts", QStringLiteral("rechts"), false);
  Richtung_Links = AddToggle(this, RichtungMenu, "Richtung_Links", QStringLiteral("&links"), false);
  Richtung_Oben = AddToggle(this, RichtungMenu, "Richtung_Oben", QStringLiteral("oben"), false);
  // Flow directions as clock positions.
  Richtung_Unten->setData(6);
  Richtung_Rechts->setData(3);
  Richtung_Links->setData(9);
  Richtung_Oben->setData(12);

  TeilenMenu = AddSubMenu(ObjectPopup, "TeilenMenu", QStringLiteral("Teilen"));
  Teilen_Folge = AddEntry(this, TeilenMenu, "Teilen_Folge", QStringLiteral("Folgekomponente"));
  Teilen_KUE = AddEntry(this, TeilenMenu, "Teilen_KUE", QStringLiteral("Klärberlauf"));
  Teilen_BUE = AddEntry(this, TeilenMenu, "Teilen_BUE", QStringLiteral("Beckenüberlauf"));
  Teilen_GEW = AddEntry(this, TeilenMenu, "Teilen_GEW", QStringLiteral("Gewässerzuordnung"));
  Teilen_REG = AddEntry(this, TeilenMenu, "Teilen_REG", QStringLiteral("Regenschreiber"));
  // The link kind each entry splits (the modes of the connect commands).
  Teilen_Folge->setData(1);
  Teilen_KUE->setData(2);
  Teilen_BUE->setData(4);
  Teilen_GEW->setData(3);
  Teilen_REG->setData(5);
  ObjectPopup->addSeparator();

  // The ordering, hide and delete commands that follow act on the selection.
  Objekt_Ausrichten = AddEntry(this, ObjectPopup, "Objekt_Ausrichten", QStringLiteral("Ausrichten ..."));
  markPending(Objekt_Ausrichten);
  Objekt_NachHinten = AddEntry(this, ObjectPopup, "Objekt_NachHinten", QStringLiteral("nach hinten setzen"));
  Objekt_Ausblenden = AddEntry(this, ObjectPopup, "Objekt_Ausblenden", QStringLiteral("Ausblenden"));
  Objekt_Loeschen = AddEntry(this, ObjectPopup, "Objekt_Loeschen", QStringLiteral("Löschen "));
  ObjectPopup->addSeparator();
  Objekt_EreignisGrafik = AddEntry(this, ObjectPopup, "Objekt_EreignisGrafik", QStringLiteral("Ereignis-Grafik"));
  Objekt_EreignisTabelle = AddEntry(this, ObjectPopup, "Objekt_EreignisTabelle", QStringLiteral("Ereignis-Tabelle"));
  markPending(Objekt_EreignisGrafik);
  markPending(Objekt_EreignisTabelle);
}

// The tool group is exclusive, so exactly one of its buttons is down at a time. Only a user's
// trigger reaches toolChanged through the group; programmatic checks must emit it by hand.
void MainWindow::createToolBars() {
  ToolGroup = new QActionGroup(this);
  ToolGroup->setExclusive(true);
  connect(ToolGroup, &QActionGroup::triggered, this, &MainWindow::toolChanged);

  // A checkable tool in the exclusive group, tagged as creating or not. It is registered under its
  // name in toolButtons_, the map the controller uses to look tools up.
  auto makeTool = [this](const QString& name, const QString& hint, bool creates) {
    auto* action = new QAction(ToolIcon(name), hint, this);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setCheckable(true);
    action->setProperty(kTagProperty, creates ? 1 : 0);
    ToolGroup->addAction(action);
    toolButtons_.insert(name, action);
    return action;
  };
  // A plain push button outside the tool group, so pressing it does not change the active tool.
  auto makeCommand = [this](const char* name, const QString& hint) {
    auto* action = new QAction(ToolIcon(QString::fromLatin1(name)), hint, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    toolButtons_.insert(action->objectName(), action);
    return action;
  };
  // Puts an existing menu action on the bar with an icon and a tooltip. The bar's button widget
  // gets the button name as its object name, so the same action is reachable by its menu name and
  // by its button name.
  auto fileButton = [this](QToolBar* bar, QAction* action, const char* name, const QString& hint) {
    action->setIcon(ToolIcon(QString::fromLatin1(name)));
    action->setToolTip(hint);
    bar->addAction(action);
    bar->widgetForAction(action)->setObjectName(QString::fromLatin1(name));
    toolButtons_.insert(QString::fromLatin1(name), action);
  };

  ToolBar1 = addToolBar(QStringLiteral("Werkzeuge"));
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  fileButton(ToolBar1, Datei_Neu, "btnNeu", QStringLiteral("Neu"));
  fileButton(ToolBar1, Datei_Oeffnen, "btnOpen", QStringLiteral("Öffnen"));
  fileButton(ToolBar1, Datei_Speichern, "btnSave", QStringLiteral("Speichern"));
  fileButton(ToolBar1, Datei_Drucken, "btnPrint", QStringLiteral("Drucken"));
  ToolBar1->addSeparator();
  btnSelSin = makeTool(QStringLiteral("btnSelSin"), QStringLiteral("Einzelauswahl"), false);
  btnSelCrs = makeTool(QStringLiteral("btnSelCrs"), QStringLiteral("Schnitt-Auswahl"), false);
  btnSelWin = makeTool(QStringLiteral("btnSelWin"), QStringLiteral("Fenster-Auswahl"), false);
  btnPan = makeTool(QStringLiteral("btnPan"), QStringLiteral("verschieben"), false);
  btnZoom = makeTool(QStringLiteral("btnZoom"), QStringLiteral("zoomen"), false);
  ToolBar1->addActions({btnSelSin, btnSelCrs, btnSelWin, btnPan, btnZoom});
  btnZoomAll = makeCommand("btnZoomAll", QStringLiteral("alles zoomen"));
  btnZoomSelected = makeCommand("btnZoomSelected", QStringLiteral("markierte zoomen"));
  ToolBar1->addActions({btnZoomAll, btnZoomSelected});
  // The zoom-to buttons do what the menu entries do and return to single selection.
  connect(btnZoomAll, &QAction::triggered, this, [this] {
    Zoom_Gesamt->trigger();
    pressSingleSelection();
  });
  connect(btnZoomSelected, &QAction::triggered, this, [this] {
    Zoom_Markierte->trigger();
    pressSingleSelection();
  });
  ToolBar1->addSeparator();
  Drehen = makeCommand("Drehen", QStringLiteral("markierte drehen"));
  HSpiegeln = makeCommand("HSpiegeln", QStringLiteral("markierte horizontal spiegeln"));
  VSpiegeln = makeCommand("VSpiegeln", QStringLiteral("markierte vertikal spiegeln"));
  ToolBar1->addActions({Drehen, HSpiegeln, VSpiegeln});
  ToolBar1->addSeparator();
  // Not editable, so the list can only select; at least 28 characters wide and at most 30 rows
  // when open.
  ElementBox = new QComboBox;
  ElementBox->setObjectName(QStringLiteral("ElementBox"));
  ElementBox->setEditable(false);
  ElementBox->setToolTip(QStringLiteral("alphabetisch geordnete Elementliste"));
  ElementBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  ElementBox->setMinimumContentsLength(28);
  ElementBox->setMaxVisibleItems(30);
  ToolBar1->addWidget(ElementBox);

  // The two creation bars start on a new row below the first bar.
  addToolBarBreak();
  ToolBarHydrologie = addToolBar(QStringLiteral("Hydrologische Komponenten"));
  ToolBarHydrologie->setObjectName(QStringLiteral("ToolBarHydrologie"));
  // A command button, not a tool: it sits on the creation bar but leaves the tool group untouched.
  btnNET = makeCommand("NET", QStringLiteral("geschlossenes Siedlungsgebiet"));
  markPending(btnNET);
  ToolBarHydrologie->addAction(btnNET);
  ToolBarHydrologie->addSeparator();
  for (const ToolEntry& entry : kComponentTools) {
    // Creation tools carry the tag 1, which isCreationTool checks before a click creates anything.
    QAction* tool = makeTool(QString::fromLatin1(entry.code), QString::fromUtf8(entry.hint), true);
    ComponentTools.append(tool);
    ToolBarHydrologie->addAction(tool);
  }

  ToolBarGrafik = addToolBar(QStringLiteral("Grafik-Komponenten"));
  ToolBarGrafik->setObjectName(QStringLiteral("ToolBarGrafik"));
  for (const ToolEntry& entry : kGraphicTools) {
    QAction* tool = makeTool(QString::fromLatin1(entry.code), QString::fromUtf8(entry.hint), true);
    GraphicTools.append(tool);
    ToolBarGrafik->addAction(tool);
  }
  for (QToolBar* bar : {ToolBar1, ToolBarHydrologie, ToolBarGrafik}) bar->setIconSize(QSize(24, 24));
  // The starting tool; setChecked does not trigger the group, so toolChanged is not emitted here.
  btnSelSin->setChecked(true);

  // "&Werkzeugleiste" shows or hides the two creation tool bars; the entries follow the bars.
  Werkzeugleiste_Hydrologie = ToolBarHydrologie->toggleViewAction();
  Werkzeugleiste_Hydrologie->setText(QStringLiteral("&Hydrologische Komponenten"));
  Werkzeugleiste_Hydrologie->setObjectName(QStringLiteral("Werkzeugleiste_Hydrologie"));
  Werkzeugleiste_Grafik = ToolBarGrafik->toggleViewAction();
  Werkzeugleiste_Grafik->setText(QStringLiteral("&Grafik-Komponenten"));
  Werkzeugleiste_Grafik->setObjectName(QStringLiteral("Werkzeugleiste_Grafik"));
  WerkzeugleisteMenu->addAction(Werkzeugleiste_Hydrologie);
  WerkzeugleisteMenu->addAction(Werkzeugleiste_Grafik);
  // Suppresses Qt's right-click menu for hiding bars, so the bars can only be shown or hidden
  // through "&Werkzeugleiste".
  for (QToolBar* bar : {ToolBar1, ToolBarHydrologie, ToolBarGrafik}) bar->setContextMenuPolicy(Qt::PreventContextMenu);

  // "&Einfügen" presses the creation tools; its entries are the tool actions themselves.
  EinfuegenMenu->addActions(ComponentTools);
  EinfuegenMenu->addSeparator();
  EinfuegenMenu->addActions(GraphicTools);
}

// The drawing panel is the central widget and starts with an empty layout; setDrawingView puts the
// drawing view into it.
void MainWindow::createWorkArea() {
  Panel1 = new QFrame;
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::StyledPanel);
  Panel1->setFrameShadow(QFrame::Sunken);
  Panel1->setBackgroundRole(QPalette::Base);
  Panel1->setAutoFillBackground(true);
  Panel1->setMinimumSize(200, 150);
  auto* drawingLayout = new QVBoxLayout(Panel1);
  drawingLayout->setContentsMargins(0, 0, 0, 0);
  setCentralWidget(Panel1);

  NavigatorDock = new QDockWidget(QStringLiteral("Navigator"), this);
  NavigatorDock->setObjectName(QStringLiteral("NavigatorDock"));
  // The dock can be moved or floated but not closed, since the closable feature is left out.
  NavigatorDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  PanelUebersicht = new QFrame;
  PanelUebersicht->setObjectName(QStringLiteral("PanelUebersicht"));
  PanelUebersicht->setFrameShape(QFrame::StyledPanel);
  PanelUebersicht->setFrameShadow(QFrame::Sunken);
  PanelUebersicht->setBackgroundRole(QPalette::Base);
  PanelUebersicht->setAutoFillBackground(true);
  PanelUebersicht->setMinimumSize(180, 140);
  auto* navigatorLayout = new QVBoxLayout(PanelUebersicht);
  navigatorLayout->setContentsMargins(0, 0, 0, 0);
  NavigatorDock->setWidget(PanelUebersicht);
  addDockWidget(Qt::RightDockWidgetArea, NavigatorDock);
}

// The result dock holds one value list per kind of result, plus the message memo, in tabs. A side
// selector for inflow or outflow sits in the tab corner.
void MainWindow::createResultBar() {
  ResultDock = new QDockWidget(QStringLiteral("Ergebnisleiste"), this);
  ResultDock->setObjectName(QStringLiteral("ResultDock"));
  ResultDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);

  ResultTabs = new QTabWidget;
  ResultTabs->setObjectName(QStringLiteral("ResultTabs"));
  ResultTabs->setDocumentMode(true);
  ListViewRW = MakeResultList("ListViewRW");
  ListViewRUEB = MakeResultList("ListViewRUEB");
  ListViewTW = MakeResultList("ListViewTW");
  ListViewEST = MakeResultList("ListViewEST");
  ListViewRUE = MakeResultList("ListViewRUE");
  ListViewRKB = MakeResultList("ListViewRKB");
  ListViewNET = MakeResultList("ListViewNET");
  ListViewKEZ = MakeResultList("ListViewKEZ");
  ResultTabs->addTab(ListViewRW, QStringLiteral("Regenwasser"));
  ResultTabs->addTab(ListViewRUEB, QStringLiteral("Regenüberlaufbecken"));
  ResultTabs->addTab(ListViewTW, QStringLiteral("Trockenwetter"));
  ResultTabs->addTab(ListViewEST, QStringLiteral("Einleitung"));
  ResultTabs->addTab(ListViewRUE, QStringLiteral("Regenüberlauf"));
  ResultTabs->addTab(ListViewRKB, QStringLiteral("Regenklärbecken"));
  ResultTabs->addTab(ListViewNET, QStringLiteral("Netz"));
  ResultTabs->addTab(ListViewKEZ, QStringLiteral("Netz"));
  // Both net lists carry the same caption; the tool tips tell them apart.
  ResultTabs->setTabToolTip(ResultTabs->indexOf(ListViewNET), QStringLiteral("Kennwerte des Gesamtprojekts"));
  ResultTabs->setTabToolTip(ResultTabs->indexOf(ListViewKEZ), QStringLiteral("Kennwerte des Kanalnetzes"));
  Memo1 = new QPlainTextEdit;
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  ResultTabs->addTab(Memo1, QStringLiteral("Fehlerhinweise"));

  // Index 0 is inflow and index 1 is outflow; resultSide returns this index.
  TabControl1 = new QTabBar;
  TabControl1->setObjectName(QStringLiteral("TabControl1"));
  TabControl1->addTab(QStringLiteral("Zufluss"));
  TabControl1->addTab(QStringLiteral("Abfluss"));
  TabControl1->setDrawBase(false);
  TabControl1->setExpanding(false);
  TabControl1->setToolTip(QStringLiteral("Werte des Zuflusses oder des Abflusses der Komponente"));
  ResultTabs->setCornerWidget(TabControl1, Qt::TopRightCorner);
  // Forwards the chosen side as the window's own signal, so listeners do not need to know this tab
  // bar.
  connect(TabControl1, &QTabBar::currentChanged, this, &MainWindow::resultSideChanged);

  // The result lists only show values: entering one hands the keyboard back to the element list.
  for (QWidget* view : std::initializer_list<QWidget*>{ListViewRW, ListViewRUEB, ListViewTW, ListViewEST, ListViewRUE,
                                                        ListViewRKB, ListViewNET, ListViewKEZ, Memo1}) {
    // eventFilter sends the focus on to the element box whenever one of these widgets gains it.
    view->installEventFilter(this);
  }
  ResultDock->setWidget(ResultTabs);
  addDockWidget(Qt::BottomDockWidgetArea, ResultDock);
  // Starting sizes only; restoreSettings later replaces them with a saved layout when one exists.
  resizeDocks({ResultDock}, {190}, Qt::Vertical);
  resizeDocks({NavigatorDock}, {240}, Qt::Horizontal);
}

namespace {

// A value panel of the status bar: as wide as its sample text when there is room, narrower
// (the value cut off) when the window is too narrow for all panels, so that panels never
// overlap one another.
class StatusPanel : public QLabel {
 public:
  StatusPanel(const QString& text, int preferredWidth) : QLabel(text), preferred_(preferredWidth) {}
  // Wants exactly the width its sample text needs; the height stays the label's own.
  QSize sizeHint() const override { return {preferred_, QLabel::sizeHint().height()}; }
  // Example: a panel preferring 200 pixels may shrink to 48; one preferring 30 never goes below
  // 30.
  QSize minimumSizeHint() const override { return {std::min(preferred_, 48), QLabel::minimumSizeHint().height()}; }

 private:
  // Width of the sample text plus a 10-pixel margin, computed in createStatusBar.
  int preferred_;
};

}  // namespace

void MainWindow::createStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  bar->setSizeGripEnabled(true);
  // The widths use the status bar's own font, so they match the text the panels will show.
  const QFontMetrics metrics(bar->font());
  // Room for the value each value panel usually shows; coordinates of a map in metres have
  // seven digits before the comma, drawings in local units fewer.
  const QString samples[kStatusPanelCount] = {
      {}, QStringLiteral("-000000,000000 / -000000,000000"), QStringLiteral("geschlossenes Siedlungsgebiet"),
      {}, QStringLiteral("-000000,000000"), {}, QStringLiteral("-000000,000000"), {},
      QStringLiteral("-000000,000000"), {}, QStringLiteral("-000000,000000"), {}, QStringLiteral("0,000000"),
      {}, QStringLiteral("000 / 000"), {}, QStringLiteral("0000")};
  // A panel with an empty sample is a plain caption label. Any other panel is a framed value panel
  // whose preferred width comes from its sample; for example, "0000" for the change count.
  for (int i = 0; i < kStatusPanelCount; ++i) {
    const QString caption = QString::fromUtf8(kStatusCaptions[i]);
    QLabel* label = samples[i].isEmpty() ? new QLabel(caption)
                                         : new StatusPanel(caption, metrics.horizontalAdvance(samples[i]) + 10);
    label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    if (!samples[i].isEmpty()) {
      label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
      // The element name in panel 2 reads from the left, and every numeric panel is right-aligned.
      label->setAlignment(i == 2 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    }
    StatusPanels[static_cast<size_t>(i)] = label;
    // Only the element name panel stretches and takes the spare width; the others keep their
    // hints.
    bar->addWidget(label, i == 2 ? 1 : 0);
  }
}

// Every widget already in the panel is deleted before the new view goes in. Any old view is
// therefore destroyed, and the panel holds one view at a time.
void MainWindow::setDrawingView(QWidget* view) {
  QLayout* layout = Panel1->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  layout->addWidget(view);
}

// Same replacement as setDrawingView, for the navigator panel.
void MainWindow::setNavigatorView(QWidget* view) {
  QLayout* layout = PanelUebersicht->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  layout->addWidget(view);
}

// Example: the name "Projekt1" gives the caption with " - Projekt1" appended; an empty name gives
// the bare caption.
void MainWindow::setDrawingName(const QString& name) {
  setWindowTitle(name.isEmpty() ? kTitle : kTitle + QStringLiteral(" - ") + name);
}

// The old entries are deleted before the new ones are built. An ampersand in a name is doubled so
// it shows literally instead of marking a mnemonic. The entry at current is checked, and an index
// outside the list checks none. Each entry emits modelChosen with its own position.
void MainWindow::setModelEntries(const QStringList& names, int current) {
  for (QAction* old : modelGroup_->actions()) {
    modelGroup_->removeAction(old);
    delete old;
  }
  for (int i = 0; i < names.size(); ++i) {
    QString caption = names[i];
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto* action = new QAction(caption, this);
    action->setObjectName(QStringLiteral("Modell_%1").arg(i));
    action->setCheckable(true);
    action->setChecked(i == current);
    modelGroup_->addAction(action);
    ModelleMenu->addAction(action);
    connect(action, &QAction::triggered, this, [this, i] { emit modelChosen(i); });
  }
}

// Records the path as a recent project and remembers its folder as the last project folder, then
// refreshes the menu at once.
void MainWindow::noteProjectFile(const QString& path) {
  AppSettings settings;
  settings.addRecentProject(path);
  settings.setLastFolder(QStringLiteral("Projekt"), QFileInfo(path).absolutePath());
  rebuildRecentMenu();
}

// Entry i carries the mnemonic i + 1; for example, the first reads "&1  " followed by the native
// path. An empty list shows a single disabled "(keine)" entry.
void MainWindow::rebuildRecentMenu() {
  ZuletztMenu->clear();
  const QStringList recent = AppSettings().recentProjects();
  if (recent.isEmpty()) {
    QAction* none = ZuletztMenu->addAction(QStringLiteral("(keine)"));
    none->setEnabled(false);
    return;
  }
  for (int i = 0; i < recent.size(); ++i) {
    QString shown = QDir::toNativeSeparators(recent[i]);
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* action = ZuletztMenu->addAction(QStringLiteral("&%1  %2").arg(i + 1).arg(shown));
    action->setObjectName(QStringLiteral("Zuletzt_%1").arg(i));
    action->setData(recent[i]);
    const QString path = recent[i];
    // The path is captured by value, so the lambda does not depend on the list that goes out of
    // scope.
    connect(action, &QAction::triggered, this, [this, path] { emit projectOpenRequested(path); });
  }
}

// Only the value panels are written; the caption panels in between keep their text. Example: 3
// selected of 40 shapes shows "3 / 40" in panel 14.
void MainWindow::setStatusValues(const StatusValues& values) {
  const auto set = [this](int panel, const QString& text) { StatusPanels[static_cast<size_t>(panel)]->setText(text); };
  set(1, FormatF(values.mouseX) + QStringLiteral(" / ") + FormatF(values.mouseY));
  set(2, values.elementName);
  set(4, FormatF(values.x1));
  set(6, FormatF(values.y1));
  set(8, FormatF(values.x2));
  set(10, FormatF(values.y2));
  set(12, FormatF(values.zoom));
  set(14, QStringLiteral("%1 / %2").arg(values.selectedCount).arg(values.shapeCount));
  set(16, QString::number(values.changeCount));
}

void MainWindow::updateCommandStates(const CommandState& state) {
  // A pending action stays disabled even when its condition holds.
  const auto enableIf = [](QAction* action, bool condition) { action->setEnabled(condition && !isPending(action)); };
  const bool selection = state.selectedCount > 0;
  for (QAction* action : {Bearbeiten_Kopieren, Bearbeiten_Ausschneiden, Bearbeiten_Loeschen, Bearbeiten_Umbenennen,
                          Bearbeiten_Grafikeigenschaften, Bearbeiten_Koordinaten}) {
    enableIf(action, selection);
  }
  enableIf(Bearbeiten_Einfuegen, state.clipboardFilled);
  enableIf(Bearbeiten_AlleMarkieren, state.shapeCount > 0);
  enableIf(Objekt_Editieren, state.selectedCount == 1);
  enableIf(Objekt_EreignisGrafik, state.eventsRecorded);
  enableIf(Objekt_EreignisTabelle, state.eventsRecorded);
}

// The checked tool button; null when none is checked.
QAction* MainWindow::currentTool() const { return ToolGroup->checkedAction(); }

// Looks in the name registry built by the constructor first, then among all current children.
QAction* MainWindow::action(QStringView objectName) const {
  if (QAction* a = actions_.value(objectName.toString(), nullptr)) return a;
  // Actions added after the window was built (menu hooks of other windows).
  return findChild<QAction*>(objectName.toString());
}

QAction* MainWindow::toolButton(const QString& name) const { return toolButtons_.value(name, nullptr); }

// Does nothing when single selection is already down. Otherwise the signal is emitted by hand,
// because setChecked does not trigger the group and the tool change would go unnoticed.
void MainWindow::pressSingleSelection() {
  if (btnSelSin->isChecked()) return;
  btnSelSin->setChecked(true);
  emit toolChanged(btnSelSin);
}

// Null or an untagged action counts as not creating.
bool MainWindow::isCreationTool(const QAction* action) {
  return action != nullptr && action->property(kTagProperty).toInt() == 1;
}

// Passing false clears the mark and enables the action again.
void MainWindow::markPending(QAction* action, bool pending) {
  action->setProperty(kPendingProperty, pending);
  action->setEnabled(!pending);
}

bool MainWindow::isPending(const QAction* action) { return action->property(kPendingProperty).toBool(); }

void MainWindow::setCloseQuery(std::function<bool()> query) { closeQuery_ = std::move(query); }

int MainWindow::resultSide() const { return TabControl1->currentIndex(); }

// A refusing close query keeps the window open and saves nothing. Geometry and the dock and bar
// layout are stored only on an accepted close.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (closeQuery_ && !closeQuery_()) {
    event->ignore();
    return;
  }
  AppSettings().setWindowGeometry(saveGeometry(), saveState());
  event->accept();
}

// Any focus-in on a watched result widget moves the focus to the element box. The event is still
// passed on, not consumed.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) ElementBox->setFocus();
  return QMainWindow::eventFilter(watched, event);
}

// Missing or unusable geometry falls back to 1280 × 820. An empty saved state keeps the layout
// built in the constructor.
void MainWindow::restoreSettings() {
  AppSettings settings;
  const QByteArray geometry = settings.windowGeometry();
  if (geometry.isEmpty() || !restoreGeometry(geometry)) resize(1280, 820);
  const QByteArray state = settings.windowState();
  if (!state.isEmpty()) restoreState(state);
}

void MainWindow::showInfo() {
  QMessageBox box(this);
  box.setWindowTitle(QStringLiteral("Info"));
  box.setIconPixmap(windowIcon().pixmap(64, 64));
  // The version comes from the application object at run time.
  box.setText(QStringLiteral("<b>%1</b><br>Version %2").arg(kTitle, QApplication::applicationVersion()));
  box.setInformativeText(QStringLiteral(
      "Vereinfachter und detaillierter rechnerischer Nachweis gemäß DWA-A 102-2/QRT-A 3-2 und "
      "DWA-M 102-3/QRT-M 3-3"));
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

// Prints a grab of the whole window, scaled to the page with its aspect ratio kept. Example: a
// 1600 × 900 picture on an 8000 × 5000 page is drawn 8000 × 4500 at the page's top left. A
// cancelled dialog prints nothing.
void MainWindow::printWindow() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(QPageLayout::Landscape);
  QPrintDialog dialog(&printer, this);
  dialog.setWindowTitle(QStringLiteral("Fenster drucken"));
  if (dialog.exec() != QDialog::Accepted) return;
  const QPixmap picture = grab();
  QPainter painter(&printer);
  const QRect page = painter.viewport();
  QSize size = picture.size();
  size.scale(page.size(), Qt::KeepAspectRatio);
  painter.setViewport(page.x(), page.y(), size.width(), size.height());
  // Mapping the window to the picture's rectangle lets the pixmap be drawn in its own pixel
  // coordinates while the viewport applies the scale.
  painter.setWindow(picture.rect());
  painter.drawPixmap(0, 0, picture);
}

}  // namespace lomira::gui
