// For tests only (it includes GoogleTest): what the component relies on of the
// window functions, written once and run against every window manager that
// answers them — the simulated one, and the system's own on Windows. A desk
// makes the windows; the cases ask only through win32::User32.
//
// A window manager's test instantiates the cases with its desk:
//   INSTANTIATE_TYPED_TEST_SUITE_P(Simulated, WindowContract, SimulatedDesk);
// Include this header before windows.h, whose macros bear the names of the
// constants used here.
#ifndef K57260_WIN32_TESTING_WINDOW_CONTRACT_H_
#define K57260_WIN32_TESTING_WINDOW_CONTRACT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win32/user32.h"

namespace win32::testing {

struct DeskWindow {
  std::string title;
  Hwnd owner = 0;   // an owned top-level window
  Hwnd parent = 0;  // a child window
  bool visible = true;
  int32_t ex_style = 0;
  // The window's procedure refuses close requests.
  bool refuses_close = false;
};

// What a desk offers (duck-typed, one class per window manager):
//   Hwnd Create(const DeskWindow&);   a window of the desk's class; a
//                                      top-level one with a caption, an owned
//                                      one a pop-up with a caption, a child a
//                                      plain child
//   User32& user32();
//   bool Exists(Hwnd);
//   std::vector<Hwnd> Destroyed();    the desk's windows destroyed so far, in
//                                      the order their destruction completed
//   static std::string ClassName();

template <class Desk>
class WindowContract : public ::testing::Test {
 protected:
  Hwnd Top(const std::string& title, bool visible = true) {
    return desk_.Create({title, 0, 0, visible});
  }
  Hwnd Owned(Hwnd owner, const std::string& title, int32_t ex_style = 0) {
    return desk_.Create({title, owner, 0, true, ex_style});
  }
  Hwnd Child(Hwnd parent, const std::string& title = "") {
    return desk_.Create({title, 0, parent});
  }
  User32& user32() { return desk_.user32(); }
  std::vector<Hwnd> Children(Hwnd parent) {
    std::vector<Hwnd> found;
    for (Hwnd c = user32().GetWindow(parent, GW_CHILD); c != 0;
         c = user32().GetWindow(c, GW_HWNDNEXT)) {
      found.push_back(c);
    }
    return found;
  }

  Desk desk_;
};

TYPED_TEST_SUITE_P(WindowContract);

TYPED_TEST_P(WindowContract, ANewTopLevelWindowStandsAboveTheOthers) {
  const Hwnd first = this->Top("premier");
  const Hwnd owner = this->Top("cadre");
  const Hwnd owned = this->Owned(owner, "boîte");
  const Hwnd last = this->Top("dernier");
  User32& u = this->user32();
  EXPECT_EQ(u.GetWindow(last, GW_HWNDNEXT), owned);
  EXPECT_EQ(u.GetWindow(owned, GW_HWNDNEXT), owner);
  EXPECT_EQ(u.GetWindow(owner, GW_HWNDNEXT), first);
  EXPECT_EQ(u.GetWindow(first, GW_HWNDPREV), owner);
  EXPECT_EQ(u.GetWindow(owner, GW_HWNDPREV), owned);
}

TYPED_TEST_P(WindowContract, ChildrenStandInTheOrderTheyWereMade) {
  const Hwnd frame = this->Top("cadre");
  const Hwnd a = this->Child(frame, "a");
  const Hwnd b = this->Child(frame, "b");
  const Hwnd c = this->Child(frame, "c");
  EXPECT_EQ(this->Children(frame), (std::vector<Hwnd>{a, b, c}));
  User32& u = this->user32();
  EXPECT_EQ(u.FindWindowExA(frame, 0, std::nullopt, std::nullopt), a);
  EXPECT_EQ(u.FindWindowExA(frame, a, std::nullopt, std::nullopt), b);
  EXPECT_EQ(u.FindWindowExA(frame, 0, std::nullopt, std::string("c")), c);
  EXPECT_EQ(u.FindWindowExA(frame, c, std::nullopt, std::nullopt), 0u);
}

TYPED_TEST_P(WindowContract, OwnerAndParentAreTwoRelations) {
  const Hwnd frame = this->Top("cadre");
  const Hwnd child = this->Child(frame);
  const Hwnd owned = this->Owned(frame, "boîte");
  User32& u = this->user32();
  EXPECT_EQ(u.GetParent(child), frame);
  EXPECT_EQ(u.GetParent(owned), frame);
  EXPECT_EQ(u.GetParent(frame), 0u);
  EXPECT_EQ(u.GetWindow(owned, GW_OWNER), frame);
  EXPECT_EQ(u.GetWindow(child, GW_OWNER), 0u);
  EXPECT_EQ(u.GetWindow(frame, GW_OWNER), 0u);
  EXPECT_EQ(u.GetWindow(frame, GW_CHILD), child);
  EXPECT_EQ(u.GetWindow(child, GW_CHILD), 0u);
}

TYPED_TEST_P(WindowContract, StylesShowTheWindowsState) {
  const Hwnd frame = this->Top("cadre");
  const Hwnd child = this->Child(frame);
  const Hwnd dialog = this->Owned(frame, "boîte", WS_EX_DLGMODALFRAME);
  User32& u = this->user32();
  EXPECT_NE(u.GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);
  EXPECT_EQ(u.GetWindowLongA(frame, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);
  EXPECT_NE(u.GetWindowLongA(dialog, GWL_STYLE) & WS_POPUP, 0);
  EXPECT_NE(u.GetWindowLongA(child, GWL_STYLE) & WS_CHILD, 0);
  EXPECT_EQ(u.GetWindowLongA(frame, GWL_STYLE) & WS_CHILD, 0);
  EXPECT_NE(u.GetWindowLongA(frame, GWL_STYLE) & WS_VISIBLE, 0);
  u.ShowWindow(frame, SW_SHOWMAXIMIZED);
  EXPECT_NE(u.GetWindowLongA(frame, GWL_STYLE) & WS_MAXIMIZE, 0);
  u.ShowWindow(frame, SW_SHOWMINIMIZED);
  EXPECT_NE(u.GetWindowLongA(frame, GWL_STYLE) & WS_MINIMIZE, 0);
  EXPECT_EQ(u.GetWindowLongA(frame, GWL_STYLE) & WS_MAXIMIZE, 0);
  u.ShowWindow(frame, SW_HIDE);
  EXPECT_EQ(u.GetWindowLongA(frame, GWL_STYLE) & WS_VISIBLE, 0);
  EXPECT_EQ(u.GetWindowLongA(0, GWL_STYLE), 0);
}

TYPED_TEST_P(WindowContract, VisibilityFollowsParentsNotOwners) {
  const Hwnd hidden = this->Top("caché", false);
  const Hwnd child = this->Child(hidden);
  const Hwnd owned = this->Owned(hidden, "boîte");
  User32& u = this->user32();
  EXPECT_EQ(u.IsWindowVisible(hidden), 0);
  EXPECT_EQ(u.IsWindowVisible(child), 0);
  EXPECT_NE(u.IsWindowVisible(owned), 0);
  // ShowWindow answers whether the window was visible before.
  EXPECT_EQ(u.ShowWindow(hidden, SW_SHOWNORMAL), 0);
  EXPECT_NE(u.IsWindowVisible(child), 0);
  EXPECT_NE(u.ShowWindow(hidden, SW_HIDE), 0);
  EXPECT_EQ(u.IsWindowVisible(0), 0);
}

TYPED_TEST_P(WindowContract, TitlesGoIntoAFixedBuffer) {
  // "é" takes two bytes of UTF-8: a cut keeps whole characters.
  const Hwnd h = this->Top("Boîte é");
  const Hwnd untitled = this->Top("");
  struct Case {
    Hwnd window;
    size_t size;
    int32_t max_count;
    std::optional<std::string> written;  // absent: the buffer is untouched
  } cases[] = {
      {h, 255, 255, "Boîte é"}, {h, 255, 8, "Boîte "}, {h, 255, 7, "Boîte"},
      {h, 4, 255, "Bo"},        {h, 255, 0, {}},       {untitled, 255, 255, ""},
      {0, 255, 255, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size << " " << c.max_count);
    std::string buffer(c.size, 'a');
    const int32_t n = this->user32().GetWindowTextA(c.window, buffer, c.max_count);
    std::string expected(c.size, 'a');
    if (c.written) expected.replace(0, c.written->size() + 1, *c.written + '\0');
    EXPECT_EQ(buffer, expected);
    EXPECT_EQ(n, static_cast<int32_t>(c.written ? c.written->size() : 0));
  }
}

TYPED_TEST_P(WindowContract, FindsTopLevelWindowsByClassAndTitle) {
  const Hwnd lower = this->Top("Classeur Modèles");
  const Hwnd upper = this->Top("Classeur Modèles");
  const Hwnd frame = this->Top("Autre");
  this->Child(frame, "Enfant");
  User32& u = this->user32();
  const std::string cls = TypeParam::ClassName();
  EXPECT_EQ(u.FindWindowA(cls, std::string("Classeur Modèles")), upper);
  EXPECT_EQ(u.FindWindowA(std::nullopt, std::string("classeur modèles")), upper);
  EXPECT_EQ(u.FindWindowA(cls, std::string("Classeur")), 0u);
  EXPECT_EQ(u.FindWindowA(std::nullopt, std::string("Enfant")), 0u);
  EXPECT_EQ(u.FindWindowExA(0, upper, cls, std::string("Classeur Modèles")),
            lower);
}

TYPED_TEST_P(WindowContract, TheDrawingLockHoldsOneWindowAtATime) {
  const Hwnd a = this->Top("a");
  const Hwnd b = this->Top("b");
  User32& u = this->user32();
  EXPECT_NE(u.LockWindowUpdate(a), 0);
  EXPECT_EQ(u.LockWindowUpdate(b), 0);
  EXPECT_EQ(u.LockWindowUpdate(a), 0);
  EXPECT_NE(u.LockWindowUpdate(0), 0);
  EXPECT_NE(u.LockWindowUpdate(0), 0);
  EXPECT_NE(u.LockWindowUpdate(b), 0);
  EXPECT_NE(u.LockWindowUpdate(0), 0);
}

TYPED_TEST_P(WindowContract, ACloseRequestDestroysOwnedWindowsThenChildren) {
  const Hwnd frame = this->Top("cadre");
  const Hwnd child = this->Child(frame, "enfant");
  const Hwnd grandchild = this->Child(child, "petit-enfant");
  const Hwnd dialog = this->Owned(frame, "boîte");
  const Hwnd button = this->Child(dialog, "OK");
  User32& u = this->user32();
  EXPECT_EQ(u.SendMessageA(frame, WM_CLOSE, 0, 0), 0);
  for (Hwnd h : {frame, child, grandchild, dialog, button})
    EXPECT_FALSE(this->desk_.Exists(h));
  // Each window's destruction completes after that of everything it owns or
  // contains.
  EXPECT_EQ(this->desk_.Destroyed(),
            (std::vector<Hwnd>{button, dialog, grandchild, child, frame}));
  EXPECT_EQ(u.SendMessageA(frame, WM_CLOSE, 0, 0), 0);
}

TYPED_TEST_P(WindowContract, AWindowThatRefusesToCloseStays) {
  const Hwnd frame = this->desk_.Create({"cadre", 0, 0, true, 0, true});
  const Hwnd child = this->Child(frame);
  this->user32().SendMessageA(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(this->desk_.Exists(frame));
  EXPECT_TRUE(this->desk_.Exists(child));
  EXPECT_TRUE(this->desk_.Destroyed().empty());
}

REGISTER_TYPED_TEST_SUITE_P(WindowContract,
                            ANewTopLevelWindowStandsAboveTheOthers,
                            ChildrenStandInTheOrderTheyWereMade,
                            OwnerAndParentAreTwoRelations,
                            StylesShowTheWindowsState,
                            VisibilityFollowsParentsNotOwners,
                            TitlesGoIntoAFixedBuffer,
                            FindsTopLevelWindowsByClassAndTitle,
                            TheDrawingLockHoldsOneWindowAtATime,
                            ACloseRequestDestroysOwnedWindowsThenChildren,
                            AWindowThatRefusesToCloseStays);

}  // namespace win32::testing

#endif  // K57260_WIN32_TESTING_WINDOW_CONTRACT_H_
