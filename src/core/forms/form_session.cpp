// The editing session of a component form.
#include "forms/form_session.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "base/formats.h"
#include "base/numbers.h"
#include "base/text.h"
#include "model/element.h"
#include "model/k7model.h"

namespace lomira {

namespace {

std::string Upper(std::string_view s) {
  std::string u(s);
  // The cast through unsigned char keeps bytes above 127 valid input for toupper.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

bool IsMasterField(std::string_view name) {
  // These names are looked up in the master table first; the comparison is case-insensitive
  // through Upper.
  static const char* const kMaster[] = {"VON", "BIS", "TYP", "RW", "HW", "GELAENDE",
                                        "MEMO", "STRASSE", "SCRIPT", "SCRIPTAKTIV"};
  const std::string u = Upper(name);
  return std::any_of(std::begin(kMaster), std::end(kMaster), [&](const char* m) { return u == m; });
}

// Every form offers the street as a list of the street table (tab "Lage").
bool IsStreetField(std::string_view name) { return Upper(name) == "STRASSE"; }

std::string DateText(const TDatum& d) {
  // An invalid date shows as an empty text; a valid one as two-digit day, two-digit month and
  // four-digit year, separated by dots.
  if (!d.IsValid()) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d.day, d.month, d.year);
  return buf;
}

std::optional<TDatum> ReadDate(std::string_view text) {
  const std::string t(TrimBlanks(text));
  int d = 0, m = 0, y = 0;
  char tail = 0;
  // The trailing %c makes the count 4 when anything follows the year, and fewer than three numbers
  // give a smaller count, so only exactly three dot-separated numbers pass.
  if (std::sscanf(t.c_str(), "%d.%d.%d%c", &d, &m, &y, &tail) != 3) return std::nullopt;
  TDatum date{y, m, d};
  if (!date.IsValid()) return std::nullopt;
  return date;
}

std::string ValueText(const TValue& v) {
  // Booleans come out as "TRUE"/"FALSE", the words SetText reads back; an alternative none of
  // these checks covers gives an empty text.
  if (const auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
  if (const auto* f = std::get_if<double>(&v)) return FloatToStr(*f);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "TRUE" : "FALSE";
  if (const auto* d = std::get_if<TDatum>(&v)) return DateText(*d);
  return {};
}

// Real fields that the element keeps as whole numbers (the storage volume of a structure).
bool IsWholeNumber(const TTable& table, const TFieldDef& def) {
  // Only field V of table CDSEbw is affected, and the comparison of the field name ignores case.
  return table.Name() == "CDSEbw" && Upper(def.name) == "V";
}

// The caption a message names a field by.
std::string Caption(const TFieldDef& def) { return def.Label(); }

// Default expressions as the defaults file stores them: numbers with decimal comma, texts
// in single quotes.
std::string DefaultExpressionOf(const TFieldDef& def, const TValue& v) {
  switch (def.type) {
    case TFieldType::String:
    case TFieldType::Memo:
    {
      std::string quoted = "'";
      quoted.append(ValueText(v)).append("'");
      return quoted;
    }
    case TFieldType::Boolean:
      // Anything but a stored true, including a value of another kind, gives "FALSE".
      return std::holds_alternative<bool>(v) && std::get<bool>(v) ? "TRUE" : "FALSE";
    case TFieldType::Integer:
      return ValueText(v);
    case TFieldType::Float:
      // A real number is written so it reads back exactly, with a decimal comma.
      if (const auto* f = std::get_if<double>(&v)) return FormatRoundTripComma(*f);
      return ValueText(v);
    default:
      return ValueText(v);
  }
}

}  // namespace

TResult<double> ReadFormNumber(std::string_view text, bool integer, std::string_view caption) {
  const std::string_view t = TrimBlanks(text);
  const std::string shown(t);
  // Blanks around the text are dropped first, so a text of blanks counts as empty and gets the
  // "please enter" message.
  if (t.empty()) {
    return Fehler("Bitte einen Wert für \"" + std::string(caption) + "\" eingeben.");
  }
  if (integer) {
    if (auto v = ParseInteger(t)) return static_cast<double>(*v);
    return Fehler("\"" + shown + "\" ist keine ganze Zahl (Feld \"" + std::string(caption) + "\").");
  }
  // Numbers are read with a decimal comma; a text that parses but is not finite fails here too.
  if (auto v = ParseNumber(t, ','); v && std::isfinite(*v)) return *v;
  // A text that only reads with a dot, such as "2.5", gets the message that the comma is the
  // decimal sign.
  if (t.find('.') != std::string_view::npos && ParseNumber(t, '.')) {
    return Fehler("\"" + shown + "\" ist keine Zahl (Feld \"" + std::string(caption) +
                  "\"): das Dezimalzeichen ist das Komma.");
  }
  return Fehler("\"" + shown + "\" ist keine Zahl (Feld \"" + std::string(caption) + "\").");
}

TFormSession::TFormSession(TK7Model& model, TCadShape& shape)
    : model_(model), shape_(shape), element_(ElementOf(&shape)) {
  // Without an element there is nothing to edit, so construction fails with a logic_error.
  if (!element_) throw std::logic_error("TFormSession: shape without element");
  code_ = element_->TypeCode();
  // tables_ is the copy the form edits; original_ keeps the records as they stood on opening, for
  // Restore and rain renames.
  tables_ = std::make_unique<TDataModule1>();
  original_ = std::make_unique<TDataModule1>();
  // The project's defaults go with the copy, so that rows the form appends get them too.
  tables_->ApplyDefaultsText(model_.Tables.DefaultsText());
  // Defaults were applied to tables_ only, so original_ holds the plain saved records.
  element_->SaveToTables(*tables_);
  element_->SaveToTables(*original_);
  // snapshot_ is a second element of the same type holding the state on opening, which Restore
  // copies back.
  snapshot_ = CreateElement(code_);
  if (snapshot_) snapshot_->AssignFrom(*element_);

  // The master is set to its last record, whose ID the detail lookup below uses.
  tables_->CDSHyd.Last();
  // The infiltration tables are keyed by the master ID but not in the registry.
  detail_ = tables_->DetailTable(code_);
  if (detail_ == &tables_->CDSHyd) detail_ = nullptr;
  // A detail table not linked to the master is positioned by the master's ID, falling back to its
  // first record.
  if (detail_ && !detail_->Master()) {
    if (!detail_->Locate("ID", tables_->CDSHyd.Value("ID"))) detail_->First();
  }
  // A detail table with no current record is dropped, so Find never returns fields from it.
  if (detail_ && !detail_->HasCurrent()) detail_ = nullptr;
  // Areas (AEK) edit their rows directly with no detail table; the KE kinds keep their detail and
  // add the same row list; natural catchments (AEO) list their HRUs; the project node (NET) gets
  // its rain row as extra table.
  if (code_ == "AEK") {
    detail_ = nullptr;
    rows_ = &tables_->CDSAEK;
  } else if (code_ == "KEM" || code_ == "KES" || code_ == "KER" || code_ == "KEZ") {
    rows_ = &tables_->CDSAEK;
  } else if (code_ == "AEO") {
    rows_ = &tables_->CDSHRU;
  } else if (code_ == "NET") {
    extra_ = &tables_->CDSKOS;
    extra_->First();
    if (!extra_->HasCurrent()) extra_ = nullptr;
  }

  posX_ = FloatToStr(shape_.X1);
  posY_ = FloatToStr(shape_.Y1);
  // TextPos is stored in steps of three and the form works with its index, e.g. 6 becomes 2; Ok
  // multiplies back, so 7 would return as 6.
  textPos_ = shape_.TextPos / 3;
  // The form starts with results computed from the edited copy.
  Recalculate();
}

TFormSession::~TFormSession() {
  // Leaving without Ok or Cancel undoes the element's edits, as Cancel does.
  if (!closed_) Restore();
}

std::optional<TFormField> TFormSession::Find(std::string_view name) {
  // "KOS.R15": the project node's rain row, whose field names the node's record shares.
  if (name.size() > 4 && Upper(name.substr(0, 4)) == "KOS.") {
    if (!extra_) return std::nullopt;
    const int i = extra_->FieldIndex(name.substr(4));
    if (i >= 0) return TFormField{extra_, i};
    return std::nullopt;
  }
  TTable& master = tables_->CDSHyd;
  if (IsMasterField(name)) {
    const int i = master.FieldIndex(name);
    if (i >= 0) return TFormField{&master, i};
  }
  // The detail table is searched before the extra table, so a name both hold resolves to the
  // detail.
  for (TTable* t : {detail_, extra_}) {
    if (!t) continue;
    const int i = t->FieldIndex(name);
    if (i >= 0) return TFormField{t, i};
  }
  return std::nullopt;
}

std::vector<std::string> TFormSession::RowFields() const {
  std::vector<std::string> names;
  if (!rows_) return names;
  for (const TFieldDef& f : rows_->Fields()) {
    // The ID column is never offered for editing; the order of the rest is the column order of
    // SetRow's texts.
    if (Upper(f.name) != "ID") names.push_back(f.name);
  }
  return names;
}

int TFormSession::RowCount() const { return rows_ ? rows_->RecordCount() : 0; }

std::vector<std::string> TFormSession::RowTexts(int row) const {
  std::vector<std::string> texts;
  // Moves the row table's current record, which later row calls rely on.
  if (!rows_ || !rows_->MoveTo(row)) return texts;
  for (const std::string& f : RowFields()) texts.push_back(ValueText(rows_->Value(f)));
  return texts;
}

TResult<void> TFormSession::SetRow(int row, const std::vector<std::string>& texts) {
  if (!rows_) return Fehler("Diese Komponente hat keine Teilflächen.");
  const std::vector<std::string> fields = RowFields();
  // Check every column before anything is written.
  std::vector<TValue> values;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const TFieldDef& def = rows_->Field(fields[i]);
    // A missing text counts as empty, which fails the number check for numeric columns.
    const std::string text = i < texts.size() ? texts[i] : std::string();
    if (def.type == TFieldType::Integer || def.type == TFieldType::Float) {
      auto number = ReadFormNumber(text, def.type == TFieldType::Integer, def.Label());
      if (!number) return tl::unexpected(number.error());
      if (def.hasRange && (*number < def.minValue || *number > def.maxValue)) {
        return Fehler(RangeMessage(def, *number));
      }
      if (def.type == TFieldType::Integer) {
        values.emplace_back(static_cast<int32_t>(*number));
      } else {
        values.emplace_back(*number);
      }
    } else {
      values.emplace_back(text);
    }
  }
  // A negative row appends a new record; anything else must be an existing row.
  if (row < 0) {
    rows_->Append();
    // A keyed row list (not linked to the master) carries the component's ID itself.
    if (!rows_->Master()) (void)rows_->SetValue("ID", tables_->CDSHyd.Value("ID"));
  } else if (!rows_->MoveTo(row)) {
    return Fehler("Diese Zeile gibt es nicht.");
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (auto r = rows_->SetValue(fields[i], values[i]); !r) {
      // A value the table refuses cancels the edit, so the row is never posted half-written.
      rows_->Cancel();
      return r;
    }
  }
  rows_->Post();
  // Only a posted row triggers Recalculate, so results follow the row list.
  Recalculate();
  return {};
}

void TFormSession::DeleteRow(int row) {
  // An index that is not there is ignored without any message.
  if (!rows_ || !rows_->MoveTo(row)) return;
  rows_->Delete();
  Recalculate();
}

std::string TFormSession::Text(std::string_view name) {
  // A rejected entry is shown as typed until a valid value replaces it.
  if (auto it = invalid_.find(Upper(name)); it != invalid_.end()) return it->second.text;
  const auto f = Find(name);
  if (!f) return {};
  const TValue& v = f->table->Value(f->index);
  // A field with a display format shows its numbers in it ("###0.00" for the ground level).
  if (const auto* d = std::get_if<double>(&v); d && !f->Def().displayFormat.empty()) {
    return FormatFloat(f->Def().displayFormat, *d);
  }
  return ValueText(v);
}

std::string TFormSession::Invalid(std::string_view name) const {
  const auto it = invalid_.find(Upper(name));
  return it == invalid_.end() ? std::string() : it->second.message;
}

void TFormSession::MarkInvalid(std::string_view name, std::string text, std::string message) {
  // The key is the uppercased name, so marks and lookups ignore case.
  invalid_[Upper(name)] = TInvalid{std::move(text), std::move(message)};
}

void TFormSession::ClearInvalid(std::string_view name) { invalid_.erase(Upper(name)); }

const TChoiceList* TFormSession::Choices(std::string_view name) {
  const auto f = Find(name);
  return f ? FieldChoices(f->table->Name(), f->Def().name) : nullptr;
}

TResult<void> TFormSession::SetText(std::string_view name, std::string_view text) {
  const auto f = Find(name);
  if (!f) return Fehler("Das Feld \"" + std::string(name) + "\" gibt es hier nicht.");
  const TFieldDef& def = f->Def();
  if (const TChoiceList* choices = FieldChoices(f->table->Name(), def.name)) {
    const int i = ChoiceIndex(*choices, text);
    // The message lists the stored values of all choices; the rejected text is kept as invalid,
    // which blocks Ok.
    if (i < 0) {
      std::string words;
      for (const TFieldChoice& c : choices->Choices) {
        if (!words.empty()) words += ", ";
        words += c.Value;
      }
      auto e = Fehler("\"" + std::string(text) + "\" ist keine der Möglichkeiten für \"" + Caption(def) + "\" (" +
                      words + ").");
      MarkInvalid(name, std::string(text), e.value().message);
      return e;
    }
    // The stored form of the choice, without blanks around it.
    text = choices->Choices[static_cast<std::size_t>(i)].Value;
  }
  TValue value;
  switch (def.type) {
    case TFieldType::Integer:
    case TFieldType::Float: {
      // IsWholeNumber forces an integer read for a real field, but the value is still stored as a
      // double.
      auto number = ReadFormNumber(text, def.type == TFieldType::Integer || IsWholeNumber(*f->table, def),
                                   Caption(def));
      if (!number) {
        MarkInvalid(name, std::string(text), number.error().message);
        return tl::unexpected(number.error());
      }
      if (def.type == TFieldType::Integer) {
        value = static_cast<int32_t>(*number);
      } else {
        value = *number;
      }
      break;
    }
    case TFieldType::Boolean: {
      const std::string u = Upper(TrimBlanks(text));
      // Besides TRUE and FALSE, 1 and 0 and the German WAHR and FALSCH are accepted, in any case.
      if (u == "TRUE" || u == "1" || u == "WAHR") {
        value = true;
      } else if (u == "FALSE" || u == "0" || u == "FALSCH") {
        value = false;
      } else {
        auto e = Fehler("\"" + std::string(text) + "\" ist kein Wahrheitswert (Feld \"" + Caption(def) + "\").");
        MarkInvalid(name, std::string(text), e.value().message);
        return e;
      }
      break;
    }
    case TFieldType::Date: {
      // A blank date stores an empty TDatum rather than failing.
      if (TrimBlanks(text).empty()) {
        value = TDatum{};
        break;
      }
      auto d = ReadDate(text);
      if (!d) {
        auto e = Fehler("\"" + std::string(text) + "\" ist kein Datum TT.MM.JJJJ (Feld \"" + Caption(def) + "\").");
        MarkInvalid(name, std::string(text), e.value().message);
        return e;
      }
      value = *d;
      break;
    }
    case TFieldType::String:
    case TFieldType::Memo:
      value = std::string(text);
      break;
    case TFieldType::Nested:
      // Nested fields return an error without being marked invalid, so Ok is not blocked.
      return Fehler("Das Feld \"" + Caption(def) + "\" wird in seiner Liste bearbeitet.");
  }
  // A refusal by the table itself is kept as invalid too, with the table's message.
  if (auto stored = f->table->SetValue(f->index, std::move(value)); !stored) {
    MarkInvalid(name, std::string(text), stored.error().message);
    return stored;
  }
  // Only a stored value clears an earlier mark and recalculates.
  ClearInvalid(name);
  Recalculate();
  return {};
}

TResult<void> TFormSession::SetBoolean(std::string_view name, bool value) {
  // Goes through SetText, so choices and the boolean words apply as for typed input.
  return SetText(name, value ? "TRUE" : "FALSE");
}

std::string TFormSession::RangeHint(std::string_view name) {
  const auto f = Find(name);
  if (!f) return {};
  const TFieldDef& def = f->Def();
  // Radio groups and lookup lists (fixed choices, the street list of tab "Lage") ask for a pick,
  // whatever kind the column stores.
  if (Choices(name) || IsStreetField(def.name)) return "Wählen Sie eine Option.";
  switch (def.type) {
    case TFieldType::Integer:
    case TFieldType::Float:
      if (!def.hasRange) return {};
      // A ranged number shows its limits, e.g. "0 ..... 100"; an unranged one gets no hint.
      return FloatToStr(def.minValue) + " ..... " + FloatToStr(def.maxValue);
    case TFieldType::String:
    case TFieldType::Memo:
      return "TextFeld";
    case TFieldType::Date:
      return "Wählen Sie ein Datum.";
    case TFieldType::Boolean:
      return "Wählen Sie eine Option.";
    case TFieldType::Nested:
      return {};
  }
  return {};
}

void TFormSession::Recalculate() {
  // The element reads the edited copy, so results show unsaved edits; Restore later reloads the
  // original.
  element_->LoadFields(*tables_);
  model_.CollectUpstream(&shape_);
  // Without a system sum the element is not calculated and keeps its previous results.
  if (model_.SystemSum) element_->Calculate(*model_.SystemSum);
}

void TFormSession::SetScriptLines(const std::vector<std::string>& lines) {
  (void)tables_->CDSHyd.SetString("Script", JoinLines(lines));
}

void TFormSession::SetMemoLines(const std::vector<std::string>& lines) {
  (void)tables_->CDSHyd.SetString("MEMO", JoinLines(lines));
}

void TFormSession::SetScriptActive(bool on) { (void)tables_->CDSHyd.SetBoolean("ScriptAktiv", on); }

std::vector<std::string> TFormSession::ScriptLines() { return SplitLines(tables_->CDSHyd.AsString("Script")); }

std::vector<std::string> TFormSession::MemoLines() { return SplitLines(tables_->CDSHyd.AsString("MEMO")); }

const TScriptCheck& TFormSession::CheckScript() {
  lastCheck_ = lomira::CheckScript(model_.Interpreter, ScriptLines(), element_->Name());
  // Only a compiled check is kept for Ok; a failed check drops an earlier good one, so Ok then
  // leaves the element's code as it was.
  if (lastCheck_.compiled) {
    checked_ = lastCheck_;
  } else {
    checked_.reset();
  }
  return lastCheck_;
}

void TFormSession::SetPosition(std::string x, std::string y) {
  posX_ = std::move(x);
  posY_ = std::move(y);
}

// Indices outside 0..4 are clamped to the nearest end.
void TFormSession::SetTextPosition(int item) { textPos_ = std::clamp(item, 0, 4); }

void TFormSession::SetFont(const TCadFont& font) { font_ = font; }

TResult<void> TFormSession::Ok() {
  // While any field is marked invalid nothing is saved; the message names the first entry of
  // invalid_, by its caption when Find still knows it, else by its uppercased key.
  if (!invalid_.empty()) {
    const auto& [field, bad] = *invalid_.begin();
    std::string caption = field;
    if (auto f = Find(field)) caption = Caption(f->Def());
    return Fehler("Das Feld \"" + caption + "\" hat keinen gültigen Wert: " + bad.message +
                  " Bitte korrigieren oder \"Abbrechen\" wählen.");
  }
  ++model_.ModificationCount;
  // The project node keeps the 15-minute intensity of its rain row in its own record too.
  if (extra_ && detail_ && detail_->HasField("R15")) (void)detail_->SetValue("R15", extra_->Value("R15"));
  // All edited tables are posted before the element loads them and the whole model recalculates.
  tables_->CDSHyd.Post();
  for (TTable* t : {detail_, extra_, rows_}) {
    if (t) t->Post();
  }
  element_->LoadFields(*tables_);
  // A script that compiled in the last successful check replaces the element's code.
  if (checked_) element_->Code = checked_->code;
  model_.Recalculate();

  // Texts that are no numbers keep the old position; the size stays.
  const double w = shape_.X2 - shape_.X1, h = shape_.Y2 - shape_.Y1;
  if (auto x = ParseNumber(posX_, ',')) {
    shape_.X1 = *x;
    shape_.X2 = *x + w;
  }
  if (auto y = ParseNumber(posY_, ',')) {
    shape_.Y1 = *y;
    shape_.Y2 = *y + h;
  }
  if (font_) shape_.Font = *font_;
  shape_.TextPos = textPos_ * 3;
  // Marking the session closed stops the destructor and Cancel from restoring over the saved
  // state.
  closed_ = true;
  return {};
}

void TFormSession::Cancel() {
  if (closed_) return;
  Restore();
}

void TFormSession::FollowRainRenames(const std::vector<TKostraUmbenennung>& renames) {
  // Renames apply only to an open session.
  if (closed_ || renames.empty()) return;
  // The rain row field of a set of records: the facility's "Regen", the project node's "Name".
  const bool node = code_ == "NET";
  const char* field = node ? "Name" : "Regen";
  const auto follow = [&](TTable* t) {
    if (!t || !t->HasCurrent() || !t->HasField(field)) return;
    const std::string name = t->AsString(field);
    // Every name is looked up among the old names only, so that swapped rows stay apart.
    for (const TKostraUmbenennung& r : renames) {
      if (SameTextIgnoringCase(r.Alt, name)) {
        (void)t->SetString(field, r.Neu);
        return;
      }
    }
  };
  follow(node ? extra_ : detail_);
  // The records as the form opened, positioned on the component as the copy being edited is.
  TTable* first = node ? &original_->CDSKOS : original_->DetailTable(code_);
  // When the detail table is the master itself there is no rain field to follow.
  if (first == &original_->CDSHyd) first = nullptr;
  if (first && (node || !first->Master())) {
    original_->CDSHyd.Last();
    if (node || !first->Locate("ID", original_->CDSHyd.Value("ID"))) first->First();
  }
  follow(first);
  // The snapshot is renamed as well, since Restore copies it back onto the element.
  if (snapshot_) lomira::FollowRainRenames(renames, {snapshot_.get()});
}

void TFormSession::Restore() {
  // closed_ is set first, so the destructor does not restore a second time.
  closed_ = true;
  element_->LoadFields(*original_);
  // The snapshot's state is copied over what LoadFields read from the original records.
  if (snapshot_) element_->AssignFrom(*snapshot_);
  model_.CollectUpstream(&shape_);
  // Only this element is recalculated against the system sum, not the whole model.
  if (model_.SystemSum) element_->Calculate(*model_.SystemSum);
}

TTable* TFormSession::ProjectTable(const TTable& own) {
  // The copy's master maps to the project's master; another table only to the project's detail
  // table of the same name, so the rain row table gets none.
  if (&own == &tables_->CDSHyd) return &model_.Tables.CDSHyd;
  TTable* t = model_.Tables.DetailTable(code_);
  return t && t->Name() == own.Name() ? t : nullptr;
}

TResult<void> TFormSession::StoreDefault(std::string_view name) {
  const auto f = Find(name);
  if (!f) return Fehler("Das Feld \"" + std::string(name) + "\" gibt es hier nicht.");
  // A field still marked invalid stores no default, and the error repeats its message.
  if (!Invalid(name).empty()) return Fehler(Invalid(name));
  const std::string expr = DefaultExpressionOf(f->Def(), f->table->Value(f->index));
  f->table->SetDefaultExpression(f->index, expr);
  // The expression goes to the copy and, where there is one, the project's table, so later records
  // of the project get it too.
  if (TTable* project = ProjectTable(*f->table)) project->SetDefaultExpression(f->index, expr);
  Recalculate();
  return {};
}

TResult<void> TFormSession::RestoreDesignDefault(std::string_view name) {
  const auto f = Find(name);
  if (!f) return Fehler("Das Feld \"" + std::string(name) + "\" gibt es hier nicht.");
  // A fresh data module carries the field definitions as the program was built.
  TDataModule1 pristine;
  const TTable* design = f->table == &tables_->CDSHyd ? &pristine.CDSHyd
                         : f->table == extra_        ? &pristine.CDSKOS
                                                     : pristine.DetailTable(code_);
  // The design default is taken by field index from the fresh table, or is empty when no such
  // table exists.
  const std::string expr = design ? design->Field(f->index).defaultExpression : std::string();
  f->table->SetDefaultExpression(f->index, expr);
  if (TTable* project = ProjectTable(*f->table)) project->SetDefaultExpression(f->index, expr);
  // The default value is written into the field, and a failure returns before the invalid mark is
  // cleared.
  auto applied = tables_->ApplyDefault(*f->table, f->index);
  if (!applied) return applied;
  ClearInvalid(name);
  Recalculate();
  return {};
}

}  // namespace lomira
