// Variable stores of the scripts: sorted, case-insensitive name lists with one value each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/values.h"

namespace lomira {

// One stored variable.
struct TbbVariable {
  std::string name;  // upper case
  TbbValue value;
};

// A sorted list of variables, names compared without regard to case. Reading a name that is
// not present inserts it with the whole number 0. The number of entries is capped; going
// beyond the cap raises TScriptAbbruch.
class TbbVariables {
 public:
  explicit TbbVariables(std::size_t maxEntries = TScriptLimits{}.maxVariables)
      : maxEntries_(maxEntries) {}

  // Value of name; inserts 0 when the name is new.
  const TbbValue& Get(std::string_view name);
  // Inserts or overwrites.
  void Set(std::string_view name, TbbValue value);
  // Value of name, or nullptr; never inserts.
  const TbbValue* Find(std::string_view name) const;
  void Clear() { entries_.clear(); }
  std::size_t Count() const { return entries_.size(); }
  // All variables in sorted order.
  const std::vector<TbbVariable>& Entries() const { return entries_; }
  void SetMaxEntries(std::size_t n) { maxEntries_ = n; }

 private:
  std::vector<TbbVariable>::iterator Slot(std::string_view name, bool& found);
  TbbVariable& Insert(std::vector<TbbVariable>::iterator at, std::string_view name);

  std::vector<TbbVariable> entries_;
  std::size_t maxEntries_;
};

// Case-insensitive (ASCII) comparison used for names and keywords.
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToUpperAscii(std::string_view s);

}  // namespace lomira
