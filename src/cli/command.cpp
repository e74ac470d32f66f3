// Helpers shared by the subcommands of lomira21-cli.
#include "command.h"

#include <cstdio>

namespace lomira::cli {

void GermanHelp(CLI::App& app) {
  const auto formatter = app.get_formatter();
  formatter->label("Usage", "Aufruf");
  formatter->label("OPTIONS", "OPTIONEN");
  formatter->label("Positionals", "Argumente");
  formatter->label("REQUIRED", "ERFORDERLICH");
  formatter->label("Needs", "Benötigt");
  formatter->label("Excludes", "Schließt aus");
  app.option_defaults()->group("Optionen");
  if (CLI::Option* help = app.get_help_ptr()) help->group("Optionen");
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
