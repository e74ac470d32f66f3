// The set-up the tests of the simulation window and of the result views share: the main window
// and its controller with the user's folder in a temporary one, dialogs answered by the
// fixture (warnings, questions and notes recorded), and the controller's simulation window.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

#include "app/main_controller.h"
#include "app/main_window.h"
#include "simulation/simulation_window.h"

#include "gui_test_app.h"

namespace lomira::gui::test {

class SimulationWindowFixture : public GuiTest {
 protected:
  void SetUp() override {
    QSettings().clear();
    ASSERT_TRUE(folder.isValid());
    QDir(folder.path()).mkpath(QStringLiteral("programm"));
    TAppPaths paths;
    paths.UserDataDir = folder.filePath(QStringLiteral("programm")).toStdString();
    UiHooks hooks;
    hooks.askText = [](const QString&, const QString&, const QString& text) -> std::optional<QString> { return text; };
    hooks.warn = [this](const QString& text) { warnings.append(text); };
    hooks.ask = [this](const QString& question, TButtons) {
      asked.append(question);
      return answer;
    };
    hooks.openFileName = [this](const QString&, const QString&) { return openName; };
    hooks.saveFileName = [this](const QString&, const QString&) { return saveName; };
    hooks.execDialog = [this](QDialog& dialog) { return dialogAnswer ? dialogAnswer(dialog) : 0; };
    hooks.popup = [this](QMenu& menu, const QPoint&) {
      if (popped) popped(menu);
    };
    hooks.showProtocol = [](const QStringList&) {};
    window = std::make_unique<MainWindow>();
    controller = new MainController(*window, paths, hooks);
    simulation = controller->simulationWindow();
    ASSERT_NE(simulation, nullptr);
    simulation->inform = [this](const QString& text) { informed.append(text); };
  }

  void TearDown() override {
    window->setCloseQuery({});
    window.reset();
    QSettings().clear();
  }

  QTemporaryDir folder;
  std::unique_ptr<MainWindow> window;
  MainController* controller = nullptr;
  SimulationWindow* simulation = nullptr;
  QStringList warnings, asked, informed;
  TAnswer answer = TAnswer::No;   // to every question
  QString openName, saveName;     // the file dialogs' answers ("": cancelled)
  std::function<int(QDialog&)> dialogAnswer;  // modal dialogs: rejected unless set
  std::function<void(QMenu&)> popped;         // pop-up menus as they open
};

}  // namespace lomira::gui::test
