// The file functions of the platform, with Windows behaviour: the statements
// SetAttr, Kill, Name and the function Dir of the run time, and imagehlp's
// MakeSureDirectoryPathExists. Paths are UTF-8; folders end with the platform's
// separator.
#ifndef K57260_WIN32_FILES_H_
#define K57260_WIN32_FILES_H_

#include <string>

namespace win32 {

inline constexpr int kAttrNormal = 0;
inline constexpr int kAttrReadOnly = 1;
inline constexpr int kAttrDirectory = 16;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // SetAttr: kAttrNormal clears read-only. 53 when the file is missing.
  virtual void SetAttr(const std::string& path, int attributes) = 0;
  // Kill: 53 when missing, 70 when read-only or held open by an application.
  virtual void Kill(const std::string& path) = 0;
  // Name … As …: 53 when the source is missing, 58 when the target exists, 70
  // when locked.
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  // Dir(path, attributes): the name of the first entry that matches, "" when
  // none. With kAttrDirectory, a folder matches too; a path ending with the
  // separator names the folder's "." entry, so that an existing folder yields
  // ".".
  virtual std::string Dir(const std::string& path, int attributes) = 0;
  // MakeSureDirectoryPathExists: creates every missing folder of a path that
  // ends with the separator. Nonzero on success; never raises.
  virtual int32_t MakeSureDirectoryPathExists(const std::string& path) = 0;
  // The platform's path separator ("\\" on Windows).
  virtual char Separator() = 0;
  // Whether `c` separates folders in a path here: the separator, and on
  // Windows also '/', which its file functions accept as well.
  virtual bool IsSeparator(char c) = 0;
};

}  // namespace win32

#endif  // K57260_WIN32_FILES_H_
