/*
 * Tests TProjectSession, which keeps a list of open projects with a current index and reaches the
 * user only through the callbacks of a TFileUi. TRecorder supplies those callbacks: it records
 * every question, message and protocol it gets and answers from its own fields, so each test
 * decides what the "user" says. The tests cover opening by extension, including the import of
 * version-2 projects, refusing a second open or a damaged file, numbering new unnamed projects in
 * the user folder, where saving is allowed, and how close, new and exit ask to save changes. Each
 * test declares its recorder before its session, so the recorder outlives the callbacks that point
 * into it.
 */
#include "project/project_session.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "cad/model.h"
#include "cad/shapes.h"
#include "project/import_older.h"
#include "project_test_util.h"

namespace lomira {
namespace {

using testing::ReadText;
using testing::TTempDir;
using testing::WriteText;
namespace fs = std::filesystem;

// Records what the session asked and said; answers come from the test.
struct TRecorder {
  // Every question text passed to Ask, in order.
  std::vector<std::string> questions;
  // Every text passed to Message, in order.
  std::vector<std::string> messages;
  // Only the last protocol shown is kept; each call replaces it.
  std::vector<std::string> protocol;
  // Cancel is the answer to every question unless a test sets another.
  TAnswer answer = TAnswer::Cancel;
  // nullopt makes the save dialog report a cancel.
  std::optional<std::string> saveName;

  // The lambdas capture this, so the recorder must stay alive as long as the session that holds
  // them.
  TFileUi Ui() {
    TFileUi ui;
    // The buttons offered are ignored; every question gets the same answer.
    ui.Ask = [this](const std::string& q, TButtons) {
      questions.push_back(q);
      return answer;
    };
    ui.Message = [this](const std::string& m) { messages.push_back(m); };
    // The proposed name is ignored, and saveName is returned whatever it is.
    ui.AskSaveName = [this](const std::string&) { return saveName; };
    ui.ShowProtocol = [this](const std::vector<std::string>& lines) { protocol = lines; };
    return ui;
  }
};

// Writes a small project to base + ".L21" with the given extra dry-weather hydrograph.
void WriteProject(const TTempDir& dir, const std::string& base, const std::string& hydrograph = {}) {
  const TKostraList kostra = TKostraList::BuiltIn();
  TK7Model m("x", kostra);
  m.AddShapeAt("NET", kProjectNodeName, 0, 0);
  // The single component is linked to the project node, so the drawing has no broken link.
  m.AddShapeAt("KEM", "Netz", 10, 10)->SetParent(m.Items(0));
  // An empty name means that no extra hydrograph is added.
  if (!hydrograph.empty()) m.SWGanglinien.Append({hydrograph, {}});
  // A failing ASSERT here only leaves this helper; the calling test goes on.
  ASSERT_TRUE(WriteProjectFile(m, base, dir.Paths()));
}

TEST(ProjectSession, OpenDecidesByExtension) {
  TTempDir dir;
  WriteProject(dir, dir / "projekte/klein");
  // The copy has a lowercase extension.
  fs::copy_file(dir / "projekte/klein.L21", dir / "projekte/gross.l21");
  WriteText(dir / "projekte/p.xml", "<x/>");
  // A complete set of version-2 files, all empty: the drawing cannot be read.
  for (const char* code : {"HYD", "NET", "KEZ", "EBW", "KLG", "OMA", "EST", "CON"}) {
    WriteText(dir / ("projekte/alt_" + std::string(code) + ".xml"), "");
  }
  WriteText(dir / "projekte/alt.MOD", "");
  WriteText(dir / "projekte/alt_SHP.xml", "");
  struct TCase {
    std::string file;
    bool opened;
    const char* message;  // part of the message, "" for none
  };
  // The extension ".L21" is accepted in any case; ".xml" and a missing extension give
  // kMsgInvalidName; ".TRE" or ".mod" without the files they need give kMsgIncomplete; the empty
  // version-2 set fails with a message naming its SHP file.
  const TCase cases[] = {
      {dir / "projekte/klein.L21", true, ""},
      {dir / "projekte/gross.l21", true, ""},
      {dir / "projekte/p.xml", false, kMsgInvalidName},
      {dir / "projekte/ohne", false, kMsgInvalidName},
      {dir / "projekte/fehlt.TRE", false, kMsgIncomplete},
      {dir / "projekte/fehlt.mod", false, kMsgIncomplete},
      {dir / "projekte/alt.MOD", false, "alt_SHP.xml\" kann nicht gelesen werden"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    TRecorder ui;
    TProjectSession session(dir.Paths(), ui.Ui());
    EXPECT_EQ(session.Open(c.file), c.opened);
    EXPECT_EQ(session.Count(), c.opened ? 1 : 0);
    if (c.opened) {
      EXPECT_TRUE(ui.messages.empty());
      // An opened project is named after the file's folder plus its stem.
      EXPECT_EQ(session.CurrentModel()->Name, (fs::path(c.file).parent_path() / fs::path(c.file).stem()).string());
      EXPECT_NE(session.CurrentModel()->FindByName("Netz"), nullptr);
    } else {
      // A failed open shows exactly one message.
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_NE(ui.messages[0].find(c.message), std::string::npos) << ui.messages[0];
    }
  }
}

TEST(ProjectSession, ModelOpenedTwiceIsRefused) {
  TTempDir dir;
  WriteProject(dir, dir / "projekte/a");
  TRecorder ui;
  TProjectSession session(dir.Paths(), ui.Ui());
  ASSERT_TRUE(session.Open(dir / "projekte/a.L21"));
  // The second open fails with exactly kMsgAlreadyOpen and adds no project.
  EXPECT_FALSE(session.Open(dir / "projekte/a.L21"));
  EXPECT_EQ(ui.messages, std::vector<std::string>{kMsgAlreadyOpen});
  EXPECT_EQ(session.Count(), 1);
}

TEST(ProjectSession, DamagedFileLeavesNoModelBehind) {
  TTempDir dir;
  // The file stops inside the root tag.
  WriteText(dir / "projekte/kaputt.L21", "<?xml version=\"1.0\"?><DATAPACKET");
  TRecorder ui;
  TProjectSession session(dir.Paths(), ui.Ui());
  ASSERT_TRUE(session.New());
  // The failed open leaves the earlier new project as the only one and keeps it current.
  EXPECT_FALSE(session.Open(dir / "projekte/kaputt.L21"));
  EXPECT_EQ(session.Count(), 1);
  EXPECT_EQ(session.CurrentIndex(), 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].find(dir / "projekte/kaputt.L21"), std::string::npos);
}

TEST(ProjectSession, NewTakesTheSmallestFreeNumber) {
  TTempDir dir;
  TRecorder ui;
  TProjectSession session(dir.Paths(), ui.Ui());
  ASSERT_TRUE(session.New());
  ASSERT_TRUE(session.New());
  ASSERT_TRUE(session.New());
  EXPECT_EQ(session.CurrentModel()->Name, dir / "user/Unbenannt3");
  // Index 1 is the second project, Unbenannt2; it is unchanged, so Close asks nothing.
  session.SetCurrent(1);
  ASSERT_TRUE(session.Close());
  // The freed number 2 is taken again instead of 4.
  ASSERT_TRUE(session.New());
  EXPECT_EQ(session.CurrentModel()->Name, dir / "user/Unbenannt2");
  // The new project holds only the invisible project node.
  ASSERT_EQ(session.CurrentModel()->Count(), 1);
  EXPECT_EQ(session.CurrentModel()->Items(0)->Name, kProjectNodeName);
  EXPECT_FALSE(session.CurrentModel()->Items(0)->Visible);
}

TEST(ProjectSession, UnnamedProjectCannotBeSavedInPlace) {
  TTempDir dir;
  TRecorder ui;
  TProjectSession session(dir.Paths(), ui.Ui());
  ASSERT_TRUE(session.New());
  // An unnamed project lives in the user folder, and saving there is refused with
  // kMsgProgramFolder.
  EXPECT_FALSE(session.Save());
  EXPECT_EQ(ui.messages, std::vector<std::string>{kMsgProgramFolder});
  // SaveAs into the user folder is refused too, writes nothing and keeps the name.
  EXPECT_FALSE(session.SaveAs(dir / "user/Projekt.L21"));
  EXPECT_FALSE(fs::exists(dir / "user/Unbenannt1.L21"));
  EXPECT_FALSE(fs::exists(dir / "user/Projekt.L21"));
  EXPECT_EQ(session.CurrentModel()->Name, dir / "user/Unbenannt1");
  // Saving into another folder works and renames the project after the new path.
  ASSERT_TRUE(session.SaveAs(dir / "projekte/Projekt.L21"));
  EXPECT_TRUE(fs::exists(dir / "projekte/Projekt.L21"));
  EXPECT_EQ(session.CurrentModel()->Name, dir / "projekte/Projekt");
}

// Close, new and exit may drop a changed project only after it really was saved.
TEST(ProjectSession, AskSaveChangesSaysYesOnlyAfterARealSave) {
  struct TCase {
    const char* label;
    int modified;
    TAnswer answer;
    std::optional<std::string> saveName;  // relative to the test folder
    TAnswer expected;
    bool saved;
  };
  // Each case sets the counter, the answer and the save dialog's result. An unchanged project
  // gives No without asking; Yes only counts once the file really exists; a cancelled dialog, the
  // program folder or a missing folder all turn Yes into Cancel.
  const TCase cases[] = {
      {"unchanged", 0, TAnswer::Yes, "projekte/x.L21", TAnswer::No, false},
      {"no", 3, TAnswer::No, "projekte/x.L21", TAnswer::No, false},
      {"cancel", 3, TAnswer::Cancel, "projekte/x.L21", TAnswer::Cancel, false},
      {"yes and saved", 3, TAnswer::Yes, "projekte/x.L21", TAnswer::Yes, true},
      {"yes, dialog cancelled", 3, TAnswer::Yes, std::nullopt, TAnswer::Cancel, false},
      {"yes, program folder", 3, TAnswer::Yes, "user/x.L21", TAnswer::Cancel, false},
      {"yes, folder missing", 3, TAnswer::Yes, "gibtsnicht/x.L21", TAnswer::Cancel, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.label);
    TTempDir dir;
    TRecorder ui;
    TProjectSession session(dir.Paths(), ui.Ui());
    ASSERT_TRUE(session.New());
    // ModificationCounter returns a writable reference, which lets the test mark the project as
    // changed.
    TProjectSession::ModificationCounter(*session.Current()) = c.modified;
    ui.answer = c.answer;
    if (c.saveName) ui.saveName = dir / *c.saveName;
    EXPECT_EQ(session.AskSaveChanges(), c.expected);
    // A question is asked only when the counter is not zero.
    EXPECT_EQ(ui.questions.size(), c.modified ? 1u : 0u);
    EXPECT_EQ(fs::exists(dir / "projekte/x.L21"), c.saved);
    // The counter is reset to 0 only by a real save.
    EXPECT_EQ(TProjectSession::ModificationCounter(*session.Current()), c.saved ? 0 : c.modified);

    // Closing asks the same way and keeps the project unless it may go.
    ui.questions.clear();
    // In the saved case the counter is 0 by now, so Close drops the project without asking.
    const bool closed = session.Close();
    EXPECT_EQ(closed, c.expected != TAnswer::Cancel);
    EXPECT_EQ(session.Count(), 1);  // a closed last project is replaced by a new one
    if (!closed) {
      // A project that stays open keeps its counter.
      EXPECT_EQ(TProjectSession::ModificationCounter(*session.Current()), c.modified);
    }
  }
}

TEST(ProjectSession, ExitStopsAtTheFirstCancel) {
  TTempDir dir;
  TRecorder ui;
  TProjectSession session(dir.Paths(), ui.Ui());
  ASSERT_TRUE(session.New());
  ASSERT_TRUE(session.New());
  // Only the second project is changed.
  TProjectSession::ModificationCounter(session.Project(1)) = 1;
  ui.answer = TAnswer::Yes;  // but the save dialog is cancelled
  // The dialog is cancelled, so the Yes cannot end in a save: CloseAll returns false, the
  // unchanged project is gone, and the changed one remains current with its counter untouched.
  EXPECT_FALSE(session.CloseAll());
  EXPECT_EQ(session.Count(), 1);
  EXPECT_EQ(TProjectSession::ModificationCounter(*session.Current()), 1);
}

TEST(ProjectSession, SaveAsAsksBeforeReplacingAnotherProject) {
  TTempDir dir;
  WriteProject(dir, dir / "projekte/alt", "Ganglinie des alten Projekts");
  const std::string before = ReadText(dir / "projekte/alt.L21");
  TRecorder ui;
  TProjectSession session(dir.Paths(), ui.Ui());
  ASSERT_TRUE(session.New());
  ui.answer = TAnswer::No;
  // Declining the overwrite leaves the old file's bytes and the session's name as they were, and
  // exactly one question, kMsgOverwrite, is asked.
  EXPECT_FALSE(session.SaveAs(dir / "projekte/alt.L21"));
  EXPECT_EQ(ui.questions, std::vector<std::string>{kMsgOverwrite});
  EXPECT_EQ(ReadText(dir / "projekte/alt.L21"), before);
  EXPECT_EQ(session.CurrentModel()->Name, dir / "user/Unbenannt1");
  ui.answer = TAnswer::Yes;
  // After agreeing, the new project replaces the old file.
  EXPECT_TRUE(session.SaveAs(dir / "projekte/alt.L21"));
  EXPECT_NE(ReadText(dir / "projekte/alt.L21"), before);
}

TEST(ProjectSession, EachProjectKeepsItsOwnHydrographs) {
  TTempDir dir;
  WriteProject(dir, dir / "projekte/a", "Ganglinie A");
  WriteProject(dir, dir / "projekte/b", "Ganglinie B");
  TRecorder ui;
  TProjectSession session(dir.Paths(), ui.Ui());
  ASSERT_TRUE(session.Open(dir / "projekte/a.L21"));
  ASSERT_TRUE(session.Open(dir / "projekte/b.L21"));
  // The two open models do not share one hydrograph list; each keeps the entry of its own project.
  EXPECT_EQ(session.Project(0).Model->SWGanglinien.Items().back().Name, "Ganglinie A");
  EXPECT_EQ(session.Project(1).Model->SWGanglinien.Items().back().Name, "Ganglinie B");
}

// Copies the version-2 fixture project to folder/Projekt.*, with one text replaced in a file.
void CopyVersion2Project(const std::string& folder, const std::string& file = {},
                         const std::string& from = {}, const std::string& to = {}) {
  const fs::path source = fs::path(LOMIRA_TEST_DATA_DIR) / "import/v2";
  for (const auto& entry : fs::directory_iterator(source)) {
    std::string text = ReadText(entry.path().string());
    // Only the file named "Projekt" + file is changed; with the default empty arguments nothing
    // changes, since a match would only replace an empty text with an empty text.
    if (entry.path().filename() == "Projekt" + file) {
      const auto at = text.find(from);
      // The ASSERT makes sure the text to replace exists, so each case really alters its file.
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
    WriteText(folder + "/" + entry.path().filename().string(), text);
  }
}

TEST(ProjectSession, OlderProjectIsImportedAndItsFilesStayAsTheyWere) {
  TTempDir dir;
  CopyVersion2Project(dir / "projekte");
  // A copy of every old file's bytes, to prove that opening and saving never touch them.
  std::map<std::string, std::string> before;
  for (const auto& entry : fs::directory_iterator(dir / "projekte")) {
    before[entry.path().string()] = ReadText(entry.path().string());
  }
  TRecorder ui;
  TProjectSession session(dir.Paths(), ui.Ui());
  // The main file of a version-2 project is opened through its ".mod" extension, here in
  // lowercase.
  ASSERT_TRUE(session.Open(dir / "projekte/Projekt.mod"));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(ui.protocol.empty());
  ASSERT_EQ(session.Count(), 1);
  TK7Model& m = *session.CurrentModel();
  EXPECT_EQ(m.Name, dir / "projekte/Projekt");
  // The project holds ten shapes, with the project node first.
  EXPECT_EQ(m.Count(), 10);
  EXPECT_EQ(m.Items(0)->Name, kProjectNodeName);
  EXPECT_EQ(m.PrintSelection, (std::vector<std::string>{"Netz 1", "KA"}));
  // The imported model counts as unchanged and no longer carries the older-format flag.
  EXPECT_EQ(m.ModificationCount, 0);
  EXPECT_FALSE(m.OlderFormatImport);
  for (const auto& [path, text] : before) EXPECT_EQ(ReadText(path), text) << path;

  // Once saved, the project opens in the current format with the same summary.
  ASSERT_TRUE(session.Save());
  TRecorder ui2;
  TProjectSession again(dir.Paths(), ui2.Ui());
  ASSERT_TRUE(again.Open(dir / "projekte/Projekt.L21"));
  // A fresh session reads the saved file back with the same summary.
  EXPECT_EQ(again.CurrentModel()->ExportSummary(), m.ExportSummary());
  for (const auto& [path, text] : before) EXPECT_EQ(ReadText(path), text) << path;
}

TEST(ProjectSession, OlderProjectRepairsAndRefusalsReachTheUser) {
  const std::string node = kProjectNodeName;
  struct TCase {
    const char* what;
    std::string file, from, to;
    bool opened;
    std::vector<std::string> messages;
    std::vector<std::string> protocol;  // the last lines of the protocol shown
    bool unnamedEmptyProject;
  };
  // A HYD row pointing to KA2 leaves element KA without a record: the project still opens, with
  // one message. Renaming the project node makes the session start a new, empty, unnamed project
  // and add two protocol lines. Removing the ">" makes the drawing unreadable: the project is
  // refused with a message naming Projekt_SHP.xml.
  const TCase cases[] = {
      {"Element ohne Datensatz", "_HYD.xml", "<ROW ID=\"5\" VON=\"KA\"", "<ROW ID=\"5\" VON=\"KA2\"",
       true, {"KA nicht in Datenbank gefunden"}, {}, false},
      {"kein Siedlungsgebiet", "_SHP.xml", "Name=\"" + node + "\" Typ=\"NET\"",
       "Name=\"Knoten\" Typ=\"NET\"", true, {}, {kLineNoProjectNode, kLineNewEmptyProject}, true},
      {"Zeichnung unlesbar", "_SHP.xml", "<ROWDATA>", "<ROWDATA", false,
       {"Projekt_SHP.xml"}, {}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTempDir dir;
    CopyVersion2Project(dir / "projekte", c.file, c.from, c.to);
    TRecorder ui;
    TProjectSession session(dir.Paths(), ui.Ui());
    EXPECT_EQ(session.Open(dir / "projekte/Projekt.MOD"), c.opened);
    EXPECT_EQ(session.Count(), c.opened ? 1 : 0);
    ASSERT_EQ(ui.messages.size(), c.messages.size());
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
      EXPECT_NE(ui.messages[i].find(c.messages[i]), std::string::npos) << ui.messages[i];
    }
    ASSERT_GE(ui.protocol.size(), c.protocol.size());
    // The reverse iterators compare the expected lines with the end of the protocol shown; lines
    // before them are not checked.
    EXPECT_TRUE(std::equal(c.protocol.rbegin(), c.protocol.rend(), ui.protocol.rbegin()));
    if (c.unnamedEmptyProject) {
      // The replacement project is named like any new one, Unbenannt1 in the user folder, and
      // holds only the project node.
      EXPECT_EQ(session.CurrentModel()->Name, dir / "user/Unbenannt1");
      ASSERT_EQ(session.CurrentModel()->Count(), 1);
      EXPECT_EQ(session.CurrentModel()->Items(0)->Name, node);
    }
  }
}

}  // namespace
}  // namespace lomira
