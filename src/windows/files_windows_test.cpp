// The file functions over the system's own, in a folder whose name no single
// code page holds, so that a narrow call anywhere on the way would show.
#include "windows/files_windows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "automation/error.h"
#include "automation/error_testing.h"
#include "automation/strings_windows.h"

namespace windows {
namespace {

namespace fs = std::filesystem;
using automation::ExpectRaises;
using automation::platform::ToUtf16;
using automation::platform::ToUtf8;

class SystemFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            (L"k57260 Modèles Ωμέγα 日本 " + std::to_wstring(GetCurrentProcessId()));
    fs::create_directories(root_);
    folder_ = ToUtf8(root_.wstring()) + "\\";
  }
  void TearDown() override {
    for (const auto& entry : fs::recursive_directory_iterator(root_))
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(root_);
  }

  std::string Make(const std::string& name, const char* content = "x") {
    const std::string path = folder_ + name;
    const HANDLE h = CreateFileW(ToUtf16(path).c_str(), GENERIC_WRITE, 0,
                                 nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(h, content, static_cast<DWORD>(strlen(content)), &written, nullptr);
    CloseHandle(h);
    return path;
  }
  static bool Exists(const std::string& path) {
    return GetFileAttributesW(ToUtf16(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  static DWORD Attributes(const std::string& path) {
    return GetFileAttributesW(ToUtf16(path).c_str());
  }

  // A handle that shares nothing, as an application that has the file open
  // holds it; the system answers the same whichever process holds it.
  static HANDLE Hold(const std::string& path) {
    return CreateFileW(ToUtf16(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                       nullptr, OPEN_EXISTING, 0, nullptr);
  }

  fs::path root_;
  std::string folder_;
  SystemFileSystem files_;
};

TEST_F(SystemFilesTest, MakesEveryMissingLevelOfAFolderPath) {
  struct Case {
    std::string tail;  // below the test's folder
    std::string folder;  // what must exist afterwards
  } cases[] = {
      {"KAP Modèles\\", "KAP Modèles"},
      {"a\\b é\\c Ω\\", "a\\b é\\c Ω"},
      {"slash/ψ/", "slash\\ψ"},
      // Only what stands before the last separator is a folder.
      {"dossier\\fichier.xls", "dossier"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(files_.MakeSureDirectoryPathExists(folder_ + c.tail), 1);
    EXPECT_NE(Attributes(folder_ + c.folder) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // Again, with everything in place.
    EXPECT_EQ(files_.MakeSureDirectoryPathExists(folder_ + c.tail), 1);
  }
  EXPECT_FALSE(Exists(folder_ + "dossier\\fichier.xls"));
  EXPECT_EQ(files_.Dir(folder_ + "KAP Modèles\\", win32::kAttrDirectory), ".");
}

TEST_F(SystemFilesTest, AFolderPathThatCannotBeMadeAnswersZero) {
  Make("fichier");
  EXPECT_EQ(files_.MakeSureDirectoryPathExists(folder_ + "fichier\\sous\\"), 0);
  EXPECT_EQ(files_.MakeSureDirectoryPathExists(""), 0);
  EXPECT_EQ(files_.MakeSureDirectoryPathExists("sans séparateur"), 1);
}

TEST_F(SystemFilesTest, RenameKeepsBothFilesWhenItFails) {
  const std::string from = Make("05726804.xls", "source");
  const std::string taken = Make("Facture.xls", "cible");
  ExpectRaises([&] { files_.Rename(from, taken); }, 58);
  ExpectRaises([&] { files_.Rename(folder_ + "absent.xls", folder_ + "x.xls"); },
               53);
  ExpectRaises(
      [&] { files_.Rename(from, folder_ + "dossier absent\\Facture.xls"); }, 76);
  const HANDLE held = Hold(from);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ExpectRaises([&] { files_.Rename(from, folder_ + "Libre.xls"); }, 70);
  CloseHandle(held);
  EXPECT_TRUE(Exists(from));
  EXPECT_TRUE(Exists(taken));
  EXPECT_FALSE(Exists(folder_ + "Libre.xls"));

  files_.Rename(from, folder_ + "Libre «é».xls");
  EXPECT_FALSE(Exists(from));
  EXPECT_TRUE(Exists(folder_ + "Libre «é».xls"));
}

TEST_F(SystemFilesTest, KillDeletesOnlyAFileNobodyHolds) {
  const std::string file = Make("Facture.xls");
  fs::create_directory(root_ / L"dossier");
  ExpectRaises([&] { files_.Kill(folder_ + "absent.xls"); }, 53);
  ExpectRaises([&] { files_.Kill(folder_ + "dossier"); }, 53);
  ExpectRaises([&] { files_.Kill(""); }, 53);
  ExpectRaises([&] { files_.Kill(folder_ + "sans dossier\\a.xls"); }, 76);

  const HANDLE held = Hold(file);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ExpectRaises([&] { files_.Kill(file); }, 70);
  CloseHandle(held);

  files_.SetAttr(file, win32::kAttrReadOnly);
  ExpectRaises([&] { files_.Kill(file); }, 70);
  EXPECT_TRUE(Exists(file));
  files_.SetAttr(file, win32::kAttrNormal);
  files_.Kill(file);
  EXPECT_FALSE(Exists(file));
}

TEST_F(SystemFilesTest, SetAttrReplacesTheSettableAttributes) {
  const std::string file = Make("Facture.xls");
  files_.SetAttr(file, win32::kAttrReadOnly | 2);
  EXPECT_EQ(Attributes(file) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  files_.SetAttr(file, win32::kAttrNormal);
  EXPECT_EQ(Attributes(file) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
            0u);
  ExpectRaises([&] { files_.SetAttr(folder_ + "absent.xls", 0); }, 53);
  ExpectRaises([&] { files_.SetAttr(file, win32::kAttrDirectory); }, 5);
}

TEST_F(SystemFilesTest, DirNamesTheFirstEntryItsAttributesAdmit) {
  Make("Facture.xls");
  fs::create_directory(root_ / L"Modèles");
  const std::string hidden = Make("caché.xls");
  SetFileAttributesW(ToUtf16(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN);
  struct Case {
    std::string pattern;
    int attributes;
    std::string expected;
  } cases[] = {
      {"Facture.xls", 0, "Facture.xls"},
      // Letter case ignored; the name as the folder stores it.
      {"facture.XLS", 0, "Facture.xls"},
      {"absent.xls", 0, ""},
      {"Modèles", 0, ""},
      {"Modèles", win32::kAttrDirectory, "Modèles"},
      {"caché.xls", 0, ""},
      {"caché.xls", 2, "caché.xls"},
      {"F*.x?s", 0, "Facture.xls"},
      {"dossier absent\\*.*", win32::kAttrDirectory, ""},
      {"Modèles\\", win32::kAttrDirectory, "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(files_.Dir(folder_ + c.pattern, c.attributes), c.expected);
  }
  EXPECT_EQ(files_.Dir("", 0), "");
}

TEST(SystemFileErrorsTest, SystemErrorsBecomeTheRunTimesNumbers) {
  const struct {
    DWORD system;
    int32_t number;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, 53},    {ERROR_PATH_NOT_FOUND, 76},
      {ERROR_INVALID_DRIVE, 76},     {ERROR_BAD_NETPATH, 76},
      {ERROR_ACCESS_DENIED, 70},     {ERROR_SHARING_VIOLATION, 70},
      {ERROR_LOCK_VIOLATION, 70},    {ERROR_WRITE_PROTECT, 70},
      {ERROR_ALREADY_EXISTS, 58},    {ERROR_FILE_EXISTS, 58},
      {ERROR_NOT_READY, 68},         {ERROR_OUTOFMEMORY, 7},
      {ERROR_DISK_FULL, 75},         {ERROR_INVALID_NAME, 75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    EXPECT_EQ(ErrorOf(c.system).number(), c.number);
  }
}

}  // namespace
}  // namespace windows
