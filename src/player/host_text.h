// The texts the host shows the learner after a check: what the result the
// module reports (ErreurGenerale, CauseErreur, BravoNuance) means for the
// question being played. The texts belong to the host, not to the module.
#ifndef K57260_PLAYER_HOST_TEXT_H_
#define K57260_PLAYER_HOST_TEXT_H_

#include <cstdint>
#include <string>

namespace k57260::player {

// A sentence or two for the result of a check of `question`. A code the
// question never reports gets a text saying so. A fault of a question whose
// success writes no code also says that a later success will not change the
// code, and how to start afresh.
std::string ExplainResult(int32_t question, bool erreur_generale,
                          const std::string& cause, bool bravo_nuance);

}  // namespace k57260::player

#endif  // K57260_PLAYER_HOST_TEXT_H_
