// Fuzz target of the scenario parser: any text either parses into scenarios
// whose steps name lines of the text, or is refused with a ScenarioSyntaxError
// naming a line of it; nothing else may come out. The same text, as the source
// and description of an error the player shows, must read back from an
// `expect error` line made of what the player shows.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "automation/error.h"
#include "automation/strings.h"
#include "player/scenario.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "scenario parser: %s\n", what.c_str());
  std::abort();
}

// The lines a fault or a step may name: 1 to the last line; a fault found at
// the end of the text may name the line after it.
void CheckLine(int line, int last, const std::string& what) {
  if (line < 1 || line > last + 1) {
    Fail(what + " names line " + std::to_string(line) + " of a text of " +
         std::to_string(last) + " lines");
  }
}

// The player shows an error as DescribeError writes it, so that it can be
// pasted into an `expect error` step, which must then expect exactly that
// error. A scenario file is UTF-8 text: an error whose text is not is refused
// at its line.
void CheckShownError(std::string_view text) {
  const automation::Error error(1004, std::string(text), std::string(text));
  const std::string file =
      "scenario shown\nexpect " + k57260::player::DescribeError(error) + "\n";
  const bool utf8 = automation::FindMalformed(text) == std::string_view::npos;
  std::vector<k57260::player::Scenario> scenarios;
  try {
    scenarios = k57260::player::ParseScenarios(file, "shown.scenario");
  } catch (const k57260::player::ScenarioSyntaxError& e) {
    if (!utf8 && e.line() == 2 &&
        std::string_view(e.message()).starts_with("not UTF-8 text"))
      return;
    Fail("the error as shown does not read back: " + std::string(e.what()));
  }
  if (!utf8) Fail("text that is not UTF-8 was read: " + file);
  const auto* expect = std::get_if<k57260::player::ExpectStep>(
      &scenarios.at(0).steps.at(0).body);
  if (!expect || expect->number != error.number() ||
      expect->source != error.source() ||
      expect->description != error.description()) {
    Fail("the error as shown reads back as another one: " + file);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckShownError(text);
  const int lines =
      static_cast<int>(std::count(text.begin(), text.end(), '\n')) +
      (text.empty() || text.back() == '\n' ? 0 : 1);
  std::vector<k57260::player::Scenario> scenarios;
  try {
    scenarios = k57260::player::ParseScenarios(text, "fuzz.scenario");
  } catch (const k57260::player::ScenarioSyntaxError& e) {
    CheckLine(e.line(), lines, std::string("the fault '") + e.what() + "'");
    if (e.column() < 0)
      Fail("a negative column in '" + std::string(e.what()) + "'");
    return 0;
  }
  for (const k57260::player::Scenario& scenario : scenarios) {
    CheckLine(scenario.line, lines, "a scenario");
    for (const k57260::player::Step& step : scenario.steps) {
      CheckLine(step.line, lines, "a step");
    }
  }
  return 0;
}
