#include "sim/macros/recorded_text.h"

#include <algorithm>
#include <array>
#include <vector>

#include "sim/macros/ast.h"
#include "sim/macros/lexer.h"
#include "sim/macros/parser.h"

namespace sim::macros {
namespace {

constexpr std::string_view kWrapperStart = "Sub Recorded()\n";
constexpr std::string_view kWrapperEnd = "\nEnd Sub\n";

// The members that take a password, and where: by position (from 0) and by
// name.
struct PasswordMember {
  std::string_view member;
  std::array<int, 2> positions;  // -1: none
  std::array<std::string_view, 2> names;
};
constexpr PasswordMember kPasswordMembers[] = {
    {"Protect", {0, -1}, {"Password", ""}},
    {"Unprotect", {0, -1}, {"Password", ""}},
    {"Open", {4, 5}, {"Password", "WriteResPassword"}},
    {"SaveAs", {2, 3}, {"Password", "WriteResPassword"}},
};
// The properties whose value is a password.
constexpr std::string_view kPasswordProperties[] = {"Password",
                                                    "WritePassword"};

bool Before(const Position& a, const Position& b) {
  return a.line != b.line ? a.line < b.line : a.column < b.column;
}

// Where an expression's text begins: the leftmost position in its tree (an
// operator's node stands at its operator).
Position Start(const Expr& e) {
  Position start = e.position;
  for (const Expr* child : {e.object.get(), e.operand.get(), e.left.get()}) {
    if (child && Before(Start(*child), start)) start = Start(*child);
  }
  return start;
}

bool IsPasswordArgument(const PasswordMember& m, int index,
                        const std::string& name) {
  if (name.empty())
    return std::find(m.positions.begin(), m.positions.end(), index) !=
           m.positions.end();
  return std::any_of(m.names.begin(), m.names.end(), [&](std::string_view n) {
    return !n.empty() && SameName(n, name);
  });
}

void Collect(const Expr* e, std::vector<Position>& passwords) {
  if (!e) return;
  if (e->kind == ExprKind::kName || e->kind == ExprKind::kMember) {
    for (const PasswordMember& m : kPasswordMembers) {
      if (!SameName(e->name, m.member)) continue;
      for (size_t i = 0; i < e->args.size(); ++i) {
        if (IsPasswordArgument(m, static_cast<int>(i), e->args[i].name))
          passwords.push_back(Start(*e->args[i].value));
      }
    }
  }
  for (const CallArg& arg : e->args) Collect(arg.value.get(), passwords);
  for (const Expr* child :
       {e->object.get(), e->operand.get(), e->left.get(), e->right.get()}) {
    Collect(child, passwords);
  }
}

void Collect(const Block& block, std::vector<Position>& passwords) {
  for (const Stmt& s : block) {
    if (s.target && s.target->kind == ExprKind::kMember && s.value &&
        std::any_of(
            std::begin(kPasswordProperties), std::end(kPasswordProperties),
            [&](std::string_view p) { return SameName(p, s.target->name); })) {
      passwords.push_back(Start(*s.value));
    }
    for (const Expr* e :
         {s.target.get(), s.value.get(), s.call.get(), s.object.get()}) {
      Collect(e, passwords);
    }
    for (const Branch& b : s.branches) {
      Collect(b.condition.get(), passwords);
      Collect(b.body, passwords);
    }
    Collect(s.body, passwords);
  }
}

// The byte offset in `text` of a position as the lexer counts it (lines from
// 1, columns in characters from 1).
size_t Offset(std::string_view text, const Position& p) {
  size_t i = 0;
  for (int line = 1; line < p.line && i < text.size(); ++i) {
    if (text[i] == '\n') ++line;
  }
  for (int column = 1; i < text.size(); ++i) {
    const bool continuation =
        (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    if (!continuation && column++ == p.column) break;
  }
  return i;
}

bool IsSymbol(const Token& t, std::string_view symbol) {
  return t.kind == TokenKind::kSymbol && t.text == symbol;
}

// The index of the token after the expression that starts at token `first`:
// the argument ends at a comma or closing parenthesis of its own level, or at
// the end of its statement.
size_t EndOf(const std::vector<Token>& tokens, size_t first) {
  int depth = 0;
  size_t i = first;
  for (; tokens[i].kind != TokenKind::kNewline &&
         tokens[i].kind != TokenKind::kEnd;
       ++i) {
    const Token& t = tokens[i];
    if (IsSymbol(t, "(")) {
      ++depth;
    } else if (depth == 0 &&
               (IsSymbol(t, ",") || IsSymbol(t, ")") || IsSymbol(t, ":") ||
                (t.kind == TokenKind::kName && SameName(t.text, "Else")))) {
      break;
    } else if (IsSymbol(t, ")")) {
      --depth;
    }
  }
  return i;
}

}  // namespace

std::string RecordedText(std::string_view statements) {
  std::string text = std::string(kWrapperStart) + std::string(statements) +
                     std::string(kWrapperEnd);
  std::vector<Position> passwords;
  try {
    const Module module = ParseModule(text, "Recorder");
    Collect(module.procedures.front().body, passwords);
  } catch (const SyntaxError& e) {
    Position p = e.position();
    p.line = std::max(1, p.line - 1);
    throw SyntaxError(p, e.message());
  }
  if (passwords.empty()) return std::string(statements);

  const std::vector<Token> tokens = Tokenize(text);
  std::vector<std::pair<size_t, size_t>> spans;  // byte offsets, [begin, end)
  for (const Position& p : passwords) {
    const auto first =
        std::find_if(tokens.begin(), tokens.end(),
                     [&](const Token& t) { return t.position == p; });
    if (first == tokens.end()) continue;
    const size_t end = EndOf(tokens, first - tokens.begin());
    size_t end_offset = Offset(text, tokens[end].position);
    const size_t begin_offset = Offset(text, p);
    // Spaces before what follows stay where they were.
    while (end_offset > begin_offset &&
           (text[end_offset - 1] == ' ' || text[end_offset - 1] == '\t'))
      --end_offset;
    spans.emplace_back(begin_offset, end_offset);
  }
  // A password argument inside another goes with it.
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<size_t, size_t>> outer;
  for (const auto& span : spans) {
    if (outer.empty() || span.first >= outer.back().second)
      outer.push_back(span);
  }
  // From the last to the first, so that each offset still holds when used.
  for (auto it = outer.rbegin(); it != outer.rend(); ++it)
    text.replace(it->first, it->second - it->first, "\"\"");
  return text.substr(kWrapperStart.size(),
                     text.size() - kWrapperStart.size() - kWrapperEnd.size());
}

}  // namespace sim::macros
