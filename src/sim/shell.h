// What a simulated application needs of the desktop it runs on: top-level
// windows with a behaviour of their own, locks on the files it holds open, the
// user profile's folders, reading workbook files, and leaving the
// running-object table when it quits.
// The desktop implements it; tests of one application may implement it with a
// few lines.
#ifndef K57260_SIM_SHELL_H_
#define K57260_SIM_SHELL_H_

#include <functional>
#include <string>

#include "automation/object.h"
#include "sim/excel/document.h"
#include "sim/workbook_file/workbook_file.h"
#include "win32/user32.h"

namespace sim {

// How a window answers what reaches it. Absent callbacks take the default.
struct WindowBehaviour {
  // A close request (WM_CLOSE). Return true to let the window be destroyed (the
  // default), false to survive it.
  std::function<bool()> on_close;
  // Keystrokes sent while the window is in the foreground ("{ESC}").
  std::function<void(const std::string& keys)> on_keys;
  // ShowWindow: the command (SW_HIDE, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED …)
  // after the window manager applied it.
  std::function<void(int32_t command)> on_show;
  // The window was destroyed, by a close request or with its owner.
  std::function<void()> on_destroyed;
};

struct NewWindow {
  std::string class_name;
  std::string title;
  win32::Hwnd owner = 0;   // an owned top-level window (dialogs, message boxes)
  win32::Hwnd parent = 0;  // a child window
  bool visible = false;
  int32_t style = 0;
  int32_t ex_style = 0;
  WindowBehaviour behaviour;
};

class Shell {
 public:
  virtual ~Shell() = default;

  // A new window, at the top of the Z-order among its siblings.
  virtual win32::Hwnd CreateWindow(NewWindow new_window) = 0;
  // Destroys the window with its children and the windows it owns; no close
  // request.
  virtual void DestroyWindow(win32::Hwnd window) = 0;
  virtual void SetWindowVisible(win32::Hwnd window, bool visible) = 0;
  virtual void SetWindowTitle(win32::Hwnd window, const std::string& title) = 0;

  // An application holds the file open: it cannot be deleted or renamed until
  // released.
  virtual void LockFile(const std::string& path) = 0;
  virtual void UnlockFile(const std::string& path) = 0;

  // The user profile: Excel's templates folder and the initial current folder,
  // both ending with the separator.
  virtual std::string TemplatesPath() = 0;
  virtual std::string DefaultFolder() = 0;
  virtual char Separator() = 0;

  // The workbook in the file at `path`, as workbook_file::Read gives it; a
  // desktop may keep what it parsed for the next open of the same bytes.
  virtual excel::WorkbookData ReadWorkbook(const std::string& path) {
    return workbook_file::Read(path);
  }

  // The application quit: it leaves the running-object table.
  virtual void Revoke(const automation::Object& application) = 0;
};

}  // namespace sim

#endif  // K57260_SIM_SHELL_H_
