// Plays scenarios: each on a desktop and in a learner folder of its own, as a
// host and a learner would, comparing what the host reads with what the
// scenario expects. A scenario stops at its first difference. Also runs whole
// files and folders of scenario files and reports one line per scenario.
#ifndef K57260_PLAYER_SCENARIO_RUNNER_H_
#define K57260_PLAYER_SCENARIO_RUNNER_H_

#include <ostream>
#include <string>
#include <vector>

#include "player/scenario.h"

namespace k57260::player {

struct RunOptions {
  // Where the exercises' source files lie; empty: the course the program was
  // built with.
  std::string course_folder;
  // The module and the applications are the system's, reached through COM:
  // the scenarios marked simulation-only are skipped there.
  bool through_com = false;
};

struct ScenarioResult {
  bool passed = false;
  // What differed, starting with the scenario line of the step:
  // `line 17: CauseErreur is "A", expected "B"`. Empty when passed.
  std::string difference;
  // Why the scenario was not played (neither passed nor failed); empty when it
  // was.
  std::string skipped;
};

// Plays one scenario. Never raises: whatever goes wrong is its difference.
ScenarioResult RunScenario(const Scenario& scenario, const RunOptions& options);

// The outcome of one scenario of a file, or of a file that does not parse
// (name empty, the parse error as the difference).
struct ReportLine {
  std::string file;
  int line = 0;
  std::string name;
  ScenarioResult result;
};

struct RunSummary {
  std::vector<ReportLine> lines;
  int passed = 0;
  int failed = 0;
};

// The scenario files named: files as given, folders searched for files ending
// in ".scenario" (sorted, sub-folders included). Raises std::runtime_error for
// a path that does not exist.
std::vector<std::string> CollectScenarioFiles(
    const std::vector<std::string>& paths);

// Plays every scenario of `files` in order; a file that does not parse counts
// as one failed line. A scenario that cannot hold where the options play has a
// line of its own, skipped with its reason, and counts neither way. `progress`,
// when not null, receives each line as soon as it is known (see
// FormatReportLine).
RunSummary RunScenarioFiles(const std::vector<std::string>& files,
                            const RunOptions& options,
                            std::ostream* progress = nullptr);

// "passed  file:line  name", "FAILED  file:line  name: difference" or
// "skipped  file:line  name: simulation-only: reason".
std::string FormatReportLine(const ReportLine& line);
// "N passed, M failed".
std::string FormatSummary(const RunSummary& summary);

}  // namespace k57260::player

#endif  // K57260_PLAYER_SCENARIO_RUNNER_H_
