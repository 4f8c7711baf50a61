#include "player/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "automation/error_testing.h"
#include "player/learner.h"

namespace k57260::player {
namespace {

namespace fs = std::filesystem;

bool Exists(const Session& s, const std::string& name) {
  return fs::exists(s.LearnerFolder() + name);
}

TEST(PlayerSessionTest, Module_CreatedByItsProgIdAsTheHostCreatesIt) {
  Session session({});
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
  EXPECT_FALSE(Exists(session, "05726804.xls"));
  EXPECT_NE(session.handle(), 0);

  Learner learner(session);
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
  EXPECT_FALSE(Exists(session, "Facture.xls"));
  session.Quitter();
  EXPECT_TRUE(session.application().IsNothing());
  EXPECT_EQ(session.handle(), 0);
}

TEST(PlayerSessionTest, LayFiles_FileMissingFromTheCourse_NamesIt) {
  const std::string empty_course =
      testing::TempDir() + "k57260-empty-course-" +
      ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::create_directories(empty_course);
  {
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

}  // namespace
}  // namespace k57260::player
