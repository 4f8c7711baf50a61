// Case mapping and comparison by ICU, with Unicode's full rules: one letter
// may map to several ("ß" upper-cases to "SS").
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "automation/strings_platform.h"

namespace automation::platform {
namespace {

icu::UnicodeString FromUtf8(std::string_view s) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string ToUtf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

}  // namespace

// The root locale, so that a learner's language never changes a name the
// component looks up (Turkish would lower-case "I" to a dotless "ı").
std::string LowerCase(std::string_view s) {
  return ToUtf8(FromUtf8(s).toLower(icu::Locale::getRoot()));
}

std::string UpperCase(std::string_view s) {
  return ToUtf8(FromUtf8(s).toUpper(icu::Locale::getRoot()));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return FromUtf8(a).foldCase() == FromUtf8(b).foldCase();
}

}  // namespace automation::platform
