// A rectangle of cells of a simulated worksheet, with the cells' comments and
// hyperlinks. A range is a light handle (sheet and rectangle) made anew by each
// call, as the application gives out a new Range object each time; the sheet
// owns the cells. Whole-sheet ranges are answered from the stored cells and the
// lock runs, never cell by cell.
#ifndef K57260_SIM_EXCEL_RANGE_H_
#define K57260_SIM_EXCEL_RANGE_H_

#include <memory>
#include <optional>
#include <string>

#include "excel/range.h"
#include "excel/shapes.h"
#include "sim/excel/worksheet.h"

namespace sim::excel {

// A range is also what Application.Selection returns while cells are selected.
class SimRange : public xl::Range, public xl::Selection {
 public:
  SimRange(std::shared_ptr<SimWorksheet> sheet, Area area)
      : sheet_(std::move(sheet)), area_(area) {}

  // Implementations of the Range interface
  // Both need the range's sheet to be the active sheet (1004 otherwise).
  void Select() override;
  void Activate() override;
  Variant Value() override;
  // Every cell of the range takes the value; a String is read as typed into the
  // cell (numbers, TRUE/FALSE, a leading apostrophe …). 1004 on locked cells of
  // a protected sheet.
  void SetValue(const Variant& value) override;
  Variant Text() override;
  Variant Locked() override;
  void SetLocked(bool locked) override;
  // At most the first 255 characters of the comment.
  std::string NoteText() override;
  Ref<xl::Comment> Comment() override;
  Ref<xl::Hyperlinks> Hyperlinks() override;
  Ref<xl::Range> Find(const xl::FindArgs& args) override;
  Ref<xl::Range> RangeAt(const std::string& address) override;
  std::string Address() override;
  Ref<xl::Worksheet> Worksheet() override;
  // Implementations of the Selection interface: a range has no shape range
  // (438).
  Ref<xl::ShapeRange> ShapeRange() override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  // Further members (the learner's side).
  void ClearContents();
  // The top-left cell's formula, or its value as typed when it holds no
  // formula.
  std::string Formula();
  void SetFormula(const std::string& formula);
  // A comment on the top-left cell; 1004 when it already has one.
  Ref<xl::Comment> AddComment(std::optional<std::string> text);
  void ClearComments();
  // Creates, replaces the text of, or (with "") keeps the comment of the
  // top-left cell.
  void SetNoteText(const std::string& text);
  // The cell at 1-based row and column of the range (Cells(row, column)).
  Ref<xl::Range> Item(int32_t row, int32_t column);
  int32_t Row();
  int32_t Column();
  int32_t Count();

  const Area& area() const { return area_; }
  const std::shared_ptr<SimWorksheet>& sheet() const { return sheet_; }

 private:
  void Enter(MemberName member) {
    sheet_->instance()->Enter(member);
    if (!sheet_->alive()) throw ObjectDeleted();
  }
  Cell* TopLeft();

  std::shared_ptr<SimWorksheet> sheet_;
  Area area_;
};

class SimComment : public xl::Comment {
 public:
  SimComment(std::shared_ptr<SimWorksheet> sheet, CellRef cell)
      : sheet_(std::move(sheet)), cell_(cell) {}

  // Implementations of the Comment interface
  std::string Text() override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  void SetText(const std::string& text);
  std::string Author();
  void Delete();

 private:
  CellComment& Data(MemberName member);

  std::shared_ptr<SimWorksheet> sheet_;
  CellRef cell_;
};

// The hyperlinks anchored in a range (or a whole sheet), in row order.
class SimHyperlinks : public xl::Hyperlinks {
 public:
  SimHyperlinks(std::shared_ptr<SimWorksheet> sheet, Area area)
      : sheet_(std::move(sheet)), area_(area) {}

  // Implementations of the Hyperlinks interface
  int32_t Count() override;
  Ref<xl::Hyperlink> Item(const Variant& index) override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  // A hyperlink on the top-left cell of `anchor` (a range of this sheet),
  // replacing the cell's previous one. The cell shows `text_to_display`, or the
  // address when it was empty.
  Ref<xl::Hyperlink> Add(Ref<xl::Range> anchor, const std::string& address,
                         const std::string& sub_address = {},
                         const std::string& screen_tip = {},
                         const std::string& text_to_display = {});
  // Removes every hyperlink of the range.
  void Delete();

 private:
  void Enter(MemberName member);
  std::vector<CellRef> Anchors() const;

  std::shared_ptr<SimWorksheet> sheet_;
  Area area_;
};

class SimHyperlink : public xl::Hyperlink {
 public:
  SimHyperlink(std::shared_ptr<SimWorksheet> sheet, CellRef cell)
      : sheet_(std::move(sheet)), cell_(cell) {}

  // Implementations of the Hyperlink interface
  std::string Address() override;
  std::string ScreenTip() override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  std::string SubAddress();
  // What the cell shows for the link.
  std::string TextToDisplay();
  void SetAddress(const std::string& address);
  void SetSubAddress(const std::string& sub_address);
  void SetScreenTip(const std::string& screen_tip);
  void SetTextToDisplay(const std::string& text);
  Ref<xl::Range> Range();
  void Delete();

 private:
  CellHyperlink& Data(MemberName member);

  std::shared_ptr<SimWorksheet> sheet_;
  CellRef cell_;
};

}  // namespace sim::excel

#endif  // K57260_SIM_EXCEL_RANGE_H_
