// Building and reading the rows of the project packet: small helpers shared by the writer and
// reader of the ".L21" file and its component rows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/rows.h"
#include "data/table.h"

namespace lomira {

// Collects the values of one new row by field name and appends it to a table. Values are
// stored whole (no width cut), so long texts survive; null values are left out on writing.
class TRowBuilder {
 public:
  explicit TRowBuilder(const TTable& table);
  TRowBuilder& Set(std::string_view field, TValue value);
  TRowBuilder& Str(std::string_view field, const std::string& value);
  TRowBuilder& Flt(std::string_view field, double value) { return Set(field, TValue(value)); }
  TRowBuilder& Int(std::string_view field, int value) { return Set(field, TValue(int32_t{value})); }
  TRowBuilder& Bool(std::string_view field, bool value) { return Set(field, TValue(value)); }
  // The rows of a nested field of this row (created empty on first use).
  TTable& Nested(std::string_view field);
  // Appends the row to table (the table given to the constructor).
  void AppendTo(TTable& table);

 private:
  int Index(std::string_view field) const;
  const TFieldList& fields_;
  TRecord record_;
};

// Reads the values of one row by field name. A field the file lacks, or a null value, gives
// nothing (the Opt… forms) or the fallback. A value of the wrong kind is remembered as the
// first problem of the reader (German text naming field and value) and gives the fallback.
class TRowReader {
 public:
  TRowReader(const TTable& table, int row, std::string* problem);

  bool Has(std::string_view field) const;
  std::optional<double> OptFlt(std::string_view field) const;
  std::optional<int> OptInt(std::string_view field) const;
  std::optional<bool> OptBool(std::string_view field) const;
  std::optional<std::string> OptStr(std::string_view field) const;
  std::optional<TDatum> OptDate(std::string_view field) const;
  double Flt(std::string_view field, double fallback = 0) const {
    return OptFlt(field).value_or(fallback);
  }
  int Int(std::string_view field, int fallback = 0) const { return OptInt(field).value_or(fallback); }
  bool Bool(std::string_view field, bool fallback = false) const {
    return OptBool(field).value_or(fallback);
  }
  std::string Str(std::string_view field, const std::string& fallback = {}) const {
    return OptStr(field).value_or(fallback);
  }
  // Rows of a nested field; nullptr when the file has no such field.
  const TTable* Nested(std::string_view field) const;
  // Sets the value when the file has it, keeps the target otherwise (optional fields).
  void Read(std::string_view field, double& target) const;
  void Read(std::string_view field, int& target) const;
  void Read(std::string_view field, bool& target) const;
  void Read(std::string_view field, std::string& target) const;

 private:
  const TValue* Raw(std::string_view field) const;
  std::optional<TValue> As(std::string_view field, TFieldType type, const char* what) const;
  const TTable& table_;
  int row_;
  std::string* problem_;
};

// The drawing's settings row (all but its Name) and one shape row as stored. Fields the file
// lacks keep the defaults; the optional shape fields stay absent.
TModRow ReadModRow(const TRowReader& in);
TShapeRow ReadShapeRow(const TRowReader& in);

// Rows of a nested table whose field Art equals art (case-sensitive), in file order.
std::vector<int> RowsWithArt(const TTable& par, std::string_view art);

}  // namespace lomira
