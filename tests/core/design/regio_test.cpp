#include "design/regio.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace lomira {
namespace {

const TSpenden& MusterA138() {
  static const TKostraList table = TKostraList::BuiltIn();
  return *table.Find("Muster A138 (n=0,1)");
}

// Hand-worked cases with the row "Muster A138 (n=0,1)"
// (r20 = 142.7, r30 = 106, r45 = 78.8, r15 = 176.4 l/(s·ha)).
//
// A: AEo 10 km², L 2000 m, dH 20 m, CN 80
//    dH/L = 0.01, 0.01^−0.385 = 10^0.77 = 5.888437
//    2000^0.77 = e^(0.77 · ln 2000) = e^(0.77 · 7.600902) = e^5.852695 = 348.1714
//    tc = 0.02 · 348.1714 · 5.888437 = 41.0037 min (AEo < 15: no reduction)
//    r  = 78.8 + (106 − 78.8) · (45 − 41.0037) / 15 = 78.8 + 27.2 · 0.266420 = 86.0466
//    P  = 86.0466 · 60 · 41.0037 / 10000 = 21.1694 mm
//    S  = 25400 / 80 − 254 = 63.5 mm; 0.05 S = 3.175; 0.95 S = 60.325
//    Q  = (21.1694 − 3.175)² / (21.1694 + 60.325) = 17.9944² / 81.4944 = 3.97325 mm
//    Hq = 3.97325 / 41.0037 · 166.7 · 100 = 1615.32 l/(s·km²)
// B: as A with AEo 15 km²: tc = 0.7 · 41.0037 = 28.7026 min
//    r  = 106 + (142.7 − 106) · (30 − 28.7026) / 10 = 106 + 36.7 · 0.129741 = 110.7615
//    P  = 110.7615 · 60 · 28.7026 / 10000 = 19.0749 mm
//    Q  = (19.0749 − 3.175)² / (19.0749 + 60.325) = 252.806 / 79.3999 = 3.18395 mm
//    Hq = 3.18395 / 28.7026 · 16670 = 1849.19
// C: as A with AEo 14.99: below 15, so the same as A.
// D: as A with CN 100: S = 0, Q = P, Hq = r · 60 / 10000 · 16670 = r · 100.02 = 8606.38
// E: AEo 10, L 500, dH 50, CN 90: dH/L = 0.1, 0.1^−0.385 = 2.426610,
//    500^0.77 = e^(0.77 · 6.214608) = 119.7311, tc = 0.02 · 119.7311 · 2.426610 = 5.8108 min
//    below 15 min: r = r15 = 176.4; P = 176.4 · 60 · 5.8108 / 10000 = 6.15016 mm
//    S = 25400 / 90 − 254 = 28.2222; Q = (6.15016 − 1.41111)² / (6.15016 + 26.8111)
//      = 22.4586 / 32.9613 = 0.681364 mm; Hq = 0.681364 / 5.8108 · 16670 = 1954.69
// F: as E with CN 30: S = 846.667 − 254 = 592.667, 0.05 S = 29.633 > P = 6.15016:
//    the initial abstraction is not filled, Q = 0 and Hq = 0.
TEST(TRegioRechner, HandWorkedCases) {
  const struct {
    const char* name;
    std::array<std::string, 4> texts;  // AEo, L, dH, CN as typed
    double tc, r, P, S, Q, Hq;
    const char* shown;
  } cases[] = {
      // clang-format off
      {"A", {"10", "2000", "20", "80"},
       41.0037, 86.0466, 21.1694, 63.5, 3.97325, 1615.32, "1615,32"},
      {"B", {"15", "2000", "20", "80"},
       28.7026, 110.7615, 19.0749, 63.5, 3.18395, 1849.19, "1849,19"},
      {"C", {"14,99", "2000", "20", "80"},
       41.0037, 86.0466, 21.1694, 63.5, 3.97325, 1615.32, "1615,32"},
      {"D", {"10", "2000", "20", "100"},
       41.0037, 86.0466, 21.1694, 0, 21.1694, 8606.38, "8606,38"},
      {"E", {"10", "500", "50", "90"},
       5.8108, 176.4, 6.15016, 28.2222, 0.681364, 1954.69, "1954,69"},
      {"F", {"10", "500", "50", "30"},
       5.8108, 176.4, 6.15016, 592.667, 0, 0, ",00"},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRegioRechner rechner;
    rechner.Eingaben = c.texts;
    const auto w = rechner.Rechnen(MusterA138());
    ASSERT_TRUE(w.has_value()) << w.error().message;
    EXPECT_NEAR(w->tc, c.tc, 1e-4);
    EXPECT_NEAR(w->r, c.r, 1e-4);
    EXPECT_NEAR(w->P, c.P, 1e-4);
    EXPECT_NEAR(w->S, c.S, 1e-3);
    EXPECT_NEAR(w->Q, c.Q, 1e-4);
    EXPECT_NEAR(w->Hq1pnat, c.Hq, 0.01);
    EXPECT_EQ(rechner.Ergebnis(), c.shown);
  }
  // CN = 100 gives exactly the rain: Hq1,pnat = r · 100.02.
  const auto d = BerechneHq1pnat(10, 2000, 20, 100, MusterA138());
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->S, 0.0);
  EXPECT_NEAR(d->Hq1pnat, d->r * 100.02, 1e-9);
}

// The first input, in reading order, that is no number or not above 0 names the refusal;
// failures of the formulas name the last input, "CN-Wert".
TEST(TRegioRechner, RefusedInputsShowErrorAndTheLabel) {
  const struct {
    std::array<std::string, 4> texts;
    const char* message;
  } cases[] = {
      {{"0", "2000", "20", "80"}, "Eingabefehler: Einzugsgebietsgröße"},
      {{"10", "-5", "20", "80"}, "Eingabefehler: Gewässerlänge + Hanglänge"},
      {{"10", "2000", "0", "80"}, "Eingabefehler: Höhendifferenz"},
      {{"10", "2000", "20", "-1"}, "Eingabefehler: CN-Wert"},
      {{"", "2000", "20", "80"}, "Eingabefehler: Einzugsgebietsgröße"},
      {{"10", "2000", "zwanzig", "80"}, "Eingabefehler: Höhendifferenz"},
      {{"-1", "2000", "zwanzig", "80"}, "Eingabefehler: Einzugsgebietsgröße"},  // read in order
      {{"10", "2000", "20", "100,5"}, "Eingabefehler: CN-Wert"},  // negative retention
      {{"10", "1e-12", "20", "80"}, "Eingabefehler: CN-Wert"},    // 1/L counts as 0: tc infinite
      {{"10", "2000", "20", "1e-12"}, "Eingabefehler: CN-Wert"},  // 1/CN counts as 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TRegioRechner rechner;
    rechner.Eingaben = {"10", "2000", "20", "80"};
    ASSERT_TRUE(rechner.Rechnen(MusterA138()).has_value());
    EXPECT_EQ(rechner.Ergebnis(), "1615,32");
    rechner.Eingaben = c.texts;
    const auto w = rechner.Rechnen(MusterA138());
    ASSERT_FALSE(w.has_value());
    EXPECT_EQ(w.error().message, c.message);
    EXPECT_EQ(rechner.Ergebnis(), "Error");  // the earlier result is overwritten
  }
}

TEST(TRegioRechner, DecimalPointIsReadWhenNoCommaFits) {
  TRegioRechner rechner;
  rechner.Eingaben = {"14.99", "2000", "20", "80"};
  const auto w = rechner.Rechnen(MusterA138());
  ASSERT_TRUE(w.has_value());
  EXPECT_DOUBLE_EQ(w->AEo, 14.99);
}

TEST(TRegioRechner, ReferenceTableKeepsItsPrintedValues) {
  EXPECT_EQ(kCNTabelle.front().CN, (std::array<int, 4>{77, 86, 81, 94}));
  EXPECT_STREQ(kCNTabelle.back().Bodennutzung, "undurchlässige Flächen (z. B. Straßen)");
  EXPECT_EQ(kCNTabelle.back().CN, (std::array<int, 4>{100, 100, 100, 100}));
}

}  // namespace
}  // namespace lomira
