/*
 * Converts cell addresses, typed entries and numbers between text and structured form, does
 * rectangle arithmetic on areas, and records which cells are locked. Address text is parsed part
 * by part into one-based, inclusive rectangles, which the area functions combine and FormatAddress
 * writes back with dollar signs. ParseEntry turns typed text into a value or a formula, and
 * DisplayText turns a value back into text; both rely on one table of error names. Locks are an
 * ordered list of runs owned by the caller: SetLocked appends to it, and LockedState reads it from
 * newest to oldest, so the order of the list carries meaning.
 */
#include "sim/excel/cells.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "automation/strings.h"

namespace sim::excel {
namespace {

using automation::Variant;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// One end of an address: a cell, a whole column or a whole row. Absent parts
// are 0.
struct Reference {
  int32_t row = 0;
  int32_t column = 0;
};

// Reads an optional "$", up to three letters, another optional "$" and up to six digits. The
// length caps keep the arithmetic small; a longer name leaves characters over and fails the final
// size check, as does any stray character or an empty string.
std::optional<Reference> ParseReference(std::string_view s) {
  Reference r;
  size_t i = 0;
  if (i < s.size() && s[i] == '$') ++i;
  size_t letters = i;
  int32_t column = 0;
  while (i < s.size() && IsLetter(s[i]) && i - letters < 3) {
    // Letters are digits 1 to 26 with no zero, so "AB" gives 1 * 26 + 2 = 28.
    column = column * 26 +
             (std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 1);
    ++i;
  }
  bool dollar_row = false;
  if (i > letters) {
    if (column > kMaxColumns) return std::nullopt;
    r.column = column;
    // A "$" after the letters belongs to the row. In "$5" there are no letters, so the "$" taken
    // at the start serves the row instead.
    dollar_row = i < s.size() && s[i] == '$';
    if (dollar_row) ++i;
  } else if (i > 0 && (i >= s.size() || !IsDigit(s[i]))) {
    return std::nullopt;  // a lone "$"
  }
  size_t digits = i;
  int64_t row = 0;
  while (i < s.size() && IsDigit(s[i]) && i - digits < 6)
    row = row * 10 + (s[i++] - '0');
  if (i > digits) {
    if (row < 1 || row > kMaxRows) return std::nullopt;
    r.row = static_cast<int32_t>(row);
  } else if (dollar_row) {
    return std::nullopt;  // "A$" with no row
  }
  if (i != s.size() || (r.row == 0 && r.column == 0)) return std::nullopt;
  return r;
}

// Rounds the decimal digit string `digits` (d0 d1 …, d0 of weight 10^exponent)
// to `keep` digits, half away from zero. Returns the rounded digits without
// trailing zeros and adjusts `exponent` when the rounding carries into a new
// leading digit. Empty when all is lost.
std::string RoundDigits(std::string digits, int keep, int& exponent) {
  if (keep < 0) return "";
  if (static_cast<size_t>(keep) < digits.size()) {
    bool up = digits[keep] >= '5';
    digits.resize(keep);
    // The carry runs left over nines. With "96" and keep 1, the 6 rounds up, the 9 becomes 0 and a
    // new 1 goes in front; after stripping zeros the result is "1" with the exponent one higher.
    // With keep 0 a first digit of 5 or more also yields "1".
    if (up) {
      int i = keep - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits.insert(digits.begin(), '1');
        ++exponent;
      }
    }
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits;
}

// Writes at most six significant digits, so "123456789012" with exponent 11 becomes "1.23457E+11".
// The digits must start with a nonzero one, or d could be empty. The exponent is a copy, so a
// rounding carry shows in the output but not in the caller.
std::string Exponential(const std::string& digits15, int exponent) {
  std::string d = RoundDigits(digits15, 6, exponent);
  std::string out(1, d[0]);
  if (d.size() > 1) out += "." + d.substr(1);
  char buf[16];
  std::snprintf(buf, sizeof buf, "E%c%02d", exponent < 0 ? '-' : '+',
                std::abs(exponent));
  return out + buf;
}

// Places the point by exponent alone, without rounding: "15" gives "0.0015" for -3, "1.5" for 0
// and "150" for 2, where the missing integer digit is padded with a zero.
std::string Fixed(const std::string& digits, int exponent) {
  if (exponent < 0) return "0." + std::string(-exponent - 1, '0') + digits;
  size_t integer_digits = exponent + 1;
  std::string d = digits;
  if (d.size() < integer_digits) d.append(integer_digits - d.size(), '0');
  std::string out = d.substr(0, integer_digits);
  if (d.size() > integer_digits) out += "." + d.substr(integer_digits);
  return out;
}

// Checks the whole grammar before converting, because strtod alone would also take forms such as
// "inf" or hexadecimal. "5.", ".5" and "12%" (0.12) pass; "." and "1e" do not. A value too large
// for a double is refused too, so ParseEntry keeps it as text.
std::optional<double> ParseNumberEntry(std::string_view text) {
  std::string s = automation::Trim(text);
  bool percent = !s.empty() && s.back() == '%';
  if (percent) s.pop_back();
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t mantissa = i;
  bool digits = false;
  while (i < s.size() && IsDigit(s[i])) ++i, digits = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, digits = true;
  }
  if (!digits || i == mantissa) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t e = ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_digits = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i == exp_digits || e == s.size()) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  double value = std::strtod(s.c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;
  return percent ? value / 100 : value;
}

// One table serves both directions: ErrorText searches by code, ParseEntry by text, so a displayed
// error name typed back in gives the same code.
struct ErrorName {
  int32_t code;
  std::string_view text;
};
constexpr ErrorName kErrorNames[] = {
    {2000, "#NULL!"}, {2007, "#DIV/0!"}, {2015, "#VALUE!"}, {2023, "#REF!"},
    {2029, "#NAME?"}, {2036, "#NUM!"},   {2042, "#N/A"},
};

// Subtracts `hole` from `piece`, appending what is left (at most four
// rectangles).
void Subtract(const Area& piece, const Area& hole, std::vector<Area>& out) {
  // The hole must lie inside the piece, which holds for an intersection. Strips above and below
  // take the full width, and rest then shrinks to the hole's rows, so the side strips cannot
  // overlap them. A 5 by 5 piece with its centre cell removed leaves 10 + 10 + 2 + 2 = 24 cells.
  Area rest = piece;
  if (rest.first.row < hole.first.row) {
    out.push_back({rest.first, {hole.first.row - 1, rest.last.column}});
    rest.first.row = hole.first.row;
  }
  if (rest.last.row > hole.last.row) {
    out.push_back({{hole.last.row + 1, rest.first.column}, rest.last});
    rest.last.row = hole.last.row;
  }
  if (rest.first.column < hole.first.column)
    out.push_back({rest.first, {rest.last.row, hole.first.column - 1}});
  if (rest.last.column > hole.last.column)
    out.push_back({{rest.first.row, hole.last.column + 1}, rest.last});
}

}  // namespace

// Accepts any number of parts joined by colons and returns the rectangle bounding them all, so
// corners may come in any order: "B3:A1" equals "A1:B3". An empty part, as in "A1:", fails the
// whole address.
std::optional<Area> ParseAddress(std::string_view text) {
  std::optional<Reference> bound;
  Reference low, high;
  size_t start = 0;
  int parts = 0;
  while (true) {
    size_t colon = text.find(':', start);
    std::string_view part = text.substr(start, colon == std::string_view::npos
                                                   ? std::string_view::npos
                                                   : colon - start);
    std::optional<Reference> r = ParseReference(part);
    if (!r) return std::nullopt;
    bool cell = r->row && r->column;
    if (parts == 0) {
      low = high = *r;
    } else {
      // Whole rows pair with whole rows, whole columns with whole columns.
      bool first_cell = low.row && low.column;
      // Besides mixing a cell with a whole row or column, this refuses "A:3", where one side lacks
      // a row and the other a column.
      if (cell != first_cell || (!cell && (!r->row) != (!low.row)))
        return std::nullopt;
      low = {std::min(low.row, r->row), std::min(low.column, r->column)};
      high = {std::max(high.row, r->row), std::max(high.column, r->column)};
    }
    ++parts;
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  bool cells = low.row && low.column;
  if (!cells && parts < 2) return std::nullopt;  // "A" or "3" alone
  // The absent part is still 0 here, since min and max of zeros stay 0, and is replaced by the
  // full extent of the sheet.
  if (!cells && !low.row) return Area{{1, low.column}, {kMaxRows, high.column}};
  if (!cells) return Area{{low.row, 1}, {high.row, kMaxColumns}};
  return Area{{low.row, low.column}, {high.row, high.column}};
}

// Reverses the letter arithmetic of ParseReference. Taking 1 off before dividing makes up for the
// missing zero digit: 28 gives 'B' with 1 carried over, then 'A', hence "AB", while 26 stays "Z".
// Zero or less gives an empty name.
std::string ColumnName(int32_t column) {
  std::string name;
  while (column > 0) {
    name.insert(name.begin(), static_cast<char>('A' + (column - 1) % 26));
    column = (column - 1) / 26;
  }
  return name;
}

std::string FormatAddress(const Area& a) {
  auto cell = [](CellRef c) {
    return "$" + ColumnName(c.column) + "$" + std::to_string(c.row);
  };
  bool whole_columns = a.first.row == 1 && a.last.row == kMaxRows;
  bool whole_rows = a.first.column == 1 && a.last.column == kMaxColumns;
  // Rows are tested before columns, so the whole sheet is written as a row range. A single whole
  // row or column still gets both sides, as ParseAddress refuses one alone.
  if (whole_rows)
    return "$" + std::to_string(a.first.row) + ":$" +
           std::to_string(a.last.row);
  if (whole_columns)
    return "$" + ColumnName(a.first.column) + ":$" + ColumnName(a.last.column);
  if (a.first == a.last) return cell(a.first);
  return cell(a.first) + ":" + cell(a.last);
}

int64_t CellCount(const Area& a) {
  // Widening the row count first makes the multiplication 64-bit.
  return int64_t{a.last.row - a.first.row + 1} *
         (a.last.column - a.first.column + 1);
}

bool Contains(const Area& a, CellRef c) {
  return c.row >= a.first.row && c.row <= a.last.row &&
         c.column >= a.first.column && c.column <= a.last.column;
}

// Testing two opposite corners is enough because both areas are rectangles with first at or before
// last.
bool Contains(const Area& outer, const Area& inner) {
  return Contains(outer, inner.first) && Contains(outer, inner.last);
}

// Bounds are inclusive, so areas sharing just one row or column edge still meet, while merely
// adjacent ones give nothing.
std::optional<Area> Intersect(const Area& a, const Area& b) {
  Area r{{std::max(a.first.row, b.first.row),
          std::max(a.first.column, b.first.column)},
         {std::min(a.last.row, b.last.row),
          std::min(a.last.column, b.last.column)}};
  if (r.first.row > r.last.row || r.first.column > r.last.column)
    return std::nullopt;
  return r;
}

// Reads the area as relative to origin, whose own position counts as row 1, column 1: B2 relative
// to C3 is D4. A result that leaves the sheet is refused, not clipped.
std::optional<Area> Offset(const Area& area, CellRef origin) {
  int32_t dr = origin.row - 1, dc = origin.column - 1;
  Area r{{area.first.row + dr, area.first.column + dc},
         {area.last.row + dr, area.last.column + dc}};
  if (!Contains(kWholeSheet, r)) return std::nullopt;
  return r;
}

std::string ErrorText(int32_t code) {
  for (const ErrorName& e : kErrorNames)
    if (e.code == code) return std::string(e.text);
  return "#VALUE!";
}

// Tries fixed notation first and falls back to exponential when the number is too large or would
// lose too many digits. The sign is set aside and put back at the end, so rounding works on the
// magnitude.
std::string FormatGeneral(double number) {
  if (number == 0) return "0";
  if (!std::isfinite(number)) return "#NUM!";
  // Fifteen significant digits, as the spreadsheet keeps them.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(number));
  // Skips the point at buf[1]: 1234.5 prints as "1.23450000000000e+03", which gives the digits
  // "12345" and exponent 3.
  std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 14);
  int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // Significant digits a fraction must keep to stay in fixed notation. 0.00001234 keeps all four,
  // but 0.0000123456 has room for only five of its six and becomes "1.23456E-05".
  const int wanted = std::min<int>(digits.size(), 6);

  // Fixed notation gets eleven characters: the integer digits, the point, the
  // decimals.
  std::string text;
  if (exponent < 11) {
    // With exponent 3, four integer digits and the point leave room for six decimals. Below 1,
    // "0." leaves nine.
    int decimals = exponent >= 0 ? std::max(0, 9 - exponent) : 9;
    int fixed_exponent = exponent;
    std::string kept =
        RoundDigits(digits, exponent + decimals + 1, fixed_exponent);
    bool exact_enough =
        !kept.empty() &&
        (exponent >= 0 || static_cast<int>(kept.size()) >= wanted);
    // The exponent is checked again because rounding can carry: 99999999999.7 rounds to a
    // twelve-digit integer, which no longer fits, and becomes "1E+11". The fallback starts from
    // the unrounded digits, so nothing is rounded twice.
    if (fixed_exponent < 11 && exact_enough) text = Fixed(kept, fixed_exponent);
  }
  if (text.empty()) text = Exponential(digits, exponent);
  return number < 0 ? "-" + text : text;
}

// All numeric types go through FormatGeneral, so an integer and a double of equal value look the
// same. Empty, null and object values show as nothing.
std::string DisplayText(const Variant& value) {
  switch (value.type()) {
    case automation::VarType::kEmpty:
    case automation::VarType::kNull:
      return "";
    case automation::VarType::kBoolean:
      return value.boolean() ? "TRUE" : "FALSE";
    case automation::VarType::kString:
      return value.string();
    case automation::VarType::kError:
      return ErrorText(value.error().code);
    case automation::VarType::kInteger:
    case automation::VarType::kLong:
    case automation::VarType::kSingle:
    case automation::VarType::kDouble:
      return FormatGeneral(automation::CDbl(value));
    case automation::VarType::kObject:
      break;
  }
  return "";
}

// The order of the tests matters. A leading apostrophe comes first, so "'=1" or "'TRUE" stays
// text, without the apostrophe. A formula returns an empty value and fills formula, which is
// cleared up front so that an old one cannot survive. A lone "=" falls through and ends as text.
Variant ParseEntry(const std::string& text, std::string& formula) {
  formula.clear();
  if (text.empty()) return Variant();
  if (text[0] == '\'') return Variant(text.substr(1));
  if (text[0] == '=' && text.size() > 1) {
    formula = text;
    return Variant();
  }
  if (automation::EqualsIgnoreCase(text, "TRUE")) return Variant(true);
  if (automation::EqualsIgnoreCase(text, "FALSE")) return Variant(false);
  for (const ErrorName& e : kErrorNames)
    if (automation::EqualsIgnoreCase(text, e.text))
      return Variant(automation::ErrorValue{e.code});
  if (std::optional<double> number = ParseNumberEntry(text))
    return Variant(*number);
  return Variant(text);
}

// Returns the common flag of all cells in the area, or Null when they differ. Later runs override
// earlier ones, so the walk goes backwards and lets each run decide only the cells still open.
Variant LockedState(const std::vector<LockRun>& runs, const Area& area) {
  // The last run that covers the whole area decides every cell that no later
  // run reaches: the walk stops there and its flag is what is left over.
  // Without one, what is left keeps the default, locked.
  size_t first = 0;
  bool leftover = true;
  for (size_t i = runs.size(); i-- > 0;) {
    if (Contains(runs[i].area, area)) {
      first = i + 1;
      leftover = runs[i].locked;
      break;
    }
  }
  // What the runs still to walk can decide: the cells they reach at most, and
  // how many of them give the other flag. Once the open cells outnumber the
  // first, some of them keep the leftover flag; once the second is zero, they
  // all do. Either ends the walk of many small runs (cells unlocked one by
  // one) at once, instead of cutting the area into ever more pieces.
  int64_t reach = 0;
  int64_t others = 0;
  for (size_t i = first; i < runs.size(); ++i) {
    if (std::optional<Area> hit = Intersect(runs[i].area, area)) {
      // Overlapping runs are counted more than once, so reach is an upper limit. With A1:A3 and
      // one run unlocking A1, reach is 1 and three cells are open, so some must keep the default.
      reach += CellCount(*hit);
      others += runs[i].locked != leftover;
    }
  }
  std::vector<Area> open{area};
  int64_t open_cells = CellCount(area);
  bool seen_leftover = false, seen_other = false;
  for (size_t i = runs.size(); i-- > first && !open.empty();) {
    if (others == 0) break;
    if (open_cells > reach) seen_leftover = true;
    if (seen_leftover && seen_other) return Variant::Null();
    const LockRun& run = runs[i];
    const std::optional<Area> reached = Intersect(run.area, area);
    if (!reached) continue;
    // Takes off exactly what the first loop added for this run, even if newer runs have already
    // decided those cells; otherwise the two counts would not describe the runs still to walk.
    reach -= CellCount(*reached);
    others -= run.locked != leftover;
    std::vector<Area> next;
    for (const Area& piece : open) {
      std::optional<Area> hit = Intersect(piece, run.area);
      if (!hit) {
        next.push_back(piece);
        continue;
      }
      (run.locked == leftover ? seen_leftover : seen_other) = true;
      // Open pieces never overlap, so each hit is subtracted once and the count stays exact.
      open_cells -= CellCount(*hit);
      Subtract(piece, *hit, next);
    }
    open = std::move(next);
  }
  // Cells still open were reached by no run that matters, or the walk stopped because the
  // remaining runs agree with the leftover flag.
  if (!open.empty()) seen_leftover = true;
  if (seen_leftover && seen_other) return Variant::Null();
  return Variant(seen_other ? !leftover : leftover);
}

void SetLocked(std::vector<LockRun>& runs, const Area& area, bool locked) {
  // Runs wholly inside the new area can no longer decide any cell, so dropping them keeps the list
  // short. Partly covered runs stay, and the new run must go last to override them.
  std::erase_if(runs,
                [&](const LockRun& run) { return Contains(area, run.area); });
  // Locking cells that no run unlocked changes nothing: the default is locked.
  if (locked && runs.empty()) return;
  runs.push_back({area, locked});
}

}  // namespace sim::excel
