// Late binding made of tables: each simulated class lists its members by name
// beside the class, so that a member and its name cannot drift apart, and
// `Invoke` looks them up.
//
//   static const automation::DispatchTable<Cell>& Table() {
//     static const auto* table = automation::DispatchTable<Cell>()
//         .Get("Value", [](Cell& c, automation::Args&) { return c.Value(); })
//         .Put("Value", [](Cell& c, automation::Args& a) {
//         c.SetValue(a.Value()); }) .Method("Select", [](Cell& c,
//         automation::Args&) { c.Select(); return Variant(); }) .Release();
//     return *table;
//   }
#ifndef K57260_AUTOMATION_DISPATCH_H_
#define K57260_AUTOMATION_DISPATCH_H_

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/object.h"

namespace automation {

// The arguments of one late-bound call, read by position or by name. Reading a
// required argument that is absent raises 450; `Done` raises 450 when arguments
// were left unread.
class Args {
 public:
  Args(std::span<const Argument> args, CallKind kind);

  // The argument at `position` (0-based, among the positional ones) or named
  // `name` (letter case ignored).
  const Variant& Required(size_t position, std::string_view name);
  std::optional<Variant> Optional(size_t position, std::string_view name);
  // The assigned value of a kPut call.
  const Variant& Value();
  // The positional arguments from `position` on (ParamArray-like).
  std::vector<Variant> Rest(size_t position);
  // Raises 450 when an argument was passed that no member parameter took.
  void Done() const;

 private:
  // Marks the argument at `position` or named `name` read; nullptr when absent.
  const Argument* Take(size_t position, std::string_view name);

  std::vector<const Argument*> positional_;
  std::vector<const Argument*> named_;
  const Argument* value_ = nullptr;
  std::vector<bool> used_positional_;
  std::vector<bool> used_named_;
};

template <class T>
class DispatchTable {
 public:
  using Member = std::function<Variant(T&, Args&)>;
  using Setter = std::function<void(T&, Args&)>;

  DispatchTable& Get(std::string name, Member m) {
    entries_.push_back({std::move(name), CallKind::kGet, std::move(m)});
    return *this;
  }
  DispatchTable& Put(std::string name, Setter s) {
    entries_.push_back(
        {std::move(name), CallKind::kPut, [s = std::move(s)](T& t, Args& a) {
           s(t, a);
           return Variant();
         }});
    return *this;
  }
  DispatchTable& Method(std::string name, Member m) {
    entries_.push_back({std::move(name), CallKind::kMethod, std::move(m)});
    return *this;
  }
  // A table built in a function-local static lives for the whole run.
  const DispatchTable* Release() { return new DispatchTable(std::move(*this)); }

  // Calls the member; a property get is also reachable as a method call and the
  // other way round, as automation allows. 438 for an unknown member.
  Variant Invoke(T& self, std::string_view name, CallKind kind,
                 std::span<const Argument> args) const {
    const Entry* found = Find(name, kind);
    if (!found && kind != CallKind::kPut) {
      found = Find(name,
                   kind == CallKind::kGet ? CallKind::kMethod : CallKind::kGet);
    }
    if (!found) throw Error::NotSupported();
    Args a(args, kind);
    Variant result = found->member(self, a);
    a.Done();
    return result;
  }

  bool Has(std::string_view name) const {
    for (const Entry& e : entries_)
      if (NameEquals(e.name, name)) return true;
    return false;
  }

 private:
  struct Entry {
    std::string name;
    CallKind kind;
    Member member;
  };
  static bool NameEquals(std::string_view a, std::string_view b);
  const Entry* Find(std::string_view name, CallKind kind) const {
    for (const Entry& e : entries_)
      if (e.kind == kind && NameEquals(e.name, name)) return &e;
    return nullptr;
  }
  std::vector<Entry> entries_;
};

// ASCII case-insensitive comparison: member names of the object models are
// ASCII.
bool AsciiEqualsIgnoreCase(std::string_view a, std::string_view b);

template <class T>
bool DispatchTable<T>::NameEquals(std::string_view a, std::string_view b) {
  return AsciiEqualsIgnoreCase(a, b);
}

}  // namespace automation

#endif  // K57260_AUTOMATION_DISPATCH_H_
