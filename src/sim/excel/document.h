// The contents of a workbook as the simulated spreadsheet application holds
// them in memory and as the workbook files store them: plain data, with no
// behaviour beyond keeping cells small. Cells are sparse: only cells that hold
// something cost memory, and what few of them have beside a value costs only
// those; the lock flag is stored as rectangles over the default (every cell
// locked), so that whole-sheet ranges cost nothing.
#ifndef K57260_SIM_EXCEL_DOCUMENT_H_
#define K57260_SIM_EXCEL_DOCUMENT_H_

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "automation/variant.h"

namespace sim::excel {

inline constexpr int32_t kMaxRows = 65536;
inline constexpr int32_t kMaxColumns = 256;  // A to IV

// A cell position, 1-based.
struct CellRef {
  int32_t row = 1;
  int32_t column = 1;
  friend auto operator<=>(const CellRef&, const CellRef&) = default;
};

// A rectangle of cells, corners included.
struct Area {
  CellRef first;
  CellRef last;
  friend bool operator==(const Area&, const Area&) = default;
};

struct CellComment {
  std::string author;
  std::string text;
  bool operator==(const CellComment&) const = default;
};

struct CellHyperlink {
  std::string address;      // the target file or URL ("Rappel.doc")
  std::string sub_address;  // a place inside the target
  std::string screen_tip;
  std::string text_to_display;
  bool operator==(const CellHyperlink&) const = default;
};

// A stored cell. What few cells have beside their value (a formula, a
// comment, a link) is kept out of line behind one pointer, made when first
// set, so that a cell holding a value alone stays small.
class Cell {
 public:
  Cell() = default;
  Cell(const Cell& other);
  Cell& operator=(const Cell& other);
  Cell(Cell&&) noexcept = default;
  Cell& operator=(Cell&&) noexcept = default;

  automation::Variant
      value;  // Empty, String, Double, Boolean or an error value

  // The formula as text ("" when none); there is no formula engine.
  const std::string& formula() const;
  void set_formula(std::string formula);
  const std::optional<CellComment>& comment() const;
  void set_comment(std::optional<CellComment> comment);
  CellComment& mutable_comment();  // made empty when there is none
  const std::optional<CellHyperlink>& hyperlink() const;
  void set_hyperlink(std::optional<CellHyperlink> hyperlink);
  CellHyperlink& mutable_hyperlink();  // made empty when there is none

  // Holds nothing: no value, formula, comment or link.
  bool bare() const;

 private:
  // Formulas are common in some sheets, comments and links rare in all: a
  // formula alone costs a string, not room for the other two.
  struct Notes {
    std::optional<CellComment> comment;
    std::optional<CellHyperlink> hyperlink;
  };
  struct Extras {
    std::string formula;
    std::unique_ptr<Notes> notes;
  };
  Extras& extras();
  Notes& notes();
  // Forgets the extras once they hold nothing.
  void Shrink();

  std::unique_ptr<Extras> extras_;
};

// The stored cells of a sheet in row order, flat: a cell costs its own size
// and no node of a tree, and walking a sheet walks memory in order. Appending
// in row order, as a file is read, costs a constant; inserting elsewhere
// moves the cells after it.
class CellStore {
 public:
  using value_type = std::pair<CellRef, Cell>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  iterator begin() { return cells_.begin(); }
  iterator end() { return cells_.end(); }
  const_iterator begin() const { return cells_.begin(); }
  const_iterator end() const { return cells_.end(); }
  size_t size() const { return cells_.size(); }
  bool empty() const { return cells_.empty(); }
  void clear() { cells_.clear(); }
  void reserve(size_t count) { cells_.reserve(count); }
  // Gives back the room kept for cells to come.
  void shrink_to_fit() { cells_.shrink_to_fit(); }

  // The first cell at or after `ref`, the first after it.
  iterator lower_bound(CellRef ref);
  const_iterator lower_bound(CellRef ref) const;
  iterator upper_bound(CellRef ref);
  const_iterator upper_bound(CellRef ref) const;
  iterator find(CellRef ref);
  const_iterator find(CellRef ref) const;
  bool contains(CellRef ref) const { return find(ref) != end(); }
  size_t count(CellRef ref) const { return contains(ref) ? 1 : 0; }
  // The cell at `ref`; throws std::out_of_range when none is stored.
  const Cell& at(CellRef ref) const;
  // The cell at `ref`, stored empty when it was not.
  Cell& operator[](CellRef ref);
  std::pair<iterator, bool> emplace(CellRef ref, Cell cell);
  size_t erase(CellRef ref);
  // Forgets the cells of [first, last) for which `pred(ref, cell)` holds.
  template <class Pred>
  void erase_if(iterator first, iterator last, Pred pred) {
    const auto kept = std::remove_if(first, last, [&](const value_type& e) {
      return pred(e.first, e.second);
    });
    cells_.erase(kept, last);
  }
  // Calls `f(cell)` for every cell of `area` in row order, storing those that
  // were not: one pass over the sheet, however many cells it adds.
  template <class F>
  void Fill(const Area& area, F&& f);

 private:
  std::vector<value_type> cells_;
};

template <class F>
void CellStore::Fill(const Area& area, F&& f) {
  const bool after_all = cells_.empty() || cells_.back().first < area.first;
  std::vector<value_type> merged;
  if (!after_all) merged.reserve(cells_.size());
  auto old = cells_.begin();
  std::vector<value_type>& out = after_all ? cells_ : merged;
  for (int32_t row = area.first.row; row <= area.last.row; ++row) {
    for (int32_t column = area.first.column; column <= area.last.column;
         ++column) {
      const CellRef ref{row, column};
      if (!after_all) {
        while (old != cells_.end() && old->first < ref)
          out.push_back(std::move(*old++));
      }
      if (!after_all && old != cells_.end() && old->first == ref) {
        out.push_back(std::move(*old++));
      } else {
        out.emplace_back(ref, Cell());
      }
      f(out.back().second);
    }
  }
  if (!after_all) {
    std::move(old, cells_.end(), std::back_inserter(merged));
    cells_ = std::move(merged);
  }
}

// The lock flag of cells: every cell starts locked; each run, in order, sets
// the flag of its area, the last run covering a cell wins.
struct LockRun {
  Area area;
  bool locked = true;
  bool operator==(const LockRun&) const = default;
};

enum class ShapeKind {
  kCheckBox,
  kPicture,
  kRectangle,
  kLabel,
  kLine,
  kOval,
  kTextBox
};

struct PictureSettings {
  double contrast = 0.5;
  double brightness = 0.5;
  double crop_left = 0;
  double crop_right = 0;
  double crop_top = 0;
  double crop_bottom = 0;
  std::string source;  // the picture's file name as inserted, for display only
  bool operator==(const PictureSettings&) const = default;
};

// A drawing object of a worksheet. Positions and sizes in points.
struct ShapeData {
  std::string name;
  ShapeKind kind = ShapeKind::kRectangle;
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  double rotation = 0;
  bool lock_aspect_ratio = false;
  std::string text;             // a check box's or label's caption
  int32_t check_value = -4146;  // check boxes: xlOn 1, xlOff -4146, xlMixed 2
  std::optional<PictureSettings> picture;  // pictures only
  bool operator==(const ShapeData&) const = default;
};

enum class SheetKind { kWorksheet, kChart };

struct SheetData {
  std::string name;
  SheetKind kind = SheetKind::kWorksheet;
  CellStore cells;  // only cells that hold a value, formula, comment or link
  std::vector<LockRun> lock_runs;
  bool protected_contents = false;
  std::string protection_password;  // a password digest; empty: no password
  std::vector<ShapeData> shapes;    // in z-order, first at the back
};

enum class PropertyType {
  kNumber = 1,
  kBoolean = 2,
  kDate = 3,
  kString = 4,
  kFloat = 5
};

struct CustomProperty {
  std::string name;
  PropertyType type = PropertyType::kString;
  automation::Variant
      value;  // dates as a Double serial (days since 1899-12-30)
};

struct DocumentProperties {
  std::string title;
  std::string subject;
  std::string author;
  std::string company;
  std::string created;  // ISO 8601 text, as stored
};

// A macro module of the workbook, with its VBA text.
struct MacroModule {
  std::string name;  // "module1"
  std::string code;
};

struct WorkbookData {
  std::vector<SheetData> sheets;  // tab order
  int32_t active_sheet = 0;       // 0-based index into sheets
  bool protect_structure = false;
  bool protect_windows = false;
  std::string password;  // the open password's digest; empty: none
  std::string
      structure_password;  // protects structure and windows; empty: none
  bool shared = false;     // shared between several users (MultiUserEditing)
  bool list_changes_on_new_sheet = false;
  DocumentProperties properties;
  std::vector<CustomProperty> custom_properties;
  std::vector<MacroModule> modules;
};

}  // namespace sim::excel

#endif  // K57260_SIM_EXCEL_DOCUMENT_H_
