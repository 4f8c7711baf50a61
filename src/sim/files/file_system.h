// The file functions of the simulated desktop over the real file system, with
// Windows behaviour: the read-only attribute is the owner's write permission,
// files held open by a simulated application are locked, and any operation can
// be made to fail on a chosen path. Errors are the run time's (53, 58, 70, 75,
// 76) with its standard texts and the caller's source (the project name), since
// these are statements the caller runs.
#ifndef K57260_SIM_FILES_FILE_SYSTEM_H_
#define K57260_SIM_FILES_FILE_SYSTEM_H_

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "automation/error.h"
#include "win32/files.h"

namespace sim::files {

// The separator of the system the desktop runs on: '\\' on Windows, '/'
// elsewhere. Windows takes '/' as well (FileSystem::IsSeparator).
inline constexpr char kSeparator =
    static_cast<char>(std::filesystem::path::preferred_separator);

enum class FileOperation {
  kSetAttr,
  kKill,
  kRename,
  kDir,
  kMakeSureDirectoryPathExists
};

class FileSystem : public win32::FileSystem {
 public:
  // An application holds the file open. Locks count: a file locked twice needs
  // two unlocks. The path need not exist.
  void Lock(const std::string& path);
  void Unlock(const std::string& path);
  bool IsLocked(const std::string& path) const;

  // The next `operation` on `path` (for Rename, either of its paths) raises
  // `error`; with `always`, every such operation does until ClearFaults. For
  // MakeSureDirectoryPathExists, which never raises, the fault makes it return
  // 0.
  void InjectFault(FileOperation operation, const std::string& path,
                   automation::Error error, bool always = false);
  void ClearFaults() { faults_.clear(); }

  // Implementations of the FileSystem interface.
  void SetAttr(const std::string& path, int attributes) override;
  void Kill(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  std::string Dir(const std::string& path, int attributes) override;
  int32_t MakeSureDirectoryPathExists(const std::string& path) override;
  char Separator() override { return kSeparator; }
  bool IsSeparator(char c) override;

 private:
  struct Fault {
    FileOperation operation;
    std::string key;
    automation::Error error;
    bool always;
  };

  // Raises the injected fault for the operation on one of the paths, if any.
  void CheckFault(FileOperation operation,
                  const std::vector<std::string>& paths);
  // A file, or a folder holding a file, that an application holds open.
  bool IsLockedOrHoldsLock(const std::string& path) const;

  std::map<std::string, int> locks_;  // by the path's key
  std::vector<Fault> faults_;
};

// The key under which a path is locked or faulted: absolute, normalised
// lexically ("a/./b/../c" is "a/c"; symbolic links are not followed), without
// a trailing separator.
std::string PathKey(const std::string& path);

// Whether `name` matches the Windows wildcard `pattern` ('*' any run, '?' one
// character;
// "*.*" matches every name, with or without a dot). Letter case counts, as in
// the names of this file system.
bool MatchesWildcard(const std::string& pattern, const std::string& name);

}  // namespace sim::files

#endif  // K57260_SIM_FILES_FILE_SYSTEM_H_
