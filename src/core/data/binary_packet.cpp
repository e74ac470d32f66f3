// Reader for the binary data packets of version-1 project tables.
#include "data/binary_packet.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "base/codec.h"

namespace lomira {
namespace {

// The header is read below as: identifier at 0, major and minor version at 4 and 6, header size at
// 8, column count at 12, row count at 14, properties at 18 and the start of the row data at 22.
constexpr std::uint32_t kMagic = 0xBDE01996;
constexpr std::uint32_t kHeaderSize = 24;
constexpr std::uint32_t kProperties = 3;
// Bound on rows times columns, checked in ReadHeader before anything is sized by the row count.
constexpr std::uint64_t kMaxCells = 10'000'000;

// Bits of a type word.
constexpr std::uint32_t kSizeMask = 0x0000FFFF;
// The low 16 bits of a type word give a size in bytes. With kVarying the value has a length prefix
// of that size; with kArray a 4-byte count is followed by that many elements of that size.
constexpr std::uint32_t kVarying = 0x00400000;
constexpr std::uint32_t kArray = 0x00800000;
constexpr std::uint32_t kUnknownBits = 0xFF000000;

// These exact type words are required of particular parameters and columns.
constexpr std::uint32_t kTypeBlob = 0x004B0004;
constexpr std::uint32_t kTypeSubtype = 0x00490002;
constexpr std::uint32_t kTypeChangeLog = 0x00820004;
constexpr std::uint32_t kTypeWidth = 0x00020002;
constexpr std::uint32_t kTypeLcid = 0x00010004;

// Only these three change-log actions are accepted.
constexpr std::uint32_t kActionDelete = 2;
constexpr std::uint32_t kActionInsert = 4;
constexpr std::uint32_t kActionModify = 8;

// Day numbers count 01.01.0001 as day 1; 30.12.1899, day 0 of a date-time, is day 693594.
constexpr std::int32_t kDayOf18991230 = 693594;
constexpr double kMsPerDay = 86400000.0;
// A date-time is stored as milliseconds on the same day scale, where one day (86400000 ms) is
// 01.01.0001.
constexpr double kMsOf18991230 = 693594.0 * 86400000.0;  // exact in a double

std::string Hex(std::size_t v) { return fmt::format("0x{:X}", v); }
std::string TypeHex(std::uint32_t v) { return fmt::format("0x{:08X}", v); }

// Example: bytes 0x01 and 0xAB give "01 AB".
std::string ByteDump(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    if (!out.empty()) out.push_back(' ');
    out += fmt::format("{:02X}", static_cast<unsigned char>(c));
  }
  return out;
}

// Padded text ends at its first NUL; the rest is dropped.
std::string_view CutAtNul(std::string_view s) {
  const auto nul = s.find('\0');
  return nul == std::string_view::npos ? s : s.substr(0, nul);
}

bool IsValidUtf8(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t start = pos;
    // Text is invalid when decoding gives U+FFFD from any bytes other than U+FFFD's own encoding
    // EF BF BD.
    if (DecodeUtf8(s, pos) == 0xFFFD && s.substr(start, pos - start) != "\xEF\xBF\xBD")
      return false;
  }
  return true;
}

// Names are ASCII in every file seen; anything else is taken as UTF-8 when it is valid UTF-8.
std::string DecodeName(std::string_view raw) {
  // A name that is not valid UTF-8 is converted from Windows-1252; pure ASCII passes unchanged
  // either way.
  return IsValidUtf8(raw) ? std::string(raw) : Cp1252ToUtf8(raw);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

// Little-endian loads built byte by byte, so they depend on neither host byte order nor alignment.
std::uint16_t LoadU16(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t LoadU32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

double LoadDouble(const char* p) {
  std::uint64_t bits = 0;
  // Bytes are assembled from last to first, so p[0] becomes the least significant byte of a
  // little-endian double.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(p[i]);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// ANSI code page that a Windows locale id implies, 0 when not known here.
int ImpliedCodePage(std::int32_t lcid) {
  struct TEntry {
    std::int32_t id;  // whole locale id, or primary language (lcid & 0x3FF)
    int codePage;
  };
  static constexpr TEntry kLocales[] = {
      {0x0C1A, 1251}, {0x1C1A, 1251},                 // Serbian, Cyrillic
      {0x0404, 950},  {0x0C04, 950},  {0x1404, 950},  // Chinese, traditional
  };
  static constexpr TEntry kLanguages[] = {
      {0x02, 1251}, {0x19, 1251}, {0x22, 1251}, {0x23, 1251}, {0x2F, 1251},  // Cyrillic
      {0x05, 1250}, {0x0E, 1250}, {0x15, 1250}, {0x18, 1250}, {0x1A, 1250},  // Central European
      {0x1B, 1250}, {0x1C, 1250}, {0x24, 1250},                              //
      {0x08, 1253}, {0x1F, 1254}, {0x0D, 1255}, {0x01, 1256}, {0x25, 1257},  //
      {0x26, 1257}, {0x27, 1257}, {0x2A, 1258}, {0x1E, 874},  {0x11, 932},   //
      {0x04, 936},  {0x12, 949},                                             //
      {0x03, 1252}, {0x06, 1252}, {0x07, 1252}, {0x09, 1252}, {0x0A, 1252},  // Western
      {0x0B, 1252}, {0x0C, 1252}, {0x0F, 1252}, {0x10, 1252}, {0x13, 1252},  //
      {0x14, 1252}, {0x16, 1252}, {0x1D, 1252}, {0x21, 1252}, {0x2D, 1252},  //
      {0x36, 1252}, {0x38, 1252}, {0x3E, 1252}, {0x41, 1252}, {0x56, 1252},
  };
  // Whole locale ids are tried first, so an entry there overrides its primary language: 0x0C1A has
  // primary 0x1A, which the language table gives 1250, but the locale entry gives 1251.
  for (const TEntry& e : kLocales) {
    if (e.id == lcid) return e.codePage;
  }
  for (const TEntry& e : kLanguages) {
    // Example: 0x0407 & 0x3FF is 0x07, which gives 1252.
    if (e.id == (lcid & 0x3FF)) return e.codePage;
  }
  return 0;
}

// Two-bit flags of the cells, four per flag byte; the first column of a byte takes its lowest two
// bits.
enum class TCellFlag : std::uint8_t { Present = 0, Null = 1, Unchanged = 2, Invalid = 3 };

// Parses one packet in a single forward pass, with pos_ as the cursor. Each stage returns false
// once it has recorded an error in error_. Read runs the stages in order, because later stages
// rely on the counts, offsets and change log found by earlier ones.
class TPacketReader {
 public:
  TPacketReader(std::string_view bytes, std::string_view fileName)
      : data_(bytes), fileName_(fileName) {}

  TResult<TBinaryPacket> Read() {
    // The first failing stage ends the chain, and every false return has set error_ through Fail.
    if (!ReadHeader() || !ReadFields() || !ReadTableParams() || !ReadRows() ||
        !ResolveUnchanged() || !OrderRows()) {
      return tl::unexpected<TFehler>(std::move(*error_));
    }
    return std::move(packet_);
  }

 private:
  std::string_view data_;
  std::string fileName_;
  std::size_t pos_ = 0;
  std::optional<TFehler> error_;
  TBinaryPacket packet_;

  std::uint32_t rowCount_ = 0;
  std::uint16_t dataOffset_ = 0;
  bool hasChangeLog_ = false;
  std::vector<TPacketRow> stored_;  // every row in file order
  std::vector<std::uint64_t>
      unchangedCells_;  // CellKey of memo/blob cells flagged "not changed", ascending
  std::vector<std::uint32_t> previousOf_;  // by record: version it replaced, 0 if none

  bool Fail(std::string message) {
    // Only the first message is kept, and every error has the kind Syntax.
    if (!error_) error_ = TFehler{std::move(message), fileName_, 0, 0, {}, TFehlerKind::Syntax};
    return false;
  }

  // pos_ never passes the end of data_, because every Take follows a Need that confirmed the
  // bytes.
  std::size_t Remaining() const { return data_.size() - pos_; }

  bool FailRowCount(std::size_t from, std::uint64_t rowMinimum) {
    return Fail(fmt::format(
        "Die Zeilenzahl {} an Offset 0xE passt nicht in die restlichen {} Bytes ab Offset {} "
        "(jede Zeile braucht mindestens {} Bytes).",
        rowCount_, data_.size() - from, Hex(from), rowMinimum));
  }

  // Checks that n more bytes exist; what() names the item for the message.
  template <typename What>
  bool Need(std::uint64_t n, What what) {
    // The item name is formatted only on failure; n is 64-bit, so products such as count times
    // size are compared without wrapping.
    if (n <= Remaining()) return true;
    return Fail(fmt::format(
        "Datei endet vorzeitig an Offset {}: {} braucht {} Bytes, vorhanden sind nur {}.",
        Hex(pos_), what(), n, Remaining()));
  }

  // Unchecked reads: callers have called Need first.
  std::uint8_t TakeU8() { return static_cast<unsigned char>(data_[pos_++]); }
  std::uint16_t TakeU16() {
    const auto v = LoadU16(data_.data() + pos_);
    pos_ += 2;
    return v;
  }
  std::uint32_t TakeU32() {
    const auto v = LoadU32(data_.data() + pos_);
    pos_ += 4;
    return v;
  }
  std::string_view Take(std::size_t n) {
    const auto s = data_.substr(pos_, n);
    pos_ += n;
    return s;
  }

  std::string ColumnLabel(std::size_t index) const {
    return fmt::format("Spalte {} \"{}\"", index + 1, packet_.fields[index].name);
  }

  bool ReadHeader() {
    // A leading '<' or a UTF-8 byte-order mark means the XML form of a data packet, which is
    // refused with its own message.
    if (data_.starts_with('<') || data_.starts_with("\xEF\xBB\xBF")) {
      return Fail("Die Datei ist ein XML-Datenpaket, kein binäres Datenpaket.");
    }
    if (data_.size() < 4) {
      return Fail(fmt::format("Die Datei ist mit {} Bytes zu kurz für ein binäres Datenpaket.",
                              data_.size()));
    }
    const std::uint32_t magic = LoadU32(data_.data());
    if (magic != kMagic) {
      return Fail(fmt::format("Kein binäres Datenpaket: Kennung an Offset 0x0 ist {} statt {}.",
                              TypeHex(magic), TypeHex(kMagic)));
    }
    if (!Need(kHeaderSize, [] { return std::string("der Dateikopf"); })) return false;
    const char* h = data_.data();
    packet_.majorVersion = LoadU16(h + 4);
    const std::uint16_t minor = LoadU16(h + 6);
    if ((packet_.majorVersion != 1 && packet_.majorVersion != 2) || minor != 0) {
      return Fail(fmt::format(
          "Nicht unterstützte Paketversion {}.{} an Offset 0x4 (erwartet 1.0 oder 2.0).",
          packet_.majorVersion, minor));
    }
    const std::uint32_t headerSize = LoadU32(h + 8);
    if (headerSize != kHeaderSize) {
      return Fail(fmt::format("Ungültige Kopfgröße {} an Offset 0x8 (erwartet 24).", headerSize));
    }
    const std::uint32_t properties = LoadU32(h + 18);
    if (properties != kProperties) {
      return Fail(
          fmt::format("Nicht unterstützte Paketeigenschaften {} an Offset 0x12 (erwartet 0x3).",
                      Hex(properties)));
    }
    const std::uint16_t columns = LoadU16(h + 12);
    if (columns == 0)
      return Fail("Das Datenpaket hat keine Spalten (Spaltenzahl 0 an Offset 0xC).");
    rowCount_ = LoadU32(h + 14);
    // Checked before anything is sized by it; ReadRows checks again against the bytes after the
    // metadata.
    const std::uint64_t rowMinimum = 1 + (columns + 3) / 4;
    // The product is 64-bit, and Need has already ensured at least 24 bytes, so neither side can
    // wrap.
    if (rowCount_ * rowMinimum > data_.size() - kHeaderSize) {
      return FailRowCount(kHeaderSize, rowMinimum);
    }
    // Each cell takes some 40 bytes in memory; a project table stays far below this bound.
    if (static_cast<std::uint64_t>(rowCount_) * columns > kMaxCells) {
      return Fail(
          fmt::format("Das Datenpaket ist mit {} Zeilen zu {} Spalten zu groß (höchstens {} "
                      "Zellen, Zeilenzahl an Offset 0xE).",
                      rowCount_, columns, kMaxCells));
    }
    // ReadTableParams requires the metadata to end exactly at this offset.
    dataOffset_ = LoadU16(h + 22);
    pos_ = kHeaderSize;
    return true;
  }

  bool ReadFields() {
    // The column count is read again from the header, where ReadHeader has already refused zero.
    const std::uint16_t count = LoadU16(data_.data() + 12);
    for (std::size_t i = 0; i < count; ++i) {
      if (!ReadField(i)) return false;
    }
    return true;
  }

  bool ReadField(std::size_t index) {
    TPacketField f;
    f.offset = pos_;
    if (!Need(1, [&] { return fmt::format("die Beschreibung von Spalte {}", index + 1); }))
      return false;
    const std::uint8_t nameLength = TakeU8();
    if (nameLength == 0) {
      return Fail(
          fmt::format("Leerer Spaltenname an Offset {}, Spalte {}.", Hex(f.offset), index + 1));
    }
    // The 8 bytes after the name are the type word (4), the attributes (2) and the parameter count
    // (2).
    if (!Need(nameLength + 8u,
              [&] { return fmt::format("die Beschreibung von Spalte {}", index + 1); })) {
      return false;
    }
    f.name = DecodeName(Take(nameLength));
    f.typeWord = TakeU32();
    f.attributes = TakeU16();
    f.size = static_cast<std::uint16_t>(f.typeWord & kSizeMask);
    const std::uint16_t paramCount = TakeU16();
    packet_.fields.push_back(std::move(f));
    // The field is referred to in packet_ so that ColumnLabel, which reads packet_.fields, can
    // name it in messages.
    TPacketField& field = packet_.fields.back();
    const auto kind = PacketFieldKindOf(field.typeWord);
    if (!kind) {
      return Fail(fmt::format("Nicht unterstützter Spaltentyp an Offset {}, {}: Typwort {}.",
                              Hex(field.offset), ColumnLabel(index), TypeHex(field.typeWord)));
    }
    field.kind = *kind;
    const std::string owner = ColumnLabel(index);
    for (std::size_t p = 0; p < paramCount; ++p) {
      TPacketParam param;
      if (!ReadParam(param, owner)) return false;
      field.params.push_back(std::move(param));
    }
    return ApplyFieldParams(index);
  }

  // One parameter, sized by its type word; owner names the column or the table for messages.
  bool ReadParam(TPacketParam& p, const std::string& owner) {
    p.offset = pos_;
    const auto what = [&] { return fmt::format("ein Parameter ({})", owner); };
    if (!Need(1, what)) return false;
    const std::uint8_t nameLength = TakeU8();
    // After the name come a 4-byte type word and a value whose length follows from the type word.
    if (!Need(nameLength + 4u, what)) return false;
    p.name = DecodeName(Take(nameLength));
    p.typeWord = TakeU32();
    const auto bad = [&](std::string_view why) {
      return Fail(fmt::format("Ungültiger Parameter \"{}\" an Offset {} ({}): Typwort {}, {}.",
                              p.name, Hex(p.offset), owner, TypeHex(p.typeWord), why));
    };
    if (p.typeWord & kUnknownBits) return bad("die Bits 0xFF000000 sind nicht unterstützt");
    const bool array = p.typeWord & kArray;
    const bool varying = p.typeWord & kVarying;
    const std::uint32_t size = p.typeWord & kSizeMask;
    if (array && varying) return bad("Array- und Längenbit sind zugleich gesetzt");
    const auto valueWhat = [&] {
      return fmt::format("der Wert des Parameters \"{}\" ({})", p.name, owner);
    };
    // Examples: size 4 with neither bit set takes 4 bytes; kArray with size 4 and count 3 takes 4
    // + 12 bytes; kVarying with size 2 reads a 2-byte length L and then L bytes.
    std::uint64_t length = size;
    if (array) {
      if (!Need(4, valueWhat)) return false;
      p.count = TakeU32();
      length = static_cast<std::uint64_t>(p.count) * size;
    } else if (varying) {
      if (size != 1 && size != 2 && size != 4) {
        return bad(fmt::format("Längenpräfix von {} Bytes (erlaubt sind 1, 2 oder 4)", size));
      }
      if (!Need(size, valueWhat)) return false;
      length = size == 1 ? TakeU8() : size == 2 ? TakeU16() : TakeU32();
    }
    if (!Need(length, valueWhat)) return false;
    // p.data holds only the value bytes, without any count or length prefix.
    p.data = std::string(Take(static_cast<std::size_t>(length)));
    return true;
  }

  bool ApplyFieldParams(std::size_t index) {
    TPacketField& f = packet_.fields[index];
    const TPacketParam* subtype = nullptr;
    for (const TPacketParam& p : f.params) {
      // SUBTYPE must have its exact type word and may appear only once; its text ends at the first
      // NUL.
      if (p.name == "SUBTYPE") {
        if (p.typeWord != kTypeSubtype) {
          return Fail(fmt::format("Parameter SUBTYPE an Offset {}, {}: Typwort {} statt {}.",
                                  Hex(p.offset), ColumnLabel(index), TypeHex(p.typeWord),
                                  TypeHex(kTypeSubtype)));
        }
        if (subtype) {
          return Fail(fmt::format("Parameter SUBTYPE an Offset {}, {}: mehrfach angegeben.",
                                  Hex(p.offset), ColumnLabel(index)));
        }
        subtype = &p;
        f.subtype = DecodeName(CutAtNul(p.data));
      } else if (p.name == "WIDTH" && p.typeWord == kTypeWidth && f.width == 0) {
        f.width = LoadU16(p.data.data());
      }
    }
    const std::string_view s = f.subtype;
    // An empty subtype is allowed for any column except a blob. A blob needs one of the listed
    // subtypes: Text turns it into Memo, the others into Blob.
    bool allowed = s.empty();
    if (f.typeWord == kTypeBlob) {
      if (s == "Text") {
        f.kind = TPacketFieldKind::Memo;
        allowed = true;
      } else if (s == "Binary" || s == "Graphics" || s == "TypedBinary") {
        f.kind = TPacketFieldKind::Blob;
        allowed = true;
      } else if (!subtype) {
        return Fail(fmt::format("Blob-Spalte ohne SUBTYPE an Offset {}, {}.", Hex(f.offset),
                                ColumnLabel(index)));
      }
    } else if (f.kind == TPacketFieldKind::Float) {
      allowed = allowed || s == "Money";
    } else if (f.kind == TPacketFieldKind::Int32) {
      allowed = allowed || s == "Autoinc";
    }
    // A SUBTYPE parameter with empty text is refused as well.
    if (!allowed || (subtype && s.empty())) {
      return Fail(fmt::format("Nicht unterstützter SUBTYPE \"{}\" an Offset {}, {} (Typwort {}).",
                              f.subtype, Hex(subtype->offset), ColumnLabel(index),
                              TypeHex(f.typeWord)));
    }
    return true;
  }

  bool ReadTableParams() {
    if (!Need(2, [] { return std::string("die Zahl der Tabellenparameter"); })) return false;
    const std::uint16_t count = TakeU16();
    for (std::size_t i = 0; i < count; ++i) {
      TPacketParam p;
      if (!ReadParam(p, "Tabelle")) return false;
      if (p.name == "CHANGE_LOG") {
        // pos_ - p.data.size() is the file offset of the first value, which messages use to locate
        // entries.
        if (!ReadChangeLog(p, pos_ - p.data.size())) return false;
      } else if (p.name == "LCID" && p.typeWord == kTypeLcid) {
        packet_.lcid = static_cast<std::int32_t>(LoadU32(p.data.data()));
      }
      packet_.params.push_back(std::move(p));
    }
    if (packet_.lcid) {
      const int codePage = ImpliedCodePage(*packet_.lcid);
      // Any other code page only adds a warning; texts are still decoded as Windows-1252.
      if (codePage != 0 && codePage != 1252) {
        packet_.warnings.push_back(
            fmt::format("Das Datenpaket wurde unter dem Gebietsschema {} geschrieben, das die "
                        "Codepage {} nahelegt; "
                        "Texte werden als Windows-1252 gelesen.",
                        *packet_.lcid, codePage));
      }
    }
    if (pos_ != dataOffset_) {
      return Fail(fmt::format(
          "Der Datenbeginn laut Dateikopf (Offset 0x16) ist {}, die Metadaten enden aber bei {}.",
          Hex(dataOffset_), Hex(pos_)));
    }
    return true;
  }

  // firstTriple: file offset of the first value of the array.
  bool ReadChangeLog(const TPacketParam& p, std::size_t firstTriple) {
    if (p.typeWord != kTypeChangeLog) {
      return Fail(fmt::format("Parameter CHANGE_LOG an Offset {}: Typwort {} statt {}.",
                              Hex(p.offset), TypeHex(p.typeWord), TypeHex(kTypeChangeLog)));
    }
    if (hasChangeLog_)
      return Fail(
          fmt::format("Parameter CHANGE_LOG an Offset {}: mehrfach angegeben.", Hex(p.offset)));
    hasChangeLog_ = true;
    // The values are taken in groups of three 4-byte values, 12 bytes per entry.
    if (p.count % 3 != 0) {
      return Fail(
          fmt::format("Änderungsprotokoll (CHANGE_LOG) an Offset {}: {} Werte sind keine Folge von "
                      "Dreiergruppen.",
                      Hex(p.offset), p.count));
    }
    // Indexed by record number 1..rowCount_ with slot 0 unused, so 0 can mean that a record has no
    // predecessor.
    previousOf_.assign(static_cast<std::size_t>(rowCount_) + 1,
                       0);  // row count checked in the header
    for (std::size_t i = 0; i < p.count / 3; ++i) {
      TPacketChange c{LoadU32(p.data.data() + 12 * i), LoadU32(p.data.data() + 12 * i + 4),
                      LoadU32(p.data.data() + 12 * i + 8)};
      const auto bad = [&](const std::string& why) {
        return Fail(fmt::format("Änderungsprotokoll (CHANGE_LOG), Eintrag {} an Offset {}: {}.",
                                i + 1, Hex(firstTriple + 12 * i), why));
      };
      if (c.action != kActionDelete && c.action != kActionInsert && c.action != kActionModify) {
        return bad(fmt::format("Aktion {} (erlaubt sind 2, 4 und 8)", c.action));
      }
      if (c.record < 1 || c.record > rowCount_) {
        return bad(fmt::format("Datensatz {} liegt nicht zwischen 1 und {}", c.record, rowCount_));
      }
      if (c.action == kActionModify) {
        if (c.previous < 1 || c.previous > rowCount_) {
          return bad(
              fmt::format("Vorgänger {} liegt nicht zwischen 1 und {}", c.previous, rowCount_));
        }
        // Only the first Modify entry for a record sets its predecessor; later ones are checked
        // and logged but do not change it.
        if (previousOf_[c.record] == 0) previousOf_[c.record] = c.previous;
      } else if (c.previous != 0) {
        return bad(fmt::format("Vorgänger {} bei Aktion {} (erwartet 0)", c.previous, c.action));
      }
      packet_.changeLog.push_back(c);
    }
    return CheckChainsForLoops(p.offset);
  }

  bool CheckChainsForLoops(std::size_t offset) {
    // 0 unvisited, 1 on the current path, 2 known to end.
    std::vector<std::uint8_t> state(previousOf_.size(), 0);
    std::vector<std::uint32_t> path;
    for (std::uint32_t start = 1; start < previousOf_.size(); ++start) {
      path.clear();
      std::uint32_t x = start;
      while (x != 0 && state[x] == 0) {
        state[x] = 1;
        path.push_back(x);
        x = previousOf_[x];
      }
      if (x != 0 && state[x] == 1) {
        return Fail(fmt::format(
            "Änderungsprotokoll (CHANGE_LOG) an Offset {}: die Versionen von Datensatz {} "
            "bilden einen Kreis.",
            Hex(offset), x));
      }
      for (const std::uint32_t y : path) state[y] = 2;
    }
    return true;
  }

  bool ReadRows() {
    const std::size_t columns = packet_.fields.size();
    const std::size_t flagBytes = (columns + 3) / 4;
    const std::uint64_t minimum = static_cast<std::uint64_t>(rowCount_) * (1 + flagBytes);
    if (minimum > Remaining()) return FailRowCount(pos_, 1 + flagBytes);
    stored_.reserve(rowCount_);
    // Bits beyond the last column in the last flag byte must be clear: with 5 columns the second
    // byte uses two bits, so the mask is 0xFC.
    const std::uint8_t unusedFlagBits =
        columns % 4 == 0 ? 0 : static_cast<std::uint8_t>(0xFF << (2 * (columns % 4)));
    std::vector<TCellFlag> flags(columns);
    for (std::uint32_t r = 1; r <= rowCount_; ++r) {
      TPacketRow row;
      row.recordNo = r;
      const std::size_t rowOffset = pos_;
      if (!Need(1 + flagBytes, [&] { return fmt::format("der Kopf von Zeile {}", r); }))
        return false;
      row.status = TakeU8();
      if (row.status & 0xF0) {
        return Fail(fmt::format("Ungültiger Zeilenstatus 0x{:02X} an Offset {}, Zeile {}.",
                                row.status, Hex(rowOffset), r));
      }
      const std::string_view flagData = Take(flagBytes);
      // columns is at least 1, so flagData always has a last byte.
      if (static_cast<std::uint8_t>(flagData.back()) & unusedFlagBits) {
        return Fail(
            fmt::format("Ungültige Null-Markierung 0x{:02X} an Offset {}, Zeile {}: Bits für nicht "
                        "vorhandene Spalten sind gesetzt.",
                        static_cast<std::uint8_t>(flagData.back()), Hex(rowOffset + flagBytes), r));
      }
      for (std::size_t c = 0; c < columns; ++c) {
        const auto byte = static_cast<std::uint8_t>(flagData[c / 4]);
        flags[c] = static_cast<TCellFlag>((byte >> (2 * (c % 4))) & 3);
        if (flags[c] == TCellFlag::Invalid) {
          return Fail(fmt::format(
              "Ungültige Null-Markierung an Offset {}, Zeile {}, {}: beide Bits gesetzt.",
              Hex(rowOffset + 1 + c / 4), r, ColumnLabel(c)));
        }
      }
      row.values.resize(columns);
      for (std::size_t c = 0; c < columns; ++c) {
        if (flags[c] == TCellFlag::Present) {
          // Only Present cells hold bytes; Null and Unchanged cells consume nothing and keep the
          // value they got from resize.
          if (!ReadValue(row.values[c], r, c)) return false;
        } else if (flags[c] == TCellFlag::Unchanged && packet_.fields[c].typeWord == kTypeBlob) {
          // Rows and columns are visited in ascending order, so the keys arrive sorted, as the
          // binary_search in ResolveUnchanged requires.
          unchangedCells_.push_back(CellKey(r, c));
        }
      }
      stored_.push_back(std::move(row));
    }
    if (Remaining() != 0) {
      return Fail(fmt::format("{} überzählige Bytes nach der letzten Zeile ab Offset {}.",
                              Remaining(), Hex(pos_)));
    }
    return true;
  }

  static std::uint64_t CellKey(std::uint32_t record, std::size_t column) {
    // The column count is 16-bit, so a column always fits the low 16 bits, below the record.
    return (static_cast<std::uint64_t>(record) << 16) | column;
  }

  bool ReadValue(TPacketValue& out, std::uint32_t row, std::size_t column) {
    const TPacketField& f = packet_.fields[column];
    const std::size_t at = pos_;
    const auto what = [&] {
      return fmt::format("der Wert von Zeile {}, {}", row, ColumnLabel(column));
    };
    const auto bad = [&](std::string_view kindName, std::size_t length) {
      return Fail(fmt::format("Ungültiger Wert ({}) an Offset {}, Zeile {}, {}: Bytes {}.",
                              kindName, Hex(at), row, ColumnLabel(column),
                              ByteDump(data_.substr(at, length))));
    };
    switch (f.kind) {
      case TPacketFieldKind::Int16:
        if (!Need(2, what)) return false;
        // Sign-extended through int16: bytes FF FF give -1.
        out = static_cast<std::int32_t>(static_cast<std::int16_t>(TakeU16()));
        return true;
      case TPacketFieldKind::Int32:
        if (!Need(4, what)) return false;
        out = static_cast<std::int32_t>(TakeU32());
        return true;
      case TPacketFieldKind::Boolean:
        if (!Need(2, what)) return false;
        out = TakeU16() != 0;
        return true;
      case TPacketFieldKind::Float:
        if (!Need(8, what)) return false;
        out = LoadDouble(Take(8).data());
        return true;
      case TPacketFieldKind::Date: {
        if (!Need(4, what)) return false;
        const auto day = static_cast<std::int32_t>(TakeU32());
        if (day <= 0) return bad("Datum vor dem 01.01.0001", 4);
        // Days relative to 30.12.1899: day 693595 (31.12.1899) gives 1.0.
        out = static_cast<double>(day - kDayOf18991230);
        return true;
      }
      case TPacketFieldKind::Time: {
        if (!Need(4, what)) return false;
        const auto ms = static_cast<std::int32_t>(TakeU32());
        // Milliseconds of the day become a fraction of a day: 43200000 gives 0.5.
        if (ms < 0 || ms >= 86400000) return bad("Uhrzeit außerhalb eines Tages", 4);
        out = ms / kMsPerDay;
        return true;
      }
      case TPacketFieldKind::DateTime: {
        if (!Need(8, what)) return false;
        const double v = LoadDouble(Take(8).data());
        // Values below one day lie before day 1; NaN and infinities are refused as well.
        if (!std::isfinite(v) || v < kMsPerDay) return bad("Zeitpunkt vor dem 01.01.0001", 8);
        // Example: 693595 days in milliseconds gives 1.0, which is 31.12.1899 at 00:00.
        out = (v - kMsOf18991230) / kMsPerDay;
        return true;
      }
      case TPacketFieldKind::String: {
        if (!Need(f.size, what)) return false;
        // A String column's size is the width of its length prefix, 1 or 2 bytes.
        const std::size_t length = f.size == 1 ? TakeU8() : TakeU16();
        if (!Need(length, what)) return false;
        out = Cp1252ToUtf8(CutAtNul(Take(length)));
        return true;
      }
      case TPacketFieldKind::FixedString:
        if (!Need(f.size, what)) return false;
        out = Cp1252ToUtf8(CutAtNul(Take(f.size)));
        return true;
      case TPacketFieldKind::Memo:
      case TPacketFieldKind::Blob: {
        if (!Need(4, what)) return false;
        const std::uint32_t length = TakeU32();
        // A length beyond the end gets its own message, which names the blob length.
        if (length > Remaining()) {
          return Fail(fmt::format(
              "Die Blob-Länge {} an Offset {}, Zeile {}, {} reicht über das Dateiende hinaus "
              "(noch {} Bytes).",
              length, Hex(at), row, ColumnLabel(column), Remaining()));
        }
        const std::string_view bytes = Take(length);
        // Memo text is converted from Windows-1252 without cutting at a NUL; blob bytes are kept
        // as they are.
        out = f.kind == TPacketFieldKind::Memo ? Cp1252ToUtf8(bytes) : std::string(bytes);
        return true;
      }
    }
    return Fail("Interner Fehler: unbekannte Spaltenart.");
  }

  // A "not changed" memo/blob of a modified row takes its value from the previous versions;
  // every other "not changed" cell stays NULL.
  bool ResolveUnchanged() {
    if (unchangedCells_.empty()) return true;
    // The value a version passes on along its chain: the cell it stores, or nullptr for NULL.
    std::unordered_map<std::uint64_t, const TPacketValue*> passedOn;
    std::vector<std::uint32_t> path;
    const auto chainValue = [&](std::uint32_t record, std::size_t column) -> const TPacketValue* {
      path.clear();
      std::uint32_t x = record;
      const TPacketValue* value = nullptr;
      while (x != 0) {
        const std::uint64_t key = CellKey(x, column);
        // A version that is not flagged supplies its own cell, even a NULL one.
        if (!std::binary_search(unchangedCells_.begin(), unchangedCells_.end(), key)) {
          value = &stored_[x - 1].values[column];
          break;
        }
        if (const auto it = passedOn.find(key); it != passedOn.end()) {
          value = it->second;
          break;
        }
        path.push_back(x);
        x = previousOf_.empty() ? 0 : previousOf_[x];  // loops were refused with the change log
      }
      for (const std::uint32_t y : path) passedOn[CellKey(y, column)] = value;
      return value;
    };
    // Values are collected first and applied afterwards, so no cell changes while the chains are
    // walked.
    std::vector<std::pair<std::uint64_t, const TPacketValue*>> assignments;
    for (const std::uint64_t key : unchangedCells_) {
      const auto record = static_cast<std::uint32_t>(key >> 16);
      const auto column = static_cast<std::size_t>(key & 0xFFFF);
      // Unchanged cells of rows not marked as modified stay NULL.
      if (!(stored_[record - 1].status & kRowModified)) continue;
      if (!hasChangeLog_) {
        return Fail(fmt::format(
            "Zeile {}, {}: der Wert ist als \"nicht geändert\" markiert, aber das Datenpaket hat "
            "kein Änderungsprotokoll (CHANGE_LOG).",
            record, ColumnLabel(column)));
      }
      assignments.emplace_back(key, chainValue(record, column));
    }
    for (const auto& [key, value] : assignments) {
      // A chain that ends without a stored value (nullptr) leaves the cell NULL.
      if (value) stored_[(key >> 16) - 1].values[key & 0xFFFF] = *value;
    }
    return true;
  }

  bool OrderRows() {
    // Sort key of a visible row: the position of the first version of its chain.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> visible;  // (key, record)
    for (TPacketRow& row : stored_) {
      // Original and deleted versions go to history, not to rows.
      if (row.status & (kRowOriginal | kRowDeleted)) continue;
      std::uint32_t first = row.recordNo;
      // A modified row sorts by the first version of its chain: with 5 → 2, record 5 takes the
      // place of record 2.
      if ((row.status & kRowModified) && !previousOf_.empty()) {
        while (previousOf_[first] != 0) first = previousOf_[first];  // loops were refused
      }
      visible.emplace_back(first, row.recordNo);
    }
    std::sort(visible.begin(), visible.end());
    packet_.rows.reserve(visible.size());
    std::vector<bool> taken(stored_.size(), false);
    for (const auto& [key, record] : visible) {
      packet_.rows.push_back(std::move(stored_[record - 1]));
      taken[record - 1] = true;
    }
    // History keeps the file order of the versions.
    for (std::size_t i = 0; i < stored_.size(); ++i) {
      if (!taken[i]) packet_.history.push_back(std::move(stored_[i]));
    }
    return true;
  }
};

}  // namespace

std::optional<TPacketFieldKind> PacketFieldKindOf(std::uint32_t typeWord) {
  switch (typeWord) {
    case 0x00010002: return TPacketFieldKind::Int16;
    case 0x00010004: return TPacketFieldKind::Int32;
    case 0x00030002: return TPacketFieldKind::Boolean;
    case 0x00040008: return TPacketFieldKind::Float;
    case 0x00060004: return TPacketFieldKind::Date;
    case 0x00070004: return TPacketFieldKind::Time;
    case 0x00080008: return TPacketFieldKind::DateTime;
    case 0x00490001:
    case 0x00490002: return TPacketFieldKind::String;
    case kTypeBlob: return TPacketFieldKind::Memo;  // Memo or Blob by SUBTYPE
    default: break;
  }
  // A type word with high half 0x0009 and a nonzero size is a fixed-length string of that size.
  if ((typeWord & 0xFFFF0000) == 0x00090000 && (typeWord & kSizeMask) != 0)
    return TPacketFieldKind::FixedString;
  return std::nullopt;
}

TResult<TBinaryPacket> ReadBinaryPacket(std::string_view bytes, std::string_view fileName) {
  return TPacketReader(bytes, fileName).Read();
}

std::optional<std::size_t> TBinaryPacket::FieldIndex(std::string_view name) const {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (EqualsIgnoreAsciiCase(fields[i].name, name)) return i;
  }
  return std::nullopt;
}

const TPacketValue* TBinaryPacket::Value(const TPacketRow& row, std::string_view fieldName) const {
  const auto index = FieldIndex(fieldName);
  // nullptr for an unknown name or for a row shorter than the field list.
  if (!index || *index >= row.values.size()) return nullptr;
  return &row.values[*index];
}

std::optional<double> AsNumber(const TPacketValue& v) {
  if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return *d;
  // Booleans count as 1 or 0; strings and other values give nothing.
  if (const auto* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  return std::nullopt;
}

const std::string* AsText(const TPacketValue& v) { return std::get_if<std::string>(&v); }

}  // namespace lomira
