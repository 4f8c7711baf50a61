#include "sim/files/file_system.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "sim/files/path.h"

namespace sim::files {
namespace {

namespace fs = std::filesystem;
using automation::Error;

constexpr int kAttrHidden = 2;
constexpr int kAttrSystem = 4;
constexpr int kAttrArchive = 32;
constexpr int kSettableAttributes =
    win32::kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

fs::file_status StatusOf(const std::string& path) {
  std::error_code ec;
  return fs::status(PathOf(path), ec);
}

// The status of the entry itself: a symbolic link is not what it points to.
// The statements that change or remove an entry act on the link, as Windows'
// do on its reparse points, so that a link in the learner folder never lets
// them reach a file elsewhere.
fs::file_status EntryStatusOf(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(PathOf(path), ec);
}

bool IsReadOnly(const fs::file_status& status) {
  return (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

// The characters of a UTF-8 text, so that '?' stands for one character, not one
// byte.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> chars;
  for (size_t i = 0; i < text.size();) {
    size_t j = i + 1;
    while (j < text.size() &&
           (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80)
      ++j;
    chars.push_back(text.substr(i, j - i));
    i = j;
  }
  return chars;
}

// Where the folder part of `path` ends: its last separator, either kind.
size_t LastSeparator(const std::string& path) {
  return path.find_last_of(std::string{kSeparator, '/'});
}

bool HasWildcard(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

std::string PathKey(const std::string& path) {
  if (path.empty()) return {};
  // Lexical only: every file operation makes keys, and resolving links would
  // ask the system for each component of the path each time. The key names
  // the path, not what it opens; the operations themselves open the path as
  // given.
  std::error_code ec;
  fs::path p = fs::absolute(PathOf(path), ec);
  if (ec) p = PathOf(path);
  p = p.lexically_normal();
  std::string key = TextOf(p);
  const size_t root = TextOf(p.root_path()).size();
  while (key.size() > std::max<size_t>(root, 1) &&
         (key.back() == kSeparator || key.back() == '/'))
    key.pop_back();
  return key;
}

bool MatchesWildcard(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*") return true;
  const std::vector<std::string_view> p = Characters(pattern);
  const std::vector<std::string_view> n = Characters(name);
  // Greedy matching with one backtrack point: the last '*' seen.
  size_t pi = 0, ni = 0, star = std::string::npos, star_ni = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == "?" || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == "*") {
      star = pi++;
      star_ni = ni;
    } else if (star != std::string::npos) {
      pi = star + 1;
      ni = ++star_ni;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == "*") ++pi;
  return pi == p.size();
}

void FileSystem::Lock(const std::string& path) { ++locks_[PathKey(path)]; }

void FileSystem::Unlock(const std::string& path) {
  auto it = locks_.find(PathKey(path));
  if (it != locks_.end() && --it->second == 0) locks_.erase(it);
}

bool FileSystem::IsLocked(const std::string& path) const {
  return locks_.count(PathKey(path)) != 0;
}

bool FileSystem::IsLockedOrHoldsLock(const std::string& path) const {
  const std::string key = PathKey(path);
  const std::string inside = key + kSeparator;
  return std::any_of(locks_.begin(), locks_.end(), [&](const auto& lock) {
    return lock.first == key ||
           lock.first.compare(0, inside.size(), inside) == 0;
  });
}

void FileSystem::InjectFault(FileOperation operation, const std::string& path,
                             automation::Error error, bool always) {
  faults_.push_back({operation, PathKey(path), std::move(error), always});
}

void FileSystem::CheckFault(FileOperation operation,
                            const std::vector<std::string>& paths) {
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->operation != operation) continue;
    for (const std::string& path : paths) {
      if (PathKey(path) != it->key) continue;
      Error error = it->error;
      if (!it->always) faults_.erase(it);
      throw error;
    }
  }
}

// Implementations of the FileSystem interface.

void FileSystem::SetAttr(const std::string& path, int attributes) {
  CheckFault(FileOperation::kSetAttr, {path});
  if ((attributes & ~kSettableAttributes) != 0)
    throw Error::InvalidProcedureCall();
  const fs::file_status status = EntryStatusOf(path);
  if (path.empty() || !fs::exists(status)) throw Error::FileNotFound();
  // A link carries no permissions of its own here: it has no attribute to
  // change, and is never read-only.
  if (fs::is_symlink(status)) return;
  std::error_code ec;
  fs::permissions(PathOf(path), fs::perms::owner_write,
                  (attributes & win32::kAttrReadOnly) != 0
                      ? fs::perm_options::remove
                      : fs::perm_options::add,
                  ec);
  if (ec) throw Error::PathFileAccessError();
}

void FileSystem::Kill(const std::string& path) {
  CheckFault(FileOperation::kKill, {path});
  const fs::file_status status = EntryStatusOf(path);
  // Kill deletes files only: a folder is not a file it can find.
  if (path.empty() || !fs::exists(status) || fs::is_directory(status)) {
    throw Error::FileNotFound();
  }
  if (IsReadOnly(status) || IsLocked(path)) throw Error::PermissionDenied();
  std::error_code ec;
  fs::remove(PathOf(path), ec);
  if (ec) throw Error::PermissionDenied();
}

void FileSystem::Rename(const std::string& from, const std::string& to) {
  CheckFault(FileOperation::kRename, {from, to});
  if (from.empty() || !fs::exists(EntryStatusOf(from)))
    throw Error::FileNotFound();
  // Windows never replaces an existing file here: both files stay as they were.
  if (to.empty() || fs::exists(EntryStatusOf(to)))
    throw Error::FileAlreadyExists();
  if (IsLockedOrHoldsLock(from)) throw Error::PermissionDenied();
  const fs::path target_folder = PathOf(to).parent_path();
  if (!target_folder.empty() &&
      !fs::is_directory(StatusOf(TextOf(target_folder)))) {
    throw Error::PathNotFound();
  }
  std::error_code ec;
  fs::rename(PathOf(from), PathOf(to), ec);
  if (ec) throw Error::PathFileAccessError();
}

std::string FileSystem::Dir(const std::string& path, int attributes) {
  CheckFault(FileOperation::kDir, {path});
  if (path.empty()) return {};
  const size_t slash = LastSeparator(path);
  const std::string folder =
      slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string pattern =
      slash == std::string::npos ? path : path.substr(slash + 1);
  // A folder path ending with the separator lists the folder, whose first entry
  // is ".".
  if (pattern.empty()) pattern = "*";
  if (!fs::is_directory(StatusOf(folder))) return {};
  const bool folders_too = (attributes & win32::kAttrDirectory) != 0;

  auto listed = [&](const std::string& name) {
    if (name == "." || name == "..") return folders_too;
    const fs::file_status status = StatusOf(TextOf(PathOf(folder) / PathOf(name)));
    if (!fs::exists(status)) return false;
    return folders_too || !fs::is_directory(status);
  };
  if (!HasWildcard(pattern)) return listed(pattern) ? pattern : std::string();

  std::vector<std::string> names = {".", ".."};
  std::error_code ec;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(PathOf(folder), ec)) {
    names.push_back(TextOf(entry.path().filename()));
  }
  std::sort(names.begin() + 2, names.end());
  for (const std::string& name : names) {
    if (MatchesWildcard(pattern, name) && listed(name)) return name;
  }
  return {};
}

int32_t FileSystem::MakeSureDirectoryPathExists(const std::string& path) {
  try {
    CheckFault(FileOperation::kMakeSureDirectoryPathExists, {path});
  } catch (const Error&) {
    return 0;
  }
  if (path.empty()) return 0;
  // Only what stands before the last separator is a folder; the rest would be a
  // file name.
  const size_t slash = LastSeparator(path);
  if (slash == std::string::npos) return 1;
  const fs::path folder = PathOf(path.substr(0, slash + 1));
  std::error_code ec;
  fs::create_directories(folder, ec);
  return fs::is_directory(fs::status(folder, ec)) ? 1 : 0;
}

bool FileSystem::IsSeparator(char c) {
  // Windows takes the forward slash as well as its own separator; elsewhere the
  // forward slash is the separator, so one test answers for both.
  return c == kSeparator || c == '/';
}

}  // namespace sim::files
