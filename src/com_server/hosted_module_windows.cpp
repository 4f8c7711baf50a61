#include <memory>

#include "com_server/hosted_module.h"
#include "module/module.h"
#include "questions/catalog.h"
#include "windows/platform_windows.h"

namespace com_server {
namespace {

// A module with the platform it borrows, released together. Each module has
// a platform of its own: the system's parts hold no state between calls, so
// nothing is shared between the modules of one host.
struct HostedModule {
  explicit HostedModule(const std::string& folder) : system(folder) {}
  windows::SystemPlatform system;
  k57260::Module module{system.platform(), [this](int32_t number) {
                          return k57260::CreateQuestion(system.platform(),
                                                        number);
                        }};
};

}  // namespace

automation::Ref<host::AbstractModule> NewHostedModule(
    const std::string& component_folder) {
  auto hosted = std::make_shared<HostedModule>(component_folder);
  return automation::Ref<host::AbstractModule>(
      std::shared_ptr<host::AbstractModule>(hosted, &hosted->module));
}

}  // namespace com_server
