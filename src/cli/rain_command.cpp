/*
 * Registers "rain import" on a CLI11 app and runs the DWD rain import when that subcommand was
 * parsed. CLI11 fills the bound members while parsing, Parsed tells the caller whether to call
 * Run, and Run converts the date texts, hands everything to ImportDwdRain and prints the summary
 * plus the paths of the rain file and its gap list. A bad date or a failed import returns the
 * bad-input status before anything goes to stdout.
 */
#include "rain_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "simulation/dwd_rain.h"

namespace lomira::cli {
namespace {

class TRainCommand : public TCliCommand {
 public:
  explicit TRainCommand(CLI::App& app) {
    rain_ = app.add_subcommand("rain", "Regenreihen: Import gemessener Niederschläge des DWD");
    rain_->require_subcommand(1);
    import_ = rain_->add_subcommand(
        "import", "Liest Stationsdateien des DWD (produkt_*.txt mit 1-, 5- oder 10-Minuten-Werten), "
                  "fügt historische und aktuelle Teile zusammen und schreibt eine Regendatei "
                  "(Zeiten in UTC) mit Lückenliste NAME_Luecken.txt daneben");
    import_->add_option("EINGABE", inputs_, "DWD-Dateien einer Station")->required();
    import_->add_option("--out", out_, "zu schreibende Regendatei (.REG)")->required();
    import_->add_option("--from", from_, "erster Tag (TT.MM.JJJJ oder JJJJ-MM-TT)");
    import_->add_option("--to", to_, "letzter Tag, eingeschlossen (TT.MM.JJJJ oder JJJJ-MM-TT)");
    import_->add_option("--interval", interval_, "Intervallbreite der Regendatei in Minuten: 5 (Format L) "
                                                 "oder 1 (Format M)")
        ->check(CLI::IsMember({5, 1}));
  }

  bool Parsed() const override { return import_->parsed(); }

  int Run() override {
    TDwdImportOptions options;
    options.interval = interval_;
    // An empty --from or --to leaves that bound of the options untouched; a text ParseRainDay
    // rejects stops the command before any file is read.
    if (!from_.empty()) {
      options.from = ParseRainDay(from_);
      if (!options.from) return BadInput("Ungültiges Datum bei --from: \"" + from_ + "\"");
    }
    if (!to_.empty()) {
      options.to = ParseRainDay(to_);
      if (!options.to) return BadInput("Ungültiges Datum bei --to: \"" + to_ + "\"");
    }
    TResult<TDwdSeries> series = ImportDwdRain(inputs_, out_, options);
    if (!series) return BadInput(FehlerText(series.error()));
    std::fputs(RainImportSummary(*series).c_str(), stdout);
    std::printf("Regendatei: %s\nLückenliste: %s\n", out_.c_str(), GapListPathFor(out_).c_str());
    return kExitOk;
  }

 private:
  CLI::App* rain_ = nullptr;
  CLI::App* import_ = nullptr;
  std::vector<std::string> inputs_;
  std::string out_, from_, to_;
  int interval_ = 5;
};

}  // namespace

std::unique_ptr<TCliCommand> AddRainCommand(CLI::App& app) { return std::make_unique<TRainCommand>(app); }

}  // namespace lomira::cli
