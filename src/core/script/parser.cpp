/*
 * Turns script source into compiled instructions in three passes. Prepare strips comments, blanks
 * out control characters and wraps REPEAT bodies in begin/end, keeping the source line and column
 * of every character. A recursive-descent check (Statement, Block, Expression, Term, Factor) walks
 * that text through pos_, reports into errors_ and records instructions, jump targets and labels.
 * Compile then resolves GOTO labels and encodes each instruction, with Translate turning every
 * expression into postfix form. Translate evaluates some calls at once through the owning
 * interpreter and splices their results into the expression text. Compile sets prep_, errors_ and
 * pos_, which the check relies on, so it has to come first.
 */
#include "script/parser.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <unordered_map>

#include "base/codec.h"
#include "base/formats.h"
#include "base/numbers.h"
#include "script/interpreter.h"
#include "script/opcodes.h"
#include "script/variables.h"

namespace lomira {

using scriptops::BracketEnd;
using scriptops::TOp;

namespace {

// Every byte up to 32 counts as blank, control characters included; UTF-8 lead and continuation
// bytes are cast to unsigned, so they are above 32 and never blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// A '.' may start and continue a variable name, but IsNameChar leaves it out, so a function name
// never contains one.
bool IsIdentStart(char c) { return IsLetter(c) || c == '_' || c == '.'; }
bool IsIdentChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '.'; }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

// The two-character code of an operator: kOpMark, then kOpBase plus the enum value, so TOp::Sub
// (value 1) becomes kOpMark followed by byte 0x22.
std::string OpCode(TOp op) {
  return {scriptops::kOpMark,
          static_cast<char>(scriptops::kOpBase + static_cast<unsigned char>(op))};
}

// Linear search of the table by upper-case name; the pointer refers into the static table and
// stays valid.
const TOp* FindFunction(std::string_view upper) {
  for (const auto& f : scriptops::kFunctions)
    if (f.name == upper) return &f.op;
  return nullptr;
}

// True for a name the scripts can call: a built-in function or one evaluated while compiling.
bool IsKnownFunction(std::string_view name) {
  // Built-in names and the four names CompileTimeCall handles itself pass here; the syntax check
  // rejects any other call with UnknownFunction.
  const std::string upper = ToUpperAscii(name);
  return FindFunction(upper) || upper == "COPY" || upper == "FORMATFLOAT" ||
         upper == "FORMATDATETIME" || upper == "IF";
}

std::string UnknownFunction(std::string_view name) {
  return fmt::format("unbekannte Funktion \"{}\"", name);
}

// Writes a script text literal and doubles embedded quotes: it's becomes 'it''s'.
std::string Quote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Splits the arguments of a call whose "(" is at text[open]: commas inside parentheses,
// single quotes or brackets do not split. Returns the index after the closing ")".
std::size_t SplitArguments(std::string_view text, std::size_t open, std::vector<std::string>& args) {
  // depth counts parentheses from the opening one at text[open], so only commas at depth 1
  // separate arguments of this call; brackets suspend every test but the quote test.
  int depth = 0;
  int brackets = 0;
  bool quoted = false;
  std::size_t start = open + 1;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '\'') quoted = false;
      continue;
    }
    if (c == '\'') {
      quoted = true;
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      if (brackets > 0) --brackets;
    } else if (brackets > 0) {
      continue;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) {
        const std::string_view last = text.substr(start, i - start);
        // A lone blank argument means no arguments, so "f( )" gives none; once an earlier comma
        // split, the last piece is kept even when blank: "f(a, )" gives "a" and " ".
        if (!args.empty() || !TrimBlanks(last).empty()) args.emplace_back(last);
        return i + 1;
      }
    } else if (c == ',' && depth == 1) {
      args.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // The text ran out before the closing parenthesis of the call.
  throw TScriptAbbruch("erwartet: )");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Text preparation

TbbParser::TPrepared TbbParser::Prepare(const std::vector<std::string>& source) {
  // A character paired with the line and column it came from, so that errors found in the prepared
  // text can point into the source.
  struct Ch {
    char c;
    TSrcPos pos;
  };
  TPrepared out;
  bool inComment = false;
  std::vector<Ch> v, w;
  for (std::size_t li = 0; li < source.size(); ++li) {
    const std::string& line = source[li];
    // Line numbers are capped so they fit in an int.
    const int lineNo = static_cast<int>(std::min<std::size_t>(li + 1, 2'000'000'000));
    v.clear();
    // The blank added before and after each line keeps words of consecutive lines apart once the
    // lines are joined.
    v.push_back({' ', {lineNo, 1}});
    int col = 0;
    for (char c : line) {
      // Columns count characters: UTF-8 continuation bytes (10xxxxxx) do not advance col, and a
      // line that begins with one still gets column 1.
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++col;
      v.push_back({c, {lineNo, std::max(col, 1)}});
    }
    v.push_back({' ', {lineNo, col + 1}});
    // "//" comments
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
      // Cutting here also drops the closing blank, but the next line starts with its own blank, so
      // words still do not run together.
      if (v[i].c == '/' && v[i + 1].c == '/') {
        v.resize(i);
        break;
      }
    }
    // Brace comments; a "}" that closes no comment stays and meets the syntax check.
    w.clear();
    // inComment carries over from line to line, so a brace comment can span several lines.
    for (std::size_t i = 0; i < v.size();) {
      if (inComment) {
        while (i < v.size() && v[i].c != '}') ++i;
        if (i < v.size()) {
          ++i;
          inComment = false;
        }
      } else if (v[i].c == '{') {
        // Brace comments do not nest: in "{ a { b } c }" the first "}" ends the comment and " c }"
        // stays in the text.
        std::size_t j = i + 1;
        while (j < v.size() && v[j].c != '}') ++j;
        if (j < v.size()) {
          i = j + 1;
        } else {
          i = v.size();
          inComment = true;
        }
      } else {
        w.push_back(v[i++]);
      }
    }
    // Control characters become blanks; runs of blanks shrink to one.
    v.clear();
    for (Ch ch : w) {
      // Tabs and other control characters become blanks before the run collapsing, so a tab
      // between two blanks leaves a single blank.
      if (static_cast<unsigned char>(ch.c) < 32 || ch.c == '\x7F') ch.c = ' ';
      if (ch.c == ' ' && !v.empty() && v.back().c == ' ') continue;
      v.push_back(ch);
    }
    // Loop wrapping: " begin " after REPEAT and the character that follows it, " end " before
    // UNTIL; a plain substring search that always moves past what it inserted.
    auto matches = [](const std::vector<Ch>& s, std::size_t i, std::string_view word) {
      // Compares upper-cased letters with an upper-case word at any position; it is a substring
      // test, not a whole-word test.
      if (i + word.size() > s.size()) return false;
      for (std::size_t k = 0; k < word.size(); ++k) {
        char c = s[i + k].c;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c != word[k]) return false;
      }
      return true;
    };
    auto insert = [](std::vector<Ch>& s, std::string_view text, TSrcPos pos) {
      for (char c : text) s.push_back({c, pos});
    };
    w.clear();
    for (std::size_t i = 0; i < v.size();) {
      if (matches(v, i, "REPEAT")) {
        // Copies REPEAT and one following character, then inserts " begin ": " repeat x:=1 until
        // x>0 " becomes " repeat  begin x:=1  end until x>0 " after the UNTIL pass, which
        // RepeatStatement then parses as a begin..end block.
        const std::size_t at = std::min(i + 7, v.size());
        for (; i < at; ++i) w.push_back(v[i]);
        // Inserted characters take the position of the character after REPEAT, or of the last
        // character when REPEAT ends the line.
        insert(w, " begin ", at < v.size() ? v[at].pos : v.back().pos);
      } else {
        w.push_back(v[i++]);
      }
    }
    v.clear();
    for (std::size_t i = 0; i < w.size();) {
      if (matches(w, i, "UNTIL")) {
        insert(v, " end ", w[i].pos);
        // The five UNTIL characters are copied unchanged after the inserted " end ".
        for (std::size_t k = 0; k < 5; ++k) v.push_back(w[i++]);
      } else {
        v.push_back(w[i++]);
      }
    }
    // text and origin grow together, so origin[k] is always the source position of text[k], which
    // Error relies on.
    for (const Ch& ch : v) {
      out.text += ch.c;
      out.origin.push_back(ch.pos);
    }
  }
  return out;
}

std::string TbbParser::PrepareText(const std::vector<std::string>& source) {
  return Prepare(source).text;
}

// ---------------------------------------------------------------------------------------------
// Syntax check and instruction generation

std::size_t TbbParser::Skip(std::size_t p) const {
  const std::string& t = prep_.text;
  while (p < t.size() && IsBlank(t[p])) ++p;
  return p;
}

// The check also requires p <= size, so that size - p cannot wrap around.
bool TbbParser::WordStarts(std::size_t p, std::string_view prefix) const {
  // compares only the first characters: words may be long runs without blanks
  const std::string& t = prep_.text;
  // A prefix test, so "END" also matches "ENDE" and OR is found in "OR(b)".
  return p <= t.size() && t.size() - p >= prefix.size() &&
         EqualsNoCase(std::string_view(t).substr(p, prefix.size()), prefix);
}

// The word must be followed by a blank or the end of the text, so IF does not match "IFX".
bool TbbParser::WordIs(std::size_t p, std::string_view word) const {
  const std::string& t = prep_.text;
  return WordStarts(p, word) && (p + word.size() == t.size() || IsBlank(t[p + word.size()]));
}

// Maps an index in the prepared text back to its source line and column; an index past the end
// uses the last character's position. It always returns false, so callers can write return
// Error(...).
bool TbbParser::Error(std::size_t p, std::string_view message) {
  TSrcPos pos;
  if (p < prep_.origin.size()) {
    pos = prep_.origin[p];
  } else if (!prep_.origin.empty()) {
    pos = prep_.origin.back();
  }
  errors_->push_back(fmt::format("Fehler in Zeile {} Spalte {}: {}", pos.line, pos.col, message));
  return false;
}

// Depth grows with each statement, block, label and expression level, and Expression and Factor
// test it too, so deep nesting stops the recursion before it can overflow.
bool TbbParser::TooDeep(int depth) {
  if (depth <= owner_.Limits().maxNesting) return false;
  Error(Skip(pos_), "Script zu tief geschachtelt");
  return true;
}

// Returns the new instruction's index so that the caller can fill in its jump target after the
// code in between has been emitted; srcPos is pos_ at that moment.
std::size_t TbbParser::Emit(TInstrKind kind, std::string expr, std::string name) {
  TInstr in{kind, 0, std::move(name), std::move(expr), {}, pos_};
  instrs_.push_back(std::move(in));
  return instrs_.size() - 1;
}

bool TbbParser::Statement(int depth) {
  if (TooDeep(depth)) return false;
  const std::string& t = prep_.text;
  // Reaching the end of the text is an empty statement and succeeds.
  const std::size_t p = Skip(pos_);
  if (p >= t.size()) {
    pos_ = p;
    return true;
  }
  if (WordIs(p, "BEGIN")) {
    pos_ = p + 5;
    return Block(depth + 1);
  }
  if (WordIs(p, "IF")) return IfStatement(p, depth);
  if (WordIs(p, "REPEAT")) return RepeatStatement(p, depth);
  if (WordIs(p, "WHILE")) return WhileStatement(p, depth);
  if (WordIs(p, "GOTO")) return GotoStatement(p);
  // An empty statement consumes nothing; the ';' or END is left for Block to see.
  if (WordStarts(p, "END") || t[p] == ';') {
    pos_ = p;  // empty statement; the word stays for the enclosing block
    return true;
  }
  // A label is digits immediately followed by ':'; it is stored with the colon and the index of
  // the next instruction, so GOTO resolution appends ':' before looking it up.
  if (IsDigit(t[p])) {
    std::size_t q = p;
    while (q < t.size() && IsDigit(t[q])) ++q;
    if (q < t.size() && t[q] == ':') {
      labels_.push_back({t.substr(p, q + 1 - p), instrs_.size()});
      pos_ = q + 1;
      return Statement(depth + 1);
    }
  }
  if (IsIdentStart(t[p])) {
    std::size_t q = p;
    while (q < t.size() && IsIdentChar(t[q])) ++q;
    // A name not immediately followed by '(' is an assignment or a procedure call; a name directly
    // before '(' is parsed as an expression statement.
    if (q >= t.size() || t[q] != '(') return AssignOrCall(p, q, depth);
  }
  // What remains is a statement only as the call of a function (SHOW('...')); a number, a
  // text or a bracketed expression on its own would do nothing.
  if (!IsLetter(t[p]) && t[p] != '_') return Error(p, "erwartet: Anweisung");
  pos_ = p;
  if (!Expression(depth + 1)) return false;
  // The Eval instruction keeps the raw expression text; Compile translates it later.
  Emit(TInstrKind::Eval, t.substr(p, pos_ - p));
  return true;
}

// Statements are separated by ';'. END, or the end of the text, ends the block; anything else is
// an error.
bool TbbParser::Block(int depth) {
  const std::string& t = prep_.text;
  while (true) {
    if (!Statement(depth + 1)) return false;
    const std::size_t r = Skip(pos_);
    if (r >= t.size()) {
      pos_ = r;
      return true;
    }
    if (t[r] == ';') {
      pos_ = r + 1;
      continue;
    }
    if (WordStarts(r, "END")) {
      pos_ = r + 3;
      return true;
    }
    return Error(r, "erwartet: \";\" oder \"end\"");
  }
}

bool TbbParser::Condition(int depth, std::string& text) {
  const std::size_t start = Skip(pos_);
  if (!Expression(depth)) return false;
  // Returns the condition as raw text, since jumps store the expression and Translate converts it
  // in Compile.
  text = prep_.text.substr(start, pos_ - start);
  return true;
}

bool TbbParser::IfStatement(std::size_t p, int depth) {
  pos_ = p + 2;
  std::string cond;
  if (!Condition(depth + 1, cond)) return false;
  std::size_t r = Skip(pos_);
  if (!WordIs(r, "THEN")) return Error(r, "erwartet: \"then\"");
  pos_ = r + 4;
  // For "if a then x:=1 else x:=2" the instructions are 0 CondJump a, 1 x:=1, 2 Jump, 3 x:=2. The
  // CondJump target becomes 3, the start of the else branch, and the Jump target becomes 4.
  const std::size_t jump = Emit(TInstrKind::CondJump, std::move(cond));
  if (!Statement(depth + 1)) return false;
  r = Skip(pos_);
  if (WordIs(r, "ELSE")) {
    pos_ = r + 4;
    const std::size_t skipElse = Emit(TInstrKind::Jump);
    instrs_[jump].target = instrs_.size();
    if (!Statement(depth + 1)) return false;
    instrs_[skipElse].target = instrs_.size();
  } else {
    instrs_[jump].target = instrs_.size();
  }
  return true;
}

bool TbbParser::WhileStatement(std::size_t p, int depth) {
  pos_ = p + 5;
  std::string cond;
  if (!Condition(depth + 1, cond)) return false;
  const std::size_t r = Skip(pos_);
  if (!WordIs(r, "DO")) return Error(r, "erwartet: \"do\"");
  pos_ = r + 2;
  // For "while a do x:=1" the instructions are 0 CondJump a with target 3, 1 x:=1, and 2 Jump back
  // to 0.
  const std::size_t test = Emit(TInstrKind::CondJump, std::move(cond));
  if (!Statement(depth + 1)) return false;
  const std::size_t back = Emit(TInstrKind::Jump);
  instrs_[back].target = test;
  instrs_[test].target = instrs_.size();
  return true;
}

bool TbbParser::RepeatStatement(std::size_t p, int depth) {
  const std::string& t = prep_.text;
  pos_ = p + 6;
  const std::size_t body = instrs_.size();
  // The body is the begin..end block Prepare inserted, so several statements fit in it; a ';'
  // before UNTIL is allowed.
  if (!Statement(depth + 1)) return false;
  std::size_t r = Skip(pos_);
  if (r < t.size() && t[r] == ';') r = Skip(r + 1);
  if (!WordIs(r, "UNTIL"))
    return Error(r,
                 "\"until\" erwartet; mehrere Anweisungen müssen in \"begin .. end\" Block stehen");
  pos_ = r + 5;
  std::string cond;
  if (!Condition(depth + 1, cond)) return false;
  const std::size_t jump = Emit(TInstrKind::CondJump, std::move(cond));
  // The test at the end jumps back to the first instruction of the body.
  instrs_[jump].target = body;
  return true;
}

bool TbbParser::GotoStatement(std::size_t p) {
  const std::string& t = prep_.text;
  const std::size_t r = Skip(p + 4);
  std::size_t q = r;
  while (q < t.size() && IsDigit(t[q])) ++q;
  if (q == r) return Error(r, "Goto: label fehlt");
  // pos_ is set to the label digits before Emit, so a "label not found" error points at them.
  pos_ = r;
  Emit(TInstrKind::Jump, {}, t.substr(r, q - r));
  pos_ = q;
  return true;
}

bool TbbParser::AssignOrCall(std::size_t p, std::size_t q, int depth) {
  const std::string& t = prep_.text;
  std::string name = t.substr(p, q - p);
  pos_ = q;
  bool indexed = false;
  std::string index;
  // An index in brackets makes the assignment an array element; its expression text is kept for
  // SetArray.
  if (q < t.size() && t[q] == '[') {
    pos_ = q + 1;
    const std::size_t start = Skip(pos_);
    if (!Expression(depth + 1)) return false;
    index = t.substr(start, pos_ - start);
    const std::size_t r = Skip(pos_);
    if (r >= t.size() || t[r] != ']') return Error(r, "erwartet: ]");
    pos_ = r + 1;
    indexed = true;
  }
  const std::size_t r = Skip(pos_);
  // A name followed by ';' and a blank, or by the end of the text, is a procedure call. Only
  // built-in functions qualify and only without an index, and the call is compiled as name(0):
  // "SHOW;" becomes Eval "SHOW(0)".
  if (r >= t.size() || (t[r] == ';' && (r + 1 == t.size() || IsBlank(t[r + 1])))) {
    // a procedure call: name(0)
    if (indexed || !FindFunction(ToUpperAscii(name))) return Error(p, UnknownFunction(name));
    pos_ = r;
    Emit(TInstrKind::Eval, name + "(0)");
    return true;
  }
  if (t.compare(r, 2, ":=") != 0) return Error(r, "erwartet: \";\" oder \":=\"");
  pos_ = r + 2;
  const std::size_t start = Skip(pos_);
  if (!Expression(depth + 1)) return false;
  std::string expr = t.substr(start, pos_ - start);
  if (indexed) {
    const std::size_t at = Emit(TInstrKind::SetArray, std::move(expr), std::move(name));
    instrs_[at].index = std::move(index);
  } else {
    Emit(TInstrKind::Assign, std::move(expr), std::move(name));
  }
  return true;
}

bool TbbParser::Expression(int depth) {
  if (TooDeep(depth)) return false;
  const std::string& t = prep_.text;
  if (!SimpleExpression(depth)) return false;
  const std::size_t r = Skip(pos_);
  // Two-character comparisons are tested first so that ">=" is not read as ">" followed by "=".
  // Only one comparison is allowed; in "a<b<c" the trailing "<c" is left to the caller and fails
  // there.
  if (r + 1 < t.size() && (t.compare(r, 2, ">=") == 0 || t.compare(r, 2, "<=") == 0 ||
                           t.compare(r, 2, "<>") == 0)) {
    pos_ = r + 2;
    return SimpleExpression(depth);
  }
  if (r < t.size() && (t[r] == '<' || t[r] == '=' || t[r] == '>')) {
    pos_ = r + 1;
    return SimpleExpression(depth);
  }
  return true;
}

bool TbbParser::SimpleExpression(int depth) {
  const std::string& t = prep_.text;
  if (!Term(depth)) return false;
  while (true) {
    const std::size_t r = Skip(pos_);
    if (r >= t.size()) return true;
    if (t[r] == '+' || t[r] == '-') {
      pos_ = r + 1;
    } else if (WordStarts(r, "OR")) {
      pos_ = r + 2;
    } else {
      return true;
    }
    if (!Term(depth)) return false;
  }
}

bool TbbParser::Term(int depth) {
  const std::string& t = prep_.text;
  if (!Factor(depth)) return false;
  while (true) {
    const std::size_t r = Skip(pos_);
    if (r >= t.size()) return true;
    // '^' shares the level of '*' and '/', so "2^3^2" is evaluated as (2^3)^2 after translation.
    if (t[r] == '*' || t[r] == '/' || t[r] == '^') {
      pos_ = r + 1;
    } else if (WordStarts(r, "AND") || WordStarts(r, "MOD")) {
      pos_ = r + 3;
    } else {
      return true;
    }
    if (!Factor(depth)) return false;
  }
}

bool TbbParser::Factor(int depth) {
  if (TooDeep(depth)) return false;
  const std::string& t = prep_.text;
  const std::size_t r = Skip(pos_);
  if (r >= t.size()) return Error(r, "erwartet: Ausdruck");
  const char c = t[r];
  if (c == '(') {
    pos_ = r + 1;
    if (!Expression(depth + 1)) return false;
    const std::size_t e = Skip(pos_);
    if (e >= t.size() || t[e] != ')') return Error(e, "erwartet: )");
    pos_ = e + 1;
    return true;
  }
  if (c == '[') {
    // A bracketed name is one operand, taken whole up to its matching ']' with nesting and quotes
    // respected.
    const std::size_t e = BracketEnd(t, r);
    if (e == std::string::npos) return Error(t.size(), "erwartet: ]");
    pos_ = e;
    return true;
  }
  // The syntax check lets a unary sign or NOT take a whole expression; the grouping itself comes
  // from the operator levels in Translate, where "-a+b" becomes (-a)+b.
  if (c == '+' || c == '-') {
    pos_ = r + 1;
    return Expression(depth + 1);
  }
  if (WordIs(r, "NOT")) {
    pos_ = r + 3;
    return Expression(depth + 1);
  }
  if (IsIdentStart(c)) {
    std::size_t q = r;
    while (q < t.size() && IsIdentChar(t[q])) ++q;
    // An identifier not directly followed by '(' is a variable, with an optional index expression
    // in brackets.
    if (q >= t.size() || t[q] != '(') {
      pos_ = q;
      if (q < t.size() && t[q] == '[') {
        pos_ = q + 1;
        if (!Expression(depth + 1)) return false;
        const std::size_t e = Skip(pos_);
        if (e >= t.size() || t[e] != ']') return Error(e, "erwartet: ]");
        pos_ = e + 1;
      }
      return true;
    }
  }
  if (IsDigit(c)) {
    std::size_t q = r;
    while (q < t.size() && IsDigit(t[q])) ++q;
    // A '.' belongs to the number only when a digit follows it, so "3." ends the number at 3.
    if (q + 1 < t.size() && t[q] == '.' && IsDigit(t[q + 1])) {
      ++q;
      while (q < t.size() && IsDigit(t[q])) ++q;
    }
    pos_ = q;
    return true;
  }
  if (c == '\'') {
    // The text literal ends at the next quote.
    const std::size_t e = t.find('\'', r + 1);
    if (e == std::string::npos) return Error(t.size(), "erwartet: '");
    pos_ = e + 1;
    return true;
  }
  if (IsLetter(c) || c == '_') {
    // function call
    std::size_t q = r;
    while (q < t.size() && IsNameChar(t[q])) ++q;
    pos_ = q;
    if (q < t.size() && t[q] == '(') {
      // Unknown function names are rejected here, before any code is generated.
      if (!IsKnownFunction(std::string_view(t).substr(r, q - r))) {
        return Error(r, UnknownFunction(std::string_view(t).substr(r, q - r)));
      }
      pos_ = q + 1;
      const std::size_t first = Skip(pos_);
      // An empty argument list "f()" is accepted.
      if (first < t.size() && t[first] == ')') {
        pos_ = first + 1;
        return true;
      }
      while (true) {
        if (!Expression(depth + 1)) return false;
        const std::size_t e = Skip(pos_);
        if (e < t.size() && t[e] == ',') {
          pos_ = e + 1;
        } else if (e < t.size() && t[e] == ')') {
          pos_ = e + 1;
          return true;
        } else {
          return Error(e, "erwartet: Komma oder schließende Klammer");
        }
      }
    }
    return true;
  }
  return Error(r, "erwartet: Ausdruck");
}

// ---------------------------------------------------------------------------------------------
// Compilation

TResult<void> TbbParser::Compile(const std::vector<std::string>& source, TScriptCode& code,
                                 std::vector<std::string>& errors) {
  // Clears the state of any previous compilation; errors_ points at the caller's vector for the
  // rest of this call.
  labels_.clear();
  instrs_.clear();
  code.clear();
  errors.clear();
  errors_ = &errors;
  pos_ = 0;
  const TScriptLimits& limits = owner_.Limits();

  std::size_t total = 0;
  for (std::size_t i = 0; i < source.size(); ++i) {
    total += source[i].size() + 2;
    if (total > limits.maxSourceLength) {
      errors.push_back(fmt::format("Fehler in Zeile {} Spalte 1: Script zu lang (höchstens {} Zeichen)",
                                   i + 1, limits.maxSourceLength));
      // The result is still success: the failure is reported only through errors, and code stays
      // empty.
      return {};
    }
  }
  prep_ = Prepare(source);
  // A program of blanks and comments compiles to no code and no error.
  if (Skip(0) >= prep_.text.size()) return {};  // empty program

  Statement(0);
  if (errors.empty()) {
    // labels are digits and ":", so plain text comparison is the case-insensitive one;
    // the first definition of a label counts
    std::unordered_map<std::string, std::size_t> labelIndex;
    // emplace keeps the first definition of a label, so a later duplicate is ignored.
    for (const TScriptLabel& l : labels_) labelIndex.emplace(l.text, l.index);
    for (TInstr& in : instrs_) {
      if (in.kind != TInstrKind::Jump || in.name.empty()) continue;
      const auto it = labelIndex.find(in.name + ":");
      if (it == labelIndex.end()) {
        Error(in.srcPos, fmt::format("Goto: label {} nicht gefunden", in.name));
        // Only the first missing label is reported.
        break;
      }
      in.target = it->second;
    }
  }
  // Jump targets are stored in two bytes below, so 65535 is the largest instruction count.
  if (errors.empty() && instrs_.size() > 65535) {
    Error(0, "Script zu lang (höchstens 65535 Anweisungen)");
  }
  if (!errors.empty()) {
    instrs_.clear();
    return {};
  }

  try {
    code.reserve(instrs_.size());
    for (const TInstr& in : instrs_) {
      // The target is written low byte first: target 300 gives lo 44 and hi 1.
      const char lo = static_cast<char>(in.target & 0xFF);
      const char hi = static_cast<char>((in.target >> 8) & 0xFF);
      switch (in.kind) {
        case TInstrKind::CondJump:
          // A conditional jump is its kind byte, the two target bytes, then the postfix condition.
          code.push_back(std::string{scriptops::kCondJump, lo, hi} + Translate(in.expr));
          break;
        case TInstrKind::Jump:
          code.push_back(std::string{scriptops::kJump, lo, hi});
          break;
        case TInstrKind::Eval:
          code.push_back(std::string{scriptops::kEval} + Translate(in.expr));
          break;
        case TInstrKind::Assign:
          // An assignment is the name, a blank and the postfix value; the name begins with a
          // letter, '_' or '.', so it cannot be mistaken for a kind byte.
          code.push_back(in.name + " " + Translate(in.expr));
          break;
        case TInstrKind::SetArray:
          // An element assignment is compiled as an Eval of the quoted upper-case name, the index
          // and the value, which are the three operands SetArray takes.
          code.push_back(std::string{scriptops::kEval} + Quote(ToUpperAscii(in.name)) + " " +
                         Translate(in.index) + Translate(in.expr) + OpCode(TOp::SetArray));
          break;
      }
    }
  } catch (const TScriptAbbruch& e) {
    // Translate fails when a compile-time call fails or an expression grows too long; the whole
    // program is then dropped.
    code.clear();
    instrs_.clear();
    return tl::unexpected(TFehler{e.what(), {}, 0, 0, {}});
  }
  instrs_.clear();
  return {};
}

// ---------------------------------------------------------------------------------------------
// Translation into postfix form

std::string TbbParser::TranslateArgument(std::string_view text, int depth) {
  // Each nested translation adds one level, so the depth check in Translate bounds recursion
  // through arguments.
  return Translate(std::string(text), depth + 1);
}

std::string TbbParser::CompileTimeCall(std::string_view name, const std::vector<std::string>& args,
                                       int depth) {
  const TScriptLocale& loc = owner_.Locale();
  // Arguments are translated and evaluated immediately through the owning interpreter.
  auto value = [&](std::size_t i) { return owner_.Evaluate(TranslateArgument(args[i], depth)); };
  auto whole = [&](const TbbValue& v) {
    const std::string s = ScriptToText(v, loc);
    const auto n = ParseInteger(s);
    // The argument's text has to parse as an integer and is then clamped to plus or minus one
    // billion.
    if (!n) throw TScriptAbbruch("'" + s + "' ist kein gültiger ganzzahliger Wert");
    return std::clamp<long long>(*n, -1'000'000'000LL, 1'000'000'000LL);
  };
  auto need = [&](std::size_t n) {
    if (args.size() != n)
      throw TScriptAbbruch(fmt::format("{}: {} Argumente erwartet", name, n));
  };
  if (name == "COPY") {
    need(3);
    const std::string s = ScriptToText(value(0), loc);
    long long index = whole(value(1));
    long long count = whole(value(2));
    // Index is 1-based and values below 1 count as 1; index and count are in characters.
    // COPY('Straße',5,2) gives 'ße', and a count of 0 or less gives an empty text.
    if (index < 1) index = 1;
    // characters, not bytes
    std::string out;
    std::size_t pos = 0;
    long long ch = 1;
    while (pos < s.size() && count > 0) {
      const std::size_t before = pos;
      DecodeUtf8(s, pos);
      if (ch >= index) {
        out.append(s, before, pos - before);
        --count;
      }
      ++ch;
    }
    // The result is returned quoted so that it can be spliced back into the expression as a text
    // literal.
    return Quote(out);
  }
  if (name == "FORMATFLOAT") {
    need(2);
    const std::string format = ScriptToText(value(0), loc);
    const double v = ScriptToNumber(value(1), loc);
    // An empty pattern writes the value as script numbers print.
    return Quote(format.empty() ? ScriptFloatToText(v, loc)
                                : FormatFloat(format, v, ScriptFormatSettings(loc)));
  }
  if (name == "FORMATDATETIME") {
    need(2);
    const std::string format = ScriptToText(value(0), loc);
    const std::string text = ScriptToText(value(1), loc);
    const TFormatSettings fs = ScriptFormatSettings(loc);
    const auto dt = StrToDateTime(text, 2000, fs);
    if (!dt) throw TScriptAbbruch("'" + text + "' ist kein gültiges Datum");
    const std::string out = FormatDateTime(format, *dt, fs);
    // The formatted result must not exceed the text length limit.
    if (out.size() > owner_.Limits().maxTextLength) throw TScriptAbbruch("Text zu lang");
    return Quote(out);
  }
  if (name == "IF") {
    need(3);
    const double c = ScriptToNumber(value(0), loc);
    // Only the condition is evaluated. The integer part must be above 0, so IF(0.9,a,b) and
    // IF(-1,a,b) both pick b, and the chosen argument's raw text is spliced in and translated with
    // the rest.
    return std::string(std::trunc(c) > 0 ? args[1] : args[2]);
  }
  // Every other name is handed to the interpreter together with the first raw, trimmed argument,
  // and its result is spliced into the expression.
  return owner_.CompileTimeFunction(name, args.empty() ? std::string_view{} : TrimBlanks(args[0]));
}

std::string TbbParser::Translate(std::string text, int depth) {
  const TScriptLimits& limits = owner_.Limits();
  if (depth > limits.maxNesting) throw TScriptAbbruch("Ausdruck zu tief geschachtelt");
  // Shunting-yard operator stack; a paren entry marks an open '(' and its op field is not used.
  struct TStackOp {
    bool paren;
    TOp op;
  };
  std::vector<TStackOp> stack;
  std::string out;
  // unary is true at the start and after '(' or any operator, so a '+' or '-' there becomes Pos or
  // Neg.
  bool unary = true;
  int expansions = 0;
  std::size_t copied = 0;
  auto emit = [&](TOp op) { out += OpCode(op); };
  auto pushOp = [&](TOp op) {
    const int level = scriptops::Level(op);
    // Pops stacked operators with a level no higher than the new one, making operators of equal
    // level left-associative: "a-b-c" gives a b Sub c Sub, and "a+b*c" gives a b c Mul Add.
    while (!stack.empty() && !stack.back().paren && scriptops::Level(stack.back().op) <= level) {
      emit(stack.back().op);
      stack.pop_back();
    }
    stack.push_back({false, op});
  };
  auto nextNonBlank = [&](std::size_t j) {
    while (j < text.size() && IsBlank(text[j])) ++j;
    return j;
  };

  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    // A ';' ends the expression.
    if (c == ';') break;
    if (c == '(') {
      stack.push_back({true, TOp::Add});
      unary = true;
      ++i;
      continue;
    }
    if (c == ')') {
      while (!stack.empty() && !stack.back().paren) {
        emit(stack.back().op);
        stack.pop_back();
      }
      // A ')' without a matching '(' simply empties the operator stack.
      if (!stack.empty()) stack.pop_back();
      unary = false;
      ++i;
      continue;
    }
    if (c == '<' || c == '>' || c == '=') {
      const char d = i + 1 < text.size() ? text[i + 1] : '\0';
      if (c == '<' && d == '>') pushOp(TOp::Ne), i += 2;
      else if (c == '>' && d == '=') pushOp(TOp::Ge), i += 2;
      else if (c == '<' && d == '=') pushOp(TOp::Le), i += 2;
      else pushOp(c == '<' ? TOp::Lt : c == '>' ? TOp::Gt : TOp::Eq), ++i;
      unary = true;
      continue;
    }
    if (c == '*' || c == '/' || c == '^') {
      pushOp(c == '*' ? TOp::Mul : c == '/' ? TOp::Div : TOp::Pow);
      unary = true;
      ++i;
      continue;
    }
    if (c == '+' || c == '-') {
      if (unary) pushOp(c == '+' ? TOp::Pos : TOp::Neg);
      else pushOp(c == '+' ? TOp::Add : TOp::Sub);
      unary = true;
      ++i;
      continue;
    }
    if (c == '\'') {
      std::size_t j = i + 1;
      while (j < text.size()) {
        if (text[j] == '\'') {
          // A doubled quote stays inside the literal; a literal with no closing quote has one
          // appended.
          if (j + 1 < text.size() && text[j + 1] == '\'') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      if (j >= text.size()) {
        out.append(text, i, std::string::npos);
        out += "' ";
        i = text.size();
      } else {
        out.append(text, i, j + 1 - i);
        out += ' ';
        i = j + 1;
      }
      unary = false;
      continue;
    }
    if (c == '[') {
      std::size_t e = BracketEnd(text, i);
      if (e == std::string::npos) e = text.size();
      out.append(text, i, e - i);
      // An unclosed bracketed name is given its closing ']'.
      if (e == text.size() && text.back() != ']') out += ']';
      out += ' ';
      i = e;
      unary = false;
      continue;
    }
    // operand token
    const bool identifier = IsLetter(c) || c == '_';
    std::size_t j = i;
    bool dquote = false;
    while (j < text.size()) {
      const char d = text[j];
      if (d == '"') {
        dquote = !dquote;
      } else if (!dquote) {
        if (IsBlank(d) || d == '(' || d == ')' || d == '*' || d == '+' || d == '-' || d == '/' ||
            d == '<' || d == '=' || d == '>' || d == '^' || d == ';')
          break;
        // Double quotes protect operator characters inside a token, and a '[' ends an identifier
        // so its index can be handled.
        if (identifier && d == '[') break;
      }
      ++j;
    }
    // Guarantees progress when the scan consumed nothing.
    if (j == i) ++j;  // always move on
    const std::string token = text.substr(i, j - i);
    // Numbers, including ones that begin with '.' or ',', are copied unchanged as operands.
    if (IsDigit(c) || c == '.' || c == ',') {
      out += token;
      out += ' ';
      unary = false;
      i = j;
      continue;
    }
    const std::string upper = ToUpperAscii(token);
    if (upper == "AND" || upper == "OR" || upper == "MOD" || upper == "NOT") {
      pushOp(upper == "AND" ? TOp::And : upper == "OR" ? TOp::Or : upper == "MOD" ? TOp::Mod : TOp::Not);
      unary = true;
      i = j;
      continue;
    }
    const std::size_t after = nextNonBlank(j);
    // A blank between the name and '(' still makes a call.
    const bool call = after < text.size() && text[after] == '(';
    const TOp* fn = FindFunction(upper);
    // MIN and MAX bypass the operator stack: both arguments are translated on their own, then the
    // operator follows, so MIN(a,b+1) gives a b 1 Add MIN.
    if (call && fn && (*fn == TOp::Min || *fn == TOp::Max)) {
      std::vector<std::string> args;
      const std::size_t end = SplitArguments(text, after, args);
      if (args.size() != 2) throw TScriptAbbruch(upper + ": 2 Argumente erwartet");
      out += TranslateArgument(args[0], depth);
      out += TranslateArgument(args[1], depth);
      emit(*fn);
      unary = false;
      i = end;
      continue;
    }
    // Other built-in functions are stacked as level-0 operators; their parenthesised argument
    // follows and the function is emitted when a later operator or the end pops it: SIN(x)+1 gives
    // x SIN 1 Add.
    if (fn) {
      pushOp(*fn);
      unary = true;
      i = j;
      continue;
    }
    if (call && identifier) {
      // evaluated now: the call is replaced by its parenthesised result
      // bound the work of repeated replacements, not only their number
      copied += text.size();
      if (++expansions > 10'000 || copied > 64 * limits.maxSourceLength)
        throw TScriptAbbruch("Ausdruck zu lang");
      std::vector<std::string> args;
      const std::size_t end = SplitArguments(text, after, args);
      const std::string result = CompileTimeCall(upper, args, depth);
      // The call is replaced by "(" result ")" and scanning restarts at i, so the result is
      // translated like any parenthesised expression; a result that contains further calls is
      // expanded in turn.
      text = text.substr(0, i) + "(" + result + ")" + text.substr(end);
      if (text.size() > 2 * limits.maxSourceLength + limits.maxTextLength)
        throw TScriptAbbruch("Ausdruck zu lang");
      continue;  // the "(" at i comes next
    }
    if (identifier && j < text.size() && text[j] == '[') {
      std::size_t e = BracketEnd(text, j);
      if (e == std::string::npos) e = text.size();
      const std::size_t innerEnd = (e > j + 1 && text[e - 1] == ']') ? e - 1 : e;
      // The name is upper-cased as SetArray names are in Compile, so a[i] and A[i] refer to the
      // same element; "a[i+1]" gives 'A' i 1 Add GETARRAY.
      out += Quote(upper);
      out += ' ';
      out += TranslateArgument(std::string_view(text).substr(j + 1, innerEnd - j - 1), depth);
      emit(TOp::GetArray);
      unary = false;
      i = e;
      continue;
    }
    // Any other token, such as a variable name, is copied as written.
    out += token;
    out += ' ';
    unary = false;
    i = j;
  }
  while (!stack.empty()) {
    // Unmatched '(' markers left at the end are dropped without output.
    if (!stack.back().paren) emit(stack.back().op);
    stack.pop_back();
  }
  return out;
}

}  // namespace lomira
