// The user's own address (one record) and the street pick list: program-wide files in the user
// data folder, read-only defaults from the installation; and the title blocks they fill.
#pragma once

#include <string>

#include "base/error.h"
#include "project/app_paths.h"

namespace lomira {

class TTable;
class TK7Model;

inline constexpr const char* kAdresseFile = "Adresse.CDS";
inline constexpr const char* kStrassenFile = "Strassen.CDS";

// The user's address as the dialog "Adresse" edits it. The name heads the title block.
struct TAdresse {
  std::string Name;     // 60 characters
  std::string Strasse;  // 60
  std::string PLZ;      // 7
  std::string Ort;      // 60
  std::string Telefon;  // 20
  std::string Fax;      // 20
  std::string Email;    // 60

  bool operator==(const TAdresse&) const = default;
};

// Reads the address from the user's file, or failing that the installation's. No file at all
// gives an empty record; a damaged file gives the data layer's message.
TResult<TAdresse> LoadAdresse(const TAppPaths& paths);
// Writes the address into the user data folder (texts cut to their field widths); the old
// file is replaced only when the new one is complete.
TResult<void> SaveAdresse(const TAppPaths& paths, const TAdresse& address);

// Replaces the rows of a project's address table (CDSAdresse) by the one address record.
void FillAddressTable(TTable& cdsAdresse, const TAdresse& address);
// Replaces the rows of a project's street table (CDSStrassen) by those of the street file
// (the user's, else the installation's); without a file the table stays as it is.
TResult<void> LoadStrassen(const TAppPaths& paths, TTable& cdsStrassen);
// Writes the street table into the user data folder.
TResult<void> SaveStrassen(const TAppPaths& paths, const TTable& cdsStrassen);

// Fills every title block of the model: name, street, postcode, town, telephone, fax, e-mail
// of the address, then project number, project name, variant, client and date ("31.12.2000")
// of the project node, each followed by "#". Returns the number of title blocks filled.
int FillTitleBlocks(TK7Model& model, const TAdresse& address);

}  // namespace lomira
