// The result views as a user meets them after a run of the example: the event graph of
// "RÜB Marktplatz" for its longest event, switched to the table and exported; the calibration
// aid with a measured series; the animation of the RÜB. With LOMIRA_SCREENSHOTS set to a folder
// the three windows are saved there as pictures.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>

#include <fstream>
#include <memory>

#include "app/main_controller.h"
#include "app/main_window.h"
#include "cad/shapes.h"
#include "events/animation_window.h"
#include "events/calibration_window.h"
#include "events/event_window.h"
#include "model/k7model.h"
#include "simulation/simulation_window.h"
#include "report/page_painter.h"
#include "views/chart_export.h"
#include "views/event_view.h"

#include "../simulation_fixture.h"

namespace lomira::gui {
namespace {

const QString kExample = QStringLiteral(LOMIRA_SOURCE_DIR "/examples/Kleinstadt/Kleinstadt.L21");

class ResultViewsTest : public test::SimulationWindowFixture {
 protected:
  // A month of the example with "RÜB Marktplatz" as the animation object.
  void runExample() {
    ASSERT_TRUE(controller->openProject(kExample));
    simulation->control().SetAnimationObject("RÜB Marktplatz");
    simulation->setPeriod(QDateTime(QDate(2019, 6, 1), QTime(0, 0)), QDateTime(QDate(2019, 7, 1), QTime(0, 0)));
    QSignalSpy ended(simulation, &SimulationWindow::runEnded);
    ASSERT_TRUE(simulation->startRun());
    ASSERT_TRUE(ended.count() > 0 || ended.wait(120000));
    controller->refreshStatus();
  }

  static void picture(QWidget& w, const char* name) {
    const QByteArray dir = qgetenv("LOMIRA_SCREENSHOTS");
    if (dir.isEmpty()) return;
    w.resize(w.sizeHint().expandedTo(QSize(900, 560)));
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QLatin1String(name))));
  }

  // Saves a picture into the screenshot folder's "events" subfolder (when one is set).
  static void savePicture(const QImage& image, const char* name) {
    const QByteArray dir = qgetenv("LOMIRA_SCREENSHOTS");
    if (dir.isEmpty()) return;
    QDir folder(QString::fromLocal8Bit(dir));
    folder.mkpath(QStringLiteral("events"));
    ASSERT_TRUE(image.save(folder.filePath(QStringLiteral("events/") + QLatin1String(name))));
  }

  // Opens the pop-up menu of a chart area as a right click does; the entries (text, enabled)
  // of the menu that opened, none when it did not open. `choose` triggers that entry.
  std::vector<std::pair<QString, bool>> popUp(QWidget* area, const QString& choose = {}) {
    std::vector<std::pair<QString, bool>> entries;
    popped = [&](QMenu& menu) {
      for (QAction* a : menu.actions()) entries.emplace_back(a->text(), a->isEnabled());
      for (QAction* a : menu.actions()) {
        if (a->text() == choose) a->trigger();
      }
    };
    // A right click as the window system delivers it: a context menu event on the chart's
    // viewport.
    auto* scroll = qobject_cast<QAbstractScrollArea*>(area);
    QWidget* target = scroll ? scroll->viewport() : area;
    const QPoint at(target->width() / 2, target->height() / 2);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &click);
    popped = nullptr;
    return entries;
  }

  template <class W>
  W* only() {
    const auto all = window->findChildren<W*>();
    return all.size() == 1 ? all.first() : nullptr;
  }

};

TEST_F(ResultViewsTest, EventGraphThenTableExportedAndClosedWithTheProject) {
  runExample();
  QAction* graph = window->action(u"Objekt_EreignisGrafik");
  ASSERT_TRUE(graph->isEnabled());
  ASSERT_TRUE(window->action(u"Simulation_Abgleich")->isEnabled());
  auto* model = controller->model();
  ASSERT_EQ(model->FindComponent("RÜB Marktplatz"), "");
  graph->trigger();
  EventWindow* events = only<EventWindow>();
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(events->component(), QStringLiteral("RÜB Marktplatz"));
  EXPECT_TRUE(events->graphMode());

  // The longest event of the run.
  const auto stored = StoredEvents(simulation->store());
  ASSERT_GE(stored.size(), 2u);
  std::size_t longest = 0;
  for (std::size_t i = 1; i < stored.size(); ++i) {
    if (stored[i].End - stored[i].Start > stored[longest].End - stored[longest].Start) longest = i;
  }
  events->chooseEvent(static_cast<int>(longest));
  ASSERT_NE(events->recording(), nullptr);
  EXPECT_TRUE(events->windowTitle().startsWith(QStringLiteral("RÜB Marktplatz: Ereignis %1 - ").arg(longest + 1)))
      << events->windowTitle().toStdString();
  // Graph group "Abfluss": QD, Speicher, Zufluss, QBUE, QKUE from the event start on.
  ASSERT_EQ(events->recording()->Columns().size(), 5u);
  EXPECT_EQ(DateTimeToSeconds(events->recording()->Time(0)), DateTimeToSeconds(stored[longest].Start));
  picture(*events, "ereignis_grafik.png");

  // "< markierte Komponenten >": the RÜB's series is its throttled outflow, the same values as
  // "QD [l/s]" of its own graph; nothing marked is refused.
  std::vector<double> throttle;
  for (std::size_t r = 0; r < events->recording()->RowCount(); ++r) throttle.push_back(events->recording()->Value(r, 0));
  auto* components = events->findChild<QComboBox*>(QStringLiteral("Komponenten"));
  model->DeselectAll();
  components->setCurrentText(QString::fromUtf8(kMarkedComponents));
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_EQ(warnings.takeFirst(), QString::fromUtf8(kNothingMarked));
  std::vector<TCadShape*> mark;
  for (int i = 0; i < model->Count(); ++i) {
    TCadShape* s = model->Items(i);
    if (s->Name == "RÜB Marktplatz" || s->Name == "Altstadt") mark.push_back(s);
  }
  for (TCadShape* s : mark) model->ToggleSelect(s);
  ASSERT_TRUE(events->runEvent());
  ASSERT_EQ(events->recording()->Columns().size(), 2u);
  const std::size_t rueb = events->recording()->Columns()[0].Name == "RÜB Marktplatz" ? 0 : 1;
  ASSERT_EQ(events->recording()->RowCount(), throttle.size());
  for (std::size_t r = 0; r < throttle.size(); ++r) ASSERT_EQ(events->recording()->Value(r, rueb), throttle[r]) << r;
  model->DeselectAll();
  components->setCurrentText(QStringLiteral("RÜB Marktplatz"));

  events->setGraphMode(false);
  auto* table = events->findChild<QTableWidget*>(QStringLiteral("Tabelle"));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(static_cast<std::size_t>(table->rowCount()), events->recording()->RowCount());
  EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("Zeit"));
  EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("Q [l/s]"));
  const QString xlsx = folder.filePath(QStringLiteral("ereignis.xlsx"));
  EXPECT_TRUE(events->saveTable(xlsx));
  EXPECT_GT(QFile(xlsx).size(), 0);
  picture(*events, "ereignis_tabelle.png");

  // A second window at once, on another component: deleting that component closes its window
  // and leaves the first one alone.
  ASSERT_EQ(model->FindComponent("Altstadt"), "");
  window->action(u"Objekt_EreignisTabelle")->trigger();
  auto windows = window->findChildren<EventWindow*>();
  ASSERT_EQ(windows.size(), 2);
  QPointer<EventWindow> other = windows[0] == events ? windows[1] : windows[0];
  EXPECT_EQ(other->component(), QStringLiteral("Altstadt"));
  controller->deleteSelected();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(other.isNull() || !other->isVisible());
  QPointer<EventWindow> first = events;
  ASSERT_FALSE(first.isNull());
  EXPECT_TRUE(first->isVisible());

  // A new run refreshes the open window: its events are those of the new run.
  simulation->setPeriod(QDateTime(QDate(2019, 6, 1), QTime(0, 0)), QDateTime(QDate(2019, 6, 15), QTime(0, 0)));
  QSignalSpy ended(simulation, &SimulationWindow::runEnded);
  ASSERT_TRUE(simulation->startRun());
  ASSERT_TRUE(ended.count() > 0 || ended.wait(120000));
  ASSERT_FALSE(first.isNull());
  const auto fewer = StoredEvents(simulation->store());
  ASSERT_LT(fewer.size(), stored.size());
  EXPECT_EQ(first->findChild<QComboBox*>(QStringLiteral("Ereignisse"))->count(), static_cast<int>(fewer.size()));
  ASSERT_NE(first->recording(), nullptr);

  // Closing the project closes the windows.
  window->action(u"Objekt_EreignisGrafik")->trigger();
  windows = window->findChildren<EventWindow*>();
  QPointer<EventWindow> second = windows.back();
  ASSERT_TRUE(controller->closeProject());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull() || !first->isVisible());
  EXPECT_TRUE(second.isNull() || !second->isVisible());
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ResultViewsTest, CalibrationReadsTheThreeMeasures) {
  runExample();
  window->action(u"Simulation_Abgleich")->trigger();
  CalibrationWindow* calibration = only<CalibrationWindow>();
  ASSERT_NE(calibration, nullptr);
  const QString file = folder.filePath(QStringLiteral("Zulauf.MGL"));
  {
    std::ofstream out(file.toStdString(), std::ios::binary);
    out << "T;Q\r\n08.06.2019 06:00:00;12\r\n08.06.2019 06:30:00;60,5\r\n08.06.2019 07:00:00;150\r\n"
           "08.06.2019 08:00:00;90\r\n08.06.2019 10:00:00;25\r\n08.06.2019 12:00:00;14\r\n";
  }
  // A damaged file changes nothing and says why.
  const QString bad = folder.filePath(QStringLiteral("kaputt.MGL"));
  { std::ofstream(bad.toStdString(), std::ios::binary) << "Zeit;Q\n"; }
  EXPECT_FALSE(calibration->loadMeasured(bad));
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings.first().contains(QStringLiteral("ungültige Messwert-Datei")));
  warnings.clear();

  ASSERT_TRUE(calibration->loadMeasured(file));
  calibration->chooseComponent(QStringLiteral("RÜB Marktplatz"));
  ASSERT_TRUE(calibration->compute()) << warnings.join(QLatin1Char('\n')).toStdString();
  for (const char* f : {"VOL", "REFF", "SA"}) EXPECT_FALSE(calibration->fieldText(f).isEmpty()) << f;
  picture(*calibration, "modell_abgleich.png");
}

TEST_F(ResultViewsTest, AnimationPlaysTheRecordedStructure) {
  runExample();
  EXPECT_EQ(simulation->store().Animation.Name(), "RÜB Marktplatz");
  window->action(u"Simulation_Animation")->trigger();
  AnimationWindow* animation = only<AnimationWindow>();
  ASSERT_NE(animation, nullptr);
  ASSERT_NE(animation->player(), nullptr);
  EXPECT_EQ(animation->player()->WindowLength(), 24u);
  // Forward ticks move the two-hour window; at a filling of the tank it shows the structure.
  animation->goTo(7 * 288 + 6 * 12);  // 07.06.2019 06:00 counted from the run's first day 31.05.
  for (int i = 0; i < 12; ++i) animation->tick();
  EXPECT_EQ(animation->player()->WindowFirst(), 7u * 288u + 6u * 12u + 12u);
  animation->setPlaying(true);
  EXPECT_TRUE(animation->playing());
  animation->setPlaying(false);
  const QString xlsx = folder.filePath(QStringLiteral("animation.xlsx"));
  EXPECT_TRUE(animation->exportData(xlsx));
  // Logarithmic left axis and back; the cross-hair reads time and value under the mouse.
  auto* log = animation->findChild<QCheckBox*>(QStringLiteral("CheckLogarithmisch"));
  ASSERT_NE(log, nullptr);
  log->setChecked(true);
  log->setChecked(false);
  animation->readOut(QPoint(200, 150));
  EXPECT_TRUE(animation->readOutText().contains(QStringLiteral(".2019 "))) << animation->readOutText().toStdString();
  // The tank fills in the night of 12 to 13 June: the window 13.06. 01:00 to 03:00.
  animation->goTo(13 * 288 + 12);
  picture(*animation, "animation.png");
}

// The graph's pop-up menu: PNG and SVG to the clipboard and into files (by extension, any case;
// others refused); in table mode it does not open, and "Drucken" lays the table out on pages.
TEST_F(ResultViewsTest, EventGraphMenuExportsAndTheTablePrints) {
  runExample();
  window->action(u"Objekt_EreignisGrafik")->trigger();
  EventWindow* events = only<EventWindow>();
  ASSERT_NE(events, nullptr);
  events->findChild<QComboBox*>(QStringLiteral("Komponenten"))->setCurrentText(QStringLiteral("RÜB Marktplatz"));
  ASSERT_NE(events->recording(), nullptr);
  events->resize(900, 560);
  events->show();
  QApplication::processEvents();

  const auto entries = popUp(events->chartArea());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].first, QString::fromUtf8(kChartBitmapEntry));
  EXPECT_EQ(entries[1].first, QString::fromUtf8(kChartMetafileEntry));
  EXPECT_EQ(entries[2].first, QString::fromUtf8(kChartSaveEntry));
  for (const auto& e : entries) EXPECT_TRUE(e.second);
  {
    // The picture of the menu open over the graph.
    QImage shot = events->grab().toImage();
    QMenu menu;
    for (const auto& e : entries) menu.addAction(e.first);
    menu.adjustSize();
    const QPoint at = events->chartArea()->mapTo(events, QPoint(events->chartArea()->width() / 2, events->chartArea()->height() / 2));
    QPainter painter(&shot);
    painter.drawPixmap(at, menu.grab());
    painter.end();
    savePicture(shot, "ereignis_menue.png");
  }

  popUp(events->chartArea(), QString::fromUtf8(kChartBitmapEntry));
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());
  popUp(events->chartArea(), QString::fromUtf8(kChartMetafileEntry));
  ASSERT_NE(QApplication::clipboard()->mimeData(), nullptr);
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->data(QStringLiteral("image/svg+xml")).contains("<svg"));

  const struct {
    const char* name;
    const char* starts;  // the file's first bytes; nullptr: refused, nothing written
  } files[] = {{"grafik.PNG", "\x89PNG"}, {"grafik.svg", "<?xml"}, {"grafik.bmp", nullptr}, {"grafik.EMF", nullptr}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    saveName = folder.filePath(QLatin1String(f.name));
    popUp(events->chartArea(), QString::fromUtf8(kChartSaveEntry));
    QFile written(saveName);
    if (f.starts == nullptr) {
      EXPECT_FALSE(written.exists());
      ASSERT_EQ(warnings.size(), 1);
      EXPECT_EQ(warnings.takeFirst(), QString::fromUtf8(kInvalidChartFile));
    } else {
      ASSERT_TRUE(written.open(QIODevice::ReadOnly));
      EXPECT_TRUE(written.readAll().startsWith(f.starts));
    }
  }
  saveName.clear();

  // Table mode: no pop-up menu; "Drucken" prints every row under captions repeated per page.
  events->setGraphMode(false);
  EXPECT_TRUE(popUp(events->chartArea()).empty());
  const TPageDocument printed = events->printedTable();
  const std::size_t rows = events->recording()->RowCount();
  // "Zeit" and seven columns fit an upright page: 62 rows per page (34 mm to 282 mm, 4 mm each).
  ASSERT_EQ(printed.Pages.size(), (rows + 61) / 62);
  EXPECT_EQ(printed.Pages[0].WidthMm, 210);
  for (const TPage& page : printed.Pages) {
    EXPECT_NE(page.PlainText().find("Q [l/s]"), std::string::npos);
    EXPECT_NE(page.PlainText().find(events->windowTitle().toStdString()), std::string::npos);
  }
  {
    QImage page(840, 1188, QImage::Format_RGB32);  // 4 pixels per millimetre
    page.fill(Qt::white);
    QPainter painter(&page);
    paintPage(painter, printed.Pages[0], QRectF(0, 0, 840, 1188));
    painter.end();
    savePicture(page, "ereignis_druck.png");
  }

  // The project node's table groups hold its global script variables.
  auto* components = events->findChild<QComboBox*>(QStringLiteral("Komponenten"));
  components->setCurrentText(QString::fromUtf8(kProjectNodeName));
  auto* groups = events->findChild<QComboBox*>(QStringLiteral("Parameter"));
  ASSERT_EQ(groups->count(), 2);
  EXPECT_EQ(groups->itemText(1), QStringLiteral("globale Variablen"));
  events->chooseGroup(1);
  ASSERT_NE(dynamic_cast<const TGlobalsRecording*>(events->recording()), nullptr);
  EXPECT_EQ(events->findChild<QTableWidget*>(QStringLiteral("Tabelle"))->horizontalHeaderItem(0)->text(),
            QStringLiteral("Zeit"));
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();

  // The calibration aid's charts carry the same menu.
  window->action(u"Simulation_Abgleich")->trigger();
  CalibrationWindow* calibration = only<CalibrationWindow>();
  ASSERT_NE(calibration, nullptr);
  calibration->show();
  QApplication::processEvents();
  auto* flow = calibration->findChild<QWidget*>(QStringLiteral("Ganglinie"));
  ASSERT_NE(flow, nullptr);
  const auto calibrationEntries = popUp(flow);
  ASSERT_EQ(calibrationEntries.size(), 3u);
  EXPECT_FALSE(calibrationEntries[2].second);  // nothing loaded or computed yet
}

// The player in 3-D: depth and rotation bars only then; the picture the exports take is the
// 3-D one; "Farbe ..." sets the cross-hair's colour through the colour dialog.
TEST_F(ResultViewsTest, AnimationIn3DAndTheCrossHairColour) {
  runExample();
  window->action(u"Simulation_Animation")->trigger();
  AnimationWindow* animation = only<AnimationWindow>();
  ASSERT_NE(animation, nullptr);
  auto* depth = animation->findChild<QSlider*>(QStringLiteral("Tiefe"));
  auto* rotation = animation->findChild<QSlider*>(QStringLiteral("Drehung"));
  ASSERT_TRUE(depth && rotation);
  EXPECT_EQ(depth->value(), 15);
  EXPECT_EQ(rotation->value(), 360);
  EXPECT_EQ(rotation->minimum(), 270);
  EXPECT_FALSE(depth->isEnabled());
  EXPECT_FALSE(rotation->isEnabled());
  animation->findChild<QCheckBox*>(QStringLiteral("Check3D"))->setChecked(true);
  EXPECT_TRUE(animation->threeD());
  EXPECT_TRUE(depth->isEnabled());
  EXPECT_TRUE(rotation->isEnabled());
  EXPECT_EQ(animation->picture()->objectName(), QStringLiteral("Animation3D"));
  animation->goTo(13 * 288 + 12);  // the tank fills in the night of 12 to 13 June
  depth->setValue(40);
  rotation->setValue(340);
  animation->resize(1000, 680);
  animation->show();
  QApplication::processEvents();
  const QImage shot = animation->grab().toImage();
  savePicture(shot, "animation_3d.png");
  // The 3-D picture is drawn: it holds colours other than the white ground and the grey walls.
  const QImage picture = animation->picture()->grab().toImage();
  int coloured = 0;
  for (int y = 0; y < picture.height(); y += 4) {
    for (int x = 0; x < picture.width(); x += 4) {
      const QColor c = picture.pixelColor(x, y);
      coloured += c.saturation() > 60;
    }
  }
  EXPECT_GT(coloured, 100);
  saveName = folder.filePath(QStringLiteral("animation.svg"));
  for (QPushButton* b : animation->findChildren<QPushButton*>()) {
    if (b->text() == QStringLiteral("Grafik speichern ...")) b->click();
  }
  QFile svg(saveName);
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  EXPECT_TRUE(svg.readAll().contains("<svg"));
  animation->setThreeD(false);
  EXPECT_FALSE(depth->isEnabled());

  // Cancelled: the colour stays; chosen: it is the cross-hair's.
  const QColor before = animation->crossHairColor();
  animation->chooseCrossHairColor();
  EXPECT_EQ(animation->crossHairColor(), before);
  dialogAnswer = [](QDialog& dialog) {
    auto& colours = dynamic_cast<QColorDialog&>(dialog);
    colours.setCurrentColor(QColor(0, 128, 255));
    colours.accept();
    return int(QDialog::Accepted);
  };
  animation->chooseCrossHairColor();
  EXPECT_EQ(animation->crossHairColor(), QColor(0, 128, 255));
  dialogAnswer = nullptr;

  // The cross-hair follows the mouse across the plot in that colour: most of the row at the
  // mouse's height is drawn in its hue (the line is smoothed over two rows of pixels).
  animation->findChild<QCheckBox*>(QStringLiteral("CheckFadenkreuz"))->setChecked(true);
  auto* chart = animation->findChild<QAbstractScrollArea*>(QStringLiteral("AnimationsGrafik"));
  ASSERT_NE(chart, nullptr);
  QWidget* viewport = chart->viewport();
  ASSERT_NE(viewport, nullptr);
  const QPoint mouse(viewport->width() / 2, viewport->height() / 3);
  QMouseEvent move(QEvent::MouseMove, QPointF(mouse), viewport->mapToGlobal(QPointF(mouse)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QApplication::processEvents();
  const QImage crossed = viewport->grab().toImage();
  int inColour = 0;
  const int hue = QColor(0, 128, 255).hue();
  for (int x = 0; x < crossed.width(); ++x) {
    bool hit = false;
    for (int y = mouse.y() - 1; y <= mouse.y() + 1; ++y) {
      const QColor c = crossed.pixelColor(x, y);
      hit = hit || (std::abs(c.hue() - hue) <= 6 && c.saturation() > 80);
    }
    inColour += hit;
  }
  EXPECT_GT(inColour, crossed.width() / 2);
  EXPECT_FALSE(animation->readOutText().trimmed().isEmpty());
  savePicture(animation->grab().toImage(), "animation_fadenkreuz.png");
}

}  // namespace
}  // namespace lomira::gui
