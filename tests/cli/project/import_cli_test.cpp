// lomira21-cli import: an older project converted into a ".L21" project.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../cli_test_util.h"

namespace {

namespace fs = std::filesystem;

using namespace lomira::cli_test;

// Fixture that gives each test an empty folder named after the test, holding a copy of the v2
// older project in the subfolder "alt"; new projects are written beside "alt", so a test can check
// that the old folder gains no files.
class CliImport : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("lomira_cli_import_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an aborted earlier run may have left, since copy_file refuses to overwrite an
    // existing file.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "alt");
    // Only the top-level entries of the sample folder are visited; each is copied flat into "alt".
    for (const auto& e : fs::directory_iterator(fs::path(LOMIRA_TEST_DATA_DIR) / "import" / "v2")) {
      fs::copy_file(e.path(), dir_ / "alt" / e.path().filename());
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the tool with the arguments (each quoted here).
  TRun Run(const std::vector<std::string>& args) {
    // Each argument is quoted, then joined with single blanks, so a path containing spaces reaches
    // the tool as one argument.
    std::string quoted;
    for (const std::string& arg : args) {
      if (!quoted.empty()) quoted += ' ';
      quoted += Quote(arg);
    }
    return RunCli(dir_, quoted);
  }
  // Replaces a text in one file of the older project.
  void Replace(const std::string& file, const std::string& from, const std::string& to) {
    // Only the first occurrence of the text is replaced; when it is missing, the ASSERT fails the
    // test but returns only from this helper, so the caller goes on.
    std::string text = Slurp(dir_ / "alt" / file);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    // Written back in binary mode so the file's line ends stay as they were.
    std::ofstream(dir_ / "alt" / file, std::ios::binary) << text;
  }
  TRun Import(const std::string& from, const std::string& to) {
    return Run({"import", from, to});
  }
  fs::path dir_;
};

TEST_F(CliImport, WritesTheNewProjectAndLeavesTheOldFilesAlone) {
  const std::string old = (dir_ / "alt" / "Projekt.MOD").string();
  const std::string hydBefore = Slurp(dir_ / "alt" / "Projekt_HYD.xml");
  const std::string target = (dir_ / "Neu.L21").string();
  const TRun run = Import(old, target);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(Slurp(target).find("Name=\"Netz 1\""), std::string::npos);
  // The import also writes a companion ".DEF" file with the target's base name beside the target.
  EXPECT_TRUE(fs::exists(dir_ / "Neu.DEF"));
  // The old files must stay byte for byte as they were: the import only reads them.
  EXPECT_EQ(Slurp(dir_ / "alt" / "Projekt_HYD.xml"), hydBefore);
  EXPECT_FALSE(fs::exists(dir_ / "alt" / "Projekt.L21"));

  // A second run would overwrite the new project: refused.
  const TRun again = Import(old, target);
  // Exit code 2 marks refused input; the existing target is not overwritten.
  EXPECT_EQ(again.exitCode, 2);
  EXPECT_NE(again.err.find("besteht bereits"), std::string::npos) << again.err;
}

TEST_F(CliImport, ProtocolAndMessagesGoToTheErrorOutput) {
  std::string hyd = Slurp(dir_ / "alt" / "Projekt_HYD.xml");
  // Eight characters is exactly the length of VON="KA", so only the quoted value changes to KB; if
  // the text were missing, find would give npos and replace would throw.
  hyd.replace(hyd.find("VON=\"KA\""), 8, "VON=\"KB\"");
  std::ofstream(dir_ / "alt" / "Projekt_HYD.xml", std::ios::binary) << hyd;
  const TRun run = Import((dir_ / "alt" / "Projekt.MOD").string(), (dir_ / "Neu.L21").string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // An unresolved reference is not fatal: the import still ends with 0 and reports it on stderr.
  EXPECT_NE(run.err.find("KA nicht in Datenbank gefunden"), std::string::npos) << run.err;
}

TEST_F(CliImport, RefusesIncompleteProjectsAndWrongNames) {
  // The missing KEZ file applies to all three cases; only the first expects the incompleteness
  // message, while the other two, with a source ending in ".xml" or a target ending in ".txt",
  // expect the name error.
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
    const TRun run = Import(c.from, c.to);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // After every refusal no "Neu.L21" may exist, including the third case, whose target is
    // "Neu.txt".
    EXPECT_FALSE(fs::exists(dir_ / "Neu.L21"));
  }
}

TEST_F(CliImport, SummaryReadsAnOlderProjectDirectly) {
  const std::string old = (dir_ / "alt" / "Projekt.MOD").string();
  const TRun direct = Run({"summary", old});
  ASSERT_EQ(direct.exitCode, 0) << direct.err;
  EXPECT_EQ(direct.err, "");
  EXPECT_NE(direct.out.find("Netz 1"), std::string::npos) << direct.out;
  // Summary reads the older project in memory and leaves no converted file beside it.
  EXPECT_FALSE(fs::exists(dir_ / "alt" / "Projekt.L21"));

  // The same overview as the converted project gives.
  ASSERT_EQ(Import(old, (dir_ / "Neu.L21").string()).exitCode, 0);
  const TRun converted = Run({"summary", (dir_ / "Neu.L21").string()});
  ASSERT_EQ(converted.exitCode, 0) << converted.err;
  // Byte-for-byte equal output proves that reading the old format directly and reading the
  // converted project give the same model.
  EXPECT_EQ(direct.out, converted.out);
}

TEST_F(CliImport, SimulateRunsAnOlderProjectDirectly) {
  // Made runnable: the gauge reads a rain file next to the project and drains into the
  // project node; the discharge point gets a slope.
  fs::copy_file(fs::path(LOMIRA_TEST_DATA_DIR) / "simulation" / "jahreswechsel_5min.REG",
                dir_ / "alt" / "regen.REG");
  // The rain series path becomes relative, pointing at the file copied into "alt" just above.
  Replace("Projekt_REG.xml", "C:\\Regen\\reihe.dat", "regen.REG");
  Replace("Projekt_SHP.xml", "<ROW Name=\"Regenschreiber\" Typ=\"REG\"",
          "<ROW Name=\"Regenschreiber\" Typ=\"REG\" Parent=\"geschlossenes Siedlungsgebiet\"");
  // Three r8 fields are declared in the table's metadata so that the row below can carry values
  // for them.
  Replace("Projekt_EST.xml", "<FIELD attrname=\"GUETE\" fieldtype=\"string\" WIDTH=\"6\"/>",
          "<FIELD attrname=\"GUETE\" fieldtype=\"string\" WIDTH=\"6\"/><FIELD attrname=\"LEN\" "
          "fieldtype=\"r8\"/><FIELD attrname=\"SOLO\" fieldtype=\"r8\"/><FIELD attrname=\"SOLU\" "
          "fieldtype=\"r8\"/>");
  Replace("Projekt_EST.xml", "GUETE=\"II\"", "GUETE=\"II\" LEN=\"1000\" SOLO=\"101\" SOLU=\"100\"");
  // From 2002-12-30 to 2003-01-02 is three days (30→31, 31→1, 1→2), which the balance line below
  // checks.
  const TRun run = Run({"simulate", (dir_ / "alt" / "Projekt.MOD").string(), "--from",
                              "2002-12-30", "--to", "2003-01-02"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("\nBilanzierungsdauer\t3 Tage\t"), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(dir_ / "alt" / "Projekt.L21"));
}

}  // namespace
