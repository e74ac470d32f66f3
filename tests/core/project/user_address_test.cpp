#include "project/user_address.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "cad/shapes.h"
#include "model/project_tables.h"
#include "model/k7model.h"
#include "model/nodes.h"
#include "project_test_util.h"

namespace lomira {
namespace {

using testing::TTempDir;
using testing::WriteText;

TEST(UserAddress, SavedInTheUserFolderOverTheInstallationsDefault) {
  TTempDir dir;
  const TAppPaths paths = dir.Paths();
  // No file anywhere: an empty record, no error.
  ASSERT_TRUE(LoadAdresse(paths).has_value());
  EXPECT_EQ(*LoadAdresse(paths), TAdresse{});

  // The installation's file is the read-only default ...
  TAppPaths installOnly{paths.InstallDataDir, ""};
  TAdresse vorgabe{"Ingenieurbüro Vorgabe", "Hauptstraße 1", "12345", "Musterstadt", "", "", ""};
  ASSERT_TRUE(SaveAdresse(installOnly, vorgabe).has_value());
  EXPECT_EQ(*LoadAdresse(paths), vorgabe);
  EXPECT_FALSE(paths.UserFileExists(kAdresseFile));

  // ... and the user's own record goes to the user folder and wins from then on.
  TAdresse eigen{"Büro Weser", "Am Deich 7", "28195", "Bremen", "0421 1234", "0421 1235",
                 "info@weser.de"};
  ASSERT_TRUE(SaveAdresse(paths, eigen).has_value());
  EXPECT_TRUE(paths.UserFileExists(kAdresseFile));
  EXPECT_EQ(*LoadAdresse(paths), eigen);
  EXPECT_EQ(*LoadAdresse(installOnly), vorgabe);  // the default is untouched

  // A postcode longer than its 7 characters is cut, not refused.
  eigen.PLZ = "D-28195 Bremen";
  ASSERT_TRUE(SaveAdresse(paths, eigen).has_value());
  EXPECT_EQ(LoadAdresse(paths)->PLZ, "D-28195");
}

TEST(UserAddress, DamagedFileIsReportedAndNothingIsLoaded) {
  TTempDir dir;
  const TAppPaths paths = dir.Paths();
  std::filesystem::create_directories(paths.UserDataDir);
  WriteText(paths.WritePath(kAdresseFile), "<DATAPACKET kaputt");
  const auto loaded = LoadAdresse(paths);
  ASSERT_FALSE(loaded.has_value());
  EXPECT_FALSE(loaded.error().message.empty());
}

TEST(UserAddress, TitleBlocksTakeTheAddressAndTheProjectNode) {
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model("x", kostra);
  model.AddShapeAt("NET", "Siedlungsgebiet", 0, 0);
  TNET& node = *model.CurrentNet();
  node.NUMMER = "2026-17";
  node.PROJEKTNAME = "GEP Kleinstadt";
  node.VARIANTE = "Bestand";
  node.AUFTRAGGEBER = "Stadt Kleinstadt";
  node.DATUM = TDatum{2026, 12, 13};
  auto* block = dynamic_cast<TCadIMP*>(model.AddShapeAt("IMP", "Schriftfeld", 10, 10));
  ASSERT_NE(block, nullptr);

  const TAdresse a{"Büro Weser", "Am Deich 7", "28195", "Bremen", "0421 1234", "", "info@weser.de"};
  EXPECT_EQ(FillTitleBlocks(model, a), 1);
  EXPECT_EQ(block->Val,
            "Büro Weser#Am Deich 7#28195#Bremen#0421 1234##info@weser.de#2026-17#GEP Kleinstadt#"
            "Bestand#Stadt Kleinstadt#13.12.2026#");
  const auto fields = block->Fields();
  ASSERT_GE(fields.size(), 12u);
  EXPECT_EQ(fields[3], "Bremen");
  EXPECT_EQ(fields[11], "13.12.2026");

  // The project's address table gets the six fields it has; the name is not among them.
  FillAddressTable(model.Tables.CDSAdresse, a);
  ASSERT_EQ(model.Tables.CDSAdresse.TotalCount(), 1);
  EXPECT_EQ(model.Tables.CDSAdresse.AsString("ORT"), "Bremen");
  EXPECT_EQ(model.Tables.CDSAdresse.AsString("EMAIL"), "info@weser.de");
}

}  // namespace
}  // namespace lomira
