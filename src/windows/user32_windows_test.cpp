// The window functions, keystrokes and message pump over the system's own, on
// windows of this thread whose texts no single code page holds. The cases the
// simulated window manager must answer alike are in the window contract
// (window_contract_windows_test). The system's
// constants are macros once windows.h is in, so the tests name them bare.
#include "windows/user32_windows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "automation/error_testing.h"
#include "automation/strings_windows.h"
#include "windows/handle_windows.h"

namespace windows {
namespace {

using automation::platform::ToUtf16;

constexpr wchar_t kClass[] = L"K57260Fenêtre";
constexpr UINT kPing = WM_APP + 1;

// What reached the test's windows, in order.
struct Received {
  HWND window;
  UINT message;
  WPARAM wparam;
};
std::vector<Received> received;

LRESULT CALLBACK Procedure(HWND h, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KEYDOWN || message == WM_CHAR || message == WM_CLOSE ||
      message == kPing || message == WM_DESTROY) {
    received.push_back({h, message, wparam});
  }
  return DefWindowProcW(h, message, wparam, lparam);
}

class SystemUser32Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSW c{};
    c.lpfnWndProc = Procedure;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = kClass;
    ASSERT_NE(RegisterClassW(&c), 0);
  }
  void SetUp() override { received.clear(); }
  void TearDown() override {
    for (auto it = created_.rbegin(); it != created_.rend(); ++it)
      if (IsWindow(*it)) DestroyWindow(*it);
  }

  // A window of the test's class; `relative` is the owner of a top-level
  // window or the parent of a child (WS_CHILD in `style`).
  win32::Hwnd Create(const std::string& title, DWORD style, DWORD ex_style = 0,
                     win32::Hwnd relative = 0) {
    const HWND h = CreateWindowExW(ex_style, kClass, ToUtf16(title).c_str(),
                                   style, 10, 10, 200, 100, ToHwnd(relative),
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(h, nullptr) << title;
    created_.push_back(h);
    return FromHwnd(h);
  }

  // The display hands activation and focus over in messages of its own, after
  // the calls that ask for them return; keys sent before would go elsewhere.
  void Settle() {
    for (int i = 0; i < 10; ++i) {
      messages_.DoEvents();
      Sleep(20);
    }
  }

  SystemUser32 user32_;
  SystemKeyboard keyboard_;
  SystemMessageQueue messages_;
  std::vector<HWND> created_;
};

TEST_F(SystemUser32Test, FindsWindowsByWideClassAndTitle) {
  const std::string title = "Classeur «Modèles» Ωμέγα";
  const win32::Hwnd frame = Create(title, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  const win32::Hwnd child = Create("Cellule é", WS_CHILD | WS_VISIBLE, 0, frame);
  const std::string cls = "K57260Fenêtre";
  EXPECT_EQ(user32_.FindWindowA(cls, title), frame);
  EXPECT_EQ(user32_.FindWindowA(std::nullopt, title), frame);
  EXPECT_EQ(user32_.FindWindowA(cls, std::string("Classeur")), 0u);
  EXPECT_EQ(user32_.FindWindowA(std::string("K57260Absente"), std::nullopt), 0u);
  // Top-level windows only; children are found under their parent.
  EXPECT_EQ(user32_.FindWindowA(std::nullopt, std::string("Cellule é")), 0u);
  EXPECT_EQ(user32_.FindWindowExA(frame, 0, std::nullopt, std::nullopt), child);
  EXPECT_EQ(user32_.FindWindowExA(frame, child, std::nullopt, std::nullopt), 0u);
  EXPECT_EQ(user32_.GetParent(child), frame);
  EXPECT_EQ(user32_.GetWindow(frame, GW_CHILD), child);
}

TEST_F(SystemUser32Test, AnOwnedDialogStandsAboveItsOwner) {
  const win32::Hwnd frame = Create("Cadre", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  const win32::Hwnd dialog =
      Create("Boîte", WS_POPUP | WS_CAPTION | WS_VISIBLE, WS_EX_DLGMODALFRAME,
             frame);
  EXPECT_EQ(user32_.GetParent(dialog), frame);
  EXPECT_EQ(user32_.GetWindow(dialog, GW_OWNER), frame);
  EXPECT_EQ(user32_.GetWindow(frame, GW_HWNDPREV), dialog);
  EXPECT_EQ(user32_.GetWindow(dialog, GW_HWNDNEXT), frame);
  EXPECT_NE(user32_.GetWindowLongA(dialog, GWL_EXSTYLE) &
                WS_EX_DLGMODALFRAME,
            0);
  EXPECT_NE(user32_.GetWindowLongA(dialog, GWL_STYLE) & static_cast<int32_t>(WS_POPUP), 0);
  EXPECT_EQ(user32_.GetWindowLongA(0, GWL_STYLE), 0);
}

TEST_F(SystemUser32Test, ShowWindowAndVisibility) {
  const win32::Hwnd frame = Create("Cadre", WS_OVERLAPPEDWINDOW);
  const win32::Hwnd child = Create("Enfant", WS_CHILD | WS_VISIBLE, 0, frame);
  // A child shows only while its parent shows.
  EXPECT_EQ(user32_.IsWindowVisible(child), 0);
  user32_.ShowWindow(frame, SW_SHOWMAXIMIZED);
  EXPECT_EQ(user32_.IsWindowVisible(frame), 1);
  EXPECT_EQ(user32_.IsWindowVisible(child), 1);
  EXPECT_NE(user32_.GetWindowLongA(frame, GWL_STYLE) & WS_MAXIMIZE, 0);
  // The answer is whether the window was visible before.
  EXPECT_EQ(user32_.ShowWindow(frame, SW_SHOWMINIMIZED), 1);
  EXPECT_NE(user32_.GetWindowLongA(frame, GWL_STYLE) & WS_MINIMIZE, 0);
  EXPECT_EQ(user32_.ShowWindow(frame, SW_HIDE), 1);
  EXPECT_EQ(user32_.IsWindowVisible(frame), 0);
  EXPECT_EQ(user32_.ShowWindow(frame, SW_HIDE), 0);
  EXPECT_EQ(user32_.IsWindowVisible(0), 0);
}

TEST_F(SystemUser32Test, ACloseRequestDestroysTheWindowBeforeReturning) {
  const win32::Hwnd frame = Create("Cadre", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  const win32::Hwnd child = Create("Enfant", WS_CHILD | WS_VISIBLE, 0, frame);
  EXPECT_EQ(user32_.SendMessageA(frame, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(IsWindow(ToHwnd(frame)));
  EXPECT_FALSE(IsWindow(ToHwnd(child)));
  // The parent hears of its destruction before its children do.
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].message, static_cast<UINT>(WM_CLOSE));
  EXPECT_EQ(received[1].window, ToHwnd(frame));
  EXPECT_EQ(received[1].message, static_cast<UINT>(WM_DESTROY));
  EXPECT_EQ(received[2].window, ToHwnd(child));
  EXPECT_EQ(user32_.SendMessageA(frame, WM_CLOSE, 0, 0), 0);
}

TEST_F(SystemUser32Test, KeystrokesReachTheForegroundWindow) {
  const win32::Hwnd frame = Create("Clavier", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_NE(user32_.SetForegroundWindow(frame), 0);
  SetFocus(ToHwnd(frame));
  Settle();
  ASSERT_EQ(GetForegroundWindow(), ToHwnd(frame));
  received.clear();
  keyboard_.SendKeys("{ESC}+a{é}~{TAB 2}", true);
  std::vector<WPARAM> keys, chars;
  for (const Received& r : received) {
    if (r.message == WM_KEYDOWN && r.wparam != VK_SHIFT) keys.push_back(r.wparam);
    if (r.message == WM_CHAR) chars.push_back(r.wparam);
  }
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.front(), static_cast<WPARAM>(VK_ESCAPE));
  const std::vector<WPARAM> expected_chars = {0x1B, L'A', L'é', L'\r', L'\t', L'\t'};
  EXPECT_EQ(chars, expected_chars);
}

TEST_F(SystemUser32Test, KeysOutsideTheNotationSendNothing) {
  const win32::Hwnd frame = Create("Clavier", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  SetForegroundWindow(ToHwnd(frame));
  SetFocus(ToHwnd(frame));
  Settle();
  received.clear();
  for (const char* keys : {"{NOPE}", "a(b", "a)", "{ESC", "{}", "+", "{TAB x}"}) {
    SCOPED_TRACE(keys);
    automation::ExpectRaises([&] { keyboard_.SendKeys(keys, true); }, 5);
  }
  messages_.DoEvents();
  EXPECT_TRUE(received.empty());
}

TEST_F(SystemUser32Test, DoEventsDispatchesPendingMessagesAndLeavesQuit) {
  const win32::Hwnd frame = Create("File", WS_OVERLAPPEDWINDOW);
  PostMessageW(ToHwnd(frame), kPing, 1, 0);
  PostMessageW(ToHwnd(frame), kPing, 2, 0);
  messages_.DoEvents();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].wparam, 2u);

  PostQuitMessage(3);
  PostMessageW(ToHwnd(frame), kPing, 4, 0);
  messages_.DoEvents();
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
}  // namespace windows
