/*
 * Checks, through a recorded list of strings, that a yield runs the actions already posted in
 * their order, leaves later ones for the next yield, and calls the hook last.
 */
#include "sim/windows/message_queue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sim::windows {
namespace {

using ::testing::ElementsAre;

TEST(MessageQueueTest, DoEvents_PostedActions_RunInOrderAtTheNextYield) {
  MessageQueue queue;
  std::vector<std::string> ran;
  queue.Post([&] { ran.push_back("first"); });
  queue.Post([&] {
    ran.push_back("second");
    // Posted during the first DoEvents, after the pending actions were moved to a local list, so
    // it stays queued: Pending is 1 until the second yield.
    queue.Post([&] { ran.push_back("posted while yielding"); });
  });
  EXPECT_TRUE(ran.empty());

  queue.DoEvents();
  EXPECT_THAT(ran, ElementsAre("first", "second"));
  EXPECT_EQ(queue.Pending(), 1u);

  queue.DoEvents();
  EXPECT_THAT(ran, ElementsAre("first", "second", "posted while yielding"));
  EXPECT_EQ(queue.Yields(), 2);
}

TEST(MessageQueueTest, DoEvents_Hook_CalledAfterPostedActionsEveryYield) {
  MessageQueue queue;
  std::vector<std::string> ran;
  queue.SetHook([&] { ran.push_back("hook"); });
  queue.Post([&] { ran.push_back("action"); });

  queue.DoEvents();
  queue.DoEvents();

  EXPECT_THAT(ran, ElementsAre("action", "hook", "hook"));
}

}  // namespace
}  // namespace sim::windows
