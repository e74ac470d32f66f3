// The player's 3-D view: oblique projection and the faces of the series.
#include "views/animation_3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lomira {

namespace {

constexpr double kOblique = std::numbers::sqrt2 / 2;  // cos 45° = sin 45°

}  // namespace

TObliqueView::TObliqueView(double depthPercent, double rotationDegrees) {
  // A depth outside 0..100 % is clamped first, so 150 gives a depth of one box width (1.0) and −20
  // gives a flat picture (0.0).
  depth_ = std::clamp(depthPercent, 0.0, 100.0) / 100.0;
  // Rotation is clamped to 270..360, so φ runs from 0° to 90°. For example, 360 gives φ = 0 (cos
  // 1, sin 0: the plain front view) and 315 gives φ = 45°.
  const double phi = (360.0 - std::clamp(rotationDegrees, 270.0, 360.0)) * std::numbers::pi / 180.0;
  cos_ = std::cos(phi);
  sin_ = std::sin(phi);
}

// Takes the unscaled z and applies depth_ itself. At φ = 0 a point's depth is simply z · depth_,
// so the front plane z = 0 lies at depth 0.
double TObliqueView::Depth(double x, double z) const { return z * depth_ * cos_ - x * sin_; }

TScreenPoint TObliqueView::Project(double x, double y, double z) const {
  const double zz = z * depth_;
  const double xr = x * cos_ + zz * sin_;
  const double d = Depth(x, z);
  return {xr + d * kOblique, y + d * kOblique};
}

void TObliqueView::Fit(double left, double top, double width, double height) {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool first = true;
  // The three low bits of i pick the corner: i = 5 (binary 101) is x = 1, y = 0, z = 1.
  for (int i = 0; i < 8; ++i) {
    const TScreenPoint p = Project(i & 1, (i >> 1) & 1, (i >> 2) & 1);
    x0 = first ? p.X : std::min(x0, p.X);
    x1 = first ? p.X : std::max(x1, p.X);
    y0 = first ? p.Y : std::min(y0, p.Y);
    y1 = first ? p.Y : std::max(y1, p.Y);
    first = false;
  }
  minX_ = x0;
  minY_ = y0;
  // A zero extent would divide by zero, so that axis keeps a scale of 1 instead.
  scaleX_ = x1 > x0 ? width / (x1 - x0) : 1;
  scaleY_ = y1 > y0 ? height / (y1 - y0) : 1;
  left_ = left;
  // The rectangle's lower edge is kept because screen Y grows downwards: ToScreen subtracts from
  // it, so the box's lowest projected point lands on that edge.
  bottom_ = top + height;
}

TScreenPoint TObliqueView::ToScreen(double x, double y, double z) const {
  const TScreenPoint p = Project(x, y, z);
  return {left_ + (p.X - minX_) * scaleX_, bottom_ - (p.Y - minY_) * scaleY_};
}

std::vector<TFace3D> AnimationFaces(const TObliqueView& view, const std::vector<std::vector<TScreenPoint>>& series) {
  struct TSorted {
    double Depth;
    TFace3D Face;
  };
  std::vector<TSorted> faces;
  const double n = static_cast<double>(std::max<std::size_t>(series.size(), 1));
  for (std::size_t s = 0; s < series.size(); ++s) {
    const auto& points = series[s];
    if (points.size() < 2) continue;
    // Series s of n occupies the slice from s/n to (s+1)/n. With 4 series, series 1 spans z 0.25
    // to 0.5.
    const double zf = static_cast<double>(s) / n, zb = static_cast<double>(s + 1) / n;
    auto y = [](const TScreenPoint& p) { return std::clamp(p.Y, 0.0, 1.0); };
    // The upper surface, one strip per segment.
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
      const TScreenPoint &a = points[k], &b = points[k + 1];
      // A strip's sort depth is the mean of its start point at the slice front and its end point
      // at the slice back.
      TSorted f{(view.Depth(a.X, zf) + view.Depth(b.X, zb)) / 2, {static_cast<int>(s), true, {}}};
      f.Face.Corners = {view.ToScreen(a.X, y(a), zf), view.ToScreen(b.X, y(b), zf), view.ToScreen(b.X, y(b), zb),
                        view.ToScreen(a.X, y(a), zb)};
      faces.push_back(std::move(f));
    }
    // The front: the area under the line. It lies before the slice's upper surface.
    TSorted front{view.Depth(points.front().X, zf) - 1e-9, {static_cast<int>(s), false, {}}};
    // The front takes the nearer of its two ends, minus a tiny offset. It therefore sorts after
    // (is painted over) strips at the same depth, since the sort puts larger depths first.
    front.Depth = std::min(view.Depth(points.front().X, zf), view.Depth(points.back().X, zf)) - 1e-9;
    for (const TScreenPoint& p : points) front.Face.Corners.push_back(view.ToScreen(p.X, y(p), zf));
    // Two corners on the floor (y = 0) close the area, from the last point back to the first.
    front.Face.Corners.push_back(view.ToScreen(points.back().X, 0, zf));
    front.Face.Corners.push_back(view.ToScreen(points.front().X, 0, zf));
    faces.push_back(std::move(front));
  }
  // The stable sort keeps insertion order among faces of equal depth.
  std::stable_sort(faces.begin(), faces.end(), [](const TSorted& a, const TSorted& b) { return a.Depth > b.Depth; });
  std::vector<TFace3D> out;
  out.reserve(faces.size());
  for (TSorted& f : faces) out.push_back(std::move(f.Face));
  return out;
}

}  // namespace lomira
