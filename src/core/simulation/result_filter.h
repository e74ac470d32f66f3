// Filter texts of the result views: a small evaluator of exactly their grammar.
//
//   filter     := [ or-term ]
//   or-term    := and-term { "or" and-term }
//   and-term   := primary { "and" primary }
//   primary    := "(" or-term ")" | column comparison quoted
//   comparison := "=" | "<>" | ">" | ">=" | "<" | "<="
//   quoted     := "'" characters, a quote inside doubled "'"
//
// "and" and "or" are recognised without regard to case; column names are the table's field
// names (without regard to case) and end at a blank, a bracket, a quote or a comparison sign.
// Values are always quoted, so a value can never change the structure of a filter. A value is
// converted to the column's type: numbers with the decimal comma or point, date-time columns
// "dd.mm.yyyy hh:nn:ss" (compared to the second), booleans "True"/"False". An empty field
// matches no comparison.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.h"
#include "data/table.h"

namespace lomira {

class TResultFilter {
 public:
  // Parses a filter text against the fields of table; an empty text gives a filter that lets
  // every row pass. Errors name the position (1-based character) in the message.
  static TResult<TResultFilter> Parse(std::string_view text, const TTable& table);

  bool IsEmpty() const { return nodes_.empty(); }
  bool Matches(const TRecord& row) const;

 private:
  enum class TOp { Eq, Ne, Gt, Ge, Lt, Le };
  enum class TKind { And, Or, Compare };
  struct TLiteral {
    std::variant<std::string, double, bool, TDatum, long long> value;  // long long: seconds
  };
  struct TNode {
    TKind kind = TKind::Compare;
    int left = -1;
    int right = -1;
    int field = -1;
    bool dateTime = false;
    TOp op = TOp::Eq;
    TLiteral literal;
  };
  bool Eval(int node, const TRecord& row) const;

  std::vector<TNode> nodes_;
  int root_ = -1;

  friend class TFilterParser;
};

// The indices of the rows of table that pass the filter text, in table order.
TResult<std::vector<int>> ApplyFilter(const TTable& table, std::string_view text);

}  // namespace lomira
