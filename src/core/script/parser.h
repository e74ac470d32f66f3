// Compiler of the control scripts: text preparation, syntax check, instruction generation,
// label resolution and translation of expressions into postfix form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace lomira {

class TbbInterpreter;

// A compiled program: one instruction string per entry (see scriptops for the kinds).
using TScriptCode = std::vector<std::string>;

// One entry of the label table: "12:" and the index of the instruction that follows it.
struct TScriptLabel {
  std::string text;
  std::size_t index = 0;
};

class TbbParser {
 public:
  explicit TbbParser(TbbInterpreter& owner) : owner_(owner) {}

  // Compiles source into code; syntax errors go to errors as "Fehler in Zeile L Spalte C: ..."
  // and leave code empty. Fails only when a function evaluated at compile time fails.
  TResult<void> Compile(const std::vector<std::string>& source, TScriptCode& code,
                        std::vector<std::string>& errors);

  const std::vector<TScriptLabel>& Labels() const { return labels_; }
  void ClearLabels() { labels_.clear(); }

  // Translates one expression text into postfix form (compile-time functions included).
  // Raises TScriptAbbruch on a failing compile-time function.
  std::string Translate(std::string text, int depth = 0);

  // The prepared text of source (for tests and diagnostics).
  static std::string PrepareText(const std::vector<std::string>& source);

 private:
  struct TSrcPos {
    int line = 1;
    int col = 1;
  };
  struct TPrepared {
    std::string text;
    std::vector<TSrcPos> origin;  // one entry per byte of text
  };
  enum class TInstrKind { CondJump, Jump, Eval, Assign, SetArray };
  struct TInstr {
    TInstrKind kind;
    std::size_t target = 0;
    std::string name;   // assignment target, goto digits, SETARRAY name
    std::string expr;   // condition or expression text
    std::string index;  // SETARRAY index expression
    std::size_t srcPos = 0;  // position in the prepared text (for goto errors)
  };

  static TPrepared Prepare(const std::vector<std::string>& source);

  // checker
  bool Statement(int depth);
  bool Block(int depth);
  bool IfStatement(std::size_t p, int depth);
  bool WhileStatement(std::size_t p, int depth);
  bool RepeatStatement(std::size_t p, int depth);
  bool GotoStatement(std::size_t p);
  bool AssignOrCall(std::size_t p, std::size_t q, int depth);
  bool Expression(int depth);
  // Checks the condition of if, while or until at pos_; its text goes to `text`.
  bool Condition(int depth, std::string& text);
  bool SimpleExpression(int depth);
  bool Term(int depth);
  bool Factor(int depth);
  bool Error(std::size_t p, std::string_view message);
  bool TooDeep(int depth);

  std::size_t Skip(std::size_t p) const;
  bool WordStarts(std::size_t p, std::string_view prefix) const;
  bool WordIs(std::size_t p, std::string_view word) const;
  std::size_t Emit(TInstrKind kind, std::string expr = {}, std::string name = {});

  // translation helpers
  std::string TranslateArgument(std::string_view text, int depth);
  std::string CompileTimeCall(std::string_view upperName, const std::vector<std::string>& args,
                              int depth);

  TbbInterpreter& owner_;
  std::vector<TScriptLabel> labels_;
  TPrepared prep_;
  std::size_t pos_ = 0;
  std::vector<TInstr> instrs_;
  std::vector<std::string>* errors_ = nullptr;
};

}  // namespace lomira
