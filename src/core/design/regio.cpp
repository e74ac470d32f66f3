// The regionalisation calculator "Regionalisierungs-Rechner".
#include "design/regio.h"

#include <cmath>
#include <initializer_list>

#include "base/formats.h"
#include "base/numeric.h"
#include "design/kostra_editor.h"  // ReadTypedNumber

namespace lomira {

// The order matches TRegioFeld, which Eingabefehler uses as the index.
const std::array<TRegioEingabeInfo, 4> kRegioEingaben = {{
    {"Einzugsgebietsgröße", "AEo", "km2"},
    {"Gewässerlänge + Hanglänge", "L", "m"},
    {"Höhendifferenz", "dH", "m"},
    {"CN-Wert", "CN", "-"},
}};

const char* const kRegioHinweis =
    "alle Angaben sind bezogen auf das Gesamteinzugsgebiet von der Quelle bis zur betrachteten "
    "Einleitungsstelle";
const char* const kRegioErgebnisLabel = "Hq1,pnat";
const char* const kRegioErgebnisEinheit = "l/(s*km2)";
const char* const kRegioFehlerText = "Error";

const char* const kCNTabellenTitel =
    "CN-Werte in Abhängigkeit von Bodentyp und Bodennutzung für Bodenfeuchteklasse II";
const std::array<const char*, 5> kCNSpalten = {"Bodennutzung", "A", "B", "C", "D"};
// The first row reads 86 under B and 81 under C, as the reference table prints it.
const std::array<TCNZeile, 11> kCNTabelle = {{
    {"Ödland ohne nennenswerten Bewuchs", {77, 86, 81, 94}},
    {"Hackfrüchte", {70, 80, 87, 90}},
    {"Getreide, Futterpflanzen", {64, 76, 84, 88}},
    {"Weide (normal)", {49, 69, 79, 84}},
    {"Weide (karg)", {68, 79, 86, 89}},
    {"Dauerwiese", {30, 58, 71, 78}},
    {"Wald (stark aufgelockert)", {45, 66, 77, 83}},
    {"Wald (mitteldicht)", {36, 60, 73, 79}},
    {"Wald (dicht)", {25, 55, 70, 77}},
    {"Feldwege, befestigt", {74, 84, 90, 92}},
    {"undurchlässige Flächen (z. B. Straßen)", {100, 100, 100, 100}},
}};
const std::array<const char*, 4> kBodentypen = {
    " Bodentyp A: Boden mit großem Versickerungsvermögen, auch nach starker Befeuchtung, z. B. "
    "tiefgründige Sande und Kiese",
    "Bodentyp B: Böden mit mittlerem Versickerungsvermögen. Tiefe bis mäßige Böden mit feiner bis "
    "grober Textur, z. B. mitteltiefe Sandböden, Löß und (schwach) lehmiger Sand",
    "Bodentyp C: Böden mit geringem Versickerungsvermögen. Böden mit feiner bis mäßig feiner "
    "Textur oder mit wasserstauender Schicht, z. B. flache Sandböden und sandiger Lehm ",
    "Bodentyp D: Böden mit sehr geringem Versickerungsvermögen. Tonböden, sehr flache Böden über "
    "nahezu undurchlässigem Material, Böden mit dauernd sehr hohem Grundwasserspiegel",
};

namespace {

// The kind defaults to Range; Rechnen passes Syntax for a text that is not a number.
tl::unexpected<TFehler> Eingabefehler(TRegioFeld feld, TFehlerKind kind = TFehlerKind::Range) {
  return Fehler(kind, std::string("Eingabefehler: ") +
                kRegioEingaben[static_cast<std::size_t>(feld)].Label);
}

}  // namespace

TResult<TRegioWerte> BerechneHq1pnat(double AEo, double L, double dH, double CN,
                                     const TSpenden& rain) {
  TRegioWerte w;
  w.AEo = AEo;
  w.L = L;
  w.dH = dH;
  w.CN = CN;
  const TRegioFeld order[] = {TRegioFeld::AEo, TRegioFeld::L, TRegioFeld::dH, TRegioFeld::CN};
  const double values[] = {AEo, L, dH, CN};
  // Written as !(v > 0) so that NaN is refused as well as zero and negative values.
  for (std::size_t i = 0; i < 4; ++i)
    if (!(values[i] > 0.0)) return Eingabefehler(order[i]);

  // Every failure of the formulas is reported against the last input read.
  const auto failed = [] { return Eingabefehler(TRegioFeld::CN); };
  // A curve number above 100 would give a negative retention and a meaningless runoff.
  if (CN > 100.0) return failed();

  // For example, L = 1000 m and dH = 10 m give dH/L = 0.01, 1000^0.77 ≈ 204.2 and 0.01^−0.385 ≈
  // 5.89, so tc ≈ 0.02 · 204.2 · 5.89 ≈ 24.1 min.
  w.tc = 0.02 * std::pow(L, 0.77) * std::pow(dH * SafeReciprocal(L), -0.385);
  // With AEo of 15 km² or more, the 24.1 min of the example becomes about 16.8 min.
  if (AEo >= 15.0) w.tc *= 0.7;
  if (!std::isfinite(w.tc)) return failed();
  w.r = RainIntensity(rain, w.tc);
  // r · 60 · tc is in l/ha over tc minutes, and 10000 l/ha make 1 mm.
  w.P = w.r * 60.0 * w.tc / 10000.0;
  const double inverseCN = SafeReciprocal(CN);
  if (inverseCN == 0.0) return failed();  // CN so small that 1/CN counts as 0
  // At CN = 100 rounding may leave a few 1e-14 mm either side of 0.
  w.S = std::fmax(25400.0 * inverseCN - 254.0, 0.0);
  // With S = 63.5 mm the initial loss is 3.175 mm, so P = 20 mm gives Q = 16.825² / (20 + 60.325)
  // ≈ 3.52 mm.
  w.Q = w.P > 0.05 * w.S ? std::pow(w.P - 0.05 * w.S, 2) / (w.P + 0.95 * w.S) : 0.0;
  // Q/tc is in mm/min, and 1 mm/min is 10000 l/ha per 60 s ≈ 166.7 l/(s·ha); the factor 100
  // converts ha to km².
  w.Hq1pnat = w.Q * SafeReciprocal(w.tc) * 166.7 * 100.0;
  for (double v : {w.r, w.P, w.S, w.Q, w.Hq1pnat})
    if (!std::isfinite(v)) return failed();
  return w;
}

TResult<TRegioWerte> TRegioRechner::Rechnen(const TSpenden& rain) {
  // Set first so that every early return leaves "Error" in the result field.
  ergebnis_ = kRegioFehlerText;
  double values[4] = {};
  for (std::size_t i = 0; i < Eingaben.size(); ++i) {
    const auto value = ReadTypedNumber(Eingaben[i]);
    if (!value) return Eingabefehler(static_cast<TRegioFeld>(i), TFehlerKind::Syntax);
    // Here a value that is not above 0 gives a Range refusal, while an unreadable text gives a
    // Syntax refusal.
    if (!(*value > 0.0)) return Eingabefehler(static_cast<TRegioFeld>(i));
    values[i] = *value;
  }
  auto result = BerechneHq1pnat(values[0], values[1], values[2], values[3], rain);
  // Only a successful calculation replaces "Error" with the formatted number.
  if (result) ergebnis_ = FormatFloat("####.#0", result->Hq1pnat);
  return result;
}

}  // namespace lomira
