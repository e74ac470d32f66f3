/*
 * Builds new rows of a TTable by field name and reads existing rows back with type conversion,
 * then turns a settings row and a shape row into TModRow and TShapeRow. TRowBuilder keeps a
 * reference to the table's field list and one TRecord whose nested fields exist from the start.
 * Its chained setters fill that record, and AppendTo moves it into the table. TRowReader looks a
 * field up on every call and treats a missing field, an out-of-range row and a null value alike as
 * absent. It converts through ConvertValue and writes only the first failed conversion into the
 * caller's problem string. ReadModRow and ReadShapeRow overwrite defaults only for fields the row
 * carries.
 */
#include "project/project_rows.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "base/numbers.h"

namespace lomira {

// Holds a reference to the table's field list, so the table must outlive the builder. Every value
// starts as monostate (null), except nested fields: each gets an empty TNested built from its own
// field list, so Nested() can hand out its table at once.
TRowBuilder::TRowBuilder(const TTable& table) : fields_(table.Fields()) {
  record_.values.resize(fields_.size());
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].type == TFieldType::Nested) record_.values[i] = TNested(fields_[i].nestedFields);
  }
}

// Linear search by exact name. An unknown field throws std::logic_error, unlike TRowReader, which
// treats an unknown field as absent.
int TRowBuilder::Index(std::string_view field) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].name == field) return static_cast<int>(i);
  }
  throw std::logic_error(fmt::format("project packet: no field {}", field));
}

TRowBuilder& TRowBuilder::Set(std::string_view field, TValue value) {
  record_.values[static_cast<std::size_t>(Index(field))] = std::move(value);
  return *this;
}

TRowBuilder& TRowBuilder::Str(std::string_view field, const std::string& value) {
  // An empty text is stored as null rather than as an empty string, so Str("Name", "") leaves the
  // field without a value and a reader later sees it as absent.
  return Set(field, value.empty() ? TValue{} : TValue(value));
}

TTable& TRowBuilder::Nested(std::string_view field) {
  // Only nested fields were given a TNested in the constructor, so std::get throws
  // std::bad_variant_access for any other field.
  return std::get<TNested>(record_.values[static_cast<std::size_t>(Index(field))]).Table();
}

// Moves the record out, so the builder holds no row afterwards and is not meant to append a second
// one.
void TRowBuilder::AppendTo(TTable& table) { table.AppendRow(std::move(record_)); }

TRowReader::TRowReader(const TTable& table, int row, std::string* problem)
    : table_(table), row_(row), problem_(problem) {}

const TValue* TRowReader::Raw(std::string_view field) const {
  const int index = table_.FieldIndex(field);
  // An unknown field, a negative row and a row at or past TotalCount all give nullptr, just like a
  // stored null value.
  if (index < 0 || row_ < 0 || row_ >= table_.TotalCount()) return nullptr;
  const TValue& value = table_.Row(row_).values[static_cast<std::size_t>(index)];
  return std::holds_alternative<std::monostate>(value) ? nullptr : &value;
}

bool TRowReader::Has(std::string_view field) const { return Raw(field) != nullptr; }

std::optional<TValue> TRowReader::As(std::string_view field, TFieldType type,
                                     const char* what) const {
  const TValue* raw = Raw(field);
  if (!raw) return std::nullopt;
  // ConvertValue can fail with nullopt or yield monostate; the check below treats both as a value
  // of the wrong kind.
  std::optional<TValue> converted = ConvertValue(*raw, type);
  if (converted && type == TFieldType::Float) {
    // Infinite or undefined numbers are no input a user could have made.
    if (!std::isfinite(std::get<double>(*converted))) converted.reset();
  }
  // Only the first problem is kept: a non-empty problem string is never overwritten, and a null
  // problem pointer turns reporting off. The value is shown through its string conversion, or left
  // blank if that conversion fails too.
  if (!converted || std::holds_alternative<std::monostate>(*converted)) {
    if (problem_ && problem_->empty()) {
      std::string shown;
      if (auto text = ConvertValue(*raw, TFieldType::String)) {
        if (auto* s = std::get_if<std::string>(&*text)) shown = *s;
      }
      *problem_ = fmt::format("Der Wert \"{}\" des Feldes \"{}\" ist {}", shown, field, what);
    }
    return std::nullopt;
  }
  return converted;
}

std::optional<double> TRowReader::OptFlt(std::string_view field) const {
  auto v = As(field, TFieldType::Float, "keine Zahl");
  if (!v) return std::nullopt;
  return std::get<double>(*v);
}

std::optional<int> TRowReader::OptInt(std::string_view field) const {
  auto v = As(field, TFieldType::Integer, "keine ganze Zahl");
  if (!v) return std::nullopt;
  return std::get<int32_t>(*v);
}

std::optional<bool> TRowReader::OptBool(std::string_view field) const {
  auto v = As(field, TFieldType::Boolean, "kein Wahrheitswert");
  if (!v) return std::nullopt;
  return std::get<bool>(*v);
}

std::optional<std::string> TRowReader::OptStr(std::string_view field) const {
  auto v = As(field, TFieldType::String, "kein Text");
  if (!v) return std::nullopt;
  return std::get<std::string>(*v);
}

std::optional<TDatum> TRowReader::OptDate(std::string_view field) const {
  auto v = As(field, TFieldType::Date, "kein Datum");
  if (!v) return std::nullopt;
  return std::get<TDatum>(*v);
}

const TTable* TRowReader::Nested(std::string_view field) const {
  const TValue* raw = Raw(field);
  if (!raw) return nullptr;
  // A present value that is not nested also gives nullptr, and unlike As no problem is recorded.
  const auto* nested = std::get_if<TNested>(raw);
  return nested ? &nested->Table() : nullptr;
}

void TRowReader::Read(std::string_view field, double& target) const {
  // The target keeps its value when the field is absent or fails to convert, so a struct default
  // survives. A failed conversion is still recorded as a problem through As.
  if (auto v = OptFlt(field)) target = *v;
}
void TRowReader::Read(std::string_view field, int& target) const {
  if (auto v = OptInt(field)) target = *v;
}
void TRowReader::Read(std::string_view field, bool& target) const {
  if (auto v = OptBool(field)) target = *v;
}
void TRowReader::Read(std::string_view field, std::string& target) const {
  if (auto v = OptStr(field)) target = *v;
}

std::vector<int> RowsWithArt(const TTable& par, std::string_view art) {
  std::vector<int> rows;
  // A table without an Art column yields no rows. Rows whose Art is null or not a string are
  // skipped, since get_if returns nullptr for them.
  const int index = par.FieldIndex("Art");
  if (index < 0) return rows;
  for (int r = 0; r < par.TotalCount(); ++r) {
    const auto* s = std::get_if<std::string>(&par.Row(r).values[static_cast<std::size_t>(index)]);
    if (s && *s == art) rows.push_back(r);
  }
  return rows;
}

TModRow ReadModRow(const TRowReader& in) {
  TModRow m;
  in.Read("OrgX", m.OrgX);
  in.Read("OrgY", m.OrgY);
  in.Read("Zoom", m.Zoom);
  in.Read("GridMinor", m.GridMinor);
  in.Read("GridMajor", m.GridMajor);
  in.Read("GridColor", m.GridColor);
  in.Read("ShowParent", m.ShowParent);
  in.Read("ShowKUE", m.ShowKUE);
  in.Read("ShowGEW", m.ShowGEW);
  in.Read("FontCharSet", m.FontCharSet);
  in.Read("FontColor", m.FontColor);
  in.Read("FontSize", m.FontSize);
  in.Read("FontName", m.FontName);
  // An empty style is written as no attribute at all.
  m.FontStyle = in.Str("FontStyle");
  in.Read("SelPenColor", m.SelPenColor);
  in.Read("SelPenMode", m.SelPenMode);
  in.Read("SelPenWidth", m.SelPenWidth);
  in.Read("AutoOeffnen", m.AutoOeffnen);
  in.Read("AmRaster", m.AmRaster);
  // These three stay nullopt when the file lacks them, instead of keeping a default like the Read
  // fields above.
  m.ShowBUE = in.OptBool("ShowBUE");
  m.ShowREG = in.OptBool("ShowREG");
  m.ShowGrid = in.OptBool("ShowGrid");
  return m;
}

TShapeRow ReadShapeRow(const TRowReader& in) {
  TShapeRow r;
  // Text fields go through Str, so an absent or unconvertible text becomes an empty string rather
  // than keeping the struct's default. Numeric and boolean fields use Read and keep theirs.
  r.Name = in.Str("Name");
  r.Typ = in.Str("Typ");
  r.Parent = in.Str("Parent");
  r.KUE = in.Str("KUE");
  r.GEW = in.Str("GEW");
  in.Read("X1", r.X1);
  in.Read("Y1", r.Y1);
  in.Read("X2", r.X2);
  in.Read("Y2", r.Y2);
  in.Read("FontCharSet", r.FontCharSet);
  in.Read("FontColor", r.FontColor);
  in.Read("FontSize", r.FontSize);
  r.FontName = in.Str("FontName");
  r.FontStyle = in.Str("FontStyle");
  in.Read("PenColor", r.PenColor);
  in.Read("PenMode", r.PenMode);
  in.Read("PenWidth", r.PenWidth);
  in.Read("BrushColor", r.BrushColor);
  in.Read("BrushStyle", r.BrushStyle);
  in.Read("HGespiegelt", r.HGespiegelt);
  in.Read("VGespiegelt", r.VGespiegelt);
  in.Read("Solid", r.Solid);
  in.Read("Selected", r.Selected);
  in.Read("Visible", r.Visible);
  in.Read("Ausrichtung", r.Ausrichtung);
  r.Val = in.Str("Val");
  r.TextPos = in.OptInt("TextPos");
  r.Alignment = in.OptStr("Alignment");
  r.Format = in.OptStr("Format");
  return r;
}

}  // namespace lomira
