// A file an application of a served desktop holds open is held against every
// other opener as the system holds an open document: not deleted, not
// renamed, until the application lets it go; on a desktop of the player's own
// only the simulation's lock stands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sim/desktop/desktop.h"
#include "sim/files/temp_folder.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

TEST(HeldFileTest, LockedFile_HeldAgainstOthersOnAServedDesktopOnly) {
  for (const bool served : {true, false}) {
    SCOPED_TRACE(served);
    files::TempFolder folder("k57260-held-");
    const fs::path path = fs::path(folder.path()) / "Rappel.doc";
    const fs::path moved = fs::path(folder.path()) / "moved.doc";
    std::ofstream(path) << "x";
    Desktop desktop({.hold_files_open = served});
    desktop.LockFile(path.string());
    desktop.LockFile(path.string());  // opened twice: two releases needed
    std::error_code error;
    EXPECT_EQ(fs::remove(path, error), !served);
    if (!served) continue;
    fs::rename(path, moved, error);
    EXPECT_TRUE(error);
    desktop.UnlockFile(path.string());
    fs::rename(path, moved, error);
    EXPECT_TRUE(error);
    desktop.UnlockFile(path.string());
    fs::rename(path, moved, error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_TRUE(fs::remove(moved));
  }
}

}  // namespace
}  // namespace sim
