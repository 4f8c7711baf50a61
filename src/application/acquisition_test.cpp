/*
 * Runs the acquisition procedures against a simulated desktop and compares the module state with
 * what that desktop recorded. The tests share the fixture's `state_`, `platform_` and `desktop_`:
 * the procedures write the application reference and window handle into `state_`, and the checks
 * then read the drawing lock, the window placement or the event list. `StartExcel` also fills
 * `state_`, so a test of attaching or starting clears it first to prove that the procedure found
 * the instance itself. Events accumulate, so tests that check them clear the list just before the
 * call under test.
 */
#include "application/acquisition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "application/testing/desktop_fixture.h"
#include "automation/error.h"
#include "automation/error_testing.h"
#include "core/api.h"
#include "sim/windows/user_interface.h"
#include "sim/windows/window_manager.h"

namespace k57260 {
namespace {

using automation::Error;
using sim::windows::WindowEvent;
using win32::Hwnd;

// Adds window helpers to the desktop fixture. Handles are read back from `state_` at each call, so
// `Main()` follows whatever the last acquisition stored.
class AcquisitionTest : public testing::DesktopTest {
 protected:
  Hwnd Main() const { return static_cast<Hwnd>(state_.mlHandleLogiciel); }
  // Turns the simulator's shared pointer into the reference type the module holds, so that
  // `SameObject` can compare the two by identity.
  static automation::Ref<excel::Application> AsRef(
      std::shared_ptr<sim::excel::SimApplication> app) {
    return app;
  }

  // The events of one kind, in order.
  std::vector<WindowEvent> EventsOf(WindowEvent::Kind kind) {
    std::vector<WindowEvent> found;
    for (const WindowEvent& e : desktop_.windows().Events())
      if (e.kind == kind) found.push_back(e);
    return found;
  }
  // The windows that received a close request, in order.
  std::vector<Hwnd> CloseRequests() {
    std::vector<Hwnd> found;
    for (const WindowEvent& e : EventsOf(WindowEvent::Kind::kMessage))
      if (e.value == static_cast<int32_t>(win32::WM_CLOSE))
        found.push_back(e.window);
    return found;
  }
  // A top-level window with the given look, owned by `owner`.
  Hwnd Window(Hwnd owner, const std::string& title, bool visible,
              bool modal_frame) {
    sim::NewWindow new_window;
    // The standard dialog class of Windows, given to each window built here. `FermeDialogue` never
    // reads the class, so only title, visibility, frame style and owner decide whether it closes
    // one.
    new_window.class_name = "#32770";
    new_window.title = title;
    new_window.owner = owner;
    new_window.visible = visible;
    new_window.ex_style = modal_frame ? win32::WS_EX_DLGMODALFRAME : 0;
    return desktop_.CreateWindow(std::move(new_window));
  }
};

// --- GetApplication
// -----------------------------------------------------------------

TEST_F(AcquisitionTest,
       GetApplication_NoInstanceRunning_StartsVisibleInstanceAndLocksDrawing) {
  // With no main window the lookup gives 0, which is not visible, so the attach branch is skipped.
  // The result reports the drawing lock, not the acquisition, hence the separate checks on the
  // reference and the handle.
  EXPECT_TRUE(GetApplication(state_, platform_));

  auto running = desktop_.objects().Running(excel::kApplicationClass);
  ASSERT_EQ(running.size(), 1u);
  EXPECT_TRUE(automation::SameObject(state_.moApplication, running[0]));
  EXPECT_TRUE(state_.moApplication->Visible());
  const Hwnd main = desktop_.windows().FindWindowA("XLMAIN", std::nullopt);
  EXPECT_NE(main, 0u);
  EXPECT_EQ(Main(), main);
  EXPECT_NE(desktop_.windows().IsWindowVisible(main), 0);
  EXPECT_EQ(desktop_.windows().DrawingLock(), main);
}

TEST_F(AcquisitionTest,
       GetApplication_VisibleMainWindow_AttachesToRunningInstance) {
  auto learners = StartExcel();
  // Drops the reference and handle left by `StartExcel`; otherwise the identity check below would
  // hold even if nothing had been attached.
  state_ = ModuleState{};

  GetApplication(state_, platform_);

  EXPECT_TRUE(automation::SameObject(state_.moApplication, AsRef(learners)));
  EXPECT_EQ(desktop_.objects().Running(excel::kApplicationClass).size(), 1u);
  EXPECT_EQ(Main(), learners->main_window());
  EXPECT_EQ(desktop_.windows().DrawingLock(), learners->main_window());
}

// Acquisition succeeds here although the result is False: a caller must not read False as a
// missing application. The other window's lock must also survive the attempt.
TEST_F(AcquisitionTest,
       GetApplication_AnotherWindowHoldsDrawingLock_ReportsNoLockTaken) {
  const Hwnd others = Window(0, "Bloc-notes", /*visible=*/true,
                             /*modal_frame=*/false);
  ASSERT_NE(desktop_.windows().LockWindowUpdate(others), 0);

  EXPECT_FALSE(GetApplication(state_, platform_));

  EXPECT_TRUE(state_.moApplication->Visible());
  EXPECT_EQ(desktop_.windows().DrawingLock(), others);
}

// The hidden window does have the right class and is found by the lookup; it is the visibility
// check that rejects it. The instance is left running, which gives two.
TEST_F(AcquisitionTest, GetApplication_HiddenMainWindow_StartsAnotherInstance) {
  auto hidden = StartExcel(-1, /*visible=*/false);
  state_ = ModuleState{};

  GetApplication(state_, platform_);

  EXPECT_FALSE(automation::SameObject(state_.moApplication, AsRef(hidden)));
  EXPECT_EQ(desktop_.objects().Running(excel::kApplicationClass).size(), 2u);
  EXPECT_TRUE(state_.moApplication->Visible());
}

// A window of the right class with no registered object behind it: the visibility check passes,
// `GetObject` fails inside `ResumeNext`, and control falls through to creation.
TEST_F(AcquisitionTest,
       GetApplication_NoRunningObjectBehindVisibleWindow_CreatesNewInstance) {
  sim::NewWindow new_window;
  new_window.class_name = "XLMAIN";
  new_window.title = "Microsoft Excel";
  new_window.visible = true;
  desktop_.CreateWindow(std::move(new_window));

  GetApplication(state_, platform_);

  auto running = desktop_.objects().Running(excel::kApplicationClass);
  ASSERT_EQ(running.size(), 1u);
  EXPECT_TRUE(automation::SameObject(state_.moApplication, running[0]));
  EXPECT_TRUE(state_.moApplication->Visible());
  // Two windows of the class exist by now and the lookup asks for no title, so the lock is
  // compared with the stored handle rather than with the new instance's own window.
  EXPECT_EQ(desktop_.windows().DrawingLock(), Main());
}

// The window is visible, so attaching is tried and fails on the hung instance. The creation branch
// assigns `moApplication` anew, so no reference to the hung instance may remain.
TEST_F(AcquisitionTest,
       GetApplication_RunningInstanceDoesNotAnswer_CreatesNewInstance) {
  auto hung = StartExcel();
  hung->Hang();
  state_ = ModuleState{};

  GetApplication(state_, platform_);

  auto running = desktop_.objects().Running(excel::kApplicationClass);
  ASSERT_EQ(running.size(), 2u);
  EXPECT_FALSE(automation::SameObject(state_.moApplication, AsRef(hung)));
  EXPECT_TRUE(automation::SameObject(state_.moApplication, running[1]));
  EXPECT_TRUE(state_.moApplication->Visible());
}

// Replaces the application's factory with one that always raises, so that the creation branch ends
// in its error handler.
class GetApplicationCreationFailsTest : public AcquisitionTest {
 protected:
  void SetUp() override {
    desktop_.objects().Register(std::string(excel::kApplicationClass),
                                []() -> automation::Ref<automation::Object> {
                                  throw Error::CannotCreateObject();
                                });
  }
  // The error number must come through unchanged while the source gains the module and procedure
  // names. The handler has to clear the reference before re-raising, since nothing after the raise
  // would run.
  void ExpectClearedAndReraised() {
    automation::ExpectRaises(
        [&] { GetApplication(state_, platform_); },
        automation::errors::kCannotCreateObject,
        SourceText("Module", "GetApplication", automation::kProjectName));
    EXPECT_TRUE(state_.moApplication.IsNothing());
  }
};

TEST_F(GetApplicationCreationFailsTest,
       GetApplication_NoInstanceAndCreationFails_ClearsReferenceAndReraises) {
  // `state_` is deliberately not cleared: with an empty reference to begin with, the check for
  // Nothing would pass without any reset.
  StartExcel(-1, /*visible=*/false);  // a stale reference, not attachable
  ExpectClearedAndReraised();
}

TEST_F(GetApplicationCreationFailsTest,
       GetApplication_AttachAndCreationFail_ClearsReferenceAndReraises) {
  StartExcel()->Hang();
  ExpectClearedAndReraised();
}

TEST_F(AcquisitionTest, LibereAffichage_AfterAcquisition_ReleasesDrawingLock) {
  GetApplication(state_, platform_);
  // Without a lock held at this point, the final check would prove nothing.
  ASSERT_NE(desktop_.windows().DrawingLock(), 0u);

  LibereAffichage(platform_);

  EXPECT_EQ(desktop_.windows().DrawingLock(), 0u);
}

// --- AfficheApplication
// -------------------------------------------------------------

TEST_F(AcquisitionTest, AfficheApplication_StoredWindowHidden_FalseUntouched) {
  auto app = StartExcel(-1, /*visible=*/false);
  // Serves as a witness: had the procedure gone past its visibility check, full-screen mode would
  // have been switched off.
  app->SetDisplayFullScreen(true);
  desktop_.windows().ClearEvents();

  EXPECT_FALSE(AfficheApplication(state_, platform_));

  EXPECT_TRUE(desktop_.windows().Events().empty());
  EXPECT_TRUE(app->DisplayFullScreen());
}

TEST_F(AcquisitionTest, AfficheApplication_NoMainWindowClass_FalseUntouched) {
  const Hwnd other = Window(0, "Bloc-notes", /*visible=*/true, false);
  // The stored window is visible, so the first check passes and only the search for the main
  // window class can refuse.
  state_.mlHandleLogiciel = static_cast<int32_t>(other);
  desktop_.windows().ClearEvents();

  EXPECT_FALSE(AfficheApplication(state_, platform_));

  EXPECT_TRUE(desktop_.windows().Events().empty());
}

TEST_F(AcquisitionTest,
       AfficheApplication_VisibleWindow_LeavesFullScreenMaximisesAndRaises) {
  auto app = StartExcel();
  app->SetDisplayFullScreen(true);

  EXPECT_TRUE(AfficheApplication(state_, platform_));

  EXPECT_FALSE(app->DisplayFullScreen());
  EXPECT_EQ(desktop_.windows().PlacementOf(Main()),
            sim::windows::Placement::kMaximized);
  EXPECT_EQ(desktop_.windows().Foreground(), Main());
}

// Leaving full-screen mode needs an answer from the instance and its failure is skipped;
// maximising and raising go through the window calls, which must still run.
TEST_F(AcquisitionTest, AfficheApplication_InstanceHung_StillShowsWindow) {
  StartExcel()->Hang();

  EXPECT_TRUE(AfficheApplication(state_, platform_));

  EXPECT_EQ(desktop_.windows().PlacementOf(Main()),
            sim::windows::Placement::kMaximized);
  EXPECT_EQ(desktop_.windows().Foreground(), Main());
}

// --- TesteApplication and EnvoieEchap
// -----------------------------------------------

TEST_F(AcquisitionTest, TesteApplication_InstanceStates_AnswerAndEscape) {
  enum class Arrange { kAnswering, kHung, kCellEdit, kKilled, kNothing };
  struct Case {
    const char* name;
    Arrange arrange;
    bool sans_echap;
    bool answers;
    bool escape_sent;
  };
  // Escape goes out only when no main window is found and `sans_echap` is false. In the killed
  // case without `sans_echap`, the lookup gives 0, one "{ESC}" is sent, and the probe then fails:
  // answers false, escape_sent true. During a cell edit the main window is still found, so no key
  // is sent and the probe just reports False.
  const std::vector<Case> cases = {
      {"answering, no escape wanted", Arrange::kAnswering, true, true, false},
      {"answering, main window found", Arrange::kAnswering, false, true, false},
      {"hung", Arrange::kHung, false, false, false},
      {"editing a cell, main window found", Arrange::kCellEdit, false, false,
       false},
      {"killed, no escape wanted", Arrange::kKilled, true, false, false},
      {"killed, no main window found", Arrange::kKilled, false, false, true},
      {"no application reference", Arrange::kNothing, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = StartExcel();
    switch (c.arrange) {
      case Arrange::kAnswering:
        break;
      case Arrange::kHung:
        app->Hang();
        break;
      case Arrange::kCellEdit:
        app->BeginCellEdit();
        break;
      case Arrange::kKilled:
        app->Kill();
        break;
      case Arrange::kNothing:
        // The window stays; only the reference goes, so the failure comes from using Nothing
        // inside the probe and must still end as False.
        state_.moApplication.Reset();
        break;
    }
    desktop_.windows().ClearEvents();

    EXPECT_EQ(TesteApplication(state_, platform_, c.sans_echap), c.answers);

    std::vector<WindowEvent> keys = EventsOf(WindowEvent::Kind::kKeys);
    EXPECT_EQ(keys.size(), c.escape_sent ? 1u : 0u);
    if (!keys.empty()) {
      EXPECT_EQ(keys[0].text, "{ESC}");
    }
    // The next case starts on a desktop without a main window.
    if (app->instance().state() != sim::excel::InstanceState::kGone)
      app->Kill();
  }
}

TEST_F(AcquisitionTest, EnvoieEchap_Dialog_BroughtToFrontAndCancelled) {
  StartExcel();
  const Hwnd other = Window(0, "Autre", /*visible=*/true, false);
  desktop_.windows().SetForegroundWindow(other);
  const Hwnd dialog =
      sim::windows::OpenDialog(desktop_.windows(), Main(), "Format de cellule");
  // Puts the other window in front again, so the dialog can receive the key only if `EnvoieEchap`
  // raises it first.
  desktop_.windows().SetForegroundWindow(other);

  EnvoieEchap(platform_, dialog);

  EXPECT_FALSE(desktop_.windows().Exists(dialog));
}

// --- FermeDialogue
// ------------------------------------------------------------------

TEST_F(AcquisitionTest, FermeDialogue_DialogOwningMessageBox_MessageBoxFirst) {
  StartExcel();
  const Hwnd dialog =
      sim::windows::OpenDialog(desktop_.windows(), Main(), "Format de cellule");
  const Hwnd box = sim::windows::OpenMessageBox(
      desktop_.windows(), dialog, "Microsoft Excel", "Valeur incorrecte.");
  desktop_.windows().ClearEvents();

  FermeDialogue(platform_, Main());

  // From the main window only the dialog matches, as the box belongs to the dialog. The recursive
  // call closes the box before the dialog gets its own request.
  EXPECT_EQ(CloseRequests(), (std::vector<Hwnd>{box, dialog}));
  EXPECT_FALSE(desktop_.windows().Exists(box));
  EXPECT_FALSE(desktop_.windows().Exists(dialog));
  EXPECT_TRUE(desktop_.windows().Exists(Main()));
}

TEST_F(AcquisitionTest, FermeDialogue_WindowsThatAreNotDialogs_PassedOver) {
  StartExcel();
  struct Case {
    const char* name;
    std::function<Hwnd()> decoy;
  };
  // Each decoy fails exactly one of the four conditions and meets the other three, so dropping any
  // single condition from the search makes one case fail.
  const std::vector<Case> cases = {
      {"untitled", [this] { return Window(Main(), "", true, true); }},
      {"hidden", [this] { return Window(Main(), "Caché", false, true); }},
      {"without the modal frame",
       [this] { return Window(Main(), "Outils", true, false); }},
      {"owned by another window",
       [this] {
         const Hwnd stranger = Window(0, "Autre programme", true, false);
         return Window(stranger, "Boîte d'un autre", true, true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Hwnd decoy = c.decoy();  // between the main window and the dialog
    const Hwnd dialog =
        sim::windows::OpenDialog(desktop_.windows(), Main(), "Rechercher");
    desktop_.windows().ClearEvents();

    FermeDialogue(platform_, Main());

    EXPECT_EQ(CloseRequests(), std::vector<Hwnd>{dialog});
    EXPECT_TRUE(desktop_.windows().Exists(decoy));

    // With no real dialog left, the walk runs to the top of the Z-order and must end without a
    // request, rather than settle for the decoy.
    desktop_.windows().ClearEvents();
    FermeDialogue(platform_, Main());  // only the decoy is left
    EXPECT_TRUE(CloseRequests().empty());
    desktop_.DestroyWindow(decoy);
  }
}

// The later dialog lies higher. The walk climbs from the main window, meets "Premier" first and
// returns after that one close, so a caller needs one call per dialog.
TEST_F(AcquisitionTest, FermeDialogue_TwoDialogs_OnlyNearestAboveClosed) {
  StartExcel();
  const Hwnd lower =
      sim::windows::OpenDialog(desktop_.windows(), Main(), "Premier");
  const Hwnd upper =
      sim::windows::OpenDialog(desktop_.windows(), Main(), "Second");

  FermeDialogue(platform_, Main());

  EXPECT_FALSE(desktop_.windows().Exists(lower));
  EXPECT_TRUE(desktop_.windows().Exists(upper));
}

}  // namespace
}  // namespace k57260
