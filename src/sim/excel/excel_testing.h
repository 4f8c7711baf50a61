// For tests only (it includes GoogleTest): a desktop of a few lines for one
// simulated spreadsheet instance (windows, file locks, profile folders, the
// running-object table's Revoke), and a fixture that starts the instance on it
// and opens in-memory workbooks.
#ifndef K57260_SIM_EXCEL_EXCEL_TESTING_H_
#define K57260_SIM_EXCEL_EXCEL_TESTING_H_

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "automation/error_testing.h"
#include "sim/excel/excel.h"
#include "sim/files/file_system.h"
#include "sim/shell.h"

namespace sim::excel::testing {

class FakeShell : public Shell {
 public:
  struct Window {
    NewWindow new_window;
    bool visible = false;
    std::string title;
  };

  win32::Hwnd CreateWindow(NewWindow new_window) override {
    win32::Hwnd h = next_++;
    Window w{std::move(new_window), false, ""};
    w.visible = w.new_window.visible;
    w.title = w.new_window.title;
    windows_.emplace(h, std::move(w));
    return h;
  }
  void DestroyWindow(win32::Hwnd window) override {
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    WindowBehaviour behaviour = std::move(it->second.new_window.behaviour);
    windows_.erase(it);
    if (behaviour.on_destroyed) behaviour.on_destroyed();
  }
  void SetWindowVisible(win32::Hwnd window, bool visible) override {
    if (auto it = windows_.find(window); it != windows_.end())
      it->second.visible = visible;
  }
  void SetWindowTitle(win32::Hwnd window, const std::string& title) override {
    if (auto it = windows_.find(window); it != windows_.end())
      it->second.title = title;
  }
  void LockFile(const std::string& path) override { locks_.insert(path); }
  void UnlockFile(const std::string& path) override {
    if (auto it = locks_.find(path); it != locks_.end()) locks_.erase(it);
  }
  std::string TemplatesPath() override { return "/profile/Templates/"; }
  std::string DefaultFolder() override { return "/profile/Documents/"; }
  char Separator() override { return files::kSeparator; }
  void Revoke(const automation::Object& application) override {
    revoked_.push_back(&application);
  }

  // What the window manager would deliver.
  void SendKeys(win32::Hwnd window, const std::string& keys) {
    const WindowBehaviour& b = windows_.at(window).new_window.behaviour;
    if (b.on_keys) b.on_keys(keys);
  }
  void ShowWindow(win32::Hwnd window, int32_t command) {
    Window& w = windows_.at(window);
    w.visible = command != win32::SW_HIDE;
    if (w.new_window.behaviour.on_show) w.new_window.behaviour.on_show(command);
  }
  // A close request: destroyed unless the window refuses. True when it was
  // destroyed.
  bool Close(win32::Hwnd window) {
    const WindowBehaviour& b = windows_.at(window).new_window.behaviour;
    if (b.on_close && !b.on_close()) return false;
    DestroyWindow(window);
    return true;
  }

  const Window* Find(win32::Hwnd window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
  }
  const std::multiset<std::string>& locks() const { return locks_; }
  const std::vector<const automation::Object*>& revoked() const {
    return revoked_;
  }

 private:
  win32::Hwnd next_ = 0x100;
  std::map<win32::Hwnd, Window> windows_;
  std::multiset<std::string> locks_;
  std::vector<const automation::Object*> revoked_;
};

// A worksheet (or chart sheet) of a document.
inline SheetData Sheet(std::string name,
                       SheetKind kind = SheetKind::kWorksheet) {
  SheetData sheet;
  sheet.name = std::move(name);
  sheet.kind = kind;
  return sheet;
}

inline WorkbookData Book(std::vector<SheetData> sheets) {
  WorkbookData data;
  data.sheets = std::move(sheets);
  return data;
}

class ExcelTest : public ::testing::Test {
 protected:
  explicit ExcelTest(ExcelOptions options = {})
      : app_(StartExcel(shell_, options)) {}

  // Opens `data` as the file "/work/<name>"; it becomes the active workbook.
  std::shared_ptr<SimWorkbook> Open(const std::string& name,
                                    WorkbookData data) {
    return app_->workbooks().OpenData(std::move(data), "/work/" + name);
  }
  // A workbook "Facture.xls" with the given sheet names, the first one active.
  std::shared_ptr<SimWorkbook> OpenSheets(
      const std::vector<std::string>& names,
      const std::string& book = "Facture.xls") {
    WorkbookData data;
    for (const std::string& name : names) data.sheets.push_back(Sheet(name));
    return Open(book, std::move(data));
  }
  // The concrete sheet of the active workbook.
  std::shared_ptr<SimWorksheet> Active() { return app_->active_sheet(); }

  FakeShell shell_;
  std::shared_ptr<SimApplication> app_;
};

inline automation::Error Excel1004(const std::string& description) {
  return automation::Error(1004, std::string(kExcelSource), description);
}

inline automation::Error ExcelNumber(int32_t number) {
  return automation::Error::FromNumber(number, kExcelSource);
}

}  // namespace sim::excel::testing

#endif  // K57260_SIM_EXCEL_EXCEL_TESTING_H_
