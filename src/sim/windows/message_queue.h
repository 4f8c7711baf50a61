// The thread's message queue on the simulated desktop. While the component
// yields (DoEvents), what the learner does in the meantime happens: actions
// posted to the queue run then, in the order they were posted. Tests observe
// each yield through a hook.
#ifndef K57260_SIM_WINDOWS_MESSAGE_QUEUE_H_
#define K57260_SIM_WINDOWS_MESSAGE_QUEUE_H_

#include <cstdint>
#include <deque>
#include <functional>

#include "win32/user32.h"

namespace sim::windows {

class MessageQueue : public win32::MessageQueue {
 public:
  // An action for the next DoEvents. An action posted while DoEvents runs waits
  // for the one after.
  void Post(std::function<void()> action);
  // Called at the end of every DoEvents, after the posted actions ran (empty:
  // none).
  void SetHook(std::function<void()> hook) { hook_ = std::move(hook); }
  // How many times DoEvents ran.
  int64_t Yields() const { return yields_; }
  size_t Pending() const { return pending_.size(); }

  // Implementations of the MessageQueue interface.
  void DoEvents() override;

 private:
  std::deque<std::function<void()>> pending_;
  std::function<void()> hook_;
  int64_t yields_ = 0;
};

}  // namespace sim::windows

#endif  // K57260_SIM_WINDOWS_MESSAGE_QUEUE_H_
