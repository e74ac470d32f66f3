// The refusal message of the tool windows: warning beep and a message box over the window.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <functional>

namespace lomira::gui {

inline std::function<void(const QString&)> WarnBox(QWidget* window) {
  return [window](const QString& text) {
    QApplication::beep();
    QMessageBox::warning(window, window->windowTitle(), text);
  };
}

}  // namespace lomira::gui
