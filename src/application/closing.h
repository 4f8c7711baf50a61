// Closing the active question: the assistant's balloon and a dialog box left
// open over the application, the working files when the application still
// answers, the comment indicators, the task pane's state carried to the next
// question, the exercise's custom toolbar, and last the question object itself,
// which the module releases.
#ifndef K57260_APPLICATION_CLOSING_H_
#define K57260_APPLICATION_CLOSING_H_

#include <string_view>

#include "core/module_state.h"
#include "win32/platform.h"
#include "win32/user32.h"

namespace k57260 {

// The window class of the assistant's balloon.
inline constexpr std::string_view kBalloonWindowClass = "MSOBALLOON";
// The custom toolbar an exercise may leave behind.
inline constexpr std::string_view kExerciseToolbar = "Facture KAP";

// Ends the active question. Errors of the balloon, the dialog box, the
// working-file cleanup (re-raised by it) and the comment indicators leave at
// once, the question still held; from the task pane on, every failing step is
// skipped, so that the question is always closed and released. With the
// application not answering, no file is touched.
void FermeQuestion(ModuleState& state, win32::Platform& platform);

// Sends a close request to every descendant of `hwnd`, each before its parent,
// then to `hwnd`. At most `state.settings.max_close_requests` requests are sent
// in all, so that a window surviving its request cannot hold the walk; reaching
// the bound, or any error, ends the walk silently.
void FermeFenetre(const ModuleState& state, win32::Platform& platform,
                  win32::Hwnd hwnd);

}  // namespace k57260

#endif  // K57260_APPLICATION_CLOSING_H_
