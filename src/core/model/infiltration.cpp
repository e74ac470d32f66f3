// Infiltration elements: input fields and table rows.
#include "model/infiltration.h"

#include "data/project_tables.h"
#include "model/k7model.h"
#include "model/table_io.h"

namespace lomira {

using namespace table_io;

std::optional<double> TVersickerung::RainFrequency() const {
  const TK7Model* m = Model();
  if (!m) return std::nullopt;
  if (const TSpenden* row = m->Kostra().Find(Regen)) return row->n;
  return std::nullopt;
}

void TVersickerung::AssignFrom(const TElement& other) {
  TElement::AssignFrom(other);
  if (const auto* o = dynamic_cast<const TVersickerung*>(&other); o && o != this) {
    Regen = o->Regen;
    FZ = o->FZ;
  }
}

void TVersickerung::LoadFields(TDataModule1& dm) { TElement::LoadFields(dm); }

TTable& TVersickerung::AppendRow(TDataModule1& dm, TTable& t, const char* rainField) const {
  AppendKeyed(t, dm.CDSHyd);
  if (rainField) PutString(t, rainField, Regen);
  PutFloat(t, "FZ", FZ);
  return t;
}

bool TVersickerung::LocateRow(TDataModule1& dm, TTable& t, const char* rainField) {
  if (!LocateKeyed(t, dm.CDSHyd)) return false;
  if (rainField) Regen = t.AsString(rainField);
  FZ = t.AsFloat("FZ");
  return true;
}

// --- VFL ---------------------------------------------------------------------------------

void TVFL::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  // The surface table has neither a rain row nor a surcharge factor.
  TTable& t = dm.CDSVFL;
  AppendKeyed(t, dm.CDSHyd);
  PutFloat(t, "KF", KF);
  PutFloat(t, "N", N);
  PutFloat(t, "R", R);
  PutInt(t, "D", D);
  t.Post();
}

void TVFL::AssignFrom(const TElement& other) {
  TVersickerung::AssignFrom(other);
  if (const auto* o = dynamic_cast<const TVFL*>(&other)) {
    KF = o->KF;
    N = o->N;
    R = o->R;
    D = o->D;
  }
}

void TVFL::LoadFields(TDataModule1& dm) {
  TVersickerung::LoadFields(dm);
  TTable& t = dm.CDSVFL;
  if (!LocateKeyed(t, dm.CDSHyd)) return;
  KF = t.AsFloat("KF");
  N = t.AsFloat("N");
  R = t.AsFloat("R");
  D = t.AsInteger("D");
}

// --- VBE ---------------------------------------------------------------------------------

void TVBE::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  TTable& t = AppendRow(dm, dm.CDSVBE, "Regen");
  PutFloat(t, "FA", FA);
  PutFloat(t, "LS", LS);
  PutFloat(t, "BS", BS);
  PutFloat(t, "M", M);
  PutFloat(t, "Z", Z);
  PutFloat(t, "KFS", KFS);
  PutFloat(t, "KFB", KFB);
  PutBool(t, "Vorreinigung", Vorreinigung);
  t.Post();
}

void TVBE::AssignFrom(const TElement& other) {
  TVersickerung::AssignFrom(other);
  if (const auto* o = dynamic_cast<const TVBE*>(&other)) {
    FA = o->FA;
    LS = o->LS;
    BS = o->BS;
    M = o->M;
    Z = o->Z;
    KFS = o->KFS;
    KFB = o->KFB;
    Vorreinigung = o->Vorreinigung;
  }
}

void TVBE::LoadFields(TDataModule1& dm) {
  TVersickerung::LoadFields(dm);
  TTable& t = dm.CDSVBE;
  if (!LocateRow(dm, t, "Regen")) return;
  FA = t.AsFloat("FA");
  LS = t.AsFloat("LS");
  BS = t.AsFloat("BS");
  M = t.AsFloat("M");
  Z = t.AsFloat("Z");
  KFS = t.AsFloat("KFS");
  KFB = t.AsFloat("KFB");
  Vorreinigung = t.AsBoolean("Vorreinigung");
}

// --- VMU ---------------------------------------------------------------------------------

void TVMU::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  TTable& t = AppendRow(dm, dm.CDSVMU, "Reihe");
  PutFloat(t, "KF", KF);
  PutFloat(t, "L", L);
  PutFloat(t, "B", B);
  PutFloat(t, "Z", Z);
  PutFloat(t, "M", M);
  t.Post();
}

void TVMU::AssignFrom(const TElement& other) {
  TVersickerung::AssignFrom(other);
  if (const auto* o = dynamic_cast<const TVMU*>(&other)) {
    KF = o->KF;
    L = o->L;
    B = o->B;
    Z = o->Z;
    M = o->M;
  }
}

void TVMU::LoadFields(TDataModule1& dm) {
  TVersickerung::LoadFields(dm);
  TTable& t = dm.CDSVMU;
  if (!LocateRow(dm, t, "Reihe")) return;
  KF = t.AsFloat("KF");
  L = t.AsFloat("L");
  B = t.AsFloat("B");
  Z = t.AsFloat("Z");
  M = t.AsFloat("M");
}

// --- VRI ---------------------------------------------------------------------------------

void TVRI::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  TTable& t = AppendRow(dm, dm.CDSVRI, "Regen");
  PutFloat(t, "KF", KF);
  PutFloat(t, "LR", LR);
  PutFloat(t, "BR", BR);
  PutFloat(t, "HR", HR);
  PutFloat(t, "SR", SR);
  PutFloat(t, "DI", DI);
  PutFloat(t, "DA", DA);
  PutFloat(t, "AAUS", AAUS);
  PutInt(t, "A", A);
  t.Post();
}

void TVRI::AssignFrom(const TElement& other) {
  TVersickerung::AssignFrom(other);
  if (const auto* o = dynamic_cast<const TVRI*>(&other)) {
    KF = o->KF;
    LR = o->LR;
    BR = o->BR;
    HR = o->HR;
    SR = o->SR;
    DI = o->DI;
    DA = o->DA;
    AAUS = o->AAUS;
    A = o->A;
  }
}

void TVRI::LoadFields(TDataModule1& dm) {
  TVersickerung::LoadFields(dm);
  TTable& t = dm.CDSVRI;
  if (!LocateRow(dm, t, "Regen")) return;
  KF = t.AsFloat("KF");
  LR = t.AsFloat("LR");
  BR = t.AsFloat("BR");
  HR = t.AsFloat("HR");
  SR = t.AsFloat("SR");
  DI = t.AsFloat("DI");
  DA = t.AsFloat("DA");
  AAUS = t.AsFloat("AAUS");
  A = t.AsInteger("A");
}

// --- VSC ---------------------------------------------------------------------------------

void TVSC::SaveToTables(TDataModule1& dm) const {
  TElement::SaveToTables(dm);
  TTable& t = AppendRow(dm, dm.CDSVSC, "Regen");
  PutFloat(t, "KF", KF);
  PutFloat(t, "KFF", KFF);
  PutFloat(t, "HR", HR);
  PutFloat(t, "DI", DI);
  PutFloat(t, "DA", DA);
  PutFloat(t, "HF", HF);
  PutFloat(t, "HS", HS);
  t.Post();
}

void TVSC::AssignFrom(const TElement& other) {
  TVersickerung::AssignFrom(other);
  if (const auto* o = dynamic_cast<const TVSC*>(&other)) {
    KF = o->KF;
    KFF = o->KFF;
    HR = o->HR;
    DI = o->DI;
    DA = o->DA;
    HF = o->HF;
    HS = o->HS;
  }
}

void TVSC::LoadFields(TDataModule1& dm) {
  TVersickerung::LoadFields(dm);
  TTable& t = dm.CDSVSC;
  if (!LocateRow(dm, t, "Regen")) return;
  KF = t.AsFloat("KF");
  KFF = t.AsFloat("KFF");
  HR = t.AsFloat("HR");
  DI = t.AsFloat("DI");
  DA = t.AsFloat("DA");
  HF = t.AsFloat("HF");
  HS = t.AsFloat("HS");
}

}  // namespace lomira
