// lomira21-cli simulate with several projects: worker threads, one result set and one summary
// row per project.
#include "simulate_batch.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>

#include "base/text.h"
#include "command.h"
#include "model/k7model.h"
#include "project/app_paths.h"
#include "project/project_session.h"
#include "simulation/results.h"
#include "simulation/results_file.h"
#include "simulation/run_results.h"
#include "simulation/simulation.h"

namespace lomira::cli {
namespace {

namespace fs = std::filesystem;

// What one project's run left for the summary.
struct TProjectOutcome {
  // Each project starts as ok; the batch returns the largest Exit over all projects.
  int Exit = kExitOk;
  std::string Status;  // German, for the summary row
  double Seconds = 0;  // wall time of the run itself
  std::string Saved;   // the result set written, or empty
  std::string Log;     // lines for stderr, each ending in a line feed
};

// Replaces CR, LF and tab by spaces, so "a\nb" becomes "a b" and a message stays one stderr line
// that cannot split tab-separated fields.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  return text;
}

// The rows of a table as tab-separated lines, each preceded by the project file.
std::string RowsOf(const std::string& project, const TTable& table) {
  std::string text;
  for (const TRecord& row : table.Rows()) {
    text += project;
    for (int c = 0; c < table.FieldCount(); ++c) {
      text += '\t';
      text += ValueText(table.Field(c), row.values[c]);
    }
    text += '\n';
  }
  return text;
}

// Runs one project completely on its own and collects all its messages in r.Log instead of
// printing them, so the caller can print them as one block. The file UI, the bad-input helper and
// the outcome switch all write into the same r, which is returned by copy.
TProjectOutcome RunProject(const std::string& project, const TBatchOptions& options,
                           const std::atomic<bool>& interrupted) {
  TProjectOutcome r;
  auto note = [&](const std::string& text) { r.Log += "lomira21-cli: " + OneLine(text) + "\n"; };
  TFileUi ui;
  // Messages that already mention the project are kept as they are; all others get it as a prefix.
  ui.Message = [&](const std::string& text) {
    note(text.find(project) == std::string::npos ? project + ": " + text : text);
  };
  ui.ShowProtocol = [&](const std::vector<std::string>& lines) {
    if (options.Quiet) return;
    note(project + ": Meldungen beim Laden:");
    for (const std::string& line : lines) r.Log += line + "\n";
  };
  auto badInput = [&](const std::string& text) {
    if (!text.empty()) note(text);
    r.Exit = kExitBadInput;
    r.Status = "fehlerhafte Eingabe";
    return r;
  };

  // Each project has its own session, model and result store: nothing is shared between runs.
  TProjectSession session(TAppPaths::FromEnvironment(), ui);
  // Open reports its own failures through ui.Message, so the helper is called with empty text and
  // adds no second line.
  if (!session.Open(project)) return badInput("");
  auto* model = dynamic_cast<TK7Model*>(session.CurrentModel());
  if (!model) return badInput(project + ": Das Projekt kann nicht geöffnet werden");

  TDataModule2 store;
  TResultRecorder recorder(store);
  recorder.BeginRun();
  TSimulation run(*model, recorder);
  run.ProjectFolder = ProjectFolder(project);
  const auto t0 = std::chrono::steady_clock::now();
  const TResult<TRunOutcome> outcome =
      run.Run(options.From, options.To, [&](TDateTime, int) { return !interrupted.load(); });
  r.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Error-table rows are logged before the outcome is examined, so findings also show for a
  // failed, rejected or cancelled run.
  r.Log += RowsOf(project, store.Table("CDSFehler"));
  if (!outcome) return badInput(project + ": " + FehlerText(outcome.error()));
  switch (outcome->Status) {
    case TRunStatus::InvalidPeriod:
      return badInput(outcome->Message);
    case TRunStatus::SetupFailed:
      if (!options.Quiet) note(project + ": " + outcome->Message);
      r.Exit = kExitCheckFailed;
      r.Status = "Vorprüfung fehlgeschlagen";
      return r;
    case TRunStatus::Cancelled:
      r.Exit = kExitCancelled;
      r.Status = "abgebrochen";
      return r;
    case TRunStatus::Finished:
      break;
  }
  // Only a finished run reaches saving; with no SaveDir nothing is written and Saved stays empty.
  if (!options.SaveDir.empty()) {
    const std::string target = BatchResultPath(options.SaveDir, project);
    if (auto saved = SaveResults(store, target, TResultPeriod{options.From, options.To}); !saved) {
      return badInput(project + ": " + FehlerText(saved.error()));
    }
    r.Saved = target;
  }
  r.Status = outcome->Message;
  return r;
}

}  // namespace

// For example folder "out" and project "a/Var1.L21" give "out/Var1.S21".
std::string BatchResultPath(const std::string& folder, const std::string& project) {
  return (fs::path(folder) / (fs::path(project).stem().string() + ".S21")).string();
}

// Compares every pair of file names without extension and reports only the first clash found;
// "a/Net.L21" and "b/NET.MOD" clash because case is ignored.
std::string DuplicateResultNames(const std::vector<std::string>& projects) {
  for (std::size_t i = 0; i < projects.size(); ++i) {
    for (std::size_t j = i + 1; j < projects.size(); ++j) {
      if (SameTextIgnoringCase(fs::path(projects[i]).stem().string(),
                               fs::path(projects[j]).stem().string())) {
        return "„" + projects[i] + "“ und „" + projects[j] +
               "“ ergäben denselben Ergebnissatz; jedes Projekt braucht einen eigenen Namen";
      }
    }
  }
  return {};
}

int RunSimulateBatch(const TBatchOptions& options, const std::atomic<bool>& interrupted) {
  const std::size_t count = options.Projects.size();
  std::vector<TProjectOutcome> outcomes(count);
  // Each fetch-and-increment hands out a distinct index, so every project is taken by exactly one
  // thread.
  std::atomic<std::size_t> next{0};
  std::mutex logMutex;
  std::size_t done = 0;
  auto worker = [&] {
    // A thread stops once its fetched index reaches count; indices past count are fetched but
    // never used.
    for (std::size_t i = next++; i < count; i = next++) {
      const std::string& project = options.Projects[i];
      TProjectOutcome& r = outcomes[i];
      // Projects fetched after Ctrl-C are marked cancelled without being opened.
      if (interrupted.load()) {
        r.Exit = kExitCancelled;
        r.Status = "abgebrochen";
      } else {
        try {
          r = RunProject(project, options, interrupted);
        } catch (const std::exception& e) {
          // Status 3 marks an exception that escaped the run, so it counts in the worst-status
          // result.
          r.Exit = 3;
          r.Status = "Interner Programmfehler";
          r.Log += "lomira21-cli: " + project + ": Interner Programmfehler: " + e.what() + "\n";
        }
      }
      // Each project's messages as one block, as soon as it is done.
      const std::lock_guard lock(logMutex);
      ++done;
      if (!options.Quiet) {
        r.Log += fmt::format("lomira21-cli: {}: {} ({} von {})\n", project, r.Status, done, count);
      }
      std::fputs(r.Log.c_str(), stderr);
      std::fflush(stderr);
    }
  };
  // hardware_concurrency may return 0; max keeps at least one thread.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // For example Jobs 0 on 8 cores with 3 projects gives 3 threads, Jobs 4 with 10 projects gives
  // 4.
  const std::size_t jobs =
      std::min<std::size_t>(options.Jobs > 0 ? std::size_t(options.Jobs) : cores, count);
  {
    std::vector<std::jthread> threads;
    // jobs - 1 threads are started and the calling thread works as the last one; the jthreads join
    // at the closing brace, so all outcomes are final before the summary.
    for (std::size_t t = 1; t < jobs; ++t) threads.emplace_back(worker);
    worker();
  }
  int worst = kExitOk;
  std::string summary;
  // Rows follow the order of the given projects whatever the finish order; the run time is shown
  // with one decimal.
  for (std::size_t i = 0; i < count; ++i) {
    const TProjectOutcome& r = outcomes[i];
    worst = std::max(worst, r.Exit);
    summary += fmt::format("{}\t{}\t{}\t{:.1f}\t{}\n", options.Projects[i], r.Exit, r.Status,
                           r.Seconds, r.Saved);
  }
  std::fwrite(summary.data(), 1, summary.size(), stdout);
  return worst;
}

}  // namespace lomira::cli
