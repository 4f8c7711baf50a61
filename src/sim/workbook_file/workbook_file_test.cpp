/*
 * Saves and reads real files, checking both the result and what remains on disk. The fixture makes
 * a temporary folder before each test and removes it afterwards, and the tests build their paths
 * inside it. Successful saves are compared with the sample workbook or with the text Write gives
 * for it. Refusals are checked by error number, source and full message, and the save tests then
 * list the folder to see that no temporary file stayed behind.
 */
#include "sim/workbook_file/workbook_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "automation/error_testing.h"
#include "sim/workbook_file/workbook_file_testing.h"

namespace sim::workbook_file {
namespace {

namespace fs = std::filesystem;

// The source that read and save errors must both carry, next to number 1004.
constexpr char kSource[] = "Microsoft Office Excel";

class WorkbookFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps test processes that run at the same time out of each other's
    // folders.
    folder_ =
        fs::temp_directory_path() /
        ("k57260-workbook-file-" + std::to_string(std::random_device()()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // Given an error code, these calls report a failure instead of throwing, so a cleanup that
    // fails does not fail the test. Permissions come first because entries can be removed only
    // from a folder the owner may write to.
    std::error_code error;
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add,
                    error);
    fs::remove_all(folder_, error);
  }

  std::string PathOf(const std::string& name) const {
    return (folder_ / name).string();
  }

  static void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }

  static std::string ReadFile(const std::string& path) {
    // Binary mode keeps carriage returns and line feeds as they are on disk, so content can be
    // compared byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }

  // The names in the folder, to see that nothing was left behind.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order; sorting allows comparison with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

TEST_F(WorkbookFileTest, Save_ThenRead_SameWorkbookAndNothingElseInTheFolder) {
  const excel::WorkbookData book = testing::SampleWorkbook();
  const std::string path = PathOf("Facture.xls");
  Save(book, path);
  testing::ExpectSameWorkbook(Read(path), book);
  EXPECT_EQ(Entries(), std::vector<std::string>{"Facture.xls"});
}

TEST_F(WorkbookFileTest, Save_OverAnExistingFile_Replaced) {
  const std::string path = PathOf("Facture.xls");
  WriteFile(path, "ancien contenu");
  const excel::WorkbookData book = testing::SampleWorkbook();
  Save(book, path);
  EXPECT_EQ(ReadFile(path), Write(book));
  EXPECT_EQ(Entries(), std::vector<std::string>{"Facture.xls"});
}

TEST_F(WorkbookFileTest, Save_OverAReadOnlyFile_RefusedAndFileKept) {
  const std::string path = PathOf("Facture.xls");
  WriteFile(path, "ancien contenu");
  // Removes the write bits of owner, group and others but leaves the file readable, so its old
  // content can still be checked afterwards.
  fs::permissions(
      path,
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
      fs::perm_options::remove);
  automation::ExpectRaises([&] { Save(testing::SampleWorkbook(), path); }, 1004,
                           kSource,
                           "Cannot access read-only document 'Facture.xls'.");
  EXPECT_EQ(ReadFile(path), "ancien contenu");
  EXPECT_EQ(Entries(), std::vector<std::string>{"Facture.xls"});
}

TEST_F(WorkbookFileTest, Save_WhereNoFileCanBe_RefusedAndNothingLeft) {
  // Two paths that cannot become a file: one whose parent folder does not exist, and one that is
  // itself a folder. Both messages give the full path, where the read-only message gives the bare
  // file name.
  const std::string missing_folder = PathOf("absent/Facture.xls");
  automation::ExpectRaises(
      [&] { Save(testing::SampleWorkbook(), missing_folder); }, 1004, kSource,
      "Microsoft Office Excel cannot access the file '" + missing_folder +
          "'.");
  const std::string folder = PathOf("dossier");
  fs::create_directory(folder);
  automation::ExpectRaises(
      [&] { Save(testing::SampleWorkbook(), folder); }, 1004, kSource,
      "Microsoft Office Excel cannot access the file '" + folder + "'.");
  EXPECT_EQ(Entries(), std::vector<std::string>{"dossier"});
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(WorkbookFileTest, Read_MissingFile_CouldNotBeFound) {
  const std::string path = PathOf("Facture.xls");
  automation::ExpectRaises(
      [&] { Read(path); }, 1004, kSource,
      "'" + path +
          "' could not be found. Check the spelling of the file name, and "
          "verify that the file location is correct.");
}

TEST_F(WorkbookFileTest, Read_AFolder_CannotAccess) {
  automation::ExpectRaises([&] { Read(folder_.string()); }, 1004, kSource,
                           "Microsoft Office Excel cannot access the file '" +
                               folder_.string() + "'.");
}

TEST_F(WorkbookFileTest, Read_BadFile_FaultNamesTheFileWithoutItsFolder) {
  const std::string path = PathOf("Facture.xls");
  WriteFile(path, "PK\x03\x04 not a workbook");
  automation::ExpectRaises(
      [&] { Read(path); }, 1004, kSource,
      "'Facture.xls' is not a valid workbook: the file holds no XML element.");
}

TEST_F(WorkbookFileTest, Read_FileTooLarge_RefusedWithoutReadingItAll) {
  const std::string path = PathOf("Facture.xls");
  WriteFile(path, "");
  // Growing the empty file gives it 67,108,874 bytes, ten past the limit of 64 * 1024 * 1024,
  // without the test having to build that much content.
  fs::resize_file(path, (64 << 20) + 10);
  automation::ExpectRaises(
      [&] { Read(path); }, 1004, kSource,
      "'Facture.xls' is not a valid workbook: the file is larger than 64 MB.");
}

}  // namespace
}  // namespace sim::workbook_file
