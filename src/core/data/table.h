// Typed in-memory table with a cursor, field defaults, range checks and master/detail links.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.h"

namespace lomira {

enum class TFieldType { Integer, Float, String, Boolean, Date, Memo, Nested };

// A calendar date; all zero means "no date".
struct TDatum {
  int year = 0;
  int month = 0;
  int day = 0;

  bool IsValid() const;
  // Days since 30 December 1899, the epoch of the program's date-times.
  double ToDateTime() const;
  // Date part of a date-time in days since 30 December 1899.
  static TDatum FromDateTime(double dateTime);
  static TDatum Today();

  auto operator<=>(const TDatum&) const = default;
};

struct TFieldDef;
class TTable;

// Field list of a table; shared between a nested field and the tables built from it.
using TFieldList = std::vector<TFieldDef>;

struct TFieldDef {
  std::string name;
  TFieldType type = TFieldType::String;
  int width = 0;                  // characters, for TFieldType::String only
  std::string defaultExpression;  // as stored: decimal comma, strings in single quotes
  bool hasRange = false;          // true when minValue..maxValue is checked on entry
  double minValue = 0.0;
  double maxValue = 0.0;
  std::string displayLabel;       // empty: the field name is shown
  std::string displayFormat;      // e.g. "###0.00"
  std::string editFormat;         // e.g. "######0"
  std::string objectName;         // name of the field object in the defaults file; empty: table + field
  std::shared_ptr<const TFieldList> nestedFields;  // for TFieldType::Nested

  const std::string& Label() const { return displayLabel.empty() ? name : displayLabel; }
};

// The rows of a nested field of one record; copies are deep.
class TNested {
 public:
  TNested();
  explicit TNested(std::shared_ptr<const TFieldList> fields);
  TNested(const TNested& other);
  TNested(TNested&& other) noexcept;
  TNested& operator=(const TNested& other);
  TNested& operator=(TNested&& other) noexcept;
  ~TNested();

  TTable& Table() { return *table_; }
  const TTable& Table() const { return *table_; }

  friend bool operator==(const TNested& a, const TNested& b);

 private:
  std::unique_ptr<TTable> table_;
};

// One field value; std::monostate is the empty (null) value.
using TValue = std::variant<std::monostate, int32_t, double, std::string, bool, TDatum, TNested>;

struct TRecord {
  std::vector<TValue> values;  // one per field, in field order
  bool operator==(const TRecord& other) const = default;
};

enum class TTableState { Browse, Edit, Insert };

// An in-memory table: field definitions, records and a current record.
//
// Values are UTF-8 text; string widths count characters. Setting a value in browse state
// puts the table into edit state; Post keeps the change, Cancel drops it. Moving the
// cursor posts a pending change. A detail table (SetMaster) shows only the rows whose link
// field equals the link field of the master's current record.
//
// Reading a field by a name the table does not have yields the empty value (as a file that
// lacks a field reads). Writing an unknown field or a value of the wrong kind is a
// programming error and throws std::logic_error.
class TTable {
 public:
  explicit TTable(std::string name = {}, TFieldList fields = {});
  explicit TTable(std::string name, std::shared_ptr<const TFieldList> fields);
  TTable(const TTable& other);  // copies fields and rows, not the master link or handler
  TTable& operator=(const TTable& other);
  TTable(TTable&&) noexcept = default;
  TTable& operator=(TTable&&) noexcept = default;
  ~TTable();

  const std::string& Name() const { return name_; }
  std::string fileName;  // file the table was last loaded from or saved to, if any

  // Called by Append after the link field is set, before the caller sets values.
  std::function<void(TTable&)> OnNewRecord;

  // --- fields
  const TFieldList& Fields() const { return *fields_; }
  int FieldCount() const { return static_cast<int>(fields_->size()); }
  // Index of the field of that name (case-insensitive, as field names are), or -1.
  int FieldIndex(std::string_view fieldName) const;
  bool HasField(std::string_view fieldName) const { return FieldIndex(fieldName) >= 0; }
  const TFieldDef& Field(std::string_view fieldName) const;  // throws when unknown
  const TFieldDef& Field(int index) const { return (*fields_)[index]; }
  // Default expressions may change at run time (the defaults file); field lists are shared
  // copy-on-write, so this changes this table only.
  void SetDefaultExpression(int index, std::string expression);

  // --- master/detail
  // Shows only rows whose linkField equals the master's current linkField; master must
  // outlive this table. nullptr removes the link.
  void SetMaster(const TTable* master, std::string linkField = "ID");
  const TTable* Master() const { return master_; }

  // --- cursor (over the visible rows)
  int RecordCount() const;  // visible rows
  bool IsEmpty() const { return RecordCount() == 0; }
  int RecNo() const;        // 0-based position of the current record among visible rows, -1 if none
  bool HasCurrent() const;  // there is a current record
  void First();
  void Last();
  void Next();
  void Prior();
  bool Eof() const;         // true after Next passed the last visible row, or when empty
  bool MoveTo(int recNo);
  // Makes the first visible row whose field equals value current; false (cursor unchanged)
  // when there is none. Strings compare exactly; numbers compare across int and float.
  bool Locate(std::string_view fieldName, const TValue& value);

  // --- editing
  TTableState State() const {
    Sync();
    return state_;
  }
  void Append();  // new record at the end, current, in insert state
  void Edit();    // no-op without a current record
  void Post();
  void Cancel();
  void Delete();  // deletes the current record; the next one becomes current
  void Clear();   // removes all rows (visible or not) and the change state

  // --- values of the current record
  const TValue& Value(std::string_view fieldName) const;  // empty value when unknown/no record
  const TValue& Value(int index) const;
  bool IsNull(std::string_view fieldName) const;
  int32_t AsInteger(std::string_view fieldName) const;  // 0 when empty; floats round half-even
  double AsFloat(std::string_view fieldName) const;     // 0 when empty
  std::string AsString(std::string_view fieldName) const;  // "" when empty; numbers round-trip
  bool AsBoolean(std::string_view fieldName) const;     // false when empty
  TDatum AsDate(std::string_view fieldName) const;      // all zero when empty
  // Rows of a nested field of the current record (throws without a current record).
  TTable& Nested(std::string_view fieldName);
  const TTable& Nested(std::string_view fieldName) const;

  // Checked setters: a number outside the field's range is refused with a German message
  // and the record stays as it was; longer strings are cut to the field width.
  TResult<void> SetValue(int index, TValue value);
  TResult<void> SetValue(std::string_view fieldName, TValue value);
  TResult<void> SetInteger(std::string_view fieldName, int32_t value);
  TResult<void> SetFloat(std::string_view fieldName, double value);
  TResult<void> SetString(std::string_view fieldName, std::string_view value);
  TResult<void> SetBoolean(std::string_view fieldName, bool value);
  TResult<void> SetDate(std::string_view fieldName, TDatum value);
  TResult<void> SetNull(std::string_view fieldName);
  // Stores the value without range check or width cut (loading files); the kind must fit.
  void SetUnchecked(int index, TValue value);

  // Appends a finished record without handler or checks (file readers); it becomes current.
  void AppendRow(TRecord record);

  // --- whole-table access (all rows, ignoring the master filter)
  int TotalCount() const { return static_cast<int>(rows_.size()); }
  const TRecord& Row(int index) const { return rows_[index]; }
  const std::vector<TRecord>& Rows() const { return rows_; }

  // Same fields (names and types) and same rows.
  bool SameContent(const TTable& other) const;

 private:
  void Sync() const;
  void RebuildView() const;
  TValue MasterKey() const;
  void EnsureEditable();
  void CheckKind(const TFieldDef& field, const TValue& value) const;
  TRecord NewRow() const;
  void MakeFieldsUnique();

  std::string name_;
  std::shared_ptr<const TFieldList> fields_;
  std::vector<TRecord> rows_;
  const TTable* master_ = nullptr;
  std::string linkField_;
  int linkIndex_ = -1;

  // Mutable because a master moving on posts a pending change here (as the link does).
  mutable TTableState state_ = TTableState::Browse;
  mutable std::optional<TRecord> editBackup_;  // the record before Edit, for Cancel

  // Cursor: absolute row index of the current record, -1 for none. The visible rows are
  // recomputed when the rows change or the master key moves.
  mutable int current_ = -1;
  mutable bool eof_ = true;
  mutable std::vector<int> view_;
  mutable bool viewValid_ = false;
  mutable TValue viewKey_;
};

// Field definitions in a few words: fld::Flt("R15").Def("100").Range(0, 300).Label("r15,1").
namespace fld {
class TFieldBuilder {
 public:
  TFieldBuilder(std::string name, TFieldType type, int width = 0);
  TFieldBuilder& Def(std::string expression);  // default expression, decimal comma
  TFieldBuilder& Range(double lo, double hi);
  TFieldBuilder& Label(std::string label);
  TFieldBuilder& Display(std::string format);
  TFieldBuilder& EditFmt(std::string format);
  TFieldBuilder& Obj(std::string objectName);    // name in the defaults file
  TFieldBuilder& Nest(TFieldList fields);         // fields of a nested table
  operator TFieldDef() const { return def_; }  // NOLINT(google-explicit-constructor)

 private:
  TFieldDef def_;
};
TFieldBuilder Int(std::string name);
TFieldBuilder Flt(std::string name);
TFieldBuilder Str(std::string name, int width);
TFieldBuilder Bool(std::string name);
TFieldBuilder Date(std::string name);
TFieldBuilder Memo(std::string name);
TFieldBuilder Nested(std::string name, TFieldList fields);
}  // namespace fld

// The value as the given field type would hold it (numbers across int/float/text, 0/1 to
// boolean); nothing when it does not convert.
std::optional<TValue> ConvertValue(const TValue& value, TFieldType type);

// Appends every row of source to target, copying the non-empty values of the fields both have
// (matched by name) and leaving target's other fields as its new-record handler set them.
void AppendRowsByName(const TTable& source, TTable& target);

// Equality of two values as Locate compares them (int and float compare numerically).
bool ValuesMatch(const TValue& a, const TValue& b);

// Text of the range refusal, for example
// "Der Wert 120 für \"Befestigungsgrad\" liegt außerhalb des zulässigen Bereichs 0 bis 100."
std::string RangeMessage(const TFieldDef& field, double value);

}  // namespace lomira
