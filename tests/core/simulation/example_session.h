// The example project opened in a session of its own, with a private user data folder, for
// tests that run the whole system.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "model/k7model.h"
#include "project/app_paths.h"
#include "project/project_session.h"

namespace lomira {

class ExampleSession : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per process: the test cases of a program may run side by side.
    folder_ = std::filesystem::temp_directory_path() /
              ("lomira_example_session_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    TAppPaths paths;
    paths.UserDataDir = folder_.string();
    TFileUi ui;
    ui.Ask = [](const std::string&, TButtons) { return TAnswer::No; };
    ui.Message = [](const std::string&) {};
    ui.ShowProtocol = [](const std::vector<std::string>&) {};
    session_ = std::make_unique<TProjectSession>(paths, ui);
    ASSERT_TRUE(session_->Open(Example().string()));
    model_ = dynamic_cast<TK7Model*>(session_->CurrentModel());
    ASSERT_NE(model_, nullptr);
  }
  void TearDown() override {
    session_.reset();
    std::filesystem::remove_all(folder_);
  }
  static std::filesystem::path Example() {
    return std::filesystem::path(LOMIRA_SOURCE_DIR) / "examples" / "Kleinstadt" / "Kleinstadt.L21";
  }

  std::filesystem::path folder_;
  std::unique_ptr<TProjectSession> session_;
  TK7Model* model_ = nullptr;
};

}  // namespace lomira
