// lomira21-cli report: the component sheets of a project, or the run report of a saved result
// set, as a PDF file; lomira21-cli export: the project workbook.
#include "report_command.h"

#include <ctime>
#include <string>
#include <vector>

#include "base/formats.h"
#include "model/k7model.h"
#include "model/nodes.h"
#include "project/app_paths.h"
#include "project/project_session.h"
#include "report/component_sheets.h"
#include "report/pdf_writer.h"
#include "report/simulation_report.h"
#include "report/xlsx_export.h"
#include "simulation/results.h"
#include "simulation/results_file.h"
#include "project/user_address.h"

namespace lomira::cli {
namespace {

// Local wall-clock time as a 17-character text DD.MM.YY HH:MM:SS, well inside the 32-byte buffer;
// localtime_r fills the caller's own struct rather than a shared static one.
std::string NowText() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d.%m.%y %H:%M:%S", &t);
  return buf;
}

// The project after its design pass, or nullptr when it cannot be opened (the message is out).
TK7Model* OpenDesigned(TProjectSession& session, const std::string& project) {
  if (!session.Open(project)) return nullptr;
  // A session model of another type makes dynamic_cast yield nullptr, which is reported here as a
  // project that cannot be opened.
  auto* model = dynamic_cast<TK7Model*>(session.CurrentModel());
  if (!model) {
    BadInput(project + ": Das Projekt kann nicht geöffnet werden");
    return nullptr;
  }
  // Both report and export get their model only through this function, so neither reads it before
  // Recalculate has run.
  model->Recalculate();
  return model;
}

// Writes one PDF: either the component sheets of the opened project or, with --results, the run
// report of a saved result set. The project is opened and recalculated in both modes, since the
// report header also takes its project fields from it.
class TReportCommand : public TCliCommand {
 public:
  explicit TReportCommand(CLI::App& app) {
    sub_ = app.add_subcommand(
        "report", "Schreibt die Komponentenblätter des vereinfachten Nachweises oder den "
                  "Ergebnisbericht eines gespeicherten Rechenlaufs als PDF-Datei");
    sub_->footer(
        "Ohne --results: die Blätter aller Komponenten in der Reihenfolge der Druckauswahl "
        "(leere Druckauswahl: alle Komponenten außer Regenschreibern in Zeichnungsreihenfolge), "
        "oder nur die mit --component genannten.\n"
        "Mit --results: der Ergebnisbericht aller Abschnitte des Ergebnissatzes.\n"
        "Eine vorhandene Ausgabedatei wird nur ersetzt, wenn die neue vollständig geschrieben "
        "ist. Exit-Status: 0 geschrieben, 2 fehlerhafte Eingabe.");
    GermanHelp(*sub_);
    sub_->add_option("PROJEKT", project_, "Projektdatei (.L21, ältere Formate .MOD und .TRE)")
        ->required()
        ->type_name("DATEI");
    sub_->add_option("--pdf", pdf_, "Ausgabedatei (.pdf)")->required()->type_name("DATEI");
    sub_->add_option("--component", components_,
                     "Komponente, deren Blätter geschrieben werden (mehrfach möglich)")
        ->type_name("NAME");
    sub_->add_option("--results", results_, "Eine Datei des Ergebnissatzes (.S21)")
        ->type_name("DATEI");
  }

  bool Parsed() const override { return sub_->parsed(); }

  int Run() override {
    TProjectSession session(TAppPaths::FromEnvironment(), ConsoleFileUi(project_, true));
    TK7Model* model = OpenDesigned(session, project_);
    if (!model) return kExitBadInput;
    // The pages carry the user's address as the program prints it; a damaged address file is
    // told and the pages go out without an address rather than with the project's old copy.
    const auto address = LoadAdresse(session.Paths());
    if (!address) {
      PrintError("Warnung: Adressdatei nicht verwendet – " + FehlerText(address.error()) +
                 " Die Seiten werden ohne Adresse geschrieben.");
    }
    FillAddressTable(model->Tables.CDSAdresse, address ? *address : TAdresse{});

    TPageDocument doc;
    if (!results_.empty()) {
      // The clash of the two options is found only after the project opened and the address
      // loaded, so a broken project is reported before it.
      if (!components_.empty()) {
        return BadInput("--component und --results schließen einander aus");
      }
      TDataModule2 store;
      // A load that fails outright prints every line of its error and stops; a partial load goes
      // on and only reports what was lost.
      auto loaded = LoadResults(store, results_);
      if (!loaded) {
        PrintErrorLines(FehlerText(loaded.error()));
        return kExitBadInput;
      }
      // Tables of the set that could not be read print as empty sections: say so.
      if (!loaded->Notice.empty()) PrintError(loaded->Notice);
      if (!loaded->Message.empty()) PrintErrorLines(loaded->Message);
      TReportHeader header;
      // The organisation comes from the address only when it loaded; the project fields stay
      // default when the model has no current net.
      if (address) header.Organisation = address->Name;
      if (const TNET* node = model->CurrentNet()) {
        header.ProjectName = node->PROJEKTNAME;
        header.ProjectNumber = node->NUMMER;
        header.Variant = node->VARIANTE;
        header.Client = node->AUFTRAGGEBER;
      }
      // The header time is when the report is built, not when the result set was computed.
      header.DateTimeText = NowText();
      doc = BuildSimulationReport(store, header).Run();
    } else {
      std::vector<std::string> names;
      if (components_.empty()) {
        // The saved print selection is cleaned against the model first; if nothing printable
        // remains, every printable component is used instead.
        names = CleanPrintList(*model, model->PrintSelection);
        if (names.empty()) names = PrintableComponents(*model);
      } else {
        // Each name is looked up on its own, so the names keep the order given and a repeated name
        // prints its sheets again; the first unknown name stops with nothing written.
        for (const std::string& c : components_) {
          const std::vector<std::string> found = CleanPrintList(*model, {c});
          if (found.empty()) {
            return BadInput(project_ + ": Die Komponente „" + c +
                            "“ ist im Projekt nicht vorhanden oder hat kein Blatt");
          }
          names.push_back(found.front());
        }
      }
      doc = BuildSheets(*model, names, TSheetOptions{});
    }
    // An empty document is rejected before WritePdf is called, so an existing output file is left
    // untouched.
    if (doc.Pages.empty()) return BadInput("Der Bericht hat keine Seite; nichts geschrieben");
    // A failed write reports its error and returns the same bad-input status as wrong arguments.
    if (auto written = WritePdf(doc, pdf_); !written) {
      PrintError(FehlerText(written.error()));
      return kExitBadInput;
    }
    return kExitOk;
  }

 private:
  CLI::App* sub_ = nullptr;
  std::string project_;
  std::string pdf_;
  std::string results_;
  std::vector<std::string> components_;
};

// Opens and recalculates the project like report, then writes its tables as one workbook; neither
// the address file nor any result set is read.
class TExportCommand : public TCliCommand {
 public:
  explicit TExportCommand(CLI::App& app) {
    sub_ = app.add_subcommand(
        "export", "Schreibt die Projekttabellen als Arbeitsmappe (.xlsx), ein Tabellenblatt je "
                  "Tabelle");
    GermanHelp(*sub_);
    sub_->add_option("PROJEKT", project_, "Projektdatei (.L21, ältere Formate .MOD und .TRE)")
        ->required()
        ->type_name("DATEI");
    sub_->add_option("--xlsx", xlsx_, "Ausgabedatei (.xlsx)")->required()->type_name("DATEI");
  }

  bool Parsed() const override { return sub_->parsed(); }

  int Run() override {
    TProjectSession session(TAppPaths::FromEnvironment(), ConsoleFileUi(project_, true));
    TK7Model* model = OpenDesigned(session, project_);
    if (!model) return kExitBadInput;
    if (auto written = WriteProjectWorkbook(*model, xlsx_); !written) {
      PrintError(FehlerText(written.error()));
      return kExitBadInput;
    }
    return kExitOk;
  }

 private:
  CLI::App* sub_ = nullptr;
  std::string project_;
  std::string xlsx_;
};

}  // namespace

// The returned object owns the members CLI11 writes into while parsing, so the caller must keep it
// alive until Run has finished.
std::unique_ptr<TCliCommand> AddReportCommand(CLI::App& app) {
  return std::make_unique<TReportCommand>(app);
}

std::unique_ptr<TCliCommand> AddExportCommand(CLI::App& app) {
  return std::make_unique<TExportCommand>(app);
}

}  // namespace lomira::cli
