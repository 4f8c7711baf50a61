#include <windows.h>

#include <filesystem>
#include <system_error>

#include "automation/strings_windows.h"
#include "sim/desktop/binary_folder.h"

namespace sim {

std::string BinaryFolder() {
  // The system cuts the name short, still returning its length, when the
  // buffer is too small: grow until it fits.
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(),
                                            static_cast<DWORD>(name.size()));
    if (length == 0) {
      const std::error_code error(static_cast<int>(GetLastError()),
                                  std::system_category());
      throw std::filesystem::filesystem_error("GetModuleFileNameW", error);
    }
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    name.resize(name.size() * 2);
  }
  const std::wstring folder = std::filesystem::path(name).parent_path().wstring();
  return automation::platform::ToUtf8(folder) + "\\";
}

}  // namespace sim
