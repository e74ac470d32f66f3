// The questions and messages of the main window as replaceable calls: the program shows
// message boxes, input boxes and file dialogs; tests answer them without a modal loop.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "project/project_session.h"

class QDialog;
class QMenu;
class QPoint;
class QWidget;

namespace lomira::gui {

struct UiHooks {
  // Input box: the entered text, or nothing on "Abbrechen".
  std::function<std::optional<QString>(const QString& title, const QString& label, const QString& text)> askText;
  // Warning message after the warning beep.
  std::function<void(const QString& text)> warn;
  // A question with Yes/No or Yes/No/Cancel.
  std::function<TAnswer(const QString& question, TButtons buttons)> ask;
  // File dialogs: the chosen file or an empty text.
  std::function<QString(const QString& title, const QString& filter)> openFileName;
  std::function<QString(const QString& title, const QString& filter)> saveFileName;
  // Runs a modal dialog and returns its result code.
  std::function<int(QDialog& dialog)> execDialog;
  // Shows a context menu at a global position.
  std::function<void(QMenu& menu, const QPoint& global)> popup;
  // Shows the lines of the load protocol in the window "Fehlermeldung".
  std::function<void(const QStringList& lines)> showProtocol;

  // Message boxes, input boxes and dialogs parented to the window.
  static UiHooks Interactive(QWidget* parent);
};

}  // namespace lomira::gui
