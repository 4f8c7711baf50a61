// The open workbooks of a simulated spreadsheet instance, each workbook with
// its sheets and custom document properties. The Workbooks collection owns the
// workbooks (in opening order) and knows which was active most recently; a
// workbook owns its sheets. A workbook that was closed keeps its object for the
// references still held to it, but every member then fails.
#ifndef K57260_SIM_EXCEL_WORKBOOK_H_
#define K57260_SIM_EXCEL_WORKBOOK_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "excel/sheets.h"
#include "excel/workbook.h"
#include "excel/workbooks.h"
#include "sim/excel/application.h"

namespace sim::excel {

class SimWorkbooks : public xl::Workbooks,
                     public std::enable_shared_from_this<SimWorkbooks> {
 public:
  explicit SimWorkbooks(std::shared_ptr<Instance> instance)
      : instance_(std::move(instance)) {}

  // Implementations of the Workbooks interface
  int32_t Count() override;
  Ref<xl::Workbook> Item(const Variant& index) override;
  // A relative file name is taken in the instance's current folder. The file
  // stays locked while the workbook is open. Opening the file that is already
  // open activates it. A file with an open password opens only with that
  // password (1004 otherwise): the application would ask for it, and on this
  // desktop no one is there to type it.
  Ref<xl::Workbook> Open(const std::string& filename) override;
  Ref<xl::Workbook> Open(const std::string& filename,
                         const std::optional<std::string>& password);
  // A new workbook "Classeur1", "Classeur2" … with the sheets "Feuil1" to
  // "Feuil3".
  Ref<xl::Workbook> Add() override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  // Opens an in-memory workbook as the file `path` would (named after its file
  // name, the file locked while open), or, with an empty path, as a workbook
  // named `name` that has no file yet. It becomes the active workbook. 1004
  // when a workbook of that name is open.
  std::shared_ptr<SimWorkbook> OpenData(WorkbookData data,
                                        const std::string& path,
                                        const std::string& name = {});

  // Used by the objects of the instance.
  const std::vector<std::shared_ptr<SimWorkbook>>& list() const {
    return books_;
  }
  std::shared_ptr<SimWorkbook> active() const;
  // Whether `book` is active(), without taking a reference to it.
  bool IsActive(const SimWorkbook* book) const;
  void Activate(const std::shared_ptr<SimWorkbook>& book);
  // Takes a closing workbook out; the most recently active of the others
  // becomes active.
  void Remove(const SimWorkbook& book);
  std::shared_ptr<SimWorkbook> FindByName(std::string_view name) const;
  // Forgets every workbook without touching files (the process ended).
  void Clear();

 private:
  std::shared_ptr<SimWorkbook> Adopt(std::shared_ptr<SimWorkbook> book);

  std::shared_ptr<Instance> instance_;
  std::vector<std::shared_ptr<SimWorkbook>> books_;  // opening order
  std::vector<const SimWorkbook*> recent_;  // most recently active first
  int next_new_number_ = 1;
};

class SimWorkbook : public xl::Workbook,
                    public std::enable_shared_from_this<SimWorkbook> {
 public:
  // `path` empty: a workbook that was never saved.
  SimWorkbook(std::shared_ptr<Instance> instance,
              std::weak_ptr<SimWorkbooks> owner, std::string name,
              std::string path);
  // Takes the sheets and properties of `data` (called once, right after
  // construction).
  void Load(WorkbookData data);

  // Implementations of the Workbook interface
  std::string Name() override;
  void Activate() override;
  // With SaveChanges True the workbook is saved first (a never-saved one as its
  // name plus
  // ".xls" in the current folder); omitted, a changed workbook with a file is
  // saved.
  void Close(std::optional<bool> save_changes = std::nullopt) override;
  void SaveAs(const std::string& filename) override;
  Ref<xl::Worksheet> ActiveSheet() override;
  Ref<xl::Sheets> Sheets() override;
  Ref<xl::Sheets> Worksheets() override;
  bool HasPassword() override;
  bool MultiUserEditing() override;
  bool ProtectStructure() override;
  bool ListChangesOnNewSheet() override;
  void SetListChangesOnNewSheet(bool list) override;
  Ref<xl::CustomDocumentProperties> CustomDocumentProperties() override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  // Further members (the learner's side).
  std::string FullName();
  std::string Path();
  void Save();
  // SaveAs with an access mode: xlShared shares the workbook, xlExclusive stops
  // sharing.
  void SaveAs(const std::string& filename, std::optional<int32_t> access_mode);
  void ExclusiveAccess();
  // The password asked when opening; "" removes it.
  void SetPassword(const std::string& password);
  // Protects the structure (sheets cannot be added, deleted, moved or renamed)
  // and/or the windows; Unprotect needs the same password. 1004 for a wrong
  // password.
  void Protect(std::optional<std::string> password,
               std::optional<bool> structure, std::optional<bool> windows);
  void Unprotect(std::optional<std::string> password);
  bool ProtectWindows();
  bool Saved();
  void SetSaved(bool saved);

  // The macro modules, in the order the macro editor lists them.
  const std::vector<MacroModule>& modules() const { return rest_.modules; }
  // The macro editor's (or the recorder's) work: the modules become `modules`
  // and the workbook has changed. Module names differ in more than letter
  // case: std::invalid_argument "the workbook already has a module <name>"
  // otherwise, and nothing changes.
  void SetModules(std::vector<MacroModule> modules);
  // Renames the module `name` (letter case ignored); a recording into it goes
  // on there under its new name. std::invalid_argument "the workbook has no
  // module <name>", or as SetModules for a name taken, and nothing changes.
  void RenameModule(const std::string& name, const std::string& new_name);

  // Used by the objects of the instance.
  const std::shared_ptr<Instance>& instance() const { return instance_; }
  const std::vector<std::shared_ptr<SimWorksheet>>& sheets() const {
    return sheets_;
  }
  std::shared_ptr<SimWorksheet> active_sheet() const;
  // Whether `sheet` is active(), without taking a reference to it.
  bool IsActiveSheet(const SimWorksheet* sheet) const;
  void set_active_sheet(const SimWorksheet* sheet);
  int32_t IndexOf(
      const SimWorksheet* sheet) const;  // 0-based; -1 when not here
  void InsertSheet(std::shared_ptr<SimWorksheet> sheet, size_t position);
  void RemoveSheet(const SimWorksheet* sheet);
  void MoveSheet(const SimWorksheet* sheet, size_t position);
  std::shared_ptr<SimWorksheet> FindSheet(std::string_view name) const;
  std::vector<std::shared_ptr<CustomProperty>>& properties() {
    return properties_;
  }
  const std::string& path() const { return path_; }
  const std::string& name() const { return name_; }
  bool closed() const { return closed_; }
  bool is_active() const;
  // Raises 1004 `error` when the structure is protected.
  void CheckStructure(const automation::Error& error) const;
  // A change to the workbook's contents.
  void Touch() { dirty_ = true; }
  // The workbook as a document, for saving.
  WorkbookData ToData() const;
  // Closes without saving and without the state check (quitting, the process
  // ending).
  void Discard(bool unlock);

 private:
  void Enter(MemberName member);
  void DoSaveAs(const std::string& filename,
                std::optional<int32_t> access_mode);
  void WriteTo(const std::string& path);

  std::shared_ptr<Instance> instance_;
  OwnerRef<SimWorkbooks> owner_;
  std::string name_;
  std::string path_;
  WorkbookData rest_;  // everything but the sheets and custom properties
  std::vector<std::shared_ptr<SimWorksheet>> sheets_;
  std::vector<std::shared_ptr<CustomProperty>> properties_;
  const SimWorksheet* active_sheet_ = nullptr;
  bool dirty_ = false;
  bool closed_ = false;
};

// Every sheet of a workbook, or its worksheets only, in tab order.
class SimSheets : public xl::Sheets {
 public:
  SimSheets(std::shared_ptr<SimWorkbook> book, bool worksheets_only)
      : book_(std::move(book)), worksheets_only_(worksheets_only) {}

  // Implementations of the Sheets interface
  int32_t Count() override;
  Ref<xl::Worksheet> Item(const Variant& index) override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  // Adds `count` new sheets (type xlWorksheet or xlChart) before `before`,
  // after `after`, or before the active sheet; the last one added becomes
  // active and is returned.
  Ref<xl::Worksheet> Add(Ref<xl::Worksheet> before = nullptr,
                         Ref<xl::Worksheet> after = nullptr, int32_t count = 1,
                         std::optional<int32_t> type = std::nullopt);

 private:
  // Logs "Sheets.<member>" or "Worksheets.<member>".
  template <Literal member>
  void Enter();
  std::vector<std::shared_ptr<SimWorksheet>> Members() const;

  std::shared_ptr<SimWorkbook> book_;
  bool worksheets_only_;
};

class SimCustomDocumentProperties : public xl::CustomDocumentProperties {
 public:
  explicit SimCustomDocumentProperties(std::shared_ptr<SimWorkbook> book)
      : book_(std::move(book)) {}

  // Implementations of the CustomDocumentProperties interface
  int32_t Count() override;
  // Names compare without letter case.
  Ref<xl::DocumentProperty> Item(const Variant& index) override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  // A new property whose value is converted to `type` (msoPropertyType…).
  // -2147467259 for a name already taken, an unknown type or a property linked
  // to content.
  Ref<xl::DocumentProperty> Add(const std::string& name, bool link_to_content,
                                int32_t type, const Variant& value);

 private:
  void Enter(MemberName member);
  std::shared_ptr<SimWorkbook> book_;
};

class SimDocumentProperty : public xl::DocumentProperty {
 public:
  SimDocumentProperty(std::shared_ptr<SimWorkbook> book,
                      std::shared_ptr<CustomProperty> data)
      : book_(std::move(book)), data_(std::move(data)) {}

  // Implementations of the DocumentProperty interface
  std::string Name() override;
  int32_t Type() override;
  Variant Value() override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  // The value, converted to the property's type.
  void SetValue(const Variant& value);
  void Delete();

  // `value` converted to a property of `type`; 13 or 6 when it does not
  // convert.
  static Variant Convert(PropertyType type, const Variant& value);

 private:
  void Enter(MemberName member);
  std::shared_ptr<SimWorkbook> book_;
  std::shared_ptr<CustomProperty> data_;
};

}  // namespace sim::excel

#endif  // K57260_SIM_EXCEL_WORKBOOK_H_
