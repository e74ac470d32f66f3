// Export of the drawing: picture size and margin, SVG and bitmap files, the clipboard, the
// size limit, and the pictures of picture shapes.
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "cad/drawing_export.h"
#include "cad/shape_renderer.h"
#include "cad_test_support.h"

namespace lomira::gui::test {
namespace {

// Fixture for export tests; Square builds a drawing that every picture-size expectation below
// relies on.
class ExportTest : public GuiTest {
 protected:
  // A drawing whose extent is 0 ... 100 in both directions.
  static void Square(Drawing& d) {
    // The rectangle spans 0..100 in both axes. Its solid red brush lets a pixel in the middle
    // identify the square.
    TCadShape* rec = d.add("REC", "R", 0, 0);
    rec->X2 = 100;
    rec->Y2 = 100;
    rec->Brush = TCadBrush{kClRed, kBrushSolid};
  }
};

// The export is expected to be 200x200 at zoom 1: a 100-unit extent plus a 50-unit margin on each
// side. The nonzero origin 7,9 shows that the screen origin does not shift the picture.
TEST_F(ExportTest, PictureHasFiftyUnitsMarginAndAFrame) {
  Drawing d(300, 200, 1, 7, 9);
  Square(d);
  QImage img;
  const ExportResult r = RenderDrawingImage(*d.model, d.view, img);
  ASSERT_TRUE(r.ok()) << r.error.toStdString();
  EXPECT_EQ(img.size(), QSize(200, 200));
  EXPECT_FALSE(r.reduced);
  // The corner pixels are expected to be the black frame.
  EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(Qt::black));
  EXPECT_EQ(QColor(img.pixel(199, 199)), QColor(Qt::black));
  EXPECT_EQ(QColor(img.pixel(100, 100)), QColor(Qt::red));  // the square sits in the middle
  // x=30 lies inside the 50-pixel margin, left of the square that runs from 50 to 150.
  EXPECT_EQ(QColor(img.pixel(30, 100)), QColor(Qt::white));
  // The screen view is left as it was.
  EXPECT_DOUBLE_EQ(d.view.OrgX, 7);
  EXPECT_DOUBLE_EQ(d.view.OrgY, 9);
  EXPECT_FALSE(d.view.Exporting());
}

// With the margin the extent is 40100 by 20100 units. At zoom 5 that exceeds the cap, so the width
// becomes kMaxBitmapSide and the height about half of it, keeping the ratio. Planning must leave
// the view's zoom at 5.
TEST_F(ExportTest, BitmapSizeIsCappedKeepingTheProportions) {
  Drawing d(300, 200, 5);
  TCadShape* rec = d.add("REC", "R", 0, 0);
  rec->X2 = 40000;
  rec->Y2 = 20000;
  const auto layout = PlanExport(*d.model, d.view, kMaxBitmapSide);
  ASSERT_TRUE(layout.has_value());
  EXPECT_TRUE(layout->reduced);
  EXPECT_EQ(layout->size.width(), kMaxBitmapSide);
  EXPECT_NEAR(layout->size.height(), kMaxBitmapSide * 20100.0 / 40100.0, 1);
  EXPECT_DOUBLE_EQ(d.view.Zoom, 5);
}

// The Drawing constructor adds only the project node. The export must fail with a message and
// create no file.
TEST_F(ExportTest, DrawingWithoutVisibleShapesIsRefusedWithAMessage) {
  Drawing d(300, 200);
  // Only the invisible project node.
  QTemporaryDir dir;
  const QString file = dir.filePath("leer.png");
  const ExportResult r = ExportDrawingToFile(*d.model, d.view, file);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.error.contains(QStringLiteral("keine sichtbaren Elemente")));
  EXPECT_FALSE(QFileInfo::exists(file));
}

// Upper-case BMP is expected to be accepted and emf rejected. The user's clipboard text must
// survive every file export.
TEST_F(ExportTest, FileExportWritesByExtensionAndLeavesTheClipboardAlone) {
  Drawing d(300, 200);
  Square(d);
  TCadShape* t = d.add("TEX", "T", 10, 10);
  t->Val = "Übersicht";
  QGuiApplication::clipboard()->setText(QStringLiteral("Inhalt des Anwenders"));
  QTemporaryDir dir;
  struct Case { const char* file; bool ok; };
  for (const Case c : {Case{"bild.png", true}, Case{"bild.BMP", true}, Case{"bild.svg", true},
                       Case{"bild.emf", false}}) {
    SCOPED_TRACE(c.file);
    const QString file = dir.filePath(QString::fromLatin1(c.file));
    const ExportResult r = ExportDrawingToFile(*d.model, d.view, file);
    EXPECT_EQ(r.ok(), c.ok);
    EXPECT_EQ(QFileInfo::exists(file), c.ok);
    if (!c.ok) {
      EXPECT_EQ(r.error, QStringLiteral("Ungültiges Dateiformat"));
    }
    // The SVG is not loaded as a QImage; its size is checked in the next test.
    if (c.ok && !file.endsWith(".svg")) {
      EXPECT_EQ(QImage(file).size(), QSize(200, 200));
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Inhalt des Anwenders"));
  }
}

// Walks the XML tokens. The first start element is the root and supplies the viewBox; path, rect,
// polyline and polygon elements are counted.
TEST_F(ExportTest, SvgIsWellFormedAndHoldsTheDrawing) {
  Drawing d(300, 200);
  Square(d);
  TCadShape* t = d.add("TEX", "T", 10, 10);
  t->Val = "Kläranlage";
  d.add("KLG", "KLG.1", 30, 30);
  QTemporaryDir dir;
  const QString file = dir.filePath("zeichnung.svg");
  ASSERT_TRUE(ExportDrawingToFile(*d.model, d.view, file).ok());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&f);
  QString root, viewBox, texts;
  int shapes = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (root.isEmpty()) {
        root = xml.name().toString();
        viewBox = xml.attributes().value("viewBox").toString();
      }
      const QString n = xml.name().toString();
      shapes += n == "path" || n == "rect" || n == "polyline" || n == "polygon";
    }
    // Text may arrive as several character tokens, so they are joined before searching for the
    // umlaut string.
    if (xml.isCharacters()) texts += xml.text();
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(root, QStringLiteral("svg"));
  // The viewBox matches the 200x200 bitmap of the same drawing.
  EXPECT_EQ(viewBox, QStringLiteral("0 0 200 200"));
  EXPECT_GT(shapes, 3);
  EXPECT_TRUE(texts.contains(QStringLiteral("Kläranlage")));
}

// The vector kind is expected to put SVG data, starting with the XML declaration, and an image on
// the clipboard. The bitmap kind gives an image of the export size.
TEST_F(ExportTest, ClipboardExportOffersSvgAndBitmap) {
  Drawing d(300, 200);
  Square(d);
  ASSERT_TRUE(ExportDrawingToClipboard(*d.model, d.view, ExportKind::Vector).ok());
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  EXPECT_TRUE(mime->data(QStringLiteral("image/svg+xml")).startsWith("<?xml"));
  EXPECT_TRUE(mime->hasImage());
  ASSERT_TRUE(ExportDrawingToClipboard(*d.model, d.view, ExportKind::Bitmap).ok());
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(200, 200));
}

TEST_F(ExportTest, TextBoxesKeepTheirScreenSizeWhenExported) {
  // A text shape fits its box to the text whenever it is painted; the export mapping must give
  // it the same world box as the screen.
  Drawing d(300, 120, 1.5, 0, 0);
  TCadShape* t = d.add("TEX", "T", 20, 20);
  t->Val = "Regenüberlaufbecken";
  // Painting on screen first fits the text box at zoom 1.5; the box corners are then recorded.
  Render(d);
  const double x2 = t->X2, y2 = t->Y2;
  QImage img;
  ASSERT_TRUE(RenderDrawingImage(*d.model, d.view, img).ok());
  // Exporting with its own mapping must reproduce the same corners within 1e-9.
  EXPECT_NEAR(t->X2, x2, 1e-9);
  EXPECT_NEAR(t->Y2, y2, 1e-9);
}

// Writes a 4x3 blue PNG into a temporary folder and makes that folder the cache's project folder.
class PictureTest : public GuiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(dir.filePath("plan.png")));
    cache.setProjectFolder(dir.path());
  }
  QTemporaryDir dir;
  PictureCache cache;
};

TEST_F(PictureTest, NamesAreResolvedInTheProjectFolder) {
  struct Case { const char* name; bool found; };
  // A Windows path from another machine is expected to resolve to the file of that name in the
  // project folder. A parent-folder reference, a missing file and an empty name give null images.
  const Case cases[] = {
      {"plan.png", true},
      {"C:\\Bilder\\plan.png", true},  // a path of the machine the project came from
      {"..\\plan.png", false},
      {"fehlt.png", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img = cache.picture(QString::fromLatin1(c.name));
    EXPECT_EQ(!img.isNull(), c.found);
    if (c.found) {
      EXPECT_EQ(img.size(), QSize(4, 3));
    }
  }
  // An absolute path inside the project folder is also found.
  EXPECT_EQ(cache.picture(dir.filePath("plan.png")).size(), QSize(4, 3));  // absolute
}

TEST_F(PictureTest, OnlyRegularImageFilesOfLimitedSizeAreRead) {
  QDir(dir.path()).mkdir("ordner.png");
  QFile text(dir.filePath("text.png"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("kein Bild");
  text.close();
  QFile big(dir.filePath("gross.png"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // The file is only resized, never written, so it is one byte over the limit without holding any
  // image data.
  ASSERT_TRUE(big.resize(PictureCache::kMaxFileBytes + 1));
  big.close();
  // A symlink to a device, like the folder, the text file and the oversized file, must yield a
  // null image.
  ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("geraet.png")));
  for (const char* name : {"ordner.png", "text.png", "gross.png", "geraet.png"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(cache.picture(QString::fromLatin1(name)).isNull());
  }
}

TEST_F(PictureTest, UnreadablePictureShowsTheStockPicture) {
  // On a 120x90 picture at zoom 1 the picture box spans 10..110 by 10..80, so pixel 60,45 lies in
  // its middle.
  Drawing d(120, 90);
  TCadShape* b = d.add("BMP", "B", 10, 10);
  b->X2 = 110;
  b->Y2 = 80;
  auto render = [&](const char* name) {
    b->Val = name;
    QImage img(120, 90, QImage::Format_RGB32);
    QPainter p(&img);
    RenderOptions o;
    // The fixture's cache is handed over so names resolve in the temporary folder.
    o.pictures = &cache;
    PaintScene(p, d.model.get(), d.view, img.size(), o);
    return img;
  };
  EXPECT_EQ(QColor(render("plan.png").pixel(60, 45)), QColor(Qt::blue));
  const QImage stock = render("fehlt.png");
  // A missing file must show something neither blue nor the white background: the stock picture.
  EXPECT_NE(QColor(stock.pixel(60, 45)), QColor(Qt::blue));
  EXPECT_NE(QColor(stock.pixel(60, 45)), QColor(Qt::white));
}

}  // namespace
}  // namespace lomira::gui::test
