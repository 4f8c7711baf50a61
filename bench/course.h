// The course as the benchmarks play it: the questions of the catalog, the
// learner's right answer to each (statements of the macro language and the
// actions of the user interface, as a scenario would give them), and what the
// host reads as success. The exercise files come from the course folder the
// program was built with.
#ifndef K57260_BENCH_COURSE_H_
#define K57260_BENCH_COURSE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/host.h"
#include "module/module.h"
#include "player/session.h"

namespace k57260::bench {

// Every question number that has a class, ascending.
const std::vector<int32_t>& Questions();

// The learner's right answer to question `number`, given on the spreadsheet of
// `session` once the question has started. Raises what the learner's steps
// raise.
void AnswerRightly(player::Session& session, int32_t number);

// Lays the files of question `number`, starts it on `session`, gives the right
// answer and checks it. Returns an empty text, or why the host does not read a
// success ("814: the right answer reads A").
std::string AnswerAndCheck(player::Session& session, int32_t number);

// Whether the host reads a success from the last check: no general error, and
// no fault code unless it comes with the remark (BravoNuance).
bool Succeeded(host::AbstractModule& module);

// The module object behind a session's host reference.
Module& ModuleOf(player::Session& session);

// The whole course on one module and one spreadsheet instance: for every
// question, the host lays its files and starts it, the learner answers wrongly
// (nothing done) and rightly, each answer checked, the question closed; then
// the module quits. Returns an empty text, or what went otherwise than a
// learner expects ("814: the right answer reads A").
std::string PlayCourse();

// Whether a right answer given first is read as a success, for each question;
// an empty text, or the first that is not.
std::string CheckRightAnswers();

}  // namespace k57260::bench

#endif  // K57260_BENCH_COURSE_H_
