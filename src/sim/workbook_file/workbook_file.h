// Workbook files of the simulated spreadsheet application: XML Spreadsheet 2003
// with one extension namespace of our own for what that format cannot hold.
// Reading checks limits and structure and reports a bad file as opening it
// would: error 1004 naming the file and the fault. Nothing is half-read: a
// result is returned whole or not at all.
#ifndef K57260_SIM_WORKBOOK_FILE_WORKBOOK_FILE_H_
#define K57260_SIM_WORKBOOK_FILE_WORKBOOK_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "sim/excel/document.h"

namespace sim::workbook_file {

// What a read cost, for the tests that hold the reader's work in proportion to
// its input.
struct ReadCost {
  int64_t attribute_visits = 0;  // each look at one attribute counts once
};

// The workbook in `xml`; `file_name` names it in error messages. Raises 1004.
// Fills `cost`, when given, after a successful read.
excel::WorkbookData Parse(std::string_view xml, std::string_view file_name,
                          ReadCost* cost = nullptr);
// Reads one file. Raises 1004 for a missing, unreadable or malformed file.
excel::WorkbookData Read(const std::string& path);
// Read's two halves: the bytes of the file (1004 for a missing or unreadable
// file; a file beyond the parser's limit is cut just past it, for Parse to
// refuse), and the name Parse gives the file in its errors.
std::string ReadContent(const std::string& path);
std::string FileNameOf(const std::string& path);

// The workbook as XML Spreadsheet 2003 text.
std::string Write(const excel::WorkbookData& workbook);
// Writes the file whole (through a temporary file beside it, so that a failure
// leaves the previous file intact). Raises 1004 when it cannot be written.
void Save(const excel::WorkbookData& workbook, const std::string& path);

}  // namespace sim::workbook_file

#endif  // K57260_SIM_WORKBOOK_FILE_WORKBOOK_FILE_H_
