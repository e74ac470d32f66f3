// The exception boundary: a command that throws is reported in German and the program runs on.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QTimer>

#include <stdexcept>

#include "app/guarded_application.h"
#include "data/table.h"
#include "../gui_test_app.h"

namespace lomira::gui {
namespace {

class GuardedApplicationTest : public test::GuiTest {
 protected:
  void SetUp() override {
    test::TestApplication().setFailureHandler([this](const QString& text) { messages.append(text); });
  }
  void TearDown() override { test::TestApplication().setFailureHandler({}); }
  QStringList messages;
};

TEST_F(GuardedApplicationTest, AnUnknownTableFieldInACommandIsReportedAndTheLoopRunsOn) {
  GuardedApplication& app = test::TestApplication();
  const int before = app.failureCount();
  TTable table("NET");
  bool laterCommandRan = false;
  // A menu command reaches its slot from a queued event; the slot asks for a field the table
  // does not have, which throws std::logic_error.
  QAction command;
  QObject::connect(&command, &QAction::triggered, [&] { (void)table.Field("NGM"); });
  QTimer::singleShot(0, &command, [&] { command.trigger(); });
  QTimer::singleShot(0, &command, [&] { laterCommandRan = true; });
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();

  EXPECT_EQ(app.failureCount(), before + 1);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Interner Programmfehler: table NET has no field NGM")))
      << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(QStringLiteral("Das Programm läuft weiter")));
  EXPECT_TRUE(laterCommandRan);
}

TEST(RunGuarded, ReportsWhatWasThrownAndTellsWhetherTheWorkFinished) {
  struct Case {
    const char* what;
    std::function<void()> work;
    bool finished;
    QString cause;  // the text after "Interner Programmfehler: " up to the line break
  };
  const Case cases[] = {
      {"nothing thrown", [] {}, true, {}},
      {"logic_error", [] { throw std::logic_error("no field X"); }, false, QStringLiteral("no field X")},
      {"not a std::exception", [] { throw 42; }, false, QStringLiteral("unbekannte Ausnahme")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList reported;
    const bool finished = RunGuarded(c.work, [&](const QString& text) { reported.append(text); });
    EXPECT_EQ(finished, c.finished);
    if (c.finished) {
      EXPECT_TRUE(reported.isEmpty());
    } else {
      ASSERT_EQ(reported.size(), 1);
      EXPECT_EQ(reported[0].section(QLatin1Char('\n'), 0, 0), QStringLiteral("Interner Programmfehler: ") + c.cause);
    }
  }
}

}  // namespace
}  // namespace lomira::gui
