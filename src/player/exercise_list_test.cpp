#include "player/exercise_list.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "automation/error.h"
#include "core/lists.h"
#include "questions/question.h"

namespace k57260::player {
namespace {

// A question that only declares its working files.
class FilesOnlyQuestion : public Question {
 public:
  explicit FilesOnlyQuestion(const std::vector<Fichier>& files) {
    for (const Fichier& f : files)
      files_->add(f.NomSource, f.NomDest, f.Modele);
  }
  // The type is written with its namespace because inside this class the bare name means the
  // method.
  automation::Ref<k57260::ComplementInfo> ComplementInfo() override {
    return nullptr;
  }
  automation::Ref<k57260::FichiersDeTravail> FichiersDeTravail() override {
    return files_;
  }
  std::string PathDossierParDefaut() override { return ""; }
  bool BravoNuance() override { return false; }
  std::string CauseErreur() override { return ""; }
  void Prepare(automation::Ref<excel::Application>&, const std::string&,
               const std::optional<std::string>&) override {}
  void TestePoint() override {}
  void Fermer() override {}

 private:
  // Created by this initializer before the constructor's body runs, which adds to it.
  automation::Ref<k57260::FichiersDeTravail> files_ =
      std::make_shared<k57260::FichiersDeTravail>();
};

QuestionFactory FactoryOf(std::map<int32_t, std::vector<Fichier>> files) {
  return
      [files = std::move(files)](int32_t number) -> std::shared_ptr<Question> {
        auto it = files.find(number);
        // A number missing from the map gives a null question, the case the error test relies on.
        if (it == files.end()) return nullptr;
        return std::make_shared<FilesOnlyQuestion>(it->second);
      };
}

TEST(PrintExerciseListTest, Files_OneLinePerNumberInTheGivenOrder) {
  struct Case {
    const char* name;
    std::vector<Fichier> files;
    std::string line;
  };
  // The cases differ in their files alone: a file without a source name shows just its working
  // name, and an empty list leaves no trailing blanks after the class.
  const std::vector<Case> cases = {
      {"one file",
       {{"05726804.xls", "Facture.xls", false}},
       "804  Question0804  05726804.xls -> Facture.xls"},
      {"two files",
       {{"05726808.xls", "Liens.xls", false},
        {"05726808.doc", "Notes.doc", false}},
       "804  Question0804  05726808.xls -> Liens.xls, 05726808.doc -> "
       "Notes.doc"},
      {"nothing to install",
       {{"", "Perso.dic", false}},
       "804  Question0804  Perso.dic"},
      {"template",
       {{"m.xlt", "Modele.xlt", true}},
       "804  Question0804  m.xlt -> Modele.xlt (template)"},
      {"no file", {}, "804  Question0804"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    PrintExerciseList(out, {804}, FactoryOf({{804, c.files}}));
    EXPECT_EQ(out.str(), c.line + "\n");
  }
}

TEST(PrintExerciseListTest, SeveralNumbers_ListedInTheGivenOrder) {
  std::ostringstream out;
  // The numbers are given in descending order, while the map holds them ascending, so a list that
  // followed the map or sorted its input would fail.
  PrintExerciseList(out, {823, 801},
                    FactoryOf({{801, {{"a.xls", "A.xls", false}}},
                               {823, {{"b.xls", "B.xls", false}}}}));
  EXPECT_EQ(out.str(),
            "823  Question0823  b.xls -> B.xls\n"
            "801  Question0801  a.xls -> A.xls\n");
}

TEST(PrintExerciseListTest, NumberWithoutClass_Error91) {
  std::ostringstream out;
  try {
    PrintExerciseList(out, {824}, FactoryOf({}));
    // Reached only when nothing was thrown; without it the test would pass in silence.
    ADD_FAILURE() << "no error";
  } catch (const automation::Error& e) {
    EXPECT_EQ(e.number(), 91);
    EXPECT_EQ(e.source(), "K57260");
    EXPECT_EQ(e.description(),
              "Object variable or With block variable not set");
  }
  // The error comes before the line is written, so the output stays empty.
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace k57260::player
