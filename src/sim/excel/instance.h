// The run state of one simulated spreadsheet instance, shared by every object
// of that instance: whether it answers, the log of the members called, and the
// faults a test asked for. Every member of every object enters through
// `Instance::Enter`, so a hung or gone instance fails everywhere and an
// injected fault reaches any member. The application owns the objects; each
// object holds the instance strongly and the application weakly.
//
// Entering is on the path of every automation call, so it costs a count, one
// pointer stored in a ring and one flag test: the names logged are the
// program's own constant strings, and the state, the faults and the events are
// looked at only while one of them is armed.
#ifndef K57260_SIM_EXCEL_INSTANCE_H_
#define K57260_SIM_EXCEL_INSTANCE_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "automation/dispatch.h"
#include "automation/error.h"
#include "automation/variant.h"

namespace sim::excel {

class SimApplication;

// The source text of every error the simulated spreadsheet raises.
inline constexpr std::string_view kExcelSource = "Microsoft Office Excel";

enum class InstanceState {
  kAnswering,
  // The learner is typing into a cell: calls are rejected until the edit ends
  // (Escape).
  kCellEdit,
  // Busy for good: calls are rejected, nothing the learner does ends it.
  kHung,
  // The process ended (killed, crashed) or the application quit.
  kGone,
};

// The name of a member as logged: a constant string of the program, so that the
// log can keep the pointer (the constructor only takes constant expressions).
class MemberName {
 public:
  consteval MemberName(const char* text) : text_(text) {}
  const char* text() const { return text_; }

 private:
  const char* text_;
};

// Two string literals joined at compile time: JoinedName<"Chart.", "Name">
// is "Chart.Name", for objects whose logged names depend on their kind.
template <size_t N>
struct Literal {
  consteval Literal(const char (&text)[N]) { std::copy_n(text, N, chars); }
  char chars[N];
};
template <Literal first, Literal second>
inline constexpr auto kJoined = [] {
  std::array<char, sizeof(first.chars) + sizeof(second.chars) - 1> joined{};
  std::copy_n(first.chars, sizeof(first.chars) - 1, joined.begin());
  std::copy_n(second.chars, sizeof(second.chars),
              joined.begin() + sizeof(first.chars) - 1);
  return joined;
}();
template <Literal first, Literal second>
consteval MemberName JoinedName() {
  return MemberName(kJoined<first, second>.data());
}

// An object's reference to the object that owns it, which may go first (a
// client can hold a shape after its workbook is gone). Whether the owner is
// still there is one load of its count, not a lock, and the simulation runs
// on one thread, so the owner cannot go between the test and the use.
template <class T>
class OwnerRef {
 public:
  explicit OwnerRef(const std::shared_ptr<T>& owner)
      : weak_(owner), raw_(owner.get()) {}
  explicit OwnerRef(const std::weak_ptr<T>& owner) : OwnerRef(owner.lock()) {}
  // The owner, or nullptr when it is gone.
  T* get() const { return weak_.expired() ? nullptr : raw_; }
  std::shared_ptr<T> lock() const { return weak_.lock(); }

 private:
  std::weak_ptr<T> weak_;
  T* raw_;
};

class Instance {
 public:
  Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // The way into every member: counts and logs the call ("Range.Value",
  // property puts end with "=": "Range.Value="), then runs the event armed for
  // this call, raises the error of a state that does not answer, then an
  // injected fault that matches.
  void Enter(MemberName member) {
    ++call_count_;
    log_[static_cast<size_t>(call_count_) & (kLogLimit - 1)] = member.text();
    if (armed_) [[unlikely]]
      EnterArmed(member.text());
  }
  // Raises the error of a state that does not answer, without logging
  // (late-bound calls of an unknown name).
  void CheckAnswering() const;

  InstanceState state() const { return state_; }
  // Gone after Quit raises "disconnected"; gone otherwise raises "RPC server
  // unavailable".
  void SetState(InstanceState state, bool quit = false);
  bool quit() const { return quit_; }

  // The application, or the disconnected error when it no longer exists.
  SimApplication& App() const;
  void SetApp(std::weak_ptr<SimApplication> app) { app_ = std::move(app); }

  // The number of calls since the instance started (the first call is number
  // 1).
  int64_t call_count() const { return call_count_; }
  // The most recent calls, oldest first (the log keeps the last kLogLimit).
  std::vector<std::string> calls() const { return CallsSince(1); }
  std::vector<std::string> CallsSince(int64_t call_number) const;
  void ClearCallLog() { log_start_ = call_count_ + 1; }
  static constexpr size_t kLogLimit = 65536;  // a power of two: see Enter

  // The call numbered `call_number` (see call_count) fails with `error`.
  void FailCall(int64_t call_number, automation::Error error);
  // Every call of `member` (as logged) fails with `error`.
  void FailMember(std::string member, automation::Error error);
  // Before the call numbered `call_number` is answered, `event` runs once (the
  // process dies, the learner starts typing, at an exact point of a sequence);
  // that call then meets the state the event left.
  void AtCall(int64_t call_number, std::function<void()> event);
  // Removes the faults and the events still to come.
  void ClearFaults();

 private:
  struct Fault {
    int64_t call_number = 0;  // 0: any call of `member`
    std::string member;
    automation::Error error;
  };

  // Enter's part for an instance that does not answer or has faults or events
  // armed.
  void EnterArmed(std::string_view member);
  void Rearm() {
    armed_ = state_ != InstanceState::kAnswering || !faults_.empty() ||
             !events_.empty();
  }

  InstanceState state_ = InstanceState::kAnswering;
  bool quit_ = false;
  bool armed_ = false;
  std::weak_ptr<SimApplication> app_;
  int64_t call_count_ = 0;
  // The first call the log shows (ClearCallLog moves it on).
  int64_t log_start_ = 1;
  // Call number n is at n % kLogLimit. Left uninitialised: only the slots of
  // calls made are read, and the pages of a short-lived instance's log are
  // never touched.
  std::unique_ptr<const char*[]> log_;
  std::vector<Fault> faults_;
  std::vector<std::pair<int64_t, std::function<void()>>> events_;
};

// Errors of the simulated spreadsheet, all with the source kExcelSource.
automation::Error ExcelError(int32_t number);
// 1004 with the given text.
automation::Error ExcelError1004(std::string description);
// 1004 "Method 'Range' of object '_Worksheet' failed".
automation::Error MethodFailed(std::string_view method,
                               std::string_view object);
// 1004 "Select method of Range class failed".
automation::Error ClassMethodFailed(std::string_view method,
                                    std::string_view cls);
// 1004 "Unable to set the Locked property of the Range class".
automation::Error UnableToSet(std::string_view property, std::string_view cls);
// -2147024809 with the given text.
automation::Error InvalidArgument(std::string description);
// A member of an object whose workbook was closed or whose sheet or shape was
// deleted.
automation::Error ObjectDeleted();

// Variant conversions whose failures carry the spreadsheet's source.
int32_t ToLong(const automation::Variant& v);
double ToDouble(const automation::Variant& v);
bool ToBool(const automation::Variant& v);
std::string ToText(const automation::Variant& v);

// How a collection's item is asked for: by a 1-based position (any number) or
// by a name (a String). 13 for anything else.
struct ItemKey {
  std::optional<int32_t> position;
  std::string name;
};
ItemKey ReadItemKey(const automation::Variant& index);

// Late binding shared by every simulated class: the state check, then the
// class's table. Errors that the table or an argument conversion raises with
// the run time's own source are given the spreadsheet's source, as they would
// be coming out of the application.
template <class T>
automation::Variant Dispatch(const Instance& instance, T& self,
                             const automation::DispatchTable<T>& table,
                             std::string_view name, automation::CallKind kind,
                             std::span<const automation::Argument> args) {
  instance.CheckAnswering();
  try {
    return table.Invoke(self, name, kind, args);
  } catch (const automation::Error& e) {
    if (e.source() == automation::kProjectName)
      throw e.WithSource(std::string(kExcelSource));
    throw;
  }
}

// An optional argument converted; nothing when it was not passed.
std::optional<std::string> OptionalText(automation::Args& a, size_t position,
                                        std::string_view name);
std::optional<bool> OptionalBool(automation::Args& a, size_t position,
                                 std::string_view name);
std::optional<double> OptionalDouble(automation::Args& a, size_t position,
                                     std::string_view name);

// A member's result as a Variant: objects through their reference, values as
// they are.
template <class R>
automation::Variant AsVariant(R value) {
  if constexpr (requires { value.IsNothing(); }) {
    return automation::ToVariant(value);
  } else {
    return automation::Variant(std::move(value));
  }
}

// A put's value converted to the setter's parameter type.
template <class V>
V FromVariant(const automation::Variant& v) {
  if constexpr (std::is_same_v<V, bool>) {
    return ToBool(v);
  } else if constexpr (std::is_same_v<V, int32_t>) {
    return ToLong(v);
  } else if constexpr (std::is_same_v<V, double>) {
    return ToDouble(v);
  } else if constexpr (std::is_same_v<V, std::string>) {
    return ToText(v);
  } else {
    static_assert(std::is_same_v<V, automation::Variant>);
    return v;
  }
}

// Dispatch-table entries made of member functions that take no arguments
// (getters and actions) or one value (setters).
template <class T, class R>
auto Getter(R (T::*get)()) {
  return [get](T& self, automation::Args&) { return AsVariant((self.*get)()); };
}
template <class T>
auto Action(void (T::*act)()) {
  return [act](T& self, automation::Args&) {
    (self.*act)();
    return automation::Variant();
  };
}
// A collection's Item: its one argument, Index, is the position or name.
template <class T, class R>
auto Indexed(R (T::*item)(const automation::Variant&)) {
  return [item](T& self, automation::Args& a) {
    return AsVariant((self.*item)(a.Required(0, "Index")));
  };
}
template <class T, class V>
auto Setter(void (T::*set)(V)) {
  return [set](T& self, automation::Args& a) {
    (self.*set)(FromVariant<std::remove_cvref_t<V>>(a.Value()));
  };
}

// Reads and ignores optional arguments the simulation gives no meaning: `names`
// are the parameters from position `first` on.
inline void SkipOptional(automation::Args& a, size_t first,
                         std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) a.Optional(first++, name);
}

// A collection property called with an index yields that item, as a late-bound
// call of a property without parameters passes its arguments to the default
// member of the result.
template <class C>
automation::Variant CollectionOrItem(const automation::Ref<C>& collection,
                                     automation::Args& a) {
  if (std::optional<automation::Variant> index = a.Optional(0, "Index"))
    return automation::ToVariant(collection->Item(*index));
  return automation::ToVariant(collection);
}

}  // namespace sim::excel

#endif  // K57260_SIM_EXCEL_INSTANCE_H_
