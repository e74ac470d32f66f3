// The proof of one component as a single list: the result lists of its design (the structure's
// emission proof, the infiltration results, the result-bar lists) and its messages, with the
// number behind every shown value. The command line prints it; forms and reports can read it.
#pragma once

#include <string>
#include <vector>

#include "model/element.h"

namespace lomira {

// One row of a component's proof.
struct TProofRow {
  enum class TKind {
    Section,  // a list's heading: Caption is its title, the other cells are empty
    Number,   // a value: Number in Unit; Text as the forms show it (German separators)
    Text,     // a value that is a text ("hoch", "--"): Text, Number 0
    Message,  // a note of the design: Text, the other cells empty
  };
  TKind Kind = TKind::Number;
  std::string Caption;
  std::string Symbol;
  double Number = 0;
  std::string Text;
  std::string Unit;
};

// The proof rows of an element after the design pass (TK7Model::Recalculate) or its own
// Calculate, in this order:
// - an overflow structure: its result list with the list's own sections;
// - an infiltration facility: "Ergebnisse" and, except for the surface infiltration,
//   "Regen" with the intensity r and the required rate Q_s,erf per rain duration;
// - the result-bar lists the main window shows for it, each under its tab title:
//   "Trockenwetter", "Regenwasser", "Netz" (nets), "Siedlungsgebiet" (the project node),
//   "Einleitung" (the discharge point);
// - a discharge point's "Hydraulik": each quantity of the river stretch per design load case,
//   the case named in Symbol as "qrab=" and its rain runoff rate (l/(s*ha));
// - one Message row per entry of Messages.
// Result-bar labels go to Symbol (they are symbols such as "Q_T,24"); their Caption is empty.
std::vector<TProofRow> ProofRows(const TElement& element);

}  // namespace lomira
