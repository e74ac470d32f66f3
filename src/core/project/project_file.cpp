/*
 * Saves a drawing model, with all component data, as one nested packet plus companion files, and
 * reads it back into a model. On writing, BuildProjectPacket assembles the root row and one SHP
 * row per shape, and components add their HYD rows through WriteComponentRows. The hydrograph
 * lists become flat packets, and all five project files are staged and committed together. On
 * reading, ReadProjectPacket clears the model, then checks text widths, the single root row, shape
 * types, component names and the single NET shape before building anything; only then does
 * FromRows build the shapes, and each component's element is filled from its HYD rows.
 * ReadProjectFile then lays defaults, print selection and hydrograph lists over the result and
 * calls FinishProjectRead last.
 */
#include "project/project_file.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include <fmt/format.h>

#include "base/codec.h"
#include "cad/model.h"
#include "cad/rows.h"
#include "cad/shapes.h"
#include "data/atomic_file.h"
#include "project/project_elements.h"
#include "project/project_rows.h"
#include "model/project_tables.h"
#include "data/xml_packet.h"
#include "model/k7model.h"

namespace lomira {

namespace fs = std::filesystem;

namespace {

using fld::Bool;
using fld::Flt;
using fld::Int;
using fld::Nested;
using fld::Str;

// Names of the program-wide hydrograph files; a project's own copies carry the same name after the
// base path and an underscore.
constexpr const char* kTWFile = "TWGanglinien.XML";
constexpr const char* kFWFile = "FWGanglinien.XML";
// Upper bound on a component name, counted in UTF-8 characters rather than bytes, as
// IsValidComponentName checks it.
constexpr std::size_t kMaxNameLength = 31;
// A project file beyond this size is no project of this program (the example project of a
// small town has 30 kB); it is refused before it is read into memory.
constexpr std::size_t kMaxProjectFileBytes = 32u << 20;

// Fields of one SHP row; the nested HYD field carries a component's element rows, so the project
// packet nests three levels deep.
TFieldList ShpPacketFields() {
  return {
      Str("Name", 32), Str("Typ", 3), Str("Parent", 32), Str("KUE", 32), Str("GEW", 32),
      Flt("X1"), Flt("Y1"), Flt("X2"), Flt("Y2"),
      Int("FontCharSet"), Int("FontColor"), Int("FontSize"), Str("FontName", 32),
      Str("FontStyle", 4),
      Int("PenColor"), Int("PenMode"), Int("PenWidth"), Int("BrushColor"), Int("BrushStyle"),
      Bool("HGespiegelt"), Bool("VGespiegelt"), Bool("Solid"), Bool("Selected"),
      Bool("Visible"), Int("Ausrichtung"), Str("Val", 512), Int("TextPos"),
      Str("Alignment", 3), Str("Format", 3),
      Nested("HYD", HydPacketFields()),
  };
}

// Example: file "A.L21" and problem "x" give the text: Die Datei "A.L21" kann nicht gelesen
// werden: x.
std::string FileFailure(const std::string& file, const std::string& problem) {
  return "Die Datei \"" + file + "\" kann nicht gelesen werden: " + problem + ".";
}

// Texts this program stores whole, whatever width the file declares for them: drawing texts
// and polygon points, alignment codes, remarks, rain-file paths and the names of the rain and
// hydrograph rows. They are bounded by kMaxWholeText.
constexpr std::size_t kMaxWholeText = 1u << 20;
// "Name" is stored whole only in the SWGL, FWGL and KOS tables; in every other table, the shape
// rows for instance, it keeps its width limit.
bool StoredWhole(std::string_view table, std::string_view field) {
  if (field == "Val" || field == "Alignment" || field == "Format" || field == "MEMO" ||
      field == "FileName") {
    return true;
  }
  return field == "Name" && (table == "SWGL" || table == "FWGL" || table == "KOS");
}

// The first text of the packet (nested rows included) that is longer than its field's
// declared width, as a problem text; empty when every text fits. A field the file declares
// without a width is measured against the program's width of that field.
std::string OverlongText(const TTable& table, std::string_view tableName, const TFieldList* program,
                         const std::string& where) {
  // Looks up the program's own definition by name; without a program list, as for a nested table
  // whose field has no nested list, each field is measured against the file's declared width
  // alone.
  const auto programField = [&](const std::string& name) -> const TFieldDef* {
    if (!program) return nullptr;
    for (const TFieldDef& f : *program) {
      if (f.name == name) return &f;
    }
    return nullptr;
  };
  for (int i = 0; i < table.FieldCount(); ++i) {
    const TFieldDef& f = table.Field(i);
    const TFieldDef* own = programField(f.name);
    const bool whole = StoredWhole(tableName, f.name);
    // A width of 0 means no limit is known yet.
    std::size_t width = f.width > 0 ? static_cast<std::size_t>(f.width) : 0;
    // The larger of the file's and the program's widths wins: a file declaring 20 for a field the
    // program holds at 32 is measured against 32.
    if (own && own->type == TFieldType::String && own->width > 0) {
      width = std::max(width, static_cast<std::size_t>(own->width));
    }
    // Whole texts ignore both widths and only have to stay within kMaxWholeText (1 MiB).
    if (whole) width = kMaxWholeText;
    for (int r = 0; r < table.TotalCount(); ++r) {
      const TValue& v = table.Row(r).values[static_cast<std::size_t>(i)];
      // Nested rows are checked recursively with their location appended: where "" and row 3 of
      // SHP give "SHP 3", and row 1 of its HYD then gives "SHP 3, HYD 1". The nested field's name
      // serves as the table name for StoredWhole.
      if (const auto* nested = std::get_if<TNested>(&v)) {
        const std::string inner = fmt::format("{}{}{} {}", where, where.empty() ? "" : ", ", f.name, r + 1);
        std::string problem =
            OverlongText(nested->Table(), f.name, own ? own->nestedFields.get() : nullptr, inner);
        if (!problem.empty()) return problem;
        continue;
      }
      if (f.type != TFieldType::String || width == 0) continue;
      const auto* s = std::get_if<std::string>(&v);
      // The byte count is tested first because a UTF-8 text never has more characters than bytes;
      // only texts longer in bytes than the width are counted in characters, and the message
      // reports that character count.
      if (!s || s->size() <= width || Utf8Length(*s) <= width) continue;
      return fmt::format("Der Text des Feldes \"{}\" ({}{}Zeile {}) hat {} Zeichen, erlaubt sind höchstens {}",
                         f.name, where, where.empty() ? "" : ", ", r + 1, Utf8Length(*s), width);
    }
  }
  return {};
}

// ---------------------------------------------------------------- rows of the drawing

void AppendRootRow(TTable& packet, const TCadModel& model) {
  // The model's view settings arrive as one row snapshot; the three optional Show flags are
  // written as false when unset.
  const TModRow m = model.ToModRow();
  TRowBuilder b(packet);
  // The version text written is always "4.0", whatever the file that was read declared.
  b.Str("ProgVersion", "4.0")
      .Flt("OrgX", m.OrgX)
      .Flt("OrgY", m.OrgY)
      .Flt("Zoom", m.Zoom)
      .Flt("GridMinor", m.GridMinor)
      .Flt("GridMajor", m.GridMajor)
      .Int("GridColor", m.GridColor)
      .Bool("ShowParent", m.ShowParent)
      .Bool("ShowKUE", m.ShowKUE)
      .Bool("ShowGEW", m.ShowGEW)
      .Int("FontCharSet", m.FontCharSet)
      .Int("FontColor", m.FontColor)
      .Int("FontSize", m.FontSize)
      .Str("FontName", m.FontName)
      .Str("FontStyle", m.FontStyle)
      .Int("SelPenColor", m.SelPenColor)
      .Int("SelPenMode", m.SelPenMode)
      .Int("SelPenWidth", m.SelPenWidth)
      .Bool("AutoOeffnen", m.AutoOeffnen)
      .Bool("AmRaster", m.AmRaster)
      .Bool("ShowBUE", m.ShowBUE.value_or(false))
      .Bool("ShowREG", m.ShowREG.value_or(false))
      .Bool("ShowGrid", m.ShowGrid.value_or(false));
  b.AppendTo(packet);
}

void AppendShapeRow(TTable& shp, const TCadShape& s, const TK7Model& model) {
  const TShapeRow r = ShapeToRow(s);
  TRowBuilder b(shp);
  b.Str("Name", r.Name)
      .Str("Typ", r.Typ)
      .Str("Parent", r.Parent)
      .Str("KUE", r.KUE)
      .Str("GEW", r.GEW)
      .Flt("X1", r.X1)
      .Flt("Y1", r.Y1)
      .Flt("X2", r.X2)
      .Flt("Y2", r.Y2)
      .Int("FontCharSet", r.FontCharSet)
      .Int("FontColor", r.FontColor)
      .Int("FontSize", r.FontSize)
      .Str("FontName", r.FontName)
      .Str("FontStyle", r.FontStyle)
      .Int("PenColor", r.PenColor)
      .Int("PenMode", r.PenMode)
      .Int("PenWidth", r.PenWidth)
      .Int("BrushColor", r.BrushColor)
      .Int("BrushStyle", r.BrushStyle)
      .Bool("HGespiegelt", r.HGespiegelt)
      .Bool("VGespiegelt", r.VGespiegelt)
      .Bool("Solid", r.Solid)
      .Bool("Selected", r.Selected)
      .Bool("Visible", r.Visible)
      .Int("Ausrichtung", r.Ausrichtung)
      .Str("Val", r.Val)
      .Int("TextPos", r.TextPos.value_or(0))
      .Str("Alignment", r.Alignment.value_or(std::string()))
      .Str("Format", r.Format.value_or(std::string()));
  // Only components get element rows. b.Nested("HYD") is the nested table of the row still being
  // built, so it must be filled before AppendTo; every other shape keeps an empty HYD.
  if (s.IsComponent()) WriteComponentRows(s, model, b.Nested("HYD"));
  b.AppendTo(shp);
}

// Example: "Becken 1" passes, while " Becken", "Becken " and "~Becken" fail; a "~" inside the name
// or at its end is allowed.
bool IsValidComponentName(const std::string& name) {
  return !name.empty() && Utf8Length(name) <= kMaxNameLength && name.front() != '~' &&
         name.front() != ' ' && name.back() != ' ';
}

// ---------------------------------------------------------------- hydrograph files

template <typename TList, int kCount, int kFirst>
std::string HydrographPacketOf(const TList& list, TFieldList fields) {
  // NR is the zero-based position. The value fields are named H<k + kFirst>, so the TW list writes
  // H0 to H23 and the FW list writes H1 to H12.
  TTable table("Ganglinien", std::move(fields));
  for (int i = 0; i < list.Count(); ++i) {
    const auto& item = list.Item(i);
    TRowBuilder b(table);
    b.Int("NR", i).Str("NAME", item.Name);
    for (int k = 0; k < kCount; ++k) b.Flt(fmt::format("H{}", k + kFirst), item.H[static_cast<std::size_t>(k)]);
    b.AppendTo(table);
  }
  return WritePacket(table);
}

template <typename TList, typename TEntry, int kCount>
TResult<TList> ReadHydrographFile(const std::string& path) {
  // Fields are read by position, not by name: index 0 is ignored, index 1 is the name, and index 2
  // onward holds the values.
  auto table = ReadPacketFile(path);
  if (!table) return tl::unexpected(table.error());
  // A file with fewer fields than NR, name and kCount values is refused as a whole.
  if (table->FieldCount() < 2 + kCount) {
    return Fehler(TFehlerKind::Syntax, FileFailure(path, fmt::format("Es werden mindestens {} Felder erwartet", 2 + kCount)), path);
  }
  TList list;
  for (int r = 0; r < table->TotalCount(); ++r) {
    const TRecord& row = table->Row(r);
    TEntry entry;
    // A name that cannot be converted leaves the entry's default name without raising an error.
    if (auto name = ConvertValue(row.values[1], TFieldType::String)) {
      if (auto* s = std::get_if<std::string>(&*name)) entry.Name = *s;
    }
    for (int k = 0; k < kCount; ++k) {
      auto value = ConvertValue(row.values[static_cast<std::size_t>(2 + k)], TFieldType::Float);
      // A single value that is not a number rejects the whole file, and the message names the
      // 1-based row.
      if (!value) {
        return Fehler(TFehlerKind::Syntax, FileFailure(path, fmt::format("Zeile {} enthält einen Wert, der keine Zahl ist", r + 1)), path);
      }
      // A converted value that holds no double leaves the entry's default in that slot.
      if (auto* d = std::get_if<double>(&*value)) entry.H[static_cast<std::size_t>(k)] = *d;
    }
    list.Append(std::move(entry));
  }
  return list;
}

// Writes the program-wide hydrograph file when neither the user's nor the installed copy
// exists. It is a side file: a failure here does not stop the save.
void WriteProgramFileOnce(const TAppPaths& paths, const char* fileName, const std::string& bytes) {
  // Nothing is written without a user data directory, or when ReadPath already finds a copy, so an
  // existing file is never overwritten.
  if (paths.UserDataDir.empty() || !paths.ReadPath(fileName).empty()) return;
  std::error_code ec;
  // Errors from directory creation and from the write itself are dropped, and the save goes on
  // either way.
  fs::create_directories(paths.UserDataDir, ec);
  (void)WriteFileAtomically(paths.WritePath(fileName), bytes);
}

}  // namespace

const std::string& DesignDefaultsText() {
  // Built once, on the first call, from a freshly constructed TDataModule1, so later changes to
  // any model's tables do not alter it.
  static const std::string text = TDataModule1().DefaultsText();
  return text;
}

// Example: base "Anlage" gives "Anlage.L21".
std::string MainFileName(const std::string& basePath) { return basePath + ".L21"; }

// Fields of the root row; SHP nests ShpPacketFields, which in turn nest the HYD fields, so
// OverlongText can follow the program's widths to every level.
TFieldList ProjectPacketFields() {
  return {
      Str("ProgVersion", 255),
      Flt("OrgX"), Flt("OrgY"), Flt("Zoom"), Flt("GridMinor"), Flt("GridMajor"),
      Int("GridColor"),
      Bool("ShowParent"), Bool("ShowKUE"), Bool("ShowGEW"),
      Int("FontCharSet"), Int("FontColor"), Int("FontSize"), Str("FontName", 32),
      Str("FontStyle", 4),
      Int("SelPenColor"), Int("SelPenMode"), Int("SelPenWidth"),
      Bool("AutoOeffnen"), Bool("AmRaster"),
      Bool("ShowBUE"), Bool("ShowREG"), Bool("ShowGrid"),
      Nested("SHP", ShpPacketFields()),
  };
}

// Each list is replaced on its own; a file that cannot be read keeps the model's current list and
// reports no error.
void ApplyProgramHydrographs(TK7Model& model, const TAppPaths& paths) {
  if (const std::string tw = paths.ReadPath(kTWFile); !tw.empty()) {
    if (auto list = ReadSWGanglinienFile(tw)) model.SWGanglinien = std::move(*list);
  }
  if (const std::string fw = paths.ReadPath(kFWFile); !fw.empty()) {
    if (auto list = ReadFWGanglinienFile(fw)) model.FWGanglinien = std::move(*list);
  }
}

TTable BuildProjectPacket(const TK7Model& model) {
  TTable packet("L21", ProjectPacketFields());
  AppendRootRow(packet, model);
  // The root row is made current before Nested("SHP") is taken from it.
  packet.First();
  TTable& shp = packet.Nested("SHP");
  for (int i = 0; i < model.Count(); ++i) AppendShapeRow(shp, *model.Items(i), model);
  shp.First();
  return packet;
}

std::string HydrographPacket(const TSWGanglinien& list) {
  return HydrographPacketOf<TSWGanglinien, 24, 0>(list, TWGanglinieFields());
}

std::string HydrographPacket(const TFWGanglinien& list) {
  return HydrographPacketOf<TFWGanglinien, 12, 1>(list, FWGanglinieFields());
}

TResult<TSWGanglinien> ReadSWGanglinienFile(const std::string& path) {
  return ReadHydrographFile<TSWGanglinien, TSWGanglinie, 24>(path);
}

TResult<TFWGanglinien> ReadFWGanglinienFile(const std::string& path) {
  return ReadHydrographFile<TFWGanglinien, TFWGanglinie, 12>(path);
}

std::string PrintSelectionText(const std::vector<std::string>& names) {
  std::string text;
  // Every name, the last one included, ends with CRLF, and an empty list gives an empty text; the
  // result is CP1252.
  for (const std::string& name : names) text += name + "\r\n";
  return Utf8ToCp1252(text);
}

// Accepts LF or CRLF line ends and skips empty lines; spaces stay part of the name. Example:
// "A\r\n\r\nB" gives {"A", "B"}.
std::vector<std::string> ParsePrintSelection(std::string_view bytes) {
  const std::string text = Cp1252ToUtf8(bytes);
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) names.push_back(std::move(line));
    start = end + 1;
  }
  return names;
}

TResult<void> WriteProjectFile(const TK7Model& model, const std::string& basePath,
                               const TAppPaths& paths) {
  // Everything is put together in memory first, so a fault there writes nothing.
  const std::string main = WritePacket(BuildProjectPacket(model));
  // The defaults text is stored in CP1252, like the print selection.
  const std::string defaults = Utf8ToCp1252(model.Tables.DefaultsText());
  const std::string printSelection = PrintSelectionText(model.PrintSelection);
  const std::string tw = HydrographPacket(model.SWGanglinien);
  const std::string fw = HydrographPacket(model.FWGanglinien);

  // The program-wide files are handled before the project's own, and their outcome never affects
  // the result.
  WriteProgramFileOnce(paths, kTWFile, tw);
  WriteProgramFileOnce(paths, kFWFile, fw);
  // The project's files are written as a unit: all of them to temporaries first, then renamed
  // with the main file last, so an interrupted write never leaves a project that opens with
  // some of its files missing or old.
  const std::vector<std::pair<std::string, const std::string*>> files = {
      {basePath + ".DEF", &defaults},
      {basePath + ".PRL", &printSelection},
      {basePath + "_TWGanglinien.XML", &tw},
      {basePath + "_FWGanglinien.XML", &fw},
      {MainFileName(basePath), &main}};
  std::vector<std::string> targets;
  for (const auto& file : files) targets.push_back(file.first);
  // Temporaries left behind by an earlier, interrupted write of these targets are removed before
  // new ones are staged.
  RemoveStaleTemporaries(targets);
  TFileSetWriter writer;
  for (const auto& [path, bytes] : files) {
    // The first file that cannot be staged ends the save before Commit is reached.
    if (auto r = writer.Stage(path, *bytes); !r) return r;
  }
  // Commit renames in list order, so the main file is replaced last.
  return writer.Commit();
}

TResult<void> ReadProjectPacket(TK7Model& model, std::string_view bytes,
                                const std::string& file, std::vector<std::string>& protocol) {
  // The base path is kept across Clear and put back after FromRows.
  const std::string basePath = model.Name;
  model.Clear();
  // Loading stays set when this function returns; FinishProjectRead clears it.
  model.Loading = true;
  model.PrintSelection.clear();
  // The built-in lists are the base: NET rows read by ReadComponentRows replace them, and
  // ReadProjectFile's companion files may replace them again.
  model.SWGanglinien = TSWGanglinien::BuiltIn();
  model.FWGanglinien = TFWGanglinien::BuiltIn();
  // Errors are syntax errors unless a kind is passed, and each message names the file.
  const auto fail = [&](const std::string& problem, TFehlerKind kind = TFehlerKind::Syntax) {
    return Fehler(kind, FileFailure(file, problem), file);
  };

  auto read = ReadPacket(bytes, file);
  if (!read) return tl::unexpected(read.error());
  const TTable& packet = *read;
  {
    const TFieldList program = ProjectPacketFields();
    // Text widths are checked over the whole packet before its structure, and an overlong text is
    // reported as a range error.
    if (const std::string problem = OverlongText(packet, "L21", &program, ""); !problem.empty()) {
      return fail(problem, TFehlerKind::Range);
    }
  }
  if (packet.TotalCount() != 1) {
    return fail(fmt::format("Die Projektdatei muss genau einen Stammdatensatz enthalten, sie enthält {}",
                            packet.TotalCount()));
  }
  // Without a nested SHP field, the file is not taken as a project file at all.
  if (packet.FieldIndex("SHP") < 0 || packet.Field("SHP").type != TFieldType::Nested) {
    return fail("Die Tabelle der Zeichnungselemente (SHP) fehlt; es ist keine Lomira-Projektdatei");
  }
  std::string problem;
  // The readers write their first conversion problem into problem. Since every fault returns at
  // once, problem is still empty whenever the next row is read.
  const TRowReader root(packet, 0, &problem);
  const TModRow mod = ReadModRow(root);
  if (!problem.empty()) return fail(problem);
  // SHP may come back null; then there are no shape rows, and the NET check below refuses the
  // file.
  const TTable* shp = root.Nested("SHP");

  // First pass: shape rows, checked before anything is built.
  std::vector<TShapeRow> rows;
  std::set<std::string> componentNames;
  const int shapeCount = shp ? shp->TotalCount() : 0;
  for (int i = 0; i < shapeCount; ++i) {
    const TRowReader in(*shp, i, &problem);
    TShapeRow row = ReadShapeRow(in);
    // The project file always carries these fields (empty when unset).
    row.TextPos = row.TextPos.value_or(0);
    row.Alignment = row.Alignment.value_or("");
    row.Format = row.Format.value_or("");
    if (!problem.empty()) return fail(fmt::format("Zeichnungselement {}: {}", i + 1, problem));
    if (!CreateShape(row.Typ)) {
      return fail(fmt::format("Das Zeichnungselement {} (\"{}\") hat den unbekannten Typ \"{}\"",
                              i + 1, row.Name, row.Typ));
    }
    if (CreateShape(row.Typ)->IsComponent()) {
      if (!IsValidComponentName(row.Name)) {
        return fail(fmt::format("Das Element {} hat den ungültigen Namen \"{}\" (1 bis 31 Zeichen, "
                                "ohne \"~\" am Anfang)",
                                i + 1, row.Name));
      }
      std::string key = row.Name;
      // Names are compared with only ASCII letters upper-cased: "Becken" and "BECKEN" collide,
      // while "ä" and "Ä" stay distinct.
      for (char& c : key) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      if (!componentNames.insert(key).second) {
        return fail(fmt::format("Der Elementname \"{}\" kommt mehrfach vor", row.Name));
      }
    }
    rows.push_back(std::move(row));
  }
  const auto nets = std::count_if(rows.begin(), rows.end(), [](const TShapeRow& r) { return r.Typ == "NET"; });
  if (nets != 1) {
    return fail(nets == 0 ? std::string("Das System hat kein geschlossenes Siedlungsgebiet")
                          : std::string("Das System hat mehr als ein geschlossenes Siedlungsgebiet"));
  }
  // Links to names that do not exist are dropped with a protocol line.
  std::set<std::string> names;
  std::vector<TUnresolvedLink> unresolved;
  // Every shape name, whether a component or not, is a valid link target, and the comparison is
  // exact, letter case included.
  for (const TShapeRow& row : rows) names.insert(row.Name);
  for (TShapeRow& row : rows) {
    // Empty links are kept. A missing target is logged, e.g. "\tB1:: Folgeelement "X" nicht
    // gefunden; die Verbindung entfällt", recorded in unresolved and cleared, so FromRows never
    // sees it.
    const auto check = [&](std::string& link, const char* what) {
      if (link.empty() || names.count(link)) return;
      protocol.push_back(fmt::format("\t{}:: {} \"{}\" nicht gefunden; die Verbindung entfällt", row.Name,
                                     what, link));
      unresolved.push_back({row.Name, what, link});
      link.clear();
    };
    check(row.Parent, "Folgeelement");
    check(row.KUE, "Verbindung KUE zu");
    check(row.GEW, "Verbindung GEW zu");
  }

  std::vector<std::string> linkProtocol;
  // A failure of FromRows is reported as a syntax error carrying its message; its own protocol
  // lines get the same tab prefix as the link lines above.
  if (auto built = model.FromRows(&mod, rows, &linkProtocol); !built) return fail(built.error().message);
  for (std::string& line : linkProtocol) {
    line.insert(0, 1, '\t');
    protocol.push_back(std::move(line));
  }
  model.Name = basePath;  // FromRows keeps it, but the name is the base path in any case
  model.UnresolvedLinks = std::move(unresolved);

  // Component data, by the row each shape came from.
  for (int i = 0; i < shapeCount; ++i) {
    TCadShape* shape = model.FindByName(rows[static_cast<std::size_t>(i)].Name);
    if (!shape || !shape->IsComponent()) continue;
    const TRowReader in(*shp, i, &problem);
    // A row without a HYD table passes null, and the element keeps its new values; an error keeps
    // the kind ReadComponentRows gave it.
    if (auto r = ReadComponentRows(model, *shape, in.Nested("HYD")); !r) {
      return fail(fmt::format("Element \"{}\": {}", shape->Name, r.error().message), r.error().kind);
    }
  }

  return {};
}

TResult<void> ReadProjectFile(TK7Model& model, const std::string& basePath,
                              const TAppPaths& paths, std::vector<std::string>& protocol,
                              const std::string& mainFile) {
  // Example: base "Anlage" reads "Anlage.L21" unless mainFile names the file, e.g. with another
  // letter case.
  const std::string file = mainFile.empty() ? MainFileName(basePath) : mainFile;
  // Files above kMaxProjectFileBytes (32 MiB) are refused before they are read.
  auto bytes = ReadWholeFile(file, kMaxProjectFileBytes);
  if (!bytes) return tl::unexpected(bytes.error());
  // Set before the packet is read, since ReadProjectPacket keeps model.Name as the base path.
  model.Name = basePath;
  if (auto r = ReadProjectPacket(model, *bytes, file, protocol); !r) return r;

  // Companions; a missing or unreadable one is skipped. Without a defaults file the project
  // has the design-time defaults.
  model.Tables.ApplyDefaultsText(DesignDefaultsText());
  model.Tables.ResetKeyedDefaults();
  (void)model.Tables.LoadDefaults(basePath);
  // Without a readable .PRL the selection stays empty, as ReadProjectPacket cleared it.
  if (auto bytes = ReadWholeFile(basePath + ".PRL")) model.PrintSelection = ParsePrintSelection(*bytes);
  // The project's own hydrograph file wins when it is a regular file; otherwise the program-wide
  // path is used, which may be empty.
  const auto companion = [&](const std::string& own, const char* programFile) {
    std::error_code ec;
    if (fs::is_regular_file(own, ec)) return own;
    return paths.ReadPath(programFile);
  };
  // A file that cannot be read keeps the lists from the main file or the built-in ones.
  if (const std::string tw = companion(basePath + "_TWGanglinien.XML", kTWFile); !tw.empty()) {
    if (auto list = ReadSWGanglinienFile(tw)) model.SWGanglinien = std::move(*list);
  }
  if (const std::string fw = companion(basePath + "_FWGanglinien.XML", kFWFile); !fw.empty()) {
    if (auto list = ReadFWGanglinienFile(fw)) model.FWGanglinien = std::move(*list);
  }
  // Reached only after the main file was read successfully; it clears Loading and runs the design
  // pass.
  FinishProjectRead(model);
  return {};
}

}  // namespace lomira
