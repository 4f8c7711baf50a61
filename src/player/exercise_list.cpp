/*
 * Builds one line of text per exercise from its number, its class name and the files its question
 * object declares, each worded by Describe.
 */
#include "player/exercise_list.h"

#include <string>

#include "automation/object.h"
#include "core/lists.h"
#include "questions/catalog.h"
#include "questions/question.h"

namespace k57260::player {
namespace {

std::string Describe(const Fichier& f) {
  std::string text =
      f.NomSource.empty() ? f.NomDest : f.NomSource + " -> " + f.NomDest;
  if (f.Modele) text += " (template)";
  return text;
}

}  // namespace

void PrintExerciseList(std::ostream& out, const std::vector<int32_t>& numbers,
                       const QuestionFactory& create) {
  for (int32_t number : numbers) {
    const automation::Ref<Question> question(create(number));
    const automation::Ref<FichiersDeTravail> files =
        question->FichiersDeTravail();
    std::string line =
        std::to_string(number) + "  " + QuestionClassName(number);
    const int32_t count = files->count();
    // Items count from 1. Two spaces precede the first file and a comma each later one, so an
    // exercise without files ends after its class name.
    for (int32_t i = 1; i <= count; ++i) {
      line += (i == 1 ? "  " : ", ") + Describe(files->Item(i));
    }
    // Written once complete, so an error leaves no half line.
    out << line << '\n';
  }
}

}  // namespace k57260::player
