// A file held open against other processes, as an application that has a
// document open keeps it: while the object lives, no other process can delete
// or rename the file. On Windows it is a handle of the system's that shares
// reading and writing but not deleting; elsewhere nothing is held, the
// simulation's own locks (FileSystem::Lock) being all its processes see. The
// object owns its handle.
#ifndef K57260_SIM_FILES_HELD_FILE_H_
#define K57260_SIM_FILES_HELD_FILE_H_

#include <string>

namespace sim::files {

class HeldFile {
 public:
  // A file that does not exist or cannot be opened is not held.
  explicit HeldFile(const std::string& path);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  void* handle_ = nullptr;
};

}  // namespace sim::files

#endif  // K57260_SIM_FILES_HELD_FILE_H_
