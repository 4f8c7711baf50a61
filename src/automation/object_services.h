// The automation run time's services by class name: getting the running object
// of a class (GetObject with no file name) and creating a new object of a class
// (CreateObject).
#ifndef K57260_AUTOMATION_OBJECT_SERVICES_H_
#define K57260_AUTOMATION_OBJECT_SERVICES_H_

#include <string_view>

#include "automation/object.h"

namespace automation {

class ObjectServices {
 public:
  virtual ~ObjectServices() = default;

  // The first registered running object of the class. Raises 429 when none runs
  // or the class is unknown.
  virtual Ref<Object> GetObject(std::string_view class_name) = 0;
  // A new object of the class. Raises 429 when the class is unknown or cannot
  // be created.
  virtual Ref<Object> CreateObject(std::string_view class_name) = 0;
};

}  // namespace automation

#endif  // K57260_AUTOMATION_OBJECT_SERVICES_H_
