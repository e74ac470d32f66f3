// lomira21-cli: the headless tool for batch runs.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
  CLI::App app{"Lomira21 – Kommandozeile für Bemessung, Prüfung und Langzeitsimulation"};
  app.set_version_flag("--version", std::string("lomira21-cli ") + LOMIRA_VERSION);
  app.require_subcommand(0, 1);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  if (app.get_subcommands().empty()) {
    std::fputs(app.help().c_str(), stdout);
  }
  return 0;
}
