// The sheets of a workbook (or only its worksheets), in tab order.
#ifndef K57260_EXCEL_SHEETS_H_
#define K57260_EXCEL_SHEETS_H_

#include "excel/fwd.h"

namespace excel {

class Sheets : public virtual automation::Object {
 public:
  virtual int32_t Count() = 0;
  // By 1-based index or by name (letter case ignored); 9 when there is no such
  // sheet.
  virtual Ref<excel::Worksheet> Item(const Variant& index) = 0;
};

}  // namespace excel

#endif  // K57260_EXCEL_SHEETS_H_
