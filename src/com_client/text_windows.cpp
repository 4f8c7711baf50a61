#include "com_client/text_windows.h"

#include <climits>

#include "automation/error.h"

namespace com {
namespace {

int SystemLength(size_t length) {
  // No text of a 32-bit process comes near INT_MAX units twice over.
  if (length > INT_MAX) throw automation::Error::OutOfStringSpace();
  return static_cast<int>(length);
}

}  // namespace

std::wstring ToUtf16(std::string_view text) {
  if (text.empty()) return {};
  const int length = SystemLength(text.size());
  const int units =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), units);
  return wide;
}

std::string ToUtf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = SystemLength(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length,
                                        nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), bytes,
                      nullptr, nullptr);
  return narrow;
}

BSTR ToBstr(std::string_view text) {
  const std::wstring wide = ToUtf16(text);
  BSTR result = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (!result) throw automation::Error::OutOfMemory();
  return result;
}

std::string FromBstr(BSTR text) {
  if (!text) return {};
  return ToUtf8(std::wstring_view(text, SysStringLen(text)));
}

}  // namespace com
