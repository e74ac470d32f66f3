// Temporary folders and small projects for the project file tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "project/app_paths.h"
#include "project/project_file.h"
#include "data/xml_packet.h"

namespace lomira::testing {

// A fresh folder below the system's temporary folder, removed at the end of the test.
class TTempDir {
 public:
  TTempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("lomira_pf_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_ / "projekte");
  }
  ~TTempDir() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& rel) const { return (path_ / rel).string(); }
  // The user data folder stands in for the program folder; it does not exist at first.
  TAppPaths Paths() const { return TAppPaths{*this / "user", *this / "install"}; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A main file with the metadata this program writes and the given SHP rows.
inline std::string MainFile(const std::string& shpRows) {
  TTable empty("L21", ProjectPacketFields());
  std::string packet = WritePacket(empty);
  const std::string rows = "<ROW ProgVersion=\"4.0\"><SHP>" + shpRows + "</SHP></ROW>";
  packet.replace(packet.find("<ROWDATA></ROWDATA>"), 19, "<ROWDATA>" + rows + "</ROWDATA>");
  return packet;
}

}  // namespace lomira::testing
