// The fields of the host-facing `Module`: the application reference, the
// current question, the results and the learner-settings snapshot. `Module`
// owns one; the procedures that control the application, the working files and
// the integrity check work on it.
#ifndef K57260_CORE_MODULE_STATE_H_
#define K57260_CORE_MODULE_STATE_H_

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "automation/object.h"
#include "excel/application.h"

namespace k57260 {

class Question;

// The bounds the module sets itself where the platform would wait without end
// (docs/platform.md lists them among the module's deliberate changes).
struct ModuleSettings {
  // The pause after the assistant's balloon is closed, so that the application
  // settles.
  std::chrono::milliseconds balloon_pause{100};
  // How many close requests closing one window may send in all, its descendants
  // included; a child that survives its close request cannot hold the walk
  // forever.
  int32_t max_close_requests = 1000;
  // How many passes the templates-folder creation may take before it gives up.
  int32_t max_folder_passes = 100;
};

struct ModuleState {
  automation::Ref<excel::Application> moApplication;
  automation::Ref<Question> moQuestion;  // Nothing while no question is active
  std::string msCauseErreur;
  bool mbErreurGenerale = false;
  int32_t mlHandleLogiciel = 0;
  std::string msPathDossier;
  std::string msPathModele;
  int32_t mlQuestion = 0;
  bool mbApplicationPropre = false;

  // The learner-settings snapshot and the task pane carried from question to
  // question.
  std::string msRepertoireUser;
  std::vector<bool> mtbBarresVisibles;  // slots 0 to n; slot 0 never filled
  bool mbShowToolTips = false;
  int32_t mlDisplayCommentIndicator = 0;
  bool mbShowStartupDialog = false;
  bool mbTaskPaneVisible = false;

  ModuleSettings settings;
};

}  // namespace k57260

#endif  // K57260_CORE_MODULE_STATE_H_
