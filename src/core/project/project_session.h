// The file commands of the main window as operations on the open projects: open, save,
// save as, new, close and the question about unsaved changes. The GUI and the command-line
// tool call them and answer questions through a small callback interface.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "project/app_paths.h"
#include "project/project_file.h"
#include "model/project_tables.h"
#include "model/design_rain.h"
#include "model/k7model.h"

namespace lomira {

class TCadModel;

enum class TAnswer { Yes, No, Cancel };
enum class TButtons { YesNo, YesNoCancel };

// How the file commands talk to the user. Every member may be left empty: questions are then
// answered Cancel (a question with Yes/No: No), messages and protocols are dropped.
struct TFileUi {
  // Asks a question with the given buttons and returns the one pressed.
  std::function<TAnswer(const std::string& question, TButtons buttons)> Ask;
  // Shows a warning message (preceded by the warning beep).
  std::function<void(const std::string& text)> Message;
  // The save dialog "Projekt speichern als ..." for ".L21" files: the chosen file name, or
  // nothing when the user cancels.
  std::function<std::optional<std::string>(const std::string& title)> AskSaveName;
  // Shows the lines of the load protocol in the window "Fehlermeldung".
  std::function<void(const std::vector<std::string>& lines)> ShowProtocol;
};

// One open project: its drawing with the elements and what travels with it.
struct TOpenProject {
  std::unique_ptr<TK7Model> Model;
};

// The open projects; exactly one is current while any is open.
class TProjectSession {
 public:
  TProjectSession(TAppPaths paths, TFileUi ui);
  ~TProjectSession();
  TProjectSession(const TProjectSession&) = delete;
  TProjectSession& operator=(const TProjectSession&) = delete;

  const TAppPaths& Paths() const { return paths_; }
  TFileUi& Ui() { return ui_; }

  int Count() const { return static_cast<int>(projects_.size()); }
  TOpenProject& Project(int i) { return *projects_.at(static_cast<std::size_t>(i)); }
  int CurrentIndex() const { return current_; }
  // The current project, nullptr when none is open.
  TOpenProject* Current();
  TK7Model* CurrentModel();
  void SetCurrent(int i);
  // Index of the open model named base (exact comparison), -1 when none.
  int IndexOf(const std::string& basePath) const;

  // The open command after the file dialog: ".L21" (any letter case) reads the project;
  // ".MOD" and ".TRE" are older formats, imported when their files are complete (the older
  // files are only read; a later save writes the current format under the same base path);
  // other names are refused. An older project without project node opens as a new unnamed
  // empty project with two protocol lines. Messages go to Ui().Message, the load protocol to
  // Ui().ShowProtocol. True when a new model was opened and made current.
  bool Open(const std::string& fileName);
  // The save command: writes the current project under its name; refused in the program
  // folder. True when the files were written.
  bool Save();
  // The save-as command: asks for the name (AskSaveName), then SaveAs(name).
  bool SaveAs();
  // Save-as with a chosen file name. True only when the files were written; otherwise the
  // model keeps its old name.
  bool SaveAs(const std::string& fileName);
  // The new command: asks about unsaved changes of the current project, then opens a new
  // unnamed project holding only the project node. False when cancelled.
  bool New();
  // The close command on the current project. When none remains and fromUser is true a new
  // project is started. False when the user cancelled (nothing is closed).
  bool Close(bool fromUser = true);
  // Program exit: closes the projects one by one; false (the rest stay open) on Cancel.
  bool CloseAll();
  // "Änderungen jetzt speichern?": No without a question when the current project has no
  // changes; Yes only when the project really was saved; Cancel when the user cancelled the
  // question or the save did not happen.
  TAnswer AskSaveChanges();

  // Program folder + "/Unbenannt" + n with the smallest n >= 1 no open model uses.
  std::string UnnamedBasePath() const;

  // Modification counter of an open project (the model's, raised by every editing action).
  static int& ModificationCounter(TOpenProject& project);
  // The program's rain table, shared by the open models.
  const TKostraList& Kostra() const { return kostra_; }
  // The same for the rain dialog, which changes it.
  TKostraList& Kostra() { return kostra_; }

 private:
  std::unique_ptr<TK7Model> CreateModel(const std::string& name) const;
  void StartNewProject();
  bool OpenOlderProject(const std::string& base, int version);
  void ShowProtocol(const std::vector<std::string>& protocol);
  bool SaveProject(TOpenProject& project);
  void Warn(const std::string& text);
  TAnswer Ask(const std::string& question, TButtons buttons);

  TAppPaths paths_;
  TFileUi ui_;
  TKostraList kostra_ = TKostraList::BuiltIn();
  TDataModule1 tables_;  // for the save-as guard against older per-table project files
  std::vector<std::unique_ptr<TOpenProject>> projects_;
  int current_ = -1;
};

// Messages of the file commands.
inline constexpr const char* kMsgInvalidName = "Ungültige Dateibezeichnung";
inline constexpr const char* kMsgAlreadyOpen = "Das Modell ist bereits geladen";
inline constexpr const char* kMsgIncomplete =
    "Die Projektdateien sind nicht vollständig.\rDas Projekt kann nicht geladen werden.";
inline constexpr const char* kMsgProgramFolder =
    "In diesem Ordner können Sie kein Projekt speichern.\rWählen Sie bitte einen anderen Ordner.";
inline constexpr const char* kMsgOverwrite =
    "Dieser Ordner enthält bereits Projektdateien.\rSollen diese überschrieben werden?";
inline constexpr const char* kMsgSaveChanges = "Änderungen jetzt speichern?";

}  // namespace lomira
