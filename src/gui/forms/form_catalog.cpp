// The declarations of the component forms: per type code the caption, the input tabs with
// their fields, captions and units, and the result pages that are the form's own.
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <optional>

#include "base/formats.h"
#include "dialogs/rain_import_dialog.h"
#include "forms/area_editor.h"
#include "forms/component_form.h"
#include "forms/form_lists.h"
#include "forms/form_session.h"
#include "forms/net_reference_lists.h"
#include "model/discharge_point.h"
#include "model/k7model.h"
#include "model/nodes.h"
#include "model/structures.h"

namespace lomira::gui {

namespace {

// The chosen daily hydrograph of a net (SWGL, FWGL); an empty field counts as hydrograph 0.
int HydrographIndex(TFormSession& s, const char* field) {
  // An empty field yields "0" and so hydrograph 0; the "0" in front leaves other numbers as they
  // are, so "12" becomes "012" and parses to 12.
  std::string text = "0";
  text += s.Text(field);
  return std::stoi(text);
}

// Converts a core string to a QString, reading it as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The oxygen saturation the load-case tables work with: the project value of the current net, or
// 10.0 when the model has no current net.
double O2Sat(TFormSession& s) {
  const TNET* node = s.Model().CurrentNet();
  return node ? node->O2SatProject : 10.0;
}

// An input tab's grid, to put a button or a panel below the fields.
QGridLayout* TabGrid(ComponentForm& f, const QString& title) {
  // Only the first tab whose text matches exactly counts. A page may be wrapped in a scroll area,
  // so the grid is taken from the scroll area's inner widget. The result is null when no tab has
  // that title, the page is empty or its layout is not a grid.
  QTabWidget* tabs = f.inputTabs();
  for (int i = 0; i < tabs->count(); ++i) {
    if (tabs->tabText(i) != title) continue;
    auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(i));
    QWidget* page = scroll ? scroll->widget() : tabs->widget(i);
    return page ? qobject_cast<QGridLayout*>(page->layout()) : nullptr;
  }
  return nullptr;
}

// Shows or hides a field's row: caption, control and unit.
void SetFieldRowVisible(ComponentForm& f, const char* field, bool visible) {
  // A control that is not in a grid of its parent is shown or hidden alone. Otherwise every widget
  // in its grid row, across all columns, follows it. Cells that hold a layout rather than a
  // widget, such as the "Reihe..." row beside a rain field, are skipped.
  QWidget* w = f.binder().editor(QString::fromLatin1(field));
  if (!w || !w->parentWidget()) return;
  auto* grid = qobject_cast<QGridLayout*>(w->parentWidget()->layout());
  const int i = grid ? grid->indexOf(w) : -1;
  if (i < 0) {
    w->setVisible(visible);
    return;
  }
  int row = 0, col = 0, rs = 0, cs = 0;
  grid->getItemPosition(i, &row, &col, &rs, &cs);
  for (int k = 0; k < grid->columnCount(); ++k) {
    if (QLayoutItem* it = grid->itemAtPosition(row, k); it && it->widget()) it->widget()->setVisible(visible);
  }
}

// Moves a field's row (caption, control, unit) to the end of another input tab.
void MoveFieldRow(ComponentForm& f, const char* field, const QString& toTab);

// The index of the first input tab with exactly that text, or -1 when there is none. Callers pass
// the result straight on to setCurrentIndex or insertTab.
int TabIndex(ComponentForm& f, const QString& title) {
  for (int i = 0; i < f.inputTabs()->count(); ++i) {
    if (f.inputTabs()->tabText(i) == title) return i;
  }
  return -1;
}

// All cells of the row are collected before any is removed, because a removed widget no longer
// answers itemAtPosition. The source grid keeps its row count, so the old row stays behind empty.
// Nothing happens when the control, the target tab or the control's grid is missing.
void MoveFieldRow(ComponentForm& f, const char* field, const QString& toTab) {
  QWidget* w = f.binder().editor(QString::fromLatin1(field));
  QGridLayout* target = TabGrid(f, toTab);
  if (!w || !target || !w->parentWidget()) return;
  auto* grid = qobject_cast<QGridLayout*>(w->parentWidget()->layout());
  const int i = grid ? grid->indexOf(w) : -1;
  if (i < 0) return;
  int row = 0, col = 0, rs = 0, cs = 0;
  grid->getItemPosition(i, &row, &col, &rs, &cs);
  std::vector<QWidget*> cells;
  for (int k = 0; k < grid->columnCount(); ++k) {
    QLayoutItem* it = grid->itemAtPosition(row, k);
    cells.push_back(it ? it->widget() : nullptr);
  }
  // The new row goes above the stretch row that ends the tab.
  const int at = std::max(0, target->rowCount() - 1);
  // The moved row takes the place of the stretch row. Its stretch is cleared so the fields do not
  // spread out. The stretch then moves one row down. For example, a target with rows 0 to 3, where
  // row 3 stretches, gets the cells in row 3 and the stretch on row 4.
  target->setRowStretch(at, 0);
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (!cells[k]) continue;
    grid->removeWidget(cells[k]);
    target->addWidget(cells[k], at, static_cast<int>(k));
  }
  target->setRowStretch(at + 1, 1);
}

// removeTab leaves the page alive, so deleteLater destroys it, together with the controls on it,
// once control returns to the event loop.
void RemoveInputTab(ComponentForm& f, const QString& title) {
  const int i = TabIndex(f, title);
  if (i < 0) return;
  QWidget* page = f.inputTabs()->widget(i);
  f.inputTabs()->removeTab(i);
  page->deleteLater();
}

// Result pages are hidden, not removed, so the indices of later pages stay as they were; the
// foul-water net relies on this when it selects result tab 1. Every tab with that title is hidden.
void RemoveResultPage(ComponentForm& f, const QString& title) {
  for (int i = 0; i < f.resultTabs()->count(); ++i) {
    if (f.resultTabs()->tabText(i) == title) f.resultTabs()->setTabVisible(i, false);
  }
}

// A caption of a field's row.
void Relabel(ComponentForm& f, const char* field, const QString& caption, const QString& unit) {
  // The caption is taken to be the label in column 0 of the control's row and the unit the label
  // in column 2. A cell that holds no label is left alone, and so is a control outside a grid.
  QWidget* w = f.binder().editor(QString::fromLatin1(field));
  if (!w || !w->parentWidget()) return;
  auto* grid = qobject_cast<QGridLayout*>(w->parentWidget()->layout());
  const int i = grid ? grid->indexOf(w) : -1;
  if (i < 0) return;
  int row = 0, col = 0, rs = 0, cs = 0;
  grid->getItemPosition(i, &row, &col, &rs, &cs);
  if (auto* it = grid->itemAtPosition(row, 0); it && qobject_cast<QLabel*>(it->widget())) {
    qobject_cast<QLabel*>(it->widget())->setText(caption);
  }
  if (auto* it = grid->itemAtPosition(row, 2); it && qobject_cast<QLabel*>(it->widget())) {
    qobject_cast<QLabel*>(it->widget())->setText(unit);
  }
}

// The net form by net type: a foul-water net has no areas and no rain hydrology, a storm-water
// net no dry-weather data; the rain runoff at n = 1 only with direct input of the rain runoff.
void ArrangeNetForm(ComponentForm& f) {
  // Runs last in the net forms' own pages. By then the tabs "Flächen", "Ganglinien", "Kategorien"
  // and "Abminderungswerte fD" exist, so they can be removed by title here. ZEBEV == 1 on the
  // current net means the rain runoff is entered directly.
  TFormSession& s = f.session();
  const std::string code = s.TypeCode();
  const TNET* node = s.Model().CurrentNet();
  const bool direct = node && node->ZEBEV == 1;
  // The foul-water net drops every area and rain tab. Its fields now mean totals, so they are
  // relabelled. It opens on its dry-weather data, and the result tab at index 1 is selected.
  if (code == "KES") {
    for (const char* tab : {"Flächen", "Hydrologie", "det. Nachweis", "Abminderungswerte fD", "Kategorien"}) {
      RemoveInputTab(f, QString::fromUtf8(tab));
    }
    RemoveResultPage(f, QStringLiteral("Flächen"));
    Relabel(f, "ED", QStringLiteral("&Einwohner EZ"), QStringLiteral("E"));
    Relabel(f, "QF", QStringLiteral("&Fremdwasser QF"), QStringLiteral("l/s"));
    Relabel(f, "QG", QStringLiteral("&Abfluss QG"), QStringLiteral("l/s"));
    SetFieldRowVisible(f, "Q1", false);
    f.inputTabs()->setCurrentIndex(TabIndex(f, QStringLiteral("Trockenwetter")));
    f.resultTabs()->setCurrentIndex(1);
  } else if (code == "KER") {
    f.inputTabs()->setCurrentIndex(TabIndex(f, QStringLiteral("Flächen")));
    MoveFieldRow(f, "QF", QStringLiteral("Hydrologie"));
    for (const char* tab : {"Konzentrationen", "Ganglinien", "Trockenwetter"}) RemoveInputTab(f, QString::fromUtf8(tab));
    RemoveResultPage(f, QStringLiteral("Ganglinien"));
  } else {
    // Combined nets never show PQRT24. Q1 shows only for direct input, as read once at opening, so
    // a later change of ZEBEV leaves the row as it is.
    SetFieldRowVisible(f, "PQRT24", false);
    SetFieldRowVisible(f, "Q1", direct);
    f.inputTabs()->setCurrentIndex(TabIndex(f, QStringLiteral("Flächen")));
  }
}

// Nothing is added when no input tab has that title. The action gets the form's session by
// reference, so the session must outlive the button.
void AddButton(ComponentForm& f, const QString& tab, const QString& text, std::function<void(TFormSession&)> action) {
  TFormSession& s = f.session();
  const int i = TabIndex(f, tab);
  if (i >= 0) f.addDefaultsButton(i, text, [&s, action = std::move(action)] { action(s); });
}

// "Reihe...": the rain table dialog "Regenspenden" on the current row name; the chosen row
// becomes the rain-row field. The frequency n of the row stands beside it, from the opening on.
void AddRainRowChoice(ComponentForm& f, const char* field) {
  // The button, the read-only frequency box and its labels go into column 3 of the rain field's
  // row. Nothing is added when the field's control is not in a grid.
  QWidget* rain = f.binder().editor(QString::fromLatin1(field));
  auto* grid = rain && rain->parentWidget() ? qobject_cast<QGridLayout*>(rain->parentWidget()->layout()) : nullptr;
  const int at = grid ? grid->indexOf(rain) : -1;
  if (at < 0) return;
  int row = 0, col = 0, rs = 0, cs = 0;
  grid->getItemPosition(at, &row, &col, &rs, &cs);
  TFormSession& s = f.session();
  auto* button = new QPushButton(QStringLiteral("Reihe..."));
  button->setObjectName(QStringLiteral("btnReihe"));
  auto* n = new QLineEdit;
  n->setObjectName(QStringLiteral("Haeufigkeit"));
  n->setReadOnly(true);
  n->setFocusPolicy(Qt::NoFocus);
  n->setMaximumWidth(80);
  // Looks up the row name in the model's rain table. The box shows its n, or stays empty with a
  // tooltip when the table has no row of that name.
  const auto showN = [&s, n, field] {
    const TSpenden* r = s.Model().Kostra().Find(s.Text(field));
    n->setText(r ? QString::fromStdString(FloatToStr(r->n)) : QString());
    n->setToolTip(r ? QString() : QStringLiteral("Die Regenreihe ist in der Regentabelle nicht vorhanden."));
  };
  // Does nothing when chooseRainRow is unset or the dialog is cancelled. Otherwise the chosen name
  // is stored, the binder re-reads its controls so the field shows it, the result pages are
  // refilled and n is updated right away.
  QObject::connect(button, &QPushButton::clicked, &f, [&f, &s, field, showN] {
    if (!f.chooseRainRow) return;
    const std::optional<QString> chosen = f.chooseRainRow(Q(s.Text(field)));
    if (!chosen) return;
    (void)s.SetText(field, chosen->toStdString());
    f.binder().reload();
    f.refresh();
    showN();
  });
  showN();
  // n is the receiver, so the connection ends when the box is destroyed.
  QObject::connect(&f, &ComponentForm::recalculated, n, showN);
  auto* beside = new QHBoxLayout;
  beside->addWidget(button);
  beside->addSpacing(12);
  beside->addWidget(new QLabel(QStringLiteral("Häufigkeit n")));
  beside->addWidget(n);
  beside->addWidget(new QLabel(QStringLiteral("1/a")));
  beside->addStretch(1);
  grid->addLayout(beside, row, 3);
}

void AddInfiltrationPages(ComponentForm& f, const char* rainField) {
  TFormSession& s = f.session();
  // The result tab at index 1 is renamed "Ablauf", and "Ergebnisse" is selected while it is still
  // the last tab, so pages added later do not take the selection.
  f.resultTabs()->setTabText(1, QStringLiteral("Ablauf"));
  f.addTablePage(QStringLiteral("Ergebnisse"), [&s] { return OwnResultTable(s.Element()); });
  f.resultTabs()->setCurrentIndex(f.resultTabs()->count() - 1);
  // Forms without a rain field, such as "VFL", stop here: they get no rain table, no chart and no
  // "Reihe..." button.
  if (!rainField) return;
  f.addTablePage(QStringLiteral("Regen"), [&s] { return InfiltrationRainTable(s.Element()); });
  f.addChartPage(QStringLiteral("Grafik"), [&s] {
    std::vector<TFormChart> charts;
    // The chart page stays empty while core returns no chart for the element.
    if (auto c = InfiltrationChart(s.Element())) charts.push_back(*c);
    return charts;
  });
  AddRainRowChoice(f, rainField);
}

// Builds the declaration of an overflow structure. storage adds the volume, names the overflow
// "Klärüberlauf" and adds the second oxygen field "BÜ"; settling adds the settling area. "RKB" has
// both, so its tab "Hydraulik" holds six rows: QM, MaxQKUE, V, Ased, Nebenschluss and xDI.
FormDecl Ebw(const char* cls, const char* caption, bool storage, bool settling, const char* firstPage) {
  std::vector<FieldDecl> hydraulik = {{"QM", "Drosselabfluss QD", "l/s"},
                                      {"MaxQKUE", storage ? "max. Klärüberlauf KÜ" : "max. Überlauf", "l/s"}};
  if (storage) hydraulik.push_back({"V", "Volumen V", "m³"});
  if (settling) hydraulik.push_back({"Ased", "Absetzfläche Ased", "m²"});
  hydraulik.push_back({"Nebenschluss", "Nebenschluss"});
  hydraulik.push_back({"xDI", "längengewichtetes Produkt dI", "-"});
  std::vector<FieldDecl> oxygen = {{"O2DefizitKUE", storage ? "O2-Defizit KÜ" : "O2-Defizit Überlauf", "%"}};
  if (storage) oxygen.push_back({"O2DefizitBUE", "O2-Defizit BÜ", "%"});
  const QString first = QString::fromUtf8(firstPage);
  // first is captured by value because the lambda is stored in the declaration and runs each time
  // a form opens.
  return FormDecl{cls, caption, {{"Hydraulik", hydraulik}, {"Sauerstoff", oxygen}}, "QM", [first](ComponentForm& f) {
                    TFormSession& s = f.session();
                    f.addTablePage(QStringLiteral("Abschlag"), [&s] {
                      // An element that is not a TBauwerk gives an empty table. Otherwise the
                      // parameters of the first overflow ("KU") are copied and those of the second
                      // ("BU") are added to them.
                      const auto* b = dynamic_cast<const TBauwerk*>(&s.Element());
                      TParameterArray both;
                      if (b && b->OverflowKU) b->OverflowKU->Parameters.CopyTo(both);
                      if (b && b->OverflowBU) b->OverflowBU->Parameters.AddTo(both);
                      return LoadCaseTable(both, O2Sat(s));
                    });
                    // The structure's own result page is selected when the form opens.
                    auto* list = f.addTablePage(first, [&s] { return OwnResultTable(s.Element()); });
                    f.resultTabs()->setCurrentWidget(list);
                  }};
}

// Twenty fields: the row name, its frequency n, then the rain intensity for each of the 18
// durations from 5 min to 72 h, all in l/(s*ha).
std::vector<FieldDecl> RainFields() {
  static const char* kNames[18][2] = {
      {"KOS.R5", "5 min"},     {"KOS.R10", "10 min"},  {"KOS.R15", "15 min"},  {"KOS.R20", "20 min"},
      {"KOS.R30", "30 min"},   {"KOS.R45", "45 min"},  {"KOS.R60", "60 min"},  {"KOS.R90", "90 min"},
      {"KOS.R120", "2 h"},     {"KOS.R180", "3 h"},    {"KOS.R240", "4 h"},    {"KOS.R360", "6 h"},
      {"KOS.R540", "9 h"},     {"KOS.R720", "12 h"},   {"KOS.R1080", "18 h"},  {"KOS.R1440", "24 h"},
      {"KOS.R2880", "48 h"},   {"KOS.R4320", "72 h"}};
  std::vector<FieldDecl> f = {{"KOS.Name", "Regenreihe"}, {"KOS.T", "Häufigkeit n", "1/a"}};
  for (const auto& n : kNames) f.push_back({n[0], n[1], "l/(s*ha)"});
  return f;
}

// Runs once, from the static in FormFor, so each form's opening reuses these declarations. Each
// addOwnPages function runs on every form that opens with it.
std::map<std::string, FormDecl> BuildCatalog() {
  std::map<std::string, FormDecl> c;

  // The project form. Its tabs hold the project data, the rain hydrology, the rain-water
  // concentrations, the design rain row and the water balance model.
  c["NET"] = FormDecl{
      "TFormNET",
      "geschlossenes Siedlungsgebiet",
      {{"Projekt",
        {{"NUMMER", "&Nummer"},
         {"PROJEKTNAME", "&Projektname"},
         {"DATUM", "&Datum"},
         {"VARIANTE", "&Variante"},
         {"AUFTRAGGEBER", "&Auftraggeber"}}},
       {"Hydrologie",
        {{"HNA", "mittlere Jahresniederschlagshöhe hNa", "mm"},
         {"PSIA", "Jahresabflussbeiwert PSIa", "-"},
         {"mNN", "mittlere Geländehöhe", "mNN"},
         {"ZEBEV", "&Berechnung Niederschlagsabfluß"}}},
       {"Regenwasserkonzentrationen",
        {{"CRBSB", "BSB5", "mg/l"},
         {"CRNH4", "N ges", "mg/l"},
         {"crT", "Wassertemperatur (Sommermaximum)", "°C"},
         {"dnBSB", "BSB5 (detaillierter Nachweis)", "mg/l"},
         {"dnNH4", "N ges (detaillierter Nachweis)", "mg/l"},
         {"crDO2", "O2-Defizit", "%"},
         {"CRPH", "pH", "-"},
         {"CRALK", "Alkalinität", "mmol/l"}}},
       {"Regen", RainFields()},
       {"Wasserhaushaltsmodell",
        {{"NAM", "Wasserhaushaltsmodell"},
         {"cS", "Anpassung Bodenspeicher cS", "-"},
         {"cI", "Größe Interzeptionsspeicher cI", "-"},
         {"cM", "Schmelzfaktor Schnee cM", "mm/d"}}}},
      "NUMMER",
      [](ComponentForm& f) {
        // session is bound by reference in the chart function, which runs again on every refill.
        TFormSession& s = f.session();
        AddButton(f, QStringLiteral("Regenwasserkonzentrationen"), QStringLiteral("&Standardvorgaben >>"),
                  [](TFormSession& t) { t.Tables().ResetNetRainDefaults(); });
        // One category per rain duration, in whole minutes. The series stays empty when the
        // element has no design rain.
        f.addChartPage(QStringLiteral("Grafik Regenspenden"), [&s] {
          TFormChart chart;
          chart.Title = "Regenspenden";
          chart.XTitle = "Regendauer D [min]";
          chart.YTitle = "Regenspende r  [l/s]";
          std::vector<double> r;
          if (const TSpenden* row = s.Element().DesignRain()) r.assign(row->R.begin(), row->R.end());
          for (double d : kRainDurations) chart.Categories.push_back(std::to_string(static_cast<int>(d)));
          chart.Series.push_back({"r", r});
          return std::vector<TFormChart>{chart};
        });
      }};

  // Shared by "KEM", "KER", "KES" and "KEZ", which differ only in their caption. ArrangeNetForm
  // shapes each net type at opening by reading the session's type code.
  FormDecl kez{
      "TFormKEZ",
      "Mischwassernetz",
      {{"Trockenwetter",
        {{"ED", "&Einwohnerdichte", "E/ha"},
         {"WS", "&Wasserverbrauch", "l/(E*d)"},
         {"X", "Stundenwert &x", "h"},
         {"QG", "&Gewerbe", "l/(s*ha red)"},
         {"AG", "Arbeitsstunden", "h/d"},
         {"BG", "Produktionstage", "d/a"},
         {"QF", "&Fremdwasser", "l/(s*ha red)"},
         {"PQRT24", "&Regenabfluss", "% von Qs24"},
         {"Q1", "&Regenwasserabfluss bei n=1", "l/s"}}},
       {"Hydrologie", {{"NGM", "mittlere Neigungsgruppe NGm", "-"}, {"TF", "Fließzeit tf", "min"}}},
       {"Konzentrationen",
        {{"CHBSB", "häuslich BSB5", "mg/l"},
         {"CHNH4", "häuslich NH4-N", "mg/l"},
         {"CHPH", "häuslich pH", "-"},
         {"CHCSB", "häuslich CSB", "mg/l"},
         {"CGBSB", "gewerblich BSB5", "mg/l"},
         {"CGNH4", "gewerblich NH4-N", "mg/l"},
         {"CGPH", "gewerblich pH", "-"},
         {"CGCSB", "gewerblich CSB", "mg/l"}}},
       {"det. Nachweis",
        {{"N", "Anzahl Speicher N", "-"},
         {"K", "Speicherkonstante K (0 = berechnet)", "min"},
         {"MV", "Muldenverlust MV", "mm"},
         {"BV", "Benetzungsverlust BV", "mm"},
         {"PSIa", "Anfangsabflussbeiwert PSIa", "-"},
         {"PSIb", "Endabflussbeiwert PSIe", "-"}}}},
      // Combined and storm-water nets open on their areas, a foul-water net on its dry-weather data.
      nullptr,
      [](ComponentForm& f) {
        // Both buttons change the net's records and leave the reloading to addDefaultsButton.
        TFormSession& s = f.session();
        AddButton(f, QStringLiteral("Konzentrationen"), QStringLiteral("&aus Wasserverbrauch berechnen"),
                  [](TFormSession& t) { (void)t.Tables().DeriveDomesticConcentrations(); });
        AddButton(f, QStringLiteral("Konzentrationen"), QStringLiteral("&Standardvorgaben >>"),
                  [](TFormSession& t) { t.Tables().ResetKezCommercialDefaults(); });
        // The area editor becomes the first input tab and is selected; ArrangeNetForm may later
        // choose another tab.
        f.inputTabs()->insertTab(0, new AreaEditor(f), QStringLiteral("Flächen"));
        f.inputTabs()->setCurrentIndex(0);
        auto* hydro = new QWidget;
        auto* hl = new QGridLayout(hydro);
        auto* sw = new QComboBox;
        sw->setObjectName(QStringLiteral("SWGL"));
        // The choice lists hold the model's hydrograph names in list order, so a position in the
        // box is the hydrograph number stored in SWGL or FWGL.
        for (const auto& g : s.Model().SWGanglinien.Items()) sw->addItem(Q(g.Name));
        auto* fw = new QComboBox;
        fw->setObjectName(QStringLiteral("FWGL"));
        for (const auto& g : s.Model().FWGanglinien.Items()) fw->addItem(Q(g.Name));
        // The stored choice is shown before the signals are connected further down, so opening the
        // form writes nothing back into SWGL or FWGL.
        sw->setCurrentIndex(HydrographIndex(s, "SWGL"));
        fw->setCurrentIndex(HydrographIndex(s, "FWGL"));
        hl->addWidget(new QLabel(QStringLiteral("Schmutzwasser-Tagesgang")), 0, 0);
        hl->addWidget(sw, 0, 1);
        hl->addWidget(new QLabel(QStringLiteral("Fremdwasser-Jahresgang")), 1, 0);
        hl->addWidget(fw, 1, 1);
        // "&neu >>": a hydrograph made in the editor joins the choice list without being chosen.
        const auto addNew = [&f, &s](TGanglinienArt art, QComboBox* box, const char* name, int row, QGridLayout* grid) {
          auto* button = new QPushButton(QStringLiteral("&neu >>"));
          button->setObjectName(QString::fromLatin1(name));
          grid->addWidget(button, row, 2);
          QObject::connect(button, &QPushButton::clicked, &f, [&f, &s, art, box] {
            // Does nothing when newHydrograph is unset or returns -1.
            if (!f.newHydrograph || f.newHydrograph(art) < 0) return;
            // The blocker keeps the added names from firing currentIndexChanged. An empty box
            // would otherwise choose its first new item and write it into the field.
            const QSignalBlocker quiet(box);
            // Appends only the names beyond what the box holds. A box with 3 items and a list of 4
            // gets item 3 only.
            const auto take = [box](const auto& list) {
              while (box->count() < list.Count()) box->addItem(Q(list.Item(box->count()).Name));
            };
            // A daily hydrograph joins the foul-water list; any other kind joins the
            // infiltration-water list.
            if (art == TGanglinienArt::Tagesgang) take(s.Model().SWGanglinien);
            else take(s.Model().FWGanglinien);
          });
        };
        addNew(TGanglinienArt::Tagesgang, sw, "btnNeuSWGL", 0, hl);
        addNew(TGanglinienArt::Jahresgang, fw, "btnNeuFWGL", 1, hl);
        hl->setRowStretch(2, 1);
        hl->setColumnStretch(1, 1);
        // Inserted at the index of "det. Nachweis", so "Ganglinien" stands right before it.
        f.inputTabs()->insertTab(TabIndex(f, QStringLiteral("det. Nachweis")), hydro, QStringLiteral("Ganglinien"));
        // A negative index, which the box reports when it becomes empty, is stored as 0.
        const auto choose = [&f, &s](const char* field, int index) {
          (void)s.SetText(field, std::to_string(std::max(0, index)));
          f.refresh();
        };
        QObject::connect(sw, &QComboBox::currentIndexChanged, &f, [choose](int i) { choose("SWGL", i); });
        QObject::connect(fw, &QComboBox::currentIndexChanged, &f, [choose](int i) { choose("FWGL", i); });
        // The hydrograph chart reads both choices again on every refill, so it follows the boxes.
        auto* areas = f.addTablePage(QStringLiteral("Flächen"), [&s] { return NetAreaTable(s.Element()); });
        f.addChartPage(QStringLiteral("Ganglinien"), [&s] {
          return HydrographCharts(s.Model().SWGanglinien, HydrographIndex(s, "SWGL"), s.Model().FWGanglinien,
                                  HydrographIndex(s, "FWGL"));
        });
        // The reference lists beside the areas: runoff coefficients and area categories.
        const auto reference = [&f](const QString& title, const TFormTable& table, const char* name) {
          auto* list = new QTreeWidget;
          list->setObjectName(QString::fromLatin1(name));
          list->setRootIsDecorated(false);
          list->setUniformRowHeights(true);
          list->setSelectionMode(QAbstractItemView::NoSelection);
          FillTable(list, table);
          // Words read from the left; only the fD values stand right.
          const int words = title == QStringLiteral("Kategorien") ? list->columnCount() : list->columnCount() - 1;
          for (int r = 0; r < list->topLevelItemCount(); ++r) {
            for (int c = 0; c < words; ++c) list->topLevelItem(r)->setTextAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
          }
          f.inputTabs()->insertTab(TabIndex(f, QStringLiteral("Hydrologie")) + 1, list, title);
        };
        reference(QStringLiteral("Kategorien"), Flaechenkategorien(), "ListeKategorien");
        reference(QStringLiteral("Abminderungswerte fD"), AbminderungswerteFD(), "ListeAbminderungswerte");
        // The area table is selected unless ArrangeNetForm chooses another page.
        f.resultTabs()->setCurrentWidget(areas);
        ArrangeNetForm(f);
      }};
  // The copies keep the combined-net caption "Mischwassernetz" unless it is overwritten below.
  c["KEM"] = kez;
  c["KER"] = kez;
  c["KER"].caption = "Regenwassernetz";
  c["KES"] = kez;
  c["KES"].caption = "Schmutzwassernetz";
  c["KEZ"] = kez;

  // FormFor maps "RUE" onto "RU" and "EBW" onto "RUB", so these three entries serve five type
  // codes.
  c["RUB"] = Ebw("TFormEBW", "Regenüberlaufbecken", true, false, "Bemessung");
  c["RU"] = Ebw("TFormEBW", "Regenüberlauf", false, false, "Nachweis");
  c["RKB"] = Ebw("TFormEBW", "Regenklärbecken", true, true, "Bemessung");

  // The treatment plant: one tab of effluent values and a button that resets them.
  c["KLG"] = FormDecl{"TFormKLG",
                      "Kläranlage",
                      {{"Kenndaten",
                        {{"BSB", "Ablaufkonzentration BSB5", "mg/l"},
                         {"NH4", "Ablaufkonzentration NH4-N", "mg/l"},
                         {"AFS", "Ablaufkonzentration AFS63", "mg/l"},
                         {"CSB", "Ablaufkonzentration CSB", "mg/l"},
                         {"PH", "pH im Ablauf", "-"},
                         {"ALK", "Alkalinität im Ablauf", "mmol/l"},
                         {"O2Defizit", "O2-Defizit", "%"},
                         {"T", "Temperatur", "°C"}}}},
                      "BSB",
                      [](ComponentForm& f) {
                        AddButton(f, QStringLiteral("Kenndaten"), QStringLiteral("&Standardvorgaben   >>"),
                                  [](TFormSession& t) { t.Tables().ResetKlgDefaults(); });
                      }};

  // Local measures: the structure data, the removal rates with two default buttons, and the oxygen
  // deficits.
  c["OMA"] = FormDecl{"TFormOMA",
                      "ortsspezifische Massnahme",
                      {{"Massnahme",
                        {{"ART", "Bauwerksart"},
                         {"QD", "Drosselabfluss QD", "l/s"},
                         {"Volumen", "Volumen", "m³"},
                         {"MaxQKUE", "max. Klärüberlauf", "l/s"},
                         {"Nebenschluss", "Nebenschluss"}}},
                       {"Wirkungsgrade",
                        {{"BSB", "Abbauleistung BSB5", "%"},
                         {"NH4", "Abbauleistung NH4-N", "%"},
                         {"AFS", "Abbauleistung AFS63", "%"},
                         {"CSB", "Abbauleistung CSB", "%"},
                         {"PH", "pH im Ablauf", "-"},
                         {"ALK", "Alkalinität im Ablauf", "mmol/l"}}},
                       {"Sauerstoff",
                        {{"DO2", "O2-Defizit Ablauf", "%"},
                         {"DO2KUE", "O2-Defizit Klärüberlauf", "%"},
                         {"DO2BUE", "O2-Defizit Beckenüberlauf", "%"}}}},
                      "ART",
                      [](ComponentForm& f) {
                        AddButton(f, QStringLiteral("Wirkungsgrade"), QStringLiteral("Standardwerte &Rückhaltung   >>"),
                                  [](TFormSession& t) { t.Tables().SetOmaRetentionValues(); });
                        AddButton(f, QStringLiteral("Wirkungsgrade"), QStringLiteral("&Standardwerte Bodenfilter   >>"),
                                  [](TFormSession& t) { t.Tables().ResetOmaSoilFilterDefaults(); });
                      }};

  // The connector declares only its flow time. Its outflow result tab is renamed to show that
  // outflow equals inflow.
  c["CON"] = FormDecl{"TFormABS", "Connector", {{"Hydraulik", {{"TF", "Fließzeit    tf ", "min"}}}}, "TF",
                      [](ComponentForm& f) {
                        f.resultTabs()->setTabText(1, QStringLiteral("Ablauf = Zulauf"));
                      }};

  // The area editor is inserted at index 1, after "Hydrologie", and the table of part areas is
  // selected.
  c["AEO"] = FormDecl{"TFormAEO",
                      "natürliches Einzugsgebiet",
                      {{"Hydrologie",
                        {{"kB", "Speicherkonstante Grundwasser kG", "d"},
                         {"kD", "Speicherkonstante Einzugsgebiet kD", "d"}}}},
                      "kB",
                      [](ComponentForm& f) {
                        TFormSession& s = f.session();
                        f.inputTabs()->insertTab(1, new AreaEditor(f), QStringLiteral("Teilflächen"));
                        auto* list = f.addTablePage(QStringLiteral("Teilflächen"),
                                                    [&s] { return CatchmentAreaTable(s.Element()); });
                        f.resultTabs()->setCurrentWidget(list);
                      }};

  // The part-area editor has no declared fields, so the area editor is its only input tab.
  c["AEK"] = FormDecl{"TFormAEK", "Teilflächen-Editor", {}, nullptr, [](ComponentForm& f) {
                        f.inputTabs()->insertTab(0, new AreaEditor(f), QStringLiteral("Teilflächen"));
                        f.inputTabs()->setCurrentIndex(0);
                      }};

  // The discharge point: the water body, hydrology, protection, quality and recolonisation tabs,
  // plus result pages for the mixed water section, the hydraulics and a chart.
  c["EST"] = FormDecl{
      "TFormEST",
      "Einleitungsstelle",
      {{"Gewässer",
        {{"SOLO", "Sohlhöhe oben", "m + NN"},
         {"SOLU", "Sohlhöhe unten", "m + NN"},
         {"LEN", "Länge des Einflussbereichs", "m"},
         {"BSO", "mittlere Sohlbreite", "m"},
         {"HB", "Böschungshöhe", "m"},
         {"BWSP", "Wasserspiegelbreite bei Böschungshöhe", "m"},
         {"KST", "Rauheit kSt", "m^(1/3)/s"},
         {"HMNQ", "Fließtiefe bei MNQ (beobachtet)", "m"},
         {"VMNQ", "Fließgeschwindigkeit bei MNQ (beobachtet)", "m/s"}}},
       {"Hydrologie",
        {{"AE0", "natürliches Einzugsgebiet AE0", "km²"},
         {"_MNQ", "Spende MNq", "l/(s*km²)"},
         {"_HQ1", "Spende Hq1 pnat", "l/(s*km²)"},
         {"LQUELL", "Abstand zur Quelle", "m"},
         {"LAGE", "Lage"},
         {"X", "zulässige Überschreitung x", "-"},
         {"Abflussdrosselung", "&Abflussdrosselung"},
         {"QD", "Drosselabfluss QD", "l/s"},
         {"Volumen", "Volumen", "m³"}}},
       {"Schutz",
        {{"QUELLE", "Quelle"},
         {"QUELLLAUF", "Quelllauf"},
         {"TEMPORAER", "naturnahes temporäres Gewässer"},
         {"ORGANISCH", "organisch geprägtes Gewässer"},
         {"STAU", "staureguliert"},
         {"Salmoniden", "Muschel- oder Großsalmonidenlaichgewässer"}}},
       {"Güte",
        {{"GUETE", "Gewässergüteklasse"},
         {"STRUKTUR", "Strukturgüteklasse"},
         {"BSB", "Vorbelastung BSB5", "mg/l"},
         {"NH4", "Vorbelastung NH4-N", "mg/l"},
         {"AFS", "Vorbelastung AFS63", "mg/l"},
         {"PH", "Vorbelastung pH", "-"},
         {"ALK", "Vorbelastung Alkalinität", "mmol/l"},
         {"EUTROPH", "Eutrophierung"},
         {"T", "Temperatur (Sommermaximum)", "°C"}}},
       {"Wiederbesiedlung",
        {{"WBP_ERHOBEN", "Wiederbesiedlungspotential"},
         {"WBP1StrukturO", "Strukturklasse oberhalb"},
         {"WBP1StrukturU", "Strukturklasse unterhalb"},
         {"WBP1Aufwander", "Aufwanderhindernisse"},
         {"WBP1AufUndAb", "Auf- und Abwanderhindernisse"},
         {"WBP1ZuflussO", "Zufluss Strukturklasse 1 - 5 oberhalb"},
         {"WBP1ZuflussU", "Zufluss Strukturklasse 1 - 3 unterhalb"}}}},
      "SOLO",
      [](ComponentForm& f) {
        TFormSession& s = f.session();
        AddButton(f, QStringLiteral("Güte"), QStringLiteral("Standard&vorgaben Güteklasse II >>"),
                  [](TFormSession& t) { t.Tables().ResetEstQualityClassII(); });
        // The result tab at index 0 is renamed "Einleitungen".
        f.resultTabs()->setTabText(0, QStringLiteral("Einleitungen"));
        f.addTablePage(QStringLiteral("Gewässerabschnitt"), [&s] {
          // Every page of this form checks the element's type and shows an empty table or no chart
          // when it is not a TEST.
          const auto* p = dynamic_cast<const TEST*>(&s.Element());
          return p ? LoadCaseTable(p->Mixed, O2Sat(s)) : TFormTable{};
        });
        f.addTablePage(QStringLiteral("Hydraulik"), [&s] {
          const auto* p = dynamic_cast<const TEST*>(&s.Element());
          return p ? HydraulikTable(*p) : TFormTable{};
        });
        f.addChartPage(QStringLiteral("Grafik"), [&s] {
          const auto* p = dynamic_cast<const TEST*>(&s.Element());
          return p ? DischargePointCharts(*p) : std::vector<TFormChart>{};
        });
        // "&Abflussdrosselung" shows QD and Volumen only when it is ticked.
        QWidget* drossel = f.binder().editor(QStringLiteral("Abflussdrosselung"));
        // Only the exact text "TRUE" counts as ticked.
        const auto show = [&f, &s] {
          const bool on = s.Text("Abflussdrosselung") == "TRUE";
          SetFieldRowVisible(f, "QD", on);
          SetFieldRowVisible(f, "Volumen", on);
        };
        // show runs once at opening, and after every binder change only when the check box exists.
        if (drossel) QObject::connect(&f.binder(), &FieldBinder::changed, &f, show);
        show();
      }};

  // An infiltration form: one tab "Eingaben" and no field focused at opening. rain names the field
  // with the rain row, or is null when the form has none.
  const auto vers = [](const char* cls, const char* caption, std::vector<FieldDecl> fields, const char* rain) {
    return FormDecl{cls, caption, {{"Eingaben", std::move(fields)}}, nullptr,
                    [rain](ComponentForm& f) { AddInfiltrationPages(f, rain); }};
  };
  // The infiltration area takes n, D and r directly, so it passes no rain field and gets no rain
  // pages.
  c["VFL"] = vers("TFormVFL", "Versickerungsfläche",
                  {{"KF", "Durchlässigkeit kf", "m/s"},
                   {"N", "Häufigkeit n", "1/a"},
                   {"D", "Regendauer D", "min"},
                   {"R", "Regenspende r", "l/(s*ha)"}},
                  nullptr);
  // The infiltration basin; its rain row is the field "Regen".
  c["VBE"] = vers("TFormVBE", "Versickerungsbecken",
                  {{"Regen", "Regenreihe"},
                   {"FZ", "Zuschlagsfaktor fZ", "-"},
                   {"FA", "Abminderungsfaktor fA", "-"},
                   {"LS", "Länge der Sohle", "m"},
                   {"BS", "Breite der Sohle", "m"},
                   {"M", "Böschungsneigung 1:m", "-"},
                   {"Z", "maximale Einstauhöhe z", "m"},
                   {"KFS", "Durchlässigkeit Sohle kf", "m/s"},
                   {"KFB", "Durchlässigkeit Böschung kf", "m/s"},
                   {"Vorreinigung", "Vorreinigung vorhanden"}},
                  "Regen");
  // The infiltration trough names its rain row field "Reihe".
  c["VMU"] = vers("TFormVMU", "Versickerungsmulde",
                  {{"Reihe", "Regenreihe"},
                   {"FZ", "Zuschlagsfaktor fZ", "-"},
                   {"KF", "Durchlässigkeit kf", "m/s"},
                   {"L", "Länge", "m"},
                   {"B", "Sohlbreite", "m"},
                   {"Z", "Muldentiefe z", "m"},
                   {"M", "Böschungsneigung 1:m", "-"}},
                  "Reihe");
  // The infiltration trench, with its pipes, and its rain row in "Regen".
  c["VRI"] = vers("TFormVRI", "Versickerungsrigole",
                  {{"Regen", "Regenreihe"},
                   {"FZ", "Zuschlagsfaktor fZ", "-"},
                   {"KF", "Durchlässigkeit kf", "m/s"},
                   {"LR", "Länge der Rigole", "m"},
                   {"BR", "Breite der Rigole", "m"},
                   {"HR", "Höhe der Rigole", "m"},
                   {"SR", "Speicherkoeffizient", "-"},
                   {"A", "Anzahl Rohre", "-"},
                   {"DA", "Rohr-Außendurchmesser", "m"},
                   {"DI", "Rohr-Innendurchmesser", "m"},
                   {"AAUS", "Austrittsfläche", "dm²/m"}},
                  "Regen");
  // The infiltration shaft, with its filter layer, and its rain row in "Regen".
  c["VSC"] = vers("TFormVSC", "Versickerungsschacht",
                  {{"Regen", "Regenreihe"},
                   {"FZ", "Zuschlagsfaktor fZ", "-"},
                   {"KF", "Durchlässigkeit kf", "m/s"},
                   {"KFF", "Durchlässigkeit Filterschicht kf", "m/s"},
                   {"HR", "Abstand Zulauf - Filterschicht", "m"},
                   {"DI", "Schacht-Innendurchmesser", "m"},
                   {"DA", "Schacht-Außendurchmesser", "m"},
                   {"HF", "Dicke der Filterschicht", "m"},
                   {"HS", "Dicke Sand-/Feinkiesschicht", "m"}},
                  "Regen");

  // The rain gauge: one field with the rain file, two buttons under it and an information box that
  // fills the rest of the tab.
  c["REG"] = FormDecl{"TFormREG", "Regenschreiber", {{"Datei", {{"FileName", "Regendatei"}}}}, "FileName",
                      [](ComponentForm& f) {
                        TFormSession& s = f.session();
                        // Without the tab "Datei", neither the buttons nor the information box are
                        // added.
                        QGridLayout* grid = TabGrid(f, QStringLiteral("Datei"));
                        if (!grid) return;
                        auto* search = new QPushButton(QStringLiteral("Suchen >>"));
                        search->setObjectName(QStringLiteral("btnSuchen"));
                        auto* info = new QPlainTextEdit;
                        info->setObjectName(QStringLiteral("Information"));
                        info->setReadOnly(true);
                        info->setFont(QFont(QStringLiteral("monospace")));
                        // Shows the lines core reports for the model name and the file, one per
                        // line. It runs at opening and after every recalculation.
                        const auto showInfo = [&s, info] {
                          QStringList lines;
                          for (const std::string& l : RainGaugeInfo(s.Model().Name, s.Text("FileName"))) lines.append(Q(l));
                          info->setPlainText(lines.join(QLatin1Char('\n')));
                        };
                        // The dialog starts at the current file name. Cancelling returns an empty
                        // name and changes nothing.
                        QObject::connect(search, &QPushButton::clicked, &f, [&f, &s, showInfo] {
                          const QString file = QFileDialog::getOpenFileName(
                              &f, QStringLiteral("Regendatei"), Q(s.Text("FileName")),
                              QStringLiteral("Regendateien (*.REG *.reg);;Alle Dateien (*)"));
                          if (file.isEmpty()) return;
                          (void)s.SetText("FileName", file.toStdString());
                          f.binder().reload();
                          f.refresh();
                        });
                        // DWD station files become a rain file next to them, and the gauge reads it.
                        auto* import = new QPushButton(QStringLiteral("Regenreihe importieren (DWD)..."));
                        import->setObjectName(QStringLiteral("btnImportDWD"));
                        // The import starts in the folder of the current file, or with no folder
                        // when the field is empty. It uses importRain when set and the interactive
                        // import otherwise. An empty result changes nothing.
                        QObject::connect(import, &QPushButton::clicked, &f, [&f, &s] {
                          const QString current = Q(s.Text("FileName"));
                          const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
                          const QString file =
                              f.importRain ? f.importRain(folder) : ImportDwdRainInteractively(&f, folder);
                          if (file.isEmpty()) return;
                          (void)s.SetText("FileName", file.toStdString());
                          f.binder().reload();
                          f.refresh();
                        });
                        QObject::connect(&f, &ComponentForm::recalculated, info, showInfo);
                        showInfo();
                        // The buttons follow the file name directly; the information takes the rest.
                        for (int r = 0; r < grid->rowCount(); ++r) grid->setRowStretch(r, 0);
                        const int row = grid->rowCount();
                        auto* buttons = new QHBoxLayout;
                        buttons->addWidget(search);
                        buttons->addWidget(import);
                        buttons->addStretch(1);
                        // The buttons go into column 1, the column of the controls. The
                        // information box spans the three columns of the next row and takes the
                        // stretch.
                        grid->addLayout(buttons, row, 1);
                        grid->addWidget(info, row + 1, 0, 1, 3);
                        grid->setRowStretch(row + 1, 1);
                      }};
  return c;
}

}  // namespace

// The catalog is built on the first call and kept for the program's run. Unknown codes get a
// generic form with no tabs and no pages of its own, so a reference is always returned. "RUE" and
// "EBW" are looked up as "RU" and "RUB".
const FormDecl& FormFor(const std::string& typeCode) {
  static const std::map<std::string, FormDecl> catalog = BuildCatalog();
  static const FormDecl generic{"TMusterForm", "Komponente", {}, nullptr, {}};
  const std::string code = typeCode == "RUE" ? "RU" : typeCode == "EBW" ? "RUB" : typeCode;
  const auto it = catalog.find(code);
  return it == catalog.end() ? generic : it->second;
}

}  // namespace lomira::gui
