// The program's application object: the boundary at which an exception that escaped a command
// is caught, reported in German and survived, so that open projects are not lost with the process.
#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

namespace lomira::gui {

// The German text shown for an exception that reached the event boundary; `failure` is what
// was thrown (a std::exception's own text is quoted, anything else is named unknown).
QString FailureMessage(const std::exception_ptr& failure);

// Runs work; an exception it throws is handed to report as its German text and swallowed.
// Returns false when work did not finish.
bool RunGuarded(const std::function<void()>& work, const std::function<void(const QString&)>& report);

class GuardedApplication : public QApplication {
  Q_OBJECT

 public:
  GuardedApplication(int& argc, char** argv);

  // Every event goes through here; a command that throws is cut short, its message shown
  // through the failure handler (a message box parented to the active window unless replaced),
  // and the event loop carries on.
  bool notify(QObject* receiver, QEvent* event) override;

  void setFailureHandler(std::function<void(const QString&)> handler) { handler_ = std::move(handler); }
  // How many failures were caught since the start.
  int failureCount() const { return failures_; }

 private:
  void report(const QString& message);

  std::function<void(const QString&)> handler_;
  int failures_ = 0;
  bool reporting_ = false;
};

}  // namespace lomira::gui
