/*
 * Connects a spreadsheet instance to the macro runner. When the hook set by InstallMacros is
 * called, the runner can get workbook names and module sources from the library class, and folder
 * requests go to ApplicationFolder. Both read the instance afresh on each call and keep no copy of
 * its workbooks or current folder.
 */
#include "sim/macros/excel_macros.h"

#include <cctype>
#include <filesystem>
#include <memory>
#include <utility>

#include "automation/error.h"
#include "sim/excel/application.h"
#include "sim/excel/workbook.h"
#include "sim/files/path.h"
#include "sim/macros/runner.h"

namespace sim::macros {
namespace {

using sim::excel::SimApplication;

// "/" or "C:\" : how long the root of `folder` is.
size_t RootLength(const std::string& folder) {
  // "C:\Users\" gives 3 and "/home/" gives 1.
  return folder.size() >= 2 && folder[1] == ':' ? 3 : 1;
}

// The instance's workbooks as the macro language needs them: their modules.
class ExcelMacros : public MacroLibrary {
 public:
  // `folder_` must stay declared before `runner_`, which is built with a reference to it.
  ExcelMacros(SimApplication& app, Limits limits)
      : app_(app), folder_(app), runner_(*this, folder_, limits) {}

  Runner& runner() { return runner_; }

  // Implementations of the MacroLibrary interface
  std::vector<std::string> WorkbookNames() override {
    std::vector<std::string> names;
    std::shared_ptr<sim::excel::SimWorkbook> active = app_.workbooks().active();
    if (active) names.push_back(active->name());
    for (const auto& book : app_.workbooks().list()) {
      // The active workbook is already first in the list, so it is skipped here to avoid naming it
      // twice.
      if (book != active && !book->closed()) names.push_back(book->name());
    }
    return names;
  }
  std::optional<std::vector<ModuleSource>> Modules(
      const std::string& workbook) override {
    std::shared_ptr<sim::excel::SimWorkbook> book =
        app_.workbooks().FindByName(workbook);
    // nullopt means no such open workbook; an open one without modules gives an empty list.
    if (!book || book->closed()) return std::nullopt;
    std::vector<ModuleSource> modules;
    for (const auto& m : book->modules()) modules.push_back({m.name, m.code});
    return modules;
  }

 private:
  SimApplication& app_;
  ApplicationFolder folder_;
  Runner runner_;
};

}  // namespace

std::string ApplicationFolder::CurDir(const std::string& drive) {
  if (!drive.empty() && !SameDrive(drive))
    throw automation::Error::DeviceUnavailable();
  std::string folder = app_.CurrentFolder();
  // The instance keeps its folder with a trailing separator; CurDir shows
  // none but at a root.
  if (folder.size() > RootLength(folder)) folder.pop_back();
  return folder;
}

void ApplicationFolder::ChDir(const std::string& path) {
  std::string folder = path;
  // Plain concatenation works because the instance's folder ends with a separator.
  if (!IsAbsolute(folder)) folder = app_.CurrentFolder() + folder;
  std::error_code error;
  // An empty path is refused explicitly: joined to the current folder, it would name that existing
  // folder and pass the check.
  if (path.empty() ||
      !std::filesystem::is_directory(files::PathOf(folder), error)) {
    throw automation::Error::PathNotFound();
  }
  app_.SetCurrentFolder(
      files::TextOf(files::PathOf(folder).lexically_normal()));
}

void ApplicationFolder::ChDrive(const std::string& drive) {
  if (!drive.empty() && !SameDrive(drive))
    throw automation::Error::DeviceUnavailable();
}

char ApplicationFolder::Separator() { return app_.shell().Separator(); }

bool ApplicationFolder::IsAbsolute(const std::string& path) {
  return (!path.empty() && path[0] == Separator()) ||
         (path.size() >= 2 && path[1] == ':');
}

// The drive named by the first character of `drive` is the one of the current
// folder.
bool ApplicationFolder::SameDrive(const std::string& drive) {
  // Callers must rule out an empty `drive` first, since its first character is read here.
  std::string folder = app_.CurrentFolder();
  return !folder.empty() &&
         std::toupper(static_cast<unsigned char>(drive[0])) ==
             std::toupper(static_cast<unsigned char>(folder[0]));
}

void InstallMacros(SimApplication& app, Limits limits) {
  // The hook's copy of this pointer keeps the library alive, while the library only borrows `app`.
  // Running a macro needs `app` to be owned by a shared_ptr, because shared_from_this supplies the
  // root object.
  auto macros = std::make_shared<ExcelMacros>(app, limits);
  app.SetMacroRunner([macros](SimApplication& app, const std::string& macro,
                              const std::vector<automation::Variant>& args) {
    return macros->runner().Run(
        macro, args,
        automation::Ref<automation::Object>(app.shared_from_this()));
  });
}

}  // namespace sim::macros
