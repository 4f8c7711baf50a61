// A file an application of a served desktop holds open is held against every
// other opener as the system holds an open document: not deleted, not
// renamed, until the application lets it go; on a desktop of the player's own
// only the simulation's lock stands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "excel/workbook.h"
#include "excel/workbooks.h"
#include "sim/desktop/desktop.h"
#include "sim/excel/excel.h"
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

// The spreadsheet writes a workbook by replacing its file, which its own hold
// would refuse: it lets go of the file while it writes over it, and holds it
// again after.
TEST(HeldFileTest, WorkbookSavedOverItsOwnFile_WrittenAndHeldAgain) {
  files::TempFolder folder("k57260-held-");
  const fs::path path = fs::path(folder.path()) / "Facture.xls";
  Desktop desktop({.hold_files_open = true});
  auto excel = excel::StartExcel(desktop);
  auto book = excel->Workbooks()->Add();
  book->SaveAs(path.string());
  book->SaveAs(path.string());
  EXPECT_EQ(book->Name(), "Facture.xls");
  std::error_code error;
  fs::rename(path, fs::path(folder.path()) / "moved.xls", error);
  EXPECT_TRUE(error) << "the saved workbook's file is held again";
  book->Close(false);
  EXPECT_TRUE(fs::remove(path));
}

}  // namespace
}  // namespace sim
