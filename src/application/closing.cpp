#include "application/closing.h"

#include <optional>
#include <string>
#include <thread>

#include "application/acquisition.h"
#include "automation/error.h"
#include "automation/trap.h"
#include "automation/variant.h"
#include "core/working_files.h"
#include "excel/command_bars.h"
#include "questions/question.h"

namespace k57260 {
namespace {

using automation::Error;
using automation::Variant;

// The walk of one window's tree, with the close requests it may still send.
class CloseWalk {
 public:
  CloseWalk(win32::User32& user32, int32_t budget)
      : user32_(user32), remaining_(budget) {}

  // False once the budget is spent: the walk then stops everywhere.
  bool Close(win32::Hwnd window) {
    // The first remaining child each time: a closed child is gone, so the next
    // one becomes the first.
    for (win32::Hwnd child =
             user32_.FindWindowExA(window, 0, std::nullopt, std::nullopt);
         child != 0;
         child = user32_.FindWindowExA(window, 0, std::nullopt, std::nullopt)) {
      if (!Close(child)) return false;
    }
    if (remaining_ <= 0) return false;
    --remaining_;
    user32_.SendMessageA(window, win32::WM_CLOSE, 0, 0);
    return true;
  }

 private:
  win32::User32& user32_;
  int32_t remaining_;
};

}  // namespace

void FermeFenetre(const ModuleState& state, win32::Platform& platform,
                  win32::Hwnd hwnd) {
  automation::OnError(
      [&] {
        CloseWalk(platform.user32, state.settings.max_close_requests)
            .Close(hwnd);
      },
      [](const Error&) {
        // A silent end: what could not be closed stays, nothing is reported.
      });
}

void FermeQuestion(ModuleState& state, win32::Platform& platform) {
  const win32::Hwnd balloon = platform.user32.FindWindowA(
      std::string(kBalloonWindowClass), std::nullopt);
  if (balloon != 0) {
    FermeFenetre(state, platform, balloon);
    // Lets the application settle once the balloon is gone, before its dialogs
    // and workbooks are touched.
    std::this_thread::sleep_for(state.settings.balloon_pause);
  }
  FermeDialogue(platform, static_cast<win32::Hwnd>(state.mlHandleLogiciel));
  if (TesteApplication(state, platform, false)) {
    Nettoyage(state, platform);
    state.moApplication->App()->SetDisplayCommentIndicator(
        state.mlDisplayCommentIndicator);
  }

  // From here on the question must end whatever fails: each step is skipped on
  // error.
  automation::ResumeNext([&] {
    state.mbTaskPaneVisible = state.moApplication->CommandBars()
                                  ->Item(Variant("Task Pane"))
                                  ->Visible();
  });
  auto toolbar = [&] {
    return state.moApplication->App()->CommandBars()->Item(
        Variant(kExerciseToolbar));
  };
  bool toolbar_enabled = false;
  automation::ResumeNext([&] { toolbar_enabled = toolbar()->Enabled(); });
  if (toolbar_enabled) automation::ResumeNext([&] { toolbar()->Delete(); });
  automation::ResumeNext([&] { state.moQuestion->Fermer(); });
  state.moQuestion.Reset();
}

}  // namespace k57260
