// lomira21-cli results: loads a saved result set and prints one of its tables.
#include "results_command.h"

#include <cstdio>
#include <string>

#include "report/xlsx_export.h"
#include "simulation/result_filter.h"
#include "simulation/results.h"
#include "simulation/results_file.h"
#include "simulation/run_results.h"

namespace lomira::cli {
namespace {

// Loads one saved result set, looks up one of its tables by name, applies the optional filter and
// then either prints the selected rows as tab-separated text or writes them as a one-sheet
// workbook.
class TResultsCommand : public TCliCommand {
 public:
  explicit TResultsCommand(CLI::App& app) {
    sub_ = app.add_subcommand(
        "results", "Gibt eine Tabelle gespeicherter Simulationsergebnisse tabulatorgetrennt auf "
                   "der Standardausgabe aus (Zahlen mit Dezimalpunkt)");
    GermanHelp(*sub_);
    sub_->add_option("ERGEBNIS", file_, "Eine Datei des Ergebnissatzes (.S21)")
        ->required()
        ->type_name("DATEI");
    sub_->add_option("TABELLE", table_, "Name der Ergebnistabelle, z. B. CDSSumA128")
        ->required()
        ->type_name("NAME");
    sub_->add_option("--filter", filter_,
                     "Filtertext wie in den Ergebnisansichten, z. B. \"Jahr = 'Simulation'\"")
        ->type_name("TEXT");
    sub_->add_option("--xlsx", xlsx_,
                     "Die Tabelle als Arbeitsmappe (.xlsx) in diese Datei schreiben statt sie "
                     "auszugeben")
        ->type_name("DATEI");
  }

  bool Parsed() const override { return sub_->parsed(); }

  int Run() override {
    TDataModule2 store;
    auto loaded = LoadResults(store, file_);
    if (!loaded) {
      PrintErrorLines(FehlerText(loaded.error()));
      return kExitBadInput;
    }
    if (!loaded->Notice.empty()) PrintError(loaded->Notice);
    // Tables of the set that could not be read stay empty; the rest is there.
    if (!loaded->Message.empty()) PrintErrorLines(loaded->Message);
    // The lookup is made in the loaded store, so a name is unknown both when no such table exists
    // and when the set did not provide it.
    const TTable* table = FindResultTable(store, table_);
    if (!table) {
      PrintError(file_ + ": Unbekannte Ergebnistabelle „" + table_ + "“");
      return kExitBadInput;
    }
    // ApplyFilter returns the selected rows or an error; a filter text it cannot use stops the
    // command with its message and the bad-input status.
    auto rows = ApplyFilter(*table, filter_);
    if (!rows) {
      PrintError("Filter „" + filter_ + "“: " + rows.error().message);
      return kExitBadInput;
    }
    // With --xlsx the rows go only into the workbook, on a sheet named after the table, and stdout
    // stays empty.
    if (!xlsx_.empty()) {
      TWorkbookSheet sheet{table->Name(), table, *rows};
      if (auto written = WriteWorkbook({sheet}, xlsx_); !written) {
        PrintError(FehlerText(written.error()));
        return kExitBadInput;
      }
      return kExitOk;
    }
    // Only the filtered rows are turned into text and written in one fwrite.
    const std::string text = TableText(*table, *rows);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitOk;
  }

 private:
  CLI::App* sub_ = nullptr;
  std::string file_;
  std::string table_;
  std::string filter_;
  std::string xlsx_;
};

}  // namespace

std::unique_ptr<TCliCommand> AddResultsCommand(CLI::App& app) {
  return std::make_unique<TResultsCommand>(app);
}

}  // namespace lomira::cli
