// View settings of a drawing and the mapping between world coordinates and view pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace lomira {

class TCadModel;

// Colours are 32-bit values in blue-green-red byte order.
using TColor = int32_t;
inline constexpr TColor kClBlack = 0;
inline constexpr TColor kClWhite = 16777215;
inline constexpr TColor kClGrey = 8421504;
inline constexpr TColor kClSilver = 12632256;
inline constexpr TColor kClRed = 255;
inline constexpr TColor kClBlue = 16711680;
inline constexpr TColor kClFuchsia = 16711935;
inline constexpr TColor kClSkyBlue = 15780518;
inline constexpr TColor kClYellow = 65535;
inline constexpr TColor kClGreen = 32768;
inline constexpr TColor kClAqua = 16776960;

// Pen styles in the platform's ordinal order.
enum class TPenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear, InsideFrame };
// Pen modes are stored as the platform's ordinals; copy mode is 4.
inline constexpr int kPenModeCopy = 4;
inline constexpr int kPenModeNot = 3;
// Brush styles: stored ordinals, 0 solid, 1 clear.
inline constexpr int kBrushSolid = 0;
inline constexpr int kBrushClear = 1;

struct TCadPen {
  TColor Color = kClBlack;
  TPenStyle Style = TPenStyle::Solid;
  int Mode = kPenModeCopy;
  int Width = 1;  // pixels
  bool operator==(const TCadPen&) const = default;
};

struct TCadBrush {
  TColor Color = kClWhite;
  int Style = kBrushClear;
  bool operator==(const TCadBrush&) const = default;
};

struct TCadFont {
  std::string Name = "Arial";
  int Size = 8;  // points at zoom 1
  TColor Color = kClBlack;
  int CharSet = 1;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  bool operator==(const TCadFont&) const = default;
};

// Style letters "b", "i", "u", "s" in this order, each present when set.
std::string FontStyleText(const TCadFont& font);
// Sets the four style flags from a style text; each letter present sets its style.
void SetFontStyleText(TCadFont& font, const std::string& text);

struct TPoint {
  int x = 0;
  int y = 0;
  bool operator==(const TPoint&) const = default;
};

// A pixel rectangle; right and bottom are exclusive for point containment.
struct TRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const TRect&) const = default;
};

// Screen coordinates are kept within this magnitude, so that the sum or difference of two
// of them and a few pixels of decoration always fits a 32-bit integer.
inline constexpr int kScreenLimit = 500000000;

// Carries what a view shows and maps world (Y up) to pixels (Y down). The GUI view holds one
// and installs a repaint callback; a drawing's own settings object has none.
class TCadView {
 public:
  TCadView() = default;

  // World -> pixel, rounded halves to even, clamped to +-kScreenLimit.
  int ScreenX(double x) const;
  int ScreenY(double y) const;
  // Pixel -> world; with a zoom of (nearly) zero the reciprocal is taken as 0.
  double WorldX(double px) const;
  double WorldY(double py) const;
  // 1 / Zoom, or 0 when |Zoom| <= 1e-11.
  double ReciprocalZoom() const;

  void SetOrigin(double x, double y);
  void SetOrgX(double x) { SetOrigin(x, OrgY); }
  void SetOrgY(double y) { SetOrigin(OrgX, y); }
  // Ignored when equal, <= 1e-17 or >= 1e6 (also for NaN).
  void SetZoom(double z);
  void SetZoomAndOrigin(double z, double x, double y);
  // Ignored when equal, negative or >= 1e7; keeps GridMinor <= GridMajor.
  void SetGridMajor(double g);
  void SetGridMinor(double g);
  void SetGridColor(TColor c);
  // Copies origin, zoom, grid and the six show flags, without repaint.
  void CopySettings(const TCadView& source);

  // Direct stores without checks or repaint (restoring from a file).
  void lZoom(double z) { Zoom = z; }
  void lOrgX(double x) { OrgX = x; }
  void lOrgY(double y) { OrgY = y; }
  void lGridMajor(double g) { GridMajor = g; }
  void lGridMinor(double g) { GridMinor = g; }
  void lGridColor(TColor c) { GridColor = c; }

  // While an export target is set, ScreenY measures from the export height.
  void SetExportTarget(int width, int height);
  void ClearExportTarget();
  bool Exporting() const { return exporting; }

  // Zoom and origin so that the world box fills 90 % of the control and is centred.
  void ZoomToBounds(double minX, double minY, double maxX, double maxY);

  void Repaint() const {
    if (OnRepaint) OnRepaint();
  }

  TCadPen SelPen{kClRed, TPenStyle::Dot, kPenModeCopy, 1};
  TCadModel* Model = nullptr;
  double OrgX = -10;   // world coordinates of the lower-left corner
  double OrgY = -10;
  double Zoom = 0.9;   // pixels per world unit
  TColor GridColor = 0xC0C0C0;
  double GridMajor = 100;  // world units
  double GridMinor = 20;   // world units
  bool ShowParent = true;
  bool ShowGEW = false;
  bool ShowKUE = true;
  bool ShowBUE = true;
  bool ShowREG = true;
  bool ShowGrid = true;
  int ExportWidth = 0;
  int ExportHeight = 0;
  int ControlWidth = 200;
  int ControlHeight = 100;
  std::function<void()> OnRepaint;  // set by the screen view; empty for a settings object

 private:
  bool exporting = false;
};

// Clamps a 64-bit pixel value into the screen range.
int ClampScreen(int64_t v);

}  // namespace lomira
