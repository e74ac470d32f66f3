// The rain dialog "Regenspenden" without its window.
#include "design/kostra_editor.h"

#include <stdexcept>

#include "base/codec.h"
#include "base/formats.h"
#include "base/numbers.h"
#include "data/table.h"
#include "model/infiltration.h"
#include "model/nodes.h"

namespace lomira {

const std::array<const char*, 1 + kKostraWerte> kKostraSpalten = {
    "Name", "n",   "5 min", "10 min", "15 min", "20 min", "30 min", "45 min", "60 min", "90 min",
    "2 h",  "3 h", "4 h",   "6 h",    "9 h",    "12 h",   "18 h",   "24 h",   "48 h",   "72 h"};

// "6 h " carries its trailing blank in the panel.
const std::array<const char*, 1 + kKostraWerte> kKostraFelder = {
    "Name",   "Häufigkeit n", "5 min",  "10 min", "15 min", "20 min", "30 min",
    "45 min", "60 min",       "90 min", "2 h",    "3 h",    "4 h",    "6 h ",
    "9 h",    "12 h",         "18 h",   "24 h",   "48 h",   "72 h"};

namespace {

// The field of the edit buffer CDSKOS behind panel field 1 … 19: "T" (n, 0 … 1) or
// "R5" … "R4320" (0 … 1000).
TFieldDef BufferField(int field) {
  // Indexed by field − 1, so field must be 1 … kKostraWerte; field 0 is the name and never reaches
  // this table (RangeHint returns first, Uebernehmen starts at 1).
  static const char* const kNames[kKostraWerte] = {
      "T",    "R5",   "R10",  "R15",  "R20",  "R30",   "R45",   "R60",   "R90",  "R120",
      "R180", "R240", "R360", "R540", "R720", "R1080", "R1440", "R2880", "R4320"};
  TFieldDef def;
  def.name = kNames[field - 1];
  def.type = TFieldType::Float;
  def.hasRange = true;
  def.minValue = 0.0;
  // Only field 1 (the frequency n) has the upper bound 1; all intensity fields allow up to 1000.
  def.maxValue = field == 1 ? 1.0 : 1000.0;
  return def;
}

// Trims blanks at both ends, then keeps at most maxChars characters, decoded as UTF-8 code points
// rather than bytes, then trims trailing blanks again because the cut can end on a blank. For
// example, "  Regen  A " with maxChars 7 trims to "Regen  A", cuts to "Regen  " and ends as
// "Regen".
std::string TrimmedAndCut(std::string_view text, std::size_t maxChars) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  std::string out;
  std::size_t pos = 0;
  for (std::size_t n = 0; pos < text.size() && n < maxChars; ++n)
    AppendUtf8(out, DecodeUtf8(text, pos));
  while (!out.empty() && isBlank(out.back())) out.pop_back();
  return out;
}

// Accepts 0 … kKostraWerte: 0 is the name, 1 … 19 map to Werte[field − 1].
void CheckField(int field) {
  if (field < 0 || field > kKostraWerte)
    throw std::out_of_range("TKostraEditor: no panel field " + std::to_string(field));
}

}  // namespace

// The decimal comma is tried first, and the point only when that reading fails.
std::optional<double> ReadTypedNumber(std::string_view text) {
  if (auto v = ParseNumber(text, kDecimalSeparator)) return v;
  return ParseNumber(text, '.');
}

// Formats with the list's "0.00" pattern and parses the text back, so the result equals what the
// list shows; if the formatted text does not read back, the unrounded value is returned.
double RoundAsShown(double value) {
  return ParseNumber(FormatFloat("0.00", value), kDecimalSeparator).value_or(value);
}

TKostraEditor::TKostraEditor(TKostraList& table, std::string givenName)
    : table_(table), givenName_(std::move(givenName)) {
  // Each table row becomes one line whose texts use "0.00", so zeilen_, original_ and edited_ stay
  // parallel by index from here on.
  zeilen_.reserve(static_cast<std::size_t>(table_.Count()));
  for (const TSpenden& row : table_.Rows()) {
    TKostraZeile line;
    line.Name = row.Name;
    line.Werte[0] = FormatFloat("0.00", row.n);
    for (std::size_t k = 0; k < row.R.size(); ++k)
      line.Werte[k + 1] = FormatFloat("0.00", row.R[k]);
    zeilen_.push_back(std::move(line));
  }
  // Kept so that Ok can write back untouched rows at full precision instead of the rounded texts.
  original_ = table_.Rows();
  edited_.assign(zeilen_.size(), false);
  selected_ = table_.IndexOf(givenName_);
}

void TKostraEditor::RequireBrowsing(const char* operation) const {
  if (editing_)
    throw std::logic_error(std::string("TKostraEditor: ") + operation + " while editing");
}

void TKostraEditor::Select(int i) {
  RequireBrowsing("Select");
  // Any index outside the lines, including a negative one, gives -1 rather than an error.
  selected_ = i >= 0 && i < static_cast<int>(zeilen_.size()) ? i : -1;
}

bool TKostraEditor::Aendern() {
  if (!CanAendern()) return false;
  // The panel works on a copy, so the line stays unchanged until Uebernehmen copies the panel
  // back.
  panel_ = zeilen_[static_cast<std::size_t>(selected_)];
  panelOnNewLine_ = false;
  editing_ = true;
  return true;
}

bool TKostraEditor::Neu() {
  if (!CanNeu()) return false;
  TKostraZeile line;
  if (selected_ >= 0) {
    // Only the values are copied; the name stays empty, so Uebernehmen refuses the new line until
    // it is named.
    line.Werte = zeilen_[static_cast<std::size_t>(selected_)].Werte;
  } else {
    line.Werte.fill(FormatFloat("0.00", 0.0));
  }
  zeilen_.push_back(line);
  // The default row has an empty name, which Umbenennungen reads as "new line, no rename", and
  // keeps original_ and edited_ the same length as zeilen_.
  TSpenden none;  // a new line has no row in the table: nothing to rename
  original_.push_back(none);
  edited_.push_back(false);
  // Restored by Verwerfen when the new line is discarded.
  selectedBeforeNew_ = selected_;
  selected_ = static_cast<int>(zeilen_.size()) - 1;
  panel_ = line;
  panelOnNewLine_ = true;
  editing_ = true;
  return true;
}

const std::string& TKostraEditor::PanelText(int field) const {
  CheckField(field);
  return field == 0 ? panel_.Name : panel_.Werte[static_cast<std::size_t>(field - 1)];
}

void TKostraEditor::SetPanelText(int field, std::string text) {
  CheckField(field);
  (field == 0 ? panel_.Name : panel_.Werte[static_cast<std::size_t>(field - 1)]) = std::move(text);
}

std::string TKostraEditor::RangeHint(int field) {
  CheckField(field);
  if (field == 0) return "TextFeld";
  const TFieldDef def = BufferField(field);
  // For field 1 this gives "0 ..... 1", for fields 2 … 19 "0 ..... 1000", using the bounds of
  // BufferField.
  return FloatToStr(def.minValue) + " ..... " + FloatToStr(def.maxValue);
}

TResult<void> TKostraEditor::Uebernehmen() {
  if (!editing_) throw std::logic_error("TKostraEditor: Uebernehmen while browsing");
  // The duplicate check below compares this trimmed and cut form, which is also the form stored in
  // the line.
  const std::string name = TrimmedAndCut(panel_.Name, kKostraNameLength);
  if (name.empty()) return Fehler(TFehlerKind::Syntax, "Sie müssen der Regenreihe einen Namen geben.");
  for (std::size_t i = 0; i < zeilen_.size(); ++i) {
    // The selected line is skipped, so a line may keep its own name or change only its case.
    if (static_cast<int>(i) != selected_ && SameTextIgnoringCase(zeilen_[i].Name, name))
      return Fehler(TFehlerKind::Duplicate, "Eine Regenreihe mit diesem Namen existiert bereits.");
  }
  // Fields are checked in panel order, and the first unreadable or out-of-range field is reported.
  // For example, "1,2" in field 1 reads as 1.2, which is above 1 and gives a Range refusal.
  for (int field = 1; field <= kKostraWerte; ++field) {
    const auto value = ReadTypedNumber(panel_.Werte[static_cast<std::size_t>(field - 1)]);
    if (!value)
      return Fehler(TFehlerKind::Syntax, std::string("Im Feld \"") + kKostraFelder[static_cast<std::size_t>(field)] +
                    "\" steht keine gültige Zahl.");
    const TFieldDef def = BufferField(field);
    if (*value < def.minValue || *value > def.maxValue) return Fehler(TFehlerKind::Range, RangeMessage(def, *value));
  }
  TKostraZeile& line = zeilen_[static_cast<std::size_t>(selected_)];
  line.Name = name;
  // The typed texts are stored as they are, not reformatted; Ok reads them again at full
  // precision.
  line.Werte = panel_.Werte;
  // Marks the line so that Ok builds its row from the texts rather than from original_.
  edited_[static_cast<std::size_t>(selected_)] = true;
  panelOnNewLine_ = false;
  editing_ = false;
  return {};
}

void TKostraEditor::Verwerfen() {
  if (!editing_) throw std::logic_error("TKostraEditor: Verwerfen while browsing");
  // Neu always appends at the end, so pop_back removes exactly the added line from all three
  // parallel vectors.
  if (panelOnNewLine_) {
    zeilen_.pop_back();
    original_.pop_back();
    edited_.pop_back();
    selected_ = selectedBeforeNew_;
    panelOnNewLine_ = false;
  }
  editing_ = false;
}

TResult<std::string> TKostraEditor::Ok() {
  RequireBrowsing("Ok");
  // Read every line first, so that a bad text leaves the table untouched.
  std::vector<TSpenden> rows;
  rows.reserve(zeilen_.size());
  for (std::size_t i = 0; i < zeilen_.size(); ++i) {
    const TKostraZeile& line = zeilen_[i];
    // A line that Neu added is always edited by the time browsing resumes (Uebernehmen sets the
    // flag, Verwerfen removes the line), so the empty placeholder in original_ is never written.
    if (!edited_[i]) {
      rows.push_back(original_[i]);  // untouched: not even rounded to what the list shows
      continue;
    }
    std::array<double, kKostraWerte> values{};
    for (std::size_t k = 0; k < values.size(); ++k) {
      const auto value = ReadTypedNumber(line.Werte[k]);
      // Only readability is checked here; the ranges were enforced when the line was taken over.
      if (!value)
        return Fehler(TFehlerKind::Syntax, "Die Regenreihe \"" + line.Name + "\" hat im Feld \"" + kKostraFelder[k + 1] +
                      "\" keine gültige Zahl.");
      values[k] = *value;
    }
    TSpenden row;
    row.Name = line.Name;
    row.n = values[0];
    for (std::size_t k = 0; k < row.R.size(); ++k) row.R[k] = values[k + 1];
    rows.push_back(std::move(row));
  }
  // Reached only when every line has been read, so a refusal above leaves the table as it was.
  table_.ReplaceAll(std::move(rows));
  return selected_ >= 0 ? zeilen_[static_cast<std::size_t>(selected_)].Name : givenName_;
}

std::vector<TKostraUmbenennung> TKostraEditor::Umbenennungen() const {
  std::vector<TKostraUmbenennung> renames;
  for (std::size_t i = 0; i < zeilen_.size(); ++i) {
    // An empty old name marks a line added by Neu. The names are compared with case, so a change
    // of case alone counts as a rename.
    if (!original_[i].Name.empty() && zeilen_[i].Name != original_[i].Name) renames.push_back({original_[i].Name, zeilen_[i].Name});
  }
  return renames;
}

int FollowRainRenames(const std::vector<TKostraUmbenennung>& renames,
                      const std::vector<TElement*>& elements) {
  // All names are looked up in the old table first, so that two rows swapping their names
  // hand each user the row it had.
  const auto renamed = [&](const std::string& name) -> const std::string* {
    // The first rename whose old name matches, ignoring case, wins.
    for (const TKostraUmbenennung& r : renames)
      if (SameTextIgnoringCase(r.Alt, name)) return &r.Neu;
    return nullptr;
  };
  int changed = 0;
  for (TElement* e : elements) {
    // Only infiltration facilities and project nodes carry a rain name; every other element is
    // skipped, and each element is counted at most once.
    if (auto* v = dynamic_cast<TVersickerung*>(e)) {
      if (const std::string* neu = renamed(v->Regen)) {
        v->Regen = *neu;
        ++changed;
      }
    } else if (auto* node = dynamic_cast<TNET*>(e)) {
      if (const std::string* neu = renamed(node->DesignRain.Name)) {
        node->DesignRain.Name = *neu;
        ++changed;
      }
    }
  }
  return changed;
}

std::string TKostraEditor::Abbrechen() const {
  // The given name is returned whatever is selected, because nothing was written to the table.
  RequireBrowsing("Abbrechen");
  return givenName_;
}

}  // namespace lomira
