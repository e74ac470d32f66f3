// The script interpreter: compiles with its parser, runs compiled programs, holds the stores.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "script/host.h"
#include "script/opcodes.h"
#include "script/parser.h"
#include "script/values.h"
#include "script/variables.h"

namespace lomira {

// One interpreter serves all components of a model, one after the other; not re-entrant.
class TbbInterpreter {
 public:
  TbbInterpreter();
  TbbInterpreter(const TbbInterpreter&) = delete;
  TbbInterpreter& operator=(const TbbInterpreter&) = delete;

  // The model and run the scripts see; not owned. Without a host, clock values read 0 and
  // no component exists.
  void SetHost(TScriptHost* host) { host_ = host; }
  TScriptHost* Host() const { return host_; }
  // The global store ("_" names), held by the project node; not owned. Without one, the
  // interpreter's own fallback store serves.
  void SetGlobalStore(TbbVariables* globals) { globals_ = globals ? globals : &ownGlobals_; }

  // Clears the own store and the label table and compiles source into code. Syntax errors
  // go into errors (code stays empty); the result fails only when a function evaluated at
  // compile time (COPY, FORMATFLOAT, FORMATDATETIME, IF, unknown function) fails.
  TResult<void> PrepareScript(const std::vector<std::string>& source, TScriptCode& code,
                              std::vector<std::string>& errors);

  // Runs a compiled program for the named component (SELF). Fails on a run-time error or when
  // the program takes more than Limits().maxSteps steps (one per instruction and one per
  // operand or operator evaluated); the stores keep what was assigned before.
  TResult<void> DoScript(std::string_view component, const TScriptCode& code);
  // The kind of the last failure of DoScript.
  TScriptFault LastFault() const { return lastFault_; }

  // Reads a name (ZEIT, DT, NOW, PI, G2, SELF, BILANZSTART, BILANZENDE, "_" globals, own store).
  TbbValue GetVariable(std::string_view name);
  // Assigns (QD, DKL, DKI, DKZ, "_" globals, own store).
  void SetVariable(std::string_view name, const TbbValue& value);
  // Component query of the six built-in component functions.
  TbbValue ElementFunction(scriptops::TOp op, std::string_view argument);
  // Any other function name met at compile time: "NULL", or a failure when the first raw
  // argument names an existing component.
  std::string CompileTimeFunction(std::string_view name, std::string_view arg1);

  // Evaluates a postfix expression; raises TScriptAbbruch.
  TbbValue Evaluate(std::string_view postfix);

  TbbVariables& Variables() { return own_; }
  TbbVariables& Globals() { return *globals_; }
  const std::vector<TScriptLabel>& Labels() const { return parser_.Labels(); }
  TbbParser& Parser() { return parser_; }
  std::string_view CurrentComponent() const { return current_; }

  TScriptLimits& Limits() { return limits_; }
  TScriptLocale& Locale() { return locale_; }
  const TScriptLocale& Locale() const { return locale_; }

 private:
  void Push(TbbValue v);
  void CountStep();
  void Apply(scriptops::TOp op);
  void ApplyFunction(scriptops::TOp op, TbbValue& v);
  bool IsZero(const TbbValue& v) const;
  int Compare(const TbbValue& a, const TbbValue& b) const;
  void CheckText(const std::string& s) const;
  void ThrottleCurve(std::string_view name, std::string_view list, double x);
  // Fails (TScriptFault::Value, "QD = -5 l/s, zulässig 0 bis 100000000 l/s") when qd,
  // assigned to `variable`, is not finite or lies outside the range the host gives for the
  // current component.
  void CheckQD(std::string_view variable, double qd) const;
  std::string ArrayName(const TbbValue& name, const TbbValue& index) const;

  TbbParser parser_;
  TScriptHost* host_ = nullptr;
  TbbVariables own_;
  TbbVariables ownGlobals_;
  TbbVariables* globals_ = &ownGlobals_;
  std::string current_;
  TScriptLimits limits_;
  TScriptLocale locale_;
  std::array<TbbValue, 8> stack_;
  int sp_ = 0;
  std::int64_t steps_ = 0;
  TScriptFault lastFault_ = TScriptFault::Function;  // instructions and operands/operators of the current DoScript
};

}  // namespace lomira
