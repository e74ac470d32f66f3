// Tests of the binary data packet reader, on packets assembled byte by byte.
#include "data/binary_packet.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>

namespace lomira {
namespace {

// ---- Packet assembly -------------------------------------------------------------------------

std::string U8(unsigned v) { return std::string(1, static_cast<char>(v & 0xFF)); }
// Multi-byte integers are written little-endian, low byte first, so U16(0x1234) yields the bytes
// 34 12.
std::string U16(unsigned v) { return U8(v) + U8(v >> 8); }
std::string U32(std::uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
// Negative values keep their two's-complement bit pattern, so I16(-2) gives FE FF.
std::string I16(int v) { return U16(static_cast<unsigned>(v) & 0xFFFF); }
std::string I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
// Writes the IEEE 754 bit pattern of the double, with the low 32 bits first.
std::string F64(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return U32(static_cast<std::uint32_t>(bits)) + U32(static_cast<std::uint32_t>(bits >> 32));
}
// Strings get a length prefix of one byte (Str1), two bytes (Str2) or four bytes (Blob) in front
// of the raw bytes. No terminator is added and the bytes are not re-encoded.
std::string Str1(std::string_view bytes) {
  return U8(static_cast<unsigned>(bytes.size())) + std::string(bytes);
}
std::string Str2(std::string_view bytes) {
  return U16(static_cast<unsigned>(bytes.size())) + std::string(bytes);
}
std::string Blob(std::string_view bytes) {
  return U32(static_cast<std::uint32_t>(bytes.size())) + std::string(bytes);
}

// One parameter; value holds its encoded bytes, length prefix or element count included.
std::string Param(std::string_view name, std::uint32_t typeWord, const std::string& value) {
  // A parameter is its name with a one-byte length, then its 32-bit type word, then the value
  // bytes exactly as given.
  return Str1(name) + U32(typeWord) + value;
}
// The low 16 bits of a type word give the value size, or the prefix width for length-prefixed
// types. Here 0x00020002 means a 2-byte value.
std::string Width(unsigned w) { return Param("WIDTH", 0x00020002, U16(w)); }
std::string Subtype(std::string_view s) {
  // The SUBTYPE value has a two-byte length that counts a terminating NUL, so Subtype("Text")
  // stores 05 00, then Text, then 00. The reader refuses any other type word for SUBTYPE.
  return Param("SUBTYPE", 0x00490002,
               U16(static_cast<unsigned>(s.size() + 1)) + std::string(s) + '\0');
}
std::string ChangeLog(std::initializer_list<std::array<std::uint32_t, 3>> triples) {
  // The array count is the number of 32-bit values, three per triple (record, previous, action),
  // not the number of triples.
  std::string value = U32(static_cast<std::uint32_t>(3 * triples.size()));
  for (const auto& t : triples) value += U32(t[0]) + U32(t[1]) + U32(t[2]);
  return Param("CHANGE_LOG", 0x00820004, value);
}

struct TCell {
  // The enum values 0, 1 and 2 are the two-bit cell flags written into a row's flag bytes. Only
  // present cells add value bytes.
  enum TState { kPresent, kNull, kUnchanged } state = kPresent;
  std::string bytes;
};
TCell V(std::string bytes) { return {TCell::kPresent, std::move(bytes)}; }
const TCell kNull{TCell::kNull, {}};
const TCell kUnchanged{TCell::kUnchanged, {}};

struct TColumn {
  std::string name;
  std::uint32_t typeWord;
  std::vector<std::string> params = {};
  std::uint16_t attributes = 0;
};

struct TRow {
  std::uint8_t status;
  std::vector<TCell> cells;
};

// Assembles a whole packet: a 24-byte header, then the metadata, then the rows. The metadata is
// each column's name, type word, attributes, parameter count and parameters, followed by the table
// parameters.
std::string Packet(const std::vector<TColumn>& columns, const std::vector<TRow>& rows,
                   const std::vector<std::string>& tableParams = {}) {
  std::string meta;
  for (const TColumn& c : columns) {
    meta += Str1(c.name) + U32(c.typeWord) + U16(c.attributes) +
            U16(static_cast<unsigned>(c.params.size()));
    for (const std::string& p : c.params) meta += p;
  }
  meta += U16(static_cast<unsigned>(tableParams.size()));
  for (const std::string& p : tableParams) meta += p;
  std::string data;
  for (const TRow& r : rows) {
    // Two flag bits per column, four columns to a byte, rounded up: 5 columns need (5 + 3) / 4 = 2
    // bytes. The flag string is sized from the columns, while the loop below runs over the row's
    // cells.
    std::string flags((columns.size() + 3) / 4, '\0');
    std::string values;
    for (std::size_t i = 0; i < r.cells.size(); ++i) {
      const TCell& cell = r.cells[i];
      // Cell i sets the two bits starting at bit 2*(i%4) of byte i/4. For example, a NULL (1) in
      // column index 4 makes the second byte 0x01.
      flags[i / 4] =
          static_cast<char>(flags[i / 4] | (static_cast<int>(cell.state) << (2 * (i % 4))));
      if (cell.state == TCell::kPresent) values += cell.bytes;
    }
    // Each row is its status byte, then its flag bytes, then the bytes of its present cells in
    // column order.
    data += U8(r.status) + flags + values;
  }
  // The header fields sit at these offsets: magic at 0, version 1.0 at 4 and 6, header size 24 at
  // 8, column count at 12, row count at 14, properties 3 at 18, and data offset at 22. The data
  // offset is 24 plus the metadata size. The damaged-header tests patch exactly these offsets.
  const std::string header = U32(0xBDE01996) + U16(1) + U16(0) + U32(24) +
                             U16(static_cast<unsigned>(columns.size())) +
                             U32(static_cast<std::uint32_t>(rows.size())) + U32(3) +
                             U16(static_cast<unsigned>(24 + meta.size()));
  return header + meta + data;
}

// Overwrites bytes in place without changing the length, so the offset plus the patch must lie
// inside the packet.
std::string Patched(std::string bytes, std::size_t offset, const std::string& with) {
  bytes.replace(offset, with.size(), with);
  return bytes;
}

// Example A: ID int32, NAME string(20), PRICE float; rows (1, "Apple", 1.25) and (2, NULL, 3.5).
std::vector<TColumn> ExampleColumns() {
  // NAME carries a WIDTH parameter of 20; ID and PRICE have the fixed sizes 4 and 8.
  return {{"ID", 0x00010004}, {"NAME", 0x00490001, {Width(20)}}, {"PRICE", 0x00040008}};
}
std::vector<TRow> ExampleRows(std::uint8_t status = 0) {
  return {{status, {V(I32(1)), V(Str1("Apple")), V(F64(1.25))}},
          {status, {V(I32(2)), kNull, V(F64(3.5))}}};
}

// A missing file leaves the stream failed and yields an empty string, which the size checks then
// catch.
std::string ReadFile(const std::string& name) {
  std::ifstream in(std::string(LOMIRA_TEST_DATA_DIR) + "/binpacket/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Writes a packet as a seed for the fuzzer when LOMIRA_FUZZ_SEED_DIR names a folder.
void SaveSeed(const std::string& name, const std::string& bytes) {
  // Without the environment variable nothing is written, so the tests run the same either way.
  if (const char* dir = std::getenv("LOMIRA_FUZZ_SEED_DIR")) {
    std::ofstream(std::filesystem::path(dir) / (name + ".cds"), std::ios::binary) << bytes;
  }
}

void ExpectValue(const TPacketValue& actual, const TPacketValue& expected) {
  ASSERT_EQ(actual.index(), expected.index());
  // Doubles are compared with a relative tolerance of 1e-9, which becomes absolute for magnitudes
  // below 1, because dates and times come out of divisions. Every other alternative must match
  // exactly.
  if (const auto* d = std::get_if<double>(&expected)) {
    EXPECT_NEAR(std::get<double>(actual), *d, 1e-9 * std::max(1.0, std::abs(*d)));
  } else {
    EXPECT_TRUE(actual == expected);
  }
}

// Checks example A's rows. It is shared by the tests whose packets add parameters or row statuses
// but keep the same cells.
void ExpectExampleRows(const TBinaryPacket& p) {
  ASSERT_EQ(p.rows.size(), 2u);
  ExpectValue(p.rows[0].values[0], std::int32_t{1});
  ExpectValue(p.rows[0].values[1], std::string("Apple"));
  ExpectValue(p.rows[0].values[2], 1.25);
  ExpectValue(p.rows[1].values[0], std::int32_t{2});
  EXPECT_TRUE(IsNull(p.rows[1].values[1]));
  ExpectValue(p.rows[1].values[2], 3.5);
}

// ---- Tests -----------------------------------------------------------------------------------

TEST(BinaryPacket, ExampleFileDecodesToSchemaAndRows) {
  const std::string bytes = ReadFile("example_a.cds");
  // 110 bytes = 24 header + 52 metadata + rows of 20 and 14 bytes. The metadata is columns of 11,
  // 25 and 14 bytes plus the 2-byte table parameter count. The data therefore starts at 76 = 0x4C,
  // the offset the reject tests below refer to.
  ASSERT_EQ(bytes.size(), 110u);
  // The assembler used by the other tests yields the same bytes as the hand-written file.
  EXPECT_EQ(Packet(ExampleColumns(), ExampleRows()), bytes);
  SaveSeed("example_a", bytes);

  const auto p = ReadBinaryPacket(bytes);
  ASSERT_TRUE(p) << p.error().message;
  ASSERT_EQ(p->fields.size(), 3u);
  EXPECT_EQ(p->fields[0].name, "ID");
  EXPECT_EQ(p->fields[0].kind, TPacketFieldKind::Int32);
  EXPECT_EQ(p->fields[1].name, "NAME");
  EXPECT_EQ(p->fields[1].kind, TPacketFieldKind::String);
  EXPECT_EQ(p->fields[1].typeWord, 0x00490001u);
  // For a length-prefixed string, size is the prefix width 1 taken from the type word; the width
  // 20 comes from its WIDTH parameter.
  EXPECT_EQ(p->fields[1].size, 1u);
  EXPECT_EQ(p->fields[1].width, 20);
  ASSERT_EQ(p->fields[1].params.size(), 1u);
  EXPECT_EQ(p->fields[1].params[0].name, "WIDTH");
  EXPECT_EQ(p->fields[2].name, "PRICE");
  EXPECT_EQ(p->fields[2].kind, TPacketFieldKind::Float);
  // A column without a WIDTH parameter reports width 0.
  EXPECT_EQ(p->fields[2].width, 0);
  EXPECT_TRUE(p->params.empty());
  EXPECT_TRUE(p->changeLog.empty());
  EXPECT_TRUE(p->history.empty());
  EXPECT_TRUE(p->warnings.empty());
  ExpectExampleRows(*p);
  // recordNo counts the rows of the data section from 1.
  EXPECT_EQ(p->rows[1].recordNo, 2u);
}

TEST(BinaryPacket, LookupByNameIgnoresCase) {
  const auto p = ReadBinaryPacket(ReadFile("example_a.cds"));
  ASSERT_TRUE(p);
  // FieldIndex returns an optional index and matches whole names only, so the prefix NAM finds
  // nothing.
  EXPECT_EQ(p->FieldIndex("price"), 2u);
  EXPECT_EQ(p->FieldIndex("Name"), 1u);
  EXPECT_FALSE(p->FieldIndex("NAM"));
  ASSERT_NE(p->Value(p->rows[0], "name"), nullptr);
  EXPECT_EQ(*AsText(*p->Value(p->rows[0], "name")), "Apple");
  // AsNumber turns the int32 cell into a double; for a NULL cell it yields an empty result.
  EXPECT_EQ(AsNumber(*p->Value(p->rows[1], "Id")), 2.0);
  EXPECT_FALSE(AsNumber(*p->Value(p->rows[1], "NAME")));  // NULL
  EXPECT_EQ(p->Value(p->rows[0], "MISSING"), nullptr);
}

TEST(BinaryPacket, ExampleWithInsertLogShowsSameRows) {
  const std::string bytes = ReadFile("example_b.cds");
  // 153 bytes = example A's 110 plus a 43-byte CHANGE_LOG table parameter. That parameter is 11
  // bytes of name, 4 of type word, 4 of count and 24 for two triples. Its rows carry status 4,
  // which reads back as kRowInserted.
  ASSERT_EQ(bytes.size(), 153u);
  EXPECT_EQ(Packet(ExampleColumns(), ExampleRows(4), {ChangeLog({{1, 0, 4}, {2, 0, 4}})}), bytes);
  SaveSeed("example_b", bytes);

  const auto p = ReadBinaryPacket(bytes);
  ASSERT_TRUE(p) << p.error().message;
  ASSERT_EQ(p->changeLog.size(), 2u);
  EXPECT_EQ(p->changeLog[1].record, 2u);
  EXPECT_EQ(p->changeLog[1].previous, 0u);
  EXPECT_EQ(p->changeLog[1].action, 4u);
  ASSERT_EQ(p->params.size(), 1u);
  EXPECT_EQ(p->params[0].name, "CHANGE_LOG");
  // count is the number of array values, 6 for two triples.
  EXPECT_EQ(p->params[0].count, 6u);
  EXPECT_EQ(p->rows[0].status, kRowInserted);
  ExpectExampleRows(*p);
}

TEST(BinaryPacket, EveryColumnTypeDecodes) {
  struct Case {
    const char* what;
    std::uint32_t typeWord;
    const char* subtype;
    std::string bytes;
    TPacketFieldKind kind;
    TPacketValue expected;
  };
  // Each case gives a type word, a SUBTYPE (empty for none), the raw cell bytes and the decoded
  // value. A date is a day number read as day - 693594, so day 1 gives -693593. A time is
  // milliseconds over 86400000. A date-time is milliseconds from day 0 on the same scale. Booleans
  // treat any non-zero as true. Strings decode from Windows-1252, and fixed strings drop NUL
  // padding but keep spaces.
  const Case cases[] = {
      {"int16 negative", 0x00010002, "", I16(-2), TPacketFieldKind::Int16, std::int32_t{-2}},
      {"int16 max", 0x00010002, "", I16(32767), TPacketFieldKind::Int16, std::int32_t{32767}},
      {"int32", 0x00010004, "", I32(-123456), TPacketFieldKind::Int32, std::int32_t{-123456}},
      {"autoinc", 0x00010004, "Autoinc", I32(7), TPacketFieldKind::Int32, std::int32_t{7}},
      {"boolean false", 0x00030002, "", U16(0), TPacketFieldKind::Boolean, false},
      {"boolean true", 0x00030002, "", U16(1), TPacketFieldKind::Boolean, true},
      {"boolean FFFF", 0x00030002, "", U16(0xFFFF), TPacketFieldKind::Boolean, true},
      {"float", 0x00040008, "", F64(-0.1), TPacketFieldKind::Float, -0.1},
      {"money", 0x00040008, "Money", F64(12.5), TPacketFieldKind::Float, 12.5},
      // 2024-01-15 is day 738900, i.e. 45306 days after 30.12.1899.
      {"date", 0x00060004, "", std::string("\x54\x46\x0B\x00", 4), TPacketFieldKind::Date, 45306.0},
      {"date day 1", 0x00060004, "", I32(1), TPacketFieldKind::Date, -693593.0},
      // 13:45:30.250 = 49530250 ms.
      {"time", 0x00070004, "", "\x8A\xC5\xF3\x02", TPacketFieldKind::Time, 49530250 / 86400000.0},
      {"time midnight", 0x00070004, "", I32(0), TPacketFieldKind::Time, 0.0},
      {"date-time", 0x00080008, "", std::string("\x00\xC5\xFA\x58\x12\x08\xCD\x42", 8),
       TPacketFieldKind::DateTime, 45306.0 + 49530250 / 86400000.0},
      {"string 1-byte prefix", 0x00490001, "", Str1("Apple"), TPacketFieldKind::String,
       std::string("Apple")},
      {"string 2-byte prefix", 0x00490002, "",
       Str2("Stra\xDF"
            "e"),
       TPacketFieldKind::String, std::string("Straße")},
      {"string cp1252", 0x00490001, "",
       Str1("Kl\xE4ranlage S\xFC"
            "d \x80 \x84x\x93"),
       TPacketFieldKind::String, std::string("Kläranlage Süd € „x“")},
      {"empty string", 0x00490001, "", std::string("\x01\x00", 2), TPacketFieldKind::String,
       std::string()},
      {"fixed string NUL-padded", 0x00090006, "", std::string("AB\0\0\0\0", 6),
       TPacketFieldKind::FixedString, std::string("AB")},
      {"fixed string space-padded", 0x00090004, "", "\xD6l  ", TPacketFieldKind::FixedString,
       std::string("Öl  ")},
      {"memo", 0x004B0004, "Text",
       Blob("\xDC"
            "berlauf\r\nZeile 2"),
       TPacketFieldKind::Memo, std::string("Überlauf\r\nZeile 2")},
      {"empty memo", 0x004B0004, "Text", Blob(""), TPacketFieldKind::Memo, std::string()},
      {"binary blob", 0x004B0004, "Binary", Blob(std::string("\x00\xFF\x80", 3)),
       TPacketFieldKind::Blob, std::string("\x00\xFF\x80", 3)},
      {"graphics blob", 0x004B0004, "Graphics", Blob("\xE4"), TPacketFieldKind::Blob,
       std::string("\xE4")},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> params;
    // Only cases with a subtype add a SUBTYPE parameter; otherwise the reader must report an empty
    // subtype, which is checked below.
    if (*c.subtype) params.push_back(Subtype(c.subtype));
    // The tested column sits between two integers, so a wrong width shows in the neighbours.
    const std::string bytes =
        Packet({{"A", 0x00010004}, {"X", c.typeWord, params}, {"B", 0x00010002}},
               {{0, {V(I32(-1)), V(c.bytes), V(I16(9))}}});
    SaveSeed(fmt::format("type_{}", n++), bytes);
    const auto p = ReadBinaryPacket(bytes);
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_EQ(p->fields[1].kind, c.kind);
    EXPECT_EQ(p->fields[1].subtype, c.subtype);
    ASSERT_EQ(p->rows.size(), 1u);
    ExpectValue(p->rows[0].values[0], std::int32_t{-1});
    ExpectValue(p->rows[0].values[1], c.expected);
    ExpectValue(p->rows[0].values[2], std::int32_t{9});
  }
}

TEST(BinaryPacket, NamesDecodeAsUtf8OrWindows1252) {
  // The first name is Windows-1252 with a lone 0xF6 byte, the second is valid UTF-8; both come out
  // as UTF-8.
  const auto p = ReadBinaryPacket(Packet({{"H\xF6he", 0x00010004},
                                          {"Fl\xC3\xA4"
                                           "che",
                                           0x00010004}},
                                         {}));
  ASSERT_TRUE(p) << p.error().message;
  EXPECT_EQ(p->fields[0].name, "Höhe");
  EXPECT_EQ(p->fields[1].name, "Fläche");
  EXPECT_EQ(p->FieldIndex("HöHE"), 0u);  // case folding is ASCII only
}

TEST(BinaryPacket, EmptyTableKeepsItsFields) {
  const std::string bytes = Packet(ExampleColumns(), {});
  SaveSeed("empty", bytes);
  const auto p = ReadBinaryPacket(bytes);
  ASSERT_TRUE(p) << p.error().message;
  EXPECT_EQ(p->fields.size(), 3u);
  EXPECT_TRUE(p->rows.empty());
}

TEST(BinaryPacket, FlagBytesGiveCellStatePerColumn) {
  // Five integer columns span two flag bytes; a "not changed" integer reads as NULL.
  struct Case {
    std::string flags;
    std::array<int, 5> expected;  // value, or 0 for NULL
  };
  // Per-column flag values are 0 present, 1 NULL and 2 not changed. For example, 0x98 is binary 10
  // 01 10 00, which from the low bits up makes columns 1 to 4 present, not changed, NULL and not
  // changed.
  const Case cases[] = {
      {std::string("\x00\x00", 2), {1, 2, 3, 4, 5}},
      {std::string("\x04\x02", 2), {1, 0, 3, 4, 0}},  // column 2 NULL, column 5 "not changed"
      {std::string("\x55\x01", 2), {0, 0, 0, 0, 0}},  // all NULL
      {std::string("\x98\x00", 2), {1, 0, 0, 0, 5}},  // columns 2 and 4 "not changed", 3 NULL
  };
  std::vector<TColumn> columns;
  for (const char* name : {"C1", "C2", "C3", "C4", "C5"}) columns.push_back({name, 0x00010002});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.flags));
    std::string row = U8(0) + c.flags;
    for (int i = 0; i < 5; ++i) {
      // Only columns flagged present get their value I16(i + 1) appended, mirroring what Packet
      // does.
      const int state = (static_cast<unsigned char>(c.flags[i / 4]) >> (2 * (i % 4))) & 3;
      if (state == 0) row += I16(i + 1);
    }
    // The row is added by hand: the empty packet's row count at offset 14 is patched to 1 and the
    // row is appended after the metadata.
    std::string bytes = Packet(columns, {});
    bytes = Patched(bytes, 14, U32(1)) + row;
    const auto p = ReadBinaryPacket(bytes);
    ASSERT_TRUE(p) << p.error().message;
    for (int i = 0; i < 5; ++i) {
      if (c.expected[i] == 0) {
        EXPECT_TRUE(IsNull(p->rows[0].values[i])) << i;
      } else {
        ExpectValue(p->rows[0].values[i], std::int32_t{c.expected[i]});
      }
    }
  }
}

TEST(BinaryPacket, UnknownParametersAreSkipped) {
  struct Case {
    const char* what;
    std::string param;
  };
  const Case cases[] = {
      {"fixed u16", Param("XFIX", 0x00020002, U16(7))},
      {"fixed zero size", Param("XNIL", 0x00020000, "")},
      {"varying 1-byte prefix", Param("XV1", 0x00490001, Str1("abc"))},
      {"varying 2-byte prefix", Param("XV2", 0x00490002, Str2("abcd"))},
      {"varying 4-byte prefix", Param("XV4", 0x00490004, Blob("ab"))},
      {"u16 array", Param("PRIMARY_KEY", 0x00820002, U32(2) + U16(1) + U16(3))},
      {"u32 array, empty", Param("XARR", 0x00820004, U32(0))},
      {"empty name", Param("", 0x00010004, I32(5))},
      {"WIDTH of another type", Param("WIDTH", 0x00010004, I32(99))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TColumn> columns = ExampleColumns();
    // Each unknown parameter goes on two columns and twice on the table, so the reader has to step
    // over its value using only the type word. On NAME it is inserted before the real WIDTH, yet
    // the width must stay 20 even for the WIDTH case with an int32 type word.
    columns[0].params.push_back(c.param);
    columns[1].params.insert(columns[1].params.begin(), c.param);
    const auto p = ReadBinaryPacket(Packet(columns, ExampleRows(), {c.param, c.param}));
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_EQ(p->fields[1].width, 20);
    EXPECT_EQ(p->fields[1].params.size(), 2u);
    EXPECT_EQ(p->params.size(), 2u);
    ExpectExampleRows(*p);
  }
  // An unused table parameter keeps its element count and its raw element bytes.
  const auto p = ReadBinaryPacket(Packet(ExampleColumns(), ExampleRows(), {cases[5].param}));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->params[0].count, 2u);
  EXPECT_EQ(p->params[0].data, U16(1) + U16(3));
}

TEST(BinaryPacket, LocaleOfWriterOnlyWarns) {
  struct Case {
    std::int32_t lcid;
    const char* warning;  // part of the warning, empty for none
  };
  const Case cases[] = {{1031, ""},     {2057, ""},     {1033, ""},
                        {1049, "1251"}, {1045, "1250"}, {1029, "1250"}};
  // A writer's locale never stops the read: the packet decodes and lcid is kept. For some
  // identifiers exactly one warning is added, and it names a code page.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lcid);
    const auto p = ReadBinaryPacket(
        Packet(ExampleColumns(), ExampleRows(), {Param("LCID", 0x00010004, I32(c.lcid))}));
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_EQ(p->lcid, c.lcid);
    if (*c.warning) {
      ASSERT_EQ(p->warnings.size(), 1u);
      EXPECT_NE(p->warnings[0].find(c.warning), std::string::npos) << p->warnings[0];
    } else {
      EXPECT_TRUE(p->warnings.empty());
    }
    ExpectExampleRows(*p);
  }
}

TEST(BinaryPacket, ChangeLogGivesCurrentRowsInPlaceOfFirstVersion) {
  const std::vector<TColumn> columns = {{"ID", 0x00010004},
                                        {"MEMO", 0x004B0004, {Subtype("Text")}}};
  // Records are numbered 1 to 7 in this order. The log says 4 modified 2, 5 modified 4, 6 is
  // deleted and 7 is inserted, using actions 8, 2 and 4.
  const std::string bytes = Packet(columns,
                                   {
                                       {0, {V(I32(10)), V(Blob("a"))}},
                                       {kRowOriginal, {V(I32(20)), V(Blob("erste Fassung"))}},
                                       {0, {V(I32(30)), kNull}},
                                       {kRowModified | kRowOriginal, {V(I32(21)), kUnchanged}},
                                       {kRowModified, {kUnchanged, kUnchanged}},
                                       {kRowDeleted, {V(I32(60)), V(Blob("weg"))}},
                                       {kRowInserted, {V(I32(70)), kUnchanged}},
                                   },
                                   {ChangeLog({{4, 2, 8}, {5, 4, 8}, {6, 0, 2}, {7, 0, 4}})});
  SaveSeed("change_log", bytes);
  const auto p = ReadBinaryPacket(bytes);
  ASSERT_TRUE(p) << p.error().message;

  // Record 5 replaced 4, which replaced 2: it stands where record 2 stood.
  ASSERT_EQ(p->rows.size(), 4u);
  // Records outside any chain keep their place (1 and 3). The end of the chain 2, 4, 5 takes the
  // place of 2, and the inserted 7 follows; the deleted 6 is not among the rows.
  const std::uint32_t order[] = {1, 5, 3, 7};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(p->rows[i].recordNo, order[i]);
  ExpectValue(p->rows[0].values[0], std::int32_t{10});
  EXPECT_TRUE(IsNull(p->rows[1].values[0]));                        // "not changed" integer
  ExpectValue(p->rows[1].values[1], std::string("erste Fassung"));  // memo through two versions
  EXPECT_TRUE(IsNull(p->rows[2].values[1]));
  EXPECT_TRUE(IsNull(p->rows[3].values[1]));  // "not changed" memo of a row that is not modified

  // Superseded and deleted records go to history in record order. Record 4 is stored with the memo
  // it inherited from record 2.
  ASSERT_EQ(p->history.size(), 3u);
  EXPECT_EQ(p->history[0].recordNo, 2u);
  EXPECT_EQ(p->history[1].recordNo, 4u);
  ExpectValue(p->history[1].values[1], std::string("erste Fassung"));
  EXPECT_EQ(p->history[2].recordNo, 6u);
  EXPECT_EQ(p->history[2].status, kRowDeleted);
}

TEST(BinaryPacket, UnchangedMemoWithoutEarlierValueIsNull) {
  const std::vector<TColumn> columns = {{"B", 0x004B0004, {Subtype("Binary")}}};
  // Record 2 modifies record 1 and both hold a not-changed blob, so the chain never reaches a
  // value and the cell reads NULL.
  const auto p =
      ReadBinaryPacket(Packet(columns, {{kRowOriginal, {kUnchanged}}, {kRowModified, {kUnchanged}}},
                              {ChangeLog({{2, 1, 8}})}));
  ASSERT_TRUE(p) << p.error().message;
  ASSERT_EQ(p->rows.size(), 1u);
  EXPECT_EQ(p->rows[0].recordNo, 2u);
  EXPECT_TRUE(IsNull(p->rows[0].values[0]));
}

struct TRejectCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> expected;  // parts of the message
};

// Every refusal must carry the file name passed in and contain each expected fragment of its
// message. Offsets appear in hex, counts in decimal.
void ExpectRejected(const TRejectCase& c) {
  SCOPED_TRACE(c.what);
  const auto p = ReadBinaryPacket(c.bytes, "Test.KEZ");
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error().file, "Test.KEZ");
  for (const std::string& part : c.expected) {
    EXPECT_NE(p.error().message.find(part), std::string::npos)
        << "missing \"" << part << "\" in: " << p.error().message;
  }
}

TEST(BinaryPacket, DamagedHeaderIsRefused) {
  const std::string a = Packet(ExampleColumns(), ExampleRows());
  // A data offset of 0x4D disagrees with the metadata end 0x4C. A row count of 0xFFFFFFFF is
  // reported at its own field 0xE, while 20 is reported at the data start 0x4C. In the last case
  // each row takes 2 bytes (status plus one flag byte 0x55, all four cells NULL), hence 5000002
  // bytes. Its 2500001 × 4 = 10000004 cells exceed the bound 10000000 named in the message.
  const TRejectCase cases[] = {
      {"magic", Patched(a, 0, U8(0)), {"Kennung an Offset 0x0 ist 0xBDE01900 statt 0xBDE01996"}},
      {"XML form", "<?xml version=\"1.0\"?><DATAPACKET/>", {"XML-Datenpaket"}},
      {"XML form with BOM", "\xEF\xBB\xBF<?xml version=\"1.0\"?>", {"XML-Datenpaket"}},
      {"too short", "\x96\x19\xE0", {"3 Bytes zu kurz"}},
      {"empty", "", {"0 Bytes zu kurz"}},
      {"header cut",
       a.substr(0, 20),
       {"Offset 0x0", "Dateikopf braucht 24 Bytes, vorhanden sind nur 20"}},
      {"major version", Patched(a, 4, U16(3)), {"Paketversion 3.0", "Offset 0x4"}},
      {"minor version", Patched(a, 6, U16(1)), {"Paketversion 1.1"}},
      {"header size", Patched(a, 8, U32(25)), {"Kopfgröße 25", "Offset 0x8"}},
      {"properties", Patched(a, 18, U32(7)), {"Paketeigenschaften 0x7", "Offset 0x12"}},
      {"no columns", Patched(a, 12, U16(0)), {"keine Spalten"}},
      {"data offset", Patched(a, 22, U16(0x4D)), {"Datenbeginn", "0x4D", "0x4C"}},
      {"row count", Patched(a, 14, U32(0xFFFFFFFF)), {"Zeilenzahl 4294967295", "Offset 0xE"}},
      {"row count after metadata", Patched(a, 14, U32(20)), {"Zeilenzahl 20", "Offset 0x4C"}},
      {"trailing byte", a + '\0', {"1 überzählige Bytes", "Offset 0x6E"}},
      // 2 500 001 rows of four NULL cells fit into the bytes, but not into the memory bound.
      {"too many cells",
       Patched(
           Packet({{"A", 0x00010002}, {"B", 0x00010002}, {"C", 0x00010002}, {"D", 0x00010002}}, {}),
           14, U32(2500001)) +
           std::string(5000002, '\x55'),
       {"2500001 Zeilen zu 4 Spalten zu groß", "10000000"}},
  };
  for (const TRejectCase& c : cases) ExpectRejected(c);
}

TEST(BinaryPacket, UnsupportedColumnsAndParametersAreRefused) {
  // Column 2 starts at 0x23 = 24 + 11, behind the header and the 11-byte ID column. A parameter of
  // a MEMO column starts at 0x30 and one of an X column at 0x2D, after the name, type word,
  // attributes and parameter count.
  const auto withColumn = [](TColumn c) { return Packet({{"ID", 0x00010004}, std::move(c)}, {}); };
  // Table parameters in example A start at 0x4C: 74 bytes of header and columns plus the 2-byte
  // parameter count.
  const auto withTableParam = [](std::string p) {
    return Packet(ExampleColumns(), ExampleRows(), {std::move(p)});
  };
  // Refused here: unknown type codes and sizes (a column string with a 4-byte prefix, an 8-byte
  // integer, a fixed string of width 0) and bits under 0xFF000000. Also refused: an array column,
  // a parameter with both the array bit 0x80 and the length bit 0x40, and a 3-byte prefix. So are
  // lengths beyond the remaining bytes; the huge array asks for 0x40000000 × 4 = 4294967296 bytes
  // from offset 0x56.
  const TRejectCase cases[] = {
      {"unknown type code",
       withColumn({"AMOUNT", 0x003F0004}),
       {"Nicht unterstützter Spaltentyp an Offset 0x23, Spalte 2 \"AMOUNT\": Typwort 0x003F0004."}},
      {"upper type bits", withColumn({"X", 0x01010004}), {"Typwort 0x01010004", "Spalte 2 \"X\""}},
      {"array column", withColumn({"X", 0x00810004}), {"Typwort 0x00810004"}},
      {"string prefix 4", withColumn({"X", 0x00490004}), {"Typwort 0x00490004"}},
      {"fixed string of width 0", withColumn({"X", 0x00090000}), {"Typwort 0x00090000"}},
      {"int of width 8", withColumn({"X", 0x00010008}), {"Typwort 0x00010008"}},
      {"empty column name",
       withColumn({"", 0x00010004}),
       {"Leerer Spaltenname an Offset 0x23, Spalte 2"}},
      {"blob without SUBTYPE",
       withColumn({"MEMO", 0x004B0004}),
       {"Blob-Spalte ohne SUBTYPE an Offset 0x23, Spalte 2 \"MEMO\""}},
      {"unknown SUBTYPE",
       withColumn({"MEMO", 0x004B0004, {Subtype("Foo")}}),
       {"SUBTYPE \"Foo\" an Offset 0x30, Spalte 2 \"MEMO\""}},
      {"empty SUBTYPE", withColumn({"MEMO", 0x004B0004, {Subtype("")}}), {"SUBTYPE \"\""}},
      {"Money on integer",
       withColumn({"X", 0x00010004, {Subtype("Money")}}),
       {"SUBTYPE \"Money\"", "Typwort 0x00010004"}},
      {"Text on string", withColumn({"X", 0x00490001, {Subtype("Text")}}), {"SUBTYPE \"Text\""}},
      {"SUBTYPE twice",
       withColumn({"M", 0x004B0004, {Subtype("Text"), Subtype("Text")}}),
       {"mehrfach"}},
      {"SUBTYPE type word",
       withColumn(
           {"MEMO", 0x004B0004, {Param("SUBTYPE", 0x00490001, Str1(std::string("Text\0", 5)))}}),
       {"SUBTYPE an Offset 0x30", "Typwort 0x00490001 statt 0x00490002"}},
      {"array and varying",
       withColumn({"X", 0x00010004, {Param("P", 0x00C00002, U32(0))}}),
       {"Parameter \"P\" an Offset 0x2D (Spalte 2 \"X\")", "Array- und Längenbit"}},
      {"prefix width 3",
       withTableParam(Param("P", 0x00490003, "\x00\x00\x00")),
       {"Parameter \"P\" an Offset 0x4C (Tabelle)", "Längenpräfix von 3 Bytes"}},
      {"upper parameter bits",
       withTableParam(Param("P", 0x10020002, U16(0))),
       {"Typwort 0x10020002", "0xFF000000"}},
      {"huge array",
       withTableParam(Param("P", 0x00820004, U32(0x40000000))),
       {"vorzeitig an Offset 0x56", "braucht 4294967296 Bytes"}},
      {"long varying value",
       withTableParam(Param("P", 0x00490004, U32(0xFFFFFFF0))),
       {"braucht 4294967280 Bytes"}},
      {"CHANGE_LOG type word",
       withTableParam(Param("CHANGE_LOG", 0x00820002, U32(0))),
       {"CHANGE_LOG an Offset 0x4C", "Typwort 0x00820002 statt 0x00820004"}},
  };
  for (const TRejectCase& c : cases) ExpectRejected(c);
}

TEST(BinaryPacket, DamagedRowsAreRefused) {
  // In example A, row 1 starts at 0x4C with its flag byte at 0x4D, and row 2 starts 20 bytes later
  // at 0x60 with its flag byte at 0x61. Flag 0x0C sets state 3 on column 2, and 0x40 sets state 1
  // on a fourth column the table does not have.
  const std::string a = Packet(ExampleColumns(), ExampleRows());
  // Dates must be day 1 or later and times below 86400000 ms. A date-time of 86399999 ms lies
  // before day 1 and is refused, as are NaN and infinity.
  const auto single = [](std::uint32_t typeWord, std::string value,
                         std::vector<std::string> params = {}) {
    return Packet({{"ID", 0x00010004}, {"X", typeWord, std::move(params)}},
                  {{0, {V(I32(1)), V(std::move(value))}}});
  };
  // Rows of these packets start at 0x2F (status, flags, ID); the value follows at 0x35, or at
  // 0x48 behind a SUBTYPE parameter.
  const TRejectCase cases[] = {
      {"status bit", Patched(a, 0x4C, U8(0x10)), {"Zeilenstatus 0x10 an Offset 0x4C, Zeile 1"}},
      {"both flag bits",
       Patched(a, 0x61, U8(0x0C)),
       {"Offset 0x61, Zeile 2, Spalte 2 \"NAME\"", "beide Bits"}},
      {"flag bits of no column",
       Patched(a, 0x4D, U8(0x40)),
       {"0x40 an Offset 0x4D, Zeile 1", "nicht vorhandene"}},
      {"date 0",
       single(0x00060004, I32(0)),
       {"Datum", "Offset 0x35, Zeile 1, Spalte 2 \"X\"", "Bytes 00 00 00 00"}},
      {"date negative", single(0x00060004, I32(-5)), {"Datum", "Bytes FB FF FF FF"}},
      {"time of 24 h", single(0x00070004, I32(86400000)), {"Uhrzeit", "Bytes 00 5C 26 05"}},
      {"time negative", single(0x00070004, I32(-1)), {"Uhrzeit"}},
      {"date-time NaN",
       single(0x00080008, F64(std::numeric_limits<double>::quiet_NaN())),
       {"Zeitpunkt"}},
      {"date-time infinite",
       single(0x00080008, F64(std::numeric_limits<double>::infinity())),
       {"Zeitpunkt"}},
      {"date-time before day 1", single(0x00080008, F64(86399999.0)), {"Zeitpunkt", "Offset 0x35"}},
      {"blob count past end",
       single(0x004B0004, U32(100) + "ab", {Subtype("Text")}),
       {"Blob-Länge 100 an Offset 0x48, Zeile 1, Spalte 2 \"X\"", "noch 2 Bytes"}},
      {"string past end",
       single(0x00490001, U8(9) + "ab"),
       {"Offset 0x36", "Zeile 1, Spalte 2 \"X\"", "braucht 9"}},
  };
  for (const TRejectCase& c : cases) ExpectRejected(c);
}

TEST(BinaryPacket, InconsistentChangeLogIsRefused) {
  // Stores example A's two rows, records 1 and 2, with the given status and the log as the only
  // table parameter.
  const auto withLog = [](std::string log, std::uint8_t status = kRowInserted) {
    return Packet(ExampleColumns(), ExampleRows(status), {std::move(log)});
  };
  // A modified row with a not-changed memo needs a change log to find the earlier value; without
  // one the packet is refused.
  const std::vector<TColumn> memo = {{"M", 0x004B0004, {Subtype("Text")}}};
  // The first triple starts at 0x5F, behind the parameter's name, type word and count.
  const TRejectCase cases[] = {
      {"count",
       withLog(Param("CHANGE_LOG", 0x00820004, U32(4) + U32(1) + U32(0) + U32(4) + U32(2))),
       {"4 Werte", "Offset 0x4C"}},
      {"action",
       withLog(ChangeLog({{1, 0, 4}, {2, 0, 5}})),
       {"Eintrag 2 an Offset 0x6B", "Aktion 5"}},
      {"record 0", withLog(ChangeLog({{0, 0, 4}})), {"Eintrag 1 an Offset 0x5F", "Datensatz 0"}},
      {"record past end",
       withLog(ChangeLog({{3, 0, 4}})),
       {"Datensatz 3 liegt nicht zwischen 1 und 2"}},
      {"previous of insert", withLog(ChangeLog({{2, 1, 4}})), {"Vorgänger 1 bei Aktion 4"}},
      {"previous of delete", withLog(ChangeLog({{2, 1, 2}})), {"Vorgänger 1 bei Aktion 2"}},
      {"previous of modify",
       withLog(ChangeLog({{2, 9, 8}})),
       {"Vorgänger 9 liegt nicht zwischen 1 und 2"}},
      {"previous of modify 0", withLog(ChangeLog({{2, 0, 8}})), {"Vorgänger 0"}},
      {"loop", withLog(ChangeLog({{1, 2, 8}, {2, 1, 8}}), kRowModified), {"Kreis"}},
      {"self loop", withLog(ChangeLog({{2, 2, 8}}), kRowModified), {"Kreis", "Datensatz 2"}},
      {"CHANGE_LOG twice",
       Packet(ExampleColumns(), ExampleRows(kRowInserted), {ChangeLog({}), ChangeLog({})}),
       {"CHANGE_LOG an Offset 0x5F: mehrfach"}},
      {"unchanged memo without log",
       Packet(memo, {{kRowModified, {kUnchanged}}}),
       {"Zeile 1, Spalte 1 \"M\"", "kein Änderungsprotokoll"}},
  };
  // Triples are 12 bytes, so entry 2 starts at 0x5F + 12 = 0x6B. The count must be a multiple of
  // 3. Inserts and deletes need previous 0, and modifies need a previous between 1 and the row
  // count. Following the previous links must never return to a record, itself included.
  for (const TRejectCase& c : cases) ExpectRejected(c);
}

// A packet using every column type, parameters and a change log.
std::string RichPacket() {
  // I4 carries attributes 2 as well as a SUBTYPE, FS is a 3-byte fixed string, and MEMO has both a
  // SUBTYPE and a WIDTH.
  const std::vector<TColumn> columns = {
      {"I2", 0x00010002},
      {"I4", 0x00010004, {Subtype("Autoinc")}, 2},
      {"B", 0x00030002},
      {"F", 0x00040008, {Subtype("Money")}},
      {"D", 0x00060004},
      {"T", 0x00070004},
      {"DT", 0x00080008},
      {"S", 0x00490001, {Width(10)}},
      {"S2", 0x00490002},
      {"FS", 0x00090003},
      {"MEMO", 0x004B0004, {Subtype("Text"), Width(1)}},
      {"BIN", 0x004B0004, {Subtype("Binary")}},
  };
  const std::vector<TCell> values = {V(I16(-3)),
                                     V(I32(4)),
                                     V(U16(1)),
                                     V(F64(2.5)),
                                     V(I32(738900)),
                                     V(I32(1000)),
                                     V(F64(63841009530250.0)),
                                     V(Str1("K\xE4se")),
                                     V(Str2("\x80")),
                                     V(std::string("ab\0", 3)),
                                     V(Blob("\xDC")),
                                     V(Blob("\x01\x02"))};
  // The modified row changes only I2 to 5 and B to NULL; every other cell is flagged not changed.
  std::vector<TCell> changed(values.size(), kUnchanged);
  changed[0] = V(I16(5));
  changed[2] = kNull;
  // Record 2 modifies record 1 and record 3 is inserted, so two rows remain. LCID and
  // DEFAULT_ORDER come along as extra table parameters.
  return Packet(columns, {{kRowOriginal, values}, {kRowModified, changed}, {kRowInserted, values}},
                {ChangeLog({{2, 1, 8}, {3, 0, 4}}), Param("LCID", 0x00010004, I32(1031)),
                 Param("DEFAULT_ORDER", 0x00820002, U32(1) + U16(1))});
}

TEST(BinaryPacket, RichPacketDecodes) {
  const std::string bytes = RichPacket();
  SaveSeed("rich", bytes);
  const auto p = ReadBinaryPacket(bytes);
  ASSERT_TRUE(p) << p.error().message;
  ASSERT_EQ(p->rows.size(), 2u);
  const TPacketRow& changed = p->rows[0];
  EXPECT_EQ(changed.recordNo, 2u);
  ExpectValue(changed.values[0], std::int32_t{5});
  EXPECT_TRUE(IsNull(changed.values[1]));  // "not changed" autoinc
  EXPECT_TRUE(IsNull(changed.values[2]));
  // The MEMO and BIN cells were not changed, so they come from record 1 through the log; the byte
  // 0xDC decodes to Ü.
  ExpectValue(changed.values[10], std::string("Ü"));
  ExpectValue(changed.values[11], std::string("\x01\x02"));
  EXPECT_EQ(p->fields[1].attributes, 2u);
  // S and S2 decode from Windows-1252, and the FS bytes lose their NUL padding.
  ExpectValue(p->rows[1].values[7], std::string("Käse"));
  ExpectValue(p->rows[1].values[8], std::string("€"));
  ExpectValue(p->rows[1].values[9], std::string("ab"));
}

TEST(BinaryPacket, CutFileIsAlwaysRefused) {
  // Every prefix of a valid packet misses bytes that the header announces.
  for (const std::string& bytes : {RichPacket(), ReadFile("example_b.cds")}) {
    ASSERT_TRUE(ReadBinaryPacket(bytes));
    // n runs from 0 to one byte short of the full packet, so the empty input is included.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      SCOPED_TRACE(n);
      const auto p = ReadBinaryPacket(std::string_view(bytes).substr(0, n));
      ASSERT_FALSE(p);
      // Each refusal carries a non-empty message.
      EXPECT_FALSE(p.error().message.empty());
    }
  }
}

}  // namespace
}  // namespace lomira
