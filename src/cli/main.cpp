// lomira21-cli: the headless tool for batch runs.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "cad/model.h"
#include "cad/shapes.h"
#include "event_command.h"
#include "project/project_session.h"
#include "import_command.h"
#include "input_check.h"
#include "model/k7model.h"
#include "proof_command.h"
#include "rain_check.h"
#include "rain_command.h"
#include "report_command.h"
#include "results_command.h"
#include "script_command.h"
#include "simulate_command.h"

namespace {

using namespace lomira;

// Status 3 is used only for exceptions that reach main.
constexpr int kOk = 0;
constexpr int kBadInput = 2;
constexpr int kProgramError = 3;

// File commands without a user: messages go to stderr, questions are answered No/Cancel.
struct TCliUi {
  bool failed = false;
  // The Message lambda captures this, so the TCliUi must outlive the returned TFileUi and any
  // session that holds it. Each message sets failed and is printed with carriage returns turned to
  // blanks.
  TFileUi Ui() {
    TFileUi ui;
    ui.Message = [this](const std::string& text) {
      failed = true;
      std::string line = text;
      for (char& c : line) {
        if (c == '\r') c = ' ';
      }
      std::fprintf(stderr, "lomira21-cli: %s\n", line.c_str());
    };
    // The heading carries the tool prefix, but the protocol lines below it do not.
    ui.ShowProtocol = [](const std::vector<std::string>& lines) {
      std::fputs("lomira21-cli: Meldungen beim Laden:\n", stderr);
      for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
    };
    return ui;
  }
};

// The summary goes to stdout before any check runs. A model that is not a TK7Model stops after the
// summary with status 0.
int Summary(const std::string& file) {
  TCliUi cli;
  TProjectSession session(TAppPaths::FromEnvironment(), cli.Ui());
  if (!session.Open(file)) return kBadInput;
  std::fputs(session.CurrentModel()->ExportSummary().c_str(), stdout);
  const auto* model = dynamic_cast<const TK7Model*>(session.CurrentModel());
  if (!model) return kOk;
  // Rain-gauge errors fail the check as range errors do; both lists are printed.
  const bool rainOk = lomira::cli::PrintRainGaugeCheck(*model, file);
  const bool inputOk = lomira::cli::ReportInputFaults(*model, file);
  return rainOk && inputOk ? kOk : lomira::cli::kExitCheckFailed;
}

int NewProject(const std::string& file) {
  TCliUi cli;
  TFileUi ui = cli.Ui();
  // Every question, such as whether to overwrite, is answered No after a message naming the file,
  // so existing project files are left in place.
  ui.Ask = [&](const std::string&, TButtons) {
    std::fprintf(stderr, "lomira21-cli: Die Datei \"%s\" oder andere Projektdateien an dieser Stelle "
                 "bestehen bereits und werden nicht überschrieben.\n", file.c_str());
    cli.failed = true;
    return TAnswer::No;
  };
  TProjectSession session(TAppPaths::FromEnvironment(), ui);
  // The extension is compared in ASCII upper case, so "x.l21" is accepted.
  std::string upper = std::filesystem::path(file).extension().string();
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (upper != ".L21") {
    std::fprintf(stderr, "lomira21-cli: %s: \"%s\"\n", kMsgInvalidName, file.c_str());
    return kBadInput;
  }
  // New must succeed before SaveAs is tried. Either failing gives status 2.
  if (!session.New() || !session.SaveAs(file)) return kBadInput;
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    CLI::App app{"Lomira21 – Kommandozeile für Bemessung, Prüfung und Langzeitsimulation"};
    app.set_version_flag("--version", std::string("lomira21-cli ") + LOMIRA_VERSION,
                         "Programmversion anzeigen und beenden");
    app.set_help_flag("-h,--help", "Diese Hilfe anzeigen und beenden");
    // The command line accepts zero or one subcommand. With none, the help is printed at the end.
    app.require_subcommand(0, 1);
    lomira::cli::GermanHelp(app);
    // The version flag was added before GermanHelp, so it is moved into "Optionen" explicitly. The
    // help flag, set right before GermanHelp, gets the group from that call.
    if (CLI::Option* version = app.get_version_ptr()) version->group("Optionen");

    std::string summaryFile;
    CLI::App* summary = app.add_subcommand(
        "summary", "Öffnet das Projekt, rechnet die Bemessung und gibt die Systemübersicht "
                   "(tabulatorgetrennt) auf der Standardausgabe aus");
    summary->add_option("PROJEKT", summaryFile, "Projektdatei (.L21, ältere Formate .MOD und .TRE)")->required();

    std::string newFile;
    CLI::App* create = app.add_subcommand(
        "new", "Legt ein neues Projekt an, das nur das geschlossene Siedlungsgebiet enthält");
    create->add_option("PROJEKT", newFile, "Name der neuen Projektdatei (.L21)")->required();

    std::string importOld, importNew;
    CLI::App* importCommand = lomira::cli::AddImportCommand(app, importOld, importNew);
    const auto simulate = lomira::cli::AddSimulateCommand(app);
    const auto results = lomira::cli::AddResultsCommand(app);
    const auto script = lomira::cli::AddScriptCommand(app);
    const auto proof = lomira::cli::AddProofCommand(app);
    const auto report = lomira::cli::AddReportCommand(app);
    const auto exportCommand = lomira::cli::AddExportCommand(app);
    const auto rain = lomira::cli::AddRainCommand(app);
    const auto event = lomira::cli::AddEventCommand(app);
    const auto calibrate = lomira::cli::AddCalibrateCommand(app);

    for (CLI::App* sub : app.get_subcommands({})) sub->group("Befehle");
    // Runs last because it only covers the subcommands that exist when it is called.
    lomira::cli::GermanCommandLine(app);

    try {
      app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
      // Help and version end with 0; every faulty command line is bad input.
      if (e.get_exit_code() == 0) return app.exit(e) == 0 ? kOk : kBadInput;
      lomira::cli::PrintError(lomira::cli::GermanParseError(e) +
                              " (Hilfe: lomira21-cli --help, lomira21-cli BEFEHL --help)");
      return kBadInput;
    }
    // At most one subcommand can be parsed, so the first match in this chain is the only one.
    if (summary->parsed()) return Summary(summaryFile);
    if (create->parsed()) return NewProject(newFile);
    if (importCommand->parsed()) return lomira::cli::RunImport(importOld, importNew);
    if (simulate->Parsed()) return simulate->Run();
    if (results->Parsed()) return results->Run();
    if (script->Parsed()) return script->Run();
    if (proof->Parsed()) return proof->Run();
    if (report->Parsed()) return report->Run();
    if (exportCommand->Parsed()) return exportCommand->Run();
    if (rain->Parsed()) return rain->Run();
    if (event->Parsed()) return event->Run();
    if (calibrate->Parsed()) return calibrate->Run();
    std::fputs(app.help().c_str(), stdout);
    return kOk;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lomira21-cli: Interner Programmfehler: %s\n", e.what());
    return kProgramError;
  } catch (...) {
    std::fputs("lomira21-cli: Interner Programmfehler.\n", stderr);
    return kProgramError;
  }
}
