#include "sim/files/temp_folder.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "sim/files/file_system.h"
#include "sim/files/path.h"

namespace sim::files {

namespace fs = std::filesystem;

TempFolder::TempFolder(std::string_view prefix) {
  // create_directory tells a folder it made from one that was there already,
  // so a random name that is taken is only drawn again: no other process's
  // folder is ever adopted.
  const fs::path parent = fs::temp_directory_path();
  std::random_device seed;
  std::mt19937_64 random(seed());
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<size_t> letter(0, sizeof kLetters - 2);
  std::error_code ec;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(prefix);
    for (int i = 0; i < 8; ++i) name += kLetters[letter(random)];
    const fs::path folder = parent / name;
    if (fs::create_directory(folder, ec)) {
      path_ = TextOf(folder) + kSeparator;
      return;
    }
    if (ec) break;
  }
  throw std::system_error(ec ? ec : std::make_error_code(std::errc::file_exists),
                          "cannot create a folder " + std::string(prefix) +
                              "* in " + TextOf(parent));
}

TempFolder::~TempFolder() {
  // A folder made read-only inside would keep its contents, and Windows
  // deletes no read-only file: give every folder and file back its owner's
  // rights first. A link is not one of ours: it is removed, never what it
  // points to re-permissioned. Removal is best effort; a destructor reports
  // nothing.
  const fs::path path = PathOf(path_);
  std::error_code ec;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(path, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code ignored;
    const fs::file_status status = it->symlink_status(ignored);
    if (fs::is_directory(status) || fs::is_regular_file(status)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                      ignored);
    }
  }
  fs::remove_all(path, ec);  // whatever the walk met, try to remove everything
}

}  // namespace sim::files
