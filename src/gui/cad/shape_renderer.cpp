#include "cad/shape_renderer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>
#include <QSvgRenderer>

#include <algorithm>
#include <array>
#include <memory>
#include <cmath>
#include <numbers>
#include <optional>
#include <typeinfo>

#include "base/formats.h"
#include "cad/drawing_fonts.h"
#include "base/numeric.h"

static void InitCadResources() { Q_INIT_RESOURCE(lomira); }

namespace lomira::gui {

namespace {

// Painted coordinates are kept within this range: the raster engine works in fixed point and
// must not see the far-away pixels of an extreme zoom.
constexpr double kDrawLimit = 1 << 22;
// Text beyond this pixel size is not drawn (it would not be readable and costs glyph memory).
constexpr int kMaxFontPixels = 4000;

double Lim(double v) { return std::clamp(v, -kDrawLimit, kDrawLimit); }
QPointF Pt(TPoint p) { return {Lim(p.x), Lim(p.y)}; }
QPointF Pt(double x, double y) { return {Lim(x), Lim(y)}; }

QRectF BoxRect(const TRect& b) {
  const double l = Lim(std::min(b.left, b.right)), r = Lim(std::max(b.left, b.right));
  const double t = Lim(std::min(b.top, b.bottom)), bo = Lim(std::max(b.top, b.bottom));
  return {l, t, r - l, bo - t};
}

// Liang-Barsky: the part of a segment inside the drawing limits.
void Line(QPainter& p, double x1, double y1, double x2, double y2) {
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double pk[4] = {-dx, dx, -dy, dy};
  const double qk[4] = {x1 + kDrawLimit, kDrawLimit - x1, y1 + kDrawLimit, kDrawLimit - y1};
  for (int i = 0; i < 4; ++i) {
    if (pk[i] == 0) {
      if (qk[i] < 0) return;
      continue;
    }
    const double t = qk[i] / pk[i];
    if (pk[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return;
  }
  p.drawLine(QPointF(x1 + t0 * dx, y1 + t0 * dy), QPointF(x1 + t1 * dx, y1 + t1 * dy));
}
void Line(QPainter& p, TPoint a, TPoint b) { Line(p, a.x, a.y, b.x, b.y); }

QPolygonF Poly(const std::vector<TPoint>& pts) {
  QPolygonF poly;
  poly.reserve(static_cast<qsizetype>(pts.size()));
  for (const TPoint& t : pts) poly << Pt(t);
  return poly;
}

bool Near(TPoint p) { return std::abs(p.x) < kDrawLimit && std::abs(p.y) < kDrawLimit; }

// Text helpers: positions are pixels; `top` is the upper edge of the text line.
void TextTopCentred(QPainter& p, const QString& s, double cx, double top) {
  const QFontMetrics fm(p.font());
  p.drawText(QPointF(cx - fm.horizontalAdvance(s) / 2.0, top + fm.ascent()), s);
}
void TextTopLeft(QPainter& p, const QString& s, double x, double top) {
  const QFontMetrics fm(p.font());
  p.drawText(QPointF(x, top + fm.ascent()), s);
}
void TextTopRight(QPainter& p, const QString& s, double right, double top) {
  const QFontMetrics fm(p.font());
  p.drawText(QPointF(right - fm.horizontalAdvance(s), top + fm.ascent()), s);
}
void TextBottomCentred(QPainter& p, const QString& s, double cx, double bottom) {
  const QFontMetrics fm(p.font());
  p.drawText(QPointF(cx - fm.horizontalAdvance(s) / 2.0, bottom - fm.descent()), s);
}

// Rotated text: `angle` in degrees counter-clockwise, (x, y) the reference point, `hAlign`
// -1 left, 0 centre, 1 right, `bottom` true for bottom-aligned, false for top-aligned.
void RotatedText(QPainter& p, const QString& s, double x, double y, double angle, int hAlign,
                 bool bottom) {
  const QFontMetrics fm(p.font());
  const double w = fm.horizontalAdvance(s);
  const double dx = hAlign < 0 ? 0 : hAlign == 0 ? -w / 2 : -w;
  const double baseline = bottom ? -fm.descent() : fm.ascent();
  p.save();
  p.translate(Pt(x, y));
  p.rotate(-angle);
  p.drawText(QPointF(dx, baseline), s);
  p.restore();
}

// State of one shape's painting: the current pen and brush are the painter's.
struct Ctx {
  QPainter& p;
  const TCadView& v;
  const RenderOptions& o;
  QColor textColor;
};

// Sets the painter font to a shape font scaled by the zoom; false when too small or too large.
bool UseFont(QPainter& p, const TCadFont& f, double zoom) {
  const int px = FontPixelSize(f, zoom);
  if (px <= 0) return false;
  p.setFont(ToQFont(f, px));
  return true;
}

// --- fill stamps ---------------------------------------------------------------------------
//
// A large drawing is mostly small symbols: connection dots, link arrowheads, net triangles.
// Qt's antialiased fill costs several microseconds each however few pixels it covers. The fill
// of such a symbol is therefore rasterised once per form and colour into a stamp (premultiplied
// coverage times colour) and blended in at each place; the outline is then drawn as before.
// With an opaque solid brush this gives the same pixels bit for bit: the raster engine blends
// an opaque fill as colour·c + dst·(255 − c) per pixel, and blending the stamp computes the same
// expression from the same coverage c. Where that does not hold (other brushes, composition
// modes, opacity, clipping, transforms, devices other than a 32-bit image, symbols at the edge
// of the picture) the symbol is drawn directly.

// The largest symbol that is stamped, in pixels per side, and the number of stamps kept.
constexpr int kMaxStampSide = 40;
constexpr int kMaxStamps = 512;

struct StampKey {
  bool ellipse = false;       // a 4 × 4 connection dot; else a polygon
  QRgb color = 0;             // the brush colour
  std::array<TPoint, 5> offsets{};  // polygon corners relative to the anchor
  int count = 0;
  bool operator==(const StampKey&) const = default;
};

size_t qHash(const StampKey& k, size_t seed = 0) {
  size_t h = qHashMulti(seed, k.ellipse, k.color, k.count);
  for (int i = 0; i < k.count; ++i) h = qHashMulti(h, k.offsets[i].x, k.offsets[i].y);
  return h;
}

struct Stamp {
  QImage image;  // premultiplied; its pixel (origin) lies on the anchor
  QPoint origin;
};

QHash<StampKey, Stamp>& Stamps() {
  static QHash<StampKey, Stamp> stamps;
  return stamps;
}

// The painter draws antialiased, with the half-pixel offset of PaintScene and nothing else,
// into a 32-bit image that blends as the stamps assume; `size` is that image's size and
// `offset` the whole pixels between painter and image (a widget's place in its window).
bool StampablePainter(const QPainter& p, QSize& size, QPoint& offset) {
  const QPaintEngine* engine = p.paintEngine();
  if (engine == nullptr || engine->type() != QPaintEngine::Raster) return false;
  const QPaintDevice* device = engine->paintDevice();
  if (device == nullptr || device->devType() != QInternal::Image) return false;
  const auto* image = static_cast<const QImage*>(device);
  if (image->format() != QImage::Format_RGB32 &&
      image->format() != QImage::Format_ARGB32_Premultiplied)
    return false;
  if (image->devicePixelRatio() != 1.0) return false;
  const QTransform& t = p.worldTransform();
  if (t.type() != QTransform::TxTranslate || t.dx() != 0.5 || t.dy() != 0.5) return false;
  const QTransform d = p.deviceTransform();
  if (d.type() != QTransform::TxTranslate || d.dx() - std::floor(d.dx()) != 0.5 ||
      d.dy() - std::floor(d.dy()) != 0.5 || std::abs(d.dx()) > kDrawLimit || std::abs(d.dy()) > kDrawLimit)
    return false;
  offset = QPoint(static_cast<int>(std::floor(d.dx())), static_cast<int>(std::floor(d.dy())));
  if (!p.testRenderHint(QPainter::Antialiasing) || p.hasClipping() || p.opacity() != 1.0 ||
      p.compositionMode() != QPainter::CompositionMode_SourceOver)
    return false;
  const QBrush& b = p.brush();
  if (b.style() != Qt::SolidPattern || b.color().alpha() != 255) return false;
  size = image->size();
  return true;
}

// --- symbol tables ----------------------------------------------------------------------
//
// A symbol drawn often enough (the connection dot, the net triangle of a zoom, the flow arrow)
// is tabulated as a whole, fill and outline together. The raster engine blends every pixel it
// touches channel by channel, and what it blends into a pixel depends on the symbol's form,
// pen and brush only, never on the neighbouring pixels: so the effect of drawing the symbol is,
// for every pixel of its box and every channel, a fixed function of that channel's old value.
// The function is read off by drawing the symbol once over each of the 256 grey values, and
// drawing the symbol is then a table look-up per channel: the same pixels as drawing it directly,
// whatever lies underneath and however often the outline passes a pixel. Symbols whose drawing
// spills out of their box, wide or patterned pens, and pens or brushes that are not one opaque
// colour are never tabulated.

struct SymbolKey {
  StampKey form;       // form and brush colour
  QRgb pen = 0;        // pen colour, Qt::NoPen as 0 with `noPen`
  bool noPen = false;
  qreal penWidth = 0;
  bool cosmetic = false;
  QImage::Format format = QImage::Format_Invalid;
  bool operator==(const SymbolKey&) const = default;
};

size_t qHash(const SymbolKey& k, size_t seed = 0) {
  return qHashMulti(seed, qHash(k.form), k.pen, k.noPen, k.penWidth, k.cosmetic,
                    static_cast<int>(k.format));
}

// The functions of one channel's old value to its new one, 256 entries each, shared by all
// tables: the symbols of a drawing have few different ones.
struct ChannelFunctions {
  std::vector<quint8> entries;
  QHash<QByteArray, quint32> index;
  // The offset of a function in `entries`.
  quint32 add(const std::array<quint8, 256>& f) {
    const QByteArray key(reinterpret_cast<const char*>(f.data()), 256);
    auto it = index.constFind(key);
    if (it != index.cend()) return *it;
    const auto at = static_cast<quint32>(entries.size());
    entries.insert(entries.end(), f.begin(), f.end());
    index.insert(key, at);
    return at;
  }
  void clear() {
    entries.clear();
    index.clear();
  }
};

ChannelFunctions& Functions() {
  static ChannelFunctions functions;
  return functions;
}

// The changed pixels of a tabulated symbol relative to its box.
struct SymbolTable {
  struct Pixel {
    qint16 x = 0, y = 0;
    bool constant = false;
    quint32 value = 0;                  // constant: the pixel drawn
    std::array<quint32, 4> channel{};   // else: the functions of blue, green, red and alpha
  };
  QPoint origin;         // the anchor's pixel in the box
  std::vector<Pixel> pixels;
};

// Symbols drawn in the current pass with their number of uses, and the tables built: a symbol
// is tabulated when one pass draws it often, so that link arrowheads in every direction, each
// drawn once a pass, are not (their tables would cost more than they save).
// A pass builds a few tables at most (each costs some 256 direct drawings), so that the first
// picture at a new zoom is not held up; the following pictures build the rest.
constexpr int kMaxCountedSymbols = 8192;
constexpr int kMaxSymbolTables = 1024;
constexpr int kMaxTablesPerPass = 8;

struct SymbolUse {
  unsigned pass = 0;
  int uses = 0;
};

struct PassState {
  unsigned pass = 0;
  int tablesBuilt = 0;
};

PassState& CurrentPass() {
  static PassState pass;
  return pass;
}

unsigned& PaintPass() { return CurrentPass().pass; }

QHash<SymbolKey, SymbolUse>& SymbolUses() {
  static QHash<SymbolKey, SymbolUse> uses;
  return uses;
}

// A null table marks a symbol that cannot be tabulated.
QHash<SymbolKey, std::shared_ptr<const SymbolTable>>& SymbolTables() {
  static QHash<SymbolKey, std::shared_ptr<const SymbolTable>> tables;
  return tables;
}

// Draws a symbol directly with the painter's pen and brush: fill and outline in one call as
// the unstamped painting does, or the outline only over a stamped fill.
void DrawSymbolDirectly(QPainter& p, const StampKey& key, QPoint anchor) {
  if (key.ellipse) {
    p.drawEllipse(QRectF(anchor.x() - 2, anchor.y() - 2, 4, 4));
  } else {
    QPolygonF poly;
    for (int i = 0; i < key.count; ++i)
      poly << QPointF(anchor.x() + key.offsets[i].x, anchor.y() + key.offsets[i].y);
    p.drawPolygon(poly);
  }
}

// The table of a symbol whose box is `box` (anchor at box.topLeft() + origin), or null when the
// drawing of the symbol reaches the border of its box.
std::unique_ptr<SymbolTable> BuildSymbolTable(const QPainter& p, const StampKey& key,
                                              QSize box, QPoint origin, QImage::Format format) {
  // One cell per grey value, 16 × 16 cells.
  const int w = box.width(), h = box.height();
  QImage probe(16 * w, 16 * h, format);
  for (int v = 0; v < 256; ++v) {
    const QRgb bg = format == QImage::Format_RGB32 ? qRgb(v, v, v) : qRgba(v, v, v, v);
    const int cx = (v % 16) * w, cy = (v / 16) * h;
    for (int y = 0; y < h; ++y) {
      auto* line = reinterpret_cast<QRgb*>(probe.scanLine(cy + y)) + cx;
      std::fill(line, line + w, bg);
    }
  }
  {
    QPainter pp(&probe);
    pp.setRenderHint(QPainter::Antialiasing, true);
    pp.setPen(p.pen());
    pp.setBrush(p.brush());
    pp.translate(0.5, 0.5);
    for (int v = 0; v < 256; ++v) {
      DrawSymbolDirectly(pp, key, QPoint((v % 16) * w + origin.x(), (v / 16) * h + origin.y()));
    }
  }
  const bool opaque = format == QImage::Format_RGB32;
  auto table = std::make_unique<SymbolTable>();
  table->origin = origin;
  std::array<std::array<quint8, 256>, 4> f{};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int v = 0; v < 256; ++v) {
        const QRgb c = reinterpret_cast<const QRgb*>(probe.constScanLine((v / 16) * h + y))[(v % 16) * w + x];
        f[0][v] = static_cast<quint8>(qBlue(c));
        f[1][v] = static_cast<quint8>(qGreen(c));
        f[2][v] = static_cast<quint8>(qRed(c));
        f[3][v] = static_cast<quint8>(qAlpha(c));
      }
      // An opaque picture has every alpha at 255: only that entry of the alpha table counts.
      bool identity = true, constant = true;
      for (int ch = 0; ch < 4; ++ch) {
        const bool ignoreAlpha = opaque && ch == 3;
        for (int v = 0; v < 256; ++v) {
          if (ignoreAlpha) {
            if (f[3][255] != 255) identity = false;
            break;
          }
          if (f[ch][v] != v) identity = false;
          if (f[ch][v] != f[ch][0]) constant = false;
        }
      }
      if (identity) continue;
      const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      if (border) return nullptr;
      SymbolTable::Pixel px;
      px.x = static_cast<qint16>(x);
      px.y = static_cast<qint16>(y);
      px.constant = constant;
      if (constant) {
        px.value = qRgba(f[2][0], f[1][0], f[0][0], f[3][opaque ? 255 : 0]);
      } else {
        for (int ch = 0; ch < 4; ++ch) px.channel[ch] = Functions().add(f[ch]);
      }
      table->pixels.push_back(px);
    }
  }
  return table;
}

// Draws a tabulated symbol with its box's corner at pixel `corner` of the picture.
void ApplySymbolTable(const QImage& image, const SymbolTable& t, QPoint corner) {
  // The painter writes into this very buffer; so does the table.
  uchar* bits = const_cast<uchar*>(image.constBits());
  const qsizetype bpl = image.bytesPerLine();
  const quint8* f = Functions().entries.data();
  for (const SymbolTable::Pixel& px : t.pixels) {
    auto* d = reinterpret_cast<quint32*>(bits + (corner.y() + px.y) * bpl) + corner.x() + px.x;
    if (px.constant) {
      *d = px.value;
    } else {
      const quint32 o = *d;
      *d = static_cast<quint32>(f[px.channel[0] + (o & 0xFF)]) |
           static_cast<quint32>(f[px.channel[1] + ((o >> 8) & 0xFF)]) << 8 |
           static_cast<quint32>(f[px.channel[2] + ((o >> 16) & 0xFF)]) << 16 |
           static_cast<quint32>(f[px.channel[3] + (o >> 24)]) << 24;
    }
  }
}

// The pen and brush allow a table: one opaque colour each, a solid pen at most one pixel wide.
bool TabulablePen(const QPen& pen) {
  if (pen.style() == Qt::NoPen) return true;
  return pen.style() == Qt::SolidLine && pen.widthF() <= 1 && pen.brush().style() == Qt::SolidPattern &&
         pen.color().alpha() == 255 && pen.brush().transform().isIdentity();
}

// Draws the fill of a dot (key.ellipse) or of a polygon given by `key.offsets` around the
// anchor from its stamp, and then its outline with the painter's pen; a symbol drawn often
// (`tableAfter` times before) from its table. False, with nothing drawn, when the symbol must be
// drawn directly.
bool DrawStamped(QPainter& p, StampKey key, TPoint anchor, int tableAfter) {
  QSize size;
  QPoint offset;
  if (!StampablePainter(p, size, offset)) return false;
  key.color = p.brush().color().rgba();
  int minX = key.ellipse ? -2 : 0, maxX = key.ellipse ? 2 : 0;
  int minY = minX, maxY = maxX;
  for (int i = 0; i < key.count; ++i) {
    minX = std::min(minX, key.offsets[i].x);
    maxX = std::max(maxX, key.offsets[i].x);
    minY = std::min(minY, key.offsets[i].y);
    maxY = std::max(maxY, key.offsets[i].y);
  }
  if (maxX - minX > kMaxStampSide || maxY - minY > kMaxStampSide) return false;
  // Two pixels of margin hold the antialiased border; the whole stamp lies in the picture, so
  // that nothing is clipped differently.
  constexpr int kMargin = 2;
  const int ax = anchor.x + offset.x(), ay = anchor.y + offset.y();
  if (ax + minX - kMargin < 0 || ay + minY - kMargin < 0 || ax + maxX + kMargin >= size.width() ||
      ay + maxY + kMargin >= size.height())
    return false;

  const QPoint origin(kMargin - minX, kMargin - minY);
  const QSize box(maxX - minX + 2 * kMargin + 1, maxY - minY + 2 * kMargin + 1);
  const QPen& pen = p.pen();
  const auto* image = static_cast<const QImage*>(p.paintEngine()->paintDevice());
  // A table writes past the painter: only where the painter may paint, inside the region a
  // widget repaints (a rectangle of it holds the whole box).
  const QRect boxRect(QPoint(ax - origin.x(), ay - origin.y()), box);
  const QRegion& region = p.paintEngine()->systemClip();
  const bool inRegion =
      region.isEmpty() || std::any_of(region.begin(), region.end(),
                                      [&](const QRect& r) { return r.contains(boxRect); });
  if (tableAfter >= 0 && inRegion && TabulablePen(pen)) {
    SymbolKey sk;
    sk.form = key;
    sk.noPen = pen.style() == Qt::NoPen;
    sk.pen = sk.noPen ? 0 : pen.color().rgba();
    sk.penWidth = sk.noPen ? 0 : pen.widthF();
    sk.cosmetic = !sk.noPen && pen.isCosmetic();
    sk.format = image->format();
    auto& tables = SymbolTables();
    auto t = tables.constFind(sk);
    if (t == tables.cend()) {
      auto& uses = SymbolUses();
      auto u = uses.find(sk);
      if (u == uses.end()) {
        if (uses.size() >= kMaxCountedSymbols) uses.clear();
        u = uses.insert(sk, SymbolUse{});
      }
      if (u->pass != PaintPass()) *u = SymbolUse{PaintPass(), 0};
      PassState& pass = CurrentPass();
      if (u->uses++ >= tableAfter && (tableAfter == 0 || pass.tablesBuilt < kMaxTablesPerPass)) {
        ++pass.tablesBuilt;
        uses.erase(u);
        if (tables.size() >= kMaxSymbolTables) {
          tables.clear();
          Functions().clear();
        }
        t = tables.insert(sk, BuildSymbolTable(p, key, box, origin, sk.format));
      }
    }
    if (t != tables.cend() && *t) {
      ApplySymbolTable(*image, **t, boxRect.topLeft());
      return true;
    }
  }

  QHash<StampKey, Stamp>& stamps = Stamps();
  auto it = stamps.find(key);
  if (it == stamps.end()) {
    if (stamps.size() >= kMaxStamps) stamps.clear();
    Stamp stamp;
    stamp.origin = origin;
    stamp.image = QImage(box, QImage::Format_ARGB32_Premultiplied);
    stamp.image.fill(0);
    QPainter sp(&stamp.image);
    sp.setRenderHint(QPainter::Antialiasing, true);
    sp.setPen(Qt::NoPen);
    sp.setBrush(p.brush());
    sp.translate(stamp.origin.x() + 0.5, stamp.origin.y() + 0.5);
    if (key.ellipse) {
      sp.drawEllipse(QRectF(-2, -2, 4, 4));
    } else {
      QPolygonF poly;
      for (int i = 0; i < key.count; ++i) poly << QPointF(key.offsets[i].x, key.offsets[i].y);
      sp.drawPolygon(poly);
    }
    sp.end();
    it = stamps.insert(key, std::move(stamp));
  }
  // Device pixel of the stamp's corner, given in the painter's half-pixel-shifted coordinates.
  p.drawImage(QPointF(anchor.x - it->origin.x() - 0.5, anchor.y - it->origin.y() - 0.5), it->image);
  const QBrush brush = p.brush();
  p.setBrush(Qt::NoBrush);
  DrawSymbolDirectly(p, key, QPoint(anchor.x, anchor.y));
  p.setBrush(brush);
  return true;
}

void Dot(const Ctx& c, std::optional<TPoint> pt) {
  if (!pt || !Near(*pt)) return;
  if (c.o.reuseFills) {
    StampKey key;
    key.ellipse = true;
    if (DrawStamped(c.p, key, *pt, c.o.symbolTableAfter)) return;
  }
  c.p.drawEllipse(QRectF(pt->x - 2, pt->y - 2, 4, 4));
}

// A closed polygon with the current pen and brush; small ones through their stamp.
void Polygon(const Ctx& c, const std::vector<TPoint>& pts) {
  if (c.o.reuseFills && pts.size() >= 3 && pts.size() <= 5 &&
      std::all_of(pts.begin(), pts.end(), Near)) {
    StampKey key;
    key.count = static_cast<int>(pts.size());
    for (int i = 0; i < key.count; ++i) {
      key.offsets[i] = {pts[i].x - pts[0].x, pts[i].y - pts[0].y};
    }
    if (DrawStamped(c.p, key, pts[0], c.o.symbolTableAfter)) return;
  }
  c.p.drawPolygon(Poly(pts));
}

void PaintLabel(Ctx& c, const TCadShape& s) {
  if (c.o.overview || s.TextPos == 0 || s.Name.empty()) return;
  c.p.save();
  if (UseFont(c.p, s.Font, c.v.Zoom)) {
    const QFontMetrics fm(c.p.font());
    const QString name = QString::fromStdString(s.Name);
    const int w = fm.horizontalAdvance(name), h = fm.height();
    if (auto a = s.LabelAnchor(w, h); a && Near(*a)) {
      c.p.setPen(ToQColor(s.Font.Color));
      c.p.setBrush(Qt::NoBrush);
      TextTopCentred(c.p, name, a->x, a->y);
    }
  }
  c.p.restore();
}

void PaintLinks(Ctx& c, const TCadShape& s) {
  const QPen pen = c.p.pen();
  for (const TLinkLine& l : s.LinkLines()) {
    if (l.kind != TLinkKind::Parent) {
      QPen coloured = pen;
      coloured.setColor(ToQColor(l.color));
      c.p.setPen(coloured);
    }
    Line(c.p, l.from, l.to);
    if (s.LinkArrows) {
      const auto head = TCadShape::LinkArrowHead(l.from, l.to);
      Polygon(c, {head[0], head[1], head[2]});
    }
    c.p.setPen(pen);
  }
}

void PaintGrips(Ctx& c, const TCadShape& s) {
  if (c.o.overview) return;
  c.p.save();
  c.p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
  c.p.setBrush(Qt::white);
  const int side = s.GripSize();
  for (const TPoint& g : s.GripPoints()) {
    if (!Near(g)) continue;
    c.p.drawRect(QRectF(g.x - side / 2, g.y - side / 2, side, side));
  }
  c.p.restore();
}

// The svg pictures of the tool bar, shared by the infiltration symbols.
QSvgRenderer* ToolPicture(const std::string& code) {
  static QHash<QString, QSvgRenderer*> renderers;
  const QString key = QString::fromStdString(code);
  auto it = renderers.find(key);
  if (it != renderers.end()) return *it;
  static const bool init = (InitCadResources(), true);
  (void)init;
  // Owned by the application object, so they go with it.
  auto* r = new QSvgRenderer(QStringLiteral(":/icons/%1.svg").arg(key), QCoreApplication::instance());
  if (!r->isValid()) {
    delete r;
    r = nullptr;
  }
  renderers.insert(key, r);
  return r;
}

// Inner text of boxes: broken into lines, centred in the box.
void PaintInnerText(Ctx& c, const TCadShape& s) {
  if (c.o.overview || s.Val.empty()) return;
  c.p.save();
  if (UseFont(c.p, s.Font, c.v.Zoom)) {
    const QFontMetrics fm(c.p.font());
    const int lineHeight = std::max(1, fm.height());
    const int64_t allowed64 = Round(c.v.Zoom * s.Height()) / lineHeight;
    const int allowed = static_cast<int>(std::clamp<int64_t>(allowed64, 0, 10000));
    const int64_t usable64 =
        Round(c.v.Zoom * s.Width()) - fm.horizontalAdvance(QLatin1Char('W')) - 2;
    const int usable = static_cast<int>(std::clamp<int64_t>(usable64, 0, 1 << 24));
    const QStringList lines =
        BreakIntoLines(QString::fromStdString(s.Val), fm, usable, allowed);
    const TRect b = s.ScreenBox();
    const int top = std::min(b.top, b.bottom);
    const int mx = c.v.ScreenX(s.CentreX());
    const int offset = (allowed - static_cast<int>(lines.size())) / 2;
    c.p.setPen(c.textColor);
    for (int k = 1; k <= lines.size(); ++k) {
      const double bottom = top + static_cast<double>(offset + k) * lineHeight + 1;
      if (std::abs(bottom) < kDrawLimit && std::abs(mx) < kDrawLimit)
        TextBottomCentred(c.p, lines[k - 1], mx, bottom);
    }
  }
  c.p.restore();
}

void PaintLineText(Ctx& c, const TCadLIN& s) {
  if (c.o.overview || s.Val.empty()) return;
  c.p.save();
  const int h1 = QFontMetrics(ToQFont(s.Font, std::max(1, FontPixelSize(s.Font, 1)))).height();
  if (UseFont(c.p, s.Font, c.v.Zoom)) {
    const double angle = s.TextAngle();
    const double rad = angle * std::numbers::pi / 180;
    const double mx = (static_cast<double>(c.v.ScreenX(s.X1)) + c.v.ScreenX(s.X2)) / 2;
    const double my = (static_cast<double>(c.v.ScreenY(s.Y1)) + c.v.ScreenY(s.Y2)) / 2;
    // Moved perpendicular to the line, towards the text's upper side.
    const double d = static_cast<double>(Round(c.v.Zoom * h1 / 2.0));
    const double x = mx - d * std::sin(rad), y = my - d * std::cos(rad);
    c.p.setPen(c.textColor);
    RotatedText(c.p, QString::fromStdString(s.Val), x, y, angle, 0, s.X1 < s.X2);
  }
  c.p.restore();
}

// Arc angles for QPainter: parametric angles of the rays through the start and end points,
// counter-clockwise as seen on the screen; equal rays give the whole ellipse.
std::pair<int, int> ArcAngles(const TCadArc& s, const QRectF& box) {
  const TCadView& v = s.View();
  const double cx = box.center().x(), cy = box.center().y();
  const double rx = std::max(box.width() / 2, 1e-9), ry = std::max(box.height() / 2, 1e-9);
  auto angle = [&](double wx, double wy) {
    const double dx = v.ScreenX(wx) - cx, dy = cy - v.ScreenY(wy);
    return std::atan2(dy / ry, dx / rx) * 180 / std::numbers::pi;
  };
  const double a0 = angle(s.StartX, s.StartY);
  double span = std::fmod(angle(s.EndX, s.EndY) - a0, 360.0);
  if (span <= 0) span += 360;
  return {static_cast<int>(std::lround(a0 * 16)), static_cast<int>(std::lround(span * 16))};
}

void PaintPicture(Ctx& c, const TCadBMP& s, const QRectF& box) {
  QImage img;
  if (c.o.pictures && !s.Val.empty()) img = c.o.pictures->picture(QString::fromStdString(s.Val));
  if (img.isNull()) {
    PaintPlaceholderPicture(c.p, box);
    return;
  }
  if (s.Stretch) {
    c.p.drawImage(box, img);
  } else {
    QPointF at = box.topLeft();
    if (s.Centre) at -= QPointF(img.width() / 2.0, img.height() / 2.0);
    c.p.drawImage(at, img);
  }
}

void PaintMarker(Ctx& c, const TCadShape& s, const QRectF& r) {
  QPen pen = c.p.pen();
  pen.setWidth(1);
  c.p.setPen(pen);
  const double cx = r.center().x(), cy = r.center().y();
  const bool plus = s.Val == "+" || s.Val == "*", cross = s.Val == "x" || s.Val == "*";
  if (plus) {
    Line(c.p, r.left(), cy, r.right(), cy);
    Line(c.p, cx, r.top(), cx, r.bottom());
  }
  if (cross) {
    Line(c.p, r.left(), r.top(), r.right(), r.bottom());
    Line(c.p, r.left(), r.bottom(), r.right(), r.top());
  }
  if (s.Val == "o") c.p.drawEllipse(r);
}

void PaintYesNo(Ctx& c, const TCadYON& s, const QRectF& r) {
  if (c.o.overview) return;
  c.p.save();
  if (UseFont(c.p, s.Font, c.v.Zoom)) {
    const QFontMetrics fm(c.p.font());
    const double h = fm.height() + 2;
    c.p.setBrush(ToQColor(kClSilver));
    c.p.drawRect(QRectF(r.left(), r.bottom() - h, r.width() / 2, h));
    c.p.drawRect(QRectF(r.center().x(), r.bottom() - h, r.width() / 2, h));
    const QString left = s.HGespiegelt ? QStringLiteral("nein") : QStringLiteral("ja");
    const QString right = s.HGespiegelt ? QStringLiteral("ja") : QStringLiteral("nein");
    c.p.setPen(c.textColor);
    TextBottomCentred(c.p, left, c.v.ScreenX(s.CentreX() - s.Width() / 4), r.bottom() - 1);
    TextBottomCentred(c.p, right, c.v.ScreenX(s.CentreX() + s.Width() / 4), r.bottom() - 1);
  }
  c.p.restore();
}

// Quarter boxes at both ends along the flow axis (tanks and local measures).
void PaintTankInner(Ctx& c, const TCadShape& s, const QRectF& r) {
  const int d = s.EffectiveDirection();
  if (d == 3 || d == 9) {
    const double q = r.width() / 4;
    c.p.drawRect(QRectF(r.left(), r.top(), q, r.height()));
    c.p.drawRect(QRectF(r.right() - q, r.top(), q, r.height()));
  } else {
    const double q = r.height() / 4;
    c.p.drawRect(QRectF(r.left(), r.top(), r.width(), q));
    c.p.drawRect(QRectF(r.left(), r.bottom() - q, r.width(), q));
  }
}

void PaintDischargePoint(Ctx& c, const TCadShape& s, const QRectF& r) {
  const bool selected = s.Selected;
  QPen pen = c.p.pen();
  if (!selected) pen.setColor(ToQColor(kClBlue));
  c.p.setPen(pen);
  c.p.drawRect(r);
  QPen thick = pen;
  thick.setWidth(4);
  thick.setCapStyle(Qt::FlatCap);
  thick.setStyle(Qt::SolidLine);
  c.p.setPen(thick);
  const int d = s.Ausrichtung;
  if (d == 3 || d == 9) {
    Line(c.p, r.left(), r.top() + 2, r.right(), r.top() + 2);
    Line(c.p, r.left(), r.bottom() - 2, r.right(), r.bottom() - 2);
  } else {
    Line(c.p, r.left() + 2, r.top(), r.left() + 2, r.bottom());
    Line(c.p, r.right() - 2, r.top(), r.right() - 2, r.bottom());
  }
  pen.setWidth(1);
  if (!selected) pen.setColor(Qt::black);
  c.p.setPen(pen);
  Dot(c, s.KuePoint());
}

void PaintBody(Ctx& c, TCadShape& s) {
  const QRectF r = BoxRect(s.ScreenBox());
  if (dynamic_cast<const TCadKEZ*>(&s)) {
    Polygon(c, s.BodyPolygon());
  } else if (dynamic_cast<const TCadRU*>(&s)) {
    c.p.drawRect(r);
    Line(c.p, r.left(), r.bottom(), r.right(), r.top());
    Dot(c, s.KuePoint());
  } else if (dynamic_cast<const TCadRUB*>(&s) || dynamic_cast<const TCadOMA*>(&s)) {
    c.p.drawRect(r);
    PaintTankInner(c, s, r);
    Dot(c, s.KuePoint());
    Dot(c, s.BuePoint());
  } else if (dynamic_cast<const TCadVERSICKERUNG*>(&s)) {
    c.p.drawRect(r);
    if (QSvgRenderer* pic = ToolPicture(s.TypeCode()); pic && r.width() > 2 && r.height() > 2)
      pic->render(&c.p, r.adjusted(1, 1, -1, -1));
  } else if (dynamic_cast<const TCadEST*>(&s)) {
    PaintDischargePoint(c, s, r);
  } else if (auto* lin = dynamic_cast<TCadLIN*>(&s)) {
    if (auto* arc = dynamic_cast<TCadArc*>(lin)) {
      const auto [a0, span] = ArcAngles(*arc, r);
      if (dynamic_cast<TCadPIE*>(arc)) c.p.drawPie(r, a0, span);
      else if (dynamic_cast<TCadChord*>(arc)) c.p.drawChord(r, a0, span);
      else c.p.drawArc(r, a0, span);
    } else {
      Line(c.p, c.v.ScreenX(s.X1), c.v.ScreenY(s.Y1), c.v.ScreenX(s.X2), c.v.ScreenY(s.Y2));
    }
  } else if (auto* rre = dynamic_cast<const TCadRRE*>(&s)) {
    const double cw = static_cast<double>(Round(c.v.Zoom * rre->CornerWidth));
    const double ch = static_cast<double>(Round(c.v.Zoom * rre->CornerHeight));
    c.p.drawRoundedRect(r, std::clamp(cw / 2, 0.0, r.width() / 2),
                        std::clamp(ch / 2, 0.0, r.height() / 2));
  } else if (dynamic_cast<const TCadRAU*>(&s)) {
    c.p.drawPolygon(Poly(s.BodyPolygon()));
  } else if (s.Body() == TCadBody::Ellipse) {
    c.p.drawEllipse(r);
  } else if (auto* bmp = dynamic_cast<const TCadBMP*>(&s)) {
    c.p.drawRect(r);
    PaintPicture(c, *bmp, r);
  } else if (s.Body() == TCadBody::Polygon) {
    c.p.drawPolygon(Poly(s.BodyPolygon()));
  } else if (s.Body() == TCadBody::Polyline) {
    c.p.drawPolyline(Poly(s.BodyPolygon()));
  } else if (s.Body() == TCadBody::Marker) {
    PaintMarker(c, s, r);
  } else if (s.Body() != TCadBody::None) {
    c.p.drawRect(r);
  }
}

void PaintInner(Ctx& c, TCadShape& s) {
  if (auto* lin = dynamic_cast<TCadLIN*>(&s)) {
    if (!dynamic_cast<TCadArc*>(lin)) PaintLineText(c, *lin);
    return;
  }
  if (!dynamic_cast<const TCadREC*>(&s) || dynamic_cast<const TCadIMP*>(&s)) return;
  // A picture's Val is its file name: written over the stock picture only, so that a missing
  // file is named, never over the picture itself.
  if (dynamic_cast<const TCadBMP*>(&s) && c.o.pictures &&
      !c.o.pictures->picture(QString::fromStdString(s.Val)).isNull())
    return;
  PaintInnerText(c, s);
  if (auto* yon = dynamic_cast<const TCadYON*>(&s)) PaintYesNo(c, *yon, BoxRect(s.ScreenBox()));
}

// Base painting of components and plain boxes: body, label, inner text, links, dots, arrow,
// grips.
void PaintBase(Ctx& c, TCadShape& s) {
  PaintBody(c, s);
  PaintLabel(c, s);
  PaintInner(c, s);
  PaintLinks(c, s);
  if (s.DrawsConnectionDots() && !c.o.overview) {
    Dot(c, s.InPoint());
    Dot(c, s.OutPoint());
    const std::vector<TPoint> arrow = s.FlowArrow();
    if (!arrow.empty()) {
      c.p.save();
      c.p.setBrush(Qt::black);
      Polygon(c, arrow);
      c.p.restore();
    }
  }
  if (s.Selected) PaintGrips(c, s);
}

void PaintRainGauge(Ctx& c, TCadShape& s) {
  const QRectF r = BoxRect(s.ScreenBox());
  c.p.drawRect(r);
  PaintLabel(c, s);
  if (r.width() > 2 && r.height() > 2) PaintRainGaugePicture(c.p, r.adjusted(1, 1, -1, -1));
  Dot(c, s.OutPoint());
}

void PaintText(Ctx& c, TCadTEX& s) {
  if (c.o.overview) return;
  c.p.save();
  if (UseFont(c.p, s.Font, c.v.Zoom)) {
    const QString text = TextShapeText(s);
    const QFontMetrics fm(c.p.font());
    const int w = fm.horizontalAdvance(text), h = fm.height();
    const int angle = s.TextAngle();
    TPoint at = s.FitToText(w, h);
    // Drawn so that the text lies inside the box the shape has just fitted to it.
    if (angle == 270) at.x -= h;
    if (Near(at)) {
      c.p.translate(Pt(at));
      c.p.rotate(-angle);
      const QColor bg = ToQColor(s.Brush.Color);
      if (bg.alpha() > 0) c.p.fillRect(QRectF(0, -h, w, h), bg);
      c.p.setPen(s.Selected ? QColor(Qt::red) : ToQColor(s.Font.Color));
      c.p.drawText(QPointF(0, -fm.descent()), text);
    }
  }
  c.p.restore();
  if (s.Selected) PaintGrips(c, s);
}

QPointF ScreenOf(const TCadView& v, const TPolyPoint& p) {
  return {static_cast<double>(v.ScreenX(p.X)), static_cast<double>(v.ScreenY(p.Y))};
}

// Filled arrowhead with its tip at `tip`, pointing away from `from`: base 8 px back, 2 px wide.
void DimArrow(QPainter& p, QPointF tip, QPointF from) {
  const QPointF d = from - tip;
  const double len = std::hypot(d.x(), d.y());
  if (len < 1) return;
  const QPointF u = d / len, n(-u.y(), u.x());
  const QPointF base = tip + 8 * u;
  QPolygonF tri;
  tri << Pt(tip.x(), tip.y()) << Pt((base + 2 * n).x(), (base + 2 * n).y())
      << Pt((base - 2 * n).x(), (base - 2 * n).y());
  p.drawPolygon(tri);
}

// Extension line from a measured point through a construction point, 2 px beyond it.
void Extension(QPainter& p, QPointF from, QPointF to) {
  const QPointF d = to - from;
  const double len = std::hypot(d.x(), d.y());
  if (len < 0.5) return;
  const QPointF end = to + 2 * d / len;
  Line(p, from.x(), from.y(), end.x(), end.y());
}

void PaintDimension(Ctx& c, TCadDim& s) {
  const auto pts = s.ConstructionPoints();
  const QPointF p0 = ScreenOf(c.v, pts[0]), p1 = ScreenOf(c.v, pts[1]);
  const QPointF p2 = ScreenOf(c.v, pts[2]), p3 = ScreenOf(c.v, pts[3]);
  const QPointF p4 = ScreenOf(c.v, pts[4]);
  const int side = s.LeaderSide();
  c.p.save();
  c.p.setBrush(c.p.pen().color());
  QString text = DimensionText(s);
  const bool fontOk = !c.o.overview && UseFont(c.p, s.Font, c.v.Zoom);
  const int textWidth = fontOk ? QFontMetrics(c.p.font()).horizontalAdvance(text) : 0;
  if (s.Mode == 'r') {
    Line(c.p, p0.x(), p0.y(), p1.x(), p1.y());
    DimArrow(c.p, p1, p0);
    Line(c.p, p1.x(), p1.y(), p2.x(), p2.y());
    if (fontOk) {
      c.p.setPen(c.textColor);
      RotatedText(c.p, text, p2.x() + 2, p2.y(), 0, -1, true);
    }
  } else {
    Extension(c.p, p0, p2);
    Extension(c.p, p1, p3);
    Line(c.p, p2.x(), p2.y(), p3.x(), p3.y());
    if (side < 0) Line(c.p, p2.x(), p2.y(), p4.x(), p4.y());
    if (side > 0) Line(c.p, p3.x(), p3.y(), p4.x(), p4.y());
    DimArrow(c.p, p2, p3);
    DimArrow(c.p, p3, p2);
    if (fontOk) {
      const double dx = pts[3].X - pts[2].X, dy = pts[3].Y - pts[2].Y;
      const double angle = dx == 0 ? 90 : std::atan(dy / dx) * 180 / std::numbers::pi;
      const QPointF at = side < 0 ? (p2 + p4) / 2 : side > 0 ? (p3 + p4) / 2 : (p2 + p3) / 2;
      c.p.setPen(c.textColor);
      RotatedText(c.p, text, at.x(), at.y(), angle, 0, s.X1 > s.X2);
    }
  }
  c.p.restore();
  if (fontOk && c.v.Zoom > 0) s.LeaderLength = (textWidth + 8) / c.v.Zoom;
  if (s.Selected) PaintGrips(c, s);
}

void PaintTitleBlock(Ctx& c, TCadIMP& s) {
  const double z = c.v.Zoom;
  const double fontHeight = std::round(s.Font.Size * 96.0 / 72.0);  // pixels at zoom 1
  const double base = z * fontHeight;
  std::vector<std::string> f = s.Fields();
  f.resize(12);
  auto q = [&](int i) { return QString::fromStdString(f[static_cast<std::size_t>(i)]); };
  const QString title = q(0);
  const QString address = q(1) + QStringLiteral("  ") + q(2) + QStringLiteral("  ") + q(3);
  const QString phone = QStringLiteral("Tel.: ") + q(4) + QStringLiteral("   Fax: ") + q(5) +
                        QStringLiteral("   mail: ") + q(6);
  const QString number = QStringLiteral("Projekt-Nummer ") + q(7);
  const QString date = QStringLiteral(" Bearbeitungsdatum ") + q(11);
  const QString project[3] = {q(8), q(9), q(10)};
  const bool texts = !c.o.overview && base >= 1 && base * 1.6 < kMaxFontPixels;
  QFont fTitle = ToQFont(s.Font, std::max(1, static_cast<int>(std::lround(1.6 * base))));
  QFont fLine = ToQFont(s.Font, std::max(1, static_cast<int>(std::lround(base))));
  QFont fProject = ToQFont(s.Font, std::max(1, static_cast<int>(std::lround(1.4 * base))));
  if (texts) {
    // The box follows the text: as wide as the widest line, 13.5 font heights high.
    const QFontMetrics mT(fTitle), mL(fLine), mP(fProject);
    const QString ww = QStringLiteral("WW");
    int width = std::max({mT.horizontalAdvance(title + ww), mL.horizontalAdvance(address + ww),
                          mL.horizontalAdvance(phone + ww),
                          mL.horizontalAdvance(number + QStringLiteral("WWWWW")) +
                              mL.horizontalAdvance(date)});
    for (const QString& line : project) width = std::max(width, mP.horizontalAdvance(line + ww));
    s.X2 = s.X1 + width / z;
    s.Y2 = s.Y1 + 13.5 * fontHeight;
  }
  const QRectF r = BoxRect(s.ScreenBox());
  c.p.drawRect(r);
  if (texts && Near({static_cast<int>(r.left()), static_cast<int>(r.top())})) {
    c.p.save();
    c.p.setPen(c.textColor);
    const double mx = r.center().x();
    const double yTitle = r.top() + 5 * z;
    c.p.setFont(fTitle);
    TextTopCentred(c.p, title, mx, yTitle);
    c.p.setFont(fLine);
    const double yAddress = yTitle + 1.5 * 1.6 * base + 1;
    TextTopCentred(c.p, address, mx, yAddress);
    const double yPhone = yAddress + 1.2 * base;
    TextTopCentred(c.p, phone, mx, yPhone);
    const double ySep = yPhone + 1.2 * base + 2 * z;
    const double inset = std::max(1, c.p.pen().width());
    c.p.restore();
    Line(c.p, r.left() + inset, ySep, r.right() - inset, ySep);
    c.p.save();
    c.p.setPen(c.textColor);
    c.p.setFont(fProject);
    double y = ySep + 0.5 * 1.4 * base;
    for (const QString& line : project) {
      TextTopCentred(c.p, line, mx, y);
      y += 1.4 * 1.4 * base;  // a little tighter than 1.5 so that three lines fit
    }
    c.p.setFont(fLine);
    const QFontMetrics mL(fLine);
    const double yLast = r.bottom() - 3 * z - mL.height();
    TextTopLeft(c.p, number, r.left() + mL.horizontalAdvance(QLatin1Char('W')), yLast);
    TextTopRight(c.p, date, r.right() - mL.horizontalAdvance(QLatin1Char('W')) / 2.0, yLast);
    c.p.restore();
    Line(c.p, r.left() + inset, yLast - 2 * z, r.right() - inset, yLast - 2 * z);
  }
  PaintLabel(c, s);
}

}  // namespace

// --- conversions -----------------------------------------------------------------------

QColor ToQColor(TColor c) {
  const uint32_t u = static_cast<uint32_t>(c);
  if (u == 0x1FFFFFFFu) return QColor(0, 0, 0, 0);  // "none"
  if ((u & 0xFF000000u) == 0xFF000000u) {
    switch (u & 0xFFu) {
      case 5: return Qt::white;                // window
      case 15: return QColor(240, 240, 240);   // button face
      case 13: return QColor(0, 120, 215);     // highlight
      case 14: return Qt::white;               // highlighted text
      case 16: return QColor(160, 160, 160);   // button shadow
      default: return Qt::black;               // the text colours
    }
  }
  if (u & 0xFF000000u) return Qt::black;
  return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF),
                static_cast<int>((u >> 16) & 0xFF));
}

QPen ToQPen(const TCadPen& pen) {
  QPen q(ToQColor(pen.Color));
  q.setWidth(std::clamp(pen.Width, 1, 100));
  q.setJoinStyle(Qt::MiterJoin);
  switch (pen.Style) {
    case TPenStyle::Dash: q.setStyle(Qt::DashLine); break;
    case TPenStyle::Dot: q.setStyle(Qt::DotLine); break;
    case TPenStyle::DashDot: q.setStyle(Qt::DashDotLine); break;
    case TPenStyle::DashDotDot: q.setStyle(Qt::DashDotDotLine); break;
    case TPenStyle::Clear: q.setStyle(Qt::NoPen); break;
    default: q.setStyle(Qt::SolidLine); break;
  }
  return q;
}

QBrush ToQBrush(const TCadBrush& brush) {
  const QColor c = ToQColor(brush.Color);
  switch (brush.Style) {
    case kBrushSolid: return QBrush(c, Qt::SolidPattern);
    case 2: return QBrush(c, Qt::HorPattern);
    case 3: return QBrush(c, Qt::VerPattern);
    case 4: return QBrush(c, Qt::FDiagPattern);
    case 5: return QBrush(c, Qt::BDiagPattern);
    case 6: return QBrush(c, Qt::CrossPattern);
    case 7: return QBrush(c, Qt::DiagCrossPattern);
    default: return QBrush(Qt::NoBrush);
  }
}

int FontPixelSize(const TCadFont& font, double zoom) {
  const double points = static_cast<double>(Round(font.Size * zoom));
  const double px = std::round(points * 96.0 / 72.0);
  if (!(px >= 1) || px > kMaxFontPixels) return 0;
  return static_cast<int>(px);
}

QFont ToQFont(const TCadFont& font, int pixelSize) {
  QFont f(drawingFamily(QString::fromStdString(font.Name.empty() ? std::string("Arial") : font.Name)));
  f.setPixelSize(std::max(1, pixelSize));
  f.setBold(font.Bold);
  f.setItalic(font.Italic);
  f.setUnderline(font.Underline);
  f.setStrikeOut(font.StrikeOut);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

TCadFont FromQFont(const QFont& f, TColor color) {
  TCadFont font;
  font.Name = f.family().toStdString();
  font.Size = f.pointSize() > 0 ? f.pointSize() : 8;
  font.Color = color;
  font.Bold = f.bold();
  font.Italic = f.italic();
  font.Underline = f.underline();
  font.StrikeOut = f.strikeOut();
  return font;
}

// --- pictures --------------------------------------------------------------------------

void PictureCache::setProjectFolder(const QString& folder) {
  if (folder == folder_) return;
  folder_ = folder;
  cache_.clear();
}

QString PictureCache::resolve(const QString& name) const {
  QString n = name.trimmed();
  if (n.isEmpty()) return {};
  n.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const bool windowsAbsolute = n.size() > 2 && n[1] == QLatin1Char(':') && n[2] == QLatin1Char('/');
  if (windowsAbsolute || n.startsWith(QStringLiteral("//"))) {
    // A path of another machine: the picture is looked for by its name in the project folder.
    return QFileInfo(folder_ + QLatin1Char('/') + QFileInfo(n).fileName()).absoluteFilePath();
  }
  const QFileInfo fi(n);
  if (fi.isAbsolute()) return fi.absoluteFilePath();
  return QFileInfo((folder_.isEmpty() ? QStringLiteral(".") : folder_) + QLatin1Char('/') + n)
      .absoluteFilePath();
}

QImage PictureCache::picture(const QString& name) {
  const QString path = resolve(name);
  if (path.isEmpty()) return {};
  const QFileInfo fi(path);
  // Only regular files (after following links), never devices, pipes or folders.
  const QFileInfo target(fi.isSymLink() ? fi.symLinkTarget() : path);
  if (!fi.exists() || !target.isFile() || target.size() > kMaxFileBytes) {
    cache_.remove(path);
    return {};
  }
  const qint64 stamp = target.lastModified().toMSecsSinceEpoch();
  auto it = cache_.find(path);
  if (it != cache_.end() && it->stamp == stamp && it->size == target.size()) return it->image;
  QImageReader reader(target.absoluteFilePath());
  reader.setAutoTransform(true);
  QImage img;
  const QSize size = reader.size();
  if (reader.canRead() && size.isValid() && size.width() <= kMaxPixels &&
      size.height() <= kMaxPixels) {
    img = reader.read();
  }
  if (cache_.size() > 64) cache_.clear();
  cache_.insert(path, Entry{stamp, target.size(), img});
  return img;
}

// --- printing --------------------------------------------------------------------------

int PrintPenWidth(int tenthsOfMillimetre, double printerDpi) {
  const int64_t w = Round(tenthsOfMillimetre * printerDpi / 25.4 / 10);
  return static_cast<int>(std::clamp<int64_t>(w, 1, 10000));
}

void PrintShape(QPainter& p, const TCadShape& shape, const QRect& rect, double printerDpi,
                PictureCache* pictures) {
  if (!shape.Visible) return;
  p.save();
  QPen pen = ToQPen(shape.Pen);
  p.setBrush(ToQBrush(shape.Brush));
  const QRect r = rect.normalized();
  if (dynamic_cast<const TCadLIN*>(&shape)) {
    if (!dynamic_cast<const TCadArc*>(&shape)) {
      pen.setWidth(PrintPenWidth(shape.Pen.Width, printerDpi));
      p.setPen(pen);
      p.drawLine(r.topLeft(), r.bottomRight());
    }
  } else if (auto* bmp = dynamic_cast<const TCadBMP*>(&shape)) {
    const QImage img = pictures ? pictures->picture(QString::fromStdString(bmp->Val)) : QImage();
    if (img.isNull()) PaintPlaceholderPicture(p, r);
    else p.drawImage(QRectF(r), img);
  } else if (dynamic_cast<const TCadRRE*>(&shape)) {
    p.setPen(pen);
    const double corner = std::min(r.width(), r.height()) / 4.0;
    p.drawRoundedRect(r, corner / 2, corner / 2);
  } else if (dynamic_cast<const TCadCIR*>(&shape)) {
    p.setPen(pen);
    p.drawEllipse(r);
  } else if (typeid(shape) == typeid(TCadREC)) {
    p.setPen(pen);
    // A rectangle of one pixel or less in one direction prints as a line.
    if (r.width() <= 1 || r.height() <= 1) p.drawLine(r.topLeft(), r.bottomRight());
    else p.drawRect(r);
  }
  p.restore();
}

// --- texts -----------------------------------------------------------------------------

QString TextShapeText(const TCadTEX& shape) {
  return QString::fromStdString(Format(shape.Format, TFormatArg{shape.Val}));
}

QString DimensionText(const TCadDim& shape) {
  std::string text;
  if (!shape.Val.empty()) {
    text = shape.Val;
  } else {
    std::string pattern = shape.NumberFormat;
    if (!pattern.empty() && (pattern[0] == '-' || pattern[0] == '+')) pattern.erase(0, 1);
    const TFormatArg arg{shape.MeasuredValue()};
    return QString::fromStdString(Format(pattern, arg));
  }
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.erase(0, 1);
  return QString::fromStdString(text);
}

QStringList BreakIntoLines(const QString& text, const QFontMetrics& metrics, int usableWidth,
                           int maxLines) {
  QStringList lines;
  qsizetype pos = 0;
  while (pos < text.size() && lines.size() < maxLines) {
    qsizetype end = pos + 1;
    if (text[pos].isHighSurrogate() && end < text.size()) ++end;
    while (end < text.size()) {
      qsizetype next = end + 1;
      if (text[end].isHighSurrogate() && next < text.size()) ++next;
      if (metrics.horizontalAdvance(text.mid(pos, next - pos)) >= usableWidth) break;
      end = next;
    }
    lines << text.mid(pos, end - pos);
    pos = end;
  }
  return lines;
}

// --- stock pictures --------------------------------------------------------------------

void PaintRainGaugePicture(QPainter& p, const QRectF& r) {
  p.save();
  p.setPen(Qt::NoPen);
  // A grey cloud over three blue rain streaks.
  p.setBrush(QColor(150, 160, 175));
  const double w = r.width(), h = r.height();
  p.drawEllipse(QRectF(r.left() + 0.15 * w, r.top() + 0.18 * h, 0.35 * w, 0.3 * h));
  p.drawEllipse(QRectF(r.left() + 0.35 * w, r.top() + 0.1 * h, 0.4 * w, 0.36 * h));
  p.drawEllipse(QRectF(r.left() + 0.55 * w, r.top() + 0.22 * h, 0.3 * w, 0.26 * h));
  p.drawRect(QRectF(r.left() + 0.3 * w, r.top() + 0.32 * h, 0.42 * w, 0.16 * h));
  QPen rain(QColor(0, 90, 200), std::max(1.0, w / 25));
  rain.setCapStyle(Qt::RoundCap);
  p.setPen(rain);
  for (double x : {0.32, 0.5, 0.68}) {
    p.drawLine(QPointF(r.left() + x * w, r.top() + 0.58 * h),
               QPointF(r.left() + (x - 0.06) * w, r.top() + 0.86 * h));
  }
  p.restore();
}

void PaintPlaceholderPicture(QPainter& p, const QRectF& r) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(225, 235, 245));
  p.drawRect(r);
  const double w = r.width(), h = r.height();
  p.setBrush(QColor(240, 190, 40));
  p.drawEllipse(QRectF(r.left() + 0.65 * w, r.top() + 0.15 * h, 0.18 * w, 0.18 * h));
  p.setBrush(QColor(90, 140, 90));
  QPolygonF hills;
  hills << QPointF(r.left(), r.bottom()) << QPointF(r.left() + 0.35 * w, r.top() + 0.4 * h)
        << QPointF(r.left() + 0.6 * w, r.top() + 0.7 * h)
        << QPointF(r.left() + 0.75 * w, r.top() + 0.55 * h) << QPointF(r.right(), r.bottom());
  p.drawPolygon(hills);
  p.restore();
}

// --- painting --------------------------------------------------------------------------

void PaintBackground(QPainter& p, const TCadView& v, QSize size) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
  if (!v.ShowGrid) {
    p.restore();
    return;
  }
  p.setPen(QPen(ToQColor(v.GridColor), 0));
  const double r = v.ReciprocalZoom();
  const double x0 = v.WorldX(0), y0 = v.WorldY(size.height());
  // Counts are bounded by the pixel size: the steps drawn are at least 3 pixels apart.
  auto count = [&](double pixels, double step) {
    const double n = r * pixels / step;
    return static_cast<int>(std::clamp<double>(std::isfinite(n) ? n : 0, 0, pixels) + 1);
  };
  const double minor = v.GridMinor, major = v.GridMajor;
  if (Round(minor * v.Zoom) > 10) {
    const double sx = minor * static_cast<double>(Round(x0 / minor));
    const double sy = minor * static_cast<double>(Round(y0 / minor));
    const int nx = count(size.width(), minor), ny = count(size.height(), minor);
    QPolygon dots;
    for (int i = 0; i <= nx; ++i) {
      const int x = v.ScreenX(i * minor + sx);
      for (int j = 0; j <= ny; ++j) dots << QPoint(x, v.ScreenY(j * minor + sy));
    }
    p.drawPoints(dots);
  }
  if (Round(major * v.Zoom) >= 3) {
    const double sx = major * static_cast<double>(Round(x0 / major));
    const double sy = major * static_cast<double>(Round(y0 / major));
    for (int k = 0, n = count(size.width(), major); k <= n; ++k) {
      const int x = v.ScreenX(k * major + sx);
      p.drawLine(x, 0, x, size.height());
    }
    for (int k = 0, n = count(size.height(), major); k <= n; ++k) {
      const int y = v.ScreenY(k * major + sy);
      p.drawLine(0, y, size.width(), y);
    }
  }
  p.restore();
}

void PaintOriginMarker(QPainter& p, const TCadView& v) {
  const TPoint o{v.ScreenX(0), v.ScreenY(0)};
  if (!Near(o)) return;
  p.save();
  p.setPen(QPen(Qt::red, 1, Qt::SolidLine));
  const int x = o.x, y = o.y;
  p.drawLine(x, y, x + 10, y);
  p.drawLine(x + 10, y, x + 5, y - 2);
  p.drawLine(x + 10, y, x + 5, y + 2);
  p.drawLine(x, y, x, y - 10);
  p.drawLine(x, y - 10, x - 2, y - 5);
  p.drawLine(x, y - 10, x + 2, y - 5);
  p.restore();
}

void PaintShape(QPainter& p, TCadShape& shape, const RenderOptions& options) {
  Ctx c{p, shape.View(), options, p.pen().color()};
  if (auto* tex = dynamic_cast<TCadTEX*>(&shape)) {
    PaintText(c, *tex);
  } else if (auto* dim = dynamic_cast<TCadDim*>(&shape)) {
    PaintDimension(c, *dim);
  } else if (auto* imp = dynamic_cast<TCadIMP*>(&shape)) {
    PaintTitleBlock(c, *imp);
  } else if (dynamic_cast<TCadREG*>(&shape)) {
    PaintRainGauge(c, shape);
  } else if (dynamic_cast<TCadNET*>(&shape)) {
    return;
  } else {
    PaintBase(c, shape);
  }
}

void PaintShapes(QPainter& p, TCadModel& model, const RenderOptions& options) {
  const TCadView& v = model.CurrentView();
  CurrentPass() = PassState{PaintPass() + 1, 0};
  for (int i = 0; i < model.Count(); ++i) {
    TCadShape& s = *model.Items(i);
    if (!s.Visible) continue;
    p.save();
    if (s.Selected) {
      const QPen sel = ToQPen(v.SelPen);
      p.setPen(sel);
      QBrush b = ToQBrush(s.Brush);
      if (b.style() == Qt::SolidPattern) b = QBrush(Qt::NoBrush);
      else if (b.style() != Qt::NoBrush) b.setColor(sel.color());
      p.setBrush(b);
    } else {
      p.setPen(ToQPen(s.Pen));
      p.setBrush(ToQBrush(s.Brush));
    }
    PaintShape(p, s, options);
    p.restore();
  }
}

void PaintScene(QPainter& p, TCadModel* model, TCadView& mapping, QSize size,
                const RenderOptions& options, bool forceOriginMarker) {
  PaintBackground(p, mapping, size);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  // Half-pixel offset: one-pixel lines on whole pixel coordinates stay sharp with antialiasing.
  p.translate(0.5, 0.5);
  if (model) {
    ViewBinding bind(*model, &mapping);
    PaintShapes(p, *model, options);
  }
  p.restore();
  if (mapping.ShowGrid || forceOriginMarker) PaintOriginMarker(p, mapping);
}

}  // namespace lomira::gui
