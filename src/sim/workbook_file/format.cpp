/*
 * Converts between the values of a workbook in memory and their spellings as text: error values,
 * shape and property names, dates, cell addresses, XML names and numbers. Names and codes sit in
 * small tables that are searched from either side, so one entry serves reading and writing. Both
 * date readers go through one ISO parser and differ in how they number days before March 1900.
 * Text that does not fit gives an empty optional, not an exception, and nothing is kept between
 * calls. The UTF-8 helpers at the end also serve the decoding of XML names.
 */
#include "sim/workbook_file/format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace sim::workbook_file {
namespace {

// The declared size must match the number of entries. With too few entries the array is padded
// with code 0 and empty text, which a lookup could then find.
constexpr std::array<std::pair<int32_t, std::string_view>, 7> kErrorValues = {{
    {2000, "#NULL!"},
    {2007, "#DIV/0!"},
    {2015, "#VALUE!"},
    {2023, "#REF!"},
    {2029, "#NAME?"},
    {2036, "#NUM!"},
    {2042, "#N/A"},
}};

// Every kind that can be written needs an entry, because ShapeKindName uses the result of its
// lookup without a null check.
constexpr std::array<std::pair<excel::ShapeKind, std::string_view>, 7>
    kShapeKinds = {{
        {excel::ShapeKind::kCheckBox, "CheckBox"},
        {excel::ShapeKind::kPicture, "Picture"},
        {excel::ShapeKind::kRectangle, "Rectangle"},
        {excel::ShapeKind::kLabel, "Label"},
        {excel::ShapeKind::kLine, "Line"},
        {excel::ShapeKind::kOval, "Oval"},
        {excel::ShapeKind::kTextBox, "TextBox"},
    }};

constexpr std::array<std::pair<int32_t, std::string_view>, 3> kCheckValues = {{
    {1, "On"},
    {-4146, "Off"},
    {2, "Mixed"},
}};

// The first spelling of each type is the one written.
constexpr std::array<std::pair<excel::PropertyType, std::string_view>, 12>
    kPropertyTypes = {{
        {excel::PropertyType::kNumber, "i4"},
        {excel::PropertyType::kNumber, "int"},
        {excel::PropertyType::kNumber, "integer"},
        {excel::PropertyType::kFloat, "float"},
        {excel::PropertyType::kFloat, "r8"},
        {excel::PropertyType::kFloat, "number"},
        {excel::PropertyType::kBoolean, "boolean"},
        {excel::PropertyType::kDate, "dateTime.tz"},
        {excel::PropertyType::kDate, "dateTime"},
        {excel::PropertyType::kDate, "date"},
        {excel::PropertyType::kString, "string"},
        {excel::PropertyType::kString, "lpwstr"},
    }};

// Returns the first match in table order, or nullptr. That order is what selects the spelling
// written when several share a type: kNumber gives "i4", not "int".
template <class Table, class Key>
const typename Table::value_type* ByFirst(const Table& table, const Key& key) {
  for (const auto& entry : table) {
    if (entry.first == key) return &entry;
  }
  return nullptr;
}

template <class Table, class Key>
const typename Table::value_type* BySecond(const Table& table, const Key& key) {
  for (const auto& entry : table) {
    if (entry.second == key) return &entry;
  }
  return nullptr;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February are counted with the year before, so a leap day falls at the end of the
  // counting year and does not shift the months after it.
  y -= m <= 2;
  // Integer division truncates towards zero. Subtracting 399 first makes it round down for
  // negative years, so that `yoe` stays within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Counts days from 1 March: 1 March gives 0 and 1 February gives 337.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 moves the origin to 1970. For 1970-01-01 the
  // year becomes 1969, so era is 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 is
  // 0.
  return era * 146097 + doe - 719468;
}

struct Civil {
  int64_t year, month, day;
};

// The inverse of DaysFromCivil, with the same eras and years starting in March. The return line
// moves January and February back to their calendar year.
Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The three corrections take out the leap days met so far, so that dividing by 365 gives the
  // right year even on the last day of a 4-, 100- or 400-year cycle.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp + (mp < 10 ? 3 : -9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int64_t DaysInMonth(int64_t y, int64_t m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30,
                                  31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, as it indexes the table directly. ParseIso tests the month before
  // it calls this.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// This is -25569, so subtracting it from a 1970-based day count adds 25569.
const int64_t kVbaEpoch = DaysFromCivil(1899, 12, 30);

// Reads exactly `width` digits at `pos`.
std::optional<int64_t> Digits(std::string_view text, size_t& pos,
                              size_t width) {
  // `pos` moves only when all digits are read, so a failed call leaves it where it was.
  if (pos + width > text.size()) return std::nullopt;
  int64_t value = 0;
  for (size_t i = 0; i < width; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  pos += width;
  return value;
}

// Moves past the character only on a match, so it serves both for required separators and for
// optional parts such as 'T' and 'Z'.
bool Expect(std::string_view text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// Days since 1899-12-30 with the time as a fraction of a day, both
// non-negative, from ISO text; the VBA encoding of dates before the epoch is
// left to the caller.
struct DayAndTime {
  int64_t day;
  double time;
};

// Accepts a date, or a date with hours, minutes and seconds, an optional fraction and an optional
// final 'Z'. "1900-03-01T06:00:00Z" gives day 61 and time 0.25.
std::optional<DayAndTime> ParseIso(std::string_view text) {
  size_t pos = 0;
  const auto year = Digits(text, pos, 4);
  if (!year || !Expect(text, pos, '-')) return std::nullopt;
  const auto month = Digits(text, pos, 2);
  if (!month || !Expect(text, pos, '-')) return std::nullopt;
  const auto day = Digits(text, pos, 2);
  // The range test on the month comes before DaysInMonth in the chain, so that function never sees
  // month 0 or 13.
  if (!day || *month < 1 || *month > 12 || *day < 1 ||
      *day > DaysInMonth(*year, *month)) {
    return std::nullopt;
  }
  double seconds = 0;
  if (Expect(text, pos, 'T')) {
    const auto h = Digits(text, pos, 2);
    if (!h || !Expect(text, pos, ':')) return std::nullopt;
    const auto m = Digits(text, pos, 2);
    if (!m || !Expect(text, pos, ':')) return std::nullopt;
    const auto s = Digits(text, pos, 2);
    if (!s || *h > 23 || *m > 59 || *s > 59) return std::nullopt;
    seconds = static_cast<double>(*h * 3600 + *m * 60 + *s);
    if (Expect(text, pos, '.')) {
      double scale = 0.1;
      const size_t start = pos;
      // Digit by digit, ".25" adds 2 x 0.1 and 5 x 0.01 seconds. A point with no digit after it is
      // refused below.
      while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        seconds += (text[pos] - '0') * scale;
        scale /= 10;
        ++pos;
      }
      if (pos == start) return std::nullopt;
    }
  }
  Expect(text, pos, 'Z');
  // Anything left over makes the text invalid, including an offset such as "+01:00": it is
  // refused, not converted.
  if (pos != text.size()) return std::nullopt;
  return DayAndTime{DaysFromCivil(*year, *month, *day) - kVbaEpoch,
                    seconds / 86400.0};
}

// The start characters of an XML name, without the colon. EncodeXmlName therefore writes a colon
// as "_x003A_", and it cannot be taken for a namespace prefix.
bool IsNameStart(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) ||
         (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) {
  return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') ||
         c == 0xB7 || (c >= 0x300 && c <= 0x36F) ||
         (c >= 0x203F && c <= 0x2040);
}

// Decodes one code point of well-formed UTF-8 at `pos`, advancing it.
char32_t NextCodePoint(std::string_view text, size_t& pos) {
  // There are no checks here: `pos` must be inside the text and the text valid UTF-8. The mask
  // keeps the payload bits of the lead byte, 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
  const auto lead = static_cast<unsigned char>(text[pos]);
  const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
  for (int i = 1; i < length; ++i)
    c = (c << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
  pos += length;
  return c;
}

std::optional<char32_t> HexUnit(std::string_view text, size_t pos) {
  // "_xHHHH_" at pos.
  if (pos + 7 > text.size() || text.substr(pos, 2) != "_x" ||
      text[pos + 6] != '_') {
    return std::nullopt;
  }
  char32_t value = 0;
  for (size_t i = pos + 2; i < pos + 6; ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  return value;
}

void AppendHexUnit(std::string& out, char32_t unit) {
  // Exactly seven characters and the terminator fit, so `unit` must not exceed 0xFFFF. The encoder
  // splits larger code points in two before calling.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "_x%04X_", static_cast<unsigned>(unit));
  out += buffer;
}

}  // namespace

std::optional<std::string_view> ErrorValueText(int32_t code) {
  const auto* entry = ByFirst(kErrorValues, code);
  if (!entry) return std::nullopt;
  return entry->second;
}

std::optional<int32_t> ErrorValueCode(std::string_view text) {
  const auto* entry = BySecond(kErrorValues, text);
  // The match is exact, so "#n/a" in lower case is not recognised.
  if (!entry) return std::nullopt;
  return entry->first;
}

std::string_view ShapeKindName(excel::ShapeKind kind) {
  return ByFirst(kShapeKinds, kind)->second;
}

std::optional<excel::ShapeKind> ShapeKindFromName(std::string_view name) {
  const auto* entry = BySecond(kShapeKinds, name);
  if (!entry) return std::nullopt;
  return entry->first;
}

std::optional<std::string_view> CheckValueName(int32_t value) {
  const auto* entry = ByFirst(kCheckValues, value);
  if (!entry) return std::nullopt;
  return entry->second;
}

std::optional<int32_t> CheckValueFromName(std::string_view name) {
  const auto* entry = BySecond(kCheckValues, name);
  if (!entry) return std::nullopt;
  return entry->first;
}

std::string_view PropertyTypeName(excel::PropertyType type) {
  return ByFirst(kPropertyTypes, type)->second;
}

std::optional<excel::PropertyType> PropertyTypeFromName(std::string_view name) {
  const auto* entry = BySecond(kPropertyTypes, name);
  if (!entry) return std::nullopt;
  return entry->first;
}

std::optional<double> CellSerialFromIso(std::string_view text) {
  // Day 1, 1899-12-31, is the earliest accepted and becomes serial 0. 1900-02-28 is day 60 and
  // gives 59, while 1900-03-01 is day 61 and stays 61, so 60 is never produced.
  const auto parsed = ParseIso(text);
  if (!parsed || parsed->day < 1) return std::nullopt;
  // The spreadsheet counts 1900-02-29, which never was: before 1900-03-01 its
  // serials are one less than a VBA Date.
  const int64_t day = parsed->day < 61 ? parsed->day - 1 : parsed->day;
  return static_cast<double>(day) + parsed->time;
}

std::optional<double> VbaDateFromIso(std::string_view text) {
  const auto parsed = ParseIso(text);
  if (!parsed) return std::nullopt;
  // Before the epoch a VBA Date holds the day counted backwards and the time
  // forwards: -1.25 is 1899-12-29 06:00.
  if (parsed->day < 0) return static_cast<double>(parsed->day) - parsed->time;
  return static_cast<double>(parsed->day) + parsed->time;
}

std::optional<std::string> IsoFromVbaDate(double date) {
  // Tested before the cast below, which is undefined for NaN or values too large for int64_t. The
  // last day of year 9999 is 2958465, well inside the limit.
  if (!std::isfinite(date) || std::fabs(date) > 3e6) return std::nullopt;
  // Truncating towards zero fits the encoding on both sides of the epoch: -1.25 splits into day -1
  // and 0.25 of a day, which is 21600 seconds or 06:00.
  int64_t day = static_cast<int64_t>(std::trunc(date));
  int64_t seconds =
      std::llround(std::fabs(date - static_cast<double>(day)) * 86400.0);
  if (seconds == 86400) {
    seconds = 0;
    day += date < 0 ? -1 : 1;
  }
  const Civil civil = CivilFromDays(day + kVbaEpoch);
  // Years are limited to 100 to 9999, the range of a VBA Date. The format pads to four digits,
  // which ParseIso requires: year 100 is written "0100".
  if (civil.year < 100 || civil.year > 9999) return std::nullopt;
  char buffer[96];
  std::snprintf(
      buffer, sizeof buffer, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ",
      static_cast<long long>(civil.year), static_cast<long long>(civil.month),
      static_cast<long long>(civil.day), static_cast<long long>(seconds / 3600),
      static_cast<long long>(seconds / 60 % 60),
      static_cast<long long>(seconds % 60));
  return std::string(buffer);
}

std::string ColumnLetters(int32_t column) {
  std::string letters;
  // Letters run from 1 to 26 with no zero digit, hence the decrement before each division. Column
  // 28 becomes 27, gives 'B' and leaves 1, which gives 'A': "AB". Zero or a negative column gives
  // an empty string.
  while (column > 0) {
    --column;
    letters.insert(letters.begin(), static_cast<char>('A' + column % 26));
    column /= 26;
  }
  return letters;
}

std::string CellAddress(excel::CellRef cell) {
  return ColumnLetters(cell.column) + std::to_string(cell.row);
}

std::string EncodeXmlName(std::string_view name) {
  std::string out;
  size_t pos = 0;
  bool first = true;
  while (pos < name.size()) {
    const size_t start = pos;
    // Text that already looks like an escape has its underscore escaped, or decoding would change
    // it: "_x0020_" becomes "_x005F_x0020_". Other underscores are valid in names and pass
    // unchanged.
    if (name[pos] == '_' && HexUnit(name, pos)) {
      AppendHexUnit(out, '_');
      ++pos;
      first = false;
      continue;
    }
    const char32_t c = NextCodePoint(name, pos);
    // The first character has a narrower set, so "1st" becomes "_x0031_st" while "a1" stays as it
    // is. `name` must be valid UTF-8, as NextCodePoint assumes.
    if (first ? IsNameStart(c) : IsNameChar(c)) {
      out.append(name.substr(start, pos - start));
    } else if (c > 0xFFFF) {
      // An escape holds four hex digits, so a larger code point is written as a UTF-16 surrogate
      // pair: U+F0000 becomes "_xDB80__xDC00_".
      AppendHexUnit(out, 0xD800 + ((c - 0x10000) >> 10));
      AppendHexUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      AppendHexUnit(out, c);
    }
    first = false;
  }
  return out;
}

std::optional<std::string> DecodeXmlName(std::string_view name) {
  std::string out;
  size_t pos = 0;
  while (pos < name.size()) {
    const auto unit = HexUnit(name, pos);
    if (!unit) {
      // Bytes outside an escape are copied one at a time, so UTF-8 sequences pass through
      // untouched.
      out += name[pos++];
      continue;
    }
    pos += 7;
    char32_t c = *unit;
    // Surrogates are valid in pairs only, high before low. A lone or reversed one makes the whole
    // name undecodable, since it has no UTF-8 form.
    if (c >= 0xDC00 && c <= 0xDFFF) return std::nullopt;
    if (c >= 0xD800 && c <= 0xDBFF) {
      const auto low = HexUnit(name, pos);
      if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
      pos += 7;
      c = 0x10000 + ((c - 0xD800) << 10) + (*low - 0xDC00);
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::string FormatNumber(double value) {
  char buffer[32];
  // Without a precision to_chars writes the shortest text that reads back as the same double,
  // whatever the locale. It adds no terminator, so the string is cut at result.ptr.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::optional<double> ParseNumber(std::string_view text) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // from_chars does not accept a leading plus sign, so it is removed here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || !((text.front() >= '0' && text.front() <= '9') ||
                        text.front() == '-' || text.front() == '.')) {
    return std::nullopt;  // also keeps out "inf" and "nan"
  }
  double value = 0;
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "12abc" fails, and a value out of range such as "1e999"
  // fails through the error code. The finite test stops "-inf", which gets past the
  // first-character check.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// U+00E9 takes the second branch and gives the bytes C3 A9. The value is not checked, so callers
// must not pass a surrogate or anything above 0x10FFFF; DecodeXmlName combines pairs first.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    int length;
    char32_t min;
    // Lead bytes C0 and C1 could begin only overlong forms of ASCII, and nothing above F4 stays
    // within Unicode, so both groups fall through to the refusal.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      min = 0x10000;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    char32_t c = lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    // `min` refuses overlong forms: E0 80 80 decodes to 0, below 0x800. The other tests refuse
    // surrogates and values such as F4 90 80 80, which is 0x110000.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

int64_t CountCharacters(std::string_view text) {
  int64_t count = 0;
  // Counts the bytes that are not continuation bytes, which in valid UTF-8 is one per code point.
  // "é" counts as 1, and so does a character that takes two UTF-16 units.
  for (const char c : text)
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace sim::workbook_file
