// The automation run time's services by class name on the simulated desktop: a
// registry of the classes that can be created (a factory per class name) and
// the table of running objects. The table holds a reference to every running
// object until it is revoked, as a running application keeps itself alive until
// it quits.
#ifndef K57260_SIM_DESKTOP_OBJECT_TABLE_H_
#define K57260_SIM_DESKTOP_OBJECT_TABLE_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/object.h"
#include "automation/object_services.h"

namespace sim {

class ObjectTable : public automation::ObjectServices {
 public:
  using Factory = std::function<automation::Ref<automation::Object>()>;

  // Registers the class (names compare without regard to letter case, as class
  // names do); a second registration of a name replaces the factory.
  void Register(std::string class_name, Factory factory);
  // Enters an object started otherwise (by the learner) as a running object of
  // the class.
  void AddRunning(std::string_view class_name,
                  automation::Ref<automation::Object> object);
  // Removes the object from the running objects; nothing happens when it is not
  // there.
  void Revoke(const automation::Object& object);
  // Releases every running object (the desktop is going).
  void Clear();
  // The running objects of the class, first registered first.
  std::vector<automation::Ref<automation::Object>> Running(
      std::string_view class_name) const;

  // Implementations of the ObjectServices interface.
  // 429 with the run time's text and source when no object of the class runs.
  automation::Ref<automation::Object> GetObject(
      std::string_view class_name) override;
  // The factory's new object, entered as running. 429 for an unregistered
  // class; an automation error of the factory (the application failed to start)
  // reaches the caller.
  automation::Ref<automation::Object> CreateObject(
      std::string_view class_name) override;

 private:
  struct Class {
    std::string name;
    Factory factory;
  };
  struct Entry {
    std::string class_name;
    automation::Ref<automation::Object> object;
  };

  std::vector<Class> classes_;
  std::vector<Entry> running_;  // in the order they were registered
};

}  // namespace sim

#endif  // K57260_SIM_DESKTOP_OBJECT_TABLE_H_
