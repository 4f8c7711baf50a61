/*
 * Keeps two lists, the classes that can be created and the objects that run, and searches both by
 * class name without regard to case. CreateObject goes from the first to the second: it finds the
 * factory, runs it and enters the result, which GetObject then hands out until Revoke or Clear
 * drops it. Releasing an object or running a factory may call back into the table, so its methods
 * never depend on a list position across such a call.
 */
#include "sim/desktop/object_table.h"

#include <algorithm>
#include <utility>

#include "automation/dispatch.h"

namespace sim {
namespace {

using automation::Object;
using automation::Ref;

// The cast gives the address of the complete object, so two references to it through different
// base classes compare equal.
const void* Identity(const Object& object) {
  return dynamic_cast<const void*>(&object);
}

}  // namespace

void ObjectTable::Register(std::string class_name, Factory factory) {
  for (Class& c : classes_) {
    if (automation::AsciiEqualsIgnoreCase(c.name, class_name)) {
      c.factory = std::move(factory);
      return;
    }
  }
  classes_.push_back({std::move(class_name), std::move(factory)});
}

void ObjectTable::AddRunning(std::string_view class_name, Ref<Object> object) {
  // An empty reference is ignored, which lets the searches dereference each entry without a test.
  if (object) running_.push_back({std::string(class_name), std::move(object)});
}

void ObjectTable::Revoke(const Object& object) {
  auto it = std::find_if(running_.begin(), running_.end(), [&](const Entry& e) {
    return Identity(*e.object) == Identity(object);
  });
  if (it == running_.end()) return;
  // The reference is released after the table is consistent again: releasing it
  // may end the object, whose destructor may come back here.
  Ref<Object> released = std::move(it->object);
  running_.erase(it);
}

void ObjectTable::Clear() {
  std::vector<Entry> released;
  // The swap empties the table before any object ends, so a destructor that calls Revoke finds
  // nothing to remove. The objects are released when the local list goes out of scope.
  released.swap(running_);
}

std::vector<Ref<Object>> ObjectTable::Running(
    std::string_view class_name) const {
  std::vector<Ref<Object>> found;
  for (const Entry& e : running_) {
    if (automation::AsciiEqualsIgnoreCase(e.class_name, class_name))
      found.push_back(e.object);
  }
  return found;
}

// Implementations of the ObjectServices interface.

Ref<Object> ObjectTable::GetObject(std::string_view class_name) {
  // The search runs in order of entry, so with two instances the older one is returned until it is
  // revoked.
  for (const Entry& e : running_) {
    if (automation::AsciiEqualsIgnoreCase(e.class_name, class_name))
      return e.object;
  }
  throw automation::Error::CannotCreateObject();
}

Ref<Object> ObjectTable::CreateObject(std::string_view class_name) {
  auto it = std::find_if(classes_.begin(), classes_.end(), [&](const Class& c) {
    return automation::AsciiEqualsIgnoreCase(c.name, class_name);
  });
  if (it == classes_.end()) throw automation::Error::CannotCreateObject();
  // Copies: the factory may register classes while it runs.
  const std::string name = it->name;
  const Factory factory = it->factory;
  Ref<Object> object = factory();
  if (!object) throw automation::Error::CannotCreateObject();
  // Reached only when the factory succeeded, so a failed start adds no entry here. The entry takes
  // the registered spelling of the name, not the caller's.
  running_.push_back({name, object});
  return object;
}

}  // namespace sim
