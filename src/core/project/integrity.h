// Checks and repairs of an older project while it is opened: filtering the rows of its table
// files, duplicate master keys, drainage targets, and the drawing against the tables. Every
// repair adds a line to the load protocol (TDataModule1::LoadProtocol).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "data/table.h"

namespace lomira {

class TDataModule1;
class TK7Model;

// The rows of one table file of an older project, columns by name (as in the file).
struct TSourceRows {
  std::vector<std::string> Columns;
  std::vector<std::vector<TValue>> Rows;  // one value per column; dates as TDatum
  // Index of the column of that name, ignoring ASCII case; -1 when absent.
  int ColumnIndex(std::string_view name) const;
};

// The rows of a version-1 table file (binary data packet). A packet the reader refuses gives
// its message; warnings of the reader go to warnings.
TResult<TSourceRows> SourceRowsFromBinary(std::string_view bytes, const std::string& fileName,
                                          std::vector<std::string>* warnings = nullptr);
// The rows of a version-2 table file (XML data packet).
TResult<TSourceRows> SourceRowsFromXml(std::string_view bytes, const std::string& fileName);

// True for a usable component name: 1 to 31 characters, no blank at either end, not
// beginning with "~".
bool IsValidComponentName(std::string_view name);

// The component each row of a version-1 detail table was read for, in row order. Those files
// key their rows by name, so the rows of two records that share an ID still know their owner.
using TDetailRowOwners = std::map<const TTable*, std::vector<std::string>>;

// Stage 1 (LoadTableFile): empties the table and appends the rows. Version 1 trims names,
// keys detail rows by the component name of their first column and drops rows without master
// record, of reserved ("~") or duplicate names, or of another type's table; CDSHyd records
// with an empty, overlong or duplicate name are dropped too. Values that do not fit their
// field (kind, range) keep the field's default. Each dropped row or refused value adds a
// protocol line. CDSHyd raises NextId to every loaded ID. owners (version-1 detail tables):
// receives the component name of every row kept, in row order.
void LoadTableRows(TDataModule1& dm, TTable& table, const TSourceRows& rows, int version,
                   std::vector<std::string>* owners = nullptr);
// LoadTableRows on a file's bytes (nothing: the file does not exist, the table stays empty).
// A file the reader refuses leaves the table empty and puts the reader's message into the
// protocol.
void LoadTableFile(TDataModule1& dm, TTable& table, const std::optional<std::string>& bytes,
                   const std::string& fileName, int version,
                   std::vector<std::string>* owners = nullptr);

// Stage 2: of several CDSHyd records sharing an ID the last keeps it and each earlier one gets
// a fresh key (with its detail row); headings go before the lines (version names the format
// in the first heading). With owners the detail row that moves to the fresh key is the
// record's own (found by its name); without them, the first row of the shared key.
void RenumberDuplicateIds(TDataModule1& dm, int version = 1,
                          const TDetailRowOwners* owners = nullptr);

// Stage 3, version 1: project node without target, components draining into themselves,
// records without detail row or target, and components whose chain of targets ends nowhere.
// A connector ("ABS") without target stays when a record drains into it: that component is
// kept and only loses its link when the drawing is built.
void RepairTargets(TDataModule1& dm);

// Stage 4: every component of the element list must have a CDSHyd record (one message
// "<name> nicht in Datenbank gefunden" per missing one, to be shown one by one); records of
// no component (except "ABS") are deleted with their detail rows.
std::vector<std::string> CheckModel(TK7Model& model);

// Deletes the CDSHyd row at an absolute position and the row of its type's detail table with
// the same ID (when there is one).
void DeleteRecordAt(TDataModule1& dm, int row);

}  // namespace lomira
