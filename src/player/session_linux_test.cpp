// The host session where only Linux can make the fault: a file-size limit of
// the process stands for a disk that fills up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "player/session.h"
#include "player/testing/files.h"
#include "sim/files/temp_folder.h"

namespace k57260::player {
namespace {

namespace fs = std::filesystem;
using testing::Content;
using testing::Names;

// A disk that fills up during the copy (here the process may write no more
// than 4 kB a file, less than the source file): the lay fails and leaves
// no partial copy, nor the file it was writing.
TEST(PlayerSessionTest, LayFiles_DiskFullDuringTheCopy_NoPartialFile) {
  ASSERT_GT(fs::file_size(DefaultCourseFolder() + "05726804.xls"), 4096u);
  sim::files::TempFolder learner("k57260-learner-");
  std::ofstream(learner.path() + "05726804.xls") << "earlier";
  Session session({.learner_folder = learner.path()});

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  void (*saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW(session.LayFiles(804), fs::filesystem_error);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, saved_handler);

  EXPECT_EQ(Names(learner.path()), std::vector<std::string>{"05726804.xls"});
  EXPECT_EQ(Content(learner.path() + "05726804.xls"), "earlier");
}

}  // namespace
}  // namespace k57260::player
