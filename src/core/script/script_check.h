// The "prüfen" check of a component's script: compile, test-run, time and list the variables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script/interpreter.h"

namespace lomira {

struct TScriptCheck {
  bool compiled = false;             // no syntax errors
  TScriptCode code;                  // the compiled program, kept by the form until it closes
  std::vector<std::string> output;   // lines for the output memo
};

// Compiles source; with syntax errors the output is the error list. Otherwise runs it once
// for component, then times `repetitions` compilations and runs, and lists the own store
// ("NAME=value"), the timings and the cost per simulated year at 5-minute steps. A failure
// appends "Funktions-Name oder -Argument ungültig " and the reason on the next line.
TScriptCheck CheckScript(TbbInterpreter& interpreter, const std::vector<std::string>& source,
                         std::string_view component, int repetitions = 1000);

}  // namespace lomira
