// Workbooks parsed once per content: a desktop opens the same bytes again and
// again (the macro workbook twice in every exercise, each exercise file when
// it is checked and when it is opened, the same file copied anew for every
// start), and parsing is the cost of opening. The file is still read on every
// open, so what is opened is always what the file holds now; only the parse is
// kept, keyed by the bytes themselves. Each open gets its own copy, so edits
// made to an open workbook never reach what is kept.
#ifndef K57260_SIM_WORKBOOK_FILE_PARSED_WORKBOOKS_H_
#define K57260_SIM_WORKBOOK_FILE_PARSED_WORKBOOKS_H_

#include <cstddef>
#include <string>
#include <unordered_map>

#include "sim/excel/document.h"

namespace sim::workbook_file {

class ParsedWorkbooks {
 public:
  // Keeps parses of files whose bytes add up to at most `budget`; a file over
  // a quarter of it is parsed without being kept.
  explicit ParsedWorkbooks(size_t budget = size_t{16} << 20)
      : budget_(budget) {}

  // As workbook_file::Read: the same workbook, the same errors.
  excel::WorkbookData Read(const std::string& path);

  // How many files were parsed (not found kept).
  int64_t parses() const { return parses_; }

 private:
  size_t budget_;
  size_t kept_bytes_ = 0;
  int64_t parses_ = 0;
  std::unordered_map<std::string, excel::WorkbookData> by_content_;
};

}  // namespace sim::workbook_file

#endif  // K57260_SIM_WORKBOOK_FILE_PARSED_WORKBOOKS_H_
