#include "windows/files_windows.h"

#include <windows.h>

#include <string_view>

#include "automation/strings_windows.h"

namespace windows {
namespace {

using automation::Error;
using automation::platform::ToUtf16;
using automation::platform::ToUtf8;

constexpr int kAttrHidden = 2;
constexpr int kAttrSystem = 4;
constexpr int kAttrArchive = 32;
constexpr int kSettableAttributes =
    win32::kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

bool IsSeparatorUnit(wchar_t c) { return c == L'\\' || c == L'/'; }

// The entry's attributes; the run time's error when the system cannot find it.
DWORD AttributesOf(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) throw ErrorOf(::GetLastError());
  return attributes;
}

// Whether Dir lists the entry for these attributes, as the run time's Dir
// does: files always, folders (with "." and "..") only with kAttrDirectory,
// hidden and system entries only when asked for.
bool Listed(const WIN32_FIND_DATAW& entry, int attributes) {
  const DWORD a = entry.dwFileAttributes;
  if ((a & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & win32::kAttrDirectory))
    return false;
  if ((a & FILE_ATTRIBUTE_HIDDEN) && !(attributes & kAttrHidden)) return false;
  if ((a & FILE_ATTRIBUTE_SYSTEM) && !(attributes & kAttrSystem)) return false;
  return true;
}

// A prefix of a path that names no folder to create: "C:", or the leading
// separators and server of a network path.
bool IsRoot(std::wstring_view prefix) {
  if (prefix.size() == 2 && prefix[1] == L':') return true;
  if (prefix.size() >= 2 && IsSeparatorUnit(prefix[0]) &&
      IsSeparatorUnit(prefix[1])) {
    // "\\server\share": the share is the root; "\\?\C:" likewise.
    size_t separators = 0;
    for (wchar_t c : prefix.substr(2)) separators += IsSeparatorUnit(c);
    return separators <= 1 ||
           (prefix.size() >= 4 && prefix[2] == L'?' && separators <= 2);
  }
  return prefix.find_first_not_of(L"\\/") == std::wstring_view::npos;
}

}  // namespace

Error ErrorOf(DWORD system_error) {
  switch (system_error) {
    case ERROR_FILE_NOT_FOUND:
      return Error::FileNotFound();
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return Error::PathNotFound();
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return Error::PermissionDenied();
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return Error::FileAlreadyExists();
    case ERROR_NOT_READY:
      return Error::DeviceUnavailable();
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return Error::OutOfMemory();
    default:
      return Error::PathFileAccessError();
  }
}

// Implementations of the FileSystem interface.

void SystemFileSystem::SetAttr(const std::string& path, int attributes) {
  if ((attributes & ~kSettableAttributes) != 0)
    throw Error::InvalidProcedureCall();
  if (path.empty()) throw Error::FileNotFound();
  const std::wstring wide = ToUtf16(path);
  AttributesOf(wide);
  // The attributes given replace the entry's settable ones; none at all is
  // "normal" to the system.
  const DWORD value = attributes == win32::kAttrNormal
                          ? FILE_ATTRIBUTE_NORMAL
                          : static_cast<DWORD>(attributes);
  if (!::SetFileAttributesW(wide.c_str(), value)) throw ErrorOf(::GetLastError());
}

void SystemFileSystem::Kill(const std::string& path) {
  if (path.empty()) throw Error::FileNotFound();
  const std::wstring wide = ToUtf16(path);
  // Kill deletes files only: a folder is not a file it can find.
  const DWORD attributes = AttributesOf(wide);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw Error::FileNotFound();
  if (attributes & FILE_ATTRIBUTE_READONLY) throw Error::PermissionDenied();
  if (!::DeleteFileW(wide.c_str())) throw ErrorOf(::GetLastError());
}

void SystemFileSystem::Rename(const std::string& from, const std::string& to) {
  if (from.empty()) throw Error::FileNotFound();
  const std::wstring source = ToUtf16(from);
  AttributesOf(source);
  if (to.empty()) throw Error::FileAlreadyExists();
  const std::wstring target = ToUtf16(to);
  // MoveFileW never replaces an existing entry either; asking first gives the
  // run time's answer even where the system would report another reason.
  if (::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES)
    throw Error::FileAlreadyExists();
  if (!::MoveFileW(source.c_str(), target.c_str()))
    throw ErrorOf(::GetLastError());
}

std::string SystemFileSystem::Dir(const std::string& path, int attributes) {
  if (path.empty()) return {};
  std::wstring pattern = ToUtf16(path);
  // A folder path ending with the separator lists the folder, whose first
  // entry is ".".
  if (IsSeparatorUnit(pattern.back())) pattern += L'*';
  WIN32_FIND_DATAW entry;
  const HANDLE find = ::FindFirstFileW(pattern.c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return {};
  std::string name;
  do {
    if (Listed(entry, attributes)) {
      name = ToUtf8(entry.cFileName);
      break;
    }
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return name;
}

int32_t SystemFileSystem::MakeSureDirectoryPathExists(const std::string& path) {
  std::wstring wide;
  try {
    wide = ToUtf16(path);
  } catch (const automation::InternalError&) {
    return 0;
  }
  if (wide.empty()) return 0;
  // Only what stands before the last separator is a folder; the rest would be
  // a file name.
  size_t last = wide.size();
  while (last > 0 && !IsSeparatorUnit(wide[last - 1])) --last;
  if (last == 0) return 1;
  // Each level in turn, from the root down; a level that exists already
  // refuses quietly, and one that cannot be made shows in the final test.
  for (size_t i = 1; i < last; ++i) {
    if (!IsSeparatorUnit(wide[i])) continue;
    const std::wstring level = wide.substr(0, i);
    if (!IsRoot(level)) ::CreateDirectoryW(level.c_str(), nullptr);
  }
  const std::wstring folder = wide.substr(0, last);
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
                 (attributes & FILE_ATTRIBUTE_DIRECTORY)
             ? 1
             : 0;
}

}  // namespace windows
