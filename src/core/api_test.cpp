/*
 * Checks the source text byte by byte and then the re-raise that uses it: number, description and
 * help stay as they were while the source gains one layer in front. A helper catches what is
 * thrown and returns it, so its result can be fed back in to build a chain.
 */
#include "core/api.h"

#include <gtest/gtest.h>

#include <string>

#include "automation/error.h"

namespace k57260 {
namespace {

// Runs LeveErreur inside a handler, as every caller does, and returns what it
// raised.
automation::Error ReRaised(std::string_view classe, std::string_view service,
                           const automation::Error& current) {
  try {
    LeveErreur(classe, service, current);
  } catch (const automation::Error& e) {
    return e;
  }
  // ADD_FAILURE records the failure without leaving the function, so a value is still needed.
  ADD_FAILURE() << "LeveErreur returned";
  return automation::Error(0, "", "");
}

TEST(SourceTextTest, Pieces_InOrderWithLineFeedThenCarriageReturn) {
  // The two control characters are spelled by code, so the expected order does not lean on the
  // escapes used in the code under test.
  const std::string expected = std::string("DLL K57260 - CLASSE Module") +
                               '\x0A' + '\x0D' + " - SERVICE GetDir" +
                               " - OBJET X";
  EXPECT_EQ(SourceText("Module", "GetDir", "X"), expected);
}

TEST(SourceTextTest, EmptyPieces_FixedTextsRemain) {
  // Two spaces follow SERVICE: one ends its own text, the other begins the OBJET text.
  EXPECT_EQ(SourceText("", "", ""),
            "DLL K57260 - CLASSE \n\r - SERVICE  - OBJET ");
}

TEST(LeveErreurTest, SubscriptError_NumberAndDescriptionKeptSourceWrapped) {
  automation::Error current(9, "X", "Subscript out of range", "aide.hlp", 42);
  automation::Error e = ReRaised("Module", "GetDir", current);
  EXPECT_EQ(e.number(), 9);
  EXPECT_EQ(e.description(), "Subscript out of range");
  EXPECT_EQ(e.source(),
            "DLL K57260 - CLASSE Module\n\r - SERVICE GetDir - OBJET X");
  EXPECT_EQ(e.help_file(), "aide.hlp");
  EXPECT_EQ(e.help_context(), 42);
}

TEST(LeveErreurTest, TwoReRaises_OuterLayerFirstInnermostSourceLast) {
  automation::Error first = automation::Error::ObjectNotSet();
  // The first re-raise wraps the original source; the second wraps that whole text, so reading
  // from left to right goes from the outermost procedure to the origin.
  automation::Error inner = ReRaised("Module", "Nettoyage", first);
  automation::Error outer = ReRaised("Module", "Quitter", inner);
  EXPECT_EQ(outer.number(), 91);
  EXPECT_EQ(outer.description(),
            "Object variable or With block variable not set");
  EXPECT_EQ(
      outer.source(),
      "DLL K57260 - CLASSE Module\n\r - SERVICE Quitter - OBJET "
      "DLL K57260 - CLASSE Module\n\r - SERVICE Nettoyage - OBJET K57260");
}

TEST(LeveErreurTest, ErrorOfAnotherComponent_ItsNumberAndTextKept) {
  automation::Error current(1004, "Microsoft Office Excel",
                            "The macro 'M' cannot be found.");
  automation::Error e = ReRaised("Question0810", "Prepare", current);
  EXPECT_EQ(e.number(), 1004);
  EXPECT_EQ(e.description(), "The macro 'M' cannot be found.");
  EXPECT_EQ(e.source(),
            "DLL K57260 - CLASSE Question0810\n\r - SERVICE Prepare - OBJET "
            "Microsoft Office Excel");
}

}  // namespace
}  // namespace k57260
