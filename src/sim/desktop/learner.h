// What the learner does on a simulated desktop: statements of the macro
// language typed into the immediate window of the spreadsheet instance the
// learner sees, and the actions of the user interface that no object model
// offers (a dialog box left open, the assistant's balloon, the macro recorder,
// typing into a cell, a window hidden or closed, the application hanging …).
// The player acts through it in its own process, and the desktop server in the
// process of the applications it serves. The Learner borrows the desktop, which
// must outlive it.
#ifndef K57260_SIM_DESKTOP_LEARNER_H_
#define K57260_SIM_DESKTOP_LEARNER_H_

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/variant.h"
#include "sim/desktop/desktop.h"
#include "sim/excel/application.h"

namespace sim {

// A learner's step that cannot be carried out as written: an unknown action,
// wrong arguments, no application to act on. Not an automation error: no
// program driving the applications ever sees it.
class StepError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One action of the user interface, for help texts.
struct UiAction {
  const char* name;
  const char* arguments;  // as shown in help: "<title>", "[<macro name>]"
  const char* help;
};

// Every action Learner::Act knows, in the order help shows them.
const std::vector<UiAction>& UiActions();

// The spreadsheet instance the learner sees on `desktop`: the first one
// running whose main window shows, else the first one running; nullptr when
// none runs.
std::shared_ptr<excel::SimApplication> LearnersSpreadsheet(Desktop& desktop);

class Learner {
 public:
  // `learner_folder` tells the learner folder (ending with the separator),
  // where the files the actions name lie; it is asked at each action.
  Learner(Desktop& desktop, std::function<std::string()> learner_folder);

  // Runs `statements` (one or more lines of the macro language) in the
  // immediate window of LearnersSpreadsheet(); a recording in progress records
  // them. Raises the automation errors the statements raise,
  // macros::SyntaxError (positions counted in `statements`) for text outside
  // the language, StepError when no spreadsheet runs.
  void Run(const std::string& statements);
  // The value of an expression of the macro language; an object stands for its
  // default value. Raises as Run does.
  automation::Variant Evaluate(const std::string& expression);

  // Carries out the action `name` of UiActions() with its arguments. Raises
  // StepError for an unknown action or wrong arguments, and the automation
  // errors the application raises (starting to record while recording …).
  void Act(const std::string& name, const std::vector<std::string>& args);

 private:
  std::shared_ptr<excel::SimApplication> RequireExcel();
  void StartRecording(const std::vector<std::string>& args);
  void EditModule(const std::string& action,
                  const std::vector<std::string>& args);

  Desktop& desktop_;
  std::function<std::string()> learner_folder_;
};

}  // namespace sim

#endif  // K57260_SIM_DESKTOP_LEARNER_H_
