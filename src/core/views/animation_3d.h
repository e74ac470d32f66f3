// The player's 3-D view without a window: the series of the two-hour window stand one behind
// another as areas with depth, seen from the front and turned about the upright axis.
#pragma once

#include <vector>

namespace lomira {

struct TScreenPoint {
  double X = 0, Y = 0;
};

// The projection of a unit box (x: time 0..1 left to right, y: value 0..1 upwards, z: depth
// 0..1 front to back) onto the screen. The depth is depthPercent % of the box's width; the
// box is turned about its upright axis by 360 − rotation degrees (rotation 270..360; 360 is the
// front view) and its depth is drawn at 45° upwards to the right (an oblique view):
//   z  = z · depthPercent / 100,   φ = 360 − rotation
//   x' = x·cos φ + z·sin φ,        d  = z·cos φ − x·sin φ   (how far back a point lies)
//   X  = x' + d·cos 45°,           Y  = y + d·sin 45°
class TObliqueView {
 public:
  TObliqueView(double depthPercent, double rotationDegrees);
  // The point in the unit of the box, Y upwards.
  TScreenPoint Project(double x, double y, double z) const;
  // How far back a point lies (larger: drawn earlier).
  double Depth(double x, double z) const;
  // Fits the projected box into a rectangle of the screen (pixels, Y downwards): the
  // extremes of the eight corners touch its edges.
  void Fit(double left, double top, double width, double height);
  // A point of the box in screen pixels (after Fit).
  TScreenPoint ToScreen(double x, double y, double z) const;

 private:
  double depth_, cos_, sin_;
  double minX_ = 0, minY_ = 0, scaleX_ = 1, scaleY_ = 1, left_ = 0, bottom_ = 0;
};

// One face of the 3-D picture in screen pixels: the series it belongs to and its corners.
struct TFace3D {
  int Series = 0;
  bool Top = false;  // the upper surface of an area (drawn lighter), else its front
  std::vector<TScreenPoint> Corners;
};

// The faces of the series, farthest first (the order to paint them in). Series i of n takes
// the depth slice i/n .. (i+1)/n, the first series in front; each is the area under its line
// (points as x, y in the unit of the box, y clamped to 0..1) with the line's upper surface
// drawn across its slice. Series with fewer than two points draw nothing.
std::vector<TFace3D> AnimationFaces(const TObliqueView& view,
                                    const std::vector<std::vector<TScreenPoint>>& series);

}  // namespace lomira
