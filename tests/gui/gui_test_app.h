// The application object the GUI test programs share: the program's own guarded application,
// created once per process and kept to its end, with settings that touch no user's files.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QString>

#include "app/guarded_application.h"
#include "cad/drawing_fonts.h"

namespace lomira::gui::test {

// The application of this test process, created on first use. Settings go to the test
// location, and each process gets its own settings file because ctest runs several at once.
inline GuardedApplication& TestApplication() {
  static GuardedApplication* app = [] {
    static int argc = 1;
    static char name[] = "lomira21-test";
    static char* argv[] = {name, nullptr};
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Lomira21Test"));
    QCoreApplication::setApplicationName(QStringLiteral("Lomira21Test-%1").arg(QCoreApplication::applicationPid()));
    // Never destroyed: destroying it among the static objects at exit races with Qt's teardown.
    auto* created = new GuardedApplication(argc, argv);
    // Pictures and text widths come from the drawing faces' own files, as the program
    // registers them at start, not from whatever the machine maps "Arial" to.
    installDrawingFonts();
    return created;
  }();
  return *app;
}

// Base of GUI test fixtures: the application exists before the first test of the suite.
class GuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }
};

}  // namespace lomira::gui::test
