#include <memory>
#include <mutex>
#include <utility>

#include "com_server/hosted_module.h"
#include "module/module.h"
#include "questions/catalog.h"
#include "sim/desktop/desktop.h"

namespace com_server {
namespace {

std::shared_ptr<sim::Desktop> SharedDesktop() {
  static std::mutex mutex;
  static std::weak_ptr<sim::Desktop> current;
  std::lock_guard lock(mutex);
  std::shared_ptr<sim::Desktop> desktop = current.lock();
  if (!desktop) {
    desktop = std::make_shared<sim::Desktop>();
    current = desktop;
  }
  return desktop;
}

// A module with what it borrows, released together.
struct HostedModule {
  HostedModule(std::shared_ptr<sim::Desktop> d, const std::string& folder)
      : desktop(std::move(d)), platform(desktop->platform()) {
    platform.component_folder = folder;
  }
  std::shared_ptr<sim::Desktop> desktop;
  win32::Platform platform;
  k57260::Module module{platform, [this](int32_t number) {
                          return k57260::CreateQuestion(platform, number);
                        }};
};

}  // namespace

automation::Ref<host::AbstractModule> NewHostedModule(
    const std::string& component_folder) {
  auto hosted =
      std::make_shared<HostedModule>(SharedDesktop(), component_folder);
  return automation::Ref<host::AbstractModule>(
      std::shared_ptr<host::AbstractModule>(hosted, &hosted->module));
}

}  // namespace com_server
