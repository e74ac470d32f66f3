// lomira21-cli event: the long-term run over a period, then the re-run of one of its events
// with follow-up days, printing the chosen component's table. lomira21-cli calibrate: the
// calibration run over a measured series, printing VOL, REFF and SA.
#include "event_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "base/numbers.h"
#include "data/atomic_file.h"
#include "model/k7model.h"
#include "project/app_paths.h"
#include "project/project_session.h"
#include "simulation/calibration.h"
#include "simulation/event_run.h"
#include "simulation/run_results.h"
#include "views/event_view.h"

namespace lomira::cli {
namespace {


// The current calendar year in local time, passed to ReadMeasuredSeries as its year argument;
// tm_year counts years since 1900, so adding 1900 gives the four-digit year. localtime_r is the
// reentrant POSIX form of localtime.
int ThisYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// The messages of a run that did not start; exit status 1 (checks) or 2 (period).
int NotRun(const TReplayOutcome& outcome) {
  // Each message becomes its own error line. Only SetupFailed maps to exit status 1; every other
  // status that did not finish, such as a faulty period, maps to 2.
  for (const std::string& m : outcome.Messages) PrintError(m);
  return outcome.Status == TRunStatus::SetupFailed ? kExitCheckFailed : kExitBadInput;
}

// The constructor binds every option to a member. Run reads those members only after CLI11 has
// parsed the command line and Parsed() has reported true.
class TEventCommand : public TCliCommand {
 public:
  explicit TEventCommand(CLI::App& app) {
    sub_ = app.add_subcommand(
        "event",
        "Rechnet die Langzeitsimulation über den Zeitraum, dann Ereignis N dieses Laufs mit K "
        "Nachlauftagen neu und gibt die Tabelle der Komponente aus (erste Spalte Zeit, dann die "
        "Spalten ihrer ersten Gruppe, tabulatorgetrennt, Dezimalpunkt)");
    // GermanHelp is called before the options are added, so they and the help flag fall into the
    // group "Optionen".
    GermanHelp(*sub_);
    sub_->add_option("PROJEKT", project_, "Projektdatei (.L21)")->required()->type_name("DATEI");
    sub_->add_option("--from", from_, "Bilanzierungsbeginn: JJJJ-MM-TT oder TT.MM.JJJJ")
        ->required()
        ->type_name("DATUM");
    sub_->add_option("--to", to_, "Bilanzierungsende, Form wie --from")->required()->type_name("DATUM");
    sub_->add_option("--component", component_, "Name der Komponente")->required()->type_name("NAME");
    sub_->add_option("--event", event_, "Nummer des Ereignisses (ab 1)")->required()->type_name("N");
    // Not required, so when --days is left out, days_ keeps its initial 0.
    sub_->add_option("--days", days_, "Nachlauftage: 0, 1, 2, 3, 4, 5, 6, 7, 14 oder 30 (Vorgabe 0)")
        ->type_name("K");
  }
  bool Parsed() const override { return sub_->parsed(); }

  int Run() override {
    // Both dates and the follow-up days are checked before the project is opened, so a mistyped
    // option fails fast with status 2 and no load.
    const auto from = ParseRunDate(from_);
    if (!from) return BadInput("--from: " + from.error().message);
    const auto to = ParseRunDate(to_);
    if (!to) return BadInput("--to: " + to.error().message);
    // days_ must equal one of the kFollowUpDays entries; for example, --days 10 is rejected with
    // status 2.
    if (std::find(std::begin(kFollowUpDays), std::end(kFollowUpDays), days_) == std::end(kFollowUpDays)) {
      return BadInput(fmt::format("--days: {} ist keine der Nachlauftage-Vorgaben 0, 1, 2, 3, 4, 5, "
                                  "6, 7, 14, 30", days_));
    }
    // The console UI is quiet, so the load protocol stays off stderr. Open reports its own
    // failures through that UI, which is why a failed Open returns 2 without a further message.
    TProjectSession session(TAppPaths::FromEnvironment(), ConsoleFileUi(project_, true));
    if (!session.Open(project_)) return kExitBadInput;
    // Only a TK7Model can run a simulation, so a session model of any other type is refused as bad
    // input.
    auto* model = dynamic_cast<TK7Model*>(session.CurrentModel());
    if (!model) return BadInput(project_ + ": Das Projekt kann nicht geöffnet werden");
    TElement* element = FindRunComponent(*model, component_);
    if (!element) {
      return BadInput("--component: Die Komponente \"" + component_ +
                      "\" ist nicht im Berechnungsablauf des Systems enthalten.");
    }
    TReplayOutcome outcome;
    // There are two failure layers. An error result (for example, unreadable input) gives status 2
    // with its FehlerText. A run that returns but did not reach Finished goes through NotRun.
    auto events = RunForEvents(*model, ProjectFolder(project_), *from, *to, outcome);
    if (!events) return BadInput(FehlerText(events.error()));
    if (outcome.Status != TRunStatus::Finished) return NotRun(outcome);
    // Event numbers start at 1. With 3 events, only 1 to 3 pass. Short-circuiting means the size_t
    // cast is reached only for event_ >= 1, so a negative number cannot wrap into a large index.
    if (event_ < 1 || static_cast<std::size_t>(event_) > events->size()) {
      return BadInput(fmt::format("--event: Der Lauf hat {} Ereignisse; Ereignis {} gibt es nicht.",
                                  events->size(), event_));
    }
    const TEreignis& event = (*events)[static_cast<std::size_t>(event_ - 1)];
    // The recording window runs from the event's start to its end plus days_. EventKindOf picks
    // the kind of table from the chosen element.
    TEventRecording recording(EventKindOf(*element), false, 0, event.Start, event.End + days_);
    // The whole period is run again with the EventReplay settings for this event, and the
    // recording collects the component's table along the way.
    auto replay = ReplayPeriod(*model, ProjectFolder(project_),
                               EventReplay(*from, *to, event, days_, component_), recording);
    if (!replay) return BadInput(FehlerText(replay.error()));
    if (replay->Status != TRunStatus::Finished) return NotRun(*replay);
    const std::string text = recording.Text();
    // The table is written as raw bytes in one block to stdout, and stdout carries nothing else.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitOk;
  }

 private:
  CLI::App* sub_ = nullptr;
  std::string project_, from_, to_, component_;
  int event_ = 0;
  int days_ = 0;
};

// Like TEventCommand, this binds its options to members at construction and reads them in Run
// after parsing.
class TCalibrateCommand : public TCliCommand {
 public:
  explicit TCalibrateCommand(CLI::App& app) {
    sub_ = app.add_subcommand(
        "calibrate",
        "Rechnet das System über den Zeitraum der Messwert-Ganglinie und vergleicht den Abfluss "
        "der Komponente mit den Messwerten; gibt VOL, REFF und SA aus (NAME<TAB>Wert, "
        "Dezimalpunkt)");
    GermanHelp(*sub_);
    sub_->add_option("PROJEKT", project_, "Projektdatei (.L21)")->required()->type_name("DATEI");
    sub_->add_option("--component", component_, "Name der Komponente")->required()->type_name("NAME");
    sub_->add_option("MESSWERTE", measured_, "Messwert-Ganglinie (.MGL)")->required()->type_name("DATEI.MGL");
    sub_->add_option("--save", save_, "die berechnete Ganglinie in diese Datei schreiben")
        ->type_name("DATEI.MGL");
  }
  bool Parsed() const override { return sub_->parsed(); }

  int Run() override {
    // The measured series is read and checked before the project is opened. A series with no
    // values is refused with status 2, since it leaves nothing to compare.
    auto measured = ReadMeasuredSeries(measured_, ThisYear());
    if (!measured) return BadInput(FehlerText(measured.error()));
    if (measured->Series.Size() == 0) {
      return BadInput(measured_ + ": Die Messwert-Datei enthält keine Messwerte.");
    }
    TProjectSession session(TAppPaths::FromEnvironment(), ConsoleFileUi(project_, true));
    if (!session.Open(project_)) return kExitBadInput;
    auto* model = dynamic_cast<TK7Model*>(session.CurrentModel());
    if (!model) return BadInput(project_ + ": Das Projekt kann nicht geöffnet werden");
    // RunCalibration either returns an error (status 2) or a result whose Outcome must be Finished
    // before its Measures count.
    auto result = RunCalibration(*model, ProjectFolder(project_), component_, *measured);
    if (!result) return BadInput(FehlerText(result.error()));
    if (result->Outcome.Status != TRunStatus::Finished) return NotRun(result->Outcome);
    const TCalibrationMeasures& m = result->Measures;
    // Each measure is printed as a "NAME<TAB>value" line. FormatRoundTrip writes the number at
    // full precision with a decimal point.
    const std::string text = "VOL\t" + FormatRoundTrip(m.VOL) + "\nREFF\t" +
                             FormatRoundTrip(m.REFF) + "\nSA\t" + FormatRoundTrip(m.SA) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    // The computed series is saved only after the measures are printed. A failed write still
    // returns 2, even though stdout already holds the measures.
    if (!save_.empty()) {
      if (auto ok = WriteFileAtomically(save_, MeasuredSeriesText(result->Computed)); !ok) {
        return BadInput(FehlerText(ok.error()));
      }
    }
    return kExitOk;
  }

 private:
  CLI::App* sub_ = nullptr;
  std::string project_, component_, measured_, save_;
};

}  // namespace

// The caller keeps the returned object alive until after parsing, then asks Parsed() and calls
// Run().
std::unique_ptr<TCliCommand> AddEventCommand(CLI::App& app) {
  return std::make_unique<TEventCommand>(app);
}

std::unique_ptr<TCliCommand> AddCalibrateCommand(CLI::App& app) {
  return std::make_unique<TCalibrateCommand>(app);
}

}  // namespace lomira::cli
