// The simulated desktop's windows: top-level windows in Z-order (owned ones
// always above their owner), child windows, the foreground window, the drawing
// lock and the keyboard. It answers the user32 window functions and sends
// keystrokes to the foreground window. The window manager owns every window;
// what a window does when a message or keystroke reaches it belongs to the
// WindowBehaviour its creator gave it.
#ifndef K57260_SIM_WINDOWS_WINDOW_MANAGER_H_
#define K57260_SIM_WINDOWS_WINDOW_MANAGER_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/shell.h"
#include "win32/user32.h"

namespace sim::windows {

enum class Placement { kNormal, kMinimized, kMaximized };

// What reached a window, in order, for tests and the player to observe.
struct WindowEvent {
  enum class Kind {
    kCreated,
    kMessage,  // value: the message (WM_CLOSE …)
    kKeys,     // text: the keys; window 0 when no window was in the foreground
    kShow,     // value: the ShowWindow command
    kForeground,  // the window became the foreground window
    kLock,        // the drawing lock moved to the window (0: released)
    kDestroyed,
  };
  Kind kind;
  win32::Hwnd window = 0;
  int32_t value = 0;
  std::string text;
  friend bool operator==(const WindowEvent&, const WindowEvent&) = default;
};

// Told of each change the window manager makes to a window, after it is made,
// so that another window system can keep windows of its own in step (the
// desktop server shows the simulated windows as real ones). It reads what
// changed back through the window manager; it must not change the windows while
// it is told. OnDestroyed comes for each window in the order of destruction,
// after the window left the tables and before any behaviour runs.
class WindowObserver {
 public:
  virtual ~WindowObserver() = default;
  virtual void OnCreated(win32::Hwnd window) = 0;
  // Its title, visibility or placement.
  virtual void OnChanged(win32::Hwnd window) = 0;
  virtual void OnDestroyed(win32::Hwnd window) = 0;
};

class WindowManager : public win32::User32, public win32::Keyboard {
 public:
  WindowManager() { events_.reserve(kEventLogLimit); }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  // Windows still open are dropped without running their behaviour.
  ~WindowManager() override = default;

  // A new top-level window at the top of the Z-order, a new child at the bottom
  // of its siblings; it does not take
  // the foreground (SetForegroundWindow does). A window described with both an
  // owner and a parent, or naming a window that does not exist, is a bug of the
  // caller (InternalError). Handles are never reused during the window
  // manager's life.
  win32::Hwnd Create(NewWindow new_window);
  // Destroys the window, the windows it owns and its children, depth first
  // (each window after everything it owns or contains), then runs their
  // on_destroyed in that order. Nothing happens for a window that does not
  // exist.
  void Destroy(win32::Hwnd window);
  // Destroys every window; each application sees its windows go.
  void DestroyAll();
  void SetVisible(win32::Hwnd window, bool visible);
  void SetTitle(win32::Hwnd window, const std::string& title);
  // Replaces the behaviour, for windows whose behaviour needs their own handle.
  void SetBehaviour(win32::Hwnd window, WindowBehaviour behaviour);
  // One observer at a time, not owned; nullptr detaches it. It hears of what
  // happens from then on, not of the windows already there.
  void SetObserver(WindowObserver* observer) { observer_ = observer; }

  bool Exists(win32::Hwnd window) const;
  std::string ClassName(win32::Hwnd window) const;
  std::string Title(win32::Hwnd window) const;
  Placement PlacementOf(win32::Hwnd window) const;
  win32::Hwnd Foreground() const { return foreground_; }
  win32::Hwnd DrawingLock() const { return locked_; }
  // Top-level windows from the top of the Z-order down.
  const std::vector<win32::Hwnd>& TopLevel() const { return top_level_; }

  // The most recent events, oldest first. The log keeps the last
  // kEventLogLimit, in room taken once, so that a long session holds no more
  // than that however many windows come and go.
  std::vector<WindowEvent> Events() const;
  void ClearEvents();
  static constexpr size_t kEventLogLimit = 1024;

  // Implementations of the User32 interface.
  win32::Hwnd FindWindowA(const std::optional<std::string>& class_name,
                          const std::optional<std::string>& title) override;
  win32::Hwnd FindWindowExA(win32::Hwnd parent, win32::Hwnd child_after,
                            const std::optional<std::string>& class_name,
                            const std::optional<std::string>& title) override;
  win32::Hwnd GetParent(win32::Hwnd window) override;
  win32::Hwnd GetWindow(win32::Hwnd window, uint32_t command) override;
  int32_t GetWindowLongA(win32::Hwnd window, int32_t index) override;
  int32_t GetWindowTextA(win32::Hwnd window, std::string& buffer,
                         int32_t max_count) override;
  int32_t IsWindowVisible(win32::Hwnd window) override;
  int32_t LockWindowUpdate(win32::Hwnd window) override;
  int32_t SendMessageA(win32::Hwnd window, uint32_t message, uint32_t wparam,
                       int32_t lparam) override;
  int32_t SetForegroundWindow(win32::Hwnd window) override;
  int32_t ShowWindow(win32::Hwnd window, int32_t command) override;

  // Implementations of the Keyboard interface. The keys go to the foreground
  // window's on_keys, which handles them before SendKeys returns, waiting or
  // not; with no window in the foreground they are lost.
  void SendKeys(const std::string& keys, bool wait) override;

 private:
  struct Window {
    std::string class_name;
    std::string title;
    win32::Hwnd owner = 0;
    win32::Hwnd parent = 0;
    bool visible = false;
    int32_t style = 0;  // without the bits the window manager keeps itself
    int32_t ex_style = 0;
    Placement placement = Placement::kNormal;
    bool restores_maximized = false;  // minimised from the maximised placement
    WindowBehaviour behaviour;
    std::vector<win32::Hwnd> children;  // top of the Z-order first
  };

  const Window* Find(win32::Hwnd window) const;
  Window* Find(win32::Hwnd window);
  // The list that holds the window among its siblings.
  std::vector<win32::Hwnd>& Siblings(const Window& window);
  win32::Hwnd TopLevelOf(win32::Hwnd window) const;
  void Raise(win32::Hwnd top_level);
  void CollectForDestruction(win32::Hwnd window,
                             std::vector<win32::Hwnd>& order) const;
  void Record(WindowEvent::Kind kind, win32::Hwnd window, int32_t value = 0,
              std::string text = {});
  void Changed(win32::Hwnd window) {
    if (observer_ != nullptr) observer_->OnChanged(window);
  }

  std::map<win32::Hwnd, Window> windows_;
  std::vector<win32::Hwnd> top_level_;  // top of the Z-order first
  win32::Hwnd foreground_ = 0;
  win32::Hwnd locked_ = 0;
  win32::Hwnd next_handle_ = 0x00010010;
  std::vector<WindowEvent> events_;  // a ring once full
  uint64_t event_count_ = 0;         // events recorded since the last clear
  WindowObserver* observer_ = nullptr;
};

}  // namespace sim::windows

#endif  // K57260_SIM_WINDOWS_WINDOW_MANAGER_H_
