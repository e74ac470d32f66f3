// "Ganglinien-Editor": bar chart, arrow buttons, table and the checked "&OK".
#include "tools/ganglinien_dialog.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLocale>
#include <QChartView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include "tools/upn_window.h"

#include "tools/warn_box.h"
#include "dialogs/help_window.h"
#include "report/report_printing.h"
#include "report/table_print.h"
#include "forms/help_pages.h"

namespace lomira::gui {

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

// Both constructors wrap the list in a TGanglinienEditor that holds all values. The dialog only
// shows the editor's state and forwards clicks to it.
GanglinienDialog::GanglinienDialog(TSWGanglinien& list, QWidget* parent)
    : QDialog(parent), editor_(std::make_unique<TGanglinienEditor>(list)) {
  build();
}

GanglinienDialog::GanglinienDialog(TFWGanglinien& list, QWidget* parent)
    : QDialog(parent), editor_(std::make_unique<TGanglinienEditor>(list)) {
  build();
}

void GanglinienDialog::build() {
  // The kind decides the axis titles, the y range, the chart width and the table's first header.
  const bool daily = editor_->Art() == TGanglinienArt::Tagesgang;
  setWindowTitle(QStringLiteral("Ganglinien-Editor"));
  setObjectName(QStringLiteral("GanglinienDialog"));
  warn = WarnBox(this);
  auto* layout = new QVBoxLayout(this);
  auto* page = new QGroupBox(QString::fromUtf8(editor_->Seite()));
  auto* pageLayout = new QVBoxLayout(page);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("ausgehend von Ganglinie")));
  // The combo is filled before its currentIndexChanged connection at the end of build, so filling
  // it does not call ChooseBase.
  base = new QComboBox;
  for (const std::string& n : editor_->BaseNames()) base->addItem(Q(n));
  top->addWidget(base, 1);
  baseIndex = new QLineEdit;
  baseIndex->setEnabled(false);
  baseIndex->setMaximumWidth(60);
  top->addWidget(baseIndex);
  top->addSpacing(20);
  top->addWidget(new QLabel(QStringLiteral("Name der neuen Ganglinie")));
  name = new QLineEdit;
  name->setObjectName(QStringLiteral("Name"));
  name->setMaxLength(32);
  top->addWidget(name, 1);
  pageLayout->addLayout(top);

  auto* body = new QHBoxLayout;
  auto* chartColumn = new QVBoxLayout;
  chartColumn->setSpacing(0);
  auto* barChart = new QChart;
  // Axis numbers with the decimal comma, as everywhere in the program.
  barChart->setLocalizeNumbers(true);
  barChart->setLocale(QLocale(QLocale::German, QLocale::Germany));
  barChart->legend()->hide();
  auto* series = new QBarSeries;
  bars_ = new QBarSet(QString());
  series->append(bars_);
  series->setBarWidth(0.8);
  barChart->addSeries(series);
  auto* xAxis = new QBarCategoryAxis;
  QStringList labels;
  // Labels count up from FirstLabel: with FirstLabel 1 and Count 12, they read 1 to 12. The arrow
  // tooltips reuse them.
  for (int i = 0; i < editor_->Count(); ++i) labels << QString::number(editor_->FirstLabel() + i);
  xAxis->append(labels);
  xAxis->setTitleText(daily ? QStringLiteral("Stunde") : QStringLiteral("Monat"));
  auto* yAxis = new QValueAxis;
  if (daily) {
    // For a daily curve, the y range is fixed at 0 to 3; 16 ticks give 15 steps of 0.2. A monthly
    // curve sets no range here.
    yAxis->setRange(0, 3);
    yAxis->setTickCount(16);  // steps of 0.2
  }
  yAxis->setLabelFormat(QStringLiteral("%.1f"));
  yAxis->setTitleText(daily ? QStringLiteral("QSx / QS24") : QStringLiteral("QF (Monat) / QF (Jahr)"));
  barChart->addAxis(xAxis, Qt::AlignBottom);
  barChart->addAxis(yAxis, Qt::AlignLeft);
  series->attachAxis(xAxis);
  series->attachAxis(yAxis);
  chart = new QChartView(barChart);
  chart->setMinimumSize(daily ? 720 : 480, 460);
  chartColumn->addWidget(chart, 1);

  // One pair of arrows per bar, in a row under the chart.
  auto* arrows = new QHBoxLayout;
  arrows->setSpacing(1);
  arrows->addSpacing(48);  // roughly under the plot area, past the left axis
  for (int i = 0; i < editor_->Count(); ++i) {
    auto* pair = new QVBoxLayout;
    pair->setSpacing(0);
    auto* u = new QToolButton;
    auto* d = new QToolButton;
    u->setArrowType(Qt::UpArrow);
    d->setArrowType(Qt::DownArrow);
    u->setToolTip(labels[i]);
    d->setToolTip(labels[i]);
    // i is captured by value, so each pair steps its own bar. Every step ends in refresh, which
    // redraws bars, table and arrow states.
    connect(u, &QToolButton::clicked, this, [this, i] {
      editor_->Up(i);
      refresh();
    });
    connect(d, &QToolButton::clicked, this, [this, i] {
      editor_->Down(i);
      refresh();
    });
    pair->addWidget(u);
    pair->addWidget(d);
    arrows->addLayout(pair);
    up.push_back(u);
    down.push_back(d);
  }
  arrows->addSpacing(12);
  chartColumn->addLayout(arrows);
  body->addLayout(chartColumn, 1);

  // The table has Count plus two rows. refresh fills as many rows as Tabelle returns.
  table = new QTableWidget(editor_->Count() + 2, 3);
  table->setHorizontalHeaderLabels({daily ? QStringLiteral("Zeit") : QStringLiteral("Monat"),
                                    QStringLiteral("Wert"), QStringLiteral("x")});
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setMinimumWidth(280);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  body->addWidget(table);
  pageLayout->addLayout(body, 1);
  layout->addWidget(page, 1);

  auto* buttons = new QHBoxLayout;
  auto* rechner = new QPushButton(QStringLiteral("&Rechner..."));
  auto* ok = new QPushButton(QStringLiteral("&OK"));
  auto* abbrechen = new QPushButton(QStringLiteral("&Abbrechen"));
  ok->setObjectName(QStringLiteral("OK"));
  abbrechen->setObjectName(QStringLiteral("Abbrechen"));
  auto* hilfe = new QPushButton(QStringLiteral("&Hilfe"));
  hilfe->setObjectName(QStringLiteral("Hilfe"));
  auto* drucken = new QPushButton(QStringLiteral("&Drucken"));
  drucken->setObjectName(QStringLiteral("Drucken"));
  // With auto-default off, Return does not press the focused button, so typing a name and pressing
  // Return does not trigger OK.
  for (QPushButton* b : {rechner, ok, abbrechen, hilfe, drucken}) b->setAutoDefault(false);
  buttons->addWidget(rechner);
  buttons->addWidget(drucken);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(abbrechen);
  buttons->addWidget(hilfe);
  layout->addLayout(buttons);
  connect(rechner, &QPushButton::clicked, this, [this] { ExecUpnRechner(this); });
  connect(drucken, &QPushButton::clicked, this, [this] {
    // The document uses the editor's current values and the name typed so far. A print callback,
    // when set, replaces the preview.
    const TPageDocument pages = TablePrintDocument(GanglinienPrint(*editor_, name->text().toStdString()));
    if (print) print(pages);
    else previewDocument(this, pages, QStringLiteral("Ganglinien-Editor"));
  });
  connect(hilfe, &QPushButton::clicked, this, [this] { ShowHelp(this, QString::fromLatin1(kHelpPageTools)); });
  connect(ok, &QPushButton::clicked, this, &GanglinienDialog::onOk);
  connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
  // Connected last, after the combo was filled. Each base choice reloads the values and redraws.
  connect(base, &QComboBox::currentIndexChanged, this, [this](int index) {
    editor_->ChooseBase(index);
    refresh();
  });
  refresh();
}

void GanglinienDialog::refresh() {
  baseIndex->setText(QString::number(editor_->BaseIndex()));
  QList<qreal> values;
  for (double f : editor_->Factors()) values << f;
  // The bar set is emptied and refilled with all factors. Each table cell gets a new item, which
  // replaces the old one.
  bars_->remove(0, bars_->count());
  bars_->append(values);
  const auto lines = editor_->Tabelle();
  for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
    const TGanglinienTabellenZeile& line = lines[static_cast<std::size_t>(r)];
    const QString texts[3] = {Q(line.Zeit), Q(line.Wert), Q(line.X)};
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem(texts[c]);
      if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table->setItem(r, c, item);
    }
  }
  for (int i = 0; i < editor_->Count(); ++i) {
    // Up is enabled while a factor is below MaxPosition / 10, and down while it is above zero.
    // With MaxPosition 30, up stops at 3.0.
    up[static_cast<std::size_t>(i)]->setEnabled(editor_->Factors()[static_cast<std::size_t>(i)] < editor_->MaxPosition() / 10.0);
    down[static_cast<std::size_t>(i)]->setEnabled(editor_->Factors()[static_cast<std::size_t>(i)] > 0);
  }
}

void GanglinienDialog::onOk() {
  // Ok checks the curve and the name and, on success, yields the value kept in added_.
  const auto r = editor_->Ok(name->text().toStdString());
  if (!r) {
    // The editor stays open so that the user can correct the hydrograph or its name.
    warn(Q(r.error().message));
    return;
  }
  added_ = *r;
  accept();
}

}  // namespace lomira::gui
