/*
 * Saves, applies and restores the learner's settings in a running spreadsheet instance, with
 * ModuleState holding them between calls. Folder access goes through a workbook that is opened,
 * has one macro run and is closed again; saving and restoring both begin with such a round trip.
 * RestaureParamUser reads what SaveParamUser wrote and raises an error when no bars were saved.
 * The public procedures run their body inside automation::OnError, whose handler passes the error
 * to LeveErreur with the procedure's name, so a failure in a nested call is reported once per
 * level.
 */
#include "application/environment.h"

#include <algorithm>

#include "automation/error.h"
#include "automation/trap.h"
#include "automation/variant.h"
#include "core/api.h"
#include "excel/command_bars.h"
#include "excel/workbook.h"
#include "excel/workbooks.h"

namespace k57260 {
namespace {

using automation::Error;
using automation::Variant;

// Bars restored at most, whatever number was saved.
constexpr int32_t kRestoredBars = 18;
constexpr int32_t kQuestionWithoutTaskPane = 803;

// The component's folder already ends with the separator.
std::string MacroWorkbookPath(const win32::Platform& platform) {
  return platform.component_folder + std::string(kMacroWorkbook);
}

void OpenMacroWorkbook(ModuleState& state, const win32::Platform& platform) {
  state.moApplication->App()->Workbooks()->Open(MacroWorkbookPath(platform));
}

// The open workbook is looked up by its file name, not by the path it was opened with. Passing
// false discards what a macro wrote into its cells.
void CloseMacroWorkbook(ModuleState& state) {
  state.moApplication->App()
      ->Workbooks()
      ->Item(Variant(kMacroWorkbook))
      ->Close(false);
}

}  // namespace

void ChangeDir(ModuleState& state, win32::Platform& platform,
               const std::string& folder) {
  automation::OnError(
      [&] {
        OpenMacroWorkbook(state, platform);
        state.moApplication->App()->Run(std::string(kMacroChangeRep),
                                        {Variant(folder)});
        // Reached only when the macro returns: an error thrown by Run goes straight to the handler
        // and skips the close.
        CloseMacroWorkbook(state);
      },
      [](const Error& e) { LeveErreur("Module", "ChangeDir", e); });
}

std::string GetDir(ModuleState& state, win32::Platform& platform) {
  return automation::OnError(
      [&] {
        OpenMacroWorkbook(state, platform);
        std::string folder = automation::CStr(
            state.moApplication->App()->Run(std::string(kMacroGetRep)));
        CloseMacroWorkbook(state);
        return folder;
      },
      [](const Error& e) -> std::string { LeveErreur("Module", "GetDir", e); });
}

void SaveParamUser(ModuleState& state, win32::Platform& platform) {
  automation::OnError(
      [&] {
        state.msRepertoireUser = GetDir(state, platform);
        auto& app = state.moApplication;
        const int32_t n = app->CommandBars()->Count();
        // Slot 0 stays unused so that indexes match the 1-based bars: 25 bars give 26 slots. If
        // reading a bar fails, the slots not yet reached remain false.
        state.mtbBarresVisibles.assign(static_cast<size_t>(std::max(n, 0)) + 1,
                                       false);
        for (int32_t i = 1; i <= n; ++i) {
          state.mtbBarresVisibles[i] =
              app->CommandBars()->Item(Variant(i))->Visible();
        }
        state.mbShowToolTips = app->ShowToolTips();
        state.mlDisplayCommentIndicator = app->App()->DisplayCommentIndicator();
        state.mbShowStartupDialog = app->ShowStartupDialog();
      },
      [](const Error& e) { LeveErreur("Module", "SaveParamUser", e); });
}

void RestaureParamUser(ModuleState& state, win32::Platform& platform) {
  automation::OnError(
      [&] {
        // Comes first, so a folder error leaves the bars and display settings untouched.
        ChangeDir(state, platform, state.msRepertoireUser);
        auto& app = state.moApplication;
        // Slots 1 to the number of bars saved; an empty snapshot has no slot 1.
        const int32_t upper =
            static_cast<int32_t>(state.mtbBarresVisibles.size()) - 1;
        for (int32_t i = 1; i <= kRestoredBars; ++i) {
          // Can fire only for bar 1. With 10 saved bars, upper is 10 and the break after bar 10
          // ends the loop before 11 gets here; an empty vector gives upper -1 and raises at once.
          if (i > upper) throw Error::SubscriptOutOfRange();
          app->CommandBars()
              ->Item(Variant(i))
              ->SetVisible(state.mtbBarresVisibles[i]);
          if (i == upper) break;
        }
        app->SetShowToolTips(state.mbShowToolTips);
        app->SetShowStartupDialog(state.mbShowStartupDialog);
      },
      [](const Error& e) { LeveErreur("Module", "RestaureParamUser", e); });
}

void InitCommandBar(ModuleState& state) {
  automation::OnError(
      [&] {
        auto bar = [&](std::string_view name) {
          return state.moApplication->CommandBars()->Item(Variant(name));
        };
        for (std::string_view name : {"standard", "formatting"}) {
          bar(name)->SetEnabled(true);
          bar(name)->SetVisible(false);
          bar(name)->SetPosition(excel::msoBarTop);
          bar(name)->SetVisible(true);
        }
        bar("drawing")->SetEnabled(true);
        if (bar("drawing")->Visible()) {
          bar("drawing")->SetVisible(false);
          bar("drawing")->SetPosition(excel::msoBarBottom);
          bar("drawing")->SetVisible(true);
        }
        // Leaves the whole lambda, so a step added below would not run for this question either.
        if (state.mlQuestion == kQuestionWithoutTaskPane) return;
        if (bar("Task Pane")->Enabled()) {
          bar("Task Pane")->SetPosition(excel::msoBarRight);
          bar("Task Pane")->SetVisible(state.mbTaskPaneVisible);
        }
      },
      [](const Error& e) { LeveErreur("Module", "InitCommandBar", e); });
}

}  // namespace k57260
