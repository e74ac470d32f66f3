// Saving and loading the result file set.
#include "simulation/results_file.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include <unistd.h>

#include <fmt/format.h>

#include "base/formats.h"
#include "data/atomic_file.h"
#include "data/xml_packet.h"

namespace lomira {
namespace {

namespace fs = std::filesystem;

// Upper-cases ASCII letters only; other bytes, including those of UTF-8 umlauts, pass unchanged,
// which is enough for the extension and suffix comparisons.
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
// Keeps the trailing separator so that folder + base + suffix forms a path directly, e.g.
// "out/run.S21" gives "out/"; a bare file name gives "", the current folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Case-insensitive, so "run.s21" and "run.S21" both pass; a name shorter than four characters
// fails.
bool HasS21Extension(const std::string& path) {
  const std::string name = FileNameOf(path);
  return name.size() >= 4 && Upper(name.substr(name.size() - 4)) == ".S21";
}

// ResultBaseName cuts the base at this suffix, so the set's report file "Projekt_CDSReport.s21"
// and "Projekt.S21" both name the set "Projekt".
constexpr std::string_view kReportSuffix = "_CDSREPORT";

// The table of contents: a header line, the run, the period, the time written, one line per
// table (name, size in bytes, CRC-32 in hex, tab-separated) and an end line with the count.
constexpr std::string_view kManifestHeader = "Lomira21-Ergebnissatz 1";
// Packet parameters written into every table file of a save; ManifestMismatch and the run checks
// of LoadResults read them back.
constexpr const char* kRunParam = "Lauf";
constexpr const char* kTableParam = "Tabelle";

// One "Tabelle" line of the table of contents: byte size and CRC-32 of the file as written.
struct TManifestEntry {
  std::size_t size = 0;
  std::uint32_t crc = 0;
};
// Tables are keyed by name, so a repeated table line keeps the values of the last one.
struct TManifest {
  std::string run;
  std::map<std::string, TManifestEntry> tables;
};

// Seeds a 64-bit generator from two random_device draws and the steady clock, and prints its first
// output as 16 hex digits. Each save gets its own id, so files of different saves can be told
// apart.
std::string NewRunId() {
  std::random_device device;
  std::mt19937_64 mix((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                      static_cast<std::uint64_t>(
                          std::chrono::steady_clock::now().time_since_epoch().count()));
  return fmt::format("{:016x}", mix());
}

// gmtime_r is the reentrant POSIX form; the text is ISO 8601 in UTC with a trailing "Z".
std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", utc.tm_year + 1900, utc.tm_mon + 1,
                     utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

// Splits on '\n' and drops one trailing '\r', so CRLF files parse too; a final newline adds no
// empty line, e.g. "a\r\nb\n" gives {"a", "b"}.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Nothing unless the text is a whole table of contents (header, run, end line, count).
std::optional<TManifest> ParseManifest(std::string_view text) {
  const std::vector<std::string_view> lines = SplitLines(text);
  if (lines.size() < 2 || lines.front() != kManifestHeader) return std::nullopt;
  TManifest manifest;
  bool ended = false;
  for (std::size_t i = 1; i < lines.size() && !ended; ++i) {
    const std::string_view line = lines[i];
    if (line.substr(0, 6) == "Lauf: ") {
      manifest.run = std::string(line.substr(6));
    } else if (line.substr(0, 8) == "Tabelle\t") {
      // For "Tabelle\tCDSReport\t1234\t0a1b2c3d", a and b are the two tabs after the prefix: the
      // name is before a, the decimal size between them and the hex CRC after b. A line with fewer
      // than three fields rejects the whole table of contents.
      const std::string fields(line.substr(8));
      const std::size_t a = fields.find('\t');
      const std::size_t b = a == std::string::npos ? a : fields.find('\t', a + 1);
      if (b == std::string::npos) return std::nullopt;
      TManifestEntry entry;
      // stoull and stoul throw on text that does not start with a number; that also rejects the
      // whole table of contents.
      try {
        entry.size = std::stoull(fields.substr(a + 1, b - a - 1));
        entry.crc = static_cast<std::uint32_t>(std::stoul(fields.substr(b + 1), nullptr, 16));
      } catch (const std::exception&) {
        return std::nullopt;
      }
      manifest.tables[fields.substr(0, a)] = entry;
    } else if (line.substr(0, 6) == "Ende: ") {
      // The count must equal the number of distinct table names read, so a duplicated or missing
      // table line rejects the whole table of contents.
      ended = line.substr(6) == std::to_string(manifest.tables.size());
      if (!ended) return std::nullopt;
    }
  }
  // A table of contents without its end line or its run line is treated as a save that did not
  // finish.
  if (!ended || manifest.run.empty()) return std::nullopt;
  return manifest;
}

// Why a table file is not the one the table of contents lists; empty when it is.
// head: the file's beginning, where the packet names its run and table.
std::string ManifestMismatch(const TManifest& manifest, const std::string& table,
                             std::size_t size, std::uint32_t crc, std::string_view head) {
  // Finds the first cause in this order: table not listed, then a matching size and CRC (no
  // mismatch), then another run id, then another table name, then changed content. A parameter
  // missing from the head skips its check.
  const auto entry = manifest.tables.find(table);
  if (entry == manifest.tables.end()) return "nicht im Inhaltsverzeichnis des Ergebnissatzes";
  if (entry->second.size == size && entry->second.crc == crc) return {};
  const std::string_view bytes = head;
  const std::string run = ReadPacketParam(bytes, kRunParam);
  if (!run.empty() && run != manifest.run) return "stammt aus einem anderen Lauf als der Ergebnissatz";
  const std::string other = ReadPacketParam(bytes, kTableParam);
  if (!other.empty() && other != table) return "enthält die Tabelle " + other;
  return "Inhalt stimmt nicht mit dem Inhaltsverzeichnis überein";
}

// exists: the file opened; parsed: every piece was accepted up to end of file; size, crc and head
// cover the file as read, even past a parse failure.
struct TAnimationFileRead {
  bool exists = false;
  bool parsed = false;
  bool carriesRun = false;
  std::size_t size = 0;
  std::uint32_t crc = 0;
  std::string head;  // the first bytes, with the packet's parameters
};

// Reads the animation table's file in pieces into the recording, named and typed by the last
// report row of the tables read so far, with the size and checksum of the whole file.
TAnimationFileRead ReadAnimationFile(const std::string& file, const std::vector<TTable>& tables,
                                     TAnimationRecording& recording) {
  std::string name, type;
  // Only a last report row tagged as the animation object names the recording. The tables are
  // scanned in store order, so this sees the report's rows only if CDSReport comes before
  // CDSAnimation there; otherwise name and type stay empty.
  for (const TTable& t : tables) {
    if (t.Name() != "CDSReport" || t.TotalCount() == 0) continue;
    const TRecord& last = t.Row(t.TotalCount() - 1);
    auto text = [&](const char* field) {
      // get_if yields null when the field holds no string (for example an empty value), which
      // gives "".
      const auto* v = std::get_if<std::string>(&last.values[static_cast<std::size_t>(t.FieldIndex(field))]);
      return v != nullptr ? *v : std::string();
    };
    if (text("S3") == kAnimationReportTag) {
      name = text("S1");
      type = text("S2");
    }
  }
  // The recording is reset before the file is opened, so a missing file leaves it empty but still
  // named.
  recording.Reset(name, type, AnimationKindOfType(type));
  TAnimationFileRead read;
  std::ifstream in(file, std::ios::binary);
  if (!in) return read;
  read.exists = true;
  std::error_code ec;
  const auto fileSize = fs::file_size(file, ec);
  // About 80 bytes per row of a structure, 50 of the others.
  if (!ec) recording.Reserve(static_cast<std::size_t>(fileSize) / (recording.Width() == 5 ? 80 : 50) + 16);
  TAnimationPacketReader reader(recording, file);
  bool ok = true;
  // Reads in 1 MiB pieces. After the reader rejects a piece, reading continues so that size and
  // CRC still cover the whole file for the table-of-contents check.
  std::string chunk(1 << 20, '\0');
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto n = static_cast<std::size_t>(in.gcount());
    if (n == 0) break;
    const std::string_view piece(chunk.data(), n);
    read.size += n;
    read.crc = Crc32Update(read.crc, piece);
    // Collects the first 4096 bytes across pieces; the run and table parameters are looked for
    // only there.
    if (read.head.size() < 4096) read.head.append(piece.substr(0, 4096 - read.head.size()));
    if (ok && !reader.Feed(piece)) ok = false;
  }
  // A loop that ended through a read error rather than end of file, a rejected piece, or a reader
  // that cannot finish all count as not parsed.
  read.parsed = ok && in.eof() && reader.Finish().has_value();
  read.carriesRun = !ReadPacketParam(read.head, kRunParam).empty();
  return read;
}

// Turns FolderOf's result into a folder path for the filesystem calls: "out/" gives "out", and ""
// gives ".".
std::string FolderOrCurrent(const std::string& folder) {
  return folder.empty() ? std::string(".") : folder.substr(0, folder.size() - 1);
}

}  // namespace

std::string ResultManifestFile(const std::string& folder, const std::string& base) {
  return folder + base + "_Inhalt.txt";
}

std::string ResultLockFile(const std::string& folder, const std::string& base) {
  return folder + base + ".S21.lock";
}

// Checks a target before a run: extension and base name, a writable folder, every existing file of
// the set writable, then free space. Files that do not exist or whose status cannot be read are
// skipped.
TResult<void> CheckResultTarget(const std::string& chosenPath) {
  if (!HasS21Extension(chosenPath) || ResultBaseName(chosenPath).empty()) {
    return Fehler("Ungültige Datei-Extension", chosenPath);
  }
  const std::string folder = FolderOf(chosenPath);
  const std::string base = ResultBaseName(chosenPath);
  if (auto ok = CheckWritableFolder(FolderOrCurrent(folder)); !ok) return ok;
  std::vector<std::string> files;
  for (const TTable& table : TDataModule2::CreateTables()) {
    files.push_back(ResultTableFile(folder, base, table.Name()));
  }
  files.push_back(ResultManifestFile(folder, base));
  std::uintmax_t previousSize = 0;
  for (const std::string& file : files) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec || !fs::exists(status)) continue;
    // Both tests must pass: some write bit is set, and access() grants this process write access.
    // A file with no write bits fails even where access() alone would allow writing.
    const fs::perms writable =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if ((status.permissions() & writable) == fs::perms::none || ::access(file.c_str(), W_OK) != 0) {
      return Fehler("Die Datei \"" + file + "\" ist schreibgeschützt.", file);
    }
    previousSize += fs::file_size(file, ec);
  }
  // The new set is written beside the old one before it replaces it; a run of the same
  // project and period needs about the room the previous set takes.
  std::error_code ec;
  // E.g. a previous set of 5,000,000 bytes with 4,000,000 bytes free fails, reporting 4883 kB
  // (rounded up) against 3906 kB. A first save (previousSize 0) and a failed space query both
  // pass.
  const fs::space_info space = fs::space(FolderOrCurrent(folder), ec);
  if (!ec && previousSize > space.available) {
    return Fehler(fmt::format("Im Ordner \"{}\" ist nicht genug Platz frei: der bisherige "
                              "Ergebnissatz belegt {} kB, frei sind {} kB.",
                              FolderOrCurrent(folder), (previousSize + 1023) / 1024,
                              space.available / 1024),
                  chosenPath);
  }
  return {};
}

// Drops the last four characters unconditionally, since callers check the extension first. The
// suffix search starts at position 1, so a name that begins with "_CDSReport" is not cut to
// nothing; ".S21" alone gives "", which callers reject.
std::string ResultBaseName(const std::string& chosenPath) {
  std::string base = FileNameOf(chosenPath);
  base.erase(base.size() - std::min<std::size_t>(4, base.size()));  // ".S21"
  const std::size_t cut = Upper(base).find(kReportSuffix, 1);
  if (cut != std::string::npos) base.erase(cut);
  return base;
}

std::string ResultTableFile(const std::string& folder, const std::string& base,
                            const std::string& table) {
  // Only the report table takes the .s21 extension, which makes its file a valid path to choose
  // the whole set by.
  return folder + base + "_" + table + (table == "CDSReport" ? ".s21" : ".xml");
}

// Order: checks, a lock that is not waited for, removal of stale temporaries of every target, a
// new run id, one staged file per table, the table of contents staged last, then Commit. Any
// failure returns before Commit is called.
TResult<void> SaveResults(const TDataModule2& store, const std::string& chosenPath,
                          const TResultPeriod& period) {
  if (!HasS21Extension(chosenPath)) return Fehler("Ungültige Datei-Extension", chosenPath);
  const std::string base = ResultBaseName(chosenPath);
  if (base.empty()) return Fehler(TFehlerKind::Syntax, "Ungültige Datei-Extension", chosenPath);
  const std::string folder = FolderOf(chosenPath);
  if (auto ok = CheckWritableFolder(FolderOrCurrent(folder)); !ok) return ok;

  auto lock = TFileLock::TryAcquire(
      ResultLockFile(folder, base),
      "Der Ergebnissatz \"" + folder + base +
          "\" wird gerade von einem anderen Vorgang gespeichert. Es wird nicht darauf gewartet; "
          "die Ergebnisse wurden nicht gespeichert, bitte danach erneut speichern.");
  if (!lock) return tl::unexpected(lock.error());

  const std::string manifestFile = ResultManifestFile(folder, base);
  std::vector<std::string> targets;
  // targets[i] belongs to store.Tables()[i]; the table of contents is the last target.
  for (const TTable& table : store.Tables()) {
    targets.push_back(ResultTableFile(folder, base, table.Name()));
  }
  targets.push_back(manifestFile);
  RemoveStaleTemporaries(targets);

  const std::string run = NewRunId();
  std::string manifest = std::string(kManifestHeader) + "\n";
  manifest += "Lauf: " + run + "\n";
  // The period line is written only when a bound is set; ParseManifest skips it.
  if (period.From != 0 || period.To != 0) {
    manifest += "Zeitraum: " + DateTimeToStr(period.From) + " - " + DateTimeToStr(period.To) + "\n";
  }
  manifest += "Geschrieben: " + UtcNow() + "\n";

  TFileSetWriter writer;
  for (std::size_t i = 0; i < store.Tables().size(); ++i) {
    const TTable& table = store.Tables()[i];
    // An empty recording falls through and is written as an ordinary (empty) CDSAnimation packet.
    if (table.Name() == "CDSAnimation" && !store.Animation.Empty()) {
      // The recording goes to its file piece by piece; its rows are never built as a table.
      std::size_t size = 0;
      std::uint32_t crc = 0;
      auto ok = writer.StageStream(targets[i], [&](const TFileSetWriter::TByteSink& sink) {
        return store.Animation.WritePacket(
            {{kRunParam, run}, {kTableParam, table.Name()}}, [&](std::string_view bytes) {
              // Size and CRC are counted over exactly the bytes handed to the sink, the same bytes
              // ReadAnimationFile measures when loading.
              size += bytes.size();
              crc = Crc32Update(crc, bytes);
              return sink(bytes);
            });
      });
      if (!ok) return ok;
      manifest += fmt::format("Tabelle\t{}\t{}\t{:08x}\n", table.Name(), size, crc);
      continue;
    }
    const std::string bytes = WritePacket(table, {{kRunParam, run}, {kTableParam, table.Name()}});
    manifest += fmt::format("Tabelle\t{}\t{}\t{:08x}\n", table.Name(), bytes.size(), Crc32(bytes));
    if (auto ok = writer.Stage(targets[i], bytes); !ok) return ok;
  }
  // The count is the number of tables written, which ParseManifest compares with the distinct
  // names it read.
  manifest += fmt::format("Ende: {}\n", store.Tables().size());
  if (auto ok = writer.Stage(manifestFile, manifest); !ok) return ok;
  return writer.Commit();
}

// Reads every table into fresh tables and replaces the store only at the end. An unreadable table
// of contents, an interrupted save, or a set with no readable table returns an error and leaves
// the store as it was; otherwise failed tables stay empty and are reported.
TResult<TResultsLoaded> LoadResults(TDataModule2& store, const std::string& chosenPath) {
  if (!HasS21Extension(chosenPath) || ResultBaseName(chosenPath).empty()) {
    return Fehler(TFehlerKind::Syntax, FileNameOf(chosenPath) + "\nist keine gültige Lomira21 - Simulations - Datei",
                  chosenPath);
  }
  const std::string base = ResultBaseName(chosenPath);
  const std::string folder = FolderOf(chosenPath);

  // The table of contents, when the set has one, says which files belong to this run.
  std::optional<TManifest> manifest;
  const std::string manifestFile = ResultManifestFile(folder, base);
  std::error_code ec;
  // An error while checking existence counts as no table of contents.
  const bool hasManifest = fs::exists(manifestFile, ec);
  if (hasManifest) {
    auto text = ReadWholeFile(manifestFile, 1 << 20);
    if (text) manifest = ParseManifest(*text);
    // An unreadable file and an incomplete text both end the load here, before any table is read.
    if (!manifest) {
      return Fehler("Der Ergebnissatz \"" + folder + base +
                        "\" ist unvollständig: sein Inhaltsverzeichnis \"" + manifestFile +
                        "\" ist nicht lesbar oder nicht vollständig.",
                    chosenPath);
    }
  }

  std::vector<TTable> fresh = TDataModule2::CreateTables();
  bool carriesRun = false;
  std::vector<std::string> failedFiles;
  std::vector<std::string> failedTables;
  TAnimationRecording animation;
  for (TTable& table : fresh) {
    const std::string file = ResultTableFile(folder, base, table.Name());
    if (table.Name() == "CDSAnimation") {
      // Read piece by piece into the recording, never as table rows (the report, read
      // before, names the object).
      const TAnimationFileRead read = ReadAnimationFile(file, fresh, animation);
      if (read.carriesRun) carriesRun = true;
      // Without a table of contents, as in sets of older versions, no file is checked against one.
      const std::string mismatch =
          read.exists && manifest ? ManifestMismatch(*manifest, table.Name(), read.size, read.crc, read.head) : "";
      if (!mismatch.empty()) {
        failedFiles.push_back(FileNameOf(file) + " (" + mismatch + ")");
        failedTables.push_back(table.Name());
        // Drops rows read from a rejected file but keeps the name, type and kind taken from the
        // report.
        animation.Reset(animation.Name(), animation.TypeCode(), animation.Kind());
      } else if (!read.exists || !read.parsed) {
        failedFiles.push_back(FileNameOf(file));
        failedTables.push_back(table.Name());
        animation.Reset(animation.Name(), animation.TypeCode(), animation.Kind());
      }
      continue;
    }
    auto bytes = ReadWholeFile(file);
    std::string mismatch;
    // For ordinary tables the head passed is the whole file.
    if (bytes && manifest) mismatch = ManifestMismatch(*manifest, table.Name(), bytes->size(), Crc32(*bytes), *bytes);
    // Any file carrying a run id marks the set as written by this program, even if that table
    // fails later.
    if (bytes && !ReadPacketParam(*bytes, kRunParam).empty()) carriesRun = true;
    // Named by the table of contents as another run's, another table or changed since the
    // save: not this run's data, so it stays empty like a damaged one.
    if (!mismatch.empty()) {
      failedFiles.push_back(FileNameOf(file) + " (" + mismatch + ")");
      failedTables.push_back(table.Name());
      continue;
    }
    auto packet = bytes ? ReadPacket(*bytes, file, table.Name())
                        : TResult<TTable>(tl::unexpected(bytes.error()));
    // A packet that shares no column with the table belongs to another table.
    bool foreign = false;
    // Only a packet with rows is checked; e.g. a packet whose columns all differ from the table's
    // is rejected, while an empty packet is accepted as is.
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
    // Copies the rows column by column by name; columns the table lacks are not taken over.
    AppendRowsByName(*packet, table);
    table.First();
  }
  // Tables of this program's sets carry their run; without the table of contents, written
  // last, the save that wrote them did not finish.
  if (!manifest && carriesRun) {
    return Fehler("Der Ergebnissatz \"" + folder + base +
                      "\" ist unvollständig: das Speichern wurde unterbrochen, sein "
                      "Inhaltsverzeichnis \"" + manifestFile + "\" fehlt.",
                  chosenPath);
  }
  // Not one table of the set could be read: there is no such set, and the store keeps what
  // it held.
  if (failedTables.size() == fresh.size()) {
    std::string message = "Der Ergebnissatz " + folder + base + " konnte nicht geladen werden.\n" +
                          "Keine seiner Tabellen ist lesbar; es fehlen:";
    for (const std::string& t : failedTables) message += "\n" + t;
    return Fehler(message, chosenPath);
  }

  // Lists are emptied before their fixed entries are refilled, then the names, years and events
  // found in the loaded tables are added, and every filter is switched off.
  store.SwapTables(fresh);
  store.Animation = std::move(animation);
  store.ClearFilterLists();
  store.PrepareResultViews();
  store.FillFilterListsFromTables();
  store.ResetFilter();

  TResultsLoaded info;
  if (!manifest) {
    info.Notice = "Der Ergebnissatz \"" + folder + base +
                  "\" hat kein Inhaltsverzeichnis (mit einer älteren Version gespeichert); "
                  "ob seine Tabellen aus einem Lauf stammen, kann nicht geprüft werden.";
  }
  info.FailedTables = failedTables;
  if (!failedFiles.empty()) {
    info.Message = "Ergebnissatz " + folder + base + ":";
    for (const std::string& f : failedFiles) {
      info.Message += "\nDatei " + f + " konnte nicht geladen werden";
    }
    info.Message += "\nDiese Tabellen bleiben leer; alle anderen wurden geladen.";
  }
  info.HasAnimation = !store.Animation.Empty();
  info.AnimationMax = store.Animation.MaxQ();
  // The animation object is reported only when the last report row is tagged "Animationsobjekt",
  // names an object and gives one of the listed type codes; otherwise AnimationName and
  // AnimationType stay empty.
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
