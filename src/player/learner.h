// What the learner does on the simulated desktop of a session: statements of
// the macro language run on the spreadsheet instance the learner sees (as typed
// into the application's immediate window), and the actions of the user
// interface that no object model offers (a dialog box left open, the
// assistant's balloon, the macro recorder, typing into a cell, a window hidden
// or closed, the application hanging …). While the recorder runs, the
// statements the learner runs are recorded into a macro of the workbook the
// recorder stores into, as the recorder writes them. The Learner borrows the
// session, which must outlive it.
#ifndef K57260_PLAYER_LEARNER_H_
#define K57260_PLAYER_LEARNER_H_

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/variant.h"
#include "player/session.h"
#include "sim/excel/application.h"

namespace k57260::player {

// A learner's step that cannot be carried out as written: an unknown action,
// wrong arguments, no application to act on. Not an automation error: the
// module never sees it.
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

// Whether `statements` (the body of a procedure) or `expression` is in the
// macro language, without running anything. Raise sim::macros::SyntaxError,
// positions counted in the text given.
void CheckStatements(const std::string& statements);
void CheckExpression(const std::string& expression);

// Every action Act knows, in the order help shows them.
const std::vector<UiAction>& UiActions();

class Learner {
 public:
  explicit Learner(Session& session);

  // Runs `statements` (one or more lines of the macro language, the body of a
  // procedure) on the spreadsheet the learner sees. Raises the automation
  // errors the statements raise, sim::macros::SyntaxError (positions counted
  // in `statements`) for text outside the language, StepError when no
  // spreadsheet runs.
  void Run(const std::string& statements);
  // The value of an expression of the macro language; an object stands for its
  // default value. Raises as Run does.
  automation::Variant Evaluate(const std::string& expression);

  // Carries out the action `name` of UiActions() with its arguments. Raises
  // StepError for an unknown action or wrong arguments, and the automation
  // errors the application raises (starting to record while recording …).
  void Act(const std::string& name, const std::vector<std::string>& args);

 private:
  struct Recording;

  std::shared_ptr<sim::excel::SimApplication> RequireExcel();
  void StartRecording(const std::vector<std::string>& args);
  void EditModule(const std::string& action,
                  const std::vector<std::string>& args);
  void Record(const std::string& statements);

  Session& session_;
  std::shared_ptr<Recording> recording_;
};

}  // namespace k57260::player

#endif  // K57260_PLAYER_LEARNER_H_
