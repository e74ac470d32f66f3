// Program start of the desktop program lomira21.
#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QTimer>

#include <cstdio>

#include "app/guarded_application.h"
#include "app/main_controller.h"
#include "app/main_window.h"
#include "cad/cad_view_widget.h"
#include "cad/demo_drawing.h"
#include "project/app_paths.h"
#include "model/k7model.h"

int main(int argc, char** argv) {
  // A command that throws is reported and cut short instead of ending the program.
  lomira::gui::GuardedApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lomira21"));
  QApplication::setOrganizationName(QStringLiteral("Lomira21"));
  QApplication::setApplicationVersion(QStringLiteral(LOMIRA_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral("de.lomira21.Lomira21"));
  // Numbers follow the user's locale; without a configured one the German form is used, which
  // every text of the program assumes (decimal comma).
  if (QLocale::system().language() == QLocale::C) QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("QRT Lomira21"));
  parser.addHelpOption();
  parser.addVersionOption();
  QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                QStringLiteral("Fenster als PNG-Datei speichern und beenden."),
                                QStringLiteral("datei"));
  parser.addOption(screenshot);
  QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Eine Beispielzeichnung zeigen."));
  parser.addOption(demo);
  parser.addPositionalArgument(QStringLiteral("projekt"), QStringLiteral("Zu öffnende Projektdatei (.L21, ältere Formate .MOD und .TRE)"));
  parser.process(app);

  lomira::gui::MainWindow window;
  auto* controller = new lomira::gui::MainController(window, lomira::TAppPaths::FromEnvironment(),
                                                     lomira::gui::UiHooks::Interactive(&window));
  if (parser.isSet(demo)) {
    // The sample network replaces the new project's drawing; it is not saved unless asked.
    lomira::TK7Model* model = controller->model();
    model->Clear();
    lomira::gui::BuildDemoDrawing(*model);
    model->DesignSystem();
    model->ModificationCount = 0;
    controller->refreshAll();
  }
  window.show();
  if (parser.isSet(demo)) {
    QTimer::singleShot(0, controller, [controller] {
      controller->view().zoomAll();
      // The overflow tank is shown with its values in the result bar.
      const int entry = controller->model()->ElementListIndexOf("RÜB Mitte");
      if (entry >= 0) controller->chooseEntry(entry);
      controller->refreshAll();
    });
  }

  const QStringList projects = parser.positionalArguments();
  if (!projects.isEmpty()) {
    const QString project = projects.first();
    QTimer::singleShot(0, controller, [controller, project] { controller->openProject(project); });
  }

  if (parser.isSet(screenshot)) {
    const QString file = parser.value(screenshot);
    QTimer::singleShot(400, &window, [&window, controller, file]() {
      const bool ok = window.grab().save(file);
      if (!ok) std::fprintf(stderr, "Bildschirmfoto konnte nicht gespeichert werden: %s\n", qPrintable(file));
      // A screenshot run leaves without the save questions.
      window.setCloseQuery({});
      delete controller;
      QApplication::exit(ok ? 0 : 1);
    });
  }
  return QApplication::exec();
}
