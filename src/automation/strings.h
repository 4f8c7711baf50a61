// String functions that count characters, never bytes, on UTF-8 text. Case
// mapping and case-insensitive equality follow the platform's Unicode rules
// (ICU on Linux, the system on Windows) so that accented capitals lower-case;
// bytes that are not UTF-8 are kept as they are and match only themselves.
#ifndef K57260_AUTOMATION_STRINGS_H_
#define K57260_AUTOMATION_STRINGS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace automation {

std::string LCase(std::string_view s);
std::string UCase(std::string_view s);
// Removes leading and trailing spaces (U+0020 only, as VBA's Trim).
std::string Trim(std::string_view s);
// The first `n` characters (all of them when the text is shorter).
std::string Left(std::string_view s, int32_t n);
// The number of characters.
int32_t Len(std::string_view s);
// Letter-case-insensitive equality, for names that automation compares
// without case (workbooks, sheets, members).
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// InStr-like search: the 1-based character position of `needle` in `hay`, 0
// when absent.
int32_t InStr(std::string_view hay, std::string_view needle);

// The byte offset of the first byte of `s` that is not well-formed UTF-8, or
// npos when all of it is.
size_t FindMalformed(std::string_view s);
// `s` with each malformed sequence replaced by U+FFFD, one for each maximal
// subpart (as a decoder shows them), for output that must be UTF-8.
std::string ReplaceMalformed(std::string_view s);

}  // namespace automation

#endif  // K57260_AUTOMATION_STRINGS_H_
