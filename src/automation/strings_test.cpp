#include "automation/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/error_testing.h"

namespace automation {
namespace {

struct TextCase {
  std::string input;
  std::string expected;
};

TEST(StringsTest, LCase_AccentedCapitals_LowerCased) {
  for (const TextCase& c : std::vector<TextCase>{{"RÉPONSES", "réponses"},
                                                 {"Facture.XLS", "facture.xls"},
                                                 {"ÇÀÈÙ ÆŒ", "çàèù æœ"},
                                                 {"déjà 123", "déjà 123"},
                                                 {"", ""}}) {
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

TEST(StringsTest, Trim_SpacesAndOtherBlanks_OnlySpacesRemoved) {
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
  for (const Case& c :
       std::vector<Case>{{"", 0},
                         {"abc", 3},
                         {"é", 1},
                         {"réponses", 8},
                         {"日本", 2},
                         {"\xF0\x9F\x98\x80", 1},  // outside the BMP
                         {"a\xFF"
                          "b",
                          3}}) {  // a malformed byte
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Len(c.text), c.length);
  }
}

TEST(StringsTest, Left_CharacterCounts_WholeCharacters) {
  struct Case {
    std::string text;
    int32_t n;
    std::string expected;
  };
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
  ExpectRaises([] { Left("abc", -1); }, 5, "K57260",
               "Invalid procedure call or argument");
}

TEST(StringsTest, EqualsIgnoreCase_Pairs_UnicodeCaseFolding) {
  struct Case {
    std::string a;
    std::string b;
    bool equal;
  };
  for (const Case& c : std::vector<Case>{{"Réponses", "RÉPONSES", true},
                                         {"Facture.xls", "facture.XLS", true},
                                         {"Straße", "STRASSE", true},
                                         {"\u212Aelvin", "kelvin", true},
                                         {"Feuil1", "feuil2", false},
                                         {"réponses", "reponses", false},
                                         {"a", "ab", false},
                                         {"", "", true}}) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal);
  }
}

TEST(StringsTest, InStr_Pairs_CharacterPositionOrZero) {
  struct Case {
    std::string hay;
    std::string needle;
    int32_t position;
  };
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
