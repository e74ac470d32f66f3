// Preview, printing and spreadsheet opening of the reports: the component sheets of the print
// selection and the run report of a simulation.
#pragma once

#include <QString>

#include "report/component_sheets.h"
#include "report/simulation_report.h"

class QPrinter;
class QWidget;

namespace lomira {
class TDataModule2;
class TTable;
class TK7Model;
}

namespace lomira::gui {

// Shows the pages in a print preview ("Vorschau") from which they can be printed or saved as
// PDF; portrait or landscape by the first page.
void previewDocument(QWidget* parent, const TPageDocument& document, const QString& title);

// Asks for a printer and prints the document (pages from..to of the print dialog).
void printDocument(QWidget* parent, const TPageDocument& document);
// The same on a printer the user has set up already (paper and orientation are kept).
void printDocument(QWidget* parent, const TPageDocument& document, QPrinter& printer);

// "Ergebnisse drucken": the run report of the result store (the result views' filters apply)
// in the preview, from which it is printed or saved as PDF.
void printSimulationReport(QWidget* parent, const TDataModule2& store, const TReportHeader& header);

// Puts the table on the clipboard as tab-separated text (captions first).
void copyTableToClipboard(const TTable& table);

// Writes the project workbook to file and opens it with the desktop's application for .xlsx.
// Returns the German message to show when writing or opening fails, else an empty text.
QString exportProjectWorkbook(const TK7Model& model, const QString& file);

}  // namespace lomira::gui
