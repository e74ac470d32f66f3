// Spreadsheet export: numbers stay numbers, captions form the first row, cell names beyond
// column 702, the atomic replacement of an existing file; the PDF writer's frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "model/k7model.h"
#include "model/nodes.h"
#include "report/pdf_writer.h"
#include "report/table_text.h"
#include "report/xlsx_export.h"

namespace lomira {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One member of the zip archive, read with unzip.
std::string Member(const fs::path& zip, const std::string& member) {
  const fs::path out = zip.parent_path() / "member.xml";
  const std::string cmd = "unzip -p '" + zip.string() + "' '" + member + "' > '" + out.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return Slurp(out);
}

class XlsxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("lomira_xlsx_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(XlsxTest, NumbersAreWrittenAsNumbersUnderTheirCaptions) {
  TTable table("CDSSumA128", {fld::Str("Element", 32), fld::Flt("QD").Label("Q_D"), fld::Int("n")});
  table.Append();
  ASSERT_TRUE(table.SetValue("Element", std::string("Becken")));
  ASSERT_TRUE(table.SetValue("QD", 2.5));
  ASSERT_TRUE(table.SetValue("n", 7));
  table.Post();
  table.Append();  // a row with only its name: its numbers stay empty
  ASSERT_TRUE(table.SetValue("Element", std::string("Überlauf")));
  table.Post();
  const fs::path file = dir / "tabelle.xlsx";
  ASSERT_TRUE(WriteWorkbook({WholeTableSheet(table)}, file.string()));

  const std::string sheet = Member(file, "xl/worksheets/sheet1.xml");
  // Row 2: B2 = 2.5 and C2 = 7 as numbers (no type attribute), A2 a shared string.
  EXPECT_NE(sheet.find(R"(<c r="B2"><v>2.5</v></c>)"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find(R"(<c r="C2"><v>7</v></c>)"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find(R"(<c r="A2" t="s">)"), std::string::npos);
  EXPECT_EQ(sheet.find(R"(<c r="B3")"), std::string::npos);
  const std::string strings = Member(file, "xl/sharedStrings.xml");
  for (const char* text : {"Element", "Q_D", "Becken", "Überlauf"}) {
    EXPECT_NE(strings.find(std::string("<t>") + text + "</t>"), std::string::npos) << text;
  }
  const std::string book = Member(file, "xl/workbook.xml");
  EXPECT_NE(book.find(R"(name="CDSSumA128")"), std::string::npos);
}

TEST_F(XlsxTest, AMissingFolderIsRefusedWithAGermanMessage) {
  const fs::path file = dir / "fehlt" / "tabelle.xlsx";
  TTable table("T", {fld::Flt("A")});
  const auto written = WriteWorkbook({WholeTableSheet(table)}, file.string());
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().message.find("kann nicht geschrieben werden"), std::string::npos);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(XlsxTest, ProjectWorkbookHasOneSheetPerTableAndEachNaturalCatchmentOnce) {
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model("Projekt", kostra);
  model.AddComponent("NET", kProjectNodeName, 0, 0);
  model.AddComponent("AEO", "Wald", 10, 0);
  model.AddComponent("AEO", "Wiese", 20, 0);
  model.AddComponent("KEM", "Altstadt", 30, 0);
  const fs::path file = dir / "projekt.xlsx";
  ASSERT_TRUE(WriteProjectWorkbook(model, file.string()));
  const std::string book = Member(file, "xl/workbook.xml");
  for (const char* name : {"CDSHyd", "CDSKEZ", "CDSAEO"}) {
    EXPECT_NE(book.find(std::string("name=\"") + name + "\""), std::string::npos) << name;
  }
  // The natural-catchment sheet: the caption row and one row per catchment (rows 2 and 3).
  int sheetIndex = 0;
  {
    // Sheets are numbered in registry order; find CDSAEO's position among the names.
    std::size_t pos = 0;
    int i = 0;
    while ((pos = book.find("<sheet ", pos)) != std::string::npos) {
      ++i;
      const std::size_t end = book.find("/>", pos);
      if (book.substr(pos, end - pos).find("name=\"CDSAEO\"") != std::string::npos) sheetIndex = i;
      pos = end;
    }
  }
  ASSERT_GT(sheetIndex, 0);
  const std::string sheet = Member(file, "xl/worksheets/sheet" + std::to_string(sheetIndex) + ".xml");
  EXPECT_NE(sheet.find(R"(<row r="3")"), std::string::npos) << sheet;
  EXPECT_EQ(sheet.find(R"(<row r="4")"), std::string::npos) << sheet;
}

TEST(CellName, ColumnsBeyondZAndBeyond702) {
  struct TCase {
    int row, column;
    const char* name;
  } cases[] = {{1, 1, "A1"},     {1, 26, "Z1"},     {10, 27, "AA10"}, {1, 52, "AZ1"},
               {1, 53, "BA1"},   {1, 702, "ZZ1"},   {1, 703, "AAA1"}, {5, 16384, "XFD5"}};
  for (const TCase& c : cases) EXPECT_EQ(CellName(c.row, c.column), c.name) << c.column;
}

TEST(PdfWriter, PagesAndWinAnsiTexts) {
  TPageDocument doc;
  doc.Title = "Test";
  doc.Pages.resize(2);
  doc.Pages[0].AddText(10, 10, "Überlauf (RÜB)", TPageFont{});
  const std::string pdf = PdfBytes(doc);
  EXPECT_EQ(pdf.rfind("%PDF-1.4", 0), 0u);
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
  // Ü is 0xDC in WinAnsi; brackets are escaped inside the string.
  EXPECT_NE(pdf.find("(\xDC" "berlauf \\(R\xDC" "B\\)) Tj"), std::string::npos);
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
}

}  // namespace
}  // namespace lomira

namespace lomira {
namespace {

TEST(ClipboardText, CaptionsThenOneTabSeparatedLinePerRecord) {
  TTable table("T", {fld::Str("Element", 32), fld::Flt("Q").Label("Q [m³]"), fld::Int("n")});
  // No records: the caption line alone, two tabs for three columns.
  EXPECT_EQ(ClipboardText(table), "Element\tQ [m³]\tn\n");
  table.Append();
  ASSERT_TRUE(table.SetValue("Element", std::string("Becken\t1")));
  ASSERT_TRUE(table.SetValue("Q", 1234.5));
  table.Post();
  table.Append();
  table.Post();  // an empty record gives empty cells
  EXPECT_EQ(ClipboardText(table), "Element\tQ [m³]\tn\nBecken 1\t1.234,50\t\n\t\t\n");
}

}  // namespace
}  // namespace lomira
