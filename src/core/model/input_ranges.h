// The input values of a project against the ranges of their table fields (the ranges the
// component forms enforce on entry). A project file edited by hand, written by another program
// or damaged can hold values no form would accept; the checks before a design summary, a proof
// or a run report each of them.
#pragma once

#include <string>
#include <vector>

namespace lomira {

class TElement;
class TK7Model;

// One value outside its field's range, or not a finite number.
struct TRangeFinding {
  std::string Component;  // component name
  std::string Field;      // the field's label as the forms show it, with the row for list rows
  std::string TableField; // the field's name in its table
  double Value = 0;
  bool HasRange = false;  // false: the value is not finite (the field may have no range)
  double Min = 0;
  double Max = 0;
  // "Der Wert -1250 ist für das Feld "Volumen" nicht zulässig. Erlaubt ist der Bereich 0 bis
  // 1000000." or, for a value that is no finite number, a text saying so.
  std::string Text;
};

// Every input value of every component (list order) whose field has a range it lies outside,
// and every value that is not finite. Values the component derives (sums of its sub-areas,
// the project-wide rain-water values a net repeats) are not checked again.
std::vector<TRangeFinding> CheckInputRanges(const TK7Model& model);
// The same for one component.
std::vector<TRangeFinding> CheckInputRanges(const TElement& element);

// A fault of the project's input that keeps a run from starting.
struct TInputFault {
  std::string Component;
  std::string Text;
};

// The range findings of CheckInputRanges, then every link the project file named to a
// component it does not hold and that is still missing ("Folgeelement "X" nicht gefunden").
std::vector<TInputFault> InputFaults(const TK7Model& model);

// The range of the throttle outflow QD (l/s) a control script may set for a structure or
// discharge point; false for any other component.
bool ThrottleRange(const TElement& element, double& low, double& high);

}  // namespace lomira
