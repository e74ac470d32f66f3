// libFuzzer harness for the binary data packet reader.
//
// Build and run (from the repository root):
//   clang++-14 -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc/core \
//     src/core/data/binary_packet.cpp src/core/base/*.cpp fuzz/binary_packet_fuzz.cpp -lfmt \
//     -o build/binary_packet_fuzz
//   LOMIRA_FUZZ_SEED_DIR=build/fuzz_seeds build/dev/tests/test_core_data   # writes the test
//   packets build/binary_packet_fuzz build/fuzz_corpus build/fuzz_seeds tests/data/binpacket
//   -max_total_time=300
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/binary_packet.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lomira;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto packet = ReadBinaryPacket(bytes);
  if (!packet) {
    Check(!packet.error().message.empty());
    return 0;
  }
  // A decoded packet is consistent: one value per field, values of the field's kind, no
  // stored row lost or duplicated.
  Check(!packet->fields.empty());
  std::size_t records = 0;
  for (const auto* rows : {&packet->rows, &packet->history}) {
    for (const TPacketRow& row : *rows) {
      ++records;
      Check(row.recordNo >= 1);
      Check(row.values.size() == packet->fields.size());
      for (std::size_t i = 0; i < row.values.size(); ++i) {
        const TPacketValue& v = row.values[i];
        if (IsNull(v)) continue;
        switch (packet->fields[i].kind) {
          case TPacketFieldKind::Int16:
          case TPacketFieldKind::Int32: Check(std::holds_alternative<std::int32_t>(v)); break;
          case TPacketFieldKind::Boolean: Check(std::holds_alternative<bool>(v)); break;
          case TPacketFieldKind::Float:
          case TPacketFieldKind::Date:
          case TPacketFieldKind::Time:
          case TPacketFieldKind::DateTime: Check(std::holds_alternative<double>(v)); break;
          default: Check(AsText(v) != nullptr); break;
        }
      }
      Check(packet->Value(row, packet->fields.front().name) != nullptr);
    }
  }
  Check(records ==
        static_cast<std::size_t>(
            static_cast<std::uint8_t>(bytes[14]) | static_cast<std::uint8_t>(bytes[15]) << 8 |
            static_cast<std::uint8_t>(bytes[16]) << 16 |
            static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[17])) << 24));
  return 0;
}
