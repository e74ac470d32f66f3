// Values read from a project file against their fields' ranges, links that name no
// component, and texts longer than their fields: the example project with one value changed.
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cad/shapes.h"
#include "model/input_ranges.h"
#include "model/k7model.h"
#include "model/structures.h"
#include "project/project_file.h"
#include "project_test_util.h"

namespace lomira {
namespace {

using testing::MainFile;
using testing::ReadText;
using testing::TTempDir;
using testing::WriteText;

const TKostraList& Kostra() {
  static const TKostraList list = TKostraList::BuiltIn();
  return list;
}

const std::string& ExampleText() {
  static const std::string text =
      ReadText(std::string(LOMIRA_SOURCE_DIR) + "/examples/Kleinstadt/Kleinstadt.L21");
  return text;
}

// The example's file text with the first attribute `attr` in the rows of `component` (up to
// the next drawing element) set to `value`. The file is in Windows-1252: names are given so.
std::string WithValue(const std::string& component, const std::string& attr, const std::string& value) {
  std::string text = ExampleText();
  const std::size_t begin = text.find("<ROW Name=\"" + component + "\" Typ=");
  EXPECT_NE(begin, std::string::npos) << component;
  std::smatch next;
  const std::string rest = text.substr(begin + 1);
  const std::size_t end = std::regex_search(rest, next, std::regex("<ROW Name=\"[^\"]*\" Typ="))
                              ? begin + 1 + static_cast<std::size_t>(next.position(0))
                              : text.size();
  const std::size_t at = text.find(" " + attr + "=\"", begin);
  EXPECT_LT(at, end) << component << " " << attr;
  const std::size_t from = at + attr.size() + 3;
  text.replace(from, text.find('"', from) - from, value);
  return text;
}

struct TRead {
  TTempDir dir;
  TK7Model model{"x", Kostra()};
  std::vector<std::string> protocol;
  TResult<void> Read(const std::string& text) {
    WriteText(dir / "projekte/p.L21", text);
    return ReadProjectFile(model, dir / "projekte/p", dir.Paths(), protocol);
  }
};

TEST(InputRanges, ExampleProjectHasNoValueOutsideItsRange) {
  TRead r;
  ASSERT_TRUE(r.Read(ExampleText()));
  const std::vector<TRangeFinding> findings = CheckInputRanges(r.model);
  for (const TRangeFinding& f : findings) ADD_FAILURE() << f.Component << ": " << f.Text;
  EXPECT_TRUE(InputFaults(r.model).empty());
}

TEST(InputRanges, EachKindsCriticalFieldsAtAndAboveTheirRange) {
  struct TCase {
    const char* component;  // as in the file (Windows-1252)
    const char* attr;
    const char* value;
    const char* field;  // the field named in the finding; "" for none
  };
  // Ranges of the tables: tank volume 0..1000000 m³, throttle 0..100000000 l/s, sub-area
  // 0..1000 ha, annual rain 0..2000 mm, project temperature 0..100 °C, river temperature
  // 0..30 °C, plant effluent BSB5 0..3000 mg/l, connector flow time 0..1000 min, population
  // density 0..1000000 E/ha, domestic CSB 0..6000 mg/l, removal rate of a local measure 0..100 %
  // (the file holds it as a fraction).
  const TCase cases[] = {
      {"R\xDC" "B Marktplatz", "V", "1000000", ""},
      {"R\xDC" "B Marktplatz", "V", "1000001", "Volumen"},
      {"R\xDC" "B Marktplatz", "V", "-1250", "Volumen"},
      {"R\xDC" "B Marktplatz", "QD", "100000000", ""},
      {"R\xDC" "B Marktplatz", "QD", "1e308", "Drosselabfluss"},
      {"R\xDC" " M\xFChlweg", "QD", "-0.5", "Drosselabfluss"},
      {"Altstadt", "AE", "1000", ""},
      {"Altstadt", "AE", "-32", "AE (Altstadt Kern)"},
      {"Altstadt", "AE", "1e300", "AE (Altstadt Kern)"},
      {"Altstadt", "ED", "-1", "EinwohnerDichte"},
      {"Altstadt", "CSB", "6001", "CH.CSB"},
      {"geschlossenes Siedlungsgebiet", "HNA", "2000", ""},
      {"geschlossenes Siedlungsgebiet", "HNA", "-650", "JahresNiederschlagsH\xC3\xB6he"},
      {"geschlossenes Siedlungsgebiet", "Temperatur", "100", ""},
      {"geschlossenes Siedlungsgebiet", "Temperatur", "1e308", "crT"},
      {"Einleitung Schwarzbach", "T", "30", ""},
      {"Einleitung Schwarzbach", "T", "31", "Temperatur"},
      {"Kl\xE4ranlage Kleinstadt", "BSB", "3001", "AblaufKonzentrationBSB"},
      {"Hauptsammler Talstra\xDF" "e", "TF", "1000", ""},
      {"Hauptsammler Talstra\xDF" "e", "TF", "1000.5", "TF"},
      {"RBF Schwarzbachaue", "BSB", "1.01", "AbbauLeistungBSB"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.attr) + "=" + c.value);
    TRead r;
    ASSERT_TRUE(r.Read(WithValue(c.component, c.attr, c.value)));
    const std::vector<TRangeFinding> findings = CheckInputRanges(r.model);
    if (std::string(c.field).empty()) {
      EXPECT_TRUE(findings.empty()) << findings.front().Text;
      continue;
    }
    ASSERT_EQ(findings.size(), 1u) << (findings.empty() ? "" : findings.front().Text);
    EXPECT_EQ(findings[0].Field, c.field);
    EXPECT_NE(findings[0].Text.find(c.field), std::string::npos) << findings[0].Text;
    // The run refuses it, naming the component.
    const std::vector<TInputFault> faults = InputFaults(r.model);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].Text, findings[0].Text);
    EXPECT_FALSE(faults[0].Component.empty());
  }
}

TEST(InputRanges, MessageNamesValueAndRange) {
  TRead r;
  ASSERT_TRUE(r.Read(WithValue("R\xDC" "B Marktplatz", "V", "-1250")));
  const std::vector<TRangeFinding> findings = CheckInputRanges(r.model);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].Component, "R\xC3\x9C" "B Marktplatz");
  EXPECT_EQ(findings[0].Text,
            "Der Wert -1250 ist f\xC3\xBCr das Feld \"Volumen\" nicht zul\xC3\xA4ssig. Erlaubt ist der "
            "Bereich 0 bis 1000000.");
  EXPECT_EQ(findings[0].Value, -1250);
  EXPECT_EQ(findings[0].Max, 1000000);

  // The file cannot carry a value that is no number (the reader refuses it); one set in the
  // model has no range to name.
  TRead nan;
  EXPECT_FALSE(nan.Read(WithValue("R\xDC" "B Marktplatz", "QD", "NAN")));
  TK7Model model("x", Kostra());
  model.AddComponent("NET", kProjectNodeName, 0, 0);
  auto* tank = static_cast<TBauwerk*>(ElementOf(model.AddComponent("RUB", "Becken", 10, 0)));
  tank->QM = std::nan("");
  const std::vector<TRangeFinding> bad = CheckInputRanges(model);
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_FALSE(bad[0].HasRange);
  EXPECT_EQ(bad[0].Text,
            "Das Feld \"Drosselabfluss\" enth\xC3\xA4lt keinen endlichen Zahlenwert (keine Zahl).");
}

TEST(InputFaults, LinkToAMissingComponentStaysAFaultUntilItIsSetAgain) {
  const std::string node = R"(<ROW Name="geschlossenes Siedlungsgebiet" Typ="NET"/>)";
  TRead r;
  ASSERT_TRUE(r.Read(MainFile(node + R"(<ROW Name="A" Typ="RU" GEW="Bach"/>)" +
                              R"(<ROW Name="B" Typ="RU" Parent="Weg"/>)")));
  std::vector<TInputFault> faults = InputFaults(r.model);
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0].Component, "A");
  EXPECT_EQ(faults[0].Text, "Verbindung GEW zu \"Bach\" nicht gefunden; die Verbindung fehlt");
  EXPECT_EQ(faults[1].Component, "B");
  EXPECT_EQ(faults[1].Text, "Folgeelement \"Weg\" nicht gefunden; die Verbindung fehlt");

  r.model.FindByName("B")->SetParent(r.model.FindByName("A"));
  faults = InputFaults(r.model);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].Component, "A");
}

TEST(ProjectFileTexts, TextLongerThanItsFieldIsRefused) {
  // NUMMER holds 20 characters.
  {
    TRead r;
    EXPECT_TRUE(r.Read(WithValue("geschlossenes Siedlungsgebiet", "NUMMER", std::string(20, 'x'))));
  }
  TRead r;
  const auto read = r.Read(WithValue("geschlossenes Siedlungsgebiet", "NUMMER", std::string(21, 'x')));
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().message.find("\"NUMMER\""), std::string::npos) << read.error().message;
  EXPECT_NE(read.error().message.find("hat 21 Zeichen, erlaubt sind h\xC3\xB6" "chstens 20"),
            std::string::npos)
      << read.error().message;
  EXPECT_NE(read.error().message.find(r.dir / "projekte/p.L21"), std::string::npos);
}

TEST(ProjectFileTexts, DrawingTextsAndAlignmentCodesAreStoredWhole) {
  // The program writes polygon points and alignment codes beyond the widths it declares.
  TRead r;
  const std::string longText(3000, 'a');
  ASSERT_TRUE(r.Read(MainFile(R"(<ROW Name="geschlossenes Siedlungsgebiet" Typ="NET"/>)"
                              R"(<ROW Typ="TEX" Alignment="LTA_00000000" Val=")" +
                              longText + R"("/>)")));
  EXPECT_EQ(r.model.Items(1)->Val, longText);
}

}  // namespace
}  // namespace lomira
