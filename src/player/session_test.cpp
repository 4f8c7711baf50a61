/*
 * Drives a host session through its public calls and checks on disk what each step leaves in the
 * learner folder. The exercise test follows the full order: lay the source file, start the
 * question, act as the learner, test the answer, close, quit. The two lay tests give the session a
 * course or learner folder of their own, so that they decide what the lay finds there and can
 * check all that remains.
 */
#include "player/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "automation/error_testing.h"
#include "player/learner.h"
#include "player/testing/files.h"
#include "sim/files/temp_folder.h"

namespace k57260::player {
namespace {

namespace fs = std::filesystem;

// The name is appended as it is, so the session's folder string must already end with a separator.
bool Exists(const Session& s, const std::string& name) {
  return fs::exists(s.LearnerFolder() + name);
}

using testing::Content;
using testing::Names;

TEST(PlayerSessionTest, Module_CreatedByItsProgIdAsTheHostCreatesIt) {
  Session session({});
  // Asks the simulated desktop for the object by name instead of taking session.module(), so the
  // test fails if the module is not registered there.
  automation::Ref<automation::Object> object =
      session.desktop().objects().CreateObject(kModuleProgId);
  EXPECT_FALSE(object.As<host::AbstractModule>().IsNothing());
  // Nothing has started yet: the module reports no general error.
  EXPECT_FALSE(session.module().ErreurGenerale());
}

TEST(PlayerSessionTest, Exercise804_RightBoxesTicked_SuccessThenNoFilesLeft) {
  Session session({});
  session.LayFiles(804);
  EXPECT_TRUE(Exists(session, "05726804.xls"));
  session.InitQuestion(804);
  EXPECT_TRUE(Exists(session, "Facture.xls"));
  // The source name must be gone once the question starts: a copy to Facture.xls that left
  // 05726804.xls behind would fail here.
  EXPECT_FALSE(Exists(session, "05726804.xls"));
  EXPECT_NE(session.handle(), 0);

  Learner learner(session);
  // Ticks boxes 1 and 3 and leaves the others as the file has them. It has to run after
  // InitQuestion, which provides the workbook, and before TestePoint, which judges it.
  learner.Run(
      "With ActiveWorkbook.Sheets(\"réponses\")\n"
      "  .Shapes(\"Case à cocher 1\").ControlFormat.Value = xlOn\n"
      "  .Shapes(\"Case à cocher 3\").ControlFormat.Value = xlOn\n"
      "End With");
  session.TestePoint();
  EXPECT_FALSE(session.module().ErreurGenerale());
  EXPECT_EQ(session.module().CauseErreur(), "");
  EXPECT_FALSE(session.module().BravoNuance());

  session.Fermer();
  // Checked between the two calls, because removing the working file is the work of Fermer, not of
  // Quitter.
  EXPECT_FALSE(Exists(session, "Facture.xls"));
  session.Quitter();
  EXPECT_TRUE(session.application().IsNothing());
  EXPECT_EQ(session.handle(), 0);
}

TEST(PlayerSessionTest, LayFiles_FileMissingFromTheCourse_NamesIt) {
  const std::string empty_course =
      ::testing::TempDir() + "k57260-empty-course-" +
      ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::create_directories(empty_course);
  {
    // The inner scope ends the session before its course folder is deleted.
    Session session({.course_folder = empty_course});
    try {
      session.LayFiles(804);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("05726804.xls"), std::string::npos)
          << e.what();
    }
    // A number without a class lays nothing.
    session.LayFiles(800);
  }
  fs::remove_all(empty_course);
}

// What lies where a source file goes: the lay replaces the entry itself and
// writes nothing through it.
TEST(PlayerSessionTest, LayFiles_EntryInTheWay_ReplacedByTheCourseFile) {
  // Read from the course itself, so that the comparison holds whatever the file contains.
  const std::string course = Content(DefaultCourseFolder() + "05726804.xls");
  sim::files::TempFolder elsewhere("k57260-elsewhere-");
  const std::string victim = elsewhere.path() + "victim.xls";
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> arrange;
  };
  const Case cases[] = {
      {"a link to a read-only file elsewhere",
       [&](const std::string& path) {
         // The file is written before it becomes read-only, and it lives outside the loop's
         // learner folders, so the checks after the loop still see it.
         std::ofstream(victim) << "someone else's";
         fs::permissions(victim, fs::perms::owner_read);
         fs::create_symlink(victim, path);
       }},
      {"a link to nothing",
       [&](const std::string& path) {
         fs::create_symlink(elsewhere.path() + "gone.xls", path);
       }},
      {"a read-only copy of an earlier lay",
       [&](const std::string& path) {
         std::ofstream(path) << "earlier";
         fs::permissions(path, fs::perms::owner_read);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::files::TempFolder learner("k57260-learner-");
    const std::string path = learner.path() + "05726804.xls";
    c.arrange(path);
    {
      // The session ends before the checks, so they see the folder as it finally stays.
      Session session({.learner_folder = learner.path()});
      session.LayFiles(804);
    }
    // symlink_status does not follow links: a link left in place fails here even if its target has
    // the right content.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_EQ(Content(path), course);
    // Exactly one name, so a temporary file left by the lay would show.
    EXPECT_EQ(Names(learner.path()), std::vector<std::string>{"05726804.xls"});
  }
  EXPECT_EQ(Content(victim), "someone else's");
  EXPECT_EQ(fs::status(victim).permissions(), fs::perms::owner_read);
}

}  // namespace
}  // namespace k57260::player
