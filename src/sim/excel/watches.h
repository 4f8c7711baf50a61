// The Watch Window of a simulated spreadsheet instance: watches on ranges of
// open workbooks. The collection owns its watches; a watch holds its sheet, and
// watches of a workbook that closes (or a sheet that is deleted) leave the
// window.
#ifndef K57260_SIM_EXCEL_WATCHES_H_
#define K57260_SIM_EXCEL_WATCHES_H_

#include <memory>
#include <vector>

#include "excel/watches.h"
#include "sim/excel/document.h"
#include "sim/excel/instance.h"

namespace sim::excel {

namespace xl = ::excel;
using automation::Ref;
using automation::Variant;

class SimWatch;
class SimWorkbook;
class SimWorksheet;

class SimWatches : public xl::Watches {
 public:
  explicit SimWatches(std::shared_ptr<Instance> instance)
      : instance_(std::move(instance)) {}

  // Implementations of the Watches interface
  int32_t Count() override;
  // By 1-based index, or by a Range: the watch whose range holds that range's
  // top-left cell. 1004 when there is none.
  Ref<xl::Watch> Item(const Variant& index) override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  // A watch on `source` (a Range); the existing watch when that range is
  // already watched. 1004 when `source` is not a range.
  Ref<xl::Watch> Add(const Variant& source);
  // Removes every watch.
  void Delete();

  // Used by the objects of the instance (no state check, no log).
  void Clear();
  void Remove(const SimWatch* watch);
  void RemoveSheet(const SimWorksheet* sheet);
  void RemoveWorkbook(const SimWorkbook* book);

 private:
  void Enter(MemberName member);

  std::shared_ptr<Instance> instance_;
  std::vector<std::shared_ptr<SimWatch>> watches_;
};

class SimWatch : public xl::Watch {
 public:
  SimWatch(std::shared_ptr<Instance> instance,
           std::shared_ptr<SimWorksheet> sheet, const Area& area);

  // Implementations of the Watch interface
  // The reference as text: "[Facture.xls]remise!$A$3" (the sheet in quotes when
  // its name needs them).
  Variant Source() override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  void Delete();

  const std::shared_ptr<SimWorksheet>& sheet() const { return sheet_; }
  const Area& area() const { return area_; }
  void MarkDeleted() { deleted_ = true; }

 private:
  void Enter(MemberName member);

  std::shared_ptr<Instance> instance_;
  std::shared_ptr<SimWorksheet> sheet_;
  Area area_;
  bool deleted_ = false;
};

}  // namespace sim::excel

#endif  // K57260_SIM_EXCEL_WATCHES_H_
