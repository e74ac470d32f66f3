// Painting of the network drawing with QPainter: background, grid, origin marker and every
// shape class with labels, link lines, flow arrows, grips, texts, dimensions and title blocks.
// One painting code serves the screen, the navigator, the printer and the SVG and bitmap export;
// all positions come from the core's world/screen mapping and shape geometry.
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPen>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

#include "cad/model.h"
#include "cad/shapes.h"
#include "cad/view.h"

class QPainter;
class QFontMetrics;

namespace lomira::gui {

// A stored colour (blue-green-red integer) as a QColor; the platform's system colours (high
// byte 0xFF) map to their usual light-theme values, "none" to a transparent colour.
QColor ToQColor(TColor c);
// A stored pen: colour, style and width in pixels (0 counts as 1).
QPen ToQPen(const TCadPen& pen);
// A stored brush: solid, clear or one of the hatch styles (ordinals 2 to 7).
QBrush ToQBrush(const TCadBrush& brush);
// Pixel size of a stored font drawn at Round(size x zoom) points on a 96-dpi canvas; 0 when the
// scaled size rounds to nothing or is beyond any useful size (such text is not drawn).
int FontPixelSize(const TCadFont& font, double zoom);
// The stored font (name, style) at a pixel size (at least 1).
QFont ToQFont(const TCadFont& font, int pixelSize);
// The label font of a font chosen in the font dialog: face, size in points (8 when the font has
// none), styles; colour as given.
TCadFont FromQFont(const QFont& font, TColor color);

// Pictures of picture shapes, read from regular local image files only and kept while their
// file is unchanged. A file name is taken relative to the project folder when it is not
// absolute; Windows separators of older projects are accepted.
class PictureCache {
 public:
  static constexpr qint64 kMaxFileBytes = 20 * 1024 * 1024;
  static constexpr int kMaxPixels = 10000;  // per side

  void setProjectFolder(const QString& folder);
  const QString& projectFolder() const { return folder_; }
  // The absolute file a picture name refers to (empty for an empty name).
  QString resolve(const QString& name) const;
  // The picture, or a null image when the file is missing, not a regular file, too large or
  // no readable image.
  QImage picture(const QString& name);
  void clear() { cache_.clear(); }

 private:
  struct Entry {
    qint64 stamp = 0;
    qint64 size = 0;
    QImage image;
  };
  QString folder_;
  QHash<QString, Entry> cache_;
};

// What the painting of one pass may do.
struct RenderOptions {
  // The navigator's overview: shapes and links only, no texts, labels, grips or dots; shapes
  // that fit their box to their text are not changed.
  bool overview = false;
  PictureCache* pictures = nullptr;  // optional; picture shapes show the stock picture without
  // Fills of small symbols (dots, arrowheads, net triangles) come from stamps rasterised once
  // per form and colour: the same pixels, drawn faster. Off draws every fill directly.
  bool reuseFills = true;
  // With reuseFills, a symbol drawn this many times in one pass is tabulated (fill and
  // outline; a few symbols a pass) and drawn from its table afterwards, again the same pixels;
  // 0 tabulates every symbol at once, -1 none.
  int symbolTableAfter = 4;
};

// Points the drawing at a mapping for the lifetime of the object: every shape maps through
// model.CurrentView(), so painting through another mapping (navigator, export, printer) swaps
// the drawing's view and restores it afterwards.
class ViewBinding {
 public:
  ViewBinding(TCadModel& model, TCadView* mapping) : model_(model), old_(model.View) {
    model.View = mapping;
  }
  ~ViewBinding() { model_.View = old_; }
  ViewBinding(const ViewBinding&) = delete;
  ViewBinding& operator=(const ViewBinding&) = delete;

 private:
  TCadModel& model_;
  TCadView* old_;
};

// Fills the area white and draws the grid dots and lines of the mapping. The number of grid
// primitives is bounded by the pixel size, whatever the spacing (also 0) and zoom.
void PaintBackground(QPainter& p, const TCadView& mapping, QSize size);
// The red axis arrows at the world origin.
void PaintOriginMarker(QPainter& p, const TCadView& mapping);
// Every visible shape in list order, with the pen, brush and font colour of the shape or the
// selection pen. The drawing must map through `model.CurrentView()`.
void PaintShapes(QPainter& p, TCadModel& model, const RenderOptions& options = {});
// Background, shapes and (with ShowGrid, or always when `originMarker` is set) the origin
// marker, all through `mapping`, which the drawing uses while painting.
void PaintScene(QPainter& p, TCadModel* model, TCadView& mapping, QSize size,
                const RenderOptions& options = {}, bool forceOriginMarker = false);
// One shape as PaintShapes draws it, pen and brush already chosen by the caller.
void PaintShape(QPainter& p, TCadShape& shape, const RenderOptions& options = {});

// Pen width on the printer: stored tenths of a millimetre in printer pixels, at least 1.
int PrintPenWidth(int tenthsOfMillimetre, double printerDpi);
// A shape into a rectangle of a report page (lines, rectangles, ellipses, rounded rectangles
// and pictures; other classes print nothing this way). Invisible shapes are skipped.
void PrintShape(QPainter& p, const TCadShape& shape, const QRect& rect, double printerDpi,
                PictureCache* pictures = nullptr);

// Text shown by a text shape: its pattern applied to its value, the value itself when the
// pattern does not fit.
QString TextShapeText(const TCadTEX& shape);
// Text shown by a dimension without the leader mark: Val when set, else the number pattern
// applied to the measured value (the plain value when the pattern is not understood).
QString DimensionText(const TCadDim& shape);
// Breaks a text character by character into lines narrower than `usableWidth` pixels, at most
// `maxLines` lines; every line takes at least one character.
QStringList BreakIntoLines(const QString& text, const QFontMetrics& metrics, int usableWidth,
                           int maxLines);

// The stock pictures: rain gauge symbol and the placeholder of a picture that cannot be read.
void PaintRainGaugePicture(QPainter& p, const QRectF& r);
void PaintPlaceholderPicture(QPainter& p, const QRectF& r);

}  // namespace lomira::gui
