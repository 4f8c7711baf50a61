#include <windows.h>

#include "automation/strings_windows.h"
#include "sim/files/held_file.h"

namespace sim::files {

HeldFile::HeldFile(const std::string& path) {
  // Without FILE_SHARE_DELETE: a delete or rename of the file by anyone fails
  // with a sharing violation while the handle lives, as with the real
  // applications' open documents.
  const HANDLE handle =
      CreateFileW(automation::platform::ToUtf16(
                      path, automation::platform::Malformed::kReplace)
                      .c_str(),
                  GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) handle_ = handle;
}

HeldFile::~HeldFile() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

}  // namespace sim::files
