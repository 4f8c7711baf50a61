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

// The instance's current folder as its macros see it (ChDir, ChDrive, CurDir).
// The desktop has one drive: the one the current folder starts with ("/" or a
// letter such as "C"); ChDrive of any other raises 68, ChDir of a path that is
// not an existing folder 76. Borrows the instance.
class ApplicationFolder : public MacroHost {
 public:
  explicit ApplicationFolder(sim::excel::SimApplication& app) : app_(app) {}

  // Implementations of the MacroHost interface
  std::string CurDir(const std::string& drive) override;
  void ChDir(const std::string& path) override;
  void ChDrive(const std::string& drive) override;

 private:
  char Separator();
  bool IsAbsolute(const std::string& path);
  bool SameDrive(const std::string& drive);

  sim::excel::SimApplication& app_;
};

// Installs the macro runner into `app`. Macros named without their workbook are
// searched in the active workbook first, then in the others in opening order;
// their current folder is the ApplicationFolder.
void InstallMacros(sim::excel::SimApplication& app, Limits limits = {});

}  // namespace sim::macros

#endif  // K57260_SIM_MACROS_EXCEL_MACROS_H_
