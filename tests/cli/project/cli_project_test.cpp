/*
 * Tests of the command-line tool's project commands (new, summary, proof, simulate, results) and
 * of its command-line parsing, each run through RunCli. Every test works in a temporary folder
 * named after the test, emptied before and removed after. The checks rest on the exit status: 0
 * for success, 1 when a check fails but the listing is still written, 2 for unusable input or a
 * faulty command line. Some tests first write a project with WriteProjectFile or edit the
 * committed example before running the tool.
 */
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "../cli_test_util.h"

#include "project/project_file.h"
#include "model/k7model.h"
#include "model/nodes.h"
#include "model/rain_gauge.h"

namespace {

namespace fs = std::filesystem;

using namespace lomira::cli_test;

class CliProject : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own name keeps the tests' folders apart. remove_all first clears what an aborted
    // earlier run left behind.
    dir_ = fs::temp_directory_path() /
           ("lomira_cli_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(CliProject, NewProjectOpensAndSummarises) {
  const std::string file = (dir_ / "Neu Projekt.L21").string();
  // The single quotes keep the space in "Neu Projekt" inside one shell argument.
  const TRun created = RunCli(dir_, "new '" + file + "'");
  ASSERT_EQ(created.exitCode, 0) << created.err;
  EXPECT_TRUE(fs::exists(file));
  EXPECT_TRUE(fs::exists(dir_ / "Neu Projekt.DEF"));

  const TRun summary = RunCli(dir_, "summary '" + file + "'");
  ASSERT_EQ(summary.exitCode, 0) << summary.err;
  EXPECT_NE(summary.out.find("ELEMENT\tFOLGEELEMENT\tKLASSE"), std::string::npos);
  // A new project holds the project node "geschlossenes Siedlungsgebiet" with "-" as its follow-up
  // element.
  EXPECT_NE(summary.out.find("geschlossenes Siedlungsgebiet\t-\t"), std::string::npos) << summary.out;

  // The second time the file exists and is left alone.
  const TRun again = RunCli(dir_, "new '" + file + "'");
  EXPECT_EQ(again.exitCode, 2);
  EXPECT_NE(again.err.find(file), std::string::npos) << again.err;
}

// What a killed `new` leaves (companion files without the main file, which is written last,
// and a temporary file): a second try succeeds and clears the temporary.
TEST_F(CliProject, NewAfterAnInterruptedNewSucceeds) {
  const std::string file = (dir_ / "Neu.L21").string();
  std::ofstream(dir_ / "Neu.DEF") << "unvollständig";
  std::ofstream(dir_ / "Neu.PRL") << "";
  // A leftover temporary file beside the main file, in the name pattern the test expects `new` to
  // clear.
  std::ofstream(dir_ / ".Neu.L21.x7Yq2A") << "<?xml";
  const TRun created = RunCli(dir_, "new '" + file + "'");
  ASSERT_EQ(created.exitCode, 0) << created.err;
  EXPECT_FALSE(fs::exists(dir_ / ".Neu.L21.x7Yq2A"));
  // The incomplete companion file is overwritten, not kept.
  EXPECT_NE(Slurp(dir_ / "Neu.DEF"), "unvollständig");
  const TRun summary = RunCli(dir_, "summary '" + file + "'");
  EXPECT_EQ(summary.exitCode, 0) << summary.err;
}

TEST_F(CliProject, SummaryShowsTheSavedComponentValues) {
  using namespace lomira;
  const TKostraList kostra = TKostraList::BuiltIn();
  TK7Model m("x", kostra);
  auto& node = dynamic_cast<TNET&>(*ElementOf(m.AddComponent("NET", kProjectNodeName, 0, 0)));
  node.NUMMER = "P-17";
  node.VARIANTE = "Variante 2";
  node.AUFTRAGGEBER = "Gemeinde Ötisheim";
  node.DATUM = TDatum{2004, 7, 15};
  node.HNA = 743.5;
  node.PSIA = 0.65;
  node.ZEBEV = 1;
  dynamic_cast<TCON&>(*ElementOf(m.AddComponent("CON", "Verbinder", 10, 0))).TF = 12.5;
  // A path with spaces and "&" checks that the value reaches the listing unchanged.
  dynamic_cast<TREG&>(*ElementOf(m.AddComponent("REG", "Regenschreiber", 20, 0))).FileName =
      "/daten/regen & schnee.txt";
  const std::string base = (dir_ / "Gespeichert").string();
  ASSERT_TRUE(WriteProjectFile(m, base, TAppPaths{}));

  // The gauge's file does not exist: the check fails (exit status 1), the table is out all the
  // same.
  const TRun summary = RunCli(dir_, "summary '" + base + ".L21'");
  ASSERT_EQ(summary.exitCode, 1) << summary.err;
  // Summary lines end in CRLF and use German number and date formats: "743,5", "0,65",
  // "15.07.2004".
  for (const char* line : {
           "\r\ngeschlossenes Siedlungsgebiet\tP-17\tgeschlossenes Siedlungsgebiet\tVariante 2\t"
           "Gemeinde Ötisheim\t15.07.2004\t743,5\t0,65\t1\r\n",
           "\r\nVerbinder\t12,5\r\n",
           "\r\nRegenschreiber\t/daten/regen & schnee.txt\r\n",
       }) {
    EXPECT_NE(summary.out.find(line), std::string::npos) << line << "\n" << summary.out;
  }
}

TEST_F(CliProject, BadInputExitsWithTwoAndNamesTheFile) {
  // The DATAPACKET element is never closed, so the file cannot be read as a project.
  std::ofstream(dir_ / "kaputt.L21") << "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\">";
  struct TCase {
    std::string args;
    std::string named;
  };
  // An unreadable file, a missing file and a `new` with a ".xml" name each name the path. The
  // ".txt" file is named only by the "Ungültige Dateibezeichnung" message.
  const TCase cases[] = {
      {"summary '" + (dir_ / "kaputt.L21").string() + "'", (dir_ / "kaputt.L21").string()},
      {"summary '" + (dir_ / "fehlt.L21").string() + "'", (dir_ / "fehlt.L21").string()},
      {"summary '" + (dir_ / "text.txt").string() + "'", "Ungültige Dateibezeichnung"},
      {"new '" + (dir_ / "neu.xml").string() + "'", (dir_ / "neu.xml").string()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args);
    const TRun run = RunCli(dir_, c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    // On exit status 2 nothing at all goes to standard output.
    EXPECT_TRUE(run.out.empty());
  }
}

}  // namespace

TEST_F(CliProject, FaultyCommandLinesGetGermanMessages) {
  struct TCase {
    const char* args;
    const char* message;
  };
  // Each faulty line must exit with 2, give its message after the "lomira21-cli: " prefix and
  // point to "lomira21-cli --help".
  const TCase cases[] = {
      {"simulate", "Angabe fehlt: PROJEKT"},
      {"simulate x.L21 --from", "Falsche Zahl von Werten für --from"},
      {"gibtsnicht", "Unerwartete Angabe: gibtsnicht"},
      {"summary x.L21 --zzz", "Unerwartete Angabe: --zzz"},
      {"rain import --out x.REG --interval 7 a.txt",
       "Ungültiger Wert „7“ für --interval (zulässig: 5/1)"},
      {"rain import --out x.REG --interval abc a.txt", "Ungültiger Wert „abc“ für --interval"},
      {"rain", "Ein Befehl fehlt"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args);
    const TRun run = RunCli(dir_, c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(std::string("lomira21-cli: ") + c.message), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("lomira21-cli --help"), std::string::npos) << run.err;
  }
  const TRun help = RunCli(dir_, "--help");
  EXPECT_EQ(help.exitCode, 0);
  // The help must be wholly German, so none of these English words from the argument parser may
  // remain.
  for (const char* english : {"Options", "Subcommands", "SUBCOMMAND", "Display"}) {
    EXPECT_EQ(help.out.find(english), std::string::npos) << english << "\n" << help.out;
  }
  // The help of every command, and of the commands within commands, as well.
  for (const char* command : {"summary", "new", "import", "simulate", "results", "script",
                              "script check", "proof", "report", "export", "rain", "rain import"}) {
    SCOPED_TRACE(command);
    const TRun sub = RunCli(dir_, std::string(command) + " --help");
    EXPECT_EQ(sub.exitCode, 0);
    EXPECT_NE(sub.out.find("\nOptionen:\n"), std::string::npos) << sub.out;
    for (const char* english : {"Options", "Subcommands", "REQUIRED", " INT"}) {
      EXPECT_EQ(sub.out.find(english), std::string::npos) << english << "\n" << sub.out;
    }
  }
}

TEST_F(CliProject, AMissingResultSetNamesItsBaseAndListsTheMissingTablesLineByLine) {
  const TRun run = RunCli(dir_, "results '" + (dir_ / "Lauf.S21").string() + "' CDSReport");
  EXPECT_EQ(run.exitCode, 2);
  // The set is named by its base without ".S21". Each missing table follows on a line of its own,
  // starting with CDSReport and CDSFehler.
  const std::string head = "Der Ergebnissatz " + (dir_ / "Lauf").string() +
                           " konnte nicht geladen werden.\nKeine seiner Tabellen ist lesbar; es "
                           "fehlen:\nCDSReport\nCDSFehler\n";
  EXPECT_NE(run.err.find(head), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\nCDSAnimation\n"), std::string::npos) << run.err;
}

// The example with its tank volume edited to -1250 m³ in the file: summary, proof and the run
// name the value and its range and end with exit status 1.
TEST_F(CliProject, ValueOutsideItsRangeFailsSummaryProofAndRun) {
  std::string text = Slurp(fs::path(LOMIRA_SOURCE_DIR) / "examples/Kleinstadt/Kleinstadt.L21");
  const std::string tank = "<BAU><ROW QD=\"55\" V=\"1250\"";
  ASSERT_NE(text.find(tank), std::string::npos);
  // Only the first occurrence is replaced; the assertion above makes sure it exists.
  text.replace(text.find(tank), tank.size(), "<BAU><ROW QD=\"55\" V=\"-1250\"");
  const fs::path file = dir_ / "Kleinstadt.L21";
  std::ofstream(file, std::ios::binary) << text;

  const std::string message =
      "RÜB Marktplatz: Der Wert -1250 ist für das Feld \"Volumen\" nicht zulässig. Erlaubt ist der "
      "Bereich 0 bis 1000000.";
  // summary and proof both end with status 1 but still write their listing, with the range message
  // on standard error.
  for (const char* command : {"summary", "proof"}) {
    SCOPED_TRACE(command);
    const TRun run = RunCli(dir_, std::string(command) + " '" + file.string() + "'");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_FALSE(run.out.empty());  // the listing is still written
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  }
  const TRun run = RunCli(dir_, "simulate '" + file.string() + "' --from 2010-01-01 --to 2010-02-01 --quiet");
  EXPECT_EQ(run.exitCode, 1) << run.err;
  // The run reports the same value as a tab-separated "Fehler!" line naming the tank.
  EXPECT_NE(run.err.find("Fehler!\tRÜB Marktplatz\tDer Wert -1250"), std::string::npos) << run.err;
}
