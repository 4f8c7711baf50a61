/*
 * Checks that a factory called without a source fills in number, standard text and project name.
 */
#include "automation/error.h"

#include <gtest/gtest.h>

namespace automation {
namespace {

TEST(ErrorTest, FactoryCarriesStandardTextAndProjectSource) {
  Error e = Error::SubscriptOutOfRange();
  EXPECT_EQ(e.number(), 9);
  EXPECT_EQ(e.source(), "K57260");
  EXPECT_EQ(e.description(), "Subscript out of range");
}

}  // namespace
}  // namespace automation
