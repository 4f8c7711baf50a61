/*
 * Keeps one constant table from exercise number to creating function; CreateQuestion searches it
 * and AvailableQuestions lists it, so a new line serves both. Most entries point to the New
 * template, while a class that needs a service of the platform has a lambda that hands it over.
 */
#include "questions/catalog.h"

#include <algorithm>
#include <initializer_list>

#include "questions/cell_locking_question.h"
#include "questions/cell_values_question.h"
#include "questions/check_box_questions.h"
#include "questions/comment_question.h"
#include "questions/document_property_question.h"
#include "questions/hyperlink_question.h"
#include "questions/item_numbers_question.h"
#include "questions/macro_question.h"
#include "questions/picture_questions.h"
#include "questions/spelling_question.h"
#include "questions/toolbar_question.h"
#include "questions/watch_question.h"
#include "questions/workbook_flag_questions.h"

namespace k57260 {
namespace {

struct QuestionClass {
  int32_t number;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  std::shared_ptr<Question> (*create)(win32::Platform&);
};

// The creation of a class that needs nothing of the platform.
template <class T>
std::shared_ptr<Question> New(win32::Platform&) {
  // The unused parameter gives each instance the signature that the table expects.
  return std::make_shared<T>();
}

// One line per class.
constexpr std::initializer_list<QuestionClass> kClasses = {
    {801,
     [](win32::Platform& p) -> std::shared_ptr<Question> {
       // The lambda has to state its return type: a deduced shared_ptr<Question0801> would not
       // convert to the table's pointer type.
       return std::make_shared<Question0801>(p.files);
     }},
    {802, &New<Question0802>},
    {803, &New<Question0803>},
    {804, &New<Question0804>},
    {805, &New<Question0805>},
    {806, &New<Question0806>},
    {807, &New<Question0807>},
    {808,
     [](win32::Platform& p) -> std::shared_ptr<Question> {
       return std::make_shared<Question0808>(p.objects);
     }},
    {809, &New<Question0809>},
    {810, &New<Question0810>},
    {811, &New<Question0811>},
    {812, &New<Question0812>},
    {813, &New<Question0813>},
    {814, &New<Question0814>},
    {815, &New<Question0815>},
    {816, &New<Question0816>},
    {817, &New<Question0817>},
    {818, &New<Question0818>},
    {819, &New<Question0819>},
    {820, &New<Question0820>},
    {821, &New<Question0821>},
    {822, &New<Question0822>},
    {823, &New<Question0823>},
};

}  // namespace

std::shared_ptr<Question> CreateQuestion(win32::Platform& platform,
                                         int32_t number) {
  // The first match wins, so a number may stand in the table only once; a repeated one would also
  // be listed twice by AvailableQuestions.
  for (const QuestionClass& c : kClasses) {
    if (c.number == number) return c.create(platform);
  }
  return nullptr;
}

std::vector<int32_t> AvailableQuestions() {
  std::vector<int32_t> numbers;
  for (const QuestionClass& c : kClasses) numbers.push_back(c.number);
  // Callers get ascending order even if the table's lines are not sorted.
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::string QuestionClassName(int32_t number) {
  // Does not consult the table and pads nothing: 801 gives "Question0801", but 8010 would give
  // "Question08010".
  return "Question0" + std::to_string(number);
}

}  // namespace k57260
