// The two string operations that differ by platform: case mapping and
// letter-case-insensitive equality. ICU answers them on Linux, the system's
// national-language functions on Windows; strings.cpp builds the public string
// functions on them and hands them well-formed UTF-8 only.
#ifndef K57260_AUTOMATION_STRINGS_PLATFORM_H_
#define K57260_AUTOMATION_STRINGS_PLATFORM_H_

#include <string>
#include <string_view>

namespace automation::platform {

// `s` mapped to lower case (upper case), independently of the user's locale.
// `s` must be well-formed UTF-8.
std::string LowerCase(std::string_view s);
std::string UpperCase(std::string_view s);

// True when `a` and `b` are equal but for letter case. Both must be
// well-formed UTF-8.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace automation::platform

#endif  // K57260_AUTOMATION_STRINGS_PLATFORM_H_
