// The regionalisation calculator "Regionalisierungs-Rechner": the natural specific flood
// discharge Hq1,pnat of a catchment from its size, flow length, height difference and curve
// number, with the project's design rain; plus the reference texts the window shows.
#pragma once

#include <array>
#include <string>

#include "base/error.h"
#include "model/design_rain.h"

namespace lomira {

// The four inputs in the order "Rechnen" reads them.
enum class TRegioFeld { AEo, L, dH, CN };

struct TRegioEingabeInfo {
  const char* Label;    // "Einzugsgebietsgröße"
  const char* Symbol;   // "AEo"
  const char* Einheit;  // "km2"
};
extern const std::array<TRegioEingabeInfo, 4> kRegioEingaben;
extern const char* const kRegioHinweis;          // "alle Angaben sind bezogen auf …"
extern const char* const kRegioErgebnisLabel;    // "Hq1,pnat"
extern const char* const kRegioErgebnisEinheit;  // "l/(s*km2)"
extern const char* const kRegioFehlerText;       // "Error", shown in the result field

// Reference table of curve numbers for soil moisture class II.
struct TCNZeile {
  const char* Bodennutzung;
  std::array<int, 4> CN;  // soil types A, B, C, D
};
extern const char* const kCNTabellenTitel;
extern const std::array<const char*, 5> kCNSpalten;  // "Bodennutzung", "A", "B", "C", "D"
extern const std::array<TCNZeile, 11> kCNTabelle;
extern const std::array<const char*, 4> kBodentypen;  // explanations of soil types A … D

// Inputs and every intermediate value of one calculation.
struct TRegioWerte {
  double AEo = 0;      // catchment area, km²
  double L = 0;        // river length plus slope length, m
  double dH = 0;       // height difference, m
  double CN = 0;       // curve number, -
  double tc = 0;       // flow time, min (already reduced by 0.7 for AEo >= 15 km²)
  double r = 0;        // design rain intensity for tc, l/(s·ha)
  double P = 0;        // rain depth, mm
  double S = 0;        // retention, mm
  double Q = 0;        // runoff depth, mm
  double Hq1pnat = 0;  // natural specific flood discharge, l/(s·km²)
};

// Hq1,pnat from numbers: tc = 0.02 · L^0.77 · (dH/L)^−0.385 min (× 0.7 when AEo >= 15);
// r = RainIntensity(rain, tc); P = r · 60 · tc / 10000 mm; S = 25400/CN − 254 mm;
// Q = (P − 0.05 S)² / (P + 0.95 S) mm, or 0 while P <= 0.05 S (no runoff before the initial
// abstraction is filled); Hq1,pnat = Q / tc · 166.7 · 100. The reciprocals of L, CN and tc are
// safe. Refusals: the first input that is not above 0 gives "Eingabefehler: " + its label;
// a CN above 100 (negative retention) and any result that is no finite number give
// "Eingabefehler: CN-Wert".
TResult<TRegioWerte> BerechneHq1pnat(double AEo, double L, double dH, double CN,
                                     const TSpenden& rain);

// The calculator as its window uses it: four input texts, "Rechnen", the result text.
class TRegioRechner {
 public:
  std::array<std::string, 4> Eingaben;  // texts of the input fields, in TRegioFeld order

  // Reads the inputs in order (decimal comma, or failing that a point): a text that is no
  // number gives "Eingabefehler: " + its label; then BerechneHq1pnat. The result text
  // becomes Hq1,pnat with "####.#0", or "Error" on any refusal (earlier results are
  // overwritten); the refusal's message is for the message box.
  TResult<TRegioWerte> Rechnen(const TSpenden& rain);
  // Text of the result field; empty before the first "Rechnen".
  const std::string& Ergebnis() const { return ergebnis_; }

 private:
  std::string ergebnis_;
};

}  // namespace lomira
