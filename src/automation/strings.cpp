// The portable half of the string functions: walking UTF-8 by characters.
// Only case mapping and case-insensitive equality come from the platform
// (strings_platform.h), and they see well-formed text only.
#include "automation/strings.h"

#include <algorithm>

#include "automation/error.h"
#include "automation/strings_platform.h"

namespace automation {
namespace {

struct Char {
  size_t length;  // in bytes, at least 1
  bool well_formed;
};

// The character that starts at `s[at]`. A malformed sequence is cut where it
// stops being the start of a valid one (Unicode's "maximal subpart"), so that
// it counts as one character, as it would once decoded to U+FFFD.
Char CharAt(std::string_view s, size_t at) {
  const auto lead = static_cast<unsigned char>(s[at]);
  if (lead < 0x80) return {1, true};
  size_t trails = 0;
  // The range of the first continuation byte, narrowed after some leads to
  // exclude overlong forms, surrogates and code points beyond U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trails = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trails = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trails = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  size_t length = 1;
  for (; length <= trails && at + length < s.size(); ++length) {
    const auto trail = static_cast<unsigned char>(s[at + length]);
    if (trail < low || trail > high) break;
    low = 0x80;
    high = 0xBF;
  }
  return {length, length == trails + 1};
}

// The byte offset just past the first `n` characters of `s` (s.size() when it
// has fewer).
size_t ByteOffsetOfChar(std::string_view s, int32_t n) {
  size_t offset = 0;
  for (int32_t i = 0; i < n && offset < s.size(); ++i)
    offset += CharAt(s, offset).length;
  return offset;
}

struct Stretch {
  std::string_view bytes;
  bool well_formed;
};

// The longest stretch of `s` from `at` whose characters are all well-formed or
// all malformed.
Stretch StretchAt(std::string_view s, size_t at) {
  const bool well_formed = CharAt(s, at).well_formed;
  size_t end = at;
  while (end < s.size()) {
    const Char c = CharAt(s, end);
    if (c.well_formed != well_formed) break;
    end += c.length;
  }
  return {s.substr(at, end - at), well_formed};
}

// `s` with each well-formed stretch mapped by `map`. Bytes that are no text are
// kept as they are: a stray byte in a cell must not turn into another
// character because the cell's text was lower-cased.
template <typename Map>
std::string MapWellFormed(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  for (size_t at = 0; at < s.size();) {
    const Stretch stretch = StretchAt(s, at);
    if (stretch.well_formed) {
      out += map(stretch.bytes);
    } else {
      out += stretch.bytes;
    }
    at += stretch.bytes.size();
  }
  return out;
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  });
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

}  // namespace

std::string LCase(std::string_view s) {
  return MapWellFormed(s, platform::LowerCase);
}

std::string UCase(std::string_view s) {
  return MapWellFormed(s, platform::UpperCase);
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
  for (size_t offset = 0; offset < s.size(); ++count)
    offset += CharAt(s, offset).length;
  return count;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Names are nearly always ASCII, where folding is plain A-Z to a-z, and they
  // are compared on every lookup (a command bar among a hundred, a sheet, a
  // workbook). The platform is asked only when a side has other characters,
  // which may fold onto ASCII ones (the Kelvin sign onto "k").
  if (IsAscii(a) && IsAscii(b)) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return AsciiLower(x) == AsciiLower(y);
           });
  }
  // Stretch by stretch: the text ignoring case, malformed bytes exactly.
  size_t at_a = 0;
  size_t at_b = 0;
  while (at_a < a.size() && at_b < b.size()) {
    const Stretch x = StretchAt(a, at_a);
    const Stretch y = StretchAt(b, at_b);
    if (x.well_formed != y.well_formed) return false;
    if (x.well_formed ? !platform::EqualsIgnoringCase(x.bytes, y.bytes)
                      : x.bytes != y.bytes) {
      return false;
    }
    at_a += x.bytes.size();
    at_b += y.bytes.size();
  }
  return at_a == a.size() && at_b == b.size();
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

size_t FindMalformed(std::string_view s) {
  for (size_t at = 0; at < s.size();) {
    const Char c = CharAt(s, at);
    if (!c.well_formed) return at;
    at += c.length;
  }
  return std::string_view::npos;
}

std::string ReplaceMalformed(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t at = 0; at < s.size();) {
    const Char c = CharAt(s, at);
    out += c.well_formed ? s.substr(at, c.length) : "\xEF\xBF\xBD";
    at += c.length;
  }
  return out;
}

}  // namespace automation
