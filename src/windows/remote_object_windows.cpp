#include "windows/remote_object_windows.h"

#include <map>
#include <mutex>

namespace windows {
namespace {

using automation::Argument;
using automation::CallKind;
using automation::Object;
using automation::Variant;

// Adapters by the object they stand for. An adapter holds its object, so an
// address here cannot be reused while its entry is alive.
std::mutex registry_mutex;
std::map<const Object*, std::weak_ptr<RemoteObject>>& Adapters() {
  static auto* adapters =
      new std::map<const Object*, std::weak_ptr<RemoteObject>>;
  return *adapters;
}

}  // namespace

RemoteObject::~RemoteObject() {
  std::lock_guard lock(registry_mutex);
  auto found = Adapters().find(target_.shared().get());
  // Another adapter of the same object may stand in this one's place.
  if (found != Adapters().end() && found->second.expired())
    Adapters().erase(found);
}

Variant RemoteObject::Invoke(std::string_view name, CallKind kind,
                             std::span<const Argument> args) {
  std::vector<Argument> plain(args.begin(), args.end());
  for (Argument& a : plain) a.value = Plain(a.value);
  return target_->Invoke(name, kind, plain);
}

Variant RemoteObject::Get(std::string_view name, std::vector<Argument> args) {
  return target_->Invoke(name, CallKind::kGet, args);
}

void RemoteObject::Put(std::string_view name, const Variant& value) {
  const Argument assigned = Positional(value);
  target_->Invoke(name, CallKind::kPut,
                  std::span<const Argument>(&assigned, 1));
}

Variant Plain(const Variant& value) {
  if (!value.IsObject()) return value;
  if (auto* adapter = dynamic_cast<RemoteObject*>(value.object().get()))
    return Variant(adapter->target().shared());
  return value;
}

std::shared_ptr<RemoteObject> Registered(const Object* target) {
  std::lock_guard lock(registry_mutex);
  auto found = Adapters().find(target);
  return found == Adapters().end() ? nullptr : found->second.lock();
}

void Register(const std::shared_ptr<RemoteObject>& adapter) {
  std::lock_guard lock(registry_mutex);
  Adapters()[adapter->target().shared().get()] = adapter;
}

}  // namespace windows
