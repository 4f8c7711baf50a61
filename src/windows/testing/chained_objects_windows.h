// For tests only: the simulated desktop's objects as a client of another
// process meets the real applications. Each object is exported as a COM
// object of this process (desktop_server), reached through a stand-in proxy
// (com_client/testing), wrapped by the generic client and typed as the
// system's object services type it. Kept apart from the system's headers,
// whose macros would rename the simulation's members in the tests that use
// it.
#ifndef K57260_WINDOWS_TESTING_CHAINED_OBJECTS_WINDOWS_H_
#define K57260_WINDOWS_TESTING_CHAINED_OBJECTS_WINDOWS_H_

#include <string_view>

#include "automation/object.h"
#include "automation/object_services.h"

namespace windows::testing {

// The object of class `class_name` (a simulated application or one of its
// objects) as the client holds it.
automation::Ref<automation::Object> Through(
    std::string_view class_name,
    const automation::Ref<automation::Object>& object);

class ChainedObjects : public automation::ObjectServices {
 public:
  explicit ChainedObjects(automation::ObjectServices& desktop)
      : desktop_(desktop) {}

  // Implementations of the ObjectServices interface.
  automation::Ref<automation::Object> GetObject(
      std::string_view class_name) override {
    return Through(class_name, desktop_.GetObject(class_name));
  }
  automation::Ref<automation::Object> CreateObject(
      std::string_view class_name) override {
    return Through(class_name, desktop_.CreateObject(class_name));
  }

 private:
  automation::ObjectServices& desktop_;
};

// While it lives: COM initialised on this thread, and the desktop server's
// exporter installed, so that the simulation's objects cross as COM objects.
// After it, the process has no exporter, as before.
class ServerInThisProcess {
 public:
  ServerInThisProcess();
  ~ServerInThisProcess();
  ServerInThisProcess(const ServerInThisProcess&) = delete;
  ServerInThisProcess& operator=(const ServerInThisProcess&) = delete;

  // True when COM could be initialised.
  bool ready() const { return ready_; }

 private:
  bool ready_;
};

}  // namespace windows::testing

#endif  // K57260_WINDOWS_TESTING_CHAINED_OBJECTS_WINDOWS_H_
