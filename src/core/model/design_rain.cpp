// Design rain rows and the program's rain table.
#include "model/design_rain.h"

#include <cmath>

#include "base/codec.h"
#include "base/numeric.h"

namespace lomira {

double RainIntensity(const TSpenden& row, double d) {
  if (!(d > 15.0)) return row.R[2];
  if (d >= 4320.0) return row.R[17];
  for (std::size_t k = 3; k < kRainDurations.size(); ++k) {
    if (d <= kRainDurations[k]) {
      const double dk = kRainDurations[k];
      const double dk1 = kRainDurations[k - 1];
      return row.R[k] + (row.R[k - 1] - row.R[k]) * SafeDivide(dk - d, dk - dk1);
    }
  }
  return row.R[17];
}

TSpenden ReinholdRow(std::string name, double n) {
  TSpenden row;
  row.Name = std::move(name);
  row.n = n;
  const double factor = std::pow(n, -0.25) - 0.3684;
  for (std::size_t k = 0; k < kRainDurations.size(); ++k)
    row.R[k] = 3800.0 / (kRainDurations[k] + 9.0) * factor;
  if (n == 1.0) row.R[2] = 100.0;
  return row;
}

TKostraList TKostraList::BuiltIn() {
  TKostraList list;
  list.Add(ReinholdRow("Reinhold (n=1,0)", 1.0));
  list.Add(ReinholdRow("Reinhold (n=0,1)", 0.1));
  list.Add(ReinholdRow("Reinhold (n=0,2)", 0.2));
  list.Add(ReinholdRow("Reinhold (n=0,5)", 0.5));
  list.Add("Muster A138 (n=0,1)", 0.1,
           {398.3, 238, 176.4, 142.7, 106, 78.8, 63.9, 47.7, 38.8, 28.9, 23.5, 17.5, 13.1, 10.6,
            7.7, 6.2, 3.4, 2.6});
  list.Add("Muster A138 (n=0,2)", 0.2,
           {338.3, 204.6, 152.6, 124, 92.6, 69.2, 56.4, 42, 34.1, 25.4, 20.7, 15.4, 11.5, 9.3, 6.8,
            5.5, 3, 2.3});
  return list;
}

void TKostraList::Add(std::string name, double n, const std::array<double, 18>& intensities) {
  rows_.push_back(TSpenden{std::move(name), n, intensities});
}

const TSpenden* TKostraList::Find(std::string_view name) const {
  for (const TSpenden& row : rows_)
    if (SameTextIgnoringCase(row.Name, name)) return &row;
  return nullptr;
}

TResult<TSpenden> TKostraList::Row(std::string_view name) const {
  if (const TSpenden* row = Find(name)) return *row;
  return Fehler("Die Regenreihe \"" + std::string(name) + "\" ist nicht vorhanden.");
}

TResult<double> TKostraList::Frequency(std::string_view name) const {
  return Row(name).map([](const TSpenden& row) { return row.n; });
}

TResult<std::array<double, 18>> TKostraList::Intensities(std::string_view name) const {
  return Row(name).map([](const TSpenden& row) { return row.R; });
}

namespace {

// Lower-case form of a letter of Windows-1252 (ASCII, Latin-1 letters, Š, Œ, Ž, Ÿ).
char32_t FoldCase(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  switch (c) {
    case 0x160:
      return 0x161;  // Š
    case 0x152:
      return 0x153;  // Œ
    case 0x17D:
      return 0x17E;  // Ž
    case 0x178:
      return 0xFF;  // Ÿ
    default:
      return c;
  }
}

}  // namespace

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (FoldCase(DecodeUtf8(a, i)) != FoldCase(DecodeUtf8(b, j))) return false;
  }
  return i == a.size() && j == b.size();
}

}  // namespace lomira
