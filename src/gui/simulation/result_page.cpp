/*
 * Builds and refreshes one result page of the simulation window over the shared result store. The
 * constructor lays out an optional filter bar, the grid and, when the page defines them, one tab
 * per bar chart plus an assessment tab. reload() copies the store's lists and choices into the
 * combo boxes while filling_ blocks their handlers, then refreshes the rows and the assessment.
 * Filter controls write each choice back into the store's page state before refiltering, so the
 * store holds the filter. refreshRows() fetches the passing row numbers once and feeds them to the
 * grid and to every chart model.
 */
#include "simulation/result_page.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBarModelMapper>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

#include "report/river_charts.h"
#include "simulation/assessment.h"
#include "simulation/results.h"
#include "simulation/result_table_model.h"

namespace lomira::gui {

namespace {

// The view overload copies exactly size() bytes as UTF-8, so the view need not end in a null
// character.
QString Q(const std::string& text) { return QString::fromStdString(text); }
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Numbers on the axes with the decimal comma of the program's texts.
void Localize(QChart* chart) {
  chart->setLocalizeNumbers(true);
  chart->setLocale(QLocale(QLocale::German, QLocale::Germany));
}

// A chart of the core's definition (the one the run report prints); a series of marks only is
// a scatter series.
QChart* XYChart(const TChart& definition) {
  auto* chart = new QChart;
  Localize(chart);
  chart->setTitle(Q(definition.Title));
  auto* x = new QValueAxis;
  auto* y = new QValueAxis;
  x->setTitleText(Q(definition.XAxis.Title));
  y->setTitleText(Q(definition.YAxis.Title));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  // Each series is added to the chart before being attached to the axes, because Qt Charts
  // attaches a series only to axes of its own chart.
  for (const TChartSeries& s : definition.Series) {
    QXYSeries* xy = nullptr;
    if (!s.Line) {
      auto* scatter = new QScatterSeries;
      scatter->setMarkerSize(7);
      xy = scatter;
    } else {
      xy = new QLineSeries;
    }
    xy->setName(Q(s.Name));
    for (const TChartPoint& p : s.Points) xy->append(p.X, p.Y);
    chart->addSeries(xy);
    xy->attachAxis(x);
    xy->attachAxis(y);
  }
  // Degenerate bounds are widened: no data at all gives a unit default, and a single x value gets
  // a range one unit wide.
  TChartBounds b = DataBounds(definition);
  if (!b.Any) b = {0, 1, 0, 1, false};
  if (b.XMax <= b.XMin) b.XMax = b.XMin + 1;
  // Five percent of the y span pads both ends and the lower end never rises above 0: y from 2 to
  // 12 gives pad 0.5 and range 0 to 12.5; a flat series at 5 gets pad 1 and range 0 to 6.
  const double pad = b.YMax > b.YMin ? (b.YMax - b.YMin) * 0.05 : 1;
  x->setRange(b.XMin, b.XMax);
  y->setRange(std::min(0.0, b.YMin - pad), b.YMax + pad);
  x->applyNiceNumbers();
  y->applyNiceNumbers();
  return chart;
}

}  // namespace

ResultPage::ResultPage(TDataModule2& store, const TPageDef& def, QWidget* parent)
    : QWidget(parent), store_(store), def_(def) {
  setObjectName(Q(def.Id));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  // buildFilterBar appends to this vertical layout, so it must run after the layout exists and
  // before the grid is added to put the bar above the table.
  if (def.Filter) buildFilterBar();

  grid_ = new ResultTableModel(this);
  table_ = new QTableView;
  table_->setObjectName(QStringLiteral("Grid"));
  table_->setModel(grid_);
  table_->setAlternatingRowColors(true);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Column widths from the first rows only: measuring every cell of a long table takes seconds.
  table_->horizontalHeader()->setResizeContentsPrecision(100);

  // A page with neither charts nor assessment shows the grid alone, without a splitter or tab
  // widget.
  if (def.Charts.empty() && !def.Assessment) {
    layout->addWidget(table_, 1);
    return;
  }
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(table_);
  auto* charts = new QTabWidget;
  charts->setObjectName(QStringLiteral("Charts"));
  for (TChartKind kind : def.Charts) {
    // Each chart gets its own table model and mapper; the mapper turns the model's columns into
    // bar sets, so refreshRows only has to refill the model.
    BarChart bar{kind};
    bar.model = new ResultTableModel(this);
    bar.chart = new QChart;
    Localize(bar.chart);
    bar.chart->legend()->setAlignment(Qt::AlignRight);
    auto* series = new QBarSeries;
    bar.chart->addSeries(series);
    bar.mapper = new QVBarModelMapper(this);
    bar.mapper->setSeries(series);
    bar.mapper->setModel(bar.model);
    auto* view = new QChartView(bar.chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setObjectName(QStringLiteral("Chart%1").arg(static_cast<int>(kind)));
    // A chart table built from no rows is used only for its value title; the tab shows it up to "
    // [", so "Abfluss [m³/s]" becomes "Abfluss", and a title without " [" stays whole.
    const TChartTable empty = BuildChart(kind, store_.Table(def.Table), {});
    charts->addTab(view, Q(empty.ValueTitle.substr(0, empty.ValueTitle.find(" ["))));
    charts_.push_back(bar);
  }
  if (def.Assessment) {
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Einleitungsstelle:")));
    assessedPoint_ = new QComboBox;
    assessedPoint_->setObjectName(QStringLiteral("AssessedPoint"));
    row->addWidget(assessedPoint_, 1);
    v->addLayout(row);
    assessment_ = new QTabWidget;
    assessment_->setObjectName(QStringLiteral("Assessment"));
    v->addWidget(assessment_, 1);
    charts->addTab(box, QStringLiteral("Gewässerbewertung"));
    // While reload() refills the list, filling_ is set and the index changes it causes are
    // ignored, so only user choices redraw.
    connect(assessedPoint_, &QComboBox::currentIndexChanged, this, [this] {
      if (!filling_) refreshAssessment();
    });
  }
  split->addWidget(charts);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 2);
  layout->addWidget(split, 1);
}

void ResultPage::buildFilterBar() {
  auto* bar = new QHBoxLayout;
  // Each list gets a label in front and sizes itself to its longest entry; widgets enter the bar
  // in the order they are created.
  auto combo = [&](const char* name, const QString& label) {
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    bar->addWidget(new QLabel(label));
    bar->addWidget(c);
    return c;
  };
  // page decides only which optional controls exist; the handlers look the page state up again
  // each time they fire.
  const TResultPage& page = store_.Page(*def_.Filter);
  auto refilter = [this] {
    if (!filling_) refreshRows();
  };
  elements_ = combo("ElementList", QStringLiteral("Element:"));
  connect(elements_, &QComboBox::currentIndexChanged, this, [this, refilter](int i) {
    if (filling_) return;
    // A cleared list reports index -1; it is stored as 0, so these handlers never store -1.
    store_.Page(*def_.Filter).Elements.ItemIndex = std::max(i, 0);
    refilter();
  });
  if (def_.Filter == TResultPageKind::System) {
    linkColumns_ = combo("LinkColumnList", QStringLiteral("Verknüpfung:"));
    linkedElements_ = combo("LinkedElementList", QStringLiteral("mit:"));
    connect(linkColumns_, &QComboBox::currentIndexChanged, this, [this, refilter](int i) {
      if (filling_) return;
      store_.Page(*def_.Filter).LinkColumns.ItemIndex = std::max(i, 0);
      refilter();
    });
    connect(linkedElements_, &QComboBox::currentIndexChanged, this, [this, refilter](int i) {
      if (filling_) return;
      store_.Page(*def_.Filter).LinkedElements.ItemIndex = std::max(i, 0);
      refilter();
    });
  }
  if (page.HasTimeList) {
    times_ = combo("TimeList", page.TimeIsEvent ? QStringLiteral("Ereignis:") : QStringLiteral("Zeitraum:"));
    connect(times_, &QComboBox::currentIndexChanged, this, [this, refilter](int i) {
      if (filling_) return;
      store_.Page(*def_.Filter).Times.ItemIndex = std::max(i, 0);
      refilter();
    });
  }
  if (page.HasValueCondition) {
    valueOn_ = new QCheckBox(QStringLiteral("Bedingung:"));
    valueOn_->setObjectName(QStringLiteral("ValueCondition"));
    bar->addWidget(valueOn_);
    connect(valueOn_, &QCheckBox::toggled, this, refilter);
    parameters_ = new QComboBox;
    parameters_->setObjectName(QStringLiteral("ParameterList"));
    bar->addWidget(parameters_);
    comparisons_ = new QComboBox;
    comparisons_->setObjectName(QStringLiteral("ComparisonList"));
    bar->addWidget(comparisons_);
    value_ = new QLineEdit;
    value_->setObjectName(QStringLiteral("ValueEdit"));
    value_->setPlaceholderText(QStringLiteral("0"));
    value_->setMaximumWidth(100);
    bar->addWidget(value_);
    // Choosing a column, a comparison or a value switches the condition on.
    auto conditionChanged = [this, refilter] {
      if (filling_) return;
      // Checking the box emits toggled, which is connected to refilter, so each path refilters
      // exactly once.
      if (!valueOn_->isChecked()) {
        valueOn_->setChecked(true);  // refilters
      } else {
        refilter();
      }
    };
    connect(parameters_, &QComboBox::currentIndexChanged, this, [this, conditionChanged](int i) {
      if (filling_) return;
      // Here -1 is stored as it comes, matching fillCombo's no-choice state for the column and
      // comparison lists.
      store_.Page(*def_.Filter).Parameters.ItemIndex = i;
      conditionChanged();
    });
    connect(comparisons_, &QComboBox::currentIndexChanged, this, [this, conditionChanged](int i) {
      if (filling_) return;
      store_.Page(*def_.Filter).Comparisons.ItemIndex = i;
      conditionChanged();
    });
    connect(value_, &QLineEdit::textEdited, this, [this, conditionChanged](const QString& text) {
      if (filling_) return;
      store_.Page(*def_.Filter).Value = text.toStdString();
      conditionChanged();
    });
  }
  bar->addStretch(1);
  // The cast holds because the constructor installs a QVBoxLayout before calling this method.
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  layout->addLayout(bar);
  filterLabel_ = new QLabel;
  filterLabel_->setObjectName(QStringLiteral("FilterText"));
  filterLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(filterLabel_);
}

void ResultPage::fillCombo(QComboBox* combo, const std::vector<std::string>& items, int index) {
  // Controls the page lacks are null and skipped. An index past the end falls back to the first
  // entry and a negative one to no choice: with three items, 5 gives 0, -4 gives -1 and 2 stays 2.
  if (combo == nullptr) return;
  // Callers set filling_ first, because clear() and the new index both emit currentIndexChanged.
  combo->clear();
  for (const std::string& item : items) combo->addItem(Q(item));
  // -1 is a list with nothing chosen (the value condition's column before the user picks one).
  combo->setCurrentIndex(index < combo->count() ? std::max(index, -1) : 0);
}

void ResultPage::reload() {
  stale_ = false;
  filling_ = true;
  if (def_.Filter) {
    const TResultPage& page = store_.Page(*def_.Filter);
    fillCombo(elements_, page.Elements.Items, page.Elements.ItemIndex);
    fillCombo(times_, page.Times.Items, page.Times.ItemIndex);
    fillCombo(parameters_, page.Parameters.Items, page.Parameters.ItemIndex);
    fillCombo(comparisons_, page.Comparisons.Items, page.Comparisons.ItemIndex);
    fillCombo(linkColumns_, page.LinkColumns.Items, page.LinkColumns.ItemIndex);
    fillCombo(linkedElements_, page.LinkedElements.Items, page.LinkedElements.ItemIndex);
    if (value_) value_->setText(Q(page.Value));
    // The value condition starts switched off after every reload, whatever was entered before.
    if (valueOn_) valueOn_->setChecked(false);
  }
  if (assessedPoint_) {
    // The chosen discharge point is kept by name across reloads; if it no longer exists, the first
    // entry is chosen.
    const QString before = assessedPoint_->currentText();
    assessedPoint_->clear();
    const TTable& flows = store_.Table("CDSHDAbfluss");
    const int name = flows.FieldIndex("Element");
    // Only rows holding a text in the Element column add an entry.
    for (const TRecord& row : flows.Rows()) {
      if (const auto* s = std::get_if<std::string>(&row.values[name])) assessedPoint_->addItem(Q(*s));
    }
    const int keep = assessedPoint_->findText(before);
    assessedPoint_->setCurrentIndex(keep >= 0 ? keep : 0);
  }
  // filling_ is lowered before the refreshes so later user choices act again; rows and assessment
  // are drawn once here instead of once per filled list.
  filling_ = false;
  refreshRows();
  refreshAssessment();
  table_->resizeColumnsToContents();
}

QString ResultPage::filterText() const {
  return Q(PageFilterText(store_, def_, valueOn_ != nullptr && valueOn_->isChecked()));
}

void ResultPage::refreshRows() {
  const TTable& table = store_.Table(def_.Table);
  // rows holds either the indices of the passing rows or an error when the filter cannot be read;
  // on error the label shows it and the grid and charts get no rows.
  auto rows = PageRows(store_, def_, valueOn_ != nullptr && valueOn_->isChecked());
  if (filterLabel_) {
    const QString text = filterText();
    filterLabel_->setText(rows ? (text.isEmpty() ? QStringLiteral("Filter: keiner") : QStringLiteral("Filter: ") + text)
                               : QStringLiteral("Filter nicht lesbar: ") + Q(rows.error().message));
  }
  const std::vector<int> shown = rows ? *rows : std::vector<int>{};
  grid_->setGrid(BuildGrid(table, shown));
  for (BarChart& bar : charts_) {
    const TChartTable data = BuildChart(bar.kind, table, shown);
    bar.model->setChart(data);
    // Columns 0 to series-1 become bar sets and each row a category: three series over ten years
    // map columns 0 to 2 and rows 0 to 9.
    bar.mapper->setFirstBarSetColumn(0);
    bar.mapper->setLastBarSetColumn(static_cast<int>(data.Series.size()) - 1);
    bar.mapper->setFirstRow(0);
    bar.mapper->setRowCount(static_cast<int>(data.Categories.size()));
    bar.chart->setTitle(Q(data.Title));
    // The categories change with the rows, so the old axes are dropped and new ones attached;
    // removeAxis hands ownership back, hence the delete.
    for (QAbstractAxis* axis : bar.chart->axes()) {
      bar.chart->removeAxis(axis);
      delete axis;
    }
    auto* categories = new QBarCategoryAxis;
    for (const std::string& c : data.Categories) categories->append(Q(c));
    categories->setTitleText(Q(data.CategoryTitle));
    // Decades of years only fit upright; upright they are narrow enough to show whole, which
    // the axis would not believe of a label wider than its category.
    if (data.Categories.size() > 8) {
      categories->setLabelsAngle(-90);
      categories->setTruncateLabels(false);
    }
    auto* values = new QValueAxis;
    values->setTitleText(Q(data.ValueTitle));
    values->setLabelFormat(QStringLiteral("%.0f"));
    bar.chart->addAxis(categories, Qt::AlignBottom);
    bar.chart->addAxis(values, Qt::AlignLeft);
    for (QAbstractSeries* s : bar.chart->series()) {
      s->attachAxis(categories);
      s->attachAxis(values);
    }
    // The value axis starts at 0 and reaches 5 percent above the largest value: a top of 40 gives
    // 0 to 42 before nice numbers; with no positive value it spans 0 to 1.
    double top = 0;
    for (const auto& row : data.Values) {
      for (double v : row) top = std::max(top, v);
    }
    values->setRange(0, top > 0 ? top * 1.05 : 1);
    values->applyNiceNumbers();
  }
}

void ResultPage::refreshAssessment() {
  if (assessment_ == nullptr) return;
  // The open tab is remembered by position, so the same chart stays in front after the rebuild if
  // that many tabs come back.
  const int current = assessment_->currentIndex();
  while (assessment_->count() > 0) {
    // removeTab leaves the page widget alive, so each chart view is deleted here, and its chart
    // with it.
    QWidget* w = assessment_->widget(0);
    assessment_->removeTab(0);
    delete w;
  }
  const std::string name = assessedPoint_->currentText().toStdString();
  if (name.empty()) return;
  auto add = [&](QChart* chart, const QString& tab) {
    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    assessment_->addTab(view, tab);
  };

  // Seven tabs in all: flow, extremes and means for O2 and NH3, then loads and concentrations of
  // AFS63.
  add(XYChart(FlowAssessmentChart(RedrawFlow(store_, name), name)), QStringLiteral("Abfluss"));
  for (TQualityParameter p : {TQualityParameter::O2, TQualityParameter::NH3}) {
    const auto charts = QualityAssessmentCharts(RedrawQuality(store_, name, p));
    add(XYChart(charts[0]), Q(ParameterName(p)) + QStringLiteral(" Extremwerte"));
    add(XYChart(charts[1]), Q(ParameterName(p)) + QStringLiteral(" Mittelwerte"));
  }
  const auto afs = QualityAssessmentCharts(RedrawQuality(store_, name, TQualityParameter::AFS));
  add(XYChart(afs[0]), QStringLiteral("AFS63 Frachten"));
  add(XYChart(afs[1]), QStringLiteral("AFS63 Konzentrationen"));
  if (current >= 0 && current < assessment_->count()) assessment_->setCurrentIndex(current);
}

}  // namespace lomira::gui
