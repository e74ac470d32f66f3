// libFuzzer harness for the reader of the main project file (".L21").
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "project/project_elements.h"
#include "project/project_file.h"
#include "data/xml_packet.h"
#include "model/k7model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lomira;
  static const TKostraList kostra = TKostraList::BuiltIn();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TK7Model model("fuzz", kostra);
  std::vector<std::string> protocol;
  if (ReadProjectPacket(model, bytes, "fuzz.L21", protocol)) {
    // The component data read must survive the design pass and be writable again.
    FinishProjectRead(model);
    (void)WritePacket(BuildProjectPacket(model));
  }
  return 0;
}
