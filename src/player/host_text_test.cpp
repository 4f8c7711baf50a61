/*
 * Checks the sentences of ExplainResult in two ways. The first test compares complete texts for
 * chosen results, covering both values of the general-error flag, the remark, the retry advice and
 * the fallbacks. The second sweeps all questions from 801 to 823 and only makes sure that none of
 * them lacks a text for its success or for code "A".
 */
#include "player/host_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace k57260::player {
namespace {

// What follows a fault of a question whose success writes no code.
std::string Retry(int32_t question) {
  // Starts with a space because the advice is joined directly to the fault's sentence. The wording
  // is spelled out again here, so a change to it in ExplainResult must be repeated here or the
  // tests fail.
  return " A later check that finds the work right leaves this code as it "
         "is: type next " +
         std::to_string(question) + " to start the exercise afresh.";
}

TEST(PlayerHostTextTest, Results_ExplainedForTheQuestion) {
  struct Case {
    int32_t question;
    bool general;
    std::string cause;
    bool bravo;
    std::string text;
  };
  // Several rows differ in one input only, to show what that input decides: "C" under the general
  // flag names Facture.xls for 804 but Réponses.xls for 820.
  const std::vector<Case> cases = {
      {804, false, "", false, "Right: the answer is boxes 1 and 3."},
      {804, false, "A", false,
       "No box is ticked: tick the boxes of the right answers." + Retry(804)},
      {804, false, "B", false,
       "The ticked boxes are not the right answer." + Retry(804)},
      {803, false, "", false, "Right: the answer is boxes 2, 3 and 4."},
      {806, false, "", false, "Right: the answer is box 2."},
      {801, false, "B", true,
       "Corrected: I14, I16 and C36 read \"Prix total moyen\", \"Prix total "
       "minimum\" and \"Pour vérification\". (accepted with a remark)"},
      {816, false, "C", false,
       "There is no toolbar named Facture KAP." + Retry(816)},
      {812, false, "D", false, "The picture is not cropped." + Retry(812)},
      // A success of 801 writes "B" over the fault: a retry shows it.
      {801, false, "A", false,
       "Not corrected yet: I14, I16 or C36 of the active sheet does not read "
       "as it should (spelling, letter case, spaces)."},
      {804, false, "Z", false, "Question 804 reports no code \"Z\"."},
      {830, false, "", false, "Question 830 reports no code \"\"."},
      {804, true, "AM", false,
       "The exercise cannot be checked. The spreadsheet's window is closed or "
       "hidden."},
      {804, true, "%AL", false,
       "The exercise cannot be checked. The spreadsheet no longer answers."},
      {804, true, "C", false,
       "The exercise cannot be checked. The exercise workbook Facture.xls is "
       "closed."},
      {820, true, "C", false,
       "The exercise cannot be checked. The exercise workbook Réponses.xls is "
       "closed."},
      {823, true, "A", false,
       "The exercise cannot be checked. The exercise workbook Finance.xls is "
       "not the active workbook."},
      {804, true, "AA", false,
       "The exercise cannot be checked. The check could not read the workbook "
       "as it expected."},
      {804, true, "Q", false, "The exercise is broken (code \"Q\")."},
  };
  for (const Case& c : cases) {
    // Names the failing row by question and cause, since the comparison sits in a loop and its
    // line number would not tell the rows apart.
    SCOPED_TRACE(std::to_string(c.question) + " " + c.cause);
    EXPECT_EQ(ExplainResult(c.question, c.general, c.cause, c.bravo), c.text);
  }
}

TEST(PlayerHostTextTest, EveryQuestion_ExplainsItsSuccessAndItsFirstFault) {
  for (int32_t q = 801; q <= 823; ++q) {
    SCOPED_TRACE(q);
    // These two questions report success as "B"; the others report it as an empty code.
    const bool remark = q == 801 || q == 802;
    // The success code comes first, then "A", which is a fault in every question of the range.
    for (const std::string code : {remark ? "B" : "", "A"}) {
      // The remark flag is set only for the "B" of 801 and 802, so each of the other calls runs
      // without it.
      const std::string text =
          ExplainResult(q, false, code, remark && code == "B");
      // Looks for the fallback's own words instead of comparing texts, so rewording a table entry
      // does not break this test, while removing a question or its "A" does.
      EXPECT_EQ(text.find("reports no code"), std::string::npos) << code;
    }
  }
}

}  // namespace
}  // namespace k57260::player
