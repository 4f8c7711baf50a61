// The catalog of the question classes: which exercise numbers have a class, and
// the creation of a new question object from its number. It is the module's
// question factory in the product; each question class has one line in the
// table of catalog.cpp. The platform is the caller's and must outlive the
// questions created with it.
#ifndef K57260_QUESTIONS_CATALOG_H_
#define K57260_QUESTIONS_CATALOG_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "questions/question.h"
#include "win32/platform.h"

namespace k57260 {

// A new object of the class of `number`, working with `platform`; nullptr when
// no class answers to it. Raises what the class's constructor raises.
std::shared_ptr<Question> CreateQuestion(win32::Platform& platform,
                                         int32_t number);

// The numbers that have a class, in ascending order.
std::vector<int32_t> AvailableQuestions();

// The class name of a question number: "Question0" followed by the number
// ("Question0801"), the name its error source texts carry.
std::string QuestionClassName(int32_t number);

}  // namespace k57260

#endif  // K57260_QUESTIONS_CATALOG_H_
