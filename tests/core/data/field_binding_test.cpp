// A kind's table columns assembled from its binding rows and its layout.
#include "data/field_binding.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace lomira {
namespace {

struct TPump {
  double QM = 0;
  int Stufen = 0;
  std::string Name;
  bool Aktiv = false;
  int Digit = 0;
  double FileOnly = 0;
};

const TBindings<TPump>& PumpBindings() {
  static const TBindings<TPump> rows(
      "PMP", {Bind(&TPump::QM, "QM").Def("12,5").Range(0, 100).Label("Förderstrom"),
              Bind(&TPump::Name, "Name").Width(20).Def("'P1'"),
              Bind(&TPump::Stufen, "Stufen"),
              Bind(&TPump::Aktiv, "Aktiv").Def("TRUE"),
              // Kept as a one-character text in the table.
              Bind(&TPump::Digit, "Digit").Stored(TFieldType::String, 1).Def("'0'"),
              Bind(&TPump::FileOnly, "FileOnly").NoTable()});
  return rows;
}

TEST(TableFields, LayoutFirstThenTheUnnamedBoundFieldsInBindingOrder) {
  // Layout: ID (own column), Stufen (bound), Summe (own column); then QM, Name, Aktiv, Digit
  // follow as the binding rows list them; FileOnly has no table column.
  const TFieldList fields =
      TableFields(PumpBindings(), {fld::Int("ID"), "Stufen", fld::Flt("Summe").Display("0.00")});
  std::vector<std::string> names;
  for (const TFieldDef& f : fields) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ID", "Stufen", "Summe", "QM", "Name", "Aktiv",
                                             "Digit"}));

  EXPECT_EQ(fields[2].displayFormat, "0.00");
  const TFieldDef& qm = fields[3];
  EXPECT_EQ(qm.type, TFieldType::Float);
  EXPECT_EQ(qm.defaultExpression, "12,5");
  EXPECT_TRUE(qm.hasRange);
  EXPECT_EQ(qm.minValue, 0);
  EXPECT_EQ(qm.maxValue, 100);
  EXPECT_EQ(qm.Label(), "Förderstrom");
  const TFieldDef& name = fields[4];
  EXPECT_EQ(name.type, TFieldType::String);
  EXPECT_EQ(name.width, 20);  // the text width of the file row serves the table too
  EXPECT_EQ(fields[1].type, TFieldType::Integer);
  EXPECT_FALSE(fields[1].hasRange);
  EXPECT_EQ(fields[1].Label(), "Stufen");  // no label: the name is shown
  EXPECT_EQ(fields[5].type, TFieldType::Boolean);
  const TFieldDef& digit = fields[6];
  EXPECT_EQ(digit.type, TFieldType::String);
  EXPECT_EQ(digit.width, 1);
}

TEST(TableFields, ALayoutNameWithoutBindingRowIsAProgrammingError) {
  EXPECT_THROW(TableFields(PumpBindings(), {fld::Int("ID"), "Gibtsnicht"}), std::logic_error);
  // A field without table column cannot be placed either.
  EXPECT_THROW(TableFields(PumpBindings(), {"FileOnly"}), std::logic_error);
}

TEST(TableFields, BoundRowsWriteAndReadTheDerivedColumns) {
  // The table built from the derived columns takes the members and gives them back; the
  // number kept as text reads back as the number.
  TTable t("PMP", TableFields(PumpBindings(), {fld::Int("ID")}));
  TPump p;
  p.QM = 7.25;
  p.Stufen = 3;
  p.Name = "Hebewerk";
  p.Aktiv = true;
  p.Digit = 4;
  t.Append();
  PutBound(p, PumpBindings(), t);
  t.Post();
  EXPECT_EQ(t.AsString("Digit"), "4");
  TPump back;
  GetBound(back, PumpBindings(), t);
  EXPECT_EQ(back.QM, 7.25);
  EXPECT_EQ(back.Stufen, 3);
  EXPECT_EQ(back.Name, "Hebewerk");
  EXPECT_TRUE(back.Aktiv);
  EXPECT_EQ(back.Digit, 4);
}

}  // namespace
}  // namespace lomira
