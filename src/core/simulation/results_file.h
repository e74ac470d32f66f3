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

// The table of contents of a set: base + "_Inhalt.txt" next to the tables.
std::string ResultManifestFile(const std::string& folder, const std::string& base);
// The lock file that keeps two saves of one set apart: base + ".S21.lock".
std::string ResultLockFile(const std::string& folder, const std::string& base);

// The balance period of the saved run (days since 30.12.1899); 0 when not known.
struct TResultPeriod {
  double From = 0;
  double To = 0;
};

// Checks before a run that a set can be saved under the chosen name: the extension, the
// folder (named when missing or write-protected) and write-protected files of the set.
TResult<void> CheckResultTarget(const std::string& chosenPath);

// Saves every table of the store ("Simulation speichern"). The chosen extension must be
// ".S21" (any case), else "Ungültige Datei-Extension" and nothing is written. The set is
// written as a unit: every table (carrying the run's identifier) goes to a temporary file
// first, then the tables replace the old ones and the table of contents (run, period, time
// written, each table's size and checksum) is written last. A save of the same set that is
// under way in another process is not waited for: the save is refused with a message.
// Temporary files left by an interrupted save of the set are removed; a write-protected file
// of the set is refused before anything is replaced.
TResult<void> SaveResults(const TDataModule2& store, const std::string& chosenPath,
                          const TResultPeriod& period = {});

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
  // Set when the set has no table of contents (saved by an older version): its tables were
  // loaded, but whether they belong together could not be checked.
  std::string Notice;
};

// Loads a saved set into the store ("Simulation laden"). Every table is read into fresh tables
// first. A table whose file is missing, damaged or holds another table, or that the table of
// contents names as another run's, another table or changed since the save, stays empty and is
// named in Message with the reason in brackets; the others are loaded and the views prepared.
// The store keeps what it held when the set is incomplete (tables that carry a run identifier
// without a readable table of contents) or when not one table can be read; the error then
// names the set's folder and base on its first line and the missing tables one per line. A set
// without a table of contents (older) loads with a Notice.
// A chosen file without the extension ".S21" (any case) gives its name, a line break and
// "ist keine gültige Lomira21 - Simulations - Datei".
TResult<TResultsLoaded> LoadResults(TDataModule2& store, const std::string& chosenPath);

}  // namespace lomira
