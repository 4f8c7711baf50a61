// The learner of a player's session: the simulated desktop's learner
// (sim/desktop/learner.h) acting on the session's desktop, taking the files
// its actions name from the session's learner folder, wherever that is at the
// time. The player's own steps that cannot be carried out raise its StepError
// too. The Learner borrows the session, which must outlive it.
#ifndef K57260_PLAYER_LEARNER_H_
#define K57260_PLAYER_LEARNER_H_

#include "player/session.h"
#include "sim/desktop/learner.h"

namespace k57260::player {

using sim::StepError;
using sim::UiAction;
using sim::UiActions;

class Learner : public sim::Learner {
 public:
  explicit Learner(Session& session)
      : sim::Learner(session.desktop(),
                     [&session] { return session.LearnerFolder(); }) {}
};

}  // namespace k57260::player

#endif  // K57260_PLAYER_LEARNER_H_
