/*
 * Keeps the list of open projects, each owning a TK7Model, and the index of the current one, and
 * carries out the open, save, save-as, new and close commands on them. Projects are identified by
 * base path, the file name without extension, which IndexOf compares exactly to refuse a second
 * open of the same project. A new model is pushed and made current only after it was fully read or
 * created. All user contact goes through Warn and Ask, which fall back to silence or No/Cancel
 * when a callback is empty. A successful save resets the model's modification counter, which
 * AskSaveChanges reads to decide whether to ask.
 */
#include "project/project_session.h"

#include <filesystem>

#include "cad/model.h"
#include "cad/shapes.h"
#include "project/import_older.h"
#include "model/k7model.h"

namespace lomira {

namespace fs = std::filesystem;

namespace {

// ASCII-only upper-casing, so ".l21" and ".L21" compare equal; bytes outside a–z are left as they
// are.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A bare file name has an empty parent path, so "." stands in for the working folder.
std::string FolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

// Drops only the last extension and keeps the folder: "/p/Net.L21" gives "/p/Net", and "a.b.L21"
// gives "a.b".
std::string WithoutExtension(const std::string& fileName) {
  const fs::path p(fileName);
  return (p.parent_path() / p.stem()).string();
}

}  // namespace

TProjectSession::TProjectSession(TAppPaths paths, TFileUi ui)
    : paths_(std::move(paths)), ui_(std::move(ui)) {}

TProjectSession::~TProjectSession() = default;

int& TProjectSession::ModificationCounter(TOpenProject& project) {
  return project.Model->ModificationCount;
}

TOpenProject* TProjectSession::Current() {
  // current_ is -1 while nothing is open; the range check also catches an index outside the list.
  return current_ >= 0 && current_ < Count() ? projects_[static_cast<std::size_t>(current_)].get()
                                              : nullptr;
}

TK7Model* TProjectSession::CurrentModel() {
  TOpenProject* p = Current();
  return p ? p->Model.get() : nullptr;
}

void TProjectSession::SetCurrent(int i) {
  // Indices out of range are ignored, and the previous current project stays.
  if (i >= 0 && i < Count()) current_ = i;
}

int TProjectSession::IndexOf(const std::string& basePath) const {
  for (int i = 0; i < Count(); ++i) {
    if (projects_[static_cast<std::size_t>(i)]->Model->Name == basePath) return i;
  }
  return -1;
}

void TProjectSession::Warn(const std::string& text) {
  if (ui_.Message) ui_.Message(text);
}

TAnswer TProjectSession::Ask(const std::string& question, TButtons buttons) {
  if (ui_.Ask) return ui_.Ask(question, buttons);
  // Without an Ask callback, a Yes/No question answers No and a Yes/No/Cancel question answers
  // Cancel. Unattended callers therefore never confirm an overwrite, and a close with unsaved
  // changes is cancelled.
  return buttons == TButtons::YesNo ? TAnswer::No : TAnswer::Cancel;
}

std::unique_ptr<TK7Model> TProjectSession::CreateModel(const std::string& name) const {
  // Every model is created with the session's kostra_ rain table.
  return std::make_unique<TK7Model>(name, kostra_);
}

std::string TProjectSession::UnnamedBasePath() const {
  // Tries Unbenannt1, Unbenannt2, … under UserDataDir and returns the first base path no open
  // model uses. The loop ends because only finitely many models are open.
  for (int n = 1;; ++n) {
    const std::string name = (fs::path(paths_.UserDataDir) / ("Unbenannt" + std::to_string(n))).string();
    if (IndexOf(name) < 0) return name;
  }
}

bool TProjectSession::Open(const std::string& fileName) {
  // Upper-casing the extension makes "x.l21" and "x.L21" both select version 3; versions 1 and 2
  // are the older formats.
  const std::string extension = Upper(fs::path(fileName).extension().string());
  int version = 0;
  if (extension == ".TRE") version = 1;
  else if (extension == ".MOD") version = 2;
  else if (extension == ".L21") version = 3;
  if (version == 0) {
    Warn(kMsgInvalidName);
    return false;
  }
  const std::string base = WithoutExtension(fileName);
  // The check uses the base path, so "Net.MOD" is refused while "Net.L21" is open, since both map
  // to "Net".
  if (IndexOf(base) >= 0) {
    Warn(kMsgAlreadyOpen);
    return false;
  }
  if (version != 3) {
    // Older projects consist of several files under the base path; if any is missing, nothing is
    // read.
    if (!tables_.ProjectFilesComplete(base, version)) {
      Warn(kMsgIncomplete);
      return false;
    }
    return OpenOlderProject(base, version);
  }
  // The model is built on the side and entered only when the whole file was read, so a
  // damaged file leaves nothing behind under its name.
  auto project = std::make_unique<TOpenProject>();
  project->Model = CreateModel(base);
  std::vector<std::string> protocol;
  // The main file is read under the name the user chose (".l21" on a case-sensitive file
  // system); companions are found by the base path.
  auto read = ReadProjectFile(*project->Model, base, paths_, protocol, fileName);
  if (!read) {
    Warn(read.error().message);
    return false;
  }
  // A freshly read model counts as unchanged, so closing it right away asks no question.
  ModificationCounter(*project) = 0;
  projects_.push_back(std::move(project));
  current_ = Count() - 1;
  ShowProtocol(protocol);
  return true;
}

bool TProjectSession::OpenOlderProject(const std::string& base, int version) {
  auto project = std::make_unique<TOpenProject>();
  project->Model = CreateModel(base);
  std::vector<std::string> protocol;
  auto imported = ImportOlderProject(*project->Model, base, version, paths_, protocol);
  if (!imported) {
    Warn(imported.error().message);
    return false;
  }
  // Shapes without a record: one message each, while the open is still going on.
  for (const std::string& message : imported->Messages) Warn(message);
  if (imported->Empty) {
    // No project node: the new command's project takes the place of the import.
    StartNewProject();
    protocol.push_back(kLineNoProjectNode);
    protocol.push_back(kLineNewEmptyProject);
  } else {
    ModificationCounter(*project) = 0;
    projects_.push_back(std::move(project));
    current_ = Count() - 1;
  }
  ShowProtocol(protocol);
  return true;
}

void TProjectSession::ShowProtocol(const std::vector<std::string>& protocol) {
  // Nothing is shown when the protocol is empty or there is no ShowProtocol callback.
  if (!protocol.empty() && ui_.ShowProtocol) ui_.ShowProtocol(protocol);
}

bool TProjectSession::SaveProject(TOpenProject& project) {
  // The model's name is its base path, so this checks the folder the files would go to; a name
  // without a folder checks ".".
  if (paths_.IsProgramFolder(FolderOf(project.Model->Name))) {
    Warn(kMsgProgramFolder);
    return false;
  }
  if (auto written = WriteProjectFile(*project.Model, project.Model->Name, paths_);
      !written) {
    Warn(written.error().message);
    return false;
  }
  // The counter is reset only after a successful write, so a failed save still counts as unsaved.
  ModificationCounter(project) = 0;
  return true;
}

bool TProjectSession::Save() {
  TOpenProject* project = Current();
  return project && SaveProject(*project);
}

bool TProjectSession::SaveAs() {
  // Without a save dialog callback there is no name to save under, so this returns false;
  // AskSaveChanges turns that into Cancel.
  if (!Current() || !ui_.AskSaveName) return false;
  const std::optional<std::string> name = ui_.AskSaveName("Projekt speichern als ...");
  return name && SaveAs(*name);
}

bool TProjectSession::SaveAs(const std::string& fileName) {
  TOpenProject* project = Current();
  if (!project) return false;
  const std::string base = WithoutExtension(fileName);
  if (paths_.IsProgramFolder(FolderOf(base))) {
    Warn(kMsgProgramFolder);
    return false;
  }
  const int other = IndexOf(base);
  // Saving under the current project's own base path is allowed; only a name used by another open
  // project is refused.
  if (other >= 0 && other != current_) {
    Warn(kMsgAlreadyOpen);
    return false;
  }
  // The callback maps ConfirmOverwrite's question to a Yes/No answer. A true result ends save-as
  // with false before the model's name changes.
  const bool refused = tables_.ConfirmOverwrite(base, [&](std::string_view question) {
    return Ask(std::string(question), TButtons::YesNo) == TAnswer::Yes;
  });
  if (refused) return false;
  // Another project's main file is not replaced without asking either.
  std::error_code ec;
  // Skipped when the base is the project's own name. With an error_code, fs::exists reports a
  // failure through ec and returns false, so the question is not asked then.
  if (base != project->Model->Name && fs::exists(MainFileName(base), ec) &&
      Ask(kMsgOverwrite, TButtons::YesNo) != TAnswer::Yes) {
    return false;
  }
  // The name is switched first because SaveProject writes under Model->Name. On failure the old
  // name is restored, so the model keeps its old identity.
  const std::string oldName = project->Model->Name;
  project->Model->Name = base;
  if (!SaveProject(*project)) {
    project->Model->Name = oldName;
    return false;
  }
  return true;
}

TAnswer TProjectSession::AskSaveChanges() {
  TOpenProject* project = Current();
  // Without a current project, or with a counter of 0, the answer is No at once, which lets New
  // and Close go ahead.
  if (!project || ModificationCounter(*project) == 0) return TAnswer::No;
  const TAnswer answer = Ask(kMsgSaveChanges, TButtons::YesNoCancel);
  if (answer != TAnswer::Yes) return answer;
  // Only a save that really happened lets the caller drop the model.
  return SaveAs() ? TAnswer::Yes : TAnswer::Cancel;
}

void TProjectSession::StartNewProject() {
  auto project = std::make_unique<TOpenProject>();
  // The new project takes the first free Unbenannt base path and gets the program's hydrographs
  // before the project node is added.
  project->Model = CreateModel(UnnamedBasePath());
  TK7Model& model = *project->Model;
  ApplyProgramHydrographs(model, paths_);
  // The project node is hidden, and DesignSystem runs only when AddComponent returned a shape.
  if (TCadShape* node = model.AddComponent("NET", kProjectNodeName, 0, 0)) {
    node->Visible = false;
    model.DesignSystem();
  }
  // Reset after building, so a new project holding only its node closes without a question.
  ModificationCounter(*project) = 0;
  projects_.push_back(std::move(project));
  current_ = Count() - 1;
}

bool TProjectSession::New() {
  if (AskSaveChanges() == TAnswer::Cancel) return false;
  StartNewProject();
  return true;
}

bool TProjectSession::Close(bool fromUser) {
  if (!Current()) return true;
  if (AskSaveChanges() == TAnswer::Cancel) return false;
  // Erases the current project; the first remaining project becomes current, or -1 when none is
  // left.
  projects_.erase(projects_.begin() + current_);
  current_ = projects_.empty() ? -1 : 0;
  // Only a close by the user replaces the last project with a new one; CloseAll passes false so
  // the list can end empty.
  if (projects_.empty() && fromUser) StartNewProject();
  return true;
}

bool TProjectSession::CloseAll() {
  while (Count() > 0) {
    // Always closes index 0, so each pass removes the first project. A Cancel stops the loop and
    // leaves that project and all later ones open.
    current_ = 0;
    if (!Close(false)) return false;
  }
  return true;
}

}  // namespace lomira
