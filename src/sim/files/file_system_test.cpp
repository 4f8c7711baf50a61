/*
 * Runs the simulated file statements on real files in temporary folders and checks both the error
 * raised and what is left on disk. A test sets up files, locks or injected faults, calls the
 * statement, then looks at the disk through the standard library, not through the class under
 * test. Locks and faults live in the FileSystem object, so they act only on calls made through
 * that same object. Where one path meets several conditions, the tables also fix which error wins.
 * The last tests cover the wildcard matcher alone and the clean-up done by TempFolder.
 */
#include "sim/files/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "automation/error.h"
#include "automation/error_testing.h"
#include "sim/files/path.h"
#include "sim/files/temp_folder.h"

namespace sim::files {
namespace {

namespace fs = std::filesystem;
using automation::Error;
using automation::ExpectRaises;

// GoogleTest builds a new fixture for each test, so files, locks and faults left by one test
// cannot reach the next.
class FileSystemTest : public ::testing::Test {
 protected:
  // Plain concatenation works because the folder's path already ends with a separator.
  std::string Path(const std::string& name) { return folder_.path() + name; }
  // The temporary stream is destroyed at the end of its statement, so the content is written and
  // the file closed before the path is returned. It creates no folders: the parent must exist.
  std::string Write(const std::string& name, const std::string& content) {
    std::ofstream(Path(name)) << content;
    return Path(name);
  }
  // A missing file reads as an empty string, just like an empty one, so a check on moved content
  // needs a file that is not empty.
  std::string Read(const std::string& name) {
    std::ifstream in(Path(name));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Follows symbolic links: a link whose target is gone counts as absent here. The link tests use
  // symlink_status to see the link itself.
  bool Exists(const std::string& name) { return fs::exists(PathOf(Path(name))); }

  TempFolder folder_;
  FileSystem files_;
};

TEST_F(FileSystemTest, Rename_FreeTarget_Moved) {
  Write("05726804.xls", "source");

  files_.Rename(Path("05726804.xls"), Path("Facture.xls"));

  EXPECT_FALSE(Exists("05726804.xls"));
  EXPECT_EQ(Read("Facture.xls"), "source");
}

TEST_F(FileSystemTest, Rename_Failures_ErrorAndBothFilesLeftAsTheyWere) {
  struct Case {
    const char* name;
    bool source_present;
    bool target_present;
    bool source_locked;
    const char* target;
    Error expected;
  };
  // The combined cases pin the order of the checks in Rename: source present, then target free,
  // then lock, then target folder. With the target present and the source locked, the error is
  // therefore FileAlreadyExists and not PermissionDenied; with the source missing, the target's
  // presence does not matter.
  const Case cases[] = {
      {"target exists", true, true, false, "Facture.xls",
       Error::FileAlreadyExists()},
      {"target exists and source locked", true, true, true, "Facture.xls",
       Error::FileAlreadyExists()},
      {"source missing", false, false, false, "Facture.xls",
       Error::FileNotFound()},
      {"source missing, target present", false, true, false, "Facture.xls",
       Error::FileNotFound()},
      {"source locked", true, false, true, "Facture.xls",
       Error::PermissionDenied()},
      {"target folder missing", true, false, false, "nowhere/Facture.xls",
       Error::PathNotFound()},
  };
  // Each case has its own folder and FileSystem, since a file or lock kept from the case before
  // would change which check fails first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    FileSystem files;
    const std::string source = folder.path() + "05726804.xls";
    const std::string target = folder.path() + c.target;
    if (c.source_present) std::ofstream(source) << "fresh";
    if (c.target_present) std::ofstream(target) << "learner's";
    if (c.source_locked) files.Lock(source);

    ExpectRaises([&] { files.Rename(source, target); }, c.expected);

    EXPECT_EQ(fs::exists(source), c.source_present);
    EXPECT_EQ(fs::exists(target), c.target_present);
    if (c.target_present) {
      std::ifstream in(target);
      // Extraction stops at white space, so this comparison covers the whole content only while
      // the text written above is a single word.
      std::string content;
      in >> content;
      EXPECT_EQ(content, "learner's");
    }
  }
}

// The lock is on the file, not on the folder being renamed. Rename finds it because the locked key
// starts with the folder's key followed by a separator.
TEST_F(FileSystemTest, Rename_FolderHoldingLockedFile_PermissionDenied) {
  fs::create_directory(Path("course"));
  Write("course/Rappel.doc", "text");
  files_.Lock(Path("course/Rappel.doc"));

  ExpectRaises([&] { files_.Rename(Path("course"), Path("moved")); },
               Error::PermissionDenied());
  EXPECT_TRUE(Exists("course/Rappel.doc"));
}

TEST_F(FileSystemTest, Kill_ReadOnlyFile_DeletedOnlyAfterAttributeReset) {
  const std::string path = Write("Facture.xls", "x");
  // Read-only is stored as the absence of the owner's write permission, which the next check reads
  // straight from the disk.
  files_.SetAttr(path, win32::kAttrReadOnly);
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_write,
            fs::perms::none);

  // On POSIX systems, removing a file depends on the permissions of its folder, not its own, so
  // the refusal has to come from Kill's own test of the mode.
  ExpectRaises([&] { files_.Kill(path); }, Error::PermissionDenied());
  EXPECT_TRUE(Exists("Facture.xls"));

  files_.SetAttr(path, win32::kAttrNormal);
  files_.Kill(path);
  EXPECT_FALSE(Exists("Facture.xls"));
}

TEST_F(FileSystemTest, Kill_Refusals_ErrorAndFileKept) {
  // Serves two cases: Kill on a folder, and the path through "folder/..", which the system can
  // resolve only if that folder exists.
  fs::create_directory(Path("folder"));
  Write("locked.doc", "x");
  files_.Lock(Path("locked.doc"));
  // The same file reached by another spelling of its path is the same locked
  // file.
  const std::string other_spelling = folder_.path() + "folder/../locked.doc";

  struct Case {
    const char* name;
    std::string path;
    Error expected;
  };
  const Case cases[] = {
      {"missing file", Path("missing.xls"), Error::FileNotFound()},
      {"a folder is no file", Path("folder"), Error::FileNotFound()},
      {"empty path", "", Error::FileNotFound()},
      {"locked file", Path("locked.doc"), Error::PermissionDenied()},
      {"locked file by another path", other_spelling,
       Error::PermissionDenied()},
  };
  // The respelled path is refused because lock keys are normalised: "folder/../locked.doc" becomes
  // the key of "locked.doc". The folder case gives FileNotFound, as Kill looks for files only.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRaises([&] { files_.Kill(c.path); }, c.expected);
  }
  EXPECT_TRUE(Exists("locked.doc"));
  EXPECT_TRUE(Exists("folder"));
}

// A link in the learner folder to a read-only file elsewhere: the statements
// act on the link, and the file it points to keeps its mode and content.
TEST_F(FileSystemTest, LinkToReadOnlyFileElsewhere_StatementsActOnTheLink) {
  TempFolder elsewhere("k57260-elsewhere-");
  const std::string target = elsewhere.path() + "victim.xls";
  std::ofstream(target) << "someone else's";
  // Without the owner's write permission, a statement that followed the link would show itself:
  // SetAttr with the normal attribute would add the permission, and Kill would refuse.
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
  const fs::perms mode = fs::status(target).permissions();
  fs::create_symlink(target, Path("Facture.xls"));

  // SetAttr returns early on a link, without an error and without touching any mode.
  files_.SetAttr(Path("Facture.xls"), win32::kAttrNormal);
  EXPECT_EQ(fs::status(target).permissions(), mode);
  files_.SetAttr(Path("Facture.xls"), win32::kAttrReadOnly);
  EXPECT_EQ(fs::status(target).permissions(), mode);
  files_.Rename(Path("Facture.xls"), Path("Moved.xls"));
  EXPECT_TRUE(fs::is_symlink(Path("Moved.xls")));
  // Succeeds although read-only was asked for above, because that request left nothing on the
  // link.
  files_.Kill(Path("Moved.xls"));

  EXPECT_FALSE(fs::exists(fs::symlink_status(Path("Moved.xls"))));
  EXPECT_EQ(fs::status(target).permissions(), mode);
  // Stream iterators keep the spaces, so the whole text is compared; extraction with >> would stop
  // after "someone".
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "someone else's");
}

// A link whose target is gone is still an entry of the folder: a rename does
// not replace it, and Kill removes it.
TEST_F(FileSystemTest, DanglingLink_IsAnEntryOfItsOwn) {
  // The target is never created. Exists would answer false for this link even before Kill, hence
  // the symlink_status check below.
  fs::create_symlink(Path("gone.xls"), Path("Facture.xls"));
  const std::string from = Write("05726804.xls", "x");

  ExpectRaises([&] { files_.Rename(from, Path("Facture.xls")); },
               Error::FileAlreadyExists());
  files_.Kill(Path("Facture.xls"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Path("Facture.xls"))));
  EXPECT_TRUE(Exists("05726804.xls"));
}

TEST_F(FileSystemTest, Lock_CountedLocks_FileFreeAfterLastUnlock) {
  const std::string path = Write("Rappel.doc", "x");
  files_.Lock(path);
  files_.Lock(path);
  // The count goes from 2 to 1, so the file is still held; the second Unlock brings it to 0 and
  // drops the entry.
  files_.Unlock(path);
  ExpectRaises([&] { files_.Kill(path); }, Error::PermissionDenied());

  files_.Unlock(path);
  files_.Kill(path);
  EXPECT_FALSE(Exists("Rappel.doc"));
}

TEST_F(FileSystemTest, SetAttr_MissingFileOrBadAttribute_Error) {
  const std::string path = Write("Facture.xls", "x");
  ExpectRaises([&] { files_.SetAttr(Path("missing.xls"), win32::kAttrNormal); },
               Error::FileNotFound());
  // The file exists, so the error comes from the attribute: the directory bit is not among those
  // SetAttr accepts.
  ExpectRaises([&] { files_.SetAttr(path, win32::kAttrDirectory); },
               Error::InvalidProcedureCall());
  files_.SetAttr(
      path, 2 | 4 | 32);  // hidden, system, archive: nothing to change here
  // Kill would refuse a read-only file, so its success shows that the three attributes left the
  // file writable.
  files_.Kill(path);
}

TEST_F(FileSystemTest, Dir_PathsAndAttributes_FirstMatchingName) {
  fs::create_directories(PathOf(Path("KAP Modèles")));
  Write("b.xls", "x");
  Write("a.doc", "x");
  Write("Facture.xls", "x");

  struct Case {
    const char* name;
    std::string path;
    int attributes;
    std::string expected;
  };
  // Names are sorted by bytes, capitals before small letters, so "Facture.xls" comes before
  // "a.doc" and "b.xls" whatever order they were written in. "." and ".." head the list but count
  // only with the directory attribute: the same kind of path ending in a separator gives "." with
  // it and the first file without it. That attribute adds folders to the result and does not
  // exclude files.
  const Case cases[] = {
      {"existing folder with separator", Path("KAP Modèles/"),
       win32::kAttrDirectory, "."},
      {"missing folder with separator", Path("absent/"), win32::kAttrDirectory,
       ""},
      {"folder by name", Path("KAP Modèles"), win32::kAttrDirectory,
       "KAP Modèles"},
      {"folder without the attribute", Path("KAP Modèles"), win32::kAttrNormal,
       ""},
      {"file by name", Path("b.xls"), win32::kAttrNormal, "b.xls"},
      {"file by name with directory attribute", Path("b.xls"),
       win32::kAttrDirectory, "b.xls"},
      {"missing file", Path("c.xls"), win32::kAttrNormal, ""},
      {"folder listed: first file", folder_.path(), win32::kAttrNormal,
       "Facture.xls"},
      {"wildcard", Path("*.xls"), win32::kAttrNormal, "Facture.xls"},
      {"one-character wildcard", Path("?.doc"), win32::kAttrNormal, "a.doc"},
      {"wildcard without a match", Path("*.ppt"), win32::kAttrNormal, ""},
      {"file in a missing folder", Path("absent/b.xls"), win32::kAttrNormal,
       ""},
      {"empty path", "", win32::kAttrNormal, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files_.Dir(c.path, c.attributes), c.expected);
  }
}

TEST_F(FileSystemTest,
       MakeSureDirectoryPathExists_NestedPath_CreatesEveryFolder) {
  const std::string templates = Path("Templates/KAP Modèles/");

  EXPECT_NE(files_.MakeSureDirectoryPathExists(templates), 0);
  EXPECT_TRUE(fs::is_directory(PathOf(templates)));
  // Creating folders that exist is no failure: the result depends on whether the folder is there
  // afterwards.
  EXPECT_NE(files_.MakeSureDirectoryPathExists(templates), 0);  // already there

  // What follows the last separator is a file name, not a folder.
  EXPECT_NE(files_.MakeSureDirectoryPathExists(Path("a/b/file.txt")), 0);
  EXPECT_TRUE(fs::is_directory(Path("a/b")));
  EXPECT_FALSE(Exists("a/b/file.txt"));
}

TEST_F(FileSystemTest, MakeSureDirectoryPathExists_FileInTheWay_ZeroNoRaise) {
  Write("Templates", "a file, not a folder");
  // "Templates" is a file, so no folder can be made beneath it. The system's error is collected in
  // an error code and turned into 0 instead of being thrown.
  EXPECT_EQ(files_.MakeSureDirectoryPathExists(Path("Templates/KAP Modèles/")),
            0);
  EXPECT_EQ(files_.MakeSureDirectoryPathExists(""), 0);
}

TEST_F(FileSystemTest, InjectFault_Once_FailsOneOperationOnThatPathOnly) {
  const std::string path = Write("Facture.xls", "x");
  // FileSystem's own checks do not raise number 57, so this error can only come from the injected
  // fault.
  const Error injected(57, std::string(automation::kProjectName),
                       "Device I/O error");
  files_.InjectFault(FileOperation::kKill, path, injected);

  // Neither this call nor the next uses up the fault: the first differs in operation, the second
  // in path.
  files_.SetAttr(path, win32::kAttrNormal);  // another operation on the path
  ExpectRaises([&] { files_.Kill(Path("other.xls")); }, Error::FileNotFound());
  ExpectRaises([&] { files_.Kill(path); }, injected);
  EXPECT_TRUE(Exists("Facture.xls"));

  // The fault was erased when it was raised, so the same call now reaches the file.
  files_.Kill(path);
  EXPECT_FALSE(Exists("Facture.xls"));
}

TEST_F(FileSystemTest, InjectFault_Always_FailsUntilCleared) {
  const std::string from = Write("05726804.xls", "x");
  const std::string to = Path("Facture.xls");
  // The fault is on the target path; Rename checks both of its paths against the faults.
  files_.InjectFault(FileOperation::kRename, to, Error::PathFileAccessError(),
                     true);
  files_.InjectFault(FileOperation::kMakeSureDirectoryPathExists, Path("new/"),
                     Error::PathNotFound(), true);

  // Two rounds show that these faults stay after being raised, unlike one injected without the
  // last argument.
  for (int attempt = 0; attempt < 2; ++attempt) {
    ExpectRaises([&] { files_.Rename(from, to); },
                 Error::PathFileAccessError());
    EXPECT_EQ(files_.MakeSureDirectoryPathExists(Path("new/")), 0);
  }
  // The fault is checked before any folder is created, so a failed call leaves nothing behind.
  EXPECT_FALSE(Exists("new"));

  files_.ClearFaults();
  files_.Rename(from, to);
  EXPECT_TRUE(Exists("Facture.xls"));
}

TEST_F(FileSystemTest, IsSeparator_SeparatorAndForwardSlash_OthersNot) {
  EXPECT_TRUE(files_.IsSeparator(files_.Separator()));
  EXPECT_TRUE(files_.IsSeparator('/'));
  // The null character is worth a case: a search in a C string of separators would match its
  // terminator.
  for (char c : {'a', ' ', '.', ':', '\0'}) {
    SCOPED_TRACE(std::string(1, c));
    EXPECT_FALSE(files_.IsSeparator(c));
  }
  // The backslash separates only where it is the separator.
  EXPECT_EQ(files_.IsSeparator('\\'), files_.Separator() == '\\');
}

TEST(MatchesWildcardTest, Patterns_WindowsWildcards) {
  struct Case {
    const char* pattern;
    const char* name;
    bool expected;
  };
  // In "a*b*c" against "aXbYbZc", the first '*' takes "X"; the second then grows one character at
  // a time over "YbZ" until 'c' matches. Without the final 'c' the name runs out with a pattern
  // character left, so there is no match. "é" is two bytes in UTF-8 but one character for '?'.
  // "*.*" matches "README" by a special case, as the name has no dot.
  const Case cases[] = {
      {"*", "Facture.xls", true},
      {"*.*", "README", true},
      {"*.xls", "Facture.xls", true},
      {"*.xls", "Facture.xlsx", false},
      {"F*e.xls", "Facture.xls", true},
      {"F*e.xls", "Factura.xls", false},
      {"?.doc", "é.doc", true},
      {"?.doc", "ab.doc", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"Facture.xls", "Facture.xls", true},
      {"Facture.xls", "facture.xls", false},
      {"", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.expected);
  }
}

TEST(TempFolderTest, Destructor_ReadOnlyContents_RemovesEverything) {
  std::string path;
  {
    TempFolder folder("k57260-test-");
    // Copied out because the folder object is gone by the time the path is checked.
    path = folder.path();
    ASSERT_TRUE(fs::is_directory(path));
    EXPECT_EQ(path.back(), kSeparator);
    fs::create_directories(path + "inner/deeper");
    std::ofstream(path + "inner/deeper/file.txt") << "x";
    fs::permissions(path + "inner/deeper/file.txt", fs::perms::owner_read);
    // Done last, since nothing could be created in "inner" afterwards. On POSIX an ordinary user
    // cannot remove "deeper" from a folder without write permission, so the clean-up must cope
    // with more than read-only files.
    fs::permissions(path + "inner",
                    fs::perms::owner_read | fs::perms::owner_exec);
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST(TempFolderTest, Destructor_LinkToAFolderElsewhere_RemovesOnlyTheLink) {
  TempFolder elsewhere("k57260-elsewhere-");
  const std::string kept = elsewhere.path() + "kept";
  fs::create_directory(kept);
  std::ofstream(kept + "/file.txt") << "x";
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_exec;
  // Set after the file is written. A clean-up that went through a link and made the folder
  // writable would change this mode, which is checked at the end.
  fs::permissions(kept, mode);
  {
    TempFolder folder("k57260-test-");
    fs::create_directory_symlink(kept, folder.path() + "link");
    fs::create_directory(folder.path() + "inner");
    // A second link one level down, so that links met while descending are covered as well as
    // those at the top.
    fs::create_directory_symlink(kept, folder.path() + "inner/link");
  }
  EXPECT_EQ(fs::status(kept).permissions(), mode);
  EXPECT_TRUE(fs::exists(kept + "/file.txt"));
}

}  // namespace
}  // namespace sim::files
