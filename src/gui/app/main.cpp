// Program start of the desktop program lomira21.
#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QLocale>
#include <QTimer>

#include <cstdio>
#include <optional>

#include "app/guarded_application.h"
#include "app/main_controller.h"
#include "simulation/simulation_window.h"
#include "app/main_window.h"
#include "forms/form_launcher.h"
#include "cad/cad_view_widget.h"
#include "cad/drawing_fonts.h"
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

  // Drawings name Windows font families; they are painted with metric-compatible free faces.
  const QStringList missingFonts = lomira::gui::installDrawingFonts();
  if (!missingFonts.isEmpty()) {
    std::fprintf(stderr, "Schriftdateien nicht gefunden (Zeichnungen verwenden Ersatzschriften): %s\n",
                 qPrintable(missingFonts.join(QStringLiteral(", "))));
  }

  // "--simulate FROM TO" takes two values, which the parser cannot express: they are taken out
  // before it reads the rest.
  QStringList arguments = QApplication::arguments();
  std::optional<std::pair<QString, QString>> simulate;
  const qsizetype simulateAt = arguments.indexOf(QStringLiteral("--simulate"));
  if (simulateAt > 0) {
    if (simulateAt + 2 >= arguments.size()) {
      std::fprintf(stderr, "--simulate erwartet Beginn und Ende (JJJJ-MM-TT JJJJ-MM-TT)\n");
      return 2;
    }
    simulate.emplace(arguments[simulateAt + 1], arguments[simulateAt + 2]);
    arguments.remove(simulateAt, 3);
  }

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
  QCommandLineOption grab(QStringLiteral("grab"),
                          QStringLiteral("Fenster als PNG-Datei speichern und beenden: das Hauptfenster, mit --edit den "
                                         "Editor, mit --simulate BEGINN ENDE oder einer .S21-Datei das Simulationsfenster."),
                          QStringLiteral("datei"));
  parser.addOption(grab);
  QCommandLineOption edit(QStringLiteral("edit"),
                          QStringLiteral("Den Editor der Komponente öffnen (mit --grab: als Bild speichern)."),
                          QStringLiteral("name"));
  parser.addOption(edit);
  QCommandLineOption tab(QStringLiteral("tab"),
                         QStringLiteral("Mit --edit und --grab: diesen Reiter des Editors zeigen."),
                         QStringLiteral("titel"));
  parser.addOption(tab);
  parser.addPositionalArgument(QStringLiteral("projekt"), QStringLiteral("Zu öffnende Projektdatei (.L21, ältere Formate .MOD und .TRE)"));
  parser.process(arguments);

  std::optional<QDateTime> simulateFrom, simulateTo;
  if (simulate) {
    simulateFrom = QDateTime(QDate::fromString(simulate->first, Qt::ISODate), QTime(0, 0));
    simulateTo = QDateTime(QDate::fromString(simulate->second, Qt::ISODate), QTime(0, 0));
    if (!simulateFrom->isValid() || !simulateTo->isValid()) {
      std::fprintf(stderr, "--simulate: Datum nicht lesbar (JJJJ-MM-TT erwartet): %s %s\n",
                   qPrintable(simulate->first), qPrintable(simulate->second));
      return 2;
    }
  }

  lomira::gui::MainWindow window;
  lomira::gui::UiHooks hooks = lomira::gui::UiHooks::Interactive(&window);
  if (parser.isSet(grab)) {
    // A picture run asks nothing: messages go to the error output, questions are answered "Nein".
    hooks.warn = [](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); };
    hooks.ask = [](const QString& text, lomira::TButtons) {
      std::fprintf(stderr, "%s\n", qPrintable(text));
      return lomira::TAnswer::No;
    };
    hooks.showProtocol = [](const QStringList& lines) {
      for (const QString& line : lines) std::fprintf(stderr, "%s\n", qPrintable(line));
    };
  }
  auto* controller = new lomira::gui::MainController(window, lomira::TAppPaths::FromEnvironment(), hooks);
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
  if (!projects.isEmpty() && !simulate) {
    const QString project = projects.first();
    QTimer::singleShot(0, controller, [controller, project] { controller->openProject(project); });
  }

  // With --simulate or a result set, --grab pictures the simulation window.
  const bool simulationPicture =
      parser.isSet(grab) && !parser.isSet(edit) &&
      (simulate || (!projects.isEmpty() && projects.first().endsWith(QStringLiteral(".S21"), Qt::CaseInsensitive)));
  if (parser.isSet(edit)) {
    // The project opens first (its single shot is queued before this one).
    const QString name = parser.value(edit);
    const QString file = parser.isSet(grab) ? parser.value(grab) : QString();
    const QString page = parser.value(tab);
    QTimer::singleShot(0, controller, [&window, controller, name, file, page] {
      window.resize(1280, 820);
      controller->view().zoomAll();
      controller->refreshAll();
      if (file.isEmpty()) {
        lomira::TK7Model* m = controller->model();
        const int entry = m ? m->ElementListIndexOf(name.toStdString()) : -1;
        if (entry < 0) {
          std::fprintf(stderr, "Komponente \"%s\" ist im Projekt nicht vorhanden.\n", qPrintable(name));
          window.setCloseQuery({});
          delete controller;
          QApplication::exit(1);
          return;
        }
        controller->chooseEntry(entry);
        lomira::gui::openEditor(*controller, m->ElementList()[static_cast<std::size_t>(entry)].Shape);
        return;
      }
      const int status = lomira::gui::grabComponentForm(*controller, name, file, page);
      window.setCloseQuery({});
      delete controller;
      QApplication::exit(status);
    });
  } else if (simulationPicture) {
    lomira::gui::SimulationWindow* simulation = controller->simulationWindow();
    simulation->inform = {};
    const QString file = parser.value(grab);
    auto grabAndQuit = [&window, controller, simulation, file](bool ok) {
      QTimer::singleShot(400, &window, [&window, controller, simulation, file, ok]() {
        const bool saved = simulation->grab().save(file);
        if (!saved) std::fprintf(stderr, "Bild konnte nicht gespeichert werden: %s\n", qPrintable(file));
        window.setCloseQuery({});
        delete controller;
        QApplication::exit(saved && ok ? 0 : 1);
      });
    };
    if (simulate) {
      const QString project = projects.isEmpty() ? QString() : projects.first();
      QObject::connect(simulation, &lomira::gui::SimulationWindow::runEnded, &window, [simulation, grabAndQuit] {
        // A finished run shows its structures; a refused or broken-off one keeps the page the
        // window chose for it (the error table, the run report).
        const bool finished = simulation->windowTitle() == QStringLiteral("Simulation abgeschlossen");
        if (finished) simulation->showPage(QStringLiteral("PageBauwerke"));
        grabAndQuit(finished);
      });
      QTimer::singleShot(0, controller, [controller, simulation, project, simulateFrom, simulateTo, grabAndQuit] {
        if (project.isEmpty() || !controller->openProject(project)) {
          std::fprintf(stderr, "Projekt konnte nicht geöffnet werden: %s\n", qPrintable(project));
          grabAndQuit(false);
          return;
        }
        simulation->setPeriod(*simulateFrom, *simulateTo);
        simulation->show();
        if (!simulation->startRun()) grabAndQuit(false);
      });
    } else {
      // The positional file was opened above; a result set shows its pages.
      QTimer::singleShot(0, controller, [simulation, grabAndQuit] {
        simulation->show();
        grabAndQuit(true);
      });
    }
  } else if (parser.isSet(screenshot) || parser.isSet(grab)) {
    const QString file = parser.isSet(grab) ? parser.value(grab) : parser.value(screenshot);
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
