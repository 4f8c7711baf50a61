#include "sim/word/word_app.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "automation/dispatch.h"
#include "automation/error.h"
#include "automation/strings.h"
#include "sim/files/file_system.h"
#include "sim/files/path.h"

namespace sim {
namespace {

namespace fs = std::filesystem;
using automation::Args;
using automation::Argument;
using automation::CallKind;
using automation::DispatchTable;
using automation::Error;
using automation::Ref;
using automation::Variant;

constexpr int32_t kWdPromptToSaveChanges = -2;

Error WordError(int32_t number, std::string description) {
  return Error(number, std::string(kWordSource), std::move(description));
}

Error CommandFailed() {
  return WordError(kWordCommandFailed, "Command failed");
}

class ApplicationImpl;
class DocumentImpl;

// What every object of one instance shares.
struct State {
  explicit State(Shell& s) : shell(s) {}

  // Every member of an instance that ended fails as a call into a dead server
  // would.
  void CheckRunning() const {
    if (!running)
      throw Error::FromNumber(automation::errors::kDisconnected, kWordSource);
  }
  // The instance ends: documents are released unsaved, the main window goes
  // (unless it is already gone) and the application leaves the running-object
  // table.
  void End(const automation::Object* application);

  Shell& shell;
  bool running = true;
  bool visible = false;
  win32::Hwnd window = 0;
  std::vector<std::shared_ptr<DocumentImpl>> documents;
  std::weak_ptr<ApplicationImpl> application;
};

// Late binding shared by the classes of the instance: errors raised by the
// table or by an argument conversion with the run time's own source leave the
// application with Word's.
template <class T>
Variant Dispatch(const State& state, T& self, const DispatchTable<T>& table,
                 std::string_view name, CallKind kind,
                 std::span<const Argument> args) {
  state.CheckRunning();
  try {
    return table.Invoke(self, name, kind, args);
  } catch (const Error& e) {
    if (e.source() == automation::kProjectName)
      throw e.WithSource(std::string(kWordSource));
    throw;
  }
}

// SaveChanges as Word takes it: True or wdSaveChanges (-1) saves, False or
// wdDoNotSaveChanges (0) discards, absent or wdPromptToSaveChanges (-2) asks.
std::optional<bool> SaveOption(const std::optional<Variant>& value) {
  if (!value || value->IsEmpty()) return std::nullopt;
  if (value->IsNumeric() &&
      automation::CDbl(*value) == kWdPromptToSaveChanges) {
    return std::nullopt;
  }
  return automation::CBool(*value);
}

// The arguments Close and Quit take besides SaveChanges; they change nothing
// here.
void IgnoreFormatAndRouting(Args& a) {
  a.Optional(1, "OriginalFormat");
  a.Optional(2, "RouteDocument");
}

class DocumentImpl final : public WordDocument,
                           public std::enable_shared_from_this<DocumentImpl> {
 public:
  DocumentImpl(std::shared_ptr<State> state, std::string path, std::string text)
      : state_(std::move(state)),
        path_(std::move(path)),
        text_(std::move(text)) {}

  // Implementations of the Document interface.
  std::string Name() override {
    Check();
    return files::TextOf(files::PathOf(path_).filename());
  }
  void Close(std::optional<bool> save_changes) override {
    Check();
    // Nobody answers the prompt of a hidden instance; the changes are kept, as
    // the learner who made them would want.
    if (save_changes.value_or(true) && !saved_) Save();
    Release();
    std::erase(state_->documents, shared_from_this());
  }

  // Implementations of the WordDocument interface.
  std::string FullName() override {
    Check();
    return path_;
  }
  std::string Path() override {
    Check();
    return files::TextOf(files::PathOf(path_).parent_path());
  }
  std::string Text() override {
    Check();
    return text_;
  }
  void SetText(std::string text) override {
    Check();
    text_ = std::move(text);
    saved_ = false;
  }
  bool Saved() override {
    Check();
    return saved_;
  }
  void Save() override {
    Check();
    std::error_code ec;
    const fs::file_status status = fs::status(files::PathOf(path_), ec);
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
      throw CommandFailed();
    std::ofstream out(files::PathOf(path_), std::ios::binary | std::ios::trunc);
    out << text_;
    out.close();
    if (!out) throw CommandFailed();
    saved_ = true;
  }

  Variant Invoke(std::string_view name, CallKind kind,
                 std::span<const Argument> args) override;

  // The document leaves the instance: its file is free again. Later calls fail.
  void Release() {
    if (!open_) return;
    open_ = false;
    state_->shell.UnlockFile(path_);
  }
  bool IsOpenAt(const std::string& path) const {
    return open_ && path == path_;
  }
  void InsertAfter(const std::string& text) { SetText(Text() + text); }

 private:
  void Check() const {
    state_->CheckRunning();
    if (!open_) throw WordError(kWordObjectDeleted, "Object has been deleted.");
  }

  std::shared_ptr<State> state_;
  std::string path_;
  std::string text_;
  bool saved_ = true;
  bool open_ = true;
};

// The document's whole text (Document.Content), as the learner and macros reach
// it.
class ContentRange final : public automation::Object {
 public:
  ContentRange(std::shared_ptr<State> state,
               std::shared_ptr<DocumentImpl> document)
      : state_(std::move(state)), document_(std::move(document)) {}

  Variant Invoke(std::string_view name, CallKind kind,
                 std::span<const Argument> args) override {
    static const auto* table =
        DispatchTable<ContentRange>()
            .Get("Text", [](ContentRange& r,
                            Args&) { return Variant(r.document_->Text()); })
            .Put("Text",
                 [](ContentRange& r, Args& a) {
                   r.document_->SetText(automation::CStr(a.Value()));
                 })
            .Method("InsertAfter",
                    [](ContentRange& r, Args& a) {
                      r.document_->InsertAfter(
                          automation::CStr(a.Required(0, "Text")));
                      return Variant();
                    })
            .Release();
    return Dispatch(*state_, *this, *table, name, kind, args);
  }

 private:
  std::shared_ptr<State> state_;
  std::shared_ptr<DocumentImpl> document_;
};

Variant DocumentImpl::Invoke(std::string_view name, CallKind kind,
                             std::span<const Argument> args) {
  static const auto* table =
      DispatchTable<DocumentImpl>()
          .Get("Name", [](DocumentImpl& d, Args&) { return Variant(d.Name()); })
          .Get("FullName",
               [](DocumentImpl& d, Args&) { return Variant(d.FullName()); })
          .Get("Path", [](DocumentImpl& d, Args&) { return Variant(d.Path()); })
          .Get("Saved",
               [](DocumentImpl& d, Args&) { return Variant(d.Saved()); })
          .Get("Content",
               [](DocumentImpl& d, Args&) {
                 d.Check();
                 return Variant(std::make_shared<ContentRange>(
                     d.state_, d.shared_from_this()));
               })
          .Method("Save",
                  [](DocumentImpl& d, Args&) {
                    d.Save();
                    return Variant();
                  })
          .Method("Close",
                  [](DocumentImpl& d, Args& a) {
                    const std::optional<bool> save =
                        SaveOption(a.Optional(0, "SaveChanges"));
                    IgnoreFormatAndRouting(a);
                    d.Close(save);
                    return Variant();
                  })
          .Release();
  return Dispatch(*state_, *this, *table, name, kind, args);
}

class DocumentsImpl final : public WordDocuments {
 public:
  explicit DocumentsImpl(std::shared_ptr<State> state)
      : state_(std::move(state)) {}

  // Implementations of the Documents interface.
  int32_t Count() override {
    state_->CheckRunning();
    return static_cast<int32_t>(state_->documents.size());
  }
  Ref<::word::Document> Item(const Variant& index) override {
    return Find(index);
  }

  // Implementations of the WordDocuments interface.
  Ref<WordDocument> Open(const std::string& path) override {
    state_->CheckRunning();
    const std::string full =
        files::TextOf(fs::absolute(files::PathOf(path)).lexically_normal());
    for (const auto& d : state_->documents) {
      if (d->IsOpenAt(full)) return Ref<WordDocument>(d);
    }
    std::error_code ec;
    const fs::file_status status = fs::status(files::PathOf(full), ec);
    if (!fs::exists(status)) {
      throw WordError(kWordFileNotFound,
                      "This file could not be found. (" + full + ")");
    }
    if (!fs::is_regular_file(status)) throw CommandFailed();
    std::ifstream in(files::PathOf(full), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) throw CommandFailed();
    auto document = std::make_shared<DocumentImpl>(state_, full, text.str());
    state_->shell.LockFile(full);
    state_->documents.push_back(document);
    return Ref<WordDocument>(document);
  }

  Variant Invoke(std::string_view name, CallKind kind,
                 std::span<const Argument> args) override {
    static const auto* table =
        DispatchTable<DocumentsImpl>()
            .Get("Count",
                 [](DocumentsImpl& d, Args&) { return Variant(d.Count()); })
            .Method(
                "Item",
                [](DocumentsImpl& d, Args& a) {
                  return automation::ToVariant(d.Find(a.Required(0, "Index")));
                })
            .Method("Open",
                    [](DocumentsImpl& d, Args& a) {
                      return automation::ToVariant(
                          d.Open(automation::CStr(a.Required(0, "FileName"))));
                    })
            .Release();
    return Dispatch(*state_, *this, *table, name, kind, args);
  }

 private:
  // By 1-based position, or by name or full name with letter case ignored.
  Ref<WordDocument> Find(const Variant& index) {
    state_->CheckRunning();
    const auto& documents = state_->documents;
    if (index.IsString()) {
      for (const auto& d : documents) {
        if (automation::EqualsIgnoreCase(d->Name(), index.string()) ||
            automation::EqualsIgnoreCase(d->FullName(), index.string())) {
          return Ref<WordDocument>(d);
        }
      }
    } else if (index.IsNumeric()) {
      const int32_t position = automation::CLng(index);
      if (position >= 1 && position <= static_cast<int32_t>(documents.size())) {
        return Ref<WordDocument>(documents[position - 1]);
      }
    } else {
      throw Error::TypeMismatch(kWordSource);
    }
    throw WordError(kWordNoSuchMember,
                    "The requested member of the collection does not exist.");
  }

  std::shared_ptr<State> state_;
};

class ApplicationImpl final : public WordApplication {
 public:
  explicit ApplicationImpl(std::shared_ptr<State> state)
      : state_(std::move(state)),
        documents_(std::make_shared<DocumentsImpl>(state_)) {}
  ApplicationImpl(const ApplicationImpl&) = delete;
  ApplicationImpl& operator=(const ApplicationImpl&) = delete;
  // Nobody can reach an instance any more: it ends, if it still runs.
  ~ApplicationImpl() override {
    if (state_->running) state_->End(nullptr);
  }

  // Implementations of the Application interface.
  Ref<::word::Documents> Documents() override {
    state_->CheckRunning();
    return Ref<::word::Documents>(documents_);
  }

  // Implementations of the WordApplication interface.
  bool Visible() override {
    state_->CheckRunning();
    return state_->visible;
  }
  void SetVisible(bool visible) override {
    state_->CheckRunning();
    state_->visible = visible;
    state_->shell.SetWindowVisible(state_->window, visible);
  }
  void Quit(std::optional<bool> save_changes) override {
    state_->CheckRunning();
    // A document that cannot be saved stops the quit, with what was closed so
    // far closed.
    const auto documents = state_->documents;
    for (const auto& d : documents) d->Close(save_changes);
    state_->End(this);
  }
  win32::Hwnd MainWindow() override { return state_->window; }

  Variant Invoke(std::string_view name, CallKind kind,
                 std::span<const Argument> args) override {
    static const auto* table =
        DispatchTable<ApplicationImpl>()
            .Get("Name", [](ApplicationImpl&,
                            Args&) { return Variant("Microsoft Word"); })
            .Get("Documents",
                 [](ApplicationImpl& app, Args&) {
                   return automation::ToVariant(app.Documents());
                 })
            .Get("Visible", [](ApplicationImpl& app,
                               Args&) { return Variant(app.Visible()); })
            .Put("Visible",
                 [](ApplicationImpl& app, Args& a) {
                   app.SetVisible(automation::CBool(a.Value()));
                 })
            .Method("Quit",
                    [](ApplicationImpl& app, Args& a) {
                      const std::optional<bool> save =
                          SaveOption(a.Optional(0, "SaveChanges"));
                      IgnoreFormatAndRouting(a);
                      app.Quit(save);
                      return Variant();
                    })
            .Release();
    return Dispatch(*state_, *this, *table, name, kind, args);
  }

 private:
  std::shared_ptr<State> state_;
  std::shared_ptr<DocumentsImpl> documents_;
};

void State::End(const automation::Object* app) {
  running = false;
  const auto open = std::move(documents);
  documents.clear();
  for (const auto& d : open) d->Release();
  // The window's own notification finds the instance ended and does nothing
  // more.
  if (const win32::Hwnd w = std::exchange(window, 0); w != 0)
    shell.DestroyWindow(w);
  if (app != nullptr) shell.Revoke(*app);
}

}  // namespace

Ref<WordApplication> StartWord(Shell& shell) {
  auto state = std::make_shared<State>(shell);
  auto app = std::make_shared<ApplicationImpl>(state);
  state->application = app;

  NewWindow new_window;
  new_window.class_name = std::string(kWordWindowClass);
  new_window.title = "Microsoft Word";
  new_window.style = win32::WS_CAPTION | win32::WS_SYSMENU;
  // The learner closing the window quits, keeping the changes (see
  // Document::Close); a document that cannot be saved keeps the instance open.
  new_window.behaviour.on_close = [weak = std::weak_ptr<ApplicationImpl>(app)] {
    if (auto a = weak.lock()) {
      try {
        a->Quit(std::nullopt);
      } catch (const Error&) {
        return false;
      }
    }
    return true;
  };
  // The window went otherwise (the instance was killed, the desktop closes):
  // the instance ends with it.
  new_window.behaviour.on_destroyed = [weak = std::weak_ptr<State>(state)] {
    auto s = weak.lock();
    if (!s || !s->running) return;
    s->window = 0;
    auto a = s->application.lock();
    s->End(a.get());
  };
  state->window = shell.CreateWindow(std::move(new_window));
  return Ref<WordApplication>(app);
}

}  // namespace sim
