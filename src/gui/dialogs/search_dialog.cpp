/*
 * Filters a fixed list of entries as the user types and returns the chosen one. SearchMatches
 * holds the test itself. The dialog calls it through refill on every change of the term or of
 * either check box, and result reads the current row after the dialog closes.
 */
#include "dialogs/search_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace lomira::gui {

// wordStart tests the start of the whole entry, not of each word: with term "becken" and case
// ignored, "Becken 1" matches either way, while "Rückhaltebecken" matches only without wordStart.
QStringList SearchMatches(const QStringList& entries, const QString& term, bool caseSensitive, bool wordStart) {
  const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  QStringList out;
  for (const QString& entry : entries) {
    if (wordStart ? entry.startsWith(term, cs) : entry.contains(term, cs)) out.append(entry);
  }
  return out;
}

SearchDialog::SearchDialog(QStringList entries, QWidget* parent) : QDialog(parent), entries_(std::move(entries)) {
  setObjectName(QStringLiteral("SuchenDlg"));
  setWindowTitle(QStringLiteral("Komponente suchen"));
  term = new QLineEdit;
  term->setObjectName(QStringLiteral("Suchbegriff"));
  caseSensitive = new QCheckBox(QStringLiteral("&Groß- / Kleinschreibung unterscheiden"));
  wordStart = new QCheckBox(QStringLiteral("Suchbegriff am &Wortanfang"));
  matches = new QListWidget;
  matches->setObjectName(QStringLiteral("SuchErgebnisse"));
  auto* termLabel = new QLabel(QStringLiteral("&Such-Begriff:"));
  termLabel->setBuddy(term);
  auto* listLabel = new QLabel(QStringLiteral("Such-&Ergebnisse:"));
  listLabel->setBuddy(matches);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(term, &QLineEdit::textChanged, this, &SearchDialog::refill);
  connect(caseSensitive, &QCheckBox::toggled, this, &SearchDialog::refill);
  connect(wordStart, &QCheckBox::toggled, this, &SearchDialog::refill);
  connect(matches, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(termLabel);
  layout->addWidget(term);
  layout->addWidget(caseSensitive);
  layout->addWidget(wordStart);
  layout->addWidget(listLabel);
  layout->addWidget(matches);
  layout->addWidget(buttons);
  // Filling once here shows the list before any typing; with the term still empty the list appears
  // in full.
  refill();
}

void SearchDialog::refill() {
  matches->clear();
  matches->addItems(SearchMatches(entries_, term->text(), caseSensitive->isChecked(), wordStart->isChecked()));
  // Selecting the first match lets OK return it without a click; with no match, result() returns
  // an empty string.
  if (matches->count() > 0) matches->setCurrentRow(0);
}

QString SearchDialog::result() const {
  const QListWidgetItem* item = matches->currentItem();
  return item ? item->text() : QString();
}

}  // namespace lomira::gui
