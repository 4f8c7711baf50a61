/*
 * Runs the course check on the default course, where no exercise may have a fault, and on a
 * temporary course with files spoiled in different ways. The second test compares the faults of
 * each exercise separately, which also shows that a fault does not carry over to the next one.
 */
#include "player/course_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "player/session.h"
#include "sim/files/temp_folder.h"
#include "sim/workbook_file/workbook_file.h"

namespace k57260::player {
namespace {

namespace fs = std::filesystem;

// The trace names the question, so a failure tells which of the exercises 801 to 823 has the
// faults.
TEST(PlayerCourseCheckTest, TheCourse_EveryExerciseSound) {
  std::vector<int32_t> all;
  for (int32_t q = 801; q <= 823; ++q) all.push_back(q);
  for (const ExerciseCheck& c : CheckCourse(DefaultCourseFolder(), all)) {
    SCOPED_TRACE(c.question);
    EXPECT_EQ(c.faults, std::vector<std::string>{});
  }
}

TEST(PlayerCourseCheckTest, FaultyCourse_EachFaultNamed) {
  sim::files::TempFolder course("k57260-course-");
  const std::string from = DefaultCourseFolder();
  // 804 sound; 805 missing; 806 not a workbook; 807 with its discount sheet
  // renamed, which the module's check of the workbook reports.
  fs::copy_file(from + "05726804.xls", course.path() + "05726804.xls");
  std::ofstream(course.path() + "05726806.xls") << "not a workbook";
  sim::excel::WorkbookData damaged =
      sim::workbook_file::Read(from + "05726807.xls");
  // The file still opens as a workbook, so this fault is found by the exercise's own check and not
  // by the check of the files.
  damaged.sheets.at(1).name = "remises";
  sim::workbook_file::Save(damaged, course.path() + "05726807.xls");

  // 804 again last: after the faults, the next exercise starts as the first
  // did.
  const std::vector<ExerciseCheck> checks =
      CheckCourse(course.path(), {804, 805, 806, 807, 804});
  // Stops the test here on a wrong count, as the lines below index the results.
  ASSERT_EQ(checks.size(), 5u);
  EXPECT_EQ(checks[0].faults, std::vector<std::string>{});
  EXPECT_EQ(checks[1].faults,
            std::vector<std::string>{"the course has no 05726805.xls"});
  ASSERT_EQ(checks[2].faults.size(), 1u);
  // Just the beginning is compared; the reader's description of the error follows it.
  EXPECT_EQ(checks[2].faults[0].rfind("05726806.xls does not open: ", 0), 0u)
      << checks[2].faults[0];
  EXPECT_EQ(checks[3].faults,
            std::vector<std::string>{"untouched, its check reports CauseErreur "
                                     "\"E\" with ErreurGenerale True"});
  EXPECT_EQ(checks[4].faults, std::vector<std::string>{});
}

}  // namespace
}  // namespace k57260::player
