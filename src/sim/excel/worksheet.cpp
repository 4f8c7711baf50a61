/*
 * Implements a simulated Excel sheet, either a cell grid or a chart sheet, that is driven by name
 * through automation calls. Invoke looks a member name up in a table, unpacks the arguments and
 * calls the matching C++ method, which starts by passing through Enter and then reads or changes
 * the sheet's data. Changes that concern the whole workbook, such as renaming, moving and
 * deleting, go through workbook(), which refuses a closed book or a deleted sheet. Shapes live as
 * objects beside the plain sheet data and are folded back in by ToData. Protection state,
 * selection and the shape counter are shared by the methods here and the range and shape objects
 * they hand out.
 */
#include "sim/excel/worksheet.h"

#include <algorithm>

#include "automation/strings.h"
#include "sim/excel/cells.h"
#include "sim/excel/range.h"
#include "sim/excel/shapes.h"
#include "sim/excel/watches.h"
#include "sim/excel/workbook.h"
#include "sim/security/password_digest.h"

namespace sim::excel {

using automation::Args;
using automation::CallKind;
using automation::DispatchTable;
using automation::EqualsIgnoreCase;
using automation::Error;
using automation::ToVariant;

namespace {

// The number a shape's name ends with ("Picture 2" → 2), 0 without one.
int32_t TrailingNumber(const std::string& name) {
  size_t digits = name.find_last_not_of("0123456789");
  // A name made only of digits has no last non-digit, so npos means the whole name is the number.
  std::string tail =
      digits == std::string::npos ? name : name.substr(digits + 1);
  // Nine digits at most keeps the value within int32_t (999999999 is below 2147483647), so
  // std::stoi cannot overflow.
  if (tail.empty() || tail.size() > 9) return 0;
  return std::stoi(tail);
}

// French display names used to build default shape names. They are string literals, so the
// returned view stays valid. A kind without its own case falls through to "Forme".
std::string_view ShapePrefix(ShapeKind kind) {
  switch (kind) {
    case ShapeKind::kCheckBox:
      return "Case à cocher";
    case ShapeKind::kPicture:
      return "Image";
    case ShapeKind::kRectangle:
      return "Rectangle";
    case ShapeKind::kLabel:
      return "Étiquette";
    case ShapeKind::kLine:
      return "Connecteur droit";
    case ShapeKind::kOval:
      return "Ellipse";
    case ShapeKind::kTextBox:
      return "ZoneTexte";
  }
  return "Forme";
}

constexpr std::string_view kWrongPassword =
    "The password you supplied is not correct. Verify that the CAPS LOCK key "
    "is off and be "
    "sure to use the correct capitalization.";

}  // namespace

// Shapes are attached here rather than in the constructor because each one is given the sheet's
// shared_ptr, which exists only once make_shared has returned.
std::shared_ptr<SimWorksheet> SimWorksheet::Create(
    std::shared_ptr<Instance> instance, std::weak_ptr<SimWorkbook> book,
    SheetData data) {
  auto sheet = std::make_shared<SimWorksheet>(std::move(instance),
                                              std::move(book), std::move(data));
  for (ShapeData& shape : sheet->data_.shapes) {
    // Read the number before the shape is moved from on the next statement. Starting from the
    // highest number found, shapes ending in 2 and 5 make the next new name end in 6.
    sheet->last_shape_number_ =
        std::max(sheet->last_shape_number_, TrailingNumber(shape.name));
    sheet->shapes_.push_back(
        std::make_shared<SimShape>(sheet, std::move(shape)));
  }
  // From here on shapes_ is the only list of shapes. ToData relies on data_.shapes staying empty,
  // or it would write shapes twice.
  sheet->data_.shapes.clear();
  return sheet;
}

SimWorksheet::SimWorksheet(std::shared_ptr<Instance> instance,
                           std::weak_ptr<SimWorkbook> book, SheetData data)
    : instance_(std::move(instance)),
      book_(std::move(book)),
      data_(std::move(data)) {}

// Common entry step of the automation members: it reports a name such as "Worksheet.Name" or
// "Chart.Name" to the instance, then throws if the sheet is no longer alive. The name is reported
// first, so calls on a dead sheet reach the instance too.
template <Literal member>
void SimWorksheet::Enter() {
  instance_->Enter(kind() == SheetKind::kChart
                       ? JoinedName<"Chart.", member>()
                       : JoinedName<"Worksheet.", member>());
  if (!alive()) throw ObjectDeleted();
}

// The returned shared_ptr keeps the book alive while the caller works with it. Callers need no
// null check, since a missing or closed book or a deleted sheet throws.
std::shared_ptr<SimWorkbook> SimWorksheet::workbook() const {
  std::shared_ptr<SimWorkbook> book = book_.lock();
  if (!book || book->closed() || deleted_) throw ObjectDeleted();
  return book;
}

bool SimWorksheet::is_active() const {
  const SimWorkbook* book = book_.get();
  return book && book->is_active() && book->IsActiveSheet(this);
}

// Guards members that make sense only on a cell grid; chart sheets get a "not supported" error.
void SimWorksheet::RequireCells() const {
  if (kind() != SheetKind::kWorksheet)
    throw ExcelError(automation::errors::kNotSupported);
}

// Accepts an optional sheet prefix, as in "'My Sheet'!B2", but only when it names this sheet,
// ignoring case. The object argument only fills in the error text.
std::shared_ptr<SimRange> SimWorksheet::RangeFor(std::string_view address,
                                                 std::string_view object) {
  if (size_t bang = address.rfind('!'); bang != std::string_view::npos) {
    std::string_view name = address.substr(0, bang);
    // The length test keeps a lone apostrophe from passing as both opening and closing quote,
    // which would make size() - 2 wrap around.
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'')
      name = name.substr(1, name.size() - 2);
    if (!EqualsIgnoreCase(name, data_.name))
      throw MethodFailed("Range", object);
    address = address.substr(bang + 1);
  }
  std::optional<Area> area = ParseAddress(address);
  if (!area) throw MethodFailed("Range", object);
  return std::make_shared<SimRange>(shared_from_this(), *area);
}

// On a protected sheet, editing needs the whole area to report a Boolean False for its locked
// state. True, or any non-Boolean answer, throws the caller's error.
void SimWorksheet::CheckCellsEditable(const Area& area, const Error& error) {
  if (!data_.protected_contents) return;
  Variant locked = LockedState(data_.lock_runs, area);
  if (!(locked.type() == automation::VarType::kBoolean && !locked.boolean()))
    throw error;
}

// Unlike cells, drawings have no per-item exception here: sheet protection alone blocks the edit.
void SimWorksheet::CheckDrawingEditable(const Error& error) const {
  if (data_.protected_contents) throw error;
}

void SimWorksheet::Touch() {
  if (SimWorkbook* book = book_.get()) book->Touch();
}

// Choosing cells drops the selected shape, which would otherwise keep winning in CurrentSelection.
void SimWorksheet::SelectArea(const Area& area, CellRef active_cell) {
  selection_ = area;
  active_cell_ = active_cell;
  selected_shape_.reset();
}

// The cell selection is left as it was, so CurrentSelection can fall back to it once the shape is
// gone.
void SimWorksheet::SelectShape(std::shared_ptr<SimShape> shape) {
  selected_shape_ = std::move(shape);
}

// A live selected shape takes precedence over the cell area. Chart sheets return null, so callers
// must handle that.
Ref<xl::Selection> SimWorksheet::CurrentSelection() {
  if (kind() != SheetKind::kWorksheet) return nullptr;
  if (selected_shape_ && selected_shape_->alive())
    return std::make_shared<SimDrawingSelection>(selected_shape_);
  return std::make_shared<SimRange>(shared_from_this(), selection_);
}

// One counter serves every kind of shape, so after "Image 2" the next rectangle is "Rectangle 3".
// It is never lowered when a shape is removed, so numbers are not reused during the sheet's life.
std::string SimWorksheet::NextShapeName(ShapeKind kind) {
  return std::string(ShapePrefix(kind)) + " " +
         std::to_string(++last_shape_number_);
}

void SimWorksheet::RemoveShape(const SimShape* shape) {
  // The pointer is only compared, never dereferenced, since erasing may release the last reference
  // to the shape.
  std::erase_if(shapes_, [&](const auto& s) { return s.get() == shape; });
  if (selected_shape_.get() == shape) selected_shape_.reset();
  Touch();
}

SheetData SimWorksheet::ToData() const {
  SheetData data = data_;
  for (const auto& shape : shapes_) data.shapes.push_back(shape->data());
  return data;
}

// Implementations of the Worksheet interface

std::string SimWorksheet::Name() {
  Enter<"Name">();
  return data_.name;
}

// Selecting needs the workbook to be active already, and fails otherwise; Activate brings the
// workbook forward itself.
void SimWorksheet::Select() {
  Enter<"Select">();
  std::shared_ptr<SimWorkbook> book = workbook();
  if (!book->is_active())
    throw ClassMethodFailed(
        "Select", kind() == SheetKind::kChart ? "Chart" : "Worksheet");
  book->set_active_sheet(this);
}

void SimWorksheet::Activate() {
  Enter<"Activate">();
  std::shared_ptr<SimWorkbook> book = workbook();
  instance_->App().workbooks().Activate(book);
  book->set_active_sheet(this);
}

void SimWorksheet::Unprotect(std::optional<std::string> password) {
  Enter<"Unprotect">();
  // An unprotected sheet returns before the password is looked at, so any password is accepted
  // then.
  if (!data_.protected_contents) return;
  if (!security::PasswordOpens(data_.protection_password,
                               password.value_or("")))
    throw ExcelError1004(std::string(kWrongPassword));
  data_.protected_contents = false;
  data_.protection_password.clear();
  Touch();
}

void SimWorksheet::Protect(std::optional<std::string> password) {
  Enter<"Protect">();
  // Protecting again is a no-op that keeps the first password in force.
  if (data_.protected_contents) return;
  data_.protected_contents = true;
  // Only the digest is stored. An omitted password is digested as empty text, matching how
  // Unprotect treats an omitted one.
  data_.protection_password = security::DigestPassword(password.value_or(""));
  Touch();
}

bool SimWorksheet::ProtectContents() {
  Enter<"ProtectContents">();
  return data_.protected_contents;
}

Ref<xl::Range> SimWorksheet::Range(const std::string& address) {
  Enter<"Range">();
  RequireCells();
  return RangeFor(address, "_Worksheet");
}

Ref<xl::Range> SimWorksheet::Cells() {
  Enter<"Cells">();
  RequireCells();
  return std::make_shared<SimRange>(shared_from_this(), kWholeSheet);
}

// No RequireCells here: chart sheets can hold shapes too.
Ref<xl::Shapes> SimWorksheet::Shapes() {
  Enter<"Shapes">();
  return std::make_shared<SimShapes>(shared_from_this());
}

// The learner's side

void SimWorksheet::SetName(const std::string& name) {
  Enter<"Name=">();
  std::string_view cls = kind() == SheetKind::kChart ? "Chart" : "Worksheet";
  std::shared_ptr<SimWorkbook> book = workbook();
  // Checked ahead of the name itself, so a structure error wins over a bad or duplicate name.
  book->CheckStructure(UnableToSet("Name", cls));
  if (name.empty() || automation::Len(name) > 31 ||
      name.find_first_of(":\\/?*[]") != name.npos)
    throw ExcelError1004(std::string(automation::Error::StandardText(1004)));
  // Finding this very sheet is no conflict, so setting the name it already has succeeds.
  if (std::shared_ptr<SimWorksheet> other = book->FindSheet(name);
      other && other.get() != this)
    throw ExcelError1004(
        "Cannot rename a sheet to the same name as another sheet, a referenced "
        "object library "
        "or a workbook referenced by Visual Basic.");
  data_.name = name;
  Touch();
}

void SimWorksheet::Delete() {
  Enter<"Delete">();
  std::shared_ptr<SimWorkbook> book = workbook();
  Error failed = ClassMethodFailed(
      "Delete", kind() == SheetKind::kChart ? "Chart" : "Worksheet");
  book->CheckStructure(failed);
  // A workbook must keep at least one sheet. Both checks come before any removal, so a refused
  // delete changes nothing.
  if (book->sheets().size() == 1) throw failed;
  instance_->App().watches().RemoveSheet(this);
  book->RemoveSheet(this);
  MarkDeleted();
}

void SimWorksheet::Move(Ref<xl::Worksheet> before, Ref<xl::Worksheet> after) {
  Enter<"Move">();
  std::shared_ptr<SimWorkbook> book = workbook();
  Error failed = ClassMethodFailed(
      "Move", kind() == SheetKind::kChart ? "Chart" : "Worksheet");
  // Exactly one of before and after must be given; both or neither fails.
  book->CheckStructure(failed);
  // Moving out to a new workbook (no destination) is not simulated.
  if (!before == !after) throw failed;
  auto target = (before ? before : after).As<SimWorksheet>();
  int32_t target_index = target ? book->IndexOf(target.shared().get()) : -1;
  int32_t own_index = book->IndexOf(this);
  if (target_index < 0) throw failed;
  if (target_index == own_index) return;
  // The position is counted with this sheet already taken out, so targets to its right shift down
  // by one. With sheets A, B, C, moving A after C gives 2 - 1 + 1 = 2, the end; moving C before B
  // gives 1 - 0 + 0 = 1.
  size_t position =
      target_index - (own_index < target_index ? 1 : 0) + (after ? 1 : 0);
  book->MoveSheet(this, position);
}

int32_t SimWorksheet::Index() {
  Enter<"Index">();
  // IndexOf counts from 0, while the automation interface counts from 1.
  return workbook()->IndexOf(this) + 1;
}

int32_t SimWorksheet::Type() {
  Enter<"Type">();
  return kind() == SheetKind::kChart ? xl::xlChart : xl::xlWorksheet;
}

Ref<xl::Workbook> SimWorksheet::Parent() {
  Enter<"Parent">();
  return workbook();
}

std::shared_ptr<SimHyperlinks> SimWorksheet::Hyperlinks() {
  Enter<"Hyperlinks">();
  RequireCells();
  return std::make_shared<SimHyperlinks>(shared_from_this(), kWholeSheet);
}

Variant SimWorksheet::Invoke(std::string_view name, CallKind kind,
                             std::span<const automation::Argument> args) {
  using S = SimWorksheet;
  // Built once, on the first call, and shared by every sheet. The handlers must therefore take the
  // sheet as a parameter and capture nothing from this call.
  static const auto* table =
      DispatchTable<S>()
          .Get("Name", Getter(&S::Name))
          .Put("Name", Setter(&S::SetName))
          .Method("Select",
                  [](S& s, Args& a) {
                    // Replace is accepted but never passed on, so it has no effect.
                    SkipOptional(a, 0, {"Replace"});
                    s.Select();
                    return Variant();
                  })
          .Method("Activate", Action(&S::Activate))
          .Method("Unprotect",
                  [](S& s, Args& a) {
                    s.Unprotect(OptionalText(a, 0, "Password"));
                    return Variant();
                  })
          .Method("Protect",
                  [](S& s, Args& a) {
                    std::optional<std::string> password =
                        OptionalText(a, 0, "Password");
                    // Only the password reaches Protect; these options are tolerated by name
                    // without changing the protection.
                    SkipOptional(
                        a, 1,
                        {"DrawingObjects", "Contents", "Scenarios",
                         "UserInterfaceOnly", "AllowFormattingCells",
                         "AllowFormattingColumns", "AllowFormattingRows",
                         "AllowInsertingColumns", "AllowInsertingRows",
                         "AllowInsertingHyperlinks", "AllowDeletingColumns",
                         "AllowDeletingRows", "AllowSorting", "AllowFiltering",
                         "AllowUsingPivotTables"});
                    s.Protect(password);
                    return Variant();
                  })
          .Get("ProtectContents", Getter(&S::ProtectContents))
          .Get("Range",
               [](S& s, Args& a) {
                 Ref<xl::Range> first = s.Range(ToText(a.Required(0, "Cell1")));
                 std::optional<Variant> cell2 = a.Optional(1, "Cell2");
                 if (!cell2) return ToVariant(first);
                 auto a1 = first.As<SimRange>()->area();
                 auto a2 = s.Range(ToText(*cell2)).As<SimRange>()->area();
                 // The two ranges may come in any order: the result is the smallest rectangle
                 // holding both. "C5" and "A2" give rows 2 to 5 and columns 1 to 3, that is A2:C5.
                 Area span{{std::min(a1.first.row, a2.first.row),
                            std::min(a1.first.column, a2.first.column)},
                           {std::max(a1.last.row, a2.last.row),
                            std::max(a1.last.column, a2.last.column)}};
                 return Variant(
                     std::make_shared<SimRange>(s.shared_from_this(), span));
               })
          .Get("Cells",
               [](S& s, Args& a) {
                 Ref<xl::Range> cells = s.Cells();
                 std::optional<Variant> row = a.Optional(0, "RowIndex");
                 if (!row) return ToVariant(cells);
                 std::optional<Variant> column = a.Optional(1, "ColumnIndex");
                 return ToVariant(cells.As<SimRange>()->Item(
                     ToLong(*row), column ? ToLong(*column) : 1));
               })
          .Get("Shapes",
               [](S& s, Args& a) { return CollectionOrItem(s.Shapes(), a); })
          .Get("Hyperlinks",
               [](S& s, Args& a) {
                 return CollectionOrItem(Ref<xl::Hyperlinks>(s.Hyperlinks()),
                                         a);
               })
          .Method("Delete", Action(&S::Delete))
          .Method(
              "Move",
              [](S& s, Args& a) {
                // An omitted argument becomes null, which is what Move uses to tell which side was
                // asked for.
                auto sheet_arg = [&](size_t position, std::string_view name) {
                  std::optional<Variant> v = a.Optional(position, name);
                  return v ? automation::ObjectAs<xl::Worksheet>(*v) : nullptr;
                };
                // Read in its own statement because C++ leaves the evaluation order of call
                // arguments open; this way Before is always converted ahead of After.
                Ref<xl::Worksheet> before = sheet_arg(0, "Before");
                s.Move(before, sheet_arg(1, "After"));
                return Variant();
              })
          .Get("Index", Getter(&S::Index))
          .Get("Type", Getter(&S::Type))
          .Get("Parent", Getter(&S::Parent))
          .Release();
  return Dispatch(*instance_, *this, *table, name, kind, args);
}

}  // namespace sim::excel
