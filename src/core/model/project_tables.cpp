/*
 * Defines the project's tables and keeps their rows, default expressions and project files
 * consistent. The constructor builds each table from its field list, links the detail tables to
 * the element table CDSHyd by ID and records a snapshot of the starting default expressions. New
 * rows get their values from those expressions through the OnNewRecord handlers, and elements are
 * added or removed as a CDSHyd row plus the row of the table their type code selects. Default
 * expressions travel as "object name=expression" lines in a CP-1252 .DEF file, and the
 * project-file checks test which files of each file generation exist.
 */
#include "model/project_tables.h"

#include <filesystem>

#include <fmt/format.h>

#include "base/codec.h"
#include "base/numbers.h"
#include "data/atomic_file.h"
#include "model/discharge_point.h"
#include "model/infiltration.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/rain_gauge.h"
#include "model/structures.h"

namespace lomira {

namespace {

using fld::Bool;
using fld::Date;
using fld::Flt;
using fld::Int;
using fld::Memo;
using fld::Str;

// Element table: ID is the key that detail rows copy, VON the element's name, BIS its successor's
// name and TYP the kind code that GetTable maps to a detail table.
TFieldList HydFields() {
  return {
      Int("ID"),
      Str("VON", 32).Label("NAME"),
      Str("BIS", 32).Label("FolgeElement"),
      Str("TYP", 3).Label("Typ"),
      Flt("RW").Def("0").Range(0, 9999999).Label("RechtsWert").EditFmt("######0"),
      Flt("HW").Def("0").Range(0, 9999999).Label("HochWert").EditFmt("######0"),
      Flt("GELAENDE").Def("0").Range(0, 3000).Label("GeländeHöhe").Display("###0.00"),
      Str("MEMO", 512).Label("Memo"),
      Str("STRASSE", 32).Label("Strasse"),
      Memo("Script"),
      Bool("ScriptAktiv").Def("FALSE"),
  };
}

TFieldList HruFields() {
  return {Int("ID"), Str("Bezeichnung", 32), Flt("AE"), Flt("CN").Range(0, 99)};
}

TFieldList AekFields() {
  return {
      Int("ID"),
      Str("Bezeichnung", 32),
      Flt("AE").Def("0").Range(0, 1000),
      Flt("PSI").Def("1").Range(0, 1),
      Int("B").Def("0").Range(0, 100),
      Int("Kategorie").Def("2").Range(1, 3),
  };
}

// Rain row: a name, T in 0..1, then one column per duration, named "R" plus the number, giving the
// 18 columns R5 to R4320.
TFieldList KosFields() {
  TFieldList fields = {Int("ID"), Str("Name", 32), Flt("T").Def("0").Range(0, 1)};
  for (const char* d : {"5", "10", "15", "20", "30", "45", "60", "90", "120", "180", "240", "360",
                        "540", "720", "1080", "1440", "2880", "4320"}) {
    fields.push_back(Flt(std::string("R") + d).Def("0").Range(0, 1000));
  }
  return fields;
}

TFieldList ParFields() {
  return {
      Int("ID"),
      Str("Stoff", 16),
      Flt("CH").Display("0.00"),
      Flt("CG").Display("0.00"),
      Flt("CF").Display("0.00"),
      Flt("CR").Display("0.00"),
      Str("Dimension", 20),
  };
}

TFieldList EtaFields() {
  return {
      Int("ID"),
      Str("Stoff", 16).Obj("CDSETASTOFF"),
      Flt("Wert").Display("0.00").Obj("CDSETAWERT"),
      Str("Dimension", 16),
  };
}

TFieldList StrassenFields() { return {Str("STRASSE", 32)}; }

TFieldList AdresseFields() {
  // The user's name heads the title block and the project sheet, so the project's copy of the
  // address keeps it with the six fields of the address proper.
  return {Str("NAME", 60),    Str("STRASSE", 60), Str("PLZ", 7),  Str("ORT", 60),
          Str("TELEFON", 20), Str("FAX", 20),     Str("EMAIL", 60)};
}

// Changes only the ASCII letters a-z, so bytes of other characters pass through unchanged; every
// code and key lookup here compares this way.
std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool FileExists(const std::string& path) { return ExistingFileIgnoringCase(path).has_value(); }

}  // namespace

TFieldList ModFields() {
  return {
      Str("Name", 255),       Flt("OrgX"),          Flt("OrgY"),          Flt("Zoom"),
      Flt("GridMinor"),       Flt("GridMajor"),     Int("GridColor"),     Bool("ShowParent"),
      Bool("ShowKUE"),        Bool("ShowGEW"),      Int("FontCharSet"),   Int("FontColor"),
      Int("FontSize"),        Str("FontName", 32),  Str("FontStyle", 4),  Int("SelPenColor"),
      Int("SelPenMode"),      Int("SelPenWidth"),   Bool("AutoOeffnen"),  Bool("AmRaster"),
      Bool("ShowBUE"),        Bool("ShowREG"),      Bool("ShowGrid"),
  };
}

TFieldList ShpFields() {
  return {
      Str("Name", 32),      Str("Typ", 3),         Str("Parent", 32),     Str("KUE", 32),
      Str("GEW", 32),       Flt("X1"),             Flt("Y1"),             Flt("X2"),
      Flt("Y2"),            Int("FontCharSet"),    Int("FontColor"),      Int("FontSize"),
      Str("FontName", 32),  Str("FontStyle", 4),   Int("PenColor"),       Int("PenMode"),
      Int("PenWidth"),      Int("BrushColor"),     Int("BrushStyle"),     Bool("HGespiegelt"),
      Bool("VGespiegelt"),  Bool("Solid"),         Bool("Selected"),      Bool("Visible"),
      Int("Ausrichtung"),   Str("Val", 512),       Int("TextPos"),
  };
}

// The 24 columns H0 to H23, one per hour.
TFieldList TWGanglinieFields() {
  TFieldList fields = {Int("NR"), Str("NAME", 32)};
  for (int h = 0; h <= 23; ++h) fields.push_back(Flt(fmt::format("H{}", h)).Display("0.0"));
  return fields;
}

// The 12 columns run from H1 to H12, starting at 1, unlike the hourly table.
TFieldList FWGanglinieFields() {
  TFieldList fields = {Int("NR"), Str("NAME", 32)};
  for (int m = 1; m <= 12; ++m) fields.push_back(Flt(fmt::format("H{}", m)).Display("0.0"));
  return fields;
}

TDataModule1::TDataModule1()
    : CDSHyd("CDSHyd", HydFields()),
      CDSNet("CDSNet", TNET::TableFields()),
      CDSKEZ("CDSKEZ", TKEZ::TableFields()),
      CDSEbw("CDSEbw", TEBW::TableFields()),
      CDSKlg("CDSKlg", TKLG::TableFields()),
      CDSOma("CDSOma", TOMA::TableFields()),
      CDSEst("CDSEst", TEST::TableFields()),
      CDSCON("CDSCON", TCON::TableFields()),
      CDSREG("CDSREG", TREG::TableFields()),
      CDSPAR("CDSPAR", ParFields()),
      CDSETA("CDSETA", EtaFields()),
      CDSAEK("CDSAEK", AekFields()),
      CDSKOS("CDSKOS", KosFields()),
      CDSAEO("CDSAEO", TAEO::TableFields()),
      CDSHRU("CDSHRU", HruFields()),
      CDSVFL("CDSVFL", TVFL::TableFields()),
      CDSVBE("CDSVBE", TVBE::TableFields()),
      CDSVMU("CDSVMU", TVMU::TableFields()),
      CDSVRI("CDSVRI", TVRI::TableFields()),
      CDSVSC("CDSVSC", TVSC::TableFields()),
      CDSTWGanglinie("CDSTWGanglinie", TWGanglinieFields()),
      CDSFWGanglinie("CDSFWGanglinie", FWGanglinieFields()),
      CDSMOD("CDSMOD", ModFields()),
      CDSSHP("CDSSHP", ShpFields()),
      CDSStrassen("CDSStrassen", StrassenFields()),
      CDSAdresse("CDSAdresse", AdresseFields()) {
  // Linked tables move their cursor with the current CDSHyd row, so a detail's current row belongs
  // to the current element; CDSAEO, CDSHRU and the V tables are not linked.
  for (TTable* detail : {&CDSOma, &CDSEst, &CDSCON, &CDSNet, &CDSKlg, &CDSEbw, &CDSKEZ, &CDSREG,
                         &CDSPAR, &CDSETA, &CDSAEK, &CDSKOS}) {
    detail->SetMaster(&CDSHyd, "ID");
  }
  // Only these tables fill their new rows from defaults; CDSNet gets its own handler, which also
  // stamps the date.
  for (TTable* table :
       {&CDSHyd, &CDSOma, &CDSEst, &CDSCON, &CDSKlg, &CDSEbw, &CDSKEZ, &CDSVBE}) {
    table->OnNewRecord = [this](TTable& t) { NewRecord(t); };
  }
  CDSNet.OnNewRecord = [this](TTable& t) { CDSNETNewRecord(t); };

  // The order of this list is the order of lines in the .DEF text and of the files checked for a
  // project.
  Registry = {{"HYD", &CDSHyd}, {"NET", &CDSNet}, {"KEZ", &CDSKEZ}, {"EBW", &CDSEbw},
              {"KLG", &CDSKlg}, {"OMA", &CDSOma}, {"EST", &CDSEst}, {"CON", &CDSCON},
              {"REG", &CDSREG}, {"AEO", &CDSAEO}, {"PAR", &CDSPAR}, {"ETA", &CDSETA}};
  // Snapshot of the expressions as built, taken before any .DEF file can change them;
  // DesignDefaultOf and FindDesignDefault read it.
  for (const TRegistryEntry& entry : Registry) {
    for (int i = 0; i < entry.table->FieldCount(); ++i) {
      DesignDefaults.push_back({entry.table->Field(i).defaultExpression, entry.table, i});
    }
  }
  // These tables keep no snapshot of their own; DesignDefaultOf reads their built-in expressions
  // from a fresh module.
  KeyedDefaults = {{"VFL", &CDSVFL}, {"VBE", &CDSVBE}, {"VMU", &CDSVMU}, {"VRI", &CDSVRI}, {"VSC", &CDSVSC}};
}

TTable* TDataModule1::RegistryTable(std::string_view code) {
  const std::string upper = UpperAscii(code);
  for (const TRegistryEntry& entry : Registry) {
    if (entry.code == upper) return entry.table;
  }
  return nullptr;
}

TTable* TDataModule1::GetTable(std::string_view code) {
  // Whole codes only: a part of a code ("E", "RU,") must not find a table.
  const std::string upper = UpperAscii(code);
  // Several net codes share CDSKEZ and several structure codes share CDSEbw; anything else goes to
  // the registry, so "kez" finds the same table as "KEZ".
  for (const char* net : {"KEZ", "KEM", "KES", "KER"}) {
    if (upper == net) return &CDSKEZ;
  }
  for (const char* structure : {"RUE", "RU", "RUB", "RKB"}) {
    if (upper == structure) return &CDSEbw;
  }
  return RegistryTable(upper);
}

// Like GetTable, but also finds the keyed tables, which are not element kinds.
TTable* TDataModule1::DetailTable(std::string_view code) {
  if (TTable* t = GetTable(code)) return t;
  const std::string upper = UpperAscii(code);
  for (const TRegistryEntry& entry : KeyedDefaults) {
    if (entry.code == upper) return entry.table;
  }
  return nullptr;
}

std::string TDataModule1::DesignDefaultOf(const TTable& table, int field) const {
  if (const TDesignDefault* d = FindDesignDefault(table, field)) return d->expression;
  // The keyed tables keep no list of their own: a fresh module has the built-in expressions.
  for (const TRegistryEntry& entry : KeyedDefaults) {
    if (entry.table != &table) continue;
    // Built once, on the first call that reaches here, and shared by every module; its keyed
    // tables hold the expressions their field lists start with.
    static const TDataModule1 pristine;
    for (const TRegistryEntry& p : pristine.KeyedDefaults) {
      if (p.code == entry.code) return p.table->Field(field).defaultExpression;
    }
  }
  return {};
}

const TDesignDefault* TDataModule1::FindDesignDefault(const TTable& table, int field) const {
  for (const TDesignDefault& d : DesignDefaults) {
    if (d.table == &table && d.field == field) return &d;
  }
  return nullptr;
}

// The field's own expression wins; when it is empty the design default is used, and when both are
// empty nothing is set and success is returned.
TResult<void> TDataModule1::ApplyDefault(TTable& table, int field) {
  const TFieldDef& def = table.Field(field);
  std::string expression = def.defaultExpression;
  if (expression.empty()) expression = DesignDefaultOf(table, field);
  if (expression.empty()) return {};
  switch (def.type) {
    case TFieldType::Float:
      // An expression that does not parse sets 0.
      return table.SetValue(field, ParseNumber(expression, ',').value_or(0.0));
    case TFieldType::Integer: {
      const auto parsed = ParseInteger(expression);
      // A value that does not parse or lies outside 32 bits sets 0.
      const bool fits = parsed && *parsed >= INT32_MIN && *parsed <= INT32_MAX;
      return table.SetValue(field, static_cast<int32_t>(fits ? *parsed : 0));
    }
    // An expression of fewer than two characters sets the empty text.
    case TFieldType::String:
      // The expression is the text in single quotes; the quotes are dropped unseen.
      return table.SetValue(field, expression.size() >= 2
                                       ? expression.substr(1, expression.size() - 2)
                                       : std::string());
    case TFieldType::Boolean:
      // Only the exact text TRUE gives true; every other expression gives false.
      return table.SetValue(field, expression == "TRUE");
    case TFieldType::Date:
    // Date, memo and nested fields take no default here.
    case TFieldType::Memo:
    case TFieldType::Nested:
      return {};
  }
  return {};
}

TResult<void> TDataModule1::ApplyDefault(TTable& table, std::string_view field) {
  const int index = table.FieldIndex(field);
  // A name the table lacks throws instead of returning a result.
  if (index < 0) throw std::logic_error(fmt::format("{} has no field {}", table.Name(), field));
  return ApplyDefault(table, index);
}

TResult<void> TDataModule1::ResetFieldsToDefault(TTable& table,
                                                 std::initializer_list<std::string_view> fields) {
  // Starts as success and keeps the first failure only; every field is still tried after a
  // failure.
  TResult<void> first;
  for (std::string_view field : fields) {
    TResult<void> r = ApplyDefault(table, field);
    if (!r && first) first = std::move(r);
  }
  return first;
}

void TDataModule1::NewRecord(TTable& table) {
  // Order matters: defaults first, then the key in field 0 overwrites whatever default it got,
  // then the fixed texts below.
  for (int i = 0; i < table.FieldCount(); ++i) (void)ApplyDefault(table, i);
  if (&table == &CDSHyd) {
    // A new element takes the next ID after the largest counted so far; a detail row takes the ID
    // of the current element row.
    ++NextId;
    table.SetUnchecked(0, static_cast<int32_t>(NextId));
  } else {
    table.SetUnchecked(0, CDSHyd.Value("ID"));
  }
  if (&table == &CDSOma) SetOmaRetentionValues();
  if (&table == &CDSVBE) (void)table.SetString("Regen", "Reinhold (n=0,1)");
  if (&table == &CDSNet) (void)table.SetString("Regenreihe", "Reinhold (n=1,0)");
}

void TDataModule1::CDSNETNewRecord(TTable& table) {
  NewRecord(table);
  (void)table.SetDate("DATUM", TDatum::Today());
}

// Fails, leaving no row, when the name or type code is refused; after Post the element row is
// current, so the detail row's handler copies its new ID.
bool TDataModule1::AppendElement(std::string_view name, std::string_view code) {
  CDSHyd.Append();
  if (!CDSHyd.SetString("VON", name) || !CDSHyd.SetString("TYP", code)) {
    CDSHyd.Cancel();
    return false;
  }
  CDSHyd.Post();
  // A type code without a detail table gives an element with only its CDSHyd row.
  if (TTable* detail = GetTable(code)) {
    detail->Append();
    // Tables without link or handler (CDSAEO) would keep a row without key that no one finds.
    if (detail->IsNull("ID")) detail->SetUnchecked(0, CDSHyd.Value("ID"));
    detail->Post();
  }
  return true;
}

bool TDataModule1::LocateElement(std::string_view name) {
  return CDSHyd.Locate("VON", TValue(std::string(name)));
}

bool TDataModule1::DeleteElement(std::string_view name) {
  // Locate can fail and leave the cursor on another row, so the name is checked again before
  // anything is deleted.
  LocateElement(name);
  if (!CDSHyd.HasCurrent() || CDSHyd.AsString("VON") != name) return false;
  if (TTable* detail = GetTable(CDSHyd.AsString("TYP"))) {
    const TValue id = CDSHyd.Value("ID");
    // An unlinked table's cursor does not follow the master; find the component's row first.
    if (detail->Master() == nullptr) detail->Locate("ID", id);
    // The detail row is deleted only when its ID matches, and before the element row, while that
    // element is still current.
    if (detail->HasCurrent() && ValuesMatch(detail->Value("ID"), id)) detail->Delete();
  }
  CDSHyd.Delete();
  return true;
}

// Only the registered tables are emptied; NextId = 0 makes the next element's ID 1.
void TDataModule1::ClearAll() {
  for (const TRegistryEntry& entry : Registry) {
    entry.table->Clear();
    entry.table->fileName.clear();
  }
  NextId = 0;
}

// Rows whose ID is not an integer are skipped; an empty table gives 0.
void TDataModule1::SetNextIdFromLoadedRecords() {
  int largest = 0;
  const int idField = CDSHyd.FieldIndex("ID");
  for (const TRecord& row : CDSHyd.Rows()) {
    if (const auto* id = std::get_if<int32_t>(&row.values[idField])) largest = std::max(largest, *id);
  }
  NextId = largest;
}

std::optional<std::string> TDataModule1::DeriveDomesticConcentrations() {
  // Example: ws = 150 gives CHBSB = 60 000/150 = 400, CHNH4 = 11 000/150 − 2 ≈ 71.3 and CHCSB =
  // 120 000/150 = 800; any ws below 20 resets the fields and returns the message.
  const double ws = CDSKEZ.AsFloat("WS");
  if (ws >= 20) {
    (void)CDSKEZ.SetFloat("CHBSB", 60.0 * 1000.0 / ws);
    (void)CDSKEZ.SetFloat("CHNH4", 11.0 * 1000.0 / ws - 2.0);
    (void)CDSKEZ.SetFloat("CHAFS", 150.0);
    (void)CDSKEZ.SetFloat("CHCSB", 120.0 * 1000.0 / ws);
    (void)CDSKEZ.SetFloat("CHPH", 7.4);
    (void)CDSKEZ.SetFloat("CHALK", 3.0);
    return std::nullopt;
  }
  (void)ResetFieldsToDefault(CDSKEZ, {"CHBSB", "CHNH4", "CHAFS", "CHCSB", "CHPH", "CHALK", "chT"});
  return std::string("Der spezifische Wasserverbrauch ws muss größer als 20 l/(E*d) sein");
}

void TDataModule1::ResetOmaSoilFilterDefaults() {
  (void)ResetFieldsToDefault(CDSOma,
                             {"BSB", "NH4", "AFS", "PH", "ALK", "CSB", "DO2", "DO2KUE", "DO2BUE"});
}

void TDataModule1::SetOmaRetentionValues() {
  for (const char* f : {"BSB", "NH4", "AFS", "PH", "ALK", "CSB"}) (void)CDSOma.SetFloat(f, 0.0);
  for (const char* f : {"DO2", "DO2KUE", "DO2BUE"}) (void)CDSOma.SetFloat(f, 10.0);
  // Touches every ETA row of the current element, each posted on its own.
  for (CDSETA.First(); !CDSETA.Eof(); CDSETA.Next()) {
    (void)CDSETA.SetFloat("Wert", 0.0);
    CDSETA.Post();
  }
}

void TDataModule1::ResetEstQualityClassII() {
  (void)ResetFieldsToDefault(CDSEst, {"BSB", "NH4", "AFS", "CSB"});
  // Written in order to the first four ETA rows; fewer rows take only as many values as fit.
  const double background[] = {5.0, 0.3, 15.0, 10.0};
  CDSETA.First();
  for (double value : background) {
    if (CDSETA.Eof()) break;
    (void)CDSETA.SetFloat("Wert", value);
    CDSETA.Post();
    CDSETA.Next();
  }
}

void TDataModule1::ResetNetRainDefaults() {
  (void)ResetFieldsToDefault(CDSNet,
                             {"CrBSB", "CRNH4", "CRPH", "CRALK", "dnBSB", "dnNH4", "crDO2", "crT"});
}

void TDataModule1::ResetKezCommercialDefaults() {
  (void)ResetFieldsToDefault(CDSKEZ, {"CGBSB", "CGNH4", "CGAFS", "CGCSB", "CGPH", "CGALK", "cgT"});
}

void TDataModule1::ResetKlgDefaults() {
  (void)ResetFieldsToDefault(CDSKlg, {"BSB", "NH4", "AFS", "CSB", "PH", "ALK", "T"});
}

// Example: the CDSETA field Dimension has no object name and gives "CDSETADimension"; Wert gives
// "CDSETAWERT".
std::string TDataModule1::FieldObjectName(const TTable& table, int field) {
  const TFieldDef& def = table.Field(field);
  return def.objectName.empty() ? table.Name() + def.name : def.objectName;
}

std::string TDataModule1::DefaultsText() const {
  std::string text;
  // One "object name=expression" line with CRLF ending; ApplyDefaultsText reads this form back.
  const auto line = [&text](const TTable& table, int i) {
    text += FieldObjectName(table, i);
    text += '=';
    text += table.Field(i).defaultExpression;
    text += "\r\n";
  };
  for (const TRegistryEntry& entry : Registry) {
    for (int i = 0; i < entry.table->FieldCount(); ++i) line(*entry.table, i);
  }
  // The keyed tables add only what differs from the built-in defaults, so that a project without
  // such a change keeps the file of the registered tables byte for byte.
  for (const TRegistryEntry& entry : KeyedDefaults) {
    for (int i = 0; i < entry.table->FieldCount(); ++i) {
      if (entry.table->Field(i).defaultExpression != DesignDefaultOf(*entry.table, i)) line(*entry.table, i);
    }
  }
  return text;
}

// Puts the keyed tables back to their built-in expressions, for use before a project's .DEF text
// is applied.
void TDataModule1::ResetKeyedDefaults() {
  for (const TRegistryEntry& entry : KeyedDefaults) {
    for (int i = 0; i < entry.table->FieldCount(); ++i) {
      entry.table->SetDefaultExpression(i, DesignDefaultOf(*entry.table, i));
    }
  }
}

// Splits on LF and drops a trailing CR, so both line endings are accepted; lines without '=' are
// skipped.
void TDataModule1::ApplyDefaultsText(std::string_view utf8Text) {
  std::size_t pos = 0;
  while (pos < utf8Text.size()) {
    std::size_t end = utf8Text.find('\n', pos);
    if (end == std::string_view::npos) end = utf8Text.size();
    std::string_view line = utf8Text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string key = UpperAscii(line.substr(0, eq));
    // Everything after the first '=' is the expression, taken as it stands.
    const std::string_view expression = line.substr(eq + 1);
    for (const std::vector<TRegistryEntry>* list : {&Registry, &KeyedDefaults}) {
      for (const TRegistryEntry& entry : *list) {
        for (int i = 0; i < entry.table->FieldCount(); ++i) {
          // The key matches object names without regard to ASCII case; every matching field in
          // both lists takes the expression, and keys that match none are ignored.
          if (UpperAscii(FieldObjectName(*entry.table, i)) == key) {
            entry.table->SetDefaultExpression(i, std::string(expression));
          }
        }
      }
    }
  }
}

TResult<void> TDataModule1::SaveDefaults(const std::string& basePath) const {
  // Written as CP-1252 next to the project files; the atomic write leaves any old file whole if
  // writing fails.
  return WriteFileAtomically(basePath + ".DEF", Utf8ToCp1252(DefaultsText()));
}

TResult<void> TDataModule1::LoadDefaults(const std::string& basePath) {
  auto bytes = ReadWholeFile(basePath + ".DEF");
  // Only a read failure is reported; lines that match nothing are skipped without notice.
  if (!bytes) return tl::unexpected(bytes.error());
  ApplyDefaultsText(Cp1252ToUtf8(*bytes));
  return {};
}

// Generation 1 uses ".CODE" files plus .TRE, generation 2 "_CODE.xml" files plus .MOD and
// _SHP.xml, and generation 3 a single .L21 file; any other number counts as incomplete. Names are
// found whatever their case.
bool TDataModule1::ProjectFilesComplete(const std::string& basePath, int version) const {
  switch (version) {
    case 1:
      for (const TRegistryEntry& entry : Registry) {
        if (entry.code == "CON" || entry.code == "REG" || entry.code == "PAR" ||
            entry.code == "ETA" || entry.code == "AEO") {
          continue;
        }
        if (!FileExists(basePath + "." + entry.code)) return false;
      }
      return FileExists(basePath + ".TRE");
    case 2:
      for (const TRegistryEntry& entry : Registry) {
        if (entry.code == "REG" || entry.code == "PAR" || entry.code == "ETA" ||
            entry.code == "AEO") {
          continue;
        }
        if (!FileExists(basePath + "_" + entry.code + ".xml")) return false;
      }
      return FileExists(basePath + ".MOD") && FileExists(basePath + "_SHP.xml");
    case 3:
      return FileExists(basePath + ".L21");
    default:
      return false;
  }
}

// Returns true, meaning do not write, only when files of the XML generation exist and ask answers
// false; with no such files nothing is asked and false is returned.
bool TDataModule1::ConfirmOverwrite(
    const std::string& basePath, const std::function<bool(std::string_view question)>& ask) const {
  bool exists = FileExists(basePath + ".MOD") || FileExists(basePath + "_SHP.xml");
  for (const TRegistryEntry& entry : Registry) {
    exists = exists || FileExists(basePath + "_" + entry.code + ".xml");
  }
  if (!exists) return false;
  return !ask("Dieser Ordner enthält bereits Projektdateien.\rSollen diese überschrieben werden?");
}

}  // namespace lomira
