// Drawing faces: the families project files name are painted with the free faces loaded from
// their own files, whatever the machine maps those names to.
#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>

#include "cad/drawing_fonts.h"
#include "cad/shape_renderer.h"
#include "cad_test_support.h"

namespace lomira::gui::test {
namespace {

class DrawingFontsTest : public GuiTest {};

TEST_F(DrawingFontsTest, NamedFamiliesArePaintedWithTheirFreeFaces) {
  EXPECT_EQ(installDrawingFonts(), QStringList{});
  const struct {
    const char* name;
    bool bold, italic;
    const char* family;
  } cases[] = {
      {"Arial", false, false, "Liberation Sans"},
      {"ARIAL", true, true, "Liberation Sans"},
      {"Times New Roman", false, true, "Liberation Serif"},
      {"Courier New", true, false, "Liberation Mono"},
      {"", false, false, "Liberation Sans"},  // a shape without font name: Arial
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCadFont font;
    font.Name = c.name;
    font.Bold = c.bold;
    font.Italic = c.italic;
    const QFontInfo info(ToQFont(font, 13));
    EXPECT_EQ(info.family(), QString::fromLatin1(c.family));
    EXPECT_EQ(info.bold(), c.bold);
    EXPECT_EQ(info.italic(), c.italic);
  }
  // Widgets that ask for "Arial" themselves get the same face through the substitution.
  EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Arial"))).family(), QStringLiteral("Liberation Sans"));
  // Other families are left to the system.
  EXPECT_EQ(drawingFamily(QStringLiteral("Verdana")), QStringLiteral("Verdana"));
}

TEST_F(DrawingFontsTest, FacesFoundNowhereAreNamed) {
  QTemporaryDir empty, one;
  ASSERT_TRUE(empty.isValid() && one.isValid());
  const QString regular = QStringLiteral("LiberationSans-Regular.ttf");
  ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/liberation2/") + regular,
                          one.filePath(regular)));
  // 3 families x 4 styles.
  EXPECT_EQ(installDrawingFontsFrom({empty.path()}).size(), 12);
  const QStringList missing = installDrawingFontsFrom({empty.path(), one.path()});
  EXPECT_EQ(missing.size(), 11);
  EXPECT_FALSE(missing.contains(regular));
  EXPECT_TRUE(missing.contains(QStringLiteral("LiberationMono-BoldItalic.ttf")));
}

}  // namespace
}  // namespace lomira::gui::test
