/*
 * Checks the user-interface helpers against a real WindowManager, reading the results back through
 * the same User32-style calls a component would use. The fixture puts one main window in the
 * foreground, and the tests open windows over it, then look at ownership, Z-order, styles and
 * foreground. Closing goes through WM_CLOSE or SendKeys, so the Escape behaviour and the order of
 * destruction are covered too.
 */
#include "sim/windows/user_interface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sim::windows {
namespace {

using ::testing::ElementsAre;
using win32::Hwnd;

class UserInterfaceTest : public ::testing::Test {
 protected:
  // The main window takes the foreground first, so a test can tell whether a helper took it and
  // whether closing gave it back.
  UserInterfaceTest() {
    NewWindow new_window;
    new_window.class_name = "XLMAIN";
    new_window.title = "Microsoft Excel";
    new_window.visible = true;
    main_ = wm_.Create(std::move(new_window));
    wm_.SetForegroundWindow(main_);
  }
  // The buffer starts full of 'a', so the title is cut out by the returned count alone; a wrong
  // count would show up as a wrong string.
  std::string TitleRead(Hwnd h, int32_t* count) {
    std::string buffer(255, 'a');
    *count = wm_.GetWindowTextA(h, buffer, 255);
    return buffer.substr(0, *count);
  }
  // Counts the levels of children below `h`, 0 for a window without any. It follows the first
  // child and then its next siblings, and keeps the deepest branch.
  int Depth(Hwnd h) {
    int deepest = 0;
    for (Hwnd c = wm_.GetWindow(h, win32::GW_CHILD); c != 0;
         c = wm_.GetWindow(c, win32::GW_HWNDNEXT)) {
      deepest = std::max(deepest, 1 + Depth(c));
    }
    return deepest;
  }
  // Keeps the order of the log, so positions in the result show which window went first.
  std::vector<Hwnd> Destroyed() {
    std::vector<Hwnd> found;
    for (const WindowEvent& e : wm_.Events()) {
      if (e.kind == WindowEvent::Kind::kDestroyed) found.push_back(e.window);
    }
    return found;
  }

  WindowManager wm_;
  Hwnd main_ = 0;
};

TEST_F(UserInterfaceTest,
       OpenDialog_OverMainWindow_TitledVisibleModalOwnedInFront) {
  const Hwnd dialog = OpenDialog(wm_, main_, "Format Cells");

  int32_t n = 0;
  EXPECT_EQ(TitleRead(dialog, &n), "Format Cells");
  EXPECT_NE(wm_.IsWindowVisible(dialog), 0);
  EXPECT_NE(wm_.GetWindowLongA(dialog, win32::GWL_EXSTYLE) &
                win32::WS_EX_DLGMODALFRAME,
            0);
  EXPECT_EQ(wm_.GetParent(dialog), main_);
  // GW_HWNDPREV gives the nearest window above, so this holds only if the dialog stands directly
  // over its owner.
  EXPECT_EQ(wm_.GetWindow(main_, win32::GW_HWNDPREV), dialog);
  EXPECT_EQ(wm_.Foreground(), dialog);
  EXPECT_EQ(wm_.ClassName(dialog), kDialogClass);
}

TEST_F(UserInterfaceTest,
       OpenMessageBox_OverDialog_OwnedByDialogAndClosedWithIt) {
  const Hwnd dialog = OpenDialog(wm_, main_, "Format Cells");
  const Hwnd box =
      OpenMessageBox(wm_, dialog, "Microsoft Excel", "The value is not valid.");

  EXPECT_EQ(wm_.GetParent(box), dialog);
  EXPECT_NE(
      wm_.GetWindowLongA(box, win32::GWL_EXSTYLE) & win32::WS_EX_DLGMODALFRAME,
      0);
  EXPECT_EQ(wm_.GetWindow(main_, win32::GW_HWNDPREV), dialog);
  EXPECT_EQ(wm_.GetWindow(dialog, win32::GW_HWNDPREV), box);
  EXPECT_EQ(wm_.Foreground(), box);

  // Drops the events of the set-up, so the log holds only what the close request causes.
  wm_.ClearEvents();
  wm_.SendMessageA(dialog, win32::WM_CLOSE, 0, 0);

  EXPECT_FALSE(wm_.Exists(box));
  EXPECT_FALSE(wm_.Exists(dialog));
  const std::vector<Hwnd> destroyed = Destroyed();
  ASSERT_FALSE(destroyed.empty());
  EXPECT_EQ(destroyed.back(), dialog);
  // The box must come before the last place, which is the dialog's. Had it not been found, the
  // difference would equal the size and the check would fail. Here the order is the box's two
  // children, the box, the dialog's two buttons, the dialog: 2 < 5.
  EXPECT_LT(
      std::find(destroyed.begin(), destroyed.end(), box) - destroyed.begin(),
      static_cast<ptrdiff_t>(destroyed.size()) - 1);
  EXPECT_EQ(wm_.Foreground(), main_);
}

TEST_F(UserInterfaceTest, OpenWindow_UntitledOrHidden_NoModalFrameAboveOwner) {
  const Hwnd untitled = OpenWindow(wm_, main_, "", true);
  const Hwnd hidden = OpenWindow(wm_, main_, "Clipboard", false);

  // Starts at -1 so that the 0 checked below must come from the call.
  int32_t n = -1;
  TitleRead(untitled, &n);
  EXPECT_EQ(n, 0);
  EXPECT_NE(wm_.IsWindowVisible(untitled), 0);
  EXPECT_EQ(wm_.IsWindowVisible(hidden), 0);
  for (Hwnd h : {untitled, hidden}) {
    EXPECT_EQ(
        wm_.GetWindowLongA(h, win32::GWL_EXSTYLE) & win32::WS_EX_DLGMODALFRAME,
        0);
    EXPECT_EQ(wm_.GetParent(h), main_);
  }
  // The hidden window was made later and stands higher, so the order from the top is hidden,
  // untitled, main. Neither took the foreground.
  EXPECT_EQ(wm_.GetWindow(main_, win32::GW_HWNDPREV), untitled);
  EXPECT_EQ(wm_.Foreground(), main_);
}

TEST_F(UserInterfaceTest,
       ShowAssistantBalloon_Depths_FoundByClassWithNestedChildren) {
  // Each pass closes its balloon, so the next search by class can find only the new one.
  for (int depth : {0, 2, 4}) {
    SCOPED_TRACE(depth);
    const Hwnd balloon = ShowAssistantBalloon(wm_, main_, "Need help?", depth);

    EXPECT_EQ(wm_.FindWindowA(std::string(kBalloonClass), std::nullopt),
              balloon);
    EXPECT_EQ(Depth(balloon), depth + 1);
    EXPECT_NE(wm_.IsWindowVisible(balloon), 0);

    wm_.SendMessageA(balloon, win32::WM_CLOSE, 0, 0);
    EXPECT_EQ(wm_.FindWindowA(std::string(kBalloonClass), std::nullopt), 0u);
    EXPECT_THAT(wm_.TopLevel(), ElementsAre(main_));
  }
}

TEST_F(UserInterfaceTest, SendKeys_EscapeToForegroundDialog_ClosesIt) {
  const Hwnd dialog = OpenDialog(wm_, main_, "Format Cells");
  // An ordinary key reaches the dialog's on_keys too, and must leave it open.
  wm_.SendKeys("x", true);
  EXPECT_TRUE(wm_.Exists(dialog));

  wm_.SendKeys("{ESC}", true);

  EXPECT_FALSE(wm_.Exists(dialog));
  EXPECT_EQ(wm_.Foreground(), main_);
}

TEST_F(UserInterfaceTest, PressesEscape_KeyStrings_OnlyEscapeCodes) {
  struct Case {
    const char* keys;
    bool expected;
  };
  const Case cases[] = {
      {"{ESC}", true}, {"{esc}", true}, {"{Escape}", true}, {"ab{ESC}", true},
      {"ESC", false},  {"{ES}", false}, {"{ENTER}", false}, {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(PressesEscape(c.keys), c.expected);
  }
}

}  // namespace
}  // namespace sim::windows
