// The editing session of a component form: a copy of the component's master and detail
// records that the form's controls edit field by field, with range checks, recalculation on
// every change, "OK" (post) and "Abbrechen" (restore), the script check and the F4/F5 defaults.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "cad/shapes.h"
#include "design/kostra_editor.h"
#include "model/field_choices.h"
#include "model/project_tables.h"
#include "script/script_check.h"

namespace lomira {

class TElement;
class TK7Model;

// A field of the session's records: the table and the field's position in it.
struct TFormField {
  TTable* table = nullptr;
  int index = -1;
  const TFieldDef& Def() const { return table->Field(index); }
};

// One form's editing of one component. The session owns a private copy of the component's
// records (written by the element's SaveToTables); each accepted change is written to that
// copy, read back into the element (LoadFields) and the element is recalculated from its
// upstream collector. "OK" keeps the change and runs the project's design pass; "Abbrechen"
// (or destroying the session without "OK") puts the element back as it was.
class TFormSession {
 public:
  // shape must be a component shape of model with an element; both outlive the session.
  TFormSession(TK7Model& model, TCadShape& shape);
  ~TFormSession();
  TFormSession(const TFormSession&) = delete;
  TFormSession& operator=(const TFormSession&) = delete;

  TK7Model& Model() { return model_; }
  TCadShape& Shape() { return shape_; }
  TElement& Element() { return *element_; }
  const TElement& Element() const { return *element_; }
  // The component's type code ("RUB", "KEM", "NET", ...).
  const std::string& TypeCode() const { return code_; }
  // The master record (CDSHyd) and the detail table of the type (nullptr for a type without).
  TTable& Master() { return tables_->CDSHyd; }
  TTable* Detail() { return detail_; }
  // The private records; sub-area and rain tables of the component live here too.
  TDataModule1& Tables() { return *tables_; }

  // The field of that name: the master's own fields ("RW", "MEMO", "Script", ...) in the
  // master record, every other name in the detail record; "KOS.<field>" in the project
  // node's rain row. Nothing when none has it.
  std::optional<TFormField> Find(std::string_view name);

  // The text a control shows: the text last typed when it was refused, else the stored value
  // (numbers in their shortest form with decimal comma, dates "dd.mm.yyyy", booleans
  // "TRUE"/"FALSE").
  std::string Text(std::string_view name);
  // Takes a typed text: a number field reads it with the decimal comma (a whole number for an
  // integer field), a text field as it is, a boolean field "TRUE"/"FALSE"/"1"/"0". A text that
  // does not read, or a value outside the field's range, is refused with a German message:
  // the field is marked invalid and the record keeps its value. An accepted value clears the
  // mark and recalculates the component.
  TResult<void> SetText(std::string_view name, std::string_view text);
  TResult<void> SetBoolean(std::string_view name, bool value);
  // The fixed choices of a field (LAGE, GUETE, ZEBEV, ...), or nullptr for a free field. A
  // field with choices takes only their values; anything else is refused like a bad number.
  const TChoiceList* Choices(std::string_view name);
  // The message of a refused field ("" when the field is valid).
  std::string Invalid(std::string_view name) const;
  bool HasInvalid() const { return !invalid_.empty(); }
  // The hint of the status bar on entering a control: "min ..... max" for a number field
  // with a range, "TextFeld" for a text field, "Wählen Sie ein Datum." for a date,
  // "Wählen Sie eine Option." for a boolean, a field with fixed choices and the street lookup;
  // "" for a number without range.
  std::string RangeHint(std::string_view name);

  // --- row lists: the sub-areas of a net or an AEK component (CDSAEK: "Bezeichnung", "AE",
  // "B", "PSI", "Kategorie") and of a natural catchment (CDSHRU: "Bezeichnung", "AE", "CN").
  // Nothing for other kinds.
  TTable* RowTable() { return rows_; }
  // The editable columns of the row list (every field but ID).
  std::vector<std::string> RowFields() const;
  int RowCount() const;
  std::vector<std::string> RowTexts(int row) const;
  // Writes the texts (in RowFields order) into row, or into a new row at the end when row is
  // -1. Every text is checked first; a text that does not read or lies outside the range
  // refuses the whole row with a message naming the column, and nothing is stored.
  // Recalculates the component.
  TResult<void> SetRow(int row, const std::vector<std::string>& texts);
  void DeleteRow(int row);

  // Reads the records into the element and recalculates it from its upstream collector.
  void Recalculate();

  // --- common tabs
  // The script memo, the note memo and the script switch go to the master record (the
  // element takes them on "OK").
  void SetScriptLines(const std::vector<std::string>& lines);
  void SetMemoLines(const std::vector<std::string>& lines);
  void SetScriptActive(bool on);
  std::vector<std::string> ScriptLines();
  std::vector<std::string> MemoLines();
  // "prüfen": compiles and test-runs the script memo; a compiled program is kept for "OK".
  const TScriptCheck& CheckScript();
  bool ScriptChecked() const { return checked_.has_value(); }
  // Tab "Grafik": the shape's position texts (no number: the old value is kept on "OK"), the
  // label position 0 none, 1 right, 2 below, 3 left, 4 above, and a new label font.
  std::string PositionX() const { return posX_; }
  std::string PositionY() const { return posY_; }
  void SetPosition(std::string x, std::string y);
  int TextPosition() const { return textPos_; }
  void SetTextPosition(int item);
  void SetFont(const TCadFont& font);
  // The label font as it will be after "OK": the one chosen, else the shape's.
  TCadFont Font() const { return font_.value_or(shape_.Font); }

  // "OK": refused with a message naming the first invalid field (nothing is stored).
  // Otherwise the change counter rises, the records are posted and read into the element, the
  // checked script replaces the compiled code, the design pass runs from the project node and
  // the shape takes position, label font and label position. The session is then closed.
  TResult<void> Ok();
  // "Abbrechen": the element gets back its inputs, location, script and code of the moment the
  // session opened and is recalculated; the session is then closed.
  void Cancel();
  bool Closed() const { return closed_; }
  // Rows of the rain table renamed while the form is open (the program has already renamed
  // them in the component): the records being edited and the state "Abbrechen" goes back to
  // take the new name of their rain row too, since it is still the same row.
  void FollowRainRenames(const std::vector<TKostraUmbenennung>& renames);

  // F4: the field's current value becomes its default for new components of the project
  // (texts in single quotes, booleans TRUE/FALSE, numbers with decimal comma).
  TResult<void> StoreDefault(std::string_view name);
  // F5: the field's design default becomes its default again and its value; recalculates.
  TResult<void> RestoreDesignDefault(std::string_view name);

 private:
  TTable* ProjectTable(const TTable& own);
  void MarkInvalid(std::string_view name, std::string text, std::string message);
  void ClearInvalid(std::string_view name);
  void Restore();

  TK7Model& model_;
  TCadShape& shape_;
  TElement* element_;
  std::string code_;
  std::unique_ptr<TDataModule1> tables_;    // the records being edited
  std::unique_ptr<TDataModule1> original_;  // the records as the form opened
  std::unique_ptr<TElement> snapshot_;      // the element's inputs as the form opened
  TTable* detail_ = nullptr;
  TTable* extra_ = nullptr;  // the project node's rain row (CDSKOS)
  TTable* rows_ = nullptr;   // the sub-area rows

  struct TInvalid {
    std::string text;
    std::string message;
  };
  std::map<std::string, TInvalid, std::less<>> invalid_;  // by upper-case field name
  std::optional<TScriptCheck> checked_;
  TScriptCheck lastCheck_;
  std::string posX_, posY_;
  int textPos_ = 0;
  std::optional<TCadFont> font_;
  bool closed_ = false;
};

// Reads a number as a form does: decimal comma, blanks around ignored; whole numbers only
// when integer is set. The German refusal names the field by its caption.
TResult<double> ReadFormNumber(std::string_view text, bool integer, std::string_view caption);

}  // namespace lomira
