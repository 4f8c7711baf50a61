// UTF-8 inside, UTF-16 at the system's boundary: the conversions every Windows
// part makes when it hands a text to the system or takes one from it. For the
// _windows.cpp files only.
#ifndef K57260_AUTOMATION_STRINGS_WINDOWS_H_
#define K57260_AUTOMATION_STRINGS_WINDOWS_H_

#include <string>
#include <string_view>

namespace automation::platform {

// Raise InternalError on a text that is not well-formed: the callers hand only
// texts checked before (strings.cpp) or made by the system itself.
std::wstring ToUtf16(std::string_view s);
std::string ToUtf8(std::wstring_view s);

}  // namespace automation::platform

#endif  // K57260_AUTOMATION_STRINGS_WINDOWS_H_
