// lomira21-cli import: an older project (".MOD" or ".TRE") read, repaired and written as ".L21".
#include "import_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "project/import_older.h"
#include "project/project_file.h"
#include "project/project_session.h"
#include "model/project_tables.h"
#include "model/design_rain.h"
#include "model/k7model.h"

namespace lomira::cli {

namespace {

namespace fs = std::filesystem;

// Same values as kExitOk and kExitBadInput in command.h.
constexpr int kOk = 0;
constexpr int kBadInput = 2;

// Only carriage returns become blanks here. Line feeds pass through unchanged.
void Error(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    if (c == '\r') c = ' ';
  }
  std::fprintf(stderr, "lomira21-cli: %s\n", line.c_str());
}

// Only ASCII letters are uppercased, so "p.l21" gives ".L21". A name without an extension gives an
// empty string.
std::string UpperExtension(const std::string& file) {
  std::string ext = fs::path(file).extension().string();
  for (char& c : ext) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return ext;
}

// Cuts off the extension and keeps any folder: "dir/p.mod" becomes "dir/p". A name without an
// extension is returned whole.
std::string BasePath(const std::string& file) {
  return file.substr(0, file.size() - fs::path(file).extension().string().size());
}

}  // namespace

// The option values are written into oldFile and newFile during parsing, so both strings must
// outlive the parse and the later RunImport call.
CLI::App* AddImportCommand(CLI::App& app, std::string& oldFile, std::string& newFile) {
  CLI::App* command = app.add_subcommand(
      "import", "Liest ein Projekt der Version 1 (.TRE) oder 2 (.MOD), behebt Fehler der Tabellen "
                "(Meldungen auf der Fehlerausgabe) und speichert es als .L21-Projekt");
  command->add_option("ALT", oldFile, "Projektdatei des älteren Formats (.TRE oder .MOD)")->required();
  command->add_option("NEU", newFile, "Name der neuen Projektdatei (.L21)")->required();
  return command;
}

int RunImport(const std::string& oldFile, const std::string& newFile) {
  // A result of 0 means the name is not one of the older formats. Per the help text, .TRE is
  // version 1 and .MOD is version 2.
  const int version = OlderFormatVersion(oldFile);
  if (version == 0) {
    Error(std::string(kMsgInvalidName) + ": \"" + oldFile + "\"");
    return kBadInput;
  }
  if (UpperExtension(newFile) != ".L21") {
    Error(std::string(kMsgInvalidName) + ": \"" + newFile + "\"");
    return kBadInput;
  }
  const std::string oldBase = BasePath(oldFile);
  const std::string newBase = BasePath(newFile);
  const TAppPaths paths = TAppPaths::FromEnvironment();
  {
    // The tables object lives only inside this block, just long enough for the completeness check
    // of the older project's files.
    const TDataModule1 tables;
    if (!tables.ProjectFilesComplete(oldBase, version)) {
      Error(kMsgIncomplete);
      return kBadInput;
    }
  }
  // A bare file name has an empty parent path, so it is treated as the current folder "." before
  // the program-folder check.
  std::string folder = fs::path(newBase).parent_path().string();
  if (folder.empty()) folder = ".";
  if (paths.IsProgramFolder(folder)) {
    Error(kMsgProgramFolder);
    return kBadInput;
  }
  // Nothing is overwritten, so the older project's own companion files stay as they are.
  // Companion files without the main file that belong to no older project of that name are
  // what an interrupted import left (the main file is written last); they are replaced, so a
  // second try succeeds.
  std::error_code ec;
  const bool sameBase = oldBase == newBase;
  // An existing .L21 always stops the import. A companion file stops it only when old and new base
  // are the same, because then it belongs to the older project. Example: "import p.MOD p.L21" with
  // p.DEF present is refused; "import p.MOD q.L21" with a leftover q.DEF goes ahead. With an
  // error_code, exists returns false when the check itself fails.
  for (const char* suffix : {".L21", ".DEF", ".PRL", "_TWGanglinien.XML", "_FWGanglinien.XML"}) {
    const bool main = std::string_view(suffix) == ".L21";
    if (fs::exists(newBase + suffix, ec) && (main || sameBase)) {
      Error("Die Datei \"" + newBase + suffix + "\" besteht bereits und wird nicht überschrieben.");
      return kBadInput;
    }
  }

  const TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model(oldBase, kostra);
  std::vector<std::string> protocol;
  // The protocol collects load messages. A hard failure comes back as the error result instead.
  auto imported = ImportOlderProject(model, oldBase, version, paths, protocol);
  if (!imported) {
    Error(imported.error().message);
    return kBadInput;
  }
  // An older project that imports as empty is given a fresh start. The import's own messages print
  // first, then the load protocol under one heading.
  if (imported->Empty) StartEmptyProject(model, protocol);
  for (const std::string& message : imported->Messages) Error(message);
  if (!protocol.empty()) {
    std::fputs("lomira21-cli: Meldungen beim Laden:\n", stderr);
    for (const std::string& line : protocol) std::fprintf(stderr, "%s\n", line.c_str());
  }

  // The model takes the new base as its name before being written under it. ModificationCount is
  // reset only once the write has succeeded.
  model.Name = newBase;
  if (auto written = WriteProjectFile(model, newBase, paths); !written) {
    Error(written.error().message);
    return kBadInput;
  }
  model.ModificationCount = 0;
  return kOk;
}

}  // namespace lomira::cli
