/*
 * Imports a project of the older formats into a TK7Model. ImportOlderProject clears the model,
 * loads every registered table through LoadTableFiles, which runs the repairs in integrity.cpp,
 * and then builds the drawing. For version 1 the shapes come from the master records and connector
 * records and are laid out as a tree. For version 2 they are read from the "_SHP.xml" drawing.
 * Each shape then takes its element input from the tables, after which the tables are cleared and
 * the design pass runs. All file access goes through a TFileReader, and protocol lines gather in
 * Tables.LoadProtocol before being appended to the caller's protocol.
 */
#include "project/import_older.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/codec.h"
#include "base/text.h"
#include "cad/model.h"
#include "cad/rows.h"
#include "cad/shapes.h"
#include "data/atomic_file.h"
#include "project/integrity.h"
#include "project/project_rows.h"
#include "model/project_tables.h"
#include "data/xml_packet.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"

namespace lomira {

namespace fs = std::filesystem;

namespace {

// Older table files are small; anything beyond this is not a project file.
constexpr std::size_t kMaxOlderFileSize = 256u << 20;

// Uppercases ASCII letters only; every other byte, including UTF-8 sequences, stays as it is, so
// comparisons with "NET" or "ABS" ignore case only for ASCII.
std::string UpperAscii(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return u;
}

std::string FileNameOnly(const std::string& path) { return fs::path(path).filename().string(); }

// Protocol lines look like "\tA1:: text" for the name "A1".
void Line(std::vector<std::string>& protocol, std::string_view name, std::string_view text) {
  protocol.push_back(fmt::format("\t{}:: {}", name, text));
}

// ---------------------------------------------------------------- companions

template <typename TList, typename TEntry, int kCount>
std::optional<TList> HydrographsFromBytes(const std::string& bytes, const std::string& file) {
  auto table = ReadPacket(bytes, file);
  // Column 1 holds the name and columns 2 to 1 + kCount hold the values, so a table of 24 values
  // needs at least 26 fields.
  if (!table || table->FieldCount() < 2 + kCount) return std::nullopt;
  TList list;
  for (const TRecord& row : table->Rows()) {
    TEntry entry;
    if (auto name = ConvertValue(row.values[1], TFieldType::String)) {
      if (const auto* s = std::get_if<std::string>(&*name)) entry.Name = *s;
    }
    for (int k = 0; k < kCount; ++k) {
      auto value = ConvertValue(row.values[static_cast<std::size_t>(2 + k)], TFieldType::Float);
      // A single value that cannot be converted rejects the whole file, and the caller's list is
      // kept.
      if (!value) return std::nullopt;
      if (const auto* d = std::get_if<double>(&*value)) entry.H[static_cast<std::size_t>(k)] = *d;
    }
    list.Append(std::move(entry));
  }
  return list;
}

// The project's hydrograph file, else the program-wide one; the list stays when neither can
// be read.
template <typename TList, typename TEntry, int kCount>
void LoadHydrographs(TList& list, const std::string& own, const char* programFile,
                     const TAppPaths& paths, const TFileReader& read) {
  // file follows the path the bytes actually came from, so a parse error names the right file.
  std::string file = own;
  std::optional<std::string> bytes = read(own);
  if (!bytes) {
    file = paths.ReadPath(programFile);
    if (!file.empty()) bytes = read(file);
  }
  if (!bytes) return;
  // The list is replaced only by a fully parsed file; otherwise it keeps what the caller set
  // before.
  if (auto loaded = HydrographsFromBytes<TList, TEntry, kCount>(*bytes, file)) list = std::move(*loaded);
}

// LoadTableFiles: every registered table from its file, duplicate keys, then the companions.
void LoadTableFiles(TK7Model& model, const std::string& base, int version,
                    const TAppPaths& paths, const TFileReader& read) {
  TDataModule1& dm = model.Tables;
  // NextId restarts at 0; LoadTableRows raises it to the largest master ID, and
  // RenumberDuplicateIds hands out numbers above that.
  dm.NextId = 0;
  TDetailRowOwners owners;
  for (const TRegistryEntry& entry : dm.Registry) {
    const std::string& code = entry.code;
    // Version 1 has no files for these four codes; the tables are cleared so nothing of an earlier
    // project remains in them.
    if (version == 1 && (code == "CON" || code == "REG" || code == "PAR" || code == "ETA")) {
      entry.table->Clear();
      continue;
    }
    // For a base "P" and a code "X", version 1 reads "P.X" and version 2 reads "P_X.xml".
    const std::string file = version == 1 ? base + "." + code : base + "_" + code + ".xml";
    // Only version-1 detail tables record, row by row, the component name each row was read for
    // (operator[] creates the list), so RenumberDuplicateIds can tell rows with equal keys apart.
    std::vector<std::string>* rowOwners =
        version == 1 && entry.table != &dm.CDSHyd ? &owners[entry.table] : nullptr;
    LoadTableFile(dm, *entry.table, read(file), FileNameOnly(file), version, rowOwners);
  }
  // This runs only after every table is loaded, because renumbering changes master and detail rows
  // together.
  RenumberDuplicateIds(dm, version, version == 1 ? &owners : nullptr);

  // Without a defaults file the project has the design-time defaults.
  dm.ApplyDefaultsText(DesignDefaultsText());
  // The defaults file is decoded from Windows-1252 to UTF-8 and laid over the design-time defaults
  // set just before.
  if (auto bytes = read(base + ".DEF")) dm.ApplyDefaultsText(Cp1252ToUtf8(*bytes));
  if (auto bytes = read(base + ".PRL")) model.PrintSelection = ParsePrintSelection(*bytes);
  // The built-in lists are set first so they remain when neither hydrograph file can be read.
  model.SWGanglinien = TSWGanglinien::BuiltIn();
  model.FWGanglinien = TFWGanglinien::BuiltIn();
  LoadHydrographs<TSWGanglinien, TSWGanglinie, 24>(model.SWGanglinien, base + "_TWGanglinien.XML",
                                                   "TWGanglinien.XML", paths, read);
  LoadHydrographs<TFWGanglinien, TFWGanglinie, 12>(model.FWGanglinien, base + "_FWGanglinien.XML",
                                                   "FWGanglinien.XML", paths, read);
}

// The tables older projects do not have; element loading reads them, so they start empty.
void ClearUnregisteredTables(TDataModule1& dm) {
  for (TTable* t : {&dm.CDSAEK, &dm.CDSKOS, &dm.CDSHRU, &dm.CDSVFL, &dm.CDSVBE, &dm.CDSVMU,
                    &dm.CDSVRI, &dm.CDSVSC}) {
    t->Clear();
  }
}

// LoadFromTables for the component whose record is current. Older projects have no sub-area
// table: a net gets one sub-area " " from its whole area and sealing degree.
void LoadElementFromTables(TDataModule1& dm, TCadShape& shape) {
  TElement* element = ElementOf(&shape);
  if (!element) return;
  element->LoadFromTables(dm);
  // Whatever LoadFromTables put into Areas is replaced by a single entry named " " built from the
  // net's AEK and B.
  if (auto* net = dynamic_cast<TKEZ*>(element)) net->Areas = {TAE{" ", net->AEK, net->B, 1.0, 2}};
}

struct TNameLess {
  bool operator()(const std::string& a, const std::string& b) const {
    // Case-insensitive ordering: in a set of these, "a1" and "A1" count as the same name.
    return CompareTextIgnoringCase(a, b) < 0;
  }
};

bool IsProjectNode(const TCadShape* s) {
  return s && dynamic_cast<const TCadNET*>(s) && s->Name == kProjectNodeName;
}

// ---------------------------------------------------------------- version 1

// Tree layout: a level every 200 units in X, leaves 100 units apart in Y; a shape lies level
// with the last leaf of its subtree.
void PlaceTree(TCadShape* s, int& counter, std::set<const TCadShape*>& placed) {
  // placed keeps a shape from being laid out twice when the links form a cycle.
  placed.insert(s);
  const double width = s->X2 - s->X1;
  const double height = s->Y2 - s->Y1;
  // X1 is set before the recursion, so children read their parent's new X1: the root is at 0, its
  // children at 200, their children at 400.
  s->X1 = s->Parent() ? s->Parent()->X1 + 200 : 0;
  bool first = true;
  for (TCadShape* inflow : s->Inflows()) {
    if (inflow->Parent() != s || placed.count(inflow)) continue;
    // Trace: a root with two leaf children puts the first at row 0 (Y 0) and, after incrementing
    // the counter, the second at row 1 (Y 100), so the root gets Y 100; width and height are kept.
    if (!first) ++counter;
    first = false;
    PlaceTree(inflow, counter, placed);
  }
  s->Y1 = counter * 100.0;
  s->X2 = s->X1 + width;
  s->Y2 = s->Y1 + height;
}

// Exact, case-sensitive search of VON; -1 when no record has the name or VON is not a string.
int RowOfName(const TTable& hyd, const std::string& name) {
  const int von = hyd.FieldIndex("VON");
  for (int r = 0; r < hyd.TotalCount(); ++r) {
    if (const auto* s = std::get_if<std::string>(&hyd.Row(r).values[von]); s && *s == name) return r;
  }
  return -1;
}

// The component a record's target leads to: the target itself, or through a chain of
// connectors (named in via) the component the last of them drains into. Empty when the chain
// ends at no component (a connector without target, a loop, an overflow record).
std::string TargetBehindConnectors(const std::string& bis,
                                   const std::map<std::string, std::string>& connectorTargets,
                                   const std::set<std::string>& componentNames,
                                   std::vector<std::string>& via) {
  std::string at = bis;
  // Trace: BIS "V1", where V1 leads to "V2" and V2 leads to component "B", returns "B" with via
  // {V1, V2}. An unknown name, or a connector met a second time, returns empty.
  while (!componentNames.count(at)) {
    const auto connector = connectorTargets.find(at);
    if (connector == connectorTargets.end() ||
        std::find(via.begin(), via.end(), at) != via.end()) {
      return {};
    }
    via.push_back(at);
    at = connector->second;
  }
  return at;
}

// Steps 5 to 12: repairs, shapes and elements from the records, links, layout, overflow
// targets and receiving waters. False when the project has no project node.
bool BuildVersion1(TK7Model& model) {
  TDataModule1& dm = model.Tables;
  TTable& hyd = dm.CDSHyd;
  std::vector<std::string>& protocol = dm.LoadProtocol;

  // One project node: further records of type NET would become second nodes.
  bool haveNode = false;
  // r advances only when the record is kept, because DeleteRecordAt shifts the following rows up.
  // Every NET record other than the first one named kProjectNodeName is deleted, whatever its
  // name.
  for (int r = 0; r < hyd.TotalCount();) {
    hyd.MoveTo(r);
    if (UpperAscii(hyd.AsString("TYP")) == "NET") {
      const std::string name = hyd.AsString("VON");
      if (name == kProjectNodeName && !haveNode) {
        haveNode = true;
      } else {
        Line(protocol, name, "wird gelöscht (weiteres geschlossenes Siedlungsgebiet)");
        DeleteRecordAt(dm, r);
        continue;
      }
    }
    ++r;
  }
  if (!haveNode) return false;

  // The target repairs run once only one node record is left.
  RepairTargets(dm);

  // Records that become components, in table order.
  struct TRecordInfo {
    std::string name, code, bis;
  };
  std::vector<TRecordInfo> records;
  std::set<std::string> componentNames;
  for (int r = 0; r < hyd.TotalCount();) {
    hyd.MoveTo(r);
    const std::string name = hyd.AsString("VON");
    const std::string typ = hyd.AsString("TYP");
    // Connector and overflow records become no shapes; they are read again in later steps.
    if (UpperAscii(typ) == "ABS" || name.starts_with('~')) {
      ++r;
      continue;
    }
    const std::string code = NormaliseTypeCode(typ);
    const auto shape = CreateShape(code);
    // A record is deleted unless its type code gives a shape that is a component and also an
    // element.
    if (!shape || !shape->IsComponent() || !CreateElement(code)) {
      Line(protocol, name, fmt::format("wird gelöscht (unbekannter Typ \"{}\")", typ));
      DeleteRecordAt(dm, r);
      continue;
    }
    records.push_back({name, code, hyd.AsString("BIS")});
    componentNames.insert(name);
    ++r;
  }
  // Returning false makes the import empty.
  if (records.empty()) return false;

  // The version-1 connectors: a component draining into one drains where the connector does.
  std::map<std::string, std::string> connectorTargets;
  for (int r = 0; r < hyd.TotalCount(); ++r) {
    hyd.MoveTo(r);
    const std::string name = hyd.AsString("VON");
    // emplace keeps the first connector when a name repeats.
    if (UpperAscii(hyd.AsString("TYP")) == "ABS" && !name.starts_with('~')) {
      connectorTargets.emplace(name, hyd.AsString("BIS"));
    }
  }

  std::vector<TShapeRow> rows;
  for (const TRecordInfo& rec : records) {
    // Each row starts from the default attributes of a fresh shape of the record's type.
    TShapeRow row = ShapeToRow(*CreateShape(rec.code));
    row.Name = rec.name;
    row.Typ = rec.code;
    row.Selected = false;
    // A NET has no parent, an empty BIS goes to the project node, and any other target is resolved
    // through connectors; the resolved component replaces rec.bis only when it exists and is not
    // the record itself.
    if (rec.code == "NET") {
      row.Parent.clear();
    } else if (rec.bis.empty()) {
      row.Parent = kProjectNodeName;
    } else {
      row.Parent = rec.bis;
      std::vector<std::string> via;
      const std::string target = TargetBehindConnectors(rec.bis, connectorTargets, componentNames, via);
      if (!target.empty() && target != rec.name) {
        row.Parent = target;
        if (!via.empty()) {
          Line(protocol, rec.name,
               fmt::format("wird über Verbinder {} an \"{}\" angeschlossen.",
                           fmt::join(via, ", "), target));
        }
      } else {
        Line(protocol, rec.name,
             fmt::format("Die Zielkomponente \"{}\" ist kein Element; die Verbindung entfällt.",
                         rec.bis));
      }
    }
    rows.push_back(std::move(row));
  }
  std::vector<std::string> linkProtocol;
  // FromRows builds the shapes and links; its own link messages are indented one more tab in the
  // protocol.
  if (!model.FromRows(nullptr, rows, &linkProtocol)) return false;
  for (std::string& line : linkProtocol) protocol.push_back("\t" + std::move(line));
  if (!IsProjectNode(model.ProjectNode())) return false;

  for (int i = 0; i < model.Count(); ++i) {
    TCadShape* s = model.Items(i);
    // LocateElement makes the shape's record current, which LoadElementFromTables then reads.
    if (dm.LocateElement(s->Name)) LoadElementFromTables(dm, *s);
  }

  int counter = 0;
  std::set<const TCadShape*> placed;
  // Layout starts at Items(0); shapes not reached through Parent links from it keep the positions
  // of their rows.
  PlaceTree(model.Items(0), counter, placed);

  // Overflow targets from the records "~" + structure name.
  for (int i = 0; i < model.Count(); ++i) {
    TCadShape* s = model.Items(i);
    if (!dynamic_cast<TCadEBW*>(s)) continue;
    // The overflow record of structure "B3" is "~B3", and its BIS names the target. A BIS equal to
    // the structure's own name, or one that is no shape (FindByName gives null), leaves KUE unset.
    // The record is deleted once it has been read.
    const int row = RowOfName(hyd, "~" + s->Name);
    if (row < 0) continue;
    hyd.MoveTo(row);
    const std::string target = hyd.AsString("BIS");
    s->SetKUE(target == s->Name ? nullptr : model.FindByName(target));
    DeleteRecordAt(dm, row);
  }

  // Receiving water of combined and storm nets: down the follow-on links, past overflow
  // structures along their overflow, to the first discharge point or the project node.
  TCadShape* node = model.Items(0);
  for (int i = 0; i < model.Count(); ++i) {
    TCadShape* net = model.Items(i);
    if (!dynamic_cast<TCadKEM*>(net) && !dynamic_cast<TCadKER*>(net)) continue;
    TCadShape* at = net->Parent();
    // The guard caps the walk at Count() + 1 steps, so a cycle of links cannot loop forever; when
    // neither the node nor a TCadEST is reached, GEW stays unset.
    for (int guard = 0; at && guard <= model.Count(); ++guard) {
      if (at == node || dynamic_cast<TCadEST*>(at)) {
        net->SetGEW(at);
        break;
      }
      at = dynamic_cast<TCadEBW*>(at) && at->KUE() ? at->KUE() : at->Parent();
    }
  }
  return true;
}

// ---------------------------------------------------------------- version 2

// LoadFromFiles of the drawing: the settings row and the shape rows, checked so that the
// drawing keeps the name rules (invalid, repeated or unknown entries are left out with a
// protocol line).
TResult<void> LoadVersion2Drawing(TK7Model& model, const std::string& base,
                                  const TFileReader& read) {
  std::vector<std::string>& protocol = model.Tables.LoadProtocol;
  const std::string modFile = base + ".MOD";
  const std::string shpFile = base + "_SHP.xml";

  std::optional<TModRow> mod;
  // A missing ".MOD" leaves mod empty and FromRows uses its defaults; an unreadable one adds a
  // protocol line and does the same.
  if (auto bytes = read(modFile)) {
    auto table = ReadPacket(*bytes, modFile);
    if (!table) {
      Line(protocol, FileNameOnly(modFile),
           table.error().message + " Die Zeichnungseinstellungen behalten ihre Vorgaben.");
    } else if (table->TotalCount() > 0) {
      std::string problem;
      // Only the first row is read, and any reading problems land in problem.
      const TRowReader in(*table, 0, &problem);
      mod = ReadModRow(in);
      in.Read("Name", mod->Name);
      if (!problem.empty()) Line(protocol, FileNameOnly(modFile), problem);
    }
  }

  const auto bytes = read(shpFile);
  // The drawing file is required: without it the whole import fails.
  if (!bytes) {
    return Fehler(TFehlerKind::Syntax, "Die Datei \"" + shpFile + "\" kann nicht gelesen werden.", shpFile);
  }
  auto shp = ReadPacket(*bytes, shpFile);
  if (!shp) return tl::unexpected(shp.error());

  std::vector<TShapeRow> rows;
  std::set<std::string, TNameLess> componentNames;
  bool haveNode = false;
  for (int i = 0; i < shp->TotalCount(); ++i) {
    std::string problem;
    TShapeRow row = ReadShapeRow(TRowReader(*shp, i, &problem));
    if (!problem.empty()) Line(protocol, row.Name, problem);
    const std::string upperTyp = UpperAscii(row.Typ);
    // Only these three codes are normalised; every other type is looked up as it stands.
    if (upperTyp == "KEZ" || upperTyp == "EBW" || upperTyp == "RUE") row.Typ = NormaliseTypeCode(row.Typ);
    const auto shape = CreateShape(row.Typ);
    if (!shape) {
      Line(protocol, row.Name,
           fmt::format("wird gelöscht (unbekannter Zeichnungstyp \"{}\")", row.Typ));
      continue;
    }
    // The name rules apply only to components; other shapes keep any name, repeated or not.
    if (shape->IsComponent()) {
      if (!IsValidComponentName(row.Name)) {
        Line(protocol, row.Name, "wird gelöscht (ungültiger Name)");
        continue;
      }
      if (dynamic_cast<const TCadNET*>(shape.get())) {
        if (row.Name != kProjectNodeName || haveNode) {
          Line(protocol, row.Name, "wird gelöscht (weiteres geschlossenes Siedlungsgebiet)");
          continue;
        }
        haveNode = true;
      }
      // Duplicates are found ignoring case, so "a1" after "A1" is dropped.
      if (!componentNames.insert(row.Name).second) {
        Line(protocol, row.Name, "wird gelöscht (doppelter Name)");
        continue;
      }
    }
    rows.push_back(std::move(row));
  }
  // The link check compares exact names, including case.
  std::set<std::string> names;
  for (const TShapeRow& row : rows) names.insert(row.Name);
  for (TShapeRow& row : rows) {
    // Parent, KUE and GEW links to a name not among the kept rows are cleared, so FromRows
    // receives only links it can resolve.
    for (std::string* link : {&row.Parent, &row.KUE, &row.GEW}) {
      if (link->empty() || names.count(*link)) continue;
      Line(protocol, row.Name,
           fmt::format("Die Verbindung zu \"{}\" entfällt (Element nicht vorhanden).", *link));
      link->clear();
    }
  }

  std::vector<std::string> linkProtocol;
  if (auto built = model.FromRows(mod ? &*mod : nullptr, rows, &linkProtocol); !built) {
    return tl::unexpected(built.error());
  }
  for (std::string& line : linkProtocol) protocol.push_back("\t" + std::move(line));
  return {};
}

// Steps 13 to 15. False when the drawing has no project node.
TResult<bool> BuildVersion2(TK7Model& model, const std::string& base, const TFileReader& read) {
  if (auto r = LoadVersion2Drawing(model, base, read); !r) return tl::unexpected(r.error());
  // A drawing without a project node makes the import empty.
  if (!IsProjectNode(model.ProjectNode())) return false;
  TDataModule1& dm = model.Tables;
  for (int i = 0; i < model.Count(); ++i) {
    TCadShape* s = model.Items(i);
    // LocateElement makes the component's master record current, which is why TYP is read from
    // CDSHyd right after it.
    if (!s->IsComponent() || !dm.LocateElement(s->Name)) continue;
    const std::string typ = dm.CDSHyd.AsString("TYP");
    // On a type mismatch the shape keeps its drawing defaults instead of the table data.
    if (NormaliseTypeCode(typ) != s->TypeCode()) {
      Line(dm.LoadProtocol, s->Name,
           fmt::format("Der Typ \"{}\" der Komponente passt nicht zum Zeichnungselement \"{}\"; "
                       "die Eingabedaten werden nicht übernommen.",
                       typ, s->TypeCode()));
      continue;
    }
    LoadElementFromTables(dm, *s);
  }
  return true;
}

}  // namespace

TFileReader DiskFileReader() {
  return [](const std::string& path) -> std::optional<std::string> {
    // The file is looked up ignoring letter case; a missing file, an unreadable one and one above
    // kMaxOlderFileSize all give nothing.
    const auto existing = ExistingFileIgnoringCase(path);
    if (!existing) return std::nullopt;
    auto bytes = ReadWholeFile(*existing, kMaxOlderFileSize);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
  };
}

int OlderFormatVersion(const std::string& fileName) {
  // "proj.tre" gives ".TRE", so 1; a name without an extension gives 0.
  const std::string extension = UpperAscii(fs::path(fileName).extension().string());
  if (extension == ".TRE") return 1;
  if (extension == ".MOD") return 2;
  return 0;
}

TResult<TImportResult> ImportOlderProject(TK7Model& model, const std::string& basePath, int version,
                                          const TAppPaths& paths,
                                          std::vector<std::string>& protocol,
                                          const TFileReader& read) {
  // The version is checked before the model is touched.
  if (version != 1 && version != 2) {
    return Fehler(TFehlerKind::Range, fmt::format("Projekte der Version {} können nicht eingelesen werden.", version));
  }
  const TFileReader reader = read ? read : DiskFileReader();
  TDataModule1& dm = model.Tables;
  // LoadProtocol collects only this import's lines; they are handed to the caller at each return
  // after this point.
  dm.LoadProtocol.clear();

  model.ClearModel();
  model.PrintSelection.clear();
  model.Name = basePath;
  // OlderFormatImport is reset on both the error path and the normal path.
  model.OlderFormatImport = true;
  ClearUnregisteredTables(dm);
  LoadTableFiles(model, basePath, version, paths, reader);
  // Loading is set only after the tables are loaded, and stays set while shapes and elements are
  // built.
  model.Loading = true;

  TImportResult result;
  bool built = false;
  if (version == 1) {
    built = BuildVersion1(model);
  } else {
    auto r = BuildVersion2(model, basePath, reader);
    if (!r) {
      // On a version-2 error the model and all tables are cleared and the flags reset, but the
      // protocol gathered so far still reaches the caller.
      model.ClearModel();
      dm.ClearAll();
      ClearUnregisteredTables(dm);
      model.Loading = false;
      model.OlderFormatImport = false;
      protocol.insert(protocol.end(), dm.LoadProtocol.begin(), dm.LoadProtocol.end());
      dm.LoadProtocol.clear();
      return tl::unexpected(r.error());
    }
    built = *r;
  }

  if (built) {
    // Items(0) is hidden and selected, and a modification count of 0 makes the fresh import count
    // as unchanged.
    TCadShape* node = model.Items(0);
    node->Visible = false;
    model.SelectEntry(node);
    model.ModificationCount = 0;
    // CheckModel compares shapes with the master records, so it must run before the tables are
    // cleared below.
    result.Messages = CheckModel(model);
  } else {
    // With no project node the model is cleared, and Empty tells the caller to start a new
    // project.
    model.ClearModel();
    result.Empty = true;
  }
  model.Loading = false;
  // The tables are emptied after the elements have read them, whether or not the drawing was
  // built.
  dm.ClearAll();
  ClearUnregisteredTables(dm);
  if (built) {
    // Derive and the design pass run only for a built drawing, and only after Loading is off.
    if (TNET* net = model.CurrentNet()) net->Derive();
    model.DesignSystem();
  }
  model.OlderFormatImport = false;
  protocol.insert(protocol.end(), dm.LoadProtocol.begin(), dm.LoadProtocol.end());
  dm.LoadProtocol.clear();
  return result;
}

void StartEmptyProject(TK7Model& model, std::vector<std::string>& protocol) {
  model.ClearModel();
  model.Tables.ClearAll();
  // If AddComponent yields nothing, nothing is hidden or selected; the design pass and the two
  // protocol lines follow either way.
  if (TCadShape* node = model.AddComponent("NET", kProjectNodeName, 0, 0)) {
    node->Visible = false;
    model.SelectEntry(node);
  }
  model.ModificationCount = 0;
  model.DesignSystem();
  protocol.push_back(kLineNoProjectNode);
  protocol.push_back(kLineNewEmptyProject);
}

}  // namespace lomira
