// Input fields bound to the members of a component: one row per field names the member, the
// column of the component's project table with its definition (stored kind, default, range,
// label) and the field of its row in the project file. The tables, the file rows, the copies
// and the forms walk these rows instead of naming every field again.
//
// A row binds a plain member (double, int, bool, text) or goes through an accessor: a member of
// a nested struct (one concentration of a set), a get and a set function (a value formed from
// several members), or a fixed value written for readers that expect it. A row may convert
// between the member and what a side stores (a fraction kept as % in the table, a pH stored
// without its raise in the file), fall back to a value for a blank entry, or be written only
// (a derived value that is formed again on reading).
#pragma once

#include <cmath>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/numeric.h"
#include "data/table.h"

namespace lomira {

// A value reached through functions: get forms the value of the row's kind from the
// component, set takes such a value into it. Without set the row is written only.
template <class T>
struct TAccessor {
  TFieldType type = TFieldType::Float;
  std::function<TValue(const T&)> get;
  std::function<void(T&, const TValue&)> set;
};

// A member of T (or of one of its bases) of one of the bound kinds, or an accessor.
template <class T>
using TMemberPtr =
    std::variant<double T::*, int T::*, bool T::*, std::string T::*, TAccessor<T>>;

// A conversion between the member's number and the number one side stores; both functions
// see the component (a conversion may depend on another of its fields).
template <class T>
struct TConversion {
  std::function<double(const T&, double)> toStored;
  std::function<double(const T&, double)> toMember;
  explicit operator bool() const { return static_cast<bool>(toStored); }
};

namespace binding_detail {

// The number a value of any kind stands for (0 for none or a text).
inline double Number(const TValue& v) {
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<int32_t>(&v)) return *i;
  return 0.0;
}

template <class T, class U>
TAccessor<T> Rebase(const TAccessor<U>& a) {
  TAccessor<T> out;
  out.type = a.type;
  if (a.get) out.get = [g = a.get](const T& obj) { return g(obj); };
  if (a.set) out.set = [s = a.set](T& obj, const TValue& v) { s(obj, v); };
  return out;
}

template <class T, class U>
TConversion<T> Rebase(const TConversion<U>& c) {
  TConversion<T> out;
  if (c.toStored) out.toStored = [f = c.toStored](const T& obj, double v) { return f(obj, v); };
  if (c.toMember) out.toMember = [f = c.toMember](const T& obj, double v) { return f(obj, v); };
  return out;
}

}  // namespace binding_detail

// What the project table knows of a column beyond its name: the stored kind and text width
// where they differ from the member's, the default expression (decimal comma, texts in single
// quotes), the entry range, the label, the formats and the name in the defaults file.
struct TFieldColumn {
  std::optional<TFieldType> type;
  int width = 0;
  std::string defaultExpression;
  bool hasRange = false;
  double minValue = 0.0;
  double maxValue = 0.0;
  std::string label;
  std::string displayFormat;
  std::string editFormat;
  std::string objectName;
};

// The column setters shared by binding rows and named columns, in the words of fld::.
template <class Derived>
class TColumnBuilder {
 public:
  TFieldColumn column;

  Derived& Def(std::string expression) {
    column.defaultExpression = std::move(expression);
    return Self();
  }
  Derived& Range(double lo, double hi) {
    column.hasRange = true;
    column.minValue = lo;
    column.maxValue = hi;
    return Self();
  }
  Derived& Label(std::string label) {
    column.label = std::move(label);
    return Self();
  }
  Derived& Display(std::string format) {
    column.displayFormat = std::move(format);
    return Self();
  }
  Derived& EditFmt(std::string format) {
    column.editFormat = std::move(format);
    return Self();
  }
  Derived& Obj(std::string objectName) {
    column.objectName = std::move(objectName);
    return Self();
  }
  // The table keeps the value as another kind than the member (a digit as text, a count
  // entered as a number); width is the text width of a text column.
  Derived& Stored(TFieldType type, int width = 0) {
    column.type = type;
    column.width = width;
    return Self();
  }

 private:
  Derived& Self() { return static_cast<Derived&>(*this); }
};

// A table column by name with its definition (the structure kinds name the columns of their
// shared rows this way).
struct TNamedColumn : TColumnBuilder<TNamedColumn> {
  const char* name = nullptr;  // nullptr: the table has no such column
  TNamedColumn() = default;
  TNamedColumn(const char* n) : name(n) {}  // NOLINT(google-explicit-constructor)
};

template <class T>
struct TFieldBinding : TColumnBuilder<TFieldBinding<T>> {
  TMemberPtr<T> member;
  const char* table = nullptr;  // field of the project table; nullptr: the table has none
  const char* field = nullptr;  // field of the file row; nullptr: the file has none
  const char* row = nullptr;    // the file row (nested field of HYD or BAU); nullptr: the kind's
  const char* art = nullptr;    // the row is the one of its rows whose field "Art" holds this
  bool otherArts = false;       // reading also takes a row of an Art no row of the kind names
  int width = 0;                // text width in the file row
  bool optional = false;        // a file row without the field leaves the member as it is
  bool writeOnly = false;       // written for readers, never read back: no input field
  std::optional<double> blank;  // what an empty entry (table or file) reads as
  TConversion<T> tableConversion;
  TConversion<T> fileConversion;

  TFieldBinding() = default;
  template <class M, class C>
    requires std::is_base_of_v<C, T>
  TFieldBinding(M C::*m, const char* name) : member(static_cast<M T::*>(m)), table(name), field(name) {}
  TFieldBinding(TAccessor<T> a, const char* name)
      : member(std::move(a)), table(name), field(name) {
    writeOnly = !std::get<TAccessor<T>>(member).set;
  }
  // A row bound to a member of a base of T.
  template <class U>
    requires(std::is_base_of_v<U, T> && !std::is_same_v<U, T>)
  TFieldBinding(const TFieldBinding<U>& o)  // NOLINT(google-explicit-constructor)
      : member(std::visit([](const auto& m) { return Rebase(m); }, o.member)),
        table(o.table),
        field(o.field),
        row(o.row),
        art(o.art),
        otherArts(o.otherArts),
        width(o.width),
        optional(o.optional),
        writeOnly(o.writeOnly),
        blank(o.blank),
        tableConversion(binding_detail::Rebase<T>(o.tableConversion)),
        fileConversion(binding_detail::Rebase<T>(o.fileConversion)) {
    this->column = o.column;
  }

  // The file names the field differently (or keeps it in another row, or in the row of that
  // table whose field "Art" holds artValue).
  TFieldBinding& File(const char* name, const char* inRow = nullptr,
                      const char* artValue = nullptr) {
    field = name;
    if (inRow) row = inRow;
    if (artValue) art = artValue;
    return *this;
  }
  TFieldBinding& Table(const char* name) {
    table = name;
    return *this;
  }
  // The table column under its name with its definition.
  TFieldBinding& Table(const TNamedColumn& c) {
    table = c.name;
    this->column = c.column;
    return *this;
  }
  // Reading takes the field from the row of its Art or, failing that, from a row of any Art
  // that no row of the kind names.
  TFieldBinding& OrOtherArt() {
    otherArts = true;
    return *this;
  }
  TFieldBinding& NoTable() { return Table(nullptr); }
  TFieldBinding& NoFile() { return File(nullptr); }
  TFieldBinding& Width(int w) {
    width = w;
    return *this;
  }
  TFieldBinding& Optional() {
    optional = true;
    return *this;
  }
  // The value is written for readers of the table or file but formed again on reading.
  TFieldBinding& WriteOnly() {
    writeOnly = true;
    return *this;
  }
  // An empty entry of the table or the file reads as v.
  TFieldBinding& IfBlank(double v) {
    blank = v;
    return *this;
  }
  // The table (and so the form) shows the member's fraction in %.
  TFieldBinding& TablePercent() {
    tableConversion.toStored = [](const T&, double v) { return v * 100; };
    tableConversion.toMember = [](const T&, double v) { return v / 100; };
    return *this;
  }
  // The file stores toStored(member); reading takes toMember(stored).
  TFieldBinding& FileConversion(std::function<double(const T&, double)> toStored,
                                std::function<double(const T&, double)> toMember) {
    fileConversion.toStored = std::move(toStored);
    fileConversion.toMember = std::move(toMember);
    return *this;
  }

  // The column of the project table (only for rows with a table column).
  TFieldDef TableField() const {
    TFieldDef f;
    f.name = table;
    f.type = this->column.type.value_or(Type());
    if (f.type == TFieldType::String) f.width = this->column.width > 0 ? this->column.width : width;
    f.defaultExpression = this->column.defaultExpression;
    f.hasRange = this->column.hasRange;
    f.minValue = this->column.minValue;
    f.maxValue = this->column.maxValue;
    f.displayLabel = this->column.label;
    f.displayFormat = this->column.displayFormat;
    f.editFormat = this->column.editFormat;
    f.objectName = this->column.objectName;
    return f;
  }

  TFieldType Type() const {
    switch (member.index()) {
      case 0:
        return TFieldType::Float;
      case 1:
        return TFieldType::Integer;
      case 2:
        return TFieldType::Boolean;
      case 3:
        return TFieldType::String;
      default:
        return std::get<TAccessor<T>>(member).type;
    }
  }

  // The member's value (an int as int32_t).
  TValue Get(const T& obj) const {
    if (const auto* a = std::get_if<TAccessor<T>>(&member)) return a->get(obj);
    return std::visit(
        [&](const auto& m) -> TValue {
          if constexpr (std::is_same_v<std::decay_t<decltype(m)>, TAccessor<T>>) {
            return TValue{};
          } else if constexpr (std::is_same_v<std::decay_t<decltype(m)>, int T::*>) {
            return TValue(int32_t{obj.*m});
          } else {
            return TValue(obj.*m);
          }
        },
        member);
  }
  // Takes v into the member; a number of the other kind is converted, a value of another
  // kind is ignored, and so is every value for a row that is written only.
  void Set(T& obj, const TValue& v) const {
    if (writeOnly) return;
    std::visit(
        [&](const auto& m) {
          using M = std::decay_t<decltype(m)>;
          if constexpr (std::is_same_v<M, TAccessor<T>>) {
            m.set(obj, v);
          } else if constexpr (std::is_same_v<M, double T::*>) {
            if (std::holds_alternative<double>(v) || std::holds_alternative<int32_t>(v)) {
              obj.*m = binding_detail::Number(v);
            }
          } else if constexpr (std::is_same_v<M, int T::*>) {
            if (const auto* i = std::get_if<int32_t>(&v)) obj.*m = *i;
            if (const auto* d = std::get_if<double>(&v)) obj.*m = static_cast<int>(Round(*d));
          } else if constexpr (std::is_same_v<M, bool T::*>) {
            if (const auto* x = std::get_if<bool>(&v)) obj.*m = *x;
          } else {
            if (const auto* s = std::get_if<std::string>(&v)) obj.*m = *s;
          }
        },
        member);
  }

  // The value one side stores: the member's value through that side's conversion.
  TValue StoredValue(const T& obj, const TConversion<T>& c) const {
    TValue v = Get(obj);
    if (c && std::holds_alternative<double>(v)) v = c.toStored(obj, std::get<double>(v));
    return v;
  }
  // Takes a value as one side stores it (empty: the blank value where the row has one).
  void SetStored(T& obj, const TConversion<T>& c, TValue v) const {
    if (std::holds_alternative<std::monostate>(v) && blank) v = *blank;
    if (c && (std::holds_alternative<double>(v) || std::holds_alternative<int32_t>(v))) {
      v = c.toMember(obj, binding_detail::Number(v));
    }
    Set(obj, v);
  }

 private:
  template <class M, class U>
  static TMemberPtr<T> Rebase(M U::*m) {
    return static_cast<M T::*>(m);
  }
  template <class U>
  static TMemberPtr<T> Rebase(const TAccessor<U>& a) {
    return binding_detail::Rebase<T>(a);
  }
};

// Starts a binding row: the member under the same name in the table and the file row.
template <class M, class C>
TFieldBinding<C> Bind(M C::*member, const char* name) {
  return TFieldBinding<C>(member, name);
}

// A row bound to a number member of a member (one value of a concentration set).
template <class S, class C>
TFieldBinding<C> Bind(S C::*outer, double S::*inner, const char* name) {
  TAccessor<C> a;
  a.type = TFieldType::Float;
  a.get = [outer, inner](const C& obj) { return TValue((obj.*outer).*inner); };
  a.set = [outer, inner](C& obj, const TValue& v) {
    (obj.*outer).*inner = binding_detail::Number(v);
  };
  return TFieldBinding<C>(std::move(a), name);
}

// A row reached through a get and a set function of the kind (set empty: written only).
template <class C>
TFieldBinding<C> Bind(const char* name, TFieldType type, std::function<TValue(const C&)> get,
                      std::function<void(C&, const TValue&)> set = {}) {
  TAccessor<C> a;
  a.type = type;
  a.get = std::move(get);
  a.set = std::move(set);
  return TFieldBinding<C>(std::move(a), name);
}

// A row that always writes v (a field readers of the file expect, which means nothing here).
template <class C>
TFieldBinding<C> Fixed(const char* name, double v) {
  return Bind<C>(name, TFieldType::Float, [v](const C&) { return TValue(v); });
}

// The bound fields of one kind. Rows without a file row of their own belong to defaultRow.
template <class T>
class TBindings {
 public:
  TBindings(const char* defaultRow, std::vector<TFieldBinding<T>> rows) : rows_(std::move(rows)) {
    for (TFieldBinding<T>& r : rows_) {
      if (r.field && !r.row) r.row = defaultRow;
    }
  }
  const std::vector<TFieldBinding<T>>& Rows() const { return rows_; }
  auto begin() const { return rows_.begin(); }
  auto end() const { return rows_.end(); }

 private:
  std::vector<TFieldBinding<T>> rows_;
};

// One entry of a kind's table layout: a bound field by its table name, or a column that is no
// input field (an ID, a design result, a sum), defined in place.
struct TLayoutColumn {
  TLayoutColumn(const char* boundField) : bound(boundField) {}  // NOLINT(*-explicit-*)
  TLayoutColumn(const fld::TFieldBuilder& def) : own(def) {}    // NOLINT(*-explicit-*)
  const char* bound = nullptr;
  TFieldDef own;
};

// The columns of a kind's project table: the layout in its order (the order the table has
// always had), then every bound field the layout does not name, in binding order, so that a new
// input field needs its binding row only. A layout name without binding is a programming error.
template <class T>
TFieldList TableFields(const TBindings<T>& bindings, std::initializer_list<TLayoutColumn> layout) {
  TFieldList fields;
  std::vector<const char*> named;
  for (const TLayoutColumn& c : layout) {
    if (!c.bound) {
      fields.push_back(c.own);
      continue;
    }
    const TFieldBinding<T>* found = nullptr;
    for (const TFieldBinding<T>& b : bindings) {
      if (b.table && std::string_view(b.table) == c.bound) found = &b;
    }
    if (!found) throw std::logic_error(std::string("no bound field ") + c.bound);
    fields.push_back(found->TableField());
    named.push_back(found->table);
  }
  for (const TFieldBinding<T>& b : bindings) {
    if (!b.table) continue;
    bool listed = false;
    for (const char* n : named) listed = listed || std::string_view(n) == b.table;
    if (!listed) fields.push_back(b.TableField());
  }
  return fields;
}

namespace binding_detail {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// The value a table field of the given kind receives for a member value. Values are stored
// without the entry range check: the table receives what the component holds.
inline TValue ForTable(const TFieldDef& f, TValue v) {
  if (const auto* d = std::get_if<double>(&v)) {
    if (f.type == TFieldType::Integer) return TValue(static_cast<int32_t>(Round(*d)));
  } else if (const auto* i = std::get_if<int32_t>(&v)) {
    if (f.type == TFieldType::Float) return TValue(static_cast<double>(*i));
    if (f.type == TFieldType::String) return TValue(std::to_string(*i));
  }
  return v;
}

// The current value of a table field as a value of the given kind (an empty entry as none).
inline TValue FromTable(const TTable& t, const char* name, TFieldType type) {
  if (t.IsNull(name)) return TValue{};
  switch (type) {
    case TFieldType::Float:
      return TValue(t.AsFloat(name));
    case TFieldType::Integer:
      return TValue(int32_t{t.AsInteger(name)});
    case TFieldType::Boolean:
      return TValue(t.AsBoolean(name));
    case TFieldType::Date:
      return TValue(t.AsDate(name));
    default:
      return TValue(t.AsString(name));
  }
}

// What an empty entry reads as for a member of the given kind: 0, false or an empty text.
inline TValue Empty(TFieldType type) {
  switch (type) {
    case TFieldType::Float:
      return TValue(0.0);
    case TFieldType::Integer:
      return TValue(int32_t{0});
    case TFieldType::Boolean:
      return TValue(false);
    case TFieldType::Date:
      return TValue(TDatum{});
    default:
      return TValue(std::string());
  }
}

}  // namespace binding_detail

// Writes the bound members into the current record of t (texts cut to the field width). A
// bound field the table lacks is a programming error (TTable throws).
template <class T>
void PutBound(const T& obj, const TBindings<T>& bindings, TTable& t) {
  using namespace binding_detail;
  for (const TFieldBinding<T>& b : bindings) {
    if (!b.table) continue;
    const int i = t.FieldIndex(b.table);
    if (i < 0) (void)t.Field(b.table);  // throws with the field's name
    const TValue v = ForTable(t.Field(i), b.StoredValue(obj, b.tableConversion));
    if (const auto* s = std::get_if<std::string>(&v)) {
      (void)t.SetString(b.table, *s);
    } else {
      t.SetUnchecked(i, v);
    }
  }
}

// Reads the bound members from the current record of t (an empty value reads as the row's
// blank value, else as 0, false or an empty text). Rows written only are not read.
template <class T>
void GetBound(T& obj, const TBindings<T>& bindings, const TTable& t) {
  using namespace binding_detail;
  for (const TFieldBinding<T>& b : bindings) {
    if (!b.table || b.writeOnly) continue;
    TValue v = FromTable(t, b.table, b.Type());
    if (std::holds_alternative<std::monostate>(v) && !b.blank) v = Empty(b.Type());
    b.SetStored(obj, b.tableConversion, std::move(v));
  }
}

// One bound field as a form sees it, without the component's class: the table field (its
// TFieldDef in the project table gives label, range and format), the kind of value, and
// access to the value of a component of the kind the field was taken from, as the table
// keeps it (a fraction the table shows in % reads and takes %).
template <class Base>
struct TBoundField {
  const char* table = nullptr;
  const char* field = nullptr;  // in the file row
  TFieldType type = TFieldType::Float;
  TValue (*get)(const Base&, const void* row) = nullptr;
  void (*set)(Base&, const void* row, const TValue&) = nullptr;
  const void* row = nullptr;  // the kind's binding row

  TValue Get(const Base& obj) const { return get(obj, row); }
  // A value of another kind than the field's is converted (numbers) or ignored.
  void Set(Base& obj, const TValue& v) const { set(obj, row, v); }
};

// The input rows of T (rows written only are none) for holders of Base (T derives from
// Base). The rows must outlive the result (binding tables are static).
template <class Base, class T>
std::vector<TBoundField<Base>> EraseBindings(const TBindings<T>& bindings) {
  std::vector<TBoundField<Base>> out;
  for (const TFieldBinding<T>& b : bindings) {
    if (b.writeOnly) continue;
    TBoundField<Base> f;
    f.table = b.table;
    f.field = b.field;
    f.type = b.Type();
    f.row = &b;
    f.get = [](const Base& base, const void* row) -> TValue {
      const auto& r = *static_cast<const TFieldBinding<T>*>(row);
      return r.StoredValue(static_cast<const T&>(base), r.tableConversion);
    };
    f.set = [](Base& base, const void* row, const TValue& v) {
      const auto& r = *static_cast<const TFieldBinding<T>*>(row);
      if (std::holds_alternative<std::monostate>(v)) return;
      r.SetStored(static_cast<T&>(base), r.tableConversion, v);
    };
    out.push_back(f);
  }
  return out;
}

}  // namespace lomira
