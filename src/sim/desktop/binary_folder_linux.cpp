/*
 * Resolves the system's link to the running executable and keeps its folder.
 */
#include <filesystem>

#include "sim/desktop/binary_folder.h"

namespace sim {

std::string BinaryFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() +
         "/";
}

}  // namespace sim
