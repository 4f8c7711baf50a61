// Acquiring the spreadsheet application and handling its main window: attaching
// to or starting the instance, bringing its window to the front, probing
// whether it still answers, sending it Escape, and closing a dialog box left
// open over it. The procedures work on the module's state (`moApplication`,
// `mlHandleLogiciel`); the platform belongs to the caller.
#ifndef K57260_APPLICATION_ACQUISITION_H_
#define K57260_APPLICATION_ACQUISITION_H_

#include <string_view>

#include "core/module_state.h"
#include "win32/platform.h"
#include "win32/user32.h"

namespace k57260 {

// The window class of the application's main window.
inline constexpr std::string_view kMainWindowClass = "XLMAIN";

// Attaches to the running instance when a visible main window exists, otherwise
// (or when attaching or showing the attached instance fails) creates a new one;
// makes it visible, stores the first main window's handle in `mlHandleLogiciel`
// and locks drawing in it. Returns whether that lock was taken: only one window
// of a desktop can be locked, so it fails while another window holds the lock.
// When creating fails, `moApplication` is Nothing, no lock was taken, and the
// error leaves re-raised with "Module" and "GetApplication".
bool GetApplication(ModuleState& state, win32::Platform& platform);

// Releases the drawing lock that `GetApplication` took, once the exercise is on
// screen, so that the learner is not left a frozen window. Never raises.
void LibereAffichage(win32::Platform& platform);

// False, touching nothing, when the stored main window is not visible or no
// main window exists. Otherwise leaves full-screen mode (ignoring a failure),
// shows the window maximised, brings it to the front and returns True.
bool AfficheApplication(ModuleState& state, win32::Platform& platform);

// True when the instance answers an automation call. With `biSansEchap` False
// and no main window found, first sends Escape to the stored main window
// (ending a cell edit). Never raises for the probe: any failure of it is False.
bool TesteApplication(ModuleState& state, win32::Platform& platform,
                      bool biSansEchap);

// Brings `hwnd` to the front and sends it "{ESC}", returning once the key was
// processed.
void EnvoieEchap(win32::Platform& platform, win32::Hwnd hwnd);

// Closes the first visible, titled, modal-framed window owned by `hwnd` above
// it in Z-order, after closing in the same way what that window owns. Any error
// ends it silently.
void FermeDialogue(win32::Platform& platform, win32::Hwnd hwnd);

}  // namespace k57260

#endif  // K57260_APPLICATION_ACQUISITION_H_
