/*
 * Maps world coordinates (Y up) to pixels (Y down) and back, and keeps the view's settings behind
 * setters that check their input. ScreenY and WorldY flip around the control height; ScreenY uses
 * the export height while an export target is set. A setter that changes a value calls Repaint,
 * which does nothing unless OnRepaint is installed. CopySettings and the l-prefixed stores write
 * fields directly and never repaint.
 */
#include "cad/view.h"

#include <algorithm>
#include <cmath>

#include "base/numeric.h"

namespace lomira {

std::string FontStyleText(const TCadFont& font) {
  std::string s;
  if (font.Bold) s += 'b';
  if (font.Italic) s += 'i';
  if (font.Underline) s += 'u';
  if (font.StrikeOut) s += 's';
  return s;
}

// Each flag follows the presence of its letter anywhere in text, so "sb" and "bs" give the same
// font; other letters are ignored, and a flag whose letter is missing is cleared.
void SetFontStyleText(TCadFont& font, const std::string& text) {
  font.Bold = text.find('b') != std::string::npos;
  font.Italic = text.find('i') != std::string::npos;
  font.Underline = text.find('u') != std::string::npos;
  font.StrikeOut = text.find('s') != std::string::npos;
}

int ClampScreen(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, -kScreenLimit, kScreenLimit));
}

int TCadView::ScreenX(double x) const { return ClampScreen(Round((x - OrgX) * Zoom)); }

int TCadView::ScreenY(double y) const {
  const int64_t h = exporting ? ExportHeight : ControlHeight;
  // Round saturates at the int64 range; clamp before subtracting so nothing overflows.
  const int64_t r = ClampScreen(Round((y - OrgY) * Zoom));
  // Example: ControlHeight 100, OrgY -10, Zoom 0.9 and y 0 give r = 9 and pixel 91; a higher y
  // gives a smaller pixel.
  return ClampScreen(h - r);
}

double TCadView::ReciprocalZoom() const { return SafeReciprocal(Zoom); }

double TCadView::WorldX(double px) const { return ReciprocalZoom() * px + OrgX; }

double TCadView::WorldY(double py) const {
  return ReciprocalZoom() * (ControlHeight - py) + OrgY;
}

void TCadView::SetOrigin(double x, double y) {
  if (x == OrgX && y == OrgY) return;
  OrgX = x;
  OrgY = y;
  Repaint();
}

void TCadView::SetZoom(double z) {
  // The negated comparisons also refuse NaN, because every comparison with NaN is false; zero and
  // negative zooms are refused too.
  if (z == Zoom || !(z > 1e-17) || !(z < 1000000)) return;
  Zoom = z;
  Repaint();
}

void TCadView::SetZoomAndOrigin(double z, double x, double y) {
  if (x != OrgX || y != OrgY) {
    OrgX = x;
    OrgY = y;
  }
  SetZoom(z);
}

void TCadView::SetGridMajor(double g) {
  if (g == GridMajor || !(g >= 0) || !(g < 10000000)) return;
  GridMajor = g;
  // Lowering the major spacing below the minor drags the minor down with it: major 10 with minor
  // 20 leaves both at 10.
  if (g < GridMinor) GridMinor = g;
  Repaint();
}

void TCadView::SetGridMinor(double g) {
  if (g == GridMinor || !(g >= 0) || !(g < 10000000)) return;
  GridMinor = g;
  if (g > GridMajor) GridMajor = g;
  Repaint();
}

void TCadView::SetGridColor(TColor c) {
  if (c == GridColor) return;
  GridColor = c;
  Repaint();
}

void TCadView::CopySettings(const TCadView& source) {
  OrgX = source.OrgX;
  OrgY = source.OrgY;
  Zoom = source.Zoom;
  GridColor = source.GridColor;
  GridMajor = source.GridMajor;
  GridMinor = source.GridMinor;
  ShowParent = source.ShowParent;
  ShowGEW = source.ShowGEW;
  ShowKUE = source.ShowKUE;
  ShowBUE = source.ShowBUE;
  ShowREG = source.ShowREG;
  ShowGrid = source.ShowGrid;
}

void TCadView::SetExportTarget(int width, int height) {
  exporting = true;
  ExportWidth = width;
  ExportHeight = height;
}

void TCadView::ClearExportTarget() {
  exporting = false;
  ExportWidth = 0;
  ExportHeight = 0;
}

void TCadView::ZoomToBounds(double minX, double minY, double maxX, double maxY) {
  const double dx = maxX - minX;
  const double dy = maxY - minY;
  const double zx = dx > 0 ? ControlWidth / dx : 1.0;
  const double zy = dy > 0 ? ControlHeight / dy : 1.0;
  // Example: control 200x100 and box 1000x200 give zx 0.2, zy 0.5 and zoom 0.18, so the box fills
  // 90 % of the width.
  const double z = 0.9 * std::min(zx, zy);
  // An out-of-range zoom keeps the old Zoom, but the origin below is still recentred with it.
  if (std::isfinite(z) && z > 1e-17 && z < 1000000) Zoom = z;
  const double r = ReciprocalZoom();
  OrgX = minX - (r * ControlWidth - dx) / 2;
  OrgY = minY - (r * ControlHeight - dy) / 2;
  Repaint();
}

}  // namespace lomira
