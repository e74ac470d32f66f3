// The result charts' pop-up menu and the kinds of export files.
#include "views/chart_export.h"

#include <gtest/gtest.h>

namespace lomira {
namespace {

// Only the last extension counts, in any case: "x.png/ohne" has its dot only in a folder name and
// "a.png.txt" ends in txt, so both are Invalid. Of the image kinds listed, only png and svg are
// accepted.
TEST(ChartExport, FileKindByExtensionWithoutRegardToCase) {
  const struct {
    const char* name;
    TChartFileKind kind;
  } cases[] = {
      {"/tmp/a.png", TChartFileKind::Png},         {"/tmp/a.PNG", TChartFileKind::Png},
      {"grafik.Svg", TChartFileKind::Svg},         {"/tmp/a.svg", TChartFileKind::Svg},
      {"/tmp/a.BMP", TChartFileKind::Invalid},     {"/tmp/a.emf", TChartFileKind::Invalid},
      {"/tmp/a.jpg", TChartFileKind::Invalid},     {"/tmp/ohne", TChartFileKind::Invalid},
      {"/tmp/x.png/ohne", TChartFileKind::Invalid}, {"/tmp/a.png.txt", TChartFileKind::Invalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChartFileKindOf(c.name), c.kind);
  }
}

TEST(ChartExport, MenuOpensOnlyOverAShownChartAndWantsPoints) {
  EXPECT_TRUE(ChartMenu(false, true).empty());  // table mode: no pop-up menu
  // A shown chart without points still lists all three entries, but each one is disabled.
  const auto empty = ChartMenu(true, false);
  ASSERT_EQ(empty.size(), 3u);
  for (const auto& e : empty) EXPECT_FALSE(e.Enabled);
  const auto full = ChartMenu(true, true);
  ASSERT_EQ(full.size(), 3u);
  // With points, the entries come in the order bitmap, metafile, save, and all are enabled.
  EXPECT_EQ(full[0].Action, TChartMenuAction::Bitmap);
  EXPECT_EQ(full[1].Action, TChartMenuAction::Metafile);
  EXPECT_EQ(full[2].Action, TChartMenuAction::Save);
  for (const auto& e : full) EXPECT_TRUE(e.Enabled);
}

}  // namespace
}  // namespace lomira
