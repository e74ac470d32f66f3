// Spreadsheet export: tables of named, typed columns written as .xlsx workbooks (captions in
// the first row, numbers as numbers), one sheet per table; and the project workbook.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "data/table.h"

namespace lomira {

class TK7Model;

// One sheet of a workbook: the table and the indices of the rows to write, in order.
struct TWorkbookSheet {
  std::string Name;  // sheet name; cut to 31 characters, made unique
  const TTable* Table = nullptr;
  std::vector<int> Rows;
};

// Writes the sheets to an .xlsx file atomically (an existing file is replaced only when the
// new one is complete). Captions (display names) bold on yellow in row 1; integer and float
// columns as numbers, date-time columns as date-time numbers, texts as texts, empty values
// left empty.
TResult<void> WriteWorkbook(const std::vector<TWorkbookSheet>& sheets, const std::string& path);

// Every row of a table as one sheet.
TWorkbookSheet WholeTableSheet(const TTable& table, std::string name = {});

// The project workbook: the project's tables filled from the drawing (each component's
// records, the links of the graphics), one sheet per registered table: the master table
// whole, a detail table with the rows of each component in master order, a table keyed by
// the master ID but not linked (the natural catchments) with each of its rows once.
TResult<void> WriteProjectWorkbook(const TK7Model& model, const std::string& path);

// The spreadsheet name of a cell (row and column from 1): "A1", "Z1", "AA10", "XFD1".
std::string CellName(int row, int column);

}  // namespace lomira
