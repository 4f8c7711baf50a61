#include "automation/strings_windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "automation/error.h"

namespace automation::platform {
namespace {

// A conversion that must refuse its text as a fault of ours, saying which.
void ExpectRefused(const std::function<void()>& convert, const char* what) {
  try {
    convert();
    ADD_FAILURE() << "a malformed text was converted";
  } catch (const InternalError& e) {
    EXPECT_STREQ(e.what(), what);
  }
}

TEST(StringsWindowsTest, WellFormedTexts_SameBothWaysInEitherMode) {
  struct Case {
    std::string utf8;
    std::wstring utf16;
  };
  const std::vector<Case> cases = {
      {"", L""},
      {"Facture.xls", L"Facture.xls"},
      {"KAP Modèles", L"KAP Mod\u00E8les"},
      {"€ ∑", L"\u20AC \u2211"},
      // Beyond the Basic Multilingual Plane: a surrogate pair.
      {"clé \xF0\x9D\x84\x9E", L"cl\u00E9 \xD834\xDD1E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    for (Malformed mode : {Malformed::kRaise, Malformed::kReplace}) {
      EXPECT_EQ(ToUtf16(c.utf8, mode), c.utf16);
      EXPECT_EQ(ToUtf8(c.utf16, mode), c.utf8);
    }
  }
}

// Replacing, each stray unit becomes U+FFFD and the rest is kept; raising, the
// text is refused as a fault of the caller's.
TEST(StringsWindowsTest, MalformedTexts_ReplacedOrRefused) {
  struct Utf8Case {
    std::string utf8;
    std::wstring replaced;
  };
  for (const Utf8Case& c : std::vector<Utf8Case>{
           {"x\xFFz", L"x\uFFFDz"},
           {"\x80", L"\uFFFD"},
           {"Mod\xE8les", L"Mod\uFFFDles"},  // Latin-1, not UTF-8
       }) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(ToUtf16(c.utf8, Malformed::kReplace), c.replaced);
    ExpectRefused([&] { ToUtf16(c.utf8); },
                  "strings: text is not well-formed UTF-8");
  }

  struct Utf16Case {
    std::wstring utf16;
    std::string replaced;
  };
  for (const Utf16Case& c : std::vector<Utf16Case>{
           {L"x\xD800z", "x\xEF\xBF\xBDz"},  // a lone high surrogate
           {L"\xDC00", "\xEF\xBF\xBD"},      // a lone low surrogate
           {L"\xDD1E\xD834", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // a pair reversed
       }) {
    SCOPED_TRACE(c.replaced);
    EXPECT_EQ(ToUtf8(c.utf16, Malformed::kReplace), c.replaced);
    ExpectRefused([&] { ToUtf8(c.utf16); },
                  "strings: text is not well-formed UTF-16");
  }
}

}  // namespace
}  // namespace automation::platform
