// The word processor's object model, as far as the component uses it (class
// "Word.application.11").
#ifndef K57260_WORD_WORD_H_
#define K57260_WORD_WORD_H_

#include <optional>
#include <string>
#include <string_view>

#include "automation/object.h"

namespace word {

using automation::Ref;
using automation::Variant;

inline constexpr std::string_view kApplicationClass = "Word.application.11";

class Documents;
class Document;

class Application : public virtual automation::Object {
 public:
  virtual Ref<word::Documents> Documents() = 0;
};

class Documents : public virtual automation::Object {
 public:
  virtual int32_t Count() = 0;
  // By 1-based index or by name (letter case ignored); 5941 … as the platform
  // answers when there is no such document.
  virtual Ref<word::Document> Item(const Variant& index) = 0;
};

class Document : public virtual automation::Object {
 public:
  virtual std::string Name() = 0;
  // Closes the document; with `save_changes` True a changed document is written
  // back.
  virtual void Close(std::optional<bool> save_changes = std::nullopt) = 0;
};

}  // namespace word

#endif  // K57260_WORD_WORD_H_
