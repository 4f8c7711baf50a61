// A sheet of a simulated workbook: a worksheet with sparse cells, lock runs and
// drawing objects, or a chart sheet, which has no cells (its cell members raise
// 438). The sheet keeps its window's selection: the active cell, the selected
// area, or a selected drawing object. The workbook owns its sheets; a sheet
// owns its drawing objects.
#ifndef K57260_SIM_EXCEL_WORKSHEET_H_
#define K57260_SIM_EXCEL_WORKSHEET_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "excel/shapes.h"
#include "excel/worksheet.h"
#include "sim/excel/application.h"
#include "sim/excel/workbook.h"

namespace sim::excel {

class SimHyperlinks;
class SimRange;
class SimShape;

class SimWorksheet : public xl::Worksheet,
                     public std::enable_shared_from_this<SimWorksheet> {
 public:
  // A live sheet made of `data`, its drawing objects included.
  static std::shared_ptr<SimWorksheet> Create(
      std::shared_ptr<Instance> instance, std::weak_ptr<SimWorkbook> book,
      SheetData data);
  SimWorksheet(std::shared_ptr<Instance> instance,
               std::weak_ptr<SimWorkbook> book, SheetData data);

  // Implementations of the Worksheet interface
  std::string Name() override;
  // The sheet's workbook must be the active one (1004 otherwise).
  void Select() override;
  // Activates the sheet's workbook as well.
  void Activate() override;
  void Unprotect(std::optional<std::string> password = std::nullopt) override;
  // Protects cells and drawing objects; a sheet already protected stays as it
  // is.
  void Protect(std::optional<std::string> password = std::nullopt) override;
  bool ProtectContents() override;
  Ref<xl::Range> Range(const std::string& address) override;
  Ref<xl::Range> Cells() override;
  Ref<xl::Shapes> Shapes() override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  // Further members (the learner's side).
  // 1004 for an empty or too long name, a forbidden character (: \ / ? * [ ])
  // or the name of another sheet of the workbook, and when the structure is
  // protected.
  void SetName(const std::string& name);
  // 1004 for the last sheet of a workbook and when the structure is protected.
  void Delete();
  // Moves the sheet before or after another sheet of the same workbook.
  void Move(Ref<xl::Worksheet> before, Ref<xl::Worksheet> after);
  int32_t Index();
  // xlWorksheet or xlChart.
  int32_t Type();
  Ref<xl::Workbook> Parent();
  // Every hyperlink of the sheet.
  std::shared_ptr<SimHyperlinks> Hyperlinks();

  // Used by the objects of the instance.
  const std::shared_ptr<Instance>& instance() const { return instance_; }
  SheetData& data() { return data_; }
  SheetKind kind() const { return data_.kind; }
  const std::string& name() const { return data_.name; }
  // The workbook; the deleted-object error when the sheet or its workbook is
  // gone.
  std::shared_ptr<SimWorkbook> workbook() const;
  // Neither deleted nor in a closed workbook. Inline: every member of a
  // range, a shape or the sheet asks it.
  bool alive() const {
    const SimWorkbook* book = book_.get();
    return !deleted_ && book && !book->closed();
  }
  void MarkDeleted() { deleted_ = true; }
  // The active sheet of the active workbook.
  bool is_active() const;
  // 438 on a chart sheet.
  void RequireCells() const;
  // The range named by `address` ("A1", "C11:F24", "facture!A1" naming this
  // sheet); 1004 "Method 'Range' of object '<object>' failed" otherwise.
  std::shared_ptr<SimRange> RangeFor(std::string_view address,
                                     std::string_view object);
  // Raises `error` when the sheet is protected and some cell of `area` is
  // locked.
  void CheckCellsEditable(const Area& area, const automation::Error& error);
  // Raises `error` when the sheet protects its drawing objects.
  void CheckDrawingEditable(const automation::Error& error) const;
  void Touch();

  // The selection of the sheet's window.
  CellRef active_cell() const { return active_cell_; }
  const Area& selected_area() const { return selection_; }
  std::shared_ptr<SimShape> selected_shape() const { return selected_shape_; }
  void SelectArea(const Area& area, CellRef active_cell);
  void SelectShape(std::shared_ptr<SimShape> shape);
  // What Application.Selection returns while this sheet is active.
  Ref<xl::Selection> CurrentSelection();

  // The drawing objects, back to front.
  std::vector<std::shared_ptr<SimShape>>& shapes() { return shapes_; }
  // "Case à cocher 4": the kind's name and the sheet's next shape number.
  std::string NextShapeName(ShapeKind kind);
  void RemoveShape(const SimShape* shape);

  // The sheet as a document, for saving.
  SheetData ToData() const;

 private:
  // Logs "Worksheet.<member>" or "Chart.<member>".
  template <Literal member>
  void Enter();

  std::shared_ptr<Instance> instance_;
  OwnerRef<SimWorkbook> book_;
  SheetData
      data_;  // its `shapes` stay empty while the sheet is live: see shapes_
  std::vector<std::shared_ptr<SimShape>> shapes_;
  int32_t last_shape_number_ = 0;
  Area selection_{{1, 1}, {1, 1}};
  CellRef active_cell_{1, 1};
  std::shared_ptr<SimShape> selected_shape_;
  bool deleted_ = false;
};

}  // namespace sim::excel

#endif  // K57260_SIM_EXCEL_WORKSHEET_H_
