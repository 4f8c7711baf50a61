// The learner's environment in the spreadsheet application: the snapshot of the
// learner's settings taken when the module acquires an instance, the toolbar
// layout every exercise starts with, the restore when the module lets the
// instance go, and the application's current folder, read and set through the
// macros of the workbook beside the component. The snapshot lives in the
// module's state.
#ifndef K57260_APPLICATION_ENVIRONMENT_H_
#define K57260_APPLICATION_ENVIRONMENT_H_

#include <string>
#include <string_view>

#include "core/module_state.h"
#include "win32/platform.h"

namespace k57260 {

// The macro workbook beside the component and its two macros.
inline constexpr std::string_view kMacroWorkbook = "X57260.xls";
inline constexpr std::string_view kMacroChangeRep =
    "X57260.xls!module1.ChangeRep";
inline constexpr std::string_view kMacroGetRep = "X57260.xls!module1.GetRep";

// Makes `folder` the application's current folder: opens the macro workbook,
// runs its "ChangeRep" macro with the folder and closes the workbook without
// saving. Errors leave re-raised with "Module" and "ChangeDir" (the workbook
// stays open if it was opened).
void ChangeDir(ModuleState& state, win32::Platform& platform,
               const std::string& folder);

// The application's current folder, exactly as the macro workbook's "GetRep"
// macro returns it. Errors leave re-raised with "Module" and "GetDir", no text
// being handed back.
std::string GetDir(ModuleState& state, win32::Platform& platform);

// Takes the snapshot: current folder, the visibility of every command bar
// (slots 1 to the bar count), tooltips, comment indicators and the startup task
// pane. Errors leave re-raised with "Module" and "SaveParamUser", the snapshot
// partly filled.
void SaveParamUser(ModuleState& state, win32::Platform& platform);

// Puts back the current folder, the visibility of the first bars (at most 18,
// fewer when fewer were saved), tooltips and the startup task pane. Errors
// leave re-raised with "Module" and "RestaureParamUser".
void RestaureParamUser(ModuleState& state, win32::Platform& platform);

// The toolbars of every exercise: "standard" and "formatting" shown at the top,
// a visible "drawing" bar moved to the bottom, and (except for question 803) an
// enabled task pane on the right, shown as the learner last left it. Errors
// leave re-raised with "Module" and "InitCommandBar".
void InitCommandBar(ModuleState& state);

}  // namespace k57260

#endif  // K57260_APPLICATION_ENVIRONMENT_H_
