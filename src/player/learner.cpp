#include "player/learner.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <utility>

#include "automation/error.h"
#include "sim/excel/workbook.h"
#include "sim/files/path.h"
#include "sim/macros/interpreter.h"
#include "sim/macros/parser.h"
#include "sim/macros/recorded_text.h"
#include "sim/windows/user_interface.h"
#include "sim/word/word_app.h"
#include "word/word.h"

namespace k57260::player {
namespace {

namespace fs = std::filesystem;
namespace macros = sim::macros;
using sim::excel::SimApplication;

// The names the learner's statements are wrapped in.
constexpr char kStepProcedure[] = "LearnerStep";
// Where the recorder stores its macros, as the application names a new module.
constexpr char kRecordedModule[] = "Module1";
constexpr char kDefaultMacroName[] = "Macro1";

// The application's current folder, as the learner's ChDir and CurDir see it.
class ApplicationFolder : public macros::MacroHost {
 public:
  explicit ApplicationFolder(SimApplication& app) : app_(app) {}

  // Implementations of the MacroHost interface
  std::string CurDir(const std::string& drive) override {
    CheckDrive(drive);
    std::string folder = app_.CurrentFolder();
    if (folder.size() > 1) folder.pop_back();
    return folder;
  }
  void ChDir(const std::string& path) override {
    fs::path folder = sim::files::PathOf(path);
    if (folder.is_relative())
      folder = sim::files::PathOf(app_.CurrentFolder() + path);
    std::error_code error;
    if (path.empty() || !fs::is_directory(folder, error))
      throw automation::Error::PathNotFound();
    app_.SetCurrentFolder(sim::files::TextOf(folder.lexically_normal()));
  }
  void ChDrive(const std::string& drive) override { CheckDrive(drive); }

 private:
  // The desktop has one drive, the root of its folders.
  void CheckDrive(const std::string& drive) {
    if (!drive.empty() && drive[0] != '/')
      throw automation::Error::DeviceUnavailable();
  }

  SimApplication& app_;
};

// The procedures the learner's text is wrapped in, and how far the wrapper
// shifts the text's first line: its lines, and the columns of that line.
struct Wrapped {
  std::string code;
  int line_offset = 1;
  int column_offset = 0;
  int lines = 1;  // of the learner's text
};

int LineCount(const std::string& text) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

Wrapped StatementsProcedure(const std::string& statements) {
  return {std::string("Sub ") + kStepProcedure + "()\n" + statements +
              "\nEnd Sub\n",
          1, 0, LineCount(statements)};
}

Wrapped ExpressionProcedure(const std::string& expression) {
  const std::string assignment = std::string(kStepProcedure) + " = ";
  return {std::string("Function ") + kStepProcedure + "()\n" + assignment +
              expression + "\nEnd Function\n",
          1, static_cast<int>(assignment.size()), LineCount(expression)};
}

macros::Module ParseWrapped(const Wrapped& wrapped) {
  try {
    return macros::ParseModule(wrapped.code, "Learner");
  } catch (const macros::SyntaxError& e) {
    // Positions are told in the learner's own text, not in the wrapper's.
    // A fault the wrapper's last line reveals (a block left open) is told at
    // the learner's last line.
    macros::Position p = e.position();
    p.line = std::clamp(p.line - wrapped.line_offset, 1, wrapped.lines);
    if (p.line == 1) p.column = std::max(1, p.column - wrapped.column_offset);
    throw macros::SyntaxError(p, e.message());
  }
}

// Runs the learner's wrapped text on the application.
automation::Variant RunWrapped(SimApplication& app, const Wrapped& wrapped) {
  macros::Project project;
  project.modules.push_back(ParseWrapped(wrapped));
  const macros::Module& module = project.modules.front();
  ApplicationFolder folder(app);
  macros::Interpreter interpreter(folder);
  return interpreter.Call(
      project, module, *module.Find(kStepProcedure), {},
      automation::Ref<automation::Object>(app.shared_from_this()));
}

std::string Join(const std::vector<std::string>& words, size_t first) {
  std::string text;
  for (size_t i = first; i < words.size(); ++i) {
    if (i > first) text += ' ';
    text += words[i];
  }
  return text;
}

// Changes the macro modules of `book` as `edit` does to the list.
void EditModules(
    sim::excel::SimWorkbook& book,
    const std::function<void(std::vector<sim::excel::MacroModule>&)>& edit) {
  sim::excel::WorkbookData data = book.ToData();
  edit(data.modules);
  // The simulated workbook offers no member that edits its macro modules, so
  // its other contents are handed back unchanged around the modules: no
  // sheet and no property is passed, and the active sheet stays the same.
  data.sheets.clear();
  data.custom_properties.clear();
  book.Load(std::move(data));
  book.Touch();
}

sim::excel::MacroModule* FindModule(
    std::vector<sim::excel::MacroModule>& modules, const std::string& name) {
  for (sim::excel::MacroModule& m : modules)
    if (macros::SameName(m.name, name)) return &m;
  return nullptr;
}

// The modules of `book` with `code` as the module that receives recorded
// macros.
void StoreRecordedModule(sim::excel::SimWorkbook& book,
                         const std::string& module_name,
                         const std::string& code) {
  EditModules(book, [&](std::vector<sim::excel::MacroModule>& modules) {
    if (sim::excel::MacroModule* m = FindModule(modules, module_name)) {
      m->code = code;
    } else {
      modules.push_back({module_name, code});
    }
  });
}

}  // namespace

// What the recorder has written so far into its workbook.
struct Learner::Recording {
  std::weak_ptr<sim::excel::SimWorkbook> book;
  std::string module_name;
  std::string code_before;  // the module as it was when the recording began
  std::string macro_name;
  std::string body;

  void Store() {
    std::shared_ptr<sim::excel::SimWorkbook> target = book.lock();
    if (!target || target->closed()) return;
    std::string code = code_before;
    if (!code.empty() && code.back() != '\n') code += '\n';
    if (!code.empty()) code += '\n';
    code += "Sub " + macro_name + "()\n" + body + "End Sub\n";
    StoreRecordedModule(*target, module_name, code);
  }
};

void CheckStatements(const std::string& statements) {
  ParseWrapped(StatementsProcedure(statements));
}

void CheckExpression(const std::string& expression) {
  ParseWrapped(ExpressionProcedure(expression));
}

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

Learner::Learner(Session& session) : session_(session) {}

std::shared_ptr<SimApplication> Learner::RequireExcel() {
  std::shared_ptr<SimApplication> app = session_.Excel();
  if (!app) throw StepError("no spreadsheet application is running");
  return app;
}

void Learner::Run(const std::string& statements) {
  std::shared_ptr<SimApplication> app = RequireExcel();
  RunWrapped(*app, StatementsProcedure(statements));
  Record(statements);
}

automation::Variant Learner::Evaluate(const std::string& expression) {
  std::shared_ptr<SimApplication> app = RequireExcel();
  return RunWrapped(*app, ExpressionProcedure(expression));
}

void Learner::Record(const std::string& statements) {
  if (!recording_) return;
  std::shared_ptr<SimApplication> app = session_.Excel();
  // The recording ended by other means (the stop button pressed by a macro
  // or the module): nothing more is recorded.
  if (!app || !app->recorder().recording) {
    recording_.reset();
    return;
  }
  const std::string recorded = macros::RecordedText(statements);
  size_t start = 0;
  while (start <= recorded.size()) {
    size_t end = recorded.find('\n', start);
    if (end == std::string::npos) end = recorded.size();
    recording_->body += "    " + recorded.substr(start, end - start) + "\n";
    start = end + 1;
  }
  recording_->Store();
}

void Learner::StartRecording(const std::vector<std::string>& args) {
  std::shared_ptr<SimApplication> app = RequireExcel();
  std::shared_ptr<sim::excel::SimWorkbook> book = app->active_workbook();
  if (!book) throw StepError("no workbook is open to record into");
  const std::string name = args.empty() ? kDefaultMacroName : args[0];
  const std::string module_name = args.size() > 1 ? args[1] : kRecordedModule;
  app->StartRecording(name, book);
  auto recording = std::make_shared<Recording>();
  recording->book = book;
  recording->module_name = module_name;
  recording->macro_name = name;
  for (const sim::excel::MacroModule& m : book->ToData().modules) {
    if (macros::SameName(m.name, module_name)) {
      recording->module_name = m.name;
      recording->code_before = m.code;
    }
  }
  // The recorder writes the macro as soon as it starts, so that it can run
  // while it is still being recorded.
  recording->Store();
  recording_ = std::move(recording);
}

// What the learner does to the modules in the macro editor: `add-module
// <name>` or `rename-module <name> <new name>`.
void Learner::EditModule(const std::string& action,
                         const std::vector<std::string>& args) {
  std::shared_ptr<sim::excel::SimWorkbook> book =
      RequireExcel()->active_workbook();
  if (!book) throw StepError("no workbook is open");
  const std::string& name = args[0];
  const std::string& new_name = args.back();
  EditModules(*book, [&](std::vector<sim::excel::MacroModule>& modules) {
    sim::excel::MacroModule* module = FindModule(modules, name);
    if (action == "add-module") {
      if (module) throw StepError("the workbook already has a module " + name);
      return modules.push_back({name, ""});
    }
    if (!module) throw StepError("the workbook has no module " + name);
    const sim::excel::MacroModule* clash = FindModule(modules, new_name);
    if (clash && clash != module)
      throw StepError("the workbook already has a module " + new_name);
    module->name = new_name;
  });
  // A recording goes on in its module under the new name.
  if (recording_ && recording_->book.lock() == book &&
      macros::SameName(recording_->module_name, name))
    recording_->module_name = new_name;
}

void Learner::Act(const std::string& name,
                  const std::vector<std::string>& args) {
  auto expect_args = [&](size_t min, size_t max) {
    if (args.size() < min || args.size() > max)
      throw StepError("wrong number of arguments for " + name);
  };
  sim::windows::WindowManager& windows = session_.desktop().windows();
  auto main_window = [&] {
    win32::Hwnd h = RequireExcel()->main_window();
    if (h == 0) throw StepError("the spreadsheet has no window");
    return h;
  };

  if (name == "dialog") {
    expect_args(1, SIZE_MAX);
    sim::windows::OpenDialog(windows, main_window(), Join(args, 0));
  } else if (name == "message") {
    expect_args(2, SIZE_MAX);
    win32::Hwnd owner = windows.Foreground();
    if (windows.ClassName(owner) != sim::windows::kDialogClass)
      owner = main_window();
    sim::windows::OpenMessageBox(windows, owner, args[0], Join(args, 1));
  } else if (name == "balloon") {
    expect_args(1, SIZE_MAX);
    sim::windows::ShowAssistantBalloon(windows, main_window(), Join(args, 0));
  } else if (name == "record") {
    expect_args(0, 2);
    StartRecording(args);
  } else if (name == "stop-recording") {
    expect_args(0, 0);
    if (!RequireExcel()->StopRecording())
      throw StepError("the recorder is not running");
    recording_.reset();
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
    sim::ObjectTable& objects = session_.desktop().objects();
    automation::Ref<automation::Object> word =
        objects.Running(::word::kApplicationClass).empty()
            ? objects.CreateObject(::word::kApplicationClass)
            : objects.GetObject(::word::kApplicationClass);
    auto app = word.As<sim::WordApplication>();
    app->SetVisible(true);
    app->Documents().As<sim::WordDocuments>()->Open(session_.LearnerFolder() +
                                                    args[0]);
  } else if (name == "word-quit") {
    expect_args(0, 0);
    auto running =
        session_.desktop().objects().Running(::word::kApplicationClass);
    if (running.empty()) throw StepError("the word processor is not running");
    running.front().As<sim::WordApplication>()->Quit();
  } else {
    throw StepError("unknown action '" + name + "'");
  }
}

}  // namespace k57260::player
