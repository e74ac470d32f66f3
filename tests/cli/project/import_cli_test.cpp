// lomira21-cli import: an older project converted into a ".L21" project.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct TImportRun {
  int exitCode = -1;
  std::string err;
};

class CliImport : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("lomira_cli_import_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "alt");
    for (const auto& e : fs::directory_iterator(fs::path(LOMIRA_TEST_DATA_DIR) / "import" / "v2")) {
      fs::copy_file(e.path(), dir_ / "alt" / e.path().filename());
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  TImportRun Import(const std::string& from, const std::string& to) {
    const std::string cmd = "XDG_DATA_HOME='" + (dir_ / "data").string() + "' '" LOMIRA_CLI_PATH
                            "' import '" + from + "' '" + to + "' >/dev/null 2>'" +
                            (dir_ / "err.txt").string() + "'";
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir_ / "err.txt")};
  }
  fs::path dir_;
};

TEST_F(CliImport, WritesTheNewProjectAndLeavesTheOldFilesAlone) {
  const std::string old = (dir_ / "alt" / "Projekt.MOD").string();
  const std::string hydBefore = Slurp(dir_ / "alt" / "Projekt_HYD.xml");
  const std::string target = (dir_ / "Neu.L21").string();
  const TImportRun run = Import(old, target);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(Slurp(target).find("Name=\"Netz 1\""), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "Neu.DEF"));
  EXPECT_EQ(Slurp(dir_ / "alt" / "Projekt_HYD.xml"), hydBefore);
  EXPECT_FALSE(fs::exists(dir_ / "alt" / "Projekt.L21"));

  // A second run would overwrite the new project: refused.
  const TImportRun again = Import(old, target);
  EXPECT_EQ(again.exitCode, 2);
  EXPECT_NE(again.err.find("besteht bereits"), std::string::npos) << again.err;
}

TEST_F(CliImport, ProtocolAndMessagesGoToTheErrorOutput) {
  std::string hyd = Slurp(dir_ / "alt" / "Projekt_HYD.xml");
  hyd.replace(hyd.find("VON=\"KA\""), 8, "VON=\"KB\"");
  std::ofstream(dir_ / "alt" / "Projekt_HYD.xml", std::ios::binary) << hyd;
  const TImportRun run = Import((dir_ / "alt" / "Projekt.MOD").string(), (dir_ / "Neu.L21").string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("KA nicht in Datenbank gefunden"), std::string::npos) << run.err;
}

TEST_F(CliImport, RefusesIncompleteProjectsAndWrongNames) {
  fs::remove(dir_ / "alt" / "Projekt_KEZ.xml");
  const struct {
    std::string from, to, message;
  } cases[] = {
      {(dir_ / "alt" / "Projekt.MOD").string(), (dir_ / "Neu.L21").string(), "nicht vollständig"},
      {(dir_ / "alt" / "Projekt.xml").string(), (dir_ / "Neu.L21").string(), "Ungültige Dateibezeichnung"},
      {(dir_ / "alt" / "Projekt.TRE").string(), (dir_ / "Neu.txt").string(), "Ungültige Dateibezeichnung"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + " " + c.to);
    const TImportRun run = Import(c.from, c.to);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "Neu.L21"));
  }
}

}  // namespace
