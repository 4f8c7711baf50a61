// The syntax tree of a macro module as the parser builds it and the interpreter
// runs it. A module owns its procedures, a procedure its statements, a
// statement its expressions; nothing points back up. Names are kept as written;
// the language compares them without regard to letter case (`SameName`).
#ifndef K57260_SIM_MACROS_AST_H_
#define K57260_SIM_MACROS_AST_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "automation/variant.h"
#include "sim/macros/syntax_error.h"

namespace sim::macros {

// Names of the language (variables, procedures, modules, members) ignore letter
// case.
bool SameName(std::string_view a, std::string_view b);

// The declared type of a variable, parameter or function result. Any class name
// (Range, Worksheet, Object …) declares an object variable.
enum class ValueType {
  kVariant,
  kBoolean,
  kInteger,
  kLong,
  kSingle,
  kDouble,
  kString,
  kObject
};

enum class UnaryOp { kNot, kNegate, kPlus };

enum class BinaryOp {
  kOr,
  kAnd,
  kEqual,
  kNotEqual,
  kLess,
  kLessEqual,
  kGreater,
  kGreaterEqual,
  kIs,
  kConcat,
  kAdd,
  kSubtract,
  kModulo,
  kIntDivide,
  kMultiply,
  kDivide,
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

// One argument of a call: positional when `name` is empty, named
// (`Filename:=…`) otherwise.
struct CallArg {
  std::string name;
  ExprPtr value;
};

enum class ExprKind {
  kLiteral,  // value
  kName,     // name, optionally called with args: an unqualified name
  kMember,   // object.name, optionally called with args; no object: the With
             // object
  kParen,    // (operand): a value, never a variable passed by reference
  kUnary,    // unary operand
  kBinary,   // left binary right
};

struct Expr {
  Expr() = default;
  Expr(Expr&&) = default;
  Expr& operator=(Expr&&) = default;
  // Destroys the subtree without recursion: chains may be long.
  ~Expr();

  ExprKind kind = ExprKind::kLiteral;
  Position position;
  automation::Variant value;
  std::string name;
  ExprPtr object;       // kMember; nullptr for a member of the With object
  bool called = false;  // written with an argument list, "()" included
  std::vector<CallArg> args;
  UnaryOp unary = UnaryOp::kNot;
  BinaryOp binary = BinaryOp::kOr;
  ExprPtr operand;  // kParen, kUnary
  ExprPtr left;     // kBinary
  ExprPtr right;    // kBinary
};

struct Stmt;
using Block = std::vector<Stmt>;

struct Declaration {
  std::string name;
  ValueType type = ValueType::kVariant;
  Position position;
};

// One branch of an If: its condition (none for Else) and its statements.
struct Branch {
  ExprPtr condition;
  Block body;
};

enum class StmtKind {
  kDim,     // declarations
  kAssign,  // target = value (a Let)
  kSet,     // Set target = value
  kCall,    // call: a kName or kMember, its arguments in call->args
  kIf,      // branches, in order; the last one may be an Else
  kWith,    // With object: body
  kExit,    // Exit Sub / Exit Function (the parser checked it matches the
            // procedure)
};

struct Stmt {
  StmtKind kind = StmtKind::kCall;
  Position position;
  std::vector<Declaration> declarations;
  ExprPtr target;  // kAssign, kSet: a kName or kMember
  ExprPtr value;   // kAssign, kSet
  ExprPtr call;    // kCall
  std::vector<Branch> branches;
  ExprPtr object;  // kWith
  Block body;      // kWith
};

struct Parameter {
  std::string name;
  bool by_ref = true;
  bool optional = false;
  ValueType type = ValueType::kVariant;
  ExprPtr default_value;  // Optional only; a literal or a named constant, maybe
                          // negated
  Position position;
};

enum class ProcedureKind { kSub, kFunction };

struct Procedure {
  ProcedureKind kind = ProcedureKind::kSub;
  bool is_private = false;
  std::string name;
  std::vector<Parameter> parameters;
  ValueType result_type = ValueType::kVariant;  // Function only
  Block body;
  Position position;
};

struct Module {
  std::string name;
  bool option_explicit = false;
  std::vector<Procedure> procedures;

  // The procedure named `name`, or nullptr.
  const Procedure* Find(std::string_view name) const;
};

}  // namespace sim::macros

#endif  // K57260_SIM_MACROS_AST_H_
