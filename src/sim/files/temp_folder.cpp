#include "sim/files/temp_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace sim::files {

namespace fs = std::filesystem;

TempFolder::TempFolder(std::string_view prefix) {
  std::string templ =
      (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  std::vector<char> buffer(templ.begin(), templ.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(),
                            "cannot create " + templ);
  }
  path_ = std::string(buffer.data()) + "/";
}

TempFolder::~TempFolder() {
  // A folder made read-only inside would keep its contents: give every folder
  // back its owner's rights first. A link to a folder is not one of ours: it
  // is removed, never what it points to re-permissioned. Removal is best
  // effort; a destructor reports nothing.
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code ignored;
    if (fs::is_directory(it->symlink_status(ignored))) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                      ignored);
    }
  }
  fs::remove_all(path_, ec);  // whatever the walk met, try to remove everything
}

}  // namespace sim::files
