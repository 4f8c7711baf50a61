// A sheet of a workbook. Worksheets have cells and drawing objects; a chart
// sheet answers the cell members with 438.
#ifndef K57260_EXCEL_WORKSHEET_H_
#define K57260_EXCEL_WORKSHEET_H_

#include <optional>
#include <string>

#include "excel/fwd.h"

namespace excel {

class Worksheet : public virtual automation::Object {
 public:
  virtual std::string Name() = 0;
  // Makes the sheet the active sheet of its workbook.
  virtual void Select() = 0;
  virtual void Activate() = 0;
  // Without a password, or with the one the sheet was protected with; 1004
  // otherwise.
  virtual void Unprotect(
      std::optional<std::string> password = std::nullopt) = 0;
  virtual void Protect(std::optional<std::string> password = std::nullopt) = 0;
  virtual bool ProtectContents() = 0;
  // 1004 for an address that is not one.
  virtual Ref<excel::Range> Range(const std::string& address) = 0;
  virtual Ref<excel::Range> Cells() = 0;
  virtual Ref<excel::Shapes> Shapes() = 0;
};

}  // namespace excel

#endif  // K57260_EXCEL_WORKSHEET_H_
