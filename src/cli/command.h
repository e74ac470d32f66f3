// A subcommand of lomira21-cli: registered with the command line, run when it was given.
#pragma once

#include <CLI/CLI.hpp>

#include <filesystem>
#include <string>

#include "base/error.h"
#include "project/project_session.h"

namespace lomira::cli {

// Exit status of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitCheckFailed = 1;  // the pre-run check of a simulation failed
inline constexpr int kExitBadInput = 2;     // unreadable or unsuitable input
inline constexpr int kExitCancelled = 130;  // cancelled with Ctrl-C

class TCliCommand {
 public:
  virtual ~TCliCommand() = default;
  // True when the command line named this subcommand.
  virtual bool Parsed() const = 0;
  // Runs the command and returns the exit status.
  virtual int Run() = 0;
};

// German labels of the generated help (they are shared by the whole tool) and the group
// "Optionen" for the options of app added after the call, its help flag included.
void GermanHelp(CLI::App& app);

// The German message for a faulty command line (the parser's own texts are English).
std::string GermanParseError(const CLI::ParseError& error);

// The whole command line in German, for app and every subcommand it has now: the help's
// captions and value types (a formatter of its own), the groups "Optionen" and "Befehle"
// and the parser's failure message. Called once all subcommands are added.
void GermanCommandLine(CLI::App& app);

// File commands without a user, for the project file `project`: messages go to stderr naming
// the file, the load protocol too unless quiet; questions are answered No/Cancel.
TFileUi ConsoleFileUi(const std::string& project, bool quiet);
// The folder of the project file, where its rain and result files are looked for.
std::filesystem::path ProjectFolder(const std::string& project);
// Prints text as an error and returns kExitBadInput.
int BadInput(const std::string& text);

// Writes "lomira21-cli: " + text to stderr as one line (line breaks become blanks).
void PrintError(const std::string& text);
// Writes "lomira21-cli: " + text to stderr keeping its lines (a list after its heading).
void PrintErrorLines(const std::string& text);
// The message of a failure, preceded by its file when the message does not name it, and
// followed by the line when known.
std::string FehlerText(const TFehler& fehler);

}  // namespace lomira::cli
