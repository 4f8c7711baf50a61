// The player's list of exercises: one line per question number with its class
// and the working files its question object declares. The question objects come
// from the factory the caller passes (the catalog in the program) and are
// dropped once listed.
#ifndef K57260_PLAYER_EXERCISE_LIST_H_
#define K57260_PLAYER_EXERCISE_LIST_H_

#include <cstdint>
#include <ostream>
#include <vector>

#include "module/module.h"

namespace k57260::player {

// Writes, for each number in order, "<number>  <class>  <files>", the files as
// "<source> -> <working name>" separated by ", "; a file that lies in the
// templates folder is marked "(template)", one without a source name shows only
// its working name. Raises 91 when the factory creates nothing for a number,
// and what creating a question raises.
void PrintExerciseList(std::ostream& out, const std::vector<int32_t>& numbers,
                       const QuestionFactory& create);

}  // namespace k57260::player

#endif  // K57260_PLAYER_EXERCISE_LIST_H_
