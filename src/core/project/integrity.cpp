/*
 * Turns older table files (binary for version 1, XML for version 2) into project tables and
 * repairs the master table CDSHyd, whose records carry ID, VON, BIS and TYP. The TYP of a master
 * record selects a detail table whose row shares its ID. LoadTableFile reads a table and checks
 * names, keys and field values; RenumberDuplicateIds, RepairTargets and DeleteRecordAt keep master
 * and detail rows paired. CheckModel runs once the drawing exists and compares it with the
 * records. Each finding becomes a tab-indented line in dm.LoadProtocol.
 */
#include "project/integrity.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <fmt/format.h>

#include "base/codec.h"
#include "base/numbers.h"
#include "base/text.h"
#include "data/binary_packet.h"
#include "model/project_tables.h"
#include "data/xml_packet.h"
#include "model/k7model.h"

namespace lomira {

namespace {

// Longest stored name: a component name of 31 characters plus the "~" of its overflow record.
constexpr std::size_t kMaxRecordNameLength = kMaxElementNameLength + 1;

std::string UpperAscii(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return u;
}

// The length check comes first; "Von" and "VON" match.
bool SameAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && UpperAscii(a) == UpperAscii(b);
}

struct TNameLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return CompareTextIgnoringCase(a, b) < 0;
  }
};
using TNameSet = std::set<std::string, TNameLess>;

// A value as the protocol shows it.
std::string ValueText(const TValue& v) {
  // Dates print zero-padded as day, month and year: day 3, month 7, year 1999 gives "03.07.1999".
  if (const auto* d = std::get_if<TDatum>(&v)) {
    return fmt::format("{:02}.{:02}.{:04}", d->day, d->month, d->year);
  }
  if (const auto* d = std::get_if<double>(&v)) return FormatRoundTrip(*d);
  // Any other kind is shown through its string conversion, or as "?" when there is none.
  if (auto text = ConvertValue(v, TFieldType::String)) {
    if (const auto* s = std::get_if<std::string>(&*text)) return *s;
  }
  return "?";
}

// A string stays as it is and a null value gives "", so a missing name compares equal to an empty
// one.
std::string TextOf(const TValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (std::holds_alternative<std::monostate>(v)) return {};
  return ValueText(v);
}

void TrimText(TValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) *s = std::string(TrimBlanks(*s));
}

// The detail table of a type code; never the master table itself (a record typed "HYD").
TTable* DetailTable(TDataModule1& dm, std::string_view typ) {
  // A record typed "HYD" would otherwise treat the master table as its own detail table.
  TTable* t = dm.GetTable(typ);
  return t == &dm.CDSHyd ? nullptr : t;
}

bool HasRowWithId(const TTable& t, const TValue& id) {
  const int idField = t.FieldIndex("ID");
  if (idField < 0) return false;
  return std::any_of(t.Rows().begin(), t.Rows().end(),
                     [&](const TRecord& r) { return ValuesMatch(r.values[idField], id); });
}

// Makes the row of a detail table that belongs to the current master record current: the
// first row with the master's ID. False when there is none.
bool LocateDetail(TTable& detail, const TValue& id) {
  // Without a master link the whole table is searched; with one, only the current master's rows
  // are visible, so the first row shown is checked.
  if (detail.Master() == nullptr) return detail.Locate("ID", id);
  detail.First();
  return detail.HasCurrent() && ValuesMatch(detail.Value("ID"), id);
}

// Makes the detail row of the current master record (named name, key id) current: where the
// rows know their owners the one read for that name, else the first row with the key. False
// when the record has no row.
bool LocateOwnDetail(TTable& detail, const TValue& id, const std::string& name,
                     const TDetailRowOwners* owners) {
  const auto known = owners ? owners->find(&detail) : TDetailRowOwners::const_iterator{};
  // Without owner names for this table, the first row with the key is used.
  if (!owners || known == owners->end()) return LocateDetail(detail, id);
  const std::vector<std::string>& names = known->second;
  const int idField = detail.FieldIndex("ID");
  // The cursor counts the rows the master link shows: those with the key, or all rows.
  int visible = 0;
  // names is indexed by physical row, so the loop stops at the shorter of the two.
  for (int r = 0; r < detail.TotalCount() && r < static_cast<int>(names.size()); ++r) {
    const bool shown = ValuesMatch(detail.Row(r).values[idField], id);
    if (shown && names[static_cast<std::size_t>(r)] == name) {
      // Trace: keys [5, 7, 5], names [A, B, C], key 5, name C: row 0 is shown but is A (visible
      // becomes 1), row 1 is hidden, and row 2 matches, so the move is to 1 with a master link and
      // to 2 without.
      return detail.MoveTo(detail.Master() ? visible : r);
    }
    if (shown) ++visible;
  }
  return false;
}

void Line(TDataModule1& dm, std::string_view name, std::string_view text) {
  dm.LoadProtocol.push_back(fmt::format("\t{}:: {}", name, text));
}

// Copies one value of a file into a field of the table's current row. A value of the wrong
// kind or outside the field's range keeps the default, with a protocol line.
void CopyValue(TDataModule1& dm, TTable& table, int field, const TValue& value,
               const std::string& rowName) {
  // A null value keeps the field's default without a protocol line.
  if (std::holds_alternative<std::monostate>(value)) return;
  const TFieldDef& f = table.Field(field);
  std::optional<TValue> converted = ConvertValue(value, f.type);
  const double* number = converted ? std::get_if<double>(&*converted) : nullptr;
  const int32_t* integer = converted ? std::get_if<int32_t>(&*converted) : nullptr;
  // A value that cannot be converted, or a Float that is not finite, is rejected.
  if (!converted || (f.type == TFieldType::Float && (!number || !std::isfinite(*number)))) {
    Line(dm, rowName,
         fmt::format("Der Wert \"{}\" passt nicht zum Feld \"{}\" der Tabelle {}; es gilt der "
                     "Vorgabewert.",
                     ValueText(value), f.Label(), table.Name()));
    return;
  }
  // The range applies to Float and Integer fields; either number is compared as a double against
  // minValue and maxValue.
  if (f.hasRange && (number || integer) &&
      (f.type == TFieldType::Float || f.type == TFieldType::Integer)) {
    const double v = number ? *number : *integer;
    if (v < f.minValue || v > f.maxValue) {
      Line(dm, rowName, RangeMessage(f, v) + " Es gilt der Vorgabewert.");
      return;
    }
  }
  // Strings go through SetValue, which cuts them to the field width, and its result is ignored;
  // the other kinds are already converted and checked, so they are set unchecked.
  if (f.type == TFieldType::String) {
    (void)table.SetValue(field, std::move(*converted));  // cut to the field width
  } else {
    table.SetUnchecked(field, std::move(*converted));
  }
}

struct TMasterInfo {
  TValue id;
  std::string typ;
};

}  // namespace

// The first column whose name matches in ASCII, ignoring case; -1 when none does.
int TSourceRows::ColumnIndex(std::string_view name) const {
  for (std::size_t i = 0; i < Columns.size(); ++i) {
    if (SameAscii(Columns[i], name)) return static_cast<int>(i);
  }
  return -1;
}

TResult<TSourceRows> SourceRowsFromBinary(std::string_view bytes, const std::string& fileName,
                                          std::vector<std::string>* warnings) {
  auto packet = ReadBinaryPacket(bytes, fileName);
  if (!packet) return tl::unexpected(packet.error());
  // Packet warnings are passed on only when the packet was read.
  if (warnings) warnings->insert(warnings->end(), packet->warnings.begin(), packet->warnings.end());
  TSourceRows out;
  for (const TPacketField& f : packet->fields) out.Columns.push_back(f.name);
  for (const TPacketRow& row : packet->rows) {
    std::vector<TValue> values;
    values.reserve(row.values.size());
    for (std::size_t i = 0; i < row.values.size() && i < packet->fields.size(); ++i) {
      const TPacketValue& v = row.values[i];
      const TPacketFieldKind kind = packet->fields[i].kind;
      // Null becomes monostate, Blob text becomes null, and doubles in Date or DateTime fields
      // become a TDatum; every other kind is kept.
      if (IsNull(v)) {
        values.emplace_back();
      } else if (const auto* n = std::get_if<std::int32_t>(&v)) {
        values.emplace_back(int32_t{*n});
      } else if (const auto* b = std::get_if<bool>(&v)) {
        values.emplace_back(*b);
      } else if (const auto* s = std::get_if<std::string>(&v)) {
        if (kind == TPacketFieldKind::Blob) {
          values.emplace_back();  // binary data has no field in a project table
        } else {
          values.emplace_back(*s);
        }
      } else if (const auto* d = std::get_if<double>(&v)) {
        if (kind == TPacketFieldKind::Date || kind == TPacketFieldKind::DateTime) {
          values.emplace_back(TDatum::FromDateTime(*d));
        } else {
          values.emplace_back(*d);
        }
      }
    }
    values.resize(out.Columns.size());
    out.Rows.push_back(std::move(values));
  }
  return out;
}

TResult<TSourceRows> SourceRowsFromXml(std::string_view bytes, const std::string& fileName) {
  auto table = ReadPacket(bytes, fileName);
  if (!table) return tl::unexpected(table.error());
  TSourceRows out;
  for (int i = 0; i < table->FieldCount(); ++i) out.Columns.push_back(table->Field(i).name);
  for (const TRecord& row : table->Rows()) {
    std::vector<TValue> values = row.values;
    // Nested rows have no place in a flat project table.
    for (TValue& v : values) {
      // Nested values become null, and rows are padded to the column count like binary ones.
      if (std::holds_alternative<TNested>(v)) v = TValue{};
    }
    values.resize(out.Columns.size());
    out.Rows.push_back(std::move(values));
  }
  return out;
}

bool IsValidComponentName(std::string_view name) {
  // The name must not be empty, must not start or end with blanks (trimming must not shorten it),
  // must not begin with "~", and may be at most kMaxElementNameLength UTF-8 characters long: " A"
  // and "~A" fail.
  return !name.empty() && TrimBlanks(name).size() == name.size() && name.front() != '~' &&
         Utf8Length(name) <= kMaxElementNameLength;
}

void LoadTableRows(TDataModule1& dm, TTable& table, const TSourceRows& src, int version,
                   std::vector<std::string>* owners) {
  // The table and owners are emptied first, so a failed or skipped row never leaves rows from an
  // earlier load.
  table.Clear();
  if (owners) owners->clear();
  const bool isHyd = &table == &dm.CDSHyd;
  const bool filter = version == 1;

  // column maps each table field to its source column, or -1; nested fields never receive data.
  std::vector<int> column(static_cast<std::size_t>(table.FieldCount()), -1);
  for (int i = 0; i < table.FieldCount(); ++i) {
    if (table.Field(i).type != TFieldType::Nested) {
      column[static_cast<std::size_t>(i)] = src.ColumnIndex(table.Field(i).name);
    }
  }
  // A version-1 detail file holds the component name in its first column; the key comes from
  // the master record.
  if (filter && !isHyd && !column.empty()) column[0] = -1;
  const int vonColumn = src.ColumnIndex("VON");
  const int bisColumn = src.ColumnIndex("BIS");
  const int typColumn = src.ColumnIndex("TYP");
  const int idColumn = src.ColumnIndex("ID");

  // The master records by name (version 1) and by key (names for the protocol, version 2).
  std::map<std::string, TMasterInfo> masterByName;
  std::vector<std::pair<TValue, std::string>> masterNames;
  if (!isHyd) {
    const int von = dm.CDSHyd.FieldIndex("VON");
    const int id = dm.CDSHyd.FieldIndex("ID");
    const int typ = dm.CDSHyd.FieldIndex("TYP");
    for (const TRecord& r : dm.CDSHyd.Rows()) {
      const std::string name = TextOf(r.values[von]);
      // emplace keeps the first master record of a repeated name.
      masterByName.emplace(name, TMasterInfo{r.values[id], TextOf(r.values[typ])});
      masterNames.emplace_back(r.values[id], name);
    }
  }

  TNameSet accepted;
  for (const std::vector<TValue>& sourceRow : src.Rows) {
    std::vector<TValue> values = sourceRow;
    if (filter) {
      // Version 1 trims the first column, and in the master table also VON, BIS and TYP, before
      // any name is compared.
      if (!values.empty()) TrimText(values[0]);
      if (isHyd) {
        for (int c : {vonColumn, bisColumn, typColumn}) {
          if (c >= 0) TrimText(values[static_cast<std::size_t>(c)]);
        }
      }
    }

    std::string name;
    if (isHyd) {
      if (vonColumn >= 0) name = TextOf(values[static_cast<std::size_t>(vonColumn)]);
    } else if (filter) {
      if (!values.empty()) name = TextOf(values[0]);
    } else {
      const TValue id = idColumn >= 0 ? values[static_cast<std::size_t>(idColumn)] : TValue{};
      // A version-2 detail row is named, for the protocol only, after the first master record with
      // its ID, or "ID <key>" when none has it.
      name = "ID " + ValueText(id);
      for (const auto& [key, von] : masterNames) {
        if (ValuesMatch(key, id)) {
          name = von;
          break;
        }
      }
    }

    TValue masterId;
    if (filter && !isHyd) {
      const auto master = masterByName.find(name);
      // A version-1 detail row is kept only when its master exists, is no overflow record, is not
      // already taken in this table, and has a TYP that selects this table.
      if (master == masterByName.end() || name.starts_with('~')) {
        Line(dm, name, "wird gelöscht (kein Master-Datensatz)");
        continue;
      }
      if (accepted.count(name)) {
        Line(dm, name, "wird gelöscht (doppelter Name)");
        continue;
      }
      if (DetailTable(dm, master->second.typ) != &table) {
        Line(dm, name, "wird gelöscht (kein Master-Datensatz)");
        continue;
      }
      masterId = master->second.id;
      accepted.insert(name);
    } else if (filter && isHyd) {
      // Names are the keys of shapes, elements and records; an unusable or repeated one
      // would make the project impossible to save and open again.
      if (name.empty() || Utf8Length(name) > kMaxRecordNameLength ||
          (!name.starts_with('~') && Utf8Length(name) > kMaxElementNameLength)) {
        Line(dm, name, "wird gelöscht (ungültiger Name)");
        continue;
      }
      if (accepted.count(name)) {
        Line(dm, name, "wird gelöscht (doppelter Name)");
        continue;
      }
      accepted.insert(name);
    }

    // The row is appended with defaults, so any field without a source column or with a rejected
    // value keeps its default.
    table.Append();
    for (int i = 0; i < table.FieldCount(); ++i) {
      const int c = column[static_cast<std::size_t>(i)];
      if (c >= 0) CopyValue(dm, table, i, values[static_cast<std::size_t>(c)], name);
    }
    if (filter && !isHyd) {
      table.SetUnchecked(0, masterId);
      // Owner names are pushed in row order, so index r of owners belongs to row r, as
      // LocateOwnDetail expects.
      if (owners) owners->push_back(name);
    }
    table.Post();
    // NextId ends as the largest master ID read, or stays higher if it already was.
    if (isHyd) dm.NextId = std::max(dm.NextId, table.AsInteger("ID"));
  }
  table.First();
}

void LoadTableFile(TDataModule1& dm, TTable& table, const std::optional<std::string>& bytes,
                   const std::string& fileName, int version, std::vector<std::string>* owners) {
  table.Clear();
  if (owners) owners->clear();
  // A missing file leaves the table empty without a protocol line.
  if (!bytes) return;
  std::vector<std::string> warnings;
  auto rows = version == 1 ? SourceRowsFromBinary(*bytes, fileName, &warnings)
                           : SourceRowsFromXml(*bytes, fileName);
  for (const std::string& w : warnings) Line(dm, fileName, w);
  if (!rows) {
    Line(dm, fileName, rows.error().message + " Die Tabelle bleibt leer.");
    return;
  }
  LoadTableRows(dm, table, *rows, version, owners);
  // fileName is set only when the rows were read.
  table.fileName = fileName;
}

void DeleteRecordAt(TDataModule1& dm, int row) {
  TTable& hyd = dm.CDSHyd;
  // Nothing happens for a row that does not exist; the detail row with the record's ID is deleted
  // before the master record.
  if (!hyd.MoveTo(row)) return;
  const TValue id = hyd.Value("ID");
  if (TTable* detail = DetailTable(dm, hyd.AsString("TYP"))) {
    if (LocateDetail(*detail, id)) detail->Delete();
  }
  // The master cursor is set to row again so the record deleted is the one at row, whatever
  // locating the detail did to the cursor.
  hyd.MoveTo(row);
  hyd.Delete();
}

void RenumberDuplicateIds(TDataModule1& dm, int version, const TDetailRowOwners* owners) {
  std::vector<std::string>& protocol = dm.LoadProtocol;
  // The version header is added only when earlier lines exist; n marks where the lines of this
  // function begin.
  if (!protocol.empty()) {
    protocol.insert(protocol.begin(),
                    fmt::format("Lomira hat beim Laden des mit der Version {} erstellten Projekts "
                                "folgende Fehler behoben:",
                                version));
  }
  const std::size_t n = protocol.size();

  TTable& hyd = dm.CDSHyd;
  const int idField = hyd.FieldIndex("ID");
  const int vonField = hyd.FieldIndex("VON");
  const int typField = hyd.FieldIndex("TYP");
  // Rows are not deleted here, so positions stay valid.
  std::vector<int> pending(static_cast<std::size_t>(hyd.TotalCount()));
  for (std::size_t i = 0; i < pending.size(); ++i) pending[i] = static_cast<int>(i);
  std::size_t next = 0;
  while (next < pending.size()) {
    const int a = pending[next++];
    const TValue key = hyd.Row(a).values[idField];
    int b = -1;
    for (std::size_t j = next; j < pending.size(); ++j) {
      if (ValuesMatch(hyd.Row(pending[j]).values[idField], key)) {
        b = pending[j];
        break;
      }
    }
    if (b < 0) continue;
    const std::string nameA = TextOf(hyd.Row(a).values[vonField]);
    const std::string nameB = TextOf(hyd.Row(b).values[vonField]);
    TTable* detailA = DetailTable(dm, TextOf(hyd.Row(a).values[typField]));
    TTable* detailB = DetailTable(dm, TextOf(hyd.Row(b).values[typField]));
    hyd.MoveTo(a);
    ++dm.NextId;
    if (detailA) {
      // A's detail row receives the same new key so it stays paired with its master.
      if (LocateOwnDetail(*detailA, key, nameA, owners)) {
        detailA->SetUnchecked(detailA->FieldIndex("ID"), TValue(int32_t{dm.NextId}));
        detailA->Post();
      }
      // Which of the two detail rows was A's cannot be told: both components are named.
      if (detailB == detailA) {
        protocol.push_back("\t" + nameB);
        protocol.push_back("\t" + nameA);
      }
    }
    hyd.MoveTo(a);
    hyd.SetUnchecked(idField, TValue(int32_t{dm.NextId}));
    hyd.Post();
  }
  if (protocol.size() > n) {
    // This block goes between the earlier lines and the component names, and only when names were
    // added.
    protocol.insert(protocol.begin() + static_cast<std::ptrdiff_t>(n),
                    {"Lomira hat beim Öffnen des Projektes Verletzungen der referentiellen "
                     "Integrität festgestellt und behoben.",
                     "Bitte überprüfen Sie unbedingt die Eingabedaten folgender Komponenten und "
                     "korrigieren Sie diese erforderlichenfalls.",
                     ""});
  }
}

void RepairTargets(TDataModule1& dm) {
  TTable& hyd = dm.CDSHyd;
  std::vector<std::string> work;
  // drainsInto is true when another record names name as its BIS.
  const auto drainsInto = [&hyd](const std::string& name) {
    const int von = hyd.FieldIndex("VON");
    const int bis = hyd.FieldIndex("BIS");
    return std::any_of(hyd.Rows().begin(), hyd.Rows().end(), [&](const TRecord& r) {
      return TextOf(r.values[bis]) == name && TextOf(r.values[von]) != name;
    });
  };

  // Pass 1: every record on its own.
  int i = 0;
  while (i < hyd.TotalCount()) {
    hyd.MoveTo(i);
    const std::string name = hyd.AsString("VON");
    std::string bis = hyd.AsString("BIS");
    const std::string typ = UpperAscii(hyd.AsString("TYP"));
    const bool isNode = typ == "NET";
    // The node has no target, so a BIS on it is cleared.
    if (isNode && !bis.empty()) {
      (void)hyd.SetString("BIS", "");
      hyd.Post();
      bis.clear();
      Line(dm, name, "Name der Zielkomponente korrigiert.");
    }
    if (bis == name) {
      // A component targeting itself is deleted without a protocol line.
      if (!isNode) {
        DeleteRecordAt(dm, i);
        continue;
      }
      Line(dm, name, "Name der Zielkomponente korrigiert.");
    }
    // The node and each record with a target need a detail row unless they are connectors;
    // non-node records that keep a target are checked again in pass 2.
    if (isNode || !bis.empty()) {
      if (typ != "ABS") {
        const TTable* detail = DetailTable(dm, typ);
        if (!detail || !HasRowWithId(*detail, hyd.Value("ID"))) {
          DeleteRecordAt(dm, i);
          Line(dm, name, "gelöscht (kein Detail-Datensatz)");
          continue;
        }
      }
      if (!isNode) work.push_back(name);
    } else if (typ == "ABS" && drainsInto(name)) {
      // A connector is no component; the component behind it keeps its data and is told
      // that its link is lost when the drawing is built.
    } else {
      // Records without a target are deleted here, except the node and connectors that something
      // drains into.
      DeleteRecordAt(dm, i);
      Line(dm, name, "gelöscht (Zielkomponente ist nicht definiert)");
      continue;
    }
    ++i;
  }

  // Pass 2: targets that do not exist, repeated until every chain ends at a component.
  const int vonField = hyd.FieldIndex("VON");
  const int bisField = hyd.FieldIndex("BIS");
  // existing counts records per name, so forgetting one of two equal names keeps the name alive.
  std::map<std::string, int> existing;  // name -> number of records
  std::map<std::string, std::string> target;
  for (const TRecord& r : hyd.Rows()) {
    const std::string name = TextOf(r.values[vonField]);
    ++existing[name];
    target.emplace(name, TextOf(r.values[bisField]));
  }
  const auto rowOf = [&](const std::string& name) {
    for (int r = 0; r < hyd.TotalCount(); ++r) {
      if (TextOf(hyd.Row(r).values[vonField]) == name) return r;
    }
    return -1;
  };
  const auto forget = [&](const std::string& name) {
    if (auto it = existing.find(name); it != existing.end() && --it->second == 0) existing.erase(it);
  };
  bool found = true;
  // Each pass deletes the first listed record whose target does not exist and starts over, since
  // one deletion can orphan others. Trace: A targets B and B targets a missing C, so B goes first
  // and A in the next pass.
  while (found && !work.empty()) {
    found = false;
    for (std::size_t w = 0; w < work.size(); ++w) {
      const std::string name = work[w];
      if (existing.count(target[name])) continue;
      if (const int row = rowOf(name); row >= 0) DeleteRecordAt(dm, row);
      forget(name);
      Line(dm, name, "gelöscht (ungültige Zielkomponente)");
      work.erase(work.begin() + static_cast<std::ptrdiff_t>(w));
      // The overflow record "~" + name goes together with its structure.
      const std::string overflow = "~" + name;
      if (const int row = rowOf(overflow); row >= 0) {
        DeleteRecordAt(dm, row);
        forget(overflow);
        if (auto it = std::find(work.begin(), work.end(), overflow); it != work.end()) work.erase(it);
      }
      found = true;
      break;
    }
  }
  hyd.First();
}

std::vector<std::string> CheckModel(TK7Model& model) {
  TDataModule1& dm = model.Tables;
  TTable& hyd = dm.CDSHyd;
  const int vonField = hyd.FieldIndex("VON");
  const int typField = hyd.FieldIndex("TYP");
  std::set<std::string> names;
  for (const TRecord& r : hyd.Rows()) names.insert(TextOf(r.values[vonField]));

  std::vector<std::string> messages;
  for (const TElementListEntry& entry : model.ElementList()) {
    // One message for each element with no master record of its name.
    if (!names.count(entry.Name)) messages.push_back(entry.Name + " nicht in Datenbank gefunden");
  }
  int i = 0;
  while (i < hyd.TotalCount()) {
    const TRecord& r = hyd.Row(i);
    // Records other than connectors with no element of their name are deleted without a message;
    // the loop index stays put after a deletion.
    if (UpperAscii(TextOf(r.values[typField])) != "ABS" &&
        model.ElementListIndexOf(TextOf(r.values[vonField])) < 0) {
      DeleteRecordAt(dm, i);
      continue;
    }
    ++i;
  }
  return messages;
}

}  // namespace lomira
