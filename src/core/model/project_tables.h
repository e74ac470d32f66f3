// The project tables and their data module: master table of components, one detail table per
// component kind, drawing, hydrograph and program-wide tables, with the small set of operations
// the editors and file readers call.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "data/table.h"

namespace lomira {

struct TRegistryEntry {
  std::string code;  // "HYD", "NET", ...
  TTable* table = nullptr;
};

struct TDesignDefault {
  std::string expression;  // default expression at creation
  TTable* table = nullptr;
  int field = -1;
};

// Owns all project tables. Tables link to each other, so the module neither copies nor moves.
class TDataModule1 {
 public:
  TDataModule1();  // DataModuleCreate: tables, links, handlers, Registry, DesignDefaults
  TDataModule1(const TDataModule1&) = delete;
  TDataModule1& operator=(const TDataModule1&) = delete;

  // Master table, one record per component.
  TTable CDSHyd;
  // Detail tables linked on ID (they show the current CDSHyd record's rows only).
  TTable CDSNet, CDSKEZ, CDSEbw, CDSKlg, CDSOma, CDSEst, CDSCON, CDSREG, CDSPAR, CDSETA, CDSAEK,
      CDSKOS;
  // Keyed by the master ID but not linked: search them by ID (Locate("ID", id)).
  TTable CDSAEO, CDSHRU, CDSVFL, CDSVBE, CDSVMU, CDSVRI, CDSVSC;
  // Hydrograph lists, drawing tables, program-wide lists.
  TTable CDSTWGanglinie, CDSFWGanglinie, CDSMOD, CDSSHP, CDSStrassen, CDSAdresse;

  int NextId = 0;                          // last issued master ID
  std::vector<TRegistryEntry> Registry;    // HYD, NET, KEZ, EBW, KLG, OMA, EST, CON, REG, AEO, PAR, ETA
  std::vector<TDesignDefault> DesignDefaults;
  // The keyed tables of the infiltration kinds (VFL, VBE, VMU, VRI, VSC): not registered, but
  // their field defaults travel in the defaults file after the registered ones, so that F4 in
  // their forms reaches new components as it does for every other kind.
  std::vector<TRegistryEntry> KeyedDefaults;
  std::vector<std::string> LoadProtocol;   // lines collected while a project is opened

  // Detail table of a type code: KEZ, KEM, KES, KER -> CDSKEZ; RUE, RU, RUB, RKB -> CDSEbw;
  // any other registered code (case-insensitive) -> its table; otherwise nullptr.
  TTable* GetTable(std::string_view code);
  TTable* RegistryTable(std::string_view code);  // registry lookup only
  // The table holding a component's own inputs: GetTable, and for an infiltration kind its
  // keyed table (KeyedDefaults). Nothing for other codes.
  TTable* DetailTable(std::string_view code);
  // The default expression a field had when the program was built (registered and keyed
  // tables); empty when it had none.
  std::string DesignDefaultOf(const TTable& table, int field) const;

  // New-record handler: defaults, ID, and the special values of CDSOma, CDSVBE, CDSNet.
  void NewRecord(TTable& table);
  void CDSNETNewRecord(TTable& table);  // NewRecord, then DATUM := today

  // Sets the field to its default expression (or the design-time one when the expression is
  // empty). A number that does not convert gives 0; a value outside the range is refused.
  TResult<void> ApplyDefault(TTable& table, int field);
  TResult<void> ApplyDefault(TTable& table, std::string_view field);
  // ApplyDefault on each field in order; returns the first refusal, the others still run.
  TResult<void> ResetFieldsToDefault(TTable& table, std::initializer_list<std::string_view> fields);

  // Appends and posts a CDSHyd record (VON = name, TYP = code, fresh ID) and, when the code
  // has a detail table, one posted detail record with the new ID. False if nothing appended.
  bool AppendElement(std::string_view name, std::string_view code);
  // Makes the CDSHyd record with VON == name current (exact match).
  bool LocateElement(std::string_view name);
  // Deletes the component's master record and its record in the type's detail table.
  bool DeleteElement(std::string_view name);
  // Empties every registered table; NextId := 0.
  void ClearAll();
  // NextId := the largest ID in CDSHyd (after CDSHyd was loaded from a file).
  void SetNextIdFromLoadedRecords();

  // Domestic concentrations from the water consumption WS of the current CDSKEZ record.
  // Returns the warning to show when WS < 20 (the fields are then reset to their defaults).
  std::optional<std::string> DeriveDomesticConcentrations();

  // The default groups of the component editors' buttons.
  void ResetOmaSoilFilterDefaults();   // OMA "&Standardwerte Bodenfilter   >>"
  void SetOmaRetentionValues();        // OMA "Standardwerte &Rückhaltung   >>"
  void ResetEstQualityClassII();       // EST "Standard&vorgaben Güteklasse II >>"
  void ResetNetRainDefaults();         // NET "&Standardvorgaben >>"
  void ResetKezCommercialDefaults();   // KEZ "&Standardvorgaben >>"
  void ResetKlgDefaults();             // KLG "&Standardvorgaben   >>"

  // Defaults file: one line "<field object name>=<expression>" per field of every registered
  // table, registry order then field order, then a line for each field of the keyed
  // infiltration tables whose default differs from the built-in one; CR LF line ends,
  // Windows-1252 on disk.
  std::string DefaultsText() const;
  // The keyed infiltration tables' defaults back to the built-in ones (before a defaults file
  // that names only the changed ones is read).
  void ResetKeyedDefaults();
  // Replaces the default expressions named in the text; other lines are ignored.
  void ApplyDefaultsText(std::string_view utf8Text);
  TResult<void> SaveDefaults(const std::string& basePath) const;  // basePath + ".DEF"
  TResult<void> LoadDefaults(const std::string& basePath);

  // Name of a field object in the defaults file, e.g. "CDSKEZCHBSB", "CDSNetCRBSB".
  static std::string FieldObjectName(const TTable& table, int field);

  // True when the project files of the format version (1 ".TRE", 2 ".MOD", 3 ".L21") exist.
  bool ProjectFilesComplete(const std::string& basePath, int version) const;
  // Save-as guard: when older per-table files, the ".MOD" or "_SHP.xml" exist at basePath,
  // ask(question) decides; returns true when the user refuses to overwrite.
  bool ConfirmOverwrite(const std::string& basePath,
                        const std::function<bool(std::string_view question)>& ask) const;

 private:
  const TDesignDefault* FindDesignDefault(const TTable& table, int field) const;
};

// Field lists of the tables whose rows other parts build on their own (drawing rows).
TFieldList ModFields();
TFieldList ShpFields();
TFieldList TWGanglinieFields();
TFieldList FWGanglinieFields();

}  // namespace lomira
