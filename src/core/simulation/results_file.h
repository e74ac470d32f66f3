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

// Loads a saved set into the store ("Simulation laden"). Every table is read into fresh
// tables first; only when all of them could be read are they swapped in and the views
// prepared. Otherwise the store keeps what it held and the error lists one line per file that
// could not be loaded ("Datei " + name + "konnte nicht geladen werden", followed by the
// reason in brackets when the table of contents tells it: missing from it, of another run,
// another table, content changed). A set whose tables carry a run identifier but that has
// no table of contents, or an unreadable one, is refused as incomplete.
// A chosen file without the extension ".S21" (any case) gives its name, a line break and
// "ist keine gültige Lomira21 - Simulations - Datei".
TResult<TResultsLoaded> LoadResults(TDataModule2& store, const std::string& chosenPath);

}  // namespace lomira
