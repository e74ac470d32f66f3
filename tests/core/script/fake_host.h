// A small model for script tests: named components with fixed values, a run clock, SHOW texts.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "script/host.h"
#include "script/interpreter.h"
#include "script/variables.h"

namespace lomira::testing {

class TFakeHost : public TScriptHost {
 public:
  double zeit = 36892.5;        // 01.01.2001 12:00
  double stepMinutes = 5.0;
  double bilanzStart = 36892.0;
  double bilanzEnde = 37257.0;
  double now = 45000.0;
  std::map<std::string, TScriptElementValues> elements;  // upper-case names
  std::vector<std::string> shown;

  double CurrentTime() const override { return zeit; }
  double StepMinutes() const override { return stepMinutes; }
  double StepSeconds() const override { return stepMinutes * 60.0; }
  double BalanceStart() const override { return bilanzStart; }
  double BalanceEnd() const override { return bilanzEnde; }
  double Now() const override { return now; }
  bool GetElementValues(std::string_view name, TScriptElementValues& out) const override {
    const auto it = elements.find(ToUpperAscii(name));
    if (it == elements.end()) return false;
    out = it->second;
    return true;
  }
  void SetQD(std::string_view name, double qd) override {
    const auto it = elements.find(ToUpperAscii(name));
    if (it != elements.end()) it->second.qd = qd;
  }
  void Show(std::string_view text) override { shown.emplace_back(text); }

  // A structure with the given storage content (m³) and design throttle outflow (l/s).
  TScriptElementValues& Bauwerk(const std::string& name, double inhalt = 0.0, double drossel = 0.0) {
    TScriptElementValues& v = elements[ToUpperAscii(name)];
    v.klasse = TScriptElementClass::Bauwerk;
    v.inhalt = inhalt;
    v.drossel = drossel;
    v.qd = drossel;
    return v;
  }
};

// Compiles and runs one script for the component "B1"; failures of either step come back.
struct TScriptRun {
  TFakeHost host;
  TbbInterpreter interpreter;
  TScriptCode code;
  std::vector<std::string> errors;

  TScriptRun() { interpreter.SetHost(&host); }

  TResult<void> Compile(const std::vector<std::string>& lines) {
    return interpreter.PrepareScript(lines, code, errors);
  }
  // Compiles and runs; a compile error comes back as its first error line.
  TResult<void> Run(const std::vector<std::string>& lines, const std::string& self = "B1") {
    if (auto r = Compile(lines); !r) return r;
    if (!errors.empty()) return Fehler(errors.front());
    return interpreter.DoScript(self, code);
  }
  std::string Text(const std::string& name) {
    const TbbValue* v = interpreter.Variables().Find(name);
    return v ? ScriptToText(*v, interpreter.Locale()) : "<fehlt>";
  }
  double Number(const std::string& name) {
    const TbbValue* v = interpreter.Variables().Find(name);
    return v ? ScriptToNumber(*v, interpreter.Locale()) : -999999.0;
  }
};

}  // namespace lomira::testing
