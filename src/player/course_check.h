// The check of the course files: for every exercise, its source files lie in
// the course folder, its workbooks open, and the exercise, started untouched
// on the simulated desktop as a host starts it, passes the module's check of
// its workbook, then closes and quits leaving no working file.
#ifndef K57260_PLAYER_COURSE_CHECK_H_
#define K57260_PLAYER_COURSE_CHECK_H_

#include <cstdint>
#include <string>
#include <vector>

namespace k57260::player {

struct ExerciseCheck {
  int32_t question = 0;
  // What is wrong with the exercise's files; empty when they are sound.
  std::vector<std::string> faults;
};

// Checks the exercises `questions` against the course in `course_folder`.
std::vector<ExerciseCheck> CheckCourse(const std::string& course_folder,
                                       const std::vector<int32_t>& questions);

}  // namespace k57260::player

#endif  // K57260_PLAYER_COURSE_CHECK_H_
