// The result views as a user meets them after a run of the example: the event graph of
// "RÜB Marktplatz" for its longest event, switched to the table and exported; the calibration
// aid with a measured series; the animation of the RÜB. With LOMIRA_SCREENSHOTS set to a folder
// the three windows are saved there as pictures.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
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

}  // namespace
}  // namespace lomira::gui
