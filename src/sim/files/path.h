// Paths made from the run time's UTF-8 texts, and back. A narrow string given
// to std::filesystem (or to a file stream) is taken in the system's code page
// on Windows, not as UTF-8: every path the desktop makes of a text goes
// through here, and so opens the file the text names on both systems.
#ifndef K57260_SIM_FILES_PATH_H_
#define K57260_SIM_FILES_PATH_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace sim::files {

inline std::filesystem::path PathOf(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string TextOf(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace sim::files

#endif  // K57260_SIM_FILES_PATH_H_
