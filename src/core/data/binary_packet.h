// Reader for the binary data packets in which version-1 projects store each table (read only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.h"

namespace lomira {

// Column kinds of a binary packet. Each stands for exactly one type word (the fixed string for
// the family 0x0009nnnn), see PacketFieldKindOf.
enum class TPacketFieldKind {
  Int16,        // 0x00010002, value int32_t
  Int32,        // 0x00010004, value int32_t (SUBTYPE "Autoinc": auto-increment)
  Boolean,      // 0x00030002, value bool
  Float,        // 0x00040008, value double (SUBTYPE "Money": currency)
  Date,         // 0x00060004, value double: days since 30.12.1899
  Time,         // 0x00070004, value double: fraction of a day
  DateTime,     // 0x00080008, value double: days since 30.12.1899 plus fraction of the day
  String,       // 0x00490001 / 0x00490002, value std::string (UTF-8)
  FixedString,  // 0x0009nnnn, value std::string (UTF-8)
  Memo,         // 0x004B0004 with SUBTYPE "Text", value std::string (UTF-8)
  Blob,         // 0x004B0004 with a binary SUBTYPE, value std::string holding the raw bytes
};

// One optional parameter (of a field or of the table), kept as stored.
struct TPacketParam {
  std::string name;            // UTF-8
  std::uint32_t typeWord = 0;  // size, type code and flag bits
  std::uint32_t count = 0;     // element count of an array parameter, 0 otherwise
  std::string data;            // value bytes without length prefix or element count
  std::size_t offset = 0;      // file offset where the parameter starts
};

struct TPacketField {
  std::string name;  // UTF-8
  std::uint32_t typeWord = 0;
  TPacketFieldKind kind = TPacketFieldKind::Int32;
  std::uint16_t size = 0;            // byte width of a fixed value, or width of the length prefix
  std::uint16_t attributes = 0;      // raw attribute word (2 seen on auto-increment, 4 on required)
  int width = 0;                     // declared length from the WIDTH parameter, 0 when absent
  std::string subtype;               // SUBTYPE parameter ("Text", "Money", ...), empty when absent
  std::vector<TPacketParam> params;  // every field parameter, WIDTH and SUBTYPE included
  std::size_t offset = 0;            // file offset of the descriptor
};

// One cell: monostate for NULL, otherwise the alternative named at TPacketFieldKind.
using TPacketValue = std::variant<std::monostate, std::int32_t, double, bool, std::string>;

// Row status bits.
inline constexpr std::uint8_t kRowOriginal = 0x01;  // earlier version of a changed row
inline constexpr std::uint8_t kRowDeleted = 0x02;
inline constexpr std::uint8_t kRowInserted = 0x04;
inline constexpr std::uint8_t kRowModified = 0x08;

struct TPacketRow {
  std::uint32_t recordNo = 0;        // 1-based position in the file
  std::uint8_t status = 0;           // kRow* bits; 0 in a packet without change log
  std::vector<TPacketValue> values;  // one per field, in field order
};

// One triple of the CHANGE_LOG table parameter.
struct TPacketChange {
  std::uint32_t record = 0;    // record number of the new version
  std::uint32_t previous = 0;  // replaced version for a modification, otherwise 0
  std::uint32_t action = 0;    // 2 delete, 4 insert, 8 modify
};

struct TBinaryPacket {
  std::uint16_t majorVersion = 1;
  std::vector<TPacketField> fields;
  std::vector<TPacketParam> params;  // table parameters as stored, CHANGE_LOG included
  std::vector<TPacketChange> changeLog;
  std::optional<std::int32_t> lcid;  // writer's locale, a hint only
  // The current data: rows that are neither earlier versions nor deleted, in display order (a
  // changed row stands where the first version of its chain stood). A "not changed" cell holds
  // the previous version's value for a memo/blob of a changed row, NULL otherwise.
  std::vector<TPacketRow> rows;
  // Every other stored row version (earlier versions, deleted rows), in file order.
  std::vector<TPacketRow> history;
  std::vector<std::string> warnings;  // German, for the load protocol

  // Index of the field with that name, ignoring ASCII case; nothing when absent.
  std::optional<std::size_t> FieldIndex(std::string_view name) const;
  // The row's cell of the named field (ASCII case ignored); nullptr when no such field.
  const TPacketValue* Value(const TPacketRow& row, std::string_view fieldName) const;
};

// Decodes one file holding a binary data packet (flat table). Texts are decoded as
// Windows-1252. Any layout, column type or feature outside the supported set is refused with
// a German message naming the byte offset and, where known, the column, row and value; no
// partial result is returned. fileName only goes into the error record.
TResult<TBinaryPacket> ReadBinaryPacket(std::string_view bytes, std::string_view fileName = {});

// Kind of a column type word; nothing for a type word outside the supported list.
std::optional<TPacketFieldKind> PacketFieldKindOf(std::uint32_t typeWord);

// Value helpers for mapping cells onto typed tables.
inline bool IsNull(const TPacketValue& v) { return std::holds_alternative<std::monostate>(v); }
// Integer, float, date/time or boolean (1/0) as a number; nothing for NULL and texts.
std::optional<double> AsNumber(const TPacketValue& v);
// Text or blob bytes; nullptr for anything else.
const std::string* AsText(const TPacketValue& v);

}  // namespace lomira
