// The simulated word processor: an instance with its hidden main window, its
// open documents and the learner's edits. A document file is plain UTF-8 text;
// an open document holds its file locked through the desktop until it is
// closed. The caller holds the application; every object of one instance shares
// its state, so that after Quit every member fails as disconnected from its
// server.
#ifndef K57260_SIM_WORD_WORD_APP_H_
#define K57260_SIM_WORD_WORD_APP_H_

#include <optional>
#include <string>
#include <string_view>

#include "automation/object.h"
#include "sim/shell.h"
#include "win32/user32.h"
#include "word/word.h"

namespace sim {

// The class of the main window.
inline constexpr std::string_view kWordWindowClass = "OpusApp";
// The source text of the errors the simulated word processor raises.
inline constexpr std::string_view kWordSource = "Microsoft Word";

// Word's error numbers.
inline constexpr int32_t kWordCommandFailed = 4198;
inline constexpr int32_t kWordFileNotFound = 5174;
inline constexpr int32_t kWordObjectDeleted = 5825;
inline constexpr int32_t kWordNoSuchMember = 5941;

class WordDocument : public ::word::Document {
 public:
  // The path the document was opened from.
  virtual std::string FullName() = 0;
  // Its folder, without a trailing separator.
  virtual std::string Path() = 0;
  virtual std::string Text() = 0;
  // The learner edits the document: its whole text becomes `text`, not yet
  // saved.
  virtual void SetText(std::string text) = 0;
  // False while the document has changes not written to its file.
  virtual bool Saved() = 0;
  // Writes the text to the file. 4198 when the file is read-only or cannot be
  // written.
  virtual void Save() = 0;
};

class WordDocuments : public ::word::Documents {
 public:
  // Opens a document file (Documents.Open, or the learner opening it); a
  // document already open from that path is returned as it is. 5174 when the
  // file does not exist, 4198 when it cannot be read.
  virtual automation::Ref<WordDocument> Open(const std::string& path) = 0;
};

// The application; its Documents() is a WordDocuments
// (Documents().As<WordDocuments>()).
class WordApplication : public ::word::Application {
 public:
  virtual bool Visible() = 0;
  virtual void SetVisible(bool visible) = 0;
  // Closes every document (saving changes unless `save_changes` is false),
  // destroys the main window and leaves the running-object table.
  virtual void Quit(std::optional<bool> save_changes = std::nullopt) = 0;
  // The main window, 0 once the instance ended.
  virtual win32::Hwnd MainWindow() = 0;
};

// A new instance with no document, its main window created hidden on `shell`.
// The instance ends when it quits, when its main window is destroyed, or, if it
// never entered the running-object table, when its last reference goes; ending
// otherwise than by Quit discards unsaved changes, as a process that ends does.
// The shell must outlive the instance's end.
automation::Ref<WordApplication> StartWord(Shell& shell);

}  // namespace sim

#endif  // K57260_SIM_WORD_WORD_APP_H_
