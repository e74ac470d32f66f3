// The XML data-packet form: exact bytes, round trips over every field kind, damaged input.
#include "data/xml_packet.h"

#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include <gtest/gtest.h>

#include "data/atomic_file.h"
#include "model/project_tables.h"

namespace lomira {
namespace {

// Width stays 0 for kinds that have none; the expected packet writes WIDTH only for the two string
// fields that set it.
TFieldDef Def(std::string name, TFieldType type, int width = 0) {
  TFieldDef f;
  f.name = std::move(name);
  f.type = type;
  f.width = width;
  return f;
}

// The sub-layout is held through a shared pointer, so copies of the definition share one constant
// field list.
TFieldDef NestedDef(std::string name, TFieldList fields) {
  TFieldDef f = Def(std::move(name), TFieldType::Nested);
  f.nestedFields = std::make_shared<const TFieldList>(std::move(fields));
  return f;
}

// One field of each of the seven kinds these tests cover, including a nested table with its own
// integer and string, shared by the byte-exact and round-trip tests.
TFieldList AllKinds() {
  return {Def("ID", TFieldType::Integer),
          Def("NAME", TFieldType::String, 40),
          Def("X", TFieldType::Float),
          Def("OK", TFieldType::Boolean),
          Def("D", TFieldType::Date),
          Def("M", TFieldType::Memo),
          NestedDef("SUB", {Def("N", TFieldType::Integer), Def("T", TFieldType::String, 10)})};
}

// The name joins the process id and the test name, so concurrent runs and different tests never
// share a folder.
std::filesystem::path TempDir() {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("lomira_packet_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Removing first clears leftovers from a run that stopped before its own cleanup; the
  // atomic-file test counts the folder's entries.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string FileText(const std::filesystem::path& p) {
  // Binary mode keeps CR LF pairs and single non-ASCII bytes as they are on disk.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(XmlPacket, SmallPacketIsWrittenByteForByte) {
  TTable t("T", AllKinds());
  t.Append();
  ASSERT_TRUE(t.SetInteger("ID", 1));
  ASSERT_TRUE(t.SetString("NAME", "Mü&<\"'>"));
  ASSERT_TRUE(t.SetFloat("X", 0.5));
  ASSERT_TRUE(t.SetBoolean("OK", true));
  ASSERT_TRUE(t.SetDate("D", TDatum{2004, 7, 15}));
  ASSERT_TRUE(t.SetString("M", "a\r\nb\tc"));
  // The sub-row is posted before the outer row, so it belongs to the first outer row.
  t.Nested("SUB").Append();
  ASSERT_TRUE(t.Nested("SUB").SetInteger("N", 7));
  t.Nested("SUB").Post();
  t.Post();
  // The second row sets only three fields; the others stay null and are left out of its ROW
  // element, and its empty sub-table writes no SUB element.
  t.Append();
  ASSERT_TRUE(t.SetInteger("ID", -2));
  ASSERT_TRUE(t.SetBoolean("OK", false));
  // The values 0.5 and 1e-20 check that floats are written in their shortest form with a decimal
  // point, not with fixed decimals.
  ASSERT_TRUE(t.SetFloat("X", 1e-20));
  t.Post();

  // The umlaut in NAME comes out as one byte, not the two UTF-8 bytes it was set with. All five
  // XML special characters are escaped. The memo's CR, LF and tab become character references,
  // since XML attribute normalisation would otherwise turn them into blanks. Booleans are
  // upper-case, and dates are written as eight digits for year, month and day.
  const std::string expected =
      "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
      "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"ID\" fieldtype=\"i4\"/>"
      "<FIELD attrname=\"NAME\" fieldtype=\"string\" WIDTH=\"40\"/>"
      "<FIELD attrname=\"X\" fieldtype=\"r8\"/>"
      "<FIELD attrname=\"OK\" fieldtype=\"boolean\"/>"
      "<FIELD attrname=\"D\" fieldtype=\"date\"/>"
      "<FIELD attrname=\"M\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
      "<FIELD attrname=\"SUB\" fieldtype=\"nested\"><FIELDS>"
      "<FIELD attrname=\"N\" fieldtype=\"i4\"/>"
      "<FIELD attrname=\"T\" fieldtype=\"string\" WIDTH=\"10\"/>"
      "</FIELDS><PARAMS/></FIELD>"
      "</FIELDS><PARAMS/></METADATA><ROWDATA>"
      "<ROW ID=\"1\" NAME=\"M\xFC&amp;&lt;&quot;&apos;&gt;\" X=\"0.5\" OK=\"TRUE\" D=\"20040715\" "
      "M=\"a&#13;&#10;b&#9;c\"><SUB><ROW N=\"7\"/></SUB></ROW>"
      "<ROW ID=\"-2\" X=\"1e-20\" OK=\"FALSE\"/>"
      "</ROWDATA></DATAPACKET>\r\n";
  EXPECT_EQ(WritePacket(t), expected);
}

TEST(XmlPacket, EveryFieldKindSurvivesWriteAndRead) {
  TTable t("T", AllKinds());
  struct Row {
    int32_t id;
    const char* name;
    double x;
    bool ok;
    TDatum d;
    const char* memo;
    int nested;
  };
  // The rows cover the 32-bit integer limits, every XML special character, text the single-byte
  // form cannot hold, float extremes including 1/3, edge dates, a memo with leading and trailing
  // blanks, and a memo with control characters.
  const Row rows[] = {
      {1, "Größenänderung äöüÄÖÜß €", 0.1, true, {2004, 7, 15}, "Zeile 1\r\nZeile 2\n\tEnde", 2},
      {std::numeric_limits<int32_t>::min(), "a & b < c > d \"e\" 'f'", 1.0 / 3.0, false,
       {1899, 12, 30}, "if x < 1 && y > 2 then", 0},
      {std::numeric_limits<int32_t>::max(), "Ω ≠ ∞ (kein 1252)", -123456.789e-300, true,
       {9999, 12, 31}, "  führende und folgende Leerzeichen  ", 1},
      {0, "x", std::numeric_limits<double>::max(), false, {2000, 2, 29}, "\x01\x1f", 0},
  };
  for (const Row& r : rows) {
    t.Append();
    ASSERT_TRUE(t.SetInteger("ID", r.id));
    ASSERT_TRUE(t.SetString("NAME", r.name));
    ASSERT_TRUE(t.SetFloat("X", r.x));
    ASSERT_TRUE(t.SetBoolean("OK", r.ok));
    ASSERT_TRUE(t.SetDate("D", r.d));
    ASSERT_TRUE(t.SetString("M", r.memo));
    // Sub-row counts of 2, 0, 1 and 0 check that empty nested tables survive next to filled ones.
    for (int k = 0; k < r.nested; ++k) {
      TTable& sub = t.Nested("SUB");
      sub.Append();
      ASSERT_TRUE(sub.SetInteger("N", k));
      ASSERT_TRUE(sub.SetString("T", "ü&\r\n"));
      sub.Post();
    }
    t.Post();
  }
  // After the write, this row is an element with no value attributes at all.
  t.Append();  // a row of empty values only
  t.Post();

  const std::string bytes = WritePacket(t);
  // The second argument is only the name used in error messages.
  auto back = ReadPacket(bytes, "rund.xml");
  ASSERT_TRUE(back) << back.error().message;
  // SameContent compares the whole table, and the checks after it spot-check the first row once
  // First has moved there.
  EXPECT_TRUE(back->SameContent(t));
  back->First();
  EXPECT_EQ(back->AsString("NAME"), rows[0].name);
  // The nested table follows the current outer row, which after First holds the two sub-rows of
  // the first row.
  EXPECT_EQ(back->Nested("SUB").RecordCount(), 2);
  EXPECT_EQ(back->Nested("SUB").AsString("T"), "ü&\r\n");
}

TEST(XmlPacket, ReadingIgnoresUnknownAndLeavesMissingFieldsEmpty) {
  // The packet has whitespace instead of CR LF after the declaration, a PARAMS with an attribute,
  // a RowState attribute and field FREMD in addition to what the test reads, and NAME as a
  // single-byte umlaut, with no encoding declared.
  const std::string packet =
      "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"NR\" fieldtype=\"i4\"/><FIELD attrname=\"NAME\" fieldtype=\"string\" "
      "WIDTH=\"32\"/><FIELD attrname=\"H0\" fieldtype=\"r8\"/><FIELD attrname=\"FREMD\" "
      "fieldtype=\"r8\"/></FIELDS><PARAMS LCID=\"1031\"/></METADATA><ROWDATA>"
      "<ROW RowState=\"4\" NAME=\"H\xE4usliche Kurve\" H0=\"0.5\" NR=\"0\" FREMD=\"2\"/>"
      "<ROW NR=\"1\"/></ROWDATA></DATAPACKET>";
  const auto dir = TempDir();
  const std::string path = (dir / "TWGanglinien.XML").string();
  // Written in binary, so the single umlaut byte reaches the file unchanged.
  std::ofstream(path, std::ios::binary) << packet;

  TDataModule1 dm;
  // The packet is loaded into a table that already exists in the data module, whose layout decides
  // the fields. H1 is not in the packet, so it stays null.
  ASSERT_TRUE(LoadPacketFileInto(dm.CDSTWGanglinie, path));
  ASSERT_EQ(dm.CDSTWGanglinie.RecordCount(), 2);
  dm.CDSTWGanglinie.First();
  // The single byte is read as one character per byte and handed back as UTF-8.
  EXPECT_EQ(dm.CDSTWGanglinie.AsString("NAME"), "Häusliche Kurve");
  // 0.5 is exact in binary, so an exact compare is sound.
  EXPECT_EQ(dm.CDSTWGanglinie.AsFloat("H0"), 0.5);
  EXPECT_TRUE(dm.CDSTWGanglinie.IsNull("H1"));
  dm.CDSTWGanglinie.Next();
  EXPECT_EQ(dm.CDSTWGanglinie.AsInteger("NR"), 1);
  EXPECT_TRUE(dm.CDSTWGanglinie.IsNull("NAME"));
  std::filesystem::remove_all(dir);
}

TEST(XmlPacket, Utf8DeclaredFilesAreReadAsUtf8) {
  const std::string packet =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"9\"/></FIELDS><PARAMS/></METADATA>"
      "<ROWDATA><ROW S=\"Straße\"/></ROWDATA></DATAPACKET>";
  // With UTF-8 declared, the two bytes of ß are taken as one character and not converted again.
  auto t = ReadPacket(packet);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->AsString("S"), "Straße");
}

TEST(XmlPacket, DamagedPacketsGiveAMessageNamingFileAndProblem) {
  const std::string head =
      "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<DATAPACKET Version=\"2.0\"><METADATA>"
      "<FIELDS><FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD attrname=\"X\" fieldtype=\"r8\"/>"
      "<FIELD attrname=\"OK\" fieldtype=\"boolean\"/><FIELD attrname=\"D\" fieldtype=\"date\"/>"
      "</FIELDS><PARAMS/></METADATA><ROWDATA>";
  // This control packet shares the header with the damaged cases below, so each failure comes only
  // from its own change.
  const std::string good = head + "<ROW ID=\"1\" X=\"2.5\"/></ROWDATA></DATAPACKET>";
  ASSERT_TRUE(ReadPacket(good, "p.xml"));
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  // Only a part of each message is matched, so the place given after it need not be spelled out in
  // full.
  const Case cases[] = {
      {"empty", "", "Es wurden keine XML-Daten gefunden"},
      {"not xml", "Dies ist keine XML-Datei\r\n", "Es wurden keine XML-Daten gefunden"},
      {"binary", std::string("\x96\x19\xE0\xBD\x07\x00\x00\x00", 8),
       "Es wurden keine XML-Daten gefunden"},
      {"binary after a tag", std::string("<A\x96\x19\xE0\xBD\x07\x00", 8),
       "Der Inhalt ist kein gültiges XML oder bricht vorzeitig ab"},
      {"cut after rows", good.substr(0, good.find("</ROWDATA>") + 10),
       "Das XML ist unvollständig oder ein Element ist nicht richtig geschlossen"},
      {"cut in attribute", good.substr(0, good.find("2.5")),
       "Der Inhalt ist kein gültiges XML oder bricht vorzeitig ab"},
      {"wrong root", "<?xml version=\"1.0\"?>\n<PROJEKT Version=\"2.0\"/>",
       "Das Wurzelelement heißt \"PROJEKT\" statt \"DATAPACKET\"; es ist kein Datenpaket "
       "(Zeile 2, Spalte 2)."},
      {"no metadata", "<DATAPACKET Version=\"2.0\"><ROWDATA/></DATAPACKET>",
       "Die Feldbeschreibung (METADATA/FIELDS) fehlt"},
      {"decimal comma", head + "<ROW ID=\"1\" X=\"2,5\"/></ROWDATA></DATAPACKET>",
       "Der Wert \"2,5\" des Feldes \"X\" ist keine Zahl (Zeile 2, Spalte"},
      {"bad integer", head + "<ROW ID=\"1a\"/></ROWDATA></DATAPACKET>",
       "Der Wert \"1a\" des Feldes \"ID\" ist keine ganze Zahl"},
      {"integer overflow", head + "<ROW ID=\"2147483648\"/></ROWDATA></DATAPACKET>",
       "Der Wert \"2147483648\" des Feldes \"ID\" ist keine ganze Zahl"},
      {"bad boolean", head + "<ROW OK=\"JA\"/></ROWDATA></DATAPACKET>",
       "Der Wert \"JA\" des Feldes \"OK\" ist kein Wahrheitswert (TRUE oder FALSE)"},
      {"bad date", head + "<ROW D=\"20041315\"/></ROWDATA></DATAPACKET>",
       "Der Wert \"20041315\" des Feldes \"D\" ist kein gültiges Datum"},
      {"unknown type",
       "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"blob\"/></FIELDS>"
       "</METADATA></DATAPACKET>",
       "Das Feld \"A\" hat den unbekannten Typ \"blob\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = ReadPacket(c.bytes, "C:/Projekte/Stadt_HYD.xml");
    ASSERT_FALSE(result);
    const std::string& m = result.error().message;
    // rfind with start 0 can only match at position 0, so this is a prefix check.
    EXPECT_EQ(m.rfind("Die Datei \"C:/Projekte/Stadt_HYD.xml\" kann nicht gelesen werden: ", 0),
              0u)
        << m;
    EXPECT_NE(m.find(c.message), std::string::npos) << m;
    EXPECT_EQ(result.error().file, "C:/Projekte/Stadt_HYD.xml");
    // Every damaged-input case gives the Syntax kind, whatever the problem.
    EXPECT_EQ(result.error().kind, TFehlerKind::Syntax);
  }
  // The place is given as numbers too: the root element's name starts in line 2, column 2.
  const auto wrongRoot = ReadPacket("<?xml version=\"1.0\"?>\n<PROJEKT Version=\"2.0\"/>", "x.xml");
  ASSERT_FALSE(wrongRoot);
  // Columns count from 1, with the '<' in column 1 and the name after it.
  EXPECT_EQ(wrongRoot.error().line, 2);
  EXPECT_EQ(wrongRoot.error().column, 2);
}

TEST(XmlPacket, DeeplyNestedFieldsAreRefusedNotRecursedInto) {
  std::string packet = "<DATAPACKET><METADATA>";
  // The 5000 open levels must be refused without recursing once per level, which could exhaust the
  // stack.
  for (int i = 0; i < 5000; ++i) packet += "<FIELDS><FIELD attrname=\"A\" fieldtype=\"nested\">";
  packet += "</DATAPACKET>";
  EXPECT_FALSE(ReadPacket(packet, "tief.xml"));
  // The 40 levels here are well-formed XML, so refusing them shows a depth limit below 40 with its
  // own message, not a parse error.
  std::string closed = "<DATAPACKET><METADATA>";
  for (int i = 0; i < 40; ++i) closed += "<FIELDS><FIELD attrname=\"A\" fieldtype=\"nested\">";
  for (int i = 0; i < 40; ++i) closed += "</FIELD></FIELDS>";
  closed += "</METADATA></DATAPACKET>";
  const auto result = ReadPacket(closed, "tief.xml");
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().message.find("zu tief verschachtelt"), std::string::npos);
}

TEST(XmlPacket, FilesAreWrittenAndReadBack) {
  const auto dir = TempDir();
  const std::string path = (dir / "Projekt_HYD.xml").string();
  TDataModule1 dm;
  ASSERT_TRUE(dm.AppendElement("Netz Süd", "KEM"));
  ASSERT_TRUE(dm.AppendElement("Becken", "RUB"));
  ASSERT_TRUE(WritePacketFile(dm.CDSHyd, path));
  // The literal is split because a hex escape would otherwise also take the following "d" as a
  // digit.
  EXPECT_TRUE(FileText(path).find("VON=\"Netz S\xFC" "d\"") != std::string::npos);

  auto back = ReadPacketFile(path, "CDSHyd");
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_TRUE(back->SameContent(dm.CDSHyd));
  // The table read back remembers the path it came from.
  EXPECT_EQ(back->fileName, path);

  const auto missing = ReadPacketFile((dir / "fehlt.xml").string());
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("fehlt.xml\" ist nicht vorhanden"), std::string::npos);
  // A missing file has its own kind, FileMissing, so callers can tell it apart from a damaged one.
  EXPECT_EQ(missing.error().kind, TFehlerKind::FileMissing);
  std::filesystem::remove_all(dir);
}

TEST(AtomicFile, FailedWriteLeavesTheOldFileAndNoLeftovers) {
  const auto dir = TempDir();
  const std::string path = (dir / "Projekt.L21").string();
  ASSERT_TRUE(WriteFileAtomically(path, "alter Inhalt"));

  // A file-size limit makes the write of the new content fail half-way.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Going over the size limit raises SIGXFSZ, which by default ends the process. Ignored, the
  // write just fails with an error.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto result = WriteFileAtomically(path, std::string(1000, 'x'));
  // The limit and handler are restored before any assertion can leave the test early, so later
  // tests never run under them.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  ASSERT_FALSE(result);
  EXPECT_NE(result.error().message.find("kann nicht geschrieben werden"), std::string::npos);
  EXPECT_EQ(FileText(path), "alter Inhalt");
  // Exactly one entry, the target, so any leftover temporary file would raise the count.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            1);

  ASSERT_TRUE(WriteFileAtomically(path, "neuer Inhalt"));
  EXPECT_EQ(FileText(path), "neuer Inhalt");
  EXPECT_FALSE(WriteFileAtomically(dir.string(), "x"));  // a folder is never replaced
  // The refused write also left the folder in place.
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  std::filesystem::remove_all(dir);
}

TEST(AtomicFile, ReadWholeFileRefusesFilesOverTheLimit) {
  const auto dir = TempDir();
  const std::string path = (dir / "gross.bin").string();
  // More than one read chunk, with a zero byte inside.
  std::string bytes(100000, 'x');
  bytes[70000] = '\0';
  ASSERT_TRUE(WriteFileAtomically(path, bytes));
  // The default limit admits at least 100000 bytes, and the zero byte does not end the read.
  EXPECT_EQ(*ReadWholeFile(path), bytes);
  // The limit is inclusive: a file of exactly that size is accepted.
  EXPECT_EQ(*ReadWholeFile(path, 100000), bytes);
  const auto tooBig = ReadWholeFile(path, 99999);
  ASSERT_FALSE(tooBig);
  EXPECT_EQ(tooBig.error().message,
            "Die Datei \"" + path + "\" ist zu groß (höchstens 99.999 Bytes).");
  EXPECT_EQ(tooBig.error().file, path);
  std::filesystem::remove_all(dir);
}

TEST(AtomicFile, ExistingFileIsFoundWhateverTheCaseOfItsName) {
  const auto dir = TempDir();
  ASSERT_TRUE(WriteFileAtomically((dir / "STADT_KEZ.XML").string(), "x"));
  ASSERT_TRUE(WriteFileAtomically((dir / "Stadt.mod").string(), "x"));
  // A folder whose name matches only without regard to case, for the "ORDNER" case.
  std::filesystem::create_directory(dir / "ordner");
  struct TCase {
    const char* asked;
    const char* found;  // nullptr: none
  };
  const TCase cases[] = {
      {"STADT_KEZ.XML", "STADT_KEZ.XML"},
      {"Stadt_KEZ.xml", "STADT_KEZ.XML"},
      {"Stadt.MOD", "Stadt.mod"},
      {"Stadt_SHP.xml", nullptr},
      {"ORDNER", nullptr},  // a folder is no file
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.asked);
    const auto found = ExistingFileIgnoringCase((dir / c.asked).string());
    if (c.found == nullptr) {
      EXPECT_FALSE(found);
    } else {
      ASSERT_TRUE(found);
      // The result keeps the folder part and uses the spelling stored on disk.
      EXPECT_EQ(*found, (dir / c.found).string());
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lomira
