// What the learner can leave open on the desktop through the user interface of
// an application: a dialog box, a message box, other windows above a window,
// and the assistant's balloon. Each function creates the windows in the window
// manager, which owns them; the handle returned is the window the learner sees.
#ifndef K57260_SIM_WINDOWS_USER_INTERFACE_H_
#define K57260_SIM_WINDOWS_USER_INTERFACE_H_

#include <string>

#include "sim/windows/window_manager.h"
#include "win32/user32.h"

namespace sim::windows {

// The window class of dialog boxes and message boxes.
inline constexpr char kDialogClass[] = "#32770";
// The window class of the assistant's balloon.
inline constexpr char kBalloonClass[] = "MSOBALLOON";

// True when the keystroke string (in SendKeys notation) presses Escape: "{ESC}"
// or
// "{ESCAPE}", in any letter case, anywhere in the string.
bool PressesEscape(const std::string& keys);

// A dialog box owned by `owner`: titled, visible, with the modal frame, in the
// foreground, with "OK" and "Cancel" buttons as child windows. Escape closes it
// as a close request does.
win32::Hwnd OpenDialog(WindowManager& windows, win32::Hwnd owner,
                       const std::string& title);

// A message box owned by `owner` (typically a dialog box), shaped like a dialog
// box, with its text and an "OK" button as child windows.
win32::Hwnd OpenMessageBox(WindowManager& windows, win32::Hwnd owner,
                           const std::string& title, const std::string& text);

// A plain window owned by `owner` (0: unowned), above it in the Z-order,
// without the modal frame: with an empty title or hidden, it stands for the
// tool windows and leftovers the learner has above the main window.
win32::Hwnd OpenWindow(WindowManager& windows, win32::Hwnd owner,
                       const std::string& title, bool visible);

// The assistant's balloon, untitled and visible, owned by `owner` (0: unowned),
// holding its text and `depth` nested panes, the innermost with an "OK" button:
// `depth` + 1 levels of child windows below the balloon.
win32::Hwnd ShowAssistantBalloon(WindowManager& windows, win32::Hwnd owner,
                                 const std::string& text, int depth = 2);

}  // namespace sim::windows

#endif  // K57260_SIM_WINDOWS_USER_INTERFACE_H_
