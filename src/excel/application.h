// The spreadsheet application (class "Excel.application.11"): the root of the
// object model as the component uses it. Every member may raise the automation
// error of a failing instance (disconnected, busy in cell edit …).
#ifndef K57260_EXCEL_APPLICATION_H_
#define K57260_EXCEL_APPLICATION_H_

#include <string>
#include <vector>

#include "excel/fwd.h"

namespace excel {

inline constexpr std::string_view kApplicationClass = "Excel.application.11";

class Application : public virtual automation::Object {
 public:
  // The object model's `Application` property: the application itself. (A C++
  // member cannot bear its class's name.)
  virtual Ref<excel::Application> App() = 0;

  // Nothing when no workbook is open.
  virtual Ref<excel::Workbook> ActiveWorkbook() = 0;
  // The active sheet of the active workbook; Nothing when no workbook is open.
  virtual Ref<excel::Worksheet> ActiveSheet() = 0;
  // Nothing when no worksheet is active.
  virtual Ref<excel::Range> ActiveCell() = 0;
  // Nothing when no window is open.
  virtual Ref<excel::Window> ActiveWindow() = 0;
  // What is selected in the active window: a range, a check box, a picture …;
  // Nothing when no workbook is open.
  virtual Ref<excel::Selection> Selection() = 0;
  // A range of the active sheet; 1004 for an address that is not one.
  virtual Ref<excel::Range> Range(const std::string& address) = 0;
  // Every cell of the active sheet.
  virtual Ref<excel::Range> Cells() = 0;
  // The sheets of the active workbook.
  virtual Ref<excel::Sheets> Sheets() = 0;
  virtual Ref<excel::Workbooks> Workbooks() = 0;
  virtual Ref<excel::Windows> Windows() = 0;
  virtual Ref<excel::CommandBars> CommandBars() = 0;
  // Runs a macro ("'Book.xls'!module1.Macro", "Book.xls!module1.Macro" or a
  // bare name) with the given arguments and returns its result (Empty for a
  // Sub). 1004 when it cannot be found.
  virtual Variant Run(const std::string& macro,
                      const std::vector<Variant>& args = {}) = 0;
  virtual void Quit() = 0;

  virtual bool Visible() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual std::string TemplatesPath() = 0;
  virtual bool DisplayFullScreen() = 0;
  virtual void SetDisplayFullScreen(bool full_screen) = 0;
  virtual bool ShowToolTips() = 0;
  virtual void SetShowToolTips(bool show) = 0;
  virtual int32_t DisplayCommentIndicator() = 0;
  virtual void SetDisplayCommentIndicator(int32_t indicator) = 0;
  virtual bool ShowStartupDialog() = 0;
  virtual void SetShowStartupDialog(bool show) = 0;
  virtual Ref<excel::SpellingOptions> SpellingOptions() = 0;
  virtual Ref<excel::Watches> Watches() = 0;
};

class Window : public virtual automation::Object {
 public:
  // xlMaximized, xlMinimized or xlNormal.
  virtual int32_t WindowState() = 0;
  virtual void SetWindowState(int32_t state) = 0;
};

class Windows : public virtual automation::Object {
 public:
  virtual int32_t Count() = 0;
};

class SpellingOptions : public virtual automation::Object {
 public:
  virtual std::string UserDict() = 0;
  virtual void SetUserDict(const std::string& dictionary) = 0;
};

}  // namespace excel

#endif  // K57260_EXCEL_APPLICATION_H_
