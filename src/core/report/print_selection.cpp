// The print selection's lists.
#include "report/print_selection.h"

#include <algorithm>
#include <set>

#include "base/text.h"
#include "cad/shapes.h"
#include "model/k7model.h"
#include "report/component_sheets.h"

namespace lomira {

// With a cleaned stored list, Selected keeps that list's order and Available gets every other
// printable component in PrintableComponents order; without one, each component's shape flag
// decides its side.
TPrintSelection TPrintSelection::FromModel(const TK7Model& model) {
  TPrintSelection s;
  const std::vector<std::string> all = PrintableComponents(model);
  s.Selected = CleanPrintList(model, model.PrintSelection);
  // A name that FindByName does not resolve has no flag to read and goes to Available.
  if (s.Selected.empty()) {
    for (const std::string& name : all) {
      const TCadShape* shape = model.FindByName(name);
      (shape && shape->Selected ? s.Selected : s.Available).push_back(name);
    }
    return s;
  }
  for (const std::string& name : all) {
    // Names match case-insensitively, so a stored "rkb1" keeps the component "RKB1" out of
    // Available; each name is a linear search of Selected.
    const bool listed = std::any_of(s.Selected.begin(), s.Selected.end(), [&](const std::string& n) {
      return SameTextIgnoringCase(n, name);
    });
    if (!listed) s.Available.push_back(name);
  }
  return s;
}

namespace {

// Duplicate indices collapse in the set and out-of-range ones match nothing; moved entries keep
// their order in from, not the order of indices. Example: from {a,b,c,d} and indices {3,1} append
// b then d to to and leave from as {a,c}.
void MoveEntries(std::vector<std::string>& from, std::vector<std::string>& to,
                 const std::vector<int>& indices) {
  std::set<int> chosen(indices.begin(), indices.end());
  std::vector<std::string> keep;
  for (int i = 0; i < static_cast<int>(from.size()); ++i) {
    (chosen.count(i) ? to : keep).push_back(from[static_cast<std::size_t>(i)]);
  }
  from = std::move(keep);
}

}  // namespace

void TPrintSelection::Add(const std::vector<int>& indices) { MoveEntries(Available, Selected, indices); }
void TPrintSelection::Remove(const std::vector<int>& indices) { MoveEntries(Selected, Available, indices); }

void TPrintSelection::AddAll() {
  Selected.insert(Selected.end(), Available.begin(), Available.end());
  Available.clear();
}

void TPrintSelection::RemoveAll() {
  Available.insert(Available.end(), Selected.begin(), Selected.end());
  Selected.clear();
}

// When the move cannot act (first entry or out of range) the index comes back unchanged, so a
// caller can keep its selection at the returned index either way.
int TPrintSelection::MoveUp(std::vector<std::string>& list, int i) {
  if (!CanMoveUp(list, i)) return i;
  std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(i - 1)]);
  return i - 1;
}

int TPrintSelection::MoveDown(std::vector<std::string>& list, int i) {
  if (!CanMoveDown(list, i)) return i;
  std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(i + 1)]);
  return i + 1;
}

}  // namespace lomira
