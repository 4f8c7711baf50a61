// Running a program as a user runs it from a shell, for the tests that check
// what it prints and how it exits. Each platform starts a process in its own
// way (program_linux.cpp, program_windows.cpp); program.cpp collects what it
// printed.
#ifndef K57260_PLAYER_TESTING_PROGRAM_H_
#define K57260_PLAYER_TESTING_PROGRAM_H_

#include <string>
#include <vector>

namespace k57260::player::testing {

struct Outcome {
  int status = -1;  // the exit status; -1 when the program did not end by itself
  std::string out;  // standard output and standard error, in that order
};

// Runs `program` (a path, without the platform's suffix for programs) with
// `args`, each given to it as one argument; `temp`, when given, is its
// temporary folder, and its standard input is the file `input` (empty when
// none is given).
Outcome RunProgram(const std::string& program,
                   const std::vector<std::string>& args,
                   const std::string& temp = "", const std::string& input = "");

// The platform's part: runs the program so, its standard output and standard
// error written to the files `out` and `err`, and returns its exit status (-1
// as in Outcome).
int RunWithOutputs(const std::string& program,
                   const std::vector<std::string>& args, const std::string& temp,
                   const std::string& input, const std::string& out,
                   const std::string& err);

}  // namespace k57260::player::testing

#endif  // K57260_PLAYER_TESTING_PROGRAM_H_
