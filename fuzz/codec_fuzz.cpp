// Fuzzes the Windows-1252/UTF-8 codec: any bytes survive the round trip through UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (lomira::Utf8ToCp1252(lomira::Cp1252ToUtf8(bytes)) != bytes) std::abort();
  (void)lomira::Utf8ToCp1252(bytes);  // arbitrary bytes read as UTF-8 must not fault
  (void)lomira::Utf8Length(bytes);
  return 0;
}
