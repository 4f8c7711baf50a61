// The automation run time's services by class name over the system's: the
// running object of a programmatic identifier from the running-object table,
// a new one from the class the identifier names, both as automation objects
// through the generic client. The calling thread has COM initialised, as the
// host's thread of an in-process component has.
#ifndef K57260_WINDOWS_OBJECTS_WINDOWS_H_
#define K57260_WINDOWS_OBJECTS_WINDOWS_H_

#include <string_view>

#include "automation/object_services.h"

namespace windows {

class SystemObjectServices : public automation::ObjectServices {
 public:
  automation::Ref<automation::Object> GetObject(
      std::string_view class_name) override;
  automation::Ref<automation::Object> CreateObject(
      std::string_view class_name) override;
};

}  // namespace windows

#endif  // K57260_WINDOWS_OBJECTS_WINDOWS_H_
