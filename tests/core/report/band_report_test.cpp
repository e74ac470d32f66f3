// The band report engine: a section running over a page break, a detail band taller than the
// body, an empty section and a report without printed sections; the run report of a store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_lines.h"
#include "report/band_report.h"
#include "report/simulation_report.h"
#include "simulation/assessment.h"
#include "simulation/results.h"

namespace lomira {
namespace {

TBand TextBand(double height, const std::string& text) {
  TBand band;
  band.HeightMm = height;
  TPage p;
  p.AddText(0, 0, text, TPageFont{});
  band.Items = std::move(p.Items);
  return band;
}

// A4 landscape, margins top 25 and bottom 10, a footer of 5 mm: the body ends at
// 210 − 10 − 5 = 195 mm. Page header 10, title 8 (first page only), column header 5.
TReportSection Section(int records, double detailHeight) {
  TReportSection s;
  s.Group = "Ergebnisse";
  s.Title = "Frachten";
  s.PageHeader = TextBand(10, "Kopf");
  s.TitleBand = TextBand(8, "{Gruppe}: {Titel}");
  s.ColumnHeader = TextBand(5, "Spalten");
  s.Summary = TextBand(5, "Summe");
  s.PageFooter = TextBand(5, "Seite {Seite}");
  s.RecordCount = records;
  s.Detail = [detailHeight](int i) { return TextBand(detailHeight, "Satz " + std::to_string(i + 1)); };
  return s;
}

int Count(const TPage& page, const std::string& text) {
  int n = 0;
  for (const TPageItem& item : page.Items) n += item.Text == text;
  return n;
}

double LowestBodyItem(const TPage& page) {
  double y = 0;
  for (const TPageItem& item : page.Items) {
    if (item.Kind == TPageItem::TKind::Text && item.Text.rfind("Seite", 0) == 0) continue;
    if (item.Kind == TPageItem::TKind::Rect) continue;
    y = std::max(y, ItemBottom(item));
  }
  return y;
}

TEST(TBandReport, SectionRunsOverAPageBreakWithHeadersOnEveryPage) {
  // First page: details start at 25 + 10 + 8 + 5 = 48 mm; 10 mm each while the bottom stays
  // at or above 195: 48 + 10·14 = 188, so 14 records. Second page starts at 25 + 10 + 5 = 40:
  // the remaining 6 records end at 100, the summary at 105.
  TBandReport report;
  report.Sections.push_back(Section(20, 10));
  const TPageDocument doc = report.Run();
  ASSERT_EQ(doc.Pages.size(), 2u);
  EXPECT_EQ(Count(doc.Pages[0], "Satz 14"), 1);
  EXPECT_EQ(Count(doc.Pages[0], "Satz 15"), 0);
  EXPECT_EQ(Count(doc.Pages[1], "Satz 15"), 1);
  EXPECT_EQ(Count(doc.Pages[0], "Ergebnisse: Frachten"), 1);
  EXPECT_EQ(Count(doc.Pages[1], "Ergebnisse: Frachten"), 0);
  for (const TPage& page : doc.Pages) {
    EXPECT_EQ(Count(page, "Kopf"), 1);
    EXPECT_EQ(Count(page, "Spalten"), 1);
  }
  EXPECT_EQ(Count(doc.Pages[0], "Seite 1"), 1);
  EXPECT_EQ(Count(doc.Pages[1], "Seite 2"), 1);
  EXPECT_EQ(Count(doc.Pages[1], "Summe"), 1);
  for (const TPageItem& item : doc.Pages[1].Items) {
    if (item.Text == "Satz 15") {
      EXPECT_DOUBLE_EQ(item.Y1, 40);
    }
    if (item.Text == "Summe") {
      EXPECT_DOUBLE_EQ(item.Y1, 100);
    }
  }
}

TEST(TBandReport, BandTallerThanTheBodyIsSplitAndNeverReachesTheFooter) {
  // One detail band of 40 lines 8 mm apart (320 mm), each line 8 pt · 1.15 = 3.25 mm high.
  // First page body 195 − 48 = 147 mm: lines at 0 … 136 (the line at 144 would end at
  // 147.25); second page 195 − 40 = 155 mm from 144: lines up to 288 (296 would end at
  // 299.25); the last four on the third page with the summary.
  TReportSection s = Section(1, 320);
  s.Detail = [](int) {
    TBand band;
    band.HeightMm = 320;
    TPage p;
    for (int i = 0; i < 40; ++i) p.AddText(0, i * 8, "Zeile " + std::to_string(i + 1), TPageFont{});
    band.Items = std::move(p.Items);
    return band;
  };
  TBandReport report;
  report.Sections.push_back(s);
  const TPageDocument doc = report.Run();
  ASSERT_EQ(doc.Pages.size(), 3u);
  EXPECT_EQ(Count(doc.Pages[0], "Zeile 18"), 1);
  EXPECT_EQ(Count(doc.Pages[1], "Zeile 19"), 1);
  EXPECT_EQ(Count(doc.Pages[1], "Zeile 37"), 1);
  EXPECT_EQ(Count(doc.Pages[2], "Zeile 38"), 1);
  EXPECT_EQ(Count(doc.Pages[2], "Summe"), 1);
  for (int i = 1; i <= 40; ++i) {
    int n = 0;
    for (const TPage& page : doc.Pages) n += Count(page, "Zeile " + std::to_string(i));
    EXPECT_EQ(n, 1) << i;
  }
  for (const TPage& page : doc.Pages) {
    EXPECT_LE(LowestBodyItem(page), report.BodyBottom(5) + 1e-9);
    EXPECT_EQ(Count(page, "Spalten"), 1);
  }
}

TEST(TBandReport, EmptySectionPrintsOnePageAndNoPrintedSectionNone) {
  TBandReport report;
  report.Sections.push_back(Section(0, 10));
  const TPageDocument doc = report.Run();
  ASSERT_EQ(doc.Pages.size(), 1u);
  for (const char* text : {"Kopf", "Ergebnisse: Frachten", "Spalten", "Summe", "Seite 1"}) {
    EXPECT_EQ(Count(doc.Pages[0], text), 1) << text;
  }
  report.Sections[0].Print = false;
  EXPECT_TRUE(report.Run().Pages.empty());
}

TEST(SimulationReport, SectionsFollowTheReportSelectionAndShowTheRows) {
  TDataModule2 store;
  store.AddError("Warnung!", "Becken", "kein Drosselabfluss");
  store.AddReport("Rechenlauf", "Dauer", "5 min");
  TReportHeader header;
  header.ProjectName = "Kleinstadt";
  header.DateTimeText = "13.12.26 14:00:00";
  const TBandReport report = BuildSimulationReport(store, header, {1, 2});
  ASSERT_EQ(report.Sections.size(), 2u);
  EXPECT_EQ(report.Sections[0].Title, "Fehler, Warnungen und Hinweise");
  EXPECT_EQ(report.Sections[1].Group, "Protokoll");
  const TPageDocument doc = report.Run();
  ASSERT_EQ(doc.Pages.size(), 2u);
  const std::string first = doc.Pages[0].PlainText();
  EXPECT_NE(first.find("Warnung! Becken kein Drosselabfluss"), std::string::npos) << first;
  EXPECT_NE(first.find("13.12.26 14:00:00"), std::string::npos);
  EXPECT_NE(first.find("Protokoll: Fehler, Warnungen und Hinweise"), std::string::npos);
  EXPECT_EQ(ReportEntries().size(), 40u);
}

// A finding far longer than the page is wide wraps within the page: every line of it stays
// inside the frame (the right margin at 297 − 10 = 287 mm), the lines give back the text word
// by word, and the record below starts under its last line.
TEST(SimulationReport, LongErrorTextsWrapWithinThePage) {
  std::string text;
  for (int i = 1; i <= 120; ++i) {
    if (i > 1) text += ' ';
    text += "Befund";
    text += std::to_string(i);
  }
  TDataModule2 store;
  store.AddError("Fehler!", "Regenschreiber", text);
  store.AddError("Hinweis", "Becken", "kurz");
  TReportHeader header;
  const TPageDocument doc = BuildSimulationReport(store, header, {1}).Run();
  ASSERT_EQ(doc.Pages.size(), 1u);
  const TPage& page = doc.Pages[0];
  std::vector<const TPageItem*> pieces;
  const TPageItem* next = nullptr;
  for (const TPageItem& item : page.Items) {
    if (item.Kind != TPageItem::TKind::Text) continue;
    const double left = item.Align == TTextAlign::Left ? item.X1 : item.X1 - TextWidthMm(item.Text, item.Font);
    EXPECT_LE(left + TextWidthMm(item.Text, item.Font), 287.0 + 1e-9) << item.Text;
    if (item.Text.rfind("Befund", 0) == 0) pieces.push_back(&item);
    if (item.Text == "kurz") next = &item;
  }
  ASSERT_GE(pieces.size(), 3u);
  std::string joined;
  for (const TPageItem* piece : pieces) {
    EXPECT_DOUBLE_EQ(piece->X1, pieces.front()->X1);  // one column
    joined += (joined.empty() ? "" : " ") + piece->Text;
  }
  EXPECT_EQ(joined, text);
  ASSERT_NE(next, nullptr);
  EXPECT_GE(next->Y1, pieces.back()->Y1 + LineHeightMm(pieces.back()->Font) - 1e-9);
}

const TPage* PageWith(const TPageDocument& doc, const std::string& text) {
  for (const TPage& page : doc.Pages) {
    for (const TPageItem& item : page.Items) {
      if (item.Text == text) return &page;
    }
  }
  return nullptr;
}

// The evaluation sections draw under each record's row the charts of its discharge point:
// the flow chart (36), the extreme and the mean chart side by side (37), between the row and
// the page footer.
TEST(SimulationReport, EvaluationSectionsDrawTheChartsUnderEachRecord) {
  TDataModule2 store;
  TTable& events = store.Table("CDSESTEreignisse");
  for (double q : {100.0, 300.0, 200.0}) {
    events.Append();
    (void)events.SetString("Name", "Fluss");
    (void)events.SetFloat("Dauer", 2);
    (void)events.SetFloat("MAXQ", q);
    (void)events.SetFloat("QE", q / 5);
    (void)events.SetFloat("MinO2", 6);
    (void)events.SetFloat("MedO2_kurz", 7);
    events.Post();
  }
  TAssessPoint point;
  point.Name = "Fluss";
  point.HQ2pnat = 250;
  AssessFlow(store, point, AssessPeriodOfDays(365));
  AssessQuality(store, point, AssessPeriodOfDays(365), TQualityParameter::O2);
  TReportHeader header;
  const TPageDocument doc = BuildSimulationReport(store, header, {36, 37}).Run();
  ASSERT_EQ(doc.Pages.size(), 2u);

  struct TCase {
    const char* section;
    std::vector<std::string> texts;
  };
  const TCase cases[] = {
      {"Ergebnisse: Auswertung Hydrologie", {"Wiederkehrzeit [a]", "Abfluss [l/s]", "MAXQ", "Ausgleich MAXQ"}},
      {"Ergebnisse: Auswertung Stoffe", {"Ereignis-Extremwerte", "Ereignis-Mittelwerte", "EG", "m"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.section);
    const TPage* page = PageWith(doc, c.section);
    ASSERT_NE(page, nullptr);
    const TPageItem* row = test::FindText(*page, "Fluss");  // the record's row comes first
    ASSERT_NE(row, nullptr);
    const TPageItem* footer = test::FindText(*page, "Seite " + std::to_string(page == &doc.Pages[0] ? 1 : 2));
    ASSERT_NE(footer, nullptr);
    for (const std::string& text : c.texts) {
      const TPageItem* t = test::FindText(*page, text);
      ASSERT_NE(t, nullptr) << text;
      EXPECT_GT(t->Y1, row->Y1) << text;
      EXPECT_LT(ItemBottom(*t), footer->Y1) << text;
    }
    EXPECT_GE(test::Polylines(*page).size(), 3u);
  }
  // Extreme chart on the left half of the 297 mm page, mean chart on the right half.
  const TPage& quality = *PageWith(doc, "Ergebnisse: Auswertung Stoffe");
  EXPECT_LT(test::FindText(quality, "Ereignis-Extremwerte")->X1, 297.0 / 2);
  EXPECT_GT(test::FindText(quality, "Ereignis-Mittelwerte")->X1, 297.0 / 2);
}

}  // namespace
}  // namespace lomira
