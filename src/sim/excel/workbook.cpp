/*
 * Implements the open workbooks of a simulated spreadsheet instance, each workbook with its
 * sheets, and the custom document properties. Opening or adding a workbook goes through OpenData,
 * which checks the name, loads the data into a new workbook, locks its file and makes it the
 * active one; saving goes back through ToData and WriteTo. Public members call an Enter first,
 * which passes the member name to the instance and, below the workbook list, raises the
 * deleted-object error once the workbook is closed. The Invoke methods map late-bound names and
 * arguments onto those same members. Sheets and properties are held by shared pointers in the
 * workbook, while the collection and property objects handed to callers are light handles made on
 * demand.
 */
#include "sim/excel/workbook.h"

#include <algorithm>
#include <stdexcept>

#include "automation/strings.h"
#include "sim/excel/watches.h"
#include "sim/excel/worksheet.h"
#include "sim/macros/ast.h"
#include "sim/security/password_digest.h"
#include "sim/workbook_file/workbook_file.h"

namespace sim::excel {

using automation::Args;
using automation::CallKind;
using automation::DispatchTable;
using automation::EqualsIgnoreCase;
using automation::Error;
using automation::ToVariant;

namespace {

constexpr std::string_view kWrongPassword =
    "The password you supplied is not correct. Verify that the CAPS LOCK key "
    "is off and be "
    "sure to use the correct capitalization.";

// The file layer's errors come out of the application.
template <class F>
auto FromFile(F&& call) -> decltype(call()) {
  // Only Error is caught, and only its source is replaced, so the caller sees the file layer's
  // code and text under the application's name. Other exception types pass through unchanged.
  try {
    return call();
  } catch (const Error& e) {
    throw e.WithSource(std::string(kExcelSource));
  }
}

SheetData NewSheet(std::string name, SheetKind kind) {
  SheetData sheet;
  sheet.name = std::move(name);
  sheet.kind = kind;
  return sheet;
}

// The first free "<prefix>N" after the highest N in use.
std::string NextSheetName(const SimWorkbook& book, std::string_view prefix) {
  // Gaps are not filled: with "Feuil1", "feuil3" and "Budget" the highest number is 3, so the
  // result for "Feuil" is "Feuil4". Chart sheets and worksheets are scanned alike, and a workbook
  // with no matching name gives number 1.
  int highest = 0;
  for (const auto& sheet : book.sheets()) {
    const std::string& name = sheet->name();
    // A name no longer than the prefix has no digits after it. Skipping it here matters because
    // all_of is true for an empty string, and std::stoi would then throw on it.
    if (name.size() <= prefix.size() ||
        !EqualsIgnoreCase(name.substr(0, prefix.size()), prefix))
      continue;
    std::string digits = name.substr(prefix.size());
    // At most eight digits are accepted, so std::stoi and the later highest + 1 stay within int. A
    // name such as "Feuil2b" or one with nine digits does not count.
    if (std::all_of(digits.begin(), digits.end(),
                    [](char c) { return c >= '0' && c <= '9'; }) &&
        digits.size() < 9)
      highest = std::max(highest, std::stoi(digits));
  }
  return std::string(prefix) + std::to_string(highest + 1);
}

}  // namespace

// Workbooks

std::shared_ptr<SimWorkbook> SimWorkbooks::active() const {
  // The front of recent_ is a raw pointer, so the owning pointer is looked up in books_ before it
  // is handed out. Null means that no workbook is open.
  if (recent_.empty()) return nullptr;
  for (const auto& book : books_)
    if (book.get() == recent_.front()) return book;
  return nullptr;
}

bool SimWorkbooks::IsActive(const SimWorkbook* book) const {
  // recent_ holds only books_: a book is activated once it is listed, and
  // leaves both lists together.
  return book != nullptr && !recent_.empty() && recent_.front() == book;
}

// Moves the workbook to the front of recent_, which runs from the latest activated to the oldest.
// With recent_ at B, A, activating A gives A, B. Erasing first keeps one entry per workbook, and
// the title is updated last so that it can see the new order.
void SimWorkbooks::Activate(const std::shared_ptr<SimWorkbook>& book) {
  std::erase(recent_, book.get());
  recent_.insert(recent_.begin(), book.get());
  instance_->App().UpdateTitle();
}

// Taking the workbook out of recent_ makes the one activated before it the active workbook, with
// no further step. The first erase may drop the last owner of the workbook, so from then on only
// its address is used, and a caller that still needs the object must hold its own reference, as
// Close does.
void SimWorkbooks::Remove(const SimWorkbook& book) {
  std::erase_if(books_, [&](const auto& b) { return b.get() == &book; });
  std::erase(recent_, &book);
  instance_->App().UpdateTitle();
}

std::shared_ptr<SimWorkbook> SimWorkbooks::FindByName(
    std::string_view name) const {
  for (const auto& book : books_)
    if (EqualsIgnoreCase(book->name(), name)) return book;
  return nullptr;
}

// Both lists go together, so recent_ keeps no pointer to a workbook that books_ has let go. Files
// are not unlocked and workbooks are not marked closed here; Discard does that for a single
// workbook.
void SimWorkbooks::Clear() {
  books_.clear();
  recent_.clear();
}

// Shared last stage of Open and Add. A non-empty path decides the workbook's name and `name` is
// ignored; with an empty path `name` is used and no file is locked. Names must be unique among
// open workbooks even when the folders differ, because Item looks workbooks up by name alone.
std::shared_ptr<SimWorkbook> SimWorkbooks::OpenData(WorkbookData data,
                                                    const std::string& path,
                                                    const std::string& name) {
  instance_->CheckAnswering();
  SimApplication& app = instance_->App();
  std::string book_name = path.empty() ? name : app.FileNameOf(path);
  if (book_name.empty()) throw ExcelError1004("A workbook needs a name.");
  // Load needs at least one sheet: it picks the active one by clamping to the last index, which
  // does not exist for an empty list.
  if (data.sheets.empty())
    throw ExcelError1004("'" + book_name + "' has no sheet.");
  if (FindByName(book_name))
    throw ExcelError1004(
        "A document with the name '" + book_name +
        "' is already open. You cannot open two documents with the same "
        "name, even if the documents are in different folders. To open the "
        "second document, either close the document that's currently open, "
        "or rename one of the documents.");
  auto book = std::make_shared<SimWorkbook>(instance_, weak_from_this(),
                                            book_name, path);
  // Loading comes after make_shared because the sheets receive a weak reference to the workbook,
  // which does not exist yet inside the constructor. The file is locked only after loading, so a
  // load that throws leaves no lock behind.
  book->Load(std::move(data));
  if (!path.empty()) app.shell().LockFile(path);
  return Adopt(std::move(book));
}

std::shared_ptr<SimWorkbook> SimWorkbooks::Adopt(
    std::shared_ptr<SimWorkbook> book) {
  // The workbook must be listed before it is activated, since active() searches books_ for the
  // front of recent_.
  books_.push_back(book);
  Activate(book);
  return book;
}

// Implementations of the Workbooks interface

int32_t SimWorkbooks::Count() {
  instance_->Enter("Workbooks.Count");
  return static_cast<int32_t>(books_.size());
}

Ref<xl::Workbook> SimWorkbooks::Item(const Variant& index) {
  instance_->Enter("Workbooks.Item");
  // The key holds either a position or a name. Positions count from 1 in the order of opening, not
  // of activation, so 0 and Count + 1 both raise the subscript error, as does an unknown name.
  ItemKey key = ReadItemKey(index);
  if (key.position) {
    if (*key.position < 1 ||
        *key.position > static_cast<int32_t>(books_.size()))
      throw Error::SubscriptOutOfRange(kExcelSource);
    return books_[*key.position - 1];
  }
  std::shared_ptr<SimWorkbook> book = FindByName(key.name);
  if (!book) throw Error::SubscriptOutOfRange(kExcelSource);
  return book;
}

Ref<xl::Workbook> SimWorkbooks::Open(const std::string& filename) {
  return Open(filename, std::nullopt);
}

Ref<xl::Workbook> SimWorkbooks::Open(
    const std::string& filename, const std::optional<std::string>& password) {
  instance_->Enter("Workbooks.Open");
  std::string path = instance_->App().ResolvePath(filename);
  // Opening the file that is already open brings it forward.
  for (const auto& book : books_) {
    // Workbooks without a file have an empty path and are passed over. A match returns the
    // workbook already in memory with its unsaved changes; the file is not read again and the
    // password argument is not looked at.
    if (!book->path().empty() && EqualsIgnoreCase(book->path(), path)) {
      Activate(book);
      return book;
    }
  }
  WorkbookData data =
      FromFile([&] { return instance_->App().shell().ReadWorkbook(path); });
  // An empty stored password means that the file needs none, and a password given anyway is
  // ignored. For a protected file a missing password is tried as an empty one. The check comes
  // before OpenData, so a refused file is neither listed nor locked.
  if (!data.password.empty() &&
      !security::PasswordOpens(data.password, password.value_or("")))
    throw ExcelError1004(std::string(kWrongPassword));
  return OpenData(std::move(data), path);
}

Ref<xl::Workbook> SimWorkbooks::Add() {
  instance_->Enter("Workbooks.Add");
  WorkbookData data;
  for (int i = 1; i <= 3; ++i)
    data.sheets.push_back(
        NewSheet("Feuil" + std::to_string(i), SheetKind::kWorksheet));
  std::string name;
  // The number moves on with each try, including those whose name is taken, so closing "Classeur1"
  // does not make the next new workbook "Classeur1" again.
  do {
    name = "Classeur" + std::to_string(next_new_number_++);
  } while (FindByName(name));
  return OpenData(std::move(data), {}, name);
}

Variant SimWorkbooks::Invoke(std::string_view name, CallKind kind,
                             std::span<const automation::Argument> args) {
  using W = SimWorkbooks;
  // The table is built on the first call and then shared by all objects of the class, which is why
  // the entries take the object as a parameter instead of capturing it. The other Invoke methods
  // here work the same way.
  static const auto* table =
      DispatchTable<W>()
          .Get("Count", Getter(&W::Count))
          .Get("Item", Indexed(&W::Item))
          .Method("Open",
                  [](W& w, Args& a) {
                    std::string file = ToText(a.Required(0, "Filename"));
                    // The other optional arguments take the defaults.
                    SkipOptional(a, 1, {"UpdateLinks", "ReadOnly", "Format"});
                    std::optional<std::string> password =
                        OptionalText(a, 4, "Password");
                    // The numbers are positions in the member's argument list. Password stands at
                    // 4 between two runs of skipped arguments, so adding or removing a name in
                    // either run shifts the meaning of the positions after it.
                    SkipOptional(
                        a, 5,
                        {"WriteResPassword", "IgnoreReadOnlyRecommended",
                         "Origin", "Delimiter", "Editable", "Notify",
                         "Converter", "AddToMru", "Local", "CorruptLoad"});
                    return ToVariant(w.Open(file, password));
                  })
          .Method("Add",
                  [](W& w, Args& a) {
                    a.Optional(0, "Template");
                    return ToVariant(w.Add());
                  })
          .Release();
  return Dispatch(*instance_, *this, *table, name, kind, args);
}

// Workbook

SimWorkbook::SimWorkbook(std::shared_ptr<Instance> instance,
                         std::weak_ptr<SimWorkbooks> owner, std::string name,
                         std::string path)
    : instance_(std::move(instance)),
      owner_(std::move(owner)),
      name_(std::move(name)),
      path_(std::move(path)) {}

// Sheets and custom properties move into their own lists and everything else stays in rest_. Call
// it once, on a workbook already owned by a shared pointer, with at least one sheet in the data.
void SimWorkbook::Load(WorkbookData data) {
  for (SheetData& sheet : data.sheets)
    sheets_.push_back(
        SimWorksheet::Create(instance_, weak_from_this(), std::move(sheet)));
  for (CustomProperty& property : data.custom_properties)
    properties_.push_back(
        std::make_shared<CustomProperty>(std::move(property)));
  // A stored index outside the list is pulled to the nearest sheet: with three sheets, 7 becomes 2
  // and -1 becomes 0.
  size_t active = std::clamp<int32_t>(data.active_sheet, 0, sheets_.size() - 1);
  active_sheet_ = sheets_[active].get();
  // rest_ must keep these two lists empty, because ToData starts from a copy of rest_ and appends
  // the live sheets and properties to it. Entries left here would be written twice.
  data.sheets.clear();
  data.custom_properties.clear();
  rest_ = std::move(data);
}

// The instance is told of the call before the closed test, so a call on a closed workbook still
// reaches it before the deleted-object error is raised.
void SimWorkbook::Enter(MemberName member) {
  instance_->Enter(member);
  if (closed_) throw ObjectDeleted();
}

std::shared_ptr<SimWorksheet> SimWorkbook::active_sheet() const {
  for (const auto& sheet : sheets_)
    if (sheet.get() == active_sheet_) return sheet;
  return nullptr;
}

bool SimWorkbook::IsActiveSheet(const SimWorksheet* sheet) const {
  // The active sheet is always one of sheets_: only a sheet of the workbook
  // is made active, and removing the active sheet hands it on.
  return sheet != nullptr && sheet == active_sheet_;
}

void SimWorkbook::set_active_sheet(const SimWorksheet* sheet) {
  active_sheet_ = sheet;
}

int32_t SimWorkbook::IndexOf(const SimWorksheet* sheet) const {
  for (size_t i = 0; i < sheets_.size(); ++i)
    if (sheets_[i].get() == sheet) return static_cast<int32_t>(i);
  return -1;
}

// The position counts from 0 and names the place the sheet will take; a position past the end
// appends it. The active sheet is left as it is, so a caller that wants the new sheet active sets
// it afterwards.
void SimWorkbook::InsertSheet(std::shared_ptr<SimWorksheet> sheet,
                              size_t position) {
  sheets_.insert(sheets_.begin() + std::min(position, sheets_.size()),
                 std::move(sheet));
  Touch();
}

// Does nothing for a sheet that is not in the workbook. With sheets A, B, C, removing an active B
// makes C active, and removing an active C makes B active.
void SimWorkbook::RemoveSheet(const SimWorksheet* sheet) {
  int32_t index = IndexOf(sheet);
  if (index < 0) return;
  sheets_.erase(sheets_.begin() + index);
  // The next sheet takes over, or the one before when the last one goes.
  if (active_sheet_ == sheet && !sheets_.empty())
    active_sheet_ = sheets_[std::min<size_t>(index, sheets_.size() - 1)].get();
  Touch();
}

// The position applies to the list after the sheet has been taken out: with A, B, C, moving A to 2
// leaves B, C and then gives B, C, A. The local pointer keeps the sheet alive between the erase
// and the insert, and the active sheet does not change.
void SimWorkbook::MoveSheet(const SimWorksheet* sheet, size_t position) {
  int32_t index = IndexOf(sheet);
  if (index < 0) return;
  std::shared_ptr<SimWorksheet> moving = sheets_[index];
  sheets_.erase(sheets_.begin() + index);
  sheets_.insert(sheets_.begin() + std::min(position, sheets_.size()),
                 std::move(moving));
  Touch();
}

std::shared_ptr<SimWorksheet> SimWorkbook::FindSheet(
    std::string_view name) const {
  for (const auto& sheet : sheets_)
    if (EqualsIgnoreCase(sheet->name(), name)) return sheet;
  return nullptr;
}

bool SimWorkbook::is_active() const {
  const SimWorkbooks* owner = owner_.get();
  return owner && owner->IsActive(this);
}

// The caller supplies the error, so that each refused member fails with its own message.
void SimWorkbook::CheckStructure(const Error& error) const {
  if (rest_.protect_structure) throw error;
}

// Each module is compared with those before it, which covers every pair once. The stored list is
// replaced only after the whole check, so a duplicate name throws and leaves the workbook
// unchanged.
void SimWorkbook::SetModules(std::vector<MacroModule> modules) {
  for (auto m = modules.begin(); m != modules.end(); ++m) {
    if (std::any_of(modules.begin(), m, [&](const MacroModule& before) {
          return macros::SameName(before.name, m->name);
        }))
      throw std::invalid_argument("the workbook already has a module " +
                                  m->name);
  }
  rest_.modules = std::move(modules);
  Touch();
}

void SimWorkbook::RenameModule(const std::string& name,
                               const std::string& new_name) {
  // The rename is done on a copy that SetModules then stores, so an unknown module or a taken name
  // leaves the stored list as it was. The module itself is left out of the comparison, which lets
  // it take a name that counts as the same as its present one.
  std::vector<MacroModule> modules = rest_.modules;
  auto module = std::find_if(
      modules.begin(), modules.end(),
      [&](const MacroModule& m) { return macros::SameName(m.name, name); });
  if (module == modules.end())
    throw std::invalid_argument("the workbook has no module " + name);
  for (const MacroModule& other : modules) {
    if (&other != &*module && macros::SameName(other.name, new_name))
      throw std::invalid_argument("the workbook already has a module " +
                                  new_name);
  }
  // The old name is copied before it is overwritten because the recorder needs both names. It is
  // told only once SetModules has succeeded.
  const std::string old_name = module->name;
  module->name = new_name;
  SetModules(std::move(modules));
  // The recorder holds on to its module, whatever it is called.
  instance_->App().FollowRenamedModule(*this, old_name, new_name);
}

// Rebuilds the complete file data from rest_ and the live objects. Properties are copied by value,
// so later changes through a handle do not reach the result. If the active sheet is not found,
// IndexOf gives -1 and the first sheet is stored as active.
WorkbookData SimWorkbook::ToData() const {
  WorkbookData data = rest_;
  for (const auto& sheet : sheets_) data.sheets.push_back(sheet->ToData());
  for (const auto& property : properties_)
    data.custom_properties.push_back(*property);
  data.active_sheet = std::max(0, IndexOf(active_sheet_));
  return data;
}

void SimWorkbook::Discard(bool unlock) {
  // A second call returns here, so the file is unlocked at most once.
  if (closed_) return;
  closed_ = true;
  SimApplication& app = instance_->App();
  if (unlock && !path_.empty()) app.shell().UnlockFile(path_);
  // Watches hold shared pointers to their sheets, so they would keep the sheets of a closed
  // workbook alive and listed if they were not removed.
  app.watches().RemoveWorkbook(this);
}

void SimWorkbook::WriteTo(const std::string& path) {
  // An open workbook's file is held against other processes (a served
  // desktop holds it with the system's handle), and the write replaces the
  // file: the hold is let go while the workbook writes over its own file.
  const bool own_file = !path_.empty() && EqualsIgnoreCase(path, path_);
  Shell& shell = instance_->App().shell();
  if (own_file) shell.UnlockFile(path_);
  // The lock is taken back on both ways out: before the error is passed on when the save fails,
  // and after the write when it succeeds. For another path no lock is touched here, and DoSaveAs
  // changes the locks itself.
  try {
    FromFile([&] { workbook_file::Save(ToData(), path); });
  } catch (...) {
    if (own_file) shell.LockFile(path_);
    throw;
  }
  if (own_file) shell.LockFile(path_);
}

// Saves under a new path and lets the workbook take on that path and name. These, the locks and
// the dirty flag change only after the write has succeeded, so a failed save leaves the workbook
// tied to its old file.
void SimWorkbook::DoSaveAs(const std::string& filename,
                           std::optional<int32_t> access_mode) {
  SimApplication& app = instance_->App();
  std::string path = app.ResolvePath(filename);
  std::string name = app.FileNameOf(path);
  if (name.empty()) throw MethodFailed("SaveAs", "_Workbook");
  std::shared_ptr<SimWorkbooks> owner = owner_.lock();
  // The workbook's own name is allowed, which lets it be saved over itself or under the same file
  // name in another folder.
  if (std::shared_ptr<SimWorkbook> other =
          owner ? owner->FindByName(name) : nullptr;
      other && other.get() != this)
    throw ExcelError1004(
        "You cannot save this workbook with the same name as another open "
        "workbook or add-in. "
        "Choose a different name, or close the other workbook or add-in before "
        "saving.");
  // The sharing flag has to be set before the write, because ToData copies it from rest_ into the
  // file. The copy taken here restores it if the write fails. Without an access mode neither
  // comparison is true and the flag stays as it is.
  WorkbookData before = rest_;
  if (access_mode == xl::xlShared) rest_.shared = true;
  if (access_mode == xl::xlExclusive) rest_.shared = false;
  try {
    WriteTo(path);
  } catch (...) {
    rest_ = std::move(before);
    throw;
  }
  // When only the letter case differs it is the same file, and WriteTo has already locked it
  // again. Otherwise the new file is locked before the old one is released; a workbook that had no
  // file has nothing to release.
  if (!EqualsIgnoreCase(path, path_)) {
    app.shell().LockFile(path);
    if (!path_.empty()) app.shell().UnlockFile(path_);
  }
  path_ = path;
  name_ = name;
  dirty_ = false;
  app.UpdateTitle();
}

// Implementations of the Workbook interface

std::string SimWorkbook::Name() {
  Enter("Workbook.Name");
  return name_;
}

void SimWorkbook::Activate() {
  Enter("Workbook.Activate");
  if (std::shared_ptr<SimWorkbooks> owner = owner_.lock())
    owner->Activate(shared_from_this());
}

void SimWorkbook::Close(std::optional<bool> save_changes) {
  Enter("Workbook.Close");
  // Without an argument, a changed workbook that has a file is saved, while one that was never
  // saved is closed without saving. Only an explicit true saves the latter, so "Classeur1" goes to
  // "Classeur1.xls". Saving comes before Discard, so an error leaves the workbook open.
  bool save = save_changes.value_or(dirty_ && !path_.empty());
  if (save && path_.empty()) {
    DoSaveAs(name_ + ".xls", std::nullopt);
  } else if (save) {
    WriteTo(path_);
  }
  // Removing the workbook from the collection may release the last other reference to it; this one
  // keeps the object alive until the method has returned.
  std::shared_ptr<SimWorkbook> self = shared_from_this();
  Discard(true);
  if (std::shared_ptr<SimWorkbooks> owner = owner_.lock()) owner->Remove(*this);
}

void SimWorkbook::SaveAs(const std::string& filename) {
  Enter("Workbook.SaveAs");
  DoSaveAs(filename, std::nullopt);
}

Ref<xl::Worksheet> SimWorkbook::ActiveSheet() {
  Enter("Workbook.ActiveSheet");
  return active_sheet();
}

Ref<xl::Sheets> SimWorkbook::Sheets() {
  Enter("Workbook.Sheets");
  // The flag tells the two collections apart: false lists every sheet, true leaves out those that
  // are not worksheets.
  return std::make_shared<SimSheets>(shared_from_this(), false);
}

Ref<xl::Sheets> SimWorkbook::Worksheets() {
  Enter("Workbook.Worksheets");
  return std::make_shared<SimSheets>(shared_from_this(), true);
}

bool SimWorkbook::HasPassword() {
  Enter("Workbook.HasPassword");
  return !rest_.password.empty();
}

bool SimWorkbook::MultiUserEditing() {
  Enter("Workbook.MultiUserEditing");
  return rest_.shared;
}

bool SimWorkbook::ProtectStructure() {
  Enter("Workbook.ProtectStructure");
  return rest_.protect_structure;
}

bool SimWorkbook::ListChangesOnNewSheet() {
  Enter("Workbook.ListChangesOnNewSheet");
  return rest_.list_changes_on_new_sheet;
}

void SimWorkbook::SetListChangesOnNewSheet(bool list) {
  Enter("Workbook.ListChangesOnNewSheet=");
  rest_.list_changes_on_new_sheet = list;
  Touch();
}

Ref<xl::CustomDocumentProperties> SimWorkbook::CustomDocumentProperties() {
  Enter("Workbook.CustomDocumentProperties");
  return std::make_shared<SimCustomDocumentProperties>(shared_from_this());
}

// The learner's side

std::string SimWorkbook::FullName() {
  Enter("Workbook.FullName");
  return path_.empty() ? name_ : path_;
}

std::string SimWorkbook::Path() {
  Enter("Workbook.Path");
  // The path ends in a separator and the name, and both are cut off: "C:\Docs\a.xls" has 13
  // characters and "a.xls" has 5, so the first 7 remain, "C:\Docs". A workbook without a file has
  // an empty path and gives an empty string.
  if (path_.size() <= name_.size()) return "";
  return path_.substr(0, path_.size() - name_.size() - 1);
}

void SimWorkbook::Save() {
  Enter("Workbook.Save");
  if (path_.empty()) {
    DoSaveAs(name_ + ".xls", std::nullopt);
    return;
  }
  WriteTo(path_);
  // Reached only when the write succeeded, so a failed save leaves the changes marked as unsaved.
  // DoSaveAs clears the flag itself in the other branch.
  dirty_ = false;
}

void SimWorkbook::SaveAs(const std::string& filename,
                         std::optional<int32_t> access_mode) {
  Enter("Workbook.SaveAs");
  DoSaveAs(filename, access_mode);
}

void SimWorkbook::ExclusiveAccess() {
  Enter("Workbook.ExclusiveAccess");
  // Fails on a workbook that is not shared. The change is made in memory and reaches the file with
  // the next save.
  if (!rest_.shared) throw MethodFailed("ExclusiveAccess", "_Workbook");
  rest_.shared = false;
  Touch();
}

void SimWorkbook::SetPassword(const std::string& password) {
  Enter("Workbook.Password=");
  rest_.password = security::DigestPassword(password);
  Touch();
}

void SimWorkbook::Protect(std::optional<std::string> password,
                          std::optional<bool> structure,
                          std::optional<bool> windows) {
  Enter("Workbook.Protect");
  // Each call replaces the earlier settings instead of adding to them: an argument left out counts
  // as false, so a call that names only Windows turns structure protection off.
  rest_.protect_structure = structure.value_or(false);
  rest_.protect_windows = windows.value_or(false);
  rest_.structure_password = security::DigestPassword(password.value_or(""));
  Touch();
}

void SimWorkbook::Unprotect(std::optional<std::string> password) {
  Enter("Workbook.Unprotect");
  // With nothing protected the call succeeds whatever password is given, and the workbook is not
  // touched. Otherwise one password releases both protections together, and a wrong one leaves
  // both in place.
  if (!rest_.protect_structure && !rest_.protect_windows) return;
  if (!security::PasswordOpens(rest_.structure_password, password.value_or("")))
    throw ExcelError1004(std::string(kWrongPassword));
  rest_.protect_structure = false;
  rest_.protect_windows = false;
  rest_.structure_password.clear();
  Touch();
}

bool SimWorkbook::ProtectWindows() {
  Enter("Workbook.ProtectWindows");
  return rest_.protect_windows;
}

bool SimWorkbook::Saved() {
  Enter("Workbook.Saved");
  return !dirty_;
}

void SimWorkbook::SetSaved(bool saved) {
  Enter("Workbook.Saved=");
  // Sets the flag alone and writes nothing. After Saved = True, Close without an argument finds no
  // changes to save and drops them.
  dirty_ = !saved;
}

Variant SimWorkbook::Invoke(std::string_view name, CallKind kind,
                            std::span<const automation::Argument> args) {
  using W = SimWorkbook;
  static const auto* table =
      DispatchTable<W>()
          .Get("Name", Getter(&W::Name))
          .Get("FullName", Getter(&W::FullName))
          .Get("Path", Getter(&W::Path))
          .Method("Activate", Action(&W::Activate))
          .Method("Close",
                  [](W& w, Args& a) {
                    std::optional<bool> save =
                        OptionalBool(a, 0, "SaveChanges");
                    std::optional<std::string> file =
                        OptionalText(a, 1, "Filename");
                    SkipOptional(a, 2, {"RouteWorkbook"});
                    // The file name counts only when SaveChanges is true. SaveAs then gives the
                    // workbook that path first, so the Close that follows writes to the new file
                    // and a workbook without a file does not fall back on its default name.
                    if (save.value_or(false) && file)
                      w.SaveAs(*file, std::nullopt);
                    w.Close(save);
                    return Variant();
                  })
          .Method("Save", Action(&W::Save))
          .Method("SaveAs",
                  [](W& w, Args& a) {
                    std::string file = ToText(a.Required(0, "Filename"));
                    SkipOptional(a, 1, {"FileFormat"});
                    std::optional<std::string> password =
                        OptionalText(a, 2, "Password");
                    SkipOptional(a, 3,
                                 {"WriteResPassword", "ReadOnlyRecommended",
                                  "CreateBackup"});
                    std::optional<int32_t> access;
                    if (std::optional<Variant> v = a.Optional(6, "AccessMode"))
                      access = ToLong(*v);
                    SkipOptional(a, 7,
                                 {"ConflictResolution", "AddToMru",
                                  "TextCodepage", "TextVisualLayout", "Local"});
                    // The password is set before saving so that its digest is part of the data
                    // SaveAs writes.
                    if (password) w.SetPassword(*password);
                    w.SaveAs(file, access);
                    return Variant();
                  })
          .Method("ExclusiveAccess", Action(&W::ExclusiveAccess))
          .Get("ActiveSheet", Getter(&W::ActiveSheet))
          .Get("Sheets",
               [](W& w, Args& a) { return CollectionOrItem(w.Sheets(), a); })
          .Get(
              "Worksheets",
              [](W& w, Args& a) { return CollectionOrItem(w.Worksheets(), a); })
          .Get("HasPassword", Getter(&W::HasPassword))
          .Put("Password", Setter(&W::SetPassword))
          .Get("MultiUserEditing", Getter(&W::MultiUserEditing))
          .Get("ProtectStructure", Getter(&W::ProtectStructure))
          .Get("ProtectWindows", Getter(&W::ProtectWindows))
          .Method(
              "Protect",
              [](W& w, Args& a) {
                std::optional<std::string> password =
                    OptionalText(a, 0, "Password");
                std::optional<bool> structure = OptionalBool(a, 1, "Structure");
                w.Protect(password, structure, OptionalBool(a, 2, "Windows"));
                return Variant();
              })
          .Method("Unprotect",
                  [](W& w, Args& a) {
                    w.Unprotect(OptionalText(a, 0, "Password"));
                    return Variant();
                  })
          .Get("ListChangesOnNewSheet", Getter(&W::ListChangesOnNewSheet))
          .Put("ListChangesOnNewSheet", Setter(&W::SetListChangesOnNewSheet))
          .Get("CustomDocumentProperties",
               [](W& w, Args& a) {
                 return CollectionOrItem(w.CustomDocumentProperties(), a);
               })
          .Get("Saved", Getter(&W::Saved))
          .Put("Saved", Setter(&W::SetSaved))
          .Release();
  return Dispatch(*instance_, *this, *table, name, kind, args);
}

// Sheets

template <Literal member>
void SimSheets::Enter() {
  // The member name is a template argument, so both joined names are formed at compile time and
  // the flag merely picks the one that matches the collection the caller used.
  book_->instance()->Enter(worksheets_only_
                               ? JoinedName<"Worksheets.", member>()
                               : JoinedName<"Sheets.", member>());
  if (book_->closed()) throw ObjectDeleted();
}

std::vector<std::shared_ptr<SimWorksheet>> SimSheets::Members() const {
  // Built anew on every call, so positions follow the present order of the sheets. With Feuil1, a
  // chart Graph1 and Feuil2, position 2 is Graph1 in Sheets but Feuil2 in Worksheets.
  std::vector<std::shared_ptr<SimWorksheet>> members;
  for (const auto& sheet : book_->sheets())
    if (!worksheets_only_ || sheet->kind() == SheetKind::kWorksheet)
      members.push_back(sheet);
  return members;
}

int32_t SimSheets::Count() {
  Enter<"Count">();
  return static_cast<int32_t>(Members().size());
}

Ref<xl::Worksheet> SimSheets::Item(const Variant& index) {
  Enter<"Item">();
  ItemKey key = ReadItemKey(index);
  std::vector<std::shared_ptr<SimWorksheet>> members = Members();
  if (key.position) {
    if (*key.position < 1 ||
        *key.position > static_cast<int32_t>(members.size()))
      throw Error::SubscriptOutOfRange(kExcelSource);
    return members[*key.position - 1];
  }
  for (const auto& sheet : members)
    if (EqualsIgnoreCase(sheet->name(), key.name)) return sheet;
  throw Error::SubscriptOutOfRange(kExcelSource);
}

Ref<xl::Worksheet> SimSheets::Add(Ref<xl::Worksheet> before,
                                  Ref<xl::Worksheet> after, int32_t count,
                                  std::optional<int32_t> type) {
  Enter<"Add">();
  // One error serves every refusal below: a protected structure, an unknown sheet type, a count
  // below 1, both Before and After given, or a reference sheet that is not in this workbook. All
  // of them are tested before the first sheet is inserted.
  Error failed = MethodFailed("Add", "Sheets");
  book_->CheckStructure(failed);
  int32_t kind_code = type.value_or(xl::xlWorksheet);
  if ((kind_code != xl::xlWorksheet && kind_code != xl::xlChart) || count < 1 ||
      (before && after))
    throw failed;
  auto position_of = [&](const Ref<xl::Worksheet>& ref) {
    auto sheet = ref.As<SimWorksheet>();
    int32_t index = sheet ? book_->IndexOf(sheet.shared().get()) : -1;
    if (index < 0) throw failed;
    return static_cast<size_t>(index);
  };
  // This is the index in the full sheet list, charts included, even when the call came through
  // Worksheets. With neither Before nor After the new sheets go in front of the active one.
  size_t position = before ? position_of(before)
                    : after
                        ? position_of(after) + 1
                        : static_cast<size_t>(std::max(
                              0, book_->IndexOf(book_->active_sheet().get())));
  SheetKind kind =
      kind_code == xl::xlChart ? SheetKind::kChart : SheetKind::kWorksheet;
  std::shared_ptr<SimWorksheet> added;
  // The position stays the same, so each further sheet lands in front of the one just added:
  // adding two before Feuil1 in a workbook with Feuil1 to Feuil3 gives Feuil5, Feuil4, Feuil1 and
  // so on. The name is worked out in each round because it depends on the sheet inserted before.
  // The last sheet added ends up active and is returned.
  for (int32_t i = 0; i < count; ++i) {
    std::string name =
        NextSheetName(*book_, kind == SheetKind::kChart ? "Graph" : "Feuil");
    added =
        SimWorksheet::Create(book_->instance(), book_, NewSheet(name, kind));
    book_->InsertSheet(added, position);
    book_->set_active_sheet(added.get());
  }
  return added;
}

Variant SimSheets::Invoke(std::string_view name, CallKind kind,
                          std::span<const automation::Argument> args) {
  using S = SimSheets;
  static const auto* table =
      DispatchTable<S>()
          .Get("Count", Getter(&S::Count))
          .Get("Item", Indexed(&S::Item))
          .Method(
              "Add",
              [](S& s, Args& a) {
                // An argument left out becomes a null reference, which Add takes as not given.
                auto sheet_arg = [&](size_t position, std::string_view name) {
                  std::optional<Variant> v = a.Optional(position, name);
                  return v ? automation::ObjectAs<xl::Worksheet>(*v) : nullptr;
                };
                Ref<xl::Worksheet> before = sheet_arg(0, "Before");
                Ref<xl::Worksheet> after = sheet_arg(1, "After");
                std::optional<Variant> count = a.Optional(2, "Count");
                std::optional<Variant> type = a.Optional(3, "Type");
                return ToVariant(
                    s.Add(before, after, count ? ToLong(*count) : 1,
                          type ? std::optional(ToLong(*type)) : std::nullopt));
              })
          .Release();
  return Dispatch(*book_->instance(), *this, *table, name, kind, args);
}

// Custom document properties

void SimCustomDocumentProperties::Enter(MemberName member) {
  book_->instance()->Enter(member);
  if (book_->closed()) throw ObjectDeleted();
}

int32_t SimCustomDocumentProperties::Count() {
  Enter("CustomDocumentProperties.Count");
  return static_cast<int32_t>(book_->properties().size());
}

Ref<xl::DocumentProperty> SimCustomDocumentProperties::Item(
    const Variant& index) {
  Enter("CustomDocumentProperties.Item");
  ItemKey key = ReadItemKey(index);
  const auto& properties = book_->properties();
  if (key.position) {
    // Unlike workbooks and sheets, a missing property raises the invalid procedure call error, for
    // a position out of range as well as for an unknown name.
    if (*key.position < 1 ||
        *key.position > static_cast<int32_t>(properties.size()))
      throw Error::InvalidProcedureCall(kExcelSource);
    // Each lookup makes a new handle, but the handles share the property's data, so a value set
    // through one shows in the others.
    return std::make_shared<SimDocumentProperty>(book_,
                                                 properties[*key.position - 1]);
  }
  for (const auto& property : properties)
    if (EqualsIgnoreCase(property->name, key.name))
      return std::make_shared<SimDocumentProperty>(book_, property);
  throw Error::InvalidProcedureCall(kExcelSource);
}

Ref<xl::DocumentProperty> SimCustomDocumentProperties::Add(
    const std::string& name, bool link_to_content, int32_t type,
    const Variant& value) {
  Enter("CustomDocumentProperties.Add");
  Error failed(automation::errors::kFail, std::string(kExcelSource),
               "Method 'Add' of object 'DocumentProperties' failed");
  auto& properties = book_->properties();
  bool taken = std::any_of(
      properties.begin(), properties.end(),
      [&](const auto& p) { return EqualsIgnoreCase(p->name, name); });
  // The type must lie within the range of known property types before it is cast to the
  // enumeration below. Names are unique without regard to letter case, and a property linked to
  // the workbook's content is refused.
  if (name.empty() || taken || link_to_content ||
      type < xl::msoPropertyTypeNumber || type > xl::msoPropertyTypeFloat)
    throw failed;
  auto property = std::make_shared<CustomProperty>();
  property->name = name;
  property->type = static_cast<PropertyType>(type);
  // The conversion comes before the property joins the list, so a value that cannot be converted
  // raises its error and adds nothing.
  property->value = SimDocumentProperty::Convert(property->type, value);
  properties.push_back(property);
  book_->Touch();
  return std::make_shared<SimDocumentProperty>(book_, property);
}

Variant SimCustomDocumentProperties::Invoke(
    std::string_view name, CallKind kind,
    std::span<const automation::Argument> args) {
  using P = SimCustomDocumentProperties;
  static const auto* table =
      DispatchTable<P>()
          .Get("Count", Getter(&P::Count))
          .Get("Item", Indexed(&P::Item))
          .Method("Add",
                  [](P& p, Args& a) {
                    std::string name = ToText(a.Required(0, "Name"));
                    bool link = ToBool(a.Required(1, "LinkToContent"));
                    std::optional<Variant> type = a.Optional(2, "Type");
                    // Type defaults to a string and Value to an empty text, so a call with just
                    // Name and LinkToContent can add an empty text property.
                    std::optional<Variant> value = a.Optional(3, "Value");
                    a.Optional(4, "LinkSource");
                    return ToVariant(
                        p.Add(name, link,
                              type ? ToLong(*type) : xl::msoPropertyTypeString,
                              value.value_or(Variant(""))));
                  })
          .Release();
  return Dispatch(*book_->instance(), *this, *table, name, kind, args);
}

void SimDocumentProperty::Enter(MemberName member) {
  book_->instance()->Enter(member);
  // The test looks for this very data object, not for its name. A handle on a deleted property
  // therefore keeps failing even after a new property of the same name is added.
  const auto& properties = book_->properties();
  if (book_->closed() || std::find(properties.begin(), properties.end(),
                                   data_) == properties.end())
    throw ObjectDeleted();
}

// Brings a value to the form stored for its type: a Long, a Boolean, a Double for both dates and
// floats, or text. Add and SetValue both use it, so a stored value always agrees with its type.
Variant SimDocumentProperty::Convert(PropertyType type, const Variant& value) {
  switch (type) {
    case PropertyType::kNumber:
      return Variant(ToLong(value));
    case PropertyType::kBoolean:
      return Variant(ToBool(value));
    case PropertyType::kDate:
    case PropertyType::kFloat:
      return Variant(ToDouble(value));
    case PropertyType::kString:
      break;
  }
  return Variant(ToText(value));
}

std::string SimDocumentProperty::Name() {
  Enter("DocumentProperty.Name");
  return data_->name;
}

int32_t SimDocumentProperty::Type() {
  Enter("DocumentProperty.Type");
  return static_cast<int32_t>(data_->type);
}

Variant SimDocumentProperty::Value() {
  Enter("DocumentProperty.Value");
  return data_->value;
}

void SimDocumentProperty::SetValue(const Variant& value) {
  Enter("DocumentProperty.Value=");
  // The type is fixed when the property is added, and a new value is converted to it: a number
  // assigned to a text property is stored as text. If the conversion fails, the old value stays.
  data_->value = Convert(data_->type, value);
  book_->Touch();
}

void SimDocumentProperty::Delete() {
  Enter("DocumentProperty.Delete");
  // Takes the data out of the workbook's list while this handle still holds it, so the object
  // stays valid, but later calls on any handle to the property raise the deleted-object error.
  std::erase(book_->properties(), data_);
  book_->Touch();
}

Variant SimDocumentProperty::Invoke(
    std::string_view name, CallKind kind,
    std::span<const automation::Argument> args) {
  using P = SimDocumentProperty;
  static const auto* table = DispatchTable<P>()
                                 .Get("Name", Getter(&P::Name))
                                 .Get("Type", Getter(&P::Type))
                                 .Get("Value", Getter(&P::Value))
                                 .Put("Value", Setter(&P::SetValue))
                                 .Method("Delete", Action(&P::Delete))
                                 .Release();
  return Dispatch(*book_->instance(), *this, *table, name, kind, args);
}

}  // namespace sim::excel
