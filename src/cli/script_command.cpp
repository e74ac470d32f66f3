// lomira21-cli script check: compiles a control script file and lists its errors.
#include "script_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "script/interpreter.h"
#include "script/script_file.h"

namespace lomira::cli {
namespace {

// Offers "script check", which compiles one .L3s file without a project and prints each error on
// its own stdout line: exit 0 and no output when clean, the check-failed status otherwise,
// bad-input when the file cannot be loaded.
class TScriptCommand : public TCliCommand {
 public:
  explicit TScriptCommand(CLI::App& app) {
    sub_ = app.add_subcommand("script", "Prüft Steuerscripte (.L3s)");
    GermanHelp(*sub_);
    sub_->require_subcommand(1);
    check_ = sub_->add_subcommand(
        "check",
        "Übersetzt die Script-Datei. Fehler gehen mit Zeile und Spalte auf die Standardausgabe. "
        "Exit-Status: 0 fehlerfrei (keine Ausgabe), 1 Script fehlerhaft, 2 Datei nicht lesbar");
    GermanHelp(*check_);
    check_->add_option("DATEI", file_, "Script-Datei (.L3s)")->required()->type_name("DATEI");
  }

  // Parsed looks at "script" rather than "check"; since "script" requires exactly one subcommand,
  // a parsed "script" implies "check".
  bool Parsed() const override { return sub_->parsed(); }

  int Run() override {
    const auto lines = LoadScriptFile(file_);
    if (!lines) {
      PrintError(FehlerText(lines.error()));
      return kExitBadInput;
    }
    // Compiled without a model: component queries are resolved when the script runs.
    TbbInterpreter interpreter;
    TScriptCode code;
    std::vector<std::string> errors;
    // Compile errors collect in errors; a failed result of PrepareScript is added as one more
    // line, so both kinds end in the check-failed status.
    const auto prepared = interpreter.PrepareScript(*lines, code, errors);
    if (!prepared) {
      errors.push_back("Funktions-Name oder -Argument ungültig: " + prepared.error().message);
    }
    for (const std::string& e : errors) std::printf("%s\n", e.c_str());
    return errors.empty() ? kExitOk : kExitCheckFailed;
  }

 private:
  CLI::App* sub_ = nullptr;
  CLI::App* check_ = nullptr;
  std::string file_;
};

}  // namespace

std::unique_ptr<TCliCommand> AddScriptCommand(CLI::App& app) {
  return std::make_unique<TScriptCommand>(app);
}

}  // namespace lomira::cli
