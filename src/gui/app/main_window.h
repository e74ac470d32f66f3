// The main window of the desktop program: menu bar, tool bars, element list, result bar,
// status bar, context menus of the drawing, and the places the drawing view and navigator fill.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>

class QAction;
class QActionGroup;
class QComboBox;
class QDockWidget;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabBar;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QUndoGroup;
class QUndoStack;

namespace lomira::gui {

// What the status bar shows after a mouse move or a command.
struct StatusValues {
  double mouseX = 0;     // world coordinates of the mouse
  double mouseY = 0;
  QString elementName;   // shape under the mouse, else the project node
  double x1 = 0;         // that shape's corners (a polyline: its first two points), 0 for none
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  double zoom = 1;
  int selectedCount = 0;
  int shapeCount = 0;    // shapes without the project node
  int changeCount = 0;   // the project's modification counter
};

// The facts that decide which editing commands are available.
struct CommandState {
  int selectedCount = 0;
  int shapeCount = 0;    // shapes without the project node
  bool clipboardFilled = false;
  bool eventsRecorded = false;  // the last simulation recorded rain events
};

// The main window. Its menus and widgets are public members named like the program's original
// components (`DateiMenu`, `ElementBox`, ...); its actions are found by their object names
// (`action(u"Datei_Speichern")`), so that the drawing view, the project code and the dialogs can
// connect to them. Actions whose windows do not exist yet are marked pending and stay disabled.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int kStatusPanelCount = 17;

  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The drawing view fills Panel1, the navigator view fills PanelUebersicht; the window takes
  // ownership. A second call replaces the previous view.
  void setDrawingView(QWidget* view);
  void setNavigatorView(QWidget* view);

  // Caption: the program title, then " - " and the drawing name when one is given.
  void setDrawingName(const QString& name);

  // One checkable entry per open project under "&Modelle"; `current` is checked.
  void setModelEntries(const QStringList& names, int current);

  // A project was opened or saved under `path`: it heads the recent list and its folder becomes
  // the last project folder.
  void noteProjectFile(const QString& path);

  void setStatusValues(const StatusValues& values);
  // Enables the commands that depend on the selection, the clipboard and the last run; pending
  // actions stay disabled whatever the state says.
  void updateCommandStates(const CommandState& state);

  // The action of an object name ("Datei_Speichern", "btnSelSin", "KEM", "Werkzeugleiste_Grafik"),
  // or null.
  QAction* action(QStringView objectName) const;
  // "1 %" ... "1024 %" under "&Zoom"; data() holds the percentage.
  const QList<QAction*>& zoomPercentActions() const { return Zoom_Prozent; }
  // The creation tools of the two tool bars: components KEM ... VSC, graphics LIN ... POG.
  const QList<QAction*>& componentTools() const { return ComponentTools; }
  const QList<QAction*>& graphicTools() const { return GraphicTools; }

  // The down tool button (exactly one of the tool group is down).
  QAction* currentTool() const;
  // The tool or command button of a type code or button name ("KEM", "LIN", "btnPan"), or null.
  QAction* toolButton(const QString& name) const;
  void pressSingleSelection();
  // Creation tools carry the tag 1.
  static bool isCreationTool(const QAction* action);
  // Pending: the window behind the action is not built yet.
  static void markPending(QAction* action, bool pending = true);
  static bool isPending(const QAction* action);

  // Called from the close event; returning false keeps the window open (the save questions).
  void setCloseQuery(std::function<bool()> query);

  // 0 shows the inflow ("Zufluss"), 1 the outflow ("Abfluss") of the current component.
  int resultSide() const;

  // --- menus
  QMenu* DateiMenu = nullptr;
  QMenu* ZuletztMenu = nullptr;
  QMenu* ExportMenu = nullptr;
  QMenu* BearbeitenMenu = nullptr;
  QMenu* AnsichtMenu = nullptr;
  QMenu* ZoomMenu = nullptr;
  QMenu* AusblendenMenu = nullptr;
  QMenu* WerkzeugleisteMenu = nullptr;
  QMenu* SimulationMenu = nullptr;
  QMenu* ModelleMenu = nullptr;
  QMenu* EinfuegenMenu = nullptr;
  QMenu* ZusaetzlichMenu = nullptr;
  QMenu* KundeMenu = nullptr;
  QMenu* HilfeMenu = nullptr;
  QMenu* PaintBoxPopup = nullptr;  // context menu of the empty drawing
  QMenu* ObjectPopup = nullptr;    // context menu of a shape

  // --- submenus of ObjectPopup
  QMenu* VerbindenMenu = nullptr;
  QMenu* SpiegelnMenu = nullptr;
  QMenu* LoesenMenu = nullptr;
  QMenu* RichtungMenu = nullptr;
  QMenu* TeilenMenu = nullptr;

  // --- tool bars; the tool buttons are actions named after the button (type codes for
  // creation tools; "NET" is the project node's button). btnNeu, btnOpen, btnSave and btnPrint
  // are the buttons of the file actions.
  QToolBar* ToolBar1 = nullptr;
  QToolBar* ToolBarHydrologie = nullptr;
  QToolBar* ToolBarGrafik = nullptr;
  QActionGroup* ToolGroup = nullptr;

  // --- work area
  QComboBox* ElementBox = nullptr;  // "alphabetisch geordnete Elementliste"
  QFrame* Panel1 = nullptr;           // the drawing view goes here
  QDockWidget* NavigatorDock = nullptr;
  QFrame* PanelUebersicht = nullptr;  // the navigator view goes here
  QDockWidget* ResultDock = nullptr;
  QTabWidget* ResultTabs = nullptr;
  QTabBar* TabControl1 = nullptr;     // "Zufluss" / "Abfluss"
  QTreeWidget* ListViewRW = nullptr;
  QTreeWidget* ListViewRUEB = nullptr;
  QTreeWidget* ListViewTW = nullptr;
  QTreeWidget* ListViewEST = nullptr;
  QTreeWidget* ListViewRUE = nullptr;
  QTreeWidget* ListViewRKB = nullptr;
  QTreeWidget* ListViewNET = nullptr;
  QTreeWidget* ListViewKEZ = nullptr;
  QPlainTextEdit* Memo1 = nullptr;    // "Fehlerhinweise"
  std::array<QLabel*, kStatusPanelCount> StatusPanels{};

  // The undo steps of the current project: the group's active stack. UndoStack is the active
  // stack (the window's own until projects bring theirs).
  QUndoGroup* UndoGroup = nullptr;
  QUndoStack* UndoStack = nullptr;

 signals:
  // A project file was chosen outside the open dialog (recent list, command line).
  void projectOpenRequested(const QString& path);
  // An entry of "&Modelle" was chosen.
  void modelChosen(int index);
  void toolChanged(QAction* tool);
  void resultSideChanged(int side);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createFileMenu();
  void createEditMenu();
  void createViewMenu();
  void createOtherMenus();
  void createPopups();
  void createToolBars();
  void createWorkArea();
  void createResultBar();
  void createStatusBar();
  void rebuildRecentMenu();
  void restoreSettings();
  void showInfo();
  void printWindow();

  // The actions, named like the program's original components; others reach them by their
  // object names through action().
  QAction* Datei_Neu = nullptr;
  QAction* Datei_Oeffnen = nullptr;
  QAction* Datei_Schliessen = nullptr;
  QAction* Datei_Speichern = nullptr;
  QAction* Datei_Speichern_Unter = nullptr;
  QAction* Datei_Drucken = nullptr;
  QAction* Export_CSV = nullptr;
  QAction* Export_Excel = nullptr;
  QAction* Export_Metadatei = nullptr;
  QAction* Export_Bitmap = nullptr;
  QAction* Export_Datei = nullptr;
  QAction* Datei_Beenden = nullptr;
  QAction* Bearbeiten_Rueckgaengig = nullptr;
  QAction* Bearbeiten_Wiederholen = nullptr;
  QAction* Bearbeiten_AutoOeffnen = nullptr;
  QAction* Bearbeiten_AmRaster = nullptr;
  QAction* Bearbeiten_Ausschneiden = nullptr;
  QAction* Bearbeiten_Kopieren = nullptr;
  QAction* Bearbeiten_Einfuegen = nullptr;
  QAction* Bearbeiten_Editieren = nullptr;
  QAction* Bearbeiten_Loeschen = nullptr;
  QAction* Bearbeiten_Umbenennen = nullptr;
  QAction* Bearbeiten_Grafikeigenschaften = nullptr;
  QAction* Bearbeiten_Koordinaten = nullptr;
  QAction* Bearbeiten_AlleMarkieren = nullptr;
  QAction* Bearbeiten_Suchen = nullptr;
  QAction* Ansicht_Abfluss = nullptr;
  QAction* Ansicht_KUE = nullptr;
  QAction* Ansicht_BUE = nullptr;
  QAction* Ansicht_GEW = nullptr;
  QAction* Ansicht_REG = nullptr;
  QAction* Ansicht_Raster = nullptr;
  QAction* Zoom_Gesamt = nullptr;
  QAction* Zoom_Markierte = nullptr;
  QList<QAction*> Zoom_Prozent;  // "1 %" ... "1024 %"; data() holds the percentage
  QAction* Ausblenden_Grafik = nullptr;
  QAction* Ausblenden_Hydrologie = nullptr;
  QAction* Ausblenden_Konfiguriert = nullptr;
  QAction* Ausblenden_OhneVerbindung = nullptr;
  QAction* Ausblenden_Markierte = nullptr;
  QAction* Ansicht_Einblenden = nullptr;
  QAction* Werkzeugleiste_Hydrologie = nullptr;
  QAction* Werkzeugleiste_Grafik = nullptr;
  QAction* Ansicht_Standardvorgaben = nullptr;
  QAction* Simulation_Langzeit = nullptr;
  QAction* Simulation_Abgleich = nullptr;
  QAction* Zusaetzlich_FensterDrucken = nullptr;
  QAction* Zusaetzlich_Regio = nullptr;
  QAction* Zusaetzlich_UPN = nullptr;
  QAction* Zusaetzlich_RegenEditor = nullptr;
  QAction* Kunde_Adresse = nullptr;
  QAction* Hilfe_Inhalt = nullptr;
  QAction* Hilfe_Benutzen = nullptr;
  QAction* Hilfe_Info = nullptr;
  QAction* PaintBox_AlleLoeschen = nullptr;
  QAction* PaintBox_AlleMarkieren = nullptr;
  QAction* PaintBox_NET = nullptr;
  QAction* Objekt_Editieren = nullptr;
  QAction* Objekt_Drucken = nullptr;
  QAction* Objekt_Grafikeigenschaften = nullptr;
  QAction* Verbinden_Folge = nullptr;
  QAction* Verbinden_KUE = nullptr;
  QAction* Verbinden_BUE = nullptr;
  QAction* Verbinden_GEW = nullptr;
  QAction* Verbinden_REG = nullptr;
  QAction* Spiegeln_H = nullptr;
  QAction* Spiegeln_V = nullptr;
  QAction* Loesen_Folge = nullptr;
  QAction* Loesen_Zufluesse = nullptr;
  QAction* Loesen_KUE = nullptr;
  QAction* Loesen_BUE = nullptr;
  QAction* Loesen_GEW = nullptr;
  QAction* Loesen_REG = nullptr;
  QAction* Loesen_Alle = nullptr;
  QAction* Richtung_Unten = nullptr;
  QAction* Richtung_Rechts = nullptr;
  QAction* Richtung_Links = nullptr;
  QAction* Richtung_Oben = nullptr;
  QAction* Teilen_Folge = nullptr;
  QAction* Teilen_KUE = nullptr;
  QAction* Teilen_BUE = nullptr;
  QAction* Teilen_GEW = nullptr;
  QAction* Teilen_REG = nullptr;
  QAction* Objekt_Ausrichten = nullptr;
  QAction* Objekt_NachHinten = nullptr;
  QAction* Objekt_Ausblenden = nullptr;
  QAction* Objekt_Loeschen = nullptr;
  QAction* Objekt_EreignisGrafik = nullptr;
  QAction* Objekt_EreignisTabelle = nullptr;
  QAction* btnSelSin = nullptr;
  QAction* btnSelCrs = nullptr;
  QAction* btnSelWin = nullptr;
  QAction* btnPan = nullptr;
  QAction* btnZoom = nullptr;
  QAction* btnZoomAll = nullptr;
  QAction* btnZoomSelected = nullptr;
  QAction* btnNET = nullptr;
  QAction* Drehen = nullptr;
  QAction* HSpiegeln = nullptr;
  QAction* VSpiegeln = nullptr;
  QList<QAction*> ComponentTools;  // KEM ... VSC
  QList<QAction*> GraphicTools;    // LIN ... POG

  QActionGroup* modelGroup_ = nullptr;
  QHash<QString, QAction*> toolButtons_;
  QHash<QString, QAction*> actions_;  // by object name
  std::function<bool()> closeQuery_;
};

}  // namespace lomira::gui
