// The file functions where Linux and Windows file systems differ by nature.
#include <gtest/gtest.h>

#include <fstream>

#include "sim/files/file_system.h"
#include "sim/files/temp_folder.h"
#include "win32/files.h"

namespace sim::files {
namespace {

// Letter case counts in Linux names: a name in other letters is another file.
// (Windows names do not differ by case; there Dir finds the file.)
TEST(FileSystemLinuxTest, Dir_NameInOtherLetterCase_NotFound) {
  TempFolder folder;
  FileSystem files;
  std::ofstream(folder.path() + "Facture.xls") << "x";
  EXPECT_EQ(files.Dir(folder.path() + "facture.xls", win32::kAttrNormal), "");
  EXPECT_EQ(files.Dir(folder.path() + "Facture.xls", win32::kAttrNormal),
            "Facture.xls");
}

}  // namespace
}  // namespace sim::files
