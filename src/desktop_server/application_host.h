// The simulated desktop of one server process and the application it serves.
// Kept apart from the system's headers, whose macros (CreateWindow ...) would
// rename the simulation's members.
#ifndef K57260_DESKTOP_SERVER_APPLICATION_HOST_H_
#define K57260_DESKTOP_SERVER_APPLICATION_HOST_H_

#include <memory>
#include <string>

#include "automation/object.h"

namespace sim {
class Desktop;
namespace windows {
class WindowManager;
}
}  // namespace sim

namespace desktop_server {

enum class Application { kSpreadsheet, kWordProcessor };

class ApplicationHost {
 public:
  explicit ApplicationHost(Application application);
  ~ApplicationHost();
  ApplicationHost(const ApplicationHost&) = delete;
  ApplicationHost& operator=(const ApplicationHost&) = delete;

  // Starts the application on the desktop; raises what the simulation raises
  // when it cannot start.
  automation::Ref<automation::Object> Start();
  // True from Start until the application has quit.
  bool Running() const;
  // The desktop's windows, the application's among them.
  sim::windows::WindowManager& windows();
  // The source of the application's errors.
  const std::string& source() const { return source_; }

 private:
  std::unique_ptr<sim::Desktop> desktop_;
  std::string class_name_;
  std::string source_;
  bool started_ = false;
};

}  // namespace desktop_server

#endif  // K57260_DESKTOP_SERVER_APPLICATION_HOST_H_
