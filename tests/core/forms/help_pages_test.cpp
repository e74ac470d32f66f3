// Every component kind has its page in the manual, and that page exists.
#include <gtest/gtest.h>

#include <filesystem>

#include "forms/help_pages.h"
#include "model/element.h"

namespace lomira {
namespace {

namespace fs = std::filesystem;

TEST(HelpPages, EveryComponentKindOpensAnExistingPageOfItsOwn) {
  const fs::path manual = fs::path(LOMIRA_SOURCE_DIR) / "docs" / "hilfe";
  for (const char* code : {"NET", "KEM", "KES", "KER", "KEZ", "RUB", "EBW", "RU", "RUE", "RKB", "OMA", "KLG", "EST",
                           "CON", "ABS", "REG", "AEO", "AEK", "VFL", "VBE", "VMU", "VRI", "VSC"}) {
    SCOPED_TRACE(code);
    if (std::string(code) != "ABS") {
      ASSERT_NE(CreateElement(code), nullptr);  // a kind the program knows
    }
    const std::string page = HelpPageFor(code);
    EXPECT_NE(page, "index.md");
    EXPECT_TRUE(fs::is_regular_file(manual / page)) << page;
  }
  for (const char* page : {kHelpPageTools, kHelpPagePrinting, kHelpPageSimulation}) {
    EXPECT_TRUE(fs::is_regular_file(manual / page)) << page;
  }
  // Older codes read as their kind; an unknown code gets the start page.
  EXPECT_EQ(HelpPageFor("KEZ"), HelpPageFor("KEM"));
  EXPECT_EQ(HelpPageFor("ABS"), HelpPageFor("CON"));
  EXPECT_EQ(HelpPageFor("XYZ"), "index.md");
}

}  // namespace
}  // namespace lomira
