/*
 * Tests question 808 with a simulated spreadsheet and, where needed, a simulated word processor.
 * The first tests add links and read the code from Check(), covering address, screen tip, cell and
 * the position of the sheet. The later ones follow the letter through Prepare and Fermer, with
 * Word absent, holding the letter or holding another document. They compare the open documents and
 * the file on disk, because the closing must also save.
 */
#include "questions/hyperlink_question.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "automation/error.h"
#include "questions/testing/exercise_testing.h"
#include "sim/excel/range.h"
#include "sim/word/word_app.h"

namespace k57260 {
namespace {

using automation::Error;
using testing::Exercise;

// Reads the whole file; one that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The invoice, a second sheet "relance" where the link goes, and the letter
// beside it.
class HyperlinkExercise : public Exercise {
 public:
  // Passing false postpones Start(808), so that a test can have Word running before the question
  // is prepared.
  explicit HyperlinkExercise(bool start = true) {
    Lay("Facture.xls",
        testing::Book({testing::Sheet("facture"), testing::Sheet("relance"),
                       testing::Sheet("notes")}));
    // The temporary stream is destroyed at the end of this statement, so the letter is written and
    // closed before the exercise starts.
    std::ofstream(Folder() + "Rappel.doc")
        << "Madame, Monsieur, nous vous rappelons…";
    if (start) Start(808);
  }

  void Link(const std::string& sheet, const std::string& cell,
            const std::string& address, const std::string& screen_tip) {
    auto ws = Worksheet("Facture.xls", sheet);
    // The empty argument is the sub-address, the place inside the target, which these links do not
    // use.
    ws->Hyperlinks()->Add(ws->Range(cell), address, "", screen_tip);
  }

  // A running word processor, as the learner may have left it.
  automation::Ref<sim::WordApplication> StartWord() {
    return desktop.objects()
        .CreateObject(word::kApplicationClass)
        .As<sim::WordApplication>();
  }
  // Lists the running instances without starting one, so a test can show that the question did not
  // start Word either.
  std::vector<automation::Ref<automation::Object>> RunningWord() {
    return desktop.objects().Running(word::kApplicationClass);
  }
};

TEST(HyperlinkQuestionTest, TestePoint_Links_Code) {
  struct Link {
    std::string sheet;
    std::string cell;
    std::string address;  // "{folder}" stands for the learner folder
    std::string screen_tip;
  };
  struct Case {
    const char* name;
    std::vector<Link> links;
    std::string code;
  };
  // The address must be the bare file name: a folder in front, relative or absolute, gives "A". In
  // the last case the link in A2 does no harm, because the check takes the first link of the cell
  // A17, not of the sheet.
  const std::vector<Case> cases = {
      {"link with a screen tip",
       {{"relance", "A17", "Rappel.doc", "La lettre"}},
       ""},
      {"address in other letter case",
       {{"relance", "A17", "RAPPEL.DOC", "La lettre"}},
       ""},
      {"no screen tip", {{"relance", "A17", "Rappel.doc", ""}}, "B"},
      {"a relative folder in front",
       {{"relance", "A17", "lettres/Rappel.doc", "La lettre"}},
       "A"},
      {"the absolute path",
       {{"relance", "A17", "{folder}Rappel.doc", "La lettre"}},
       "A"},
      {"no hyperlink", {}, "C"},
      {"in A16", {{"relance", "A16", "Rappel.doc", "La lettre"}}, "C"},
      {"on the first sheet",
       {{"facture", "A17", "Rappel.doc", "La lettre"}},
       "C"},
      {"another link first in the sheet",
       {{"relance", "A2", "Autre.doc", ""},
        {"relance", "A17", "Rappel.doc", "La lettre"}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HyperlinkExercise ex;
    for (const Link& link : c.links) {
      std::string address = link.address;
      // The folder is known only once the exercise exists, so it is filled in here. The marker has
      // 8 characters, and substr(8) leaves "Rappel.doc".
      if (address.starts_with("{folder}"))
        address = ex.Folder() + address.substr(8);
      ex.Link(link.sheet, link.cell, address, link.screen_tip);
    }
    EXPECT_EQ(ex.Check(), c.code);
  }
}

TEST(HyperlinkQuestionTest, TestePoint_SecondSheetByPosition) {
  struct Case {
    const char* name;
    std::function<void(HyperlinkExercise&)> learner;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"second sheet renamed",
       [](HyperlinkExercise& ex) {
         // A new name leaves the sheet in second place, so its link is still found.
         ex.Worksheet("Facture.xls", "relance")->SetName("lettre");
       },
       ""},
      {"another sheet moved into second place",
       [](HyperlinkExercise& ex) {
         // The order becomes facture, notes, relance. Position 2 is now "notes", whose A17 has no
         // link, hence "C".
         ex.Worksheet("Facture.xls", "notes")
             ->Move(ex.Worksheet("Facture.xls", "relance"), nullptr);
       },
       "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HyperlinkExercise ex;
    ex.Link("relance", "A17", "Rappel.doc", "La lettre");
    c.learner(ex);
    EXPECT_EQ(ex.Check(), c.code);
  }
}

TEST(HyperlinkQuestionTest, TestePoint_SingleSheet_C) {
  // Uses the plain Exercise because HyperlinkExercise lays three sheets; here asking for the
  // second sheet is itself the error that gives "C".
  Exercise ex;
  ex.Lay("Facture.xls", testing::Book({testing::Sheet("facture")}));
  ex.Start(808);
  EXPECT_EQ(ex.Check(), "C");
}

TEST(HyperlinkQuestionTest, TestePoint_TypeMismatchReadingTheLink_C) {
  HyperlinkExercise ex;
  ex.Link("relance", "A17", "Rappel.doc", "La lettre");
  // The link is correct, so only the forced error can lead to "C".
  ex.excel->instance().FailMember("Hyperlink.Address",
                                  Error::TypeMismatch(testing::kExcelSource));
  EXPECT_EQ(ex.Check(), "C");
}

TEST(HyperlinkQuestionTest, PrepareAndFermer_WordNotRunning_NothingStarted) {
  HyperlinkExercise ex;
  // An active invoice shows that Prepare went on after failing to find Word.
  EXPECT_EQ(ex.ActiveWorkbookName(), "Facture.xls");
  ex.question->Fermer();
  EXPECT_TRUE(ex.RunningWord().empty());
  EXPECT_TRUE(ex.question->FichiersDeTravail().IsNothing());
}

TEST(HyperlinkQuestionTest, Prepare_LetterOpenAndChangedInWord_SavedAndClosed) {
  HyperlinkExercise ex(/*start=*/false);
  auto word = ex.StartWord();
  auto documents = word->Documents().As<sim::WordDocuments>();
  // The new text exists only in the open document until it is saved, so finding it in the file
  // later proves that closing saved it.
  documents->Open(ex.Folder() + "Rappel.doc")->SetText("Lettre modifiée");
  // The owner file is opened as a second document, so it must exist on disk first; the count of 0
  // below then requires both to be closed.
  std::ofstream(ex.Folder() + "~$Rappel.doc") << "propriétaire";
  documents->Open(ex.Folder() + "~$Rappel.doc");
  ex.Start(808);
  EXPECT_EQ(word->Documents()->Count(), 0);
  EXPECT_EQ(ReadFile(ex.Folder() + "Rappel.doc"), "Lettre modifiée");
  EXPECT_EQ(ex.ActiveWorkbookName(), "Facture.xls");
}

TEST(HyperlinkQuestionTest, Fermer_LetterOpenAgain_ClosedAfterRelease) {
  HyperlinkExercise ex(/*start=*/false);
  auto word = ex.StartWord();
  // The question starts before the letter is opened, which leaves the closing to Fermer alone.
  ex.Start(808);
  auto documents = word->Documents().As<sim::WordDocuments>();
  documents->Open(ex.Folder() + "Rappel.doc")->SetText("Relu par l'apprenant");
  ex.question->Fermer();
  EXPECT_EQ(word->Documents()->Count(), 0);
  EXPECT_EQ(ReadFile(ex.Folder() + "Rappel.doc"), "Relu par l'apprenant");
  EXPECT_TRUE(ex.question->ComplementInfo().IsNothing());
}

TEST(HyperlinkQuestionTest, Prepare_WordRunningWithoutTheLetter_Completes) {
  HyperlinkExercise ex(/*start=*/false);
  auto word = ex.StartWord();
  auto documents = word->Documents().As<sim::WordDocuments>();
  std::ofstream(ex.Folder() + "Autre.doc") << "autre";
  documents->Open(ex.Folder() + "Autre.doc");
  ex.Start(808);
  // Neither name is found among the open documents; the failures are ignored and the learner's
  // other document stays open.
  EXPECT_EQ(word->Documents()->Count(), 1);
}

}  // namespace
}  // namespace k57260
