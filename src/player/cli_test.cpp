// The program's subcommands as a user calls them: their output and exit
// status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "player/console.h"
#include "player/testing/program.h"
#include "sim/desktop/binary_folder.h"
#include "sim/files/temp_folder.h"

namespace k57260::player {
namespace {

using testing::Outcome;

// Runs `k57260 <args>` with its standard input read from the file `input`
// (by default empty); `temp`, when given, is its temporary folder.
Outcome K57260(const std::vector<std::string>& args,
               const std::string& temp = "", const std::string& input = "") {
  return testing::RunProgram(sim::BinaryFolder() + "k57260", args, temp, input);
}

TEST(PlayerCliTest, Run_WrongExpectation_ExitStatus1AndTheSummary) {
  sim::files::TempFolder folder("k57260-cli-scenarios-");
  const std::string file = folder.path() + "scratch.scenario";
  std::ofstream(file) << "scenario untouched\ninit 804\ncheck\n"
                         "expect CauseErreur \"A\"\n\n"
                         "scenario deliberately wrong\ninit 804\ncheck\n"
                         "expect CauseErreur \"\"\n";
  const Outcome outcome = K57260({"run", file});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "passed  " + file + ":1  untouched\n" + "FAILED  " +
                             file +
                             ":6  deliberately wrong: line 9: CauseErreur is "
                             "\"A\", expected \"\"\n"
                             "1 passed, 1 failed\n");
}

// A statement that once overflowed the stack ended the whole run and left the
// learner's working file and the desktop's profile in the temporary folder.
TEST(PlayerCliTest, Run_BadFileInAFolder_FailsAloneAndLeavesNothingBehind) {
  sim::files::TempFolder folder("k57260-cli-scenarios-");
  sim::files::TempFolder temp("k57260-cli-tmp-");
  std::string chain = "x = 1";
  for (int i = 0; i < 20'000; ++i) chain += " & 1";
  std::ofstream(folder.path() + "a.scenario")
      << "scenario long\ninit 804\ndo " << chain << "\n";
  std::ofstream(folder.path() + "b.scenario")
      << "scenario fails after its start\ninit 804\ncheck\n"
         "expect CauseErreur \"B\"\n\n"
         "scenario passes\ninit 804\nexpect no error\n";
  const Outcome outcome = K57260({"run", folder.path()}, temp.path());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out,
            "FAILED  " + folder.path() +
                "a.scenario:3:1030: too many operators in a row (at most "
                "255)\n"
                "FAILED  " +
                folder.path() +
                "b.scenario:1  fails after its start: line 4: CauseErreur is "
                "\"A\", expected \"B\"\n"
                "passed  " +
                folder.path() + "b.scenario:6  passes\n1 passed, 2 failed\n");
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

TEST(PlayerCliTest, Subcommands_ExitStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string starts;  // the beginning of what is printed
  };
  const std::vector<Case> cases = {
      {{"list"}, 0, "801  Question0801  05726801.xls -> Facture.xls, "},
      {{"list", "--json"}, 0, "[{\"number\":801,\"class\":\"Question0801\""},
      {{"run", "--help"}, 0, "Play scenario files"},
      {{"run", "/no/such/k57260/path"}, 2,
       "k57260: /no/such/k57260/path: no such file or folder"},
      {{"run"}, 2, "FILES is required"},
      {{"play"}, 2, "N is required"},
      {{"play", "804", "--bogus"}, 2, "The following argument was not expected"},
      {{}, 2, "A subcommand is required"},
      {{"course"}, 2, "A subcommand is required"},
  };
  for (const Case& c : cases) {
    std::string command = "k57260";
    for (const std::string& a : c.args) command += " " + a;
    SCOPED_TRACE(command);
    const Outcome outcome = K57260(c.args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out.substr(0, c.starts.size()), c.starts) << outcome.out;
  }
}

TEST(PlayerCliTest, Play_InputNotATerminal_QuitsAtItsEnd) {
  sim::files::TempFolder learner("k57260-cli-learner-");
  const Outcome outcome = K57260({"play", "809", "--learner", learner.path()});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_NE(outcome.out.find("Question 809 started in " + learner.path()),
            std::string::npos)
      << outcome.out;
  EXPECT_TRUE(std::filesystem::is_empty(learner.path()));
}

// A start that fails (no such question, a source file that cannot be laid)
// is told, the session goes on to the end of the input, and the exit status
// says it failed.
// A line without bound was kept whole in memory, however long it went on.
TEST(PlayerCliTest, Play_LineLongerThanTheBound_RefusedAndTheSessionGoesOn) {
  sim::files::TempFolder folder("k57260-cli-input-");
  const std::string input = folder.path() + "input";
  std::ofstream(input) << "? 1" << std::string(kMaxLineBytes, ' ')
                       << "\n? 2 + 2\n";
  const Outcome outcome = K57260({"play", "809"}, "", input);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_NE(outcome.out.find("Integer 4\n"), std::string::npos);
  EXPECT_NE(outcome.out.find("a line longer than 65536 bytes is refused\n"),
            std::string::npos);
  EXPECT_EQ(outcome.out.find("Integer 1\n"), std::string::npos);
}

TEST(PlayerCliTest, Play_StartFails_ExitStatus1AfterTheSession) {
  for (const char* question : {"9999", "804"}) {
    SCOPED_TRACE(question);
    sim::files::TempFolder learner("k57260-cli-learner-");
    // Where the source file goes, a folder that no file replaces.
    std::filesystem::create_directories(learner.path() + "05726804.xls/x");
    const Outcome outcome =
        K57260({"play", question, "--learner", learner.path()});
    EXPECT_EQ(outcome.status, 1) << outcome.out;
    EXPECT_EQ(outcome.out.find("started"), std::string::npos) << outcome.out;
  }
}

}  // namespace
}  // namespace k57260::player
