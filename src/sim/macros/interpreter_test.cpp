/*
 * Parses short macro texts and runs them through the interpreter against a fake application and a
 * fake folder host, then checks the returned value, the member calls or the error raised. The
 * fakes append their member calls to one log, so the order of evaluation can be compared as a list
 * of strings. Most tests go through the fixture's Run, which adds a module to the shared project
 * and uses a new interpreter; tests about state kept between calls hold one interpreter
 * themselves. Within one test the project, cells, selection and folder persist, so loops must
 * clear what the next case would otherwise see.
 */
#include "sim/macros/interpreter.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "automation/dispatch.h"
#include "automation/error_testing.h"
#include "sim/macros/parser.h"

namespace sim::macros {
namespace {

using automation::Args;
using automation::Argument;
using automation::CallKind;
using automation::DispatchTable;
using automation::Error;
using automation::Object;
using automation::Ref;
using automation::Variant;

// The source expected on errors raised by the language itself. Errors from the fake objects pass
// through the interpreter with their own source, so checking it tells which side raised them.
constexpr std::string_view kSource = kMacroErrorSource;

// A small stand-in for the spreadsheet application: cells reached by Range and
// Cells, a sheet with check boxes, a selection, Workbooks.Open and
// Application.Run. Every member call is written to the log as "Member kind
// (arguments)".
class FakeApp;

// An object is shown by a fixed mark instead of its default member, because reading that would
// itself be an Invoke and add a line to the log being written. Empty comes out as no text, so a
// put of Empty reads "Value put ()".
std::string Describe(const Variant& v) {
  if (v.IsObject()) return v.object() ? "<object>" : "Nothing";
  if (v.IsString()) return v.string();
  return automation::CStr(v);
}

// Builds one log entry. An argument passed by name keeps its name: Open with Filename given as
// x.xls becomes "Open call (Filename:=x.xls)". Without arguments the parentheses are left out,
// which distinguishes "Value get" from a call given a single Empty argument.
std::string LogLine(std::string_view member, CallKind kind,
                    std::span<const Argument> args) {
  std::string line(member);
  line += kind == CallKind::kGet   ? " get"
          : kind == CallKind::kPut ? " put"
                                   : " call";
  if (!args.empty()) {
    line += " (";
    for (size_t i = 0; i < args.size(); ++i) {
      if (i) line += ", ";
      if (!args[i].name.empty()) line += args[i].name + ":=";
      line += Describe(args[i].value);
    }
    line += ")";
  }
  return line;
}

// Base of the fakes that log through Invoke: a derived class answers in Dispatch and cannot forget
// the log entry.
class Logged : public virtual Object {
 public:
  explicit Logged(std::vector<std::string>& log) : log_(log) {}
  Variant Invoke(std::string_view name, CallKind kind,
                 std::span<const Argument> args) override {
    // Logged before dispatching, so a call that raises still leaves its entry, and calls made
    // while answering come after it.
    log_.push_back(LogLine(name, kind, args));
    return Dispatch(name, kind, args);
  }

 protected:
  virtual Variant Dispatch(std::string_view name, CallKind kind,
                           std::span<const Argument> args) = 0;
  // Belongs to the fixture and is shared by the fakes, which keeps the calls of different objects
  // in one sequence. It must outlive them.
  std::vector<std::string>& log_;
};

// One cell, owned by the application's map. It refers back to the application by plain reference,
// so there is no ownership cycle, but the cell must not be used after the application is gone.
class FakeCell : public Logged {
 public:
  FakeCell(std::vector<std::string>& log, FakeApp& app, std::string address)
      : Logged(log), app_(app), address_(std::move(address)) {}
  Variant value;

 private:
  // Defined further down because its body uses members of FakeApp, which is only declared at this
  // point.
  Variant Dispatch(std::string_view name, CallKind kind,
                   std::span<const Argument> args) override;
  FakeApp& app_;
  std::string address_;
};

class FakeCheckBox : public Logged {
 public:
  using Logged::Logged;
  // Starts with the number the macro constant xlOff has, so setting xlOn (1) is a visible change.
  int32_t state = -4146;

 private:
  Variant Dispatch(std::string_view name, CallKind kind,
                   std::span<const Argument> args) override {
    // Built once, on the first call, and shared by the instances of the class. The entries capture
    // nothing; the object concerned reaches them as their first parameter.
    static const auto* table =
        DispatchTable<FakeCheckBox>()
            .Get("Value",
                 [](FakeCheckBox& b, Args&) { return Variant(b.state); })
            .Put("Value",
                 [](FakeCheckBox& b, Args& a) { b.state = CLng(a.Value()); })
            .Release();
    return table->Invoke(*this, name, kind, args);
  }
};

// Must be owned by a shared_ptr before a macro runs: several members answer with shared_from_this,
// which throws when no shared_ptr owns the object.
class FakeApp : public Logged, public std::enable_shared_from_this<FakeApp> {
 public:
  explicit FakeApp(std::vector<std::string>& log) : Logged(log) {
    box = std::make_shared<FakeCheckBox>(log);
  }

  // The cell at `address`, created on first use; operator[] inserts a null pointer that is then
  // filled. Later requests with the same text give the same object, so a value written through one
  // Range is read back through another, while Range("A1") Is Range("B1") is False. The key is
  // compared exactly, letter case included.
  std::shared_ptr<FakeCell> Cell(const std::string& address) {
    auto& cell = cells[address];
    if (!cell) cell = std::make_shared<FakeCell>(log_, *this, address);
    return cell;
  }

  std::map<std::string, std::shared_ptr<FakeCell>> cells;
  std::shared_ptr<FakeCheckBox> box;
  // Empty until something is selected; then it shares ownership of the cell or check box.
  Variant selection;
  // What Application.Run does. Left unset, Run is only logged and returns Empty; a test sets it to
  // call back into its interpreter.
  std::function<Variant(const std::vector<Variant>&)> run;

 private:
  // The application, its active sheet and the sheet's Shapes are one object
  // here.
  Variant Dispatch(std::string_view name, CallKind kind,
                   std::span<const Argument> args) override {
    // Application, ActiveSheet and Workbooks all return this same object, which is why ActiveSheet
    // Is Application holds and why a chain of .Application can be as long as a test wants. A name
    // without an entry raises 438 from the table, which the interpreter turns into Empty for a
    // plain unknown name when Option Explicit is off.
    static const auto* table =
        DispatchTable<FakeApp>()
            .Get(
                "Application",
                [](FakeApp& a, Args&) { return Variant(a.shared_from_this()); })
            .Get(
                "ActiveSheet",
                [](FakeApp& a, Args&) { return Variant(a.shared_from_this()); })
            .Get(
                "Workbooks",
                [](FakeApp& a, Args&) { return Variant(a.shared_from_this()); })
            .Get("ActiveWorkbook",
                 [](FakeApp&, Args&) {
                   // A null object pointer is the language's Nothing: it is still an object value,
                   // so Is Nothing can compare it, but asking for one of its members raises 91.
                   return Variant(std::shared_ptr<Object>());
                 })
            .Get("Name", [](FakeApp&, Args&) { return Variant("Fake"); })
            .Get("Range",
                 [](FakeApp& a, Args& args) {
                   // Required raises 450 when the argument is absent, as in Range(), and that
                   // error carries the table's source rather than the macro's.
                   return Variant(
                       a.Cell(automation::CStr(args.Required(0, "Cell1"))));
                 })
            .Get("Cells",
                 [](FakeApp& a, Args& args) {
                   int32_t row = CLng(args.Required(0, "RowIndex"));
                   int32_t column = CLng(args.Required(1, "ColumnIndex"));
                   // Turns row and column into the address Range uses, so both reach the same
                   // cell: row 2, column 3 gives 'A' + 2 = 'C' and then "C2". One letter is
                   // produced, so this holds for columns 1 to 26.
                   return Variant(a.Cell(
                       std::string(1, static_cast<char>('A' + column - 1)) +
                       std::to_string(row)));
                 })
            .Get("Shapes",
                 [](FakeApp& a, Args& args) {
                   if (automation::CStr(args.Required(0, "Index")) !=
                       "Case à cocher 1") {
                     // An error with a source and text of its own, used to check that the
                     // interpreter passes an object's error on unchanged.
                     throw Error(
                         automation::errors::kInvalidArg, "Fake",
                         "The item with the specified name wasn't found.");
                   }
                   // A new Shape for each request; what it selects lives in the application, so
                   // nothing is lost when the Shape goes. The nested class may be named here
                   // before its definition because member function bodies are compiled once the
                   // enclosing class is complete.
                   return Variant(std::make_shared<Shape>(a));
                 })
            .Get("Selection", [](FakeApp& a, Args&) { return a.selection; })
            .Method("Open",
                    [](FakeApp&, Args& args) {
                      // Accepts the file name by position or as Filename:=, the two forms the log
                      // test uses. Nothing is opened and the result is Empty.
                      args.Required(0, "Filename");
                      args.Optional(1, "ReadOnly");
                      return Variant();
                    })
            .Method("Run",
                    [](FakeApp& a, Args& args) {
                      // Takes the whole argument list, macro name first. The entry also answers
                      // when Run is used in an expression, where the interpreter asks with a get
                      // instead of a method call.
                      std::vector<Variant> all = args.Rest(0);
                      return a.run ? a.run(all) : Variant();
                    })
            .Release();
    return table->Invoke(*this, name, kind, args);
  }

  // A shape of the sheet: selecting it selects its check box.
  class Shape : public Object {
   public:
    explicit Shape(FakeApp& app) : app_(app) {}
    Variant Invoke(std::string_view name, CallKind kind,
                   std::span<const Argument> args) override {
      // Shape does not derive from Logged, so it writes its own entry, in the same form and before
      // it can raise.
      app_.log_.push_back(LogLine(name, kind, args));
      if (!automation::AsciiEqualsIgnoreCase(name, "Select"))
        throw Error::NotSupported("Fake");
      // The selection becomes the check box and not the shape, so a following Selection.Value =
      // xlOn reaches the box's Value.
      app_.selection = Variant(std::shared_ptr<Object>(app_.box));
      return Variant();
    }

   private:
    FakeApp& app_;
  };
};

Variant FakeCell::Dispatch(std::string_view name, CallKind kind,
                           std::span<const Argument> args) {
  static const auto* table =
      DispatchTable<FakeCell>()
          .Get("Value", [](FakeCell& c, Args&) { return c.value; })
          .Put("Value", [](FakeCell& c, Args& a) { c.value = a.Value(); })
          .Get("Address",
               [](FakeCell& c, Args&) { return Variant(c.address_); })
          .Method("Select",
                  [](FakeCell& c, Args&) {
                    // A cell has no shared_ptr to itself, so it asks the application for the one
                    // stored under its address; as address_ is the key it was created with, that
                    // is this same cell.
                    c.app_.selection = Variant(c.app_.Cell(c.address_));
                    return Variant();
                  })
          .Release();
  return table->Invoke(*this, name, kind, args);
}

// The application's current folder, with one drive letter per folder.
class FakeHost : public MacroHost {
 public:
  // Returns the one folder held here whichever drive is asked for; the drive shows only in
  // `calls`.
  std::string CurDir(const std::string& drive) override {
    calls.push_back("CurDir(" + drive + ")");
    return folder;
  }
  void ChDir(const std::string& path) override {
    calls.push_back("ChDir(" + path + ")");
    // Raised before `folder` changes, so a failed ChDir leaves the current folder as it was. The
    // source "Host" does not reach the macro's caller: the interpreter replaces it with its own
    // for errors of built-in statements.
    if (path == "missing") throw Error::PathNotFound("Host");
    folder = path;
  }
  // Only recorded: the current folder stays the same until ChDir.
  void ChDrive(const std::string& drive) override {
    calls.push_back("ChDrive(" + drive + ")");
  }

  std::string folder = "C:\\Documents";
  std::vector<std::string> calls;
};

// GoogleTest creates a new fixture for each test, so log, cells, folder and project start fresh
// between tests, but not between the cases of a loop inside one.
class MacroInterpreterTest : public ::testing::Test {
 protected:
  MacroInterpreterTest() : app_(std::make_shared<FakeApp>(log_)) {}

  // Runs `procedure` of the module `code` (other modules of the project may be
  // added before).
  Variant Run(const std::string& code, const std::string& procedure,
              std::vector<Variant> args = {}, Limits limits = {}) {
    // The references below are taken after the push, since growing the vector may move its
    // modules. The name is always module1 and a lookup by module name returns the first match, so
    // a module left from an earlier run would take the place of this one in module1.Twice.
    project_.modules.push_back(ParseModule(code, "module1"));
    const Module& m = project_.modules.back();
    const Procedure* p = m.Find(procedure);
    EXPECT_NE(p, nullptr) << procedure;
    // A new interpreter for each run, so counts of steps and depth never carry over from an
    // earlier one.
    Interpreter interpreter(host_, limits);
    // The temporary Ref lives until Call has returned, which is long enough: the running procedure
    // keeps only a reference to it.
    return interpreter.Call(project_, m, *p, args, Ref<Object>(app_));
  }
  // The value of the Function F whose body is `body`.
  Variant F(const std::string& body) {
    return Run("Function F()\n" + body + "\nEnd Function", "F");
  }

  // Declared before app_, so it is built before the fakes that refer to it and destroyed after
  // them.
  std::vector<std::string> log_;
  std::shared_ptr<FakeApp> app_;
  FakeHost host_;
  Project project_;
};

TEST_F(MacroInterpreterTest, Call_FunctionBodies_Result) {
  struct Case {
    std::string body;
    Variant expected;
  };
  const Case cases[] = {
      // Literals and operators.
      {"F = 42", Variant(int16_t{42})},
      {"F = 100000", Variant(int32_t{100000})},
      {"F = 2#", Variant(2.0)},
      {"F = \"a\"\"b\"", Variant("a\"b")},
      {"F = True", Variant(true)},
      {"F = Null", Variant::Null()},
      {"F = Empty", Variant()},
      {"", Variant()},
      {"F = 2 + 3 * 4", Variant(int16_t{14})},
      {"F = (2 + 3) * 4", Variant(int16_t{20})},
      {"F = -2 * 3 - 1", Variant(int16_t{-7})},
      {"F = 10 / 4", Variant(2.5)},
      {"F = 7 \\ 2 + 7 Mod 3", Variant(int16_t{4})},
      {"F = \"n° \" & 1 & \"é\"", Variant("n° 1é")},
      {"F = 1 + \"2\"", Variant(3.0)},
      {"F = 3 > 2 And 2 > 1", Variant(true)},
      {"F = Not 1 = 2", Variant(true)},
      {"F = 1 = 2 Or 2 <= 2", Variant(true)},
      {"F = \"a\" <> \"A\"", Variant(true)},
      {"F = Null = 1", Variant::Null()},
      {"F = False And Null", Variant(false)},
      {"F = ActiveWorkbook Is Nothing", Variant(true)},
      {"F = ActiveSheet Is Application", Variant(true)},
      {"F = Range(\"A1\") Is Range(\"B1\")", Variant(false)},
      // Variables.
      {"x = 3: F = x + 1", Variant(int16_t{4})},
      {"F = neverSet", Variant()},
      {"Dim x As Long: x = \"12\": F = x", Variant(int32_t{12})},
      {"Dim x As Integer: x = 2.5: F = x", Variant(int16_t{2})},
      {"Dim s As String: s = 5: F = s", Variant("5")},
      {"Dim b As Boolean: F = b", Variant(false)},
      {"Dim d As Double: F = d", Variant(0.0)},
      {"F = y\nDim y As Long", Variant(int32_t{0})},
      {"Dim v: v = 1: v = \"x\": F = v", Variant("x")},
      {"Dim r As Object: Set r = Range(\"A1\"): r.Value = 8: F = "
       "Range(\"A1\").Value",
       Variant(int16_t{8})},
      {"Set r = Range(\"D4\"): r = 9: F = r", Variant(int16_t{9})},
      {"Range(\"A1\").Value = 3: x = Range(\"A1\"): F = x * 2",
       Variant(int16_t{6})},
      // The function's own name.
      {"F = 1: F = F + 1", Variant(int16_t{2})},
      {"F = 5: Exit Function: F = 6", Variant(int16_t{5})},
      {"Set F = Range(\"A1\"): F.Value = 1", Variant(app_->Cell("A1"))},
      // Blocks.
      {"If 1 > 2 Then\nF = 1\nElseIf 2 > 1 Then\nF = 2\nElse\nF = 3\nEnd If",
       Variant(int16_t{2})},
      {"If False Then\nF = 1\nElseIf Null Then\nF = 2\nElse\nF = 3\nEnd If",
       Variant(int16_t{3})},
      {"If True Then F = 1 Else F = 2", Variant(int16_t{1})},
      {"If \"\" = Empty Then F = 1 Else F = 2", Variant(int16_t{1})},
      {"If False Then F = 1: F = 2 Else F = 3: F = F * 2", Variant(int16_t{6})},
      {"If True Then If False Then F = 1 Else F = 2", Variant(int16_t{2})},
      {"With Range(\"C3\")\n.Value = 4\nF = .Value + 1\nEnd With",
       Variant(int16_t{5})},
      {"With Application\nWith .Range(\"C3\")\n.Value = 2\nEnd With\nF = "
       ".Range(\"C3\").Value\n"
       "End With",
       Variant(int16_t{2})},
      {"With Range(\"A1\")\nExit Function\nEnd With", Variant()},
      // Constants and functions of the language.
      {"F = xlOff", Variant(int32_t{-4146})},
      {"F = XLON + msoBarPopup", Variant(int32_t{6})},
      {"F = vbCrLf", Variant("\r\n")},
      {"F = CStr(5) & CInt(\"7\")", Variant("57")},
      {"F = CLng(2.5) + CDbl(\"0.5\")", Variant(2.5)},
      {"F = CBool(\"True\")", Variant(true)},
      {"F = CSng(1)", Variant(1.0f)},
      {"F = Len(\"été\")", Variant(int32_t{3})},
      {"F = LCase(\"ÉTÉ\") & UCase(\"b\")", Variant("étéB")},
      {"F = Trim(\"  a b  \")", Variant("a b")},
      {"F = Left(\"abc\", 2) & Left(String:=\"xyz\", Length:=1)",
       Variant("abx")},
      {"F = LCase(Null)", Variant::Null()},
      {"F = CurDir", Variant("C:\\Documents")},
      {"ChDir \"D:\\Cours\": F = CurDir()", Variant("D:\\Cours")},
      // Members of the application.
      {"F = Application.Name", Variant("Fake")},
      {"F = Range(\"A1\").Address", Variant("A1")},
      {"Cells(2, 3).Value = \"x\": F = Range(\"C2\").Value", Variant("x")},
      {"ActiveSheet.Shapes(\"Case à cocher 1\").Select: Selection.Value = "
       "xlOn: F = Selection",
       Variant(int32_t{1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // Procedures of other modules in the project are reachable by plain name, so leftovers from an
    // earlier case could answer a name this one does not define.
    project_.modules.clear();
    Variant result = F(c.body);
    EXPECT_EQ(result, c.expected) << automation::DebugString(result);
  }
}

// One Function holds every call under test and picks it by number, so the cases share the same
// helper procedures. Each run declares v anew with the value 1.
TEST_F(MacroInterpreterTest, Call_Procedures_ArgumentsBoundAndResultsReturned) {
  const std::string module =
      "Function Twice(ByVal n As Long) As Long\n"
      "  Twice = n * 2\n"
      "End Function\n"
      "Function Fact(n)\n"
      "  If n <= 1 Then Fact = 1 Else Fact = n * Fact(n - 1)\n"
      "End Function\n"
      "Sub Bump(x)\n"
      "  x = x + 1\n"
      "End Sub\n"
      "Sub NoBump(ByVal x)\n"
      "  x = x + 1\n"
      "End Sub\n"
      "Function Pair(a, Optional b = 10, Optional c As String = \"z\", "
      "Optional d)\n"
      "  Pair = a & \"/\" & b & \"/\" & c & \"/\" & IsEmpty(d)\n"
      "End Function\n"
      "Function IsEmpty(v)\n"
      "  IsEmpty = (v = Empty)\n"
      "End Function\n"
      "Function Neg(Optional n = -xlOff)\n"
      "  Neg = n\n"
      "End Function\n"
      "Function Test(which)\n"
      "  Dim v: v = 1\n"
      "  If which = 1 Then Test = Twice(\"21\")\n"
      "  If which = 2 Then Test = Fact(5)\n"
      "  If which = 3 Then Bump v: Bump v: Test = v\n"
      "  If which = 4 Then NoBump v: Test = v\n"
      "  If which = 5 Then Bump (v): Test = v\n"
      "  If which = 6 Then Call Bump(v): Test = v\n"
      "  If which = 7 Then Test = Pair(1)\n"
      "  If which = 8 Then Test = Pair(1, c:=\"y\", b:=2)\n"
      "  If which = 9 Then Test = Pair(b:=3, a:=4, d:=5)\n"
      "  If which = 10 Then Test = Neg()\n"
      "  If which = 11 Then Test = module1.Twice(4)\n"
      "  If which = 12 Then Bump Test: Bump Test\n"
      "End Function\n";
  struct Case {
    int16_t which;
    Variant expected;
  };
  // Cases 3 to 6 show sharing: Bump v twice changes the caller's variable from 1 to 3, while ByVal
  // or the parentheses in Bump (v) pass a copy and leave 1; the parentheses of Call Bump(v) belong
  // to the call, giving 2. In case 12 the Function's own name is passed by reference, so its
  // result goes from Empty to 1 to 2. Case 10 negates the constant in the default: -(-4146) is
  // 4146.
  const Case cases[] = {
      {1, Variant(int32_t{42})},   {2, Variant(int16_t{120})},
      {3, Variant(int16_t{3})},    {4, Variant(int16_t{1})},
      {5, Variant(int16_t{1})},    {6, Variant(int16_t{2})},
      {7, Variant("1/10/z/True")}, {8, Variant("1/2/y/True")},
      {9, Variant("4/3/z/False")}, {10, Variant(int32_t{4146})},
      {11, Variant(int32_t{8})},   {12, Variant(int16_t{2})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.which);
    project_.modules.clear();
    Variant result = Run(module, "Test", {Variant(c.which)});
    EXPECT_EQ(result, c.expected) << automation::DebugString(result);
  }
}

TEST_F(MacroInterpreterTest, Call_OtherModules_PublicProceduresReachable) {
  project_.modules.push_back(ParseModule(
      "Function Shared()\nShared = \"shared\"\nEnd Function\n"
      "Private Function Hidden()\nHidden = \"hidden\"\nEnd Function\n",
      "module2"));
  // Shared is found twice, by plain name after the running module has been searched, and through
  // its module's name.
  EXPECT_EQ(
      Run("Function F()\nF = Shared & module2.Shared()\nEnd Function", "F"),
      Variant("sharedshared"));
  // Drops the module1 the first run added and keeps module2 for the second.
  project_.modules.pop_back();
  // A Private procedure named through another module raises 438, just as one that does not exist
  // would.
  automation::ExpectRaises(
      [&] { Run("Function F()\nF = module2.Hidden\nEnd Function", "F"); }, 438,
      kSource);
}

TEST_F(MacroInterpreterTest, Call_Statements_MembersInvokedByNameAndKind) {
  struct Case {
    std::string statements;
    std::vector<std::string> log;
  };
  // The logs fix the order of evaluation. The assigned value is read before the target, so copying
  // A1 to B1 logs A1 first. Range("A1") = 5 reads the reference and then puts its default member.
  // Set takes the object without reading Value, and so does an argument, which is why
  // Workbooks.Open Range("A1") logs an object.
  const Case cases[] = {
      {"Range(\"A1\").Select", {"Range get (A1)", "Select call"}},
      {"Range(\"A1\").Value = 5", {"Range get (A1)", "Value put (5)"}},
      {"Range(\"A1\") = 5", {"Range get (A1)", "Value put (5)"}},
      {"x = Range(\"A1\").Value", {"Range get (A1)", "Value get"}},
      {"x = Range(\"A1\")", {"Range get (A1)", "Value get"}},
      {"Set x = Range(\"A1\")", {"Range get (A1)"}},
      {"Range(\"B1\").Value = Range(\"A1\")",
       {"Range get (A1)", "Value get", "Range get (B1)", "Value put ()"}},
      {"Cells(1, 2).Value = \"x\"", {"Cells get (1, 2)", "Value put (x)"}},
      {"Workbooks.Open Filename:=\"x.xls\"",
       {"Workbooks get", "Open call (Filename:=x.xls)"}},
      {"Workbooks.Open \"x.xls\", True",
       {"Workbooks get", "Open call (x.xls, True)"}},
      {"Call Workbooks.Open(\"x.xls\")",
       {"Workbooks get", "Open call (x.xls)"}},
      {"Application.Range(\"B2\").Select",
       {"Application get", "Range get (B2)", "Select call"}},
      {"ActiveSheet.Shapes(\"Case à cocher 1\").Select\nSelection.Value = xlOn",
       {"ActiveSheet get", "Shapes get (Case à cocher 1)", "Select call",
        "Selection get", "Value put (1)"}},
      {"With Range(\"A1\")\n.Value = 1\n.Select\nEnd With",
       {"Range get (A1)", "Value put (1)", "Select call"}},
      {"Application.Run \"Book.xls!M\", 1, \"a\"",
       {"Application get", "Run call (Book.xls!M, 1, a)"}},
      {"x = Application.Run(\"M\")", {"Application get", "Run get (M)"}},
      {"Workbooks.Open Range(\"A1\")",
       {"Workbooks get", "Range get (A1)", "Open call (<object>)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statements);
    project_.modules.clear();
    log_.clear();
    // Earlier cases leave 5 or 1 in A1, while the copy to B1 expects to put Empty. Reaching the
    // cell directly from C++ adds nothing to the log.
    app_->Cell("A1")->value = Variant();
    Run("Sub M()\n" + c.statements + "\nEnd Sub", "M");
    EXPECT_EQ(log_, c.log);
  }
}

TEST_F(MacroInterpreterTest, Call_Folders_AskTheHost) {
  project_.modules.push_back(
      ParseModule("Sub ChangeRep(Dossier)\n"
                  "  ChDrive Dossier\n"
                  "  ChDir Dossier\n"
                  "End Sub\n"
                  "Function GetRep()\n"
                  "  GetRep = CurDir\n"
                  "End Function\n",
                  "module1"));
  const Module& m = project_.modules[0];
  // One interpreter and one host serve both calls: the folder set by the first must be found by
  // the second, which shows that it lives in the host.
  Interpreter interpreter(host_);
  Variant folder("D:\\Cours\\Excel");
  EXPECT_EQ(interpreter.Call(project_, m, *m.Find("ChangeRep"),
                             std::span(&folder, 1), Ref<Object>(app_)),
            Variant());
  EXPECT_EQ(
      interpreter.Call(project_, m, *m.Find("GetRep"), {}, Ref<Object>(app_)),
      folder);
  // ChDrive receives the whole path, not just its letter, and CurDir without an argument asks the
  // host with an empty drive.
  EXPECT_EQ(host_.calls,
            (std::vector<std::string>{"ChDrive(D:\\Cours\\Excel)",
                                      "ChDir(D:\\Cours\\Excel)", "CurDir()"}));
}

TEST_F(MacroInterpreterTest, Call_FaultyMacros_RaiseWholeErrors) {
  struct Case {
    std::string body;  // of Function F
    int32_t number;
    std::string source;
    std::string description;  // empty: the standard text
  };
  // The source tells who raised the error: VBAProject for the language and its built-in functions,
  // K57260 for the dispatch tables, Fake for the object's own. 40000 overflows an Integer, whose
  // largest value is 32767. Nothing gives 91 where a value that is no object gives 424. For G,
  // with its single parameter a, a second positional argument or a given twice is 450, an unknown
  // name 448 and a missing argument 449.
  const Case cases[] = {
      {"F = 1 / 0", 11, "VBAProject", ""},
      {"F = \"a\" * 2", 13, "VBAProject", ""},
      {"Dim n As Long: n = \"abc\"", 13, "VBAProject", ""},
      {"Dim n As Integer: n = 40000", 6, "VBAProject", ""},
      {"If \"maybe\" Then F = 1", 13, "VBAProject", ""},
      {"Dim r As Range: r.Value = 1", 91, "VBAProject", ""},
      {"Dim r As Range: r = 1", 91, "VBAProject", ""},
      {"x = 5: x.Value = 1", 424, "VBAProject", ""},
      {"F = neverSet.Value", 424, "VBAProject", ""},
      {"Set x = 5", 424, "VBAProject", ""},
      {"Dim n As Long: Set n = Range(\"A1\")", 13, "VBAProject", ""},
      {"With 5\nEnd With", 424, "VBAProject", ""},
      {"F = ActiveWorkbook.Name", 91, "VBAProject", ""},
      {"F = 1 Is Nothing", 424, "VBAProject", ""},
      {"F = module1", 424, "VBAProject", ""},
      {"x = 1: x", 438, "VBAProject", ""},
      {"F = G()", 449, "VBAProject", ""},
      {"F = G(1, 2)", 450, "VBAProject", ""},
      {"F = G(1, a:=2)", 450, "VBAProject", ""},
      {"F = G(b:=1)", 448, "VBAProject", ""},
      {"F = G(1)", 13, "VBAProject", ""},
      {"F = Left(\"a\")", 449, "VBAProject", ""},
      {"F = Left(\"a\", -1)", 5, "VBAProject", ""},
      {"F = CLng(\"x\")", 13, "VBAProject", ""},
      {"F = Range(\"A1\").Nope", 438, "K57260", ""},
      {"Foo 1", 438, "K57260", ""},
      {"F = Range()", 450, "K57260", ""},
      {"ActiveSheet.Shapes(\"Case à cocher 9\").Select", -2147024809, "Fake",
       "The item with the specified name wasn't found."},
      {"ChDir \"missing\"", 76, "VBAProject", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    project_.modules.clear();
    automation::ExpectRaises(
        [&] {
          // G goes into every module, so the cases that call it have one required object parameter
          // to bind against; the others ignore it.
          Run("Function F()\n" + c.body +
                  "\nEnd Function\nFunction G(a As Object)\nEnd Function",
              "F");
        },
        c.number, c.source, c.description);
  }
}

TEST_F(MacroInterpreterTest, Call_OptionExplicit_UnknownNamesReachTheRoot) {
  // With Option Explicit the root's 438 comes through with its own source; without it, the same
  // expression gives Empty.
  automation::ExpectRaises(
      [&] {
        Run("Option Explicit\nFunction F()\nF = neverSet\nEnd Function", "F");
      },
      438, "K57260");
}

// Arguments given from C++ are bound by position in Interpreter::Call, apart from the binding of
// calls written in a macro, so the conversions and error numbers are checked again here.
TEST_F(MacroInterpreterTest, Call_ArgumentsFromTheCaller_ConvertedOrRefused) {
  const std::string module =
      "Function F(n As Long, Optional s As String = \"d\")\nF = n & s\nEnd "
      "Function\n";
  // The text "12" becomes the Long 12 on entry and the omitted s takes its default, hence "12d".
  EXPECT_EQ(Run(module, "F", {Variant("12")}), Variant("12d"));
  project_.modules.clear();
  automation::ExpectRaises([&] { Run(module, "F", {}); }, 449, kSource);
  project_.modules.clear();
  automation::ExpectRaises(
      [&] {
        Run(module, "F", {Variant(1), Variant(2), Variant(3)});
      },
      450, kSource);
  project_.modules.clear();
  automation::ExpectRaises([&] { Run(module, "F", {Variant("x")}); }, 13,
                           kSource);
}

TEST_F(MacroInterpreterTest, Call_RunawayRecursion_OutOfStackSpace) {
  // The default limits apply. Each level holds one or two blocks or expressions open, so the 64
  // nested calls run out long before the 1024 levels of nesting.
  automation::ExpectRaises([&] { Run("Sub R()\nR\nEnd Sub", "R"); }, 28,
                           kSource);
  project_.modules.clear();
  automation::ExpectRaises(
      [&] {
        // R with arguments is a new call even inside R, where the bare name would mean its result.
        Run("Function R(n)\nR = R(n + 1)\nEnd Function", "R",
            {Variant(int16_t{0})});
      },
      28, kSource);
}

TEST_F(MacroInterpreterTest, Call_DepthBound_ReachedExactly) {
  const std::string module = "Sub R(n)\nIf n > 1 Then R n - 1\nEnd Sub";
  Limits limits;
  limits.max_depth = 10;
  // R 10 calls itself down to 1, which makes exactly 10 calls, the bound. R 11 needs an eleventh
  // and is refused.
  EXPECT_EQ(Run(module, "R", {Variant(int16_t{10})}, limits), Variant());
  project_.modules.clear();
  automation::ExpectRaises(
      [&] { Run(module, "R", {Variant(int16_t{11})}, limits); }, 28, kSource);
}

// Chains as long as the parser takes evaluate; deeper evaluation, in one
// tree or across nested calls, raises 28 before the stack runs out.
TEST_F(MacroInterpreterTest, Call_DeepExpressions_BoundedLikeCalls) {
  std::string ones;  // " & 1", 255 times
  std::string members = "Application";
  for (int i = 0; i < 255; ++i) {
    ones += " & 1";
    members += ".Application";
  }
  // 256 ones joined by 255 operators hold 257 levels open at the deepest operand, counting the
  // procedure's block: well within the default 1024.
  EXPECT_EQ(F("F = 1" + ones), Variant(std::string(256, '1')));
  project_.modules.clear();
  EXPECT_EQ(F("F = " + members + ".Name"), Variant("Fake"));

  Limits limits;
  // Eight ones need exactly 9 levels: the block, seven additions nested to the left and the
  // innermost literal. A ninth one adds a tenth level and raises 28.
  limits.max_nesting = 9;
  project_.modules.clear();
  EXPECT_EQ(Run("Function F()\nF = 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1\nEnd Function",
                "F", {}, limits),
            Variant(int16_t{8}));
  project_.modules.clear();
  automation::ExpectRaises(
      [&] {
        Run("Function F()\nF = 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1\nEnd "
            "Function",
            "F", {}, limits);
      },
      28, kSource);
  // Each call holds a long chain open while it calls the next, or deep
  // blocks: blocks count as expressions do.
  project_.modules.clear();
  automation::ExpectRaises(
      [&] {
        // The recursive call is the innermost operand, so each call keeps 258 levels open: two
        // blocks, 255 operators and the call itself. Three calls use 774 and the fourth passes
        // 1024. Starting from 60 would make 61 calls, under the call bound of 64, so nesting is
        // what stops it.
        Run("Function R(n)\nIf n > 0 Then R = R(n - 1)" + ones +
                "\nEnd Function",
            "R", {Variant(int16_t{60})});
      },
      28, kSource);
  std::string nested = "Function R(n)\n";
  // Here a call holds 58 levels: its body, 56 If blocks and the call expression. Seventeen calls
  // use 986 and the eighteenth goes over 1024, while the 51 calls that 50 asks for would fit the
  // call bound.
  for (int i = 0; i < 56; ++i) nested += "If n > 0 Then\n";
  nested += "R = R(n - 1)\n";
  for (int i = 0; i < 56; ++i) nested += "End If\n";
  project_.modules.clear();
  automation::ExpectRaises(
      [&] { Run(nested + "End Function", "R", {Variant(int16_t{50})}); }, 28,
      kSource);
}

TEST_F(MacroInterpreterTest, Call_TooManySteps_UserInterrupt) {
  // Each call doubles the work: far beyond the bound without ever going deep.
  const std::string module =
      "Sub Spread(n)\n"
      "  If n > 0 Then\n"
      "    Spread n - 1\n"
      "    Spread n - 1\n"
      "  End If\n"
      "End Sub\n";
  // Spread 40 is only 41 calls deep, so neither depth bound can stop it first. Spread 3 makes 15
  // calls: seven cost 4 steps each and the eight with n = 0 cost 2, or 44 in all, far below 1000.
  Limits limits;
  limits.max_steps = 1000;
  automation::ExpectRaises(
      [&] { Run(module, "Spread", {Variant(int16_t{40})}, limits); }, 18,
      kSource);
  project_.modules.clear();
  EXPECT_EQ(Run(module, "Spread", {Variant(int16_t{3})}, limits), Variant());
}

TEST_F(MacroInterpreterTest, Call_AfterABound_NextRunStartsAfresh) {
  project_.modules.push_back(ParseModule(
      "Sub R()\nR\nEnd Sub\nFunction Ok()\nOk = 1\nEnd Function\nSub Steps(n)\n"
      "If n > 0 Then Steps n - 1: Steps n - 1\nEnd Sub",
      "module1"));
  const Module& m = project_.modules[0];
  Limits limits;
  limits.max_steps = 500;
  // Kept for all four calls, since the point is what a failed run leaves behind in it.
  Interpreter interpreter(host_, limits);
  Ref<Object> root(app_);
  Variant many(int16_t{20});
  // Runs out of depth first: 64 calls at 2 steps each use 128 of the 500 steps. The depth counts
  // go back to zero as the error unwinds, which the next call depends on.
  automation::ExpectRaises(
      [&] { interpreter.Call(project_, m, *m.Find("R"), {}, root); }, 28,
      kSource);
  EXPECT_EQ(interpreter.Call(project_, m, *m.Find("Ok"), {}, root),
            Variant(int16_t{1}));
  // Leaves the step count above its bound. Ok can succeed afterwards only because a call starting
  // at depth zero resets that count.
  automation::ExpectRaises(
      [&] {
        interpreter.Call(project_, m, *m.Find("Steps"), std::span(&many, 1),
                         root);
      },
      18, kSource);
  EXPECT_EQ(interpreter.Call(project_, m, *m.Find("Ok"), {}, root),
            Variant(int16_t{1}));
}

TEST_F(MacroInterpreterTest, Call_MacroRunAgainThroughTheRoot_SharesTheBounds) {
  project_.modules.push_back(
      ParseModule("Sub Again()\n  Application.Run \"Again\"\nEnd Sub\n"
                  "Function Inner(n)\n  Inner = n * 3\nEnd Function\n"
                  "Function Outer()\n  Outer = Application.Run(\"Inner\", 2) + "
                  "1\nEnd Function\n",
                  "module1"));
  const Module& m = project_.modules[0];
  Interpreter interpreter(host_);
  Ref<Object> root(app_);
  // Runs the named macro on the same interpreter, so the nested call adds to the depth and steps
  // of the one in progress. The first argument is the macro's name and is cut off before the rest
  // are passed on. Outer gets 2 * 3 = 6 back and adds 1.
  app_->run = [&](const std::vector<Variant>& args) {
    const Procedure* p = m.Find(automation::CStr(args[0]));
    return interpreter.Call(project_, m, *p, std::span(args).subspan(1), root);
  };
  EXPECT_EQ(interpreter.Call(project_, m, *m.Find("Outer"), {}, root),
            Variant(int16_t{7}));
  // Each round passes through the application and back, yet it still counts as a nested call. With
  // a new interpreter per round the depth would restart each time and the recursion would not be
  // stopped.
  automation::ExpectRaises(
      [&] { interpreter.Call(project_, m, *m.Find("Again"), {}, root); }, 28,
      kSource);
  // The function holds references to locals of this test, while the application belongs to the
  // fixture and outlives them.
  app_->run = nullptr;
}

}  // namespace
}  // namespace sim::macros
