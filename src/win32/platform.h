// Everything the component needs of the platform, handed to it by the
// composition root (the host's loader, the player, a test). The component owns
// none of it.
#ifndef K57260_WIN32_PLATFORM_H_
#define K57260_WIN32_PLATFORM_H_

#include <string>

#include "automation/object_services.h"
#include "win32/files.h"
#include "win32/user32.h"

namespace win32 {

struct Platform {
  automation::ObjectServices& objects;
  User32& user32;
  Keyboard& keyboard;
  MessageQueue& messages;
  FileSystem& files;
  // The folder of the binary that contains the component, ending with the
  // separator.
  std::string component_folder;
};

}  // namespace win32

#endif  // K57260_WIN32_PLATFORM_H_
