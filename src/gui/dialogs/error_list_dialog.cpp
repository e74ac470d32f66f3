/*
 * Shows the protocol of errors found while loading a project, read-only and unwrapped, below a red
 * notice and advice text. The dialog keeps its own copy of the lines. The print button prints that
 * copy after the user confirms a print dialog. print() spreads the lines over as many pages as
 * needed.
 */
#include "dialogs/error_list_dialog.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace lomira::gui {

ErrorListDialog::ErrorListDialog(QStringList protocol, QWidget* parent) : QDialog(parent), lines_(std::move(protocol)) {
  setObjectName(QStringLiteral("FehlerDlg"));
  setWindowTitle(QStringLiteral("Fehlermeldung"));
  auto* note = new QLabel(
      QStringLiteral("Beim Laden eines Projekts hat Lomira Fehler endeckt und diese - soweit möglich - korrigiert."));
  note->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  note->setWordWrap(true);
  auto* advice = new QLabel(QStringLiteral("\nBitte lesen Sie die unten stehenden Informationen sorgfältig und "
                                           "befolgen Sie die Vorschläge!\nMöglicherweise müssen Sie Komponenten neu "
                                           "anlegen oder Eingabedaten überprüfen."));
  advice->setWordWrap(true);
  lines = new QPlainTextEdit;
  lines->setReadOnly(true);
  lines->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The protocol is joined for display, and lines_ stays unchanged for printing.
  lines->setPlainText(lines_.join(QLatin1Char('\n')));
  auto* buttons = new QDialogButtonBox;
  QPushButton* printButton = buttons->addButton(QStringLiteral("Drucken"), QDialogButtonBox::ActionRole);
  buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
  connect(printButton, &QPushButton::clicked, this, &ErrorListDialog::print);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note);
  layout->addWidget(advice);
  layout->addWidget(lines, 1);
  layout->addWidget(buttons);
  resize(640, 420);
}

void ErrorListDialog::print() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  // A cancelled print dialog prints nothing and starts no page.
  if (dialog.exec() != QDialog::Accepted) return;
  QPainter painter(&printer);
  // The line step is measured with the printer as the paint device, so it is in printer pixels,
  // like the coordinates below.
  const int step = QFontMetrics(painter.font(), &printer).height();
  const int pageBottom = painter.viewport().height();
  int y = 200;
  // Longer protocols continue on further pages.
  for (const QString& line : lines_) {
    // A new page starts when the next line would reach past a 100-pixel bottom margin; each page
    // starts again at y = 200, with the same 200-pixel left indent.
    if (y + step > pageBottom - 100) {
      printer.newPage();
      y = 200;
    }
    painter.drawText(200, y, line);
    y += step;
  }
}

}  // namespace lomira::gui
