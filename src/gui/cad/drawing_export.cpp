/*
 * Plans and renders pictures of the whole drawing for export. PlanExport derives one mapping and
 * pixel size from the visible shapes' bounds and the screen zoom, lowering the zoom to stay within
 * a side limit. The bitmap and SVG renderers both paint through PaintExport with that plan. File
 * export picks the renderer by extension and writes through QSaveFile. Clipboard export always
 * renders a bitmap and adds SVG for the vector kind.
 */
#include "cad/drawing_export.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

#include "base/numeric.h"
#include "cad/model.h"
#include "cad/shape_renderer.h"

namespace lomira::gui {

namespace {

const QString kNothingToExport =
    QStringLiteral("Die Zeichnung enthält keine sichtbaren Elemente und kann nicht exportiert werden.");

// Paints the scene with the origin marker forced on, then a one-pixel frame on the picture's
// outermost pixels.
void PaintExport(QPainter& p, TCadModel& model, ExportLayout& layout, PictureCache* pictures) {
  RenderOptions options;
  options.pictures = pictures;
  PaintScene(p, &model, layout.mapping, layout.size, options, true);
  p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRect(0, 0, layout.size.width() - 1, layout.size.height() - 1));
}

}  // namespace

std::optional<ExportLayout> PlanExport(const TCadModel& model, const TCadView& screen,
                                       int maxSide) {
  const TWorldBounds b = model.GetBounds(false);
  const double dx = b.maxX - b.minX, dy = b.maxY - b.minY;
  // The negated comparisons make NaN extents fail as well as negative ones.
  if (!(dx >= 0) || !(dy >= 0)) return std::nullopt;
  ExportLayout layout;
  TCadView& m = layout.mapping;
  m.CopySettings(screen);
  m.SelPen = screen.SelPen;
  double zoom = screen.Zoom;
  // The margin adds 100 units to each extent. For example, 1000 × 600 at zoom 10 gives 11000 ×
  // 7000 px. With maxSide 8000, the factor min(0.727, 1.143) lowers the zoom to about 7.27, which
  // gives 8000 × 5091.
  double w = (dx + 100) * zoom, h = (dy + 100) * zoom;
  if (!std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
  if (w > maxSide || h > maxSide) {
    const double f = std::min(maxSide / w, maxSide / h);
    zoom *= f;
    w = (dx + 100) * zoom;
    h = (dy + 100) * zoom;
    layout.reduced = true;
  }
  // The clamp keeps each side between 1 and maxSide, whatever rounding does.
  const int iw = static_cast<int>(std::clamp<int64_t>(Round(w), 1, maxSide));
  const int ih = static_cast<int>(std::clamp<int64_t>(Round(h), 1, maxSide));
  m.lZoom(zoom);
  // The origin matches the 50-unit margin added to the extents above.
  m.lOrgX(b.minX - 50);
  m.lOrgY(b.minY - 50);
  // The export mapping measures from the picture in both directions, so that shapes fitting
  // their box to a text get the same world box as on the screen.
  m.ControlWidth = iw;
  m.ControlHeight = ih;
  m.SetExportTarget(iw, ih);
  layout.size = QSize(iw, ih);
  return layout;
}

ExportResult RenderDrawingImage(TCadModel& model, const TCadView& screen, QImage& out,
                                PictureCache* pictures) {
  std::optional<ExportLayout> layout = PlanExport(model, screen, kMaxBitmapSide);
  if (!layout) return {kNothingToExport, {}, false};
  out = QImage(layout->size, QImage::Format_RGB32);
  // A null image means the pixel buffer could not be allocated.
  if (out.isNull())
    return {QStringLiteral("Für das Bild von %1 × %2 Pixeln ist nicht genug Speicher frei.")
                .arg(layout->size.width())
                .arg(layout->size.height()),
            {}, false};
  out.setDotsPerMeterX(3780);  // 96 pixels per inch
  out.setDotsPerMeterY(3780);
  QPainter p(&out);
  PaintExport(p, model, *layout, pictures);
  return {{}, layout->size, layout->reduced};
}

ExportResult RenderDrawingSvg(TCadModel& model, const TCadView& screen, QByteArray& out,
                              PictureCache* pictures) {
  std::optional<ExportLayout> layout = PlanExport(model, screen, kMaxVectorSide);
  if (!layout) return {kNothingToExport, {}, false};
  out.clear();
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator gen;
  gen.setOutputDevice(&buffer);
  gen.setSize(layout->size);
  gen.setViewBox(QRect(QPoint(0, 0), layout->size));
  gen.setResolution(96);
  gen.setTitle(QString::fromStdString(model.Name));
  gen.setDescription(QStringLiteral("Zeichnung, exportiert von QRT Lomira21"));
  {
    // The painter must end before returning, because ending it makes the generator finish the SVG
    // text in `out`.
    QPainter p(&gen);
    PaintExport(p, model, *layout, pictures);
  }
  return {{}, layout->size, layout->reduced};
}

ExportResult ExportDrawingToFile(TCadModel& model, const TCadView& screen,
                                 const QString& fileName, PictureCache* pictures) {
  // The suffix is compared in upper case, so ".svg" and ".SVG" both select SVG.
  const QString ext = QFileInfo(fileName).suffix().toUpper();
  QByteArray data;
  ExportResult result;
  if (ext == QStringLiteral("SVG")) {
    result = RenderDrawingSvg(model, screen, data, pictures);
  } else if (ext == QStringLiteral("PNG") || ext == QStringLiteral("BMP")) {
    QImage img;
    result = RenderDrawingImage(model, screen, img, pictures);
    if (result.ok()) {
      QBuffer buffer(&data);
      buffer.open(QIODevice::WriteOnly);
      // QImage::save takes "PNG" or "BMP" straight from the suffix as its format name.
      if (!img.save(&buffer, ext.toLatin1().constData()))
        result.error = QStringLiteral("Das Bild konnte nicht erzeugt werden.");
    }
  } else {
    return {QStringLiteral("Ungültiges Dateiformat"), {}, false};
  }
  if (!result.ok()) return result;
  // Written through a temporary file: a failed export never leaves half a picture behind.
  QSaveFile file(fileName);
  // A short write also counts as a failure.
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
    result.error = QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2")
                       .arg(fileName, file.errorString());
  }
  return result;
}

ExportResult ExportDrawingToClipboard(TCadModel& model, const TCadView& screen, ExportKind kind,
                                      PictureCache* pictures) {
  QImage img;
  ExportResult result = RenderDrawingImage(model, screen, img, pictures);
  if (!result.ok()) return result;
  // setMimeData hands the object to the clipboard, so it is deleted here only on the early return
  // before that call.
  auto* mime = new QMimeData;
  if (kind == ExportKind::Vector) {
    QByteArray svg;
    // For the vector kind, the returned result is the SVG's, with its larger limit, so its size
    // and reduced flag can differ from the bitmap's.
    result = RenderDrawingSvg(model, screen, svg, pictures);
    if (!result.ok()) {
      delete mime;
      return result;
    }
    mime->setData(QStringLiteral("image/svg+xml"), svg);
  }
  mime->setImageData(img);
  QGuiApplication::clipboard()->setMimeData(mime);
  return result;
}

}  // namespace lomira::gui
