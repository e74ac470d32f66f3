// lomira21-cli simulate: opens a project, runs the long-term simulation over a period and
// writes the findings, the run report and chosen result tables as tab-separated text.
#include "simulate_command.h"

#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/text.h"
#include "project/app_paths.h"
#include "project/project_session.h"
#include "model/k7model.h"
#include "simulation/results.h"
#include "simulation/results_file.h"
#include "simulation/run_results.h"
#include "simulation/simulation.h"
#include "simulate_batch.h"

namespace lomira::cli {
namespace {

namespace fs = std::filesystem;

// Set by Ctrl-C; the run looks at it once per simulated day.
std::atomic<bool> gInterrupted{false};
// Only a lock-free atomic may be touched from a signal handler, which is what OnInterrupt does.
static_assert(std::atomic<bool>::is_always_lock_free);

// The handler does nothing but set the flag; the running simulation picks it up at its next
// progress call.
extern "C" void OnInterrupt(int) { gInterrupted.store(true); }

// Catches SIGINT while it lives. The handler is reset by the first signal, so a second Ctrl-C
// ends the program at once.
class TInterruptGuard {
 public:
  // The flag is cleared so an interrupt from an earlier run does not cancel this one; the previous
  // disposition is kept for the destructor.
  TInterruptGuard() {
    gInterrupted.store(false);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, &previous_);
  }
  // Restores the saved disposition, whether or not a Ctrl-C has meanwhile reset the handler.
  ~TInterruptGuard() { sigaction(SIGINT, &previous_, nullptr); }
  TInterruptGuard(const TInterruptGuard&) = delete;
  TInterruptGuard& operator=(const TInterruptGuard&) = delete;

 private:
  struct sigaction previous_ {};
};

// The progress line on a terminal: bar, percent, simulated date and simulated days per second.
class TProgressLine {
 public:
  // When disabled, Show returns at once and Clear has nothing to remove.
  explicit TProgressLine(bool enabled) : enabled_(enabled) {}

  void Show(TDateTime clock, int percent) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    // The first call records both the wall time and the simulated time, against which every later
    // speed is measured.
    if (!started_) {
      started_ = true;
      startWall_ = now;
      startClock_ = clock;
    } else if (now - lastShown_ < std::chrono::milliseconds(100) && percent == lastPercent_) {
      return;
    }
    lastShown_ = now;
    lastPercent_ = percent;
    const double seconds = std::chrono::duration<double>(now - startWall_).count();
    // Simulated days per wall second since the first call, e.g. 365 days in 10 s gives 36.5; zero
    // until time has passed.
    const double speed = seconds > 0 ? (clock - startClock_) / seconds : 0.0;
    constexpr int kWidth = 30;
    // The integer division rounds down: 50 % fills 15 of the 30 cells, 99 % fills 29.
    const int filled = percent * kWidth / 100;
    const std::string line =
        fmt::format("\r[{}{}] {:3d} %  {}  {:.1f} Tage/s ", std::string(filled, '#'),
                    std::string(kWidth - filled, '-'), percent,
                    FormatIsoDateTime(clock).substr(0, 10), speed);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    shown_ = true;
  }

  // Removes the line before other output goes to stderr.
  void Clear() {
    if (!shown_) return;
    // Overwrites up to 72 columns with spaces and returns to the line start, so following text
    // begins on a clean line.
    std::fprintf(stderr, "\r%*s\r", 72, "");
    std::fflush(stderr);
    shown_ = false;
  }

 private:
  bool enabled_;
  bool started_ = false;
  bool shown_ = false;
  int lastPercent_ = -1;
  std::chrono::steady_clock::time_point startWall_{};
  std::chrono::steady_clock::time_point lastShown_{};
  TDateTime startClock_ = 0;
};

// Unlike the batch version the rows carry no project prefix; the text is written in one fwrite.
void PrintRows(FILE* out, const TTable& table) {
  std::string text;
  for (const TRecord& row : table.Rows()) {
    for (int c = 0; c < table.FieldCount(); ++c) {
      if (c > 0) text += '\t';
      text += ValueText(table.Field(c), row.values[c]);
    }
    text += '\n';
  }
  std::fwrite(text.data(), 1, text.size(), out);
}

// The comparison ignores case, so ".s21" passes as well.
bool HasS21Extension(const std::string& file) {
  const std::string ext = fs::path(file).extension().string();
  return SameTextIgnoringCase(ext, ".S21");
}

// Runs one project with its report, printed tables and optional result set, or several projects
// through the batch runner. Every check that needs no project is done before the project is
// opened.
class TSimulateCommand : public TCliCommand {
 public:
  explicit TSimulateCommand(CLI::App& app) {
    sub_ = app.add_subcommand(
        "simulate",
        "Rechnet die Langzeitsimulation des Projekts über den Zeitraum. Befunde der Vorprüfung "
        "gehen tabulatorgetrennt (Schwere, Gegenstand, Text) auf die Fehlerausgabe, der "
        "Simulationsbericht auf die Standardausgabe. Exit-Status: 0 abgeschlossen, 1 "
        "Vorprüfung fehlgeschlagen, 2 fehlerhafte Eingabe, 130 mit Strg+C abgebrochen");
    GermanHelp(*sub_);
    sub_->add_option("PROJEKT", projects_,
                     "Projektdatei (.L21, ältere Formate .MOD und .TRE); mehrere Projekte (Varianten) "
                     "rechnen nebeneinander und geben je Projekt eine Zeile aus: Datei, Exit-Status, "
                     "Ergebnis, Rechenzeit in s, gespeicherter Ergebnissatz")
        ->required()
        ->type_name("DATEI");
    sub_->add_option("--from", from_,
                     "Bilanzierungsbeginn: JJJJ-MM-TT oder TT.MM.JJJJ, optional mit Uhrzeit "
                     "HH:MM[:SS]")
        ->required()
        ->type_name("DATUM");
    sub_->add_option("--to", to_,
                     "Bilanzierungsende, Form wie --from; ohne Uhrzeit 00:00 Uhr des Tages "
                     "(das ganze Jahr 2020: --to 2021-01-01)")
        ->required()
        ->type_name("DATUM");
    sub_->add_option("--save", save_,
                     "Ergebnisse als Ergebnissatz speichern (BASIS.S21 schreibt "
                     "BASIS_CDSReport.s21, BASIS_<Tabelle>.xml und zuletzt das "
                     "Inhaltsverzeichnis BASIS_Inhalt.txt; ein gleichzeitiges Speichern "
                     "desselben Satzes wird abgewiesen)")
        ->type_name("BASIS.S21");
    // Each --print takes one name and repeated uses are all kept, in the order given.
    sub_->add_option("--print", print_,
                     "Ergebnistabelle nach dem Bericht ausgeben (wiederholbar), z. B. CDSSumA128")
        ->type_name("TABELLE")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    sub_->add_flag("--quiet", quiet_, "Keine Fortschrittsanzeige und keine Meldungen");
    sub_->add_option("--jobs", jobs_,
                     "Mehrere Projekte: so viele gleichzeitig rechnen (Vorgabe: Anzahl der Kerne)")
        ->type_name("N");
    sub_->add_option("--save-dir", saveDir_,
                     "Ergebnisse jedes Projekts als Ergebnissatz ORDNER/<Projektname>.S21 speichern")
        ->type_name("ORDNER");
  }

  bool Parsed() const override { return sub_->parsed(); }

  int Run() override {
    // Ctrl-C from here on cancels the run at its first daily progress point.
    TInterruptGuard guard;
    // Everything that can be checked before the run is checked first.
    const auto from = ParseRunDate(from_);
    if (!from) return BadInput("--from: " + from.error().message);
    const auto to = ParseRunDate(to_);
    if (!to) return BadInput("--to: " + to.error().message);
    // Several projects go to RunVariants before any single-project check, which applies its own
    // rules.
    if (projects_.size() > 1) return RunVariants(*from, *to);
    project_ = projects_.front();
    if (!saveDir_.empty()) {
      if (!save_.empty()) return BadInput("--save und --save-dir schließen einander aus");
      save_ = BatchResultPath(saveDir_, project_);
    }
    // The extension check follows the --save-dir mapping, whose ".S21" always passes.
    if (!save_.empty() && !HasS21Extension(save_)) {
      return BadInput(save_ + ": Ungültige Datei-Extension");
    }
    // A target that cannot take the set is named now, not after the whole run.
    if (!save_.empty()) {
      if (auto target = CheckResultTarget(save_); !target) {
        return BadInput("--save: " + target.error().message);
      }
    }
    {
      // A freshly constructed store is used only to look up table names, so a misspelt --print
      // name fails before the project is opened.
      const TDataModule2 names;
      for (const std::string& table : print_) {
        if (!FindResultTable(names, table)) {
          return BadInput("--print: Unbekannte Ergebnistabelle „" + table + "“");
        }
      }
    }

    TProjectSession session(TAppPaths::FromEnvironment(), ConsoleFileUi(project_, quiet_));
    // A failed Open has already reported itself through the console UI, so only the status is
    // returned.
    if (!session.Open(project_)) return kExitBadInput;
    auto* model = dynamic_cast<TK7Model*>(session.CurrentModel());
    if (!model) return BadInput(project_ + ": Das Projekt kann nicht geöffnet werden");

    TDataModule2 store;
    TResultRecorder recorder(store);
    recorder.BeginRun();
    TSimulation run(*model, recorder);
    run.ProjectFolder = ProjectFolder(project_);

    // The bar is drawn only when not quiet and stderr is a terminal, so redirected output gets no
    // carriage returns.
    TProgressLine progress(!quiet_ && isatty(fileno(stderr)));
    const TResult<TRunOutcome> outcome = run.Run(*from, *to, [&](TDateTime clock, int percent) {
      progress.Show(clock, percent);
      return !gInterrupted.load();
    });
    // The bar is removed before any row is written, so rows never share its line.
    progress.Clear();
    if (!outcome) {
      // A script that failed during the run: its rows, and the SHOW texts up to the failure.
      PrintRows(stderr, store.Table("CDSFehler"));
      PrintRows(stdout, store.Table("CDSReport"));
      return BadInput(FehlerText(outcome.error()));
    }

    // The run's notices (gauge warnings, the slope error) repeat rows of the error table.
    PrintRows(stderr, store.Table("CDSFehler"));
    PrintRows(stdout, store.Table("CDSReport"));

    // Rows are printed before the status is examined, so findings also appear for a rejected
    // period or a failed pre-run check.
    switch (outcome->Status) {
      case TRunStatus::InvalidPeriod:
        return BadInput(outcome->Message);
      case TRunStatus::SetupFailed:
        if (!quiet_) PrintError(outcome->Message);
        return kExitCheckFailed;
      case TRunStatus::Cancelled:
        if (!quiet_) PrintError("Simulation abgebrochen; keine Ergebnisse gespeichert");
        return kExitCancelled;
      case TRunStatus::Finished:
        break;
    }
    // The names were checked against a fresh store before the run, and the result store is read
    // for the same names here.
    for (const std::string& name : print_) {
      const std::string text = TableText(*FindResultTable(store, name));
      std::fwrite(text.data(), 1, text.size(), stdout);
    }
    // Saving happens only after a finished run; the cancelled branch returns earlier, as its
    // message says.
    if (!save_.empty()) {
      if (auto saved = SaveResults(store, save_, TResultPeriod{*from, *to}); !saved) {
        return BadInput(FehlerText(saved.error()));
      }
    }
    // The outcome message comes last on stderr, after the tables and the save.
    if (!quiet_) PrintError(outcome->Message);
    return kExitOk;
  }

 private:
  // Several projects: checked as a whole before the first run starts, then run side by side.
  int RunVariants(TDateTime from, TDateTime to) {
    // Zero means one thread per core; only a negative count is refused.
    if (jobs_ < 0) return BadInput("--jobs: Die Anzahl muss mindestens 1 sein");
    if (!save_.empty()) return BadInput("--save gilt für ein Projekt; für mehrere: --save-dir ORDNER");
    if (!print_.empty()) return BadInput("--print gilt für ein Projekt");
    if (const std::string clash = DuplicateResultNames(projects_); !clash.empty()) {
      return BadInput(clash);
    }
    // Every target is checked before any project runs, so one unusable name stops the whole batch
    // at once.
    if (!saveDir_.empty()) {
      for (const std::string& project : projects_) {
        if (auto target = CheckResultTarget(BatchResultPath(saveDir_, project)); !target) {
          return BadInput("--save-dir: " + target.error().message);
        }
      }
    }
    TBatchOptions options;
    options.Projects = projects_;
    options.From = from;
    options.To = to;
    options.Jobs = jobs_;
    options.SaveDir = saveDir_;
    options.Quiet = quiet_;
    // The same flag reaches every worker; the guard in Run stays alive while the batch runs, so
    // Ctrl-C cancels all projects.
    return RunSimulateBatch(options, gInterrupted);
  }

  CLI::App* sub_ = nullptr;
  std::vector<std::string> projects_;
  int jobs_ = 0;
  std::string saveDir_;
  std::string project_;
  std::string from_;
  std::string to_;
  std::string save_;
  std::vector<std::string> print_;
  bool quiet_ = false;
};

}  // namespace

std::unique_ptr<TCliCommand> AddSimulateCommand(CLI::App& app) {
  return std::make_unique<TSimulateCommand>(app);
}

}  // namespace lomira::cli
