// The bound fields of a component kind in the rows of the project file: the kind's own rows
// (and nested rows such as BAU/OMA) and the rows told apart by their field "Art" (the
// concentration rows), written and read by walking the kind's binding rows.
#pragma once

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/field_binding.h"
#include "project/project_rows.h"

namespace lomira {

namespace bound_rows_detail {

inline bool SameFieldName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

inline bool InRow(const char* bindingRow, std::string_view row) { return bindingRow && row == bindingRow; }

}  // namespace bound_rows_detail

// Appends the bound fields of the file row `row` that list lacks, in binding order: the
// documented fields keep their places, fields beyond them follow. Fields of the rows told apart
// by "Art" belong to that row's own documented list.
template <class T>
void AppendBoundFields(TFieldList& list, const TBindings<T>& bindings, std::string_view row) {
  using namespace bound_rows_detail;
  for (const TFieldBinding<T>& b : bindings) {
    if (!b.field || b.art || !InRow(b.row, row)) continue;
    const bool listed = std::any_of(list.begin(), list.end(), [&](const TFieldDef& f) {
      return SameFieldName(f.name, b.field);
    });
    if (listed) continue;
    switch (b.Type()) {
      case TFieldType::Float:
        list.push_back(fld::Flt(b.field));
        break;
      case TFieldType::Integer:
        list.push_back(fld::Int(b.field));
        break;
      case TFieldType::Boolean:
        list.push_back(fld::Bool(b.field));
        break;
      case TFieldType::Date:
        list.push_back(fld::Date(b.field));
        break;
      default:
        list.push_back(fld::Str(b.field, b.width));
        break;
    }
  }
}

template <class T>
TFieldList BoundFields(const TBindings<T>& bindings, std::string_view row) {
  TFieldList list;
  AppendBoundFields(list, bindings, row);
  return list;
}

// Writes the value of one bound field into a file row; an empty text and a date that is no
// date leave the field out.
template <class T>
void WriteField(const T& obj, const TFieldBinding<T>& b, TRowBuilder& out) {
  const TValue v = b.StoredValue(obj, b.fileConversion);
  if (const auto* s = std::get_if<std::string>(&v)) {
    out.Str(b.field, *s);
  } else if (const auto* d = std::get_if<TDatum>(&v); !d || d->IsValid()) {
    out.Set(b.field, v);
  }
}

template <class T>
void WriteBound(const T& obj, const TBindings<T>& bindings, std::string_view row, TRowBuilder& out) {
  using bound_rows_detail::InRow;
  for (const TFieldBinding<T>& b : bindings) {
    if (b.field && !b.art && InRow(b.row, row)) WriteField(obj, b, out);
  }
}

// The rows told apart by their field "Art" (the concentration rows): one row for each Art the
// bindings name, in binding order, below the component's row.
template <class T>
void WriteArtRows(const T& obj, const TBindings<T>& bindings, TRowBuilder& hyd) {
  std::vector<const TFieldBinding<T>*> firsts;
  for (const TFieldBinding<T>& b : bindings) {
    if (!b.field || !b.art || !b.row) continue;
    const bool seen = std::any_of(firsts.begin(), firsts.end(), [&](const TFieldBinding<T>* f) {
      return std::string_view(f->row) == b.row && std::string_view(f->art) == b.art;
    });
    if (!seen) firsts.push_back(&b);
  }
  for (const TFieldBinding<T>* first : firsts) {
    TTable& rows = hyd.Nested(first->row);
    TRowBuilder r(rows);
    r.Str("Art", first->art);
    for (const TFieldBinding<T>& b : bindings) {
      if (b.field && b.art && std::string_view(b.art) == first->art &&
          std::string_view(b.row) == first->row) {
        WriteField(obj, b, r);
      }
    }
    r.AppendTo(rows);
  }
}

// The value of a field of a file row as a value of the given kind, or nothing.
inline std::optional<TValue> FileValue(const TRowReader& in, const char* field, TFieldType type) {
  switch (type) {
    case TFieldType::Float:
      if (auto v = in.OptFlt(field)) return TValue(*v);
      break;
    case TFieldType::Integer:
      if (auto v = in.OptInt(field)) return TValue(int32_t{*v});
      break;
    case TFieldType::Boolean:
      if (auto v = in.OptBool(field)) return TValue(*v);
      break;
    case TFieldType::Date:
      if (auto v = in.OptDate(field)) return TValue(*v);
      break;
    default:
      if (auto v = in.OptStr(field)) return TValue(*v);
      break;
  }
  return std::nullopt;
}

// Reads the fields of the rows `take` accepts. A field the file lacks reads as the row's blank
// value, else as 0, false or an empty text; an optional one leaves the member as it is.
template <class T, class Pred>
void ReadFields(T& obj, const TBindings<T>& bindings, const TRowReader& in, Pred take) {
  for (const TFieldBinding<T>& b : bindings) {
    if (!b.field || b.writeOnly || !take(b)) continue;
    std::optional<TValue> v = FileValue(in, b.field, b.Type());
    if (!v && b.optional) continue;
    if (!v && !b.blank) v = binding_detail::Empty(b.Type());
    b.SetStored(obj, b.fileConversion, v.value_or(TValue{}));
  }
}

template <class T>
void ReadBound(T& obj, const TBindings<T>& bindings, std::string_view row, const TRowReader& in) {
  using bound_rows_detail::InRow;
  ReadFields(obj, bindings, in, [&](const TFieldBinding<T>& b) { return !b.art && InRow(b.row, row); });
}

// The row of rows that b reads from: the first of b's Art, else, for a field that takes other
// Arts, the first whose Art (or lack of one) no row of the kind names.
template <class T>
std::optional<int> ArtRowOf(const TFieldBinding<T>& b, const TBindings<T>& bindings,
                            const TTable& rows) {
  if (const std::vector<int> found = RowsWithArt(rows, b.art); !found.empty()) return found.front();
  if (!b.otherArts) return std::nullopt;
  const int index = rows.FieldIndex("Art");
  for (int r = 0; r < rows.TotalCount(); ++r) {
    const std::string* art = nullptr;
    if (index >= 0) art = std::get_if<std::string>(&rows.Row(r).values[static_cast<std::size_t>(index)]);
    const bool named = art && std::any_of(bindings.begin(), bindings.end(), [&](const TFieldBinding<T>& x) {
                         return x.art && x.row && std::string_view(x.row) == b.row && *art == x.art;
                       });
    if (!named) return r;
  }
  return std::nullopt;
}

// Reads the fields of the rows told apart by "Art" below the component's row hyd; a kind
// without such a row keeps its values.
template <class T>
void ReadArtRows(T& obj, const TBindings<T>& bindings, const TRowReader& hyd, std::string* problem) {
  for (const TFieldBinding<T>& b : bindings) {
    if (!b.field || !b.art || !b.row || b.writeOnly) continue;
    const TTable* rows = hyd.Nested(b.row);
    if (!rows) continue;
    const std::optional<int> at = ArtRowOf(b, bindings, *rows);
    if (!at) continue;
    const TRowReader in(*rows, *at, problem);
    ReadFields(obj, bindings, in, [&](const TFieldBinding<T>& x) { return &x == &b; });
  }
}

}  // namespace lomira
