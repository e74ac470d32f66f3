// Export of the whole drawing as a vector picture (SVG) or a bitmap (PNG, BMP), to a file or
// to the system clipboard. A file export renders straight into the file; the clipboard is only
// touched by the clipboard export.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

#include "cad/view.h"

namespace lomira {
class TCadModel;
}

namespace lomira::gui {

class PictureCache;

enum class ExportKind {
  Vector = 1,  // SVG (the menu's "Metadatei")
  Bitmap = 2,  // PNG or BMP
};

// Bitmaps are kept within this size; a larger drawing is exported at a smaller scale.
inline constexpr int kMaxBitmapSide = 8000;
// Vector pictures get the same limit on their nominal size in pixels.
inline constexpr int kMaxVectorSide = 32000;

// Mapping and size of an export: the extent of all visible shapes with a margin of 50 world
// units on every side at the zoom of `screen`, reduced when the picture would exceed
// `maxSide` pixels. Nothing for a drawing without visible shapes.
struct ExportLayout {
  TCadView mapping;
  QSize size;
  bool reduced = false;  // the zoom was lowered to keep within the limit
};
std::optional<ExportLayout> PlanExport(const TCadModel& model, const TCadView& screen,
                                       int maxSide);

// The result of an export: an empty error means success.
struct ExportResult {
  QString error;  // German message for the user
  QSize size;     // pixel size of the picture
  bool reduced = false;
  bool ok() const { return error.isEmpty(); }
};

// The drawing as a bitmap / as SVG text, with background, grid, origin marker and a frame.
ExportResult RenderDrawingImage(TCadModel& model, const TCadView& screen, QImage& out,
                                PictureCache* pictures = nullptr);
ExportResult RenderDrawingSvg(TCadModel& model, const TCadView& screen, QByteArray& out,
                              PictureCache* pictures = nullptr);

// Writes the picture to `fileName`; the kind follows the extension (".svg", ".png", ".bmp",
// case-insensitive). Other extensions: "Ungültiges Dateiformat".
ExportResult ExportDrawingToFile(TCadModel& model, const TCadView& screen,
                                 const QString& fileName, PictureCache* pictures = nullptr);
// Puts the picture on the clipboard: a vector export offers SVG and a bitmap of it.
ExportResult ExportDrawingToClipboard(TCadModel& model, const TCadView& screen, ExportKind kind,
                                      PictureCache* pictures = nullptr);

}  // namespace lomira::gui
