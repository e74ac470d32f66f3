// The main window of the desktop program.
#pragma once

#include <QMainWindow>

namespace lomira::gui {

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace lomira::gui
