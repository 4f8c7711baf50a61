// Starting a simulated spreadsheet instance on a desktop: what the
// running-object table calls for "Excel.application.11". The caller holds the
// returned application; its concrete class (sim/excel/application.h) offers the
// learner's actions, the instance state, the call log, fault injection and the
// opening of an in-memory workbook (SimWorkbooks::OpenData).
#ifndef K57260_SIM_EXCEL_EXCEL_H_
#define K57260_SIM_EXCEL_EXCEL_H_

#include <memory>

#include "sim/excel/application.h"
#include "sim/excel/command_bars.h"
#include "sim/excel/range.h"
#include "sim/excel/shapes.h"
#include "sim/excel/watches.h"
#include "sim/excel/workbook.h"
#include "sim/excel/worksheet.h"
#include "sim/shell.h"

namespace sim::excel {

struct ExcelOptions {
  // How many command bars the instance has: -1 for the whole built-in set,
  // otherwise the first `command_bar_count` bars of that set (at most its
  // size).
  int command_bar_count = -1;
};

// A new instance with no workbook, its main window "XLMAIN" created hidden on
// `shell`. Raises std::invalid_argument for a bar count the built-in set cannot
// give.
std::shared_ptr<SimApplication> StartExcel(Shell& shell,
                                           ExcelOptions options = {});

}  // namespace sim::excel

#endif  // K57260_SIM_EXCEL_EXCEL_H_
