// Shape rendering: every shape class against small reference pictures, and the rules that
// decide what is drawn (connection dots, arrowheads, hidden targets, texts).
#include <QFontMetrics>
#include <QPainter>

#include <functional>
#include <numbers>

#include "cad/shape_renderer.h"
#include "cad_test_support.h"

namespace lomira::gui::test {
namespace {

// Adds nothing to GuiTest; every test below builds its own Drawing, so no scene carries over from
// one test to the next.
class RenderTest : public GuiTest {};

// One entry of the picture table. name serves both as the trace label and as the name of the
// reference picture. width, height and zoom go straight to the Drawing constructor. build fills
// the empty drawing before it is rendered.
struct RenderCase {
  const char* name;
  int width, height;
  double zoom;
  std::function<void(Drawing&)> build;
};

// Only sets the direction through SetDirection. The values used in this file are 3, 6 and 12; a
// shape that never passes through here keeps its default direction.
void Dir(TCadShape* s, int d) { s->SetDirection(d); }
// Overwrites both corners directly, replacing the size that add gave the shape. Only a shape that
// is a TCadArc has ResetArcPoints called afterwards, so its arc points are reset for the new
// corners; for every other shape the cast fails and nothing more happens.
void Box(TCadShape* s, double x1, double y1, double x2, double y2) {
  s->X1 = x1;
  s->Y1 = y1;
  s->X2 = x2;
  s->Y2 = y2;
  if (auto* a = dynamic_cast<TCadArc*>(s)) a->ResetArcPoints();
}

// Walked in order by the first test. Each entry renders one scene at its own canvas size.
// Coordinates are world units, and every zoom is 1 except in the last entry, which uses 2.5.
const RenderCase kCases[] = {
    {"nets", 330, 90, 1,
     [](Drawing& d) {
       // One net of each kind, in the four flow directions and mirrored.
       Dir(d.add("KEM", "KEM", 10, 10), 6);
       Dir(d.add("KES", "KES", 75, 10), 3);
       d.add("KER", "KER", 140, 10);
       Dir(d.add("AEO", "AEO", 205, 10), 12);
       TCadShape* aek = d.add("AEK", "AEK", 270, 10);
       Dir(aek, 3);
       // Mirrors only the fifth net, so the picture holds exactly one mirrored shape next to four
       // unmirrored ones.
       aek->HGespiegelt = true;
     }},
    {"structures", 330, 100, 1,
     [](Drawing& d) {
       Dir(d.add("RU", "RU", 10, 15), 6);
       d.add("RUB", "RUB", 70, 15);
       Dir(d.add("RKB", "RKB", 150, 10), 6);
       d.add("OMA", "OMA", 215, 15);
     }},
    {"round_discharge_gauge", 330, 100, 1,
     [](Drawing& d) {
       d.add("KLG", "KLG", 10, 20);
       d.add("CON", "CON", 80, 40);
       d.add("EST", "EST", 110, 35);
       Dir(d.add("EST", "EST.2", 180, 15), 6);
       d.add("REG", "REG", 230, 15);
     }},
    {"infiltration", 290, 80, 1,
     [](Drawing& d) {
       const char* codes[] = {"VFL", "VBE", "VMU", "VRI", "VSC"};
       for (int i = 0; i < 5; ++i) Dir(d.add(codes[i], codes[i], 10 + 55.0 * i, 10), 6);
     }},
    {"links", 300, 200, 1,
     [](Drawing& d) {
       // ShowGEW is set in this case only, next to the SetGEW links made below.
       d.view.ShowGEW = true;
       TCadShape* reg = d.add("REG", "REG", 10, 140);
       TCadShape* kem = d.add("KEM", "KEM", 120, 140);
       Dir(kem, 6);
       TCadShape* rub = d.add("RUB", "RUB", 110, 60);
       Dir(rub, 6);
       TCadShape* klg = d.add("KLG", "KLG", 20, 10);
       TCadShape* est = d.add("EST", "EST", 230, 20);
       // Each of the three link kinds (parent, KUE and GEW) appears at least twice among KEM and
       // RUB, so all three are in the picture.
       kem->SetParent(rub);
       kem->SetKUE(reg);
       kem->SetGEW(est);
       rub->SetParent(klg);
       rub->SetKUE(est);
       rub->SetGEW(klg);
       TCadShape* con = d.add("CON", "CON", 200, 100);
       // Only CON has LinkArrows cleared, so its parent link to EST is drawn with that flag off,
       // beside the links that keep it on.
       con->LinkArrows = false;
       con->SetParent(est);
     }},
    {"selection", 300, 110, 1,
     [](Drawing& d) {
       TCadShape* rec = d.add("REC", "REC", 10, 20);
       Box(rec, 10, 20, 70, 80);
       TCadShape* lin = d.add("LIN", "LIN", 90, 20);
       Box(lin, 90, 20, 140, 90);
       // The cast is assumed to succeed. The point list assigned below replaces the (0, 0)
       // position given to add.
       auto* pol = dynamic_cast<TCadPOL*>(d.add("POG", "POG", 0, 0));
       pol->Points = {{160, 20}, {200, 90}, {230, 30}};
       TCadShape* ru = d.add("RU", "RU", 240, 30);
       // All four are selected, so the picture shows the selection of a box, a line, a polygon and
       // a component together.
       for (TCadShape* s : {rec, lin, static_cast<TCadShape*>(pol), ru}) d.model->Select(s);
     }},
    {"boxes_with_text", 360, 100, 1,
     [](Drawing& d) {
       TCadShape* rec = d.add("REC", "REC", 10, 20);
       Box(rec, 10, 20, 80, 80);
       // The text is far wider than the 70-unit box, so the picture shows how box text is cut off.
       rec->Val = "Ein langer Text, der nicht in den Kasten passt und abgeschnitten wird";
       TCadShape* rre = d.add("RRE", "RRE", 95, 20);
       Box(rre, 95, 20, 160, 80);
       rre->Val = "rund";
       // RAU gets no Val, so this box is drawn without text.
       TCadShape* rau = d.add("RAU", "RAU", 175, 20);
       Box(rau, 175, 20, 235, 80);
       TCadShape* yon = d.add("YON", "YON", 250, 20);
       Box(yon, 250, 20, 350, 80);
       yon->Val = "Frage?";
     }},
    {"ellipse_arcs", 330, 90, 1,
     [](Drawing& d) {
       TCadShape* cir = d.add("CIR", "CIR", 10, 10);
       Box(cir, 10, 10, 80, 70);
       cir->Brush = TCadBrush{kClAqua, kBrushSolid};
       d.add("Arc", "Arc", 95, 15);
       d.add("Cho", "Cho", 160, 15);
       TCadShape* pie = d.add("PIE", "PIE", 220, 0);
       Box(pie, 220, 0, 300, 80);
       pie->Brush = TCadBrush{kClYellow, 4};  // hatched
     }},
    {"lines_markers", 330, 100, 1,
     [](Drawing& d) {
       TCadShape* lin = d.add("LIN", "LIN", 10, 20);
       Box(lin, 10, 20, 110, 70);
       lin->Val = "Sammler";
       // A dashed blue pen of width 1, so the picture shows the line style together with its text.
       lin->Pen = TCadPen{kClBlue, TPenStyle::Dash, kPenModeCopy, 1};
       auto* pol = dynamic_cast<TCadPOL*>(d.add("POL", "POL", 0, 0));
       pol->Points = {{130, 20}, {150, 80}, {170, 30}, {190, 70}};
       const char* marks[] = {"+", "o", "x", "*"};
       // Each of the four markers gets a 20 x 20 box, 28 units right of the one before, and its
       // own symbol as Val.
       for (int i = 0; i < 4; ++i) {
         TCadShape* dot = d.add("DOT", marks[i], 210 + 28.0 * i, 40);
         Box(dot, 210 + 28.0 * i, 40, 230 + 28.0 * i, 60);
         dot->Val = marks[i];
       }
     }},
    {"texts", 300, 160, 1,
     [](Drawing& d) {
       // The three arrays run in parallel, so entry i gives the direction, x and y of the i-th
       // text; T9 is at (20, 120).
       const int dirs[] = {9, 3, 6, 12};
       const double xs[] = {20, 150, 20, 200};
       const double ys[] = {120, 120, 10, 10};
       for (int i = 0; i < 4; ++i) {
         TCadShape* t = d.add("TEX", dirs[i] == 9 ? "T9" : dirs[i] == 3 ? "T3" : dirs[i] == 6 ? "T6" : "T12",
                              xs[i], ys[i]);
         t->Val = "Straße " + std::to_string(dirs[i]);
         t->Ausrichtung = dirs[i];
         // A yellow brush makes the background area of each turned text visible in the picture.
         t->Brush.Color = kClYellow;
       }
     }},
    {"dimensions", 300, 170, 1,
     [](Drawing& d) {
       // Builds a TCadDim from two measured points, a Mode letter and a printf-like NumberFormat.
       // The "leader" entry puts a '+' in front of its pattern; the dimension text test below
       // shows that such a leading mark is not printed.
       auto dim = [&](const char* name, char mode, double x1, double y1, double x2, double y2,
                      const char* fmt) {
         auto* s = dynamic_cast<TCadDim*>(d.add("Dim", name, x1, y1));
         s->X2 = x2;
         s->Y2 = y2;
         s->Mode = mode;
         s->NumberFormat = fmt;
       };
       dim("a", 'a', 20, 140, 140, 160, "%.1f");
       dim("h", 'h', 170, 150, 280, 130, "%.0f m");
       dim("v", 'v', 20, 20, 40, 110, "%.0f");
       dim("r", 'r', 120, 40, 160, 80, "R %.0f");
       dim("leader", 'a', 180, 40, 230, 40, "+%.0f");
     }},
    {"title_block", 420, 190, 1,
     [](Drawing& d) {
       TCadShape* t = d.add("IMP", "IMP", 10, 10);
       // The value holds the title-block fields, separated by '#'.
       t->Val =
           "Ingenieurbüro Muster#Hauptstraße 1#12345#Musterstadt#0123 4567#0123 4568#a@b.de#"
           "2024-1#Nachweis Mischwasser#Variante A#Stadtwerke#12.03.2025";
     }},
    {"picture_placeholder", 120, 90, 1,
     [](Drawing& d) {
       TCadShape* b = d.add("BMP", "BMP", 10, 10);
       Box(b, 10, 10, 110, 80);
       // The file name does not exist, so the placeholder for a missing picture is drawn.
       b->Val = "fehlt.png";
     }},
    {"zoomed", 200, 160, 2.5,
     [](Drawing& d) {
       // At zoom 2.5 the net and the text box are scaled together, so the picture checks that the
       // scaling applies to both.
       TCadShape* kem = d.add("KEM", "KEM.1", 5, 20);
       Dir(kem, 6);
       TCadShape* rec = d.add("REC", "REC", 40, 5);
       Box(rec, 40, 5, 75, 55);
       rec->Val = "zoom";
     }},
};

TEST_F(RenderTest, EveryShapeClassMatchesItsReferencePicture) {
  // Every case gets a fresh Drawing, so no shape or selection leaks into the next case.
  // SCOPED_TRACE names the case that fails, and MatchesReference compares the rendering with the
  // stored picture that has the same name.
  for (const RenderCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Drawing d(c.width, c.height, c.zoom);
    c.build(d);
    EXPECT_TRUE(MatchesReference(Render(d), QString::fromLatin1(c.name)));
  }
}

// Renders the whole drawing again on every call, so any change made between two calls shows in the
// pixel.
QRgb PixelAt(Drawing& d, int x, int y) { return Render(d).pixel(x, y); }

// The box 10..23 (width 13) is 26 px wide at zoom 2 and has no arrow; 10..24 is 28 px wide and
// does. Yellow has a green value of 255, so a green value below 100 at the centre means the dark
// arrow shaft is there.
TEST_F(RenderTest, FlowArrowAndConnectionDotsOnlyOnComponentsWiderThanThirteenUnits) {
  // A downward net at zoom 2: the arrow runs through the centre of the triangle.
  struct Case { double width; bool arrow; };
  for (const Case c : {Case{13, false}, Case{14, true}}) {
    SCOPED_TRACE(c.width);
    Drawing d(100, 140, 2);
    TCadShape* kem = d.add("KEM", "K", 10, 10);
    Dir(kem, 6);
    Box(kem, 10, 10, 10 + c.width, 60);
    // TextPos is set to 0 for both widths, so the probe at the centre sees the same text settings
    // in both cases.
    kem->TextPos = 0;
    const int mx = d.view.ScreenX(kem->CentreX()), my = d.view.ScreenY(kem->CentreY());
    const QRgb centre = PixelAt(d, mx, my);
    if (c.arrow) {
      EXPECT_LT(qGreen(centre), 100) << "arrow shaft expected";
    } else {
      EXPECT_EQ(QColor(centre), QColor(Qt::yellow)) << "plain yellow fill expected";
    }
  }
}

// The arrowhead of the RU-to-KLG link sits halfway between OutPoint and InPoint. When RU is not
// selected its inside is yellow; when RU is selected its inside stays white.
TEST_F(RenderTest, SelectedShapeDrawsItsLinkArrowheadsUnfilled) {
  for (bool selected : {false, true}) {
    SCOPED_TRACE(selected);
    Drawing d(200, 100);
    TCadShape* ru = d.add("RU", "RU", 10, 30);  // yellow, flowing left: OutPoint at its left
    Dir(ru, 3);
    TCadShape* klg = d.add("KLG", "KLG", 140, 30);
    ru->SetParent(klg);
    ru->TextPos = klg->TextPos = 0;
    if (selected) d.model->Select(ru);
    const TPoint from = *ru->OutPoint(), to = *klg->InPoint();
    // The angle points from the tip back along the line towards the RU end.
    const double a = std::atan2(static_cast<double>(from.y) - to.y, from.x - to.x);
    const TPoint tip{(from.x + to.x) / 2, (from.y + to.y) / 2};
    // 6 px back from the tip and 2 px beside the line: inside the arrowhead.
    const int x = tip.x + static_cast<int>(std::lround(6 * std::cos(a) - 2 * std::sin(a)));
    const int y = tip.y + static_cast<int>(std::lround(6 * std::sin(a) + 2 * std::cos(a)));
    const QColor inside(PixelAt(d, x, y));
    EXPECT_EQ(inside, selected ? QColor(Qt::white) : QColor(Qt::yellow));
  }
}

// Hiding the target removes the drawn link, but Parent still returns KLG.
TEST_F(RenderTest, LinkToHiddenTargetIsNotDrawnButKept) {
  Drawing d(200, 100);
  TCadShape* ru = d.add("RU", "RU", 10, 30);
  Dir(ru, 3);
  TCadShape* klg = d.add("KLG", "KLG", 140, 30);
  ru->SetParent(klg);
  ru->LinkArrows = false;
  const TPoint from = *ru->OutPoint(), to = *klg->InPoint();
  // The probe is 10 px left of the link's midpoint, on the row of RU's OutPoint, so it lies on the
  // line while the line is drawn.
  const int x = (from.x + to.x) / 2 - 10, y = from.y;
  EXPECT_NE(QColor(PixelAt(d, x, y)), QColor(Qt::white));
  klg->Visible = false;
  EXPECT_EQ(QColor(PixelAt(d, x, y)), QColor(Qt::white));
  EXPECT_EQ(ru->Parent(), klg);
}

// With the unknown symbol '#', the unselected render equals an all-white image. Both are compared
// as RGB32, so a different image format cannot make them unequal. Once the marker is selected, the
// pixel 8 px left of its InPoint is black, which is its grip frame.
TEST_F(RenderTest, MarkerWithUnknownSymbolDrawsOnlyItsGripWhenSelected) {
  Drawing d(60, 60, 2);
  TCadShape* dot = d.add("DOT", "D", 5, 5);
  dot->Val = "#";
  const QImage plain = Render(d);
  EXPECT_EQ(plain.convertToFormat(QImage::Format_RGB32), [&] {
    QImage white(plain.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    return white;
  }());
  d.model->Select(dot);
  const TPoint c = *dot->InPoint();
  EXPECT_EQ(QColor(Render(d).pixel(c.x - 8, c.y)), QColor(Qt::black)) << "grip frame";
}

// TextShapeText shows the pattern filled with Val only when they fit. A number pattern such as
// "%d" or "%5.1f", or a malformed pattern, shows Val unchanged, and an empty pattern shows
// nothing.
TEST_F(RenderTest, TextShapeFallsBackToItsValueWhenThePatternDoesNotFit) {
  struct Case { const char* format; const char* val; const char* shown; };
  const Case cases[] = {
      {"%s", "Kläranlage", "Kläranlage"},
      {"Becken: %s", "B1", "Becken: B1"},
      {"%d", "abc", "abc"},        // a number pattern on a text
      {"%5.1f", "12", "12"},
      {"%", "x", "x"},             // malformed
      {"", "leer", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // A bare TCadTEX with no model or view, so only Format and Val decide the result.
    TCadTEX t;
    t.Format = c.format;
    t.Val = c.val;
    EXPECT_EQ(TextShapeText(t), QString::fromUtf8(c.shown));
  }
}

// The first point is left at its default, which the comment above takes as (0, 0). The expected
// strings use a decimal comma. A leading '-' in the pattern is not printed. A Val beginning with
// '+' is shown without that mark, and in place of the number. An unknown conversion gives the
// plain value "50".
TEST_F(RenderTest, DimensionTextFromPatternOrValueWithoutLeaderMark) {
  struct Case { const char* format; const char* val; char mode; const char* shown; };
  // Measured points (0, 0) and (30, 40): distance 50, horizontal 30, vertical 40.
  const Case cases[] = {
      {"%f", "", 'a', "50,000000"},
      {"%.1f m", "", 'h', "30,0 m"},
      {"-%.0f", "", 'v', "40"},
      {"%f", "+Radius", 'r', "Radius"},
      {"%q", "", 'a', "50"},  // not understood: the plain value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    TCadDim dim;
    dim.X2 = 30;
    dim.Y2 = 40;
    dim.Mode = c.mode;
    dim.NumberFormat = c.format;
    dim.Val = c.val;
    EXPECT_EQ(DimensionText(dim), QString::fromUtf8(c.shown));
  }
}

// w is the width of "abcd" plus 1 px, so exactly four of these characters fit on a line. Ten
// characters then break into 4 + 4 + 2. A limit of 2 drops the last part, and a limit of 0 or an
// empty text gives no lines.
TEST_F(RenderTest, BoxTextBreaksCharacterWiseWithinWidthAndLineLimit) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(12);
  const QFontMetrics fm(f);
  const int w = fm.horizontalAdvance(QStringLiteral("abcd")) + 1;
  struct Case { const char* text; int maxLines; QStringList lines; };
  const Case cases[] = {
      {"abcdabcdab", 5, {"abcd", "abcd", "ab"}},
      {"abcdabcdab", 2, {"abcd", "abcd"}},  // the rest is not drawn
      {"ab", 0, {}},
      {"", 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BreakIntoLines(QString::fromUtf8(c.text), fm, w, c.maxLines), c.lines);
  }
  // Narrower than one character: one character per line, never an endless loop.
  EXPECT_EQ(BreakIntoLines(QStringLiteral("WWW"), fm, 1, 10),
            QStringList({"W", "W", "W"}));
}

TEST_F(RenderTest, TextBoxFollowsTheTextAndTheTurnedTextStaysInsideIt) {
  for (int dir : {9, 3, 6, 12}) {
    SCOPED_TRACE(dir);
    // The brush and the font have the same colour, so the text box looks red all over, whether a
    // point falls on a glyph or on the background.
    Drawing d(200, 200, 1, 0, 0);
    TCadShape* t = d.add("TEX", "T", 50, 50);
    t->Val = "Wehr";
    t->Ausrichtung = dir;
    t->Brush.Color = kClRed;
    t->Font.Color = kClRed;  // glyphs and background alike
    const QImage img = Render(d);
    const TRect b = t->ScreenBox();
    // Directions 9 and 3 give a box that is wider than tall; 6 and 12 turn the text, so the box is
    // taller than wide.
    const bool turned = dir == 6 || dir == 12;
    EXPECT_GT(turned ? b.bottom - b.top : b.right - b.left,
              turned ? b.right - b.left : b.bottom - b.top);
    // The red background of the text fills the middle of the box.
    EXPECT_EQ(QColor(img.pixel((b.left + b.right) / 2, (b.top + b.bottom) / 2)).red(), 255);
    // Points 2 px inside two opposite corners must be red as well, so the coloured area covers the
    // whole box and not only its middle.
    EXPECT_EQ(QColor(img.pixel(b.left + 2, b.top + 2)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(b.right - 2, b.bottom - 2)), QColor(Qt::red));
  }
}

// Widths are given in tenths of a millimetre. For 5 at 600 dpi: 0.5 mm / 25.4 * 600 = 11.8, which
// gives 12 px. For 10 at 254 dpi: exactly 10 px. Both 1 at 96 dpi (0.38 px) and 0 at 600 dpi give
// 1 px.
TEST_F(RenderTest, PrintedLinesTakeTheirWidthInTenthsOfAMillimetre) {
  struct Case { int width; double dpi; int pixels; };
  for (const Case c : {Case{5, 600, 12}, Case{10, 254, 10}, Case{1, 96, 1}, Case{0, 600, 1}}) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(PrintPenWidth(c.width, c.dpi), c.pixels);
  }
  // A flat rectangle prints as a line; a hidden shape not at all.
  QImage img(50, 20, QImage::Format_RGB32);
  img.fill(Qt::white);
  TCadREC rec;
  rec.Pen.Color = kClBlue;
  {
    QPainter p(&img);
    // The target rectangle is only 1 px high, yet the pixel at (25, 10) must turn blue.
    PrintShape(p, rec, QRect(5, 10, 40, 1), 96);
  }
  EXPECT_EQ(QColor(img.pixel(25, 10)), QColor(Qt::blue));
  img.fill(Qt::white);
  // After the image is wiped, the hidden rectangle must leave it untouched.
  rec.Visible = false;
  {
    QPainter p(&img);
    PrintShape(p, rec, QRect(5, 10, 40, 1), 96);
  }
  EXPECT_EQ(QColor(img.pixel(25, 10)), QColor(Qt::white));
}

TEST_F(RenderTest, ColoursAreBlueGreenRedIntegers) {
  // TColor keeps red in the low byte, so kClRed comes out as red and kClBlue as blue.
  EXPECT_EQ(ToQColor(kClRed), QColor(255, 0, 0));
  EXPECT_EQ(ToQColor(kClBlue), QColor(0, 0, 255));
  EXPECT_EQ(ToQColor(kClSkyBlue), QColor(166, 202, 240));
  EXPECT_EQ(ToQColor(0x1FFFFFFF).alpha(), 0);               // none
  EXPECT_EQ(ToQColor(static_cast<TColor>(0xFF000005)), QColor(Qt::white));  // window colour
}

}  // namespace
}  // namespace lomira::gui::test
