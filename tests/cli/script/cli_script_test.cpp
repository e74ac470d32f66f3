// lomira21-cli with control scripts: "script check" on script files, and "simulate" on
// projects whose tank carries an active script.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../cli_test_util.h"

#include "cad/shapes.h"
#include "project/app_paths.h"
#include "project/project_file.h"
#include "model/design_rain.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/rain_gauge.h"
#include "model/structures.h"

namespace {

namespace fs = std::filesystem;
using namespace lomira;

using namespace lomira::cli_test;

// Fixture with an empty folder per test; each test writes its own script file or builds its own
// project in it.
class CliScript : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("lomira_cli_script_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data" / "lomira21");
  }
  void TearDown() override { fs::remove_all(dir_); }

  TRun Cli(const std::string& args) const { return RunCli(dir_, args); }

  // A script file in Windows-1252 with CR LF line ends, as the program writes them.
  fs::path WriteScript(const std::string& name, const std::string& bytes) const {
    // Binary mode writes the bytes as given, so CR LF and the Windows-1252 byte reach the checker
    // untranslated.
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  // Storm-water net "Netz" -> tank "Becken" (100 m³, 20 l/s) -> project node, the tank with
  // the given active script; the rain file lies next to the project.
  fs::path WriteProject(const std::vector<std::string>& script) const {
    // The gauge's FileName below is relative, so the rain file must lie in the same folder as the
    // project.
    fs::copy_file(fs::path(LOMIRA_TEST_DATA_DIR) / "simulation" / "skript_regen_5min.REG",
                  dir_ / "regen.REG");
    TKostraList kostra = TKostraList::BuiltIn();
    TK7Model model("Skript", kostra);
    TCadShape* node = model.AddComponent("NET", kProjectNodeName, 0, 0);
    TCadShape* gauge = model.AddComponent("REG", "Regenschreiber", 10, 0);
    static_cast<TREG*>(ElementOf(gauge))->FileName = "regen.REG";
    TCadShape* tank = model.AddComponent("RUB", "Becken", 20, 0);
    // Both of the tank's links point to the project node.
    tank->SetGEW(node);
    tank->SetKUE(node);
    auto* b = static_cast<TBauwerk*>(ElementOf(tank));
    b->V = 100;
    b->QM = 20;
    // The script is stored line by line; only with ScriptActive set does simulate run it.
    b->Script = script;
    b->ScriptActive = true;
    TCadShape* net = model.AddComponent("KER", "Netz", 30, 0);
    // The net is placed under the tank and linked to the gauge for its rain and to the project
    // node.
    net->SetParent(tank);
    net->SetKUE(gauge);
    net->SetGEW(node);
    auto* n = static_cast<TKEZ*>(ElementOf(net));
    n->Areas = {TAE{"A", 10, 50, 1.0, 2}};
    n->K = 5;
    // The design pass runs before saving, as it does after reading a project.
    model.Recalculate();
    const fs::path base = dir_ / "Skript";
    const TAppPaths paths{(dir_ / "data" / "lomira21").string(), ""};
    // EXPECT lets the path be returned even when writing fails; the simulate call then fails
    // instead.
    EXPECT_TRUE(WriteProjectFile(model, base.string(), paths));
    // WriteProjectFile takes the base name without extension, so ".L21" is appended here.
    return base.string() + ".L21";
  }

  fs::path dir_;
};

TEST_F(CliScript, CheckOfAValidScriptPrintsNothing) {
  // Comments, a label, a loop, and an umlaut in a text (Windows-1252 byte 0xFC).
  const fs::path file = WriteScript(
      "gut.L3s",
      "{ Drossel bei Regen anheben }\r\nbegin\r\n  if ZUFLUSS('SELF') > 1 then QD := 3 * "
      "DROSSEL('SELF') // Regen\r\n  else QD := DROSSEL('SELF');\r\n  repeat i := i + 1 until "
      "i > 3;\r\n  x := 'gr\xfcn'\r\nend\r\n");
  const TRun run = Cli("script check " + Quote(file));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

TEST_F(CliScript, CheckOfAFaultyScriptListsItsErrorsWithLineAndColumn) {
  const fs::path file =
      WriteScript("schlecht.L3s", "begin\r\n  if x > 1 x := 2;\r\n  y := (1 + 2\r\nend\r\n");
  const TRun run = Cli("script check " + Quote(file));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "Fehler in Zeile 2 Spalte 12: erwartet: \"then\"\n") << run.out;
}

TEST_F(CliScript, CheckRefusesACallOfAFunctionThatDoesNotExist) {
  const fs::path file = WriteScript("unbekannt.L3s", "QD := GIBTSNICHT('SELF')\r\n");
  const TRun run = Cli("script check " + Quote(file));
  EXPECT_EQ(run.exitCode, 1);
  // Column 7 is the first letter of GIBTSNICHT in "QD := GIBTSNICHT('SELF')".
  EXPECT_EQ(run.out, "Fehler in Zeile 1 Spalte 7: unbekannte Funktion \"GIBTSNICHT\"\n") << run.out;
}

TEST_F(CliScript, SimulateStopsAtANegativeThrottle) {
  const fs::path project = WriteProject({"QD := -1000"});
  const TRun run =
      Cli("simulate " + Quote(project) + " --quiet --from 2003-06-01 --to 2003-06-03");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(HasLine(run.err, "Fehler!\tBecken\tScript: unzulässiger Wert")) << run.err;
  // The permitted range is 0 to 100000000 l/s, and -1000 lies below it, so the run stops with exit
  // code 1.
  EXPECT_TRUE(HasLine(run.err, "Hinweis\tQD = -1000 l/s, zulässig 0 bis 100000000 l/s\tBecken"))
      << run.err;
}

TEST_F(CliScript, CheckOfAMissingFileIsBadInput) {
  const TRun run = Cli("script check " + Quote(dir_ / "fehlt.L3s"));
  // A file that cannot be opened is bad input (exit 2), unlike a faulty script, which gives 1.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("Die Script-Datei kann nicht geöffnet werden."), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "");
}

TEST_F(CliScript, SimulateRunsAProjectWithAnActiveScript) {
  const fs::path project = WriteProject(
      {"begin if ZUFLUSS('SELF') > 1 then QD := 3 * DROSSEL('SELF') else QD := DROSSEL('SELF');",
       "  if ZEIT = STRTODATETIME('01.06.2003 10:30:00') then SHOW(QD('SELF')) end"});
  const TRun run =
      Cli("simulate " + Quote(project) + " --quiet --from 2003-06-01 --to 2003-06-03");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The throttle is raised in the middle of the rain, and the SHOW text is in the report.
  EXPECT_TRUE(HasLine(run.out, "Becken\t60\t01.06.03 10:30:00")) << run.out;
}

TEST_F(CliScript, SimulateStopsAtAFaultyScript) {
  const fs::path project = WriteProject({"begin if x x := 1 end"});
  const TRun run =
      Cli("simulate " + Quote(project) + " --quiet --from 2003-06-01 --to 2003-06-03");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(HasLine(run.err, "Fehler!\tBecken\tScript fehlerhaft!")) << run.err;
  // Column 12 is the second "x" in "begin if x x := 1 end", where "then" is expected.
  EXPECT_TRUE(HasLine(run.err, "Hinweis\tFehler in Zeile 1 Spalte 12: erwartet: \"then\"\tBecken"))
      << run.err;
}

}  // namespace
