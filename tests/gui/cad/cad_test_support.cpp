/*
 * Paints test drawings into images and compares rendered images with stored reference PNGs. Render
 * paints the drawing's model through its own view at the view's control size. MatchesReference
 * either rewrites the reference, when the environment variable LOMIRA_UPDATE_REFERENCE is exactly
 * "1", or loads the reference and counts the pixels whose largest channel difference is above a
 * threshold. When the comparison fails, the image that was drawn is saved in the temp folder so it
 * can be inspected.
 */
#include "cad_test_support.h"

#include <QDir>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "cad/shape_renderer.h"

namespace lomira::gui::test {

QImage Render(Drawing& d) {
  QImage img(d.view.ControlWidth, d.view.ControlHeight, QImage::Format_RGB32);
  QPainter p(&img);
  PaintScene(p, d.model.get(), d.view, img.size());
  return img;
}

::testing::AssertionResult MatchesReference(const QImage& image, const QString& name,
                                            double maxFraction, int maxChannel) {
  const QString path = QStringLiteral(LOMIRA_TEST_DATA_DIR "/render/") + name + ".png";
  const char* update = std::getenv("LOMIRA_UPDATE_REFERENCE");
  // Any other value, such as "true", compares instead of writing.
  if (update && std::string(update) == "1") {
    QDir().mkpath(QStringLiteral(LOMIRA_TEST_DATA_DIR "/render"));
    // In writing mode the test passes without any comparison, unless saving fails.
    if (!image.save(path)) return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    return ::testing::AssertionSuccess();
  }
  QImage ref(path);
  if (ref.isNull())
    return ::testing::AssertionFailure()
           << "no reference " << path.toStdString() << " (LOMIRA_UPDATE_REFERENCE=1 writes it)";
  // Both images become RGB32 so that each scan line can be read as a QRgb array whatever the PNG's
  // stored format; alpha is never compared.
  const QImage a = image.convertToFormat(QImage::Format_RGB32);
  ref = ref.convertToFormat(QImage::Format_RGB32);
  if (a.size() != ref.size())
    return ::testing::AssertionFailure() << "size " << a.width() << "x" << a.height()
                                         << " differs from the reference " << ref.width() << "x"
                                         << ref.height();
  long differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* pr = reinterpret_cast<const QRgb*>(ref.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      // Example: (10,200,30) against (0,180,30) gives differences 10, 20 and 0, so d is 20. That
      // pixel is not counted with maxChannel 64, but it is counted with 0.
      const int d = std::max({std::abs(qRed(pa[x]) - qRed(pr[x])),
                              std::abs(qGreen(pa[x]) - qGreen(pr[x])),
                              std::abs(qBlue(pa[x]) - qBlue(pr[x]))});
      if (d > maxChannel) ++differing;
    }
  }
  const double fraction = static_cast<double>(differing) / (a.width() * a.height());
  // Only strictly more fails: a 200x200 image with 400 differing pixels gives 0.01 and still
  // passes the default.
  if (fraction > maxFraction) {
    const QString failed = QDir::tempPath() + "/" + name + "_actual.png";
    image.save(failed);
    return ::testing::AssertionFailure()
           << differing << " pixels (" << fraction * 100 << " %) differ from " << path.toStdString()
           << "; the picture drawn is " << failed.toStdString();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace lomira::gui::test
