// The program's subcommands on files only Linux has: endless devices, names
// of any bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "player/testing/program.h"
#include "sim/desktop/binary_folder.h"
#include "sim/files/temp_folder.h"

namespace k57260::player {
namespace {

// An endless file was read until the memory ran out.
TEST(PlayerCliTest, Run_EndlessFile_RefusedAtTheScenarioBound) {
  const testing::Outcome outcome =
      testing::RunProgram(sim::BinaryFolder() + "k57260", {"run", "/dev/zero"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out,
            "FAILED  /dev/zero:0: larger than a scenario file may be (1048576 "
            "bytes)\n0 passed, 1 failed\n");
}

// The module is reached through COM on Windows alone: asked here, the run is
// refused before anything plays.
TEST(PlayerCliTest, Run_ThroughCom_UsageErrorOffWindows) {
  const testing::Outcome outcome = testing::RunProgram(
      sim::BinaryFolder() + "k57260",
      {"run", "--through-com", K57260_SOURCE_DIR "/scenarios/module.scenario"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out,
            "k57260: --through-com: the module is reached through COM on "
            "Windows only\n");
}

// Bytes that are not UTF-8 went out as they came and broke a JSON reader; in
// a scenario's name they were accepted. (A Windows file name is UTF-16: it
// holds no such bytes.)
TEST(PlayerCliTest, RunJson_BytesThatAreNotUtf8_ValidJsonAndRefused) {
  sim::files::TempFolder folder("k57260-cli-scenarios-");
  const std::string file = folder.path() + "caf\xE9.scenario";
  std::ofstream(file) << "scenario caf\xE9\ninit 804\n";
  const testing::Outcome outcome = testing::RunProgram(
      sim::BinaryFolder() + "k57260", {"run", "--json", file});
  const std::string shown = folder.path() + "caf\xEF\xBF\xBD.scenario";
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out,
            "{\"scenarios\":[{\"file\":\"" + shown +
                "\",\"line\":1,\"scenario\":\"\",\"passed\":false,"
                "\"difference\":\"" +
                shown +
                ":1:13: not UTF-8 text (the byte 0xE9)\",\"skipped\":\"\"}],"
                "\"passed\":0,"
                "\"failed\":1}\n");
}

}  // namespace
}  // namespace k57260::player
