// Case mapping and comparison by the system, on UTF-16 as it takes them: the
// rules the spreadsheet's own macro language follows on Windows. The system
// maps one UTF-16 unit to one ("ß" stays "ß" in upper case) and compares by
// its upper-case table, so some texts answer differently than under ICU; the
// string tests state both answers.
#include "automation/strings_windows.h"

#include <windows.h>

#include <climits>

#include "automation/error.h"
#include "automation/strings_platform.h"

namespace automation::platform {
namespace {

int SystemLength(size_t length) {
  // The system counts in int; no text of a 32-bit process comes near it, so a
  // longer one is a text this process cannot hold twice.
  if (length > INT_MAX) throw Error::OutOfStringSpace();
  return static_cast<int>(length);
}

std::string MapCase(std::string_view s, DWORD flags) {
  const std::wstring wide = ToUtf16(s);
  if (wide.empty()) return {};
  // The invariant locale, so that a learner's regional settings never change a
  // name the component looks up (Turkish would lower-case "I" to a dotless
  // "ı"); linguistic casing, because the default file-system casing leaves
  // letters of later Unicode versions alone.
  flags |= LCMAP_LINGUISTIC_CASING;
  const int length = SystemLength(wide.size());
  const int units = LCMapStringEx(LOCALE_NAME_INVARIANT, flags, wide.data(),
                                  length, nullptr, 0, nullptr, nullptr, 0);
  if (units == 0) throw InternalError("strings: the system mapped no case");
  std::wstring mapped(static_cast<size_t>(units), L'\0');
  LCMapStringEx(LOCALE_NAME_INVARIANT, flags, wide.data(), length,
                mapped.data(), units, nullptr, nullptr, 0);
  return ToUtf8(mapped);
}

}  // namespace

// Raising, the system is told to refuse malformed text rather than quietly
// substitute U+FFFD: a refusal is then a fault of ours, not of the text.
std::wstring ToUtf16(std::string_view s, Malformed malformed) {
  if (s.empty()) return {};
  const int length = SystemLength(s.size());
  const DWORD flags = malformed == Malformed::kRaise ? MB_ERR_INVALID_CHARS : 0;
  const int units =
      MultiByteToWideChar(CP_UTF8, flags, s.data(), length, nullptr, 0);
  if (units == 0) throw InternalError("strings: text is not well-formed UTF-8");
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, flags, s.data(), length, wide.data(), units);
  return wide;
}

std::string ToUtf8(std::wstring_view s, Malformed malformed) {
  if (s.empty()) return {};
  const int length = SystemLength(s.size());
  const DWORD flags = malformed == Malformed::kRaise ? WC_ERR_INVALID_CHARS : 0;
  const int bytes = WideCharToMultiByte(CP_UTF8, flags, s.data(), length,
                                        nullptr, 0, nullptr, nullptr);
  if (bytes == 0)
    throw InternalError("strings: text is not well-formed UTF-16");
  std::string narrow(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, flags, s.data(), length, narrow.data(), bytes,
                      nullptr, nullptr);
  return narrow;
}

std::string LowerCase(std::string_view s) {
  return MapCase(s, LCMAP_LOWERCASE);
}

std::string UpperCase(std::string_view s) {
  return MapCase(s, LCMAP_UPPERCASE);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // The names compared here are workbook, sheet and member names, which the
  // system itself matches as file names and identifiers: by its upper-case
  // table, unit by unit, the same for every locale. A linguistic comparison
  // (CompareStringEx) would also make texts equal that differ — it ignores
  // some characters and follows the locale's sorting — so two sheets could
  // answer to one name.
  const std::wstring x = ToUtf16(a);
  const std::wstring y = ToUtf16(b);
  const int result = CompareStringOrdinal(
      x.data(), SystemLength(x.size()), y.data(), SystemLength(y.size()), TRUE);
  if (result == 0) throw InternalError("strings: the system compared nothing");
  return result == CSTR_EQUAL;
}

}  // namespace automation::platform
