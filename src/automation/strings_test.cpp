/*
 * Drives the string functions through tables of inputs and expected results, compared byte for
 * byte as UTF-8. Nearly every test loops over its rows, names the row with SCOPED_TRACE so that a
 * failure tells which one broke, and checks with EXPECT so that later rows still run. Where the
 * platforms differ, a row holds both answers and Answer picks one, so a new row there needs both.
 */
#include "automation/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "automation/error_testing.h"

namespace automation {
namespace {

struct TextCase {
  std::string input;
  std::string expected;
};

// Where the platforms' Unicode rules differ, a case states both answers. ICU
// maps with the full rules (one letter may become several, a final sigma is
// seen in its word) and compares folded texts; the system maps one UTF-16 unit
// to one and compares by its upper-case table, within the Basic Multilingual
// Plane.
#ifdef _WIN32
constexpr bool kOnWindows = true;
#else
constexpr bool kOnWindows = false;
#endif

// Both answers compile on both platforms; only the choice depends on the build. The result refers
// to one of the arguments, so they must outlive its use, as the fields of the current row do.
template <typename T>
const T& Answer(const T& on_linux, const T& on_windows) {
  return kOnWindows ? on_windows : on_linux;
}

TEST(StringsTest, LCase_AccentedCapitals_LowerCased) {
  // A hex escape takes in every hex digit after it, so the literal is split between \xFF and "B".
  // That row passes through MapWellFormed as four stretches: "A" and "B" are mapped, FF and the
  // cut-short E6 97 are copied.
  for (const TextCase& c : std::vector<TextCase>{{"RÉPONSES", "réponses"},
                                                 {"Facture.XLS", "facture.xls"},
                                                 {"ÇÀÈÙ ÆŒ", "çàèù æœ"},
                                                 {"déjà 123", "déjà 123"},
                                                 {"", ""},
                                                 // Bytes that are no text
                                                 // are kept as they are.
                                                 {"A\xFF"
                                                  "B\xE6\x97",
                                                  "a\xFF"
                                                  "b\xE6\x97"}}) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(LCase(c.input), c.expected);
  }
}

TEST(StringsTest, UCase_AccentedLetters_UpperCased) {
  for (const TextCase& c :
       std::vector<TextCase>{{"réponses", "RÉPONSES"},
                             {"case à cocher 1", "CASE À COCHER 1"},
                             {"", ""}}) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(UCase(c.input), c.expected);
  }
}

TEST(StringsTest, CaseMapping_FullAndContextualRules_EachPlatformsAnswer) {
  struct Case {
    std::string (*map)(std::string_view);
    std::string input;
    std::string on_linux;
    std::string on_windows;
  };
  for (const Case& c : std::vector<Case>{
           {UCase, "Straße", "STRASSE", "STRAßE"},
           {UCase, "\uFB01chier", "FICHIER", "\uFB01CHIER"},  // the ligature
           {LCase, "ΟΔΟΣ", "οδος", "οδοσ"},                   // the final sigma
           {LCase, "İstanbul", "i\u0307stanbul", "istanbul"},
           // Both agree on these.
           {LCase, "\u212Aelvin", "kelvin", "kelvin"},
           {UCase, "\xF0\x90\x90\xA8", "\xF0\x90\x90\x80",
            "\xF0\x90\x90\x80"},  // outside the BMP
           {UCase, "ǆ", "Ǆ", "Ǆ"}}) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(c.map(c.input), Answer(c.on_linux, c.on_windows));
  }
}

TEST(StringsTest, Trim_SpacesAndOtherBlanks_OnlySpacesRemoved) {
  // The no-break space C2 A0 is not U+0020, so it stays and also shields whatever is inside it.
  for (const TextCase& c :
       std::vector<TextCase>{{"  a b  ", "a b"},
                             {"\ta\t", "\ta\t"},
                             {" \xC2\xA0x\xC2\xA0 ", "\xC2\xA0x\xC2\xA0"},
                             {"   ", ""},
                             {"", ""},
                             {"é", "é"}}) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(Trim(c.input), c.expected);
  }
}

TEST(StringsTest, Len_MultiByteCharacters_CountedOnce) {
  struct Case {
    std::string text;
    int32_t length;
  };
  // C0 can start nothing valid, so it and the 80 after it count one each. After ED the next byte
  // may go up to 9F only, so A0 ends the sequence at once and the three bytes count three; F4
  // stops at 8F in the same way and gives four. E6 97 is a valid beginning and counts once.
  for (const Case& c :
       std::vector<Case>{{"", 0},
                         {"abc", 3},
                         {"é", 1},
                         {"réponses", 8},
                         {"日本", 2},
                         {"\xF0\x9F\x98\x80", 1},  // outside the BMP
                         // Malformed sequences: each stretch that
                         // starts a valid one is one character.
                         {"a\xFF"
                          "b",
                          3},
                         {"\xE6\x97"
                          "a",
                          2},                         // cut short
                         {"\xC0\x80", 2},             // overlong
                         {"\xED\xA0\x80", 3},         // a surrogate
                         {"\xF4\x90\x80\x80", 4}}) {  // beyond U+10FFFF
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Len(c.text), c.length);
  }
}

TEST(StringsTest, Malformed_FoundAndReplacedOncePerMaximalSubpart) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    std::string text;
    // A byte offset, not a character position: in the last row "é" takes two bytes, so the
    // malformed part starts at 2.
    size_t first;  // of FindMalformed
    std::string replaced;
  };
  for (const Case& c : std::vector<Case>{
           {"", std::string::npos, ""},
           {"réponses 日本 \xF0\x9F\x98\x80", std::string::npos,
            "réponses 日本 \xF0\x9F\x98\x80"},
           {"caf\xE9", 3, "caf" + r},  // Latin-1
           {"a\xFF"
            "b",
            1, "a" + r + "b"},
           {"\x80x", 0, r + "x"},                // a lone continuation byte
           {"\xE6\x97"
            "a",
            0, r + "a"},                          // cut short
           {"\xC0\x80", 0, r + r},              // overlong
           {"\xED\xA0\x80", 0, r + r + r},     // a surrogate
           {"é\xF4\x90\x80\x80", 2, "é" + r + r + r + r}}) {  // > U+10FFFF
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FindMalformed(c.text), c.first);
    EXPECT_EQ(ReplaceMalformed(c.text), c.replaced);
  }
}

TEST(StringsTest, Left_CharacterCounts_WholeCharacters) {
  struct Case {
    std::string text;
    int32_t n;
    std::string expected;
  };
  // "él" is two characters but three bytes; a cut after two bytes would leave only "é".
  for (const Case& c : std::vector<Case>{{"éléphant", 2, "él"},
                                         {"abc", 5, "abc"},
                                         {"abc", 0, ""},
                                         {"", 3, ""},
                                         {"日本語", 1, "日"}}) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.n));
    EXPECT_EQ(Left(c.text, c.n), c.expected);
  }
}

TEST(StringsTest, Left_NegativeLength_InvalidProcedureCall) {
  // The sign needs its own check: the loop in ByteOffsetOfChar would not run for -1, and the
  // result would be an empty string instead of error 5.
  ExpectRaises([] { Left("abc", -1); }, 5, "K57260",
               "Invalid procedure call or argument");
}

TEST(StringsTest, EqualsIgnoreCase_Pairs_EachPlatformsCaseRules) {
  struct Case {
    std::string a;
    std::string b;
    bool on_linux;
    bool on_windows;
  };
  // Pairs of plain ASCII are settled without the platform. The Kelvin sign folds to "k" under ICU,
  // while the system's upper-case table keeps it apart from "K", although LCase turns it into "k"
  // on both. In the last row the text stretches match, and the FF left over on one side makes the
  // pair unequal.
  for (const Case& c : std::vector<Case>{
           {"Réponses", "RÉPONSES", true, true},
           {"Facture.xls", "facture.XLS", true, true},
           {"Straße", "STRASSE", true, false},      // "ß" folds to "ss"
           {"straße", "STRAẞE", true, false},       // the capital sharp s
           {"\u212Aelvin", "kelvin", true, false},  // the Kelvin sign
           {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", true,
            false},  // beyond the BMP
           {"İ", "i", false, false},
           {"ı", "I", false, false},
           {"Feuil1", "feuil2", false, false},
           {"réponses", "reponses", false, false},
           {"a", "ab", false, false},
           {"é", "éa", false, false},
           {"", "", true, true},
           // Bytes that are no text match only themselves.
           {"Ab\xFF", "aB\xFF", true, true},
           {"é\xFF", "É\xFF", true, true},
           {"é\xFF", "É\xFE", false, false},
           {"é\xFF", "É", false, false}}) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), Answer(c.on_linux, c.on_windows));
  }
}

TEST(StringsTest, InStr_Pairs_CharacterPositionOrZero) {
  struct Case {
    std::string hay;
    std::string needle;
    int32_t position;
  };
  // In "éé x" the needle is at byte 5, and the three characters before it give position 4. An
  // empty hay is tested before an empty needle, so two empty texts give 0, not 1. Letter case
  // counts, hence 0 for "B" in "abc".
  for (const Case& c : std::vector<Case>{{"réponses", "p", 3},
                                         {"éé x", "x", 4},
                                         {"aXbX", "X", 2},
                                         {"abc", "abc", 1},
                                         {"abc", "d", 0},
                                         {"abc", "B", 0},
                                         {"ab", "abc", 0},
                                         {"abc", "", 1},
                                         {"", "", 0},
                                         {"", "a", 0}}) {
    SCOPED_TRACE(c.hay + " / " + c.needle);
    EXPECT_EQ(InStr(c.hay, c.needle), c.position);
  }
}

}  // namespace
}  // namespace automation
