// Writing one new row of a table field by field.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "data/table.h"

namespace lomira {

// Appends one row on construction and posts it when it goes out of scope. Empty texts and
// absent values leave their column empty; a value the field refuses leaves it unchanged.
class TRowWriter {
 public:
  explicit TRowWriter(TTable& table) : t_(table) { t_.Append(); }
  ~TRowWriter() { t_.Post(); }
  TRowWriter(const TRowWriter&) = delete;
  TRowWriter& operator=(const TRowWriter&) = delete;

  TRowWriter& S(std::string_view field, std::string_view value) {
    if (!value.empty()) (void)t_.SetString(field, value);
    return *this;
  }
  TRowWriter& F(std::string_view field, double value) {
    (void)t_.SetFloat(field, value);
    return *this;
  }
  TRowWriter& I(std::string_view field, int64_t value) {
    (void)t_.SetInteger(field, static_cast<int32_t>(value));
    return *this;
  }
  TRowWriter& I(std::string_view field, std::optional<int> value) {
    if (value) (void)t_.SetInteger(field, *value);
    return *this;
  }
  TRowWriter& B(std::string_view field, bool value) {
    (void)t_.SetBoolean(field, value);
    return *this;
  }

 private:
  TTable& t_;
};

}  // namespace lomira
