/*
 * Replays a learner's answers against a session and reads the outcome from the module's error
 * state. A table maps each question number to ordered steps; AnswerRightly looks them up and runs
 * them, PlayCourse calls it between its own checks, and CheckRightAnswers goes through
 * AnswerAndCheck. The order of calls is fixed: lay the files, start the question, answer, check,
 * then Fermer before another question and Quitter at the end. Outcomes come back as text, empty
 * when all went as expected, while a question missing from the table raises an exception.
 */
#include "course.h"

#include <map>
#include <stdexcept>

#include "automation/error.h"
#include "player/learner.h"
#include "questions/catalog.h"

namespace k57260::bench {
namespace {

// One step of the learner: statements of the macro language, or an action of
// the user interface with its arguments.
struct Step {
  std::string statements;
  // AnswerRightly tests only this field: empty means the step is statements, so statements set
  // beside an action would never run.
  std::string action;
  std::vector<std::string> args;
};

Step Run(std::string statements) { return {std::move(statements), {}, {}}; }
Step Act(std::string action, std::vector<std::string> args = {}) {
  return {{}, std::move(action), std::move(args)};
}

// Ticks the boxes `ticked` of the answer sheet `sheet` of `book`.
Step Tick(const std::string& book, const std::string& sheet,
          const std::vector<int>& ticked) {
  // For box 2 of "réponses" in "Facture.xls" the text is a With block on that sheet, one line
  // setting "Case à cocher 2" to xlOn, and End With. Boxes not listed are left as they are. The
  // names go into quoted literals as they stand, so they must hold no double quotes.
  std::string code =
      "With Workbooks(\"" + book + "\").Sheets(\"" + sheet + "\")\n";
  for (int box : ticked) {
    code += "  .Shapes(\"Case à cocher " + std::to_string(box) +
            "\").ControlFormat.Value = xlOn\n";
  }
  return Run(code + "End With");
}

// Steps run in the order listed. That order is the answer itself in 810, where the cell entry must
// fall between "record" and "stop-recording". Entries that use ActiveWorkbook rely on the exercise
// being the active workbook when they run; the Tick entries name theirs.
const std::map<int32_t, std::vector<Step>>& RightAnswers() {
  static const std::map<int32_t, std::vector<Step>> answers = {
      {801,
       {Run("With ActiveWorkbook.Sheets(\"facture\")\n"
            "  .Range(\"I14\").Value = \"Prix total moyen\"\n"
            "  .Range(\"I16\").Value = \"Prix total minimum\"\n"
            "  .Range(\"C36\").Value = \"Pour vérification\"\n"
            "End With")}},
      {802,
       {Run("With ActiveWorkbook.Sheets(\"facture\")\n"
            "  .Range(\"C11\").Value = \"Réf. A\"\n"
            "  .Range(\"C12\").Value = \"Réf. B\"\n"
            "  .Range(\"C13\").Value = \"Réf. C\"\n"
            "  .Range(\"C14\").Value = \"Réf. D\"\n"
            "  .Range(\"D11\").Value = \"Désignation du produit\"\n"
            "End With")}},
      {803, {Tick("Facture.xls", "réponses", {2, 3, 4})}},
      {804, {Tick("Facture.xls", "réponses", {1, 3})}},
      {805, {Tick("Facture.xls", "facture", {1, 2})}},
      {806, {Tick("Facture.xls", "réponses", {2})}},
      {807,
       {Run("With ActiveWorkbook.Sheets(\"remise\")\n"
            "  Application.Watches.Add Source:=.Range(\"A3\")\n"
            "  Application.Watches.Add Source:=.Range(\"B3\")\n"
            "End With")}},
      {808,
       {Run("With ActiveWorkbook.Sheets(2)\n"
            "  .Hyperlinks.Add Anchor:=.Range(\"A17\"), "
            "Address:=\"Rappel.doc\", "
            "ScreenTip:=\"La lettre de relance\"\n"
            "End With")}},
      {809,
       {Run("ActiveWorkbook.Sheets(\"facture\").Range(\"I12\").AddComment "
            "\"Remise de 5 %\"")}},
      {810,
       {Act("record", {"AEffacer"}), Run("Range(\"D12\").Value = \"\""),
        Act("stop-recording")}},
      {811,
       {Run("ActiveWorkbook.Sheets(\"facture\").Shapes(\"Picture 2\").Width = "
            "189.75")}},
      {812,
       {Run("With ActiveWorkbook.Sheets(\"facture\").Shapes(\"Picture 2\")\n"
            "  .Rotation = 180\n"
            "  .PictureFormat.Contrast = 0.6\n"
            "  .PictureFormat.Brightness = 0.4\n"
            "  .PictureFormat.CropLeft = 5\n"
            "End With")}},
      {813,
       {Run("ActiveWorkbook.Sheets(\"facture\").Range(\"C11:F24\").Locked = "
            "False")}},
      {814, {Run("ActiveWorkbook.Password = \"kap2003\"")}},
      {815, {Tick("Facture.xls", "facture", {1})}},
      {816,
       {Run("With Application.CommandBars.Add(Name:=\"Facture KAP\")\n"
            "  .Controls.Add\n"
            "  .Controls.Add\n"
            "End With")}},
      {817, {Tick("Facture.xls", "facture", {2})}},
      {818,
       {Run("ActiveWorkbook.CustomDocumentProperties.Add Name:=\"approuvé\", "
            "LinkToContent:=False, Type:=msoPropertyTypeBoolean, "
            "Value:=True")}},
      {819,
       {Run("ActiveWorkbook.SaveAs Filename:=ActiveWorkbook.FullName, "
            "AccessMode:=xlShared")}},
      {820, {Tick("Réponses.xls", "réponses", {1})}},
      {821,
       {Run("With Workbooks(\"Facture.xls\")\n"
            "  .Sheets(\"facture\").Range(\"D6\").Value = "
            "\"Prix à la livraison \"\n"
            "  .Sheets(\"facture\").Range(\"D7\").Value = 5100047195\n"
            "  .Sheets(\"facture\").Range(\"D8\").Value = 59899999\n"
            "  .ListChangesOnNewSheet = True\n"
            "End With")}},
      {822, {Tick("Facture.xls", "facture", {1, 3})}},
      {823, {Tick("Finance.xls", "réponses", {1, 3})}},
  };
  return answers;
}

// Wording for messages only: a general error comes first, then the fault code, then "success".
// BravoNuance is not consulted, so a code that Succeeded accepts still reads as that code here.
std::string Reading(host::AbstractModule& module) {
  if (module.ErreurGenerale())
    return "the general error " + module.CauseErreur();
  return module.CauseErreur().empty() ? "success" : module.CauseErreur();
}

}  // namespace

// Filled on the first call rather than at namespace scope, because the cycle benchmarks call this
// while registering themselves, before main and in no fixed order relative to this file's own
// globals.
const std::vector<int32_t>& Questions() {
  static const std::vector<int32_t> questions = AvailableQuestions();
  return questions;
}

void AnswerRightly(player::Session& session, int32_t number) {
  const auto found = RightAnswers().find(number);
  // A question added to the catalog needs an entry in RightAnswers too, or both course runs end in
  // this exception.
  if (found == RightAnswers().end())
    throw std::invalid_argument("no right answer for " +
                                std::to_string(number));
  player::Learner learner(session);
  for (const Step& step : found->second) {
    if (step.action.empty()) {
      learner.Run(step.statements);
    } else {
      learner.Act(step.action, step.args);
    }
  }
}

// A code "A" with BravoNuance set counts as success and without it does not; a general error fails
// in either case.
bool Succeeded(host::AbstractModule& module) {
  return !module.ErreurGenerale() &&
         (module.CauseErreur().empty() || module.BravoNuance());
}

// The cast is to a reference, so a session holding another kind of module raises std::bad_cast
// instead of giving null.
Module& ModuleOf(player::Session& session) {
  return dynamic_cast<Module&>(session.module());
}

std::string PlayCourse() {
  player::Session session({});
  // Taken once and read after every check, since one module serves the whole course.
  host::AbstractModule& module = session.module();
  for (int32_t number : Questions()) {
    const std::string at = std::to_string(number) + ": ";
    session.LayFiles(number);
    session.InitQuestion(number);
    session.TestePoint();
    // With nothing done the check must report a fault code. A check that passes an unanswered
    // exercise stops the course with, for example, "801: the untouched exercise reads success".
    if (module.ErreurGenerale() || module.CauseErreur().empty())
      return at + "the untouched exercise reads " + Reading(module);
    AnswerRightly(session, number);
    session.TestePoint();
    // The earlier code stays after a right answer; the workbook must be whole.
    if (module.ErreurGenerale())
      return at + "the right answer reads " + Reading(module);
    session.Fermer();
  }
  session.Quitter();
  return {};
}

// Leaves the question open whether or not it succeeded. The caller does Fermer and Quitter, which
// lets the check benchmark repeat TestePoint on the answered exercise.
std::string AnswerAndCheck(player::Session& session, int32_t number) {
  session.LayFiles(number);
  session.InitQuestion(number);
  AnswerRightly(session, number);
  session.TestePoint();
  if (Succeeded(session.module())) return {};
  return std::to_string(number) + ": the right answer reads " +
         Reading(session.module());
}

std::string CheckRightAnswers() {
  for (int32_t number : Questions()) {
    // A new session for each question means no code from an earlier wrong answer can linger, so
    // the strict test in Succeeded applies here where PlayCourse looks only for a general error.
    player::Session session({});
    if (std::string fault = AnswerAndCheck(session, number); !fault.empty())
      return fault;
    session.Fermer();
    session.Quitter();
  }
  return {};
}

}  // namespace k57260::bench
