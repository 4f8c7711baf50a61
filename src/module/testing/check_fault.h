// For tests that compare a host's view across boundaries with the in-process
// one: which spreadsheet member, failing during one of the host's calls,
// changes what the host reads, and what it then reads. Free of the system's
// headers, so that tests of COM boundaries can use it beside windows.h.
#ifndef K57260_MODULE_TESTING_CHECK_FAULT_H_
#define K57260_MODULE_TESTING_CHECK_FAULT_H_

#include <cstdint>
#include <optional>
#include <string>

#include "automation/error.h"

namespace k57260::testing {

// The host's calls on an open question that a fault can meet.
enum class OpenCall { kTestePoint, kFermer };

// What the host reads after the call: the error it raised, if any, then
// ErreurGenerale, and CauseErreur when it can be read.
struct HostView {
  std::optional<automation::Error> error;
  bool erreur_generale = false;
  std::optional<std::string> cause;
};

struct CallFault {
  // The spreadsheet's member as its instance logs it ("Range.Value").
  std::string member;
  HostView view;
};

// In process, with `question` open: the first member `call` calls, in its
// order, whose failing with `injected` changes what the host reads; nullopt
// when every such fault leaves it as a clean call does.
std::optional<CallFault> FirstTellingFault(int32_t question, OpenCall call,
                                           const automation::Error& injected);

// Copies the source files of `question` from the course into `folder` (ending
// with the separator).
void LayExerciseIn(int32_t question, const std::string& folder);

}  // namespace k57260::testing

#endif  // K57260_MODULE_TESTING_CHECK_FAULT_H_
