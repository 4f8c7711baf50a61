#include "sim/macros/interpreter.h"

#include <memory>
#include <optional>
#include <utility>

#include "automation/error.h"
#include "automation/strings.h"
#include "sim/macros/constants.h"
#include "sim/macros/operators.h"

namespace sim::macros {

using automation::Argument;
using automation::CallKind;
using automation::Error;
using automation::Object;
using automation::Ref;
using automation::Variant;

const Module* Project::FindModule(std::string_view name) const {
  for (const Module& m : modules) {
    if (SameName(m.name, name)) return &m;
  }
  return nullptr;
}

Interpreter::Interpreter(MacroHost& host, Limits limits)
    : host_(host), limits_(limits) {}

namespace {

// Runs an operation of the language itself: its errors are the macro's own.
template <class F>
auto Own(F&& operation) -> decltype(operation()) {
  try {
    return std::forward<F>(operation)();
  } catch (const Error& e) {
    throw e.WithSource(std::string(kMacroErrorSource));
  }
}

Error OwnError(Error (*factory)(std::string_view)) {
  return factory(kMacroErrorSource);
}

// A variable: its value and declared type. Shared between caller and callee for
// an argument passed by reference.
struct Slot {
  Variant value;
  ValueType type = ValueType::kVariant;
};
using SlotPtr = std::shared_ptr<Slot>;

Variant InitialValue(ValueType type) {
  switch (type) {
    case ValueType::kVariant:
      return Variant();
    case ValueType::kBoolean:
      return Variant(false);
    case ValueType::kInteger:
      return Variant(int16_t{0});
    case ValueType::kLong:
      return Variant(int32_t{0});
    case ValueType::kSingle:
      return Variant(0.0f);
    case ValueType::kDouble:
      return Variant(0.0);
    case ValueType::kString:
      return Variant("");
    case ValueType::kObject:
      return Variant(std::shared_ptr<Object>());
  }
  throw automation::InternalError("unknown value type");
}

// A value stored into a variable of a simple type takes that type.
Variant Convert(const Variant& value, ValueType type) {
  return Own([&]() -> Variant {
    switch (type) {
      case ValueType::kVariant:
        return value;
      case ValueType::kBoolean:
        return Variant(automation::CBool(value));
      case ValueType::kInteger:
        return Variant(automation::CInt(value));
      case ValueType::kLong:
        return Variant(automation::CLng(value));
      case ValueType::kSingle:
        return Variant(automation::CSng(value));
      case ValueType::kDouble:
        return Variant(automation::CDbl(value));
      case ValueType::kString:
        return Variant(automation::CStr(value));
      case ValueType::kObject:
        break;
    }
    throw automation::InternalError("conversion to an object type");
  });
}

// The object a value refers to: 91 for Nothing, 424 for a value that is no
// object.
std::shared_ptr<Object> RequireObject(const Variant& v) {
  if (!v.IsObject()) throw OwnError(&Error::ObjectRequired);
  if (!v.object()) throw OwnError(&Error::ObjectNotSet);
  return v.object();
}

// Objects stand for their default member where a value is needed, which for the
// objects of the spreadsheet application is their Value.
constexpr std::string_view kDefaultMember = "Value";
// An object variable called with arguments, `v(1)`, reaches its collection
// item.
constexpr std::string_view kItemMember = "Item";

// For each parameter, the index of the argument given for it, or nullopt:
// positional arguments in order, then named ones by name. 450 for too many
// positional arguments, 448 for a name no parameter has, 449 for a required
// parameter left out.
template <class NameOf>
std::vector<std::optional<size_t>> Bind(size_t parameter_count, size_t required,
                                        NameOf name_of,
                                        const std::vector<std::string>& names) {
  std::vector<std::optional<size_t>> bound(parameter_count);
  size_t position = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) {
      if (position >= parameter_count) throw OwnError(&Error::WrongArguments);
      bound[position++] = i;
      continue;
    }
    size_t p = 0;
    while (p < parameter_count && !SameName(name_of(p), names[i])) ++p;
    if (p == parameter_count) throw OwnError(&Error::NamedArgumentNotFound);
    if (bound[p]) throw OwnError(&Error::WrongArguments);
    bound[p] = i;
  }
  for (size_t p = 0; p < required; ++p) {
    if (!bound[p]) throw OwnError(&Error::ArgumentNotOptional);
  }
  return bound;
}

// The functions and statements of the language that are not members of the
// application.
struct Builtin {
  std::string_view name;
  std::vector<std::string_view> parameters;
  size_t required;
  Variant (*run)(MacroHost& host, const std::vector<Variant>& args);
};

// Text functions give Null for Null, as the language's do.
template <class F>
Variant TextFunction(const Variant& v, F f) {
  if (v.IsNull()) return Variant::Null();
  return f(automation::CStr(v));
}

const std::vector<Builtin>& Builtins() {
  using Args = const std::vector<Variant>&;
  static const std::vector<Builtin> builtins = {
      {"CurDir",
       {"Drive"},
       0,
       [](MacroHost& h, Args a) {
         return Variant(
             h.CurDir(a[0].IsEmpty() ? std::string() : automation::CStr(a[0])));
       }},
      {"ChDir",
       {"Path"},
       1,
       [](MacroHost& h, Args a) {
         h.ChDir(automation::CStr(a[0]));
         return Variant();
       }},
      {"ChDrive",
       {"Drive"},
       1,
       [](MacroHost& h, Args a) {
         h.ChDrive(automation::CStr(a[0]));
         return Variant();
       }},
      {"CStr",
       {"Expression"},
       1,
       [](MacroHost&, Args a) { return Variant(CStr(a[0])); }},
      {"CLng",
       {"Expression"},
       1,
       [](MacroHost&, Args a) { return Variant(CLng(a[0])); }},
      {"CInt",
       {"Expression"},
       1,
       [](MacroHost&, Args a) { return Variant(CInt(a[0])); }},
      {"CSng",
       {"Expression"},
       1,
       [](MacroHost&, Args a) { return Variant(CSng(a[0])); }},
      {"CDbl",
       {"Expression"},
       1,
       [](MacroHost&, Args a) { return Variant(CDbl(a[0])); }},
      {"CBool",
       {"Expression"},
       1,
       [](MacroHost&, Args a) { return Variant(CBool(a[0])); }},
      {"LCase",
       {"String"},
       1,
       [](MacroHost&, Args a) {
         return TextFunction(a[0], [](const std::string& s) {
           return Variant(automation::LCase(s));
         });
       }},
      {"UCase",
       {"String"},
       1,
       [](MacroHost&, Args a) {
         return TextFunction(a[0], [](const std::string& s) {
           return Variant(automation::UCase(s));
         });
       }},
      {"Trim",
       {"String"},
       1,
       [](MacroHost&, Args a) {
         return TextFunction(a[0], [](const std::string& s) {
           return Variant(automation::Trim(s));
         });
       }},
      {"Len",
       {"Expression"},
       1,
       [](MacroHost&, Args a) {
         return TextFunction(a[0], [](const std::string& s) {
           return Variant(automation::Len(s));
         });
       }},
      {"Left",
       {"String", "Length"},
       2,
       [](MacroHost&, Args a) {
         int32_t n = automation::CLng(a[1]);
         if (n < 0) throw Error::InvalidProcedureCall();
         return TextFunction(a[0], [n](const std::string& s) {
           return Variant(automation::Left(s, n));
         });
       }},
  };
  return builtins;
}

const Builtin* FindBuiltin(std::string_view name) {
  for (const Builtin& b : Builtins()) {
    if (SameName(b.name, name)) return &b;
  }
  return nullptr;
}

// The value of an Optional parameter left out: its default (a constant the
// parser checked), or the initial value of its type.
Variant MissingArgument(const Parameter& param) {
  const Expr* d = param.default_value.get();
  if (!d) return InitialValue(param.type);
  if (d->kind == ExprKind::kLiteral) return d->value;
  return Own([&] { return Negate(d->operand->value); });
}

// A parameter's variable holding `v`: 13 for a value that is no object given to
// an object parameter; otherwise converted to the parameter's type.
SlotPtr NewSlot(const Parameter& param, const Variant& v) {
  auto slot =
      std::make_shared<Slot>(Slot{InitialValue(param.type), param.type});
  if (param.type == ValueType::kObject) {
    if (!v.IsObject()) throw OwnError(&Error::TypeMismatch);
    slot->value = v;
  } else {
    slot->value = Convert(v, param.type);
  }
  return slot;
}

enum class Flow { kNormal, kExit };

// One level more of a bounded depth (of calls, of expressions) for as long as
// it lives; 28 "Out of stack space" beyond `limit`.
class Deeper {
 public:
  Deeper(int32_t& depth, int32_t limit) : depth_(depth) {
    if (depth_ >= limit) throw OwnError(&Error::OutOfStackSpace);
    ++depth_;
  }
  Deeper(const Deeper&) = delete;
  Deeper& operator=(const Deeper&) = delete;
  ~Deeper() { --depth_; }

 private:
  int32_t& depth_;
};

}  // namespace

// One procedure being run: its variables, its With objects, and the statements
// it runs.
class Execution {
  Execution(Interpreter& interpreter, const Project& project,
            const Module& module, const Procedure& procedure,
            const Ref<Object>& root)
      : interpreter_(interpreter),
        project_(project),
        module_(module),
        procedure_(procedure),
        root_(root) {}

 public:
  // Runs `procedure` with its arguments bound (one slot per parameter, shared
  // with the caller for a variable passed by reference), within the
  // interpreter's bounds.
  static Variant Enter(Interpreter& interpreter, const Project& project,
                       const Module& module, const Procedure& procedure,
                       std::vector<SlotPtr> arguments,
                       const Ref<Object>& root) {
    Deeper deeper(interpreter.depth_, interpreter.limits_.max_depth);
    Execution execution(interpreter, project, module, procedure, root);
    execution.Step();
    return execution.Run(std::move(arguments));
  }

 private:
  Variant Run(std::vector<SlotPtr> arguments) {
    for (size_t i = 0; i < procedure_.parameters.size(); ++i) {
      variables_.emplace_back(procedure_.parameters[i].name,
                              std::move(arguments[i]));
    }
    if (procedure_.kind == ProcedureKind::kFunction) {
      result_ = std::make_shared<Slot>(
          Slot{InitialValue(procedure_.result_type), procedure_.result_type});
    }
    // Declarations hold for the whole procedure, wherever the Dim stands.
    DeclareAll(procedure_.body);
    Exec(procedure_.body);
    return result_ ? result_->value : Variant();
  }

 private:
  // ---- Variables ----
  void DeclareAll(const Block& block) {
    for (const Stmt& s : block) {
      for (const Declaration& d : s.declarations) {
        if (!FindVariable(d.name)) {
          variables_.emplace_back(d.name, std::make_shared<Slot>(Slot{
                                              InitialValue(d.type), d.type}));
        }
      }
      for (const Branch& b : s.branches) DeclareAll(b.body);
      DeclareAll(s.body);
    }
  }

  // The variable named `name`; with `result`, the Function's own name stands
  // for its result.
  SlotPtr FindVariable(std::string_view name, bool result = false) const {
    for (const auto& [n, slot] : variables_) {
      if (SameName(n, name)) return slot;
    }
    if (result && result_ && SameName(procedure_.name, name)) return result_;
    return nullptr;
  }

  SlotPtr ImplicitVariable(const std::string& name) {
    auto slot = std::make_shared<Slot>();
    variables_.emplace_back(name, slot);
    return slot;
  }

  // Let: a value into a variable, converted to its type; into an object
  // variable, through the object's default member.
  void Let(Slot& slot, const Variant& value) {
    if (slot.type == ValueType::kObject) {
      PutDefault(slot.value, value);
      return;
    }
    slot.value = Convert(value, slot.type);
  }

  void SetObject(Slot& slot, const Variant& value) {
    if (slot.type != ValueType::kVariant && slot.type != ValueType::kObject) {
      throw OwnError(&Error::TypeMismatch);
    }
    slot.value = value;
  }

  // ---- Statements ----
  void Step(int64_t count = 1) {
    interpreter_.steps_ += count;
    if (interpreter_.steps_ > interpreter_.limits_.max_steps) {
      throw OwnError(&Error::UserInterrupt);
    }
  }

  // A text an operator built. Texts are bounded, and building a long one costs
  // steps as copying it costs time: without both, a macro that doubles a text
  // in a few nested calls exhausts the memory of the whole desktop, and one
  // that copies a long text in every statement runs for minutes within the
  // bound on steps.
  void BuiltText(const std::string& text) {
    if (static_cast<int64_t>(text.size()) > interpreter_.limits_.max_text_bytes)
      throw OwnError(&Error::OutOfStringSpace);
    if (int64_t kibibytes = static_cast<int64_t>(text.size() >> 10))
      Step(kibibytes);
  }

  // One block or expression more being run. Running recurses through the
  // trees of statements and expressions, and the calls they make run trees of
  // their own: the depth of all of them together is bounded, as the depth of
  // calls is, so that whatever the parser accepts ends with an error before
  // the end of the stack.
  Deeper Nested() {
    return Deeper(interpreter_.nesting_, interpreter_.limits_.max_nesting);
  }

  Flow Exec(const Block& block) {
    Deeper deeper = Nested();
    for (const Stmt& s : block) {
      Step();
      if (ExecOne(s) == Flow::kExit) return Flow::kExit;
    }
    return Flow::kNormal;
  }

  Flow ExecOne(const Stmt& s) {
    switch (s.kind) {
      case StmtKind::kDim:
        return Flow::kNormal;
      case StmtKind::kAssign:
        Assign(*s.target, Value(*s.value), false);
        return Flow::kNormal;
      case StmtKind::kSet: {
        Variant v = Eval(*s.value);
        if (!v.IsObject()) throw OwnError(&Error::ObjectRequired);
        Assign(*s.target, v, true);
        return Flow::kNormal;
      }
      case StmtKind::kCall:
        CallStatement(*s.call);
        return Flow::kNormal;
      case StmtKind::kIf:
        for (const Branch& b : s.branches) {
          if (!b.condition ||
              Own([&] { return automation::IsTrue(Value(*b.condition)); })) {
            return Exec(b.body);
          }
        }
        return Flow::kNormal;
      case StmtKind::kWith: {
        Variant object = Eval(*s.object);
        RequireObject(object);
        with_.push_back(std::move(object));
        Flow flow = Exec(s.body);
        with_.pop_back();
        return flow;
      }
      case StmtKind::kExit:
        return Flow::kExit;
    }
    throw automation::InternalError("unknown statement");
  }

  // A plain name is a variable, declared or not; a member is a property put. A
  // value given to a reference with arguments (`Range("A1") = 5`, `v(1) = 5`)
  // goes to the default member of the object the reference reads.
  void Assign(const Expr& target, const Variant& value, bool is_set) {
    if (target.kind == ExprKind::kName && !target.called) {
      SlotPtr slot = FindVariable(target.name, true);
      if (!slot) slot = ImplicitVariable(target.name);
      is_set ? SetObject(*slot, value) : Let(*slot, value);
      return;
    }
    if (target.called && !is_set) {
      PutDefault(Eval(target), value);
      return;
    }
    std::vector<Argument> args = Arguments(target.args);
    args.push_back({"", value});
    if (target.kind == ExprKind::kName) {
      if (FindVariable(target.name)) throw OwnError(&Error::ObjectRequired);
      root_->Invoke(target.name, CallKind::kPut, args);
      return;
    }
    ObjectOf(target)->Invoke(target.name, CallKind::kPut, args);
  }

  static void PutDefault(const Variant& object, const Variant& value) {
    Argument a{"", value};
    RequireObject(object)->Invoke(kDefaultMember, CallKind::kPut,
                                  std::span(&a, 1));
  }

  // ---- Calls ----
  void CallStatement(const Expr& call) {
    if (call.kind == ExprKind::kName) {
      if (FindVariable(call.name)) throw OwnError(&Error::NotSupported);
      if (Found f = FindProcedure(call.name); f.procedure) {
        CallProcedure(*f.module, *f.procedure, call.args);
        return;
      }
      if (const Builtin* b = FindBuiltin(call.name)) {
        CallBuiltin(*b, call.args);
        return;
      }
      root_->Invoke(call.name, CallKind::kMethod, Arguments(call.args));
      return;
    }
    if (Found f = QualifiedProcedure(call); f.procedure) {
      CallProcedure(*f.module, *f.procedure, call.args);
      return;
    }
    ObjectOf(call)->Invoke(call.name, CallKind::kMethod, Arguments(call.args));
  }

  // An unqualified procedure: of this module first, then the Public ones of the
  // others.
  struct Found {
    const Module* module = nullptr;
    const Procedure* procedure = nullptr;
  };
  Found FindProcedure(std::string_view name) const {
    if (const Procedure* p = module_.Find(name)) return {&module_, p};
    for (const Module& m : project_.modules) {
      if (&m == &module_) continue;
      const Procedure* p = m.Find(name);
      if (p && !p->is_private) return {&m, p};
    }
    return {};
  }

  // `module1.Macro`: the module named before the dot, when that name is not a
  // variable.
  const Module* QualifyingModule(const Expr& member) const {
    const Expr* object = member.object.get();
    if (!object || object->kind != ExprKind::kName || object->called ||
        FindVariable(object->name)) {
      return nullptr;
    }
    return project_.FindModule(object->name);
  }
  // The procedure `module1.Macro` names; 438 when that module has no such
  // Public one.
  Found QualifiedProcedure(const Expr& member) const {
    const Module* m = QualifyingModule(member);
    if (!m) return {};
    const Procedure* p = m->Find(member.name);
    if (!p || (p->is_private && m != &module_))
      throw OwnError(&Error::NotSupported);
    return {m, p};
  }

  Variant CallProcedure(const Module& module, const Procedure& p,
                        const std::vector<CallArg>& call_args) {
    std::vector<std::string> names;
    for (const CallArg& a : call_args) names.push_back(a.name);
    size_t required = 0;
    while (required < p.parameters.size() && !p.parameters[required].optional)
      ++required;
    auto bound = Bind(
        p.parameters.size(), required,
        [&](size_t i) { return p.parameters[i].name; }, names);
    std::vector<SlotPtr> slots;
    for (size_t i = 0; i < p.parameters.size(); ++i) {
      const Parameter& param = p.parameters[i];
      slots.push_back(bound[i]
                          ? ArgumentSlot(param, *call_args[*bound[i]].value)
                          : NewSlot(param, MissingArgument(param)));
    }
    return Enter(interpreter_, project_, module, p, std::move(slots), root_);
  }

  // A variable passed by reference is shared with the callee (when its type
  // suits the parameter); anything else is a copy.
  SlotPtr ArgumentSlot(const Parameter& param, const Expr& arg) {
    if (param.by_ref && arg.kind == ExprKind::kName && !arg.called) {
      SlotPtr slot = FindVariable(arg.name, true);
      if (slot &&
          (param.type == ValueType::kVariant || param.type == slot->type))
        return slot;
    }
    Variant v = param.type == ValueType::kObject ? Eval(arg) : Eval(arg);
    return NewSlot(param, v);
  }

  Variant CallBuiltin(const Builtin& b, const std::vector<CallArg>& call_args) {
    std::vector<std::string> names;
    for (const CallArg& a : call_args) names.push_back(a.name);
    auto bound = Bind(
        b.parameters.size(), b.required,
        [&](size_t i) { return std::string(b.parameters[i]); }, names);
    std::vector<Variant> values;
    for (const auto& index : bound) {
      values.push_back(index ? Value(*call_args[*index].value) : Variant());
    }
    return Own([&] { return b.run(interpreter_.host_, values); });
  }

  // The arguments of a member call: objects travel as objects.
  std::vector<Argument> Arguments(const std::vector<CallArg>& call_args) {
    std::vector<Argument> args;
    for (const CallArg& a : call_args) args.push_back({a.name, Eval(*a.value)});
    return args;
  }

  // The object whose member `member` is: the With object, a value, or 424/91.
  std::shared_ptr<Object> ObjectOf(const Expr& member) {
    if (!member.object) return RequireObject(with_.back());
    return RequireObject(Eval(*member.object));
  }

  // ---- Expressions ----
  // The value of an expression where a value is needed: an object gives its
  // default value.
  Variant Value(const Expr& e) {
    Variant v = Eval(e);
    if (!v.IsObject()) return v;
    return RequireObject(v)->Invoke(kDefaultMember, CallKind::kGet, {});
  }

  // The value of an expression, objects included.
  Variant Eval(const Expr& e) {
    Deeper deeper = Nested();
    switch (e.kind) {
      case ExprKind::kLiteral:
        return e.value;
      case ExprKind::kParen:
        return Value(*e.operand);
      case ExprKind::kUnary: {
        Variant v = Value(*e.operand);
        return Own([&] {
          switch (e.unary) {
            case UnaryOp::kNot:
              return automation::Not(v);
            case UnaryOp::kNegate:
              return Negate(v);
            case UnaryOp::kPlus:
              return v;
          }
          throw automation::InternalError("unknown unary operator");
        });
      }
      case ExprKind::kBinary:
        return EvalBinary(e);
      case ExprKind::kName:
        return EvalName(e);
      case ExprKind::kMember:
        return EvalMember(e);
    }
    throw automation::InternalError("unknown expression");
  }

  Variant EvalBinary(const Expr& e) {
    if (e.binary == BinaryOp::kIs) {
      Variant a = Eval(*e.left);
      Variant b = Eval(*e.right);
      if (!a.IsObject() || !b.IsObject())
        throw OwnError(&Error::ObjectRequired);
      auto identity = [](const Variant& v) -> const void* {
        return v.object() ? dynamic_cast<const void*>(v.object().get())
                          : nullptr;
      };
      return Variant(identity(a) == identity(b));
    }
    Variant a = Value(*e.left);
    Variant b = Value(*e.right);
    Variant result = Own([&] {
      switch (e.binary) {
        case BinaryOp::kOr:
          return automation::Or(a, b);
        case BinaryOp::kAnd:
          return automation::And(a, b);
        case BinaryOp::kEqual:
          return automation::Equal(a, b);
        case BinaryOp::kNotEqual:
          return automation::NotEqual(a, b);
        case BinaryOp::kLess:
          return automation::Less(a, b);
        case BinaryOp::kLessEqual:
          return automation::LessEqual(a, b);
        case BinaryOp::kGreater:
          return automation::Greater(a, b);
        case BinaryOp::kGreaterEqual:
          return automation::GreaterEqual(a, b);
        case BinaryOp::kConcat:
          return automation::Concat(a, b);
        case BinaryOp::kAdd:
          return Add(a, b);
        case BinaryOp::kSubtract:
          return Subtract(a, b);
        case BinaryOp::kModulo:
          return Modulo(a, b);
        case BinaryOp::kIntDivide:
          return IntDivide(a, b);
        case BinaryOp::kMultiply:
          return Multiply(a, b);
        case BinaryOp::kDivide:
          return Divide(a, b);
        case BinaryOp::kIs:
          break;
      }
      throw automation::InternalError("unknown binary operator");
    });
    if (result.IsString()) BuiltText(result.string());
    return result;
  }

  // An unqualified name: a variable, a procedure, a constant, a function of the
  // language, or else a member of the root.
  Variant EvalName(const Expr& e) {
    if (SlotPtr slot = FindVariable(e.name, !e.called)) {
      if (!e.called) return slot->value;
      return RequireObject(slot->value)
          ->Invoke(kItemMember, CallKind::kGet, Arguments(e.args));
    }
    if (Found f = FindProcedure(e.name); f.procedure) {
      return CallProcedure(*f.module, *f.procedure, e.args);
    }
    if (!e.called) {
      if (auto constant = ConstantValue(e.name)) return *constant;
    }
    if (const Builtin* b = FindBuiltin(e.name)) return CallBuiltin(*b, e.args);
    if (project_.FindModule(e.name)) throw OwnError(&Error::ObjectRequired);
    if (e.called || module_.option_explicit) {
      return root_->Invoke(e.name, CallKind::kGet, Arguments(e.args));
    }
    // Without Option Explicit, a name nothing knows is a variable not yet
    // assigned.
    try {
      return root_->Invoke(e.name, CallKind::kGet, {});
    } catch (const Error& error) {
      if (error.number() != automation::errors::kNotSupported) throw;
      return Variant();
    }
  }

  Variant EvalMember(const Expr& e) {
    if (Found f = QualifiedProcedure(e); f.procedure) {
      return CallProcedure(*f.module, *f.procedure, e.args);
    }
    return ObjectOf(e)->Invoke(e.name, CallKind::kGet, Arguments(e.args));
  }

  Interpreter& interpreter_;
  const Project& project_;
  const Module& module_;
  const Procedure& procedure_;
  const Ref<Object>& root_;
  std::vector<std::pair<std::string, SlotPtr>> variables_;
  SlotPtr result_;
  std::vector<Variant> with_;
};

Variant Interpreter::Call(const Project& project, const Module& module,
                          const Procedure& procedure,
                          std::span<const Variant> args,
                          const Ref<Object>& root) {
  if (depth_ == 0) steps_ = 0;
  if (args.size() > procedure.parameters.size())
    throw OwnError(&Error::WrongArguments);
  std::vector<SlotPtr> slots;
  for (size_t i = 0; i < procedure.parameters.size(); ++i) {
    const Parameter& p = procedure.parameters[i];
    if (i >= args.size() && !p.optional)
      throw OwnError(&Error::ArgumentNotOptional);
    slots.push_back(NewSlot(p, i < args.size() ? args[i] : MissingArgument(p)));
  }
  return Execution::Enter(*this, project, module, procedure, std::move(slots),
                          root);
}

}  // namespace sim::macros
