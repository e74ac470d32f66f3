#include "forms/street_list.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/table.h"
#include "project/app_paths.h"
#include "project/user_address.h"

namespace lomira {
namespace {

namespace fs = std::filesystem;

TTable StreetTable(const std::vector<std::string>& names) {
  TTable t("CDSStrassen", TFieldList{fld::Str("STRASSE", 32)});
  for (const std::string& n : names) {
    t.Append();
    EXPECT_TRUE(t.SetString("STRASSE", n).has_value());
    t.Post();
  }
  return t;
}

std::vector<std::string> Names(const TTable& t) {
  std::vector<std::string> names;
  for (const TRecord& r : t.Rows()) names.push_back(std::get<std::string>(r.values[0]));
  return names;
}

// A folder of its own per test, removed afterwards.
class TTempFolder {
 public:
  TTempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() / (std::string("lomira_street_") + info->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TTempFolder() { fs::remove_all(path_); }
  fs::path operator/(const std::string& rel) const { return path_ / rel; }

 private:
  fs::path path_;
};

struct InsertCase {
  const char* typed;
  bool ok;        // accepted (added or already there)
  bool added;
  std::vector<std::string> after;
};

TEST(StreetList, AddsTrimmedNamesOnceInNameOrderAndRefusesEmptyAndOverLongOnes) {
  // 33 characters in 36 bytes (three umlauts of two bytes each).
  const std::string base = "Über der Mühle am Sägewerk 123456";
  ASSERT_EQ(base.size(), 36u);
  const std::string fits32 = base.substr(0, 35);  // drops the last digit: 32 characters
  const std::string tooLong = fits32 + "7";        // 33 characters
  const std::vector<std::string> start = {"Bahnhofstraße", "Mühlweg"};
  const std::vector<InsertCase> cases = {
      // a new name goes between the others, without its blanks
      {"  Kirchgasse ", true, true, {"Bahnhofstraße", "Kirchgasse", "Mühlweg"}},
      // a new first name
      {"Am Anger", true, true, {"Am Anger", "Bahnhofstraße", "Mühlweg"}},
      // already there (also with blanks around it): not added twice
      {"Mühlweg", true, false, start},
      {" Mühlweg  ", true, false, start},
      // letter case counts: a second street, after "Mühlweg" since 'M' < 'm'
      {"mühlweg", true, true, {"Bahnhofstraße", "Mühlweg", "mühlweg"}},
      // 32 characters are allowed ('Ü' sorts after every ASCII letter)
      {fits32.c_str(), true, true, {"Bahnhofstraße", "Mühlweg", fits32}},
      // refused: nothing, only blanks, 33 characters
      {"", false, false, start},
      {"   ", false, false, start},
      {tooLong.c_str(), false, false, start},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.typed);
    TTable t = StreetTable(start);
    const auto r = InsertStrasse(t, c.typed);
    ASSERT_EQ(r.has_value(), c.ok);
    if (r) {
      EXPECT_EQ(*r, c.added);
    } else {
      EXPECT_FALSE(r.error().message.empty());
    }
    EXPECT_EQ(Names(t), c.after);
  }
}

TEST(StreetList, AddedNameIsWrittenToTheUserFolderAndKeptWhenWritingFails) {
  TTempFolder dir;
  const TAppPaths paths{(dir / "user").string(), (dir / "install").string()};
  TTable t = StreetTable({"Mühlweg"});
  const TStrasseNeu neu = AddStrasse(paths, t, "Am Anger");
  EXPECT_TRUE(neu.Added);
  EXPECT_EQ(neu.Message, "");
  TTable read = StreetTable({});
  ASSERT_TRUE(LoadStrassen(paths, read).has_value());
  EXPECT_EQ(Names(read), (std::vector<std::string>{"Am Anger", "Mühlweg"}));

  // A name already there writes nothing (the file is removed to see that).
  fs::remove(dir / "user" / kStrassenFile);
  EXPECT_FALSE(AddStrasse(paths, t, "Mühlweg").Added);
  EXPECT_FALSE(fs::exists(dir / "user" / kStrassenFile));

  // The user folder is a file: nothing can be written there. The name stays in the list.
  std::ofstream(dir / "blocked") << "x";
  const TAppPaths blocked{(dir / "blocked").string(), ""};
  const TStrasseNeu failed = AddStrasse(blocked, t, "Kirchgasse");
  EXPECT_TRUE(failed.Added);
  EXPECT_NE(failed.Message.find("nicht gespeichert"), std::string::npos) << failed.Message;
  EXPECT_EQ(Names(t), (std::vector<std::string>{"Am Anger", "Kirchgasse", "Mühlweg"}));

  // A street file of the user's that cannot be read is not overwritten (its names would be
  // lost); the name holds for the session.
  const std::string damaged = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=";
  std::ofstream(dir / "user" / kStrassenFile, std::ios::binary) << damaged;
  TTable session = StreetTable({"Mühlweg"});
  const TStrasseNeu kept = AddStrasse(paths, session, "Am Anger");
  EXPECT_TRUE(kept.Added);
  EXPECT_NE(kept.Message.find("nicht überschrieben"), std::string::npos) << kept.Message;
  EXPECT_EQ(Names(session), (std::vector<std::string>{"Am Anger", "Mühlweg"}));
  std::ifstream in(dir / "user" / kStrassenFile, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);

  // A refused name says why and adds nothing.
  const TStrasseNeu empty = AddStrasse(paths, t, " ");
  EXPECT_FALSE(empty.Added);
  EXPECT_EQ(empty.Message, "Bitte einen Straßennamen eingeben.");
}

}  // namespace
}  // namespace lomira
