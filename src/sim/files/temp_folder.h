// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes: the user profile of a desktop, the learner folder
// of a test. The object owns the folder on disk.
#ifndef K57260_SIM_FILES_TEMP_FOLDER_H_
#define K57260_SIM_FILES_TEMP_FOLDER_H_

#include <string>
#include <string_view>

namespace sim::files {

class TempFolder {
 public:
  // Creates a new folder whose name starts with `prefix`. Raises
  // std::system_error when the folder cannot be created.
  explicit TempFolder(std::string_view prefix = "k57260-");
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // Removes the folder and its contents, read-only files and folders included.
  ~TempFolder();

  // The folder's path, ending with the separator.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace sim::files

#endif  // K57260_SIM_FILES_TEMP_FOLDER_H_
