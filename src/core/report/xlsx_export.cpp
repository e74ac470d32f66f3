// .xlsx workbooks through libxlsxwriter.
#include "report/xlsx_export.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "base/codec.h"
#include "cad/shapes.h"
#include "model/project_tables.h"
#include "model/element.h"
#include "model/k7model.h"
#include "simulation/results.h"

namespace lomira {
namespace {

// Names are cut by UTF-8 characters, not bytes, so no character is split. A repeated name gets
// "_2", "_3" and so on, its base shortened to stay within 31 characters: a 40-character name used
// twice gives its first 31 characters, then its first 29 plus "_2". Every returned name goes into
// used.
std::string SheetName(std::string name, std::set<std::string>& used) {
  // Characters a sheet name may not hold, and at most 31 characters.
  for (char& c : name) {
    if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos) c = '_';
  }
  if (name.empty()) name = "Tabelle";
  auto cut = [](const std::string& s, std::size_t chars) {
    std::string out;
    std::size_t pos = 0, n = 0;
    while (pos < s.size() && n < chars) {
      const std::size_t start = pos;
      DecodeUtf8(s, pos);
      out.append(s, start, pos - start);
      ++n;
    }
    return out;
  };
  std::string candidate = cut(name, 31);
  for (int i = 2; used.count(candidate); ++i) {
    std::string suffix = "_";
    suffix.append(std::to_string(i));
    candidate = cut(name, 31 - suffix.size()) + suffix;
  }
  used.insert(candidate);
  return candidate;
}

// Empty texts and invalid dates write nothing, so the cell stays empty; booleans become
// spreadsheet booleans.
void WriteCell(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, const TFieldDef& field,
               const TValue& value, lxw_format* dateTime) {
  if (const auto* i = std::get_if<int32_t>(&value)) {
    worksheet_write_number(ws, row, col, *i, nullptr);
  } else if (const auto* d = std::get_if<double>(&value)) {
    // Date-times count days from 30.12.1899, as the spreadsheet's serial numbers do.
    worksheet_write_number(ws, row, col, *d, IsDateTimeField(field) ? dateTime : nullptr);
  } else if (const auto* s = std::get_if<std::string>(&value)) {
    if (!s->empty()) worksheet_write_string(ws, row, col, s->c_str(), nullptr);
  } else if (const auto* b = std::get_if<bool>(&value)) {
    worksheet_write_boolean(ws, row, col, *b ? 1 : 0, nullptr);
  } else if (const auto* date = std::get_if<TDatum>(&value)) {
    if (date->IsValid()) worksheet_write_number(ws, row, col, date->ToDateTime(), dateTime);
  }
}

}  // namespace

// An empty name takes the table's name. The sheet keeps only a pointer, so the table must still
// exist when the sheet is written.
TWorkbookSheet WholeTableSheet(const TTable& table, std::string name) {
  TWorkbookSheet sheet;
  sheet.Name = name.empty() ? table.Name() : std::move(name);
  sheet.Table = &table;
  for (int r = 0; r < table.TotalCount(); ++r) sheet.Rows.push_back(r);
  return sheet;
}

// Writes a hidden ".<name>.tmp" beside the target and renames it only after the workbook closed
// without error; every failure path removes the temp file, so an existing target stays as it was.
TResult<void> WriteWorkbook(const std::vector<TWorkbookSheet>& sheets, const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  std::string tempName = ".";
  tempName.append(target.filename().string()).append(".tmp");
  const fs::path temp = target.parent_path() / tempName;
  auto fail = [&](const std::string& why) -> TResult<void> {
    std::error_code ec;
    fs::remove(temp, ec);
    return Fehler("Die Datei \"" + path + "\" kann nicht geschrieben werden: " + why, path);
  };
  {
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = nullptr;
    lxw_workbook* wb = workbook_new_opt(temp.string().c_str(), &options);
    if (!wb) return fail("Arbeitsmappe nicht angelegt");
    lxw_format* caption = workbook_add_format(wb);
    format_set_bold(caption);
    format_set_bg_color(caption, 0xFFFF00);
    lxw_format* dateTime = workbook_add_format(wb);
    format_set_num_format(dateTime, "dd.mm.yyyy hh:mm:ss");
    // Shared by all sheets, so names are unique within the workbook.
    std::set<std::string> used;
    for (const TWorkbookSheet& sheet : sheets) {
      // A sheet without a table is skipped and uses up no name.
      if (!sheet.Table) continue;
      const std::string name = SheetName(sheet.Name, used);
      lxw_worksheet* ws = workbook_add_worksheet(wb, name.c_str());
      // The workbook is closed before fail removes its file.
      if (!ws) {
        workbook_close(wb);
        return fail("Tabellenblatt \"" + name + "\"");
      }
      const TTable& table = *sheet.Table;
      for (int c = 0; c < table.FieldCount(); ++c) {
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), table.Field(c).Label().c_str(),
                               caption);
      }
      // Row 0 holds the captions; data starts in row 1.
      lxw_row_t row = 1;
      for (int r : sheet.Rows) {
        // Indices outside the table are skipped without leaving a blank row, because row only
        // advances after a written record.
        if (r < 0 || r >= table.TotalCount()) continue;
        const TRecord& record = table.Row(r);
        for (int c = 0; c < table.FieldCount() && c < static_cast<int>(record.values.size());
             ++c) {
          WriteCell(ws, row, static_cast<lxw_col_t>(c), table.Field(c),
                    record.values[static_cast<std::size_t>(c)], dateTime);
        }
        ++row;
      }
    }
    // workbook_close writes the file; an error here means it is incomplete.
    const lxw_error error = workbook_close(wb);
    if (error != LXW_NO_ERROR) return fail(lxw_strerror(error));
  }
  std::error_code ec;
  // The workbook is closed by now; std::filesystem::rename replaces an existing target.
  fs::rename(temp, target, ec);
  if (ec) return fail(ec.message());
  return {};
}

// Components save their own records into a local data module; every other shape with a parent adds
// a CDSHyd row linking its name (VON) to the parent's (BIS) with its type code. The sheets point
// into that module, so WriteWorkbook must run before it goes out of scope.
TResult<void> WriteProjectWorkbook(const TK7Model& model, const std::string& path) {
  TDataModule1 dm;
  for (int i = 0; i < model.Count(); ++i) {
    const TCadShape* s = model.Items(i);
    if (const TElement* e = ElementOf(s); e && s->IsComponent()) {
      e->SaveToTables(dm);
    } else if (s->Parent()) {
      dm.CDSHyd.Append();
      (void)dm.CDSHyd.SetValue("VON", s->Name);
      (void)dm.CDSHyd.SetValue("BIS", s->Parent()->Name);
      (void)dm.CDSHyd.SetValue("TYP", s->TypeCode());
      dm.CDSHyd.Post();
    }
  }
  std::vector<TWorkbookSheet> sheets;
  for (const TRegistryEntry& entry : dm.Registry) {
    TTable& table = *entry.table;
    TWorkbookSheet sheet;
    sheet.Name = table.Name();
    sheet.Table = &table;
    if (&table == &dm.CDSHyd || table.Master() == nullptr) {
      // The master and the tables keyed by ID but not linked: every row once.
      for (int r = 0; r < table.TotalCount(); ++r) sheet.Rows.push_back(r);
    } else {
      // A linked detail: the rows of each component in master order.
      const int link = table.FieldIndex("ID");
      // For each master row in order, every detail row with the same ID follows; a detail row
      // whose ID no master row has is not written, and a table without an ID field gets a sheet of
      // captions only.
      const int masterLink = dm.CDSHyd.FieldIndex("ID");
      for (const TRecord& master : dm.CDSHyd.Rows()) {
        const TValue& id = master.values[static_cast<std::size_t>(masterLink)];
        for (int r = 0; r < table.TotalCount(); ++r) {
          if (link >= 0 && table.Row(r).values[static_cast<std::size_t>(link)] == id) {
            sheet.Rows.push_back(r);
          }
        }
      }
    }
    sheets.push_back(std::move(sheet));
  }
  return WriteWorkbook(sheets, path);
}

// lxw_rowcol_to_cell counts from 0, hence the decrements: row 10, column 27 gives "AA10".
std::string CellName(int row, int column) {
  char buf[32];
  lxw_rowcol_to_cell(buf, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(column - 1));
  return buf;
}

}  // namespace lomira
