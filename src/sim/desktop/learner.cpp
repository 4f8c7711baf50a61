#include "sim/desktop/learner.h"

#include <cstdint>
#include <utility>

#include "excel/application.h"
#include "sim/excel/workbook.h"
#include "sim/windows/user_interface.h"
#include "sim/word/word_app.h"
#include "word/word.h"

namespace sim {
namespace {

using excel::SimApplication;

constexpr char kDefaultMacroName[] = "Macro1";

std::string Join(const std::vector<std::string>& words, size_t first) {
  std::string text;
  for (size_t i = first; i < words.size(); ++i) {
    if (i > first) text += ' ';
    text += words[i];
  }
  return text;
}

}  // namespace

const std::vector<UiAction>& UiActions() {
  static const std::vector<UiAction> actions = {
      {"dialog", "<title>",
       "opens a dialog box over the spreadsheet's window and leaves it open"},
      {"message", "<title> <text>",
       "opens a message box over the front dialog box (or the window)"},
      {"balloon", "<text>", "shows the assistant's balloon"},
      {"record", "[<macro name> [<module>]]",
       "starts the macro recorder; it stores into the active workbook, in "
       "module Module1 unless told"},
      {"stop-recording", "", "presses the recorder's stop button"},
      {"edit-cell", "",
       "starts typing into the active cell (the application stops answering "
       "until Escape)"},
      {"keys", "<keys>",
       "sends keystrokes to the front window ({ESC} for Escape)"},
      {"hang", "", "the spreadsheet stops answering for good"},
      {"recover", "", "a hung spreadsheet answers again"},
      {"kill", "", "the spreadsheet's process ends"},
      {"hide-window", "", "hides the spreadsheet's main window"},
      {"minimise-window", "", "minimises the spreadsheet's main window"},
      {"restore-window", "", "shows the spreadsheet's main window again"},
      {"close-window", "",
       "closes the spreadsheet's main window, which quits it"},
      {"add-module", "<module>",
       "inserts an empty macro module into the active workbook"},
      {"rename-module", "<module> <new name>",
       "renames a macro module of the active workbook"},
      {"word-open", "<file>",
       "opens a file of the learner folder in the word processor"},
      {"word-quit", "", "quits the word processor"},
  };
  return actions;
}

std::shared_ptr<SimApplication> LearnersSpreadsheet(Desktop& desktop) {
  std::shared_ptr<SimApplication> first;
  for (const automation::Ref<automation::Object>& object :
       desktop.objects().Running(::excel::kApplicationClass)) {
    auto app = std::dynamic_pointer_cast<SimApplication>(object.shared());
    if (!app) continue;
    if (desktop.windows().IsWindowVisible(app->main_window())) return app;
    if (!first) first = app;
  }
  return first;
}

Learner::Learner(Desktop& desktop, std::function<std::string()> learner_folder)
    : desktop_(desktop), learner_folder_(std::move(learner_folder)) {}

std::shared_ptr<SimApplication> Learner::RequireExcel() {
  std::shared_ptr<SimApplication> app = LearnersSpreadsheet(desktop_);
  if (!app) throw StepError("no spreadsheet application is running");
  return app;
}

void Learner::Run(const std::string& statements) {
  RequireExcel()->RunImmediate(statements);
}

automation::Variant Learner::Evaluate(const std::string& expression) {
  return RequireExcel()->EvaluateImmediate(expression);
}

void Learner::StartRecording(const std::vector<std::string>& args) {
  std::shared_ptr<SimApplication> app = RequireExcel();
  std::shared_ptr<excel::SimWorkbook> book = app->active_workbook();
  if (!book) throw StepError("no workbook is open to record into");
  app->StartRecording(args.empty() ? kDefaultMacroName : args[0], book,
                      args.size() > 1 ? args[1] : excel::kRecordedModule);
}

// What the learner does to the modules in the macro editor: `add-module
// <name>` or `rename-module <name> <new name>`.
void Learner::EditModule(const std::string& action,
                         const std::vector<std::string>& args) {
  std::shared_ptr<excel::SimWorkbook> book = RequireExcel()->active_workbook();
  if (!book) throw StepError("no workbook is open");
  try {
    if (action == "add-module") {
      std::vector<excel::MacroModule> modules = book->modules();
      modules.push_back({args[0], ""});
      book->SetModules(std::move(modules));
    } else {
      book->RenameModule(args[0], args[1]);
    }
  } catch (const std::invalid_argument& e) {
    // The editor refuses the name and tells why; the workbook is unchanged.
    throw StepError(e.what());
  }
}

void Learner::Act(const std::string& name,
                  const std::vector<std::string>& args) {
  auto expect_args = [&](size_t min, size_t max) {
    if (args.size() < min || args.size() > max)
      throw StepError("wrong number of arguments for " + name);
  };
  windows::WindowManager& windows = desktop_.windows();
  auto main_window = [&] {
    win32::Hwnd h = RequireExcel()->main_window();
    if (h == 0) throw StepError("the spreadsheet has no window");
    return h;
  };

  if (name == "dialog") {
    expect_args(1, SIZE_MAX);
    windows::OpenDialog(windows, main_window(), Join(args, 0));
  } else if (name == "message") {
    expect_args(2, SIZE_MAX);
    win32::Hwnd owner = windows.Foreground();
    if (windows.ClassName(owner) != windows::kDialogClass)
      owner = main_window();
    windows::OpenMessageBox(windows, owner, args[0], Join(args, 1));
  } else if (name == "balloon") {
    expect_args(1, SIZE_MAX);
    windows::ShowAssistantBalloon(windows, main_window(), Join(args, 0));
  } else if (name == "record") {
    expect_args(0, 2);
    StartRecording(args);
  } else if (name == "stop-recording") {
    expect_args(0, 0);
    if (!RequireExcel()->StopRecording())
      throw StepError("the recorder is not running");
  } else if (name == "edit-cell") {
    expect_args(0, 0);
    RequireExcel()->BeginCellEdit();
  } else if (name == "keys") {
    expect_args(1, SIZE_MAX);
    windows.SendKeys(Join(args, 0), true);
  } else if (name == "hang") {
    expect_args(0, 0);
    RequireExcel()->Hang();
  } else if (name == "recover") {
    expect_args(0, 0);
    RequireExcel()->Recover();
  } else if (name == "kill") {
    expect_args(0, 0);
    RequireExcel()->Kill();
  } else if (name == "hide-window") {
    expect_args(0, 0);
    windows.ShowWindow(main_window(), win32::SW_HIDE);
  } else if (name == "minimise-window") {
    expect_args(0, 0);
    windows.ShowWindow(main_window(), win32::SW_SHOWMINIMIZED);
  } else if (name == "restore-window") {
    expect_args(0, 0);
    windows.ShowWindow(main_window(), win32::SW_RESTORE);
  } else if (name == "close-window") {
    expect_args(0, 0);
    windows.SendMessageA(main_window(), win32::WM_CLOSE, 0, 0);
  } else if (name == "add-module") {
    expect_args(1, 1);
    EditModule(name, args);
  } else if (name == "rename-module") {
    expect_args(2, 2);
    EditModule(name, args);
  } else if (name == "word-open") {
    expect_args(1, 1);
    ObjectTable& objects = desktop_.objects();
    automation::Ref<automation::Object> word =
        objects.Running(::word::kApplicationClass).empty()
            ? objects.CreateObject(::word::kApplicationClass)
            : objects.GetObject(::word::kApplicationClass);
    auto app = word.As<WordApplication>();
    app->SetVisible(true);
    app->Documents().As<WordDocuments>()->Open(learner_folder_() + args[0]);
  } else if (name == "word-quit") {
    expect_args(0, 0);
    auto running = desktop_.objects().Running(::word::kApplicationClass);
    if (running.empty()) throw StepError("the word processor is not running");
    running.front().As<WordApplication>()->Quit();
  } else {
    throw StepError("unknown action '" + name + "'");
  }
}

}  // namespace sim
