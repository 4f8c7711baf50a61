// The open workbooks of an application, in the order they were opened.
#ifndef K57260_EXCEL_WORKBOOKS_H_
#define K57260_EXCEL_WORKBOOKS_H_

#include <string>

#include "excel/fwd.h"

namespace excel {

class Workbooks : public virtual automation::Object {
 public:
  virtual int32_t Count() = 0;
  // By 1-based index or by name (letter case ignored); 9 when there is no such
  // workbook.
  virtual Ref<excel::Workbook> Item(const Variant& index) = 0;
  // Opens a workbook file; it becomes the active workbook. 1004 when the file
  // is missing, unreadable or a workbook of the same name is already open.
  virtual Ref<excel::Workbook> Open(const std::string& filename) = 0;
  // A new, empty workbook; it becomes the active workbook.
  virtual Ref<excel::Workbook> Add() = 0;
};

}  // namespace excel

#endif  // K57260_EXCEL_WORKBOOKS_H_
