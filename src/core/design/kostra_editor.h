// The rain dialog "Regenspenden" without its window: the lines of the rain table as the list
// shows them, the edit panel, and the rebuild of the table on "OK".
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "model/design_rain.h"

namespace lomira {
class TElement;
}

namespace lomira {

// Values of one line besides the name: n, then the 18 intensities in duration order.
inline constexpr int kKostraWerte = 19;
// Longest row name, characters (field `Name` of the edit buffer CDSKOS).
inline constexpr std::size_t kKostraNameLength = 32;

// Column headings of the list: "Name", "n", "5 min" … "90 min", "2 h" … "72 h".
extern const std::array<const char*, 1 + kKostraWerte> kKostraSpalten;
// Labels of the edit panel's fields in the same order: "Name", "Häufigkeit n", "5 min" …
extern const std::array<const char*, 1 + kKostraWerte> kKostraFelder;

// One line of the list: the texts it shows (numbers with "0.00" when they come from the
// table, as typed when they come from the edit panel).
struct TKostraZeile {
  std::string Name;
  std::array<std::string, kKostraWerte> Werte;  // n, R5 … R4320
};

// A row renamed in the dialog.
struct TKostraUmbenennung {
  std::string Alt;
  std::string Neu;
};

// The dialog's state: browsing the lines, or editing the selected one in the panel. Nothing
// reaches the rain table before Ok(). Calling an operation that the state does not offer
// (Ok while editing, Uebernehmen while browsing) is a programming error (std::logic_error).
class TKostraEditor {
 public:
  // Opens on table with the line named givenName selected (found without regard to case;
  // none when the table has no such row). The table must outlive the editor.
  TKostraEditor(TKostraList& table, std::string givenName);

  const std::vector<TKostraZeile>& Zeilen() const { return zeilen_; }
  int Selected() const { return selected_; }  // -1: no line selected
  bool Editing() const { return editing_; }

  // Selects line i while browsing; an index that names no line clears the selection.
  void Select(int i);

  // "&Ändern...": available while browsing with a selected line. Fills the panel with the
  // texts of the selected line and enters editing. False when not available.
  bool CanAendern() const { return !editing_ && selected_ >= 0; }
  bool Aendern();

  // "&Neu...": available while browsing. Appends a line for a new row, selects it and opens
  // the panel on it with an empty name and the values of the line selected before (zeros when
  // none was). "&Verwerfen" removes the line again; "&Übernehmen" keeps it for "&OK".
  bool CanNeu() const { return !editing_; }
  bool Neu();

  // Panel fields: 0 = "Name", 1 = "Häufigkeit n", 2 … 19 = the durations.
  const std::string& PanelText(int field) const;
  void SetPanelText(int field, std::string text);
  // Status-line hint on entering a panel field: "TextFeld" for the name, "0 ..... 1" for n,
  // "0 ..... 1000" for the intensities.
  static std::string RangeHint(int field);

  // "&Übernehmen": checks the panel and writes its texts into the selected line, then
  // returns to browsing with the line still selected. Refusals (the panel stays open, the
  // line is unchanged), first failing field first: a name that is empty after trimming
  // ("Sie müssen der Regenreihe einen Namen geben."), a name that another line already has,
  // compared without regard to case ("Eine Regenreihe mit diesem Namen existiert bereits."),
  // a text that is no number ("Im Feld \"5 min\" steht keine gültige Zahl."), a value outside
  // its field's range (the data layer's range message). The name is stored trimmed and cut to
  // kKostraNameLength characters; the numbers stay as typed.
  TResult<void> Uebernehmen();
  // "&Verwerfen": leaves editing; the line is unchanged (a line just added by Neu goes away).
  void Verwerfen();

  // "&OK" (while browsing): rebuilds the rain table from the lines in list order and returns
  // the selected line's name (the given name when no line is selected). Lines nobody changed
  // keep their row exactly; changed lines take the typed values at full precision (the list
  // shows two decimals, the table keeps what was typed). When a line text does not read as a
  // number the table is left as it was and the message names the line and the field.
  TResult<std::string> Ok();
  // The rows renamed in the panel so far: old name (as the table had it) and new name.
  std::vector<TKostraUmbenennung> Umbenennungen() const;
  // "&Abbrechen" (while browsing): the table is unchanged; returns the given name.
  std::string Abbrechen() const;

 private:
  void RequireBrowsing(const char* operation) const;

  TKostraList& table_;
  std::string givenName_;
  std::vector<TKostraZeile> zeilen_;
  std::vector<TSpenden> original_;  // the table's rows at opening, by line
  std::vector<bool> edited_;        // lines taken over from the panel
  bool panelOnNewLine_ = false;     // the panel edits a line that Neu appended
  int selectedBeforeNew_ = -1;
  int selected_ = -1;
  bool editing_ = false;
  TKostraZeile panel_;
};

// After "OK": every infiltration component whose row name Regen names a renamed row (without
// regard to case) takes the new name, and a project node's design rain row takes it too, so
// that no component loses its rain. Returns the number of components changed.
int FollowRainRenames(const std::vector<TKostraUmbenennung>& renames,
                      const std::vector<TElement*>& elements);

// Reads a text typed into a number field: the decimal comma, or failing that a point.
// Nothing for a text that is no (finite) number.
std::optional<double> ReadTypedNumber(std::string_view text);

// A value rounded to two decimals the way the list shows it ("0.00").
double RoundAsShown(double value);

}  // namespace lomira
