// Report preview and printing through Qt Print Support.
#include "report/report_printing.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QUrl>

#include "report/page_painter.h"
#include "report/table_text.h"
#include "report/xlsx_export.h"

namespace lomira::gui {

namespace {

// Applies the document's title, A4 paper and full-page mode to a fresh printer; an empty document
// gets portrait.
void setUpPrinter(QPrinter& printer, const TPageDocument& document) {
  printer.setDocName(QString::fromStdString(document.Title));
  printer.setPageSize(QPageSize(QPageSize::A4));
  // A first page of 297 × 210 mm is wider than high and gives landscape; equal width and height
  // stay portrait.
  const bool landscape = !document.Pages.empty() &&
                         document.Pages.front().WidthMm > document.Pages.front().HeightMm;
  printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setFullPage(true);
}

}  // namespace

void previewDocument(QWidget* parent, const TPageDocument& document, const QString& title) {
  QPrinter printer(QPrinter::HighResolution);
  setUpPrinter(printer, document);
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setWindowTitle(title);
  // The preview asks for pages whenever it redraws; the lambda holds the document by reference,
  // which stays valid because exec() below blocks until the dialog closes.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&document](QPrinter* p) { paintDocument(*p, document); });
  dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
  dialog.exec();
}

void printDocument(QWidget* parent, const TPageDocument& document) {
  QPrinter printer(QPrinter::HighResolution);
  setUpPrinter(printer, document);
  printDocument(parent, document, printer);
}

void printDocument(QWidget* parent, const TPageDocument& document, QPrinter& printer) {
  // With nothing to print there is a beep instead of an empty print dialog, and the caller's
  // printer is left untouched.
  if (document.Pages.empty()) {
    QApplication::beep();
    return;
  }
  printer.setDocName(QString::fromStdString(document.Title));
  printer.setFullPage(true);
  QPrintDialog dialog(&printer, parent);
  // The dialog's page range is limited to 1 up to the number of pages, e.g. 1 to 12 for twelve
  // sheets.
  dialog.setMinMax(1, static_cast<int>(document.Pages.size()));
  if (dialog.exec() != QDialog::Accepted) return;
  // from and to stay 0 unless the user chose a page range; the printer's page numbers go to
  // paintDocument unchanged.
  int from = 0, to = 0;
  if (printer.printRange() == QPrinter::PageRange) {
    from = printer.fromPage();
    to = printer.toPage();
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool painted = paintDocument(printer, document, from, to);
  // The cursor is restored before any warning, so the message box does not show the wait cursor.
  QApplication::restoreOverrideCursor();
  if (!painted) {
    QMessageBox::warning(parent, QStringLiteral("Drucken"),
                         QStringLiteral("Zeichenfläche konnte nicht zugeordnet werden"));
  }
}

void printSimulationReport(QWidget* parent, const TDataModule2& store, const TReportHeader& header) {
  TReportHeader h = header;
  // A header without a date text gets the current time as two-digit day, month and year followed
  // by the time of day.
  if (h.DateTimeText.empty()) {
    h.DateTimeText = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yy hh:mm:ss")).toStdString();
  }
  const TPageDocument document = BuildSimulationReport(store, h).Run();
  if (document.Pages.empty()) {
    QApplication::beep();
    return;
  }
  previewDocument(parent, document, QStringLiteral("Druckvorschau"));
}

void copyTableToClipboard(const TTable& table) {
  QApplication::clipboard()->setText(QString::fromStdString(ClipboardText(table)));
}

QString exportProjectWorkbook(const TK7Model& model, const QString& file) {
  // A failed write returns the error's text, and the file is not opened.
  if (auto written = WriteProjectWorkbook(model, file.toStdString()); !written) {
    return QString::fromStdString(written.error().message);
  }
  // The workbook exists at this point, so the message says it was written even when no application
  // opens it.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
    return QStringLiteral("Die Arbeitsmappe \"%1\" wurde geschrieben, konnte aber mit keinem "
                          "Tabellenkalkulationsprogramm geöffnet werden.")
        .arg(file);
  }
  return {};
}

}  // namespace lomira::gui
