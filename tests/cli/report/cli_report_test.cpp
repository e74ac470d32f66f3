// lomira21-cli report and export on the example project Kleinstadt: a component's sheets as
// PDF read back with pdftotext, the refusal of an unknown component without touching an
// existing file, and the project workbook.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "../cli_test_util.h"

#include "base/formats.h"
#include "base/numbers.h"
#include "project/app_paths.h"
#include "project/user_address.h"

namespace {

namespace fs = std::filesystem;

// Every test works on its own copy of this example, never on the source tree.
const fs::path kExampleDir = fs::path(LOMIRA_SOURCE_DIR) / "examples" / "Kleinstadt";

using namespace lomira::cli_test;

// Runs of blanks become one blank, so that lines compare as words.
std::string Squeeze(const std::string& text) {
  // Only blanks are merged; tabs and newlines stay, so "a   b\n  c" becomes "a b\n c", and line
  // breaks can still be matched.
  std::string out;
  for (char c : text) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

// Fixture whose folder name holds the process id and the test name; it creates the user data
// folder "data/lomira21" and copies the example into "Kleinstadt".
class CliReport : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("lomira_cli_report_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data" / "lomira21");
    fs::copy(kExampleDir, dir_ / "Kleinstadt");
    project_ = (dir_ / "Kleinstadt" / "Kleinstadt.L21").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Returns only the exit code; stdout is handed back on request, and the tests read the tool's
  // error text from "err.txt" in the test folder.
  int Cli(const std::string& args, std::string* out = nullptr) const {
    const TRun run = RunCli(dir_, args);
    if (out) *out = run.out;
    return run.exitCode;
  }

  // Runs the example from..to (ISO dates) and saves the results as lauf.S21; empty when the
  // run failed. The example's rain gauge reads its series from the neighbouring folder.
  std::string SavedRun(const std::string& from, const std::string& to) {
    // The rain folder sits beside "Kleinstadt" in the examples, so it is copied beside the copy to
    // keep the gauge's relative path valid.
    fs::copy(kExampleDir.parent_path() / "Regen", dir_ / "Regen");
    const std::string run = (dir_ / "lauf.S21").string();
    const int status = Cli("simulate " + Quote(project_) + " --from " + from + " --to " + to +
                           " --quiet --save " + Quote(run));
    // EXPECT rather than ASSERT, so the helper still returns; callers then stop on the empty
    // result.
    EXPECT_EQ(status, 0) << Slurp(dir_ / "err.txt");
    return status == 0 ? run : std::string();
  }

  fs::path dir_;
  std::string project_;
};

TEST_F(CliReport, ComponentSheetsAsPdfHoldNameAndRequiredVolumeAsPrinted) {
  // The required volume as the proof lists it, printed with the sheet's "###,##0.00".
  std::string proof;
  ASSERT_EQ(Cli("proof " + Quote(project_) + " 'RÜB Marktplatz'", &proof), 0);
  std::string volume;
  std::istringstream lines(proof);
  for (std::string line; std::getline(lines, line);) {
    // Rows are tab-separated with the value second to last; for "…\tV_erf\t1234.5\tcbm", end is
    // the last tab, the tab before it starts the value, and the substring is "1234.5". A later
    // matching row overwrites an earlier one.
    if (line.find("\tV_erf\t") != std::string::npos) {
      const std::size_t end = line.rfind('\t');
      volume = line.substr(line.rfind('\t', end - 1) + 1, end - line.rfind('\t', end - 1) - 1);
    }
  }
  ASSERT_FALSE(volume.empty()) << proof;
  // The value is formatted with the sheet's own pattern so that it matches the PDF text exactly.
  const std::string printed =
      lomira::FormatFloat("###,##0.00", *lomira::ParseNumber(volume));

  const fs::path pdf = dir_ / "rueb.pdf";
  // The component is given in lower case, so the lookup must ignore case.
  ASSERT_EQ(Cli("report " + Quote(project_) + " --pdf " + Quote(pdf.string()) +
                " --component 'rüb marktplatz'"),
            0)
      << Slurp(dir_ / "err.txt");
  std::string text;
  const std::string pdftotext = "pdftotext -layout " + Quote(pdf.string()) + " " +
                                Quote((dir_ / "rueb.txt").string());
  // Requires the pdftotext tool on the path; "-layout" keeps rows on one line, padded with blanks
  // that Squeeze merges.
  ASSERT_EQ(std::system(pdftotext.c_str()), 0);
  text = Squeeze(Slurp(dir_ / "rueb.txt"));
  EXPECT_NE(text.find("Regenüberlaufbecken RÜB Marktplatz"), std::string::npos) << text;
  EXPECT_NE(text.find("RÜB RÜB Marktplatz"), std::string::npos);
  EXPECT_NE(text.find("erforderliches Speichervolumen V_erf " + printed + " cbm"),
            std::string::npos)
      << printed << "\n" << text;
  // Exactly one component's sheets are in the file.
  EXPECT_NE(text.find("Element 1 von 1"), std::string::npos);
}

// The project sheet prints the user's address from the user data folder: name and town.
TEST_F(CliReport, ProjectSheetCarriesTheUsersAddress) {
  lomira::TAppPaths paths;
  paths.UserDataDir = (dir_ / "data" / "lomira21").string();
  lomira::TAdresse address;
  address.Name = "Ingenieurbüro Weser";
  address.Ort = "Bremen";
  // The address is stored in the same user data folder the fixture creates for the tool.
  ASSERT_TRUE(lomira::SaveAdresse(paths, address));
  const fs::path pdf = dir_ / "projekt.pdf";
  ASSERT_EQ(Cli("report " + Quote(project_) + " --pdf " + Quote(pdf.string()) +
                " --component 'geschlossenes Siedlungsgebiet'"),
            0)
      << Slurp(dir_ / "err.txt");
  const std::string pdftotext = "pdftotext -layout " + Quote(pdf.string()) + " " +
                                Quote((dir_ / "projekt.txt").string());
  ASSERT_EQ(std::system(pdftotext.c_str()), 0);
  const std::string text = Squeeze(Slurp(dir_ / "projekt.txt"));
  EXPECT_NE(text.find("Name Ingenieurbüro Weser"), std::string::npos) << text;
  EXPECT_NE(text.find("Ort Bremen"), std::string::npos) << text;
  EXPECT_NE(text.find("Anzahl nicht konfigurierter Elemente"), std::string::npos) << text;
  EXPECT_NE(text.find("Frachten und Konzentrationen"), std::string::npos) << text;  // the second page
}

// A damaged address file is told on stderr as a warning naming the file; the sheets are
// written all the same, without an address (the project sheet's rows stay empty).
TEST_F(CliReport, DamagedAddressFileIsToldAndTheSheetsGoOutWithoutAddress) {
  const fs::path addressFile = dir_ / "data" / "lomira21" / "Adresse.CDS";
  // A truncated packet: the XML opens its header but never closes it, so the file cannot be read
  // as an address.
  std::ofstream(addressFile) << "<?xml version=\"1.0\"?><DATAPACKET><METADATA><FIELDS>";
  const fs::path pdf = dir_ / "projekt.pdf";
  ASSERT_EQ(Cli("report " + Quote(project_) + " --pdf " + Quote(pdf.string()) +
                " --component 'geschlossenes Siedlungsgebiet'"),
            0)
      << Slurp(dir_ / "err.txt");
  const std::string err = Slurp(dir_ / "err.txt");
  EXPECT_NE(err.find("Warnung: Adressdatei nicht verwendet"), std::string::npos) << err;
  EXPECT_NE(err.find("Die Seiten werden ohne Adresse geschrieben."), std::string::npos) << err;
  EXPECT_NE(err.find(addressFile.string()), std::string::npos) << err;
  const std::string pdftotext = "pdftotext -layout " + Quote(pdf.string()) + " " +
                                Quote((dir_ / "projekt.txt").string());
  ASSERT_EQ(std::system(pdftotext.c_str()), 0);
  const std::string text = Squeeze(Slurp(dir_ / "projekt.txt"));
  // With no address the labels follow each other on consecutive lines with no value between them.
  EXPECT_NE(text.find("Entwurfsverfasser\nName\nStrasse\n"), std::string::npos) << text;
}

TEST_F(CliReport, UnknownComponentLeavesAnExistingFileAsItWas) {
  const fs::path pdf = dir_ / "alt.pdf";
  // The test requires this content to survive, so a refused component must not truncate or replace
  // the output file.
  std::ofstream(pdf) << "alt";
  EXPECT_EQ(Cli("report " + Quote(project_) + " --pdf " + Quote(pdf.string()) +
                " --component Nirgendwo"),
            2);
  EXPECT_EQ(Slurp(pdf), "alt");
  EXPECT_NE(Slurp(dir_ / "err.txt").find("Nirgendwo"), std::string::npos);
}

TEST_F(CliReport, ProjectWorkbookListsTheComponents) {
  const fs::path xlsx = dir_ / "projekt.xlsx";
  ASSERT_EQ(Cli("export " + Quote(project_) + " --xlsx " + Quote(xlsx.string())), 0)
      << Slurp(dir_ / "err.txt");
  // Text cells of the workbook are stored in the shared strings part, so the component name is
  // looked up there.
  const std::string unzip = "unzip -p " + Quote(xlsx.string()) + " xl/sharedStrings.xml > " +
                            Quote((dir_ / "strings.xml").string());
  ASSERT_EQ(std::system(unzip.c_str()), 0);
  const std::string strings = Slurp(dir_ / "strings.xml");
  EXPECT_NE(strings.find("<t>RÜB Marktplatz</t>"), std::string::npos);
}

}  // namespace

namespace {

// Both unnamed namespaces in this file are the same namespace, so the CliReport fixture is visible
// here.
TEST_F(CliReport, RunReportAndResultTableOfASavedRun) {
  const std::string run = SavedRun("2000-06-01", "2000-07-01");
  ASSERT_FALSE(run.empty());

  const fs::path pdf = dir_ / "bericht.pdf";
  ASSERT_EQ(Cli("report " + Quote(project_) + " --results " + Quote(run) + " --pdf " +
                Quote(pdf.string())),
            0)
      << Slurp(dir_ / "err.txt");
  const std::string pdftotext =
      "pdftotext -layout " + Quote(pdf.string()) + " " + Quote((dir_ / "bericht.txt").string());
  ASSERT_EQ(std::system(pdftotext.c_str()), 0);
  const std::string text = Squeeze(Slurp(dir_ / "bericht.txt"));
  EXPECT_NE(text.find("Protokoll: Report der Simulation"), std::string::npos);
  EXPECT_NE(text.find("Ergebnisse: Hydrologie QRT-A 3-2"), std::string::npos);
  EXPECT_NE(text.find("Simulation RÜB Marktplatz RUB"), std::string::npos) << text;

  // One result table as a workbook: row 2 holds numbers as numbers (cells without a type).
  const fs::path xlsx = dir_ / "a128.xlsx";
  // "results" exports one named table of the saved run; here "CDSSumA128".
  ASSERT_EQ(Cli("results " + Quote(run) + " CDSSumA128 --xlsx " + Quote(xlsx.string())), 0)
      << Slurp(dir_ / "err.txt");
  const std::string unzip = "unzip -p " + Quote(xlsx.string()) + " xl/worksheets/sheet1.xml > " +
                            Quote((dir_ / "sheet.xml").string());
  ASSERT_EQ(std::system(unzip.c_str()), 0);
  const std::string sheet = Slurp(dir_ / "sheet.xml");
  // A value element directly after the cell reference means the cell has no t attribute, that is,
  // a number; a text cell would carry t="s".
  EXPECT_NE(sheet.find(R"(<c r="D2"><v>)"), std::string::npos) << sheet.substr(0, 2000);
  // s="1" is the style index of the bold caption, and t="s" marks a shared string.
  EXPECT_NE(sheet.find(R"(<c r="A1" s="1" t="s">)"), std::string::npos);  // a bold caption
}

// A table of the set that cannot be read prints as an empty section; the report says which.
TEST_F(CliReport, RunReportNamesATableThatCouldNotBeRead) {
  const std::string run = SavedRun("2000-06-01", "2000-06-08");
  ASSERT_FALSE(run.empty());
  // The broken file shares the "lauf_" prefix of the saved run, so the report treats it as one of
  // the run's tables.
  std::ofstream(dir_ / "lauf_CDSFehler.xml", std::ios::trunc) << "<DATAPACKET";
  const fs::path pdf = dir_ / "bericht.pdf";
  ASSERT_EQ(Cli("report " + Quote(project_) + " --results " + Quote(run) + " --pdf " +
                Quote(pdf.string())),
            0)
      << Slurp(dir_ / "err.txt");
  const std::string err = Slurp(dir_ / "err.txt");
  EXPECT_NE(err.find("Datei lauf_CDSFehler.xml ("), std::string::npos) << err;
  EXPECT_NE(err.find("Diese Tabellen bleiben leer"), std::string::npos) << err;
  // The unreadable table does not stop the report: the PDF is still written.
  EXPECT_TRUE(fs::exists(pdf));
}

}  // namespace
