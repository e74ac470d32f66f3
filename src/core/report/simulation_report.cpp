// The sections of the run report: a title band, the page header with project and date, a
// column header of the table's captions, one detail band per row (the columns wrap onto
// further lines when they do not fit across the page, long texts within their column; the
// evaluation sections add the assessment charts under each row) and a footer with the page
// number.
#include "report/simulation_report.h"

#include <algorithm>
#include <memory>

#include "base/formats.h"
#include "report/river_charts.h"
#include "report/table_text.h"
#include "simulation/result_filter.h"
#include "simulation/results.h"

namespace lomira {

// Built once on first call and returned by reference; BuildSimulationReport walks it in this order
// and adds charts to the entries with Index 36 and 37, so those numbers tie the list to the chart
// code.
const std::vector<TReportEntry>& ReportEntries() {
  static const std::vector<TReportEntry> entries = {
      {0, "Dokumentation der Berechnung"},
      {1, "Fehler, Warnungen und Hinweise", "Protokoll", "Fehler, Warnungen und Hinweise", "CDSFehler"},
      {2, "Report des Rechenlaufs ", "Protokoll", "Report der Simulation", "CDSReport"},
      {3, "Übersicht der Niederschlags-Abfluss-Ereignisse ", "Protokoll",
       "Niederschlags-Abfluss-Ereignisse", "CDSEreignisse"},
      {4, "Eingangsdaten der Simulation"},
      {5, "System-Verknüpfung", "Eingabedaten", "System", "CDSBilSystem"},
      {6, "Netze: Schmutzwasseranfall", "Eingabedaten", "Netze Trockenwetter", "CDSKEZTW"},
      {7, "Netze: Regenwasseranfall", "Eingabedaten", "Netze Regenwasser", "CDSKEZRW"},
      {8, "Netze: Konzentrationen", "Eingabedaten", "Netze Konzentrationen", "CDSKEZC"},
      {9, "Netze: Trockenwetterganglinien"},
      {10, "Netze: Fremdwasserganglinien"},
      {11, "Einzugsgebiete", "Eingabedaten", "Einzugsgebiete", "CDSBilFlaechen"},
      {12, "Bauwerke", "Eingabedaten", "Bauwerke", "CDSBilBauwerke"},
      {13, "Maßnahmen: Wirkungsgrade", "Eingabedaten", "Maßnahmen Abbauleistung", "CDSOMAETA"},
      {14, "Kläranlagen: Ablaufkonzentrationen", "Eingabedaten", "Kläranlagen Abbauleistung",
       "CDSKLGETA"},
      {15, "Gewässer: Hydrologie", "Eingabedaten", "Gewässer Hydrologie", "CDSESTHydrologie"},
      {16, "Gewässer: Hydraulik", "Eingabedaten", "Gewässer Hydraulik", "CDSESTHydaulik"},
      {17, "Gewässe: Güte", "Eingabedaten", "Gewässer Güte", "cdsEstGuete"},
      {18, "Gewässer: Wiederbesiedlung (Verfahren 2)", "Eingabedaten",
       "Wiederbesiedlunspotential Verf. 2", "CDSWBP"},
      {19, "Gewässer: Wiederbesiedlung (Verfahren 1)", "Eingabedaten",
       "Wiederbesiedlunspotential Verf. 1", "CDSWBP1"},
      {20, "Regenschreiber", "Eingabedaten", "Regenschreiber", "CDSREG1"},
      {21, "Ergebnisse Hydrologie"},
      {22, "Hydrologie Flächen", "Ergebnisse", "Hydrologie Einzugsgebiete", "CDSSumKEZ"},
      {23, "Hydrologie Entlastungsbauwerke (A128)", "Ergebnisse", "Hydrologie QRT-A 3-2",
       "CDSSumA128"},
      {24, "Hydrologie ortsspezifische Maßnahmen (RBF, RRB)", "Ergebnisse",
       "Hydrologie Maßnahmen", "CDSSumOMA"},
      {25, "Hydrologie Einleitungsstellen und Gewässer", "Ergebnisse", "Hydrologie Gewässer",
       "CDSSumEST"},
      {26, "Hydroloie Kläranlagen", "Ergebnisse", "Hydrologie Kläranlagen", "CDSSUMKLG"},
      {27, "Hydrologie Regenschreiber", "Ergebnisse", "Hydrologie Regenschreiber", "CDSSumREG"},
      {28, "Frachten "},
      {29, "Jahresfrachten Bauwerke", "Ergebnisse", "Frachten Bauwerke", "CDSFrachtenBauwerke"},
      {30, "Jahresfrachten Gewässer", "Ergebnisse", "Frachten Gewässer", "CDSFrachtenGewaesser"},
      {31, "Ereignisfrachten Bauwerke", "Ergebnisse", "Ereignisse Bauwerke",
       "CDSEreignisseBauwerke"},
      {32, "Ereignisfrachten Gewässer", "Ergebnisse", "Ereignisse Gewässer",
       "CDSEreignisseGewaesser"},
      {33, "Konzentrationen"},
      {34, "Extremwerte der Gewässerbelastung", "Ergebnisse", "Extrem- und Mittelwerte",
       "CDSESTEreignisse"},
      {35, "Häufigkeits-Dauer-Auswertungen"},
      {36, "Auswertung Abfluss", "Ergebnisse", "Auswertung Hydrologie", "CDSHDAbfluss"},
      {37, "Auswertung Stoffe", "Ergebnisse", "Auswertung Stoffe", "CDSHDAuswertung"},
      {38, "Bewirtschaftung"},
      {39, "Scripts", "Eingabedaten", "Bewirtschaftungs-Scripts", "CDSScripts"},
  };
  // A function-local static, so the list is initialised once even under concurrent first calls.
  return entries;
}

namespace {

// Layout measurement and the detail band both go through this, so a column is sized for exactly
// the text that is printed.
std::string CellText(const TFieldDef& field, const TValue& value) {
  return DisplayText(field, value);
}

// Number columns are right-aligned and never wrapped; all others are left-aligned and may wrap.
bool IsNumber(const TFieldDef& field) { return IsNumberColumn(field); }

// The column layout of a table: each column's line and x position within the body width.
struct TColumnLayout {
  // The line of columns each field is placed on, 0 for the first.
  std::vector<int> Line;
  std::vector<double> X;      // left edge, mm from the left margin
  std::vector<double> Width;  // mm, the gap after the text included
  // The number of column lines, one more than the highest Line value.
  int Lines = 1;
};

// Included in each column's width; right-aligned numbers and their captions end this far before
// the column's right edge.
constexpr double kColumnGapMm = 2;
// A text column that does not fit the rest of a line takes that rest and wraps its texts when
// the rest is at least this wide; else it starts the next line.
constexpr double kMinWrapWidthMm = 40;

// Greedy left to right: a column's width is the widest of its bold caption and the cell texts of
// up to 200 rows, plus the gap, capped at the body width. Example with width 170: at x=150 a text
// column needing 30 mm finds only 20 mm (< 40) and starts a new line; at x=120 one needing 80 mm
// takes the remaining 50 mm and wraps.
TColumnLayout LayoutColumns(const TTable& table, const std::vector<int>& rows, double width,
                            const TPageFont& font) {
  TColumnLayout l;
  const double gap = kColumnGapMm;
  double x = 0;
  int line = 0;
  for (int c = 0; c < table.FieldCount(); ++c) {
    double w = TextWidthMm(table.Field(c).Label(), PageFont(font.SizePt, true));
    // The widest of the first rows decides; later rows are alike.
    for (std::size_t i = 0; i < rows.size() && i < 200; ++i) {
      // rows holds table row indices, so the measurement follows the filtered order.
      const TRecord& rec = table.Row(rows[i]);
      w = std::max(w, TextWidthMm(CellText(table.Field(c), rec.values[static_cast<std::size_t>(c)]),
                                  font));
    }
    // The cap lets a very wide text column take a whole line and wrap instead of running past the
    // margin.
    w = std::min(w + gap, width);
    // x > 0 keeps the first column of each line in place even when it alone fills the width.
    if (x > 0 && x + w > width) {
      if (!IsNumber(table.Field(c)) && width - x >= kMinWrapWidthMm) {
        w = width - x;
      } else {
        ++line;
        x = 0;
      }
    }
    l.Line.push_back(line);
    l.X.push_back(x);
    l.Width.push_back(w);
    x += w;
  }
  l.Lines = line + 1;
  return l;
}

// Height of the assessment charts below a record of the sections 36 and 37 (mm).
constexpr double kAssessmentChartMm = 68;

// Returns an empty text when the field is missing or its value is not a string.
std::string TextOf(const TTable& table, const TRecord& rec, std::string_view field) {
  const int i = table.FieldIndex(field);
  if (i < 0) return {};
  const auto* text = std::get_if<std::string>(&rec.values[static_cast<std::size_t>(i)]);
  return text ? *text : std::string();
}

// The evaluation sections draw, under each record's row, the charts of its discharge point:
// the flow chart (36) or the two charts of the record's parameter (37), side by side.
std::function<TBand(int)> WithAssessmentCharts(std::function<TBand(int)> row, int index,
                                               const TDataModule2& store, const TTable& table,
                                               std::shared_ptr<const std::vector<int>> rows,
                                               double width) {
  // Only pointers are captured, so store and table must outlive every call of the returned
  // function; rows is shared and stays alive with it.
  const TDataModule2* st = &store;
  const TTable* t = &table;
  return [row = std::move(row), index, st, t, rows, width](int record) {
    // The charts go below the record's own band, whose height is known only after it is built.
    TBand band = row(record);
    const TRecord& rec = t->Row((*rows)[static_cast<std::size_t>(record)]);
    const std::string name = TextOf(*t, rec, "Element");
    TPage p;
    // half is the width of each chart column: with a width of 170 the two charts are 82 mm wide at
    // x=1 and x=86.
    double top = band.HeightMm + 1;
    const double half = width / 2;
    if (index == 36) {
      DrawChart(p, FlowAssessmentChart(RedrawFlow(*st, name), name), 1, top, half - 3,
                kAssessmentChartMm);
    } else {
      const std::string parameter = TextOf(*t, rec, "Parameter");
      // A Parameter text other than the NH3 or AFS name falls back to O2.
      TQualityParameter which = TQualityParameter::O2;
      if (parameter == ParameterName(TQualityParameter::NH3)) which = TQualityParameter::NH3;
      if (parameter == ParameterName(TQualityParameter::AFS)) which = TQualityParameter::AFS;
      // AFS records get a bold 7 pt heading above the charts, and the charts move down by its line
      // height plus 0.5 mm.
      if (which == TQualityParameter::AFS) {
        TPageFont heading;
        heading.SizePt = 7;
        heading.Bold = true;
        p.AddText(1, top, name + ": " + std::string(kAfsHeading), heading);
        top += LineHeightMm(heading) + 0.5;
      }
      const auto charts = QualityAssessmentCharts(RedrawQuality(*st, name, which));
      DrawChart(p, charts[0], 1, top, half - 3, kAssessmentChartMm);
      DrawChart(p, charts[1], half + 1, top, half - 3, kAssessmentChartMm);
    }
    // The band grows to cover the charts plus 2 mm.
    band.HeightMm = top + kAssessmentChartMm + 2;
    // Items move from the scratch page, whose y starts at 0, so their positions stay relative to
    // the band's top.
    for (TPageItem& item : p.Items) band.Items.push_back(std::move(item));
    return band;
  };
}

// Builds the fixed bands and a Detail function that lays out one record on demand; the brace texts
// such as "{Datum}" and "{Seite}" are written as they are and not replaced here.
TReportSection TableSection(const TReportEntry& entry, const TTable& table,
                            std::shared_ptr<const std::vector<int>> rows,
                            const TReportHeader& header, double width) {
  TReportSection s;
  s.Index = entry.Index;
  s.Group = entry.Group;
  s.Title = entry.Title;
  const TPageFont cell = PageFont(7);
  const TPageFont caption = PageFont(7, true);
  const double lineH = LineHeightMm(cell);

  TBand head;
  // Two 8 pt lines of project data plus 1.5 mm, with a rule along the band's bottom edge.
  head.HeightMm = 2 * LineHeightMm(PageFont(8)) + 1.5;
  TPage scratch;
  scratch.AddText(1, 0.5, header.ProjectName, PageFont(8, true));
  scratch.AddText(width / 2, 0.5, "Projekt-Nummer: " + header.ProjectNumber, PageFont(8),
                  TTextAlign::Center);
  scratch.AddText(width - 1, 0.5, header.Organisation, PageFont(8), TTextAlign::Right);
  scratch.AddText(1, 0.5 + LineHeightMm(PageFont(8)), header.Variant, PageFont(8));
  scratch.AddText(width / 2, 0.5 + LineHeightMm(PageFont(8)), "Auftraggeber: " + header.Client,
                  PageFont(8), TTextAlign::Center);
  scratch.AddText(width - 1, 0.5 + LineHeightMm(PageFont(8)), "{Datum}", PageFont(8), TTextAlign::Right);
  scratch.AddLine(0, head.HeightMm, width, head.HeightMm);
  head.Items = std::move(scratch.Items);
  s.PageHeader = head;

  TBand title;
  title.HeightMm = LineHeightMm(PageFont(12, true)) + 2;
  {
    TPage p;
    p.AddText(1, 1, "{Gruppe}: {Titel}", PageFont(12, true));
    title.Items = std::move(p.Items);
  }
  s.TitleBand = title;

  TBand footer;
  footer.HeightMm = LineHeightMm(PageFont(7)) + 1;
  {
    TPage p;
    p.AddLine(0, 0, width, 0);
    p.AddText(1, 0.5, "QRT Lomira21   Langzeitsimulation   {Gruppe}: {Titel}", PageFont(7));
    p.AddText(width - 1, 0.5, "Seite {Seite}", PageFont(7), TTextAlign::Right);
    footer.Items = std::move(p.Items);
  }
  s.PageFooter = footer;

  // Texts start 1 mm in from the left, so the columns get the body width less 2 mm.
  const TColumnLayout cols = LayoutColumns(table, *rows, width - 2, cell);
  TBand columns;
  columns.HeightMm = cols.Lines * lineH + 1;
  {
    TPage p;
    for (int c = 0; c < table.FieldCount(); ++c) {
      // Number captions end where the numbers of the detail band end, so captions and values line
      // up on the right.
      const double y = cols.Line[c] * lineH;
      const std::size_t i = static_cast<std::size_t>(c);
      if (IsNumber(table.Field(c))) {
        p.AddText(1 + cols.X[i] + cols.Width[i] - kColumnGapMm, y, table.Field(c).Label(), caption,
                  TTextAlign::Right);
      } else {
        p.AddText(1 + cols.X[i], y, table.Field(c).Label(), caption);
      }
    }
    // The rule sits 0.3 mm above the band's bottom.
    p.AddLine(0, columns.HeightMm - 0.3, width, columns.HeightMm - 0.3);
    columns.Items = std::move(p.Items);
  }
  s.ColumnHeader = columns;

  TBand summary;
  summary.HeightMm = lineH + 1;
  {
    TPage p;
    // Any count but one takes the plural, so an empty table shows "0 Datensätze".
    p.AddText(1, 0.5, std::to_string(rows->size()) + (rows->size() == 1 ? " Datensatz" : " Datensätze"),
              PageFont(7, true));
    summary.Items = std::move(p.Items);
  }
  s.Summary = summary;

  s.RecordCount = static_cast<int>(rows->size());
  const TTable* t = &table;
  // record is a position in rows, not a table row index; cols, cell and lineH are copied into the
  // function, the table is reached through a pointer.
  s.Detail = [t, rows, cols, cell, lineH](int record) {
    // Texts wider than their column wrap onto further lines; a line of columns is as tall as
    // its longest text.
    const TRecord& rec = t->Row((*rows)[static_cast<std::size_t>(record)]);
    const std::size_t count = static_cast<std::size_t>(t->FieldCount());
    std::vector<std::vector<std::string>> texts(count);
    // Height per column line in text lines, at least 1 even when every text on it is empty.
    std::vector<std::size_t> height(static_cast<std::size_t>(cols.Lines), 1);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string text = CellText(t->Field(static_cast<int>(i)), rec.values[i]);
      if (IsNumber(t->Field(static_cast<int>(i)))) {
        texts[i] = {text};
      } else {
        // Wrapping leaves out the gap so wrapped text never reaches the next column.
        texts[i] = WrapText(text, cell, cols.Width[i] - kColumnGapMm);
      }
      std::size_t& h = height[static_cast<std::size_t>(cols.Line[i])];
      // A column line is as tall as its most-wrapped text.
      h = std::max(h, texts[i].size());
    }
    std::vector<double> top(height.size(), 0);
    // Each line starts below the lines above it. Example: heights {2,1,3} and lineH 3 give tops 0,
    // 6 and 9 and a band height of 9+9+0.5 = 18.5 mm.
    for (std::size_t line = 1; line < height.size(); ++line) {
      top[line] = top[line - 1] + static_cast<double>(height[line - 1]) * lineH;
    }
    TBand band;
    band.HeightMm = top.back() + static_cast<double>(height.back()) * lineH + 0.5;
    TPage p;
    for (std::size_t i = 0; i < count; ++i) {
      const double y = top[static_cast<std::size_t>(cols.Line[i])];
      if (IsNumber(t->Field(static_cast<int>(i)))) {
        // Number columns hold exactly one text, so front() always exists.
        p.AddText(1 + cols.X[i] + cols.Width[i] - kColumnGapMm, y, texts[i].front(), cell,
                  TTextAlign::Right);
        continue;
      }
      for (std::size_t k = 0; k < texts[i].size(); ++k) {
        p.AddText(1 + cols.X[i], y + static_cast<double>(k) * lineH, texts[i][k], cell);
      }
    }
    band.Items = std::move(p.Items);
    return band;
  };
  return s;
}

}  // namespace

// Sections follow ReportEntries order; an empty sections set means every section. Each section
// uses the rows its result page currently shows, all rows when that filter yields nothing, and no
// rows when neither does.
TBandReport BuildSimulationReport(const TDataModule2& store, const TReportHeader& header,
                                  const std::set<int>& sections) {
  TBandReport report;
  report.TopMm = 20;
  report.LeftMm = 20;
  report.DateTimeText = header.DateTimeText;
  const double width = report.PageWidthMm - report.LeftMm - report.RightMm;
  for (const TReportEntry& entry : ReportEntries()) {
    if (!*entry.Table) continue;
    // An empty set means every section; otherwise only the listed indices are built.
    if (!sections.empty() && !sections.count(entry.Index)) continue;
    const TTable* table = nullptr;
    for (const TTable& t : store.Tables()) {
      // There is no break, so if two tables share a name the last one is used.
      if (t.Name() == entry.Table) table = &t;
    }
    if (!table) continue;
    // The rows the result view of this table currently shows.
    std::string filter;
    for (int k = 0; k < kResultPageCount; ++k) {
      const auto kind = static_cast<TResultPageKind>(k);
      // When several result pages show this table, the last page's filter applies.
      if (store.Page(kind).Table == entry.Table) filter = store.FilterText(kind);
    }
    auto rows = ApplyFilter(*table, filter);
    // When the filter gives no result the table is printed unfiltered.
    if (!rows) rows = ApplyFilter(*table, "");
    // The same index list is shared by the detail band and the chart wrapper, so both number
    // records alike.
    auto shared = std::make_shared<const std::vector<int>>(rows ? *rows : std::vector<int>{});
    report.Sections.push_back(TableSection(entry, *table, shared, header, width));
    // The charts wrap the finished Detail because they are placed under the row band's height.
    if (entry.Index == 36 || entry.Index == 37) {
      TReportSection& section = report.Sections.back();
      section.Detail =
          WithAssessmentCharts(std::move(section.Detail), entry.Index, store, *table, shared, width);
    }
  }
  return report;
}

}  // namespace lomira
