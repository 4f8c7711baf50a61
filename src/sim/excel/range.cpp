/*
 * Implements the automation objects for cell ranges, cell comments and hyperlinks on a simulated
 * worksheet. The objects keep a sheet and a position rather than a pointer to a cell, so each use
 * looks the cell up again in the sheet's sparse store and sees its present state. Late-bound calls
 * arrive at an Invoke, which maps the member name to the same C++ method that typed callers use.
 * Methods log the call first, then check that it is allowed, then edit; edits to cells or locks
 * end with Touch on the sheet. Cells left with nothing in them are pruned, which keeps walks over
 * large areas cheap.
 */
#include "sim/excel/range.h"

#include <algorithm>

#include "automation/strings.h"
#include "sim/excel/cells.h"

namespace sim::excel {

using automation::Args;
using automation::CallKind;
using automation::DispatchTable;
using automation::Error;
using automation::ToVariant;

namespace {

// Filling more cells than this with a value is refused as running out of
// memory: every cell of a sparse sheet that holds something costs memory.
constexpr int64_t kMaxFilledCells = int64_t{1} << 20;
// Counted in characters for strings given to SetValue: 32767 are accepted, 32768 are refused.
constexpr int32_t kMaxCellCharacters = 32767;

using CellMap = CellStore;

// Calls `f(cell_ref, cell)` for each stored cell of `area`, in row order, until
// it returns false. Costs the stored cells of the rows the area spans, never
// the area's size.
template <class F>
void ForEachStored(CellMap& cells, const Area& area, F&& f) {
  // Callbacks may edit a cell in place, but must not add or remove cells, since `it` and `end` are
  // held across the calls. Removal is left to Prune afterwards.
  auto end = cells.upper_bound(area.last);
  for (auto it = cells.lower_bound(area.first); it != end; ++it) {
    // Cells are ordered by row and then by column, so the walk also meets cells beside the area.
    // For B2:C3 it runs from B2 to C3 and passes D2 and A3, which are skipped here.
    if (it->first.column < area.first.column ||
        it->first.column > area.last.column)
      continue;
    if (!f(it->first, it->second)) return;
  }
}

// Forgets the cells of `area` that no longer hold anything.
void Prune(CellMap& cells, const Area& area) {
  cells.erase_if(cells.lower_bound(area.first), cells.upper_bound(area.last),
                 [&](CellRef ref, const Cell& cell) {
                   // The bounds also take in cells to the left and right of the area, so Contains
                   // is needed to leave those alone.
                   return Contains(area, ref) && cell.bare();
                 });
}

// The cell as its formula bar shows it: the formula, or the constant as typed.
std::string FormulaText(const Cell& cell) {
  // The formula wins over the value; only a cell without one shows its constant.
  if (!cell.formula().empty()) return cell.formula();
  switch (cell.value.type()) {
    case automation::VarType::kBoolean:
    case automation::VarType::kError:
      return DisplayText(cell.value);
    case automation::VarType::kEmpty:
      return "";
    default:
      return automation::CStr(cell.value);
  }
}

// Logs the call on a handle to one cell; the cell, or nullptr when it holds
// nothing.
Cell* EnterCell(SimWorksheet& sheet, CellRef ref, MemberName member) {
  // The call is logged before the sheet is checked, so a call on a handle to a deleted sheet still
  // appears in the log.
  sheet.instance()->Enter(member);
  if (!sheet.alive()) throw ObjectDeleted();
  auto it = sheet.data().cells.find(ref);
  return it == sheet.data().cells.end() ? nullptr : &it->second;
}

Ref<xl::Range> OneCell(const std::shared_ptr<SimWorksheet>& sheet,
                       CellRef ref) {
  // An area whose first and last cell are the same stands for a single cell.
  return std::make_shared<SimRange>(sheet, Area{ref, ref});
}

}  // namespace

// Looks the first cell up without creating it. Callers must treat nullptr as an empty cell;
// indexing the store instead would add a cell on every read.
Cell* SimRange::TopLeft() {
  auto it = sheet_->data().cells.find(area_.first);
  return it == sheet_->data().cells.end() ? nullptr : &it->second;
}

// Implementations of the Range interface

void SimRange::Select() {
  Enter("Range.Select");
  // Only a range on the active sheet can be selected; on another sheet the call fails and the
  // selection stays as it was.
  if (!sheet_->is_active()) throw ClassMethodFailed("Select", "Range");
  sheet_->SelectArea(area_, area_.first);
}

void SimRange::Activate() {
  Enter("Range.Activate");
  if (!sheet_->is_active()) throw ClassMethodFailed("Activate", "Range");
  // A cell inside the selection becomes the active cell and the selection
  // stays.
  bool inside = area_.first == area_.last && !sheet_->selected_shape() &&
                Contains(sheet_->selected_area(), area_.first);
  // With A1:C3 selected, activating B2 keeps A1:C3 and passes B2 as the active cell. Activating
  // E5, or a range of several cells, selects that range instead. A selected shape also rules out
  // keeping the old area.
  sheet_->SelectArea(inside ? sheet_->selected_area() : area_, area_.first);
}

Variant SimRange::Value() {
  Enter("Range.Value");
  // A range of several cells answers with the value of its first cell, and a cell that is not
  // stored answers with Empty.
  Cell* cell = TopLeft();
  return cell ? cell->value : Variant();
}

// Works in two stages: the new content is worked out once in `stored` and `formula`, then written
// to the whole area. Everything that can be refused, such as protection, an object, a string that
// is too long or an area that is too large, is refused before the first cell changes.
void SimRange::SetValue(const Variant& value) {
  Enter("Range.Value=");
  sheet_->CheckCellsEditable(area_, UnableToSet("Value", "Range"));
  Variant stored;
  std::string formula;
  switch (value.type()) {
    case automation::VarType::kEmpty:
    case automation::VarType::kNull:
      break;
    case automation::VarType::kString:
      if (automation::Len(value.string()) > kMaxCellCharacters)
        throw UnableToSet("Value", "Range");
      // ParseEntry hands back the constant and puts any formula text into `formula`, so a string
      // is treated as if typed into the cell.
      stored = ParseEntry(value.string(), formula);
      break;
    case automation::VarType::kBoolean:
    case automation::VarType::kError:
      stored = value;
      break;
    case automation::VarType::kObject:
      throw ExcelError(automation::errors::kTypeMismatch);
    default:
      // The remaining types are stored as a Double, so a Long 5 is kept as 5.0.
      stored = Variant(ToDouble(value));
      break;
  }
  CellMap& cells = sheet_->data().cells;
  // Clearing touches only stored cells, so it needs no size limit and works at little cost even on
  // a huge area. Comments and hyperlinks of the cells are not touched.
  if (stored.IsEmpty() && formula.empty()) {
    ForEachStored(cells, area_, [](CellRef, Cell& cell) {
      cell.value = Variant();
      cell.set_formula("");
      return true;
    });
    Prune(cells, area_);
  } else {
    // An area of 65536 rows by 16 columns has exactly 1048576 cells and passes; a seventeenth
    // column is refused.
    if (CellCount(area_) > kMaxFilledCells)
      throw Error::OutOfMemory(kExcelSource);
    cells.Fill(area_, [&](Cell& cell) {
      cell.value = stored;
      cell.set_formula(formula);
    });
  }
  sheet_->Touch();
}

// Gives the text common to all cells, or Null when they differ. Only stored cells are walked, and
// the count of them tells whether blank cells have to be compared as well. With 5, 5 and a blank,
// `stored` is 2 of 3 and the common text is not empty, so the result is Null. An entirely blank
// area leaves `common` unset and gives "".
Variant SimRange::Text() {
  Enter("Range.Text");
  if (area_.first == area_.last) {
    Cell* cell = TopLeft();
    return Variant(cell ? DisplayText(cell->value) : std::string());
  }
  std::optional<std::string> common;
  bool differ = false;
  int64_t stored = 0;
  const Variant* last = nullptr;
  ForEachStored(sheet_->data().cells, area_, [&](CellRef, const Cell& cell) {
    ++stored;
    // An equal value shows the same text: a range of repeated values is
    // formatted once, not once per cell.
    if (last != nullptr && cell.value == *last) return true;
    // Points into the store, which is sound because nothing in this walk adds or removes cells.
    last = &cell.value;
    std::string text = DisplayText(cell.value);
    if (!common) common = text;
    differ = *common != text;
    // The first difference settles the answer, so the walk stops there. The count in `stored` is
    // then incomplete, which is why the check below looks at `differ` first.
    return !differ;
  });
  // Cells that hold nothing show "".
  if (!differ && stored < CellCount(area_)) differ = common && !common->empty();
  if (differ) return Variant::Null();
  return Variant(common.value_or(""));
}

Variant SimRange::Locked() {
  Enter("Range.Locked");
  return LockedState(sheet_->data().lock_runs, area_);
}

void SimRange::SetLocked(bool locked) {
  Enter("Range.Locked=");
  if (sheet_->data().protected_contents) throw UnableToSet("Locked", "Range");
  // The qualifier is required: inside the class, plain SetLocked would name the member itself.
  // Locks are kept as runs on the sheet, so no cells are created for them.
  excel::SetLocked(sheet_->data().lock_runs, area_, locked);
  sheet_->Touch();
}

std::string SimRange::NoteText() {
  Enter("Range.NoteText");
  Cell* cell = TopLeft();
  if (!cell || !cell->comment()) return "";
  // Gives at most the first 255 characters; Comment.Text returns the whole text.
  return automation::Left(cell->comment()->text, 255);
}

Ref<xl::Comment> SimRange::Comment() {
  Enter("Range.Comment");
  Cell* cell = TopLeft();
  // Having no comment is an ordinary answer, not an error. Otherwise the returned object keeps
  // only the cell's position, so it raises ObjectDeleted once that comment is gone.
  if (!cell || !cell->comment()) return nullptr;
  return std::make_shared<SimComment>(sheet_, area_.first);
}

Ref<xl::Hyperlinks> SimRange::Hyperlinks() {
  Enter("Range.Hyperlinks");
  return std::make_shared<SimHyperlinks>(sheet_, area_);
}

// Searches in the chosen order and direction, starting beyond `after` and wrapping round, so
// `after` itself is tried last. Without an After argument that is the first cell of the area: when
// both A1 and A2 match in A1:A3, a forward search returns A2. Returns nullptr when nothing
// matches; an unknown option or an unsuitable `after` raises an error.
Ref<xl::Range> SimRange::Find(const xl::FindArgs& args) {
  Enter("Range.Find");
  Error failed =
      ExcelError1004("Unable to get the Find property of the Range class");
  const int32_t look_in = args.look_in.value_or(xl::xlFormulas);
  const int32_t look_at = args.look_at.value_or(xl::xlPart);
  const int32_t order = args.search_order.value_or(xl::xlByRows);
  const int32_t direction = args.search_direction.value_or(xl::xlNext);
  if ((look_in != xl::xlFormulas && look_in != xl::xlValues &&
       look_in != xl::xlComments) ||
      (look_at != xl::xlPart && look_at != xl::xlWhole) ||
      (order != xl::xlByRows && order != xl::xlByColumns) ||
      (direction != xl::xlNext && direction != xl::xlPrevious))
    throw failed;
  const bool match_case = args.match_case.value_or(false);
  // Unless case matters, both sides are lowered: the sought text once here, and the text of each
  // cell in text_of.
  const std::string what =
      match_case ? ToText(args.what) : automation::LCase(ToText(args.what));
  CellRef after = area_.first;
  if (args.after) {
    auto cell = args.after.As<SimRange>();
    // The start must be a range on this same sheet whose first cell lies inside the searched area;
    // the rest of that range is ignored.
    if (!cell || cell->sheet() != sheet_ ||
        !Contains(area_, cell->area().first))
      throw failed;
    after = cell->area().first;
  }

  auto text_of = [&](const Cell& cell) {
    std::string text = look_in == xl::xlValues ? DisplayText(cell.value)
                       : look_in == xl::xlComments
                           ? (cell.comment() ? cell.comment()->text : "")
                           : FormulaText(cell);
    return match_case ? text : automation::LCase(text);
  };
  auto matches = [&](const std::string& text) {
    return look_at == xl::xlWhole ? text == what
                                  : text.find(what) != std::string::npos;
  };
  // Pairs compare by their first part and then by their second, which turns search order into a
  // plain comparison. By rows, C1 is (1, 3) and comes before A2, (2, 1); by columns they are (3,
  // 1) and (1, 2), so A2 comes first.
  auto key = [&](CellRef c) {
    return order == xl::xlByRows ? std::pair(c.row, c.column)
                                 : std::pair(c.column, c.row);
  };
  const bool forward = direction == xl::xlNext;
  CellMap& cells = sheet_->data().cells;

  // Blank cells are mostly not in the store, so a walk over stored cells would miss them. This
  // branch visits positions instead.
  if (what.empty()) {
    // An empty text matches every cell that holds nothing, so walking the cells
    // in search order meets a match within one step more than the stored cells.
    auto step = [&](CellRef c) {
      // `minor` moves at every step and `major` when `minor` runs off its end. Both refer to
      // fields of the copy `c`, so the caller's cell is unchanged. In A1:C3, forward by rows, B2
      // leads to C2, then A3, and C3 wraps to A1.
      int32_t& minor = order == xl::xlByRows ? c.column : c.row;
      int32_t& major = order == xl::xlByRows ? c.row : c.column;
      int32_t minor_first =
          order == xl::xlByRows ? area_.first.column : area_.first.row;
      int32_t minor_last =
          order == xl::xlByRows ? area_.last.column : area_.last.row;
      int32_t major_first =
          order == xl::xlByRows ? area_.first.row : area_.first.column;
      int32_t major_last =
          order == xl::xlByRows ? area_.last.row : area_.last.column;
      if (forward ? ++minor > minor_last : --minor < minor_first) {
        minor = forward ? minor_first : minor_last;
        if (forward ? ++major > major_last : --major < major_first)
          major = forward ? major_first : major_last;
      }
      return c;
    };
    CellRef c = after;
    // As many steps as there are cells visit each one once and end on `after` itself, so the loop
    // ends even when no cell matches.
    for (int64_t steps = 0; steps < CellCount(area_); ++steps) {
      c = step(c);
      auto it = cells.find(c);
      if (it == cells.end() || matches(text_of(it->second)))
        return OneCell(sheet_, c);
    }
    return nullptr;
  }

  // `best` is the nearest match beyond `after`, `wrap` the first match of the whole area in search
  // order. Going forward by rows from B2 with matches in A1, B2 and A3, `best` is A3 and `wrap` is
  // A1. Without A3, `best` stays unset and A1 is returned.
  std::optional<CellRef> best, wrap;
  ForEachStored(cells, area_, [&](CellRef ref, const Cell& cell) {
    if (!matches(text_of(cell))) return true;
    bool beyond = forward ? key(ref) > key(after) : key(ref) < key(after);
    auto better = [&](const std::optional<CellRef>& current) {
      return !current ||
             (forward ? key(ref) < key(*current) : key(ref) > key(*current));
    };
    if (beyond && better(best)) best = ref;
    if (better(wrap)) wrap = ref;
    // The walk goes on after a match, because the store's row order need not be the search order.
    return true;
  });
  if (!best) best = wrap;
  return best ? OneCell(sheet_, *best) : nullptr;
}

Ref<xl::Range> SimRange::RangeAt(const std::string& address) {
  Enter("Range.Range");
  std::optional<Area> relative = ParseAddress(address);
  // The address counts from this range's first cell: B1 asked of a range starting at B2 means C2.
  // Text that does not parse and a shift that gives no area raise the same error.
  std::optional<Area> area =
      relative ? Offset(*relative, area_.first) : std::nullopt;
  if (!area) throw MethodFailed("Range", "Range");
  return std::make_shared<SimRange>(sheet_, *area);
}

std::string SimRange::Address() {
  Enter("Range.Address");
  return FormatAddress(area_);
}

Ref<xl::Worksheet> SimRange::Worksheet() {
  Enter("Range.Worksheet");
  return sheet_;
}

Ref<xl::ShapeRange> SimRange::ShapeRange() {
  Enter("Range.ShapeRange");
  // The call is logged, then refused: cells have no shape range.
  throw ExcelError(automation::errors::kNotSupported);
}

// The learner's side

void SimRange::ClearContents() {
  Enter("Range.ClearContents");
  sheet_->CheckCellsEditable(area_,
                             ClassMethodFailed("ClearContents", "Range"));
  CellMap& cells = sheet_->data().cells;
  ForEachStored(cells, area_, [](CellRef, Cell& cell) {
    cell.value = Variant();
    cell.set_formula("");
    return true;
  });
  Prune(cells, area_);
  sheet_->Touch();
}

std::string SimRange::Formula() {
  Enter("Range.Formula");
  Cell* cell = TopLeft();
  return cell ? FormulaText(*cell) : "";
}

void SimRange::SetFormula(const std::string& formula) {
  Enter("Range.Formula=");
  // A formula is entered as typed; without a formula engine its value stays
  // Empty.
  sheet_->CheckCellsEditable(area_, UnableToSet("Formula", "Range"));
  // ParseEntry splits the entry into a value and the formula text in `kept`, so text that is no
  // formula is entered as a constant.
  std::string kept;
  Variant value = ParseEntry(formula, kept);
  CellMap& cells = sheet_->data().cells;
  if (CellCount(area_) > kMaxFilledCells)
    throw Error::OutOfMemory(kExcelSource);
  cells.Fill(area_, [&](Cell& cell) {
    cell.value = value;
    cell.set_formula(kept);
  });
  // An entry that yields neither value nor formula has just been filled into every cell, including
  // ones that were not stored, so the bare ones are dropped again.
  Prune(cells, area_);
  sheet_->Touch();
}

Ref<xl::Comment> SimRange::AddComment(std::optional<std::string> text) {
  Enter("Range.AddComment");
  sheet_->CheckDrawingEditable(ClassMethodFailed("AddComment", "Range"));
  // Indexing creates the cell if it is not stored yet. Such a new cell has no comment, so the
  // error below arises only for a cell that already existed.
  Cell& cell = sheet_->data().cells[area_.first];
  if (cell.comment())
    throw ExcelError1004(std::string(Error::StandardText(1004)));
  cell.set_comment(CellComment{"", text.value_or("")});
  sheet_->Touch();
  return std::make_shared<SimComment>(sheet_, area_.first);
}

void SimRange::ClearComments() {
  Enter("Range.ClearComments");
  sheet_->CheckDrawingEditable(ClassMethodFailed("ClearComments", "Range"));
  CellMap& cells = sheet_->data().cells;
  ForEachStored(cells, area_, [](CellRef, Cell& cell) {
    cell.set_comment(std::nullopt);
    return true;
  });
  Prune(cells, area_);
  sheet_->Touch();
}

void SimRange::SetNoteText(const std::string& text) {
  Enter("Range.NoteText=");
  sheet_->CheckDrawingEditable(UnableToSet("NoteText", "Range"));
  Cell& cell = sheet_->data().cells[area_.first];
  // Replaces the text alone, so a comment that is already there keeps its author.
  cell.mutable_comment().text = text;
  sheet_->Touch();
}

Ref<xl::Range> SimRange::Item(int32_t row, int32_t column) {
  Enter("Range.Item");
  // Indices count from 1 at the first cell: from C5, Item(2, 3) is row 5 + 2 - 1 = 6 and column 3
  // + 3 - 1 = 5, which is E6. Only the sheet limits the result, so Item(0, 1) gives C4, outside
  // the range.
  CellRef cell{area_.first.row + row - 1, area_.first.column + column - 1};
  if (!Contains(kWholeSheet, cell))
    throw ExcelError1004(std::string(Error::StandardText(1004)));
  return OneCell(sheet_, cell);
}

int32_t SimRange::Row() {
  Enter("Range.Row");
  return area_.first.row;
}

int32_t SimRange::Column() {
  Enter("Range.Column");
  return area_.first.column;
}

int32_t SimRange::Count() {
  Enter("Range.Count");
  // The 2003 object model counts in a Long; a whole sheet overflows it.
  int64_t count = CellCount(area_);
  if (count > INT32_MAX) throw Error::Overflow(kExcelSource);
  return static_cast<int32_t>(count);
}

Variant SimRange::Invoke(std::string_view name, CallKind kind,
                         std::span<const automation::Argument> args) {
  using R = SimRange;
  // Built on the first call and shared by all ranges, so the entries take the object as a
  // parameter and must not capture one.
  static const auto* table =
      DispatchTable<R>()
          .Method("Select", Action(&R::Select))
          .Method("Activate", Action(&R::Activate))
          .Get("Value",
               [](R& r, Args& a) {
                 SkipOptional(a, 0, {"RangeValueDataType"});
                 return r.Value();
               })
          .Put("Value", Setter(&R::SetValue))
          .Get("Text", Getter(&R::Text))
          .Get("Locked", Getter(&R::Locked))
          .Put("Locked", Setter(&R::SetLocked))
          .Method("NoteText",
                  [](R& r, Args& a) {
                    std::optional<std::string> text =
                        OptionalText(a, 0, "Text");
                    SkipOptional(a, 1, {"Start", "Length"});
                    // One member both writes and reads: a given text is set first and then read
                    // back, which logs Range.NoteText= followed by Range.NoteText.
                    if (text) r.SetNoteText(*text);
                    return Variant(r.NoteText());
                  })
          .Get("Comment", Getter(&R::Comment))
          .Method("AddComment",
                  [](R& r, Args& a) {
                    return ToVariant(r.AddComment(OptionalText(a, 0, "Text")));
                  })
          .Method("ClearComments", Action(&R::ClearComments))
          .Get(
              "Hyperlinks",
              [](R& r, Args& a) { return CollectionOrItem(r.Hyperlinks(), a); })
          .Method(
              "Find",
              [](R& r, Args& a) {
                xl::FindArgs f;
                f.what = a.Required(0, "What");
                if (std::optional<Variant> after = a.Optional(1, "After"))
                  f.after = automation::ObjectAs<xl::Range>(*after);
                // An omitted argument stays nullopt, which leaves the choice of defaults to Find
                // alone.
                auto long_arg = [&](size_t position, std::string_view name) {
                  std::optional<Variant> v = a.Optional(position, name);
                  return v ? std::optional<int32_t>(ToLong(*v)) : std::nullopt;
                };
                f.look_in = long_arg(2, "LookIn");
                f.look_at = long_arg(3, "LookAt");
                f.search_order = long_arg(4, "SearchOrder");
                f.search_direction = long_arg(5, "SearchDirection");
                f.match_case = OptionalBool(a, 6, "MatchCase");
                SkipOptional(a, 7, {"MatchByte"});
                f.search_format = OptionalBool(a, 8, "SearchFormat");
                return ToVariant(r.Find(f));
              })
          .Get("Range",
               [](R& r, Args& a) {
                 return ToVariant(r.RangeAt(ToText(a.Required(0, "Cell1"))));
               })
          .Get("Address",
               [](R& r, Args& a) {
                 SkipOptional(a, 0,
                              {"RowAbsolute", "ColumnAbsolute",
                               "ReferenceStyle", "External", "RelativeTo"});
                 return Variant(r.Address());
               })
          .Get("Worksheet", Getter(&R::Worksheet))
          .Get("Parent", Getter(&R::Worksheet))
          .Get("ShapeRange", Getter(&R::ShapeRange))
          .Method("ClearContents", Action(&R::ClearContents))
          .Get("Formula", Getter(&R::Formula))
          .Put("Formula", Setter(&R::SetFormula))
          .Get("Item",
               [](R& r, Args& a) {
                 int32_t row = ToLong(a.Required(0, "RowIndex"));
                 std::optional<Variant> column = a.Optional(1, "ColumnIndex");
                 return ToVariant(r.Item(row, column ? ToLong(*column) : 1));
               })
          .Get("Cells",
               [](R& r, Args& a) {
                 std::optional<Variant> row = a.Optional(0, "RowIndex");
                 // Without an index this gives a new handle on the same area; with one it goes
                 // through Item and is logged under that name.
                 if (!row)
                   return Variant(
                       std::make_shared<SimRange>(r.sheet(), r.area()));
                 std::optional<Variant> column = a.Optional(1, "ColumnIndex");
                 return ToVariant(
                     r.Item(ToLong(*row), column ? ToLong(*column) : 1));
               })
          .Get("Row", Getter(&R::Row))
          .Get("Column", Getter(&R::Column))
          .Get("Count", Getter(&R::Count))
          .Release();
  return Dispatch(*sheet_->instance(), *this, *table, name, kind, args);
}

// Comment

CellComment& SimComment::Data(MemberName member) {
  // Looks the comment up by position on every call. A handle whose comment was deleted raises
  // ObjectDeleted, and one whose cell has since been given a new comment refers to that one.
  Cell* cell = EnterCell(*sheet_, cell_, member);
  if (!cell || !cell->comment()) throw ObjectDeleted();
  return cell->mutable_comment();
}

std::string SimComment::Text() { return Data("Comment.Text").text; }

void SimComment::SetText(const std::string& text) {
  // Fetched before the protection check, so a deleted comment is reported as such even on a
  // protected sheet.
  CellComment& comment = Data("Comment.Text=");
  sheet_->CheckDrawingEditable(MethodFailed("Text", "Comment"));
  comment.text = text;
  sheet_->Touch();
}

std::string SimComment::Author() { return Data("Comment.Author").author; }

void SimComment::Delete() {
  // Called for its log entry and its check; the reference is not needed. After it the cell is
  // known to exist, so the indexing below creates nothing.
  Data("Comment.Delete");
  sheet_->CheckDrawingEditable(MethodFailed("Delete", "Comment"));
  sheet_->data().cells[cell_].set_comment(std::nullopt);
  Prune(sheet_->data().cells, {cell_, cell_});
  sheet_->Touch();
}

Variant SimComment::Invoke(std::string_view name, CallKind kind,
                           std::span<const automation::Argument> args) {
  using C = SimComment;
  static const auto* table =
      DispatchTable<C>()
          .Method("Text",
                  [](C& c, Args& a) {
                    std::optional<std::string> text =
                        OptionalText(a, 0, "Text");
                    SkipOptional(a, 1, {"Start", "Overwrite"});
                    // As with NoteText, a given text is written first and the text now in force is
                    // returned.
                    if (text) c.SetText(*text);
                    return Variant(c.Text());
                  })
          .Get("Author", Getter(&C::Author))
          .Method("Delete", Action(&C::Delete))
          .Release();
  return Dispatch(*sheet_->instance(), *this, *table, name, kind, args);
}

// Hyperlinks

void SimHyperlinks::Enter(MemberName member) {
  sheet_->instance()->Enter(member);
  if (!sheet_->alive()) throw ObjectDeleted();
}

// Worked out afresh on each call, so links added or removed since the collection was fetched are
// taken into account. Their row order gives the positions used by Item: links in C1 and A2 are
// items 1 and 2.
std::vector<CellRef> SimHyperlinks::Anchors() const {
  std::vector<CellRef> anchors;
  ForEachStored(sheet_->data().cells, area_,
                [&](CellRef ref, const Cell& cell) {
                  if (cell.hyperlink()) anchors.push_back(ref);
                  return true;
                });
  return anchors;
}

int32_t SimHyperlinks::Count() {
  Enter("Hyperlinks.Count");
  return static_cast<int32_t>(Anchors().size());
}

Ref<xl::Hyperlink> SimHyperlinks::Item(const Variant& index) {
  Enter("Hyperlinks.Item");
  ItemKey key = ReadItemKey(index);
  std::vector<CellRef> anchors = Anchors();
  // Only positions from 1 to the number of links are accepted; a key without a position raises the
  // same error as one out of range.
  if (!key.position || *key.position < 1 ||
      *key.position > static_cast<int32_t>(anchors.size()))
    throw Error::SubscriptOutOfRange(kExcelSource);
  return std::make_shared<SimHyperlink>(sheet_, anchors[*key.position - 1]);
}

Ref<xl::Hyperlink> SimHyperlinks::Add(Ref<xl::Range> anchor,
                                      const std::string& address,
                                      const std::string& sub_address,
                                      const std::string& screen_tip,
                                      const std::string& text_to_display) {
  Enter("Hyperlinks.Add");
  auto range = anchor.As<SimRange>();
  if (!range || range->sheet() != sheet_)
    throw MethodFailed("Add", "Hyperlinks");
  // Only the first cell of the anchor receives the link, so only that cell has to be editable.
  CellRef at = range->area().first;
  sheet_->CheckCellsEditable({at, at}, MethodFailed("Add", "Hyperlinks"));
  Cell& cell = sheet_->data().cells[at];
  cell.set_hyperlink(
      CellHyperlink{address, sub_address, screen_tip, text_to_display});
  // A display text replaces the cell's value and formula. Without one, existing content stays, and
  // an empty cell shows the address, or the sub-address when the address is "".
  if (!text_to_display.empty()) {
    cell.value = Variant(text_to_display);
    cell.set_formula("");
  } else if (cell.value.IsEmpty() && cell.formula().empty()) {
    cell.value = Variant(address.empty() ? sub_address : address);
  }
  sheet_->Touch();
  return std::make_shared<SimHyperlink>(sheet_, at);
}

void SimHyperlinks::Delete() {
  Enter("Hyperlinks.Delete");
  // Anchors returns a finished list, so the cells can be changed while going through it. The
  // emptied ones are pruned together afterwards.
  for (CellRef ref : Anchors())
    sheet_->data().cells[ref].set_hyperlink(std::nullopt);
  Prune(sheet_->data().cells, area_);
  sheet_->Touch();
}

Variant SimHyperlinks::Invoke(std::string_view name, CallKind kind,
                              std::span<const automation::Argument> args) {
  using H = SimHyperlinks;
  static const auto* table =
      DispatchTable<H>()
          .Get("Count", Getter(&H::Count))
          .Get("Item", Indexed(&H::Item))
          .Method(
              "Add",
              [](H& h, Args& a) {
                Ref<xl::Range> anchor =
                    automation::ObjectAs<xl::Range>(a.Required(0, "Anchor"));
                std::string address = ToText(a.Required(1, "Address"));
                std::string sub = OptionalText(a, 2, "SubAddress").value_or("");
                std::string tip = OptionalText(a, 3, "ScreenTip").value_or("");
                std::string text =
                    OptionalText(a, 4, "TextToDisplay").value_or("");
                return ToVariant(h.Add(anchor, address, sub, tip, text));
              })
          .Method("Delete", Action(&H::Delete))
          .Release();
  return Dispatch(*sheet_->instance(), *this, *table, name, kind, args);
}

CellHyperlink& SimHyperlink::Data(MemberName member) {
  // Same rule as for comments: the link is found by its cell on each call, and a missing one
  // raises ObjectDeleted.
  Cell* cell = EnterCell(*sheet_, cell_, member);
  if (!cell || !cell->hyperlink()) throw ObjectDeleted();
  return cell->mutable_hyperlink();
}

std::string SimHyperlink::Address() {
  return Data("Hyperlink.Address").address;
}
std::string SimHyperlink::ScreenTip() {
  return Data("Hyperlink.ScreenTip").screen_tip;
}
std::string SimHyperlink::SubAddress() {
  return Data("Hyperlink.SubAddress").sub_address;
}

std::string SimHyperlink::TextToDisplay() {
  const CellHyperlink& link = Data("Hyperlink.TextToDisplay");
  if (!link.text_to_display.empty()) return link.text_to_display;
  // A link added without a display text answers with what its cell shows now, so it follows later
  // changes of the value.
  return DisplayText(sheet_->data().cells[cell_].value);
}

void SimHyperlink::SetAddress(const std::string& address) {
  // Changes the link alone. A cell that was given the old address as its value by Add goes on
  // showing it.
  Data("Hyperlink.Address=").address = address;
  sheet_->Touch();
}

void SimHyperlink::SetSubAddress(const std::string& sub_address) {
  Data("Hyperlink.SubAddress=").sub_address = sub_address;
  sheet_->Touch();
}

void SimHyperlink::SetScreenTip(const std::string& screen_tip) {
  Data("Hyperlink.ScreenTip=").screen_tip = screen_tip;
  sheet_->Touch();
}

void SimHyperlink::SetTextToDisplay(const std::string& text) {
  Data("Hyperlink.TextToDisplay=").text_to_display = text;
  // The display text is also the cell's content, so both are changed together and a formula is
  // dropped. The cell exists, as Data has just found it.
  Cell& cell = sheet_->data().cells[cell_];
  cell.value = Variant(text);
  cell.set_formula("");
  sheet_->Touch();
}

Ref<xl::Range> SimHyperlink::Range() {
  // The result is dropped; the call serves to log the access and to raise an error if the link is
  // gone.
  Data("Hyperlink.Range");
  return OneCell(sheet_, cell_);
}

void SimHyperlink::Delete() {
  Data("Hyperlink.Delete");
  sheet_->data().cells[cell_].set_hyperlink(std::nullopt);
  // Removes the cell if the link was all it held; a cell with a value stays.
  Prune(sheet_->data().cells, {cell_, cell_});
  sheet_->Touch();
}

Variant SimHyperlink::Invoke(std::string_view name, CallKind kind,
                             std::span<const automation::Argument> args) {
  using H = SimHyperlink;
  static const auto* table =
      DispatchTable<H>()
          .Get("Address", Getter(&H::Address))
          .Put("Address", Setter(&H::SetAddress))
          .Get("SubAddress", Getter(&H::SubAddress))
          .Put("SubAddress", Setter(&H::SetSubAddress))
          .Get("ScreenTip", Getter(&H::ScreenTip))
          .Put("ScreenTip", Setter(&H::SetScreenTip))
          .Get("TextToDisplay", Getter(&H::TextToDisplay))
          .Put("TextToDisplay", Setter(&H::SetTextToDisplay))
          .Get("Range", Getter(&H::Range))
          .Method("Delete", Action(&H::Delete))
          .Release();
  return Dispatch(*sheet_->instance(), *this, *table, name, kind, args);
}

}  // namespace sim::excel
