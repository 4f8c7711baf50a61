/*
 * Turns the outcome of a check into the sentence shown to the learner. ExplainResult first looks
 * at the general-error flag: when it is set the cause is looked up in one table common to all
 * questions, otherwise in the list belonging to the question. Both tables are built on first use
 * and only read afterwards, so calls share no changing state. A code found in neither place still
 * yields a sentence that quotes it, so the caller gets a text for every input.
 */
#include "player/host_text.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace k57260::player {
namespace {

using CodeTexts = std::vector<std::pair<std::string, std::string>>;

// Stands beside the empty code in the table below. That empty code, not this wording, is what
// tells ExplainResult that a success writes nothing.
constexpr char kRight[] = "Right: the work is done as asked.";

// A multiple-choice question answered by ticking boxes.
CodeTexts CheckBoxes(const std::string& right_boxes) {
  // The argument lands in mid-sentence and so brings its own noun: "boxes 1 and 3" gives "Right:
  // the answer is boxes 1 and 3." The empty code marks success here, and "A" and "B" are both
  // faults.
  return {
      {"", "Right: the answer is " + right_boxes + "."},
      {"A", "No box is ticked: tick the boxes of the right answers."},
      {"B", "The ticked boxes are not the right answer."},
  };
}

// The question's own codes, with ErreurGenerale False.
const std::map<int32_t, CodeTexts>& QuestionTexts() {
  // Allocated once and never deleted, so the table stays usable even while other static objects
  // are destroyed at exit. Letters have meaning only within their question: "B" is the success of
  // 801 and 802 but a fault elsewhere. Within a list the order is free, since codes are compared
  // for equality, but each code must appear once because the first match wins.
  static const auto* texts = new std::map<int32_t, CodeTexts>{
      {801,
       {{"B",
         "Corrected: I14, I16 and C36 read \"Prix total moyen\", \"Prix total "
         "minimum\" and \"Pour vérification\"."},
        {"A",
         "Not corrected yet: I14, I16 or C36 of the active sheet does not read "
         "as it should (spelling, letter case, spaces)."}}},
      {802,
       {{"B",
         "Accepted: the item numbers and the header are rewritten without the "
         "word \"article\"."},
        {"A",
         "The item numbers C11:C14 or the header D11 are unchanged, or use the "
         "word \"article\"."}}},
      {803, CheckBoxes("boxes 2, 3 and 4")},
      {804, CheckBoxes("boxes 1 and 3")},
      {805, CheckBoxes("boxes 1 and 2")},
      {806, CheckBoxes("box 2")},
      {807,
       {{"", kRight},
        {"A", "The Watch Window is empty: add watches on A3 and B3 of remise."},
        {"B", "The Watch Window must hold exactly two watches."},
        {"C",
         "The two watches are not on cells A3 and B3 of the sheet remise."}}},
      {808,
       {{"", kRight},
        {"A",
         "The hyperlink in A17 of the second sheet does not lead to "
         "Rappel.doc in the workbook's folder."},
        {"B", "The hyperlink to Rappel.doc has no screen tip."},
        {"C", "Cell A17 of the second sheet holds no hyperlink."}}},
      {809,
       {{"", kRight},
        {"A", "Cell I12 of the first sheet carries no comment."}}},
      {810,
       {{"", kRight},
        {"A", "No macro AEffacer could be run from module1 of Facture.xls."},
        {"B",
         "The macro runs, but the recorder was still running: stop the "
         "recording when the macro is done."}}},
      {811, {{"", kRight}, {"A", "The picture's width is not 189.75 points."}}},
      {812,
       {{"", kRight},
        {"A", "The picture is not turned upside down (180 degrees)."},
        {"B", "The picture's contrast is unchanged."},
        {"C", "The picture's brightness is unchanged."},
        {"D", "The picture is not cropped."}}},
      {813,
       {{"", kRight},
        {"A", "Some input cell of C11:F24 is still locked."},
        {"B", "The rest of the form must stay locked."}}},
      {814, {{"", kRight}, {"A", "The workbook has no password to open it."}}},
      {815, CheckBoxes("box 1")},
      {816,
       {{"", kRight},
        {"A", "The toolbar Facture KAP holds fewer than two buttons."},
        {"B", "The toolbar Facture KAP holds more than two buttons."},
        {"C", "There is no toolbar named Facture KAP."}}},
      {817, CheckBoxes("box 2")},
      {818,
       {{"", kRight},
        {"A", "The workbook's structure is protected: remove the protection."},
        {"B", "The workbook has no custom property."},
        {"C", "No custom property is named \"approuvé\"."},
        {"D", "The property \"approuvé\" is not of the Yes-or-no type."}}},
      {819,
       {{"", kRight},
        {"A", "The workbook is not shared between several users."}}},
      {820, CheckBoxes("box 1")},
      {821,
       {{"", kRight},
        {"B",
         "D6, D7 and D8 of the first sheet do not hold the given "
         "entries."},
        {"A", "The changes are not listed on a new sheet."}}},
      {822, CheckBoxes("boxes 1 and 3")},
      {823, CheckBoxes("boxes 1 and 3")},
  };
  return *texts;
}

// Every number but 820 and 823 falls through to Facture.xls, including numbers that have no entry
// in the table of texts.
std::string ExerciseWorkbook(int32_t question) {
  if (question == 820) return "Réponses.xls";
  if (question == 823) return "Finance.xls";
  return "Facture.xls";
}

// The module's codes and the integrity check's letters, with ErreurGenerale
// True.
std::string ExplainGeneral(int32_t question, const std::string& cause) {
  // Worked out on each call, outside the static table: the table is filled only once, so a name
  // stored in it would stay that of the first question asked about.
  const std::string book = ExerciseWorkbook(question);
  // An "@" in a text stands for the workbook's name. The letters here are independent of the
  // questions' own: "A" means an inactive workbook here, but no ticked box for question 804.
  static const auto* texts = new std::map<std::string, std::string>{
      {"AA", "The check could not read the workbook as it expected."},
      {"AM", "The spreadsheet's window is closed or hidden."},
      {"%AL", "The spreadsheet no longer answers."},
      {"AN", "The exercise workbook could not be examined."},
      {"C", "The exercise workbook @ is closed."},
      {"A", "The exercise workbook @ is not the active workbook."},
      {"B", "The sheet facture is missing or no longer the first sheet."},
      {"E", "The sheet remise is missing or no longer the second sheet."},
      {"G", "The sheet réponses is missing or no longer the third sheet."},
      {"D",
       "Drawing objects were added or removed, or a marker comment in C70 "
       "was changed."},
      {"I", "The picture \"Picture 2\" is missing from the sheet facture."},
      {"H", "The sheet importation is missing or no longer the first sheet."},
      {"F", "The sheet réponses is missing or no longer the second sheet."},
      {"J", "The sheet réponses is missing or no longer the first sheet."},
  };
  // The match is exact, so letter case counts and "%AL" is found only with its percent sign.
  const auto it = texts->find(cause);
  // An unknown code gets a differently worded sentence, without the "cannot be checked" opening:
  // "Q" gives: The exercise is broken (code "Q").
  if (it == texts->end())
    return "The exercise is broken (code \"" + cause + "\").";
  // A copy, because the name is written into it while the table's text must keep its "@" for later
  // calls.
  std::string text = it->second;
  // Only the first "@" is replaced, which is enough while no text holds more than one. For
  // question 820, code "C" becomes "The exercise workbook Réponses.xls is closed."; texts without
  // the mark pass unchanged.
  if (const size_t at = text.find('@'); at != std::string::npos)
    text.replace(at, 1, book);
  return "The exercise cannot be checked. " + text;
}

}  // namespace

std::string ExplainResult(int32_t question, bool erreur_generale,
                          const std::string& cause, bool bravo_nuance) {
  // The flag must be tested before the question's list, because the same letter can exist in both
  // tables. On this path bravo_nuance has no effect.
  if (erreur_generale) return ExplainGeneral(question, cause);
  const auto texts = QuestionTexts().find(question);
  if (texts != QuestionTexts().end()) {
    const CodeTexts& codes = texts->second;
    // A check never clears the code an earlier one wrote, and these
    // questions write none when the work is right: after a fault, a later
    // success would still read as that fault.
    const bool success_writes_nothing =
        std::any_of(codes.begin(), codes.end(),
                    [](const auto& entry) { return entry.first.empty(); });
    // The scan ends at the first equal code; if none is equal, control drops out to the fallback
    // at the end.
    for (const auto& [code, text] : codes) {
      if (code != cause) continue;
      // The remark follows whichever text matched; the flag is not checked against the code being
      // a success.
      std::string shown =
          bravo_nuance ? text + " (accepted with a remark)" : text;
      // Both conditions are needed. The empty code is itself the success and needs no advice, and
      // questions 801 and 802 have no empty entry because their success overwrites the fault with
      // "B". So "A" of 804 gets the advice and "A" of 801 does not.
      if (!code.empty() && success_writes_nothing)
        shown += " A later check that finds the work right leaves this code "
                 "as it is: type next " +
                 std::to_string(question) + " to start the exercise afresh.";
      return shown;
    }
  }
  // Reached in two ways: the question has no list (830), or its list lacks the code (804 with
  // "Z").
  return "Question " + std::to_string(question) + " reports no code \"" +
         cause + "\".";
}

}  // namespace k57260::player
