// The window functions, the keyboard and the message queue of the component,
// answered by the system itself. Texts cross to the system as UTF-16 (the wide
// functions), so that a title or class name reads the same under every code
// page; handles are the system's, narrowed to the 32 bits that Windows keeps
// significant in every process.
#ifndef K57260_WINDOWS_USER32_WINDOWS_H_
#define K57260_WINDOWS_USER32_WINDOWS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "win32/user32.h"

namespace windows {

class SystemUser32 : public win32::User32 {
 public:
  win32::Hwnd FindWindowA(const std::optional<std::string>& class_name,
                          const std::optional<std::string>& title) override;
  win32::Hwnd FindWindowExA(win32::Hwnd parent, win32::Hwnd child_after,
                            const std::optional<std::string>& class_name,
                            const std::optional<std::string>& title) override;
  win32::Hwnd GetParent(win32::Hwnd window) override;
  win32::Hwnd GetWindow(win32::Hwnd window, uint32_t command) override;
  int32_t GetWindowLongA(win32::Hwnd window, int32_t index) override;
  // Counts in bytes of UTF-8, as the simulated window manager does: a title
  // cut short keeps whole characters.
  int32_t GetWindowTextA(win32::Hwnd window, std::string& buffer,
                         int32_t max_count) override;
  int32_t IsWindowVisible(win32::Hwnd window) override;
  int32_t LockWindowUpdate(win32::Hwnd window) override;
  int32_t SendMessageA(win32::Hwnd window, uint32_t message, uint32_t wparam,
                       int32_t lparam) override;
  int32_t SetForegroundWindow(win32::Hwnd window) override;
  int32_t ShowWindow(win32::Hwnd window, int32_t command) override;
};

// Keystrokes in the SendKeys notation, given to the system's input queue, which
// hands them to the active window: characters, "+", "^" and "%" for Shift, Ctrl
// and Alt (on one key or a parenthesised group), "~" for Enter, named keys in
// braces ("{ESC}", "{F4}", "{{}") and repeats ("{TAB 3}"). A string outside the
// notation raises 5 before any key is sent.
class SystemKeyboard : public win32::Keyboard {
 public:
  // With `wait`, returns once the active window's thread has taken the keys: a
  // window of this thread gets them through the thread's own message loop, one
  // of another process once that process waits for input again.
  void SendKeys(const std::string& keys, bool wait) override;
};

// The calling thread's queue: every pending message is dispatched, as DoEvents
// does; a quit request is left in the queue for the loop that owns it.
class SystemMessageQueue : public win32::MessageQueue {
 public:
  void DoEvents() override;
};

}  // namespace windows

#endif  // K57260_WINDOWS_USER32_WINDOWS_H_
