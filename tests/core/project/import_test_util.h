// Helpers of the import tests: a small writer of binary data packets (the version-1 table
// files), an in-memory file source and lookups in an imported model.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/codec.h"
#include "cad/shapes.h"
#include "project/import_older.h"
#include "model/element.h"
#include "model/k7model.h"

namespace lomira::import_test {

// ---- binary data packets ---------------------------------------------------------------

inline std::string U8(unsigned v) { return std::string(1, static_cast<char>(v & 0xFF)); }
// Writes the low byte first, so U16(0x0102) gives the bytes 02 01; U32 below splits the same way
// into its low and high 16-bit halves.
inline std::string U16(unsigned v) { return U8(v) + U8(v >> 8); }
inline std::string U32(std::uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
// Copies the raw bit pattern of the double with memcpy and writes it as two 32-bit words, low word
// first, so the packet holds the exact value with no rounding.
inline std::string F64(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return U32(static_cast<std::uint32_t>(bits)) + U32(static_cast<std::uint32_t>(bits >> 32));
}

// Each kind picks both the column's type word in the metadata and the byte layout of its cells in
// Cell.
enum class TKind { Int, Float, Str, Bool, Memo, Date };

// A column of a packet; width is written only for Str columns, and a nonzero typeWord replaces the
// kind's own word so a test can write a type the reader refuses.
struct TCol {
  std::string name;
  TKind kind;
  unsigned width = 32;            // strings
  std::uint32_t typeWord = 0;     // 0: the kind's type word; else written as it stands
};

// A cell: empty is NULL; dates are given as days since 30.12.1899 (double).
using TCellValue = std::variant<std::monostate, int, double, std::string, bool>;
using TBinRow = std::vector<TCellValue>;

// An explicit typeWord wins over the kind, so any nonzero value reaches the packet unchanged.
inline std::uint32_t TypeWordOf(const TCol& c) {
  if (c.typeWord) return c.typeWord;
  switch (c.kind) {
    case TKind::Int: return 0x00010004;
    case TKind::Float: return 0x00040008;
    case TKind::Str: return 0x00490001;
    case TKind::Bool: return 0x00030002;
    case TKind::Memo: return 0x004B0004;
    case TKind::Date: return 0x00060004;
  }
  // Reached only for a kind value outside the enum.
  return 0;
}

// A parameter is a one-byte name length, the name, its type word and then the value bytes exactly
// as the caller built them.
inline std::string Param(std::string_view name, std::uint32_t typeWord, const std::string& value) {
  return U8(static_cast<unsigned>(name.size())) + std::string(name) + U32(typeWord) + value;
}

// The cell's variant must hold the alternative matching the column kind (int for Int, double for
// Float and Date, bool for Bool, string for Str and Memo); otherwise std::get throws.
inline std::string Cell(const TCol& c, const TCellValue& v) {
  switch (c.kind) {
    case TKind::Int: return U32(static_cast<std::uint32_t>(std::get<int>(v)));
    case TKind::Float: return F64(std::get<double>(v));
    case TKind::Bool: return U16(std::get<bool>(v) ? 1 : 0);
    case TKind::Date:
      // The day count is truncated to a whole number and a fixed offset added, e.g. 38000.0
      // becomes 38000 + 693594 = 731594 in the file.
      return U32(static_cast<std::uint32_t>(static_cast<int>(std::get<double>(v)) + 693594));
    case TKind::Str: {
      // Strings are converted to CP1252 before their length is taken, so the length byte counts
      // encoded bytes, not UTF-8 bytes.
      const std::string bytes = Utf8ToCp1252(std::get<std::string>(v));
      return U8(static_cast<unsigned>(bytes.size())) + bytes;
    }
    case TKind::Memo: {
      const std::string bytes = Utf8ToCp1252(std::get<std::string>(v));
      // Memo cells carry a four-byte length instead of the one-byte length of Str cells.
      return U32(static_cast<std::uint32_t>(bytes.size())) + bytes;
    }
  }
  // Reached only for a kind value outside the enum.
  return {};
}

// A flat packet without change log, as the dataset component saves a table.
inline std::string BinaryPacket(const std::vector<TCol>& columns, const std::vector<TBinRow>& rows) {
  std::string meta;
  for (const TCol& c : columns) {
    std::vector<std::string> params;
    // Str columns get a WIDTH parameter holding the 16-bit column width, 32 unless given.
    if (c.kind == TKind::Str) params.push_back(Param("WIDTH", 0x00020002, U16(c.width)));
    if (c.kind == TKind::Memo) {
      // The memo subtype value is a 16-bit length of 5 followed by the five bytes of "Text" and
      // its terminating zero.
      params.push_back(Param("SUBTYPE", 0x00490002, U16(5) + std::string("Text") + '\0'));
    }
    // Column descriptor: one-byte name length, name, type word, a zero 16-bit word, then the
    // number of parameters that follow.
    meta += U8(static_cast<unsigned>(c.name.size())) + c.name + U32(TypeWordOf(c)) + U16(0) +
            U16(static_cast<unsigned>(params.size()));
    for (const std::string& p : params) meta += p;
  }
  // A trailing zero 16-bit word closes the metadata after the last column.
  meta += U16(0);
  std::string data;
  for (const TBinRow& row : rows) {
    // Two flag bits per column, four columns to a byte, rounded up: five columns need 2 bytes,
    // four need 1.
    std::string flags((columns.size() + 3) / 4, '\0');
    std::string values;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // A row shorter than the column list counts its missing cells as NULL, so detail rows such
      // as {"Überlauf", 12.0} can leave later columns out.
      const bool null = i >= row.size() || std::holds_alternative<std::monostate>(row[i]);
      if (null) {
        // Sets the low bit of the column's pair, e.g. column 5 sets bit 2 of byte 1; NULL cells
        // add no value bytes.
        flags[i / 4] = static_cast<char>(flags[i / 4] | (1 << (2 * (i % 4))));
      } else {
        values += Cell(columns[i], row[i]);
      }
    }
    // Every row is a zero status byte, its NULL flags, then the values of its non-NULL cells in
    // column order.
    data += U8(0) + flags + values;
  }
  // The header fields add up to 24 bytes, so its last field, 24 plus the metadata size, is the
  // offset where the first row begins.
  const std::string header = U32(0xBDE01996) + U16(1) + U16(0) + U32(24) +
                             U16(static_cast<unsigned>(columns.size())) +
                             U32(static_cast<std::uint32_t>(rows.size())) + U32(3) +
                             U16(static_cast<unsigned>(24 + meta.size()));
  return header + meta + data;
}

// ---- files -------------------------------------------------------------------------------

// Project files in memory, by full path.
struct TFileMap {
  // Keyed by the full path including extension, exactly as the importer asks for it.
  std::map<std::string, std::string> files;
  // The returned reader captures this, so the map must outlive it; an absent path yields nullopt
  // and a present one a copy of its bytes.
  TFileReader Reader() const {
    return [this](const std::string& path) -> std::optional<std::string> {
      auto it = files.find(path);
      if (it == files.end()) return std::nullopt;
      return it->second;
    };
  }
};

// Reads the whole fixture in binary mode; a file that cannot be opened gives an empty string.
inline std::string ReadFixture(const std::string& relative) {
  std::ifstream in(std::string(LOMIRA_TEST_DATA_DIR) + "/" + relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// ---- the imported model -----------------------------------------------------------------

template <typename T = TElement>
T* Element(const TK7Model& model, const std::string& name) {
  // Yields null when the element found by name is not a T.
  return dynamic_cast<T*>(ElementOf(model.FindByName(name)));
}

// Empty when the shape is not found or has no parent, so tests can compare against "" directly.
inline std::string ParentName(const TK7Model& model, const std::string& name) {
  const TCadShape* s = model.FindByName(name);
  return s && s->Parent() ? s->Parent()->Name : std::string();
}
// Same rule as ParentName, for the shape's overflow target.
inline std::string KueName(const TK7Model& model, const std::string& name) {
  const TCadShape* s = model.FindByName(name);
  return s && s->KUE() ? s->KUE()->Name : std::string();
}
// Same rule as ParentName, for the shape's receiving water.
inline std::string GewName(const TK7Model& model, const std::string& name) {
  const TCadShape* s = model.FindByName(name);
  return s && s->GEW() ? s->GEW()->Name : std::string();
}

}  // namespace lomira::import_test
