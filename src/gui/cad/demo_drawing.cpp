/*
 * Fills a model with a sample drawing: catchments, structures and infiltration facilities linked
 * into a drainage network, plus graphic shapes placed to the right of it from x 820 on. Every
 * shape is created through Add, by type code and position. Boxed graphics then get their size from
 * Box. Some elements get design inputs through a dynamic_cast on the element behind their shape.
 * The links are set only after every shape they join exists.
 */
#include "cad/demo_drawing.h"

#include <string>
#include <tuple>

#include "cad/model.h"
#include "cad/shapes.h"
#include "model/element.h"
#include "model/infiltration.h"
#include "model/nets.h"
#include "model/nodes.h"

namespace lomira::gui {

namespace {

// Places a shape by type code at world (x, y). A direction of 0 keeps the shape's default, so
// SetDirection is called only for nonzero values. Returns what AddShapeAt returns, null included.
TCadShape* Add(TCadModel& m, const char* code, const std::string& name, double x, double y,
               int direction = 0) {
  TCadShape* s = m.AddShapeAt(code, name, x, y);
  if (s && direction != 0) s->SetDirection(direction);
  return s;
}

// Moves the second corner relative to the first: a shape at (820, 560) with Box(160, 50) spans to
// (980, 610). Arcs, pies and chords also need ResetArcPoints, since their start and end points
// depend on the box.
void Box(TCadShape* s, double w, double h) {
  s->X2 = s->X1 + w;
  s->Y2 = s->Y1 + h;
  if (auto* a = dynamic_cast<TCadArc*>(s)) a->ResetArcPoints();
}

}  // namespace

void BuildDemoDrawing(TCadModel& m) {
  // The net node comes first because later SetParent calls hang the rain gauge, the discharge
  // point, VFL and the infiltration column under it.
  TCadShape* net = Add(m, "NET", "geschlossenes Siedlungsgebiet", 0, 0);

  // Rain gauge over the catchments.
  TCadShape* reg = Add(m, "REG", "Regenschreiber", 240, 520);

  // Catchments and nets, flowing down.
  TCadShape* kem = Add(m, "KEM", "MW Nord", 0, 380, 6);
  TCadShape* kes = Add(m, "KES", "SW Ost", 140, 380, 6);
  TCadShape* ker = Add(m, "KER", "RW Gewerbe", 280, 380, 6);
  TCadShape* aeo = Add(m, "AEO", "Waldhang", 420, 380, 6);
  TCadShape* aek = Add(m, "AEK", "Dächer", 560, 380, 6);

  // Structures.
  TCadShape* ru = Add(m, "RU", "RÜ 1", 0, 240, 6);
  TCadShape* rub = Add(m, "RUB", "RÜB Mitte", 140, 220, 6);
  TCadShape* rkb = Add(m, "RKB", "RKB Gewerbe", 280, 220, 6);
  TCadShape* oma = Add(m, "OMA", "Mulde West", 420, 220, 6);
  TCadShape* vfl = Add(m, "VFL", "VF 1", 560, 240, 6);
  TCadShape* klg = Add(m, "KLG", "Kläranlage", 70, 80, 6);
  TCadShape* con = Add(m, "CON", "CON.1", 320, 110);
  TCadShape* est = Add(m, "EST", "Einleitung Bach", 420, 60, 3);

  // The other infiltration facilities in a column.
  const char* codes[] = {"VBE", "VMU", "VRI", "VSC"};
  const char* names[] = {"Becken", "Mulde", "Rigole", "Schacht"};
  TCadShape* last = aek;
  // The shapes are stacked at x 700 at y 380, 280, 180 and 80.
  for (int i = 0; i < 4; ++i) {
    TCadShape* v = Add(m, codes[i], names[i], 700, 380 - 100.0 * i, 6);
    v->SetParent(net);
    last = v;
  }
  (void)last;

  // Sizes and areas for the components whose built-in inputs are zero, so that their forms
  // show design values (the drawing has elements when it is a project).
  if (auto* e = dynamic_cast<TVBE*>(ElementOf(m.Items(m.Count() - 4)))) {
    e->LS = 20;
    e->BS = 8;
    e->M = 2;
  }
  if (auto* e = dynamic_cast<TVMU*>(ElementOf(m.Items(m.Count() - 3)))) {
    e->L = 30;
    e->B = 2;
    e->Z = 0.3;
    e->M = 3;
  }
  if (auto* e = dynamic_cast<TAEO*>(ElementOf(aeo))) {
    for (const auto& [name, area, cn] : {std::tuple{"Wald", 12.0, 60.0}, std::tuple{"Wiese", 5.0, 70.0}}) {
      THRU unit;
      unit.Bezeichnung = name;
      unit.AE = area;
      unit.CN = cn;
      e->HRUs.push_back(unit);
    }
  }
  if (auto* e = dynamic_cast<TAEK*>(ElementOf(aek))) {
    e->Areas = {TAE{"Dach Halle", 0.8, 100, 1.0, 1}, TAE{"Hof", 0.4, 80, 0.9, 2}};
  }

  // Every catchment gets a KUE link to the rain gauge and a GEW link to the discharge point.
  for (TCadShape* n : {kem, kes, ker, aeo, aek}) {
    n->SetKUE(reg);
    n->SetGEW(est);
  }
  // Parent links form the flow tree, e.g. kem → ru → klg → con → est → net. rkb and oma join
  // directly at con, and vfl at net.
  kem->SetParent(ru);
  kes->SetParent(rub);
  ker->SetParent(rkb);
  aeo->SetParent(oma);
  aek->SetParent(vfl);
  ru->SetParent(klg);
  ru->SetKUE(con);
  rub->SetParent(klg);
  rub->SetKUE(con);
  rub->SetGEW(est);
  rkb->SetParent(con);
  oma->SetParent(con);
  oma->SetKUE(est);
  vfl->SetParent(net);
  klg->SetParent(con);
  con->SetParent(est);
  est->SetParent(net);
  reg->SetParent(net);

  // Graphics to the right of the network.
  TCadShape* title = Add(m, "IMP", "Beschriftungsfeld", 820, 20);
  // Val holds twelve fields separated by '#'. The title block painter reads them through Fields()
  // and pads a shorter list to twelve.
  title->Val =
      "Ingenieurbüro Muster#Hauptstraße 1#12345#Musterstadt#0123 4567#0123 4568#info@muster.de#"
      "2024-017#Nachweis Mischwasser Musterstadt#Variante A#Stadtwerke Musterstadt#12.03.2025";

  TCadShape* lin = Add(m, "LIN", "LIN.1", 820, 560);
  Box(lin, 160, 50);
  lin->Val = "Hauptsammler";
  // Polygons are created at (0, 0) and take their outline from Points alone.
  auto* pol = dynamic_cast<TCadPOL*>(Add(m, "POL", "POL.1", 0, 0));
  pol->Points = {{1020, 560}, {1060, 610}, {1100, 570}, {1150, 620}};

  TCadShape* rec = Add(m, "REC", "REC.1", 820, 450);
  Box(rec, 90, 60);
  rec->Val = "Überlaufschwelle prüfen";
  TCadShape* rre = Add(m, "RRE", "RRE.1", 930, 450);
  Box(rre, 80, 60);
  rre->Val = "Notiz";
  TCadShape* rau = Add(m, "RAU", "RAU.1", 1030, 450);
  Box(rau, 70, 60);
  TCadShape* yon = Add(m, "YON", "YON.1", 1120, 450);
  Box(yon, 90, 60);
  yon->Val = "Drossel?";

  TCadShape* cir = Add(m, "CIR", "CIR.1", 820, 330);
  Box(cir, 60, 60);
  cir->Brush = TCadBrush{kClSilver, kBrushSolid};
  TCadShape* arc = Add(m, "Arc", "Arc.1", 900, 330);
  Box(arc, 60, 60);
  Add(m, "Cho", "Cho.1", 970, 335);
  TCadShape* pie = Add(m, "PIE", "PIE.1", 1040, 320);
  Box(pie, 70, 70);
  pie->Brush = TCadBrush{kClYellow, kBrushSolid};
  auto* pog = dynamic_cast<TCadPOL*>(Add(m, "POG", "POG.1", 0, 0));
  pog->Points = {{1130, 330}, {1190, 330}, {1210, 380}, {1150, 390}};

  // The marker painter draws "+" and "x" as crossed lines, "*" as both together and "o" as a
  // circle.
  const char* markers[] = {"+", "o", "x", "*"};
  for (int i = 0; i < 4; ++i) {
    TCadShape* dot = Add(m, "DOT", "DOT." + std::to_string(i + 1), 830 + 40.0 * i, 250);
    dot->Val = markers[i];
  }
  TCadShape* bmp = Add(m, "BMP", "BMP.1", 1030, 230);
  Box(bmp, 80, 60);
  bmp->Val = "lageplan.png";  // not present: the stock picture stands in

  TCadShape* tex = Add(m, "TEX", "TEX.1", 0, 620);
  tex->Val = "Übersichtsplan Entwässerung";
  tex->Font.Size = 14;
  tex->Font.Bold = true;

  // Measures from (140, 190) to (330, 190). DimensionText falls back to NumberFormat because Val
  // stays empty.
  auto* dim = dynamic_cast<TCadDim*>(Add(m, "Dim", "Dim.1", 140, 190));
  dim->X2 = 330;
  dim->Y2 = 190;
  dim->Offset = 18;
  dim->NumberFormat = "%.1f m";
}

}  // namespace lomira::gui
