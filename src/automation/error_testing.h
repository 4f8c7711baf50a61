// For tests only (it includes GoogleTest): asserts that a call raises one whole
// automation error, number, source and description, the way the host would read
// it.
#ifndef K57260_AUTOMATION_ERROR_TESTING_H_
#define K57260_AUTOMATION_ERROR_TESTING_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "automation/error.h"

namespace automation {

// Runs `call` and checks that it raises error `number` from `source` with
// `description` (the run time's standard text for the number when `description`
// is empty).
inline void ExpectRaises(const std::function<void()>& call, int32_t number,
                         std::string_view source = kProjectName,
                         std::string_view description = {}) {
  try {
    call();
    ADD_FAILURE() << "no error raised, expected " << number;
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), number);
    EXPECT_EQ(e.source(), source);
    EXPECT_EQ(e.description(),
              description.empty() ? Error::StandardText(number) : description);
  }
}

// The same check against a whole expected error.
inline void ExpectRaises(const std::function<void()>& call,
                         const Error& expected) {
  ExpectRaises(call, expected.number(), expected.source(),
               expected.description());
}

}  // namespace automation

#endif  // K57260_AUTOMATION_ERROR_TESTING_H_
