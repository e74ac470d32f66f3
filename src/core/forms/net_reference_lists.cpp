// The reference lists of the net form.
#include "forms/net_reference_lists.h"

#include <string>
#include <string_view>
#include <vector>

namespace lomira {

namespace {

// Characters, not bytes: umlauts take two bytes in the texts. Units stay with their number
// through a no-break space, which is no place to wrap.
std::size_t Length(std::string_view s) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "mäßig" has 7 bytes but
  // 5 characters, and a no-break space counts as one character.
  std::size_t n = 0;
  for (char c : s) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

// Greedy fill: words are split only at ASCII spaces and added to the current line while it stays
// within width, otherwise the line is closed first; a single word longer than width keeps a line
// of its own unbroken, and an empty text gives no lines.
std::vector<std::string> Wrapped(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(pos, end - pos);
    // Steps past the space; at the text's end pos becomes size() + 1, which ends the loop.
    pos = end + 1;
    // Leading or doubled spaces give empty words, which are skipped so that no line holds a double
    // blank.
    if (word.empty()) continue;
    // The 1 is the joining blank: with width 56, a 50-character line and a 6-character word give
    // 57, so the line is closed and the word starts the next one.
    if (!line.empty() && Length(line) + 1 + Length(word) > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  // The last, partly filled line is not pushed inside the loop.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

// Built anew on each call; fD stays text with decimal comma, exactly as shown.
TFormTable AbminderungswerteFD() {
  TFormTable t;
  t.Header = {"Flächenart", "Befestigung", "fD"};
  t.Rows = {
      {"Schrägdach", "Metall, Glas, Schiefer, Faserzement", "1,0"},
      {"Schrägdach", "Ziegel, Dachpappe", "1,0"},
      {"Flachdach (bis 3° bzw. etwa 5 %)", "Metall, Glas, Faserzement", "1,0"},
      {"Flachdach (bis 3° bzw. etwa 5 %)", "Dachpappe", "0,9"},
      {"Flachdach (bis 3° bzw. etwa 5 %)", "Kies", "0,7"},
      {"Gründach (bis 15° bzw. etwa 25 %)", "humusiert, Aufbau unter 10 cm", "0,5"},
      {"Gründach (bis 15° bzw. etwa 25 %)", "humusiert, Aufbau ab 10 cm", "0,3"},
      {"Straßen, Wege und Plätze (flach)", "Asphalt, fugenloser Beton", "0,9"},
      {"Straßen, Wege und Plätze (flach)", "Pflaster mit dichten Fugen", "0,75"},
      {"Straßen, Wege und Plätze (flach)", "fester Kiesbelag", "0,6"},
      {"Straßen, Wege und Plätze (flach)", "Pflaster mit offenen Fugen", "0,5"},
      {"Straßen, Wege und Plätze (flach)", "lockerer Kiesbelag, Schotterrasen", "0,3"},
  };
  return t;
}

TFormTable Flaechenkategorien() {
  struct Kategorie {
    const char* code;
    const char* klasse;
    const char* flaechen;
  };
  static const char* const kI = "I (gering)";
  static const char* const kII = "II (mäßig)";
  static const char* const kIII = "III (stark)";
  // The array order is the display order; it is grouped by kind of area, not by class.
  static const Kategorie kKategorien[] = {
      {"D", kI, "Dach- und Terrassenflächen in Wohngebieten und vergleichbar genutzten Gebieten"},
      {"VW1", kI, "Rad- und Gehwege, Hofflächen ohne Kfz-Verkehr in Wohngebieten und vergleichbar genutzten Gebieten"},
      {"V1", kI, "Verkehrsflächen mit geringem Kfz-Verkehr (DTV bis 300\u00a0Kfz/24\u00a0h), z. B. Wohnstraßen"},
      {"VW2", kII, "Hof- und Wegeflächen mit Kfz-Verkehr, Pkw-Parkplätze mit geringem Fahrzeugwechsel"},
      {"V2", kII, "Straßen mit mittlerem Kfz-Verkehr (DTV 300 bis 15.000\u00a0Kfz/24\u00a0h)"},
      {"V3", kIII, "Straßen mit starkem Kfz-Verkehr (DTV über 15.000\u00a0Kfz/24\u00a0h)"},
      {"BG1", kI, "Betriebsflächen in Gewerbe- und Industriegebieten ohne Umgang mit belastenden Stoffen"},
      {"BF", kII, "Betriebsflächen von Flugplätzen ohne Enteisung"},
      {"BL", kII, "Betriebsflächen landwirtschaftlicher Hofstellen ohne Tierhaltung und Lagerung"},
      {"BG2", kII, "Betriebsflächen in Gewerbe- und Industriegebieten mit mäßiger Verschmutzung"},
      {"SD1", kII, "Dachflächen mit unbeschichteten Metallen (Kupfer, Zink, Blei) in geringem Anteil"},
      {"SV bzw. SVW", kIII,
       "Verkehrs- und Wegeflächen mit besonderer Belastung, z. B. Parkplätze mit häufigem Fahrzeugwechsel, "
       "Lkw-Park- und Rastplätze"},
      {"SF", kIII, "Flugplatzflächen mit Enteisung und Betankung"},
      {"SL", kIII, "landwirtschaftliche Hofflächen mit Tierhaltung, Lager- und Siloflächen"},
      {"BG3", kIII, "Betriebsflächen in Gewerbe- und Industriegebieten mit starker Verschmutzung"},
      {"SG", kIII, "Gewerbe- und Industrieflächen mit Umschlag oder Lagerung wassergefährdender Stoffe"},
      {"SA", kIII, "Flächen der Abfallbehandlung und -lagerung, Wertstoffhöfe, Kompostierplätze"},
  };
  TFormTable t;
  t.Header = {"Kategorie", "Belastung", "Flächen"};
  for (const Kategorie& k : kKategorien) {
    const std::vector<std::string> lines = Wrapped(k.flaechen, kKategorieZeilenLaenge);
    // Code and class go only on the first line of a category, so the continuation lines read as
    // part of the category above them.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      t.Rows.push_back({i == 0 ? k.code : "", i == 0 ? k.klasse : "", lines[i]});
    }
  }
  return t;
}

}  // namespace lomira
