// Fuzz target of the workbook reader: any bytes either read as a workbook or
// are refused with error 1004, and what was read survives a save. A workbook
// written from a read file must read back, and writing it again must give the
// same text, or a save followed by an open would lose or change data.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "automation/error.h"
#include "sim/excel/document.h"
#include "sim/workbook_file/workbook_file.h"

namespace {

constexpr std::string_view kFileName = "fuzz.xls";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "workbook round trip: %s\n", what.c_str());
  std::abort();
}

// The workbook, or nothing for a refused file; a refusal must be the
// application's own 1004.
bool TryParse(std::string_view bytes, sim::excel::WorkbookData& book,
              std::string& refusal) {
  try {
    book = sim::workbook_file::Parse(bytes, kFileName);
    return true;
  } catch (const automation::Error& e) {
    if (e.number() != 1004) {
      Fail("refused with error " + std::to_string(e.number()) + ": " +
           e.description());
    }
    refusal = e.description();
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  sim::excel::WorkbookData book;
  std::string refusal;
  if (!TryParse(bytes, book, refusal)) return 0;

  const std::string written = sim::workbook_file::Write(book);
  sim::excel::WorkbookData reread;
  if (!TryParse(written, reread, refusal)) {
    Fail("the saved workbook does not open again: " + refusal +
         "\n--- saved text ---\n" + written);
  }
  const std::string rewritten = sim::workbook_file::Write(reread);
  if (rewritten != written) {
    size_t at = 0;
    while (at < written.size() && at < rewritten.size() &&
           written[at] == rewritten[at]) {
      ++at;
    }
    Fail("saving the reopened workbook changes it at byte " +
         std::to_string(at) + "\n--- first save ---\n" + written +
         "\n--- second save ---\n" + rewritten);
  }
  return 0;
}
