/*
 * Drives the simulated word processor on a simulated desktop and compares what it does with a real
 * file in a temporary folder. The tests share a fixture that writes one document, starts an
 * instance through the desktop's object table and opens the document by path. Effects are then
 * read from outside the instance: the file's bytes, the desktop's lock on the path, its windows
 * and its object table. Several tests keep references past Quit, Close or the loss of the window,
 * so that the error a dead object raises can be checked as well.
 */
#include "sim/word/word_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "automation/error.h"
#include "automation/error_testing.h"
#include "sim/desktop/desktop.h"
#include "sim/files/temp_folder.h"

namespace sim {
namespace {

namespace fs = std::filesystem;
using automation::Argument;
using automation::CallKind;
using automation::Error;
using automation::ExpectRaises;
using automation::Ref;
using automation::Variant;

// As an unsigned 32-bit value the number is 0x80010108, which is why it is negative here.
const Error kDisconnected(
    -2147417848, "Microsoft Word",
    "The object invoked has disconnected from its clients.");
const Error kNoSuchDocument(
    5941, "Microsoft Word",
    "The requested member of the collection does not exist.");

class WordTest : public ::testing::Test {
 protected:
  // The file name is appended with no separator, so the folder's path has to end with one. The
  // document exists on disk before a test body starts.
  WordTest() {
    path_ = folder_.path() + "Rappel.doc";
    WriteFile("Pensez à relancer le client.\n");
  }
  void WriteFile(const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the caller goes on. Binary mode keeps "\n" as one byte on Windows, which the exact
    // comparisons with ReadFile need.
    std::ofstream(path_, std::ios::binary) << text;
  }
  std::string ReadFile() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Goes through the desktop's object table, so the instance can be found with GetObject
  // afterwards. StartWord in the last test takes the other route.
  Ref<WordApplication> Start() {
    return desktop_.objects()
        .CreateObject(::word::kApplicationClass)
        .As<WordApplication>();
  }
  Ref<WordDocument> Open(const Ref<WordApplication>& word) {
    return word->Documents().As<WordDocuments>()->Open(path_);
  }
  // Searches by window class alone, with no title, and gives 0 when there is no such window. It
  // does not tell instances apart, so a test should have one running at a time.
  win32::Hwnd MainWindow() {
    return desktop_.windows().FindWindowA(std::string(kWordWindowClass),
                                          std::nullopt);
  }

  // Members are destroyed in reverse order, so the desktop goes while the folder object still
  // exists. Keep the folder declared first.
  files::TempFolder folder_;
  Desktop desktop_;
  std::string path_;
};

TEST_F(WordTest, CreateObject_NewInstance_RunningWithHiddenMainWindow) {
  // Fails before anything is created, which proves that the later GetObject finds the instance
  // made by Start and not an earlier one.
  ExpectRaises([&] { desktop_.objects().GetObject(::word::kApplicationClass); },
               Error::CannotCreateObject());

  const Ref<WordApplication> word = Start();

  ASSERT_FALSE(word.IsNothing());
  EXPECT_TRUE(automation::SameObject(
      desktop_.objects().GetObject("Word.Application.11"), word));
  ASSERT_NE(MainWindow(), 0u);
  EXPECT_EQ(MainWindow(), word->MainWindow());
  EXPECT_EQ(desktop_.windows().IsWindowVisible(MainWindow()), 0);
  EXPECT_FALSE(word->Visible());

  word->SetVisible(true);
  EXPECT_NE(desktop_.windows().IsWindowVisible(MainWindow()), 0);
}

TEST_F(WordTest,
       Quit_RunningInstance_LeavesTableMainWindowGoneCallsDisconnected) {
  const Ref<WordApplication> word = Start();
  // The document is left open on purpose: the lock check at the end then shows that Quit closed
  // it.
  const Ref<WordDocument> document = Open(word);

  word->Quit();

  ExpectRaises([&] { desktop_.objects().GetObject(::word::kApplicationClass); },
               Error::CannotCreateObject());
  EXPECT_EQ(MainWindow(), 0u);
  EXPECT_EQ(word->MainWindow(), 0u);
  // Both references are still held here, so these errors come from the ended instance and not from
  // released objects. The call by name has to fail in the same way as the direct ones.
  ExpectRaises([&] { word->Documents(); }, kDisconnected);
  ExpectRaises([&] { document->Name(); }, kDisconnected);
  ExpectRaises([&] { word->Invoke("Visible", CallKind::kGet, {}); },
               kDisconnected);
  EXPECT_FALSE(desktop_.files().IsLocked(path_));
}

TEST_F(WordTest, DocumentsItem_ByNameOrPosition_FoundIgnoringCase) {
  const Ref<WordApplication> word = Start();
  const Ref<WordDocument> document = Open(word);
  const Ref<::word::Documents> documents = word->Documents();

  struct Case {
    const char* name;
    Variant index;
  };
  // Positions count from 1: with one document open, 1 is found while 0 and 2 are not. The index is
  // given once as a 16-bit and otherwise as a 32-bit integer, since callers may pass either.
  const Case hits[] = {
      {"exact name", Variant("Rappel.doc")},
      {"lower case", Variant("rappel.doc")},
      {"upper case", Variant("RAPPEL.DOC")},
      {"full name", Variant(path_)},
      {"position", Variant(int16_t{1})},
  };
  for (const Case& c : hits) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(automation::SameObject(documents->Item(c.index), document));
  }
  // A name has to match as a whole: "rappel.docx" merely begins with the open document's name, and
  // "~$rappel.doc" merely ends with it.
  const Case misses[] = {
      {"owner file name", Variant("~$rappel.doc")},
      {"near miss", Variant("rappel.docx")},
      {"position past the end", Variant(int32_t{2})},
      {"position 0", Variant(int32_t{0})},
  };
  for (const Case& c : misses) {
    SCOPED_TRACE(c.name);
    ExpectRaises([&] { documents->Item(c.index); }, kNoSuchDocument);
  }
  // Null is neither a name nor a position, so it is refused as a wrong type and not reported as a
  // missing member.
  ExpectRaises([&] { documents->Item(Variant::Null()); },
               Error::TypeMismatch("Microsoft Word"));
  EXPECT_EQ(documents->Count(), 1);
}

TEST_F(WordTest,
       Close_SaveChangesOptions_WritesBackOnlyChangedDocumentsWhenAsked) {
  struct Case {
    const char* name;
    bool edited;
    std::optional<bool> save_changes;
    std::string expected_file;
  };
  const std::string original = "Pensez à relancer le client.\n";
  const std::string edited = "Relancer le client avant le 15.\n";
  const std::string outside = "written by another program\n";
  const Case cases[] = {
      {"changed, saved", true, true, edited},
      {"changed, not saved", true, false, original},
      {"changed, nobody to answer the prompt: kept", true, std::nullopt,
       edited},
      {"unchanged: nothing written", false, true, outside},
  };
  // The cases share one fixture and one path, so each pass restores the file first and quits its
  // instance last. Without that Quit the next pass would start beside an instance still running.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(original);
    const Ref<WordApplication> word = Start();
    const Ref<WordDocument> document = Open(word);
    if (c.edited) document->SetText(edited);
    EXPECT_EQ(document->Saved(), !c.edited);
    // WriteFile does not go through the desktop's file layer, so the simulated lock does not stop
    // it. If Close wrote an unchanged document, the original text would replace this one and the
    // comparison would fail.
    if (!c.edited)
      WriteFile(outside);  // only a rewrite of the file would undo this

    document->Close(c.save_changes);

    EXPECT_EQ(ReadFile(), c.expected_file);
    EXPECT_EQ(word->Documents()->Count(), 0);
    EXPECT_FALSE(desktop_.files().IsLocked(path_));
    word->Quit();
  }
}

TEST_F(WordTest, OpenDocument_FileLocked_DeletedOnlyAfterClose) {
  const Ref<WordApplication> word = Start();
  const Ref<WordDocument> document = Open(word);

  // Kill and Rename are both refused while the document is open. The same Kill succeeds after
  // Close, which ties the refusal to the lock and not to the path or the folder.
  ExpectRaises([&] { desktop_.files().Kill(path_); },
               Error::PermissionDenied());
  ExpectRaises(
      [&] { desktop_.files().Rename(path_, folder_.path() + "Autre.doc"); },
      Error::PermissionDenied());
  EXPECT_TRUE(fs::exists(path_));

  document->Close(false);
  desktop_.files().Kill(path_);
  EXPECT_FALSE(fs::exists(path_));
  // The application is still running, so the closed document reports itself as deleted, not as
  // disconnected.
  ExpectRaises([&] { document->Name(); },
               Error(5825, "Microsoft Word", "Object has been deleted."));
}

TEST_F(WordTest, Open_SamePathTwiceOrMissingFile_SameDocumentOrFileNotFound) {
  const Ref<WordApplication> word = Start();
  const Ref<WordDocument> document = Open(word);
  // The second Open returns the same object and the count stays 1, so one file never has two
  // documents with diverging text here.
  EXPECT_TRUE(automation::SameObject(Open(word), document));
  EXPECT_EQ(word->Documents()->Count(), 1);

  const std::string missing = folder_.path() + "Absent.doc";
  ExpectRaises([&] { word->Documents().As<WordDocuments>()->Open(missing); },
               Error(5174, "Microsoft Word",
                     "This file could not be found. (" + missing + ")"));
  // The folder does exist, so opening it is a failed command (4198) and not a missing file (5174).
  ExpectRaises(
      [&] { word->Documents().As<WordDocuments>()->Open(folder_.path()); },
      Error(4198, "Microsoft Word", "Command failed"));
}

TEST_F(WordTest, Save_ReadOnlyFile_CommandFailedChangesKept) {
  const Ref<WordApplication> word = Start();
  const Ref<WordDocument> document = Open(word);
  // The attribute is set after opening, so the open succeeds and the later write is what fails.
  desktop_.files().SetAttr(path_, win32::kAttrReadOnly);
  document->SetText("changed");

  ExpectRaises([&] { document->Close(true); },
               Error(4198, "Microsoft Word", "Command failed"));

  // The failed Close must leave the document open and still marked as changed. That is what lets
  // the second Close write the same text once the attribute is cleared.
  EXPECT_FALSE(document->Saved());
  EXPECT_EQ(word->Documents()->Count(), 1);
  desktop_.files().SetAttr(path_, win32::kAttrNormal);
  document->Close(true);
  EXPECT_EQ(ReadFile(), "changed");
}

// Repeats the main operations through Invoke alone, as a late-bound caller would, with each object
// taken from the Variant returned by the call before.
TEST_F(WordTest, Invoke_ByMemberNames_ReachesDocumentsAndSaves) {
  const Ref<WordApplication> word = Start();
  Open(word);
  // An argument with an empty name is positional; "SaveChanges" further down is passed by name.
  auto call = [](const Variant& object, std::string_view name, CallKind kind,
                 std::vector<Argument> args = {}) {
    return object.object()->Invoke(name, kind, args);
  };
  const Variant application = automation::ToVariant(word);
  const Variant documents = call(application, "Documents", CallKind::kGet);
  EXPECT_EQ(call(documents, "Count", CallKind::kGet), Variant(int32_t{1}));
  const Variant document =
      call(documents, "Item", CallKind::kMethod, {{"", Variant("RAPPEL.DOC")}});
  EXPECT_EQ(call(document, "Name", CallKind::kGet), Variant("Rappel.doc"));

  // The member is spelt in lower case here, so the lookup of member names has to ignore case.
  const Variant content = call(document, "content", CallKind::kGet);
  // Putting Text replaces the whole content and InsertAfter appends to it: "Nouveau texte. " and
  // "Fin." give the file's final text.
  call(content, "Text", CallKind::kPut, {{"", Variant("Nouveau texte. ")}});
  call(content, "InsertAfter", CallKind::kMethod, {{"", Variant("Fin.")}});
  EXPECT_EQ(call(document, "Saved", CallKind::kGet), Variant(false));
  call(document, "Close", CallKind::kMethod, {{"SaveChanges", Variant(true)}});

  EXPECT_EQ(ReadFile(), "Nouveau texte. Fin.");
  ExpectRaises(
      [&] {
        call(documents, "Item", CallKind::kMethod,
             {{"", Variant("rappel.doc")}});
      },
      kNoSuchDocument);
  ExpectRaises([&] { call(documents, "Paste", CallKind::kMethod); },
               Error::NotSupported("Microsoft Word"));
  // The flag is passed as the integer 0 and not as a Boolean, so Quit has to convert it.
  call(application, "Quit", CallKind::kMethod,
       {{"SaveChanges", Variant(int32_t{0})}});
  EXPECT_EQ(MainWindow(), 0u);
}

TEST_F(WordTest, MainWindowClosedByLearner_InstanceQuitsKeepingChanges) {
  const Ref<WordApplication> word = Start();
  // The returned reference is dropped at the end of the statement. The instance itself keeps the
  // document open, otherwise there would be no edit left to save.
  Open(word)->SetText("changed by the learner");

  // WM_CLOSE asks the window to close, and the instance answers with a normal quit that saves.
  // Destroying the window, as in the next test, skips that step.
  desktop_.windows().SendMessageA(MainWindow(), win32::WM_CLOSE, 0, 0);

  EXPECT_EQ(MainWindow(), 0u);
  EXPECT_EQ(ReadFile(), "changed by the learner");
  ExpectRaises([&] { desktop_.objects().GetObject(::word::kApplicationClass); },
               Error::CannotCreateObject());
}

TEST_F(WordTest, MainWindowDestroyed_InstanceEndsUnsavedFilesReleased) {
  const Ref<WordApplication> word = Start();
  Open(word)->SetText("lost with the process");

  desktop_.windows().Destroy(MainWindow());

  // This is the text the fixture wrote: the edit is lost, yet the lock is released.
  EXPECT_EQ(ReadFile(), "Pensez à relancer le client.\n");
  EXPECT_FALSE(desktop_.files().IsLocked(path_));
  ExpectRaises([&] { desktop_.objects().GetObject(::word::kApplicationClass); },
               Error::CannotCreateObject());
  ExpectRaises([&] { word->Visible(); }, kDisconnected);
}

TEST_F(WordTest, StartWord_LastReferenceOutsideTable_InstanceEnds) {
  {
    // Created without entering the object table, so this reference is what keeps the instance
    // alive. Leaving the block drops it, and the open document must not hold the instance back.
    const Ref<WordApplication> word = StartWord(desktop_);
    Open(word);
    EXPECT_NE(MainWindow(), 0u);
  }
  EXPECT_EQ(MainWindow(), 0u);
  EXPECT_FALSE(desktop_.files().IsLocked(path_));
}

}  // namespace
}  // namespace sim
