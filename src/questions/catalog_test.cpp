/*
 * Checks the table from outside: which numbers it lists, that each creates its own class, that
 * each call gives a new object, and that other numbers give none. The class behind a Question
 * pointer is recognised by the name it puts in the source of an error, which the test provokes on
 * purpose.
 */
#include "questions/catalog.h"

#include <gtest/gtest.h>

#include <string>

#include "automation/error.h"
#include "core/testing/platform_doubles.h"

namespace k57260 {
namespace {

class CatalogTest : public ::testing::Test {
 protected:
  // Constructing a question touches no platform service: the doubles are
  // strict.
  testing::PlatformDoubles<> doubles_;
};

TEST_F(CatalogTest, AvailableQuestions_EveryNumberFrom801To823InOrder) {
  std::vector<int32_t> expected;
  for (int32_t number = 801; number <= 823; ++number)
    expected.push_back(number);
  // Compares the whole list, so a missing, extra, repeated or misplaced number fails. A new class
  // means moving the bound of the loop.
  EXPECT_EQ(AvailableQuestions(), expected);
}

TEST_F(CatalogTest,
       CreateQuestion_EachAvailableNumber_ItsOwnClassWithItsWorkingFiles) {
  for (int32_t number : AvailableQuestions()) {
    SCOPED_TRACE(number);
    std::shared_ptr<Question> q = CreateQuestion(doubles_.platform, number);
    // Fatal, because the lines below dereference the pointer.
    ASSERT_NE(q, nullptr);
    ASSERT_FALSE(q->FichiersDeTravail().IsNothing());
    EXPECT_GE(q->FichiersDeTravail()->count(), 1);
    EXPECT_NE(q->FichiersDeTravail()->Item(1).NomDest, "");
    // The class names itself in the source of its errors: preparing without an
    // application shows which class the number created.
    automation::Ref<excel::Application> nothing;
    try {
      q->Prepare(nothing, "/learner/", "/templates/");
      ADD_FAILURE() << "Prepare without an application succeeded";
    } catch (const automation::Error& e) {
      EXPECT_EQ(e.number(), 91);
      // rfind from position 0 can match only at the start, so this tests a prefix; what follows
      // "OBJET " is left open.
      EXPECT_EQ(
          e.source().rfind("DLL K57260 - CLASSE " + QuestionClassName(number) +
                               "\n\r - SERVICE Prepare - OBJET ",
                           0),
          0u)
          << e.source();
    }
  }
}

TEST_F(CatalogTest, CreateQuestion_TwoCalls_TwoObjects) {
  for (int32_t number : AvailableQuestions()) {
    SCOPED_TRACE(number);
    // Both objects live until the comparison is over, so the second cannot reuse the first one's
    // address and look equal.
    EXPECT_NE(CreateQuestion(doubles_.platform, number),
              CreateQuestion(doubles_.platform, number));
  }
}

TEST_F(CatalogTest, CreateQuestion_NumberWithoutClass_Nullptr) {
  // 800 and 824 are the neighbours of the range; 8010 starts with the digits of a valid number and
  // 901 ends like one, so a match on part of the digits would show.
  for (int32_t number : {800, 824, 0, -1, 8010, 901}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(CreateQuestion(doubles_.platform, number), nullptr);
  }
}

TEST(QuestionClassNameTest, Number_QuestionZeroFollowedByTheNumber) {
  EXPECT_EQ(QuestionClassName(801), "Question0801");
  EXPECT_EQ(QuestionClassName(823), "Question0823");
}

}  // namespace
}  // namespace k57260
