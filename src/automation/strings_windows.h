// UTF-8 inside, UTF-16 at the system's boundary: the conversions every Windows
// part makes when it hands a text to the system or takes one from it. For the
// _windows.cpp files only.
#ifndef K57260_AUTOMATION_STRINGS_WINDOWS_H_
#define K57260_AUTOMATION_STRINGS_WINDOWS_H_

#include <string>
#include <string_view>

namespace automation::platform {

// What a conversion does with a text that is not well-formed (a byte that is
// not UTF-8, a lone surrogate).
enum class Malformed {
  // Raise InternalError: for callers that hand only texts checked before
  // (strings.cpp) or made by the system itself, where such a text is a fault.
  kRaise,
  // Put U+FFFD in its place: for texts crossing to and from other programs
  // (COM), where a text must not make the call fail.
  kReplace,
};

std::wstring ToUtf16(std::string_view s,
                     Malformed malformed = Malformed::kRaise);
std::string ToUtf8(std::wstring_view s,
                   Malformed malformed = Malformed::kRaise);

}  // namespace automation::platform

#endif  // K57260_AUTOMATION_STRINGS_WINDOWS_H_
