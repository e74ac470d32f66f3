/*
 * Defines the field layout of a component's HYD row in the project packet, with the type rows
 * nested below it, and finishes a project read. HydPacketFields combines the private field-list
 * helpers into one tree: NET carries KOS, SWGL and FWGL; BAU carries EST and OMA; KEZ carries AES.
 * FinishProjectRead runs once the shapes are loaded and acts only on a TK7Model.
 */
#include "data/project_elements.h"

#include "cad/model.h"
#include "cad/shapes.h"
#include "data/project_rows.h"
#include "model/k7model.h"

namespace lomira {

namespace {

using fld::Bool;
using fld::Date;
using fld::Flt;
using fld::Int;
using fld::Memo;
using fld::Nested;
using fld::Str;

// PAR rows: a name of up to 32 characters, a three-character Art text and then ten float values,
// in this order.
TFieldList ParFields() {
  return {Str("Name", 32), Str("Art", 3), Flt("Q"),  Flt("BSB"), Flt("NH4"), Flt("AFS"),
          Flt("CSB"),      Flt("PH"),     Flt("ALK"), Flt("DO2"), Flt("xxx"), Flt("T")};
}

TFieldList KosFields() {
  TFieldList f = {Str("Name", 32)};
  // Each name in this list becomes one float column after Name, so a KOS row has 19 fields.
  for (const char* d : {"R5m", "R10m", "R15m", "R20m", "R30m", "R45m", "R60m", "R90m", "R2h", "R3h",
                        "R4h", "R6h", "R9h", "R12h", "R18h", "R24h", "R48h", "R72h"}) {
    f.push_back(Flt(d));
  }
  return f;
}

TFieldList SwglFields() {
  TFieldList f = {Int("Nr"), Str("Name", 32)};
  // Nr, Name and 24 float columns H0 to H23, 26 fields in all.
  for (int h = 0; h <= 23; ++h) f.push_back(Flt("H" + std::to_string(h)));
  return f;
}

TFieldList FwglFields() {
  TFieldList f = {Int("Nr"), Str("Name", 32)};
  // Nr, Name and 12 float columns H1 to H12; unlike SWGL the numbering starts at 1, so there is no
  // H0 column here.
  for (int m = 1; m <= 12; ++m) f.push_back(Flt("H" + std::to_string(m)));
  return f;
}

// Each NET row carries its own KOS, SWGL and FWGL tables through the three nested fields at the
// end.
TFieldList NetRowFields() {
  return {Str("NUMMER", 20), Str("PROJEKTNAME", 40), Str("AUFTRAGGEBER", 40), Str("VARIANTE", 40),
          Date("DATUM"), Flt("R15"), Flt("HNA"), Flt("PSIA"), Int("ZEBEV"), Bool("NAM"),
          Flt("cS"), Flt("cI"), Flt("cM"), Int("crCSB"), Int("ckCSB"), Int("ctAFS63"),
          Int("ckAFS63"), Flt("Temperatur"),
          Nested("KOS", KosFields()), Nested("SWGL", SwglFields()), Nested("FWGL", FwglFields())};
}

TFieldList KezRowFields() {
  return {Flt("AEK"), Int("B"), Flt("NGM"), Flt("Q1"), Flt("WS"), Flt("ED"), Flt("X"), Flt("QG"),
          Flt("AG"), Flt("BG"), Flt("QF"), Flt("PQRT24"), Flt("PSI"), Flt("TF"), Flt("PSIe"),
          Int("SWGL"), Int("FWGL"), Flt("K"), Int("N"), Flt("PSIa"), Flt("MV"), Flt("BV"),
          Nested("AES", {Str("Name", 32), Flt("AE"), Int("B"), Flt("fD"), Int("Kategorie")})};
}

TFieldList EstRowFields() {
  return {Flt("KST"), Flt("BSO"), Flt("BWSP"), Flt("HB"), Flt("HMNQ"), Flt("VMNQ"), Flt("AEO"),
          Flt("_MNQ"), Flt("_HQ1"), Flt("LQUELL"), Bool("QUELLE"), Bool("QUELLLAUF"),
          Bool("TEMPORAER"), Bool("ORGANISCH"), Bool("STAU"), Str("GUETE", 6),
          Str("STRUKTUR", 1), Str("EUTROPH", 1), Flt("SOLO"), Flt("SOLU"), Flt("LEN"), Int("SO"),
          Int("SU"), Int("LO"), Int("StrukturO"), Int("StrukturU"), Bool("ZuflussO"),
          Bool("ZuflussU"), Int("AufUndAb"), Int("Aufwander"), Flt("X"),
          Bool("Abflussdrosselung"), Flt("QD"), Int("Volumen"), Int("Lage"), Bool("Salmoniden")};
}

TFieldList BauRowFields() {
  return {Flt("QD"), Int("V"), Bool("Nebenschluss"), Flt("MaxQKUE"), Flt("O2DefizitBUE"),
          Flt("O2DefizitKUE"), Flt("Ased"), Flt("rkrit"), Flt("xDI"),
          Nested("EST", EstRowFields()), Nested("OMA", {Flt("N"), Str("ART", 60)})};
}

}  // namespace

TFieldList HydPacketFields() {
  return {Str("VON", 32), Str("BIS", 32), Str("TYP", 3), Flt("RW"), Flt("HW"), Flt("GELAENDE"),
          Str("MEMO", 512), Str("STRASSE", 32), Memo("Script"), Bool("ScriptAktiv"),
          Nested("NET", NetRowFields()), Nested("REG", {Str("FileName", 256)}),
          Nested("BAU", BauRowFields()), Nested("CON", {Flt("TF")}),
          Nested("KEZ", KezRowFields()), Nested("PAR", ParFields())};
}

void WriteComponentRows(const TCadShape& /*shape*/, const TProjectData& /*data*/, TTable& hyd) {
  TRowBuilder b(hyd);
  b.AppendTo(hyd);
}

TResult<void> ReadComponentRows(TCadModel& /*model*/, TCadShape& /*shape*/, const TTable* /*hyd*/,
                                TProjectData& /*data*/, std::vector<std::string>& /*protocol*/) {
  return {};
}

void FinishProjectRead(TCadModel& model) {
  // Any other model type returns at once and keeps its Loading flag and modification count. For a
  // TK7Model both are cleared before the current-net check, so they are reset even when no
  // recalculation follows; with a current net, Recalculate then runs two times in a row.
  auto* k7 = dynamic_cast<TK7Model*>(&model);
  if (!k7) return;
  k7->Loading = false;
  k7->ModificationCount = 0;
  if (!k7->CurrentNet()) return;
  k7->Recalculate();
  k7->Recalculate();
}

}  // namespace lomira
