// The component's platform answered by the system: the running-object table
// and the class registry, the window functions, the keyboard and the message
// queue of user32, and the file functions of kernel32, each through its wide
// form so that every text crosses to the system as UTF-16. One composition
// serves K57260.dll and any other host that runs the component on the real
// desktop. The platform owns its parts; whoever makes it owns the platform,
// which must outlive the component it is handed to. Kept apart from the
// system's headers, whose macros clash with the interfaces' names.
#ifndef K57260_WINDOWS_PLATFORM_WINDOWS_H_
#define K57260_WINDOWS_PLATFORM_WINDOWS_H_

#include <memory>
#include <string>

#include "win32/platform.h"

namespace windows {

class SystemPlatform {
 public:
  // `component_folder`: the folder of the binary that contains the component,
  // ending with the separator.
  explicit SystemPlatform(std::string component_folder);
  SystemPlatform(const SystemPlatform&) = delete;
  SystemPlatform& operator=(const SystemPlatform&) = delete;
  ~SystemPlatform();

  win32::Platform& platform() { return platform_; }

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  win32::Platform platform_;
};

}  // namespace windows

#endif  // K57260_WINDOWS_PLATFORM_WINDOWS_H_
