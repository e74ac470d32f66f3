// Infiltration elements: the design of the facilities after DWA-A 138 and what their forms list.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/formats.h"
#include "base/numeric.h"
#include "model/design_rain.h"
#include "model/infiltration.h"
#include "model/k7model.h"

namespace lomira {

namespace {

constexpr double kPi = std::numbers::pi;

// Eight characters wide with two decimals, so 3.14159 is shown as "    3.14".
std::string Fixed(double value) { return Format("%8.2f", value); }

TVersickerungsErgebnis Row(const char* caption, const char* symbol, const char* unit,
                           double value, const char* pattern = "%8.2f") {
  // Each row carries both the formatted text and the raw number, so callers can display one and
  // compute with the other.
  return {caption, symbol, unit, Format(pattern, value), value};
}

}  // namespace

std::string RainDurationText(double minutes) {
  // 45 gives "45 min"; 60 gives "1 h" and 90 gives 1.5 hours, with FloatToStr formatting the
  // fraction.
  if (minutes < 60) return FloatToStr(minutes) + " min";
  return FloatToStr(minutes / 60) + " h";
}

// --- TVersickerung ---------------------------------------------------------------------------

TResult<const TSpenden*> TVersickerung::RainRow() const {
  const TK7Model* m = Model();
  // Without a model, row stays null and the same "not present" error is returned.
  const TSpenden* row = m ? m->Kostra().Find(Regen) : nullptr;
  if (!row) return Fehler(TFehlerKind::Reference, "Die Regenreihe \"" + Regen + "\" ist nicht vorhanden.");
  return row;
}

void TVersickerung::RequiredRates(const TSpenden& row, double a) {
  QSerf = 0;
  // For each duration i, the required rate goes into Rates[i + 1], because Rates[0] holds the
  // available rate. QSerf is reset first so it reflects only this run.
  for (std::size_t i = 0; i < kRainDurations.size(); ++i) {
    // SafeReciprocal: a surcharge factor of 0 leaves the storage out.
    const double stored = 1000 * Volume * SafeReciprocal(60 * kRainDurations[i] * FZ);
    // Example: V = 30 m³, f_Z = 1.2, D = 10 min gives a stored rate of 30000 / 720 = 41.67 l/s.
    // With a = 0.5 ha and r = 200, q = 100 − 41.67 = 58.33 l/s; a negative result is clamped to 0.
    const double q = std::max(0.0, a * row.R[i] - stored);
    Rates[i + 1] = q;
    QSerf = std::max(QSerf, q);
  }
}

TResult<void> TVersickerung::RequiredRates(double a) {
  auto row = RainRow();
  if (!row) {
    // Only entries 1 to 18 are cleared; the available rate in Rates[0] stays as the kind set it.
    std::fill(Rates.begin() + 1, Rates.end(), 0.0);
    QSerf = 0;
    return tl::unexpected(row.error());
  }
  RequiredRates(**row, a);
  return {};
}

double TVersickerung::BeginDesign(const TElement& collector) {
  // The base Calculate must run first, since it fills Sum, whose AUVers value is returned.
  TElement::Calculate(collector);
  Messages.clear();
  Area = Volume = QSerf = 0;
  // Rates[0] is zeroed too, so each kind must set its available rate after this call.
  Rates.fill(0);
  return Sum.AUVers;
}

void TVersickerung::DesignRates(double a) {
  // A failed lookup is not passed on: its message becomes a design note and the rates stay 0.
  if (auto done = RequiredRates(a); !done) Messages.push_back(done.error().message);
}

std::vector<TVersickerungsRegen> TVersickerung::RegenListe() const {
  std::vector<TVersickerungsRegen> rows;
  auto row = RainRow();
  if (!row) return rows;
  rows.reserve(kRainDurations.size());
  // Rates come from the last Calculate; if the row was missing then but exists now, the list shows
  // 0 as the required rate.
  for (std::size_t i = 0; i < kRainDurations.size(); ++i) {
    const double r = (*row)->R[i];
    rows.push_back({RainDurationText(kRainDurations[i]), kRainDurations[i], r, Rates[i + 1],
                    Fixed(r), Fixed(Rates[i + 1])});
  }
  return rows;
}

TVersickerungsGrafik TVersickerung::Grafik() const {
  TVersickerungsGrafik g;
  for (std::size_t i = 0; i < kRainDurations.size(); ++i) {
    g.D[i] = kRainDurations[i];
    g.Erforderlich[i] = Rates[i + 1];
    // Vorhanden repeats Rates[0] at every duration, drawing a flat line against the required
    // curve.
    g.Vorhanden[i] = Rates[0];
    g.Labels[i] = FloatToStr(kRainDurations[i]);
  }
  return g;
}

// --- VFL: surface ------------------------------------------------------------------------------

void TVFL::Calculate(const TElement& collector) {
  const double au = BeginDesign(collector);
  // Without permeability or without rain there is nothing to dimension: the plain formula
  // would give −A_u·10000 through the safe reciprocals.
  if (std::fabs(KF) <= kSafeReciprocalLimit || std::fabs(R) <= kSafeReciprocalLimit) return;
  // Example: KF = 0.0002 and R = 204.6 give 2000 / 409.2 − 1 = 3.888. For A_u = 0.1 ha this yields
  // 1000 / 3.888 = 257.2 m².
  Area = au * 10000 * SafeReciprocal(1e7 * KF * SafeReciprocal(2 * R) - 1);
  // Below kf = 2·r·10^-7 m/s the soil takes less than the rain brings: the formula's negative
  // area is no area at all.
  if (Area < 0) {
    Messages.push_back("Durchlässigkeit zu gering für eine Flächenversickerung (kf < 2 * r * 10^-7 m/s): "
                       "keine Versickerungsfläche möglich");
  }
}

std::vector<TVersickerungsErgebnis> TVFL::Ergebnisse() const {
  // A negative area is shown as "--" with the number 0.
  if (Area < 0) return {{"Versickerungsfläche", "As", "m2", "--", 0}};
  return {Row("Versickerungsfläche", "As", "m2", Area)};
}

// --- VBE: basin --------------------------------------------------------------------------------

void TVBE::Calculate(const TElement& collector) {
  Au = BeginDesign(collector);
  const double k = EffectiveBottomPermeability();
  // Example: LS = 10, BS = 5, M = 2, Z = 1 give Lo = 14, Bo = 9, Area = 50, Ao = 126 and Ab = 76.
  // Volume is then (126 + 50 + 79.37) / 3 = 85.12 m³.
  Lo = LS + 2 * M * Z;
  Bo = BS + 2 * M * Z;
  Area = LS * BS;
  Ao = Lo * Bo;
  Ab = Ao - Area;
  // Frustum of a pyramid; the product is never negative for valid inputs, but a damaged
  // row must not give NaN.
  Volume = Z / 3 * (Ao + Area + std::sqrt(std::max(0.0, Ao * Area)));
  QSmin = Area * k / 2 * 1000;
  // The slopes use KFB, while the bottom uses the effective permeability, which without
  // pre-treatment is a fifth of KFS.
  QSmax = Ab * KFB / 2 * 1000 + QSmin;
  Rates[0] = (QSmin + QSmax) / 2;
  // Volume must be set before DesignRates, because the required rates subtract the storage.
  DesignRates(Au);
}

std::vector<TVersickerungsErgebnis> TVBE::Ergebnisse() const {
  return {Row("undurchlässige Fläche", "Au", "ha", Au),
          Row("Länge oben", "Lo", "m", Lo),
          Row("Breite oben", "Bo", "m", Bo),
          Row("Fläche Sohle", "As", "m2", Area),
          Row("Fläche oben (WSp)", "Ao", "m2", Ao),
          Row("Fläche Böschung", "Ab", "m2", Ab),
          Row("Volumen", "V", "m3", Volume),
          Row("minimale Sickerleistung", "Qs,min", "l/s", QSmin),
          Row("maximale Sickerleistung", "Qs,max", "l/s", QSmax),
          Row("mittlere Sickerleistung", "Qs,m", "l/s", Rates[0]),
          Row("erforderliche Sickerleistung", "Qs,erf", "l/s", QSerf)};
}

// --- VMU: swale --------------------------------------------------------------------------------

void TVMU::Calculate(const TElement& collector) {
  Au = BeginDesign(collector);
  Lo = L;
  Bo = B + 2 * Z * M;
  AUnten = B * L;
  AOben = L * Bo;
  ASi = (AUnten + AOben) / 2;
  Area = ASi;
  Volume = Z * ASi;
  Rates[0] = ASi * KF / 2 * 1000;
  // KF is in m/s, so 2·Z/KF is in seconds; dividing by 3600 gives hours. For Z = 0.3 and KF = 5e-5
  // this is 12000 s, or 3.33 h.
  TE = 2 * Z * SafeReciprocal(KF) / 3600;
  // ASi is in m², and dividing by 10000 converts it to ha, matching A_u.
  DesignRates(Au + ASi / 10000);
}

std::vector<TVersickerungsErgebnis> TVMU::Ergebnisse() const {
  return {Row("undurchlässige Fläche", "Au", "ha", Au),
          Row("Länge oben", "Lo", "m", Lo),
          Row("Breite oben", "Bo", "m", Bo),
          Row("Fläche unten", "Au", "m2", AUnten),
          Row("Fläche oben", "Ao", "m2", AOben),
          Row("Sickerfläche", "ASi", "m2", ASi),
          Row("Volumen", "V", "cbm", Volume),
          Row("mittlere Sickerleistung", "QSm", "l/s", Rates[0]),
          Row("erforderliche Sickerleistung", "QS", "l/s", QSerf),
          Row("Entleerungszeit", "TE", "h", TE)};
}

// --- VRI: trench -------------------------------------------------------------------------------

void TVRI::Calculate(const TElement& collector) {
  Au = BeginDesign(collector);
  // A DI of 0 means no pipes, so the trench gravel's coefficient SR applies unchanged.
  if (DI == 0) {
    SRR = SR;
  } else {
    // The pipes' inner volume stores fully, their walls not at all.
    const double cross = BR * HR;
    SRR = SR * (cross + A * kPi / 4 * (DI * DI * SafeReciprocal(SR) - DA * DA)) *
          SafeReciprocal(cross);
  }
  // With the defaults, BRs = 2.5 + 0.5 = 3.0 m and Area = 3.0 · 35.5 = 106.5 m².
  BRs = BR + HR / 2;
  Area = BRs * LR;
  Volume = BR * HR * LR * SRR;
  Rates[0] = Area * KF / 2 * 1000;
  Auslassflaeche = A * AAUS * LR;
  DesignRates(Au);
}

std::vector<TVersickerungsErgebnis> TVRI::Ergebnisse() const {
  return {Row("versickerungswirksame Breite", "BRs", "m", BRs),
          Row("Versickerungsfläche", "As", "m2", Area),
          Row("Speichervolumen", "V", "cbm", Volume),
          Row("mittlere Sickerleistung", "QSm", "l/s", Rates[0]),
          Row("erforderliche Sickerleistung", "QS", "l/s", QSerf)};
}

// --- VSC: shaft --------------------------------------------------------------------------------

void TVSC::Calculate(const TElement& collector) {
  Au = BeginDesign(collector);
  // The area is the bottom circle plus half the wall area. For DA = 1.2 and HR = 2.34 this is
  // 1.131 + 4.411 = 5.54 m².
  Area = kPi * DA * DA / 4 + kPi * DA * HR / 2;
  Volume = HR * kPi * DI * DI / 4;
  Rates[0] = Area * KF / 2 * 1000;
  KFFerf = KF * (DA * DA + 2 * DA * HR) * SafeReciprocal(DI * DI);
  // The required depths are HR plus fixed allowances of 1.5, 2.0 and 2.5 m.
  HSA = HR + 1.5;
  HSB = HR + 2.0;
  HFerf = HR + 2.5;
  DesignRates(Au);
}

std::vector<TVersickerungsErgebnis> TVSC::Ergebnisse() const {
  return {Row("Versickerungsfläche", "AS", "m2", Area),
          Row("Volumen", "V", "m3", Volume),
          Row("mittlere Versickerungsleistung", "QSm", "l/s", Rates[0]),
          Row("erforderliche Sickerleistung", "QS", "l/s", QSerf),
          Row("erf. Durchlässigkeit Filterschicht", "kfF", "m/s", KFFerf, "%9.6f"),
          Row("erforderliche Schachttiefe Typ A", "hS(A)", "m", HSA),
          Row("erforderliche Schachttiefe Typ B", "hS(B)", "m", HSB),
          Row("erforderlicher Flurabstand", "hF", "m", HFerf)};
}

}  // namespace lomira
