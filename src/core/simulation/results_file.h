// The result file set: every table of the result store as an XML data packet named after a
// chosen ".S21" base name ("Lauf1_CDSReport.s21", "Lauf1_CDSEreignisse.xml", ...).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "simulation/results.h"

namespace lomira {

// Base name of a file set from the chosen ".S21" file (a path): the file name without its
// folder and its four-character extension, cut before "_CDSReport" (any case) when that text
// follows its first character. Folder names never count.
std::string ResultBaseName(const std::string& chosenPath);

// The file of one table: folder + base + "_" + table + ".s21" for CDSReport, ".xml" otherwise.
std::string ResultTableFile(const std::string& folder, const std::string& base,
                            const std::string& table);

// Saves every table of the store ("Simulation speichern"). The chosen extension must be
// ".S21" (any case), else "Ungültige Datei-Extension" and nothing is written. Each file is
// replaced only when its new content is complete.
TResult<void> SaveResults(const TDataModule2& store, const std::string& chosenPath);

// What a successful load found for the result views.
struct TResultsLoaded {
  // Tables of the set that could not be read (missing, damaged or another table's packet);
  // they stay empty while the others are loaded.
  std::vector<std::string> FailedTables;
  // The message for them: the set, one line per file "Datei <name> konnte nicht geladen
  // werden", and that those tables stay empty; empty when every table loaded.
  std::string Message;
  double AnimationMax = 0;    // largest Q of CDSAnimation (0 without rows)
  bool HasAnimation = false;  // CDSAnimation has rows
  // The animation object named by the last report row ("Animationsobjekt"), if any.
  std::optional<std::string> AnimationName;
  std::optional<std::string>
      AnimationType;  // REG, KES, KEM, KER, RU, RUB, RKB, OMA, CON, KLG, EST, AEO
};

// Loads a saved set into the store ("Simulation laden"). Every table is read into fresh tables
// first. A table whose file is missing, damaged or holds another table stays empty and is
// named in Message; the others are loaded and the views prepared. When not one table can be
// read, the store keeps what it held and the error names the set's folder and base on its
// first line and the missing tables one per line.
// A chosen file without the extension ".S21" (any case) gives its name, a line break and
// "ist keine gültige Lomira21 - Simulations - Datei".
TResult<TResultsLoaded> LoadResults(TDataModule2& store, const std::string& chosenPath);

}  // namespace lomira
