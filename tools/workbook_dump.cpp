// workbook_dump FILE…: prints what the workbook reader reads from each file,
// one item per line, tab-separated, for comparison with what other programs
// read:
//   sheet <name> | chart <name> | cell <sheet> <address> <value> | comment
//   <sheet> <address> <text>
// Numbers print in their shortest form, Booleans as TRUE/FALSE, error values as
// "#N/A" …; backslash, tab and line breaks in texts print as \\, \t, \n and \r.
#include <iostream>
#include <string>

#include "automation/error.h"
#include "automation/variant.h"
#include "sim/workbook_file/format.h"
#include "sim/workbook_file/workbook_file.h"

namespace {

using sim::workbook_file::CellAddress;

std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string ValueText(const automation::Variant& value) {
  switch (value.type()) {
    case automation::VarType::kString:
      return Escaped(value.string());
    case automation::VarType::kBoolean:
      return value.boolean() ? "TRUE" : "FALSE";
    case automation::VarType::kError:
      return std::string(sim::workbook_file::ErrorValueText(value.error().code)
                             .value_or("#?"));
    default:
      return sim::workbook_file::FormatNumber(automation::CDbl(value));
  }
}

int Usage() {
  std::cerr << "usage: workbook_dump FILE...\n       workbook_dump --save FILE "
               "COPY\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  if (std::string(argv[1]) == "--save") {
    if (argc != 4) return Usage();
    try {
      sim::workbook_file::Save(sim::workbook_file::Read(argv[2]), argv[3]);
      return 0;
    } catch (const automation::Error& e) {
      std::cerr << e.description() << "\n";
      return 1;
    }
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    try {
      const sim::excel::WorkbookData book = sim::workbook_file::Read(argv[i]);
      for (const sim::excel::SheetData& sheet : book.sheets) {
        const bool chart = sheet.kind == sim::excel::SheetKind::kChart;
        std::cout << (chart ? "chart\t" : "sheet\t") << Escaped(sheet.name)
                  << "\n";
        for (const auto& [ref, cell] : sheet.cells) {
          const std::string where =
              Escaped(sheet.name) + "\t" + CellAddress(ref);
          if (!cell.formula().empty()) {
            std::cout << "formula\t" << where << "\t" << Escaped(cell.formula())
                      << "\n";
          } else if (!cell.value.IsEmpty()) {
            std::cout << "cell\t" << where << "\t" << ValueText(cell.value)
                      << "\n";
          }
          if (cell.comment())
            std::cout << "comment\t" << where << "\t"
                      << Escaped(cell.comment()->text) << "\n";
        }
      }
    } catch (const automation::Error& e) {
      std::cerr << argv[i] << ": " << e.description() << "\n";
      status = 1;
    }
  }
  return status;
}
