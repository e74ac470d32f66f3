// "Regionalisierungs-Rechner": input fields, the curve-number reference table and the result.
#include "tools/regio_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "tools/warn_box.h"
#include "dialogs/help_window.h"
#include "forms/help_pages.h"

namespace lomira::gui {

namespace {
// Turns the core's UTF-8 label and table texts into QStrings.
QString U(const char* text) { return QString::fromUtf8(text); }
}  // namespace

// The rain row is copied into rain_, and every "Rechnen" uses this copy, so later changes to the
// project's row do not reach an open dialog.
RegioDialog::RegioDialog(const TSpenden& rain, QWidget* parent) : QDialog(parent), rain_(rain) {
  setWindowTitle(QStringLiteral("Regionalisierungs-Rechner"));
  setObjectName(QStringLiteral("RegioDialog"));
  warn = WarnBox(this);

  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* grid = new QGridLayout;
  // Builds one row for each of the four kRegioEingaben entries: label, symbol, input field and
  // unit. Each field takes its symbol as its object name.
  for (int i = 0; i < 4; ++i) {
    const TRegioEingabeInfo& info = kRegioEingaben[static_cast<std::size_t>(i)];
    grid->addWidget(new QLabel(U(info.Label)), i, 0);
    grid->addWidget(new QLabel(U(info.Symbol)), i, 1);
    inputs[static_cast<std::size_t>(i)] = new QLineEdit;
    inputs[static_cast<std::size_t>(i)]->setObjectName(U(info.Symbol));
    // Sets the minimum width to fit ten characters such as "0000000,00" in the dialog's font.
    inputs[static_cast<std::size_t>(i)]->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000,00")));
    grid->addWidget(inputs[static_cast<std::size_t>(i)], i, 2);
    grid->addWidget(new QLabel(U(info.Einheit)), i, 3);
  }
  left->addLayout(grid);
  auto* note = new QLabel(U(kRegioHinweis));
  note->setWordWrap(true);
  left->addWidget(note);
  auto* rechnenButton = new QPushButton(QStringLiteral("Rechnen"));
  // "Rechnen" is the default button, so Enter in an input field computes. The other buttons have
  // autoDefault off so they never take over Enter.
  rechnenButton->setDefault(true);
  connect(rechnenButton, &QPushButton::clicked, this, &RegioDialog::rechnen);
  auto* resultRow = new QHBoxLayout;
  resultRow->addWidget(rechnenButton);
  resultRow->addWidget(new QLabel(U(kRegioErgebnisLabel)));
  result = new QLineEdit;
  result->setObjectName(QStringLiteral("Hq1pnat"));
  result->setReadOnly(true);
  result->setAlignment(Qt::AlignRight);
  result->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000,00")));
  resultRow->addWidget(result);
  resultRow->addWidget(new QLabel(U(kRegioErgebnisEinheit)));
  left->addLayout(resultRow);
  // The rain name is shown once at construction, matching the copy held in rain_.
  left->addWidget(new QLabel(QStringLiteral("Bemessungsregen: ") + QString::fromStdString(rain_.Name)));
  left->addStretch();
  auto* close = new QPushButton(QStringLiteral("&Schließen"));
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* hilfe = new QPushButton(QStringLiteral("&Hilfe"));
  hilfe->setObjectName(QStringLiteral("Hilfe"));
  hilfe->setAutoDefault(false);
  connect(hilfe, &QPushButton::clicked, this, [this] { ShowHelp(this, QString::fromLatin1(kHelpPageTools)); });
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch(1);
  closeRow->addWidget(hilfe);
  closeRow->addWidget(close);
  left->addLayout(closeRow);
  layout->addLayout(left);

  auto* reference = new QGroupBox(U(kCNTabellenTitel));
  auto* refLayout = new QVBoxLayout(reference);
  // Creates one row per kCNTabelle entry, with land use in column 0 and its four CN values in
  // columns 1 to 4.
  cnTable = new QTableWidget(static_cast<int>(kCNTabelle.size()), 5);
  QStringList headers;
  for (const char* h : kCNSpalten) headers << U(h);
  cnTable->setHorizontalHeaderLabels(headers);
  cnTable->verticalHeader()->hide();
  cnTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int r = 0; r < static_cast<int>(kCNTabelle.size()); ++r) {
    const TCNZeile& row = kCNTabelle[static_cast<std::size_t>(r)];
    cnTable->setItem(r, 0, new QTableWidgetItem(U(row.Bodennutzung)));
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(QString::number(row.CN[static_cast<std::size_t>(c)]));
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      cnTable->setItem(r, c + 1, item);
    }
  }
  cnTable->resizeColumnsToContents();
  refLayout->addWidget(cnTable);
  for (const char* text : kBodentypen) {
    auto* label = new QLabel(U(text));
    label->setWordWrap(true);
    refLayout->addWidget(label);
  }
  layout->addWidget(reference, 1);
  resize(1100, 560);
}

// Copies the four texts unparsed into the calculator, which does its own reading. The result field
// shows the calculator's result text even when the calculation fails, and the warning follows.
void RegioDialog::rechnen() {
  for (std::size_t i = 0; i < inputs.size(); ++i) rechner_.Eingaben[i] = inputs[i]->text().toStdString();
  const auto r = rechner_.Rechnen(rain_);
  result->setText(QString::fromStdString(rechner_.Ergebnis()));
  if (!r) warn(QString::fromStdString(r.error().message));
}

}  // namespace lomira::gui
