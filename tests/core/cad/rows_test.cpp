/*
 * Checks how a TCadModel turns into flat row records and back. Each shape becomes a TShapeRow
 * whose link columns hold the target's name, and the model settings become one TModRow. Each test
 * builds a model or writes rows by hand, loads them with FromRows or ApplyModRow, and checks what
 * lands on the shapes. The checks cover row order on load, cycles and self-links, unknown type
 * codes, and the fixed decimal comma in polyline point text.
 */
#include "cad/rows.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "cad/model.h"

namespace lomira {
namespace {

// A small project with every kind of attribute set to something other than its default.
void Fill(TCadModel& m) {
  // The NET shape is the project node: est and gauge hang below it, and loading falls back to it
  // when a parent link is dropped.
  TCadShape* node = m.AddShapeAt("NET", "geschlossenes Siedlungsgebiet", 0, 0);
  TCadShape* net = m.AddShapeAt("KEM", "Netz Süd", 10.5, -20.25);
  TCadShape* tank = m.AddShapeAt("RUB", "RÜB 1", 100, 0);
  TCadShape* est = m.AddShapeAt("EST", "Einleitung", 300, 0);
  TCadShape* gauge = m.AddShapeAt("REG", "Regen", 0, 200);
  // Every link kind is set so each link column carries a name; est ends up as the target of three
  // links (net GEW, tank Parent, tank KUE), which the Count check relies on.
  net->SetParent(tank);
  net->SetKUE(gauge);
  net->SetGEW(est);
  tank->SetParent(est);
  tank->SetKUE(est);
  tank->SetGEW(node);
  est->SetParent(node);
  gauge->SetParent(node);
  tank->Ausrichtung = 12;
  tank->HGespiegelt = true;
  // The three true style flags come back as the FontStyle text "bus" in the tank's row.
  tank->Font = TCadFont{"Courier New", 11, 255, 0, true, false, true, true};
  // The fourth value is the pen width, read back as 2 after loading.
  tank->Pen = TCadPen{kClBlue, TPenStyle::InsideFrame, 3, 2};
  tank->Brush = TCadBrush{kClGreen, kBrushSolid};
  tank->Solid = true;
  tank->Visible = false;
  tank->TextPos = 6;
  tank->Alignment = "C";
  tank->Format = "%d";
  // A value containing the row separator must still survive the round trip unchanged.
  tank->Val = "Wert; mit Semikolon";
  auto* pog = static_cast<TCadPOG*>(m.AddShapeAt("POG", "Fläche", 0, 0));
  // A negative fraction and a seven-digit coordinate exercise the fixed six-decimal text written
  // for polygon points.
  pog->Points = {{1.5, -2.25}, {1000000.125, 3}, {0, 0}};
  m.AddShapeAt("TEX", "Titel", 5, 5)->Val = "Titel";
  m.AddShapeAt("REC", "Kasten", 1, 2);
  // Two selections are made so the loaded copy must restore more than one selected shape.
  m.Select(m.FindByName("Kasten"));
  m.Select(est);
}

TEST(Rows, ShapesRoundTripThroughRows) {
  TCadModel original("A");
  Fill(original);
  const std::vector<TShapeRow> rows = original.ToShapeRows();
  // The tank keeps index 2 while the polygon sits at index 4, so the selected Einleitung is no
  // longer in its insertion slot.
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[2].Typ, "RUB");
  EXPECT_EQ(rows[2].Parent, "Einleitung");
  EXPECT_EQ(rows[2].GEW, "geschlossenes Siedlungsgebiet");
  EXPECT_EQ(rows[2].FontStyle, "bus");
  // Points are written as x;y pairs with six decimals, a decimal comma and a closing semicolon;
  // 1.5 becomes "1,500000;".
  EXPECT_EQ(rows[4].Val, "1,500000;-2,250000;1000000,125000;3,000000;0,000000;0,000000;");

  TCadModel copy("B");
  ASSERT_TRUE(copy.FromRows(nullptr, rows));
  // Writing the loaded copy must give identical rows, so every column is read back and none is
  // lost.
  EXPECT_EQ(copy.ToShapeRows(), rows);

  // Attributes and links arrive on the shapes themselves.
  const TCadShape* tank = copy.FindByName("RÜB 1");
  const TCadShape* est = copy.FindByName("Einleitung");
  EXPECT_EQ(tank->Parent(), est);
  EXPECT_EQ(tank->KUE(), est);
  EXPECT_EQ(est->Count(), 3);  // the net's GEW and the tank's Parent and KUE
  EXPECT_EQ(tank->Font.Name, "Courier New");
  EXPECT_TRUE(tank->Font.StrikeOut);
  EXPECT_EQ(tank->Pen.Width, 2);
  EXPECT_FALSE(tank->Visible);
  const auto* pog = dynamic_cast<const TCadPOG*>(copy.FindByName("Fläche"));
  ASSERT_NE(pog, nullptr);
  EXPECT_EQ(pog->Points.size(), 3u);
  EXPECT_EQ(pog->Points[1], (TPolyPoint{1000000.125, 3}));
  // For a polygon the Val column is consumed into Points on load and left empty on the shape.
  EXPECT_TRUE(pog->Val.empty());
  EXPECT_TRUE(copy.AnySelected());
  EXPECT_EQ(copy.SelectedShapes().size(), 2u);
}

TEST(Rows, PolylinePointsUseTheDecimalCommaWhateverTheLocaleAndReadEitherSeparator) {
  // Passing nullptr only queries the locale; the name is copied because a later setlocale call may
  // overwrite the returned buffer.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may not exist; the result must not depend on it
  EXPECT_EQ(FormatPolyPoints({{0.5, -1}}), "0,500000;-1,000000;");
  // The numeric locale is restored so later tests do not run under the changed setting.
  std::setlocale(LC_NUMERIC, saved.c_str());

  // "1,5" and "2.25" form the first pair; "abc" reads as 0 and pairs with "4"; the lone "7" has no
  // partner.
  const std::vector<TPolyPoint> pts = ParsePolyPoints("1,5;2.25;abc;4;7");
  ASSERT_EQ(pts.size(), 2u);  // the incomplete last pair is dropped
  EXPECT_EQ(pts[0], (TPolyPoint{1.5, 2.25}));
  EXPECT_EQ(pts[1], (TPolyPoint{0, 4}));  // an unreadable number gives 0
}

TEST(Rows, LoadingMovesTheProjectNodeFirstAndTheSelectionLast) {
  std::vector<TShapeRow> rows(4);
  rows[0].Name = "A";
  rows[0].Typ = "RU";
  rows[0].Selected = true;
  rows[0].Parent = "fehlt";  // unknown name: no link
  rows[1].Name = "geschlossenes Siedlungsgebiet";
  rows[1].Typ = "NET";
  rows[1].Selected = true;  // the project node is never selected
  rows[2].Name = "B";
  // The lower-case type code is accepted because codes are matched without regard to case.
  rows[2].Typ = "kem";
  rows[2].Parent = "A";
  rows[3].Name = "C";
  rows[3].Typ = "Cho";
  // Only the second corner is given; the chord's arc end points are derived from it on load.
  rows[3].X2 = 40;
  rows[3].Y2 = 20;
  TCadModel m("M");
  ASSERT_TRUE(m.FromRows(nullptr, rows));
  ASSERT_EQ(m.Count(), 4);
  // The NET row was second in the input but is moved to the front.
  EXPECT_EQ(m.Items(0)->TypeCode(), "NET");
  EXPECT_FALSE(m.Items(0)->Selected);
  // The selected row A was first in the input and is moved to the end.
  EXPECT_EQ(m.Items(3)->Name, "A");
  EXPECT_EQ(m.FindByName("A")->Parent(), nullptr);
  EXPECT_EQ(m.FindByName("B")->Parent(), m.FindByName("A"));
  // A chord's arc points follow the loaded box.
  const auto* chord = dynamic_cast<const TCadChord*>(m.FindByName("C"));
  ASSERT_NE(chord, nullptr);
  EXPECT_EQ(chord->StartX, 40);
  EXPECT_EQ(chord->EndY, 20);
}

TEST(Rows, DamagedRowsAreReportedNotFollowed) {
  // A -> B -> A: the second link would close a cycle.
  std::vector<TShapeRow> rows(3);
  rows[0].Name = "n";
  rows[0].Typ = "NET";
  rows[1].Name = "A";
  rows[1].Typ = "RUB";
  rows[1].Parent = "B";
  rows[2].Name = "B";
  rows[2].Typ = "RUB";
  rows[2].Parent = "A";
  rows[2].KUE = "B";  // a link to itself
  TCadModel m("M");
  std::vector<std::string> protocol;
  // With a protocol vector the load still succeeds and each dropped link is reported as one
  // message.
  ASSERT_TRUE(m.FromRows(nullptr, rows, &protocol));
  EXPECT_EQ(m.FindByName("A")->Parent(), m.FindByName("B"));
  // B's link to A would close the cycle A -> B -> A, so it is dropped and B is placed under the
  // project node instead.
  EXPECT_EQ(m.FindByName("B")->Parent(), m.Items(0));  // falls back to the project node
  EXPECT_EQ(m.FindByName("B")->KUE(), nullptr);
  EXPECT_EQ(protocol,
            (std::vector<std::string>{
                "Die Verbindung von B zu A würde einen Kreislauf schließen und wurde entfernt.",
                "Die Verbindung von B zu B würde einen Kreislauf schließen und wurde entfernt."}));

  // An unknown type code fails the whole load instead of skipping the row.
  rows[2].Typ = "XYZ";
  const TResult<void> r = m.FromRows(nullptr, rows);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "Unbekannter Zeichnungstyp \"XYZ\" in Zeile 3 (\"B\").");
  EXPECT_EQ(r.error().kind, TFehlerKind::Reference);
  EXPECT_EQ(r.error().line, 3);
  // A failed load leaves the model empty, with no partly loaded shapes.
  EXPECT_EQ(m.Count(), 0);
}

TEST(Rows, SettingsRowRoundTripsAndChecksItsValues) {
  TCadModel a("A");
  a.Settings.OrgX = 12.5;
  a.Settings.OrgY = -7;
  a.Settings.Zoom = 3;
  a.Settings.GridMajor = 50;
  a.Settings.GridMinor = 10;
  a.Settings.GridColor = 255;
  a.Settings.ShowGEW = true;
  a.Settings.ShowREG = false;
  a.Settings.SelPen.Width = 2;
  a.DrawingFont.Bold = true;
  a.AmRaster = true;
  const TModRow row = a.ToModRow();
  // The Name column carries "4.0", not the model name "A".
  EXPECT_EQ(row.Name, "4.0");
  EXPECT_EQ(row.FontStyle, "b");

  TCadModel b("B");
  // Applying the row to a fresh model and writing it out again must reproduce it exactly.
  b.ApplyModRow(row);
  EXPECT_EQ(b.ToModRow(), row);

  // An old row without the last three columns keeps those flags; a broken zoom is kept out,
  // grid steps go through the checking setters.
  TModRow old = row;
  // Resetting the optionals mimics the shorter row: ShowREG was false in the row but stays at C's
  // own value true.
  old.ShowBUE.reset();
  old.ShowREG.reset();
  old.ShowGrid.reset();
  // A zoom of 0 is refused and C keeps its 0.9; GridMinor 500 is taken, while GridMajor -3 is not
  // and ends equal to the minor step.
  old.Zoom = 0;
  old.GridMinor = 500;
  old.GridMajor = -3;
  TCadModel c("C");
  std::vector<std::string> protocol;
  c.ApplyModRow(old, &protocol);
  EXPECT_TRUE(c.Settings.ShowREG);
  EXPECT_EQ(c.Settings.Zoom, 0.9);
  EXPECT_EQ(c.Settings.GridMinor, 500);
  EXPECT_EQ(c.Settings.GridMajor, 500);
  // Exactly one message is logged for these repairs.
  EXPECT_EQ(protocol.size(), 1u);
}

}  // namespace
}  // namespace lomira
