// Automation objects and references to them. An object is shared and
// reference-counted; Nothing is an empty reference; "is the same object" is
// identity of the most-derived object. Every object can also be called by
// member name (late binding), which is how macros and scenario files reach the
// simulated applications; a member an object does not know raises 438, as the
// automation run time does.
#ifndef K57260_AUTOMATION_OBJECT_H_
#define K57260_AUTOMATION_OBJECT_H_

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "automation/error.h"
#include "automation/variant.h"

namespace automation {

enum class CallKind { kMethod, kGet, kPut };

// One argument of a late-bound call: positional when `name` is empty, named
// otherwise.
struct Argument {
  std::string name;
  Variant value;
};

class Object {
 public:
  virtual ~Object() = default;

  // Calls the member `name` (letter case ignored, as automation does) with
  // `args`. For kPut the last argument is the value assigned. Raises 438 for an
  // unknown member, 450 for a wrong number of arguments, and whatever the
  // member itself raises.
  virtual Variant Invoke(std::string_view name, CallKind kind,
                         std::span<const Argument> args);
};

// A reference to an automation object of interface T. Using a member of Nothing
// raises 91.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(std::shared_ptr<U> p) : p_(std::move(p)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : p_(other.shared()) {}

  T* operator->() const {
    if (!p_) throw Error::ObjectNotSet();
    return p_.get();
  }
  T& operator*() const { return *operator->(); }

  bool IsNothing() const { return p_ == nullptr; }
  explicit operator bool() const { return p_ != nullptr; }
  const std::shared_ptr<T>& shared() const { return p_; }
  void Reset() { p_.reset(); }

  // The same object seen through interface U, or Nothing when it does not have
  // it.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(std::dynamic_pointer_cast<U>(p_));
  }

 private:
  std::shared_ptr<T> p_;
};

// VBA's `Is`: true when both refer to the same object, or both are Nothing.
template <class A, class B>
bool SameObject(const Ref<A>& a, const Ref<B>& b) {
  auto identity = [](const auto& p) -> const void* {
    return p ? dynamic_cast<const void*>(p.get()) : nullptr;
  };
  return identity(a.shared()) == identity(b.shared());
}

// The object a Variant holds, through interface T: Nothing for an Empty or
// Nothing value; 424 for a value that is not an object; 13 when the object
// lacks the interface.
template <class T>
Ref<T> ObjectAs(const Variant& v) {
  if (v.IsEmpty()) return nullptr;
  if (!v.IsObject()) throw Error::ObjectRequired();
  if (!v.object()) return nullptr;
  auto p = std::dynamic_pointer_cast<T>(v.object());
  if (!p) throw Error::TypeMismatch();
  return Ref<T>(std::move(p));
}

// Wraps a reference into a Variant (Nothing stays an Object Variant holding no
// object).
template <class T>
Variant ToVariant(const Ref<T>& r) {
  return Variant(std::shared_ptr<Object>(r.shared()));
}

}  // namespace automation

#endif  // K57260_AUTOMATION_OBJECT_H_
