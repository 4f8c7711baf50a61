#include "sim/windows/message_queue.h"

#include <utility>

namespace sim::windows {

void MessageQueue::Post(std::function<void()> action) {
  pending_.push_back(std::move(action));
}

// Implementations of the MessageQueue interface.

void MessageQueue::DoEvents() {
  ++yields_;
  // Only what was pending when the yield began runs now: an action that posts
  // another cannot keep this yield from returning.
  std::deque<std::function<void()>> now;
  now.swap(pending_);
  for (auto& action : now) action();
  if (hook_) {
    std::function<void()> hook = hook_;  // the hook may replace itself
    hook();
  }
}

}  // namespace sim::windows
