// Input fields bound to the members of a component: one row per field names the member, the
// column of the component's project table with its definition (stored kind, default, range,
// label) and the field of its row in the project file. The tables, the file rows, the copies
// and the forms walk these rows instead of naming every field again. Fields with a conversion
// or a compound value (concentration sets, sub-areas) are not bound and are handled by the
// component itself.
#pragma once

#include <cmath>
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

// A member of T (or of one of its bases) of one of the bound kinds.
template <class T>
using TMemberPtr = std::variant<double T::*, int T::*, bool T::*, std::string T::*>;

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
  int width = 0;                // text width in the file row
  bool optional = false;        // a file row without the field leaves the member as it is

  TFieldBinding() = default;
  template <class M, class C>
    requires std::is_base_of_v<C, T>
  TFieldBinding(M C::*m, const char* name) : member(static_cast<M T::*>(m)), table(name), field(name) {}
  // A row bound to a member of a base of T.
  template <class U>
    requires(std::is_base_of_v<U, T> && !std::is_same_v<U, T>)
  TFieldBinding(const TFieldBinding<U>& o)  // NOLINT(google-explicit-constructor)
      : member(std::visit([](auto m) { return Rebase(m); }, o.member)),
        table(o.table),
        field(o.field),
        row(o.row),
        width(o.width),
        optional(o.optional) {
    this->column = o.column;
  }

  // The file names the field differently (or keeps it in another row).
  TFieldBinding& File(const char* name, const char* inRow = nullptr) {
    field = name;
    if (inRow) row = inRow;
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
      default:
        return TFieldType::String;
    }
  }

 private:
  template <class M, class U>
  static TMemberPtr<T> Rebase(M U::*m) {
    return static_cast<M T::*>(m);
  }
};

// Starts a binding row: the member under the same name in the table and the file row.
template <class M, class C>
TFieldBinding<C> Bind(M C::*member, const char* name) {
  return TFieldBinding<C>(member, name);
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
inline TValue ForTable(const TFieldDef& f, double v) {
  if (f.type == TFieldType::Integer) return TValue(static_cast<int32_t>(Round(v)));
  return TValue(v);
}
inline TValue ForTable(const TFieldDef& f, int v) {
  if (f.type == TFieldType::Float) return TValue(static_cast<double>(v));
  if (f.type == TFieldType::String) return TValue(std::to_string(v));
  return TValue(int32_t{v});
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
    std::visit(Overloaded{[&](double T::*m) { t.SetUnchecked(i, ForTable(t.Field(i), obj.*m)); },
                          [&](int T::*m) {
                            const TValue v = ForTable(t.Field(i), obj.*m);
                            if (const auto* s = std::get_if<std::string>(&v)) {
                              (void)t.SetString(b.table, *s);
                            } else {
                              t.SetUnchecked(i, v);
                            }
                          },
                          [&](bool T::*m) { t.SetUnchecked(i, TValue(obj.*m)); },
                          [&](std::string T::*m) { (void)t.SetString(b.table, obj.*m); }},
               b.member);
  }
}

// Reads the bound members from the current record of t (an empty value reads as 0, false or
// an empty text).
template <class T>
void GetBound(T& obj, const TBindings<T>& bindings, const TTable& t) {
  using namespace binding_detail;
  for (const TFieldBinding<T>& b : bindings) {
    if (!b.table) continue;
    std::visit(Overloaded{[&](double T::*m) { obj.*m = t.AsFloat(b.table); },
                          [&](int T::*m) { obj.*m = t.AsInteger(b.table); },
                          [&](bool T::*m) { obj.*m = t.AsBoolean(b.table); },
                          [&](std::string T::*m) { obj.*m = t.AsString(b.table); }},
               b.member);
  }
}

// One bound field as a form sees it, without the component's class: the table field (its
// TFieldDef in the project table gives label, range and format), the kind of value, and
// access to the member of a component of the kind the field was taken from.
template <class Base>
struct TBoundField {
  const char* table = nullptr;
  const char* field = nullptr;  // in the file row
  TFieldType type = TFieldType::Float;
  TValue (*get)(const Base&, const void* member) = nullptr;
  void (*set)(Base&, const void* member, const TValue&) = nullptr;
  const void* member = nullptr;  // the TMemberPtr of the kind's binding row

  TValue Get(const Base& obj) const { return get(obj, member); }
  // A value of another kind than the field's is converted (numbers) or ignored.
  void Set(Base& obj, const TValue& v) const { set(obj, member, v); }
};

// The binding rows of T for holders of Base (T derives from Base). The rows must outlive the
// result (binding tables are static).
template <class Base, class T>
std::vector<TBoundField<Base>> EraseBindings(const TBindings<T>& bindings) {
  using namespace binding_detail;
  std::vector<TBoundField<Base>> out;
  for (const TFieldBinding<T>& b : bindings) {
    TBoundField<Base> f;
    f.table = b.table;
    f.field = b.field;
    f.type = b.Type();
    f.member = &b.member;
    f.get = [](const Base& base, const void* mp) -> TValue {
      const T& obj = static_cast<const T&>(base);
      return std::visit([&](auto m) { return TValue(obj.*m); },
                        *static_cast<const TMemberPtr<T>*>(mp));
    };
    f.set = [](Base& base, const void* mp, const TValue& v) {
      T& obj = static_cast<T&>(base);
      std::visit(Overloaded{[&](double T::*m) {
                              if (const auto* d = std::get_if<double>(&v)) obj.*m = *d;
                              if (const auto* i = std::get_if<int32_t>(&v)) obj.*m = *i;
                            },
                            [&](int T::*m) {
                              if (const auto* i = std::get_if<int32_t>(&v)) obj.*m = *i;
                              if (const auto* d = std::get_if<double>(&v)) {
                                obj.*m = static_cast<int>(Round(*d));
                              }
                            },
                            [&](bool T::*m) {
                              if (const auto* x = std::get_if<bool>(&v)) obj.*m = *x;
                            },
                            [&](std::string T::*m) {
                              if (const auto* s = std::get_if<std::string>(&v)) obj.*m = *s;
                            }},
                 *static_cast<const TMemberPtr<T>*>(mp));
    };
    out.push_back(f);
  }
  return out;
}

}  // namespace lomira
