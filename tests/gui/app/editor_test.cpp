// The main window at work: components placed and named by clicking, links by the mouse and
// the context menu, moving, rubber-band selection, copy and paste, undo and redo, and a
// project saved, closed and opened again.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUndoStack>

#include <deque>
#include <map>
#include <memory>
#include <optional>

#include "app/main_controller.h"
#include "app/main_window.h"
#include "cad/cad_view_widget.h"
#include "cad/model.h"
#include "cad/shapes.h"
#include "model/element.h"
#include "model/k7model.h"
#include "../gui_test_app.h"

namespace lomira::gui {
namespace {

class EditorTest : public test::GuiTest {
 protected:
  void SetUp() override {
    QSettings().clear();
    ASSERT_TRUE(folder.isValid());
    QDir(folder.path()).mkpath(QStringLiteral("programm"));
    TAppPaths paths;
    paths.UserDataDir = folder.filePath(QStringLiteral("programm")).toStdString();
    UiHooks hooks;
    // The input box answers from the queue, or takes the proposal when the queue is empty;
    // an empty optional in the queue is "Abbrechen".
    hooks.askText = [this](const QString& title, const QString& label, const QString& text) -> std::optional<QString> {
      questions.append(title + QStringLiteral("|") + label + QStringLiteral("|") + text);
      if (names.empty()) return text;
      std::optional<QString> answer = names.front();
      names.pop_front();
      return answer;
    };
    hooks.warn = [this](const QString& text) { warnings.append(text); };
    hooks.ask = [this](const QString& question, TButtons) {
      asked.append(question);
      return answer;
    };
    hooks.openFileName = [this](const QString&, const QString&) { return openName; };
    hooks.saveFileName = [this](const QString&, const QString&) { return saveName; };
    hooks.execDialog = [this](QDialog& dialog) { return dialogHook ? dialogHook(dialog) : 0; };
    hooks.popup = [this](QMenu& menu, const QPoint&) { popups.append(menu.objectName()); };
    hooks.showProtocol = [](const QStringList&) {};
    window = std::make_unique<MainWindow>();
    controller = new MainController(*window, paths, hooks);
    window->resize(1100, 760);
    window->show();
    view = &controller->view();
    // One pixel per world unit, origin in the lower-left corner.
    view->view().SetZoomAndOrigin(1, 0, 0);
  }

  void TearDown() override {
    window->setCloseQuery({});
    window.reset();
    QSettings().clear();
  }

  TK7Model& model() { return *controller->model(); }
  TCadShape* shape(const char* name) { return model().FindByName(name); }
  QPoint centre(const char* name) {
    const TCadShape* s = shape(name);
    return view->pixelAt(QPointF(s->CentreX(), s->CentreY()));
  }

  void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, buttons, modifiers);
    QCoreApplication::sendEvent(view, &event);
  }
  void click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
    send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
  }
  void rightClick(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    send(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton, modifiers);
    send(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton, modifiers);
  }
  // Press without modifier, move (with the given modifiers held) and release.
  void drag(QPoint from, QPoint to, Qt::KeyboardModifiers whileMoving = Qt::NoModifier) {
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, whileMoving);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, whileMoving);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, whileMoving);
  }
  // Places a component or click-created shape with the tool of code at a pixel.
  TCadShape* place(const char* code, QPoint at, const char* name = nullptr) {
    window->toolButton(QString::fromLatin1(code))->trigger();
    if (name) names.push_back(QString::fromUtf8(name));
    click(at);
    return name ? shape(name) : nullptr;
  }
  void select(const char* name) { click(centre(name)); }

  QTemporaryDir folder;
  std::unique_ptr<MainWindow> window;
  MainController* controller = nullptr;
  CadViewWidget* view = nullptr;
  std::deque<std::optional<QString>> names;
  QStringList questions, warnings, asked, popups;
  TAnswer answer = TAnswer::No;
  QString openName, saveName;
  std::function<int(QDialog&)> dialogHook;
};

TEST_F(EditorTest, EveryComponentIsPlacedByAClickWithItsProposedName) {
  const char* codes[] = {"KEM", "KES", "KER", "AEO", "RU",  "RUB", "RKB", "OMA", "KLG",
                         "EST", "CON", "REG", "AEK", "VFL", "VBE", "VMU", "VRI", "VSC"};
  int i = 0;
  for (const char* code : codes) {
    SCOPED_TRACE(code);
    const QPoint at(40 + (i % 6) * 120, 150 + (i / 6) * 120);
    ++i;
    window->toolButton(QString::fromLatin1(code))->trigger();
    click(at);
    const QString name = QString::fromLatin1(code) + QStringLiteral(".1");
    ASSERT_FALSE(questions.isEmpty());
    EXPECT_EQ(questions.back(), QStringLiteral("Element-Bezeichnung|Name ?|") + name);
    TCadShape* s = model().FindByName(name.toStdString());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->TypeCode(), code);
    ASSERT_NE(ElementOf(s), nullptr);
    EXPECT_EQ(ElementOf(s)->TypeCode(), code);
    EXPECT_EQ(s->Parent(), model().ProjectNode());
    // The lower-left corner lies at the click; the new shape is selected and current.
    EXPECT_DOUBLE_EQ(s->X1, view->worldAt(at).x());
    EXPECT_DOUBLE_EQ(s->Y1, view->worldAt(at).y());
    EXPECT_TRUE(s->Selected);
    EXPECT_EQ(controller->currentShape(), s);
    EXPECT_GE(window->ElementBox->findText(name), 0);
    EXPECT_EQ(window->currentTool(), window->action(u"btnSelSin"));
  }
  EXPECT_TRUE(warnings.isEmpty());
  EXPECT_EQ(model().Count(), 19);
  EXPECT_EQ(window->StatusPanels[14]->text(), QStringLiteral("1 / 18"));
  // A second combined net is proposed as KEM.2.
  window->toolButton(QStringLiteral("KEM"))->trigger();
  click({40, 600});
  EXPECT_EQ(questions.back(), QStringLiteral("Element-Bezeichnung|Name ?|KEM.2"));
}

TEST_F(EditorTest, TheNameQuestionRepeatsUntilTheRulesAcceptAndCancelCreatesNothing) {
  place("KEM", {100, 300}, "Nord");
  names = {QString(), QStringLiteral("nord"), QStringLiteral("~Hilfe"), QString(32, QLatin1Char('x')),
           QStringLiteral("  Süd  ")};
  window->toolButton(QStringLiteral("RUB"))->trigger();
  click({300, 300});
  EXPECT_EQ(warnings, (QStringList{QStringLiteral("Sie müssen eine Elementbezeichnung eingeben!"),
                                   QStringLiteral("Ein Element mit diesem Namen existiert bereits!"),
                                   QStringLiteral("Der Element-Name darf nicht mit dem Zeichen \"~\" beginnen!"),
                                   QStringLiteral("Die Länge des Element-Namens ist auf 31 Zeichen begrenzt!")}));
  ASSERT_NE(shape("Süd"), nullptr);
  EXPECT_EQ(shape("Süd")->TypeCode(), "RUB");
  // Placing is one undo step.
  controller->undoStack()->undo();
  EXPECT_EQ(shape("Süd"), nullptr);
  EXPECT_LT(window->ElementBox->findText(QStringLiteral("Süd")), 0);
  controller->undoStack()->redo();
  ASSERT_NE(shape("Süd"), nullptr);
  EXPECT_NE(ElementOf(shape("Süd")), nullptr);

  const int before = model().Count();
  names = {std::nullopt};
  window->toolButton(QStringLiteral("KLG"))->trigger();
  click({500, 300});
  EXPECT_EQ(model().Count(), before);
  EXPECT_EQ(window->currentTool(), window->action(u"btnSelSin"));
}

TEST_F(EditorTest, LinksByMouseAndContextMenuFollowTheRulesAndUndo) {
  place("KEM", {60, 200}, "N");
  place("RUB", {260, 200}, "B");
  place("EST", {460, 200}, "E");
  place("REG", {60, 400}, "R");
  place("KLG", {260, 400}, "K");
  place("REG", {460, 400}, "R2");
  QUndoStack* undo = controller->undoStack();
  const int placed = undo->count();

  // Shift+Ctrl click: follow-on; Ctrl click: overflow (KÜ); Ctrl right click: tank overflow (BÜ);
  // Shift+Ctrl right click: receiving water at a discharge point, rain gauge at a gauge.
  select("N");
  click(centre("B"), Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(shape("N")->Parent(), shape("B"));
  select("B");
  click(centre("E"), Qt::ControlModifier);
  EXPECT_EQ(shape("B")->KUE(), shape("E"));
  rightClick(centre("K"), Qt::ControlModifier);
  EXPECT_EQ(shape("B")->GEW(), shape("K"));
  select("N");
  rightClick(centre("E"), Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(shape("N")->GEW(), shape("E"));
  rightClick(centre("R"), Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(shape("N")->KUE(), shape("R"));
  // A treatment plant is no receiving water, and a tank overflow never goes to a rain gauge.
  rightClick(centre("K"), Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(shape("N")->GEW(), shape("E"));
  select("B");
  click(centre("R"), Qt::ControlModifier);
  EXPECT_EQ(shape("B")->KUE(), shape("E"));
  EXPECT_EQ(undo->count(), placed + 5);

  // The context menu's "Verbinden" entries link at the next click.
  struct Case {
    const char* source;
    QAction* entry;
    const char* target;
    const char* link;  // which link of the source ends at the target
    bool linked;
  };
  const Case cases[] = {
      {"N", window->action(u"Verbinden_Folge"), "K", "Parent", true},
      {"N", window->action(u"Verbinden_GEW"), "K", "GEW", false},  // refused: stays at E
      {"N", window->action(u"Verbinden_REG"), "R2", "KUE", true},
      {"N", window->action(u"Verbinden_REG"), "E", "KUE", false},  // refused: stays at R2
      {"B", window->action(u"Verbinden_KUE"), "K", "KUE", true},
      {"B", window->action(u"Verbinden_BUE"), "E", "GEW", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " " + c.entry->text().toStdString() + " " + c.target);
    popups.clear();
    model().DeselectAll();
    rightClick(centre(c.source));  // selects the shape and opens the shape's menu
    EXPECT_EQ(popups, QStringList{QStringLiteral("ObjectPopup")});
    EXPECT_TRUE(c.entry->isEnabled());
    c.entry->trigger();
    EXPECT_NE(controller->connectMode(), 0);
    click(centre(c.target));
    EXPECT_EQ(controller->connectMode(), 0);
    const TCadShape* s = shape(c.source);
    const TCadShape* actual = std::string(c.link) == "Parent" ? s->Parent()
                              : std::string(c.link) == "KUE"  ? s->KUE()
                                                              : s->GEW();
    EXPECT_EQ(actual == shape(c.target), c.linked);
  }
  EXPECT_EQ(shape("N")->GEW(), shape("E"));
  EXPECT_EQ(shape("N")->KUE(), shape("R2"));

  // Undo takes back every link step by step; redo brings them again.
  // (Undo rebuilds the shapes, so they are looked up anew.)
  while (undo->index() > placed) undo->undo();
  EXPECT_EQ(shape("N")->Parent(), model().ProjectNode());
  for (const char* name : {"N", "B"}) {
    EXPECT_EQ(shape(name)->KUE(), nullptr) << name;
    EXPECT_EQ(shape(name)->GEW(), nullptr) << name;
  }
  while (undo->canRedo()) undo->redo();
  EXPECT_EQ(shape("N")->Parent(), shape("K"));
  EXPECT_EQ(shape("N")->GEW(), shape("E"));
  EXPECT_EQ(shape("N")->KUE(), shape("R2"));
  EXPECT_EQ(shape("B")->KUE(), shape("K"));
  EXPECT_EQ(shape("B")->GEW(), shape("E"));
  EXPECT_EQ(shape("K")->Inflows().size(), 2u);  // N by follow-on, B by overflow
}

TEST_F(EditorTest, MovingAloneAndWithEverythingUpstreamAreSingleUndoSteps) {
  place("KEM", {60, 200}, "N");
  place("RUB", {60, 400}, "B");
  select("N");
  click(centre("B"), Qt::ShiftModifier | Qt::ControlModifier);  // N flows into B
  const double nx = shape("N")->X1, ny = shape("N")->Y1, bx = shape("B")->X1, by = shape("B")->Y1;
  QUndoStack* undo = controller->undoStack();
  const int steps = undo->count();

  drag(centre("B"), centre("B") + QPoint(30, 0));
  EXPECT_DOUBLE_EQ(shape("B")->X1, bx + 30);
  EXPECT_DOUBLE_EQ(shape("N")->X1, nx);
  EXPECT_EQ(undo->count(), steps + 1);

  // With Shift held while moving, the component takes everything upstream along.
  drag(centre("B"), centre("B") + QPoint(0, 40), Qt::ShiftModifier);
  EXPECT_DOUBLE_EQ(shape("B")->Y1, by - 40);
  EXPECT_DOUBLE_EQ(shape("N")->Y1, ny - 40);
  EXPECT_DOUBLE_EQ(shape("N")->X1, nx);
  EXPECT_EQ(undo->count(), steps + 2);

  // A click without moving is no undo step.
  select("B");
  EXPECT_EQ(undo->count(), steps + 2);

  undo->undo();
  EXPECT_DOUBLE_EQ(shape("N")->Y1, ny);
  EXPECT_DOUBLE_EQ(shape("B")->Y1, by);
  undo->undo();
  EXPECT_DOUBLE_EQ(shape("B")->X1, bx);
  EXPECT_EQ(shape("N")->Parent(), shape("B"));  // the links survive the undo
  undo->redo();
  undo->redo();
  EXPECT_DOUBLE_EQ(shape("B")->X1, bx + 30);
  EXPECT_DOUBLE_EQ(shape("N")->Y1, ny - 40);
}

TEST_F(EditorTest, RubberBandsSelectAndCreateGraphics) {
  place("KEM", {100, 300}, "A");
  place("KEM", {200, 300}, "B");
  place("KEM", {500, 300}, "C");
  // Window selection takes what lies inside; crossing selection also what the band touches.
  window->action(u"btnSelWin")->trigger();
  drag({80, 200}, {280, 320});
  EXPECT_TRUE(shape("A")->Selected);
  EXPECT_TRUE(shape("B")->Selected);
  EXPECT_FALSE(shape("C")->Selected);
  EXPECT_EQ(window->currentTool(), window->action(u"btnSelSin"));
  window->action(u"btnSelCrs")->trigger();
  drag({170, 200}, {530, 290});
  EXPECT_FALSE(shape("A")->Selected);
  EXPECT_TRUE(shape("B")->Selected);
  EXPECT_TRUE(shape("C")->Selected);

  // A rectangle dragged 5 x 5 pixels becomes 20 x 20; a line keeps its ends in drag order.
  names = {QStringLiteral("Kasten")};
  window->toolButton(QStringLiteral("REC"))->trigger();
  drag({600, 500}, {605, 505});
  ASSERT_NE(shape("Kasten"), nullptr);
  EXPECT_DOUBLE_EQ(shape("Kasten")->Width(), 20);
  EXPECT_DOUBLE_EQ(shape("Kasten")->Height(), 20);
  names = {QStringLiteral("Strich")};
  window->toolButton(QStringLiteral("LIN"))->trigger();
  drag({700, 500}, {640, 480});
  ASSERT_NE(shape("Strich"), nullptr);
  EXPECT_DOUBLE_EQ(shape("Strich")->X1, view->worldAt({700, 500}).x());
  EXPECT_DOUBLE_EQ(shape("Strich")->X2, view->worldAt({640, 480}).x());
  EXPECT_DOUBLE_EQ(shape("Strich")->Y2, view->worldAt({640, 480}).y());

  // A polyline takes a point per click and is closed by the right button.
  window->toolButton(QStringLiteral("POL"))->trigger();
  click({100, 600});
  click({150, 650});
  send(QEvent::MouseMove, {200, 600}, Qt::NoButton, Qt::NoButton);
  rightClick({200, 600});
  auto* pol = dynamic_cast<TCadPOL*>(shape("POL.1"));
  ASSERT_NE(pol, nullptr);
  ASSERT_EQ(pol->Points.size(), 3u);
  EXPECT_DOUBLE_EQ(pol->Points[2].X, 200);
  EXPECT_FALSE(controller->polylineOpen());
  controller->undoStack()->undo();
  EXPECT_EQ(shape("POL.1"), nullptr);
}

TEST_F(EditorTest, PolylinePointsAndBoxSidesAreEditedByTheSelectionToolAsSingleUndoSteps) {
  // A vertical polyline from pixel (300, 600) up to (300, 500).
  window->toolButton(QStringLiteral("POL"))->trigger();
  click({300, 600});
  send(QEvent::MouseMove, {300, 500}, Qt::NoButton, Qt::NoButton);
  rightClick({300, 500});
  auto* pol = dynamic_cast<TCadPOL*>(shape("POL.1"));
  ASSERT_NE(pol, nullptr);
  ASSERT_EQ(pol->Points.size(), 2u);
  ASSERT_EQ(window->currentTool(), window->action(u"btnSelSin"));

  // Ctrl+Shift on the segment inserts the clicked point between its ends.
  const int stepsBefore = controller->undoStack()->count();
  click({300, 550}, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(pol->Points.size(), 3u);
  EXPECT_EQ(pol->Points[1].X, view->worldAt({300, 550}).x());
  EXPECT_EQ(pol->Points[1].Y, view->worldAt({300, 550}).y());
  EXPECT_EQ(controller->undoStack()->count(), stepsBefore + 1);
  EXPECT_EQ(controller->undoStack()->text(stepsBefore), QStringLiteral("Punkt einfügen"));
  controller->undoStack()->undo();
  pol = dynamic_cast<TCadPOL*>(shape("POL.1"));
  ASSERT_NE(pol, nullptr);
  EXPECT_EQ(pol->Points.size(), 2u);

  // The right side of a 20 x 20 box dragged 30 pixels to the left crosses the left side: the
  // box is then 10 wide, from 10 left of its old left side.
  names = {QStringLiteral("Kasten")};
  window->toolButton(QStringLiteral("REC"))->trigger();
  drag({600, 500}, {605, 505});
  TCadShape* box = shape("Kasten");
  ASSERT_NE(box, nullptr);
  const double left = box->X1;
  const QPoint rightGrip = view->pixelAt(QPointF(box->X2, box->CentreY()));
  drag(rightGrip, rightGrip - QPoint(30, 0));
  EXPECT_DOUBLE_EQ(box->X1, left - 10);
  EXPECT_DOUBLE_EQ(box->X2, left);
  EXPECT_EQ(controller->undoStack()->text(controller->undoStack()->count() - 1), QStringLiteral("Größe ändern"));
}

TEST_F(EditorTest, CopyPasteDeleteAndTheirUndo) {
  place("KEM", {100, 300}, "N");
  place("RUB", {100, 450}, "B");
  select("N");
  click(centre("B"), Qt::ShiftModifier | Qt::ControlModifier);
  ElementOf(shape("B"))->Memo = {"Beckenvolumen geschätzt"};
  window->action(u"btnSelWin")->trigger();
  drag({80, 200}, {300, 480});
  ASSERT_EQ(model().SelectedShapes().size(), 2u);
  window->action(u"Bearbeiten_Kopieren")->trigger();
  EXPECT_TRUE(window->action(u"Bearbeiten_Einfuegen")->isEnabled());
  window->action(u"Bearbeiten_Einfuegen")->trigger();
  window->action(u"Bearbeiten_Einfuegen")->trigger();
  ASSERT_NE(shape("N.1"), nullptr);
  ASSERT_NE(shape("N.2"), nullptr);
  EXPECT_EQ(shape("N.1")->Parent(), shape("B.1"));  // links inside the copy are kept
  EXPECT_EQ(shape("N.2")->Parent(), shape("B.2"));
  EXPECT_EQ(ElementOf(shape("B.2"))->Memo, ElementOf(shape("B"))->Memo);
  QUndoStack* undo = controller->undoStack();
  undo->undo();
  EXPECT_EQ(shape("N.2"), nullptr);
  EXPECT_NE(shape("N.1"), nullptr);
  undo->undo();  // the copies lay on their sources
  EXPECT_EQ(shape("N.1"), nullptr);

  // Deleting asks nothing: the undo step brings shapes, links and element data back.
  model().DeselectAll();
  select("B");
  window->action(u"Bearbeiten_Loeschen")->trigger();
  EXPECT_EQ(shape("B"), nullptr);
  EXPECT_EQ(shape("N")->Parent(), model().ProjectNode());
  controller->deleteAll();
  EXPECT_EQ(model().Count(), 1);
  EXPECT_TRUE(asked.isEmpty());
  undo->undo();
  undo->undo();
  ASSERT_NE(shape("B"), nullptr);
  EXPECT_EQ(shape("N")->Parent(), shape("B"));
  EXPECT_EQ(ElementOf(shape("B"))->Memo, std::vector<std::string>{"Beckenvolumen geschätzt"});
  EXPECT_GE(window->ElementBox->findText(QStringLiteral("B")), 0);
}

TEST_F(EditorTest, RenameAsksForTheNewNameUnderTheRules) {
  controller->renameSelected();
  EXPECT_EQ(warnings, QStringList{QStringLiteral("Es ist kein Element markiert!")});
  warnings.clear();
  place("KEM", {100, 300}, "Alt");
  place("KES", {300, 300}, "Andere");
  select("Alt");
  names = {QStringLiteral("andere"), QStringLiteral(" Neu ")};
  window->action(u"Bearbeiten_Umbenennen")->trigger();
  EXPECT_EQ(warnings, QStringList{QStringLiteral("Ein Element mit diesem Namen existiert bereits!")});
  EXPECT_TRUE(questions.contains(QStringLiteral("Umbenennen|Alt umbenennen in |Alt")));
  ASSERT_NE(shape("Neu"), nullptr);
  EXPECT_GE(window->ElementBox->findText(QStringLiteral("Neu")), 0);
  EXPECT_LT(window->ElementBox->findText(QStringLiteral("Alt")), 0);
  controller->undoStack()->undo();
  EXPECT_NE(shape("Alt"), nullptr);
  EXPECT_GE(window->ElementBox->findText(QStringLiteral("Alt")), 0);
}

TEST_F(EditorTest, ASavedProjectIsFoundAsItWasAfterClosingAndOpening) {
  place("KEM", {60, 200}, "Netz Nord");
  place("RUB", {260, 200}, "RÜB 1");
  place("EST", {460, 200}, "Bach");
  place("REG", {60, 400}, "Schreiber");
  select("Netz Nord");
  click(centre("RÜB 1"), Qt::ShiftModifier | Qt::ControlModifier);
  rightClick(centre("Bach"), Qt::ShiftModifier | Qt::ControlModifier);
  rightClick(centre("Schreiber"), Qt::ShiftModifier | Qt::ControlModifier);
  select("RÜB 1");
  click(centre("Bach"), Qt::ControlModifier);
  names = {QStringLiteral("Hinweis")};
  window->toolButton(QStringLiteral("REC"))->trigger();
  drag({600, 300}, {700, 350});
  const std::vector<TShapeRow> before = model().ToShapeRows();

  saveName = folder.filePath(QStringLiteral("projekte/Netz.L21"));
  QDir(folder.path()).mkpath(QStringLiteral("projekte"));
  window->action(u"Datei_Speichern")->trigger();  // never saved: asks for a name
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
  EXPECT_EQ(model().ModificationCount, 0);
  EXPECT_TRUE(window->windowTitle().endsWith(QDir::toNativeSeparators(folder.filePath(QStringLiteral("projekte/Netz")))));

  window->action(u"Datei_Schliessen")->trigger();
  EXPECT_TRUE(asked.isEmpty());  // nothing changed since the save
  EXPECT_EQ(model().Count(), 1);  // a new project took its place

  openName = saveName;
  window->action(u"Datei_Oeffnen")->trigger();
  ASSERT_NE(shape("Netz Nord"), nullptr);
  EXPECT_EQ(controller->session().Count(), 2);
  EXPECT_EQ(window->ModelleMenu->actions().size(), 2);
  const std::vector<TShapeRow> after = model().ToShapeRows();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(before[i].Name);
    EXPECT_EQ(after[i].Name, before[i].Name);
    EXPECT_EQ(after[i].Typ, before[i].Typ);
    EXPECT_EQ(after[i].Parent, before[i].Parent);
    EXPECT_EQ(after[i].KUE, before[i].KUE);
    EXPECT_EQ(after[i].GEW, before[i].GEW);
    EXPECT_NEAR(after[i].X1, before[i].X1, 1e-6);
    EXPECT_NEAR(after[i].Y2, before[i].Y2, 1e-6);
  }
  EXPECT_EQ(shape("Netz Nord")->GEW(), shape("Bach"));
  EXPECT_EQ(shape("Netz Nord")->KUE(), shape("Schreiber"));
  EXPECT_EQ(shape("RÜB 1")->KUE(), shape("Bach"));
  EXPECT_GE(window->ElementBox->findText(QStringLiteral("RÜB 1")), 0);

  // Opening it a second time is refused; switching back shows the other project.
  window->action(u"Datei_Oeffnen")->trigger();
  EXPECT_EQ(warnings, QStringList{QStringLiteral("Das Modell ist bereits geladen")});
  window->ModelleMenu->actions().front()->trigger();
  EXPECT_EQ(shape("Netz Nord"), nullptr);
  EXPECT_EQ(view->model(), controller->model());

  // Closing a changed project asks; "Abbrechen" keeps it open.
  window->ModelleMenu->actions().back()->trigger();
  select("Bach");
  drag(centre("Bach"), centre("Bach") + QPoint(10, 10));
  answer = TAnswer::Cancel;
  EXPECT_FALSE(controller->closeProject());
  EXPECT_EQ(asked, QStringList{QStringLiteral("Änderungen jetzt speichern?")});
  EXPECT_NE(shape("Bach"), nullptr);
}

}  // namespace
}  // namespace lomira::gui

namespace lomira::gui {
namespace {

TEST_F(EditorTest, PrintCommandKeepsTheChosenComponentsWithTheProject) {
  place("KEM", QPoint(200, 300), "Altstadt");
  place("RUB", QPoint(400, 300), "Becken");
  model().DeselectAll();
  const int changes = model().ModificationCount;
  QStringList offered;
  dialogHook = [&offered](QDialog& dialog) {
    auto* available = dialog.findChild<QListWidget*>(QStringLiteral("AvailableList"));
    for (int i = 0; available && i < available->count(); ++i) offered << available->item(i)->text();
    dialog.findChild<QPushButton*>(QStringLiteral("AddAllButton"))->click();
    dialog.accept();
    return int(QDialog::Accepted);
  };
  QAction* print = window->findChild<QAction*>(QStringLiteral("Datei_Drucken"));
  ASSERT_NE(print, nullptr);
  ASSERT_TRUE(print->isEnabled());
  print->trigger();
  // Drawing order, the project node first; the list goes with the project.
  EXPECT_EQ(offered, (QStringList{QStringLiteral("geschlossenes Siedlungsgebiet"),
                                  QStringLiteral("Altstadt"), QStringLiteral("Becken")}));
  EXPECT_EQ(model().PrintSelection,
            (std::vector<std::string>{"geschlossenes Siedlungsgebiet", "Altstadt", "Becken"}));
  EXPECT_GT(model().ModificationCount, changes);
  EXPECT_TRUE(window->findChild<QAction*>(QStringLiteral("Export_Excel"))->isEnabled());
}

}  // namespace
}  // namespace lomira::gui
