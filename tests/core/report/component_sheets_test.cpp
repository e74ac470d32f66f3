// Component sheets as page models: the pages of a storage tank with the rows of its emission
// proof as printed, the settling tank's design inflow unit, a net's own rain share, sheets
// with data for the kinds without a sheet of their own, and the print list.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../storage_tank_inflow.h"
#include "cad/shapes.h"
#include "model/discharge_point.h"
#include "model/infiltration.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/structures.h"
#include "report/component_sheets.h"
#include "page_lines.h"
#include "report/print_selection.h"

namespace lomira {
namespace {

using test::Lines;

bool HasLine(const TPage& page, const std::string& line) {
  for (const std::string& l : Lines(page)) {
    if (l == line) return true;
  }
  ADD_FAILURE() << "no line \"" << line << "\" in\n" << page.PlainText();
  return false;
}

class SheetsTest : public ::testing::Test {
 protected:
  SheetsTest() {
    node = dynamic_cast<TNET*>(ElementOf(model.AddComponent("NET", kProjectNodeName, 0, 0)));
    node->HNA = 800;
    node->PROJEKTNAME = "Kleinstadt";
    tank = dynamic_cast<TRUB*>(ElementOf(model.AddComponent("RUB", "Becken", 10, 0)));
  }

  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Nachweis", kostra};
  TNET* node = nullptr;
  TRUB* tank = nullptr;
};

TEST_F(SheetsTest, StorageTankPrintsItsDataAndItsEmissionProofOnTwoPages) {
  // The inflow of the emission-proof test of the proof rows: QTx 20 (QSx 19), QT24 10;
  // 10 ha sealed, all of category I, f_D 1, NG_m 1.5; dry weather at CSB 600 mg/l; QM 30.
  // By hand there: Q_R,Dr = 30 − 10 = 20 l/s, m 9.4, C_b,CSB 873.6 mg/l,
  // e_0 = 3700 / (1879.4 / 10.4 − 70) = 33.42 %.
  TElement collector;
  test::SetStorageTankInflow(collector, model);
  tank->QM = 30;
  tank->Calculate(collector);

  const TPageDocument doc = BuildSheets(model, {"Becken"}, TSheetOptions{});
  ASSERT_EQ(doc.Pages.size(), 2u);
  const TPage& data = doc.Pages[0];
  const TPage& proof = doc.Pages[1];
  HasLine(data, "Regenüberlaufbecken Becken");
  HasLine(data, "Hinweise keine");
  HasLine(data, "Weiterleitung");
  HasLine(data, "Drosselabfluß QD 30,00 l/s");
  HasLine(proof, "RÜB Becken");
  HasLine(proof, "Kleinstadt Projekt-Nummer: 1");
  struct TCase {
    const char* line;
  } cases[] = {
      {"mittlere Jahresniederschlagshöhe h_N,aM 800,00 mm"},
      {"Mischwasserabfluss zur Kläranlage Q_M 30,00 l/s"},
      {"Fläche der Belastungskategorie I (gering belastet) A_b,a,I 10,00 ha 100,00 %"},
      {"Fläche der Belastungskategorie II (mäßig belastet) A_b,a,II 0,00 ha 0,00 %"},
      {"RW-Abfluss, Drosselabfluss zur Kläranlage, 24-h-Mittel Q_R,Dr 20,00 l/s"},
      {"mittleres Mischverhältnis m 9,40 -"},
      {"Bemessungskonzentration CSB C_b,CSB 873,60 mg/l"},
      {"zulässige Entlastungsrate e_0,CSB e_0,CSB 33,42 %"},
      {"CSB-Konzentration im Kläranlagenablauf C_K,CSB 70,00 mg/l"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.line);
    HasLine(proof, c.line);
  }
  // Both pages belong to element 1 of a list of one; the footer's text ends at 8 in.
  for (const TPage& page : doc.Pages) {
    const std::string footer = Lines(page).back();
    EXPECT_EQ(footer.rfind("QRT Lomira21   Vereinfachter Nachweis ", 0), 0u) << footer;
    EXPECT_NE(footer.find("Element  1  von  1"), std::string::npos) << footer;
  }
  // Nothing is drawn below the footer line at 10.5 in.
  for (const TPage& page : doc.Pages) {
    for (const TPageItem& item : page.Items) {
      EXPECT_LE(std::max(item.Y1, item.Y2), SheetY(10.5) + 4.0);
    }
  }
}

TEST_F(SheetsTest, SettlingTankPrintsItsDesignInflowPerHour) {
  auto* rkb = dynamic_cast<TRKB*>(ElementOf(model.AddComponent("RKB", "Klärbecken", 20, 0)));
  rkb->Results.Q_bem = 123.4;  // m³/h, as the surface loading takes it
  const TPageDocument doc = BuildSheets(model, {"Klärbecken"}, TSheetOptions{});
  ASSERT_EQ(doc.Pages.size(), 2u);
  HasLine(doc.Pages[1], "Bemessungszufluss Q_bem 123,40 m^3/h");
}

TEST_F(SheetsTest, NetRainShareOfDryWeatherIsAPercentageOfItsOwnSewage) {
  auto* net = dynamic_cast<TKEM*>(ElementOf(model.AddComponent("KEM", "Altstadt", 20, 0)));
  // Own sewage Qs24 = 8 + 2 = 10 l/s (nothing flows in); PQRT24 = 50 % gives 5 l/s, not 500.
  net->Sum.QH24 = 8;
  net->Sum.QG24 = 2;
  net->Sum.QRT24 = 5;
  net->PQRT24 = 50;
  const TPageDocument doc = BuildSheets(model, {"Altstadt"}, TSheetOptions{});
  ASSERT_EQ(doc.Pages.size(), 2u);
  // Columns Zulauf, Ablauf, Element.
  HasLine(doc.Pages[0], "Regenabfluss aus Trennsystem QrT24 0,00 5,00 5,00 l/s");
  HasLine(doc.Pages[1], "Name AE [ha] B [%] fD [-] Kategorie AEb [ha]");
}

TEST_F(SheetsTest, DischargePointPrintsItsDataAndItsLoadsOnTwoPages) {
  auto* point = dynamic_cast<TEST*>(ElementOf(model.AddComponent("EST", "Einleitung", 20, 0)));
  point->AE0 = 62;
  point->SpendeMNQ = 3.2;  // MNQ = 62 · 3.2 = 198.4 l/s
  point->WBP1StrukturO = "-1";
  point->WBP1StrukturU = "3";
  const TPageDocument doc = BuildSheets(model, {"Einleitung"}, TSheetOptions{});
  ASSERT_EQ(doc.Pages.size(), 2u);
  HasLine(doc.Pages[0], "mittl. Niedrigwasserabfluß MNQ 198,40 l/s organisches Gewässer nein");
  HasLine(doc.Pages[1], "Strukturgüte ? (nurKriterien Querprofil und Sohlstruktur)");
  HasLine(doc.Pages[1], "Strukturgüte 3 (nurKriterien Querprofil und Sohlstruktur)");
}

TEST_F(SheetsTest, HidingTheA128ResultsLeavesTheOverflowItsForwardingBlock) {
  auto* ru = dynamic_cast<TRU*>(ElementOf(model.AddComponent("RU", "Überlauf", 20, 0)));
  ru->QM = 12.5;
  for (bool hide : {false, true}) {
    SCOPED_TRACE(hide);
    TSheetOptions options;
    options.HideA128 = hide;
    const TPageDocument doc = BuildSheets(model, {"Überlauf"}, options);
    ASSERT_EQ(doc.Pages.size(), 1u);
    const std::string text = doc.Pages[0].PlainText();
    EXPECT_EQ(text.find("\nWeiterleitung\n") != std::string::npos, hide);
    EXPECT_EQ(text.find("\nQRT A 3-2\n") != std::string::npos, !hide);
    EXPECT_EQ(text.find("Mindest-Mischverhältnis") != std::string::npos, !hide);
    HasLine(doc.Pages[0], "Drosselabfluß QD 12,50 l/s");
  }
}

TEST_F(SheetsTest, PreviewAndPrintGiveEveryNetKindItsAreasPage) {
  // One document serves preview and printer; the foul-water net too has its second page.
  struct TCase {
    const char* code;
    std::size_t pages;
  } cases[] = {{"KES", 2}, {"KER", 2}, {"KEM", 2}, {"RU", 1}, {"OMA", 1}, {"KLG", 1}, {"CON", 1}};
  int x = 100;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string name = std::string("Teil ") + c.code;
    model.AddComponent(c.code, name, x += 10, 0);
    EXPECT_EQ(BuildSheets(model, {name}, TSheetOptions{}).Pages.size(), c.pages);
  }
}

TEST_F(SheetsTest, KindsWithoutASheetOfTheirOwnPrintTheirFlowsAndResults) {
  model.AddComponent("AEO", "Wald", 30, 0);
  model.AddComponent("AEK", "Parkplatz", 40, 0);
  model.AddComponent("VMU", "Mulde", 50, 0);
  for (const char* name : {"Wald", "Parkplatz", "Mulde"}) {
    SCOPED_TRACE(name);
    const TPageDocument doc = BuildSheets(model, {name}, TSheetOptions{});
    ASSERT_EQ(doc.Pages.size(), 1u);
    HasLine(doc.Pages[0], "Trockenwetterabfluss Tagesmittel Zulauf Ablauf");
    HasLine(doc.Pages[0], "Einwohnerzahl EZ 0 0 E");
    EXPECT_GT(Lines(doc.Pages[0]).size(), 30u);
  }
}

// The project sheet: the designer's address from the project's copy of the address record,
// the statistics with the components not configured, and the load table on a second page.
TEST_F(SheetsTest, ProjectSheetShowsTheAddressTheStatisticsAndTheLoads) {
  TTable& address = model.Tables.CDSAdresse;
  address.Append();
  ASSERT_TRUE(address.SetString("NAME", "Ingenieurbüro Weser"));
  ASSERT_TRUE(address.SetString("ORT", "Bremen"));
  address.Post();
  // Not configured: the tank without flow, the empty foul-water net and the discharge point
  // whose only note is "nicht konfiguriert" – 3. The tank's note also makes it a violated
  // overflow (1); the river with a real note is the one violated discharge point (1). Counted
  // are node, two nets, tank and two discharge points: 6; the rain gauge is not.
  tank->Messages = {"nicht konfiguriert"};
  auto* town = ElementOf(model.AddComponent("KEM", "Altstadt", 20, 0));
  town->Sum.QH24 = 8;
  model.AddComponent("KES", "Leer", 30, 0);
  ElementOf(model.AddComponent("EST", "Bach", 40, 0))->Messages = {"nicht konfiguriert"};
  ElementOf(model.AddComponent("EST", "Fluss", 50, 0))->Messages = {"Hq1 pnat überschritten"};
  model.AddComponent("REG", "Regen", 60, 0);

  const TSystemStatistik stat = SystemStatistik(model);
  EXPECT_EQ(stat.Total, 6);
  EXPECT_EQ(stat.NichtKonfiguriert, 3);
  EXPECT_EQ(stat.RegenentlastungenVerletzt, 1);
  EXPECT_EQ(stat.EinleitungsstellenVerletzt, 1);

  const TPageDocument doc = BuildSheets(model, {kProjectNodeName}, TSheetOptions{});
  ASSERT_EQ(doc.Pages.size(), 2u);
  const TPage& sheet = doc.Pages[0];
  EXPECT_EQ(Lines(sheet).front(), "Ingenieurbüro Weser");  // the header's first row
  HasLine(sheet, "Name Ingenieurbüro Weser");
  HasLine(sheet, "Ort Bremen");
  HasLine(sheet, "Gesamtzahl der hydrologischen Elemente 6");
  HasLine(sheet, "- Einleitungsstellen 2");
  HasLine(sheet, "Anzahl nicht konfigurierter Elemente 3");
  HasLine(sheet, "Regenentlastungen mit Verletzung der Anforderungen 1");
  HasLine(sheet, "Einleitungsstellen mit Verletzung der Anforderungen 1");
  HasLine(doc.Pages[1], "Frachten und Konzentrationen");
  for (const TPage& page : doc.Pages) {
    for (const TPageItem& item : page.Items) EXPECT_LE(std::max(item.Y1, item.Y2), SheetY(10.5) + 4.0);
  }
}

TEST_F(SheetsTest, PrintListDropsMissingNamesAndRainGaugesAndFallsBackToTheSelection) {
  model.AddComponent("REG", "Regen", 30, 0);
  TCadShape* net = model.AddComponent("KEM", "Altstadt", 40, 0);
  EXPECT_EQ(CleanPrintList(model, {"altstadt", "Weg", "Regen", "Becken"}),
            (std::vector<std::string>{"Altstadt", "Becken"}));

  // No stored list: the selected components go to the print list, in drawing order.
  model.Select(net);
  TPrintSelection s = TPrintSelection::FromModel(model);
  EXPECT_EQ(s.Selected, (std::vector<std::string>{"Altstadt"}));
  EXPECT_EQ(s.Available, (std::vector<std::string>{kProjectNodeName, "Becken"}));
  // A stored list keeps its order.
  model.PrintSelection = {"Becken", "Altstadt"};
  s = TPrintSelection::FromModel(model);
  EXPECT_EQ(s.Selected, (std::vector<std::string>{"Becken", "Altstadt"}));
  s.Add({0});
  EXPECT_EQ(s.Selected.back(), kProjectNodeName);
  EXPECT_EQ(TPrintSelection::MoveUp(s.Selected, 0), 0);
  EXPECT_EQ(TPrintSelection::MoveDown(s.Selected, 0), 1);
  EXPECT_EQ(s.Selected, (std::vector<std::string>{"Altstadt", "Becken", kProjectNodeName}));
  EXPECT_FALSE(TPrintSelection::CanMoveDown(s.Selected, 2));

  // The footer counts the list: elements 2 to 3 of a list of three (Becken and the project
  // node with its load table have two pages each).
  const TPageDocument doc = BuildSheets(model, s.Selected, TSheetOptions{}, 2, 3);
  ASSERT_EQ(doc.Pages.size(), 4u);
  EXPECT_NE(Lines(doc.Pages[3]).back().find("Element  3  von  3"), std::string::npos);
}

}  // namespace
}  // namespace lomira
