// The error-trap shapes of the component, written once so that each procedure
// reads like the steps it performs:
//   ResumeNext(stmt)        run one statement, skip it if it raises (On Error
//   Resume Next); OnError(body, handler)  run the body, hand an automation
//   error to the handler; AtBoundary(call)        what leaves a host-facing
//   call is always an automation::Error.
#ifndef K57260_AUTOMATION_TRAP_H_
#define K57260_AUTOMATION_TRAP_H_

#include <exception>
#include <new>
#include <string>
#include <utility>

#include "automation/error.h"

namespace automation {

// Runs `statement`; an automation error it raises is skipped. Returns true when
// it ran without error.
template <class F>
bool ResumeNext(F&& statement) {
  try {
    std::forward<F>(statement)();
    return true;
  } catch (const Error&) {
    return false;
  }
}

// Runs `body`; an automation error it raises goes to `handler(const Error&)`,
// whose own errors go to the caller (a trap does not catch what its handler
// raises).
template <class F, class H>
auto OnError(F&& body, H&& handler) -> decltype(body()) {
  try {
    return std::forward<F>(body)();
  } catch (const Error& e) {
    return std::forward<H>(handler)(e);
  }
}

// Runs a host-facing call: automation errors pass unchanged, running out of
// memory becomes error 7, and any other exception (a bug of ours) becomes error
// 440 with its text.
template <class F>
auto AtBoundary(F&& call) -> decltype(call()) {
  try {
    return std::forward<F>(call)();
  } catch (const Error&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw Error::OutOfMemory();
  } catch (const std::exception& e) {
    throw Error(errors::kAutomationError, std::string(kProjectName), e.what());
  }
}

}  // namespace automation

#endif  // K57260_AUTOMATION_TRAP_H_
