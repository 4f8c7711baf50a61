/*
 * Simulates the desktop's windows in memory. The state of each window is in windows_, by handle,
 * while order is kept apart: top_level_ runs from the top of the Z-order down, and a window's
 * children run in the order they were made. Create adds to both, Destroy takes a window out of
 * both with its children and the windows it owns, and Raise reorders the top level. Callbacks may
 * call back into the manager and destroy the window that holds them, so they run as copies or
 * after being moved out. Events go to a log of limited size.
 */
#include "sim/windows/window_manager.h"

#include <algorithm>
#include <utility>

#include "automation/error.h"
#include "automation/strings.h"

namespace sim::windows {
namespace {

using win32::Hwnd;

// The style bits that follow the window's state rather than its creator's
// wishes.
constexpr int32_t kStateBits = win32::WS_VISIBLE | win32::WS_MINIMIZE |
                               win32::WS_MAXIMIZE | win32::WS_CHILD;

// Window classes and titles compare without regard to letter case, as Windows
// does.
bool Matches(const std::optional<std::string>& wanted,
             const std::string& actual) {
  // An absent value matches anything; a given one must equal the whole string, not a part of it.
  return !wanted || automation::EqualsIgnoreCase(*wanted, actual);
}

// Keeps the order of the other handles, on which the Z-order rests, and does nothing when the
// window is not in the list.
void Remove(std::vector<Hwnd>& list, Hwnd window) {
  list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

}  // namespace

// The pointer leads into windows_, so it must not be used after the window is erased, for example
// after a callback that may destroy it.
const WindowManager::Window* WindowManager::Find(Hwnd window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

WindowManager::Window* WindowManager::Find(Hwnd window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

// Returns the list itself, for callers to change in place. A child's parent must still be in
// windows_, or `at` throws.
std::vector<Hwnd>& WindowManager::Siblings(const Window& window) {
  return window.parent == 0 ? top_level_ : windows_.at(window.parent).children;
}

// Climbs through parents only, not owners: a button in a message box leads to the box, not to the
// dialog that owns the box. An unknown handle gives 0.
Hwnd WindowManager::TopLevelOf(Hwnd window) const {
  const Window* w = Find(window);
  while (w != nullptr && w->parent != 0) {
    window = w->parent;
    w = Find(window);
  }
  return w == nullptr ? 0 : window;
}

void WindowManager::Record(WindowEvent::Kind kind, Hwnd window, int32_t value,
                           std::string text) {
  // Once the log is full it becomes a ring. With a limit of 3, the fourth event finds event_count_
  // at 3 and goes to slot 0, over the oldest.
  WindowEvent event{kind, window, value, std::move(text)};
  if (events_.size() < kEventLogLimit) {
    events_.push_back(std::move(event));
  } else {
    events_[event_count_ % kEventLogLimit] = std::move(event);
  }
  ++event_count_;
}

std::vector<WindowEvent> WindowManager::Events() const {
  if (events_.size() < kEventLogLimit) return events_;
  // Full: the oldest kept is the one the next event replaces.
  std::vector<WindowEvent> events;
  events.reserve(events_.size());
  // With a limit of 3 and 5 events recorded, the slots hold events 4, 5, 3. The oldest is at 5 % 3
  // = 2, so the two inserts give 3, 4, 5.
  const auto oldest = events_.begin() + event_count_ % kEventLogLimit;
  events.insert(events.end(), oldest, events_.end());
  events.insert(events.end(), events_.begin(), oldest);
  return events;
}

void WindowManager::ClearEvents() {
  // Both are reset together, because the ring's arithmetic needs a count that agrees with the
  // slots filled.
  events_.clear();
  event_count_ = 0;
}

Hwnd WindowManager::Create(NewWindow new_window) {
  // The checks come before any change, so a refused window leaves the tables and the log as they
  // were.
  if (new_window.owner != 0 && new_window.parent != 0) {
    throw automation::InternalError(
        "a window is either owned or a child, not both");
  }
  if ((new_window.owner != 0 && !Exists(new_window.owner)) ||
      (new_window.parent != 0 && !Exists(new_window.parent))) {
    throw automation::InternalError("a window's owner or parent must exist");
  }
  // 0 means "no window" and cannot be a handle, so a counter that has come round to it stops
  // creation. Counting up without reuse keeps an old handle from naming a newer window.
  if (next_handle_ == 0)
    throw automation::InternalError("window handles exhausted");
  const Hwnd handle = next_handle_++;

  Window w;
  w.class_name = std::move(new_window.class_name);
  w.title = std::move(new_window.title);
  // A child cannot own: the window it names hands ownership to its top-level
  // window.
  w.owner = TopLevelOf(new_window.owner);
  w.parent = new_window.parent;
  // Either way of asking for visibility counts. The state bits are then dropped from the stored
  // style, since GetWindowLongA adds them from the current state; a stored WS_VISIBLE would still
  // show after the window was hidden.
  w.visible = new_window.visible || (new_window.style & win32::WS_VISIBLE) != 0;
  w.style = new_window.style & ~kStateBits;
  w.ex_style = new_window.ex_style;
  w.behaviour = std::move(new_window.behaviour);
  // A top-level window is created at the top, so an owned one stands above its
  // owner; a child below its siblings, as Windows places it, so that children
  // stand in the order they were made (a dialog's tab order).
  std::vector<Hwnd>& siblings = Siblings(w);
  siblings.insert(w.parent != 0 ? siblings.end() : siblings.begin(), handle);
  windows_.emplace(handle, std::move(w));
  // By now both tables hold the window, so an observer can already query the handle.
  Record(WindowEvent::Kind::kCreated, handle);
  if (observer_ != nullptr) observer_->OnCreated(handle);
  return handle;
}

// Lists what goes with `window`, which must exist, dependents first: owned windows, then children,
// then the window itself, each with its own dependents before it. A dialog that owns a message box
// gives the box's children, the box, the dialog's children, the dialog. A window has an owner or a
// parent but not both, so none is listed twice.
void WindowManager::CollectForDestruction(Hwnd window,
                                          std::vector<Hwnd>& order) const {
  for (Hwnd h : top_level_) {
    if (Find(h)->owner == window) CollectForDestruction(h, order);
  }
  for (Hwnd child : Find(window)->children) CollectForDestruction(child, order);
  order.push_back(window);
}

void WindowManager::Destroy(Hwnd window) {
  // An unknown handle is ignored, which also covers a window that its own on_close has already
  // destroyed.
  if (!Exists(window)) return;
  std::vector<Hwnd> order;
  CollectForDestruction(window, order);

  // The foreground passes to the nearest surviving owner, as when a dialog
  // closes and its owner comes back to the front; failing that, to the topmost
  // visible window left.
  auto doomed = [&order](Hwnd h) {
    return std::find(order.begin(), order.end(), h) != order.end();
  };
  // Suppose a message box is in front, owned by a dialog that the main window owns. Destroying the
  // dialog dooms the box too, so the walk passes the dialog and stops at the main window.
  if (foreground_ != 0 && doomed(foreground_)) {
    Hwnd next = Find(foreground_)->owner;
    while (next != 0 && doomed(next)) next = Find(next)->owner;
    if (next == 0) {
      for (Hwnd h : top_level_) {
        if (!doomed(h) && Find(h)->visible) {
          next = h;
          break;
        }
      }
    }
    // Only the foreground handle changes: the Z-order stays as it is and no kForeground event is
    // recorded.
    foreground_ = next;
  }
  // A lock ends with its window; otherwise every later lock would be refused until someone
  // released it.
  if (locked_ != 0 && doomed(locked_)) locked_ = 0;

  // Everything leaves the tables before any behaviour runs, so that a behaviour
  // sees the desktop as it is after the destruction.
  std::vector<std::function<void()>> notifications;
  for (Hwnd h : order) {
    Window& w = windows_.at(h);
    Remove(Siblings(w),
           h);  // a parent goes after its children, so it is still there
    // The callback is moved out before the erase, which would destroy it with the window.
    if (w.behaviour.on_destroyed)
      notifications.push_back(std::move(w.behaviour.on_destroyed));
    windows_.erase(h);
    Record(WindowEvent::Kind::kDestroyed, h);
  }
  // The observer hears of all the windows before any on_destroyed runs. The handles no longer lead
  // to a window, so they serve only as identifiers.
  if (observer_ != nullptr) {
    for (Hwnd h : order) observer_->OnDestroyed(h);
  }
  for (auto& notify : notifications) notify();
}

// Looks at the list afresh each time instead of iterating over it, because one Destroy can remove
// several windows and its callbacks can change the list.
void WindowManager::DestroyAll() {
  while (!top_level_.empty()) Destroy(top_level_.back());
}

void WindowManager::SetVisible(Hwnd window, bool visible) {
  Window* w = Find(window);
  // Setting the present value again does not count as a change, so Changed is not called.
  if (w == nullptr || w->visible == visible) return;
  w->visible = visible;
  Changed(window);
}

void WindowManager::SetTitle(Hwnd window, const std::string& title) {
  Window* w = Find(window);
  if (w == nullptr || w->title == title) return;
  w->title = title;
  Changed(window);
}

void WindowManager::SetBehaviour(Hwnd window, WindowBehaviour behaviour) {
  if (Window* w = Find(window)) w->behaviour = std::move(behaviour);
}

bool WindowManager::Exists(Hwnd window) const {
  return Find(window) != nullptr;
}

std::string WindowManager::ClassName(Hwnd window) const {
  const Window* w = Find(window);
  return w == nullptr ? std::string() : w->class_name;
}

std::string WindowManager::Title(Hwnd window) const {
  const Window* w = Find(window);
  return w == nullptr ? std::string() : w->title;
}

// An unknown handle also gives kNormal; Exists tells the two apart.
Placement WindowManager::PlacementOf(Hwnd window) const {
  const Window* w = Find(window);
  return w == nullptr ? Placement::kNormal : w->placement;
}

void WindowManager::Raise(Hwnd top_level) {
  // The window goes to the top, and the windows it owns, at any depth, go above
  // it in their present order: an owned window never falls below its owner.
  auto owned_by = [this, top_level](Hwnd h) {
    for (Hwnd o = Find(h)->owner; o != 0; o = Find(o)->owner) {
      if (o == top_level) return true;
    }
    return false;
  };
  // The scan runs from the top down, so owned windows keep their order and the raised window goes
  // last, below them. With A, D, M from the top and D owned by M, raising M gives D, M, A.
  std::vector<Hwnd> group;
  for (Hwnd h : top_level_) {
    if (owned_by(h)) group.push_back(h);
  }
  group.push_back(top_level);
  for (Hwnd h : group) Remove(top_level_, h);
  top_level_.insert(top_level_.begin(), group.begin(), group.end());
}

// Implementations of the User32 interface.

Hwnd WindowManager::FindWindowA(const std::optional<std::string>& class_name,
                                const std::optional<std::string>& title) {
  return FindWindowExA(0, 0, class_name, title);
}

// Searches one level only: the top level for parent 0, else the direct children. Passing the last
// result as `child_after` continues the search below it, so repeated calls go through all the
// matches.
Hwnd WindowManager::FindWindowExA(Hwnd parent, Hwnd child_after,
                                  const std::optional<std::string>& class_name,
                                  const std::optional<std::string>& title) {
  const Window* p = parent == 0 ? nullptr : Find(parent);
  if (parent != 0 && p == nullptr) return 0;
  const std::vector<Hwnd>& list = p == nullptr ? top_level_ : p->children;
  auto it = list.begin();
  if (child_after != 0) {
    // A `child_after` that is not in this very list ends the search with 0 rather than restarting
    // it.
    it = std::find(list.begin(), list.end(), child_after);
    if (it == list.end()) return 0;
    ++it;
  }
  for (; it != list.end(); ++it) {
    const Window& w = windows_.at(*it);
    if (Matches(class_name, w.class_name) && Matches(title, w.title))
      return *it;
  }
  return 0;
}

Hwnd WindowManager::GetParent(Hwnd window) {
  const Window* w = Find(window);
  if (w == nullptr) return 0;
  // A child reports the window that contains it, a top-level window its owner, or 0 when unowned.
  return w->parent != 0 ? w->parent : w->owner;
}

Hwnd WindowManager::GetWindow(Hwnd window, uint32_t command) {
  const Window* w = Find(window);
  if (w == nullptr) return 0;
  // The list contains the window itself, so it is not empty and the first and last exist. For a
  // top-level window, "previous" means the next one up in the Z-order.
  const std::vector<Hwnd>& siblings = Siblings(*w);
  auto it = std::find(siblings.begin(), siblings.end(), window);
  switch (command) {
    case win32::GW_HWNDFIRST:
      return siblings.front();
    case win32::GW_HWNDLAST:
      return siblings.back();
    case win32::GW_HWNDNEXT:
      return std::next(it) == siblings.end() ? 0 : *std::next(it);
    case win32::GW_HWNDPREV:
      return it == siblings.begin() ? 0 : *std::prev(it);
    case win32::GW_OWNER:
      return w->owner;
    case win32::GW_CHILD:
      return w->children.empty() ? 0 : w->children.front();
    default:
      return 0;
  }
}

int32_t WindowManager::GetWindowLongA(Hwnd window, int32_t index) {
  const Window* w = Find(window);
  if (w == nullptr) return 0;
  switch (index) {
    case win32::GWL_STYLE:
      // The state bits are worked out on each call, so the style follows ShowWindow and SetVisible
      // without being stored again.
      return w->style | (w->visible ? win32::WS_VISIBLE : 0) |
             (w->parent != 0 ? win32::WS_CHILD : 0) |
             (w->placement == Placement::kMinimized ? win32::WS_MINIMIZE : 0) |
             (w->placement == Placement::kMaximized ? win32::WS_MAXIMIZE : 0);
    case win32::GWL_EXSTYLE:
      return w->ex_style;
    default:
      return 0;
  }
}

// The caller sizes the buffer beforehand; it is not grown, and the smaller of its size and
// `max_count` limits the copy. The result counts bytes without the terminator.
int32_t WindowManager::GetWindowTextA(Hwnd window, std::string& buffer,
                                      int32_t max_count) {
  const Window* w = Find(window);
  const auto room =
      std::min<size_t>(max_count < 0 ? 0 : max_count, buffer.size());
  if (w == nullptr || room == 0) return 0;
  // One byte is left for the terminator: "Format Cells" with room for 5 gives "Form" and 4.
  size_t n = std::min(w->title.size(), room - 1);
  // A title cut short keeps whole characters: never half of a UTF-8 sequence.
  while (n > 0 && n < w->title.size() &&
         (static_cast<unsigned char>(w->title[n]) & 0xC0) == 0x80) {
    --n;
  }
  // Overwrites n bytes and puts the terminator after them; the rest of the buffer keeps what the
  // caller had there.
  buffer.replace(0, n, w->title, 0, n);
  buffer[n] = '\0';
  return static_cast<int32_t>(n);
}

int32_t WindowManager::IsWindowVisible(Hwnd window) {
  // A child shows only while every window that contains it shows.
  const Window* w = Find(window);
  if (w == nullptr) return 0;
  // Climbs through parents only, so a hidden owner does not make the windows it owns count as
  // hidden.
  for (; w != nullptr; w = w->parent == 0 ? nullptr : Find(w->parent)) {
    if (!w->visible) return 0;
  }
  return 1;
}

int32_t WindowManager::LockWindowUpdate(Hwnd window) {
  // Releasing succeeds even when nothing is locked, but only a real release is recorded.
  if (window == 0) {
    if (locked_ != 0) Record(WindowEvent::Kind::kLock, 0);
    locked_ = 0;
    return 1;
  }
  // One window at a time: a second lock fails until the first is released.
  if (!Exists(window) || locked_ != 0) return 0;
  locked_ = window;
  Record(WindowEvent::Kind::kLock, window);
  return 1;
}

int32_t WindowManager::SendMessageA(Hwnd window, uint32_t message, uint32_t,
                                    int32_t) {
  Window* w = Find(window);
  if (w == nullptr) return 0;
  // Recorded before the behaviour runs, so the message stands in the log ahead of whatever it
  // causes.
  Record(WindowEvent::Kind::kMessage, window, static_cast<int32_t>(message));
  if (message != win32::WM_CLOSE) return 0;
  // The behaviour may change the desktop, this window included, before it
  // answers.
  std::function<bool()> on_close = w->behaviour.on_close;
  // Destroy looks the handle up again, so `w`, which on_close may have made invalid, is not used
  // here. The result is 0 whether or not the window closed.
  if (!on_close || on_close()) Destroy(window);
  return 0;
}

int32_t WindowManager::SetForegroundWindow(Hwnd window) {
  const Hwnd top = TopLevelOf(window);
  if (top == 0) return 0;
  // Raises the window even when it is in the foreground already, as others may have been created
  // above it since; the event is recorded only when the foreground changes.
  Raise(top);
  if (foreground_ != top) Record(WindowEvent::Kind::kForeground, top);
  foreground_ = top;
  return 1;
}

int32_t WindowManager::ShowWindow(Hwnd window, int32_t command) {
  Window* w = Find(window);
  if (w == nullptr) return 0;
  // Read before the switch, since the result tells whether the window was visible before the call.
  const int32_t was_visible = w->visible ? 1 : 0;
  auto minimise = [w] {
    // Remembers the maximized state only on the way into the minimized one. Without the check, a
    // second minimize would overwrite it with false, and SW_RESTORE would bring a maximized window
    // back at normal size.
    if (w->placement != Placement::kMinimized) {
      w->restores_maximized = w->placement == Placement::kMaximized;
    }
    w->placement = Placement::kMinimized;
  };
  switch (command) {
    case win32::SW_HIDE:
      w->visible = false;
      break;
    case win32::SW_SHOWNORMAL:
    case win32::SW_SHOWNOACTIVATE:
    case win32::SW_SHOWDEFAULT:
      w->visible = true;
      w->placement = Placement::kNormal;
      break;
    case win32::SW_SHOWMINIMIZED:
    case win32::SW_MINIMIZE:
    case win32::SW_SHOWMINNOACTIVE:
      w->visible = true;
      minimise();
      break;
    // Minimizes without showing: a hidden window stays hidden.
    case win32::SW_FORCEMINIMIZE:
      minimise();
      break;
    case win32::SW_SHOWMAXIMIZED:
      w->visible = true;
      w->placement = Placement::kMaximized;
      break;
    case win32::SW_SHOW:
    case win32::SW_SHOWNA:
      w->visible = true;
      break;
    case win32::SW_RESTORE:
      w->visible = true;
      w->placement =
          w->placement == Placement::kMinimized && w->restores_maximized
              ? Placement::kMaximized
              : Placement::kNormal;
      break;
    // An unknown command leaves no event and calls no behaviour.
    default:
      return 0;
  }
  Record(WindowEvent::Kind::kShow, window, command);
  Changed(window);
  // Runs last, so the callback sees the new state. It is a copy because it may destroy this window
  // or replace its behaviour, and `w` is not touched afterwards.
  if (std::function<void(int32_t)> on_show = w->behaviour.on_show)
    on_show(command);
  return was_visible;
}

// Implementations of the Keyboard interface.

void WindowManager::SendKeys(const std::string& keys, bool) {
  // The keys are recorded even when no window is in the foreground, then with handle 0.
  Record(WindowEvent::Kind::kKeys, foreground_, 0, keys);
  const Window* w = Find(foreground_);
  if (w == nullptr) return;
  // A copy again: Escape's callback closes the window, which erases the stored behaviour while the
  // callback is still running.
  if (std::function<void(const std::string&)> on_keys = w->behaviour.on_keys)
    on_keys(keys);
}

}  // namespace sim::windows
