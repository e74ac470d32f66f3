/*
 * Implements an in-memory table with a cursor: rows of variant values over a shared, immutable
 * field list, a Browse/Insert/Edit state and a lazily built view of visible row indices. A table
 * linked by SetMaster shows only rows whose link field matches the master's current value, and the
 * readers call Sync, which rebuilds the view when the master key or the rows changed. Setters
 * convert numbers, check kind and range, turn empty text into null and cut text to width before
 * writing. TNested gives each nested cell its own sub-table; the fld builders make field
 * definitions.
 */
#include "data/table.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "base/codec.h"
#include "base/datetime.h"
#include "base/formats.h"
#include "base/numbers.h"
#include "base/numeric.h"

namespace lomira {

namespace {

// Returned by reference from Value when there is no current row or no such field, so it must
// outlive every caller; readers see it as null.
const TValue kEmpty{};

// Only ASCII letters are folded; bytes of multi-byte UTF-8 characters are compared as they are.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// Cuts by characters, not bytes: each DecodeUtf8 call moves pos past one character. For example
// "Straße" with width 5 gives "Straß", which is six bytes. A width of zero or less keeps the whole
// text.
std::string CutToCharacters(std::string_view text, int width) {
  if (width <= 0) return std::string(text);
  std::size_t pos = 0;
  for (int n = 0; n < width && pos < text.size(); ++n) DecodeUtf8(text, pos);
  return std::string(text.substr(0, pos));
}

// Used only in the logic_error text of CheckKind; "?" covers a value outside the enumerators.
const char* TypeName(TFieldType type) {
  switch (type) {
    case TFieldType::Integer: return "integer";
    case TFieldType::Float: return "float";
    case TFieldType::String: return "string";
    case TFieldType::Boolean: return "boolean";
    case TFieldType::Date: return "date";
    case TFieldType::Memo: return "memo";
    case TFieldType::Nested: return "nested";
  }
  return "?";
}

}  // namespace

// ---------------------------------------------------------------- TDatum

bool TDatum::IsValid() const {
  return year >= 1 && year <= 9999 && day >= 1 && day <= DaysInMonth(year, month);
}

// A date that EncodeDate refuses becomes 0.0 instead of an error.
double TDatum::ToDateTime() const { return EncodeDate(year, month, day).value_or(0.0); }

TDatum TDatum::FromDateTime(double dateTime) {
  const TDateParts d = DecodeDate(dateTime);
  return TDatum{d.year, d.month, d.day};
}

TDatum TDatum::Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections below.
  localtime_r(&now, &local);
  return TDatum{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// ---------------------------------------------------------------- TNested

TNested::TNested() : table_(std::make_unique<TTable>()) {}
// The sub-table has no name and shares the given field list instead of copying it.
TNested::TNested(std::shared_ptr<const TFieldList> fields)
    : table_(std::make_unique<TTable>(std::string(), std::move(fields))) {}
// Deep copy through TTable's copy constructor, so two rows never share one nested table.
TNested::TNested(const TNested& other) : table_(std::make_unique<TTable>(*other.table_)) {}
// The source is left with a null table; operator== below handles that case.
TNested::TNested(TNested&& other) noexcept : table_(std::move(other.table_)) {
  other.table_ = nullptr;
}
TNested& TNested::operator=(const TNested& other) {
  if (this != &other) table_ = std::make_unique<TTable>(*other.table_);
  return *this;
}
TNested& TNested::operator=(TNested&& other) noexcept {
  table_ = std::move(other.table_);
  return *this;
}
TNested::~TNested() = default;

// Two null tables are equal and one null table never equals a real one; otherwise fields and rows
// are compared through SameContent, ignoring cursor and state.
bool operator==(const TNested& a, const TNested& b) {
  if (!a.table_ || !b.table_) return a.table_ == b.table_;
  return a.table_->SameContent(*b.table_);
}

// ---------------------------------------------------------------- helpers

bool ValuesMatch(const TValue& a, const TValue& b) {
  // Integer and float values are compared as numbers, so 3 matches 3.0; every other pair must hold
  // the same alternative with equal content, so the text "3" does not match the number 3.
  const auto number = [](const TValue& v) -> std::optional<double> {
    if (const auto* i = std::get_if<int32_t>(&v)) return *i;
    if (const auto* d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
  };
  const auto na = number(a);
  const auto nb = number(b);
  if (na && nb) return *na == *nb;
  return a == b;
}

std::string RangeMessage(const TFieldDef& field, double value) {
  return fmt::format(
      "Der Wert {} ist für das Feld \"{}\" nicht zulässig. Erlaubt ist der Bereich {} bis {}.",
      FloatToStr(value), field.Label(), FloatToStr(field.minValue), FloatToStr(field.maxValue));
}

// ---------------------------------------------------------------- TTable

TTable::TTable(std::string name, TFieldList fields)
    : TTable(std::move(name), std::make_shared<const TFieldList>(std::move(fields))) {}

// A null field list is replaced by an empty one, so fields_ is never null for the lookups that
// dereference it.
TTable::TTable(std::string name, std::shared_ptr<const TFieldList> fields)
    : name_(std::move(name)), fields_(fields ? std::move(fields) : std::make_shared<TFieldList>()) {}

// Rows and the field list pointer are copied; the master link, edit state and backup are not
// copied from other. The cursor is the source's row only if the source was browsing on a valid
// row, otherwise the first row (or -1 when empty).
TTable::TTable(const TTable& other)
    : fileName(other.fileName),
      name_(other.name_),
      fields_(other.fields_),
      rows_(other.rows_),
      current_(other.rows_.empty() ? -1 : 0),
      eof_(other.rows_.empty()) {
  if (other.state_ == TTableState::Browse && other.current_ >= 0 &&
      other.current_ < static_cast<int>(rows_.size())) {
    current_ = other.current_;
  }
}

// Builds a full copy first and then move-assigns it, so assignment follows the same rules as the
// copy constructor.
TTable& TTable::operator=(const TTable& other) {
  if (this != &other) {
    TTable copy(other);
    *this = std::move(copy);
  }
  return *this;
}

TTable::~TTable() = default;

// An exact match wins before the ASCII case-insensitive pass, so "Q" and "q" can both exist and
// still be found; -1 when neither pass finds the name.
int TTable::FieldIndex(std::string_view fieldName) const {
  const TFieldList& fields = *fields_;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name == fieldName) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (EqualsNoCase(fields[i].name, fieldName)) return static_cast<int>(i);
  }
  return -1;
}

// An unknown name is treated as a programming error and throws instead of returning a value.
const TFieldDef& TTable::Field(std::string_view fieldName) const {
  const int index = FieldIndex(fieldName);
  if (index < 0) {
    throw std::logic_error(fmt::format("table {} has no field {}", name_, fieldName));
  }
  return (*fields_)[index];
}

// Copy on write: the list may be shared by copies and nested tables, so a new list is built and
// only this table sees the new default. at() throws for an index out of range.
void TTable::SetDefaultExpression(int index, std::string expression) {
  auto copy = std::make_shared<TFieldList>(*fields_);
  copy->at(index).defaultExpression = std::move(expression);
  fields_ = std::move(copy);
}

// Passing null unlinks the table: linkIndex_ becomes -1 and the view shows every row. With a
// master, the view key is reset to null so Sync builds the view for the master's current value and
// the cursor lands on the first matching row.
void TTable::SetMaster(const TTable* master, std::string linkField) {
  master_ = master;
  linkField_ = std::move(linkField);
  linkIndex_ = master ? FieldIndex(linkField_) : -1;
  if (master && (linkIndex_ < 0 || master->FieldIndex(linkField_) < 0)) {
    throw std::logic_error("master link field missing: " + linkField_);
  }
  viewValid_ = false;
  viewKey_ = TValue{};
  current_ = -1;
  Sync();
  if (!view_.empty()) current_ = view_.front();
}

// Reads the master's current row, which first runs the master's own Sync; null when the master has
// no current row.
TValue TTable::MasterKey() const {
  if (!master_) return TValue{};
  return master_->Value(linkField_);
}

// The view lists indices into rows_ in storage order. With a master, a null key shows no row at
// all, and the row in Insert or Edit state stays visible even when its key no longer matches.
void TTable::RebuildView() const {
  view_.clear();
  const bool keyIsNull = std::holds_alternative<std::monostate>(viewKey_);
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    bool visible = true;
    if (master_) {
      visible = !keyIsNull && ValuesMatch(rows_[i].values[linkIndex_], viewKey_);
      // The record being edited stays current until it is posted.
      if (!visible && state_ != TTableState::Browse && i == current_) visible = true;
    }
    if (visible) view_.push_back(i);
  }
  viewValid_ = true;
  if (current_ >= static_cast<int>(rows_.size())) current_ = -1;
}

// Called from const readers, so the view, cursor and state it changes are updated lazily. A
// changed master key drops any edit in progress without restoring the backup and moves to the
// first matching row; otherwise an invalid view is rebuilt and the cursor kept if it is still
// visible.
void TTable::Sync() const {
  if (master_) {
    TValue key = MasterKey();
    // The alternative index is compared too, so a master key changing from 3 to 3.0 counts as a
    // new key and rebuilds the view, although ValuesMatch alone would accept it.
    const bool sameKey = key.index() == viewKey_.index() && ValuesMatch(key, viewKey_);
    if (!sameKey) {
      state_ = TTableState::Browse;  // the pending change of the old master's row is kept
      editBackup_.reset();
      viewKey_ = std::move(key);
      RebuildView();
      current_ = view_.empty() ? -1 : view_.front();
      eof_ = view_.empty();
      return;
    }
  }
  if (!viewValid_) {
    RebuildView();
    if (current_ >= 0 && std::find(view_.begin(), view_.end(), current_) == view_.end()) {
      current_ = view_.empty() ? -1 : view_.front();
    }
  }
}

// Counts only the rows visible in the current view, not all stored rows.
int TTable::RecordCount() const {
  Sync();
  return static_cast<int>(view_.size());
}

// Position within the view, starting at 0; -1 when there is no current row or it is not visible.
int TTable::RecNo() const {
  Sync();
  const auto it = std::find(view_.begin(), view_.end(), current_);
  return it == view_.end() ? -1 : static_cast<int>(it - view_.begin());
}

bool TTable::HasCurrent() const {
  Sync();
  return current_ >= 0;
}

// Like every cursor move, any pending insert or edit is posted first.
void TTable::First() {
  if (state_ != TTableState::Browse) Post();
  Sync();
  current_ = view_.empty() ? -1 : view_.front();
  eof_ = view_.empty();
}

void TTable::Last() {
  if (state_ != TTableState::Browse) Post();
  Sync();
  current_ = view_.empty() ? -1 : view_.back();
  eof_ = view_.empty();
}

// At the last visible row only eof_ is set; the cursor stays on that row. With three rows, First
// then three Next calls visit rows 0, 1, 2 and the third call ends the loop through Eof.
void TTable::Next() {
  if (state_ != TTableState::Browse) Post();
  const int pos = RecNo();
  if (pos < 0) {
    eof_ = true;
    return;
  }
  if (pos + 1 < static_cast<int>(view_.size())) {
    current_ = view_[pos + 1];
    eof_ = false;
  } else {
    eof_ = true;
  }
}

// At the first row the cursor stays put; there is no begin-of-table flag, and eof_ is cleared
// unless the view is empty.
void TTable::Prior() {
  if (state_ != TTableState::Browse) Post();
  const int pos = RecNo();
  if (pos > 0) current_ = view_[pos - 1];
  eof_ = view_.empty();
}

// An empty view counts as end of table even if eof_ was never set.
bool TTable::Eof() const {
  Sync();
  return eof_ || view_.empty();
}

// recNo is a view position, as from RecNo; out of range returns false and leaves the cursor
// unchanged.
bool TTable::MoveTo(int recNo) {
  if (state_ != TTableState::Browse) Post();
  Sync();
  if (recNo < 0 || recNo >= static_cast<int>(view_.size())) return false;
  current_ = view_[recNo];
  eof_ = false;
  return true;
}

// An unknown field returns false before any pending edit is posted. Only visible rows are
// searched, in view order, and the first match wins; numbers match across kinds, so 2 finds 2.0.
// Without a match the cursor stays.
bool TTable::Locate(std::string_view fieldName, const TValue& value) {
  const int index = FieldIndex(fieldName);
  if (index < 0) return false;
  if (state_ != TTableState::Browse) Post();
  Sync();
  for (int row : view_) {
    if (ValuesMatch(rows_[row].values[index], value)) {
      current_ = row;
      eof_ = false;
      return true;
    }
  }
  return false;
}

// All values start null except nested fields, which get an empty sub-table sharing the field's
// nested list.
TRecord TTable::NewRow() const {
  TRecord record;
  record.values.resize(fields_->size());
  for (std::size_t i = 0; i < fields_->size(); ++i) {
    const TFieldDef& f = (*fields_)[i];
    if (f.type == TFieldType::Nested) {
      record.values[i] = TNested(f.nestedFields ? f.nestedFields
                                                : std::make_shared<const TFieldList>());
    }
  }
  return record;
}

// The new row goes to the end of rows_ in Insert state. A detail row takes the master's key first
// so it stays in the view, and only then runs OnNewRecord, which can still overwrite any value.
void TTable::Append() {
  if (state_ != TTableState::Browse) Post();
  rows_.push_back(NewRow());
  current_ = static_cast<int>(rows_.size()) - 1;
  eof_ = false;
  state_ = TTableState::Insert;
  editBackup_.reset();
  if (master_) rows_.back().values[linkIndex_] = MasterKey();
  viewValid_ = false;
  if (OnNewRecord) OnNewRecord(*this);
}

// No-op when already inserting or editing, or without a current row. The backup is a full row
// copy, nested tables included, used only by Cancel.
void TTable::Edit() {
  if (state_ != TTableState::Browse) return;
  if (!HasCurrent()) return;
  editBackup_ = rows_[current_];
  state_ = TTableState::Edit;
}

// Values are already stored by the setters, so posting only leaves the edit state; after it Cancel
// cannot undo the changes.
void TTable::Post() {
  state_ = TTableState::Browse;
  editBackup_.reset();
  viewValid_ = false;
}

// An inserted row is removed and the cursor goes to the last visible row; an edited row gets its
// backup back; in Browse nothing changes.
void TTable::Cancel() {
  if (state_ == TTableState::Insert && current_ >= 0) {
    rows_.erase(rows_.begin() + current_);
    state_ = TTableState::Browse;
    viewValid_ = false;
    Sync();
    current_ = view_.empty() ? -1 : view_.back();
    eof_ = view_.empty();
  } else if (state_ == TTableState::Edit && current_ >= 0 && editBackup_) {
    rows_[current_] = std::move(*editBackup_);
  }
  state_ = TTableState::Browse;
  editBackup_.reset();
  viewValid_ = false;
}

// In Insert state this is a Cancel. An edit in progress is dropped without restoring, then the
// current row is removed. The cursor takes the row now at the same view position, or the last one:
// deleting position 2 of three rows leaves view[1] current.
void TTable::Delete() {
  if (state_ == TTableState::Insert) {
    Cancel();
    return;
  }
  state_ = TTableState::Browse;
  editBackup_.reset();
  const int pos = RecNo();
  if (pos < 0) return;
  rows_.erase(rows_.begin() + current_);
  current_ = -1;
  RebuildView();
  if (!view_.empty()) current_ = view_[std::min<int>(pos, static_cast<int>(view_.size()) - 1)];
  eof_ = view_.empty();
}

// Removes all rows but keeps the field list and any master link.
void TTable::Clear() {
  rows_.clear();
  state_ = TTableState::Browse;
  editBackup_.reset();
  current_ = -1;
  eof_ = true;
  viewValid_ = false;
}

// A bad index or no current row gives the shared null value instead of throwing, so an unknown
// field name reads as null.
const TValue& TTable::Value(int index) const {
  Sync();
  if (current_ < 0 || index < 0 || index >= static_cast<int>(fields_->size())) return kEmpty;
  return rows_[current_].values[index];
}

const TValue& TTable::Value(std::string_view fieldName) const {
  return Value(FieldIndex(fieldName));
}

bool TTable::IsNull(std::string_view fieldName) const {
  return std::holds_alternative<std::monostate>(Value(fieldName));
}

// Floats are rounded with Round and clamped to the 32-bit range, so 3e10 gives 2147483647. Texts
// are parsed and give 0 when they do not parse or do not fit; null, dates and nested values give 0
// too.
int32_t TTable::AsInteger(std::string_view fieldName) const {
  const TValue& v = Value(fieldName);
  if (const auto* i = std::get_if<int32_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) {
    const int64_t r = Round(*d);
    return static_cast<int32_t>(std::clamp<int64_t>(r, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
  }
  if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (const auto* s = std::get_if<std::string>(&v)) {
    const auto parsed = ParseInteger(*s);
    if (parsed && *parsed >= std::numeric_limits<int32_t>::min() &&
        *parsed <= std::numeric_limits<int32_t>::max()) {
      return static_cast<int32_t>(*parsed);
    }
  }
  return 0;
}

// A text that does not parse as a number, null, a date or a nested value gives 0.0.
double TTable::AsFloat(std::string_view fieldName) const {
  const TValue& v = Value(fieldName);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<int32_t>(&v)) return *i;
  if (const auto* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  if (const auto* s = std::get_if<std::string>(&v)) return ParseNumber(*s).value_or(0.0);
  return 0.0;
}

// Dates come out as day.month.year with two, two and four digits, booleans as TRUE or FALSE, and
// null as an empty text.
std::string TTable::AsString(std::string_view fieldName) const {
  const TValue& v = Value(fieldName);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) return FormatRoundTrip(*d);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "TRUE" : "FALSE";
  if (const auto* t = std::get_if<TDatum>(&v)) {
    return fmt::format("{:02}.{:02}.{:04}", t->day, t->month, t->year);
  }
  return {};
}

// Only booleans and integers are read; a text such as "TRUE" gives false.
bool TTable::AsBoolean(std::string_view fieldName) const {
  const TValue& v = Value(fieldName);
  if (const auto* b = std::get_if<bool>(&v)) return *b;
  if (const auto* i = std::get_if<int32_t>(&v)) return *i != 0;
  return false;
}

TDatum TTable::AsDate(std::string_view fieldName) const {
  const TValue& v = Value(fieldName);
  if (const auto* t = std::get_if<TDatum>(&v)) return *t;
  return TDatum{};
}

// Unknown field, no current row or a non-nested field throws a logic_error instead of returning an
// empty table.
TTable& TTable::Nested(std::string_view fieldName) {
  const int index = FieldIndex(fieldName);
  Sync();
  if (index < 0 || current_ < 0) {
    throw std::logic_error(fmt::format("table {}: no nested {} here", name_, fieldName));
  }
  auto* nested = std::get_if<TNested>(&rows_[current_].values[index]);
  if (!nested) throw std::logic_error(fmt::format("field {} is not nested", fieldName));
  return nested->Table();
}

const TTable& TTable::Nested(std::string_view fieldName) const {
  return const_cast<TTable*>(this)->Nested(fieldName);
}

// Lets setters work on a browsing table: the current row is put into edit state with a backup, and
// without a current row the setter throws.
void TTable::EnsureEditable() {
  if (state_ != TTableState::Browse) return;
  if (!HasCurrent()) throw std::logic_error("table " + name_ + ": no current record to edit");
  Edit();
}

// No conversion here: null passes for every kind except nested, and any other mismatch throws a
// logic_error, treated as a programming error rather than bad input.
void TTable::CheckKind(const TFieldDef& field, const TValue& value) const {
  if (std::holds_alternative<std::monostate>(value) && field.type != TFieldType::Nested) return;
  bool fits = false;
  switch (field.type) {
    case TFieldType::Integer: fits = std::holds_alternative<int32_t>(value); break;
    case TFieldType::Float: fits = std::holds_alternative<double>(value); break;
    case TFieldType::String:
    case TFieldType::Memo: fits = std::holds_alternative<std::string>(value); break;
    case TFieldType::Boolean: fits = std::holds_alternative<bool>(value); break;
    case TFieldType::Date: fits = std::holds_alternative<TDatum>(value); break;
    case TFieldType::Nested: fits = std::holds_alternative<TNested>(value); break;
  }
  if (!fits) {
    throw std::logic_error(fmt::format("table {}: value of wrong kind for {} field {}", name_,
                                       TypeName(field.type), field.name));
  }
}

// Order of steps: convert numbers, check kind, check range, turn empty text into null, cut text to
// width, then start editing and store. A float into an Integer field is rounded when finite and
// within 32 bits, otherwise refused with a range error; an integer into a Float field becomes a
// double.
TResult<void> TTable::SetValue(int index, TValue value) {
  if (index < 0 || index >= static_cast<int>(fields_->size())) {
    throw std::logic_error("table " + name_ + ": field index out of range");
  }
  const TFieldDef& field = (*fields_)[index];
  // Numbers of the other kind are converted first, as the field would do.
  if (field.type == TFieldType::Float) {
    if (const auto* i = std::get_if<int32_t>(&value)) value = static_cast<double>(*i);
  } else if (field.type == TFieldType::Integer) {
    if (const auto* d = std::get_if<double>(&value)) {
      const int64_t r = Round(*d);
      if (std::isfinite(*d) && r >= std::numeric_limits<int32_t>::min() &&
          r <= std::numeric_limits<int32_t>::max()) {
        value = static_cast<int32_t>(r);
      } else if (field.hasRange) {
        return Fehler(TFehlerKind::Range, RangeMessage(field, *d));
      } else {
        return Fehler(TFehlerKind::Range, fmt::format("Der Wert {} ist für das Feld \"{}\" nicht zulässig.",
                                  FormatRoundTripComma(*d), field.Label()));
      }
    }
  }
  // Runs after the conversion, so an integer into a Float field passes while a text into a Float
  // field throws.
  CheckKind(field, value);
  if (field.hasRange) {
    std::optional<double> number;
    if (const auto* d = std::get_if<double>(&value)) number = *d;
    if (const auto* i = std::get_if<int32_t>(&value)) number = *i;
    // Written as a negated test so that NaN fails the range too. With a range 0 to 100, the value
    // 150 returns an error and the row keeps its old value.
    if (number && !(*number >= field.minValue && *number <= field.maxValue)) {
      EnsureEditable();  // a refused entry leaves the record in edit state, unchanged
      return Fehler(TFehlerKind::Range, RangeMessage(field, *number));
    }
  }
  if (auto* s = std::get_if<std::string>(&value); s && s->empty()) {
    value = TValue{};  // an empty text is no value, as in the files
  }
  // The width counts UTF-8 characters: width 3 turns "abcdef" into "abc" without any error.
  if (field.type == TFieldType::String) {
    if (auto* s = std::get_if<std::string>(&value)) {
      if (field.width > 0 && Utf8Length(*s) > static_cast<std::size_t>(field.width)) {
        *s = CutToCharacters(*s, field.width);
      }
    }
  }
  EnsureEditable();
  rows_[current_].values[index] = std::move(value);
  // A changed link value invalidates the view, so the next Sync can drop this row from a detail
  // view once it is no longer being edited.
  if (index == linkIndex_) viewValid_ = false;
  return {};
}

// Unlike Value, an unknown name throws here.
TResult<void> TTable::SetValue(std::string_view fieldName, TValue value) {
  const int index = FieldIndex(fieldName);
  if (index < 0) {
    throw std::logic_error(fmt::format("table {} has no field {}", name_, fieldName));
  }
  return SetValue(index, std::move(value));
}

TResult<void> TTable::SetInteger(std::string_view fieldName, int32_t value) {
  return SetValue(fieldName, TValue(value));
}
TResult<void> TTable::SetFloat(std::string_view fieldName, double value) {
  return SetValue(fieldName, TValue(value));
}
TResult<void> TTable::SetString(std::string_view fieldName, std::string_view value) {
  return SetValue(fieldName, TValue(std::string(value)));
}
TResult<void> TTable::SetBoolean(std::string_view fieldName, bool value) {
  return SetValue(fieldName, TValue(value));
}
TResult<void> TTable::SetDate(std::string_view fieldName, TDatum value) {
  return SetValue(fieldName, TValue(value));
}
TResult<void> TTable::SetNull(std::string_view fieldName) {
  return SetValue(fieldName, TValue{});
}

// Skips number conversion, range check and width cut, but still checks the kind and turns empty
// text into null; AppendRowsByName calls it after ConvertValue.
void TTable::SetUnchecked(int index, TValue value) {
  if (index < 0 || index >= static_cast<int>(fields_->size())) {
    throw std::logic_error("table " + name_ + ": field index out of range");
  }
  CheckKind((*fields_)[index], value);
  if (auto* s = std::get_if<std::string>(&value); s && s->empty()) value = TValue{};
  EnsureEditable();
  rows_[current_].values[index] = std::move(value);
  if (index == linkIndex_) viewValid_ = false;
}

// The row is stored as given and stays posted: no master key, no OnNewRecord, no range or width
// check and no empty-text rule, only the value count and kinds are checked.
void TTable::AppendRow(TRecord record) {
  if (state_ != TTableState::Browse) Post();
  if (record.values.size() != fields_->size()) {
    throw std::logic_error("table " + name_ + ": row with wrong number of values");
  }
  for (std::size_t i = 0; i < fields_->size(); ++i) CheckKind((*fields_)[i], record.values[i]);
  rows_.push_back(std::move(record));
  current_ = static_cast<int>(rows_.size()) - 1;
  eof_ = false;
  viewValid_ = false;
}

// Returns nullopt when a value cannot be converted, and null stays null for every type. Examples:
// the text "12" to Integer gives 12, the text "abc" gives nullopt, a boolean to Float gives
// nullopt, and a text to Boolean gives nullopt.
std::optional<TValue> ConvertValue(const TValue& value, TFieldType type) {
  if (std::holds_alternative<std::monostate>(value)) return TValue{};
  switch (type) {
    case TFieldType::Integer:
      if (std::holds_alternative<int32_t>(value)) return value;
      if (const auto* d = std::get_if<double>(&value)) {
        if (!std::isfinite(*d) || std::fabs(*d) > 2147483647.0) return std::nullopt;
        return TValue(static_cast<int32_t>(Round(*d)));
      }
      if (const auto* b = std::get_if<bool>(&value)) return TValue(int32_t{*b ? 1 : 0});
      if (const auto* s = std::get_if<std::string>(&value)) {
        const auto parsed = ParseInteger(*s);
        if (parsed && *parsed >= std::numeric_limits<int32_t>::min() &&
            *parsed <= std::numeric_limits<int32_t>::max()) {
          return TValue(static_cast<int32_t>(*parsed));
        }
      }
      return std::nullopt;
    case TFieldType::Float:
      if (std::holds_alternative<double>(value)) return value;
      if (const auto* i = std::get_if<int32_t>(&value)) return TValue(static_cast<double>(*i));
      if (const auto* s = std::get_if<std::string>(&value)) {
        if (const auto parsed = ParseNumber(*s)) return TValue(*parsed);
      }
      return std::nullopt;
    case TFieldType::String:
    case TFieldType::Memo:
      if (std::holds_alternative<std::string>(value)) return value;
      if (const auto* i = std::get_if<int32_t>(&value)) return TValue(std::to_string(*i));
      if (const auto* d = std::get_if<double>(&value)) return TValue(FormatRoundTrip(*d));
      if (const auto* b = std::get_if<bool>(&value)) return TValue(std::string(*b ? "TRUE" : "FALSE"));
      return std::nullopt;
    case TFieldType::Boolean:
      if (std::holds_alternative<bool>(value)) return value;
      if (const auto* i = std::get_if<int32_t>(&value)) return TValue(*i != 0);
      return std::nullopt;
    case TFieldType::Date:
      if (std::holds_alternative<TDatum>(value)) return value;
      return std::nullopt;
    case TFieldType::Nested:
      if (std::holds_alternative<TNested>(value)) return value;
      return std::nullopt;
  }
  return std::nullopt;
}

// Columns are matched by name, exact first, then case-insensitive; nested target fields are
// skipped. Each source row becomes one appended target row, which takes the master key and runs
// OnNewRecord; null and unconvertible source values leave that target column as Append left it.
void AppendRowsByName(const TTable& source, TTable& target) {
  std::vector<int> sourceIndex(target.FieldCount(), -1);
  for (int i = 0; i < target.FieldCount(); ++i) {
    if (target.Field(i).type == TFieldType::Nested) continue;
    sourceIndex[i] = source.FieldIndex(target.Field(i).name);
  }
  for (const TRecord& row : source.Rows()) {
    target.Append();
    for (int i = 0; i < target.FieldCount(); ++i) {
      if (sourceIndex[i] < 0) continue;
      const TValue& value = row.values[sourceIndex[i]];
      if (std::holds_alternative<std::monostate>(value)) continue;
      if (auto converted = ConvertValue(value, target.Field(i).type)) {
        target.SetUnchecked(i, std::move(*converted));
      }
    }
    target.Post();
  }
}

namespace fld {

// Builders return themselves so calls can be chained, as in Flt("Q").Range(0, 10).
TFieldBuilder::TFieldBuilder(std::string name, TFieldType type, int width) {
  def_.name = std::move(name);
  def_.type = type;
  def_.width = width;
}
TFieldBuilder& TFieldBuilder::Def(std::string expression) {
  def_.defaultExpression = std::move(expression);
  return *this;
}
TFieldBuilder& TFieldBuilder::Range(double lo, double hi) {
  def_.hasRange = true;
  def_.minValue = lo;
  def_.maxValue = hi;
  return *this;
}
TFieldBuilder& TFieldBuilder::Label(std::string label) {
  def_.displayLabel = std::move(label);
  return *this;
}
TFieldBuilder& TFieldBuilder::Display(std::string format) {
  def_.displayFormat = std::move(format);
  return *this;
}
TFieldBuilder& TFieldBuilder::EditFmt(std::string format) {
  def_.editFormat = std::move(format);
  return *this;
}
// The nested list is held by shared pointer, so every table and cell built from this definition
// shares one list.
TFieldBuilder& TFieldBuilder::Nest(TFieldList fields) {
  def_.nestedFields = std::make_shared<const TFieldList>(std::move(fields));
  return *this;
}
TFieldBuilder& TFieldBuilder::Obj(std::string objectName) {
  def_.objectName = std::move(objectName);
  return *this;
}

TFieldBuilder Int(std::string name) { return {std::move(name), TFieldType::Integer}; }
TFieldBuilder Flt(std::string name) { return {std::move(name), TFieldType::Float}; }
TFieldBuilder Str(std::string name, int width) {
  return {std::move(name), TFieldType::String, width};
}
TFieldBuilder Bool(std::string name) { return {std::move(name), TFieldType::Boolean}; }
TFieldBuilder Date(std::string name) { return {std::move(name), TFieldType::Date}; }
TFieldBuilder Memo(std::string name) { return {std::move(name), TFieldType::Memo}; }
TFieldBuilder Nested(std::string name, TFieldList fields) {
  return TFieldBuilder(std::move(name), TFieldType::Nested).Nest(std::move(fields));
}

}  // namespace fld

// Compares field names and types position by position, then all stored rows; widths, ranges,
// labels, cursor and state are ignored, and nested cells compare through operator== on TNested.
bool TTable::SameContent(const TTable& other) const {
  if (fields_->size() != other.fields_->size()) return false;
  for (std::size_t i = 0; i < fields_->size(); ++i) {
    const TFieldDef& a = (*fields_)[i];
    const TFieldDef& b = (*other.fields_)[i];
    if (a.name != b.name || a.type != b.type) return false;
  }
  return rows_ == other.rows_;
}

}  // namespace lomira
