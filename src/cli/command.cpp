// Helpers shared by the subcommands of lomira21-cli.
#include "command.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace lomira::cli {

void GermanHelp(CLI::App& app) {
  const auto formatter = app.get_formatter();
  formatter->label("Usage", "Aufruf");
  formatter->label("OPTIONS", "OPTIONEN");
  formatter->label("Positionals", "Argumente");
  formatter->label("REQUIRED", "ERFORDERLICH");
  formatter->label("Needs", "Benötigt");
  formatter->label("Excludes", "Schließt aus");
  formatter->label("SUBCOMMAND", "BEFEHL");
  formatter->label("SUBCOMMANDS", "BEFEHLE");
  formatter->label("Subcommands", "Befehle");
  app.option_defaults()->group("Optionen");
  if (CLI::Option* help = app.get_help_ptr()) help->group("Optionen");
}

namespace {

// The text after prefix, or nothing when text does not start with it.
std::optional<std::string> After(const std::string& text, std::string_view prefix) {
  if (text.rfind(prefix, 0) != 0) return std::nullopt;
  return text.substr(prefix.size());
}

}  // namespace

std::string GermanParseError(const CLI::ParseError& error) {
  const std::string what = error.what();
  const std::string kind = error.get_name();
  if (kind == "RequiredError") {
    // "PROJEKT is required", "--from is required", "A subcommand is required" ...
    if (const auto pos = what.find(" is required"); pos != std::string::npos) {
      const std::string subject = what.substr(0, pos);
      if (subject == "A subcommand") return "Ein Befehl fehlt";
      return "Angabe fehlt: " + subject;
    }
    return "Eine erforderliche Angabe fehlt";
  }
  if (kind == "ArgumentMismatch") {
    // "--from: 1 required DATUM missing" and the like.
    return "Falsche Zahl von Werten für " + what.substr(0, what.find(':'));
  }
  for (std::string_view prefix : {"The following argument was not expected: ",
                                  "The following arguments were not expected: "}) {
    if (auto rest = After(what, prefix)) return "Unerwartete Angabe: " + *rest;
  }
  if (kind == "ConversionError" || kind == "ValidationError") {
    return "Ungültiger Wert: " + what;
  }
  if (kind == "OptionNotFound") return "Unbekannte Option: " + what;
  return "Fehlerhafte Befehlszeile: " + what;
}

TFileUi ConsoleFileUi(const std::string& project, bool quiet) {
  TFileUi ui;
  ui.Message = [project](const std::string& text) {
    PrintError(text.find(project) == std::string::npos ? project + ": " + text : text);
  };
  ui.ShowProtocol = [project, quiet](const std::vector<std::string>& lines) {
    if (quiet) return;
    PrintError(project + ": Meldungen beim Laden:");
    for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
  };
  return ui;
}

int BadInput(const std::string& text) {
  PrintError(text);
  return kExitBadInput;
}

void PrintError(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  std::fprintf(stderr, "lomira21-cli: %s\n", line.c_str());
}

std::string FehlerText(const TFehler& fehler) {
  std::string text = fehler.message;
  if (!fehler.file.empty() && text.find(fehler.file) == std::string::npos) {
    text = fehler.file + ": " + text;
  }
  if (fehler.line > 0) text += " (Zeile " + std::to_string(fehler.line) + ")";
  return text;
}

}  // namespace lomira::cli
