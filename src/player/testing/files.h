// What the tests read back from disk: a file's bytes, a folder's names.
#ifndef K57260_PLAYER_TESTING_FILES_H_
#define K57260_PLAYER_TESTING_FILES_H_

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace k57260::player::testing {

// The path of a UTF-8 name, the same on every platform.
inline std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The file's bytes; nothing when it cannot be read.
inline std::string Content(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in `folder`, hidden ones included, sorted.
inline std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(PathOf(folder))) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace k57260::player::testing

#endif  // K57260_PLAYER_TESTING_FILES_H_
