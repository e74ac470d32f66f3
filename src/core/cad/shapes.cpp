/*
 * Implements the drawing shapes: geometry held in world coordinates X1..Y2 and shown through the
 * owning model's current view, or through a default view when there is no model. On top of that it
 * provides hit tests for picking and rectangle selection, plus direction (Ausrichtung 3, 6, 9 or
 * 12) and mirroring, which place the connection points and flow arrows. Links (parent, KUE, GEW)
 * are set only through SetLink, which keeps a back list of inflows on each target and refuses
 * cycles. The destructor, DragTree, DetachInflows and IsUpstream all walk that list. A factory
 * keyed by lowercased class name creates shapes from stored type codes, and a counter tallies
 * shapes by type.
 */
#include "cad/shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <unordered_set>

#include "base/numeric.h"
#include "cad/model.h"

namespace lomira {

namespace {

// The pick rectangle in world coordinates.
struct TWorldRect {
  double l, t, r, b;
};

// Each corner of the pixel rectangle is mapped separately. Because ScreenBox takes its top from
// Y2, the world value of rect.top is the larger y.
TWorldRect ToWorld(const TCadView& v, const TRect& rect) {
  return {v.WorldX(rect.left), v.WorldY(rect.top), v.WorldX(rect.right), v.WorldY(rect.bottom)};
}

// The z component of the 2D cross product; its sign tells on which side b lies of a.
double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Two segments cross when their intersection lies strictly inside both; parallel never.
bool SegmentsCross(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                   double dy) {
  // Solves A + t*r = C + u*s. Example: (0,0)-(2,0) against (1,-1)-(1,1) gives denom 4 and t = u =
  // 0.5, so they cross.
  const double rx = bx - ax, ry = by - ay;
  const double sx = dx - cx, sy = dy - cy;
  const double denom = Cross(rx, ry, sx, sy);
  // Parallel or collinear segments give denom 0. NaN or infinite coordinates are rejected here as
  // well.
  if (denom == 0 || !std::isfinite(denom)) return false;
  const double t = Cross(cx - ax, cy - ay, sx, sy) / denom;
  const double u = Cross(cx - ax, cy - ay, rx, ry) / denom;
  // Open intervals: touching at an endpoint, or meeting at a corner, does not count.
  return t > 0 && t < 1 && u > 0 && u < 1;
}

// Only the four edges are tested, so a segment lying wholly inside the rectangle returns false.
bool SegmentCrossesRect(const TWorldRect& w, double ax, double ay, double bx, double by) {
  return SegmentsCross(ax, ay, bx, by, w.l, w.t, w.r, w.t) ||
         SegmentsCross(ax, ay, bx, by, w.r, w.t, w.r, w.b) ||
         SegmentsCross(ax, ay, bx, by, w.r, w.b, w.l, w.b) ||
         SegmentsCross(ax, ay, bx, by, w.l, w.b, w.l, w.t);
}

// Maps any angle into [0, 2*pi). fmod keeps the sign, so -pi/2 becomes 3*pi/2.
double NormAngle(double a) {
  constexpr double kTwoPi = 2 * std::numbers::pi;
  a = std::fmod(a, kTwoPi);
  if (a < 0) a += kTwoPi;
  return a;
}

// Start and end rays of an arc, counter-clockwise from start to end; equal rays give the
// whole ellipse.
struct TArcRays {
  double cx, cy, sx, sy, ex, ey;
  // Measures the point's angle from the start ray in the direction of increasing atan2 and accepts
  // it up to the span. Example: start at 0 and end at pi/2 accept a point at pi/4 but not one at
  // pi.
  bool Contains(double px, double py) const {
    const double a0 = std::atan2(sy - cy, sx - cx);
    double span = NormAngle(std::atan2(ey - cy, ex - cx) - a0);
    if (span == 0) span = 2 * std::numbers::pi;
    return NormAngle(std::atan2(py - cy, px - cx) - a0) <= span;
  }
};

// The ellipse (or the arc of it) crosses one of the rectangle's edges strictly inside it.
bool EllipseCrossesRect(const TWorldRect& w, double cx, double cy, double rx, double ry,
                        const TArcRays* arc = nullptr) {
  // Zero, negative or NaN radii never cross; the negated form also catches NaN.
  if (!(rx > 0) || !(ry > 0)) return false;
  auto horizontal = [&](double y, double xa, double xb) {
    // Solves ((x-cx)/rx)^2 + ((y-cy)/ry)^2 = 1 for x on the line at height y; k < 0 means the line
    // misses the ellipse. Example: centre 0, rx 2, ry 1 and y = 0 give x = -2 and 2.
    const double k = 1 - ((y - cy) / ry) * ((y - cy) / ry);
    if (k < 0) return false;
    const double s = rx * std::sqrt(k);
    for (double x : {cx - s, cx + s}) {
      // A hit must lie strictly between the edge's ends. For an arc it must also lie within the
      // arc's angular range.
      if (x > std::min(xa, xb) && x < std::max(xa, xb) && (!arc || arc->Contains(x, y)))
        return true;
    }
    return false;
  };
  auto vertical = [&](double x, double ya, double yb) {
    const double k = 1 - ((x - cx) / rx) * ((x - cx) / rx);
    if (k < 0) return false;
    const double s = ry * std::sqrt(k);
    for (double y : {cy - s, cy + s}) {
      if (y > std::min(ya, yb) && y < std::max(ya, yb) && (!arc || arc->Contains(x, y)))
        return true;
    }
    return false;
  };
  // Edges are checked top, right, bottom, left. An ellipse wholly inside or wholly outside the
  // rectangle gives false.
  return horizontal(w.t, w.l, w.r) || vertical(w.r, w.t, w.b) || horizontal(w.b, w.l, w.r) ||
         vertical(w.l, w.t, w.b);
}

// The point where the ray from the centre through (px, py) meets the ellipse.
TPolyPoint EllipsePointOnRay(double cx, double cy, double rx, double ry, double px, double py) {
  // Along the ray the distance to the ellipse is 1/sqrt(cos^2/rx^2 + sin^2/ry^2). Example: rx 2,
  // ry 1 at angle 0 give distance 2, so the point is (cx+2, cy). When q is 0 the centre itself is
  // returned.
  const double a = std::atan2(py - cy, px - cx);
  const double c = std::cos(a), s = std::sin(a);
  const double q = (c / rx) * (c / rx) + (s / ry) * (s / ry);
  const double t = q > 0 ? 1 / std::sqrt(q) : 0;
  return {cx + t * c, cy + t * s};
}

// Half open: the left and top edges are inside, the right and bottom edges are not.
bool InRect(const TRect& r, TPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A function-local static built on first use and shared by every shape that has no Model.
const TCadView& DefaultView() {
  static const TCadView view;
  return view;
}

}  // namespace

// Empty parts between adjacent separators are kept, but a trailing separator adds none: "a;;b;"
// gives "a", "", "b", and empty text gives no parts. When find returns npos, min turns it into the
// text length.
std::vector<std::string> SplitVal(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find(separator, start), text.size());
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

void TWorldBounds::Widen(const TWorldBounds& b) {
  minX = std::min(minX, b.minX);
  minY = std::min(minY, b.minY);
  maxX = std::max(maxX, b.maxX);
  maxY = std::max(maxY, b.maxY);
}

// --- TCadShape -------------------------------------------------------------------------

TCadShape::TCadShape() = default;

// Element is released first. The shape then removes itself from its three targets' inflow lists
// and nulls every link that points to it. This covers only links set through SetLink, since only
// those appear in inflows_.
TCadShape::~TCadShape() {
  Element.reset();
  for (TCadShape* t : {parent_, kue_, gew_}) {
    if (t) t->RemoveInflow(this);
  }
  for (TCadShape* k : inflows_) {
    if (k->parent_ == this) k->parent_ = nullptr;
    if (k->kue_ == this) k->kue_ = nullptr;
    if (k->gew_ == this) k->gew_ = nullptr;
  }
}

const TCadView& TCadShape::View() const { return Model ? Model->CurrentView() : DefaultView(); }

TRect TCadShape::ScreenBox() const {
  const TCadView& v = View();
  // The left side comes from X1, the top from Y2, the right from X2 and the bottom from Y1. The
  // result is well ordered only while X1 <= X2 and Y1 <= Y2, which DragGrip restores by swapping.
  return {v.ScreenX(X1), v.ScreenY(Y2), v.ScreenX(X2), v.ScreenY(Y1)};
}

// Both sizes are absolute, so they do not depend on corner order.
double TCadShape::Width() const { return std::fabs(X1 - X2); }
double TCadShape::Height() const { return std::fabs(Y2 - Y1); }

TWorldBounds TCadShape::GetExtent() const {
  return {std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)};
}

// The base shape tests the four edges of its box in world coordinates.
bool TCadShape::CrossesRect(const TRect& rect) const {
  const TWorldRect w = ToWorld(View(), rect);
  return SegmentCrossesRect(w, X1, Y1, X2, Y1) || SegmentCrossesRect(w, X2, Y1, X2, Y2) ||
         SegmentCrossesRect(w, X2, Y2, X1, Y2) || SegmentCrossesRect(w, X1, Y2, X1, Y1);
}

bool TCadShape::ContainsPoint(TPoint p) const { return InRect(ScreenBox(), p); }

bool TCadShape::HitRect(const TRect& rect) const {
  const TCadView& v = View();
  // A strict overlap test in screen pixels; boxes that only touch do not hit.
  return v.ScreenX(X1) < rect.right && rect.left < v.ScreenX(X2) && rect.top < v.ScreenY(Y1) &&
         v.ScreenY(Y2) < rect.bottom;
}

bool TCadShape::BoxInsideRect(const TRect& rect) const {
  const TCadView& v = View();
  const TWorldBounds e = GetExtent();
  // Strict containment in world units, with the rectangle's top as the larger y.
  return v.WorldX(rect.left) < e.minX && v.WorldX(rect.right) > e.maxX &&
         v.WorldY(rect.top) > e.maxY && v.WorldY(rect.bottom) < e.minY;
}

// Moves this shape and, transitively, every shape linked into it, skipping selected shapes.
// Visited is set here but never cleared, so it must be reset before the next drag, or shapes
// reached once will not move again.
void TCadShape::DragTree(int dx, int dy) {
  // An explicit stack: a long chain of components must not exhaust the call stack.
  std::vector<TCadShape*> stack{this};
  Visited = true;
  while (!stack.empty()) {
    TCadShape* s = stack.back();
    stack.pop_back();
    s->MoveBy(dx, dy);
    for (TCadShape* k : s->inflows_) {
      if (!k->Selected && !k->Visited) {
        k->Visited = true;
        stack.push_back(k);
      }
    }
  }
}

void TCadShape::MoveBy(int dx, int dy) {
  const TCadView& v = View();
  const double w = X2 - X1, h = Y2 - Y1;
  // The position goes through whole screen pixels, so X1 and Y1 land on the world value of a pixel
  // plus the offset. The width and height are kept unchanged.
  X1 = v.WorldX(static_cast<double>(v.ScreenX(X1)) + dx);
  X2 = X1 + w;
  Y1 = v.WorldY(static_cast<double>(v.ScreenY(Y1)) + dy);
  Y2 = Y1 + h;
}

void TCadShape::Rotate() {
  // Steps 3, 6, 9, 12 and wraps: 12 + 3 = 15 becomes 3, and so does any negative sum. The 64-bit
  // sum cannot overflow even at INT_MAX.
  const int64_t d = static_cast<int64_t>(Ausrichtung) + 3;
  SetDirection(d >= 15 || d < 0 ? 3 : static_cast<int>(d));
}

// Horizontal mirroring swaps 3 and 9, vertical mirroring swaps 6 and 12, and any other value
// passes through unchanged.
int TCadShape::EffectiveDirection() const {
  switch (Ausrichtung) {
    case 3: return HGespiegelt ? 9 : 3;
    case 9: return HGespiegelt ? 3 : 9;
    case 6: return VGespiegelt ? 12 : 6;
    case 12: return VGespiegelt ? 6 : 12;
    default: return Ausrichtung;
  }
}

// X1 and Y1 stay as the anchor. Width and height are swapped when the shape turns between a
// horizontal direction (0, 3 or 9) and a vertical one (6 or 12). Example: a 70 x 50 box turned
// from 3 to 6 becomes 50 x 70. A turn to 0 never swaps, because 0 counts as horizontal only as the
// old value.
void TCadShape::SetDirection(int d) {
  if (d == Ausrichtung) return;
  const int old = Ausrichtung;
  const bool oldH = old == 0 || old == 3 || old == 9;
  const bool oldV = old == 6 || old == 12;
  const bool newH = d == 3 || d == 9;
  const bool newV = d == 6 || d == 12;
  const double w = Width(), h = Height();
  // The box is rebuilt from absolute sizes either way, so an inverted box comes out well ordered.
  if ((oldH && newV) || (oldV && newH)) {
    X2 = X1 + h;
    Y2 = Y1 + w;
  } else {
    X2 = X1 + w;
    Y2 = Y1 + h;
  }
  Ausrichtung = d;
}

// Returns the middle of the side flow enters by: for direction 3 the left side, or the right side
// when mirrored. Any other direction has no inlet, and LinkLines then draws nothing to it.
std::optional<TPoint> TCadShape::InPoint() const {
  const TRect b = ScreenBox();
  const TCadView& v = View();
  const int mx = v.ScreenX(CentreX()), my = v.ScreenY(CentreY());
  const bool hg = HGespiegelt, vg = VGespiegelt;
  switch (Ausrichtung) {
    case 3: return hg ? TPoint{b.right, my} : TPoint{b.left, my};
    case 6: return vg ? TPoint{mx, b.bottom} : TPoint{mx, b.top};
    case 9: return hg ? TPoint{b.left, my} : TPoint{b.right, my};
    case 12: return vg ? TPoint{mx, b.top} : TPoint{mx, b.bottom};
    default: return std::nullopt;
  }
}

// Always the side opposite InPoint for the same direction and mirroring.
std::optional<TPoint> TCadShape::OutPoint() const {
  const TRect b = ScreenBox();
  const TCadView& v = View();
  const int mx = v.ScreenX(CentreX()), my = v.ScreenY(CentreY());
  const bool hg = HGespiegelt, vg = VGespiegelt;
  switch (Ausrichtung) {
    case 3: return hg ? TPoint{b.left, my} : TPoint{b.right, my};
    case 6: return vg ? TPoint{mx, b.top} : TPoint{mx, b.bottom};
    case 9: return hg ? TPoint{b.right, my} : TPoint{b.left, my};
    case 12: return vg ? TPoint{mx, b.bottom} : TPoint{mx, b.top};
    default: return std::nullopt;
  }
}

// Lies on a side edge, one eighth of the box in from one end. For direction 3 it is near X2 on the
// top edge, and the mirror flags move it to the other end or edge. BuePoint uses the opposite end
// of the same edge.
std::optional<TPoint> TCadShape::KuePoint() const {
  const TRect b = ScreenBox();
  const TCadView& v = View();
  const double w8 = Width() / 8, h8 = Height() / 8;
  const bool hg = HGespiegelt, vg = VGespiegelt;
  switch (Ausrichtung) {
    case 3: return TPoint{hg ? v.ScreenX(X1 + w8) : v.ScreenX(X2 - w8), vg ? b.bottom : b.top};
    case 6: return TPoint{hg ? b.left : b.right, vg ? v.ScreenY(Y2 - h8) : v.ScreenY(Y1 + h8)};
    case 9: return TPoint{hg ? v.ScreenX(X2 - w8) : v.ScreenX(X1 + w8), vg ? b.top : b.bottom};
    case 12: return TPoint{hg ? b.right : b.left, vg ? v.ScreenY(Y1 + h8) : v.ScreenY(Y2 - h8)};
    default: return std::nullopt;
  }
}

std::optional<TPoint> TCadShape::BuePoint() const {
  const TRect b = ScreenBox();
  const TCadView& v = View();
  const double w8 = Width() / 8, h8 = Height() / 8;
  const bool hg = HGespiegelt, vg = VGespiegelt;
  switch (Ausrichtung) {
    case 3: return TPoint{hg ? v.ScreenX(X2 - w8) : v.ScreenX(X1 + w8), vg ? b.bottom : b.top};
    case 6: return TPoint{hg ? b.left : b.right, vg ? v.ScreenY(Y1 + h8) : v.ScreenY(Y2 - h8)};
    case 9: return TPoint{hg ? v.ScreenX(X1 + w8) : v.ScreenX(X2 - w8), vg ? b.top : b.bottom};
    case 12: return TPoint{hg ? b.right : b.left, vg ? v.ScreenY(Y2 - h8) : v.ScreenY(Y1 + h8)};
    default: return std::nullopt;
  }
}

// The grip size follows the zoom: zoom 1 gives 8 pixels, zoom 2 gives 16.
int TCadShape::GripSize() const { return ClampScreen(Round(View().Zoom * 8)); }

// A square centred on c. With an odd side such as 9, the square spans c.x-4 to c.x+5.
TRect TCadShape::GripRect(TPoint c, int side) const {
  const int left = c.x - side / 2, top = c.y - side / 2;
  return {left, top, left + side, top + side};
}

// The base shape has no grips; -1 means none.
int TCadShape::HandleAt(TPoint) const { return -1; }

namespace {

// The ends of a line or dimension: grip 1 is X1/Y1, grip 2 is X2/Y2.
int DragEnd(TCadShape& s, int grip, TPolyPoint to) {
  // Any grip other than 1 or 2 leaves the shape unchanged and is returned as it was.
  if (grip == 1) {
    s.X1 = to.X;
    s.Y1 = to.Y;
  } else if (grip == 2) {
    s.X2 = to.X;
    s.Y2 = to.Y;
  }
  return grip;
}

}  // namespace

// Grips are named by the edge they move: 3 moves X2, 9 moves X1, 6 moves Y2 and 12 moves Y1. Other
// values move nothing, but the box is still normalised.
int TCadShape::DragGrip(int grip, TPolyPoint from, TPolyPoint to) {
  const double dx = to.X - from.X, dy = to.Y - from.Y;
  switch (grip) {
    case 3: X2 += dx; break;
    case 6: Y2 += dy; break;
    case 9: X1 += dx; break;
    case 12: Y1 += dy; break;
    default: break;
  }
  // An edge dragged past its opposite edge swaps the two, and the grip is renamed so that the
  // caller keeps dragging the same physical edge. Example: X1 = 0 and X2 = 10, with grip 3 dragged
  // by -15, give X2 = -5; after the swap X1 = -5, X2 = 0 and the grip is 9. Equal edges also swap
  // and rename.
  if (X1 >= X2) {
    std::swap(X1, X2);
    if (grip == 3) grip = 9;
    else if (grip == 9) grip = 3;
  }
  if (Y1 >= Y2) {
    std::swap(Y1, Y2);
    if (grip == 6) grip = 12;
    else if (grip == 12) grip = 6;
  }
  return grip;
}

// Only the first corner snaps and the size is kept. Example: grid 20 and X1 = 27 give Round(1.35)
// = 1, so X1 = 20. A grid of zero or less does nothing.
void TCadShape::SnapToGrid(double grid) {
  if (grid <= 0) return;
  const double w = X2 - X1, h = Y2 - Y1;
  X1 = grid * static_cast<double>(Round(X1 / grid));
  Y1 = grid * static_cast<double>(Round(Y1 / grid));
  X2 = X1 + w;
  Y2 = Y1 + h;
}

// Copies geometry and style, but neither the name nor the parent link. KUE and GEW are cleared,
// and the copy becomes selected, visible and not solid.
void TCadShape::Assign(const TCadShape& source) {
  X1 = source.X1;
  Y1 = source.Y1;
  X2 = source.X2;
  Y2 = source.Y2;
  Font = source.Font;
  Pen = source.Pen;
  Brush = source.Brush;
  HGespiegelt = source.HGespiegelt;
  VGespiegelt = source.VGespiegelt;
  Ausrichtung = source.Ausrichtung;
  TextPos = source.TextPos;
  Val = source.Val;
  Alignment = source.Alignment;
  Format = source.Format;
  LinkArrows = source.LinkArrows;
  // Emptied through the setters so that the old targets' inflow lists stay consistent.
  ClearKUE();
  ClearGEW();
  Selected = true;
  Visible = true;
  Solid = false;
  Visited = false;
}

// --- links -----------------------------------------------------------------------------

void TCadShape::RemoveInflow(TCadShape* s) {
  // Only the first matching entry is removed. A shape linked twice to the same target appears
  // twice, and each unlink removes one entry.
  auto it = std::find(inflows_.begin(), inflows_.end(), s);
  if (it != inflows_.end()) inflows_.erase(it);
}

bool TCadShape::CanLinkTo(const TCadShape* target) const {
  // Linking to a shape that already reaches this one through inflows would close a cycle, so that
  // link is refused, as is a link to itself.
  return target != this && IsUpstream(target) == nullptr;
}

bool TCadShape::SetLink(TCadShape*& slot, TCadShape* target) {
  // Re-setting the current target succeeds without any checks. A null target always clears the
  // link.
  if (target == slot) return true;
  if (target && !CanLinkTo(target)) return false;
  // The old target's back entry is dropped before the slot changes, so inflows_ mirrors the links.
  if (slot) slot->RemoveInflow(this);
  slot = target;
  if (target) target->inflows_.push_back(this);
  return true;
}

bool TCadShape::SetParent(TCadShape* target) { return SetLink(parent_, target); }
bool TCadShape::SetKUE(TCadShape* target) { return SetLink(kue_, target); }
bool TCadShape::SetGEW(TCadShape* target) { return SetLink(gew_, target); }

// Depth-first search over the shapes linking into this one, directly or indirectly. The seen set
// stops repeats, and the result is the target when it is found, otherwise null.
TCadShape* TCadShape::IsUpstream(const TCadShape* target) const {
  if (!target) return nullptr;
  std::vector<const TCadShape*> stack{this};
  std::unordered_set<const TCadShape*> seen{this};
  while (!stack.empty()) {
    const TCadShape* s = stack.back();
    stack.pop_back();
    for (TCadShape* k : s->inflows_) {
      if (k == target) return k;
      if (seen.insert(k).second) stack.push_back(k);
    }
  }
  return nullptr;
}

void TCadShape::DetachInflows() {
  TCadShape* node = Model ? Model->ProjectNode() : nullptr;
  // SetParent edits inflows_, so the loop walks a copy. Only parent links are moved; KUE and GEW
  // entries stay.
  const std::vector<TCadShape*> snapshot = inflows_;
  for (TCadShape* k : snapshot) {
    if (k->parent_ != this) continue;
    // Components move to the project node if that link is allowed; everything else, and any
    // refused move, ends with no parent.
    if (!k->IsComponent() || !k->SetParent(node)) k->SetParent(nullptr);
  }
}

void TCadShape::DisconnectAll() {
  DetachInflows();
  TCadShape* node = Model ? Model->ProjectNode() : nullptr;
  // The project node itself, or a refused link, ends with no parent.
  if (node == this || !SetParent(node)) SetParent(nullptr);
  ClearKUE();
  ClearGEW();
  // The copy is taken after DetachInflows, so it lists only the remaining KUE and GEW links to
  // clear.
  const std::vector<TCadShape*> snapshot = inflows_;
  for (TCadShape* k : snapshot) {
    if (k->kue_ == this) k->ClearKUE();
    if (k->gew_ == this) k->ClearGEW();
  }
}

// Follows parents through CON shapes and returns the first other shape if it is an EST, otherwise
// null. Example: CON, CON, EST returns the EST; CON, RU returns null. A repeated shape ends the
// walk.
TCadShape* TCadShape::FindDischargePoint() const {
  std::unordered_set<const TCadShape*> seen{this};
  TCadShape* s = parent_;
  while (s && dynamic_cast<TCadCON*>(s) && seen.insert(s).second) s = s->parent_;
  return dynamic_cast<TCadEST*>(s);
}

// --- screen geometry -------------------------------------------------------------------

std::vector<TPoint> TCadShape::BodyPolygon() const {
  const TRect b = ScreenBox();
  // The corners in screen order: top left, top right, bottom right, bottom left.
  return {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
}

std::vector<TLinkLine> TCadShape::LinkLines() const {
  std::vector<TLinkLine> out;
  // REG and NET shapes draw no link lines of their own.
  if (dynamic_cast<const TCadREG*>(this) || dynamic_cast<const TCadNET*>(this)) return out;
  const TCadView& v = View();
  // A KEZ draws its KUE link backwards, from the target's outlet into itself, and draws GEW from
  // its own outlet. Other shapes draw the overflow from KuePoint and the tank overflow from
  // BuePoint.
  const bool net = dynamic_cast<const TCadKEZ*>(this) != nullptr;
  auto add = [&](TLinkKind kind, std::optional<TPoint> from, std::optional<TPoint> to,
                 TColor c) {
    // Both ends must exist, so a line to or from a shape with another direction is skipped.
    if (from && to) out.push_back({kind, *from, *to, c});
  };
  if (parent_ && parent_->Visible && v.ShowParent)
    add(TLinkKind::Parent, OutPoint(), parent_->InPoint(), kClBlack);
  if (kue_ && kue_->Visible) {
    if (net) {
      if (v.ShowREG) add(TLinkKind::RainGauge, kue_->OutPoint(), InPoint(), kClBlue);
    } else if (v.ShowKUE) {
      add(TLinkKind::Overflow, KuePoint(), kue_->InPoint(), kClFuchsia);
    }
  }
  if (gew_ && gew_->Visible) {
    if (net) {
      if (v.ShowGEW) add(TLinkKind::Water, OutPoint(), gew_->InPoint(), kClSkyBlue);
    } else if (v.ShowBUE) {
      add(TLinkKind::TankOverflow, BuePoint(), gew_->InPoint(), kClBlue);
    }
  }
  return out;
}

std::array<TPoint, 3> TCadShape::LinkArrowHead(TPoint from, TPoint to) {
  // The tip sits at the midpoint. The angle points back towards from, and the two corners lie 8
  // pixels back at plus and minus 0.5 radians.
  const TPoint tip{(from.x + to.x) / 2, (from.y + to.y) / 2};
  const double a = std::atan2(static_cast<double>(from.y) - to.y,
                              static_cast<double>(from.x) - to.x);
  auto corner = [&](double angle) {
    return TPoint{tip.x + static_cast<int>(Round(8 * std::cos(angle))),
                  tip.y + static_cast<int>(Round(8 * std::sin(angle)))};
  };
  return {tip, corner(a + 0.5), corner(a - 0.5)};
}

std::vector<TPoint> TCadShape::FlowArrow() const {
  // Only components wider than 13 world units get an arrow; a NaN width also gives none.
  if (!IsComponent() || !(Width() > 13)) return {};
  const TCadView& v = View();
  const TRect b = ScreenBox();
  const int mx = v.ScreenX(CentreX()), my = v.ScreenY(CentreY());
  // The inset from each end is a third of the larger side times the zoom. Example: a 50 x 50 box
  // at zoom 1 gives about 16.5 before rounding. The five points are tail, tip, two barbs 4 pixels
  // back, and the tip again to close the head.
  const int d = ClampScreen(Round(v.Zoom * std::max(Width(), Height()) * 0.33));
  const int l = b.left, r = b.right, t = b.top, bo = b.bottom;
  switch (EffectiveDirection()) {
    case 3: return {{l + d, my}, {r - d, my}, {r - d - 4, my + 4}, {r - d - 4, my - 4}, {r - d, my}};
    case 9: return {{r - d, my}, {l + d, my}, {l + d + 4, my + 4}, {l + d + 4, my - 4}, {l + d, my}};
    case 6: return {{mx, t + d}, {mx, bo - d}, {mx + 4, bo - d - 4}, {mx - 4, bo - d - 4}, {mx, bo - d}};
    case 12: return {{mx, bo - d}, {mx, t + d}, {mx + 4, t + d + 4}, {mx - 4, t + d + 4}, {mx, t + d}};
    default: return {};
  }
}

// The anchor is placed by TextPos, with a 4 pixel gap beside the box or 2 pixels above it. TextPos
// 0 or any other value gives no label.
std::optional<TPoint> TCadShape::LabelAnchor(int w, int h) const {
  const TCadView& v = View();
  const TRect b = ScreenBox();
  const int mx = v.ScreenX(CentreX()), my = v.ScreenY(CentreY());
  switch (TextPos) {
    case 3: return TPoint{b.right + 4 + w / 2, my - h / 2};
    case 6: return TPoint{mx, b.bottom};
    case 9: return TPoint{b.left - 4 - w / 2, my - h / 2};
    case 12: return TPoint{mx, b.top - h - 2};
    default: return std::nullopt;
  }
}

// --- lines and arcs --------------------------------------------------------------------

bool TCadLIN::CrossesRect(const TRect& rect) const {
  // A line tests only its one segment, not a box.
  return SegmentCrossesRect(ToWorld(View(), rect), X1, Y1, X2, Y2);
}

int TCadLIN::HandleAt(TPoint p) const {
  const TCadView& v = View();
  const int s = GripSize();
  // End 1 is checked first, so overlapping grips pick end 1.
  if (InRect(GripRect({v.ScreenX(X1), v.ScreenY(Y1)}, s), p)) return 1;
  if (InRect(GripRect({v.ScreenX(X2), v.ScreenY(Y2)}, s), p)) return 2;
  return -1;
}

int TCadLIN::DragGrip(int grip, TPolyPoint, TPolyPoint to) { return DragEnd(*this, grip, to); }

std::vector<TPoint> TCadLIN::GripPoints() const {
  const TCadView& v = View();
  return {{v.ScreenX(X1), v.ScreenY(Y1)}, {v.ScreenX(X2), v.ScreenY(Y2)}};
}

double TCadLIN::TextAngle() const {
  const double dx = X2 - X1, dy = Y2 - Y1;
  // Degrees in (-90, 90]. A vertical line gives 90, and dx = dy = 10 gives 45.
  if (dx == 0) return 90;
  return std::atan(dy / dx) * 180 / std::numbers::pi;
}

TCadArc::TCadArc() {
  SetBox(50, 50);
  // The qualified call runs the arc's own version inside the constructor.
  TCadArc::ResetArcPoints();
}

// Both rays start at the right-hand corners of the box, through (X2, Y1) and (X2, Y2).
void TCadArc::ResetArcPoints() {
  StartX = X2;
  StartY = Y1;
  EndX = X2;
  EndY = Y2;
}

bool TCadArc::ArcCrosses(const TRect& rect) const {
  // The ellipse is the box's inscribed ellipse, limited to the part between the rays.
  const TArcRays rays{CentreX(), CentreY(), StartX, StartY, EndX, EndY};
  return EllipseCrossesRect(ToWorld(View(), rect), CentreX(), CentreY(), Width() / 2,
                            Height() / 2, &rays);
}

bool TCadArc::CrossesRect(const TRect& rect) const { return ArcCrosses(rect); }

void TCadArc::MoveBy(int dx, int dy) {
  const double ox = X1, oy = Y1;
  TCadShape::MoveBy(dx, dy);
  // Start and end shift by the distance X1 and Y1 actually moved, pixel rounding included.
  StartX += X1 - ox;
  EndX += X1 - ox;
  StartY += Y1 - oy;
  EndY += Y1 - oy;
}

void TCadArc::Assign(const TCadShape& source) {
  TCadShape::Assign(source);
  // Arc points are copied only from another arc; otherwise this shape keeps its own.
  if (auto a = dynamic_cast<const TCadArc*>(&source)) {
    StartX = a->StartX;
    StartY = a->StartY;
    EndX = a->EndX;
    EndY = a->EndY;
  }
}

bool TCadChord::CrossesRect(const TRect& rect) const {
  // The chord adds the straight segment between the points where the two rays meet the ellipse.
  if (ArcCrosses(rect)) return true;
  const double cx = CentreX(), cy = CentreY(), rx = Width() / 2, ry = Height() / 2;
  if (!(rx > 0) || !(ry > 0)) return false;
  const TPolyPoint s = EllipsePointOnRay(cx, cy, rx, ry, StartX, StartY);
  const TPolyPoint e = EllipsePointOnRay(cx, cy, rx, ry, EndX, EndY);
  return SegmentCrossesRect(ToWorld(View(), rect), s.X, s.Y, e.X, e.Y);
}

TCadPIE::TCadPIE() {
  SetBox(100, 100);
  TCadPIE::ResetArcPoints();
}

// The fixed 50 offsets match the middle of the 100 x 100 box that the constructor sets.
void TCadPIE::ResetArcPoints() {
  StartX = X1;
  StartY = Y1 + 50;
  EndX = X1 + 50;
  EndY = Y2;
}

bool TCadPIE::CrossesRect(const TRect& rect) const {
  if (ArcCrosses(rect)) return true;
  const double cx = CentreX(), cy = CentreY(), rx = Width() / 2, ry = Height() / 2;
  if (!(rx > 0) || !(ry > 0)) return false;
  const TWorldRect w = ToWorld(View(), rect);
  const TPolyPoint s = EllipsePointOnRay(cx, cy, rx, ry, StartX, StartY);
  const TPolyPoint e = EllipsePointOnRay(cx, cy, rx, ry, EndX, EndY);
  // A pie adds the two radii from the centre to where the rays meet the ellipse.
  return SegmentCrossesRect(w, cx, cy, s.X, s.Y) || SegmentCrossesRect(w, cx, cy, e.X, e.Y);
}

// --- boxes -----------------------------------------------------------------------------

TCadREC::TCadREC() { SetBox(50, 50); }

int TCadREC::HandleAt(TPoint p) const {
  const TCadView& v = View();
  const TRect b = ScreenBox();
  const int mx = v.ScreenX(CentreX()), my = v.ScreenY(CentreY());
  const int s = GripSize();
  // Grip 12 sits on the screen bottom, which is world Y1 and the edge DragGrip moves for 12. On a
  // tiny box the grips overlap and this order decides which one wins.
  if (InRect(GripRect({mx, b.bottom}, s), p)) return 12;
  if (InRect(GripRect({mx, b.top}, s), p)) return 6;
  if (InRect(GripRect({b.left, my}, s), p)) return 9;
  if (InRect(GripRect({b.right, my}, s), p)) return 3;
  return -1;
}

std::vector<TPoint> TCadREC::GripPoints() const {
  const TCadView& v = View();
  const TRect b = ScreenBox();
  const int mx = v.ScreenX(CentreX()), my = v.ScreenY(CentreY());
  return {{mx, b.top}, {mx, b.bottom}, {b.left, my}, {b.right, my}};
}

TCadRRE::TCadRRE() { SetBox(0, 0); }

void TCadRRE::Assign(const TCadShape& source) {
  TCadShape::Assign(source);
  if (auto r = dynamic_cast<const TCadRRE*>(&source)) {
    CornerWidth = r->CornerWidth;
    CornerHeight = r->CornerHeight;
  }
}

TCadRAU::TCadRAU() { SetBox(0, 0); }

// The outline is a diamond through the midpoints of the four sides.
bool TCadRAU::CrossesRect(const TRect& rect) const {
  const TWorldRect w = ToWorld(View(), rect);
  const double cx = CentreX(), cy = CentreY();
  return SegmentCrossesRect(w, X1, cy, cx, Y1) || SegmentCrossesRect(w, cx, Y1, X2, cy) ||
         SegmentCrossesRect(w, X2, cy, cx, Y2) || SegmentCrossesRect(w, cx, Y2, X1, cy);
}

std::vector<TPoint> TCadRAU::BodyPolygon() const {
  const TCadView& v = View();
  const TRect b = ScreenBox();
  const int mx = v.ScreenX(CentreX()), my = v.ScreenY(CentreY());
  return {{b.left, my}, {mx, b.bottom}, {b.right, my}, {mx, b.top}};
}

TCadYON::TCadYON() {
  SetBox(0, 0);
  SetSolidBrush(kClWhite);
}

std::optional<TPoint> TCadYON::InPoint() const {
  // Flow enters at the top centre. OutPoint and KuePoint leave at the bottom, a quarter of the
  // width either side of the centre, and HGespiegelt swaps the two.
  return TPoint{View().ScreenX(CentreX()), ScreenBox().top};
}

std::optional<TPoint> TCadYON::OutPoint() const {
  const double x = HGespiegelt ? CentreX() + Width() / 4 : CentreX() - Width() / 4;
  return TPoint{View().ScreenX(x), ScreenBox().bottom};
}

std::optional<TPoint> TCadYON::KuePoint() const {
  const double x = HGespiegelt ? CentreX() - Width() / 4 : CentreX() + Width() / 4;
  return TPoint{View().ScreenX(x), ScreenBox().bottom};
}

// The title block is 35 x 14 font heights; 8 pt are 11 pixels at 96 pixels per inch.
TCadIMP::TCadIMP() {
  // This gives 385 x 154.
  SetBox(35 * 11, 14 * 11);
  SetSolidBrush(kClWhite);
  Font.Size = 8;
}

// The fields are the '#'-separated parts of Val, with empty middle fields kept.
std::vector<std::string> TCadIMP::Fields() const { return SplitVal(Val, '#'); }

TCadCIR::TCadCIR() { SetBox(0, 0); }

bool TCadCIR::CrossesRect(const TRect& rect) const {
  // The full ellipse, with no arc limits.
  return EllipseCrossesRect(ToWorld(View(), rect), CentreX(), CentreY(), Width() / 2,
                            Height() / 2);
}

TCadBMP::TCadBMP() {
  SetBox(0, 0);
  Pen.Color = kClBlack;
  Pen.Style = TPenStyle::DashDot;
}

void TCadBMP::Assign(const TCadShape& source) {
  TCadShape::Assign(source);
  if (auto b = dynamic_cast<const TCadBMP*>(&source)) {
    Stretch = b->Stretch;
    Centre = b->Centre;
  }
}

// --- polylines -------------------------------------------------------------------------

TWorldBounds TCadPOL::GetExtent() const {
  // The extent comes only from Points; X1..Y2 play no part.
  TWorldBounds e;
  for (const TPolyPoint& p : Points) e.Widen({p.X, p.Y, p.X, p.Y});
  return e;
}

bool TCadPOL::CrossesRect(const TRect& rect) const {
  const TWorldRect w = ToWorld(View(), rect);
  // Consecutive points only; with fewer than two points it never crosses.
  for (std::size_t i = 1; i < Points.size(); ++i) {
    if (SegmentCrossesRect(w, Points[i - 1].X, Points[i - 1].Y, Points[i].X, Points[i].Y))
      return true;
  }
  return false;
}

void TCadPOL::MoveBy(int dx, int dy) {
  const TCadView& v = View();
  for (TPolyPoint& p : Points) {
    // Each point goes through whole screen pixels like the box in the base MoveBy. X1..Y2 are not
    // moved.
    p.X = v.WorldX(static_cast<double>(v.ScreenX(p.X)) + dx);
    p.Y = v.WorldY(static_cast<double>(v.ScreenY(p.Y)) + dy);
  }
}

int TCadPOL::HandleAt(TPoint p) const {
  const TCadView& v = View();
  const int s = GripSize();
  // The grip number is the 0-based point index, unlike the 1 and 2 of lines, and the first match
  // wins.
  for (std::size_t i = 0; i < Points.size(); ++i) {
    if (InRect(GripRect({v.ScreenX(Points[i].X), v.ScreenY(Points[i].Y)}, s), p))
      return static_cast<int>(i);
  }
  return -1;
}

std::vector<TPoint> TCadPOL::BodyPolygon() const {
  const TCadView& v = View();
  std::vector<TPoint> out;
  out.reserve(Points.size());
  for (const TPolyPoint& p : Points) out.push_back({v.ScreenX(p.X), v.ScreenY(p.Y)});
  return out;
}

std::vector<TPoint> TCadPOL::GripPoints() const { return BodyPolygon(); }

int TCadPOL::DragGrip(int grip, TPolyPoint, TPolyPoint to) {
  // A grip outside the point list is ignored but still returned.
  if (grip >= 0 && static_cast<std::size_t>(grip) < Points.size()) Points[static_cast<std::size_t>(grip)] = to;
  return grip;
}

std::size_t TCadPOL::InsertPoint(TPolyPoint p) {
  std::size_t at = Points.size();
  // Takes the first segment whose bounding box holds p and whose height at p.X is within
  // kInsertTolerance of p.Y, and inserts after its start. Example: (0,0)-(10,10) with p = (5,5)
  // inserts at 1. Without a match p is appended.
  for (std::size_t i = 0; i + 1 < Points.size(); ++i) {
    const TPolyPoint a = Points[i], b = Points[i + 1];
    const bool inside = p.X >= std::min(a.X, b.X) && p.X <= std::max(a.X, b.X) && p.Y >= std::min(a.Y, b.Y) &&
                        p.Y <= std::max(a.Y, b.Y);
    if (!inside) continue;
    // On a vertical segment the bounding box alone decides.
    const double y = a.X == b.X ? p.Y : a.Y + (b.Y - a.Y) * (p.X - a.X) / (b.X - a.X);
    if (std::abs(y - p.Y) < kInsertTolerance) {
      at = i + 1;
      break;
    }
  }
  Points.insert(Points.begin() + static_cast<std::ptrdiff_t>(at), p);
  return at;
}

void TCadPOL::Assign(const TCadShape& source) {
  TCadShape::Assign(source);
  if (auto p = dynamic_cast<const TCadPOL*>(&source)) Points = p->Points;
}

TCadPOG::TCadPOG() { SetSolidBrush(kClSilver); }

bool TCadPOG::CrossesRect(const TRect& rect) const {
  if (TCadPOL::CrossesRect(rect)) return true;
  // A polygon also closes with the segment from the last point back to the first.
  if (Points.size() < 2) return false;
  return SegmentCrossesRect(ToWorld(View(), rect), Points.back().X, Points.back().Y,
                            Points.front().X, Points.front().Y);
}

// --- text ------------------------------------------------------------------------------

TCadTEX::TCadTEX() {
  SetBox(0, 0);
  Format = "%s";
  Ausrichtung = 9;
  Brush = TCadBrush{kClWhite, kBrushClear};
}

int TCadTEX::TextAngle() const {
  // The effective direction is flipped again by the other mirror flag. Then 3 maps to 180, 6 to
  // 270, 12 to 90, and everything else to 0.
  int d = EffectiveDirection();
  if (VGespiegelt && (d == 3 || d == 9)) d = d == 3 ? 9 : 3;
  if (HGespiegelt && (d == 6 || d == 12)) d = d == 6 ? 12 : 6;
  switch (d) {
    case 3: return 180;
    case 6: return 270;
    case 12: return 90;
    default: return 0;
  }
}

// Resizes the box to text of w x h pixels, keeping the screen position of Y1. Horizontal text
// follows the first Alignment letter: R keeps X2, C keeps the centre, and anything else keeps X1.
// Rotated text swaps w and h. The returned screen point moves with the angle, for example to the
// opposite corner at 180.
TPoint TCadTEX::FitToText(int w, int h) {
  const TCadView& v = View();
  int px = v.ScreenX(X1);
  const int py = v.ScreenY(Y1);
  const int angle = TextAngle();
  if (angle == 0 || angle == 180) {
    const char a = Alignment.empty() ? 'L' : Alignment[0];
    if (a == 'R') {
      // Example: X2 at pixel 200 and w = 50 put X1 at pixel 150.
      X1 = v.WorldX(static_cast<double>(v.ScreenX(X2)) - w);
      px = v.ScreenX(X1);
    } else if (a == 'C') {
      px = v.ScreenX(CentreX()) - w / 2;
      X1 = v.WorldX(px);
      X2 = v.WorldX(static_cast<double>(px) + w);
    } else {
      X2 = v.WorldX(static_cast<double>(px) + w);
    }
    // Screen y grows downwards, so the top edge lies h pixels above py.
    Y2 = v.WorldY(static_cast<double>(py) - h);
  } else {
    X2 = v.WorldX(static_cast<double>(px) + h);
    Y2 = v.WorldY(static_cast<double>(py) - w);
  }
  switch (angle) {
    case 180: return {px + w, py - h};
    case 270: return {px + h, py - w};
    case 90: return {px + h, py};
    default: return {px, py};
  }
}

// --- dimension -------------------------------------------------------------------------

TCadDim::TCadDim() { SetBox(0, 0); }

double TCadDim::MeasuredValue() const {
  switch (Mode) {
    case 'h': return std::fabs(X2 - X1);
    case 'v': return std::fabs(Y2 - Y1);
    // Mode 'h' measures along x, 'v' along y, and any other mode measures the direct distance.
    default: return std::hypot(X2 - X1, Y2 - Y1);
  }
}

int TCadDim::LeaderSide() const {
  // A leading '-' or '+' in Val, or in NumberFormat when Val is empty, puts the leader before the
  // start or after the end; otherwise there is none.
  const std::string& text = Val.empty() ? NumberFormat : Val;
  if (text.empty()) return 0;
  return text[0] == '-' ? -1 : text[0] == '+' ? 1 : 0;
}

// p0 and p1 are the measured ends, p2 and p3 the ends of the dimension line, and p4 the end of the
// leader (p2 when there is none). Each call also stores the points in Construction.
std::array<TPolyPoint, 5> TCadDim::ConstructionPoints() const {
  const TPolyPoint p0{X1, Y1}, p1{X2, Y2};
  const double o = Offset, f = LeaderLength;
  const int side = LeaderSide();
  TPolyPoint p2, p3, p4;
  switch (Mode) {
    case 'h':
      p2 = {X1, Y1 - o};
      p3 = {X2, Y1 - o};
      p4 = side < 0 ? TPolyPoint{p2.X - f, p2.Y} : side > 0 ? TPolyPoint{p3.X + f, p3.Y} : p2;
      break;
    case 'v':
      p2 = {X1 + o, Y1};
      p3 = {X1 + o, Y2};
      p4 = side < 0 ? TPolyPoint{p2.X, p2.Y - f} : side > 0 ? TPolyPoint{p3.X, p3.Y + f} : p2;
      break;
    case 'r':
      // Radius mode collapses p2, p3 and p4 into one point beside the end.
      p2 = p3 = p4 = {X2 + o, Y2};
      break;
    default: {
      const double len = std::hypot(X2 - X1, Y2 - Y1);
      const double ux = len > 0 ? (X2 - X1) / len : 0, uy = len > 0 ? (Y2 - Y1) / len : 0;
      // The normal is the unit direction turned a quarter turn: (0,0)-(10,0) with Offset 5 gives
      // p2 = (0,-5) and p3 = (10,-5). A zero length gives p2 = p0.
      const double nx = uy, ny = -ux;
      p2 = {p0.X + o * nx, p0.Y + o * ny};
      p3 = {p1.X + o * nx, p1.Y + o * ny};
      p4 = side < 0   ? TPolyPoint{p2.X - f * ux, p2.Y - f * uy}
           : side > 0 ? TPolyPoint{p3.X + f * ux, p3.Y + f * uy}
                      : p2;
    }
  }
  Construction = {p0, p1, p2, p3, p4};
  return Construction;
}

TWorldBounds TCadDim::GetExtent() const {
  TWorldBounds e;
  for (const TPolyPoint& p : ConstructionPoints()) e.Widen({p.X, p.Y, p.X, p.Y});
  return e;
}

bool TCadDim::CrossesRect(const TRect& rect) const {
  const auto p = ConstructionPoints();
  const TWorldRect w = ToWorld(View(), rect);
  auto seg = [&](int a, int b) {
    return SegmentCrossesRect(w, p[a].X, p[a].Y, p[b].X, p[b].Y);
  };
  // Radius mode tests the measured segment and the segment to the label point; other modes test
  // the dimension line and the extension lines, plus the leader when present.
  if (Mode == 'r') return seg(0, 1) || seg(1, 2);
  if (seg(0, 2) || seg(2, 3) || seg(3, 1)) return true;
  const int side = LeaderSide();
  return (side < 0 && seg(2, 4)) || (side > 0 && seg(3, 4));
}

int TCadDim::DragGrip(int grip, TPolyPoint, TPolyPoint to) { return DragEnd(*this, grip, to); }

int TCadDim::HandleAt(TPoint p) const {
  const TCadView& v = View();
  // Dimension grips are a fixed 8 pixels and do not scale with the zoom.
  if (InRect(GripRect({v.ScreenX(X1), v.ScreenY(Y1)}, 8), p)) return 1;
  if (InRect(GripRect({v.ScreenX(X2), v.ScreenY(Y2)}, 8), p)) return 2;
  return -1;
}

std::vector<TPoint> TCadDim::GripPoints() const {
  const TCadView& v = View();
  return {{v.ScreenX(X1), v.ScreenY(Y1)}, {v.ScreenX(X2), v.ScreenY(Y2)}};
}

void TCadDim::Assign(const TCadShape& source) {
  TCadShape::Assign(source);
  if (auto d = dynamic_cast<const TCadDim*>(&source)) {
    Mode = d->Mode;
    Offset = d->Offset;
    NumberFormat = d->NumberFormat;
  }
}

// --- marker point ----------------------------------------------------------------------

TCadDOT::TCadDOT() {
  SetBox(12, 12);
  Pen.Color = kClGrey;
}

// Every connection point of a marker is its centre, and it has one grip there.
std::optional<TPoint> TCadDOT::InPoint() const {
  return TPoint{View().ScreenX(CentreX()), View().ScreenY(CentreY())};
}
std::optional<TPoint> TCadDOT::OutPoint() const { return InPoint(); }
std::optional<TPoint> TCadDOT::KuePoint() const { return InPoint(); }
std::vector<TPoint> TCadDOT::GripPoints() const { return {*InPoint()}; }

// --- components ------------------------------------------------------------------------

TCadK7Shape::TCadK7Shape() {
  // K7 shapes default to a label above the box and direction 9.
  TextPos = 12;
  Ausrichtung = 9;
}

TCadRU::TCadRU() {
  SetBox(50, 50);
  SetSolidBrush(kClYellow);
}

// The overflow leaves from the middle of a side edge, which the mirror flags move to the opposite
// side.
std::optional<TPoint> TCadRU::KuePoint() const {
  const TRect b = ScreenBox();
  const TCadView& v = View();
  const int mx = v.ScreenX(CentreX()), my = v.ScreenY(CentreY());
  switch (Ausrichtung) {
    case 3: return TPoint{mx, VGespiegelt ? b.bottom : b.top};
    case 6: return TPoint{HGespiegelt ? b.left : b.right, my};
    case 9: return TPoint{mx, VGespiegelt ? b.top : b.bottom};
    case 12: return TPoint{HGespiegelt ? b.right : b.left, my};
    default: return std::nullopt;
  }
}

TCadRUB::TCadRUB() {
  SetBox(70, 50);
  SetSolidBrush(kClYellow);
}

TCadRKB::TCadRKB() { SetSolidBrush(kClSkyBlue); }

TCadVERSICKERUNG::TCadVERSICKERUNG() {
  SetBox(50, 50);
  SetSolidBrush(kClAqua);
}

TCadOMA::TCadOMA() {
  SetBox(70, 50);
  SetSolidBrush(kClGreen);
}

TCadEST::TCadEST() {
  SetBox(50, 20);
  SetSolidBrush(kClSkyBlue);
}

TCadKEZ::TCadKEZ() { SetBox(50, 50); }

std::vector<TPoint> TCadKEZ::BodyPolygon() const {
  const TRect b = ScreenBox();
  const TCadView& v = View();
  const int mx = v.ScreenX(CentreX()), my = v.ScreenY(CentreY());
  switch (EffectiveDirection()) {
    case 3: return {{b.right, my}, {b.left, b.bottom}, {b.left, b.top}};
    case 6: return {{mx, b.bottom}, {b.left, b.top}, {b.right, b.top}};
    case 9: return {{b.left, my}, {b.right, b.top}, {b.right, b.bottom}};
    case 12: return {{mx, b.top}, {b.left, b.bottom}, {b.right, b.bottom}};
    default: return {};
  }
}

bool TCadKEZ::HitRect(const TRect& rect) const {
  const std::vector<TPoint> tri = BodyPolygon();
  if (tri.size() != 3) return false;
  // Barycentric weights from exact 64-bit cross products, origin at the second base corner.
  const int64_t ax = int64_t{tri[0].x} - tri[2].x, ay = int64_t{tri[0].y} - tri[2].y;
  const int64_t bx = int64_t{tri[1].x} - tri[2].x, by = int64_t{tri[1].y} - tri[2].y;
  // The pick rectangle is treated as a single point 2 pixels inside its top-left corner.
  const int64_t qx = int64_t{rect.left} + 2 - tri[2].x, qy = int64_t{rect.top} + 2 - tri[2].y;
  int64_t d = ax * by - ay * bx;
  if (d == 0) return false;
  int64_t u = qx * by - qy * bx;  // weight towards the apex, times d
  int64_t w = ax * qy - ay * qx;  // weight towards the first base corner, times d
  // Flipping the signs makes d positive, so the inside test is the same for either winding. A
  // point on an edge counts as inside.
  if (d < 0) {
    d = -d;
    u = -u;
    w = -w;
  }
  return u >= 0 && w >= 0 && u + w <= d;
}

TCadREG::TCadREG() {
  SetBox(50, 50);
  SetSolidBrush(kClWhite);
}

// Tests the same probe point against a circle whose radius is half the box's screen width; the
// height is ignored.
bool TCadK7Ellipse::HitRect(const TRect& rect) const {
  const TRect b = ScreenBox();
  const TCadView& v = View();
  const double mx = v.ScreenX(CentreX()), my = v.ScreenY(CentreY());
  const double r = (static_cast<double>(b.right) - b.left) / 2;
  const double dx = rect.left + 2 - mx, dy = rect.top + 2 - my;
  return dx * dx + dy * dy <= r * r;
}

TCadCON::TCadCON() {
  SetBox(12, 12);
  // TextPos 0 makes LabelAnchor return no label.
  TextPos = 0;
}

std::optional<TPoint> TCadCON::InPoint() const {
  return TPoint{View().ScreenX(CentreX()), View().ScreenY(CentreY())};
}
std::optional<TPoint> TCadCON::OutPoint() const { return InPoint(); }
std::optional<TPoint> TCadCON::KuePoint() const { return InPoint(); }

TCadKLG::TCadKLG() {
  SetBox(50, 50);
  SetSolidBrush(kClGreen);
}

TCadNET::TCadNET() {
  SetBox(0, 0);
  Visible = false;
  Font = TCadFont{};  // Arial 8, black
}

// --- factory and counter ---------------------------------------------------------------

namespace {

std::string Lower(std::string s) {
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

using TFactory = std::function<std::unique_ptr<TCadShape>()>;

template <typename T>
void Register(std::map<std::string, TFactory>& m) {
  // The key comes from a temporary instance's ClassName. When two classes give the same key, the
  // first registration wins.
  const std::string key = Lower(T().ClassName());
  if (!m.count(key)) m[key] = [] { return std::make_unique<T>(); };
}

const std::map<std::string, TFactory>& Registry() {
  // Built once on first use; initialising a function-local static is thread safe in C++11.
  static const std::map<std::string, TFactory> registry = [] {
    std::map<std::string, TFactory> m;
    Register<TCadCIR>(m); Register<TCadArc>(m); Register<TCadChord>(m); Register<TCadPIE>(m);
    Register<TCadPOG>(m); Register<TCadPOL>(m); Register<TCadDim>(m); Register<TCadLIN>(m);
    Register<TCadTEX>(m); Register<TCadREC>(m); Register<TCadRRE>(m); Register<TCadDOT>(m);
    Register<TCadIMP>(m); Register<TCadBMP>(m); Register<TCadRAU>(m); Register<TCadYON>(m);
    Register<TCadRU>(m); Register<TCadRUB>(m); Register<TCadRKB>(m); Register<TCadOMA>(m);
    Register<TCadKLG>(m); Register<TCadEST>(m); Register<TCadKEM>(m); Register<TCadKES>(m);
    Register<TCadKER>(m); Register<TCadCON>(m); Register<TCadNET>(m); Register<TCadREG>(m);
    Register<TCadAEO>(m); Register<TCadVFL>(m); Register<TCadVMU>(m); Register<TCadVRI>(m);
    Register<TCadVBE>(m); Register<TCadVSC>(m); Register<TCadAEK>(m);
    // A chord is saved under its three-letter code "Cho"; accept it when reading back.
    m["tcadcho"] = [] { return std::make_unique<TCadChord>(); };
    return m;
  }();
  return registry;
}

}  // namespace

std::unique_ptr<TCadShape> CreateShape(const std::string& code) {
  const auto& r = Registry();
  // The lookup ignores case: "LIN" and "lin" both find "tcadlin". An unknown code gives null.
  auto it = r.find(Lower("TCad" + code));
  if (it == r.end()) return nullptr;
  return it->second();
}

void TShapeCounter::Add(const TCadShape& s) {
  // Total counts every shape, including shapes that match no type below.
  ++Total;
  // The typed null pointer only carries the type for dynamic_cast.
  auto is = [&](auto* p) { return dynamic_cast<decltype(p)>(&s) != nullptr; };
  const std::pair<bool, Index> tests[] = {
      {is((const TCadKES*)nullptr), KES}, {is((const TCadKER*)nullptr), KER},
      {is((const TCadKEM*)nullptr), KEM}, {is((const TCadRU*)nullptr), RU},
      {is((const TCadRKB*)nullptr), RKB}, {is((const TCadRUB*)nullptr), RUB},
      {is((const TCadKLG*)nullptr), KLG}, {is((const TCadOMA*)nullptr), OMA},
      {is((const TCadEST*)nullptr), EST}, {is((const TCadCON*)nullptr), CON},
      {is((const TCadREG*)nullptr), REG}, {is((const TCadLIN*)nullptr), LIN},
      {is((const TCadBMP*)nullptr), BMP}, {is((const TCadRRE*)nullptr), RRE},
      {is((const TCadCIR*)nullptr), CIR}, {is((const TCadDOT*)nullptr), DOT},
      {is((const TCadIMP*)nullptr), IMP}, {is((const TCadTEX*)nullptr), TEX},
      {is((const TCadDim*)nullptr), Dim}, {is((const TCadRAU*)nullptr), RAU},
      {is((const TCadYON*)nullptr), YON}, {is((const TCadREC*)nullptr), REC},
      {is((const TCadPOG*)nullptr), POG}, {is((const TCadPOL*)nullptr), POL},
      {is((const TCadAEO*)nullptr), AEO}, {is((const TCadAEK*)nullptr), AEK},
      {is((const TCadVFL*)nullptr), VFL}, {is((const TCadVBE*)nullptr), VBE},
      {is((const TCadVMU*)nullptr), VMU}, {is((const TCadVRI*)nullptr), VRI},
      {is((const TCadVSC*)nullptr), VSC}};
  // Only the first match is counted, so a derived type must come before its base, as POG does
  // before POL.
  for (const auto& [match, index] : tests) {
    if (match) {
      ++Counts[index];
      return;
    }
  }
}

}  // namespace lomira
