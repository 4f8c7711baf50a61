#include "windows/platform_windows.h"

#include <utility>

#include "windows/objects_windows.h"
#include "windows/user32_windows.h"
// After the interfaces: the system's header, which this one includes, names
// GetObject as a macro.
#include "windows/files_windows.h"

namespace windows {

struct SystemPlatform::Parts {
  SystemObjectServices objects;
  SystemUser32 user32;
  SystemKeyboard keyboard;
  SystemMessageQueue messages;
  SystemFileSystem files;
};

// The parts live on the heap so that the platform's references to them stay
// valid however the owner holds the platform.
SystemPlatform::SystemPlatform(std::string component_folder)
    : parts_(std::make_unique<Parts>()),
      platform_{parts_->objects,  parts_->user32, parts_->keyboard,
                parts_->messages, parts_->files,  std::move(component_folder)} {
}

SystemPlatform::~SystemPlatform() = default;

}  // namespace windows
