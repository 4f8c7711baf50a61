/*
 * Drives a WindowManager through its user32 functions, keyboard and observer, and checks results,
 * Z-order, the event log and what behaviours and observers hear. The fixture holds the manager and
 * builds windows through Make and Child, whose handles the tests pass back to the calls they
 * check. Many tests walk a table of cases in a loop, with SCOPED_TRACE naming the failing row.
 * Some tables share windows whose state carries from row to row, notably the drawing lock and
 * observer ones, so the order of their rows matters.
 */
#include "sim/windows/window_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "automation/error.h"

namespace sim::windows {
namespace {

using ::testing::ElementsAre;
using win32::Hwnd;
using Kind = WindowEvent::Kind;

// GoogleTest builds a new fixture for each test, so no window, event, lock or foreground carries
// over from one test to the next.
class WindowManagerTest : public ::testing::Test {
 protected:
  // Windows are visible unless a test says otherwise. Owner and parent go to Create unchecked, so
  // a test can pass both, or a handle that does not exist, to provoke the InternalError.
  Hwnd Make(const std::string& class_name, const std::string& title,
            Hwnd owner = 0, Hwnd parent = 0, bool visible = true,
            int32_t ex_style = 0) {
    NewWindow new_window;
    new_window.class_name = class_name;
    new_window.title = title;
    new_window.owner = owner;
    new_window.parent = parent;
    new_window.visible = visible;
    new_window.ex_style = ex_style;
    return wm_.Create(std::move(new_window));
  }
  // The owner stays 0 because Create refuses a window with both an owner and a parent.
  Hwnd Child(Hwnd parent, const std::string& title = "") {
    return Make("Static", title, 0, parent);
  }
  // The windows above `from`, nearest first, as GetWindow(…, GW_HWNDPREV) walks
  // them.
  std::vector<Hwnd> Above(Hwnd from) {
    std::vector<Hwnd> found;
    // The walk starts one above `from`, so `from` itself is left out, and it ends at the top
    // window, where GetWindow answers 0.
    for (Hwnd h = wm_.GetWindow(from, win32::GW_HWNDPREV); h != 0;
         h = wm_.GetWindow(h, win32::GW_HWNDPREV)) {
      found.push_back(h);
    }
    return found;
  }
  // Keeps the order of the log, oldest first, so a test can compare the sequence in which several
  // windows were reached and not just the set of them.
  std::vector<Hwnd> EventsOf(Kind kind) {
    std::vector<Hwnd> found;
    for (const WindowEvent& e : wm_.Events()) {
      if (e.kind == kind) found.push_back(e.window);
    }
    return found;
  }
  // Closes the window's children depth first and then the window, asking each
  // one with a close request, the way a caller that cleans up a window tree
  // does.
  void CloseTree(Hwnd window) {
    // The search restarts from the top child each round because the child just closed is gone and
    // can no longer serve as the place to go on from. The loop ends when no child is left, so it
    // needs children that accept the close request: one that refused would be found again every
    // time.
    for (Hwnd c = wm_.FindWindowExA(window, 0, std::nullopt, std::nullopt);
         c != 0; c = wm_.FindWindowExA(window, 0, std::nullopt, std::nullopt)) {
      CloseTree(c);
    }
    // The window comes after its children so that each of them gets a close request of its own.
    // Closed first, it would take them along through destruction, with no message sent to them.
    wm_.SendMessageA(window, win32::WM_CLOSE, 0, 0);
  }

  WindowManager wm_;
};

TEST_F(WindowManagerTest,
       GetWindowPrev_WindowsCreatedAfterMain_WalkedNearestFirst) {
  const Hwnd main = Make("XLMAIN", "Microsoft Excel");
  const Hwnd other = Make("Notepad", "notes");
  const Hwnd dialog = Make("#32770", "Format Cells", main);
  const Hwnd box = Make("#32770", "Microsoft Excel", dialog);

  // Main was made first and lies at the bottom, so walking up from it gives the reverse of
  // TopLevel without main.
  EXPECT_THAT(Above(main), ElementsAre(other, dialog, box));
  EXPECT_THAT(wm_.TopLevel(), ElementsAre(box, dialog, other, main));
}

TEST_F(WindowManagerTest,
       SetForegroundWindow_OwnerOfDialogs_RisesWithOwnedWindowsAbove) {
  const Hwnd main = Make("XLMAIN", "Microsoft Excel");
  const Hwnd dialog = Make("#32770", "Format Cells", main);
  const Hwnd box = Make("#32770", "Microsoft Excel", dialog);
  const Hwnd other = Make("Notepad", "notes");

  // Before the call the order is other, box, dialog, main. Raising main must lift box and dialog
  // too, in their old order, or main would cover windows it owns; box is owned only indirectly,
  // through dialog.
  EXPECT_NE(wm_.SetForegroundWindow(main), 0);

  EXPECT_EQ(wm_.Foreground(), main);
  EXPECT_THAT(wm_.TopLevel(), ElementsAre(box, dialog, main, other));
  EXPECT_THAT(Above(main), ElementsAre(dialog, box));
}

TEST_F(WindowManagerTest,
       SetForegroundWindow_ChildOrMissing_TopLevelOrFailure) {
  const Hwnd main = Make("XLMAIN", "Microsoft Excel");
  const Hwnd other = Make("Notepad", "notes");
  const Hwnd child = Child(main);

  // A child cannot be in the foreground itself: its top-level window takes its place and also
  // rises above other, which was on top until now.
  EXPECT_NE(wm_.SetForegroundWindow(child), 0);
  EXPECT_EQ(wm_.Foreground(), main);
  EXPECT_THAT(wm_.TopLevel(), ElementsAre(main, other));

  // A failed call must leave the earlier foreground window as it was, which the last check
  // confirms.
  EXPECT_EQ(wm_.SetForegroundWindow(0), 0);
  EXPECT_EQ(wm_.SetForegroundWindow(0x7fffffff), 0);
  EXPECT_EQ(wm_.Foreground(), main);
}

TEST_F(WindowManagerTest, GetWindow_EachRelation_AnswersAsWindows) {
  const Hwnd main = Make("XLMAIN", "Microsoft Excel");
  const Hwnd dialog = Make("#32770", "Format Cells", main);
  const Hwnd first_child = Child(dialog, "OK");  // created first: on top
  const Hwnd second_child = Child(dialog, "Cancel");
  // Made and destroyed at once, to have a handle that was valid before. It also leaves the top
  // level as just dialog above main, which the rows below count on.
  const Hwnd gone = Make("Static", "gone");
  wm_.Destroy(gone);

  struct Case {
    const char* name;
    Hwnd window;
    uint32_t command;
    Hwnd expected;
  };
  // Relations stay within one sibling list: first, last, next and previous of a top-level window
  // run over top-level windows, those of a child over its parent's children. GW_OWNER answers 0
  // for a child although it has a parent, which is where it differs from GetParent.
  const Case cases[] = {
      {"first top-level", main, win32::GW_HWNDFIRST, dialog},
      {"last top-level", dialog, win32::GW_HWNDLAST, main},
      {"below the dialog", dialog, win32::GW_HWNDNEXT, main},
      {"below the bottom", main, win32::GW_HWNDNEXT, 0},
      {"above the top", dialog, win32::GW_HWNDPREV, 0},
      {"owner of the dialog", dialog, win32::GW_OWNER, main},
      {"owner of an unowned window", main, win32::GW_OWNER, 0},
      {"owner of a child", first_child, win32::GW_OWNER, 0},
      {"top child", dialog, win32::GW_CHILD, first_child},
      {"no child", main, win32::GW_CHILD, 0},
      {"sibling below a child", first_child, win32::GW_HWNDNEXT, second_child},
      {"sibling above a child", second_child, win32::GW_HWNDPREV, first_child},
      {"unknown relation", dialog, 6, 0},
      {"destroyed window", gone, win32::GW_HWNDNEXT, 0},
      {"no window", 0, win32::GW_HWNDFIRST, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wm_.GetWindow(c.window, c.command), c.expected);
  }
}

TEST_F(WindowManagerTest, GetParent_OwnedChildOrNeither_OwnerParentOrZero) {
  const Hwnd main = Make("XLMAIN", "Microsoft Excel");
  const Hwnd dialog = Make("#32770", "Format Cells", main);
  const Hwnd button = Child(dialog, "OK");
  const Hwnd nested = Child(button);
  // A window that names a child as its owner is owned by the child's top-level
  // window.
  const Hwnd owned_by_child = Make("#32770", "Owned", button);

  struct Case {
    const char* name;
    Hwnd window;
    Hwnd expected;
  };
  // One call answers two relations: the owner for a top-level window, the parent for a child. The
  // row for owned_by_child expects dialog and not button, since ownership is moved up to the
  // top-level window at creation.
  const Case cases[] = {
      {"owned top-level window: its owner", dialog, main},
      {"child window: its parent", button, dialog},
      {"grandchild: its parent", nested, button},
      {"owner given as a child", owned_by_child, dialog},
      {"unowned top-level window", main, 0},
      {"no window", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wm_.GetParent(c.window), c.expected);
  }
}

TEST_F(WindowManagerTest, GetWindowLongA_StylesAndState_BitsAsWindowsReports) {
  const Hwnd main = Make("XLMAIN", "Microsoft Excel");
  const Hwnd dialog =
      Make("#32770", "Format Cells", main, 0, true, win32::WS_EX_DLGMODALFRAME);
  const Hwnd hidden = Make("Static", "", 0, 0, false);
  const Hwnd child = Child(dialog);
  // The maximised bit is not part of the style given at creation; the manager has to derive it
  // from the placement when it is asked.
  wm_.ShowWindow(main, win32::SW_SHOWMAXIMIZED);

  struct Case {
    const char* name;
    Hwnd window;
    int32_t index;
    int32_t mask;
    int32_t expected;
  };
  // The mask picks out the bits a row is about, so other style bits cannot disturb it. The
  // maximised row masks both placement bits to show that the minimised one is clear. A mask of -1
  // keeps every bit, so the last two rows demand a plain 0.
  const Case cases[] = {
      {"dialog: modal frame", dialog, win32::GWL_EXSTYLE,
       win32::WS_EX_DLGMODALFRAME, win32::WS_EX_DLGMODALFRAME},
      {"main window: no modal frame", main, win32::GWL_EXSTYLE,
       win32::WS_EX_DLGMODALFRAME, 0},
      {"visible window", dialog, win32::GWL_STYLE, win32::WS_VISIBLE,
       win32::WS_VISIBLE},
      {"hidden window", hidden, win32::GWL_STYLE, win32::WS_VISIBLE, 0},
      {"maximised window", main, win32::GWL_STYLE,
       win32::WS_MAXIMIZE | win32::WS_MINIMIZE, win32::WS_MAXIMIZE},
      {"child window", child, win32::GWL_STYLE, win32::WS_CHILD,
       win32::WS_CHILD},
      {"top-level window", dialog, win32::GWL_STYLE, win32::WS_CHILD, 0},
      {"other index", dialog, -21, -1, 0},
      {"no window", 0, win32::GWL_EXSTYLE, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wm_.GetWindowLongA(c.window, c.index) & c.mask, c.expected);
  }
}

TEST_F(WindowManagerTest,
       GetWindowTextA_TitlesIntoPrefilledBuffer_CopiedCountedTerminated) {
  struct Case {
    const char* name;
    std::string title;
    size_t buffer_size;
    int32_t max_count;
    int32_t expected_count;
  };
  // One single-byte letter followed by 200 two-byte ones, 401 bytes in UTF-8. The odd first byte
  // makes a cut at an even length fall inside a character.
  const std::string accented = "x" + [] {
    std::string s;
    for (int i = 0; i < 200; ++i) s += "é";
    return s;
  }();
  // One byte is kept for the terminator, so 255 leaves 254 for text. In the accented row 254 bytes
  // would be x, 126 whole characters and half of another, so the count drops to 1 + 252 = 253.
  // Counts are bytes: the ten letters of the other accented title, two of them double, give 12.
  // The smaller of buffer size and max_count is the limit, hence 4 for a buffer of 5.
  const Case cases[] = {
      {"short title", "Format Cells", 255, 255, 12},
      {"empty title", "", 255, 255, 0},
      {"title longer than the buffer", std::string(300, 'T'), 255, 255, 254},
      {"cut never splits a character", accented, 255, 255, 253},
      {"accented title counts its bytes", "Propriétés", 255, 255, 12},
      {"buffer smaller than announced", "Format Cells", 5, 255, 4},
      {"no room at all", "Format Cells", 255, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Hwnd h = Make("#32770", c.title);
    // The filler makes it visible afterwards which bytes the call wrote.
    std::string buffer(c.buffer_size, 'a');

    const int32_t n = wm_.GetWindowTextA(h, buffer, c.max_count);

    // An assertion that stops the test, because the checks below use n as an index and a length.
    ASSERT_EQ(n, c.expected_count);
    EXPECT_EQ(buffer.size(), c.buffer_size);
    EXPECT_EQ(buffer.substr(0, n), c.title.substr(0, n));
    if (c.max_count > 0) {
      EXPECT_EQ(buffer[n], '\0');
      // Nothing past the terminator may change. For the short title that leaves 255 - 12 - 1 = 242
      // filler bytes.
      EXPECT_EQ(buffer.substr(n + 1), std::string(c.buffer_size - n - 1, 'a'));
    } else {
      // With a max_count of 0 there is no room even for the terminator, so the buffer must stay as
      // it was.
      EXPECT_EQ(buffer, std::string(c.buffer_size, 'a'));
    }
  }
}

TEST_F(WindowManagerTest, GetWindowTextA_NoWindow_ZeroAndBufferUntouched) {
  std::string buffer(255, 'a');
  // Not even a terminator is written when the window does not exist, so a caller that ignores the
  // 0 still reads its old bytes.
  EXPECT_EQ(wm_.GetWindowTextA(0x12345, buffer, 255), 0);
  EXPECT_EQ(buffer, std::string(255, 'a'));
}

TEST_F(WindowManagerTest,
       IsWindowVisible_ParentsAndOwners_ChildrenFollowParentsOnly) {
  const Hwnd hidden_main = Make("XLMAIN", "Microsoft Excel", 0, 0, false);
  const Hwnd child_of_hidden = Child(hidden_main);
  const Hwnd owned_by_hidden = Make("#32770", "Format Cells", hidden_main);
  const Hwnd hidden_owned = Make("#32770", "Hidden", hidden_main, 0, false);

  EXPECT_EQ(wm_.IsWindowVisible(hidden_main), 0);
  EXPECT_EQ(wm_.IsWindowVisible(child_of_hidden), 0);
  // A hidden owner does not hide what it owns, while a hidden parent does hide its children.
  EXPECT_NE(wm_.IsWindowVisible(owned_by_hidden), 0);
  EXPECT_EQ(wm_.IsWindowVisible(hidden_owned), 0);
  EXPECT_EQ(wm_.IsWindowVisible(0), 0);

  // The child's own flag was set all along, so showing the parent is enough to make it visible.
  wm_.SetVisible(hidden_main, true);
  EXPECT_NE(wm_.IsWindowVisible(child_of_hidden), 0);
}

TEST_F(WindowManagerTest, FindWindowA_ClassAndTitle_TopmostMatchIgnoringCase) {
  const Hwnd first =
      Make("XLMAIN", "Microsoft Excel - Facture.xls", 0, 0, false);
  const Hwnd second = Make("XLMAIN", "Microsoft Excel");
  // Gives the search for class Static something it could wrongly find: a child window, which
  // FindWindowA must not return.
  Child(second);
  const Hwnd balloon = Make("MSOBALLOON", "");

  struct Case {
    const char* name;
    std::optional<std::string> class_name;
    std::optional<std::string> title;
    Hwnd expected;
  };
  // A missing name matches anything, whereas an empty title matches just a window without one.
  // Names are compared whole, ignoring letter case, so XLMAIN2 does not find XLMAIN. From the top
  // the order is balloon, second, first, so second wins for the shared class.
  const Case cases[] = {
      {"class: topmost of two", "XLMAIN", std::nullopt, second},
      {"class in other letter case", "xlmain", std::nullopt, second},
      {"hidden windows are found", "XLMAIN", "Microsoft Excel - Facture.xls",
       first},
      {"title in other letter case", std::nullopt, "MICROSOFT EXCEL", second},
      {"empty title matches an untitled window", std::nullopt, "", balloon},
      {"anything: the top window", std::nullopt, std::nullopt, balloon},
      {"child windows are not top-level", "Static", std::nullopt, 0},
      {"no such class", "OpusApp", std::nullopt, 0},
      {"near miss of a class", "XLMAIN2", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wm_.FindWindowA(c.class_name, c.title), c.expected);
  }
}

TEST_F(WindowManagerTest, FindWindowExA_ChildAfter_EnumeratesChildrenInZOrder) {
  const Hwnd main = Make("XLMAIN", "Microsoft Excel");
  // Each child is made below the ones before it.
  const Hwnd top = Make("Button", "OK", 0, main);
  const Hwnd middle = Make("Static", "text", 0, main);
  const Hwnd bottom = Make("Button", "Cancel", 0, main);
  const Hwnd other = Make("Notepad", "notes");

  std::vector<Hwnd> all;
  // Here the windows survive, so each child found is passed back as the place to go on from;
  // passing 0 each time would return the top child forever.
  for (Hwnd c = wm_.FindWindowExA(main, 0, std::nullopt, std::nullopt); c != 0;
       c = wm_.FindWindowExA(main, c, std::nullopt, std::nullopt)) {
    all.push_back(c);
  }
  EXPECT_THAT(all, ElementsAre(top, middle, bottom));
  // The search starts below `top`, which is itself a Button, so the next one of that class is the
  // answer.
  EXPECT_EQ(wm_.FindWindowExA(main, top, "button", std::nullopt), bottom);
  EXPECT_EQ(wm_.FindWindowExA(main, 0, std::nullopt, "text"), middle);
  EXPECT_EQ(wm_.FindWindowExA(main, other, std::nullopt, std::nullopt),
            0);  // not a child
  // Parent 0 means the top-level windows. Their order is other, main, so main follows other.
  EXPECT_EQ(wm_.FindWindowExA(0, other, std::nullopt, std::nullopt),
            main);  // the desktop's
  EXPECT_EQ(wm_.FindWindowExA(0x7fffffff, 0, std::nullopt, std::nullopt), 0);
}

TEST_F(WindowManagerTest,
       SendMessageA_CloseRequest_DestroysOwnedAndChildrenDepthFirst) {
  std::vector<std::string> destroyed;
  auto make = [&](const std::string& title, Hwnd owner, Hwnd parent) {
    NewWindow new_window;
    new_window.class_name = "Static";
    new_window.title = title;
    new_window.owner = owner;
    new_window.parent = parent;
    // The title is captured by value because the callback runs long after make has returned and
    // its parameter is gone.
    new_window.behaviour.on_destroyed = [&destroyed, title] {
      destroyed.push_back(title);
    };
    return wm_.Create(std::move(new_window));
  };
  const Hwnd main = Make("XLMAIN", "Microsoft Excel");
  const Hwnd dialog = make("dialog", main, 0);
  const Hwnd box = make("box", dialog, 0);
  const Hwnd pane = make("pane", 0, dialog);
  make("button", 0, pane);
  make("box text", 0, box);
  // Both the lock and the foreground are put on windows about to be destroyed, to show that the
  // manager lets go of them and does not keep dead handles.
  wm_.LockWindowUpdate(pane);
  wm_.SetForegroundWindow(box);

  EXPECT_EQ(wm_.SendMessageA(dialog, win32::WM_CLOSE, 0, 0), 0);

  // Owned windows go before children, and each window after everything below it: box with its text
  // first, then pane with its button, then dialog. The callbacks are heard in the same order.
  EXPECT_THAT(destroyed,
              ElementsAre("box text", "box", "button", "pane", "dialog"));
  EXPECT_FALSE(wm_.Exists(dialog));
  EXPECT_FALSE(wm_.Exists(box));
  EXPECT_THAT(wm_.TopLevel(), ElementsAre(main));
  EXPECT_EQ(wm_.DrawingLock(), 0u);
  EXPECT_EQ(wm_.Foreground(), main);  // back to the nearest surviving owner
}

TEST_F(WindowManagerTest,
       SendMessageA_WindowRefusingClose_SurvivesAndIsAskedAgain) {
  int asked = 0;
  NewWindow new_window;
  new_window.class_name = "#32770";
  new_window.title = "Save changes?";
  // Returning false refuses the close. The window and its child stay, and a later request asks
  // again because the refusal is not remembered.
  new_window.behaviour.on_close = [&asked] {
    ++asked;
    return false;
  };
  const Hwnd stubborn = wm_.Create(std::move(new_window));
  const Hwnd child = Child(stubborn);

  wm_.SendMessageA(stubborn, win32::WM_CLOSE, 0, 0);
  wm_.SendMessageA(stubborn, win32::WM_CLOSE, 0, 0);

  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(wm_.Exists(stubborn));
  EXPECT_TRUE(wm_.Exists(child));
}

TEST_F(WindowManagerTest, SendMessageA_OtherMessageOrNoWindow_NothingHappens) {
  const Hwnd main = Make("XLMAIN", "Microsoft Excel");
  EXPECT_EQ(wm_.SendMessageA(main, 0x0112, 0, 0), 0);  // not a close request
  EXPECT_TRUE(wm_.Exists(main));
  // A missing window gives the same 0 as a message that was handled, so the result does not tell a
  // caller whether anything was reached.
  EXPECT_EQ(wm_.SendMessageA(0x7fffffff, win32::WM_CLOSE, 0, 0), 0);
}

TEST_F(WindowManagerTest,
       CloseTree_ThreeNestedLevels_EachAskedAfterItsDescendants) {
  const Hwnd root = Make("MSOBALLOON", "");
  const Hwnd a = Child(root);
  const Hwnd a1 = Child(a);
  const Hwnd a11 = Child(a1);
  const Hwnd b = Child(root);
  const Hwnd b1 = Child(b);
  wm_.ClearEvents();

  CloseTree(root);

  // Children are found from the top of the Z-order: a, created first, first.
  EXPECT_THAT(EventsOf(Kind::kMessage), ElementsAre(a11, a1, a, b1, b, root));
  // Both lists agree because each window has no children left when its own request arrives, so one
  // request destroys exactly one window.
  EXPECT_THAT(EventsOf(Kind::kDestroyed), ElementsAre(a11, a1, a, b1, b, root));
  EXPECT_TRUE(wm_.TopLevel().empty());
}

TEST_F(WindowManagerTest, LockWindowUpdate_Sequence_OneWindowAtATime) {
  const Hwnd main = Make("XLMAIN", "Microsoft Excel");
  const Hwnd other = Make("Notepad", "notes");
  struct Step {
    const char* name;
    Hwnd window;
    int32_t expected_result;
    Hwnd expected_lock;
  };
  // Each step starts from the lock the one before left behind. A refused lock and a missing window
  // both return 0 and leave the lock alone, while releasing returns 1 even when nothing is locked.
  const Step steps[] = {
      {"lock the main window", main, 1, main},
      {"a second window cannot take the lock", other, 0, main},
      {"nor can the same window take it again", main, 0, main},
      {"0 releases", 0, 1, 0},
      {"releasing twice is harmless", 0, 1, 0},
      {"no such window", 0x7fffffff, 0, 0},
      {"the other window now can", other, 1, other},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(wm_.LockWindowUpdate(s.window), s.expected_result);
    EXPECT_EQ(wm_.DrawingLock(), s.expected_lock);
  }
}

TEST_F(WindowManagerTest, ShowWindow_Commands_VisibilityPlacementAndBehaviour) {
  struct Case {
    const char* name;
    std::vector<int32_t> before;
    int32_t command;
    int32_t expected_result;  // nonzero when the window was visible before
    bool expected_visible;
    Placement expected_placement;
  };
  // Each row first runs its `before` commands on a new visible window in the normal placement.
  // Minimising from maximised is remembered, so SW_RESTORE returns there, but SW_RESTORE on a
  // window that is maximised now makes it normal. Hiding and SW_SHOW leave the placement alone,
  // and SW_FORCEMINIMIZE changes it without showing the window.
  const Case cases[] = {
      {"hide a visible window",
       {},
       win32::SW_HIDE,
       1,
       false,
       Placement::kNormal},
      {"maximise", {}, win32::SW_SHOWMAXIMIZED, 1, true, Placement::kMaximized},
      {"minimise", {}, win32::SW_SHOWMINIMIZED, 1, true, Placement::kMinimized},
      {"show a hidden window",
       {win32::SW_HIDE},
       win32::SW_SHOW,
       0,
       true,
       Placement::kNormal},
      {"show keeps the placement",
       {win32::SW_SHOWMAXIMIZED, win32::SW_HIDE},
       win32::SW_SHOW,
       0,
       true,
       Placement::kMaximized},
      {"restore a minimised window",
       {win32::SW_SHOWMINIMIZED},
       win32::SW_RESTORE,
       1,
       true,
       Placement::kNormal},
      {"restore goes back to maximised",
       {win32::SW_SHOWMAXIMIZED, win32::SW_MINIMIZE},
       win32::SW_RESTORE,
       1,
       true,
       Placement::kMaximized},
      {"restore a maximised window",
       {win32::SW_SHOWMAXIMIZED},
       win32::SW_RESTORE,
       1,
       true,
       Placement::kNormal},
      {"normal",
       {win32::SW_SHOWMAXIMIZED},
       win32::SW_SHOWNORMAL,
       1,
       true,
       Placement::kNormal},
      {"hidden window minimised for good",
       {win32::SW_HIDE},
       win32::SW_FORCEMINIMIZE,
       0,
       false,
       Placement::kMinimized},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> seen;
    NewWindow new_window;
    new_window.class_name = "XLMAIN";
    new_window.visible = true;
    // The callback refers to a vector that lives for one round of the loop, while the window stays
    // open in the manager. That holds because no later round shows this window and the manager
    // drops open windows without running their behaviour.
    new_window.behaviour.on_show = [&seen](int32_t command) {
      seen.push_back(command);
    };
    const Hwnd h = wm_.Create(std::move(new_window));
    for (int32_t command : c.before) wm_.ShowWindow(h, command);
    // Forgets the preparing commands, so the check below sees just the command under test.
    seen.clear();

    // The result reports visibility before the call, not success: hiding a visible window gives
    // nonzero, showing a hidden one gives 0. Just zero or nonzero is compared.
    EXPECT_EQ(wm_.ShowWindow(h, c.command) != 0, c.expected_result != 0);

    EXPECT_EQ(wm_.IsWindowVisible(h) != 0, c.expected_visible);
    EXPECT_EQ(wm_.PlacementOf(h), c.expected_placement);
    EXPECT_THAT(seen, ElementsAre(c.command));
  }
}

TEST_F(WindowManagerTest, ShowWindow_UnknownCommandOrNoWindow_NothingChanges) {
  bool told = false;
  NewWindow new_window;
  new_window.class_name = "XLMAIN";
  new_window.visible = true;
  new_window.behaviour.on_show = [&told](int32_t) { told = true; };
  const Hwnd h = wm_.Create(std::move(new_window));

  // This window is visible, yet the result is 0: an unknown command is turned down before
  // visibility is reported and before on_show is told.
  EXPECT_EQ(wm_.ShowWindow(h, 42), 0);
  EXPECT_EQ(wm_.ShowWindow(0x7fffffff, win32::SW_HIDE), 0);

  EXPECT_FALSE(told);
  EXPECT_NE(wm_.IsWindowVisible(h), 0);
}

TEST_F(WindowManagerTest, SendKeys_ForegroundWindow_ReceivesKeysOthersDoNot) {
  std::vector<std::string> main_keys;
  std::vector<std::string> other_keys;
  auto make = [&](std::vector<std::string>& sink) {
    NewWindow new_window;
    new_window.class_name = "XLMAIN";
    new_window.behaviour.on_keys = [&sink](const std::string& keys) {
      sink.push_back(keys);
    };
    return wm_.Create(std::move(new_window));
  };
  const Hwnd main = make(main_keys);
  make(other_keys);

  // These keys are not held back for the window that comes to the foreground next, so main hears
  // {ESC} once, from the later call.
  wm_.SendKeys("{ESC}", true);  // nothing in the foreground yet: lost
  wm_.SetForegroundWindow(main);
  wm_.SendKeys("{ESC}", true);
  // Not waiting makes no difference: the keys have reached on_keys by the time the call returns.
  wm_.SendKeys("abc", false);

  EXPECT_THAT(main_keys, ElementsAre("{ESC}", "abc"));
  EXPECT_TRUE(other_keys.empty());
  EXPECT_EQ(wm_.Events().front(), (WindowEvent{Kind::kCreated, main, 0, ""}));
}

// A long session: the log keeps the most recent events only, oldest first,
// however many windows came and went.
TEST_F(WindowManagerTest, Events_ManyMoreThanTheLimit_LastOnesKeptInOrder) {
  const size_t limit = WindowManager::kEventLogLimit;
  std::vector<Hwnd> made;
  // With a limit of 1024 this makes 1027 windows and 2054 events, so the log has wrapped around
  // and dropped the oldest 1030.
  for (size_t i = 0; i < limit + 3; ++i) {  // two events each
    made.push_back(Make("Static", "w"));
    wm_.Destroy(made.back());
  }
  const std::vector<WindowEvent> events = wm_.Events();
  ASSERT_EQ(events.size(), limit);
  // 2 * (limit + 3) events recorded: the first limit + 6 are gone.
  const size_t first_kept = (limit + 6) / 2;
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    const Kind kind = i % 2 == 0 ? Kind::kCreated : Kind::kDestroyed;
    EXPECT_EQ(events[i], (WindowEvent{kind, made[first_kept + i / 2], 0, ""}));
  }

  // Clearing a log that has wrapped must also reset where it starts, or the next event would come
  // back among old ones or out of place.
  wm_.ClearEvents();
  EXPECT_TRUE(wm_.Events().empty());
  const Hwnd after = Make("Static", "w");
  EXPECT_EQ(wm_.Events(),
            (std::vector<WindowEvent>{{Kind::kCreated, after, 0, ""}}));
}

TEST_F(WindowManagerTest, Create_AfterDestroy_HandlesNeverReused) {
  std::vector<Hwnd> seen;
  for (int i = 0; i < 5; ++i) {
    const Hwnd h = Make("Static", "w");
    EXPECT_NE(h, 0u);
    seen.push_back(h);
    wm_.Destroy(h);
  }
  // Sorting puts equal handles side by side, which std::unique needs; it returns the end when it
  // finds no duplicate.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_FALSE(wm_.Exists(seen.front()));
}

TEST_F(WindowManagerTest, Create_OwnedAndChildOrMissingOwner_CallerBug) {
  const Hwnd main = Make("XLMAIN", "Microsoft Excel");
  EXPECT_THROW(Make("Static", "both", main, main), automation::InternalError);
  EXPECT_THROW(Make("Static", "orphan", 0x7fffffff), automation::InternalError);
  // The refused windows must leave no trace in the Z-order, so Create has to check before it
  // enters anything.
  EXPECT_THAT(wm_.TopLevel(), ElementsAre(main));
}

TEST_F(WindowManagerTest,
       Destroy_BehaviourDestroyingMore_SeesDesktopAfterDestruction) {
  const Hwnd main = Make("XLMAIN", "Microsoft Excel");
  const Hwnd other = Make("Notepad", "notes");
  bool main_gone_when_told = false;
  NewWindow new_window;
  new_window.class_name = "Static";
  new_window.parent = main;
  // Runs while Destroy(main) is still under way and calls Destroy again. This works because the
  // whole tree has left the tables before the first callback runs, so the inner call meets a
  // consistent desktop.
  new_window.behaviour.on_destroyed = [&] {
    main_gone_when_told = !wm_.Exists(main);
    wm_.Destroy(other);
  };
  wm_.Create(std::move(new_window));

  wm_.Destroy(main);

  EXPECT_TRUE(main_gone_when_told);
  EXPECT_TRUE(wm_.TopLevel().empty());
}

// What an observer is told, each with what it reads back at that moment.
class RecordingObserver : public WindowObserver {
 public:
  explicit RecordingObserver(WindowManager& wm) : wm_(wm) {}
  void OnCreated(Hwnd window) override { Note("created", window); }
  void OnChanged(Hwnd window) override { Note("changed", window); }
  // There is no title or style left to read here, so it checks that the window is gone; one still
  // in the tables adds words that no expected entry has.
  void OnDestroyed(Hwnd window) override {
    heard.push_back("destroyed " + std::to_string(window) +
                    (wm_.Exists(window) ? " still there" : ""));
  }
  std::vector<std::string> heard;

 private:
  // Builds one line per notification: what happened, the handle, the quoted title, then a word for
  // each state bit that is set, in a fixed order that the expected strings must follow.
  void Note(const char* what, Hwnd window) {
    const int32_t style = wm_.GetWindowLongA(window, win32::GWL_STYLE);
    heard.push_back(std::string(what) + " " + std::to_string(window) + " \"" +
                    wm_.Title(window) + "\"" +
                    ((style & win32::WS_VISIBLE) ? " visible" : "") +
                    ((style & win32::WS_MINIMIZE) ? " minimized" : "") +
                    ((style & win32::WS_MAXIMIZE) ? " maximized" : ""));
  }
  WindowManager& wm_;
};

TEST_F(WindowManagerTest, Observer_EachChange_ToldAfterItIsMade) {
  // Made before the observer is attached and destroyed after it is detached, so this window must
  // not turn up in anything heard.
  const Hwnd before = Make("XLMAIN", "not heard of");
  RecordingObserver observer(wm_);
  wm_.SetObserver(&observer);
  const Hwnd main = Make("XLMAIN", "Microsoft Excel", 0, 0, false);
  const std::string m = std::to_string(main);

  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> heard;
  };
  // The rows build on one another: the title set in one is expected in those after it, and the
  // window is still minimised when hidden. The first row does nothing because main was created
  // after the observer was attached and that entry is already waiting. An empty list means that a
  // call which changes nothing tells nobody.
  const Case cases[] = {
      {"created", [] {}, {"created " + m + " \"Microsoft Excel\""}},
      {"shown",
       [&] { wm_.SetVisible(main, true); },
       {"changed " + m + " \"Microsoft Excel\" visible"}},
      {"shown again: nothing changed", [&] { wm_.SetVisible(main, true); }, {}},
      {"titled",
       [&] { wm_.SetTitle(main, "Microsoft Excel - a.xls"); },
       {"changed " + m + " \"Microsoft Excel - a.xls\" visible"}},
      {"same title",
       [&] { wm_.SetTitle(main, "Microsoft Excel - a.xls"); },
       {}},
      {"maximised",
       [&] { wm_.ShowWindow(main, win32::SW_SHOWMAXIMIZED); },
       {"changed " + m + " \"Microsoft Excel - a.xls\" visible maximized"}},
      {"minimised",
       [&] { wm_.ShowWindow(main, win32::SW_MINIMIZE); },
       {"changed " + m + " \"Microsoft Excel - a.xls\" visible minimized"}},
      {"hidden",
       [&] { wm_.ShowWindow(main, win32::SW_HIDE); },
       {"changed " + m + " \"Microsoft Excel - a.xls\" minimized"}},
      {"an unknown command", [&] { wm_.ShowWindow(main, 12); }, {}},
      {"a window that does not exist",
       [&] {
         wm_.SetVisible(0x7fffffff, true);
         wm_.SetTitle(0x7fffffff, "x");
         wm_.ShowWindow(0x7fffffff, win32::SW_SHOW);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(observer.heard, c.heard);
    // Leaves each row with just its own notifications.
    observer.heard.clear();
  }

  // Destroyed in the order of destruction, each gone when told, before the
  // behaviours run.
  const Hwnd dialog = Make("#32770", "Format Cells", main);
  const Hwnd button = Child(dialog, "OK");
  // Drops the entries for the creation of dialog and button, leaving the destruction on its own.
  observer.heard.clear();
  std::vector<std::string> heard_by_behaviour;
  WindowBehaviour behaviour;
  // Copies what the observer has heard at the moment main's behaviour runs. If that is already the
  // full list, the observer was told of all three windows before this behaviour started.
  behaviour.on_destroyed = [&] { heard_by_behaviour = observer.heard; };
  wm_.SetBehaviour(main, std::move(behaviour));
  wm_.Destroy(main);
  const std::vector<std::string> destroyed = {
      "destroyed " + std::to_string(button),
      "destroyed " + std::to_string(dialog), "destroyed " + m};
  EXPECT_EQ(observer.heard, destroyed);
  EXPECT_EQ(heard_by_behaviour, destroyed);

  observer.heard.clear();
  // Detached while the observer still exists, since the manager keeps a plain pointer to it.
  wm_.SetObserver(nullptr);
  wm_.Destroy(before);
  EXPECT_TRUE(observer.heard.empty());
}

}  // namespace
}  // namespace sim::windows
