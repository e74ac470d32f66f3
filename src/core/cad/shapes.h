// Shapes of the network drawing: components and plain graphics, their links, geometry,
// transforms, hit tests and the screen geometry the renderer draws.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/view.h"

namespace lomira {

class TCadModel;
class TElement;

// Base of the hydrological element a component shape owns; the element classes derive from it.
class TCadElementBase {
 public:
  TCadElementBase() = default;
  virtual ~TCadElementBase() = default;
  TCadElementBase(const TCadElementBase&) = delete;
  TCadElementBase& operator=(const TCadElementBase&) = delete;
  // The element itself when it is a model element (TElement), else nullptr. The run asks for
  // its successors in every step: a stored pointer, no virtual call and no dynamic_cast.
  TElement* AsModelElement() const { return modelElement_; }

 protected:
  explicit TCadElementBase(TElement* self) : modelElement_(self) {}

 private:
  TElement* modelElement_ = nullptr;
};

// The parts of a text between separators, as `Val` stores lists: "a;b;" and "a;b" both give
// "a", "b"; inner empty parts stay ("a;;b" gives "a", "", "b"); "" gives none.
std::vector<std::string> SplitVal(std::string_view text, char separator);

struct TPolyPoint {
  double X = 0;  // world
  double Y = 0;  // world
  bool operator==(const TPolyPoint&) const = default;
};

// World extent; the start values are those of an empty scan.
struct TWorldBounds {
  double minX = 9999999;
  double minY = 9999999;
  double maxX = -9999999;
  double maxY = -9999999;
  void Widen(const TWorldBounds& b);
};

// What a link line means; the renderer picks the colour from it.
enum class TLinkKind {
  Parent,        // follow-on link, current pen colour
  Overflow,      // KUE of a non-net, fuchsia
  TankOverflow,  // GEW of a non-net, blue
  Water,         // GEW of a net, sky blue
  RainGauge,     // KUE of a net: drawn from the gauge's OutPoint to the net's InPoint, blue
};

struct TLinkLine {
  TLinkKind kind = TLinkKind::Parent;
  TPoint from;
  TPoint to;
  TColor color = kClBlack;  // kClBlack for Parent means: current pen colour
};

// The body the renderer draws for a shape.
enum class TCadBody {
  None, Box, Ellipse, Triangle, Rhombus, RoundRect, Line, Polyline, Polygon, Arc, Chord, Pie,
  Text, Dimension, TitleBlock, Marker, Picture
};

class TCadShape {
 public:
  TCadShape();
  virtual ~TCadShape();
  TCadShape(const TCadShape&) = delete;
  TCadShape& operator=(const TCadShape&) = delete;

  // --- identity -------------------------------------------------------------------------
  // The type code ("KEM", "RU", "Dim", "Cho"): characters 5 to 7 of the class name.
  virtual std::string TypeCode() const = 0;
  virtual std::string ClassName() const = 0;
  // A new, default-initialised shape of the same class.
  virtual std::unique_ptr<TCadShape> CreateSame() const = 0;
  // True for the hydrological shapes (descendants of TCadK7Shape).
  virtual bool IsComponent() const { return false; }
  virtual TCadBody Body() const { return TCadBody::Box; }

  // --- geometry -------------------------------------------------------------------------
  virtual TWorldBounds GetExtent() const;
  // An outline piece crosses the screen rectangle (touching an end point is no crossing).
  virtual bool CrossesRect(const TRect& rect) const;
  // The screen point lies in the screen box.
  virtual bool ContainsPoint(TPoint p) const;
  // Pick test of components and marker shapes.
  virtual bool HitRect(const TRect& rect) const;
  // The world extent lies strictly inside the screen rectangle.
  bool BoxInsideRect(const TRect& rect) const;
  // Moves this shape and, recursively, every unselected, unvisited inflow shape; marks Visited.
  void DragTree(int dx, int dy);
  // Moves by a screen offset in pixels; X1/Y1 land on the world point of the moved pixel.
  virtual void MoveBy(int dx, int dy);
  // Turns a quarter clockwise (SetDirection(Ausrichtung + 3), 15 becomes 3).
  virtual void Rotate();
  // Screen connection points; none for a direction other than 3, 6, 9, 12.
  virtual std::optional<TPoint> InPoint() const;
  virtual std::optional<TPoint> OutPoint() const;
  virtual std::optional<TPoint> KuePoint() const;
  virtual std::optional<TPoint> BuePoint() const;
  // Index of the grip under a screen point, -1 if none.
  virtual int HandleAt(TPoint p) const;
  // Screen points at which grips are drawn when selected.
  virtual std::vector<TPoint> GripPoints() const { return {}; }
  // Side of a grip square in pixels.
  virtual int GripSize() const;
  // Drags grip `grip` (an index from HandleAt) by the mouse from world point `from` to `to`.
  // A box moves the side of its grip (3 right, 6 top, 9 left, 12 bottom) by the offset and stays
  // normalised: a side dragged across the opposite one swaps with it, and the returned index is
  // the grip that is under the mouse afterwards. Shapes with point grips override this.
  virtual int DragGrip(int grip, TPolyPoint from, TPolyPoint to);
  // Puts the corner X1/Y1 on the nearest point of a grid of `grid` world units, keeping width
  // and height; a grid of 0 or less leaves the shape alone.
  void SnapToGrid(double grid);
  // Copies the drawable attributes; empties KUE and GEW, keeps Parent, marks selected+visible.
  virtual void Assign(const TCadShape& source);

  double Width() const;
  double Height() const;
  double CentreX() const { return X1 + (X2 - X1) / 2; }
  double CentreY() const { return Y1 + (Y2 - Y1) / 2; }
  int EffectiveDirection() const;
  // Sets the flow direction, keeping (X1, Y1); swaps width and height between horizontal and
  // vertical directions.
  void SetDirection(int d);

  // --- links ----------------------------------------------------------------------------
  TCadShape* Parent() const { return parent_; }
  TCadShape* KUE() const { return kue_; }
  TCadShape* GEW() const { return gew_; }
  // Shapes whose Parent, KUE or GEW points here, once per link, in linking order.
  const std::vector<TCadShape*>& Inflows() const { return inflows_; }
  int Count() const { return static_cast<int>(inflows_.size()); }
  TCadShape* Items(int i) const { return inflows_.at(static_cast<std::size_t>(i)); }

  // Link setters keep the inflow lists consistent. A link to the shape itself or to a shape
  // that already flows into this one (a cycle) is refused: nothing changes and false is
  // returned. nullptr empties the link.
  bool SetParent(TCadShape* target);
  bool SetKUE(TCadShape* target);
  bool SetGEW(TCadShape* target);
  void ClearKUE() { SetKUE(nullptr); }
  void ClearGEW() { SetGEW(nullptr); }
  // True when a link from this shape to target is possible (not itself, no cycle).
  bool CanLinkTo(const TCadShape* target) const;
  // Every inflow shape following this one by Parent gets the project node (components) or no
  // Parent (graphics).
  void DetachInflows();
  // DetachInflows, Parent = project node, KUE and GEW cleared, and the KUE/GEW links of the
  // inflow shapes to this shape cleared.
  void DisconnectAll();
  // target when it already flows into this shape (depth-first over the inflow lists), else
  // nullptr.
  TCadShape* IsUpstream(const TCadShape* target) const;
  // The discharge point reached by following Parent through connectors, or nullptr.
  TCadShape* FindDischargePoint() const;

  // --- screen geometry for the renderer ------------------------------------------------
  const TCadView& View() const;
  // L, T (upper), R, B (lower) in pixels.
  TRect ScreenBox() const;
  // Polygon of the body for triangles, rhombi, polylines and polygons (screen points).
  virtual std::vector<TPoint> BodyPolygon() const;
  // Link lines this shape draws (target visible, link kind shown in the view).
  std::vector<TLinkLine> LinkLines() const;
  // Arrow of a link line: tip at the midpoint, corners 8 px back at +-0.5 rad.
  static std::array<TPoint, 3> LinkArrowHead(TPoint from, TPoint to);
  // The five points of the flow arrow; empty unless a component wider than 13 world units.
  std::vector<TPoint> FlowArrow() const;
  // Anchor of the name label: x is the horizontal centre, y the top; none for TextPos 0.
  std::optional<TPoint> LabelAnchor(int textWidth, int textHeight) const;
  // Connection dots at InPoint and OutPoint are drawn for components wider than 13 units.
  bool DrawsConnectionDots() const { return IsComponent() && Width() > 13; }

  // --- data -----------------------------------------------------------------------------
  TCadModel* Model = nullptr;
  std::unique_ptr<TCadElementBase> Element;  // owned; only component shapes carry one
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;     // world
  std::string Name;
  TCadFont Font;
  TCadPen Pen{kClBlack, TPenStyle::InsideFrame, kPenModeCopy, 1};
  TCadBrush Brush;
  bool Solid = false;
  bool Selected = false;
  bool HGespiegelt = false;
  bool VGespiegelt = false;
  bool Visited = false;  // transient mark of the tree drag
  bool Visible = true;
  bool LinkArrows = true;
  int Ausrichtung = 6;  // clock position: 3 right, 6 down, 9 left, 12 up
  int TextPos = 0;      // label: 0 none, 3 right, 6 below, 9 left, 12 above
  std::string Val;
  std::string Alignment = "LTA_00000000";
  std::string Format;
  bool Processed = false;  // transient mark of the system model's walks

 protected:
  // Grip square around a screen point.
  TRect GripRect(TPoint c, int side) const;
  void SetBox(double w, double h) { X1 = 0; Y1 = 0; X2 = w; Y2 = h; }
  void SetSolidBrush(TColor c) { Brush = TCadBrush{c, kBrushSolid}; }

 private:
  bool SetLink(TCadShape*& slot, TCadShape* target);
  void RemoveInflow(TCadShape* s);

  TCadShape* parent_ = nullptr;
  TCadShape* kue_ = nullptr;
  TCadShape* gew_ = nullptr;
  std::vector<TCadShape*> inflows_;
};

#define LOMIRA_CAD_IDENTITY(Cls, Code)                                              \
  std::string TypeCode() const override { return Code; }                            \
  std::string ClassName() const override { return #Cls; }                            \
  std::unique_ptr<TCadShape> CreateSame() const override { return std::make_unique<Cls>(); }

// --- plain graphics ---------------------------------------------------------------------

class TCadLIN : public TCadShape {
 public:
  LOMIRA_CAD_IDENTITY(TCadLIN, "LIN")
  TCadBody Body() const override { return TCadBody::Line; }
  bool CrossesRect(const TRect& rect) const override;
  void Rotate() override {}
  int HandleAt(TPoint p) const override;
  std::vector<TPoint> GripPoints() const override;
  // Grip 1 puts the first end, grip 2 the second end on `to`.
  int DragGrip(int grip, TPolyPoint from, TPolyPoint to) override;
  // Angle of the text written along the line, degrees (90 for a vertical line).
  double TextAngle() const;
};

class TCadArc : public TCadLIN {
 public:
  TCadArc();
  LOMIRA_CAD_IDENTITY(TCadArc, "Arc")
  TCadBody Body() const override { return TCadBody::Arc; }
  bool CrossesRect(const TRect& rect) const override;
  void MoveBy(int dx, int dy) override;
  void Assign(const TCadShape& source) override;
  std::vector<TPoint> GripPoints() const override { return {}; }
  // Puts start and end point at the class's default places on the current box.
  virtual void ResetArcPoints();
  double StartX = 0, StartY = 0, EndX = 0, EndY = 0;  // world, counter-clockwise start -> end

 protected:
  bool ArcCrosses(const TRect& rect) const;
};

class TCadChord : public TCadArc {
 public:
  LOMIRA_CAD_IDENTITY(TCadChord, "Cho")
  TCadBody Body() const override { return TCadBody::Chord; }
  bool CrossesRect(const TRect& rect) const override;
};

class TCadPIE : public TCadArc {
 public:
  TCadPIE();
  LOMIRA_CAD_IDENTITY(TCadPIE, "PIE")
  TCadBody Body() const override { return TCadBody::Pie; }
  bool CrossesRect(const TRect& rect) const override;
  void ResetArcPoints() override;
};

class TCadREC : public TCadShape {
 public:
  TCadREC();
  LOMIRA_CAD_IDENTITY(TCadREC, "REC")
  int HandleAt(TPoint p) const override;
  std::vector<TPoint> GripPoints() const override;
};

class TCadRRE : public TCadREC {
 public:
  TCadRRE();
  LOMIRA_CAD_IDENTITY(TCadRRE, "RRE")
  TCadBody Body() const override { return TCadBody::RoundRect; }
  void Assign(const TCadShape& source) override;
  double CornerWidth = 15;   // world
  double CornerHeight = 15;  // world
};

class TCadRAU : public TCadREC {
 public:
  TCadRAU();
  LOMIRA_CAD_IDENTITY(TCadRAU, "RAU")
  TCadBody Body() const override { return TCadBody::Rhombus; }
  bool CrossesRect(const TRect& rect) const override;
  std::vector<TPoint> BodyPolygon() const override;
};

class TCadYON : public TCadREC {
 public:
  TCadYON();
  LOMIRA_CAD_IDENTITY(TCadYON, "YON")
  std::optional<TPoint> InPoint() const override;
  std::optional<TPoint> OutPoint() const override;  // "ja"
  std::optional<TPoint> KuePoint() const override;  // "nein"
};

class TCadIMP : public TCadREC {
 public:
  TCadIMP();
  LOMIRA_CAD_IDENTITY(TCadIMP, "IMP")
  TCadBody Body() const override { return TCadBody::TitleBlock; }
  std::vector<TPoint> GripPoints() const override { return {}; }
  // The "#"-separated fields of Val: name, street, postcode, town, telephone, fax, e-mail,
  // project number, project name, variant, client, date.
  std::vector<std::string> Fields() const;
};

class TCadCIR : public TCadREC {
 public:
  TCadCIR();
  LOMIRA_CAD_IDENTITY(TCadCIR, "CIR")
  TCadBody Body() const override { return TCadBody::Ellipse; }
  bool CrossesRect(const TRect& rect) const override;
};

class TCadBMP : public TCadREC {
 public:
  TCadBMP();
  LOMIRA_CAD_IDENTITY(TCadBMP, "BMP")
  TCadBody Body() const override { return TCadBody::Picture; }
  void Assign(const TCadShape& source) override;
  bool Stretch = true;   // the picture fills the box
  bool Centre = false;   // centred at the box corner instead of top-left there
};

class TCadPOL : public TCadShape {
 public:
  LOMIRA_CAD_IDENTITY(TCadPOL, "POL")
  TCadBody Body() const override { return TCadBody::Polyline; }
  TWorldBounds GetExtent() const override;
  bool CrossesRect(const TRect& rect) const override;
  void MoveBy(int dx, int dy) override;
  int HandleAt(TPoint p) const override;
  std::vector<TPoint> GripPoints() const override;
  // Grip i puts point i on `to`.
  int DragGrip(int grip, TPolyPoint from, TPolyPoint to) override;
  void Assign(const TCadShape& source) override;
  std::vector<TPoint> BodyPolygon() const override;
  // Inserts p after the first segment whose bounding box holds p and that passes within
  // kInsertTolerance world units of p vertically (a vertical segment: any p in its box); without
  // such a segment p becomes the last point. Returns the index p got.
  std::size_t InsertPoint(TPolyPoint p);
  static constexpr double kInsertTolerance = 6;  // world units
  std::vector<TPolyPoint> Points;  // drawing order
};

class TCadPOG : public TCadPOL {
 public:
  TCadPOG();
  LOMIRA_CAD_IDENTITY(TCadPOG, "POG")
  TCadBody Body() const override { return TCadBody::Polygon; }
  bool CrossesRect(const TRect& rect) const override;
};

class TCadTEX : public TCadShape {
 public:
  TCadTEX();
  LOMIRA_CAD_IDENTITY(TCadTEX, "TEX")
  TCadBody Body() const override { return TCadBody::Text; }
  bool CrossesRect(const TRect& rect) const override { return BoxInsideRect(rect); }
  // Text angle in degrees (0, 90, 180, 270) from the direction and the mirrors.
  int TextAngle() const;
  // Fits the box to a text of w x h pixels and returns the pixel the text is drawn from.
  TPoint FitToText(int w, int h);
};

class TCadDim : public TCadShape {
 public:
  TCadDim();
  LOMIRA_CAD_IDENTITY(TCadDim, "Dim")
  TCadBody Body() const override { return TCadBody::Dimension; }
  TWorldBounds GetExtent() const override;
  bool CrossesRect(const TRect& rect) const override;
  void Rotate() override {}
  int HandleAt(TPoint p) const override;
  std::vector<TPoint> GripPoints() const override;
  // Grip 1 puts the first end, grip 2 the second end on `to`.
  int DragGrip(int grip, TPolyPoint from, TPolyPoint to) override;
  int GripSize() const override { return 8; }
  void Assign(const TCadShape& source) override;
  // The measured value: distance (modes "a", "r"), |X2 - X1| ("h"), |Y2 - Y1| ("v").
  double MeasuredValue() const;
  // -1 leader before P2 ("-"), +1 after P3 ("+"), 0 none: the first character of the shown
  // text (Val when set, else the number format).
  int LeaderSide() const;
  // P0..P4 in world coordinates (also left in Construction).
  std::array<TPolyPoint, 5> ConstructionPoints() const;
  char Mode = 'a';            // "a" aligned, "h" horizontal, "v" vertical, "r" radius
  double Offset = 10;         // world
  std::string NumberFormat = "%f";
  double LeaderLength = 0;    // world
  mutable std::array<TPolyPoint, 5> Construction{};
};

class TCadDOT : public TCadShape {
 public:
  TCadDOT();
  LOMIRA_CAD_IDENTITY(TCadDOT, "DOT")
  TCadBody Body() const override { return TCadBody::Marker; }
  bool CrossesRect(const TRect& rect) const override { return BoxInsideRect(rect); }
  std::optional<TPoint> InPoint() const override;
  std::optional<TPoint> OutPoint() const override;
  std::optional<TPoint> KuePoint() const override;
  std::vector<TPoint> GripPoints() const override;
};

// --- components ------------------------------------------------------------------------

class TCadK7Shape : public TCadShape {
 public:
  TCadK7Shape();
  bool IsComponent() const override { return true; }
};

class TCadEBW : public TCadK7Shape {};

class TCadRU : public TCadEBW {
 public:
  TCadRU();
  LOMIRA_CAD_IDENTITY(TCadRU, "RU")
  std::optional<TPoint> KuePoint() const override;
};

class TCadRUB : public TCadEBW {
 public:
  TCadRUB();
  LOMIRA_CAD_IDENTITY(TCadRUB, "RUB")
};

class TCadRKB : public TCadRUB {
 public:
  TCadRKB();
  LOMIRA_CAD_IDENTITY(TCadRKB, "RKB")
};

class TCadVERSICKERUNG : public TCadEBW {
 public:
  TCadVERSICKERUNG();
  TCadBody Body() const override { return TCadBody::Picture; }
  int PictureIndex = 0;  // into the tool-bar image list
};

#define LOMIRA_CAD_VERSICKERUNG(Cls, Code, Index) \
  class Cls : public TCadVERSICKERUNG {           \
   public:                                       \
    Cls() { PictureIndex = Index; }              \
    LOMIRA_CAD_IDENTITY(Cls, Code)               \
  };
LOMIRA_CAD_VERSICKERUNG(TCadVFL, "VFL", 70)
LOMIRA_CAD_VERSICKERUNG(TCadVBE, "VBE", 71)
LOMIRA_CAD_VERSICKERUNG(TCadVMU, "VMU", 72)
LOMIRA_CAD_VERSICKERUNG(TCadVRI, "VRI", 73)
LOMIRA_CAD_VERSICKERUNG(TCadVSC, "VSC", 74)
#undef LOMIRA_CAD_VERSICKERUNG

class TCadOMA : public TCadK7Shape {
 public:
  TCadOMA();
  LOMIRA_CAD_IDENTITY(TCadOMA, "OMA")
};

class TCadEST : public TCadK7Shape {
 public:
  TCadEST();
  LOMIRA_CAD_IDENTITY(TCadEST, "EST")
};

// Nets and catchments: a triangle; KUE is the rain gauge, GEW the receiving water.
class TCadKEZ : public TCadK7Shape {
 public:
  TCadKEZ();
  TCadBody Body() const override { return TCadBody::Triangle; }
  bool HitRect(const TRect& rect) const override;
  std::vector<TPoint> BodyPolygon() const override;  // apex, first and second base corner
};

#define LOMIRA_CAD_NET(Cls, Code, Color)       \
  class Cls : public TCadKEZ {                 \
   public:                                     \
    Cls() { SetSolidBrush(Color); }            \
    LOMIRA_CAD_IDENTITY(Cls, Code)             \
  };
LOMIRA_CAD_NET(TCadKEM, "KEM", kClYellow)
LOMIRA_CAD_NET(TCadKES, "KES", kClRed)
LOMIRA_CAD_NET(TCadKER, "KER", kClSkyBlue)
LOMIRA_CAD_NET(TCadAEO, "AEO", kClGreen)
LOMIRA_CAD_NET(TCadAEK, "AEK", kClAqua)
#undef LOMIRA_CAD_NET

class TCadREG : public TCadK7Shape {
 public:
  TCadREG();
  LOMIRA_CAD_IDENTITY(TCadREG, "REG")
};

class TCadK7Ellipse : public TCadK7Shape {
 public:
  TCadBody Body() const override { return TCadBody::Ellipse; }
  bool HitRect(const TRect& rect) const override;
};

class TCadCON : public TCadK7Ellipse {
 public:
  TCadCON();
  LOMIRA_CAD_IDENTITY(TCadCON, "CON")
  std::optional<TPoint> InPoint() const override;
  std::optional<TPoint> OutPoint() const override;
  std::optional<TPoint> KuePoint() const override;
};

class TCadKLG : public TCadK7Ellipse {
 public:
  TCadKLG();
  LOMIRA_CAD_IDENTITY(TCadKLG, "KLG")
};

class TCadNET : public TCadK7Shape {
 public:
  TCadNET();
  LOMIRA_CAD_IDENTITY(TCadNET, "NET")
  TCadBody Body() const override { return TCadBody::None; }
};

// Creates a shape by its type code (case-insensitive; "Chord" is accepted for "Cho"), or
// nullptr when the code names no concrete shape class.
std::unique_ptr<TCadShape> CreateShape(const std::string& code);

// Counts shapes by class.
class TShapeCounter {
 public:
  enum Index {
    KES, KER, KEM, RU, RUB, RKB, KLG, OMA, EST, CON, REG, LIN, REC, RRE, CIR, Dim, DOT, IMP,
    TEX, BMP, POG, POL, RAU, YON, AEO, AEK, VFL, VBE, VMU, VRI, VSC, kCount
  };
  void Add(const TCadShape& s);
  std::array<int, kCount> Counts{};
  int Total = 0;
};

}  // namespace lomira
