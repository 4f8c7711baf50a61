// Fuzz target of the workbook reader: any bytes either read as a workbook or
// are refused with error 1004, and what was read survives a save. A workbook
// written from a read file must read back as the same workbook, and writing it
// again must give the same text, or a save followed by an open would lose or
// change data.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "automation/error.h"
#include "automation/variant.h"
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

// The lock flag of `cell` under `runs`: the last run covering it wins.
bool IsLocked(const std::vector<sim::excel::LockRun>& runs,
              sim::excel::CellRef cell) {
  bool locked = true;
  for (const sim::excel::LockRun& run : runs) {
    if (cell.row >= run.area.first.row && cell.row <= run.area.last.row &&
        cell.column >= run.area.first.column &&
        cell.column <= run.area.last.column) {
      locked = run.locked;
    }
  }
  return locked;
}

// Where two lists of lock runs give a cell different flags, or "". The writer
// may choose other runs for the same flags, so the flags are compared: they
// can only change at the edges of runs, so the cells at those edges decide.
std::string LockDifference(const std::vector<sim::excel::LockRun>& a,
                           const std::vector<sim::excel::LockRun>& b) {
  std::set<int32_t> rows = {1}, columns = {1};
  for (const auto* runs : {&a, &b}) {
    for (const sim::excel::LockRun& run : *runs) {
      rows.insert({run.area.first.row, run.area.last.row + 1});
      columns.insert({run.area.first.column, run.area.last.column + 1});
    }
  }
  for (int32_t row : rows) {
    for (int32_t column : columns) {
      if (IsLocked(a, {row, column}) != IsLocked(b, {row, column})) {
        return "the lock flag of row " + std::to_string(row) + ", column " +
               std::to_string(column);
      }
    }
  }
  return "";
}

std::string Describe(const automation::Variant& v) {
  return automation::DebugString(v);
}

// The first cell that two sheets hold differently, or "".
std::string CellDifference(const sim::excel::CellStore& a,
                           const sim::excel::CellStore& b) {
  auto x = a.begin();
  auto y = b.begin();
  for (; x != a.end() && y != b.end(); ++x, ++y) {
    const std::string where = "the cell at row " +
                              std::to_string(x->first.row) + ", column " +
                              std::to_string(x->first.column) + ": ";
    if (x->first != y->first) return where + "a cell appears or disappears";
    // The writer stores a formula without a value as showing an empty text,
    // as the spreadsheet always shows one.
    const bool shown_empty = !x->second.formula().empty() &&
                             x->second.value.IsEmpty() &&
                             y->second.value == automation::Variant("");
    if (x->second.value != y->second.value && !shown_empty) {
      return where + Describe(x->second.value) + " becomes " +
             Describe(y->second.value);
    }
    if (x->second.formula() != y->second.formula()) {
      return where + "formula '" + x->second.formula() + "' becomes '" +
             y->second.formula() + "'";
    }
    if (x->second.comment() != y->second.comment())
      return where + "its comment";
    if (x->second.hyperlink() != y->second.hyperlink())
      return where + "its link";
  }
  if (x != a.end() || y != b.end()) return "the number of cells";
  return "";
}

// The first part in which two workbooks differ, or "".
std::string Difference(const sim::excel::WorkbookData& a,
                       const sim::excel::WorkbookData& b) {
  if (a.sheets.size() != b.sheets.size()) return "the number of sheets";
  for (size_t i = 0; i < a.sheets.size(); ++i) {
    const sim::excel::SheetData& x = a.sheets[i];
    const sim::excel::SheetData& y = b.sheets[i];
    const std::string sheet = "sheet " + std::to_string(i + 1) + ": ";
    if (x.name != y.name || x.kind != y.kind) return sheet + "its name or kind";
    if (x.protected_contents != y.protected_contents ||
        x.protection_password != y.protection_password) {
      return sheet + "its protection";
    }
    if (x.shapes != y.shapes) return sheet + "its drawing objects";
    if (std::string cells = CellDifference(x.cells, y.cells); !cells.empty()) {
      return sheet + cells;
    }
    if (std::string lock = LockDifference(x.lock_runs, y.lock_runs);
        !lock.empty()) {
      return sheet + lock;
    }
  }
  if (a.active_sheet != b.active_sheet) return "the active sheet";
  if (a.protect_structure != b.protect_structure ||
      a.protect_windows != b.protect_windows || a.password != b.password ||
      a.structure_password != b.structure_password) {
    return "the workbook's protection";
  }
  if (a.shared != b.shared ||
      a.list_changes_on_new_sheet != b.list_changes_on_new_sheet) {
    return "sharing";
  }
  const sim::excel::DocumentProperties& p = a.properties;
  const sim::excel::DocumentProperties& q = b.properties;
  if (p.title != q.title || p.subject != q.subject || p.author != q.author ||
      p.company != q.company || p.created != q.created) {
    return "the document properties";
  }
  const bool same_custom = std::equal(
      a.custom_properties.begin(), a.custom_properties.end(),
      b.custom_properties.begin(), b.custom_properties.end(),
      [](const auto& c, const auto& d) {
        return c.name == d.name && c.type == d.type && c.value == d.value;
      });
  if (!same_custom) return "the custom properties";
  const bool same_modules =
      std::equal(a.modules.begin(), a.modules.end(), b.modules.begin(),
                 b.modules.end(), [](const auto& m, const auto& n) {
                   return m.name == n.name && m.code == n.code;
                 });
  if (!same_modules) return "the macro modules";
  return "";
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
  if (std::string difference = Difference(book, reread); !difference.empty()) {
    Fail("reopening the saved workbook changes " + difference +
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
