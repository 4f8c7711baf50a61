#include "automation/strings.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "automation/error.h"

namespace automation {
namespace {

icu::UnicodeString FromUtf8(std::string_view s) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string ToUtf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

// The byte offset just past the first `n` characters of `s` (s.size() when it
// has fewer).
size_t ByteOffsetOfChar(std::string_view s, int32_t n) {
  int32_t offset = 0;
  const auto length = static_cast<int32_t>(s.size());
  for (int32_t i = 0; i < n && offset < length; ++i) {
    // A malformed byte counts as one character, as it would once decoded to
    // U+FFFD.
    U8_FWD_1(s.data(), offset, length);
  }
  return static_cast<size_t>(offset);
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  });
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

}  // namespace

std::string LCase(std::string_view s) {
  return ToUtf8(FromUtf8(s).toLower(icu::Locale::getRoot()));
}

std::string UCase(std::string_view s) {
  return ToUtf8(FromUtf8(s).toUpper(icu::Locale::getRoot()));
}

std::string Trim(std::string_view s) {
  size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

std::string Left(std::string_view s, int32_t n) {
  if (n < 0) throw Error::InvalidProcedureCall();
  return std::string(s.substr(0, ByteOffsetOfChar(s, n)));
}

int32_t Len(std::string_view s) {
  int32_t count = 0;
  const auto length = static_cast<int32_t>(s.size());
  for (int32_t offset = 0; offset < length; ++count)
    U8_FWD_1(s.data(), offset, length);
  return count;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Names are nearly always ASCII, where folding is plain A-Z to a-z, and they
  // are compared on every lookup (a command bar among a hundred, a sheet, a
  // workbook). Folding needs ICU only when a side has other characters, which
  // may fold onto ASCII ones (the Kelvin sign onto "k").
  if (IsAscii(a) && IsAscii(b)) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return AsciiLower(x) == AsciiLower(y);
           });
  }
  return FromUtf8(a).foldCase() == FromUtf8(b).foldCase();
}

int32_t InStr(std::string_view hay, std::string_view needle) {
  // As VBA: nothing is found in an empty text, and an empty needle is found at
  // once.
  if (hay.empty()) return 0;
  if (needle.empty()) return 1;
  size_t at = hay.find(needle);
  if (at == std::string_view::npos) return 0;
  return Len(hay.substr(0, at)) + 1;
}

}  // namespace automation
