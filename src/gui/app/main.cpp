// Program start of the desktop program lomira21.
#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QTimer>

#include <cstdio>

#include "app/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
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
  parser.addPositionalArgument(QStringLiteral("projekt"), QStringLiteral("Zu öffnende Projektdatei (.L21)"));
  parser.process(app);

  lomira::gui::MainWindow window;
  window.show();

  const QStringList projects = parser.positionalArguments();
  if (!projects.isEmpty()) {
    const QString project = projects.first();
    QTimer::singleShot(0, &window, [&window, project]() { emit window.projectOpenRequested(project); });
  }

  if (parser.isSet(screenshot)) {
    const QString file = parser.value(screenshot);
    QTimer::singleShot(300, &window, [&window, file]() {
      const bool ok = window.grab().save(file);
      if (!ok) std::fprintf(stderr, "Bildschirmfoto konnte nicht gespeichert werden: %s\n", qPrintable(file));
      QApplication::exit(ok ? 0 : 1);
    });
  }
  return QApplication::exec();
}
