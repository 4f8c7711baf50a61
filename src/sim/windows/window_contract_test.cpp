// The window contract run against the simulated window manager; the Windows
// pass runs the same cases against the system's (window_contract_windows_test).
#include "win32/testing/window_contract.h"

#include <string>
#include <vector>

#include "sim/windows/window_manager.h"

namespace sim::windows {
namespace {

using win32::Hwnd;

// Adapts the window manager to the typed contract suite, which creates its windows and reads the
// outcome through these methods. The window manager cannot be copied, so neither can the desk, and
// the pointer kept by on_destroyed stays valid.
class SimulatedDesk {
 public:
  static std::string ClassName() { return "K57260Fenêtre"; }

  Hwnd Create(const win32::testing::DeskWindow& w) {
    NewWindow new_window;
    new_window.class_name = ClassName();
    new_window.title = w.title;
    new_window.owner = w.owner;
    new_window.parent = w.parent;
    new_window.visible = w.visible;
    // A parent decides before an owner does. The window manager drops WS_CHILD from this value and
    // reports it from the parent instead.
    new_window.style = w.parent != 0  ? win32::WS_CHILD
                 : w.owner != 0 ? win32::WS_POPUP | win32::WS_CAPTION
                                : win32::WS_CAPTION | win32::WS_SYSMENU;
    new_window.ex_style = w.ex_style;
    const Hwnd h = wm_.Create(std::move(new_window));
    WindowBehaviour behaviour;
    behaviour.on_close = [refuses = w.refuses_close] { return !refuses; };
    behaviour.on_destroyed = [this, h] { destroyed_.push_back(h); };
    // Set after Create because on_destroyed needs the handle, which is not known earlier.
    wm_.SetBehaviour(h, std::move(behaviour));
    return h;
  }
  win32::User32& user32() { return wm_; }
  bool Exists(Hwnd h) const { return wm_.Exists(h); }
  std::vector<Hwnd> Destroyed() const { return destroyed_; }

 private:
  WindowManager wm_;
  std::vector<Hwnd> destroyed_;
};

}  // namespace
}  // namespace sim::windows

namespace win32::testing {
INSTANTIATE_TYPED_TEST_SUITE_P(Simulated, WindowContract, sim::windows::SimulatedDesk);
}  // namespace win32::testing
