/*
 * Tests a TKostraEditor over the built-in rain table. The editor keeps its own display lines
 * (Zeilen) of formatted texts and a selection, which it finds by name without regard to case.
 * Aendern or Neu opens a panel of text fields, SetPanelText fills them, and Uebernehmen either
 * checks them and writes them back to the line or refuses with a German message. Verwerfen closes
 * the panel and drops its changes. Ok writes the lines into the table and returns the chosen name,
 * while Abbrechen leaves the table alone. Umbenennungen feeds FollowRainRenames, which carries new
 * names to the elements that use them.
 */
#include "design/kostra_editor.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "model/infiltration.h"
#include "model/nodes.h"

namespace lomira {
namespace {

// The built-in table has six rows. Werte[i] shows panel field i + 1, so Werte[0] is n and Werte[1]
// is the first intensity, each with a comma as the decimal separator.
TEST(TKostraEditor, OpensWithTheTableAsTheListShowsIt) {
  TKostraList table = TKostraList::BuiltIn();
  const TKostraEditor editor(table, "muster a138 (N=0,2)");
  ASSERT_EQ(editor.Zeilen().size(), 6u);
  EXPECT_EQ(editor.Selected(), 5);  // found without regard to case
  EXPECT_FALSE(editor.Editing());
  const TKostraZeile& reinhold = editor.Zeilen()[0];
  EXPECT_EQ(reinhold.Name, "Reinhold (n=1,0)");
  EXPECT_EQ(reinhold.Werte[0], "1,00");
  EXPECT_EQ(reinhold.Werte[1], "171,43");  // 3800 / 14 · 0.6316 = 171.434286
  EXPECT_EQ(reinhold.Werte[3], "100,00");
  EXPECT_EQ(reinhold.Werte[18], "0,55");  // 3800 / 4329 · 0.6316 = 0.554419
  EXPECT_EQ(editor.Zeilen()[4].Werte[1], "398,30");

  // A name that is not in the table selects nothing (-1), and with no line selected Aendern is not
  // offered.
  const TKostraEditor unknown(table, "KOSTRA Musterstadt");
  EXPECT_EQ(unknown.Selected(), -1);
  EXPECT_FALSE(unknown.CanAendern());
}

TEST(TKostraEditor, OkKeepsUntouchedRowsExactly) {
  TKostraList table = TKostraList::BuiltIn();
  TKostraEditor editor(table, "Reinhold (n=0,1)");
  // After this Select, Ok returns the selected line's name, not the name the editor was opened
  // with.
  editor.Select(3);
  const auto chosen = editor.Ok();
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, "Reinhold (n=0,5)");  // the selected line, not the given name
  ASSERT_EQ(table.Count(), 6);
  // The list shows 171,43, but a row nobody touched keeps its computed values:
  // 3800 / 14 · (1 − 0.3684) = 171.434286; n = 0.1: 3800 / 24 · (0.1^−0.25 − 0.3684)
  // = 158.3333 · 1.409879 = 223.230907; n = 0.5: 3800 / 4329 · (1.189207 − 0.3684) = 0.720505.
  EXPECT_NEAR(table.Item(0).R[0], 171.434286, 1e-6);
  EXPECT_DOUBLE_EQ(table.Item(0).R15(), 100.0);
  EXPECT_NEAR(table.Item(1).R15(), 223.230907, 1e-6);
  EXPECT_NEAR(table.Item(3).R[17], 0.720505, 1e-6);
  // 398.3 needs no tolerance because its shown text "398,30" has no digits cut off.
  EXPECT_DOUBLE_EQ(table.Item(4).R[0], 398.3);
  EXPECT_DOUBLE_EQ(table.Item(5).n, 0.2);
}

// Renames are followed from each row's first name to its last. The swap through "zwischen" checks
// that a user of the n=0,5 row ends on "Reinhold (n=0,2)" and not on a name that was handed on
// twice.
TEST(TKostraEditor, RenamedRowsAreFollowedByTheirUsers) {
  TKostraList table = TKostraList::BuiltIn();
  TVBE basin, trench, other;
  basin.Regen = "Muster A138 (n=0,1)";
  trench.Regen = "muster a138 (N=0,1)";  // names are compared without regard to case
  other.Regen = "Reinhold (n=0,5)";
  TNET node;
  node.DesignRain.Name = "Reinhold (n=0,2)";

  // Rename Muster A138 (n=0,1) and swap the names of the Reinhold rows n=0,2 and n=0,5 by way of
  // a third name: every user keeps the values it had.
  TKostraEditor editor(table, "Muster A138 (n=0,1)");
  // Each rename selects a line, opens the panel, replaces field 0 and commits it. An ASSERT inside
  // the lambda only leaves the lambda.
  const auto rename = [&](int line, const char* name) {
    editor.Select(line);
    ASSERT_TRUE(editor.Aendern());
    editor.SetPanelText(0, name);
    ASSERT_TRUE(editor.Uebernehmen().has_value());
  };
  rename(4, "KOSTRA Musterstadt");
  rename(2, "zwischen");
  rename(3, "Reinhold (n=0,2)");
  rename(2, "Reinhold (n=0,5)");
  ASSERT_TRUE(editor.Ok().has_value());

  const std::vector<TElement*> users = {&basin, &trench, &other, &node};
  // The result is 4 here because all four users had a name that was renamed.
  EXPECT_EQ(FollowRainRenames(editor.Umbenennungen(), users), 4);
  EXPECT_EQ(basin.Regen, "KOSTRA Musterstadt");
  EXPECT_EQ(trench.Regen, "KOSTRA Musterstadt");
  EXPECT_EQ(other.Regen, "Reinhold (n=0,2)");  // the row with n = 0.5 now carries this name
  EXPECT_DOUBLE_EQ(*table.Frequency(other.Regen), 0.5);
  EXPECT_EQ(node.DesignRain.Name, "Reinhold (n=0,5)");
  EXPECT_DOUBLE_EQ(*table.Frequency(node.DesignRain.Name), 0.2);
}

// Uebernehmen only changes the editor's own lines. Abbrechen drops them and returns the name given
// at construction.
TEST(TKostraEditor, AbbrechenReturnsTheGivenNameAndKeepsTheTable) {
  TKostraList table = TKostraList::BuiltIn();
  TKostraEditor editor(table, "Reinhold (n=0,2)");
  editor.Select(0);
  ASSERT_TRUE(editor.Aendern());
  editor.SetPanelText(0, "anders");
  ASSERT_TRUE(editor.Uebernehmen().has_value());
  EXPECT_EQ(editor.Abbrechen(), "Reinhold (n=0,2)");
  EXPECT_EQ(table.Item(0).Name, "Reinhold (n=1,0)");
  EXPECT_NEAR(table.Item(0).R[0], 171.434286, 1e-6);
}

// Aendern opens the panel on the selected line, and CanAendern is false while it is open. Field 0
// is trimmed, and numbers are kept as typed, with a point or a comma, until Ok reads them.
TEST(TKostraEditor, ChangedLineRenamesTheRowOnOk) {
  TKostraList table = TKostraList::BuiltIn();
  TKostraEditor editor(table, "Muster A138 (n=0,1)");
  ASSERT_TRUE(editor.Aendern());
  EXPECT_TRUE(editor.Editing());
  EXPECT_FALSE(editor.CanAendern());
  EXPECT_EQ(editor.PanelText(0), "Muster A138 (n=0,1)");
  EXPECT_EQ(editor.PanelText(3), "238,00");
  editor.SetPanelText(0, "  KOSTRA Musterstadt  ");
  editor.SetPanelText(1, "0.5");
  editor.SetPanelText(3, "240,456");
  ASSERT_TRUE(editor.Uebernehmen().has_value());
  EXPECT_FALSE(editor.Editing());
  EXPECT_EQ(editor.Selected(), 4);
  const TKostraZeile& line = editor.Zeilen()[4];
  EXPECT_EQ(line.Name, "KOSTRA Musterstadt");  // trimmed
  EXPECT_EQ(line.Werte[0], "0.5");             // as typed
  EXPECT_EQ(line.Werte[2], "240,456");

  const auto chosen = editor.Ok();
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, "KOSTRA Musterstadt");
  // IndexOf ignores letter case, so the lowercase name finds row 4.
  EXPECT_EQ(table.IndexOf("kostra musterstadt"), 4);
  EXPECT_DOUBLE_EQ(*table.Frequency("KOSTRA Musterstadt"), 0.5);
  // Field 3 maps to Werte[2] and to intensity index 1, and "240,456" is read with all three
  // decimals.
  EXPECT_DOUBLE_EQ((*table.Intensities("KOSTRA Musterstadt"))[1], 240.456);  // as typed
  // The old name is gone from the table (FollowRainRenames hands users the new one).
  const auto old = table.Frequency("Muster A138 (n=0,1)");
  ASSERT_FALSE(old.has_value());
  // A missing name gives an error value whose message quotes the name.
  EXPECT_EQ(old.error().message, "Die Regenreihe \"Muster A138 (n=0,1)\" ist nicht vorhanden.");
}

// Neu appends a line after the last one, and Verwerfen removes it and restores the previous
// selection.
TEST(TKostraEditor, NeuAddsARowForALocation) {
  TKostraList table = TKostraList::BuiltIn();
  TKostraEditor editor(table, "Muster A138 (n=0,1)");
  // Verwerfen takes the new line away again and restores the selection.
  ASSERT_TRUE(editor.Neu());
  EXPECT_EQ(editor.Zeilen().size(), 7u);
  editor.Verwerfen();
  EXPECT_EQ(editor.Zeilen().size(), 6u);
  EXPECT_EQ(editor.Selected(), 4);

  // The new line, at index 6, starts with an empty name and with the values of the line selected
  // before it (4), so Uebernehmen refuses it until a name is typed.
  ASSERT_TRUE(editor.Neu());
  EXPECT_EQ(editor.Selected(), 6);
  EXPECT_EQ(editor.PanelText(0), "");        // a name must be given
  EXPECT_EQ(editor.PanelText(4), "176,40");  // the values of the line selected before
  EXPECT_FALSE(editor.Uebernehmen().has_value());
  editor.SetPanelText(0, "KOSTRA Bremen");
  editor.SetPanelText(1, "0,2");
  editor.SetPanelText(4, "150,55");
  ASSERT_TRUE(editor.Uebernehmen().has_value());
  ASSERT_EQ(*editor.Ok(), "KOSTRA Bremen");
  ASSERT_EQ(table.Count(), 7);
  EXPECT_EQ(table.Item(6).Name, "KOSTRA Bremen");
  EXPECT_DOUBLE_EQ(table.Item(6).n, 0.2);
  EXPECT_DOUBLE_EQ(table.Item(6).R15(), 150.55);
  EXPECT_DOUBLE_EQ(table.Item(6).R[0], 398.3);  // copied from Muster A138 (n=0,1)
  EXPECT_TRUE(editor.Umbenennungen().empty());   // a new row renames nothing
}

TEST(TKostraEditor, UebernehmenRefusesAndKeepsThePanelOpen) {
  const struct {
    int field;
    const char* text;
    const char* message;
  } cases[] = {
      {0, "", "Sie müssen der Regenreihe einen Namen geben."},
      {0, "   ", "Sie müssen der Regenreihe einen Namen geben."},
      {0, "REINHOLD (N=0,1)", "Eine Regenreihe mit diesem Namen existiert bereits."},
      {1, "", "Im Feld \"Häufigkeit n\" steht keine gültige Zahl."},
      {7, "viel", "Im Feld \"45 min\" steht keine gültige Zahl."},
      {13, "1,2,3", "Im Feld \"6 h \" steht keine gültige Zahl."},
      {1, "1,5",
       "Der Wert 1,5 ist für das Feld \"T\" nicht zulässig. Erlaubt ist der Bereich 0 bis 1."},
      {2, "1000,5",
       "Der Wert 1000,5 ist für das Feld \"R5\" nicht zulässig. Erlaubt ist der Bereich 0 bis "
       "1000."},
      {19, "-0,1",
       "Der Wert -0,1 ist für das Feld \"R4320\" nicht zulässig. Erlaubt ist der Bereich 0 bis "
       "1000."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TKostraList table = TKostraList::BuiltIn();
    TKostraEditor editor(table, "Muster A138 (n=0,2)");
    const TKostraZeile before = editor.Zeilen()[5];
    ASSERT_TRUE(editor.Aendern());
    editor.SetPanelText(c.field, c.text);
    const auto refused = editor.Uebernehmen();
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, c.message);
    EXPECT_TRUE(editor.Editing());
    EXPECT_EQ(editor.PanelText(c.field), c.text);  // the user can correct it

    editor.Verwerfen();
    EXPECT_FALSE(editor.Editing());
    EXPECT_EQ(editor.Zeilen()[5].Name, before.Name);
    EXPECT_EQ(editor.Zeilen()[5].Werte, before.Werte);
  }
}

// The duplicate check skips the line's own name, so a change of letter case alone is accepted.
TEST(TKostraEditor, NameKeepsItsOwnLineAndIsCutTo32Characters) {
  TKostraList table = TKostraList::BuiltIn();
  TKostraEditor editor(table, "Reinhold (n=1,0)");
  ASSERT_TRUE(editor.Aendern());
  editor.SetPanelText(0, "REINHOLD (N=1,0)");  // its own name in other letter case
  ASSERT_TRUE(editor.Uebernehmen().has_value());
  EXPECT_EQ(editor.Zeilen()[0].Name, "REINHOLD (N=1,0)");

  ASSERT_TRUE(editor.Aendern());
  // The cut counts characters, not UTF-8 bytes: the three umlauts and the ß each count as one, so
  // exactly 32 remain.
  editor.SetPanelText(0, "Übergangsregen für Großstädte an Flüssen");  // 40 characters
  ASSERT_TRUE(editor.Uebernehmen().has_value());
  EXPECT_EQ(editor.Zeilen()[0].Name, "Übergangsregen für Großstädte an");
}

// RangeHint gives "TextFeld" for the name field, 0 to 1 for n, and 0 to 1000 for the intensity
// fields up to 19.
TEST(TKostraEditor, RangeHintsAndStateRules) {
  EXPECT_EQ(TKostraEditor::RangeHint(0), "TextFeld");
  EXPECT_EQ(TKostraEditor::RangeHint(1), "0 ..... 1");
  EXPECT_EQ(TKostraEditor::RangeHint(19), "0 ..... 1000");
  EXPECT_STREQ(kKostraSpalten[10], "2 h");
  EXPECT_STREQ(kKostraFelder[1], "Häufigkeit n");

  TKostraList table = TKostraList::BuiltIn();
  TKostraEditor editor(table, "nicht vorhanden");
  // With nothing selected, Aendern fails and Ok falls back to the given name.
  EXPECT_FALSE(editor.Aendern());              // no line selected
  EXPECT_EQ(*editor.Ok(), "nicht vorhanden");  // nothing selected: the given name
  editor.Select(2);
  ASSERT_TRUE(editor.Aendern());
  // While the panel is open, Ok and Abbrechen throw. Once it is closed, Uebernehmen throws.
  EXPECT_THROW((void)editor.Ok(), std::logic_error);
  EXPECT_THROW((void)editor.Abbrechen(), std::logic_error);
  editor.Verwerfen();
  EXPECT_THROW((void)editor.Uebernehmen(), std::logic_error);
}

}  // namespace
}  // namespace lomira
