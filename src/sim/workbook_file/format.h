// What the workbook reader and writer agree on: the namespaces of the file
// format, its limits, the spellings of error values, shape kinds, check-box
// states and property types, and the conversions of dates, column letters and
// property names. Internal to workbook_file.
#ifndef K57260_SIM_WORKBOOK_FILE_FORMAT_H_
#define K57260_SIM_WORKBOOK_FILE_FORMAT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/excel/document.h"

namespace sim::workbook_file {

inline constexpr std::string_view kSpreadsheetNs =
    "urn:schemas-microsoft-com:office:spreadsheet";
inline constexpr std::string_view kOfficeNs =
    "urn:schemas-microsoft-com:office:office";
inline constexpr std::string_view kExcelNs =
    "urn:schemas-microsoft-com:office:excel";
inline constexpr std::string_view kHtmlNs = "http://www.w3.org/TR/REC-html40";
inline constexpr std::string_view kDataTypeNs =
    "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
inline constexpr std::string_view kXmlNs =
    "http://www.w3.org/XML/1998/namespace";
// Our own namespace, for what the spreadsheet format cannot hold.
inline constexpr std::string_view kExtensionNs =
    "urn:k57260:workbook-extension";

// The source of every error the spreadsheet application raises.
inline constexpr std::string_view kExcelSource = "Microsoft Office Excel";

// Limits a file must keep. Texts are counted in characters.
inline constexpr int64_t kMaxFileBytes = 64 << 20;
inline constexpr int32_t kMaxDepth = 64;  // element nesting
inline constexpr int32_t kMaxSheets = 1024;
inline constexpr int32_t kMaxSheetName = 31;
inline constexpr int32_t kMaxText =
    32767;  // cell values, comments, formulas, links …
inline constexpr int32_t kMaxName = 255;       // shapes, properties, authors
inline constexpr int32_t kMaxModuleName = 31;  // a VBA identifier
inline constexpr int32_t kMaxCode = 1 << 20;   // a macro module's text
// Passwords written in clear by hand, each digested as the file is read: the
// digest's rounds make each cost a noticeable part of a second.
inline constexpr int32_t kMaxPasswordsInClear = 8;

// "#DIV/0!" for 2007 …; nullopt for a code the spreadsheet does not know.
std::optional<std::string_view> ErrorValueText(int32_t code);
std::optional<int32_t> ErrorValueCode(std::string_view text);

// The element name of a shape kind in the extension namespace ("CheckBox") and
// back.
std::string_view ShapeKindName(excel::ShapeKind kind);
std::optional<excel::ShapeKind> ShapeKindFromName(std::string_view name);

// Check-box states as the extension writes them: "On" (1), "Off" (-4146),
// "Mixed" (2).
std::optional<std::string_view> CheckValueName(int32_t value);
std::optional<int32_t> CheckValueFromName(std::string_view name);

// The dt:dt type of a custom property ("i4", "float", "boolean", "dateTime.tz",
// "string") and back; reading also accepts the other spellings found in files
// ("int", "r8" …).
std::string_view PropertyTypeName(excel::PropertyType type);
std::optional<excel::PropertyType> PropertyTypeFromName(std::string_view name);

// Dates. A cell's DateTime counts days in the spreadsheet's 1900 system
// (1900-01-01 is 1, with the fictitious 1900-02-29 as 60); a property's date is
// a VBA Date (days since 1899-12-30). Text is "YYYY-MM-DD", optionally followed
// by "Thh:mm:ss", fractional seconds and "Z". nullopt for text that is not such
// a date, or a cell date before 1900.
std::optional<double> CellSerialFromIso(std::string_view text);
std::optional<double> VbaDateFromIso(std::string_view text);
// A VBA Date as "YYYY-MM-DDThh:mm:ssZ", to the nearest second; nullopt outside
// the years 100 to 9999.
std::optional<std::string> IsoFromVbaDate(double date);

// "A" for 1 … "IV" for 256.
std::string ColumnLetters(int32_t column);
// "C70".
std::string CellAddress(excel::CellRef cell);

// A property name as an XML element name: characters a name cannot hold become
// "_xHHHH_" (UTF-16 code units, as the office formats spell them), and an
// underscore that would read as such an escape becomes "_x005F_".
std::string EncodeXmlName(std::string_view name);
// The reverse; nullopt when an escape names a lone surrogate.
std::optional<std::string> DecodeXmlName(std::string_view name);

// The shortest text that reads back as the same double ("5", "0.1", "1e+21").
std::string FormatNumber(double value);
// A finite number in the file's spelling (surrounding blanks allowed); nullopt
// otherwise.
std::optional<double> ParseNumber(std::string_view text);

// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t code_point);
// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values
// beyond U+10FFFF).
bool IsValidUtf8(std::string_view text);
// The number of characters of well-formed UTF-8 text.
int64_t CountCharacters(std::string_view text);

}  // namespace sim::workbook_file

#endif  // K57260_SIM_WORKBOOK_FILE_FORMAT_H_
