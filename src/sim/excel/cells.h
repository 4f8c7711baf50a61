// The cell arithmetic of the simulated spreadsheet, free of objects: A1
// addresses, rectangles, the General display format, what a typed entry
// becomes, and the lock flag of an area computed from the lock runs (in
// proportion to the runs, never to the cells).
#ifndef K57260_SIM_EXCEL_CELLS_H_
#define K57260_SIM_EXCEL_CELLS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/variant.h"
#include "sim/excel/document.h"

namespace sim::excel {

inline constexpr Area kWholeSheet{{1, 1}, {kMaxRows, kMaxColumns}};

// An A1-style address: "A1", "$C$11:$F$24", "a1:b2", whole columns "A:C", whole
// rows "1:3", chains "A1:B2:C3" (their bounding rectangle). Corners are put in
// order. Nothing for text that is not an address or lies outside A1:IV65536.
std::optional<Area> ParseAddress(std::string_view text);
// The absolute address: "$A$3", "$C$11:$F$24", "$A:$C" for whole columns,
// "$1:$65536" for whole rows (the whole sheet included).
std::string FormatAddress(const Area& area);
// "A" … "IV".
std::string ColumnName(int32_t column);

int64_t CellCount(const Area& area);
bool Contains(const Area& area, CellRef cell);
bool Contains(const Area& outer, const Area& inner);
std::optional<Area> Intersect(const Area& a, const Area& b);
// `area` moved so that its top-left cell lands on `origin` (origin is A1 of
// `area`'s frame); nothing when it leaves the sheet.
std::optional<Area> Offset(const Area& area, CellRef origin);

// The text an error value displays ("#DIV/0!" for 2007).
std::string ErrorText(int32_t code);
// How a value shows in the General format: numbers in at most 11 characters
// (sign apart), "TRUE"/"FALSE", error texts, strings unchanged, "" for Empty.
std::string DisplayText(const automation::Variant& value);
// General display of a number.
std::string FormatGeneral(double number);

// What typing `text` into a General cell stores: Empty for "", the text after a
// leading apostrophe as text, a formula for "=…" (its text goes to `formula`,
// the value is Empty), TRUE/FALSE as Booleans, error texts as error values,
// numbers (sign, decimals, exponent, a trailing %, surrounding spaces) as
// Doubles, anything else as the text itself.
automation::Variant ParseEntry(const std::string& text, std::string& formula);

// The lock flag of `area`: True when every cell is locked, False when none is,
// Null when mixed. Every cell starts locked; later runs win over earlier ones.
automation::Variant LockedState(const std::vector<LockRun>& runs,
                                const Area& area);
// Sets the flag of `area`, dropping runs that the new one hides entirely.
void SetLocked(std::vector<LockRun>& runs, const Area& area, bool locked);

}  // namespace sim::excel

#endif  // K57260_SIM_EXCEL_CELLS_H_
