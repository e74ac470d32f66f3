// Rows of the drawing tables: the settings row (MOD) and one row per shape (SHP).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cad/view.h"

namespace lomira {

class TCadShape;
struct TPolyPoint;

// One row of the settings table CDSMOD.
struct TModRow {
  std::string Name = "4.0";  // format version
  double OrgX = -10;
  double OrgY = -10;
  double Zoom = 0.9;
  double GridMinor = 20;
  double GridMajor = 100;
  int GridColor = 0xC0C0C0;
  bool ShowParent = true;
  bool ShowKUE = true;
  bool ShowGEW = false;
  int FontCharSet = 1;
  int FontColor = 0;
  int FontSize = 8;
  std::string FontName = "Arial";
  std::string FontStyle;
  int SelPenColor = kClRed;
  int SelPenMode = kPenModeCopy;
  int SelPenWidth = 1;
  bool AutoOeffnen = false;
  bool AmRaster = false;
  // Absent in rows of 20 columns or fewer (older files): the flags keep their values.
  std::optional<bool> ShowBUE;
  std::optional<bool> ShowREG;
  std::optional<bool> ShowGrid;
  bool operator==(const TModRow&) const = default;
};

// One row of the shape table CDSSHP.
struct TShapeRow {
  std::string Name;
  std::string Typ;
  std::string Parent;  // link target names, empty for none
  std::string KUE;
  std::string GEW;
  double X1 = 0;
  double Y1 = 0;
  double X2 = 0;
  double Y2 = 0;
  int FontCharSet = 1;
  int FontColor = 0;
  int FontSize = 8;
  std::string FontName;
  std::string FontStyle;
  int PenColor = 0;
  int PenMode = kPenModeCopy;
  int PenWidth = 1;
  int BrushColor = kClWhite;
  int BrushStyle = kBrushClear;
  bool HGespiegelt = false;
  bool VGespiegelt = false;
  bool Solid = false;
  bool Selected = false;
  bool Visible = true;
  int Ausrichtung = 6;
  std::string Val;
  // Columns the version-2 shape file may lack; read only when present.
  std::optional<int> TextPos;
  std::optional<std::string> Alignment;
  std::optional<std::string> Format;
  bool operator==(const TShapeRow&) const = default;
};

// The row of a shape (links as target names). Polyline points go into Val as
// "x;y;x;y;" with six decimals and the decimal comma.
TShapeRow ShapeToRow(const TCadShape& s);
// Sets every attribute of the row on a shape except name, type and links; polyline points
// are read from Val (either decimal separator, an unreadable number gives 0) and Val is
// emptied.
void ApplyRow(TCadShape& s, const TShapeRow& row);

// Polyline point text and its reading.
std::string FormatPolyPoints(const std::vector<TPolyPoint>& points);
std::vector<TPolyPoint> ParsePolyPoints(const std::string& text);

}  // namespace lomira
