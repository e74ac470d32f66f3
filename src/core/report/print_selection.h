// The model of the print selection dialog ("Druck-Auswahldialog"): the available components
// and the ordered print list, the moves between them and which moves can act.
#pragma once

#include <string>
#include <vector>

namespace lomira {

class TK7Model;

class TPrintSelection {
 public:
  // Fills both lists from the model: a stored list (cleaned) goes right in stored order and
  // everything else left; with an empty stored list the selected components go right and the
  // others left, in drawing order. Rain gauges never appear.
  static TPrintSelection FromModel(const TK7Model& model);

  std::vector<std::string> Available;
  std::vector<std::string> Selected;  // the print list, in print order

  // Moves the entries at the given indices (of Available / Selected) to the other list's end.
  void Add(const std::vector<int>& indices);
  void Remove(const std::vector<int>& indices);
  void AddAll();
  void RemoveAll();
  // Moves entry i of a list one place up or down; returns the entry's new index.
  static int MoveUp(std::vector<std::string>& list, int i);
  static int MoveDown(std::vector<std::string>& list, int i);
  static bool CanMoveUp(const std::vector<std::string>& list, int i) {
    return i > 0 && i < static_cast<int>(list.size());
  }
  static bool CanMoveDown(const std::vector<std::string>& list, int i) {
    return i >= 0 && i + 1 < static_cast<int>(list.size());
  }
};

}  // namespace lomira
