// libFuzzer harness for the XML data-packet reader: any input must either be refused with a
// message or read into a table whose written packet reads back to the same packet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/xml_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto table = lomira::ReadPacket(bytes, "fuzz.xml");
  if (!table) {
    if (table.error().message.empty()) std::abort();
    return 0;
  }
  // Writing is a fixed point after one read: write, read, write gives the same bytes.
  const std::string first = lomira::WritePacket(*table);
  auto again = lomira::ReadPacket(first, "fuzz.xml");
  if (!again) std::abort();
  if (lomira::WritePacket(*again) != first) std::abort();
  return 0;
}
