// lomira21-cli event and calibrate on the example project.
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

namespace {

namespace fs = std::filesystem;

// The committed example project from the source tree, which both tests run the built tool against.
const fs::path kExample = fs::path(LOMIRA_SOURCE_DIR) / "examples" / "Kleinstadt" / "Kleinstadt.L21";

using namespace lomira::cli_test;

class CliEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by process id. The data subfolder is the XDG_DATA_HOME that CliCommand gives the tool;
    // TearDown removes the whole folder after each test.
    dir_ = fs::temp_directory_path() / ("lomira_cli_events_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override { fs::remove_all(dir_); }
  TRun Cli(const std::string& args) const { return RunCli(dir_, args); }
  fs::path dir_;
};

TEST_F(CliEvents, EventPrintsTheComponentsTableFromTheEventStart) {
  const std::string common = "event " + Quote(kExample) +
                             " --from 2019-06-01 --to 2019-07-01 --component 'RÜB Marktplatz' --event 2";
  const TRun run = Cli(common);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto lines = Lines(run.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Zeit\tQ\tBSB5\tNH4\tAFS63\tCSB\tpH\tAlk");
  // The table must use decimal points, never commas.
  EXPECT_EQ(run.out.find(','), std::string::npos) << "decimal points only";
  // One more follow-up day: 288 more rows of 5 minutes, the first ones unchanged.
  const TRun longer = Cli(common + " --days 1");
  ASSERT_EQ(longer.exitCode, 0) << longer.err;
  const auto more = Lines(longer.out);
  ASSERT_EQ(more.size(), lines.size() + 288);
  for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(more[i], lines[i]) << i;

  // Eight follow-up days are refused with exit status 2, and the message names "Nachlauftage".
  const TRun bad = Cli(common + " --days 8");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("Nachlauftage"), std::string::npos) << bad.err;
}

TEST_F(CliEvents, CalibrateOnItsOwnComputedSeriesGivesPerfectMeasures) {
  {
    // The measurement file uses CRLF lines, German dates and a decimal comma ("40,5"). The block
    // closes the stream before the tool reads the file.
    std::ofstream(dir_ / "mess.MGL", std::ios::binary)
        << "T;Q\r\n08.06.2019 06:00:00;10\r\n08.06.2019 06:20:00;40,5\r\n08.06.2019 08:00:00;20\r\n";
  }
  const std::string head = "calibrate " + Quote(kExample) + " --component 'RÜB Marktplatz' ";
  const TRun first = Cli(head + Quote(dir_ / "mess.MGL") + " --save " + Quote(dir_ / "comp.MGL"));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const auto measures = Lines(first.out);
  ASSERT_EQ(measures.size(), 3u);
  EXPECT_EQ(measures[0].rfind("VOL\t", 0), 0u);
  EXPECT_EQ(measures[1].rfind("REFF\t", 0), 0u);
  EXPECT_EQ(measures[2].rfind("SA\t", 0), 0u);
  // 06:00 … 08:00 in 5-minute steps: 25 points after the head line.
  const auto saved = Lines(Slurp(dir_ / "comp.MGL"));
  ASSERT_EQ(saved.size(), 26u);
  // getline strips only the "\n", so the remaining "\r" shows the saved file keeps CRLF line ends.
  EXPECT_EQ(saved[0], "T;Q\r");
  const TRun again = Cli(head + Quote(dir_ / "comp.MGL"));
  ASSERT_EQ(again.exitCode, 0) << again.err;
  // A series compared with itself gives volume error 0, efficiency 1 and shift 0.
  EXPECT_EQ(again.out, "VOL\t0\nREFF\t1\nSA\t0\n");

  std::ofstream(dir_ / "kaputt.MGL", std::ios::binary) << "T;Q\n08.06.2019 06:00:00;x\n";
  const TRun bad = Cli(head + Quote(dir_ / "kaputt.MGL"));
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("Ungültiger Eintrag in Zeile 1 der Messwert-Datei"), std::string::npos) << bad.err;
}

}  // namespace
