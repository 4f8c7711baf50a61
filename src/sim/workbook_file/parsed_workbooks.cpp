#include "sim/workbook_file/parsed_workbooks.h"

#include <utility>

#include "sim/workbook_file/workbook_file.h"

namespace sim::workbook_file {

excel::WorkbookData ParsedWorkbooks::Read(const std::string& path) {
  std::string content = ReadContent(path);
  if (auto kept = by_content_.find(content); kept != by_content_.end())
    return kept->second;
  ++parses_;
  // A file that does not parse raises here and is not kept: the next open
  // reports it again, naming that file.
  excel::WorkbookData book = Parse(content, FileNameOf(path));
  if (content.size() > budget_ / 4) return book;
  if (kept_bytes_ + content.size() > budget_) {
    by_content_.clear();
    kept_bytes_ = 0;
  }
  kept_bytes_ += content.size();
  by_content_.emplace(std::move(content), book);
  return book;
}

}  // namespace sim::workbook_file
