/*
 * Drives the window-closing and question-closing procedures against a simulated desktop and
 * spreadsheet application, then checks what they did from recorded window events and remaining
 * state. One fixture builds small window trees and extracts the close requests from the event log;
 * a second adds a running instance, an open exercise workbook and a question double. The log also
 * gathers whatever setup causes, so tests that examine requests clear it just before the call
 * under test. The question tests cover the full course first, then an application that does not
 * answer, and errors at single steps.
 */
#include "application/closing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "application/testing/desktop_fixture.h"
#include "automation/error.h"
#include "automation/error_testing.h"
#include "core/api.h"
#include "sim/excel/command_bars.h"
#include "sim/excel/document.h"
#include "sim/excel/workbook.h"
#include "sim/windows/user_interface.h"
#include "sim/windows/window_manager.h"

namespace k57260 {
namespace {

using automation::Error;
using automation::ExpectRaises;
using sim::windows::WindowEvent;
using win32::Hwnd;
namespace errors = automation::errors;

class ClosingTest : public testing::DesktopTest {
 protected:
  // The windows that received a close request, in order.
  std::vector<Hwnd> CloseRequests() {
    std::vector<Hwnd> found;
    // The log holds other kinds of events too, so both the kind and the message number must match.
    // Repeated requests to one window are kept as separate entries, which lets a test count
    // attempts.
    for (const WindowEvent& e : desktop_.windows().Events())
      if (e.kind == WindowEvent::Kind::kMessage &&
          e.value == static_cast<int32_t>(win32::WM_CLOSE))
        found.push_back(e.window);
    return found;
  }
  // `window` and all its descendants.
  std::vector<Hwnd> Tree(Hwnd window) {
    // The window itself comes first, then each child's whole subtree. A window without children
    // yields a list of one.
    std::vector<Hwnd> all{window};
    // Passing 0 asks for the first child, and passing the previous child asks for the next
    // sibling; a result of 0 ends the walk.
    for (Hwnd c = desktop_.windows().FindWindowExA(window, 0, std::nullopt,
                                                   std::nullopt);
         c != 0; c = desktop_.windows().FindWindowExA(window, c, std::nullopt,
                                                      std::nullopt)) {
      for (Hwnd d : Tree(c)) all.push_back(d);
    }
    return all;
  }
  // The default behaviour is an ordinary child; a test passes its own to intercept or refuse a
  // close.
  Hwnd Child(Hwnd parent, const std::string& title,
             sim::WindowBehaviour behaviour = {}) {
    sim::NewWindow new_window;
    new_window.class_name = "Static";
    new_window.title = title;
    new_window.parent = parent;
    new_window.visible = true;
    new_window.behaviour = std::move(behaviour);
    return desktop_.CreateWindow(std::move(new_window));
  }
  Hwnd TopLevel(const std::string& title) {
    sim::NewWindow new_window;
    new_window.class_name = "Static";
    new_window.title = title;
    new_window.visible = true;
    return desktop_.CreateWindow(std::move(new_window));
  }
};

// --- FermeFenetre
// -------------------------------------------------------------------

TEST_F(ClosingTest, FermeFenetre_ThreeLevelsDeep_DescendantsBeforeParents) {
  const Hwnd root = TopLevel("racine");
  const Hwnd a = Child(root, "a");
  const Hwnd a1 = Child(a, "a1");
  const Hwnd a1x = Child(a1, "a1x");
  const Hwnd a2 = Child(a, "a2");
  const Hwnd b = Child(root, "b");
  // Child to parent for every window but the root, so the ordering rule can be checked pair by
  // pair without fixing the order of siblings.
  const std::map<Hwnd, Hwnd> parent = {
      {a, root}, {a1, a}, {a1x, a1}, {a2, a}, {b, root}};
  desktop_.windows().ClearEvents();

  FermeFenetre(state_, platform_, root);

  const std::vector<Hwnd> order = CloseRequests();
  // Six windows were created. With six entries and each of them found below, none can have been
  // asked twice.
  ASSERT_EQ(order.size(), 6u);
  EXPECT_EQ(order.back(), root);
  auto position = [&](Hwnd w) {
    // A window that was never asked gets the index one past the end, here 6, so it fails the
    // comparison with its parent instead of passing unnoticed.
    return std::find(order.begin(), order.end(), w) - order.begin();
  };
  for (const auto& [child, its_parent] : parent) {
    SCOPED_TRACE(desktop_.windows().Title(child));
    EXPECT_LT(position(child), position(its_parent));
    EXPECT_FALSE(desktop_.windows().Exists(child));
  }
  EXPECT_FALSE(desktop_.windows().Exists(root));
}

TEST_F(ClosingTest, FermeFenetre_ChildSurvivesClose_StopsAtBound) {
  for (int32_t bound : {1, 5}) {
    SCOPED_TRACE(bound);
    state_.settings.max_close_requests = bound;
    const Hwnd root = TopLevel("racine");
    sim::WindowBehaviour stubborn;
    // Returning false refuses the close, so the child is still there after each request.
    stubborn.on_close = [] { return false; };
    const Hwnd survivor = Child(root, "tenace", stubborn);
    desktop_.windows().ClearEvents();

    FermeFenetre(state_, platform_, root);

    // With a bound of 5 the log must be the child's handle five times and nothing else: the root
    // gets no request while a child survives. The parentheses matter, as braces would build a
    // two-element list of the bound and the handle.
    EXPECT_EQ(CloseRequests(), std::vector<Hwnd>(bound, survivor));
    EXPECT_TRUE(desktop_.windows().Exists(root));
  }
}

// --- FermeQuestion
// ------------------------------------------------------------------

class FermeQuestionTest : public ClosingTest {
 protected:
  // The instance must be started first, because the later steps use it. The file on disk and the
  // open workbook share one path but are made separately, so a test can check the closing and the
  // deletion independently.
  void SetUp() override {
    app_ = StartExcel();
    state_.msPathDossier = learner_.path();
    // Short enough to keep the tests quick, yet long enough to be measured on a steady clock.
    state_.settings.balloon_pause = std::chrono::milliseconds(20);
    question_ = SetQuestion({{"05726804.xls", "Facture.xls", false}});
    WriteFile(Learner("Facture.xls"), "exercice");
    sim::excel::WorkbookData data;
    data.sheets.push_back(sim::excel::SheetData{.name = "Feuil1"});
    app_->workbooks().OpenData(std::move(data), Learner("Facture.xls"));
    // The learner's own setting, and the exercise's.
    state_.mlDisplayCommentIndicator = excel::xlCommentIndicatorOnly;
    // The two values differ on purpose: finding the learner's value in the application afterwards
    // proves that it was put back.
    app_->SetDisplayCommentIndicator(excel::xlNoIndicator);
  }
  Hwnd Main() const { return static_cast<Hwnd>(state_.mlHandleLogiciel); }

  std::shared_ptr<sim::excel::SimApplication> app_;
  // This second reference keeps the double alive after the module releases it, so its call count
  // can still be read.
  std::shared_ptr<testing::FakeQuestion> question_;
};

TEST_F(FermeQuestionTest, FermeQuestion_BalloonShown_ClosedFirstThenPause) {
  using Clock = std::chrono::steady_clock;
  const Hwnd balloon = sim::windows::ShowAssistantBalloon(
      desktop_.windows(), Main(), "Voulez-vous de l'aide ?", 2);
  // Collected beforehand, since the tree can no longer be walked once the balloon is destroyed.
  const std::vector<Hwnd> balloon_tree = Tree(balloon);
  Clock::time_point balloon_gone;
  desktop_.windows().SetBehaviour(
      balloon, {.on_destroyed = [&] { balloon_gone = Clock::now(); }});
  const Hwnd dialog =
      sim::windows::OpenDialog(desktop_.windows(), Main(), "Format de cellule");
  // The defaults are the failing answers, so the checks below also fail if the dialog is never
  // asked to close.
  struct AtDialogClose {
    Clock::time_point when;
    bool balloon_exists = true;
    size_t open_workbooks = 0;
    bool file_exists = false;
  } seen;
  // The callback takes its snapshot at the moment the dialog is asked, which shows what had and
  // had not happened by then. Returning true lets the close go ahead.
  desktop_.windows().SetBehaviour(dialog, {.on_close = [&] {
                                    seen = {Clock::now(),
                                            desktop_.windows().Exists(balloon),
                                            app_->workbooks().list().size(),
                                            Exists(Learner("Facture.xls"))};
                                    return true;
                                  }});
  desktop_.windows().ClearEvents();

  FermeQuestion(state_, platform_);

  std::vector<Hwnd> requests = CloseRequests();
  // Must stop the test when it fails, because the iterator range below would otherwise run past
  // the end of the list.
  ASSERT_GE(requests.size(), balloon_tree.size() + 1);
  std::vector<Hwnd> first(requests.begin(),
                          requests.begin() + balloon_tree.size());
  // Both lists are sorted because only membership matters here: with N balloon windows, entries 0
  // to N-1 are the balloon's in whatever order, and entry N is the dialog.
  std::sort(first.begin(), first.end());
  std::vector<Hwnd> expected = balloon_tree;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(first, expected);
  EXPECT_EQ(requests[balloon_tree.size()], dialog);
  EXPECT_FALSE(seen.balloon_exists);
  // The workbook is still open and its file still present, so file cleanup comes after the dialogs
  // are closed.
  EXPECT_EQ(seen.open_workbooks, 1u);
  EXPECT_TRUE(seen.file_exists);
  EXPECT_GE(seen.when - balloon_gone, state_.settings.balloon_pause);
}

TEST_F(FermeQuestionTest,
       FermeQuestion_ApplicationAnswers_CleansUpAndReleases) {
  app_->command_bars().Find("Task Pane")->set_visible(true);
  // Set opposite to the pane's real visibility, so a true value afterwards must have been read
  // from the application.
  state_.mbTaskPaneVisible = false;

  FermeQuestion(state_, platform_);

  EXPECT_TRUE(app_->workbooks().list().empty());
  EXPECT_FALSE(Exists(Learner("Facture.xls")));
  EXPECT_EQ(app_->DisplayCommentIndicator(), excel::xlCommentIndicatorOnly);
  EXPECT_TRUE(state_.mbTaskPaneVisible);
  EXPECT_EQ(question_->fermer_calls, 1);
  EXPECT_TRUE(state_.moQuestion.IsNothing());
}

TEST_F(FermeQuestionTest,
       FermeQuestion_ApplicationNotAnswering_ReleasesKeepsFiles) {
  enum class Fault { kHung, kCellEdit, kKilled };
  struct Case {
    const char* name;
    Fault fault;
  };
  for (const Case& c :
       {Case{"hung", Fault::kHung}, Case{"editing a cell", Fault::kCellEdit},
        Case{"killed", Fault::kKilled}}) {
    SCOPED_TRACE(c.name);
    auto app = StartExcel();
    // Each round needs a new question, since the previous one has been released by the call.
    auto question = SetQuestion({{"05726804.xls", "Stock.xls", false}});
    WriteFile(Learner("Stock.xls"), "exercice");
    state_.mbTaskPaneVisible = true;
    switch (c.fault) {
      case Fault::kHung:
        app->Hang();
        break;
      case Fault::kCellEdit:
        app->BeginCellEdit();
        break;
      case Fault::kKilled:
        app->Kill();
        break;
    }

    FermeQuestion(state_, platform_);

    EXPECT_EQ(question->fermer_calls, 1);
    EXPECT_TRUE(state_.moQuestion.IsNothing());
    EXPECT_TRUE(Exists(Learner("Stock.xls")));
    EXPECT_TRUE(state_.mbTaskPaneVisible);
    if (c.fault != Fault::kKilled) {
      app->Recover();
      app->EndCellEdit();
      EXPECT_EQ(app->DisplayCommentIndicator(), excel::xlCommentIndicatorOnly)
          << "the learner's setting is put back only by an answering instance";
    }
  }
}

TEST_F(FermeQuestionTest, FermeQuestion_TaskPaneUnreadable_KeepsEarlierValue) {
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier);
    SetQuestion({});
    state_.mbTaskPaneVisible = earlier;
    // The pane is set to the opposite of the stored value, so a read that got through would flip
    // it: with false stored, the pane is visible.
    app_->command_bars().Find("Task Pane")->set_visible(!earlier);
    app_->instance().FailMember("CommandBar.Visible",
                                sim::excel::ExcelError(errors::kFail));

    FermeQuestion(state_, platform_);

    EXPECT_EQ(state_.mbTaskPaneVisible, earlier);
    app_->instance().ClearFaults();
  }
}

TEST_F(FermeQuestionTest,
       FermeQuestion_ExerciseToolbar_DeletedOnlyWhenEnabled) {
  struct Case {
    const char* name;
    bool present;
    bool enabled;
    bool remains;
  };
  // An absent bar must be tolerated just as a disabled one is: the question is closed and released
  // in all three rounds.
  for (const Case& c :
       {Case{"enabled", true, true, false}, Case{"disabled", true, false, true},
        Case{"absent", false, false, false}}) {
    SCOPED_TRACE(c.name);
    auto question = SetQuestion({});
    if (c.present) {
      app_->command_bars().Add("Facture KAP");
      app_->command_bars().Find("Facture KAP")->SetEnabled(c.enabled);
    }

    FermeQuestion(state_, platform_);

    EXPECT_EQ(app_->command_bars().Find("Facture KAP") != nullptr, c.remains);
    EXPECT_EQ(question->fermer_calls, 1);
    EXPECT_TRUE(state_.moQuestion.IsNothing());
    // The disabled round leaves its bar behind; without this deletion the absent round would find
    // it and fail.
    if (auto left = app_->command_bars().Find("Facture KAP")) left->Delete();
  }
}

TEST_F(FermeQuestionTest, FermeQuestion_QuestionCloseFails_StillReleased) {
  // The double counts the call before it throws, so one call is still expected. The error must not
  // escape, as nothing here catches it.
  question_->fermer_error = Error::ObjectNotSet();

  FermeQuestion(state_, platform_);

  EXPECT_EQ(question_->fermer_calls, 1);
  EXPECT_TRUE(state_.moQuestion.IsNothing());
}

TEST_F(FermeQuestionTest, FermeQuestion_CleanupFails_LeavesWithQuestionHeld) {
  // The workbook opened during setup gives the cleanup something to close, so the fault is
  // reached.
  app_->instance().FailMember("Workbook.Close",
                              sim::excel::MethodFailed("Close", "Workbook"));

  ExpectRaises([&] { FermeQuestion(state_, platform_); },
               errors::kApplicationDefined,
               SourceText("Module", "Nettoyage", sim::excel::kExcelSource),
               "Method 'Close' of object 'Workbook' failed");
  // The cleanup runs before the question's own closing, so its failure leaves the question
  // unclosed and still held by the module.
  EXPECT_EQ(question_->fermer_calls, 0);
  EXPECT_FALSE(state_.moQuestion.IsNothing());
}

TEST_F(FermeQuestionTest, FermeQuestion_NoQuestion_Raises91FromCleanup) {
  // The first call succeeds and releases the question, so the second starts with none.
  FermeQuestion(state_, platform_);

  ExpectRaises([&] { FermeQuestion(state_, platform_); }, errors::kObjectNotSet,
               SourceText("Module", "Nettoyage", automation::kProjectName));
}

}  // namespace
}  // namespace k57260
