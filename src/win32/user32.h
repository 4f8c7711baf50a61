// The window functions of the platform, with their Windows names and meanings.
// Window handles are 32-bit values; 0 is no window. These functions never
// raise.
#ifndef K57260_WIN32_USER32_H_
#define K57260_WIN32_USER32_H_

#include <cstdint>
#include <optional>
#include <string>

namespace win32 {

using Hwnd = uint32_t;

inline constexpr uint32_t GW_HWNDFIRST = 0;
inline constexpr uint32_t GW_HWNDLAST = 1;
inline constexpr uint32_t GW_HWNDNEXT = 2;
inline constexpr uint32_t GW_HWNDPREV = 3;
inline constexpr uint32_t GW_OWNER = 4;
inline constexpr uint32_t GW_CHILD = 5;
inline constexpr int32_t GWL_STYLE = -16;
inline constexpr int32_t GWL_EXSTYLE = -20;
inline constexpr int32_t WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr int32_t WS_EX_TOPMOST = 0x00000008;
inline constexpr int32_t WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr int32_t WS_POPUP = static_cast<int32_t>(0x80000000u);
inline constexpr int32_t WS_CHILD = 0x40000000;
inline constexpr int32_t WS_MINIMIZE = 0x20000000;
inline constexpr int32_t WS_VISIBLE = 0x10000000;
inline constexpr int32_t WS_MAXIMIZE = 0x01000000;
inline constexpr int32_t WS_CAPTION = 0x00C00000;
inline constexpr int32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WM_CLOSE = 0x10;
inline constexpr int32_t SW_HIDE = 0;
inline constexpr int32_t SW_SHOWNORMAL = 1;
inline constexpr int32_t SW_SHOWMINIMIZED = 2;
inline constexpr int32_t SW_SHOWMAXIMIZED = 3;
inline constexpr int32_t SW_SHOWNOACTIVATE = 4;
inline constexpr int32_t SW_SHOW = 5;
inline constexpr int32_t SW_MINIMIZE = 6;
inline constexpr int32_t SW_SHOWMINNOACTIVE = 7;
inline constexpr int32_t SW_SHOWNA = 8;
inline constexpr int32_t SW_RESTORE = 9;
inline constexpr int32_t SW_SHOWDEFAULT = 10;
inline constexpr int32_t SW_FORCEMINIMIZE = 11;

class User32 {
 public:
  virtual ~User32() = default;

  // The first top-level window, in Z-order from the top, of that class and
  // title (an absent argument matches any).
  virtual Hwnd FindWindowA(const std::optional<std::string>& class_name,
                           const std::optional<std::string>& title) = 0;
  // The first child of `parent` after `child_after` (0: from the first) of that
  // class and title.
  virtual Hwnd FindWindowExA(Hwnd parent, Hwnd child_after,
                             const std::optional<std::string>& class_name,
                             const std::optional<std::string>& title) = 0;
  // The parent of a child window, the owner of an owned top-level window, else
  // 0.
  virtual Hwnd GetParent(Hwnd window) = 0;
  // The window in the relation `command` (GW_HWNDPREV: the one above in Z-order
  // …).
  virtual Hwnd GetWindow(Hwnd window, uint32_t command) = 0;
  virtual int32_t GetWindowLongA(Hwnd window, int32_t index) = 0;
  // Copies at most `max_count` - 1 characters of the title into the start of
  // `buffer`, followed by a terminating NUL, and returns how many (the NUL not
  // counted). The buffer keeps the rest of its contents and its size, as a
  // fixed buffer would; nothing is written beyond its size.
  virtual int32_t GetWindowTextA(Hwnd window, std::string& buffer,
                                 int32_t max_count) = 0;
  virtual int32_t IsWindowVisible(Hwnd window) = 0;
  // Disables drawing in `window`; 0 releases the lock. Nonzero on success.
  virtual int32_t LockWindowUpdate(Hwnd window) = 0;
  // Delivers the message to the window's procedure and waits until it is
  // handled.
  virtual int32_t SendMessageA(Hwnd window, uint32_t message, uint32_t wparam,
                               int32_t lparam) = 0;
  virtual int32_t SetForegroundWindow(Hwnd window) = 0;
  virtual int32_t ShowWindow(Hwnd window, int32_t command) = 0;
};

// The keyboard: a keystroke string in the notation of SendKeys ("{ESC}") sent
// to the active window.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // With `wait`, returns once the keys have been processed.
  virtual void SendKeys(const std::string& keys, bool wait) = 0;
};

// The calling thread's message queue.
class MessageQueue {
 public:
  virtual ~MessageQueue() = default;
  // Processes the messages pending for the thread (DoEvents).
  virtual void DoEvents() = 0;
};

}  // namespace win32

#endif  // K57260_WIN32_USER32_H_
