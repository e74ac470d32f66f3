// A kind's table columns assembled from its binding rows and its layout; rows reached through
// accessors (nested members, conversions, fixed and derived values) in the table, the file rows
// and the copies a form makes.
#include "data/field_binding.h"

#include <gtest/gtest.h>

#include "project/bound_rows.h"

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


// --- accessor rows ---------------------------------------------------------------------------

struct TSet {
  double BSB = 0;
  double PH = 0;
};

// A filter with a removal efficiency kept as a fraction (shown in % in the table), an outflow
// pH the file keeps lowered by a raise, a date and an x whose blank reads as 0.1.
struct TFilter {
  std::string Name;
  TSet Removal;
  TSet Outflow;
  double Raise = 0;
  TDatum Datum;
  double X = 0.1;
};

const TBindings<TFilter>& FilterBindings() {
  using F = TFilter;
  static const TBindings<TFilter> rows(
      "FIL",
      {Bind(&F::Name, "Name").Width(20),
       Bind(&F::Removal, &TSet::BSB, "EtaBSB").Def("80").Range(0, 100).TablePercent()
           .File("BSB", "PAR", "ETA"),
       Bind(&F::Raise, "Raise"),
       Bind(&F::Outflow, &TSet::PH, "PH")
           .File("PH", "PAR", "ETA")
           .FileConversion([](const F& f, double v) { return v - f.Raise; },
                           [](const F& f, double v) { return v + f.Raise; }),
       // Derived from the pH, written for readers only.
       Bind<F>("ALK", TFieldType::Float,
               [](const F& f) { return TValue(2.0 * (f.Outflow.PH - 6.0)); })
           .File("ALK", "PAR", "ETA"),
       Fixed<F>("xxx", 0).NoTable().File("xxx", "PAR", "ETA"),
       Bind<F>(
           "Datum", TFieldType::Date, [](const F& f) { return TValue(f.Datum); },
           [](F& f, const TValue& v) {
             if (const auto* d = std::get_if<TDatum>(&v)) f.Datum = *d;
           }),
       Bind(&F::X, "X").IfBlank(0.1)});
  return rows;
}

TFilter SampleFilter() {
  TFilter f;
  f.Name = "Bodenfilter";
  f.Removal.BSB = 0.35;
  f.Outflow.PH = 7.4;
  f.Raise = 0.5;
  f.Datum = TDatum{2024, 3, 15};
  f.X = 0.25;
  return f;
}

void ExpectSameInput(const TFilter& a, const TFilter& b) {
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.Removal.BSB, b.Removal.BSB);
  EXPECT_EQ(a.Outflow.PH, b.Outflow.PH);
  EXPECT_EQ(a.Raise, b.Raise);
  EXPECT_EQ(a.Datum.year, b.Datum.year);
  EXPECT_EQ(a.Datum.month, b.Datum.month);
  EXPECT_EQ(a.Datum.day, b.Datum.day);
  EXPECT_EQ(a.X, b.X);
}

TEST(AccessorRows, TheTableShowsTheConvertedValueAndGivesTheMemberBack) {
  TTable t("FIL", TableFields(FilterBindings(), {fld::Int("ID")}));
  // Columns: ID, then the rows with a table column in binding order (xxx has none).
  std::vector<std::string> names;
  for (const TFieldDef& f : t.Fields()) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ID", "Name", "EtaBSB", "Raise", "PH", "ALK",
                                             "Datum", "X"}));
  EXPECT_EQ(t.Field(t.FieldIndex("Datum")).type, TFieldType::Date);
  EXPECT_EQ(t.Field(t.FieldIndex("EtaBSB")).defaultExpression, "80");

  const TFilter f = SampleFilter();
  t.Append();
  PutBound(f, FilterBindings(), t);
  t.Post();
  EXPECT_DOUBLE_EQ(t.AsFloat("EtaBSB"), 35.0);  // 0.35 · 100
  EXPECT_DOUBLE_EQ(t.AsFloat("PH"), 7.4);       // the table keeps the pH as it is
  EXPECT_DOUBLE_EQ(t.AsFloat("ALK"), 2.8);      // 2 · (7.4 − 6)

  TFilter back;
  GetBound(back, FilterBindings(), t);
  ExpectSameInput(back, f);

  // The form enters 55 %; the derived column is not taken back; an emptied x reads as 0.1.
  t.Edit();
  (void)t.SetFloat("EtaBSB", 55.0);
  (void)t.SetFloat("ALK", 9.0);
  t.SetUnchecked(t.FieldIndex("X"), TValue{});
  t.Post();
  GetBound(back, FilterBindings(), t);
  EXPECT_DOUBLE_EQ(back.Removal.BSB, 0.55);  // 55 / 100
  EXPECT_DOUBLE_EQ(back.Outflow.PH, 7.4);
  EXPECT_EQ(back.X, 0.1);
}

// The component's row FIL and the concentration row ETA below a HYD row.
TTable HydTable() {
  return TTable("HYD", {fld::Nested("FIL", BoundFields(FilterBindings(), "FIL")),
                        fld::Nested("PAR", {fld::Str("Art", 3), fld::Flt("BSB"), fld::Flt("PH"),
                                            fld::Flt("ALK"), fld::Flt("xxx")})});
}

void WriteFilter(const TFilter& f, TTable& hyd) {
  TRowBuilder b(hyd);
  TTable& rows = b.Nested("FIL");
  TRowBuilder r(rows);
  WriteBound(f, FilterBindings(), "FIL", r);
  r.AppendTo(rows);
  WriteArtRows(f, FilterBindings(), b);
  b.AppendTo(hyd);
}

TFilter ReadFilter(const TTable& hyd, std::string* problem) {
  TFilter f;
  const TRowReader in(hyd, 0, problem);
  if (const TTable* rows = in.Nested("FIL"); rows && rows->TotalCount() > 0) {
    ReadBound(f, FilterBindings(), "FIL", TRowReader(*rows, 0, problem));
  }
  ReadArtRows(f, FilterBindings(), in, problem);
  return f;
}

TEST(AccessorRows, TheFileRowsKeepTheMemberAndTheConcentrationRowIsToldApartByArt) {
  TTable hyd = HydTable();
  const TFilter f = SampleFilter();
  WriteFilter(f, hyd);

  std::string problem;
  const TRowReader in(hyd, 0, &problem);
  const TTable* par = in.Nested("PAR");
  ASSERT_NE(par, nullptr);
  ASSERT_EQ(par->TotalCount(), 1);
  const TRowReader eta(*par, 0, &problem);
  EXPECT_EQ(eta.Str("Art"), "ETA");
  EXPECT_DOUBLE_EQ(eta.Flt("BSB"), 0.35);  // the file keeps the fraction
  EXPECT_DOUBLE_EQ(eta.Flt("PH"), 6.9);    // 7.4 − 0.5
  EXPECT_DOUBLE_EQ(eta.Flt("ALK"), 2.8);   // 2 · (7.4 − 6)
  EXPECT_EQ(eta.OptFlt("xxx"), 0.0);

  // The raise of the component's row is read before the concentration row.
  const TFilter back = ReadFilter(hyd, &problem);
  EXPECT_EQ(problem, "");
  ExpectSameInput(back, f);
}

TEST(AccessorRows, AFileWithoutTheValuesGivesBlanksAndKeepsWhatHasNoRow) {
  // A date that is no date is left out of the file; a missing x reads as 0.1; without an ETA
  // row the removal and the pH keep their values.
  TFilter f = SampleFilter();
  f.Datum = TDatum{};
  TTable hyd = HydTable();
  {
    TRowBuilder b(hyd);
    TTable& rows = b.Nested("FIL");
    TRowBuilder r(rows);
    r.Str("Name", "ohne");
    r.AppendTo(rows);
    b.AppendTo(hyd);
  }
  std::string problem;
  const TFilter back = ReadFilter(hyd, &problem);
  EXPECT_EQ(back.Name, "ohne");
  EXPECT_EQ(back.X, 0.1);
  EXPECT_FALSE(back.Datum.IsValid());
  EXPECT_EQ(back.Removal.BSB, 0.0);
  EXPECT_EQ(back.Outflow.PH, 0.0);

  TTable written = HydTable();
  WriteFilter(f, written);
  const TTable* rows = TRowReader(written, 0, &problem).Nested("FIL");
  ASSERT_NE(rows, nullptr);
  EXPECT_FALSE(TRowReader(*rows, 0, &problem).Has("Datum"));
}

TEST(AccessorRows, AFormCopiesTheInputFieldsThroughTheRowsInTheTablesUnits) {
  const std::vector<TBoundField<TFilter>> fields = EraseBindings<TFilter>(FilterBindings());
  // Written-only rows (ALK, xxx) are no input fields.
  std::vector<std::string> names;
  for (const auto& f : fields) names.push_back(f.table ? f.table : f.field);
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "EtaBSB", "Raise", "PH", "Datum", "X"}));

  const TFilter source = SampleFilter();
  EXPECT_EQ(fields[1].Get(source), TValue(35.0));  // 0.35 shown as %
  TFilter copy;
  for (const auto& f : fields) f.Set(copy, f.Get(source));
  ExpectSameInput(copy, source);
  fields[1].Set(copy, TValue(int32_t{40}));  // a whole number from the form: 40 % = 0,4
  EXPECT_DOUBLE_EQ(copy.Removal.BSB, 0.4);
}

}  // namespace
}  // namespace lomira
