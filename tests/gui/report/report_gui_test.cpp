// The print selection dialog on the example project: three components chosen, the list kept
// with the project, the sheets the preview and the printer receive, and the painter's output
// on an image and through QPdfWriter.
#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../gui_test_app.h"
#include "model/k7model.h"
#include "project/app_paths.h"
#include "project/project_file.h"
#include "report/component_sheets.h"
#include "report/page_painter.h"
#include "report/print_selection_dialog.h"

namespace lomira::gui {
namespace {

namespace fs = std::filesystem;

// The shared application, never destroyed: a QApplication that is a static of this file dies
// at exit after the print support's own statics, and its clean-up then crashes in them once a
// print preview has been shown.
class ReportGui : public test::GuiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    const fs::path example = fs::path(LOMIRA_SOURCE_DIR) / "examples" / "Kleinstadt";
    fs::copy(example, fs::path(dir.path().toStdString()) / "Kleinstadt");
    std::vector<std::string> protocol;
    const TAppPaths paths{dir.path().toStdString(), ""};
    ASSERT_TRUE(ReadProjectFile(model, dir.path().toStdString() + "/Kleinstadt/Kleinstadt", paths,
                                protocol));
    model.Recalculate();
    model.PrintSelection.clear();
    model.DeselectAll();
  }

  QTemporaryDir dir;
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Kleinstadt", kostra};
};

TEST_F(ReportGui, HelpOpensThePrintingPageOfTheManual) {
  PrintSelectionDialog dialog(model);
  auto* help = dialog.findChild<QPushButton*>(QStringLiteral("HelpButton"));
  ASSERT_NE(help, nullptr);
  help->click();
  auto* browser = dialog.findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(QFileInfo(browser->source().toLocalFile()).fileName(), QStringLiteral("drucken.md"));
}

TEST_F(ReportGui, ThreeChosenComponentsArePreviewedAndKeptWithTheProject) {
  PrintSelectionDialog dialog(model);
  auto* available = dialog.findChild<QListWidget*>(QStringLiteral("AvailableList"));
  auto* selected = dialog.findChild<QListWidget*>(QStringLiteral("SelectedList"));
  auto* add = dialog.findChild<QPushButton*>(QStringLiteral("AddButton"));
  ASSERT_TRUE(available && selected && add);
  EXPECT_EQ(selected->count(), 0);
  EXPECT_FALSE(add->isEnabled());  // nothing chosen yet
  const QStringList names = {QStringLiteral("RÜB Marktplatz"), QStringLiteral("RKB Sonnenhang"),
                             QStringLiteral("RÜ Mühlweg")};
  for (const QString& name : names) {
    const auto items = available->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << name.toStdString();
    items.front()->setSelected(true);
  }
  EXPECT_TRUE(add->isEnabled());
  add->click();
  ASSERT_EQ(selected->count(), 3);

  // Tanks have two pages, the overflow one: the preview and the printer get the same five.
  const TPageDocument sheets = dialog.sheets();
  EXPECT_EQ(sheets.Pages.size(), 5u);
  if (const char* grab = std::getenv("LOMIRA_GUI_GRAB")) {
    dialog.show();
    dialog.grab().save(QString::fromLocal8Bit(grab) + QStringLiteral("/auswahl.png"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    QPrintPreviewDialog preview(&printer);
    preview.resize(1000, 800);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&sheets](QPrinter* p) { paintDocument(*p, sheets); });
    preview.show();
    QApplication::processEvents();
    preview.grab().save(QString::fromLocal8Bit(grab) + QStringLiteral("/vorschau.png"));
  }
  dialog.accept();
  EXPECT_EQ(model.PrintSelection.size(), 3u);

  // The first page painted on an image: ink in the header band (top 10 %), none outside
  // the page frame's right margin (beyond 8 in of 8.5).
  QImage image(850, 1100, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    paintPage(painter, sheets.Pages.front(), QRectF(0, 0, 850, 1100));
  }
  int headerInk = 0, marginInk = 0;
  for (int y = 0; y < 1100; ++y) {
    for (int x = 0; x < 850; ++x) {
      const bool ink = qGray(image.pixel(x, y)) < 128;
      if (ink && y < 110) ++headerInk;
      if (ink && x > 810) ++marginInk;
    }
  }
  EXPECT_GT(headerInk, 100);
  EXPECT_EQ(marginInk, 0);

  // The same pages through QPdfWriter.
  const QString pdf = dir.filePath(QStringLiteral("blaetter.pdf"));
  {
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    EXPECT_TRUE(paintDocument(writer, sheets));
  }
  std::ifstream in(pdf.toStdString(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
  EXPECT_NE(bytes.find("/Count 5"), std::string::npos);
}

// The discharge point's first page through the painter: its three diagrams put their frames
// and lines in the band between the river table and the footer (7.6 .. 10.4 in of 11), and
// nothing lands right of the frame (beyond 8 in of 8.5).
TEST_F(ReportGui, DischargePointSheetPaintsItsDiagrams) {
  const TPageDocument sheets = BuildSheets(model, {"Einleitung Schwarzbach"}, TSheetOptions{});
  ASSERT_EQ(sheets.Pages.size(), 2u);
  QImage image(850, 1100, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    paintPage(painter, sheets.Pages.front(), QRectF(0, 0, 850, 1100));
  }
  if (const char* grab = std::getenv("LOMIRA_GUI_GRAB")) {
    image.save(QString::fromLocal8Bit(grab) + QStringLiteral("/einleitung.png"));
  }
  int diagramInk = 0, marginInk = 0;
  for (int y = 0; y < 1100; ++y) {
    for (int x = 0; x < 850; ++x) {
      const bool ink = qGray(image.pixel(x, y)) < 128;
      if (ink && y > 760 && y < 1040) ++diagramInk;
      if (ink && x > 810) ++marginInk;
    }
  }
  EXPECT_GT(diagramInk, 3000);  // three frames alone: 3 · 2 · (230 + 240) px
  EXPECT_EQ(marginInk, 0);
}

// The painter draws polylines through their points, dashed lines with gaps and grey lines in
// grey: a page of 100 × 100 mm on 400 × 400 pixels (4 px per mm), lines 0.5 mm = 2 px wide.
TEST(PagePainter, PolylinesDashesAndGreyLines) {
  test::TestApplication();
  TPage page;
  page.WidthMm = 100;
  page.HeightMm = 100;
  page.AddPolyline({10, 10, 90, 10, 90, 30}, 0.5);                    // y = 40 px, then x = 360 px
  page.AddLine(10, 60, 90, 60, 0.5);                                   // y = 240 px, dashed
  page.Items.back().Style = TLineStyle::Dash;
  page.AddLine(10, 80, 90, 80, 0.5);                                   // y = 320 px, grey
  page.Items.back().LineGrey = 0.6;
  QImage image(400, 400, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    paintPage(painter, page, QRectF(0, 0, 400, 400));
  }
  auto gray = [&](int x, int y) { return qGray(image.pixel(x, y)); };
  // Both legs of the polyline are black along their length.
  for (int x = 50; x <= 350; x += 10) EXPECT_LT(gray(x, 40), 100) << x;
  for (int y = 50; y <= 110; y += 10) EXPECT_LT(gray(360, y), 100) << y;
  // The dashes (3 mm on, 2 mm off = 12 px, 8 px) leave white along the line.
  int ink = 0, blank = 0;
  for (int x = 45; x < 355; ++x) (gray(x, 240) < 100 ? ink : blank)++;
  EXPECT_GT(ink, 120);
  EXPECT_GT(blank, 80);
  // The grey line: neither white nor black (0.6 of white = 153).
  for (int x = 50; x <= 350; x += 50) {
    EXPECT_GT(gray(x, 320), 120) << x;
    EXPECT_LT(gray(x, 320), 190) << x;
  }
}

}  // namespace
}  // namespace lomira::gui
