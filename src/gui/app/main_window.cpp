#include "app/main_window.h"

#include <QStatusBar>

namespace lomira::gui {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("QRT Lomira21"));
  resize(1024, 720);
  statusBar()->showMessage(QStringLiteral("Bereit"));
}

}  // namespace lomira::gui
