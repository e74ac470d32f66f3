// The evaluator of the result views' filter texts.
#include "simulation/result_filter.h"

#include <fmt/format.h>

#include <cmath>

#include "base/datetime.h"
#include "base/formats.h"
#include "base/numbers.h"
#include "simulation/results.h"

namespace lomira {

namespace {

// Carriage return and line feed count as blanks, so a filter text that spans several lines parses
// like one on a single line.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// A word also ends at the first character of a comparison sign or quote, so "Q>='1'" splits into
// the column Q and the sign ">=" with no blank between them.
bool EndsWord(char c) {
  return IsBlank(c) || c == '(' || c == ')' || c == '\'' || c == '=' || c == '<' || c == '>';
}
// Only the first argument is lowered, and only for ASCII capitals, so the second must already be
// lower case; every caller passes "and", "or", "true" or "false".
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = static_cast<char>(a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 32 : a[i]);
    if (x != b[i]) return false;
  }
  return true;
}

// Nesting deeper than this is refused rather than risking the stack.
constexpr int kMaxDepth = 64;

// The decimal comma is tried first and the point only when that fails, so both "1,5" and "1.5" are
// accepted.
std::optional<double> ParseFilterNumber(std::string_view text) {
  if (auto v = ParseNumber(text, ',')) return v;
  return ParseNumber(text, '.');
}

}  // namespace

// Recursive descent over the grammar in the header. Each node is appended to out_.nodes_ as soon
// as it is complete, so a node's left and right children always have smaller indices than the node
// itself.
class TFilterParser {
 public:
  TFilterParser(std::string_view text, const TTable& table, TResultFilter& out)
      : text_(text), table_(table), out_(out) {}

  // Text that is empty or only blanks leaves root_ at -1, which Matches treats as "every row
  // passes". Anything left over after a complete expression fails, and root_ is set only on
  // success.
  TResult<void> Run() {
    SkipBlanks();
    if (pos_ >= text_.size()) return {};
    auto root = ParseOr(0);
    if (!root) return tl::unexpected(root.error());
    SkipBlanks();
    if (pos_ < text_.size()) return Fail("unerwartetes Zeichen");
    out_.root_ = *root;
    return {};
  }

 private:
  using TNode = TResultFilter::TNode;
  using TKind = TResultFilter::TKind;
  using TOp = TResultFilter::TOp;

  // The reported position is pos_ + 1, so a fault at the first character reads as position 1. It
  // appears both in the message and as the error's position argument.
  tl::unexpected<TFehler> Fail(std::string_view what) const {
    return Fehler(TFehlerKind::Syntax, fmt::format("Fehler im Filter an Stelle {}: {}", pos_ + 1, what), {}, 0,
                  static_cast<int>(pos_) + 1);
  }

  // Several callers rely on this running before they read text_[pos_], so a blank-only tail reads
  // as the end of the text.
  void SkipBlanks() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  }

  // The word at the current position (not consumed).
  std::string_view PeekWord() {
    // The blanks before the word are consumed, but the word itself is not.
    SkipBlanks();
    std::size_t end = pos_;
    while (end < text_.size() && !EndsWord(text_[end])) ++end;
    return text_.substr(pos_, end - pos_);
  }

  // The whole word must match, so "orders" is never taken for "or". Because '(' ends a word, "or("
  // is still accepted.
  bool AcceptKeyword(std::string_view keyword) {
    const std::string_view w = PeekWord();
    if (!SameWord(w, keyword)) return false;
    pos_ += w.size();
    return true;
  }

  int Add(TNode node) {
    out_.nodes_.push_back(std::move(node));
    return static_cast<int>(out_.nodes_.size()) - 1;
  }

  // Each operand is an and-term, so "and" binds tighter than "or". Chains are left-associative: "a
  // or b or c" becomes Or(Or(a, b), c).
  TResult<int> ParseOr(int depth) {
    auto left = ParseAnd(depth);
    if (!left) return left;
    while (AcceptKeyword("or")) {
      auto right = ParseAnd(depth);
      if (!right) return right;
      TNode n;
      n.kind = TKind::Or;
      n.left = *left;
      n.right = *right;
      left = Add(std::move(n));
    }
    return left;
  }

  TResult<int> ParseAnd(int depth) {
    auto left = ParsePrimary(depth);
    if (!left) return left;
    while (AcceptKeyword("and")) {
      auto right = ParsePrimary(depth);
      if (!right) return right;
      TNode n;
      n.kind = TKind::And;
      n.left = *left;
      n.right = *right;
      left = Add(std::move(n));
    }
    return left;
  }

  // Only brackets raise the depth. A '(' met at depth 64 is refused, so at most 64 nested bracket
  // pairs are accepted.
  TResult<int> ParsePrimary(int depth) {
    SkipBlanks();
    if (pos_ >= text_.size()) return Fail("Bedingung erwartet");
    if (text_[pos_] == '(') {
      if (depth >= kMaxDepth) return Fail("zu tief geschachtelt");
      ++pos_;
      auto inner = ParseOr(depth + 1);
      if (!inner) return inner;
      SkipBlanks();
      // A missing ')' is reported at the position where it was expected, after the inner
      // expression.
      if (pos_ >= text_.size() || text_[pos_] != ')') return Fail("\")\" erwartet");
      ++pos_;
      return inner;
    }
    return ParseComparison();
  }

  // columnPos is kept so that a column that cannot be filtered is reported at its name, not after
  // it.
  TResult<int> ParseComparison() {
    const std::size_t columnPos = pos_;
    const std::string_view column = PeekWord();
    if (column.empty()) return Fail("Spaltenname erwartet");
    // "and" or "or" in the place of a column name is refused before the table lookup.
    if (SameWord(column, "and") || SameWord(column, "or")) return Fail("Spaltenname erwartet");
    const int field = table_.FieldIndex(column);
    if (field < 0) return Fail(fmt::format("unbekannte Spalte \"{}\"", column));
    pos_ += column.size();

    SkipBlanks();
    TOp op;
    auto next = [&](char c) { return pos_ + 1 < text_.size() && text_[pos_ + 1] == c; };
    if (pos_ >= text_.size()) return Fail("Vergleich erwartet");
    // "<>" is tested before "<=", and a lone "<" is taken last. "=<" and "=>" are not signs: "="
    // is taken and the following character then fails the quote check.
    switch (text_[pos_]) {
      case '=':
        op = TOp::Eq;
        pos_ += 1;
        break;
      case '<':
        if (next('>')) {
          op = TOp::Ne;
          pos_ += 2;
        } else if (next('=')) {
          op = TOp::Le;
          pos_ += 2;
        } else {
          op = TOp::Lt;
          pos_ += 1;
        }
        break;
      case '>':
        if (next('=')) {
          op = TOp::Ge;
          pos_ += 2;
        } else {
          op = TOp::Gt;
          pos_ += 1;
        }
        break;
      default:
        return Fail("Vergleich erwartet");
    }

    SkipBlanks();
    if (pos_ >= text_.size() || text_[pos_] != '\'') return Fail("Wert in Hochkommas erwartet");
    const std::size_t valuePos = pos_;
    ++pos_;
    std::string value;
    // A doubled quote inside the value gives one quote, so 'O''Brien' yields O'Brien. A value
    // without a closing quote is reported at its opening quote.
    for (;;) {
      if (pos_ >= text_.size()) {
        pos_ = valuePos;
        return Fail("Hochkomma am Ende des Werts fehlt");
      }
      const char c = text_[pos_++];
      if (c == '\'') {
        if (pos_ < text_.size() && text_[pos_] == '\'') {
          value += '\'';
          ++pos_;
          continue;
        }
        break;
      }
      value += c;
    }

    TNode n;
    n.kind = TKind::Compare;
    n.field = field;
    n.op = op;
    const TFieldDef& def = table_.Field(field);
    // Conversion faults move the reported position back to the value's opening quote.
    auto badValue = [&](std::string_view kind) {
      pos_ = valuePos;
      return Fail(
          fmt::format("\"{}\" ist kein gültiger {} für die Spalte \"{}\"", value, kind, def.name));
    };
    switch (def.type) {
      case TFieldType::String:
      case TFieldType::Memo:
        n.literal.value = value;
        break;
      case TFieldType::Integer:
      case TFieldType::Float:
        // A date-time column is a Float field with the date-time display format. Its literal is
        // kept as whole seconds, so a comparison ignores fractions of a second.
        if (IsDateTimeField(def)) {
          auto dt = StrToDateTime(value, 2000);
          if (!dt) return badValue("Zeitpunkt");
          n.dateTime = true;
          n.literal.value = static_cast<long long>(DateTimeToSeconds(*dt));
        } else if (auto v = ParseFilterNumber(value)) {
          n.literal.value = *v;
        } else {
          return badValue("Zahlenwert");
        }
        break;
      case TFieldType::Boolean:
        // Booleans accept "true" and "false" in any case, plus "1" or "-1" for true and "0" for
        // false; anything else is an error.
        if (SameWord(value, "true") || value == "1" || value == "-1") {
          n.literal.value = true;
        } else if (SameWord(value, "false") || value == "0") {
          n.literal.value = false;
        } else {
          return badValue("Wahrheitswert");
        }
        break;
      case TFieldType::Date: {
        auto d = StrToDate(value, 2000);
        if (!d) return badValue("Datum");
        n.literal.value = TDatum::FromDateTime(*d);
        break;
      }
      case TFieldType::Nested:
        pos_ = columnPos;
        return Fail(fmt::format("die Spalte \"{}\" kann nicht gefiltert werden", def.name));
    }
    return Add(std::move(n));
  }

  std::string_view text_;
  const TTable& table_;
  TResultFilter& out_;
  std::size_t pos_ = 0;
};

TResult<TResultFilter> TResultFilter::Parse(std::string_view text, const TTable& table) {
  TResultFilter filter;
  TFilterParser parser(text, table, filter);
  if (auto ok = parser.Run(); !ok) return tl::unexpected(ok.error());
  return filter;
}

// A filter without a root, that is one parsed from an empty text, passes every row.
bool TResultFilter::Matches(const TRecord& row) const { return root_ < 0 || Eval(root_, row); }

namespace {

// The op number is the position in TOp (Eq, Ne, Gt, Ge, Lt, Le). Every case uses only == and <, so
// T needs nothing more; Gt, for example, is b < a.
template <typename T>
bool CompareWith(const T& a, const T& b, int op) {
  switch (op) {
    case 0:
      return a == b;
    case 1:
      return !(a == b);
    case 2:
      return b < a;
    case 3:
      return !(a < b);
    case 4:
      return a < b;
    default:
      return !(b < a);
  }
}

}  // namespace

// "and" and "or" short-circuit. A field index beyond the row's values gives false.
bool TResultFilter::Eval(int index, const TRecord& row) const {
  const TNode& n = nodes_[index];
  switch (n.kind) {
    case TKind::And:
      return Eval(n.left, row) && Eval(n.right, row);
    case TKind::Or:
      return Eval(n.left, row) || Eval(n.right, row);
    case TKind::Compare:
      break;
  }
  if (n.field < 0 || n.field >= static_cast<int>(row.values.size())) return false;
  const TValue& v = row.values[n.field];
  const int op = static_cast<int>(n.op);
  // Text literals match only text values, compared byte by byte and case-sensitively. A number
  // field against a text literal is false.
  if (const auto* s = std::get_if<std::string>(&n.literal.value)) {
    const auto* text = std::get_if<std::string>(&v);
    return text != nullptr && CompareWith(*text, *s, op);
  }
  double number = 0;
  if (const auto* i = std::get_if<int32_t>(&v)) {
    number = *i;
  } else if (const auto* d = std::get_if<double>(&v)) {
    number = *d;
  } else if (const auto* b = std::get_if<bool>(&v)) {
    const auto* lit = std::get_if<bool>(&n.literal.value);
    // Both the value and the literal must be booleans. They are compared as 0 and 1, so "Aktiv >
    // 'false'" matches the true rows.
    return lit != nullptr && CompareWith(static_cast<int>(*b), static_cast<int>(*lit), op);
  } else if (const auto* date = std::get_if<TDatum>(&v)) {
    const auto* lit = std::get_if<TDatum>(&n.literal.value);
    return lit != nullptr && CompareWith(*date, *lit, op);
  } else {
    return false;  // empty field
  }
  // A NaN value matches no comparison, not even "<>".
  if (std::isnan(number)) return false;
  if (const auto* seconds = std::get_if<long long>(&n.literal.value)) {
    // Date-time values are cut to whole seconds the same way as the literal, so 10:00:00.4 equals
    // '... 10:00:00'.
    return CompareWith(static_cast<long long>(DateTimeToSeconds(number)), *seconds, op);
  }
  if (const auto* lit = std::get_if<double>(&n.literal.value)) return CompareWith(number, *lit, op);
  return false;
}

// The text is parsed once and each row is then tested. A parse error returns the error and no
// rows.
TResult<std::vector<int>> ApplyFilter(const TTable& table, std::string_view text) {
  auto filter = TResultFilter::Parse(text, table);
  if (!filter) return tl::unexpected(filter.error());
  std::vector<int> rows;
  for (int i = 0; i < table.TotalCount(); ++i) {
    if (filter->Matches(table.Row(i))) rows.push_back(i);
  }
  return rows;
}

}  // namespace lomira
