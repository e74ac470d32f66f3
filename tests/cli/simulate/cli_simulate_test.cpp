/*
 * End-to-end tests of the command-line tool's simulate, results and summary commands. Each test
 * builds a small model in its own temporary directory and writes it as a project file next to a
 * copy of a rain file. It then runs the tool through the shared CLI helpers and checks the exit
 * status and the tab-separated lines on stdout and stderr. The exit statuses are 0 for a finished
 * run, 1 for a failed check or a refused period, 2 for bad input and 130 for an interrupt. SetUp
 * must run before WriteProject, because the project names regen.REG relative to its own folder.
 * Tests that need a finished run first confirm with ProjectKeepsRainFile that the written project
 * still names that file.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <tuple>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../cli_test_util.h"

#include "cad/model.h"
#include "cad/shapes.h"
#include "project/app_paths.h"
#include "project/project_file.h"
#include "model/design_rain.h"
#include "model/k7model.h"
#include "model/rain_gauge.h"
#include "model/structures.h"
#include "simulation/results.h"
#include "simulation/results_file.h"

namespace {

namespace fs = std::filesystem;
using namespace lomira;

using namespace lomira::cli_test;

// The lines of one printed table: from "# name" to the next "# " line or the end.
std::string TableBlock(const std::string& out, const std::string& name) {
  // The search includes the newline after the name, so a name never matches a longer table name
  // that starts with it; "CDSSumA1" would not find "# CDSSumA128".
  const std::size_t begin = out.find("# " + name + "\n");
  // A missing table gives an empty string, so a comparison with the expected text fails with a
  // readable message instead of throwing.
  if (begin == std::string::npos) return {};
  // Searching from begin + 1 skips the block's own heading; the leading "\n" means only a "# " at
  // the start of a line ends the block.
  const std::size_t end = out.find("\n# ", begin + 1);
  // end + 1 keeps the newline of the block's last line, so the block ends in "\n" as the expected
  // strings do; with no later heading the rest of the output is taken.
  return out.substr(begin, end == std::string::npos ? std::string::npos : end + 1 - begin);
}

// Fixture giving each test its own directory, named after the test, so one test's files never meet
// another's.
class CliSimulate : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("lomira_cli_sim_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clearing first removes anything an earlier, interrupted run of the same test left behind.
    fs::remove_all(dir_);
    // Paths() points the project reader and writer at this folder, so it is created before any
    // project is written.
    fs::create_directories(dir_ / "data" / "lomira21");
    // The rain file lies next to the project and is named relative to it.
    fs::copy_file(fs::path(LOMIRA_TEST_DATA_DIR) / "simulation" / "jahreswechsel_5min.REG",
                  dir_ / "regen.REG");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Project node <- tank "Becken" <- combined net "Netz" with rain gauge "Regenschreiber".
  fs::path WriteProject(const std::string& name, bool netHasGauge = true, int tankVolume = -1) {
    TKostraList kostra = TKostraList::BuiltIn();
    TK7Model model(name, kostra);
    // The net is tied to this node with SetGEW below.
    TCadShape* node = model.AddComponent("NET", kProjectNodeName, 0, 0);
    TCadShape* gauge = model.AddComponent("REG", "Regenschreiber", 10, 0);
    static_cast<TREG*>(ElementOf(gauge))->FileName = "regen.REG";
    TCadShape* tank = model.AddComponent("RUB", "Becken", 20, 0);
    // A negative tankVolume keeps the tank's default volume; the variants test passes 100 and 300.
    if (tankVolume >= 0) static_cast<TBauwerk*>(ElementOf(tank))->V = tankVolume;
    TCadShape* net = model.AddComponent("KEM", "Netz", 30, 0);
    net->SetParent(tank);
    // With netHasGauge false the net gets no rain gauge, which the pre-run check reports as "Kein
    // Regenschreiber!".
    if (netHasGauge) net->SetKUE(gauge);
    net->SetGEW(node);
    model.Recalculate();
    const fs::path base = dir_ / name;
    // EXPECT rather than ASSERT, since a fatal gtest assertion cannot be used in a function that
    // returns a value; a failed write lets the test go on and fail at the CLI.
    EXPECT_TRUE(WriteProjectFile(model, base.string(), Paths()));
    // WriteProjectFile takes the base name without an extension; the caller gets the full ".L21"
    // name that the CLI is given.
    return base.string() + ".L21";
  }

  // The same pair is used for writing and for reading, so both see the same data folder.
  TAppPaths Paths() const { return {(dir_ / "data" / "lomira21").string(), ""}; }

  // Whether the written project gives its rain gauge the file name back when it is read
  // (runs that have to finish need it).
  bool ProjectKeepsRainFile(const fs::path& project) const {
    TKostraList kostra = TKostraList::BuiltIn();
    TK7Model model("Gelesen", kostra);
    std::vector<std::string> protocol;
    fs::path base = project;
    // ReadProjectFile takes the base name like WriteProjectFile, so the ".L21" is stripped.
    base.replace_extension();
    if (!ReadProjectFile(model, base.string(), Paths(), protocol)) return false;
    for (int i = 0; i < model.Count(); ++i) {
      // The first gauge found decides; WriteProject adds just one.
      if (const auto* g = dynamic_cast<const TREG*>(ElementOf(model.Items(i)))) {
        return g->FileName == "regen.REG";
      }
    }
    return false;
  }

  TRun Cli(const std::string& args) const { return RunCli(dir_, args); }

  fs::path dir_;
};

// A three-day run that prints the report and two tables and saves a result set, which the results
// command then reads back unchanged and filters.
TEST_F(CliSimulate, FinishedRunWritesReportTablesAndAResultSetThatReadsBack) {
  const fs::path project = WriteProject("Anlage");
  const fs::path saved = dir_ / "Lauf1.S21";
  ASSERT_TRUE(ProjectKeepsRainFile(project));
  // --to is given in the German "dd.mm.yyyy hh:mm" form while --from is ISO; table names are
  // matched regardless of letter case, since "cdssuma128" selects CDSSumA128.
  const TRun run = Cli("simulate " + Quote(project) +
                       " --from 2002-12-30 --to '02.01.2003 00:00' --print CDSREG1"
                       " --print cdssuma128 --save " + Quote(saved));
  ASSERT_EQ(run.exitCode, 0) << run.err;

  // Findings on stderr, the report on stdout, both tab-separated.
  EXPECT_TRUE(HasLine(run.err, "Warnung!\tSimulationsdauer < 1 Jahr\tErgebnisse werden hochgerechnet"))
      << run.err;
  EXPECT_TRUE(HasLine(run.out, "Bilanzierungsbeginn\t30.12.02 00:00:00\t")) << run.out;
  // 30.12.2002 00:00 to 02.01.2003 00:00 is three days.
  EXPECT_TRUE(HasLine(run.out, "Bilanzierungsdauer\t3 Tage\t"));
  EXPECT_NE(run.out.find("\nBrutto-Niederschlag\t"), std::string::npos);
  // The report comes before the first printed table.
  EXPECT_LT(run.out.find("Bilanzierungsbeginn"), run.out.find("# CDSREG1"));

  // The tables after the report: name, header, rows with "." and ISO date-times.
  const std::string reg = TableBlock(run.out, "CDSREG1");
  // The row shows the period as run, ending at the --to value and not at the end of the rain data.
  EXPECT_EQ(reg,
            "# CDSREG1\n"
            "Regenschreiber\tIntervall\tBeginn\tEnde\n"
            "Regenschreiber\t5\t2002-12-30 00:00:00\t2003-01-02 00:00:00\n");
  const std::string a128 = TableBlock(run.out, "CDSSumA128");
  const std::vector<std::string> lines = Lines(a128);
  ASSERT_GE(lines.size(), 3u) << a128;
  EXPECT_EQ(lines[1], "Jahr\tElement\tTyp\tAU\tQZU\tQS\tQF\tQR\tQD\tQKUE\tTKUE\tQBUE\tTBUE\tn\tE0");
  // One row for each calendar year the run touches, 2002 and 2003, then rows "Simulation" and
  // "i.M." for the tank and a "Simulation" row for the whole system.
  for (const char* row : {"2002\tBecken\tRUB\t", "2003\tBecken\tRUB\t", "Simulation\tBecken\tRUB\t",
                          "i.M.\tBecken\tRUB\t", "Simulation\tGesamtsystem\t***\t"}) {
    SCOPED_TRACE(row);
    EXPECT_NE(a128.find(std::string("\n") + row), std::string::npos) << a128;
  }
  EXPECT_EQ(a128.find(','), std::string::npos) << "numbers are written with a decimal point";

  // The saved set prints the same table again; a filter picks rows.
  EXPECT_TRUE(fs::exists(dir_ / "Lauf1_CDSReport.s21"));
  EXPECT_TRUE(fs::exists(dir_ / "Lauf1_CDSSumA128.xml"));
  const TRun again = Cli("results " + Quote(saved) + " CDSSumA128");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  // Read back from the set, the table prints exactly as it did during the run.
  EXPECT_EQ(again.out, a128);
  // The filter is applied to the report file, not to the set, and keeps only the rows whose Jahr
  // is "Simulation".
  const TRun filtered = Cli("results " + Quote(dir_ / "Lauf1_CDSReport.s21") +
                            " CDSSumA128 --filter \"Jahr = 'Simulation'\"");
  ASSERT_EQ(filtered.exitCode, 0) << filtered.err;
  const std::vector<std::string> picked = Lines(filtered.out);
  ASSERT_EQ(picked.size(), 4u) << filtered.out;  // name, header, Gesamtsystem, Becken
  EXPECT_EQ(picked[1], lines[1]);
  // rfind(x, 0) == 0 is a starts-with test, since rfind from position 0 can only match at position
  // 0.
  for (std::size_t i = 2; i < picked.size(); ++i) EXPECT_EQ(picked[i].rfind("Simulation\t", 0), 0u);
}

// Without a rain gauge the pre-run check fails: the finding goes to stderr, the abort line to
// stdout, and the status is 1, not the 2 of bad input.
TEST_F(CliSimulate, FailedPreRunCheckExitsWithOne) {
  const fs::path project = WriteProject("OhneRegen", false);
  const TRun run = Cli("simulate " + Quote(project) + " --from 2002-12-30 --to 2003-01-02 --quiet");
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_TRUE(HasLine(run.err, "Fehler!\tNetz\tKein Regenschreiber!")) << run.err;
  EXPECT_TRUE(HasLine(run.out, "Abbruch!\tSimulation abgebrochen\t")) << run.out;
}

TEST_F(CliSimulate, BadInputExitsWithTwoAndNamesTheProblem) {
  const std::string project = Quote(WriteProject("Anlage"));
  const std::string period = " --from 2002-12-30 --to 2003-01-02";
  // A file that opens as XML but stops after its first element, so it must be refused as
  // unreadable.
  std::ofstream(dir_ / "kaputt.L21") << "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\">";
  struct TCase {
    std::string args;
    std::string named;
  };
  // Each case pairs arguments with text that stderr must contain: month 13, hour 25, a reversed
  // period, an unknown table, a save name without ".S21", a missing save folder, a missing or
  // broken project, a missing --to and a missing result set.
  const TCase cases[] = {
      {"simulate " + project + " --from 2002-13-01 --to 2003-01-02", "„2002-13-01“"},
      {"simulate " + project + " --from 2002-12-30 --to 2003-01-02T25:00", "„2003-01-02T25:00“"},
      {"simulate " + project + " --from 2003-01-02 --to 2002-12-30",
       "Simulations-Ende <= Simulationsanfang!"},
      {"simulate " + project + period + " --print CDSGibtsNicht", "„CDSGibtsNicht“"},
      {"simulate " + project + period + " --save " + Quote(dir_ / "lauf.txt"),
       "Ungültige Datei-Extension"},
      // Named before the run, not after it.
      {"simulate " + project + period + " --save " + Quote(dir_ / "fehlt" / "lauf.S21"),
       "Der Ordner \"" + (dir_ / "fehlt").string() + "\" ist nicht vorhanden."},
      {"simulate " + Quote(dir_ / "fehlt.L21") + period, (dir_ / "fehlt.L21").string()},
      {"simulate " + Quote(dir_ / "kaputt.L21") + period, (dir_ / "kaputt.L21").string()},
      {"simulate " + project + " --from 2002-12-30", "--to"},
      {"results " + Quote(dir_ / "fehlt.S21") + " CDSSumA128", "fehlt konnte nicht geladen werden"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args);
    const TRun run = Cli(c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
  }
}

// A saved set is made first; an unknown table, a filter without a value and a filter on an unknown
// column must each give status 2, name the offending text and print nothing on stdout.
TEST_F(CliSimulate, ResultsRefusesUnknownTablesAndFaultyFilters) {
  const fs::path project = WriteProject("Anlage");
  const fs::path saved = dir_ / "Lauf.S21";
  ASSERT_TRUE(ProjectKeepsRainFile(project));
  ASSERT_EQ(Cli("simulate " + Quote(project) + " --from 2002-12-30 --to 2003-01-02 --quiet --save " +
                Quote(saved))
                .exitCode,
            0);
  struct TCase {
    std::string args;
    std::string named;
  };
  const TCase cases[] = {
      {"results " + Quote(saved) + " CDSGibtsNicht", "„CDSGibtsNicht“"},
      {"results " + Quote(saved) + " CDSSumA128 --filter \"Jahr = \"", "Jahr = "},
      {"results " + Quote(saved) + " CDSSumA128 --filter \"Unbekannt = '1'\"", "Unbekannt"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args);
    const TRun run = Cli(c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
}

TEST_F(CliSimulate, DamagedRainFileIsBadInput) {
  const fs::path project = WriteProject("Anlage");
  ASSERT_TRUE(ProjectKeepsRainFile(project));
  // The rain file is overwritten after the project is written, so the project is valid but its
  // rain data are not; the error must name the file's full path.
  std::ofstream(dir_ / "regen.REG", std::ios::trunc) << "kein Regen\r\n";
  const TRun run = Cli("simulate " + Quote(project) + " --from 2002-12-30 --to 2003-01-02");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find((dir_ / "regen.REG").string()), std::string::npos) << run.err;
}

TEST_F(CliSimulate, PeriodsOutsideTheRainDataAreRefusedAndPartlyOutsideWarned) {
  // The rain file states 30.12.2002-02.01.2003; its records agree, so its data run from
  // 30.12.2002 00:00 to 03.01.2003 00:00 (the day of the last date included).
  const fs::path project = WriteProject("Anlage");
  ASSERT_TRUE(ProjectKeepsRainFile(project));
  struct TCase {
    std::string period;
    int exitCode;
    std::string row;  // the gauge's line on stderr
  };
  // A period partly after the data runs with a warning and status 0; periods wholly after or
  // wholly before the data fail with status 1.
  const TCase cases[] = {
      // 01.01.-04.01.2003: 72 h, the last 24 of them after the data.
      {"--from 2003-01-01 --to 2003-01-04", 0,
       "Warnung!\tRegenschreiber\tRegenreihe endet 03.01.2003 00:00: 24 von 72 Stunden ohne "
       "Regendaten, als trocken gerechnet"},
      {"--from 2004-01-01 --to 2005-01-01", 1,
       "Fehler!\tRegenschreiber\tDer Zeitraum 01.01.2004 00:00 bis 01.01.2005 00:00 liegt "
       "außerhalb der Regendaten (30.12.2002 00:00 bis 03.01.2003 00:00)"},
      {"--from 1990-01-01 --to 1991-01-01", 1,
       "Fehler!\tRegenschreiber\tDer Zeitraum 01.01.1990 00:00 bis 01.01.1991 00:00 liegt "
       "außerhalb der Regendaten (30.12.2002 00:00 bis 03.01.2003 00:00)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.period);
    const TRun run = Cli("simulate " + Quote(project) + " " + c.period + " --quiet");
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_TRUE(HasLine(run.err, c.row)) << run.err;
    // The balance row appears on stdout exactly when the run finished.
    EXPECT_EQ(run.out.find("Bilanzierungsdauer") != std::string::npos, c.exitCode == 0);
  }
  // The first case again, now checking the stdout row that counts the 24 hours taken as dry for
  // the gauge.
  const TRun warned = Cli("simulate " + Quote(project) + " " + cases[0].period + " --quiet");
  EXPECT_TRUE(HasLine(warned.out, "Stunden ohne Regendaten\t24\tRegenschreiber")) << warned.out;

  // To the last day of the calendar: thousands of years without data.
  const TRun endless = Cli("simulate " + Quote(project) + " --from 2003-01-01 --to 9999-12-31");
  // Nearly all hours of this period lack rain data, so it is refused as a faulty system setup with
  // status 1 instead of running as dry.
  EXPECT_EQ(endless.exitCode, 1) << endless.err;
  EXPECT_NE(endless.err.find("Stunden des Zeitraums 01.01.2003 00:00 bis 31.12.9999 00:00 fehlen "
                             "Regendaten (Regendaten 30.12.2002 00:00 bis 03.01.2003 00:00)"),
            std::string::npos)
      << endless.err;
  EXPECT_NE(endless.err.find("Der Systemaufbau ist fehlerhaft"), std::string::npos);
}

TEST_F(CliSimulate, SummaryShowsTheRainGaugeCheck) {
  const fs::path project = WriteProject("Anlage");
  ASSERT_TRUE(ProjectKeepsRainFile(project));
  // The header promises the whole of 2003; the records end on 02.01.2003, and line 5 holds
  // the year 9999.
  std::ofstream(dir_ / "regen.REG", std::ios::binary | std::ios::trunc)
      << "12345  5Teststation\r\n" << std::string(20, ' ') << "30 12 200231 12 2003\r\nKopf\r\n"
      << "12345     1 12003 14 1000    0    0    0    0    0    0    0    0    0    0    0\r\n"
      << "12345     1 19999 15 1000    0    0    0    0    0    0    0    0    0    0    0\r\n"
      << "12345     2 12003 12    0    0    0    0    0    0    0    0    0    0    0    0\r\n";
  const TRun run = Cli("summary " + Quote(project));
  // Warnings alone leave the summary's status at 0.
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string file = (dir_ / "regen.REG").string();
  EXPECT_TRUE(HasLine(run.err, "Warnung!\tRegenschreiber\tRegendatei " + file +
                                   ", Zeile 5: Zeitstempel 01.01.9999 15:00 liegt außerhalb des "
                                   "Zeitraums im Dateikopf; Zeile übergangen"))
      << run.err;
  EXPECT_TRUE(HasLine(run.err, "Warnung!\tRegenschreiber\tKopf der Regendatei " + file +
                                   " nennt 30.12.2002 bis 31.12.2003, die Datensätze reichen von "
                                   "01.01.2003 14:00 bis 02.01.2003 12:00"))
      << run.err;
}

// An error of the rain-gauge check alone (the file is missing; every value is in range) fails
// the summary as a range error does: exit status 1, the table still on stdout.
TEST_F(CliSimulate, SummaryFailsOnARainGaugeErrorAlone) {
  // The project keeps its gauge; only the gauge's file is removed.
  const fs::path project = WriteProject("OhneRegen");
  fs::remove(dir_ / "regen.REG");
  const TRun run = Cli("summary " + Quote(project));
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("Fehler!\tRegenschreiber\tRegendatei nicht gefunden"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("lomira21-cli: "), std::string::npos) << run.err;  // no range error
  // The summary table is printed even though the status is 1.
  EXPECT_NE(run.out.find("ELEMENT\tFOLGEELEMENT\tKLASSE"), std::string::npos);
}

TEST_F(CliSimulate, InterruptCancelsTheRunWithExitStatus130) {
  const fs::path project = WriteProject("Lang");
  ASSERT_TRUE(ProjectKeepsRainFile(project));
  // Two hundred years take far longer than the interrupt needs to arrive; a dry series
  // covers them (a period mostly without rain data is refused before the run).
  std::ofstream(dir_ / "regen.REG", std::ios::binary)
      << "12345  5Teststation Lang\r\n" << std::string(20, ' ') << "30 12 200231 12 2202\r\n"
      << "Kopfzeile 3\r\n12345     1 12203  0" << std::string(12 * 5, ' ') << "\r\n";
  // The command is built as a shell string for the child to run through /bin/sh; the test later
  // reads the run's stdout from out.txt.
  const std::string cmd =
      CliCommand(dir_, "simulate " + Quote(project) + " --from 2002-12-30 --to 2202-12-30", true);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child replaces itself with the shell; _exit(127) is reached only if execl fails, and it
    // skips the exit handlers of the forked copy of the test process.
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // 700 ms lets the run start before SIGINT is sent.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  kill(pid, SIGINT);
  int status = 0;
  // Polls with WNOHANG for up to 20 s; past the deadline the child is killed and reaped so that no
  // zombie remains, and the test fails.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      FAIL() << "the run did not stop after the interrupt";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The tool must catch SIGINT and exit normally with status 130; being ended by the signal itself
  // fails here.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 130);
  const std::string out = Slurp(dir_ / "out.txt");
  EXPECT_TRUE(HasLine(out, "Abbruch!\tSimulation abgebrochen\t")) << out;
  EXPECT_EQ(out.find("Bilanzierungsdauer"), std::string::npos) << "no end processing";
}

// Whether two saved result sets hold the same tables, value for value (numbers bit for bit);
// the report's "Rechenzeit" row is the one that may differ. The first difference in `why`.
bool SameResultSets(const fs::path& a, const fs::path& b, std::string& why) {
  TDataModule2 x, y;
  if (!LoadResults(x, a.string()) || !LoadResults(y, b.string())) {
    why = "not loaded";
    return false;
  }
  // Doubles are compared by their bytes, so runs must give bit-identical numbers; unlike ==, this
  // treats 0.0 and -0.0 as different.
  auto same = [](const TValue& u, const TValue& v) {
    if (std::holds_alternative<double>(u) && std::holds_alternative<double>(v)) {
      const double p = std::get<double>(u), q = std::get<double>(v);
      return std::memcmp(&p, &q, sizeof p) == 0;
    }
    return u == v;
  };
  for (const TTable& t : x.Tables()) {
    const TTable& other = y.Table(t.Name());
    // The row counts are compared before rows are indexed in both tables.
    if (t.Rows().size() != other.Rows().size()) {
      why = t.Name() + ": row count";
      return false;
    }
    for (std::size_t r = 0; r < t.Rows().size(); ++r) {
      const std::vector<TValue>& u = t.Rows()[r].values;
      const std::vector<TValue>& v = other.Rows()[r].values;
      // Rows starting with the string "Rechenzeit" are skipped, because run times differ between
      // runs.
      if (!u.empty() && u[0] == TValue(std::string("Rechenzeit"))) continue;
      for (std::size_t c = 0; c < u.size(); ++c) {
        if (!same(u[c], v[c])) {
          why = t.Name() + ": row " + std::to_string(r) + ", column " + std::to_string(c);
          return false;
        }
      }
    }
  }
  return true;
}

TEST_F(CliSimulate, VariantsRunSideBySideAndGiveTheResultsOfSingleRuns) {
  // Two variants of one system: tanks of 100 and 300 m³, so that a run that saw the other
  // variant's state would show it.
  const fs::path small = WriteProject("Klein", true, 100);
  const fs::path large = WriteProject("Gross", true, 300);
  ASSERT_TRUE(ProjectKeepsRainFile(small));
  const std::string period = " --from 2002-12-30 --to 2003-01-02 --quiet";
  fs::create_directories(dir_ / "Varianten");
  // --jobs 2 runs both projects at once, and --save-dir names each set after its project's stem.
  const TRun both = Cli("simulate " + Quote(small) + " " + Quote(large) + period +
                        " --jobs 2 --save-dir " + Quote(dir_ / "Varianten"));
  ASSERT_EQ(both.exitCode, 0) << both.err;
  // One summary row per project, in the order given: file, exit status, outcome, run time,
  // result set.
  const std::vector<std::string> rows = Lines(both.out);
  ASSERT_EQ(rows.size(), 2u) << both.out;
  for (const auto& [row, project, set] :
       {std::tuple{rows[0], small, dir_ / "Varianten" / "Klein.S21"},
        std::tuple{rows[1], large, dir_ / "Varianten" / "Gross.S21"}}) {
    // Each row starts with the project path, status 0 and the finished outcome.
    EXPECT_EQ(row.rfind(project.string() + "\t0\tSimulation abgeschlossen\t", 0), 0u) << row;
    // The last field is the path of the result set.
    EXPECT_EQ(row.substr(row.rfind('\t') + 1), set.string());
  }

  // Each variant is run again on its own, and its set must match the side-by-side set bit for bit.
  for (const fs::path& project : {small, large}) {
    const fs::path single = dir_ / (project.stem().string() + "_einzeln.S21");
    ASSERT_EQ(Cli("simulate " + Quote(project) + period + " --save " + Quote(single)).exitCode, 0);
    const fs::path side = dir_ / "Varianten" / (project.stem().string() + ".S21");
    std::string why;
    EXPECT_TRUE(SameResultSets(single, side, why)) << project << ": " << why;
  }
  std::string why;
  // Checks the comparison itself: tanks of 100 and 300 m³ must give different sets, or a passing
  // SameResultSets above would prove nothing.
  EXPECT_FALSE(SameResultSets(dir_ / "Varianten" / "Klein.S21", dir_ / "Varianten" / "Gross.S21", why))
      << "the variants differ";
}

TEST_F(CliSimulate, VariantsReturnTheWorstExitStatusAndRefuseClashingNames) {
  const fs::path good = WriteProject("Anlage");
  const fs::path noGauge = WriteProject("OhneRegen", false);
  ASSERT_TRUE(ProjectKeepsRainFile(good));
  const std::string period = " --from 2002-12-30 --to 2003-01-02 --quiet";
  const TRun mixed = Cli("simulate " + Quote(good) + " " + Quote(noGauge) + period);
  // The worst status wins: 0 and 1 give 1.
  EXPECT_EQ(mixed.exitCode, 1) << mixed.err;
  const std::vector<std::string> rows = Lines(mixed.out);
  ASSERT_EQ(rows.size(), 2u) << mixed.out;
  EXPECT_EQ(rows[0].rfind(good.string() + "\t0\t", 0), 0u) << rows[0];
  EXPECT_EQ(rows[1].rfind(noGauge.string() + "\t1\tVorprüfung fehlgeschlagen\t", 0), 0u) << rows[1];
  // The findings name their project.
  EXPECT_TRUE(HasLine(mixed.err, noGauge.string() + "\tFehler!\tNetz\tKein Regenschreiber!"))
      << mixed.err;

  fs::create_directories(dir_ / "b");
  // b/Anlage has the same stem as Anlage, so both would save to the same result set.
  const fs::path twin = WriteProject("b/Anlage");
  struct TCase {
    std::string args;
    std::string named;
  };
  // --save and --print are refused with several projects, as are a missing --save-dir folder and a
  // negative job count.
  const TCase cases[] = {
      {Quote(good) + " " + Quote(twin), "denselben Ergebnissatz"},
      {Quote(good) + " " + Quote(noGauge) + " --save " + Quote(dir_ / "x.S21"), "--save-dir"},
      {Quote(good) + " " + Quote(noGauge) + " --print CDSSumA128", "--print"},
      {Quote(good) + " " + Quote(noGauge) + " --save-dir " + Quote(dir_ / "fehlt"), "fehlt"},
      {Quote(good) + " " + Quote(noGauge) + " --jobs -1", "--jobs"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args);
    const TRun run = Cli("simulate " + c.args + period);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << "nothing ran";
  }
}

}  // namespace
