// "Regenspenden": grid, chart and edit panel on the core's dialog model.
#include "tools/kostra_dialog.h"

#include <QApplication>
#include <QChart>
#include <QLocale>
#include <QChartView>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPushButton>
#include <QTableWidget>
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
// Converts the core's std::string values to QString; fromStdString reads them as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }
// Wraps the core's C-string tables, such as headers, field labels and units, as UTF-8 QStrings.
QString U(const char* text) { return QString::fromUtf8(text); }
}  // namespace

// result_ starts as the given name. Closing the dialog without either button, for example with
// Escape, skips onAbbrechen, so result() still returns that name.
KostraDialog::KostraDialog(TKostraList& table, const QString& givenName, QWidget* parent)
    : QDialog(parent), editor_(table, givenName.toStdString()), result_(givenName) {
  setWindowTitle(QStringLiteral("Regenspenden"));
  setObjectName(QStringLiteral("KostraDialog"));
  // Callers replace warn after construction so that refusals go through their own hooks.
  warn = WarnBox(this);
  auto* layout = new QVBoxLayout(this);

  // Column 0 holds the row name and columns 1..kKostraWerte hold the values. Rows are added only
  // by fillList.
  list = new QTableWidget(0, 1 + kKostraWerte);
  list->setObjectName(QStringLiteral("Liste"));
  QStringList headers;
  for (const char* h : kKostraSpalten) headers << U(h);
  list->setHorizontalHeaderLabels(headers);
  list->verticalHeader()->hide();
  // The grid is read-only; values change only through the edit panel and the editor.
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setShowGrid(true);
  // Makes room for about seven rows: seven default row heights plus 4 pixels for the frame.
  list->setMinimumHeight(list->verticalHeader()->defaultSectionSize() * 7 + 4);
  layout->addWidget(list, 2);

  auto* middle = new QHBoxLayout;
  panel = new QGroupBox(QStringLiteral("Regenreihe ändern"));
  auto* grid = new QGridLayout(panel);
  // Runs 1 + kKostraWerte times, once per entry of panelFields. textEdited fires only on user
  // input, so the setText calls in openPanel do not send the texts back to the editor.
  for (int f = 0; f <= kKostraWerte; ++f) {
    auto* edit = new QLineEdit;
    edit->setObjectName(U(kKostraFelder[static_cast<std::size_t>(f)]).trimmed());
    // This dialog watches each field's focus so that eventFilter can show the field's range hint
    // in the status line.
    edit->installEventFilter(this);
    panelFields[static_cast<std::size_t>(f)] = edit;
    connect(edit, &QLineEdit::textEdited, this,
            [this, f](const QString& text) { editor_.SetPanelText(f, text.toStdString()); });
  }
  panelFields[0]->setMaxLength(static_cast<int>(kKostraNameLength));
  grid->addWidget(new QLabel(U(kKostraFelder[0])), 0, 0);
  grid->addWidget(panelFields[0], 0, 1, 1, 3);
  grid->addWidget(new QLabel(U(kKostraFelder[1])), 1, 0);
  grid->addWidget(panelFields[1], 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Dauerstufe D")), 2, 0);
  grid->addWidget(new QLabel(QStringLiteral("l/(s*ha)")), 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Dauerstufe D")), 2, 2);
  grid->addWidget(new QLabel(QStringLiteral("l/(s*ha)")), 2, 3);
  // Places fields 2..19 in two columns of nine. For example, k = 10 gives row 3 + 1 = 4, grid
  // column 2, and label and field index 12.
  for (int k = 0; k < 18; ++k) {
    const int row = 3 + k % 9;
    const int column = k < 9 ? 0 : 2;
    grid->addWidget(new QLabel(U(kKostraFelder[static_cast<std::size_t>(k + 2)])), row, column);
    grid->addWidget(panelFields[static_cast<std::size_t>(k + 2)], row, column + 1);
  }
  uebernehmen = new QPushButton(QStringLiteral("&Übernehmen"));
  verwerfen = new QPushButton(QStringLiteral("&Verwerfen"));
  // Row 12 is the first row below the last value row, which is 3 + 8 = 11.
  grid->addWidget(uebernehmen, 12, 1);
  grid->addWidget(verwerfen, 12, 3);
  middle->addWidget(panel);

  auto* rainChart = new QChart;
  // Axis numbers with the decimal comma, as everywhere in the program.
  rainChart->setLocalizeNumbers(true);
  rainChart->setLocale(QLocale(QLocale::German, QLocale::Germany));
  rainChart->legend()->hide();
  rainChart->setTitle(QStringLiteral("Regenspende r über Dauerstufe D"));
  series_ = new QLineSeries;
  rainChart->addSeries(series_);
  // The duration axis is logarithmic and fixed at 5 to 4320 minutes; showChart sets only the y
  // range.
  auto* xAxis = new QLogValueAxis;
  xAxis->setTitleText(QStringLiteral("D [min]"));
  xAxis->setLabelFormat(QStringLiteral("%.0f"));  // localized numbers know no %g
  xAxis->setRange(5, 4320);
  auto* yAxis = new QValueAxis;
  yAxis->setTitleText(QStringLiteral("r [l/(s*ha)]"));
  // Attaching x before y makes attachedAxes() list the y axis at index 1, which showChart relies
  // on. Both axes must be added to the chart before they are attached.
  rainChart->addAxis(xAxis, Qt::AlignBottom);
  rainChart->addAxis(yAxis, Qt::AlignLeft);
  series_->attachAxis(xAxis);
  series_->attachAxis(yAxis);
  chart = new QChartView(rainChart);
  chart->setRenderHint(QPainter::Antialiasing);
  chart->setMinimumSize(360, 260);
  middle->addWidget(chart, 1);
  layout->addLayout(middle, 3);

  auto* buttons = new QHBoxLayout;
  aendern = new QPushButton(QStringLiteral("&Ändern..."));
  neu = new QPushButton(QStringLiteral("&Neu..."));
  ok = new QPushButton(QStringLiteral("&OK"));
  abbrechen = new QPushButton(QStringLiteral("&Abbrechen"));
  auto* rechner = new QPushButton(QStringLiteral("&Rechner..."));
  auto* hilfe = new QPushButton(QStringLiteral("&Hilfe"));
  hilfe->setObjectName(QStringLiteral("Hilfe"));
  auto* drucken = new QPushButton(QStringLiteral("&Drucken"));
  drucken->setObjectName(QStringLiteral("Drucken"));
  buttons->addWidget(aendern);
  buttons->addWidget(neu);
  buttons->addStretch();
  buttons->addWidget(rechner);
  buttons->addWidget(drucken);
  buttons->addWidget(ok);
  buttons->addWidget(abbrechen);
  buttons->addWidget(hilfe);
  // With autoDefault off, Enter in a panel field presses no button; edits end only through
  // Übernehmen or Verwerfen.
  for (QPushButton* b : {aendern, neu, ok, abbrechen, rechner, hilfe, drucken, uebernehmen, verwerfen}) b->setAutoDefault(false);
  layout->addLayout(buttons);
  status = new QLabel;
  status->setObjectName(QStringLiteral("Status"));
  status->setFrameShape(QFrame::StyledPanel);
  layout->addWidget(status);

  // Only the row argument is used. While the panel is open, selection changes are ignored so that
  // the edited row stays selected in the editor.
  connect(list, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (editor_.Editing()) return;
    editor_.Select(row);
    showState();
  });
  // Copies every panel text from the editor into the fields, then refreshes the enabled states and
  // puts the cursor on the name.
  const auto openPanel = [this] {
    for (int f = 0; f <= kKostraWerte; ++f) panelFields[static_cast<std::size_t>(f)]->setText(Q(editor_.PanelText(f)));
    showState();
    panelFields[0]->setFocus();
  };
  // The panel opens only if the editor accepts the change request.
  connect(aendern, &QPushButton::clicked, this, [this, openPanel] {
    if (editor_.Aendern()) openPanel();
  });
  // Neu changes the editor's rows first, so the grid is refilled before the panel shows the new
  // row's texts.
  connect(neu, &QPushButton::clicked, this, [this, openPanel] {
    if (!editor_.Neu()) return;
    fillList();
    openPanel();
  });
  // On refusal the panel stays open with the texts as typed and the editor's message is shown.
  connect(uebernehmen, &QPushButton::clicked, this, [this] {
    const auto r = editor_.Uebernehmen();
    if (!r) {
      warn(Q(r.error().message));
      return;
    }
    fillList();
    showState();
  });
  // The grid is refilled from the editor's rows after discarding, and showState then hides the
  // panel.
  connect(verwerfen, &QPushButton::clicked, this, [this] {
    editor_.Verwerfen();
    fillList();
    showState();
  });
  connect(ok, &QPushButton::clicked, this, &KostraDialog::onOk);
  connect(abbrechen, &QPushButton::clicked, this, &KostraDialog::onAbbrechen);
  connect(rechner, &QPushButton::clicked, this, [this] { ExecUpnRechner(this); });
  // The printed table is built from the editor's current rows, not from the program's table.
  connect(drucken, &QPushButton::clicked, this, [this] {
    const TPageDocument pages = TablePrintDocument(RainTablePrint(editor_));
    if (print) print(pages);
    else previewDocument(this, pages, QStringLiteral("Regenspenden"));
  });
  connect(hilfe, &QPushButton::clicked, this, [this] { ShowHelp(this, QString::fromLatin1(kHelpPageTools)); });

  // The first fill selects the row the editor chose for the given name, if any.
  fillList();
  showState();
  resize(1100, 700);
}

// Rebuilds every row from the editor's rows. The QSignalBlocker keeps setRowCount and selectRow
// from firing currentCellChanged, which would otherwise call Select again. The selection then
// comes back from the editor.
void KostraDialog::fillList() {
  const auto& zeilen = editor_.Zeilen();
  const QSignalBlocker block(list);
  list->setRowCount(static_cast<int>(zeilen.size()));
  for (int r = 0; r < static_cast<int>(zeilen.size()); ++r) {
    const TKostraZeile& line = zeilen[static_cast<std::size_t>(r)];
    list->setItem(r, 0, new QTableWidgetItem(Q(line.Name)));
    for (int k = 0; k < kKostraWerte; ++k) {
      auto* item = new QTableWidgetItem(Q(line.Werte[static_cast<std::size_t>(k)]));
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      list->setItem(r, k + 1, item);
    }
  }
  list->resizeColumnsToContents();
  if (editor_.Selected() >= 0) {
    list->selectRow(editor_.Selected());
    list->scrollToItem(list->item(editor_.Selected(), 0));
  }
}

// While the panel is open, the grid, OK and Abbrechen are disabled, so Übernehmen or Verwerfen
// must end the edit before the dialog can close. The status hint is cleared only outside editing.
void KostraDialog::showState() {
  const bool editing = editor_.Editing();
  panel->setVisible(editing);
  list->setEnabled(!editing);
  ok->setEnabled(!editing);
  abbrechen->setEnabled(!editing);
  aendern->setEnabled(editor_.CanAendern());
  neu->setEnabled(editor_.CanNeu());
  if (!editing) status->clear();
  showChart();
}

// Plots the stored row, not the panel texts. Werte[k + 1] is paired with duration
// kRainDurations[k], and values that do not read as numbers are left out. For example, a peak of
// 250 gives a y range of 0 to 275 before nice numbers. A row with no numbers gives 0 to 1.
void KostraDialog::showChart() {
  series_->clear();
  const int selected = editor_.Selected();
  if (selected < 0) return;
  const TKostraZeile& line = editor_.Zeilen()[static_cast<std::size_t>(selected)];
  double top = 0;
  for (std::size_t k = 0; k < kRainDurations.size(); ++k) {
    const auto value = ReadTypedNumber(line.Werte[k + 1]);
    if (!value) continue;
    series_->append(kRainDurations[k], *value);
    top = std::max(top, *value);
  }
  // The cast yields null if index 1 holds no value axis, and the range is then left as it is.
  if (auto* yAxis = qobject_cast<QValueAxis*>(series_->attachedAxes().value(1))) {
    yAxis->setRange(0, top > 0 ? top * 1.1 : 1);
    yAxis->applyNiceNumbers();
  }
  chart->chart()->setTitle(Q(line.Name));
}

// When a panel field gains focus, the status line shows that field's range hint. The event is
// always passed on, so focus handling is unchanged.
bool KostraDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    for (int f = 0; f <= kKostraWerte; ++f)
      if (watched == panelFields[static_cast<std::size_t>(f)]) status->setText(Q(TKostraEditor::RangeHint(f)));
  }
  return QDialog::eventFilter(watched, event);
}

// If the editor refuses, the dialog stays open. Otherwise the chosen name and the renames are
// stored before accept(), so callers can read them after exec returns.
void KostraDialog::onOk() {
  const auto r = editor_.Ok();
  if (!r) {
    warn(Q(r.error().message));
    return;
  }
  result_ = Q(*r);
  renames_ = editor_.Umbenennungen();
  accept();
}

// The editor's Abbrechen supplies the name to report; reject() leaves the table to the editor's
// handling.
void KostraDialog::onAbbrechen() {
  result_ = Q(editor_.Abbrechen());
  reject();
}

}  // namespace lomira::gui
