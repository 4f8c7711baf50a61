// Gives a simulated spreadsheet instance its macro language: Application.Run
// runs the macros of the instance's open workbooks, and ChDir, ChDrive and
// CurDir work on the instance's current folder. The instance owns what is
// installed (through its macro-runner hook).
#ifndef K57260_SIM_MACROS_EXCEL_MACROS_H_
#define K57260_SIM_MACROS_EXCEL_MACROS_H_

#include "sim/macros/interpreter.h"

namespace sim::excel {
class SimApplication;
}

namespace sim::macros {

// Installs the macro runner into `app`. Macros named without their workbook are
// searched in the active workbook first, then in the others in opening order.
// The desktop has one drive: the one the current folder starts with ("/" or a
// letter such as "C"); ChDrive of any other raises 68, ChDir of a path that is
// not an existing folder 76.
void InstallMacros(sim::excel::SimApplication& app, Limits limits = {});

}  // namespace sim::macros

#endif  // K57260_SIM_MACROS_EXCEL_MACROS_H_
