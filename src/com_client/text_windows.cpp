#include "com_client/text_windows.h"

#include "automation/error.h"
#include "automation/strings_windows.h"

namespace com {

std::wstring ToUtf16(std::string_view text) {
  return automation::platform::ToUtf16(
      text, automation::platform::Malformed::kReplace);
}

std::string ToUtf8(std::wstring_view text) {
  return automation::platform::ToUtf8(
      text, automation::platform::Malformed::kReplace);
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
