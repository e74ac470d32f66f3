/*
 * Checks a component's script by compiling it, running it once, timing repeated compiles and runs,
 * and listing the variables. Syntax errors end the check with the error list as output. A failure
 * while compiling or running ends it with a header line and the reason. Only an error-free compile
 * sets compiled, so the caller keeps check.code even when a later run fails.
 */
#include "script/script_check.h"

#include <chrono>

namespace lomira {

namespace {

long long ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               since)
      .count();
}

}  // namespace

TScriptCheck CheckScript(TbbInterpreter& interpreter, const std::vector<std::string>& source,
                         std::string_view component, int repetitions) {
  TScriptCheck check;
  std::vector<std::string> errors;
  // Writes a header line chosen by the fault kind and then the message. The default Function
  // covers compile failures, which carry no fault kind.
  auto fail = [&](const TFehler& f, TScriptFault fault = TScriptFault::Function) {
    switch (fault) {
      case TScriptFault::Budget:
        check.output.push_back("Rechenzeit des Scripts überschritten");
        break;
      case TScriptFault::Value:
        check.output.push_back("Unzulässiger Wert");
        break;
      case TScriptFault::Function:
        check.output.push_back("Funktions-Name oder -Argument ungültig ");
        break;
    }
    check.output.push_back(f.message);
  };
  // A failed result means a function evaluated at compile time failed. Syntax errors instead come
  // back in errors while the result succeeds.
  const auto prepared = interpreter.PrepareScript(source, check.code, errors);
  if (!prepared) {
    fail(prepared.error());
    return check;
  }
  if (!errors.empty()) {
    check.output = std::move(errors);
    return check;
  }
  check.compiled = true;
  if (auto r = interpreter.DoScript(component, check.code); !r) {
    fail(r.error(), interpreter.LastFault());
    return check;
  }
  auto start = std::chrono::steady_clock::now();
  // Timed compiles write into scratch, so check.code stays the program that was run once and is
  // reused for the timed runs.
  TScriptCode scratch;
  for (int i = 0; i < repetitions; ++i) {
    if (auto r = interpreter.PrepareScript(source, scratch, errors); !r) {
      fail(r.error());
      return check;
    }
  }
  const long long prepareMs = ElapsedMs(start);
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < repetitions; ++i) {
    if (auto r = interpreter.DoScript(component, check.code); !r) {
      fail(r.error(), interpreter.LastFault());
      return check;
    }
  }
  const long long runMs = ElapsedMs(start);
  // Variables are listed after the last timed run. An empty value is shown as NULL.
  for (const TbbVariable& v : interpreter.Variables().Entries()) {
    check.output.push_back(v.name + "=" +
                           (v.value.IsEmpty() ? std::string("NULL")
                                              : ScriptToText(v.value, interpreter.Locale())));
  }
  check.output.emplace_back();
  check.output.push_back("1000 * PrepareScript: " + std::to_string(prepareMs) + " ms;");
  check.output.push_back("1000 * DoScript: " + std::to_string(runMs) + " ms");
  // a year at 5-minute steps has 105 120 steps: n ms for 1000 runs are about n * 0.1 s
  check.output.push_back("Ausführungszeit bei dt = 5 min etwa " +
                         ScriptFloatToText(static_cast<double>(runMs) * 0.1, interpreter.Locale()) +
                         " s pro Jahr");
  return check;
}

}  // namespace lomira
