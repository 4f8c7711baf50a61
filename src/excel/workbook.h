// An open workbook.
#ifndef K57260_EXCEL_WORKBOOK_H_
#define K57260_EXCEL_WORKBOOK_H_

#include <optional>
#include <string>

#include "excel/fwd.h"

namespace excel {

class Workbook : public virtual automation::Object {
 public:
  // The file name without its folder ("Facture.xls").
  virtual std::string Name() = 0;
  virtual void Activate() = 0;
  // Closes the workbook; with `save_changes` False its changes are discarded.
  // Without it a changed workbook is saved (there is no one to ask in the
  // simulated desktop).
  virtual void Close(std::optional<bool> save_changes = std::nullopt) = 0;
  virtual void SaveAs(const std::string& filename) = 0;
  virtual Ref<excel::Worksheet> ActiveSheet() = 0;
  // Every sheet, chart sheets included, in tab order.
  virtual Ref<excel::Sheets> Sheets() = 0;
  // Worksheets only.
  virtual Ref<excel::Sheets> Worksheets() = 0;
  virtual bool HasPassword() = 0;
  virtual bool MultiUserEditing() = 0;
  virtual bool ProtectStructure() = 0;
  virtual bool ListChangesOnNewSheet() = 0;
  virtual void SetListChangesOnNewSheet(bool list) = 0;
  virtual Ref<excel::CustomDocumentProperties> CustomDocumentProperties() = 0;
};

class CustomDocumentProperties : public virtual automation::Object {
 public:
  virtual int32_t Count() = 0;
  // By 1-based position or by name; 5 when there is no such property.
  virtual Ref<excel::DocumentProperty> Item(const Variant& index) = 0;
};

class DocumentProperty : public virtual automation::Object {
 public:
  virtual std::string Name() = 0;
  // msoPropertyTypeNumber, Boolean, Date, String or Float.
  virtual int32_t Type() = 0;
  virtual Variant Value() = 0;
};

}  // namespace excel

#endif  // K57260_EXCEL_WORKBOOK_H_
