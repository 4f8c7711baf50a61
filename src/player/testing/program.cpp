#include "player/testing/program.h"

#include "player/testing/files.h"
#include "sim/files/temp_folder.h"

namespace k57260::player::testing {

Outcome RunProgram(const std::string& program,
                   const std::vector<std::string>& args,
                   const std::string& temp, const std::string& input) {
  // Both outputs go to files, so that neither can fill a pipe nobody reads.
  sim::files::TempFolder folder("k57260-program-");
  const std::string out = folder.path() + "out";
  const std::string err = folder.path() + "err";
  Outcome outcome;
  outcome.status = RunWithOutputs(program, args, temp, input, out, err);
  outcome.out = Content(out) + Content(err);
  return outcome;
}

}  // namespace k57260::player::testing
