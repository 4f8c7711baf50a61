// `k57260 play` driven as a person drives it: the program runs on a
// pseudo-terminal, so that its line editor works as on a real terminal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/desktop/binary_folder.h"
#include "sim/files/temp_folder.h"

namespace k57260::player {
namespace {

namespace fs = std::filesystem;

// The player running on a pseudo-terminal of its own.
class PtyPlayer {
 public:
  explicit PtyPlayer(const std::vector<std::string>& args) {
    const std::string program = sim::BinaryFolder() + "k57260";
    winsize size{};
    size.ws_row = 50;
    size.ws_col = 250;  // wide enough that no echoed line wraps
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      std::vector<char*> argv = {const_cast<char*>(program.c_str())};
      for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      setenv("TERM", "dumb", 1);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
  }
  ~PtyPlayer() {
    if (fd_ >= 0) close(fd_);
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool started() const { return pid_ > 0; }

  // What the terminal shows until `text` appears (carriage returns dropped),
  // or everything until the program closes the terminal. A generous bound
  // keeps a broken program from holding the test for ever; it measures
  // nothing.
  std::string ReadUntil(const std::string& text) {
    const auto give_up =
        std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (pending_.find(text) == std::string::npos &&
           std::chrono::steady_clock::now() < give_up) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;  // EIO once the program has closed its side
      for (ssize_t i = 0; i < n; ++i)
        if (buffer[i] != '\r') pending_ += buffer[i];
    }
    const size_t end = pending_.find(text);
    const size_t cut =
        end == std::string::npos ? pending_.size() : end + text.size();
    std::string shown = pending_.substr(0, cut);
    pending_.erase(0, cut);
    return shown;
  }

  void Type(const std::string& keys) {
    ASSERT_EQ(write(fd_, keys.data(), keys.size()),
              static_cast<ssize_t>(keys.size()));
  }

  // The exit status, once the program has ended.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  bool waited_ = false;
  std::string pending_;
};

std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

TEST(PlayerPtyTest, Exercise804_BoxesOneAndThreeTicked_SuccessThenNothingLeft) {
  sim::files::TempFolder learner("k57260-play-");
  PtyPlayer player({"play", "804", "--learner", learner.path()});
  ASSERT_TRUE(player.started());
  const std::string prompt = "804> ";

  EXPECT_NE(player.ReadUntil(prompt).find("Question 804 started in " +
                                          learner.path()),
            std::string::npos);
  EXPECT_EQ(Listing(learner.path()), std::vector<std::string>{"Facture.xls"});

  player.Type(
      "ActiveWorkbook.Sheets(\"réponses\").Shapes(\"Case à cocher 1\")"
      ".ControlFormat.Value = xlOn\n");
  player.ReadUntil(prompt);
  player.Type(
      "ActiveWorkbook.Sheets(\"réponses\").Shapes(\"Case à cocher 3\")"
      ".ControlFormat.Value = xlOn\n");
  player.ReadUntil(prompt);
  player.Type("check\n");
  const std::string checked = player.ReadUntil(prompt);
  EXPECT_NE(checked.find("ErreurGenerale False\n"
                         "CauseErreur    \"\"\n"
                         "BravoNuance    False\n"
                         "Right: the answer is boxes 1 and 3.\n"),
            std::string::npos)
      << checked;

  // The line editor keeps a history: Ctrl-P brings back the last line.
  player.Type("? ActiveSheet.Name\n");
  EXPECT_NE(player.ReadUntil(prompt).find("\"facture\"\n"), std::string::npos);
  player.Type("\x10\n");
  const std::string recalled = player.ReadUntil(prompt);
  EXPECT_NE(recalled.find("? ActiveSheet.Name"), std::string::npos) << recalled;
  EXPECT_NE(recalled.find("\"facture\"\n"), std::string::npos) << recalled;

  player.Type("close\n");
  player.ReadUntil(prompt);
  EXPECT_EQ(Listing(learner.path()), std::vector<std::string>{});
  player.Type("quit\n");
  player.ReadUntil("the end that never comes");
  EXPECT_EQ(player.Wait(), 0);
  EXPECT_EQ(Listing(learner.path()), std::vector<std::string>{});
}

TEST(PlayerPtyTest, ErrorReachingTheHost_ShownWithNumberSourceAndDescription) {
  sim::files::TempFolder learner("k57260-play-");
  PtyPlayer player({"play", "804", "--learner", learner.path()});
  ASSERT_TRUE(player.started());
  const std::string prompt = "804> ";
  player.ReadUntil(prompt);
  player.Type("close\n");
  player.ReadUntil(prompt);
  player.Type("close\n");
  const std::string shown = player.ReadUntil(prompt);
  EXPECT_NE(shown.find("error 91\n"
                       "  source:      \"DLL K57260 - CLASSE Module\\n\\r - "
                       "SERVICE Nettoyage - OBJET K57260\"\n"
                       "  description: Object variable or With block variable "
                       "not set\n"),
            std::string::npos)
      << shown;
  // The end of the input quits as the host does.
  player.Type("\x04");
  player.ReadUntil("the end that never comes");
  EXPECT_EQ(player.Wait(), 0);
  EXPECT_EQ(Listing(learner.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace k57260::player
