#include "sim/excel/application.h"

#include <algorithm>
#include <stdexcept>

#include "automation/strings.h"
#include "sim/excel/cells.h"
#include "sim/excel/command_bars.h"
#include "sim/excel/excel.h"
#include "sim/excel/range.h"
#include "sim/excel/watches.h"
#include "sim/excel/workbook.h"
#include "sim/excel/worksheet.h"
#include "sim/macros/excel_macros.h"
#include "sim/macros/immediate_window.h"
#include "sim/macros/recorded_text.h"

namespace sim::excel {

using automation::Args;
using automation::CallKind;
using automation::DispatchTable;
using automation::ToVariant;

namespace {

// A Range argument: a Range object, or an address on the active sheet.
std::shared_ptr<SimRange> RangeArgument(SimApplication& app, const Variant& v) {
  if (v.IsObject()) {
    std::shared_ptr<SimRange> range =
        automation::ObjectAs<SimRange>(v).shared();
    if (!range) throw ExcelError(automation::errors::kObjectRequired);
    return range;
  }
  return app.Range(ToText(v)).As<SimRange>().shared();
}

}  // namespace

// A workbook's window; every workbook has one. The instance keeps one window
// state for its main window and the workbook windows alike.
class SimWindow : public xl::Window {
 public:
  SimWindow(std::shared_ptr<Instance> instance,
            std::shared_ptr<SimWorkbook> book)
      : instance_(std::move(instance)), book_(std::move(book)) {}

  int32_t WindowState() override {
    Enter("Window.WindowState");
    return instance_->App().window_state();
  }
  void SetWindowState(int32_t state) override {
    Enter("Window.WindowState=");
    if (state != xl::xlMaximized && state != xl::xlMinimized &&
        state != xl::xlNormal)
      throw UnableToSet("WindowState", "Window");
    instance_->App().set_window_state(state);
  }
  std::string Caption() {
    Enter("Window.Caption");
    return book_->name();
  }
  Variant Invoke(std::string_view name, CallKind kind,
                 std::span<const automation::Argument> args) override {
    static const auto* table =
        DispatchTable<SimWindow>()
            .Get("WindowState", Getter(&SimWindow::WindowState))
            .Put("WindowState", Setter(&SimWindow::SetWindowState))
            .Get("Caption", Getter(&SimWindow::Caption))
            .Release();
    return Dispatch(*instance_, *this, *table, name, kind, args);
  }

 private:
  void Enter(MemberName member) {
    instance_->Enter(member);
    if (book_->closed()) throw ObjectDeleted();
  }
  std::shared_ptr<Instance> instance_;
  std::shared_ptr<SimWorkbook> book_;
};

class SimWindows : public xl::Windows {
 public:
  explicit SimWindows(std::shared_ptr<Instance> instance)
      : instance_(std::move(instance)) {}

  int32_t Count() override {
    instance_->Enter("Windows.Count");
    return static_cast<int32_t>(instance_->App().workbooks().list().size());
  }
  Variant Invoke(std::string_view name, CallKind kind,
                 std::span<const automation::Argument> args) override {
    static const auto* table = DispatchTable<SimWindows>()
                                   .Get("Count", Getter(&SimWindows::Count))
                                   .Release();
    return Dispatch(*instance_, *this, *table, name, kind, args);
  }

 private:
  std::shared_ptr<Instance> instance_;
};

class SimSpellingOptions : public xl::SpellingOptions {
 public:
  explicit SimSpellingOptions(std::shared_ptr<Instance> instance)
      : instance_(std::move(instance)) {}

  std::string UserDict() override {
    instance_->Enter("SpellingOptions.UserDict");
    return instance_->App().user_dictionary_;
  }
  void SetUserDict(const std::string& dictionary) override {
    instance_->Enter("SpellingOptions.UserDict=");
    instance_->App().user_dictionary_ = dictionary;
  }
  Variant Invoke(std::string_view name, CallKind kind,
                 std::span<const automation::Argument> args) override {
    static const auto* table =
        DispatchTable<SimSpellingOptions>()
            .Get("UserDict", [](SimSpellingOptions& s,
                                Args&) { return Variant(s.UserDict()); })
            .Put("UserDict", [](SimSpellingOptions& s,
                                Args& a) { s.SetUserDict(ToText(a.Value())); })
            .Release();
    return Dispatch(*instance_, *this, *table, name, kind, args);
  }

 private:
  std::shared_ptr<Instance> instance_;
};

std::shared_ptr<SimApplication> StartExcel(Shell& shell, ExcelOptions options) {
  std::shared_ptr<SimApplication> app = SimApplication::Start(shell, options);
  // Application.Run runs the macros of the open workbooks.
  macros::InstallMacros(*app);
  return app;
}

SimApplication::SimApplication(Shell& shell, std::shared_ptr<Instance> instance)
    : shell_(shell), instance_(std::move(instance)) {}

SimApplication::~SimApplication() = default;

std::shared_ptr<SimApplication> SimApplication::Start(
    Shell& shell, const ExcelOptions& options) {
  auto instance = std::make_shared<Instance>();
  auto bars =
      std::make_shared<SimCommandBars>(instance, options.command_bar_count);
  std::shared_ptr<SimApplication> app(new SimApplication(shell, instance));
  instance->SetApp(app);
  app->workbooks_ = std::make_shared<SimWorkbooks>(instance);
  app->command_bars_ = std::move(bars);
  app->watches_ = std::make_shared<SimWatches>(instance);
  app->current_folder_ = shell.DefaultFolder();
  app->CreateMainWindow();
  return app;
}

void SimApplication::CreateMainWindow() {
  std::weak_ptr<SimApplication> self = weak_from_this();
  NewWindow new_window;
  new_window.class_name = "XLMAIN";
  new_window.title = "Microsoft Excel";
  new_window.behaviour.on_close = [self] {
    std::shared_ptr<SimApplication> app = self.lock();
    if (!app || app->main_window_ == 0) return true;
    // A hung instance does not process its messages, so it survives the
    // request.
    if (app->instance_->state() == InstanceState::kHung) return false;
    app->main_window_ = 0;  // the window manager destroys it
    app->Shutdown(true);
    return true;
  };
  new_window.behaviour.on_keys = [self](const std::string& keys) {
    std::shared_ptr<SimApplication> app = self.lock();
    if (app && automation::InStr(automation::UCase(keys), "{ESC}") > 0)
      app->EndCellEdit();
  };
  new_window.behaviour.on_show = [self](int32_t command) {
    if (std::shared_ptr<SimApplication> app = self.lock()) app->OnShow(command);
  };
  new_window.behaviour.on_destroyed = [self] {
    std::shared_ptr<SimApplication> app = self.lock();
    if (!app || app->main_window_ == 0) return;
    // Someone else destroyed the main window: the process goes with it.
    app->main_window_ = 0;
    app->Shutdown(false);
  };
  main_window_ = shell_.CreateWindow(std::move(new_window));
}

void SimApplication::OnShow(int32_t command) {
  if (instance_->state() == InstanceState::kGone) return;
  auto minimise = [&] {
    if (window_state_ != xl::xlMinimized)
      state_before_minimised_ = window_state_;
    window_state_ = xl::xlMinimized;
  };
  switch (command) {
    case win32::SW_HIDE:
      visible_ = false;
      return;
    case win32::SW_SHOWMINIMIZED:
    case 6:  // SW_MINIMIZE
    case 7:  // SW_SHOWMINNOACTIVE
      minimise();
      break;
    case 11:  // SW_FORCEMINIMIZE minimises without showing
      minimise();
      return;
    case win32::SW_SHOWMAXIMIZED:
      window_state_ = xl::xlMaximized;
      break;
    case win32::SW_SHOWNORMAL:
    case 4:   // SW_SHOWNOACTIVATE
    case 10:  // SW_SHOWDEFAULT
      window_state_ = xl::xlNormal;
      break;
    case win32::SW_RESTORE:
      // Back to maximised when it was minimised from there.
      window_state_ = window_state_ == xl::xlMinimized &&
                              state_before_minimised_ == xl::xlMaximized
                          ? xl::xlMaximized
                          : xl::xlNormal;
      break;
    case win32::SW_SHOW:
    case 8:  // SW_SHOWNA
      break;
    default:
      return;  // an unknown command changes nothing
  }
  visible_ = true;
}

std::string SimApplication::ResolvePath(const std::string& filename) {
  char sep = shell_.Separator();
  bool full =
      !filename.empty() && (filename[0] == sep || filename[0] == '/' ||
                            (filename.size() > 1 && filename[1] == ':'));
  return full ? filename : current_folder_ + filename;
}

std::string SimApplication::FileNameOf(const std::string& path) {
  size_t sep = path.find_last_of(std::string(1, shell_.Separator()) + "/");
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

void SimApplication::UpdateTitle() {
  if (main_window_ == 0 || instance_->state() == InstanceState::kGone) return;
  std::shared_ptr<SimWorkbook> book = workbooks_->active();
  shell_.SetWindowTitle(main_window_, book ? "Microsoft Excel - " + book->name()
                                           : "Microsoft Excel");
}

void SimApplication::Shutdown(bool quit) {
  if (instance_->state() == InstanceState::kGone) return;
  // Nobody is there to answer the save prompts: changes are discarded.
  for (const std::shared_ptr<SimWorkbook>& book : workbooks_->list())
    book->Discard(true);
  workbooks_->Clear();
  watches_->Clear();
  recorder_.recording = false;
  instance_->SetState(InstanceState::kGone, quit);
  if (win32::Hwnd window = main_window_) {
    main_window_ = 0;
    shell_.DestroyWindow(window);
  }
  shell_.Revoke(*this);
}

std::shared_ptr<SimWorkbook> SimApplication::active_workbook() {
  return workbooks_->active();
}

std::shared_ptr<SimWorksheet> SimApplication::active_sheet() {
  std::shared_ptr<SimWorkbook> book = workbooks_->active();
  return book ? book->active_sheet() : nullptr;
}

std::shared_ptr<SimWorksheet> SimApplication::GlobalSheet(
    std::string_view member) {
  std::shared_ptr<SimWorksheet> sheet = active_sheet();
  if (!sheet || sheet->kind() != SheetKind::kWorksheet)
    throw MethodFailed(member, "_Global");
  return sheet;
}

// Implementations of the Application interface

Ref<xl::Application> SimApplication::App() {
  instance_->Enter("Application.Application");
  return shared_from_this();
}

Ref<xl::Workbook> SimApplication::ActiveWorkbook() {
  instance_->Enter("Application.ActiveWorkbook");
  return workbooks_->active();
}

Ref<xl::Worksheet> SimApplication::ActiveSheet() {
  instance_->Enter("Application.ActiveSheet");
  return active_sheet();
}

Ref<xl::Range> SimApplication::ActiveCell() {
  instance_->Enter("Application.ActiveCell");
  std::shared_ptr<SimWorksheet> sheet = active_sheet();
  if (!sheet || sheet->kind() != SheetKind::kWorksheet) return nullptr;
  return std::make_shared<SimRange>(
      sheet, Area{sheet->active_cell(), sheet->active_cell()});
}

Ref<xl::Window> SimApplication::ActiveWindow() {
  instance_->Enter("Application.ActiveWindow");
  std::shared_ptr<SimWorkbook> book = workbooks_->active();
  if (!book) return nullptr;
  return std::make_shared<SimWindow>(instance_, book);
}

Ref<xl::Selection> SimApplication::Selection() {
  instance_->Enter("Application.Selection");
  std::shared_ptr<SimWorksheet> sheet = active_sheet();
  return sheet ? sheet->CurrentSelection() : nullptr;
}

Ref<xl::Range> SimApplication::Range(const std::string& address) {
  instance_->Enter("Application.Range");
  std::shared_ptr<SimWorksheet> sheet = GlobalSheet("Range");
  // "remise!A3" names a sheet of the active workbook.
  if (size_t bang = address.rfind('!'); bang != std::string::npos) {
    std::string name = address.substr(0, bang);
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'')
      name = name.substr(1, name.size() - 2);
    std::shared_ptr<SimWorksheet> named = sheet->workbook()->FindSheet(name);
    if (!named || named->kind() != SheetKind::kWorksheet)
      throw MethodFailed("Range", "_Global");
    sheet = named;
  }
  return sheet->RangeFor(address, "_Global");
}

Ref<xl::Range> SimApplication::Cells() {
  instance_->Enter("Application.Cells");
  return std::make_shared<SimRange>(GlobalSheet("Cells"), kWholeSheet);
}

Ref<xl::Sheets> SimApplication::Sheets() {
  instance_->Enter("Application.Sheets");
  std::shared_ptr<SimWorkbook> book = workbooks_->active();
  if (!book) throw MethodFailed("Sheets", "_Global");
  return std::make_shared<SimSheets>(book, false);
}

Ref<xl::Workbooks> SimApplication::Workbooks() {
  instance_->Enter("Application.Workbooks");
  return workbooks_;
}

Ref<xl::Windows> SimApplication::Windows() {
  instance_->Enter("Application.Windows");
  return std::make_shared<SimWindows>(instance_);
}

Ref<xl::CommandBars> SimApplication::CommandBars() {
  instance_->Enter("Application.CommandBars");
  return command_bars_;
}

Variant SimApplication::Run(const std::string& macro,
                            const std::vector<Variant>& args) {
  instance_->Enter("Application.Run");
  if (!macro_runner_)
    throw ExcelError1004("The macro '" + macro + "' cannot be found.");
  return macro_runner_(*this, macro, args);
}

void SimApplication::Quit() {
  instance_->Enter("Application.Quit");
  Shutdown(true);
}

bool SimApplication::Visible() {
  instance_->Enter("Application.Visible");
  return visible_;
}

void SimApplication::SetVisible(bool visible) {
  instance_->Enter("Application.Visible=");
  visible_ = visible;
  if (main_window_) shell_.SetWindowVisible(main_window_, visible);
}

std::string SimApplication::TemplatesPath() {
  instance_->Enter("Application.TemplatesPath");
  return shell_.TemplatesPath();
}

bool SimApplication::DisplayFullScreen() {
  instance_->Enter("Application.DisplayFullScreen");
  return display_full_screen_;
}

void SimApplication::SetDisplayFullScreen(bool full_screen) {
  instance_->Enter("Application.DisplayFullScreen=");
  display_full_screen_ = full_screen;
}

bool SimApplication::ShowToolTips() {
  instance_->Enter("Application.ShowToolTips");
  return show_tool_tips_;
}

void SimApplication::SetShowToolTips(bool show) {
  instance_->Enter("Application.ShowToolTips=");
  show_tool_tips_ = show;
}

int32_t SimApplication::DisplayCommentIndicator() {
  instance_->Enter("Application.DisplayCommentIndicator");
  return display_comment_indicator_;
}

void SimApplication::SetDisplayCommentIndicator(int32_t indicator) {
  instance_->Enter("Application.DisplayCommentIndicator=");
  if (indicator != xl::xlCommentIndicatorOnly &&
      indicator != xl::xlNoIndicator && indicator != xl::xlCommentAndIndicator)
    throw UnableToSet("DisplayCommentIndicator", "Application");
  display_comment_indicator_ = indicator;
}

bool SimApplication::ShowStartupDialog() {
  instance_->Enter("Application.ShowStartupDialog");
  return show_startup_dialog_;
}

void SimApplication::SetShowStartupDialog(bool show) {
  instance_->Enter("Application.ShowStartupDialog=");
  show_startup_dialog_ = show;
}

Ref<xl::SpellingOptions> SimApplication::SpellingOptions() {
  instance_->Enter("Application.SpellingOptions");
  return std::make_shared<SimSpellingOptions>(instance_);
}

Ref<xl::Watches> SimApplication::Watches() {
  instance_->Enter("Application.Watches");
  return watches_;
}

std::string SimApplication::Name() {
  instance_->Enter("Application.Name");
  return "Microsoft Excel";
}

std::string SimApplication::CurrentFolder() { return current_folder_; }

void SimApplication::SetCurrentFolder(const std::string& folder) {
  current_folder_ = folder;
  if (current_folder_.empty() || current_folder_.back() != shell_.Separator())
    current_folder_ += shell_.Separator();
}

std::string SimApplication::PathSeparator() {
  instance_->Enter("Application.PathSeparator");
  return std::string(1, shell_.Separator());
}

bool SimApplication::DisplayAlerts() {
  instance_->Enter("Application.DisplayAlerts");
  return display_alerts_;
}

void SimApplication::SetDisplayAlerts(bool display) {
  instance_->Enter("Application.DisplayAlerts=");
  display_alerts_ = display;
}

bool SimApplication::ScreenUpdating() {
  instance_->Enter("Application.ScreenUpdating");
  return screen_updating_;
}

void SimApplication::SetScreenUpdating(bool updating) {
  instance_->Enter("Application.ScreenUpdating=");
  screen_updating_ = updating;
}

// The learner's side and the instance.

void SimApplication::BeginCellEdit() {
  if (instance_->state() == InstanceState::kAnswering)
    instance_->SetState(InstanceState::kCellEdit);
}

void SimApplication::EndCellEdit() {
  if (instance_->state() == InstanceState::kCellEdit)
    instance_->SetState(InstanceState::kAnswering);
}

void SimApplication::Hang() {
  if (instance_->state() != InstanceState::kGone)
    instance_->SetState(InstanceState::kHung);
}

void SimApplication::Recover() {
  if (instance_->state() == InstanceState::kHung)
    instance_->SetState(InstanceState::kAnswering);
}

void SimApplication::Kill() { Shutdown(false); }

void SimApplication::RunImmediate(const std::string& statements) {
  macros::ApplicationFolder folder(*this);
  macros::RunImmediate(statements, macros::ImmediateText::kStatements, folder,
                       Ref<automation::Object>(shared_from_this()));
  // The statements may have stopped the recorder themselves (its toolbar's
  // button): they are then not part of the macro.
  if (!recorder_.recording) return;
  const std::string recorded = macros::RecordedText(statements);
  size_t start = 0;
  while (start <= recorded.size()) {
    size_t end = recorded.find('\n', start);
    if (end == std::string::npos) end = recorded.size();
    recorder_.body += "    " + recorded.substr(start, end - start) + "\n";
    start = end + 1;
  }
  StoreRecording();
}

Variant SimApplication::EvaluateImmediate(const std::string& expression) {
  macros::ApplicationFolder folder(*this);
  return macros::RunImmediate(expression, macros::ImmediateText::kExpression,
                              folder,
                              Ref<automation::Object>(shared_from_this()));
}

void SimApplication::StartRecording(const std::string& macro_name,
                                    std::shared_ptr<SimWorkbook> target,
                                    const std::string& module_name) {
  if (recorder_.recording)
    throw ExcelError1004("A macro is already being recorded.");
  recorder_ = MacroRecorder{true, macro_name, target, module_name, "", ""};
  if (target) {
    for (const MacroModule& m : target->modules()) {
      if (macros::SameName(m.name, module_name)) {
        recorder_.module_name = m.name;
        recorder_.code_before = m.code;
      }
    }
  }
  // The recorder shows its own toolbar while it runs.
  if (std::shared_ptr<SimCommandBar> bar =
          command_bars_->Find("Stop Recording");
      bar && bar->enabled())
    bar->set_visible(true);
  StoreRecording();
}

bool SimApplication::StopRecording() {
  if (!recorder_.recording) return false;
  recorder_.recording = false;
  if (std::shared_ptr<SimCommandBar> bar =
          command_bars_->Find("Stop Recording"))
    bar->set_visible(false);
  return true;
}

void SimApplication::FollowRenamedModule(const SimWorkbook& book,
                                         const std::string& name,
                                         const std::string& new_name) {
  if (recorder_.recording && recorder_.target.lock().get() == &book &&
      macros::SameName(recorder_.module_name, name))
    recorder_.module_name = new_name;
}

void SimApplication::StoreRecording() {
  std::shared_ptr<SimWorkbook> target = recorder_.target.lock();
  if (!target || target->closed()) return;
  std::string code = recorder_.code_before;
  if (!code.empty() && code.back() != '\n') code += '\n';
  if (!code.empty()) code += '\n';
  code += "Sub " + recorder_.macro_name + "()\n" + recorder_.body + "End Sub\n";
  std::vector<MacroModule> modules = target->modules();
  auto module =
      std::find_if(modules.begin(), modules.end(), [&](const MacroModule& m) {
        return macros::SameName(m.name, recorder_.module_name);
      });
  if (module != modules.end()) {
    module->code = std::move(code);
  } else {
    modules.push_back({recorder_.module_name, std::move(code)});
  }
  target->SetModules(std::move(modules));
}

Variant SimApplication::Invoke(std::string_view name, CallKind kind,
                               std::span<const automation::Argument> args) {
  using A = SimApplication;
  static const auto* table =
      DispatchTable<A>()
          .Get("Application", Getter(&A::App))
          .Get("Parent", Getter(&A::App))
          .Get("ActiveWorkbook", Getter(&A::ActiveWorkbook))
          .Get("ActiveSheet", Getter(&A::ActiveSheet))
          .Get("ActiveCell", Getter(&A::ActiveCell))
          .Get("ActiveWindow", Getter(&A::ActiveWindow))
          .Get("Selection", Getter(&A::Selection))
          .Get("Range",
               [](A& x, Args& a) {
                 std::shared_ptr<SimRange> first =
                     RangeArgument(x, a.Required(0, "Cell1"));
                 std::optional<Variant> cell2 = a.Optional(1, "Cell2");
                 if (!cell2) return ToVariant(Ref<xl::Range>(first));
                 std::shared_ptr<SimRange> last = RangeArgument(x, *cell2);
                 if (first->sheet() != last->sheet())
                   throw MethodFailed("Range", "_Global");
                 const Area &a1 = first->area(), &a2 = last->area();
                 Area span{{std::min(a1.first.row, a2.first.row),
                            std::min(a1.first.column, a2.first.column)},
                           {std::max(a1.last.row, a2.last.row),
                            std::max(a1.last.column, a2.last.column)}};
                 return Variant(
                     std::make_shared<SimRange>(first->sheet(), span));
               })
          .Get("Cells",
               [](A& x, Args& a) {
                 Ref<xl::Range> cells = x.Cells();
                 std::optional<Variant> row = a.Optional(0, "RowIndex");
                 if (!row) return ToVariant(cells);
                 std::optional<Variant> column = a.Optional(1, "ColumnIndex");
                 return ToVariant(cells.As<SimRange>()->Item(
                     ToLong(*row), column ? ToLong(*column) : 1));
               })
          .Get("Sheets",
               [](A& x, Args& a) { return CollectionOrItem(x.Sheets(), a); })
          .Get("Worksheets",
               [](A& x, Args& a) {
                 Ref<xl::Workbook> book = x.ActiveWorkbook();
                 if (!book) throw MethodFailed("Worksheets", "_Global");
                 return CollectionOrItem(book->Worksheets(), a);
               })
          .Get("Workbooks",
               [](A& x, Args& a) { return CollectionOrItem(x.Workbooks(), a); })
          .Get("Windows", Getter(&A::Windows))
          .Get("CommandBars",
               [](A& x, Args& a) {
                 return CollectionOrItem(x.CommandBars(), a);
               })
          .Get("Watches",
               [](A& x, Args& a) { return CollectionOrItem(x.Watches(), a); })
          .Get("SpellingOptions", Getter(&A::SpellingOptions))
          .Method("Run",
                  [](A& x, Args& a) {
                    std::string macro = ToText(a.Required(0, "Macro"));
                    return x.Run(macro, a.Rest(1));
                  })
          .Method("Quit", Action(&A::Quit))
          .Get("Visible", Getter(&A::Visible))
          .Put("Visible", Setter(&A::SetVisible))
          .Get("TemplatesPath", Getter(&A::TemplatesPath))
          .Get("DisplayFullScreen", Getter(&A::DisplayFullScreen))
          .Put("DisplayFullScreen", Setter(&A::SetDisplayFullScreen))
          .Get("ShowToolTips", Getter(&A::ShowToolTips))
          .Put("ShowToolTips", Setter(&A::SetShowToolTips))
          .Get("DisplayCommentIndicator", Getter(&A::DisplayCommentIndicator))
          .Put("DisplayCommentIndicator",
               Setter(&A::SetDisplayCommentIndicator))
          .Get("ShowStartupDialog", Getter(&A::ShowStartupDialog))
          .Put("ShowStartupDialog", Setter(&A::SetShowStartupDialog))
          .Get("Name", Getter(&A::Name))
          .Get("PathSeparator", Getter(&A::PathSeparator))
          .Get("DisplayAlerts", Getter(&A::DisplayAlerts))
          .Put("DisplayAlerts", Setter(&A::SetDisplayAlerts))
          .Get("ScreenUpdating", Getter(&A::ScreenUpdating))
          .Put("ScreenUpdating", Setter(&A::SetScreenUpdating))
          .Release();
  return Dispatch(*instance_, *this, *table, name, kind, args);
}

}  // namespace sim::excel
