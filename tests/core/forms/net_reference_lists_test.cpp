// The net form's reference lists: the area categories with their pollution classes in the
// guideline's order, wrapped descriptions, and the fD values of the surface types.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

#include "base/numbers.h"
#include "forms/net_reference_lists.h"

namespace lomira {
namespace {

std::size_t Characters(const std::string& s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

TEST(NetReferenceLists, CategoriesCarryTheirClassOnTheFirstLineOnly) {
  // Codes and classes of DWA-A 102-2 in the order of the list.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"D", "I (gering)"},     {"VW1", "I (gering)"},   {"V1", "I (gering)"},           {"VW2", "II (mäßig)"},
      {"V2", "II (mäßig)"},    {"V3", "III (stark)"},   {"BG1", "I (gering)"},          {"BF", "II (mäßig)"},
      {"BL", "II (mäßig)"},    {"BG2", "II (mäßig)"},   {"SD1", "II (mäßig)"},          {"SV bzw. SVW", "III (stark)"},
      {"SF", "III (stark)"},   {"SL", "III (stark)"},   {"BG3", "III (stark)"},         {"SG", "III (stark)"},
      {"SA", "III (stark)"}};
  const TFormTable t = Flaechenkategorien();
  ASSERT_EQ(t.Header, (std::vector<std::string>{"Kategorie", "Belastung", "Flächen"}));
  std::vector<std::pair<std::string, std::string>> found;
  for (const auto& row : t.Rows) {
    ASSERT_EQ(row.size(), 3u);
    EXPECT_FALSE(row[2].empty());
    EXPECT_LE(Characters(row[2]), kKategorieZeilenLaenge) << row[2];
    if (!row[0].empty()) {
      found.emplace_back(row[0], row[1]);
    } else {
      // A continuation line names neither code nor class.
      EXPECT_TRUE(row[1].empty());
    }
  }
  EXPECT_EQ(found, expected);
  // At least one description is long enough to go on to a second line.
  EXPECT_GT(t.Rows.size(), expected.size());
  EXPECT_TRUE(t.Rows.front()[0] == "D");
}

TEST(NetReferenceLists, RunoffCoefficientsRunFromOneDownToTheGreenRoof) {
  const TFormTable t = AbminderungswerteFD();
  ASSERT_FALSE(t.Rows.empty());
  double largest = 0, smallest = 2;
  for (const auto& row : t.Rows) {
    const auto fd = ParseNumber(row[2], ',');
    ASSERT_TRUE(fd) << row[2];
    largest = std::max(largest, *fd);
    smallest = std::min(smallest, *fd);
  }
  EXPECT_DOUBLE_EQ(largest, 1.0);
  EXPECT_DOUBLE_EQ(smallest, 0.3);
  bool greenRoof = false;
  for (const auto& row : t.Rows) {
    if (row[0].rfind("Gründach", 0) == 0 && row[1].find("ab 10 cm") != std::string::npos) {
      greenRoof = true;
      EXPECT_EQ(row[2], "0,3");
    }
  }
  EXPECT_TRUE(greenRoof);
}

}  // namespace
}  // namespace lomira
