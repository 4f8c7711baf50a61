/*
 * Turns the text of a macro module into a tree of procedures, statements and expressions by
 * recursive descent. The text is split into tokens first; the parser then walks them with one
 * index, and each parsing method starts at the current token and leaves the index after what it
 * read. Statements call down into expressions, which climb through the operator levels to single
 * names and literals. What the subset leaves out is refused with a SyntaxError at its position,
 * and the first error ends the parse. Limits on nesting and chain length keep the recursion
 * bounded.
 */
#include "sim/macros/parser.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "automation/dispatch.h"
#include "sim/macros/constants.h"
#include "sim/macros/lexer.h"

namespace sim::macros {

// Keywords, type names, procedures and declared variables are all matched through this function,
// so the letter case a macro is written in makes no difference to the parser.
bool SameName(std::string_view a, std::string_view b) {
  return automation::AsciiEqualsIgnoreCase(a, b);
}

// A long chain (`a & b & …`, `x.Cells.Cells…`) is a long line of owners, one
// node owning the next: letting each node's members destroy its children would
// recurse once per node and overflow the stack. The children are taken apart
// here instead, each destroyed once it owns nothing.
Expr::~Expr() {
  // Works as an explicit stack in place of recursion. For a & b & c the root hands over (a & b)
  // and c; c is destroyed without children, then (a & b) hands over a and b before it goes. The
  // destructor of each node taken from the list thus finds nothing left to adopt.
  std::vector<ExprPtr> pending;
  auto adopt = [&pending](Expr& e) {
    for (ExprPtr* child : {&e.object, &e.operand, &e.left, &e.right}) {
      if (*child) pending.push_back(std::move(*child));
    }
    for (CallArg& arg : e.args) {
      if (arg.value) pending.push_back(std::move(arg.value));
    }
  };
  adopt(*this);
  while (!pending.empty()) {
    // Taken out of the list before adopt runs, because adopt appends to the same vector and may
    // move its elements.
    ExprPtr e = std::move(pending.back());
    pending.pop_back();
    adopt(*e);
  }
}

// The result points into procedures, so it stays usable only while that vector is not changed.
// Returns null when no procedure has the name.
const Procedure* Module::Find(std::string_view wanted) const {
  for (const Procedure& p : procedures) {
    if (SameName(p.name, wanted)) return &p;
  }
  return nullptr;
}

namespace {

// Deeper nesting of expressions or blocks is refused rather than risking the
// stack.
constexpr int kMaxNesting = 64;
// So are longer chains of one operator level (`1 & 1 & …`) and of members
// (`Range("A1").Cells.Cells…`): each link is one level of the tree the
// interpreter walks. No macro needs hundreds of terms in a row.
constexpr int kMaxChain = 256;

// Words of the language that cannot name a variable or procedure.
constexpr std::string_view kReserved[] = {
    "And",      "As",     "ByRef",    "ByVal", "Call",    "Dim",
    "Else",     "ElseIf", "Empty",    "End",   "Exit",    "False",
    "Function", "If",     "Is",       "Let",   "Mod",     "Not",
    "Nothing",  "Null",   "Optional", "Or",    "Private", "Public",
    "Set",      "Sub",    "Then",     "True",  "With",    "Option"};

// Words of the full language this subset refuses wherever they stand as a word
// of their own (after a '.' they are member names: `.Select`, `.Close`, `.Next`
// …).
constexpr std::string_view kUnsupported[] = {
    "For",    "Next",       "Do",       "Loop",   "While",      "Wend",
    "Until",  "GoTo",       "GoSub",    "On",     "Resume",     "Return",
    "Select", "Case",       "Declare",  "Type",   "Enum",       "Property",
    "Static", "ReDim",      "Erase",    "Const",  "New",        "Like",
    "Xor",    "Eqv",        "Imp",      "Event",  "RaiseEvent", "Implements",
    "Friend", "ParamArray", "Stop",     "Each",   "Global",     "Attribute",
    "Debug",  "MsgBox",     "InputBox", "Open",   "Close",      "Print",
    "Kill",   "MkDir",      "RmDir",    "Shell",  "SendKeys",   "DoEvents",
    "Err",    "Error",      "Me",       "TypeOf", "AddressOf",  "Lset",
    "Rset",   "Mid"};

bool InList(std::string_view word, std::span<const std::string_view> list) {
  return std::any_of(list.begin(), list.end(),
                     [&](std::string_view w) { return SameName(w, word); });
}

// Holds the state of one parse. The tokens stay untouched after construction, so the methods can
// keep a reference to a token across calls to Next and use it later for a position or a message.
class Parser {
 public:
  // Tokenizing happens here, so a lexical error anywhere in the text is raised before any error of
  // grammar.
  Parser(std::string_view text, std::string_view module_name)
      : tokens_(Tokenize(text)) {
    module_.name = std::string(module_name);
  }

  Module Run() {
    while (true) {
      SkipSeparators();
      if (Peek().kind == TokenKind::kEnd) break;
      ParseModuleItem();
    }
    // Moved explicitly, since returning a member would copy it. This empties the parser's module,
    // so Run serves for one call.
    return std::move(module_);
  }

 private:
  // ---- Tokens ----
  const Token& Peek(size_t ahead = 0) const {
    // Looking past the end gives the last token, which is kEnd. This relies on Tokenize never
    // returning an empty list; otherwise size() - 1 would wrap around.
    return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)];
  }
  const Token& Next() {
    const Token& t = tokens_[pos_];
    // The index stops on the closing kEnd token, so calling Next at the end returns that token
    // again instead of running off the list.
    if (pos_ + 1 < tokens_.size()) ++pos_;
    return t;
  }
  static bool IsSymbol(const Token& t, std::string_view s) {
    return t.kind == TokenKind::kSymbol && t.text == s;
  }
  static bool IsWord(const Token& t, std::string_view w) {
    return t.kind == TokenKind::kName && SameName(t.text, w);
  }
  bool AcceptSymbol(std::string_view s) {
    if (!IsSymbol(Peek(), s)) return false;
    Next();
    return true;
  }
  bool AcceptWord(std::string_view w) {
    if (!IsWord(Peek(), w)) return false;
    Next();
    return true;
  }
  void ExpectSymbol(std::string_view s) {
    if (!AcceptSymbol(s)) Fail("expected '" + std::string(s) + "'");
  }
  void ExpectWord(std::string_view w) {
    if (!AcceptWord(w)) Fail("expected '" + std::string(w) + "'");
  }
  void ExpectWords(std::string_view first, std::string_view second) {
    // Both words are checked before either is consumed, so the error points at the first one: a
    // Sub closed by "End Function" is reported at End.
    if (!IsWord(Peek(), first) || !IsWord(Peek(1), second)) {
      Fail("expected '" + std::string(first) + " " + std::string(second) + "'");
    }
    Next();
    Next();
  }
  // Else is not counted here although it ends a statement in a single-line If; the methods that
  // may meet it there test for it themselves.
  bool AtStatementEnd() const {
    const Token& t = Peek();
    return t.kind == TokenKind::kNewline || t.kind == TokenKind::kEnd ||
           IsSymbol(t, ":");
  }
  void SkipSeparators() {
    while (Peek().kind == TokenKind::kNewline || IsSymbol(Peek(), ":")) Next();
  }

  // Raises at the current token. A word or symbol of the full language that the
  // subset leaves out is named as such: that says more than what was expected
  // instead.
  [[noreturn]] void Fail(const std::string& message) const {
    FailAt(Peek(), message);
  }
  [[noreturn]] static void FailAt(const Token& t, const std::string& message) {
    // With this, a statement such as "For i = 1" reports that 'For' is not supported rather than
    // that a name was expected.
    if (t.kind == TokenKind::kName && InList(t.text, kUnsupported)) {
      throw SyntaxError(t.position, "'" + t.text + "' is not supported");
    }
    if (IsSymbol(t, "^")) throw SyntaxError(t.position, "'^' is not supported");
    throw SyntaxError(t.position, message);
  }
  // Raises at the token given, which may lie before the current one: "Exit For" is reported at
  // Exit.
  [[noreturn]] static void Refuse(const Token& t, const std::string& what) {
    throw SyntaxError(t.position, what + " is not supported");
  }

  // A name that may be declared or called: not a keyword.
  std::string ExpectName(const char* what = "expected a name") {
    const Token& t = Peek();
    if (t.kind != TokenKind::kName || InList(t.text, kReserved)) Fail(what);
    // Both lists lead to the same call, but for a word of this one FailAt replaces the message
    // with "is not supported".
    if (InList(t.text, kUnsupported)) Fail(what);
    return Next().text;
  }

  void ExpectStatementEnd() {
    if (!AtStatementEnd()) Fail("expected end of statement");
  }

  // ---- Module level ----
  void ParseModuleItem() {
    const Token& t = Peek();
    if (IsWord(t, "Option")) {
      Next();
      if (Peek().kind != TokenKind::kName) Fail("expected 'Explicit'");
      // Option followed by another word is refused as a whole and reported at Option; a missing
      // word has been caught by the line before.
      if (!AcceptWord("Explicit")) Refuse(t, "'Option " + Peek().text + "'");
      module_.option_explicit = true;
      ExpectStatementEnd();
      return;
    }
    bool scoped = IsWord(t, "Public") || IsWord(t, "Private");
    bool is_private = IsWord(t, "Private");
    if (scoped) Next();
    const Token& head = Peek();
    if (IsWord(head, "Sub") || IsWord(head, "Function")) {
      ParseProcedure(is_private);
      return;
    }
    // Separates a module-level variable such as "Private x", which gets its own message, from
    // "Private Const", where Fail names the unsupported word.
    bool plain_name = head.kind == TokenKind::kName &&
                      !InList(head.text, kReserved) &&
                      !InList(head.text, kUnsupported);
    if (IsWord(head, "Dim") || (scoped && plain_name)) {
      Refuse(head, "a variable outside a procedure");
    }
    Fail("expected 'Sub' or 'Function'");
  }

  void ParseProcedure(bool is_private) {
    Procedure proc;
    proc.is_private = is_private;
    proc.position = Peek().position;
    proc.kind =
        IsWord(Next(), "Sub") ? ProcedureKind::kSub : ProcedureKind::kFunction;
    const Token& name_token = Peek();
    proc.name = ExpectName();
    // The procedure being read is not in the module yet, so a match means an earlier one, whether
    // Sub or Function, has the same name.
    if (module_.Find(proc.name)) {
      throw SyntaxError(name_token.position,
                        "ambiguous name '" + proc.name + "'");
    }
    // Names are tracked per procedure; without this, two procedures could not both declare a
    // variable x.
    declared_.clear();
    // A Function's own name is the variable of its result.
    if (proc.kind == ProcedureKind::kFunction) declared_.push_back(proc.name);
    if (AcceptSymbol("(")) {
      if (!IsSymbol(Peek(), ")")) {
        do {
          proc.parameters.push_back(ParseParameter(proc.parameters));
        } while (AcceptSymbol(","));
      }
      ExpectSymbol(")");
    }
    // A Sub does not look for As, so "Sub A() As Long" fails at As with "expected end of
    // statement".
    if (proc.kind == ProcedureKind::kFunction && AcceptWord("As"))
      proc.result_type = ParseType();
    ExpectStatementEnd();
    // ParseExit reads the kind of the procedure through this pointer. It refers to the local
    // variable, so it is cleared before proc is moved into the module.
    procedure_ = &proc;
    // The block stops at any End Sub, End Function, End If or End With without consuming it; the
    // check that follows makes sure it is the one that closes this procedure.
    proc.body = ParseBlock();
    procedure_ = nullptr;
    ExpectWords("End", proc.kind == ProcedureKind::kSub ? "Sub" : "Function");
    ExpectStatementEnd();
    module_.procedures.push_back(std::move(proc));
  }

  Parameter ParseParameter(const std::vector<Parameter>& before) {
    Parameter p;
    p.position = Peek().position;
    p.optional = AcceptWord("Optional");
    if (AcceptWord("ByVal")) {
      p.by_ref = false;
    } else {
      AcceptWord("ByRef");
    }
    // Looking at the last parameter is enough: once one is optional, each later one has had to be
    // as well.
    if (!p.optional && !before.empty() && before.back().optional)
      Fail("expected 'Optional'");
    const Token& name_token = Peek();
    p.name = ExpectName();
    Declare(name_token, p.name);
    if (IsSymbol(Peek(), "(")) Refuse(Peek(), "an array");
    if (AcceptWord("As")) p.type = ParseType();
    if (IsSymbol(Peek(), "=")) {
      // A default is accepted only after Optional, so for "Sub A(x = 1)" the '=' is reported as a
      // missing ',' or ')'.
      if (!p.optional) Fail("expected ',' or ')'");
      Next();
      p.default_value = ParseConstant();
    }
    return p;
  }

  // A default value: a literal or a named constant, maybe negated.
  ExprPtr ParseConstant() {
    const Token& t = Peek();
    bool negate = IsSymbol(t, "-");
    if (negate) Next();
    const Token& v = Peek();
    auto literal = Literal(v);
    if (!literal && v.kind == TokenKind::kName) literal = ConstantValue(v.text);
    if (!literal) Fail("expected a constant");
    Next();
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::kLiteral;
    e->position = v.position;
    e->value = std::move(*literal);
    // A negated constant is not folded: -1 becomes a negation node at the '-' over a literal 1 at
    // its own position.
    if (!negate) return e;
    auto n = std::make_unique<Expr>();
    n->kind = ExprKind::kUnary;
    n->unary = UnaryOp::kNegate;
    n->position = t.position;
    n->operand = std::move(e);
    return n;
  }

  ValueType ParseType() {
    const Token& t = Peek();
    static constexpr std::string_view kRefusedTypes[] = {
        "Date", "Currency", "Byte", "Decimal", "LongLong", "LongPtr"};
    if (t.kind == TokenKind::kName && InList(t.text, kRefusedTypes)) {
      Refuse(t, "the type '" + t.text + "'");
    }
    if (IsWord(t, "New")) Refuse(t, "'New'");
    std::string name = ExpectName("expected a type");
    struct Named {
      std::string_view name;
      ValueType type;
    };
    static constexpr Named kTypes[] = {
        {"Variant", ValueType::kVariant}, {"Boolean", ValueType::kBoolean},
        {"Integer", ValueType::kInteger}, {"Long", ValueType::kLong},
        {"Single", ValueType::kSingle},   {"Double", ValueType::kDouble},
        {"String", ValueType::kString}};
    for (const Named& n : kTypes) {
      if (SameName(n.name, name)) return n.type;
    }
    // A class of the object model (Range, Worksheet …), possibly qualified
    // (Excel.Range).
    while (AcceptSymbol(".")) ExpectName("expected a type");
    return ValueType::kObject;
  }

  void Declare(const Token& at, const std::string& name) {
    for (const std::string& d : declared_) {
      // Parameters, Dims and a Function's own name share one list, so a Dim that repeats a
      // parameter is refused, even in another letter case. The scope is the whole procedure, not
      // the block.
      if (SameName(d, name))
        throw SyntaxError(at.position, "duplicate declaration '" + name + "'");
    }
    declared_.push_back(name);
  }
  bool IsDeclared(std::string_view name) const {
    return std::any_of(declared_.begin(), declared_.end(),
                       [&](const std::string& d) { return SameName(d, name); });
  }

  // ---- Statements ----
  class NestingGuard {
   public:
    NestingGuard(Parser& p) : p_(p) {
      if (++p_.nesting_ > kMaxNesting) p_.Fail("too deeply nested");
    }
    ~NestingGuard() { --p_.nesting_; }

   private:
    Parser& p_;
  };

  // Statements up to a block end (End …, Else, ElseIf) or the end of the text,
  // which the caller checks.
  Block ParseBlock() {
    NestingGuard guard(*this);
    Block block;
    while (true) {
      SkipSeparators();
      const Token& t = Peek();
      if (t.kind == TokenKind::kEnd || IsWord(t, "Else") || IsWord(t, "ElseIf"))
        break;
      // An End followed by something else, such as a bare End or "End Select", does not close the
      // block; it goes on to ParseStatement, which refuses it.
      if (IsWord(t, "End") && Peek(1).kind == TokenKind::kName &&
          (IsWord(Peek(1), "Sub") || IsWord(Peek(1), "Function") ||
           IsWord(Peek(1), "If") || IsWord(Peek(1), "With"))) {
        break;
      }
      block.push_back(ParseStatement(false));
      ExpectStatementEnd();
    }
    return block;
  }

  // One statement; `single_line` inside a single-line If, where a block cannot
  // start.
  Stmt ParseStatement(bool single_line) {
    // The keywords are tried first and a plain name last, as an assignment or a call. Each branch
    // stops after its own statement and leaves the separator to the caller.
    const Token& t = Peek();
    Stmt s;
    s.position = t.position;
    if (IsWord(t, "Dim")) {
      Next();
      ParseDim(s);
    } else if (IsWord(t, "Set") || IsWord(t, "Let")) {
      s.kind = IsWord(Next(), "Set") ? StmtKind::kSet : StmtKind::kAssign;
      s.target = ParseReference(false);
      ExpectSymbol("=");
      s.value = ParseExpression();
      CheckAssignable(*s.target);
    } else if (IsWord(t, "Call")) {
      Next();
      s.kind = StmtKind::kCall;
      s.call = ParseReference(false);
    } else if (IsWord(t, "If")) {
      ParseIf(s);
    } else if (IsWord(t, "With")) {
      if (single_line) Fail("expected a statement that fits on the line");
      ParseWith(s);
    } else if (IsWord(t, "Exit")) {
      ParseExit(s);
    } else if (IsWord(t, "End")) {
      if (Peek(1).kind == TokenKind::kName)
        Refuse(t, "'End " + Peek(1).text + "'");
      Refuse(t, "'End'");
    } else if (t.kind == TokenKind::kName && IsSymbol(Peek(1), ":") &&
               AtLineStart()) {
      Refuse(t, "a label");
    } else if (t.kind == TokenKind::kNumber && AtLineStart()) {
      Refuse(t, "a line number");
    } else {
      ParseAssignmentOrCall(s);
    }
    return s;
  }

  bool AtLineStart() const {
    return pos_ == 0 || tokens_[pos_ - 1].kind == TokenKind::kNewline;
  }

  void ParseDim(Stmt& s) {
    s.kind = StmtKind::kDim;
    do {
      // Each name has its own As: in "Dim a, b As Long" the type goes to b, and a keeps the type a
      // Declaration starts with.
      Declaration d;
      d.position = Peek().position;
      const Token& name_token = Peek();
      d.name = ExpectName();
      if (IsSymbol(Peek(), "(")) Refuse(Peek(), "an array");
      if (AcceptWord("As")) d.type = ParseType();
      // Declared after its type has been read, with the saved token so that a duplicate is
      // reported at the name and not after the type.
      Declare(name_token, d.name);
      s.declarations.push_back(std::move(d));
    } while (AcceptSymbol(","));
  }

  // Under Option Explicit, a plain name assigned must have been declared.
  void CheckAssignable(const Expr& target) {
    // Members, as in .Value = 1, and targets with an argument list, as in x(1) = 2, are not
    // checked. Since declared_ fills up as the text is read, a Dim has to stand before the first
    // assignment to its variable.
    if (target.kind == ExprKind::kName && !target.called &&
        module_.option_explicit && !IsDeclared(target.name)) {
      throw SyntaxError(target.position,
                        "variable '" + target.name + "' is not declared");
    }
  }

  void ParseAssignmentOrCall(Stmt& s) {
    const Token& start = Peek();
    if (start.kind != TokenKind::kName && !IsSymbol(start, "."))
      Fail("expected a statement");
    ExprPtr ref = ParseReference(true);
    // Checked before the parenthesis is reconsidered below, so "Cells (1) = 2" stays an assignment
    // to Cells(1) in spite of the space.
    if (AcceptSymbol("=")) {
      s.kind = StmtKind::kAssign;
      s.target = std::move(ref);
      s.value = ParseExpression();
      CheckAssignable(*s.target);
      return;
    }
    s.kind = StmtKind::kCall;
    // For "Foo (1), 2" ParseReference has taken (1) as the whole argument list and stopped at the
    // comma. Going back to the parenthesis lets ParseArguments read (1) as a parenthesized
    // expression and then 2. An empty "Foo ()" has no arguments to read again and stays as it is.
    if (spaced_paren_ != kNone && !ref->args.empty()) {
      // "Foo (x)", "Foo (1), 2": after a space the parenthesis begins the first
      // argument, so the arguments are read again from there ("Foo (x)" passes
      // the value of x).
      pos_ = spaced_paren_;
      ref->args.clear();
      ref->called = false;
    }
    if (!AtStatementEnd() && !IsWord(Peek(), "Else")) {
      // A list in parentheses without a space before it is complete, so "Foo(1), 2" is an error at
      // the comma.
      if (ref->called) Fail("expected end of statement");
      ParseArguments(*ref, nullptr);
      ref->called = true;
    }
    s.call = std::move(ref);
  }

  static ExprPtr Parenthesized(ExprPtr e) {
    auto p = std::make_unique<Expr>();
    // The parentheses keep a node of their own, so the tree tells (x) from x.
    p->kind = ExprKind::kParen;
    p->position = e->position;
    p->operand = std::move(e);
    return p;
  }

  void ParseIf(Stmt& s) {
    s.kind = StmtKind::kIf;
    Next();  // If
    ExprPtr condition = ParseExpression();
    ExpectWord("Then");
    // AtStatementEnd also accepts ':', but "Then: a" still continues on the same line. Only a line
    // end, or the end of the text, after Then starts the block form.
    if (!AtStatementEnd() || IsSymbol(Peek(), ":")) {
      ParseSingleLineIf(s, std::move(condition));
      return;
    }
    s.branches.push_back({std::move(condition), ParseBlock()});
    while (true) {
      if (AcceptWord("ElseIf")) {
        ExprPtr c = ParseExpression();
        ExpectWord("Then");
        s.branches.push_back({std::move(c), ParseBlock()});
      } else if (IsWord(Peek(), "Else")) {
        // What follows Else on its line is the first statement of the Else
        // block.
        Next();
        // A null condition marks the Else branch. It is the last one, since End If is required
        // right after it and a later ElseIf is an error.
        s.branches.push_back({nullptr, ParseBlock()});
        ExpectWords("End", "If");
        return;
      } else {
        ExpectWords("End", "If");
        return;
      }
    }
  }

  // "If c Then a: b Else d: e": the statements run to the end of the line.
  void ParseSingleLineIf(Stmt& s, ExprPtr condition) {
    // Traced for the example above: the first list takes a and b and stops at Else, the second
    // takes d and e up to the line end.
    s.branches.push_back({std::move(condition), ParseLineStatements(true)});
    if (AcceptWord("Else"))
      s.branches.push_back({nullptr, ParseLineStatements(false)});
    // The line end is checked but not consumed, because the block that holds this If expects a
    // separator after each statement.
    if (!(Peek().kind == TokenKind::kNewline ||
          Peek().kind == TokenKind::kEnd)) {
      Fail("expected end of statement");
    }
  }

  Block ParseLineStatements(bool stop_at_else) {
    NestingGuard guard(*this);
    Block block;
    while (true) {
      // Skips empty statements, so "Then : a" and "a:: b" are accepted.
      while (AcceptSymbol(":")) {
      }
      const Token& t = Peek();
      if (t.kind == TokenKind::kNewline || t.kind == TokenKind::kEnd) break;
      // In the Then part, Else ends the list and is left to ParseSingleLineIf. In the Else part it
      // is not expected, so a second Else on the line becomes an error. With an If inside the Then
      // part, the inner If reads on first and so takes the Else.
      if (stop_at_else && IsWord(t, "Else")) break;
      block.push_back(ParseStatement(true));
      if (!AtStatementEnd() && !(stop_at_else && IsWord(Peek(), "Else"))) {
        Fail("expected end of statement");
      }
    }
    return block;
  }

  void ParseWith(Stmt& s) {
    s.kind = StmtKind::kWith;
    Next();  // With
    // Read before the depth goes up, so a leading '.' here means the object of an enclosing With
    // and is refused when there is none.
    s.object = ParseExpression();
    ExpectStatementEnd();
    // The counter lets ParseReference accept a leading '.' inside the body, at whatever depth of
    // nested blocks.
    ++with_depth_;
    s.body = ParseBlock();
    --with_depth_;
    ExpectWords("End", "With");
  }

  void ParseExit(Stmt& s) {
    const Token& exit = Next();
    const Token& what = Peek();
    if (!IsWord(what, "Sub") && !IsWord(what, "Function")) {
      if (what.kind == TokenKind::kName)
        Refuse(exit, "'Exit " + what.text + "'");
      Fail("expected 'Sub' or 'Function'");
    }
    bool is_sub = IsWord(what, "Sub");
    // procedure_ is set here, since statements are read only from within the body of a procedure.
    if (is_sub != (procedure_->kind == ProcedureKind::kSub)) {
      throw SyntaxError(exit.position, std::string("'Exit ") +
                                           (is_sub ? "Sub" : "Function") +
                                           "' is not allowed in a " +
                                           (is_sub ? "Function" : "Sub"));
    }
    Next();
    s.kind = StmtKind::kExit;
  }

  // ---- Expressions ----
  ExprPtr ParseExpression() {
    // Each pair of parentheses and each argument comes back through here and takes a level. A flat
    // chain such as 1 + 1 + 1 does not; kMaxChain limits that.
    NestingGuard guard(*this);
    return ParseLevel(0);
  }

  ExprPtr Binary(BinaryOp op, Position at, ExprPtr left, ExprPtr right) {
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::kBinary;
    e->binary = op;
    e->position = at;
    e->left = std::move(left);
    e->right = std::move(right);
    return e;
  }
  ExprPtr Unary(UnaryOp op, Position at, ExprPtr operand) {
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::kUnary;
    e->unary = op;
    e->position = at;
    e->operand = std::move(operand);
    return e;
  }

  // The binary operators by precedence, loosest first; all associate to the
  // left. Not stands between And and the comparisons.
  struct OperatorToken {
    std::string_view text;
    bool is_word;
    BinaryOp op;
  };
  static constexpr OperatorToken kOr[] = {{"Or", true, BinaryOp::kOr}};
  static constexpr OperatorToken kAnd[] = {{"And", true, BinaryOp::kAnd}};
  static constexpr OperatorToken kComparison[] = {
      {"=", false, BinaryOp::kEqual},   {"<>", false, BinaryOp::kNotEqual},
      {"<", false, BinaryOp::kLess},    {"<=", false, BinaryOp::kLessEqual},
      {">", false, BinaryOp::kGreater}, {">=", false, BinaryOp::kGreaterEqual},
      {"Is", true, BinaryOp::kIs}};
  static constexpr OperatorToken kConcat[] = {{"&", false, BinaryOp::kConcat}};
  static constexpr OperatorToken kAdditive[] = {
      {"+", false, BinaryOp::kAdd}, {"-", false, BinaryOp::kSubtract}};
  static constexpr OperatorToken kModulo[] = {{"Mod", true, BinaryOp::kModulo}};
  static constexpr OperatorToken kIntDivide[] = {
      {"\\", false, BinaryOp::kIntDivide}};
  static constexpr OperatorToken kMultiplicative[] = {
      {"*", false, BinaryOp::kMultiply}, {"/", false, BinaryOp::kDivide}};
  // The index in this table is the level that ParseLevel works on. The empty entry keeps a place
  // for Not, which is a prefix and matches no binary operator; kNotLevel must stay equal to its
  // index when levels are added or moved.
  static constexpr std::span<const OperatorToken> kLevels[] = {
      kOr,       kAnd,    {},         kComparison,    kConcat,
      kAdditive, kModulo, kIntDivide, kMultiplicative};
  static constexpr size_t kNotLevel = 2;

  // Looks without consuming. The order within a level does not matter, because "<=" reaches the
  // parser as one symbol and never as "<" followed by "=".
  const OperatorToken* MatchOperator(std::span<const OperatorToken> ops) const {
    for (const OperatorToken& op : ops) {
      if (op.is_word ? IsWord(Peek(), op.text) : IsSymbol(Peek(), op.text))
        return &op;
    }
    return nullptr;
  }

  ExprPtr ParseLevel(size_t level) {
    if (level == std::size(kLevels)) return ParseUnary();
    if (level == kNotLevel) {
      // The operand of Not is read from this level on, so "Not a = b" is Not (a = b), while "Not a
      // And b" is (Not a) And b, because And is looser.
      if (!IsWord(Peek(), "Not")) return ParseLevel(level + 1);
      NestingGuard guard(*this);
      Position at = Next().position;
      return Unary(UnaryOp::kNot, at, ParseLevel(kNotLevel));
    }
    ExprPtr left = ParseLevel(level + 1);
    int operands = 1;
    // Each round wraps what has been read so far as the left operand, so 1 - 2 - 3 becomes (1 - 2)
    // - 3. The operands come from the next tighter level, which makes 1 + 2 * 3 group the product
    // first.
    while (const OperatorToken* op = MatchOperator(kLevels[level])) {
      // Operands of one level are counted together, whatever the operators: 256 are accepted, that
      // is 255 operators, and the next operator is refused before its node is built.
      if (++operands > kMaxChain)
        Fail("too many operators in a row (at most " +
             std::to_string(kMaxChain - 1) + ")");
      Position at = Next().position;
      left = Binary(op->op, at, std::move(left), ParseLevel(level + 1));
    }
    return left;
  }
  ExprPtr ParseUnary() {
    const Token& t = Peek();
    if (IsSymbol(t, "-") || IsSymbol(t, "+")) {
      // Signs recurse once each, so a long run such as "- - - 1" has to count as nesting. A sign
      // binds tighter than '*': -a * b is (-a) * b.
      NestingGuard guard(*this);
      Next();
      return Unary(t.text == "-" ? UnaryOp::kNegate : UnaryOp::kPlus,
                   t.position, ParseUnary());
    }
    // Reached when Not follows a tighter operator: "1 + Not a = b" gives the whole comparison to
    // Not and adds the result to 1.
    if (IsWord(t, "Not")) return ParseLevel(kNotLevel);
    return ParsePrimary();
  }

  static std::optional<automation::Variant> Literal(const Token& t) {
    if (t.kind == TokenKind::kString || t.kind == TokenKind::kNumber)
      return t.value;
    if (IsWord(t, "True")) return automation::Variant(true);
    if (IsWord(t, "False")) return automation::Variant(false);
    if (IsWord(t, "Empty")) return automation::Variant();
    if (IsWord(t, "Null")) return automation::Variant::Null();
    // Nothing is an object Variant with a null pointer, which keeps it apart from Empty and Null.
    if (IsWord(t, "Nothing"))
      return automation::Variant(std::shared_ptr<automation::Object>());
    return std::nullopt;
  }

  ExprPtr ParsePrimary() {
    const Token& t = Peek();
    // Comes before names because True, Empty, Nothing and the like are reserved, and
    // ParseReference would refuse them.
    if (auto literal = Literal(t)) {
      Next();
      auto e = std::make_unique<Expr>();
      e->kind = ExprKind::kLiteral;
      e->position = t.position;
      e->value = std::move(*literal);
      return e;
    }
    if (IsSymbol(t, "(")) {
      Next();
      ExprPtr inner = ParseExpression();
      ExpectSymbol(")");
      return Parenthesized(std::move(inner));
    }
    if (t.kind == TokenKind::kName || IsSymbol(t, "."))
      return ParseReference(false);
    Fail("expected an expression");
  }

  // A name or a With member, then members and argument lists:
  // `Range("A1").Value`,
  // `.Shapes("x").Select`. In a statement (`statement` true) a '.' after a
  // space ends it: "Foo .Value" passes the With object's Value to Foo.
  ExprPtr ParseReference(bool statement) {
    const Token& t = Peek();
    ExprPtr e;
    if (IsSymbol(t, ".")) {
      if (with_depth_ == 0) Fail("'.' outside a 'With' block");
      Next();
      e = Member(nullptr, Peek());
    } else {
      const Token& name = Peek();
      std::string text = ExpectName("expected a name");
      e = std::make_unique<Expr>();
      e->kind = ExprKind::kName;
      e->position = name.position;
      e->name = std::move(text);
    }
    // Arguments may hold references of their own: spaced_paren_ is set once
    // this one is read.
    size_t spaced = kNone;
    int members = 0;
    while (true) {
      const Token& n = Peek();
      // A name or member takes one argument list at most. In "Foo(1)(2)" the second parenthesis
      // ends the reference, and the caller then reports it.
      if (IsSymbol(n, "(") && !e->called) {
        spaced = n.space_before ? pos_ : kNone;
        Next();
        ParseArguments(*e, ")");
        ExpectSymbol(")");
        e->called = true;
      } else if (IsSymbol(n, ".") && !(statement && n.space_before)) {
        // The first name, or the first member after a leading '.', is not counted, and neither are
        // argument lists.
        if (++members > kMaxChain)
          Fail("too many members in a row (at most " +
               std::to_string(kMaxChain) + ")");
        Next();
        e = Member(std::move(e), Peek());
        // A list followed by a member belongs to the chain, so "Foo (x).Bar" is not read again as
        // a call of Foo with an argument.
        spaced = kNone;
      } else {
        spaced_paren_ = spaced;
        return e;
      }
    }
  }

  // The member named by `name` (any word, keywords included) of `object`.
  ExprPtr Member(ExprPtr object, const Token& name) {
    // The callers pass the current token, which the Next below consumes. The keyword lists are not
    // consulted, so any word will do after a '.'.
    if (name.kind != TokenKind::kName) Fail("expected a member name");
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::kMember;
    e->position = name.position;
    e->name = name.text;
    e->object = std::move(object);
    Next();
    return e;
  }

  // Arguments up to `close` (")", or the end of the statement when null), each
  // positional or named (`Filename:="x.xls"`); named ones come last.
  void ParseArguments(Expr& call, const char* close) {
    auto at_close = [&] {
      return close ? IsSymbol(Peek(), close)
                   : (AtStatementEnd() || IsWord(Peek(), "Else"));
    };
    // Accepts "()". Without a closing symbol the caller has already made sure that something
    // follows.
    if (close && at_close()) return;
    do {
      CallArg arg;
      // The name before ':=' is taken as written, so a keyword such as Type can name an argument.
      if (Peek().kind == TokenKind::kName && IsSymbol(Peek(1), ":=")) {
        arg.name = Next().text;
        Next();
      } else if (!call.args.empty() && !call.args.back().name.empty()) {
        Fail("expected a named argument");
      }
      // Arguments cannot be left out: "Foo 1, , 2" and a trailing comma both fail here.
      if (IsSymbol(Peek(), ",") || at_close()) Fail("expected an expression");
      arg.value = ParseExpression();
      call.args.push_back(std::move(arg));
    } while (AcceptSymbol(","));
  }

  std::vector<Token> tokens_;
  // Stays a valid index into tokens_. It moves back in one place, ParseAssignmentOrCall, to read a
  // spaced parenthesis again.
  size_t pos_ = 0;
  Module module_;
  // Null except while the body of a procedure is being read.
  const Procedure* procedure_ = nullptr;
  std::vector<std::string>
      declared_;  // parameters and Dims of the procedure being read
  int with_depth_ = 0;
  int nesting_ = 0;
  // Where the argument list of the last reference read began, when a space
  // preceded it.
  static constexpr size_t kNone = static_cast<size_t>(-1);
  // Overwritten by each reference, including those inside arguments, so it has to be used right
  // after ParseReference returns.
  size_t spaced_paren_ = kNone;
};

}  // namespace

Module ParseModule(std::string_view text, std::string_view module_name) {
  // The parser lives for this one expression; the module is moved out of it, and a SyntaxError
  // from either the tokens or the grammar passes through to the caller.
  return Parser(text, module_name).Run();
}

}  // namespace sim::macros
