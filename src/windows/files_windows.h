// The file functions of the component answered by the system's own, through
// their wide forms: a learner folder or a templates folder named in any script
// survives whatever the machine's code page is. The system's failures become
// the run time's error numbers that the component expects (ErrorOf).
#ifndef K57260_WINDOWS_FILES_WINDOWS_H_
#define K57260_WINDOWS_FILES_WINDOWS_H_

#include <windows.h>

#include <cstdint>
#include <string>

#include "automation/error.h"
#include "win32/files.h"

namespace windows {

// The run time's error for a system error code of a file function: 53 for a
// missing file, 76 for a missing folder or drive, 70 for a file that is
// read-only, in use by another process or locked, 58 for an existing target,
// 75 for any other failure to reach the file.
automation::Error ErrorOf(DWORD system_error);

class SystemFileSystem : public win32::FileSystem {
 public:
  void SetAttr(const std::string& path, int attributes) override;
  void Kill(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  std::string Dir(const std::string& path, int attributes) override;
  int32_t MakeSureDirectoryPathExists(const std::string& path) override;
  char Separator() override { return '\\'; }
  bool IsSeparator(char c) override { return c == '\\' || c == '/'; }
};

}  // namespace windows

#endif  // K57260_WINDOWS_FILES_WINDOWS_H_
