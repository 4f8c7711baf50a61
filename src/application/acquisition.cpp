#include "application/acquisition.h"

#include <optional>
#include <string>

#include "automation/error.h"
#include "automation/trap.h"
#include "core/api.h"

namespace k57260 {
namespace {

using automation::Error;

constexpr int32_t kTitleBufferSize = 255;

win32::Hwnd FindMainWindow(win32::Platform& platform) {
  return platform.user32.FindWindowA(std::string(kMainWindowClass),
                                     std::nullopt);
}

// The reference as the module holds it: an object without the application's
// interface is a type mismatch, as assigning it to a typed reference would be.
automation::Ref<excel::Application> AsApplication(
    const automation::Ref<automation::Object>& o) {
  return automation::ObjectAs<excel::Application>(
      automation::Variant(o.shared()));
}

// Shows the instance, remembers its main window and locks drawing in it while
// the exercise is set up; true when the lock was taken. The lock comes last, so
// a step that fails leaves no lock behind.
bool ShowAndLock(ModuleState& state, win32::Platform& platform) {
  state.moApplication->App()->SetVisible(true);
  state.mlHandleLogiciel = static_cast<int32_t>(FindMainWindow(platform));
  return platform.user32.LockWindowUpdate(
             static_cast<win32::Hwnd>(state.mlHandleLogiciel)) != 0;
}

}  // namespace

bool GetApplication(ModuleState& state, win32::Platform& platform) {
  bool locked = false;
  // A visible main window means an instance the learner can see: use it. Any
  // failure on the way falls through to starting a fresh instance.
  const bool running =
      platform.user32.IsWindowVisible(FindMainWindow(platform)) != 0;
  if (running && automation::ResumeNext([&] {
        state.moApplication =
            AsApplication(platform.objects.GetObject(excel::kApplicationClass));
        locked = ShowAndLock(state, platform);
      })) {
    return locked;
  }
  automation::OnError(
      [&] {
        state.moApplication = AsApplication(
            platform.objects.CreateObject(excel::kApplicationClass));
        locked = ShowAndLock(state, platform);
      },
      [&](const Error& e) {
        state.moApplication.Reset();
        LeveErreur("Module", "GetApplication", e);
      });
  return locked;
}

void LibereAffichage(win32::Platform& platform) {
  platform.user32.LockWindowUpdate(0);
}

bool AfficheApplication(ModuleState& state, win32::Platform& platform) {
  const auto main = static_cast<win32::Hwnd>(state.mlHandleLogiciel);
  if (platform.user32.IsWindowVisible(main) == 0) return false;
  if (FindMainWindow(platform) == 0) return false;
  automation::ResumeNext(
      [&] { state.moApplication->App()->SetDisplayFullScreen(false); });
  platform.user32.ShowWindow(main, win32::SW_SHOWMAXIMIZED);
  platform.user32.SetForegroundWindow(main);
  return true;
}

bool TesteApplication(ModuleState& state, win32::Platform& platform,
                      bool biSansEchap) {
  if (FindMainWindow(platform) == 0 && !biSansEchap) {
    EnvoieEchap(platform, static_cast<win32::Hwnd>(state.mlHandleLogiciel));
  }
  return automation::ResumeNext(
      [&] { state.moApplication->App()->Windows()->Count(); });
}

void EnvoieEchap(win32::Platform& platform, win32::Hwnd hwnd) {
  platform.user32.SetForegroundWindow(hwnd);
  platform.keyboard.SendKeys("{ESC}", true);
}

void FermeDialogue(win32::Platform& platform, win32::Hwnd hwnd) {
  automation::OnError(
      [&] {
        win32::User32& user32 = platform.user32;
        for (win32::Hwnd h = user32.GetWindow(hwnd, win32::GW_HWNDPREV); h != 0;
             h = user32.GetWindow(h, win32::GW_HWNDPREV)) {
          std::string title(kTitleBufferSize, 'a');
          const bool titled =
              user32.GetWindowTextA(h, title, kTitleBufferSize) > 0;
          const bool visible = user32.IsWindowVisible(h) != 0;
          const bool modal_frame =
              (user32.GetWindowLongA(h, win32::GWL_EXSTYLE) &
               win32::WS_EX_DLGMODALFRAME) != 0;
          const bool owned = user32.GetParent(h) == hwnd;
          if (titled && visible && modal_frame && owned) {
            FermeDialogue(platform, h);  // what the dialog owns goes first
            user32.SendMessageA(h, win32::WM_CLOSE, 0, 0);
            return;
          }
        }
      },
      [](const Error&) {
        // A silent end: whatever is left open stays, nothing is reported.
      });
}

}  // namespace k57260
