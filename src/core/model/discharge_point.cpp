// Discharge point: input fields, table record and export columns.
#include "model/discharge_point.h"

#include <variant>
#include <vector>

#include "base/numbers.h"
#include "data/project_tables.h"
#include "model/nodes.h"
#include "model/table_io.h"

namespace lomira {

using namespace table_io;

namespace {

std::string Join(const std::vector<std::string>& items, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += sep;
    out += items[i];
  }
  return out;
}

std::string Header(std::initializer_list<const char*> columns, std::string_view sep) {
  std::string out = "ELEMENT";
  for (const char* c : columns) {
    out += sep;
    out += c;
  }
  return out;
}

std::string Num(double v) { return ExportNumber(v); }

}  // namespace

// --- TEST --------------------------------------------------------------------------------

namespace {

using TESTMember = std::variant<double TESTInput::*, int TESTInput::*, bool TESTInput::*,
                                std::string TESTInput::*>;
struct TESTField {
  const char* field;
  TESTMember member;
};

// The fields of CDSEst that map one to one onto the input (LAGE, X, QD and Volumen aside).
const std::vector<TESTField>& ESTFields() {
  using I = TESTInput;
  static const std::vector<TESTField> fields = {
      {"KST", &I::KST},
      {"BSO", &I::BSO},
      {"BWSP", &I::BWSP},
      {"HB", &I::HB},
      {"HMNQ", &I::HMNQ},
      {"VMNQ", &I::VMNQ},
      {"AE0", &I::AE0},
      {"_MNQ", &I::SpendeMNQ},
      {"_HQ1", &I::SpendeHQ1},
      {"LQUELL", &I::LQUELL},
      {"QUELLE", &I::QUELLE},
      {"QUELLLAUF", &I::QUELLLAUF},
      {"TEMPORAER", &I::TEMPORAER},
      {"ORGANISCH", &I::ORGANISCH},
      {"STAU", &I::STAU},
      {"T", &I::T},
      {"GUETE", &I::GUETE},
      {"STRUKTUR", &I::STRUKTUR},
      {"EUTROPH", &I::EUTROPH},
      {"SOLO", &I::SOLO},
      {"SOLU", &I::SOLU},
      {"LEN", &I::LEN},
      {"BSB", &I::BSB},
      {"NH4", &I::NH4},
      {"AFS", &I::AFS},
      {"CSB", &I::CSB},
      {"PH", &I::PH},
      {"ALK", &I::ALK},
      {"SO", &I::SO},
      {"SU", &I::SU},
      {"LO", &I::LO},
      {"DIVERSITAETO", &I::DIVERSITAETO},
      {"DIVERSITAETU", &I::DIVERSITAETU},
      {"STRUKTURENO", &I::STRUKTURENO},
      {"STRUKTURENU", &I::STRUKTURENU},
      {"MAKROPHYTENO", &I::MAKROPHYTENO},
      {"MAKROPHYTENU", &I::MAKROPHYTENU},
      {"AUFUNDABO", &I::AUFUNDABO},
      {"AUFUNDABU", &I::AUFUNDABU},
      {"AUFWANDER", &I::AUFWANDER},
      {"SOEH", &I::SOEH},
      {"SUEH", &I::SUEH},
      {"SUEH2", &I::SUEH2},
      {"ZUSAMMENFLUESSEO", &I::ZUSAMMENFLUESSEO},
      {"ZUSAMMENFLUESSEU", &I::ZUSAMMENFLUESSEU},
      {"N", &I::N},
      {"SUBSTRATO", &I::SUBSTRATO},
      {"SUBSTRATU", &I::SUBSTRATU},
      {"WBP_ERHOBEN", &I::WBP_ERHOBEN},
      {"WBP1StrukturO", &I::WBP1StrukturO},
      {"WBP1StrukturU", &I::WBP1StrukturU},
      {"WBP1ZuflussO", &I::WBP1ZuflussO},
      {"WBP1ZuflussU", &I::WBP1ZuflussU},
      {"WBP1AufUndAb", &I::WBP1AufUndAb},
      {"WBP1Aufwander", &I::WBP1Aufwander},
      {"Abflussdrosselung", &I::Abflussdrosselung},
      {"Salmoniden", &I::Salmoniden},
  };
  return fields;
}

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

double TEST::EutrophPHRaise() const {
  if (EUTROPH == "1" || EUTROPH == "2") return 0.5;
  if (EUTROPH == "3") return 1.0;
  return 0.0;
}

double TEST::EutrophDeficitShare() const {
  if (EUTROPH == "1" || EUTROPH == "2") return 0.2;
  if (EUTROPH == "3") return 0.4;
  return 0.0;
}

std::string TEST::ExportHeader(std::string_view sep) const {
  return Header(
      {"Sohle oben", "Sohle unten", "Länge", "Abflussdrosselung", "QD", "maxQKUE", "Volumen",
       "Sohlbreite", "Böschungshöhe", "Spiegelbreite", "Stricklerwert", "Fließtiefe bei MNQ",
       "Fließgeschwindigkeit bei MNQ", "AEo", "MNq", "Hq1", "Quellabstand", "x", "Lage",
       "cv BSB5", "cv NH4-N", "cv AFS 63", "cv pH", "cv ALK", "QUELLE", "QUELLLAUF", "TEMPORAER",
       "ORGANISCH", "STAU", "SALMONIDEN", "GUETE", "STRUKTURGUETE", "EUTROPH", "LAGE", "D0",
       "WBP: Struktur O", "WBP: Struktur U", "WBP: Aufwander", "WBP: AufUndAb", "WBP: Zufluss O",
       "WBP: Zufluss U", "WBP: Punkte", "WBP: N", "MNQ", "HQ1"},
      sep);
}

std::string TEST::ExportValues(std::string_view sep) const {
  const TNET* node = ProjectNode();
  const double d0 = node ? EutrophDeficitShare() * node->O2SatProject : 0.0;
  const std::string lage = std::to_string(LAGE);
  return Join({Num(SOLO),         Num(SOLU),          Num(LEN),
               BoolText(Abflussdrosselung), Num(QM),  Num(MaxQKUE),
               std::to_string(V), Num(BSO),           Num(HB),
               Num(BWSP),         Num(KST),           Num(HMNQ),
               Num(VMNQ),         Num(AE0),           Num(SpendeMNQ),
               Num(SpendeHQ1),    Num(LQUELL),        Num(X),
               lage,              Num(Background.BSB), Num(Background.NH4),
               Num(Background.AFS), Num(Background.PHQ), Num(Background.ALK),
               BoolText(QUELLE),  BoolText(QUELLLAUF), BoolText(TEMPORAER),
               BoolText(ORGANISCH), BoolText(STAU),   BoolText(Salmoniden),
               GUETE,             STRUKTUR,           EUTROPH,
               lage,              Num(d0),            WBP1StrukturO,
               WBP1StrukturU,     WBP1Aufwander,      WBP1AufUndAb,
               BoolWord(WBP1ZuflussO), BoolWord(WBP1ZuflussU), Num(WBPPunkte),
               Num(WBPN),         Num(MNQ()),         Num(HQ1())},
              sep);
}

void TEST::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  TTable& t = dm.CDSEst;
  t.Append();
  const TESTInput& in = *this;
  for (const TESTField& f : ESTFields()) {
    std::visit(Overloaded{[&](double TESTInput::*m) { PutFloat(t, f.field, in.*m); },
                          [&](int TESTInput::*m) { PutInt(t, f.field, in.*m); },
                          [&](bool TESTInput::*m) { PutBool(t, f.field, in.*m); },
                          [&](std::string TESTInput::*m) { PutString(t, f.field, in.*m); }},
               f.member);
  }
  PutString(t, "LAGE", std::to_string(LAGE));
  PutFloat(t, "X", X);
  PutFloat(t, "QD", QM);
  PutInt(t, "Volumen", V);
  t.Post();
}

void TEST::AssignFrom(const TElement& other) {
  TBauwerk::AssignFrom(other);
  const auto* o = dynamic_cast<const TEST*>(&other);
  if (!o || o == this) return;
  static_cast<TESTInput&>(*this) = static_cast<const TESTInput&>(*o);
}

void TEST::LoadFields(TDataModule1& dm) {
  TElement::LoadFields(dm);
  const TTable& t = dm.CDSEst;
  if (!t.HasCurrent()) return;
  TESTInput& in = *this;
  for (const TESTField& f : ESTFields()) {
    std::visit(Overloaded{[&](double TESTInput::*m) { in.*m = t.AsFloat(f.field); },
                          [&](int TESTInput::*m) { in.*m = t.AsInteger(f.field); },
                          [&](bool TESTInput::*m) { in.*m = t.AsBoolean(f.field); },
                          [&](std::string TESTInput::*m) { in.*m = t.AsString(f.field); }},
               f.member);
  }
  LAGE = static_cast<int>(ParseInteger(t.AsString("LAGE")).value_or(0));
  X = t.IsNull("X") ? 0.1 : t.AsFloat("X");  // a blank x reads as 0.1
  QM = t.AsFloat("QD");
  V = t.AsInteger("Volumen");
}

}  // namespace lomira
