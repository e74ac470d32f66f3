// libFuzzer harness: compile and run arbitrary script text on a small fake model.
// Build by hand, for example:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
//     -Isrc/core \
//     fuzz/script_fuzz.cpp src/core/script/*.cpp src/core/base/*.cpp -lfmt -o build/fuzz/script_fuzz
//   build/fuzz/script_fuzz -max_total_time=180 -max_len=20000 -timeout=5 build/fuzz/corpus
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "script/interpreter.h"

namespace {

// A host with fixed clock values and two elements: "B1" of class Bauwerk and "N1" of class Netz,
// matched without regard to case. Any other name is unknown. SetQD stores into qd, which later
// lookups of B1 report, so a value a script writes can be read back.
class TFuzzHost : public lomira::TScriptHost {
 public:
  // The current time 36892.5 lies between the balance start 36892 and the end 37257. A step of 5
  // minutes agrees with 300 seconds.
  double CurrentTime() const override { return 36892.5; }
  double StepMinutes() const override { return 5.0; }
  double StepSeconds() const override { return 300.0; }
  double BalanceStart() const override { return 36892.0; }
  double BalanceEnd() const override { return 37257.0; }
  double Now() const override { return 45000.0; }
  bool GetElementValues(std::string_view name, lomira::TScriptElementValues& out) const override {
    if (lomira::EqualsNoCase(name, "B1")) {
      // out is reset first, so every field not set here keeps its default rather than a value from
      // an earlier call.
      out = {};
      out.klasse = lomira::TScriptElementClass::Bauwerk;
      out.volumen = 500;
      out.inhalt = 120;
      out.drossel = 40;
      out.qd = qd;
      out.zufluss = 30;
      out.drosselabfluss = 12;
      return true;
    }
    if (lomira::EqualsNoCase(name, "N1")) {
      out = {};
      out.klasse = lomira::TScriptElementClass::Netz;
      out.order = 1;
      out.zufluss = 6;
      out.eigenabfluss = 3;
      return true;
    }
    return false;
  }
  // The element name is ignored: any call changes qd, whichever element the script names.
  void SetQD(std::string_view, double v) override { qd = v; }
  void Show(std::string_view) override { ++shown; }
  double qd = 40;
  int shown = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Longer inputs are dropped before they are split, which bounds the work per input.
  if (size > 20000) return 0;
  // Splitting starts with one empty line, so text without a newline still gives one line. For
  // example, "a\n" gives "a" and "".
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') lines.emplace_back();
    else lines.back() += static_cast<char>(data[i]);
  }
  TFuzzHost host;
  lomira::TbbInterpreter interpreter;
  interpreter.SetHost(&host);
  // These limits bound steps, text length and variables, so scripts that loop or grow without end
  // are stopped.
  interpreter.Limits().maxSteps = 5000;
  interpreter.Limits().maxTextLength = 4096;
  interpreter.Limits().maxVariables = 1000;
  lomira::TScriptCode code;
  std::vector<std::string> errors;
  const auto compiled = interpreter.PrepareScript(lines, code, errors);
  // A script is run only if it compiled and reported no errors at all.
  if (!compiled || !errors.empty()) return 0;
  // The same code runs twice against "B1", so state left by the first run, such as qd set through
  // SetQD, reaches the second. The second run is skipped if the first fails.
  for (int run = 0; run < 2; ++run) {
    if (!interpreter.DoScript("B1", code)) break;
  }
  return 0;
}
