// The word processor's adapters: one class per interface of src/word, each
// member one call by the object model's name.
#include <optional>
#include <string>
#include <vector>

#include "windows/object_model_windows.h"
#include "windows/remote_object_windows.h"
#include "word/word.h"

namespace windows {
namespace {

using automation::Argument;
using automation::Ref;
using automation::Variant;

class RemoteDocument : public RemoteObject, public word::Document {
 public:
  using RemoteObject::RemoteObject;
  std::string Name() override { return CStr(Get("Name")); }
  void Close(std::optional<bool> save_changes) override {
    std::vector<Argument> args;
    if (save_changes) args.push_back({"SaveChanges", Variant(*save_changes)});
    Get("Close", std::move(args));
  }
};

class RemoteDocuments : public RemoteObject, public word::Documents {
 public:
  using RemoteObject::RemoteObject;
  int32_t Count() override { return CLng(Get("Count")); }
  Ref<word::Document> Item(const Variant& index) override {
    return Adapt<RemoteDocument, word::Document>(
        Get("Item", {Positional(index)}));
  }
};

class RemoteWordApplication : public RemoteObject, public word::Application {
 public:
  using RemoteObject::RemoteObject;
  Ref<word::Documents> Documents() override {
    return Adapt<RemoteDocuments, word::Documents>(Get("Documents"));
  }
};

}  // namespace

Ref<word::Application> WordApplicationOver(
    const Ref<automation::Object>& application) {
  return Adapt<RemoteWordApplication, word::Application>(
      Variant(application.shared()));
}

}  // namespace windows
