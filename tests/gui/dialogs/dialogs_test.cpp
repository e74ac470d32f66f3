// The small editor dialogs: alignment, search, graphic properties, default values and the
// load-error list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTreeWidget>

#include "cad/model.h"
#include "cad/shape_renderer.h"
#include "cad/shapes.h"
#include "model/project_tables.h"
#include "dialogs/align_dialog.h"
#include "dialogs/defaults_dialog.h"
#include "dialogs/error_list_dialog.h"
#include "dialogs/graphics_dialog.h"
#include "dialogs/search_dialog.h"
#include "../gui_test_app.h"

namespace lomira::gui {
namespace {

// Adds nothing to test::GuiTest.
class DialogsTest : public test::GuiTest {};

// Three marked boxes of different sizes, marked in drawing order A, B, C.
struct Boxes {
  TCadModel model{"Ausrichten"};
  TCadShape* a;
  TCadShape* b;
  TCadShape* c;
  // The shapes are selected in the order A, B, C, so A is the first selected shape. The alignment
  // table below keeps A in place for every case except the grid case.
  Boxes() {
    model.AddShapeAt("NET", "geschlossenes Siedlungsgebiet", 0, 0);
    a = Box("A", 10, 10, 40, 20);
    b = Box("B", 100, 33, 20, 30);
    c = Box("C", 205, 57, 10, 10);
    for (TCadShape* s : {a, b, c}) model.Select(s);
  }
  // x and y are the lower-left corner. X2 and Y2 are set from the width and height, so a shape's
  // top is y + h.
  TCadShape* Box(const char* name, double x, double y, double w, double h) {
    TCadShape* s = model.AddShapeAt("REC", name, x, y);
    s->X2 = x + w;
    s->Y2 = y + h;
    return s;
  }
};

// Example for top edges: A spans y 10..30, so B, which is 30 high, gets Y1 = 30 - 30 = 0, and C,
// which is 10 high, gets Y1 = 20. For middles, A's middle is x = 30, so B (20 wide) gets X1 = 20.
TEST_F(DialogsTest, AlignmentMovesTheFurtherShapesToTheFirstOrToTheGrid) {
  struct Case {
    const char* what;
    AlignH h;
    AlignV v;
    double bx1, by1, cx1, cy1;  // expected lower-left corners of B and C
    double ax1, ay1;            // and of the reference A
  };
  const Case cases[] = {
      {"top edges", AlignH::Oben, AlignV::Keine, 100, 0, 205, 20, 10, 10},
      {"centres", AlignH::Zentriert, AlignV::Keine, 100, 5, 205, 15, 10, 10},
      {"bottom edges", AlignH::Unten, AlignV::Keine, 100, 10, 205, 10, 10, 10},
      {"left edges", AlignH::Keine, AlignV::Links, 10, 33, 10, 57, 10, 10},
      {"middles", AlignH::Keine, AlignV::Mittig, 20, 33, 25, 57, 10, 10},
      {"right edges", AlignH::Keine, AlignV::Rechts, 30, 33, 40, 57, 10, 10},
      // The grid of 20 snaps the reference as well (halves to even: 10/20 = 0.5 -> 0).
      {"grid both ways", AlignH::Raster, AlignV::Raster, 100, 40, 200, 60, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh set of boxes for each case, so the moves never add up across cases.
    Boxes boxes;
    AlignSelected(boxes.model, c.h, c.v, 20);
    EXPECT_DOUBLE_EQ(boxes.b->X1, c.bx1);
    EXPECT_DOUBLE_EQ(boxes.b->Y1, c.by1);
    EXPECT_DOUBLE_EQ(boxes.c->X1, c.cx1);
    EXPECT_DOUBLE_EQ(boxes.c->Y1, c.cy1);
    EXPECT_DOUBLE_EQ(boxes.a->X1, c.ax1);
    EXPECT_DOUBLE_EQ(boxes.a->Y1, c.ay1);
    // Sizes never change.
    EXPECT_DOUBLE_EQ(boxes.b->Width(), 20);
    EXPECT_DOUBLE_EQ(boxes.b->Height(), 30);
  }
  // The dialog starts with "keine" in both groups.
  AlignDialog dialog;
  EXPECT_EQ(dialog.horizontal(), AlignH::Keine);
  EXPECT_EQ(dialog.vertical(), AlignV::Keine);
  dialog.setChoice(AlignH::Unten, AlignV::Rechts);
  EXPECT_EQ(dialog.horizontal(), AlignH::Unten);
  EXPECT_EQ(dialog.vertical(), AlignV::Rechts);
}

// "KEM.1" fails the case-sensitive search. "Nordkem" fails the word-start search because "kem"
// lies inside the word. "rüb" must also match "RÜB" when case is ignored.
TEST_F(DialogsTest, SearchMatchesByTheTwoOptions) {
  const QStringList entries{QStringLiteral("KEM.1"), QStringLiteral("Nordkem"), QStringLiteral("kemnath"),
                            QStringLiteral("RÜB Mitte")};
  struct Case {
    const char* term;
    bool caseSensitive;
    bool wordStart;
    QStringList expected;
  };
  const Case cases[] = {
      {"kem", false, false, {"KEM.1", "Nordkem", "kemnath"}},
      {"kem", true, false, {"Nordkem", "kemnath"}},
      {"kem", false, true, {"KEM.1", "kemnath"}},
      {"kem", true, true, {"kemnath"}},
      {"rüb", false, false, {QStringLiteral("RÜB Mitte")}},
      {"xyz", false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    EXPECT_EQ(SearchMatches(entries, QString::fromUtf8(c.term), c.caseSensitive, c.wordStart), c.expected);
  }
  SearchDialog dialog(entries);
  // Setting the term updates the match list at once. result gives the selected match, or an empty
  // string when nothing matches.
  dialog.term->setText(QStringLiteral("mit"));
  EXPECT_EQ(dialog.matches->count(), 1);
  EXPECT_EQ(dialog.result(), QStringLiteral("RÜB Mitte"));
  dialog.term->setText(QStringLiteral("nichts"));
  EXPECT_EQ(dialog.matches->count(), 0);
  EXPECT_EQ(dialog.result(), QString());
  dialog.term->setText(QStringLiteral("kem"));
  dialog.wordStart->setChecked(true);
  EXPECT_EQ(dialog.result(), QStringLiteral("KEM.1"));  // the first match is selected
}

TEST_F(DialogsTest, GraphicPropertiesApplyOnlyWhatWasChanged) {
  // The German locale makes the dialog show "10,000000" and read "12,5". It is set back to C at
  // the end so that later tests run in the C locale.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  TCadModel model("Grafik");
  TCadShape* box = model.AddShapeAt("REC", "Kasten", 10, 20);
  box->Pen.Width = 2;
  box->Brush = TCadBrush{kClYellow, kBrushSolid};
  PictureCache pictures;
  {
    GraphicsDialog dialog({box}, pictures);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Grafikeigenschaften Komponente Kasten"));
    EXPECT_EQ(dialog.pages->tabText(0), QStringLiteral("Koordinaten"));
    EXPECT_EQ(dialog.coords[0]->text(), QStringLiteral("10,000000"));
    dialog.coords[0]->setText(QStringLiteral("12,5"));
    dialog.coords[1]->setText(QStringLiteral("zwanzig"));  // no number: the old value stays
    // setText does not emit textEdited in Qt, so the signal is sent by hand for the entry that is
    // not a number.
    emit dialog.coords[1]->textEdited(dialog.coords[1]->text());
    dialog.setLineColor(kClRed);
    dialog.apply();
  }
  EXPECT_DOUBLE_EQ(box->X1, 12.5);
  EXPECT_DOUBLE_EQ(box->Y1, 20);
  EXPECT_EQ(box->Pen.Color, kClRed);
  EXPECT_EQ(box->Pen.Width, 2);  // untouched
  EXPECT_EQ(box->Brush, (TCadBrush{kClYellow, kBrushSolid}));

  // Several marked shapes: no coordinates page; a changed pattern reaches all graphics, never
  // a component.
  TCadShape* circle = model.AddShapeAt("CIR", "Kreis", 100, 20);
  TCadShape* net = model.AddShapeAt("KEM", "Netz", 200, 20);
  const TCadBrush netBrush = net->Brush;
  GraphicsDialog many({box, circle, net}, pictures);
  EXPECT_EQ(many.windowTitle(), QStringLiteral("Grafikeigenschaften markierte Komponenten"));
  EXPECT_NE(many.pages->tabText(0), QStringLiteral("Koordinaten"));
  // The line width field shows 0 for these marked shapes.
  EXPECT_EQ(many.lineWidth->value(), 0);
  many.pattern->setCurrentIndex(6);
  // setCurrentIndex does not emit activated, so the signal is sent by hand.
  emit many.pattern->activated(6);
  many.apply();
  EXPECT_EQ(box->Brush.Style, 6);
  EXPECT_EQ(circle->Brush.Style, 6);
  // The component's brush stays equal to the copy made before the dialog, and the box keeps its
  // pen width 2.
  EXPECT_EQ(net->Brush, netBrush);
  EXPECT_EQ(box->Pen.Width, 2);
  QLocale::setDefault(QLocale::c());
}

TEST_F(DialogsTest, DefaultValuesAreEditedAndReset) {
  TDataModule1 tables;
  DefaultsDialog dialog(tables);
  ASSERT_GT(dialog.list->topLevelItemCount(), 50);
  // Find a field with a design default and change it.
  QTreeWidgetItem* item = nullptr;
  // Picks the first "KEZ." row that has a value in column 1, which the test treats as that field's
  // standard value.
  for (int i = 0; i < dialog.list->topLevelItemCount() && !item; ++i) {
    QTreeWidgetItem* candidate = dialog.list->topLevelItem(i);
    if (candidate->text(0).startsWith(QStringLiteral("KEZ.")) && !candidate->text(1).isEmpty()) item = candidate;
  }
  ASSERT_NE(item, nullptr);
  const QString standard = item->text(1);
  dialog.list->setCurrentItem(item);
  EXPECT_TRUE(dialog.info->text().contains(standard));
  item->setText(1, QStringLiteral("4711"));
  // apply writes the edited row into the tables, which shows as "=4711" in DefaultsText.
  dialog.apply();
  EXPECT_NE(tables.DefaultsText().find("=4711"), std::string::npos);
  // resetAll restores column 1 to the standard value; the second apply removes "=4711" from
  // DefaultsText again.
  dialog.resetAll();
  EXPECT_EQ(item->text(1), standard);
  dialog.apply();
  EXPECT_EQ(tables.DefaultsText().find("=4711"), std::string::npos);
}

TEST_F(DialogsTest, TheLoadErrorListShowsTheNoteAndTheLines) {
  ErrorListDialog dialog({QStringLiteral("\tKEM.1:: Verbindung entfernt"), QStringLiteral("\tRUB.2:: Wert ersetzt")});
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Fehlermeldung"));
  EXPECT_TRUE(dialog.lines->isReadOnly());
  // The lines are joined with newlines into a read-only text field.
  EXPECT_EQ(dialog.lines->toPlainText(), QStringLiteral("\tKEM.1:: Verbindung entfernt\n\tRUB.2:: Wert ersetzt"));
  bool noted = false;
  // The note is searched among all child labels, matching only the start of its text.
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    noted = noted || label->text().startsWith(QStringLiteral("Beim Laden eines Projekts hat Lomira Fehler endeckt"));
  }
  EXPECT_TRUE(noted);
}

}  // namespace
}  // namespace lomira::gui
