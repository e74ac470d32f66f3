// The exception boundary of the desktop program.
#include "app/guarded_application.h"

#include <QMessageBox>
#include <QWidget>

#include <cstdio>

namespace lomira::gui {

QString FailureMessage(const std::exception_ptr& failure) {
  QString cause;
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    cause = QString::fromUtf8(e.what());
  } catch (...) {
    cause = QStringLiteral("unbekannte Ausnahme");
  }
  return QStringLiteral("Interner Programmfehler: %1\n\nDer Befehl wurde abgebrochen. Das Programm läuft "
                        "weiter; bitte speichern Sie Ihre Projekte und melden Sie den Fehler.")
      .arg(cause);
}

bool RunGuarded(const std::function<void()>& work, const std::function<void(const QString&)>& report) {
  try {
    work();
    return true;
  } catch (...) {
    const QString message = FailureMessage(std::current_exception());
    if (report) report(message);
    return false;
  }
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  RunGuarded([&] { handled = QApplication::notify(receiver, event); },
             [this](const QString& message) { report(message); });
  return handled;
}

void GuardedApplication::report(const QString& message) {
  ++failures_;
  std::fprintf(stderr, "%s\n", qPrintable(message));
  // A failure while the message box of an earlier one is open goes to stderr only; a second box
  // on top of the first would not help the user.
  if (reporting_) return;
  reporting_ = true;
  if (handler_) {
    handler_(message);
  } else {
    QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Lomira21"), message);
  }
  reporting_ = false;
}

}  // namespace lomira::gui
