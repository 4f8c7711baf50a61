/*
 * Starts the program with its three standard streams redirected, waits for its end and returns its
 * exit status. The argument and environment arrays only point into strings held here or by the
 * caller, so those must not change before posix_spawn returns.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string_view>

#include "player/testing/program.h"

// POSIX leaves this declaration to the program that uses it.
extern char** environ;

namespace k57260::player::testing {

int RunWithOutputs(const std::string& program,
                   const std::vector<std::string>& args, const std::string& temp,
                   const std::string& input, const std::string& out,
                   const std::string& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Without an input file the child reads end of file at once instead of waiting for the terminal.
  posix_spawn_file_actions_addopen(
      &actions, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The environment as it is, but for the temporary folder.
  std::vector<std::string> variables;
  for (char** v = environ; *v; ++v) {
    // An inherited TMPDIR is left out, since with two entries the child might find the old one.
    if (temp.empty() || std::string_view(*v).substr(0, 7) != "TMPDIR=")
      variables.push_back(*v);
  }
  if (!temp.empty()) variables.push_back("TMPDIR=" + temp);
  std::vector<char*> envp;
  // Pointers are taken only once `variables` is complete: a later push_back could move the
  // strings.
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr,
                                 argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // The order matters: `pid` is waited for only after a successful start. A child ended by a
  // signal has not exited by itself and gives -1.
  if (failed || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

}  // namespace k57260::player::testing
