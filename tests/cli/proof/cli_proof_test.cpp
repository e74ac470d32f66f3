// lomira21-cli proof on the example project Kleinstadt: the header, every component in
// computation order, numbers with a decimal point in full precision, one named component,
// and the refusals of an unknown component and of a missing or damaged file.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../cli_test_util.h"

#include "base/numbers.h"
#include "project/app_paths.h"
#include "project/project_file.h"
#include "model/design_rain.h"
#include "model/k7model.h"
#include "model/structures.h"

namespace {

namespace fs = std::filesystem;
using namespace lomira;

const fs::path kExampleDir = fs::path(LOMIRA_SOURCE_DIR) / "examples" / "Kleinstadt";
constexpr const char* kHeader = "Element\tTyp\tBezeichnung\tSymbol\tWert\tEinheit";

using namespace lomira::cli_test;

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', begin);
    cells.push_back(line.substr(begin, tab == std::string::npos ? std::string::npos : tab - begin));
    if (tab == std::string::npos) return cells;
    begin = tab + 1;
  }
}

// True when text is a whole number in the C form ("12.5", "1e-05", "-3").
bool IsPlainNumber(const std::string& text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

class CliProof : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("lomira_cli_proof_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data" / "lomira21");
    fs::copy(kExampleDir, dir_ / "Kleinstadt");
    project_ = (dir_ / "Kleinstadt" / "Kleinstadt.L21").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  TRun Cli(const std::string& args) const { return RunCli(dir_, args); }

  // The example as the tool reads it, with the design pass run.
  void ReadExample(TK7Model& model) const {
    std::vector<std::string> protocol;
    const TAppPaths paths{(dir_ / "data" / "lomira21").string(), ""};
    ASSERT_TRUE(ReadProjectFile(model, (dir_ / "Kleinstadt" / "Kleinstadt").string(), paths,
                                protocol));
    model.Recalculate();
  }

  fs::path dir_;
  std::string project_;
};

TEST_F(CliProof, PrintsEveryComponentInComputationOrderWithPlainNumbers) {
  const TRun run = Cli("proof " + Quote(project_));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GT(lines.size(), 1u);
  EXPECT_EQ(lines[0], kHeader);

  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model("Kleinstadt", kostra);
  ReadExample(model);
  std::vector<std::string> expected;
  for (const TElement* e : model.ComputationOrder().Elements) expected.push_back(e->Name());
  ASSERT_GE(expected.size(), 10u);

  // The components in their order of first appearance, each in one block; the rain gauge,
  // which has no design, is left out.
  std::vector<std::string> seen;
  int numbers = 0, messages = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const std::vector<std::string> cells = Cells(lines[i]);
    ASSERT_EQ(cells.size(), 6u);
    if (seen.empty() || seen.back() != cells[0]) seen.push_back(cells[0]);
    const std::string& caption = cells[2];
    const std::string& value = cells[4];
    if (caption == "Meldung" && cells[3].empty()) {
      EXPECT_FALSE(value.empty());
      ++messages;
    } else if (!value.empty()) {
      // A value is a plain number or one of the few texts of the discharge point.
      const bool text = value == "--" || value == "hoch" || value == "mittel" || value == "gering";
      EXPECT_TRUE(text || IsPlainNumber(value));
      if (!text) {
        EXPECT_EQ(value.find(','), std::string::npos);
        ++numbers;
      }
    } else {
      // A section heading: a title and nothing else.
      EXPECT_FALSE(caption.empty());
      EXPECT_TRUE(cells[3].empty() && cells[5].empty());
    }
  }
  EXPECT_GT(numbers, 100);
  EXPECT_EQ(seen, expected);
  // Every message of the design, each once (the example has some: its overflow is
  // throttled below the critical flow).
  int designMessages = 0;
  for (const TElement* e : model.ComputationOrder().Elements) {
    for (const std::string& m : e->Messages) {
      const std::string line = e->Name() + "\t" + e->TypeCode() + "\tMeldung\t\t" + m + "\t";
      EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
      ++designMessages;
    }
  }
  EXPECT_GT(designMessages, 0);
  EXPECT_EQ(messages, designMessages);

  // The storage tank's rate in full precision, and its section with the form's title.
  const TElement* tankElement = nullptr;
  for (const TElement* e : model.ComputationOrder().Elements) {
    if (e->Name() == "RÜB Marktplatz") tankElement = e;
  }
  const auto* tank = dynamic_cast<const TRUB*>(tankElement);
  ASSERT_NE(tank, nullptr);
  const std::string rate = "RÜB Marktplatz\tRUB\tzulässige Entlastungsrate\te_0,CSB\t" +
                           FormatRoundTrip(tank->Results.e0CSB) + "\t%";
  EXPECT_NE(std::find(lines.begin(), lines.end(), rate), lines.end()) << rate;
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "RÜB Marktplatz\tRUB\t----- Ergebnisse -----\t\t\t"),
            lines.end());
}

TEST_F(CliProof, NamedComponentPrintsOnlyItsRows) {
  const TRun all = Cli("proof " + Quote(project_));
  ASSERT_EQ(all.exitCode, 0) << all.err;
  std::string expected = std::string(kHeader) + "\n";
  for (const std::string& line : Lines(all.out)) {
    if (line.rfind("Einleitung Schwarzbach\t", 0) == 0) expected += line + "\n";
  }
  ASSERT_GT(expected.size(), std::string(kHeader).size() + 1);

  // The name is found regardless of case.
  for (const char* name : {"Einleitung Schwarzbach", "einleitung schwarzbach"}) {
    SCOPED_TRACE(name);
    const TRun one = Cli("proof " + Quote(project_) + " " + Quote(name));
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(one.out, expected);
  }
  // The discharge point's list: the river's mean low flow and the texts of its list.
  EXPECT_NE(expected.find("Einleitung Schwarzbach\tEST\tEinleitung\t\t\t\n"), std::string::npos);
  EXPECT_NE(expected.find("\tEST\t\tMNQ\t"), std::string::npos);
}

TEST_F(CliProof, RefusesUnknownComponentAndBadFiles) {
  fs::copy_file(kExampleDir / "Kleinstadt.L21", dir_ / "Kaputt.L21");
  {
    std::ofstream damage(dir_ / "Kaputt.L21", std::ios::binary | std::ios::trunc);
    damage << "<?xml version=\"1.0\"?><DATAPACKET><METADATA><FIELDS>";
  }
  std::ofstream(dir_ / "Leer.L21", std::ios::binary).close();
  struct TCase {
    const char* what;
    std::string args;
    std::string message;  // part of the German message on stderr
  } cases[] = {
      {"unknown component", Quote(project_) + " 'Gibt es nicht'",
       "Die Komponente „Gibt es nicht“ ist im Projekt nicht vorhanden"},
      {"missing file", Quote((dir_ / "Fehlt.L21").string()), "Fehlt.L21"},
      {"damaged file", Quote((dir_ / "Kaputt.L21").string()), "Kaputt.L21"},
      {"empty file", Quote((dir_ / "Leer.L21").string()), "Leer.L21"},
      {"no project file", Quote((dir_ / "Kleinstadt" / "Kleinstadt.DEF").string()), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TRun run = Cli("proof " + c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(run.err.rfind("lomira21-cli: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

TEST_F(CliProof, HelpDescribesTheRows) {
  const TRun run = Cli("proof --help");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("Meldung"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Dezimalpunkt"), std::string::npos);
}

}  // namespace
