// lomira21-cli proof: opens a project, runs the design pass and prints the result lists and
// the messages of its components, one tab-separated row each, numbers with a decimal point.
#include "proof_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "project/app_paths.h"
#include "project/project_session.h"
#include "design/proof_rows.h"
#include "model/k7model.h"
#include "input_check.h"

namespace lomira::cli {
namespace {

// A cell never breaks the row: tabs and line breaks become blanks.
std::string Cell(std::string text) {
  // Example: "a\tb\n" becomes "a b ", which keeps the six-column layout intact.
  for (char& c : text) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

// Cells are joined with tabs and the row ends with a newline. An empty list yields just "\n".
void AppendRow(std::string& out, const std::vector<std::string>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += '\t';
    out += Cell(cells[i]);
  }
  out += '\n';
}

// Each proof row becomes six cells headed by the element's name and type code. A section fills
// only the caption. A number is written at full precision. A message puts "Meldung" in the caption
// column and its text in the value column.
void AppendProof(std::string& out, const TElement& element) {
  const std::string name = element.Name();
  const std::string kind = element.TypeCode();
  for (const TProofRow& row : ProofRows(element)) {
    switch (row.Kind) {
      case TProofRow::TKind::Section:
        AppendRow(out, {name, kind, row.Caption, "", "", ""});
        break;
      case TProofRow::TKind::Number:
        AppendRow(out, {name, kind, row.Caption, row.Symbol, FormatRoundTrip(row.Number),
                        row.Unit});
        break;
      case TProofRow::TKind::Text:
        AppendRow(out, {name, kind, row.Caption, row.Symbol, row.Text, row.Unit});
        break;
      case TProofRow::TKind::Message:
        AppendRow(out, {name, kind, "Meldung", "", row.Text, ""});
        break;
    }
  }
}

// Binds its project and optional component to members at construction; Run uses them after
// parsing.
class TProofCommand : public TCliCommand {
 public:
  explicit TProofCommand(CLI::App& app) {
    sub_ = app.add_subcommand(
        "proof",
        "Öffnet das Projekt, rechnet die Bemessung und gibt die Ergebnislisten und Meldungen "
        "der Komponenten tabulatorgetrennt auf der Standardausgabe aus (Zahlen mit "
        "Dezimalpunkt)");
    sub_->footer(
        "Ausgabe: jede Komponente außer den Regenschreibern in Rechenreihenfolge, oder nur die "
        "genannte. Erste Zeile: Element, Typ, Bezeichnung, Symbol, Wert, Einheit (Typ = "
        "Kürzel wie RUB, EST).\n"
        "Je Komponente zuerst ihre Ergebnislisten: eine Überschrift hat nur die Bezeichnung "
        "(Symbol, Wert und Einheit leer); Werte sind Zahlen mit Dezimalpunkt in voller "
        "Genauigkeit, Textwerte wie \"hoch\" oder \"--\" stehen als Text; Zeilen der "
        "Ergebnisleiste tragen ihr Kennzeichen in der Spalte Symbol.\n"
        "Danach ihre Meldungen: Bezeichnung \"Meldung\", Symbol leer, der Text in der Spalte "
        "Wert, Einheit leer.\n"
        "Exit-Status: 0 ausgegeben, 1 ausgegeben, aber Werte außerhalb ihres zulässigen "
        "Bereichs oder Verbindungen zu fehlenden Komponenten (auf der Standardfehlerausgabe), "
        "2 fehlerhafte Eingabe oder unbekannte Komponente.");
    GermanHelp(*sub_);
    sub_->add_option("PROJEKT", project_, "Projektdatei (.L21, ältere Formate .MOD und .TRE)")
        ->required()
        ->type_name("DATEI");
    // Optional positional: left empty, every component in computation order is printed.
    sub_->add_option("KOMPONENTE", component_,
                     "Name der Komponente, deren Nachweis allein ausgegeben wird (Groß- und "
                     "Kleinschreibung gleichgültig)")
        ->type_name("NAME");
  }

  bool Parsed() const override { return sub_->parsed(); }

  int Run() override {
    // Not quiet, so the load protocol of the project also appears on stderr.
    TProjectSession session(TAppPaths::FromEnvironment(), ConsoleFileUi(project_, false));
    if (!session.Open(project_)) return kExitBadInput;
    auto* model = dynamic_cast<TK7Model*>(session.CurrentModel());
    if (!model) return BadInput(project_ + ": Das Projekt kann nicht geöffnet werden");
    // The design pass runs before any proof rows are read, so the rows hold its results.
    model->DesignSystem();

    std::vector<const TElement*> elements;
    if (!component_.empty()) {
      // A negative index, or an entry with no element, both end in status 2 with the message
      // below.
      const int index = model->ElementListIndexOf(component_);
      const TElement* element =
          index >= 0 ? ElementOf(model->ElementList()[static_cast<std::size_t>(index)].Shape)
                     : nullptr;
      if (!element) {
        return BadInput(project_ + ": Die Komponente „" + component_ +
                        "“ ist im Projekt nicht vorhanden");
      }
      elements.push_back(element);
    } else {
      // Rain gauges have no design of their own; named, they show their empty lists.
      const TRunOrder order = model->ComputationOrder();
      elements.assign(order.Elements.begin(), order.Elements.end());
    }

    std::string out;
    // The header row comes first. The whole output is built in one string and written once.
    AppendRow(out, {"Element", "Typ", "Bezeichnung", "Symbol", "Wert", "Einheit"});
    for (const TElement* element : elements) AppendProof(out, *element);
    std::fwrite(out.data(), 1, out.size(), stdout);
    // The input check runs after the table is written, so status 1 still comes with full output on
    // stdout and the faults on stderr.
    return ReportInputFaults(*model, project_) ? kExitOk : kExitCheckFailed;
  }

 private:
  CLI::App* sub_ = nullptr;
  std::string project_;
  std::string component_;
};

}  // namespace

// The caller keeps the command until after parsing, then checks Parsed() before calling Run().
std::unique_ptr<TCliCommand> AddProofCommand(CLI::App& app) {
  return std::make_unique<TProofCommand>(app);
}

}  // namespace lomira::cli
