/*
 * Keeps script variables in a vector sorted by CompareNoCase, with every name stored in upper
 * case. Slot does the binary search and reports whether the name is present. Get and Set insert
 * new names at that spot, so the order holds without re-sorting. Find searches the same way but
 * never inserts.
 */
#include "script/variables.h"

#include <algorithm>

namespace lomira {

namespace {

// Only the ASCII letters a-z change. Other bytes, including those of UTF-8 umlauts, are compared
// as they are.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace

int CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Bytes are compared unsigned, so bytes from 0x80 up sort after all ASCII. On a common prefix
    // the shorter name sorts first, so "AB" comes before "ABC".
    const auto ca = static_cast<unsigned char>(Upper(a[i]));
    const auto cb = static_cast<unsigned char>(Upper(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

std::string ToUpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

std::vector<TbbVariable>::iterator TbbVariables::Slot(std::string_view name, bool& found) {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                             [](const TbbVariable& v, std::string_view n) {
                               return CompareNoCase(v.name, n) < 0;
                             });
  found = it != entries_.end() && CompareNoCase(it->name, name) == 0;
  return it;
}

TbbVariable& TbbVariables::Insert(std::vector<TbbVariable>::iterator at, std::string_view name) {
  // The cap is checked before the insert, so a full store throws and stays unchanged.
  if (entries_.size() >= maxEntries_)
    throw TScriptAbbruch("Zu viele Script-Variablen (höchstens " +
                         std::to_string(maxEntries_) + ")");
  return *entries_.insert(at, TbbVariable{ToUpperAscii(name), TbbValue::Integer(0)});
}

const TbbValue& TbbVariables::Get(std::string_view name) {
  bool found = false;
  auto it = Slot(name, found);
  if (found) return it->value;
  // The returned reference points into entries_, so a later insert can move the vector and
  // invalidate it.
  return Insert(it, name).value;
}

void TbbVariables::Set(std::string_view name, TbbValue value) {
  bool found = false;
  auto it = Slot(name, found);
  if (found) {
    it->value = std::move(value);
    return;
  }
  Insert(it, name).value = std::move(value);
}

const TbbValue* TbbVariables::Find(std::string_view name) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                             [](const TbbVariable& v, std::string_view n) {
                               return CompareNoCase(v.name, n) < 0;
                             });
  if (it != entries_.end() && CompareNoCase(it->name, name) == 0) return &it->value;
  return nullptr;
}

}  // namespace lomira
