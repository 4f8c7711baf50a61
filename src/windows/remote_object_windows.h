// The base of the typed object models over objects of another component
// (object_model_windows.h): an adapter holds one automation object (a
// com::DispatchObject as the system gives it) and makes each member of its
// interface one call by name on it. Adapters are shared: the adapter of an
// object is found again while it lives, so that the same object reached twice
// is the same adapter ("is the same object"), whichever member returned it.
// The adapter owns its reference to the object; the registry owns nothing.
#ifndef K57260_WINDOWS_REMOTE_OBJECT_WINDOWS_H_
#define K57260_WINDOWS_REMOTE_OBJECT_WINDOWS_H_

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "automation/error.h"
#include "automation/object.h"
#include "automation/variant.h"
#include "com_client/dispatch_object_windows.h"

namespace windows {

class RemoteObject : public virtual automation::Object,
                     public com::StandsForForeign {
 public:
  explicit RemoteObject(automation::Ref<automation::Object> target)
      : target_(std::move(target)) {}
  ~RemoteObject() override;

  // Implementations of the automation::Object interface.

  // Late binding goes straight to the object; adapters among the arguments
  // are handed over as the objects they stand for.
  automation::Variant Invoke(
      std::string_view name, automation::CallKind kind,
      std::span<const automation::Argument> args) override;

  // Implementations of the com::StandsForForeign interface: the adapter
  // crosses back to the system as its object.
  const automation::Ref<automation::Object>& foreign() const override {
    return target_;
  }

  const automation::Ref<automation::Object>& target() const { return target_; }

 protected:
  // A property get or method call of `name`; positional arguments, then
  // named ones, as given.
  automation::Variant Get(std::string_view name,
                          std::vector<automation::Argument> args = {});
  void Put(std::string_view name, const automation::Variant& value);

 private:
  automation::Ref<automation::Object> target_;
};

// The value an argument crosses as: the object an adapter stands for, any
// other value as it is.
automation::Variant Plain(const automation::Variant& value);

// A positional argument.
inline automation::Argument Positional(automation::Variant value) {
  return {"", Plain(value)};
}

// The adapter already standing for `target`, Nothing when none lives.
std::shared_ptr<RemoteObject> Registered(const automation::Object* target);
// Makes `adapter` the one found for its object from now on.
void Register(const std::shared_ptr<RemoteObject>& adapter);

// The object a result holds through interface `Interface`: the adapter that
// already stands for it when it has the interface, else a new `Adapter`.
// Nothing for Empty or Nothing; 424 for a value that is not an object.
template <class Adapter, class Interface>
automation::Ref<Interface> Adapt(const automation::Variant& result) {
  if (result.IsEmpty()) return nullptr;
  if (!result.IsObject()) throw automation::Error::ObjectRequired();
  const std::shared_ptr<automation::Object>& target = result.object();
  if (!target) return nullptr;
  if (auto found =
          std::dynamic_pointer_cast<Interface>(Registered(target.get()))) {
    return found;
  }
  auto made =
      std::make_shared<Adapter>(automation::Ref<automation::Object>(target));
  Register(made);
  return automation::Ref<Interface>(made);
}

}  // namespace windows

#endif  // K57260_WINDOWS_REMOTE_OBJECT_WINDOWS_H_
