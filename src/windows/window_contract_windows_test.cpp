// The window contract run against the system's window manager, on windows of
// this thread; the simulated window manager runs the same cases
// (window_contract_test).
#include "win32/testing/window_contract.h"

#include <windows.h>

#include <string>
#include <vector>

#include "automation/strings_windows.h"
#include "windows/handle_windows.h"
#include "windows/user32_windows.h"

namespace windows {
namespace {

using win32::Hwnd;

// Gives the contract's cases real windows and records the order in which they are destroyed.
// Create builds each window from a case's description, and the window procedure notes its end in a
// list that Destroyed copies out. That list is static, as the procedure has no desk to refer to,
// so constructing a desk empties it for all.
class SystemDesk {
 public:
  static std::string ClassName() { return "K57260Bureau"; }

  SystemDesk() {
    // A class name can be registered only once per process, so later desks reuse the first result.
    static const bool registered = [] {
      WNDCLASSW c{};
      c.lpfnWndProc = Procedure;
      c.hInstance = GetModuleHandleW(nullptr);
      c.lpszClassName = L"K57260Bureau";
      return RegisterClassW(&c) != 0;
    }();
    EXPECT_TRUE(registered);
    destroyed().clear();
  }
  ~SystemDesk() {
    // Newest first, so children and owned windows go before the window they depend on; IsWindow
    // skips those a case already closed.
    for (auto it = created_.rbegin(); it != created_.rend(); ++it)
      if (IsWindow(*it)) DestroyWindow(*it);
  }

  Hwnd Create(const win32::testing::DeskWindow& w) {
    // A parent wins over an owner when both are set, here and in the handle passed below.
    const DWORD style = (w.parent != 0  ? WS_CHILD
                         : w.owner != 0 ? WS_POPUP | WS_CAPTION
                                        : WS_CAPTION | WS_SYSMENU) |
                        (w.visible ? WS_VISIBLE : 0);
    const HWND h = CreateWindowExW(
        w.ex_style, L"K57260Bureau",
        automation::platform::ToUtf16(w.title).c_str(), style, 10, 10, 200, 100,
        ToHwnd(w.parent != 0 ? w.parent : w.owner), nullptr,
        GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(h, nullptr) << w.title;
    SetWindowLongPtrW(h, GWLP_USERDATA, w.refuses_close ? 1 : 0);
    created_.push_back(h);
    return FromHwnd(h);
  }
  win32::User32& user32() { return user32_; }
  bool Exists(Hwnd h) const { return IsWindow(ToHwnd(h)); }
  std::vector<Hwnd> Destroyed() const { return destroyed(); }

 private:
  static std::vector<Hwnd>& destroyed() {
    static std::vector<Hwnd> windows;
    return windows;
  }
  static LRESULT CALLBACK Procedure(HWND h, UINT message, WPARAM wparam,
                                    LPARAM lparam) {
    // Returning 0 keeps the window alive, since DefWindowProcW would answer WM_CLOSE by destroying
    // it.
    if (message == WM_CLOSE && GetWindowLongPtrW(h, GWLP_USERDATA) != 0)
      return 0;
    // The window's last message: it comes once everything the window owns or
    // contains has had its own.
    if (message == WM_NCDESTROY) destroyed().push_back(FromHwnd(h));
    return DefWindowProcW(h, message, wparam, lparam);
  }

  SystemUser32 user32_;
  std::vector<HWND> created_;
};

}  // namespace
}  // namespace windows

namespace win32::testing {
INSTANTIATE_TYPED_TEST_SUITE_P(System, WindowContract, windows::SystemDesk);
}  // namespace win32::testing
