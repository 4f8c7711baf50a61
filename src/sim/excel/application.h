// The simulated spreadsheet application: one instance with its main window on a
// desktop (through sim::Shell), its workbooks, command bars, watches, settings,
// macro recorder and the hook that runs macros. Beside the object model it
// offers what a learner does in the user interface (record a macro, type into a
// cell, kill the process) and what tests need (the instance state, the call
// log, fault injection). The application owns every object of its instance; the
// Shell must outlive it.
#ifndef K57260_SIM_EXCEL_APPLICATION_H_
#define K57260_SIM_EXCEL_APPLICATION_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "excel/application.h"
#include "sim/excel/document.h"
#include "sim/excel/instance.h"
#include "sim/shell.h"

namespace sim::excel {

namespace xl = ::excel;
using automation::Ref;
using automation::Variant;

struct ExcelOptions;
class SimCommandBars;
class SimWatches;
class SimWorkbook;
class SimWorkbooks;
class SimWorksheet;

// Runs a macro for Application.Run: the macro text as given
// ("'Book.xls'!module1.Name"), its arguments; returns the result (Empty for a
// Sub). Raises what the macro raises.
using MacroRunner = std::function<automation::Variant(
    SimApplication& app, const std::string& macro,
    const std::vector<automation::Variant>& args)>;

// The macro recorder's state: what it records into, and what it has written
// so far.
struct MacroRecorder {
  bool recording = false;
  std::string macro_name;
  std::weak_ptr<SimWorkbook> target;  // the workbook that receives the macro
  std::string module_name;            // the module of `target` it writes into
  std::string code_before;  // that module's code when the recording began
  std::string body;         // the recorded statements, indented
};

// Where the recorder stores its macros unless told, as the application names a
// new module.
inline constexpr char kRecordedModule[] = "Module1";

class SimApplication : public xl::Application,
                       public std::enable_shared_from_this<SimApplication> {
 public:
  // A new instance with no workbook and its main window hidden. Use StartExcel
  // (excel.h).
  static std::shared_ptr<SimApplication> Start(Shell& shell,
                                               const ExcelOptions& options);
  ~SimApplication() override;

  // Implementations of the Application interface
  Ref<xl::Application> App() override;
  Ref<xl::Workbook> ActiveWorkbook() override;
  Ref<xl::Worksheet> ActiveSheet() override;
  Ref<xl::Range> ActiveCell() override;
  Ref<xl::Window> ActiveWindow() override;
  Ref<xl::Selection> Selection() override;
  Ref<xl::Range> Range(const std::string& address) override;
  Ref<xl::Range> Cells() override;
  Ref<xl::Sheets> Sheets() override;
  Ref<xl::Workbooks> Workbooks() override;
  Ref<xl::Windows> Windows() override;
  Ref<xl::CommandBars> CommandBars() override;
  Variant Run(const std::string& macro,
              const std::vector<Variant>& args = {}) override;
  void Quit() override;
  bool Visible() override;
  void SetVisible(bool visible) override;
  std::string TemplatesPath() override;
  bool DisplayFullScreen() override;
  void SetDisplayFullScreen(bool full_screen) override;
  bool ShowToolTips() override;
  void SetShowToolTips(bool show) override;
  int32_t DisplayCommentIndicator() override;
  void SetDisplayCommentIndicator(int32_t indicator) override;
  bool ShowStartupDialog() override;
  void SetShowStartupDialog(bool show) override;
  Ref<xl::SpellingOptions> SpellingOptions() override;
  Ref<xl::Watches> Watches() override;
  automation::Variant Invoke(
      std::string_view name, automation::CallKind kind,
      std::span<const automation::Argument> args) override;

  // Further members of the object model.
  std::string Name();  // "Microsoft Excel"
  // The current folder (CurDir, ChDir), ending with the separator.
  std::string CurrentFolder();
  void SetCurrentFolder(const std::string& folder);
  std::string PathSeparator();
  // Kept for macros that set them; nothing is ever displayed or redrawn here.
  bool DisplayAlerts();
  void SetDisplayAlerts(bool display);
  bool ScreenUpdating();
  void SetScreenUpdating(bool updating);

  // Concrete collections, for tests and the desktop.
  SimWorkbooks& workbooks() { return *workbooks_; }
  SimCommandBars& command_bars() { return *command_bars_; }
  SimWatches& watches() { return *watches_; }
  // The active workbook and its active sheet; nullptr when none.
  std::shared_ptr<SimWorkbook> active_workbook();
  std::shared_ptr<SimWorksheet> active_sheet();

  // The instance: state, call log, fault injection.
  Instance& instance() { return *instance_; }
  const std::shared_ptr<Instance>& shared_instance() { return instance_; }
  win32::Hwnd main_window() const { return main_window_; }
  // The learner starts typing into the active cell; Escape on the main window
  // ends it.
  void BeginCellEdit();
  void EndCellEdit();
  // The instance stops answering for good, or answers again.
  void Hang();
  void Recover();
  // The process ends: its window disappears, its files are released, it leaves
  // the running-object table, and every later call fails as disconnected from a
  // dead server.
  void Kill();

  // The macro editor's immediate window: runs `statements` (one or more lines
  // of the macro language, the body of a procedure) on this instance. While
  // the recorder runs, statements that ran through are recorded into its
  // macro, as the recorder writes them (no password in clear). Raises the
  // automation errors the statements raise (nothing is recorded then) and
  // macros::SyntaxError, positions counted in `statements`.
  void RunImmediate(const std::string& statements);
  // The value of `expression` in the immediate window; an object stands for
  // its default value. Nothing is recorded. Raises as RunImmediate does.
  Variant EvaluateImmediate(const std::string& expression);

  // The macro recorder, started and stopped from the user interface (or
  // stopped by the first control of "Stop Recording"). It writes the macro
  // `macro_name` into the module `module_name` of `target` (made when
  // missing) as soon as it starts, so that the macro runs while it is still
  // being recorded, and adds each statement the immediate window runs.
  // Starting while recording raises 1004.
  const MacroRecorder& recorder() const { return recorder_; }
  void StartRecording(const std::string& macro_name,
                      std::shared_ptr<SimWorkbook> target,
                      const std::string& module_name = kRecordedModule);
  // False when nothing was being recorded.
  bool StopRecording();
  // The module `name` of `book` is now called `new_name`: a recording into it
  // goes on there.
  void FollowRenamedModule(const SimWorkbook& book, const std::string& name,
                           const std::string& new_name);

  // What Application.Run calls; without one, Run raises 1004.
  void SetMacroRunner(MacroRunner runner) { macro_runner_ = std::move(runner); }

  // Used by the objects of the instance.
  Shell& shell() { return shell_; }
  int32_t window_state() const { return window_state_; }
  void set_window_state(int32_t state) { window_state_ = state; }
  // A file name taken in the current folder unless it is a full path.
  std::string ResolvePath(const std::string& filename);
  // The file name of a path, without its folder.
  std::string FileNameOf(const std::string& path);
  // The main window's title follows the active workbook.
  void UpdateTitle();
  // Closes every workbook and leaves the desktop, as Quit does (no state check,
  // no log).
  void Shutdown(bool quit);

 private:
  SimApplication(Shell& shell, std::shared_ptr<Instance> instance);
  void CreateMainWindow();
  void OnShow(int32_t command);
  std::shared_ptr<SimWorksheet> GlobalSheet(std::string_view member);
  // Writes the recorder's macro into its module.
  void StoreRecording();

  Shell& shell_;
  std::shared_ptr<Instance> instance_;
  std::shared_ptr<SimWorkbooks> workbooks_;
  std::shared_ptr<SimCommandBars> command_bars_;
  std::shared_ptr<SimWatches> watches_;
  win32::Hwnd main_window_ = 0;
  bool visible_ = false;
  int32_t window_state_ = xl::xlNormal;
  int32_t state_before_minimised_ = xl::xlMaximized;
  bool display_full_screen_ = false;
  bool show_tool_tips_ = true;
  int32_t display_comment_indicator_ = xl::xlCommentIndicatorOnly;
  bool show_startup_dialog_ = true;
  bool display_alerts_ = true;
  bool screen_updating_ = true;
  std::string user_dictionary_ = "PERSO.DIC";
  std::string current_folder_;
  MacroRecorder recorder_;
  MacroRunner macro_runner_;

  friend class SimSpellingOptions;
};

}  // namespace sim::excel

#endif  // K57260_SIM_EXCEL_APPLICATION_H_
