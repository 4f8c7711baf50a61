/*
 * Runs ParseModule on small module texts and compares what comes back with tables of expected
 * results. For accepted text, the tree is turned into one compact line by the Show overloads,
 * which call one another down from procedure to block, statement and expression, so one string
 * comparison checks a whole structure. For refused text, the tests catch the SyntaxError and
 * compare its message and position. The last tests cover size: chains just at and beyond the
 * parser's bounds, and the destruction of a very deep tree built by hand.
 */
#include "sim/macros/parser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace sim::macros {
namespace {

using automation::VarType;

// The syntax tree as compact text, so that a table can state the expected
// structure: literals typed (1% Integer, 1& Long, 1.5# Double), operators
// prefix in parentheses, blocks in braces, statements separated by "; ".
std::string Show(const Expr& e);
// Declared ahead because statements and blocks print each other: an If or With statement prints
// its blocks, and a block prints its statements.
std::string Show(const Block& b);

// The suffix is what shows the type the parser gave a number: `42` prints as 42% but `40000`, too
// large for a 16-bit Integer, as 40000&, and `3#` as 3# although its value is whole. A type
// without a case here prints as "?", which then fails the comparison.
std::string ShowLiteral(const automation::Variant& v) {
  switch (v.type()) {
    case VarType::kEmpty:
      return "Empty";
    case VarType::kNull:
      return "Null";
    case VarType::kBoolean:
      return v.boolean() ? "True" : "False";
    case VarType::kInteger:
      return std::to_string(v.integer()) + "%";
    case VarType::kLong:
      return std::to_string(v.long_value()) + "&";
    case VarType::kDouble:
      return automation::CStr(v) + "#";
    case VarType::kString:
      // Inner quotes are not doubled again, so the source `"a""b"` prints as "a"b". The expected
      // strings in the tables show the decoded value, not the source spelling.
      return "\"" + v.string() + "\"";
    case VarType::kObject:
      // The value inside is not looked at: whatever object a literal holds prints as Nothing.
      return "Nothing";
    default:
      return "?";
  }
}

// `called` separates a bare name from a name with an empty argument list, so `CurDir` and
// `CurDir()` print differently although both have no arguments.
std::string ShowArgs(const Expr& e) {
  if (!e.called) return "";
  std::string out = "(";
  for (size_t i = 0; i < e.args.size(); ++i) {
    if (i) out += ", ";
    // An empty name marks a positional argument; a named one prints as in the source, for example
    // ReadOnly:=True.
    if (!e.args[i].name.empty()) out += e.args[i].name + ":=";
    out += Show(*e.args[i].value);
  }
  return out + ")";
}

// The concatenation sign is also the suffix of a Long literal. The two stay apart by place: the
// operator directly follows an opening parenthesis, the suffix directly follows digits.
std::string ShowOp(BinaryOp op) {
  switch (op) {
    case BinaryOp::kOr:
      return "Or";
    case BinaryOp::kAnd:
      return "And";
    case BinaryOp::kEqual:
      return "=";
    case BinaryOp::kNotEqual:
      return "<>";
    case BinaryOp::kLess:
      return "<";
    case BinaryOp::kLessEqual:
      return "<=";
    case BinaryOp::kGreater:
      return ">";
    case BinaryOp::kGreaterEqual:
      return ">=";
    case BinaryOp::kIs:
      return "Is";
    case BinaryOp::kConcat:
      return "&";
    case BinaryOp::kAdd:
      return "+";
    case BinaryOp::kSubtract:
      return "-";
    case BinaryOp::kModulo:
      return "Mod";
    case BinaryOp::kIntDivide:
      return "\\";
    case BinaryOp::kMultiply:
      return "*";
    case BinaryOp::kDivide:
      return "/";
  }
  // The switch has no default, so a compiler can warn when an enumerator is added without a case.
  // This line serves a value that matches none of the cases.
  return "?";
}

std::string Show(const Expr& e) {
  switch (e.kind) {
    case ExprKind::kLiteral:
      return ShowLiteral(e.value);
    case ExprKind::kName:
      return e.name + ShowArgs(e);
    case ExprKind::kMember:
      // A member without an object is one that refers to the enclosing With block; it prints with
      // a bare leading dot, as in `.Value`.
      return (e.object ? Show(*e.object) : "") + "." + e.name + ShowArgs(e);
    // Source parentheses are a node of their own and print in square brackets, which keeps them
    // apart from the round ones of operators and argument lists. `(1 + 2) * 3` becomes (* [(+ 1%
    // 2%)] 3%), and `Foo (x)` becomes Foo([x]).
    case ExprKind::kParen:
      return "[" + Show(*e.operand) + "]";
    case ExprKind::kUnary:
      // The first piece has to be a std::string: the conditional yields a plain character pointer,
      // and two of those cannot be joined with +.
      return std::string("(") +
             (e.unary == UnaryOp::kNot      ? "Not"
              : e.unary == UnaryOp::kNegate ? "-"
                                            : "+") +
             " " + Show(*e.operand) + ")";
    case ExprKind::kBinary:
      // The prefix form with full parentheses makes grouping visible: `1 - 2 - 3` prints as (- (-
      // 1% 2%) 3%), which shows that it groups from the left.
      return "(" + ShowOp(e.binary) + " " + Show(*e.left) + " " +
             Show(*e.right) + ")";
  }
  return "?";
}

// Variant prints as nothing, so `v As Variant` and a plain `v` look the same in an expected
// string. Object types lose their own name: `As Range` and `As Excel.Worksheet` both print as " As
// Object".
std::string ShowType(ValueType t) {
  switch (t) {
    case ValueType::kVariant:
      return "";
    case ValueType::kBoolean:
      return " As Boolean";
    case ValueType::kInteger:
      return " As Integer";
    case ValueType::kLong:
      return " As Long";
    case ValueType::kSingle:
      return " As Single";
    case ValueType::kDouble:
      return " As Double";
    case ValueType::kString:
      return " As String";
    case ValueType::kObject:
      return " As Object";
  }
  return "?";
}

std::string Show(const Stmt& s) {
  switch (s.kind) {
    case StmtKind::kDim: {
      std::string out = "Dim";
      for (size_t i = 0; i < s.declarations.size(); ++i) {
        out += (i ? ", " : " ") + s.declarations[i].name +
               ShowType(s.declarations[i].type);
      }
      return out;
    }
    case StmtKind::kAssign:
      return Show(*s.target) + " = " + Show(*s.value);
    case StmtKind::kSet:
      return "Set " + Show(*s.target) + " = " + Show(*s.value);
    // The word Call is printed for both source forms, so `Foo 1, 2` and `Foo(1, 2)` must give the
    // same string as a call written with the keyword.
    case StmtKind::kCall:
      return "Call " + Show(*s.call);
    case StmtKind::kIf: {
      std::string out;
      for (size_t i = 0; i < s.branches.size(); ++i) {
        const Branch& b = s.branches[i];
        // A branch without a condition is the Else. This is tested first because the other two
        // arms dereference the condition. Index 0 prints as If, and later branches with a
        // condition as ElseIf, so `If a … ElseIf b … Else …` comes from three entries of one
        // statement, whereas `Else If b` on one line gives a second If nested in the Else body.
        out += !b.condition ? " Else"
               : i == 0     ? "If " + Show(*b.condition)
                            : " ElseIf " + Show(*b.condition);
        out += " {" + Show(b.body) + "}";
      }
      return out;
    }
    case StmtKind::kWith:
      return "With " + Show(*s.object) + " {" + Show(s.body) + "}";
    case StmtKind::kExit:
      return "Exit";
  }
  return "?";
}

std::string Show(const Block& b) {
  std::string out;
  // The separator depends on whether text has been written already, which works because no
  // statement prints as an empty string. An empty block gives an empty string and so shows as {}
  // in its owner.
  for (const Stmt& s : b) out += (out.empty() ? "" : "; ") + Show(s);
  return out;
}

std::string Show(const Procedure& p) {
  std::string out = std::string(p.is_private ? "Private " : "") +
                    (p.kind == ProcedureKind::kSub ? "Sub " : "Function ") +
                    p.name + "(";
  for (size_t i = 0; i < p.parameters.size(); ++i) {
    const Parameter& param = p.parameters[i];
    if (i) out += ", ";
    if (param.optional) out += "Optional ";
    // The passing mode is printed even when the source leaves it out, which makes the default
    // testable: `Sub ChangeRep(Dossier)` prints its parameter as ByRef Dossier.
    out += (param.by_ref ? "ByRef " : "ByVal ") + param.name +
           ShowType(param.type);
    if (param.default_value) out += " = " + Show(*param.default_value);
  }
  out += ")";
  // A function with no declared type has a Variant result, which prints as nothing; a Sub has no
  // result type to print.
  if (p.kind == ProcedureKind::kFunction) out += ShowType(p.result_type);
  return out + " {" + Show(p.body) + "}";
}

// The body of the one procedure of `text`.
std::string Body(const std::string& text) {
  Module m = ParseModule(text, "module1");
  // EXPECT is used because the fatal ASSERT form cannot be used in a function that returns a
  // value. Execution therefore goes on after a mismatch, and the next line must guard against an
  // empty list before taking element 0.
  EXPECT_EQ(m.procedures.size(), 1u);
  return m.procedures.empty() ? "" : Show(m.procedures[0].body);
}

class MacroParserTest : public ::testing::Test {};

TEST_F(MacroParserTest, ParseModule_EveryStatement_Structure) {
  struct Case {
    std::string body;  // inside "Sub Test()" … "End Sub"
    std::string tree;
  };
  // Some rows differ by very little. A blank before the parenthesis turns an argument list into a
  // parenthesised first argument: `Foo(1, 2)` passes two values, while `Foo (1) + 2, 3` passes the
  // sum [1] + 2 and then 3. In a one-line If, colons stay inside the branch, and an Else belongs
  // to the nearest If, so in `If a Then If b Then x = 1 Else x = 2` the inner If owns it.
  const Case cases[] = {
      // Declarations and assignments.
      {"Dim x", "Dim x"},
      {"Dim x As Long, s As String, r As Range, v As Variant",
       "Dim x As Long, s As String, r As Object, v"},
      {"Dim b As Boolean, i As Integer, f As Single, d As Double, o As "
       "Excel.Worksheet",
       "Dim b As Boolean, i As Integer, f As Single, d As Double, o As Object"},
      {"x = 1", "x = 1%"},
      {"Let x = 1", "x = 1%"},
      {"Set r = Range(\"A1\")", "Set r = Range(\"A1\")"},
      {"Set r = Nothing", "Set r = Nothing"},
      {"Selection.Value = xlOn", "Selection.Value = xlOn"},
      {"ActiveCell.FormulaR1C1 = \"Total\"",
       "ActiveCell.FormulaR1C1 = \"Total\""},
      {"Cells(1, 2).Value = 5", "Cells(1%, 2%).Value = 5%"},
      {"Range(\"A1\") = 5", "Range(\"A1\") = 5%"},
      // Calls.
      {"Range(\"A1\").Select", "Call Range(\"A1\").Select"},
      {"ActiveSheet.Shapes(\"Case à cocher 1\").Select",
       "Call ActiveSheet.Shapes(\"Case à cocher 1\").Select"},
      {"Workbooks.Open Filename:=\"x.xls\"",
       "Call Workbooks.Open(Filename:=\"x.xls\")"},
      {"Workbooks.Open \"x.xls\", ReadOnly:=True",
       "Call Workbooks.Open(\"x.xls\", ReadOnly:=True)"},
      {"Foo 1, 2", "Call Foo(1%, 2%)"},
      {"Foo", "Call Foo"},
      {"Foo()", "Call Foo()"},
      {"Foo(1, 2)", "Call Foo(1%, 2%)"},
      {"Foo (x)", "Call Foo([x])"},
      {"Foo (1), 2", "Call Foo([1%], 2%)"},
      {"Foo (1) + 2, 3", "Call Foo((+ [1%] 2%), 3%)"},
      {"Call Foo", "Call Foo"},
      {"Call Foo(1, x)", "Call Foo(1%, x)"},
      {"Call Range(\"A1\").Select", "Call Range(\"A1\").Select"},
      {"Application.Run \"Book.xls!M\", 1",
       "Call Application.Run(\"Book.xls!M\", 1%)"},
      {"ChDrive Dossier", "Call ChDrive(Dossier)"},
      {"ChDir \"C:\\Cours\"", "Call ChDir(\"C:\\Cours\")"},
      {"ActiveWorkbook.Close SaveChanges:=False",
       "Call ActiveWorkbook.Close(SaveChanges:=False)"},
      {"x.Next.Type.Select", "Call x.Next.Type.Select"},
      // Blocks.
      {"If a Then\nx = 1\nEnd If", "If a {x = 1%}"},
      {"If a Then\nx = 1\nElseIf b Then\nx = 2\nElse\nx = 3\nEnd If",
       "If a {x = 1%} ElseIf b {x = 2%} Else {x = 3%}"},
      {"If a Then\nElse\nEnd If", "If a {} Else {}"},
      {"If a Then\nx = 1\nElse If b Then\nx = 2\nEnd If\nEnd If",
       "If a {x = 1%} Else {If b {x = 2%}}"},
      {"If a Then x = 1", "If a {x = 1%}"},
      {"If a Then x = 1: y = 2 Else x = 3: Foo 4",
       "If a {x = 1%; y = 2%} Else {x = 3%; Call Foo(4%)}"},
      {"If a Then Foo 1 Else Foo 2", "If a {Call Foo(1%)} Else {Call Foo(2%)}"},
      {"If a Then If b Then x = 1 Else x = 2",
       "If a {If b {x = 1%} Else {x = 2%}}"},
      {"If a Then Exit Sub", "If a {Exit}"},
      {"With Selection\n.Value = 1\n.Font.Bold = True\nEnd With",
       "With Selection {.Value = 1%; .Font.Bold = True}"},
      {"With Range(\"A1\")\n.Select\nWith .Font\n.Bold = True\nEnd With\nEnd "
       "With",
       "With Range(\"A1\") {Call .Select; With .Font {.Bold = True}}"},
      {"With x: .Value = 1: End With", "With x {.Value = 1%}"},
      {"With Selection\nFoo .Value\nEnd With",
       "With Selection {Call Foo(.Value)}"},
      {"Exit Sub", "Exit"},
      // Separators, comments, continuations.
      {"x = 1: y = 2", "x = 1%; y = 2%"},
      {"x = 1 ' set x\n' alone\nRem also alone\ny = 2: Rem after",
       "x = 1%; y = 2%"},
      {"Workbooks.Open _\n  Filename:=\"x.xls\"",
       "Call Workbooks.Open(Filename:=\"x.xls\")"},
  };
  for (const Case& c : cases) {
    // Adds the source text to any failure message inside this scope, since the line number alone
    // would not tell which row failed.
    SCOPED_TRACE(c.body);
    // The line break before End Sub is needed: one row ends in a Rem comment, which would
    // otherwise swallow the closing words, and several end in a one-line If, which runs to the end
    // of its line.
    EXPECT_EQ(Body("Sub Test()\n" + c.body + "\nEnd Sub\n"), c.tree);
  }
}

TEST_F(MacroParserTest, ParseModule_Expressions_PrecedenceAndLiterals) {
  struct Case {
    std::string expression;
    std::string tree;
  };
  // Read together, the rows fix the binding order from loosest to tightest: Or, And, Not,
  // comparisons, &, + and -, Mod, \, then * and /, and last the sign, so `-2 * 3` negates 2 first.
  // Operators of the same level group from the left. `1 + Not 0` shows that Not may also stand as
  // the right operand of a tighter operator.
  const Case cases[] = {
      {"42", "42%"},
      {"40000", "40000&"},
      {"1.5", "1.5#"},
      {"3#", "3#"},
      {"\"a\"\"b\"", "\"a\"b\""},
      {"True", "True"},
      {"false", "False"},
      {"Empty", "Empty"},
      {"Null", "Null"},
      {"Nothing", "Nothing"},
      {"1 + 2 * 3", "(+ 1% (* 2% 3%))"},
      {"(1 + 2) * 3", "(* [(+ 1% 2%)] 3%)"},
      {"1 - 2 - 3", "(- (- 1% 2%) 3%)"},
      {"-2 * 3", "(* (- 2%) 3%)"},
      {"--x", "(- (- x))"},
      {"+x", "(+ x)"},
      {"a * b / c", "(/ (* a b) c)"},
      {"a \\ b * c", "(\\ a (* b c))"},
      {"a Mod b \\ c", "(Mod a (\\ b c))"},
      {"a + b Mod c", "(+ a (Mod b c))"},
      {"a & b + c", "(& a (+ b c))"},
      {"a = b & c", "(= a (& b c))"},
      {"a <> b", "(<> a b)"},
      {"a < b", "(< a b)"},
      {"a <= b", "(<= a b)"},
      {"a > b", "(> a b)"},
      {"a >= b", "(>= a b)"},
      {"a Is Nothing", "(Is a Nothing)"},
      {"Not a = b", "(Not (= a b))"},
      {"a And Not b", "(And a (Not b))"},
      {"a Or b And c", "(Or a (And b c))"},
      {"1 + Not 0", "(+ 1% (Not 0%))"},
      {"xlOff", "xlOff"},
      {"CurDir", "CurDir"},
      {"CurDir()", "CurDir()"},
      {"Range(\"A1\").Value", "Range(\"A1\").Value"},
      {"Workbooks(\"X57260.xls\").Name", "Workbooks(\"X57260.xls\").Name"},
      {"Application.Run(\"M\", 1, x:=2)", "Application.Run(\"M\", 1%, x:=2%)"},
      {"G( _\n)", "G()"},
      {"G(1, _\n 2)", "G(1%, 2%)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    // Here End Sub has no line break after it, unlike in the statement test, so the end of the
    // text must also serve as the end of the last line.
    EXPECT_EQ(Body("Sub Test()\ny = " + c.expression + "\nEnd Sub"),
              "y = " + c.tree);
  }
}

TEST_F(MacroParserTest, ParseModule_Procedures_HeadersAndOrder) {
  // The third header is split by a continuation inside its parameter list, and the last has no
  // parentheses at all. The function assigns to its own name to set its result, which Option
  // Explicit must allow without a Dim.
  Module m = ParseModule(
      "Option Explicit\n"
      "\n"
      "Sub ChangeRep(Dossier)\n"
      "  ChDrive Dossier\n"
      "End Sub\n"
      "Public Function GetRep() As String\n"
      "  GetRep = CurDir\n"
      "End Function\n"
      "Private Sub P(ByVal a As Long, ByRef b, Optional c As String = \"x\", "
      "_\n"
      "              Optional ByVal d = -xlOff, Optional e)\n"
      "End Sub\n"
      "Sub NoParentheses\n"
      "End Sub\n",
      "Module1");
  EXPECT_EQ(m.name, "Module1");
  EXPECT_TRUE(m.option_explicit);
  // ASSERT ends the test here on a wrong count, because the lines below index elements 0 to 3
  // directly.
  ASSERT_EQ(m.procedures.size(), 4u);
  EXPECT_EQ(Show(m.procedures[0]),
            "Sub ChangeRep(ByRef Dossier) {Call ChDrive(Dossier)}");
  EXPECT_EQ(Show(m.procedures[1]),
            "Function GetRep() As String {GetRep = CurDir}");
  // A named constant in a default value is replaced by its number: xlOff becomes the Long literal
  // -4146, while in an ordinary expression the name stays a name. The minus in front remains an
  // operator node, hence (- -4146&).
  EXPECT_EQ(Show(m.procedures[2]),
            "Private Sub P(ByVal a As Long, ByRef b, Optional ByRef c As "
            "String = \"x\", "
            "Optional ByVal d = (- -4146&), Optional ByRef e) {}");
  EXPECT_EQ(Show(m.procedures[3]), "Sub NoParentheses() {}");
  // Lookup ignores case, and the pointer it returns is the address of the element inside the
  // module's own list, so it is valid no longer than that list is. A name that is not there gives
  // a null pointer.
  EXPECT_EQ(m.Find("getrep"), &m.procedures[1]);
  EXPECT_EQ(m.Find("Missing"), nullptr);
}

TEST_F(MacroParserTest, ParseModule_RecordedMacro_EveryStatementRead) {
  Module m = ParseModule(
      "Sub AEffacer()\n"
      "'\n"
      "' AEffacer Macro\n"
      "' Macro enregistrée le 14/05/2003 par KAP\n"
      "'\n"
      "\n"
      "    Range(\"A1\").Select\n"
      "    ActiveCell.FormulaR1C1 = \"Prix\"\n"
      "    ActiveSheet.Shapes(\"Case à cocher 1\").Select\n"
      "    With Selection\n"
      "        .Value = xlOn\n"
      "        .Display3DShading = False\n"
      "    End With\n"
      "    ActiveWindow.SmallScroll Down:=-3\n"
      "    ActiveWorkbook.SaveAs Filename:= _\n"
      "        \"C:\\Cours\\Facture.xls\", FileFormat:=xlNormal, _\n"
      "        Password:=\"\", CreateBackup:=False\n"
      "End Sub\n",
      "module1");
  ASSERT_EQ(m.procedures.size(), 1u);
  // The comment and blank lines leave no trace in the tree, and the three lines joined by
  // continuations become one call. `Down:=-3` is the sign applied to 3, not a negative literal.
  EXPECT_EQ(Show(m.procedures[0]),
            "Sub AEffacer() {Call Range(\"A1\").Select; "
            "ActiveCell.FormulaR1C1 = \"Prix\"; "
            "Call ActiveSheet.Shapes(\"Case à cocher 1\").Select; "
            "With Selection {.Value = xlOn; .Display3DShading = False}; "
            "Call ActiveWindow.SmallScroll(Down:=(- 3%)); "
            "Call ActiveWorkbook.SaveAs(Filename:=\"C:\\Cours\\Facture.xls\", "
            "FileFormat:=xlNormal, Password:=\"\", CreateBackup:=False)}");
}

TEST_F(MacroParserTest, ParseModule_EmptyOrCommentsOnly_NoProcedures) {
  for (const char* text :
       {"", "\n\n", "' nothing here\nRem nor here\n", "Option Explicit"}) {
    SCOPED_TRACE(text);
    // A module without procedures is a valid result, not an error, even when it holds nothing but
    // an option line.
    EXPECT_TRUE(ParseModule(text, "module1").procedures.empty());
  }
}

TEST_F(MacroParserTest,
       ParseModule_MalformedOrUnsupported_RefusedWithPosition) {
  struct Case {
    std::string text;
    int32_t line;
    int32_t column;
    std::string message;
  };
  // Names are compared without case, but the message quotes the later spelling: `Sub A(x, X)`
  // complains about 'X'. A function's own name counts as declared, so F cannot also be its
  // parameter. In the nesting row `x = ` takes four columns, which makes column 68 the 64th place
  // of the expression.
  const Case cases[] = {
      // Malformed.
      {"Sub A()\nIf x > 1\nEnd If\nEnd Sub", 2, 9, "expected 'Then'"},
      {"Sub A()\nIf x Then\nx = 1\nEnd Sub", 4, 1, "expected 'End If'"},
      {"Sub A()\nWith x\nEnd Sub", 3, 1, "expected 'End With'"},
      {"Sub A()\nx = 1\n", 3, 1, "expected 'End Sub'"},
      {"Function F()\nEnd Sub", 2, 1, "expected 'End Function'"},
      {"Sub A()\nEnd If\nEnd Sub", 2, 1, "expected 'End Sub'"},
      {"Sub A()\nElse\nEnd Sub", 2, 1, "expected 'End Sub'"},
      {"Sub A()\nx = (1 + 2\nEnd Sub", 2, 11, "expected ')'"},
      {"Sub A()\nx = 1 +\nEnd Sub", 2, 8, "expected an expression"},
      {"Sub A()\nx = \nEnd Sub", 2, 5, "expected an expression"},
      {"Sub A()\nx = 1 2\nEnd Sub", 2, 7, "expected end of statement"},
      {"Sub A()\nFoo(1) 2\nEnd Sub", 2, 8, "expected end of statement"},
      {"Sub A()\nFoo 1, , 3\nEnd Sub", 2, 8, "expected an expression"},
      {"Sub A()\nFoo(1, )\nEnd Sub", 2, 8, "expected an expression"},
      {"Sub A()\nFoo a:=1, 2\nEnd Sub", 2, 11, "expected a named argument"},
      {"Sub A()\n.Value = 1\nEnd Sub", 2, 1, "'.' outside a 'With' block"},
      {"Sub A()\nx.\nEnd Sub", 2, 3, "expected a member name"},
      {"Sub A()\n\"text\"\nEnd Sub", 2, 1, "expected a statement"},
      {"Sub A()\nDim If\nEnd Sub", 2, 5, "expected a name"},
      {"Sub A()\nDim x As\nEnd Sub", 2, 9, "expected a type"},
      {"Sub A()\nDim x, x\nEnd Sub", 2, 8, "duplicate declaration 'x'"},
      {"Sub A(x)\nDim x\nEnd Sub", 2, 5, "duplicate declaration 'x'"},
      {"Sub A(x, X)\nEnd Sub", 1, 10, "duplicate declaration 'X'"},
      {"Function F(F)\nEnd Function", 1, 12, "duplicate declaration 'F'"},
      {"Sub A()\nEnd Sub\nSub a()\nEnd Sub", 3, 5, "ambiguous name 'a'"},
      {"Sub A(Optional x, y)\nEnd Sub", 1, 19, "expected 'Optional'"},
      {"Sub A(x = 1)\nEnd Sub", 1, 9, "expected ',' or ')'"},
      {"Sub A(Optional x = y)\nEnd Sub", 1, 20, "expected a constant"},
      {"Sub A()\nExit Function\nEnd Sub", 2, 1,
       "'Exit Function' is not allowed in a Sub"},
      {"Function F()\nExit Sub\nEnd Function", 2, 1,
       "'Exit Sub' is not allowed in a Function"},
      {"Sub A()\nExit\nEnd Sub", 2, 5, "expected 'Sub' or 'Function'"},
      {"Sub A() As Long\nEnd Sub", 1, 9, "expected end of statement"},
      {"x = 1", 1, 1, "expected 'Sub' or 'Function'"},
      {"Sub A()\nIf a Then With x\nEnd Sub", 2, 11,
       "expected a statement that fits on the line"},
      {"Sub A()\nIf a Then x = 1 End If\nEnd Sub", 2, 17,
       "expected end of statement"},
      {"Sub A()\nx = "
       "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1))))"
       "))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))\nEnd Sub",
       2, 68, "too deeply nested"},
      {"Sub A()\nSet x\nEnd Sub", 2, 6, "expected '='"},
      {"Option Explicit\nSub A()\nx = 1\nEnd Sub", 3, 1,
       "variable 'x' is not declared"},
      {"Sub A()\nx = \"abc\nEnd Sub", 2, 5, "unterminated string"},
      // Outside the subset.
      {"Sub A()\nFor i = 1 To 3\nNext\nEnd Sub", 2, 1,
       "'For' is not supported"},
      {"Sub A()\nDo\nLoop\nEnd Sub", 2, 1, "'Do' is not supported"},
      {"Sub A()\nWhile x\nWend\nEnd Sub", 2, 1, "'While' is not supported"},
      {"Sub A()\nGoTo fin\nEnd Sub", 2, 1, "'GoTo' is not supported"},
      {"Sub A()\nOn Error Resume Next\nEnd Sub", 2, 1, "'On' is not supported"},
      {"Sub A()\nSelect Case x\nEnd Select\nEnd Sub", 2, 1,
       "'Select' is not supported"},
      {"Sub A()\nReDim a(3)\nEnd Sub", 2, 1, "'ReDim' is not supported"},
      {"Sub A()\nConst c = 1\nEnd Sub", 2, 1, "'Const' is not supported"},
      {"Sub A()\nStatic s\nEnd Sub", 2, 1, "'Static' is not supported"},
      {"Sub A()\nMsgBox \"hello\"\nEnd Sub", 2, 1, "'MsgBox' is not supported"},
      {"Sub A()\nx = InputBox(\"?\")\nEnd Sub", 2, 5,
       "'InputBox' is not supported"},
      {"Sub A()\nDebug.Print x\nEnd Sub", 2, 1, "'Debug' is not supported"},
      {"Sub A()\nErr.Raise 5\nEnd Sub", 2, 1, "'Err' is not supported"},
      {"Sub A()\nEnd\nEnd Sub", 2, 1, "'End' is not supported"},
      {"Sub A()\nStop\nEnd Sub", 2, 1, "'Stop' is not supported"},
      {"Sub A()\nExit For\nEnd Sub", 2, 1, "'Exit For' is not supported"},
      {"Sub A()\nDim a(3)\nEnd Sub", 2, 6, "an array is not supported"},
      {"Sub A()\nDim c As New Collection\nEnd Sub", 2, 10,
       "'New' is not supported"},
      {"Sub A()\nSet c = New Collection\nEnd Sub", 2, 9,
       "'New' is not supported"},
      {"Sub A()\nDim d As Date\nEnd Sub", 2, 10,
       "the type 'Date' is not supported"},
      {"Sub A()\nx = a Like b\nEnd Sub", 2, 7, "'Like' is not supported"},
      {"Sub A()\nx = a Xor b\nEnd Sub", 2, 7, "'Xor' is not supported"},
      {"Sub A()\nx = 2 ^ 3\nEnd Sub", 2, 7, "'^' is not supported"},
      {"Sub A()\nfin:\nEnd Sub", 2, 1, "a label is not supported"},
      {"Sub A()\n10 x = 1\nEnd Sub", 2, 1, "a line number is not supported"},
      {"Sub A(ParamArray v())\nEnd Sub", 1, 7, "'ParamArray' is not supported"},
      {"Sub A(v())\nEnd Sub", 1, 8, "an array is not supported"},
      {"Declare Function GetTickCount Lib \"kernel32\" () As Long", 1, 1,
       "'Declare' is not supported"},
      {"Private Declare Function F Lib \"k\" () As Long", 1, 9,
       "'Declare' is not supported"},
      {"Type T\nx As Long\nEnd Type", 1, 1, "'Type' is not supported"},
      {"Enum E\nA\nEnd Enum", 1, 1, "'Enum' is not supported"},
      {"Property Get P()\nEnd Property", 1, 1, "'Property' is not supported"},
      {"Public Const C = 1", 1, 8, "'Const' is not supported"},
      {"Dim x As Long", 1, 1,
       "a variable outside a procedure is not supported"},
      {"Public x As Long", 1, 8,
       "a variable outside a procedure is not supported"},
      {"Option Compare Text", 1, 1, "'Option Compare' is not supported"},
      {"Static Sub A()\nEnd Sub", 1, 1, "'Static' is not supported"},
      {"Sub A()\nx = #1/1/2000#\nEnd Sub", 2, 5,
       "date literals and file numbers ('#') are not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A plain try block is used instead of EXPECT_THROW because the caught object is needed for
    // the checks. An exception of another type is not caught here and ends the whole test.
    try {
      ParseModule(c.text, "module1");
      // Reached when nothing was thrown. The failure is not fatal, so the remaining rows still
      // run.
      ADD_FAILURE() << "parsed";
    } catch (const SyntaxError& e) {
      EXPECT_EQ(e.message(), c.message);
      // The extra parentheses around the expected position are required: braces do not protect a
      // comma from the preprocessor, which would otherwise split the macro's arguments there.
      EXPECT_EQ(e.position(), (Position{c.line, c.column}))
          << e.position().line << ":" << e.position().column;
    }
  }
}

TEST_F(MacroParserTest, ParseModule_NearMissesOfRefusedText_Accepted) {
  // Several rows mirror a refusal in the table above. `fin:` at the start of a line is refused as
  // a label, but `y:` after a separator is a call; `Function F(F)` is a duplicate, but `Sub A(A)`
  // is not; Next is an ordinary name after a dot.
  const char* texts[] = {
      "Sub A(A)\nA = 1\nEnd Sub",  // a Sub's name is no variable
      "Sub A()\nRange(\"A1\").Select: x = 1\nEnd Sub",  // not a label
      "Sub A()\nx = 1: y: z\nEnd Sub",              // calls after a separator
      "Sub A()\nActiveSheet.Next.Select\nEnd Sub",  // keywords as member names
      "Sub A()\nx = Selection.Type\nEnd Sub",
      "Sub A()\nActiveWorkbook.Close\nEnd Sub",
      "Sub A()\nForm = 1: Doit = 2: Loops = 3\nEnd Sub",  // names that begin
                                                          // like keywords
      "Sub A()\nIf x Then\nElseIf y Then\nEnd If\nEnd Sub",
      "Function F(Optional x As Long = -1, Optional y = xlOn)\nEnd Function",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // Acceptance is the whole check here; the resulting trees are not compared.
    EXPECT_NO_THROW(ParseModule(text, "module1"));
  }
}

TEST_F(MacroParserTest, ParseModule_OptionExplicit_DeclaredNamesAccepted) {
  // Covers three ways a name counts as declared: as a parameter (a), through Dim (b), and as the
  // function's own name (F). Range needs no declaration, whereas an unknown `x` is refused under
  // the same option. A refusal would throw out of this call and fail the test.
  Module m = ParseModule(
      "Option Explicit\n"
      "Function F(a)\n"
      "  Dim b\n"
      "  a = 1: b = 2: F = 3\n"
      "  Range(\"A1\").Value = b\n"
      "End Function\n",
      "module1");
  EXPECT_EQ(m.procedures.size(), 1u);
}

// `x = <first><link><link>…` with `links` links, in a Sub.
std::string Chain(std::string_view first, std::string_view link, int links) {
  std::string text = "Sub A()\nx = " + std::string(first);
  for (int i = 0; i < links; ++i) text += link;
  return text + "\nEnd Sub";
}

// Long chains once overflowed the stack (in the parser's tree, its destructor
// and the interpreter): a chain is bounded like the nesting, and the partial
// tree of a refused one goes without recursion.
TEST_F(MacroParserTest, ParseModule_LongChains_RefusedWhereTheyPassTheBound) {
  struct Case {
    std::string_view first;
    std::string_view link;
    int at_bound;    // links
    int32_t column;  // of the first link beyond the bound
    const char* message;
  };
  // The columns follow from the text. With `1` at column 5, the operator of link k of " & 1" is at
  // 4k + 3, so link 256 is at 1027; for " And 1" it is at 6k + 1, which gives 1537. `Range("A1")`
  // fills columns 5 to 15, so the dot of link 257 is at 16 + 6 * 256 = 1552. A changed bound needs
  // new counts, columns and messages together.
  const Case cases[] = {
      {"1", " & 1", 255, 1027,
       "too many operators in a row (at most 255)"},
      {"1", " + 1", 255, 1027,
       "too many operators in a row (at most 255)"},
      {"1", " = 1", 255, 1027,
       "too many operators in a row (at most 255)"},
      {"1", " And 1", 255, 1537,
       "too many operators in a row (at most 255)"},
      {"Range(\"A1\")", ".Cells", 256, 1552,
       "too many members in a row (at most 256)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_NO_THROW(ParseModule(Chain(c.first, c.link, c.at_bound), "m"));
    // One link too many pins the exact bound, and 40,000 checks a far longer chain. Both must
    // report the same column, since the refusal comes at the first link beyond the bound and not
    // at the end of the chain.
    for (int links : {c.at_bound + 1, 40'000}) {
      try {
        ParseModule(Chain(c.first, c.link, links), "m");
        ADD_FAILURE() << links << " links parsed";
      } catch (const SyntaxError& e) {
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(e.position(), (Position{2, c.column}))
            << e.position().line << ":" << e.position().column;
      }
    }
  }
}

// The tree is built by hand because the parser refuses chains far shorter than this. A destructor
// that went down one call per node would exhaust the stack and end the process, rather than fail a
// check.
TEST(MacroTreeTest, Destructor_ChainOfAMillionNodes_DoesNotRecurse) {
  auto chain = std::make_unique<Expr>();
  for (int i = 0; i < 1'000'000; ++i) {
    auto e = std::make_unique<Expr>();
    // The same parity test picks the kind and the owning pointer below: node 0 is a member that
    // holds the chain in `object`, node 1 a binary that holds it in `left`. The destructor thus
    // has to follow both kinds of link in alternation.
    e->kind = i % 2 ? ExprKind::kBinary : ExprKind::kMember;
    (i % 2 ? e->left : e->object) = std::move(chain);
    // Every third node also owns an argument. Multiples of three are both even and odd, so member
    // nodes (0, 6) and binary nodes (3, 9) alike carry one.
    if (i % 3 == 0) e->args.push_back({"", std::make_unique<Expr>()});
    // The old chain has already moved into the new node, which now becomes the head; the nesting
    // grows by one level per round.
    chain = std::move(e);
  }
  // Releases the whole chain at this point, inside the test body. Reaching the next line is the
  // actual check.
  chain.reset();
  SUCCEED();
}

}  // namespace
}  // namespace sim::macros
