// Component sheets as page models: the pages of a storage tank with the rows of its emission
// proof as printed, the settling tank's design inflow unit, a net's own rain share, the
// discharge point's data rows and class diagrams, sheets with data for the kinds without a
// sheet of their own, and the print list.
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

// Many findings are broken into several lines of notes within the frame (8 in), none lost,
// and the page's diagrams stay above the footer line (10.5 in = 283.5 mm).
TEST_F(SheetsTest, LongNotesRunOnSeveralLinesWithinTheFrame) {
  auto* point = dynamic_cast<TEST*>(ElementOf(model.AddComponent("EST", "Einleitung", 20, 0)));
  point->Messages = {"Qvoll < HQ1pnat", "Einleitungsverbot", "Q_voll < Q",
                     "hMNQ(ber.) > 1,1 * hMNQ(beob.)", "vMNQ(ber.) < 0,9 * vMNQ(beob.)",
                     "NH3-N > 0.1 mg/l", "O2-Gehalt < 5 mg/l", "Q Gew > (1 + x) * HQ1 pnat"};
  const TPageDocument doc = BuildSheets(model, {"Einleitung"}, TSheetOptions{});
  ASSERT_EQ(doc.Pages.size(), 2u);
  const TPage& page = doc.Pages[0];
  const TPageItem* hints = test::FindText(page, "Hinweise");
  const TPageItem* next = test::FindText(page, "Hydrologische Kenndaten");
  ASSERT_TRUE(hints && next);
  std::string joined;
  int lines = 0;
  for (const TPageItem& item : page.Items) {
    if (item.Kind != TPageItem::TKind::Text || item.Y1 < hints->Y1 || item.Y1 >= next->Y1 ||
        &item == hints) {
      continue;
    }
    ++lines;
    joined += (joined.empty() ? "" : " ") + item.Text;
    EXPECT_LE(item.X1 + TextWidthMm(item.Text, item.Font), SheetX(8.0) + 1e-9) << item.Text;
  }
  std::string expected;
  for (const std::string& m : point->Messages) expected += (expected.empty() ? "" : "; ") + m;
  EXPECT_EQ(joined, expected);
  EXPECT_GE(lines, 2);
  for (const TPageItem& item : page.Items) {
    const bool isText = item.Kind == TPageItem::TKind::Text;
    const double top = isText ? item.Y1 : std::min(item.Y1, item.Y2);
    const double bottom = isText ? item.Y1 + LineHeightMm(item.Font) : std::max(item.Y1, item.Y2);
    if (top < 283.5 - 1e-9) {
      EXPECT_LT(bottom, 283.5) << item.Text;
    }
  }
}

// The hydraulic block names the side slope and, throttled or not, the flood basin; the load
// block the initial deficit; the river table its rows per class.
TEST_F(SheetsTest, DischargePointDataSheetRowsOfHydraulicsQualityAndRiver) {
  auto* point = dynamic_cast<TEST*>(ElementOf(model.AddComponent("EST", "Einleitung", 20, 0)));
  // Side slope (8 − 3.5)/(2·1.6) = 1.40625; eutrophication "3": deficit 40 % of saturation.
  point->BSO = 3.5;
  point->BWSP = 8;
  point->HB = 1.6;
  point->EUTROPH = "3";
  point->QM = 500;
  point->V = 300;
  for (std::size_t k = 0; k < 10; ++k) point->Discharge.Items[k].Q = 10.0 * static_cast<double>(k);
  struct TCase {
    bool throttled;
    const char* basinRow;
  } const cases[] = {
      {true, "Spiegelbreite bei hB BWSP 8,00 m Drosselabfluss QD 500,00 l/s"},
      {false, "Spiegelbreite bei hB BWSP 8,00 m ungedrosselter Abfluss"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.throttled);
    point->Abflussdrosselung = c.throttled;
    const TPageDocument doc = BuildSheets(model, {"Einleitung"}, TSheetOptions{});
    ASSERT_EQ(doc.Pages.size(), 2u);
    const TPage& page = doc.Pages[0];
    HasLine(page, "Sohlbreite bS 3,50 m Böschungsneigung n 1,41 1:");
    HasLine(page, c.basinRow);
    HasLine(page, "Speichervolumen VOL 300,00 m^3 max. Abfluss Klärüberlauf QKÜ 0,00 l/s");
    HasLine(page, "Sauerstoff-Anfangsdefizit Do 40,00 %");
    HasLine(page, "Regenabflußspende qrab 0 0,5 1 2 4 8 16 32 64 128 l/(s*ha)");
    HasLine(page,
            "Einleitungsabfluß QE 0,00 10,00 20,00 30,00 40,00 50,00 60,00 70,00 80,00 90,00 l/s");
  }
}

// Under the river table three diagrams side by side, from 0.75, 3.2 and 5.65 in: O2, NH3-N
// and AFS63 over the ten rain-runoff classes, each point with its value, above the footer.
TEST_F(SheetsTest, DischargePointSheetDrawsItsThreeClassDiagrams) {
  auto* point = dynamic_cast<TEST*>(ElementOf(model.AddComponent("EST", "Einleitung", 20, 0)));
  // Class k: O2 5 + 0.5·k, NH3-N 0.01·k, AFS63 100·(10 + k) / 100 = 10 + k mg/l.
  for (std::size_t k = 0; k < 10; ++k) {
    point->StretchResults[k].O2Min = 5 + 0.5 * static_cast<double>(k);
    point->StretchResults[k].NH3 = 0.01 * static_cast<double>(k);
    point->Mixed.Items[k].Q = 100;
    point->Mixed.Items[k].AFS = 100 * (10 + static_cast<double>(k));
  }
  const TPageDocument doc = BuildSheets(model, {"Einleitung"}, TSheetOptions{});
  ASSERT_EQ(doc.Pages.size(), 2u);
  const TPage& page = doc.Pages[0];
  // The last text of its kind: the diagrams come after the table, whose rows share names.
  auto text = [&](const std::string& t) -> const TPageItem* {
    for (auto item = page.Items.rbegin(); item != page.Items.rend(); ++item) {
      if (item->Kind == TPageItem::TKind::Text && item->Text == t) return &*item;
    }
    ADD_FAILURE() << "no text " << t;
    return nullptr;
  };
  // Titles centred over 2.35 in wide boxes: (0.75 + 1.175) in · 210/8.5 mm = 47.56 mm, then
  // 4.375 in = 108.09 mm and 6.825 in = 168.62 mm.
  const std::pair<const char*, double> titles[] = {{"O2", 47.56}, {"NH3-N", 108.09}, {"AFS", 168.62}};
  const TPageItem* river = text("Abfluß im Gewässer");
  ASSERT_NE(river, nullptr);
  for (const auto& [title, centre] : titles) {
    const TPageItem* t = text(title);
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->X1, centre, 0.01) << title;
    EXPECT_GT(t->Y1, river->Y1 + 40) << title;  // below the table's rows
  }
  for (const char* value : {"5,0", "9,5", "0,09", "19,0"}) text(value);  // first and last values
  // Three lines of ten points each, straight as their values rise evenly, above the footer
  // line at 10.5 in = 283.5 mm.
  std::vector<const TPageItem*> lines;
  for (const TPageItem& item : page.Items) {
    if (item.Kind == TPageItem::TKind::Polyline && item.Points.size() == 20) lines.push_back(&item);
    const bool isText = item.Kind == TPageItem::TKind::Text;
    const double top = isText ? item.Y1 : std::min(item.Y1, item.Y2);
    const double bottom = isText ? item.Y1 + LineHeightMm(item.Font) : std::max(item.Y1, item.Y2);
    if (top < 283.5 - 1e-9) {  // all but the footer
      EXPECT_LT(bottom, 283.5) << item.Text;
    }
  }
  ASSERT_EQ(lines.size(), 3u);
  for (const TPageItem* line : lines) {
    const std::vector<double> xy = PolylinePoints(*line);
    const double dx = xy[2] - xy[0];
    const double dy = xy[3] - xy[1];
    EXPECT_LT(dy, 0);  // rising values go up the page
    for (std::size_t k = 1; k < 10; ++k) {
      EXPECT_NEAR(xy[2 * k] - xy[0], k * dx, 1e-9);
      EXPECT_NEAR(xy[2 * k + 1] - xy[1], k * dy, 1e-9);
    }
  }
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
