// The component part of the project file: the HYD row of a component shape and the rows of
// its type below it (internal to the project file reader and writer).
//
// Besides the documented rows, the file carries what a user can enter and the documented form
// has no place for, as optional fields and rows that a reader of the documented form ignores:
//   NET row: mNN; KOS row: T (frequency n of the design rain);
//   KEZ row: O2Defizit; PAR rows "CH"/"CG": T (wastewater temperatures chT/cgT);
//   EST row: SO, SU, LO (declared, now written), SOEH, SUEH, SUEH2, N, the assessment texts
//     (DIVERSITAETO … WBP_ERHOBEN, AufwanderHindernisse for AUFWANDER) and the texts
//     WBP1StrukturO/U, WBP1AufUndAb, WBP1Aufwander behind the integer fields;
//   PAR row "VB": T (water temperature of the discharge point);
//   below HYD: AES (sub-areas of a single area, the form of the net's AES rows), AEO (kB, kD
//     with nested HRU rows: Bezeichnung, AE, CN), and one row VFL, VBE, VMU, VRI or VSC with
//     the fields of the infiltration element's table.
// Optional fields the file lacks leave the element's value as it is.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "data/table.h"

namespace lomira {

class TCadShape;
class TK7Model;

// Field list of HYD with the type rows nested below it.
TFieldList HydPacketFields();

// Appends the HYD row of a component shape (with its type rows) to hyd. A shape without
// element gets an empty HYD row.
void WriteComponentRows(const TCadShape& shape, const TK7Model& model, TTable& hyd);

// Fills the element of a component shape from the first row of hyd (may be null: the element
// keeps its new values). The NET rows' hydrograph lists replace the model's lists. A value of
// the wrong kind gives a German message naming the field.
TResult<void> ReadComponentRows(TK7Model& model, TCadShape& shape, const TTable* hyd);

// Runs after all shapes and links are read: the loading flag is cleared, the modification
// counter is 0, the project node is selected in the component list and the design pass runs
// twice.
void FinishProjectRead(TK7Model& model);

}  // namespace lomira
