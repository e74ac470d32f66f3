// Saving and loading the result file set.
#include "simulation/results_file.h"

#include <algorithm>
#include <filesystem>

#include "data/xml_packet.h"

namespace lomira {
namespace {

namespace fs = std::filesystem;

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

// File name and folder of a chosen path; both separators count, as paths typed on the
// original platform may use backslashes.
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool HasS21Extension(const std::string& path) {
  const std::string name = FileNameOf(path);
  return name.size() >= 4 && Upper(name.substr(name.size() - 4)) == ".S21";
}

constexpr std::string_view kReportSuffix = "_CDSREPORT";

}  // namespace

std::string ResultBaseName(const std::string& chosenPath) {
  std::string base = FileNameOf(chosenPath);
  base.erase(base.size() - std::min<std::size_t>(4, base.size()));  // ".S21"
  const std::size_t cut = Upper(base).find(kReportSuffix, 1);
  if (cut != std::string::npos) base.erase(cut);
  return base;
}

std::string ResultTableFile(const std::string& folder, const std::string& base,
                            const std::string& table) {
  return folder + base + "_" + table + (table == "CDSReport" ? ".s21" : ".xml");
}

TResult<void> SaveResults(const TDataModule2& store, const std::string& chosenPath) {
  if (!HasS21Extension(chosenPath)) return Fehler("Ungültige Datei-Extension", chosenPath);
  const std::string base = ResultBaseName(chosenPath);
  if (base.empty()) return Fehler("Ungültige Datei-Extension", chosenPath);
  const std::string folder = FolderOf(chosenPath);
  for (const TTable& table : store.Tables()) {
    const std::string file = ResultTableFile(folder, base, table.Name());
    if (auto ok = WritePacketFile(table, file); !ok) return ok;
  }
  return {};
}

TResult<TResultsLoaded> LoadResults(TDataModule2& store, const std::string& chosenPath) {
  if (!HasS21Extension(chosenPath) || ResultBaseName(chosenPath).empty()) {
    return Fehler(FileNameOf(chosenPath) + "\nist keine gültige Lomira21 - Simulations - Datei",
                  chosenPath);
  }
  const std::string base = ResultBaseName(chosenPath);
  const std::string folder = FolderOf(chosenPath);

  std::vector<TTable> fresh = TDataModule2::CreateTables();
  std::vector<std::string> failedFiles;
  std::vector<std::string> failedTables;
  for (TTable& table : fresh) {
    const std::string file = ResultTableFile(folder, base, table.Name());
    auto packet = ReadPacketFile(file, table.Name());
    // A packet that shares no column with the table belongs to another table.
    bool foreign = false;
    if (packet && packet->TotalCount() > 0) {
      foreign = true;
      for (const TFieldDef& f : packet->Fields()) {
        if (table.HasField(f.name)) foreign = false;
      }
    }
    if (!packet || foreign) {
      failedFiles.push_back(FileNameOf(file));
      failedTables.push_back(table.Name());
      continue;
    }
    AppendRowsByName(*packet, table);
    table.First();
  }
  // Not one table of the set could be read: there is no such set, and the store keeps what
  // it held.
  if (failedTables.size() == fresh.size()) {
    std::string message = "Der Ergebnissatz " + folder + base + " konnte nicht geladen werden.\n" +
                          "Keine seiner Tabellen ist lesbar; es fehlen:";
    for (const std::string& t : failedTables) message += "\n" + t;
    return Fehler(message, chosenPath);
  }

  store.SwapTables(fresh);
  store.ClearFilterLists();
  store.PrepareResultViews();
  store.FillFilterListsFromTables();
  store.ResetFilter();

  TResultsLoaded info;
  info.FailedTables = failedTables;
  if (!failedFiles.empty()) {
    info.Message = "Ergebnissatz " + folder + base + ":";
    for (const std::string& f : failedFiles) {
      info.Message += "\nDatei " + f + " konnte nicht geladen werden";
    }
    info.Message += "\nDiese Tabellen bleiben leer; alle anderen wurden geladen.";
  }
  const TTable& animation = store.Table("CDSAnimation");
  info.HasAnimation = animation.TotalCount() > 0;
  const int q = animation.FieldIndex("Q");
  for (const TRecord& row : animation.Rows()) {
    if (const auto* v = std::get_if<double>(&row.values[q])) {
      info.AnimationMax = std::max(info.AnimationMax, *v);
    }
  }
  const TTable& report = store.Table("CDSReport");
  if (report.TotalCount() > 0) {
    const TRecord& last = report.Row(report.TotalCount() - 1);
    auto text = [&](const char* field) {
      const auto* s = std::get_if<std::string>(&last.values[report.FieldIndex(field)]);
      return s != nullptr ? *s : std::string();
    };
    static const char* const kTypes[] = {"REG", "KES", "KEM", "KER", "RU",  "RUB",
                                         "RKB", "OMA", "CON", "KLG", "EST", "AEO"};
    const std::string type = text("S2");
    if (text("S3") == "Animationsobjekt" && !text("S1").empty() &&
        std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes)) {
      info.AnimationName = text("S1");
      info.AnimationType = type;
    }
  }
  return info;
}

}  // namespace lomira
