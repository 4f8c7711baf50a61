// The automation run time's services by class name over the system's: the
// running object of a programmatic identifier from the running-object table,
// a new one from the class the identifier names, both as automation objects
// through the generic client; the spreadsheet's and the word processor's
// applications come typed (object_model_windows.h), as the component asks for
// them. The calling thread has COM initialised, as the
// host's thread of an in-process component has.
#ifndef K57260_WINDOWS_OBJECTS_WINDOWS_H_
#define K57260_WINDOWS_OBJECTS_WINDOWS_H_

#include <string_view>

#include "automation/object_services.h"

namespace windows {

// `object` as the component expects an object of `class_name`: the typed
// application for the spreadsheet's and the word processor's classes (letter
// case ignored, as programmatic identifiers are), the object itself for any
// other class.
automation::Ref<automation::Object> TypedObject(
    std::string_view class_name, automation::Ref<automation::Object> object);

class SystemObjectServices : public automation::ObjectServices {
 public:
  automation::Ref<automation::Object> GetObject(
      std::string_view class_name) override;
  automation::Ref<automation::Object> CreateObject(
      std::string_view class_name) override;
};

}  // namespace windows

#endif  // K57260_WINDOWS_OBJECTS_WINDOWS_H_
