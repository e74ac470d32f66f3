// The component part of the project file: the HYD row of a component shape and the rows of
// its type below it (internal to the project file reader and writer).
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "data/project_file.h"
#include "data/table.h"

namespace lomira {

class TCadShape;
class TCadModel;

// Field list of HYD with the type rows nested below it.
TFieldList HydPacketFields();

// Appends the HYD row of a component shape (with its type rows) to hyd.
void WriteComponentRows(const TCadShape& shape, const TProjectData& data, TTable& hyd);

// Gives a component shape its element and fills it from the first row of hyd (may be null:
// the element keeps its new values). The NET rows' hydrograph lists go into data. A value of
// the wrong kind gives a German message naming the field.
TResult<void> ReadComponentRows(TCadModel& model, TCadShape& shape, const TTable* hyd,
                                TProjectData& data, std::vector<std::string>& protocol);

// Runs after all shapes and links are read: the project node takes its design rain and the
// design pass runs twice.
void FinishProjectRead(TCadModel& model);

}  // namespace lomira
