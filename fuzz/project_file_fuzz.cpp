// libFuzzer harness for the reader of the main project file (".L21").
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cad/model.h"
#include "data/project_file.h"
#include "data/xml_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lomira;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TCadModel model("fuzz");
  TProjectData project;
  std::vector<std::string> protocol;
  if (ReadProjectPacket(model, project, bytes, "fuzz.L21", protocol)) {
    // What was read must also be writable.
    (void)WritePacket(BuildProjectPacket(model, project));
  }
  return 0;
}
