// The user's address and the street list as program-wide files; the title blocks they fill.
#include "project/user_address.h"

#include <filesystem>

#include "base/datetime.h"
#include "base/formats.h"
#include "cad/shapes.h"
#include "data/table.h"
#include "data/xml_packet.h"
#include "model/k7model.h"
#include "model/nodes.h"

namespace lomira {

namespace {

// The address file holds the same fields as a project's CDSAdresse, which takes them by name.
TTable AddressFileTable() {
  using fld::Str;
  // The widths given here are the lengths SetString cuts texts to; for example, a postcode is kept
  // to 7 characters.
  return TTable("CDSAdresse",
                TFieldList{Str("NAME", 60), Str("STRASSE", 60), Str("PLZ", 7), Str("ORT", 60),
                           Str("TELEFON", 20), Str("FAX", 20), Str("EMAIL", 60)});
}

void SetTexts(TTable& t, const TAdresse& a) {
  // Only fields the target table has are filled, so the same helper serves the address file and a
  // project's CDSAdresse.
  const std::pair<const char*, const std::string*> fields[] = {
      {"NAME", &a.Name},       {"STRASSE", &a.Strasse}, {"PLZ", &a.PLZ},    {"ORT", &a.Ort},
      {"TELEFON", &a.Telefon}, {"FAX", &a.Fax},         {"EMAIL", &a.Email}};
  for (const auto& [name, text] : fields)
    if (t.HasField(name)) (void)t.SetString(name, *text);  // strings are cut, never refused
}

}  // namespace

TResult<TAdresse> LoadAdresse(const TAppPaths& paths) {
  TAdresse a;
  const std::string path = paths.ReadPath(kAdresseFile);
  // An empty path from ReadPath gives an empty record rather than an error.
  if (path.empty()) return a;
  TTable t = AddressFileTable();
  if (auto r = LoadPacketFileInto(t, path); !r) return tl::unexpected(r.error());
  // A file without rows also gives an empty record; otherwise only the first row is read.
  if (t.TotalCount() == 0) return a;
  t.First();
  a.Name = t.AsString("NAME");
  a.Strasse = t.AsString("STRASSE");
  a.PLZ = t.AsString("PLZ");
  a.Ort = t.AsString("ORT");
  a.Telefon = t.AsString("TELEFON");
  a.Fax = t.AsString("FAX");
  a.Email = t.AsString("EMAIL");
  return a;
}

TResult<void> SaveAdresse(const TAppPaths& paths, const TAdresse& address) {
  TTable t = AddressFileTable();
  t.Append();
  SetTexts(t, address);
  t.Post();
  std::error_code ec;
  // A failure to create the folder is not reported here; the result of the write is what the
  // caller gets.
  std::filesystem::create_directories(paths.UserDataDir, ec);
  return WritePacketFile(t, paths.WritePath(kAdresseFile));
}

void FillAddressTable(TTable& cdsAdresse, const TAdresse& address) {
  // All rows are cleared first, so afterwards the table holds exactly one record.
  cdsAdresse.Clear();
  cdsAdresse.Append();
  SetTexts(cdsAdresse, address);
  cdsAdresse.Post();
}

TResult<void> LoadStrassen(const TAppPaths& paths, TTable& cdsStrassen) {
  const std::string path = paths.ReadPath(kStrassenFile);
  // Without any street file, the table is left unchanged and success is returned.
  if (path.empty()) return {};
  return LoadPacketFileInto(cdsStrassen, path);
}

TResult<void> SaveStrassen(const TAppPaths& paths, const TTable& cdsStrassen) {
  std::error_code ec;
  std::filesystem::create_directories(paths.UserDataDir, ec);
  return WritePacketFile(cdsStrassen, paths.WritePath(kStrassenFile));
}

int FillTitleBlocks(TK7Model& model, const TAdresse& address) {
  std::string val;
  for (const std::string* text : {&address.Name, &address.Strasse, &address.PLZ, &address.Ort,
                                  &address.Telefon, &address.Fax, &address.Email})
    val += *text + "#";
  // Without a current project node, five empty slots keep the layout the same: seven address parts
  // plus five node parts, each ending in "#".
  if (const TNET* node = model.CurrentNet()) {
    val += node->NUMMER + "#" + node->PROJEKTNAME + "#" + node->VARIANTE + "#" +
           node->AUFTRAGGEBER + "#" + DateToStr(node->DATUM.ToDateTime()) + "#";
  } else {
    val += "#####";
  }
  int filled = 0;
  for (int i = 0; i < model.Count(); ++i) {
    // Only TCadIMP shapes are title blocks; each one gets the same text and is counted.
    if (auto* block = dynamic_cast<TCadIMP*>(model.Items(i))) {
      block->Val = val;
      ++filled;
    }
  }
  return filled;
}

}  // namespace lomira
