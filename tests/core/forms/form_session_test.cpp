// The form session: editing a copy of a component's records, refusals, "OK", "Abbrechen",
// the script check and the F4/F5 defaults. Expected values worked out by hand in the comments.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "forms/form_session.h"
#include "model/discharge_point.h"
#include "model/infiltration.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/structures.h"

namespace lomira {
namespace {

class FormSession : public ::testing::Test {
 protected:
  FormSession() {
    model.AddComponent("NET", kProjectNodeName, 0, 0);
    tankShape = model.AddComponent("RUB", "RÜB 1", 100, 50);
    tank = dynamic_cast<TRUB*>(ElementOf(tankShape));
    tank->QM = 55;
    tank->V = 120;
    tank->Memo = {"alte Notiz"};
    tank->Code = {"alter Code"};
    model.Recalculate();
  }

  // The component's records as a file would hold them.
  static void Records(const TElement& e, TDataModule1& dm) { e.SaveToTables(dm); }

  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Formular", kostra};
  TCadShape* tankShape = nullptr;
  TRUB* tank = nullptr;
};

TEST_F(FormSession, ChangeRecalculatesAndOkKeepsIt) {
  const int changes = model.ModificationCount;
  TFormSession s(model, *tankShape);
  EXPECT_EQ(s.Text("V"), "120");
  EXPECT_EQ(s.Text("QM"), "55");
  ASSERT_TRUE(s.SetText("V", "300"));
  // No inflow: the own volume sum is the collector's 0 plus V = 300 m3, already while typing.
  EXPECT_DOUBLE_EQ(tank->Sum.VSum, 300);
  ASSERT_TRUE(s.SetText("QM", "60,5"));
  // Own "Sum QD" := QM.
  EXPECT_DOUBLE_EQ(tank->Sum.SumQD, 60.5);
  ASSERT_TRUE(s.Ok());
  EXPECT_EQ(model.ModificationCount, changes + 1);
  EXPECT_EQ(tank->V, 300);
  EXPECT_DOUBLE_EQ(tank->QM, 60.5);
  // The design pass ran from the project node: the node collects the tank's throttle flow.
  EXPECT_DOUBLE_EQ(model.CurrentNet()->Sum.SumQD, 60.5);
}

TEST_F(FormSession, RefusedTextsLeaveTheRecordAndBlockOk) {
  struct Case {
    const char* field;
    const char* text;
    const char* part;     // a piece of the message
    const char* caption;  // the field as "OK" names it
  };
  const Case cases[] = {
      {"QM", "abc", "keine Zahl", "Drosselabfluss"},
      {"QM", "12.5", "Komma", "Drosselabfluss"},  // a decimal point is no German separator
      {"QM", "", "Bitte einen Wert", "Drosselabfluss"},
      {"QM", "1,5e", "keine Zahl", "Drosselabfluss"},
      {"V", "2000000", "nicht zulässig", "Volumen"},  // V is limited to 0 .. 1000000
      {"V", "-1", "nicht zulässig", "Volumen"},
      {"V", "300,5", "ganze Zahl", "Volumen"},  // the tank keeps whole cubic metres
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TFormSession s(model, *tankShape);
    const auto r = s.SetText(c.field, c.text);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find(c.part), std::string::npos) << r.error().message;
    EXPECT_EQ(s.Text(c.field), c.text);  // the control keeps what was typed
    EXPECT_NE(s.Invalid(c.field), "");
    EXPECT_DOUBLE_EQ(s.Detail()->AsFloat("V"), 120);  // the record does not
    EXPECT_DOUBLE_EQ(s.Detail()->AsFloat("QM"), 55);
    const int changes = model.ModificationCount;
    const auto ok = s.Ok();
    ASSERT_FALSE(ok);
    EXPECT_NE(ok.error().message.find(std::string("\"") + c.caption + "\""), std::string::npos)
        << ok.error().message;
    EXPECT_EQ(model.ModificationCount, changes);
    EXPECT_EQ(tank->V, 120);
    EXPECT_DOUBLE_EQ(tank->QM, 55);
    // Correcting the text lifts the block.
    ASSERT_TRUE(s.SetText(c.field, "130"));
    EXPECT_EQ(s.Invalid(c.field), "");
    ASSERT_TRUE(s.Ok());
    tank->V = 120;
    tank->QM = 55;
  }
}

TEST_F(FormSession, IntegerFieldsTakeWholeNumbersOnly) {
  TCadShape* netShape = model.AddComponent("KEM", "Netz", 0, 0);
  TFormSession s(model, *netShape);
  EXPECT_FALSE(s.SetText("N", "2,5"));
  ASSERT_TRUE(s.SetText("N", "4"));
  EXPECT_EQ(s.Detail()->AsInteger("N"), 4);
  EXPECT_EQ(s.RangeHint("N"), "1 ..... 8");
  EXPECT_EQ(s.RangeHint("NGM"), "1 ..... 4");
  // The street is picked from the street list, the net's note is typed.
  EXPECT_EQ(s.RangeHint("STRASSE"), "Wählen Sie eine Option.");
  EXPECT_EQ(s.RangeHint("MEMO"), "TextFeld");
  // Numbers show in the field's display format: the ground level "###0.00".
  ASSERT_TRUE(s.SetText("GELAENDE", "11,024"));
  EXPECT_EQ(s.Text("GELAENDE"), "11,02");
  EXPECT_DOUBLE_EQ(s.Master().AsFloat("GELAENDE"), 11.024);
}

TEST_F(FormSession, CancelRestoresTheRecordsBitForBit) {
  TDataModule1 before;
  Records(*tank, before);
  const TSUM sumBefore = tank->Sum;
  const double x1 = tankShape->X1;
  {
    TFormSession s(model, *tankShape);
    ASSERT_TRUE(s.SetText("V", "999"));
    ASSERT_TRUE(s.SetText("QM", "1,25"));
    ASSERT_TRUE(s.SetText("RW", "3500000"));
    ASSERT_TRUE(s.SetText("STRASSE", "Hauptstraße"));
    ASSERT_TRUE(s.SetBoolean("Nebenschluss", true));
    s.SetMemoLines({"neu"});
    s.SetScriptLines({"x := 1"});
    s.SetPosition("5", "7");
    s.Cancel();
  }
  TDataModule1 after;
  Records(*tank, after);
  EXPECT_TRUE(after.CDSHyd.SameContent(before.CDSHyd));
  EXPECT_TRUE(after.CDSEbw.SameContent(before.CDSEbw));
  EXPECT_EQ(tank->Code, std::vector<std::string>{"alter Code"});
  EXPECT_DOUBLE_EQ(tank->Sum.VSum, sumBefore.VSum);
  EXPECT_DOUBLE_EQ(tank->Sum.SumQD, sumBefore.SumQD);
  EXPECT_DOUBLE_EQ(tankShape->X1, x1);
}

TEST_F(FormSession, ClosingWithoutOkCancels) {
  {
    TFormSession s(model, *tankShape);
    ASSERT_TRUE(s.SetText("V", "999"));
  }
  EXPECT_EQ(tank->V, 120);
  EXPECT_DOUBLE_EQ(tank->Sum.VSum, 120);
}

TEST_F(FormSession, OkWithoutCheckKeepsTheCompiledScript) {
  {
    TFormSession s(model, *tankShape);
    s.SetScriptLines({"begin a := 2 * 3 end"});
    s.SetScriptActive(true);
    s.SetMemoLines({"Notiz 1", "Notiz 2"});
    ASSERT_TRUE(s.Ok());
  }
  EXPECT_EQ(tank->Code, std::vector<std::string>{"alter Code"});
  EXPECT_EQ(tank->Script, std::vector<std::string>{"begin a := 2 * 3 end"});
  EXPECT_TRUE(tank->ScriptActive);
  EXPECT_EQ(tank->Memo, (std::vector<std::string>{"Notiz 1", "Notiz 2"}));

  // After "prüfen" the form's program replaces it; a failed check keeps the old one.
  {
    TFormSession s(model, *tankShape);
    s.SetScriptLines({"if x x := 1"});
    EXPECT_FALSE(s.CheckScript().compiled);
    ASSERT_TRUE(s.Ok());
  }
  EXPECT_EQ(tank->Code, std::vector<std::string>{"alter Code"});
  {
    TFormSession s(model, *tankShape);
    s.SetScriptLines({"begin a := 2 * 3 end"});
    const TScriptCheck& check = s.CheckScript();
    ASSERT_TRUE(check.compiled);
    ASSERT_TRUE(s.Ok());
    EXPECT_EQ(tank->Code, check.code);
  }
  EXPECT_NE(tank->Code, std::vector<std::string>{"alter Code"});
}

TEST_F(FormSession, OkMovesTheShapeAndSetsTheLabel) {
  const double w = tankShape->X2 - tankShape->X1, h = tankShape->Y2 - tankShape->Y1;
  const double y1 = tankShape->Y1;
  TFormSession s(model, *tankShape);
  s.SetPosition("250", "kein Wert");  // no number: the old value stays
  s.SetTextPosition(2);               // "unten"
  ASSERT_TRUE(s.Ok());
  EXPECT_DOUBLE_EQ(tankShape->X1, 250);
  EXPECT_DOUBLE_EQ(tankShape->X2, 250 + w);
  EXPECT_DOUBLE_EQ(tankShape->Y1, y1);
  EXPECT_DOUBLE_EQ(tankShape->Y2, y1 + h);
  EXPECT_EQ(tankShape->TextPos, 6);
}

TEST_F(FormSession, F4StoresTheDefaultAndF5BringsBackTheDesignDefault) {
  TCadShape* netShape = model.AddComponent("KEM", "Netz", 0, 0);
  TFormSession s(model, *netShape);
  ASSERT_TRUE(s.SetText("ED", "35"));
  ASSERT_TRUE(s.StoreDefault("ED"));
  EXPECT_EQ(model.Tables.CDSKEZ.Field("ED").defaultExpression, "35");
  // A net appended afterwards gets 35 inhabitants per hectare.
  ASSERT_TRUE(model.Tables.AppendElement("Netz 2", "KEM"));
  EXPECT_DOUBLE_EQ(model.Tables.CDSKEZ.AsFloat("ED"), 35);

  ASSERT_TRUE(s.StoreDefault("STRASSE"));
  EXPECT_EQ(model.Tables.CDSHyd.Field("STRASSE").defaultExpression, "''");

  ASSERT_TRUE(s.RestoreDesignDefault("ED"));
  EXPECT_EQ(model.Tables.CDSKEZ.Field("ED").defaultExpression, "0");
  EXPECT_EQ(s.Text("ED"), "0");
  EXPECT_DOUBLE_EQ(dynamic_cast<TKEM*>(ElementOf(netShape))->ED, 0);
}

// Placing a component after F4: the stored defaults are its inputs; the other inputs, the net's
// built-in sub-area among them, are the built-in ones.
TEST_F(FormSession, PlacedComponentsStartFromTheProjectsDefaults) {
  {
    TCadShape* netShape = model.AddComponent("KEM", "Netz", 0, 0);
    TFormSession s(model, *netShape);
    ASSERT_TRUE(s.SetText("ED", "35"));
    ASSERT_TRUE(s.StoreDefault("ED"));
    ASSERT_TRUE(s.SetText("STRASSE", "Hauptstraße"));
    ASSERT_TRUE(s.StoreDefault("STRASSE"));
    s.Cancel();
  }
  {
    TFormSession s(model, *tankShape);
    ASSERT_TRUE(s.SetText("QM", "80"));
    ASSERT_TRUE(s.StoreDefault("QM"));
    s.Cancel();
  }
  const auto* net = dynamic_cast<const TKEM*>(ElementOf(model.AddComponent("KEM", "Netz 2", 10, 10)));
  ASSERT_NE(net, nullptr);
  const TKEM builtIn;
  EXPECT_DOUBLE_EQ(net->ED, 35);
  EXPECT_EQ(net->Sum.STRASSE, "Hauptstraße");
  EXPECT_DOUBLE_EQ(net->WS, builtIn.WS);
  EXPECT_EQ(net->Areas, builtIn.Areas);
  const auto* tank2 = dynamic_cast<const TRUB*>(ElementOf(model.AddComponent("RUB", "RÜB 2", 20, 20)));
  ASSERT_NE(tank2, nullptr);
  EXPECT_DOUBLE_EQ(tank2->QM, 80);
  EXPECT_EQ(tank2->Sum.STRASSE, "Hauptstraße");  // the street is a default of every component
  EXPECT_EQ(tank2->V, TRUB().V);
}

TEST_F(FormSession, WithoutChangedDefaultsPlacedComponentsHaveTheBuiltInInputs) {
  for (const char* code : {"KEM", "KES", "KER", "RUB", "RU", "RKB", "OMA", "KLG", "EST", "CON", "REG", "AEO", "AEK",
                           "VFL", "VBE", "VMU", "VRI", "VSC"}) {
    SCOPED_TRACE(code);
    const TElement* placed = ElementOf(model.AddComponent(code, std::string("Neu ") + code, 0, 0));
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->SameInput(*CreateElement(code)));
  }
}

TEST_F(FormSession, InfiltrationFieldsAreFoundInTheirKeyedTable) {
  TCadShape* shape = model.AddComponent("VBE", "Becken", 0, 0);
  TFormSession s(model, *shape);
  ASSERT_NE(s.Detail(), nullptr);
  EXPECT_EQ(s.Detail()->Name(), "CDSVBE");
  ASSERT_TRUE(s.SetText("LS", "10"));
  EXPECT_EQ(s.RangeHint("FZ"), "1,1 ..... 1,2");
}

// "Reihe..." renames rain rows while an infiltration form is open; the program renames them in
// the component at once. "Abbrechen" then gives back the component's other inputs, but the row
// it names is still the same row under its new name. Names are matched without regard to case,
// and each name is looked up among the old names only (two rows swapping names stay apart).
TEST_F(FormSession, CancelKeepsARainRowRenamedDuringTheSession) {
  struct Case {
    const char* label;
    std::vector<TKostraUmbenennung> renames;
    const char* after;  // the component's row after "Abbrechen"
  };
  // The basin starts on the built-in default row "Reinhold (n=0,1)".
  const Case cases[] = {
      {"renamed", {{"Reinhold (n=0,1)", "Hausregen"}}, "Hausregen"},
      {"other case", {{"REINHOLD (N=0,1)", "Hausregen"}}, "Hausregen"},
      {"swapped", {{"Reinhold (n=0,2)", "Reinhold (n=0,1)"}, {"Reinhold (n=0,1)", "Reinhold (n=0,2)"}},
       "Reinhold (n=0,2)"},
      {"another row", {{"Reinhold (n=0,5)", "Hausregen"}}, "Reinhold (n=0,1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TCadShape* shape = model.AddComponent("VBE", std::string("Becken ") + c.label, 0, 0);
    auto* basin = dynamic_cast<TVBE*>(ElementOf(shape));
    ASSERT_NE(basin, nullptr);
    ASSERT_EQ(basin->Regen, "Reinhold (n=0,1)");
    const double ls = basin->LS;
    {
      TFormSession s(model, *shape);
      ASSERT_TRUE(s.SetText("LS", "10"));
      // What "OK" of the rain dialog does: every component follows, then the open form.
      FollowRainRenames(c.renames, {basin});
      s.FollowRainRenames(c.renames);
      EXPECT_EQ(s.Text("Regen"), c.after);
      // Any further change reads the records back into the component: the name stays.
      ASSERT_TRUE(s.SetText("LS", "20"));
      EXPECT_EQ(basin->Regen, c.after);
      s.Cancel();
    }
    EXPECT_EQ(basin->Regen, c.after);
    EXPECT_DOUBLE_EQ(basin->LS, ls);
    TDataModule1 records;
    Records(*basin, records);
    ASSERT_TRUE(records.CDSVBE.Locate("ID", records.CDSHyd.Value("ID")));
    EXPECT_EQ(records.CDSVBE.AsString("Regen"), c.after);
  }
}

// F4 in the five infiltration forms: the value becomes the project's default for new components
// of that kind and travels in the defaults file; the other inputs of a new component stay built in.
TEST_F(FormSession, InfiltrationDefaultsReachNewComponentsAndTheDefaultsFile) {
  struct Case {
    const char* code;
    const char* field;
    const char* text;
    const char* line;  // the line of the defaults file
    std::function<bool(const TElement&)> taken;
  };
  const Case cases[] = {
      {"VFL", "R", "150", "CDSVFLR=150\r\n",
       [](const TElement& e) { return dynamic_cast<const TVFL&>(e).R == 150; }},
      {"VBE", "Regen", "Reinhold (n=0,2)", "CDSVBERegen='Reinhold (n=0,2)'\r\n",
       [](const TElement& e) { return dynamic_cast<const TVBE&>(e).Regen == "Reinhold (n=0,2)"; }},
      {"VMU", "Z", "0,25", "CDSVMUZ=0,25\r\n",
       [](const TElement& e) { return dynamic_cast<const TVMU&>(e).Z == 0.25; }},
      {"VRI", "A", "2", "CDSVRIA=2\r\n", [](const TElement& e) { return dynamic_cast<const TVRI&>(e).A == 2; }},
      {"VSC", "HR", "1,5", "CDSVSCHR=1,5\r\n",
       [](const TElement& e) { return dynamic_cast<const TVSC&>(e).HR == 1.5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    {
      TFormSession s(model, *model.AddComponent(c.code, std::string("Erste ") + c.code, 0, 0));
      ASSERT_TRUE(s.SetText(c.field, c.text));
      ASSERT_TRUE(s.StoreDefault(c.field));
      s.Cancel();
    }
    const TElement* placed = ElementOf(model.AddComponent(c.code, std::string("Zweite ") + c.code, 10, 10));
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(c.taken(*placed));
    // FZ was not touched: the built-in 1,2 of every kind.
    EXPECT_DOUBLE_EQ(dynamic_cast<const TVersickerung*>(placed)->FZ, 1.2);
    const std::string text = model.Tables.DefaultsText();
    EXPECT_NE(text.find(c.line), std::string::npos);
    // A project opened later reads its defaults file into fresh tables.
    TDataModule1 reopened;
    reopened.ApplyDefaultsText(text);
    EXPECT_EQ(reopened.DefaultsText(), text);
  }
}

// F5 in an infiltration form brings back the field's built-in default of its table: the surface
// infiltration's permeability 0,00001 m/s (the element starts with 0,0002 m/s).
TEST_F(FormSession, F5InAnInfiltrationFormBringsBackTheTablesDefault) {
  TFormSession s(model, *model.AddComponent("VFL", "Fläche", 0, 0));
  ASSERT_TRUE(s.SetText("KF", "0,001"));
  ASSERT_TRUE(s.StoreDefault("KF"));
  ASSERT_TRUE(s.RestoreDesignDefault("KF"));
  EXPECT_DOUBLE_EQ(dynamic_cast<const TVFL&>(s.Element()).KF, 0.00001);
  EXPECT_EQ(model.Tables.CDSVFL.Field("KF").defaultExpression, model.Tables.DesignDefaultOf(model.Tables.CDSVFL, 1));
  EXPECT_EQ(model.Tables.DesignDefaultOf(model.Tables.CDSVFL, 1), "0,00001");
}

// Fields with fixed choices take one of their values (blanks around it dropped); anything else is
// refused and the record keeps its value.
TEST_F(FormSession, ChoiceFieldsTakeOnlyTheirValues) {
  TCadShape* point = model.AddComponent("EST", "Einleitung", 0, 0);
  struct Case {
    TCadShape* shape;
    const char* field;
    const char* text;
    bool accepted;
    const char* stored;  // the field's text afterwards
  };
  const Case cases[] = {
      {point, "LAGE", "1", true, "1"},
      {point, "GUETE", " II-III ", true, "II-III"},
      {point, "GUETE", "V", false, "II-III"},  // keeps the class chosen before
      {point, "WBP1AufUndAb", "3", true, "3"},
      {point, "EUTROPH", "4", false, "0"},
      {model.ProjectNode(), "ZEBEV", "2", false, "0"},
      {model.ProjectNode(), "ZEBEV", "1", true, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = \"" + c.text + "\"");
    TFormSession s(model, *c.shape);
    ASSERT_NE(s.Choices(c.field), nullptr);
    // A radio group or list asks for a pick, though LAGE and ZEBEV are stored as numbers.
    EXPECT_EQ(s.RangeHint(c.field), "Wählen Sie eine Option.");
    const auto r = s.SetText(c.field, c.text);
    EXPECT_EQ(static_cast<bool>(r), c.accepted);
    if (c.accepted) {
      ASSERT_TRUE(s.Ok());
    } else {
      EXPECT_NE(r.error().message.find("keine der Möglichkeiten"), std::string::npos);
      EXPECT_FALSE(s.Ok());
      s.Cancel();
    }
    TDataModule1 records;
    ElementOf(c.shape)->SaveToTables(records);
    TTable& t = c.shape == point ? records.CDSEst : records.CDSNet;
    EXPECT_EQ(t.AsString(c.field), c.stored);
  }
  // The discharge point computes with the chosen values: "Mittelgebirge" and the barriers "3".
  const auto* p = dynamic_cast<const TEST*>(ElementOf(point));
  EXPECT_EQ(p->LAGE, 1);
  EXPECT_EQ(p->WBP1AufUndAb, "3");
  EXPECT_EQ(model.CurrentNet()->ZEBEV, 1);
  EXPECT_EQ(ChoiceText("CDSEst", "wbp1aufwander", "2"), "mittlere Intensität");
  EXPECT_EQ(ChoiceText("CDSEst", "LAGE", "9"), "9");
  EXPECT_EQ(TFormSession(model, *point).Choices("SOLO"), nullptr);
}

TEST_F(FormSession, SubAreaRowsAreCheckedWholeAndRecalculate) {
  TCadShape* netShape = model.AddComponent("KEM", "Netz", 0, 0);
  dynamic_cast<TKEM*>(ElementOf(netShape))->Areas.clear();
  TFormSession s(model, *netShape);
  ASSERT_EQ(s.RowFields(), (std::vector<std::string>{"Bezeichnung", "AE", "PSI", "B", "Kategorie"}));
  ASSERT_TRUE(s.SetRow(-1, {"Dach", "2,5", "0,9", "40", "2"}));
  ASSERT_TRUE(s.SetRow(-1, {"Hof", "1,5", "1", "20", "3"}));
  // AE = 2.5 + 1.5 = 4 ha; AEb = 2.5·40 % + 1.5·20 % = 1.0 + 0.3 = 1.3 ha.
  const TElement& net = s.Element();
  EXPECT_DOUBLE_EQ(net.Sum.AE, 4.0);
  EXPECT_DOUBLE_EQ(net.Sum.AEb, 1.3);
  // A row with one bad column stores nothing.
  const auto bad = s.SetRow(0, {"Dach", "2,5", "0,9", "vierzig", "2"});
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().message.find("vierzig"), std::string::npos);
  EXPECT_EQ(s.RowTexts(0), (std::vector<std::string>{"Dach", "2,5", "0,9", "40", "2"}));
  EXPECT_FALSE(s.SetRow(-1, {"X", "1", "0,5", "120", "2"}));  // B is a share, 0 .. 100
  EXPECT_EQ(s.RowCount(), 2);
  s.DeleteRow(0);
  EXPECT_DOUBLE_EQ(net.Sum.AE, 1.5);
  ASSERT_TRUE(s.Ok());
  EXPECT_EQ(dynamic_cast<TKEM*>(ElementOf(netShape))->Areas.size(), 1u);
}

}  // namespace
}  // namespace lomira
