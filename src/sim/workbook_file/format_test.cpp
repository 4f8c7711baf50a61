/*
 * Checks the conversions of the format header by running tables of inputs through them. Where a
 * conversion has an inverse, the result is mostly fed back through it, so the two directions are
 * held to each other as well as to literal values. Refused input is expected as nullopt, which
 * equals only another nullopt, so a wrongly accepted text fails just like a wrong number. Doubles
 * are compared exactly, without tolerance. The tests share no state and can run in any order.
 */
#include "sim/workbook_file/format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sim::workbook_file {
namespace {

// One text and the day number expected for it. An empty serial means the text must be refused;
// only the cell-date test may use that, because the VBA test dereferences the serial.
struct DateCase {
  std::string text;
  std::optional<double> serial;
};

TEST(WorkbookFormatTest, CellSerialFromIso_SpreadsheetDays_CountedFrom1900) {
  // 1899-12-31 is day 0 and still accepted, while the day before it is refused. A time adds its
  // fraction of a day: 06:00 gives 0.25.
  for (const DateCase& c : std::vector<DateCase>{
           {"1899-12-31T00:00:00.000", 0},  // the time-only date
           {"1899-12-31T06:00:00.000", 0.25},
           {"1900-01-01T00:00:00.000", 1},
           {"1900-02-28T00:00:00.000", 59},
           {"1900-03-01T00:00:00.000", 61},  // 60 is the fictitious 1900-02-29
           {"2003-05-14T12:00:00.000", 37755.5},
           {"2003-05-14", 37755},
           {"2003-05-14T12:00:00Z", 37755.5},
           {"1899-12-30T00:00:00.000", std::nullopt},
           {"1900-02-29T00:00:00.000", std::nullopt},
           {"2003-02-30", std::nullopt},
           {"2003-13-01", std::nullopt},
           {"2003-05-14T24:00:00", std::nullopt},
           {"2003-05-14T12:00", std::nullopt},
           {"14/05/2003", std::nullopt},
           {"", std::nullopt},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CellSerialFromIso(c.text), c.serial);
  }
}

TEST(WorkbookFormatTest, VbaDates_ThroughIso_SameDate) {
  // Up to February 1900 these numbers are one higher than cell serials: 1900-01-01 is 2 here and 1
  // in a cell. From 1900-03-01 both are 61. For -1.25, the whole day is -1 and 06:00 adds 0.25 to
  // the magnitude; plain addition would give -0.75.
  for (const DateCase& c : std::vector<DateCase>{
           {"1899-12-30T00:00:00Z", 0},
           {"1900-01-01T00:00:00Z", 2},
           {"1900-03-01T00:00:00Z", 61},
           {"2003-05-14T12:00:00Z", 37755.5},
           {"1899-12-29T06:00:00Z",
            -1.25},  // VBA keeps the time positive before 1899-12-30
           {"0100-01-01T00:00:00Z", -657434},
           {"9999-12-31T23:59:59Z", 2958465 + 86399.0 / 86400},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(VbaDateFromIso(c.text), c.serial);
    // Needs a serial in each row of the table, and text in the exact form the writer produces,
    // with seconds and "Z".
    EXPECT_EQ(IsoFromVbaDate(*c.serial), c.text);
  }
  EXPECT_EQ(IsoFromVbaDate(2958466), std::nullopt);  // year 10000
  // 0.9999999 of a day is about 86399.99 seconds, which rounds to 86400, so the carry must reach
  // the date and not yield 24:00:00.
  EXPECT_EQ(IsoFromVbaDate(0.9999999),
            "1899-12-31T00:00:00Z");  // rounds into the next day
}

TEST(WorkbookFormatTest, ColumnLetters_Columns_SpreadsheetNames) {
  // The letters have no zero digit, so the edges are at multiples of 26: 52 is 1 * 26 + 26, "AZ",
  // and 256 is 9 * 26 + 22, "IV".
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {256, "IV"}};
  for (const auto& [column, letters] : cases) {
    SCOPED_TRACE(column);
    EXPECT_EQ(ColumnLetters(column), letters);
  }
  // The row comes first in the reference but last in the text.
  EXPECT_EQ(CellAddress({70, 3}), "C70");
}

struct NameCase {
  std::string name;
  std::string encoded;
};

TEST(WorkbookFormatTest, EncodeXmlName_NamesThatXmlCannotHold_EscapedAndBack) {
  // A digit or hyphen is escaped only at the start, where an XML name cannot have it.
  for (const NameCase& c : std::vector<NameCase>{
           {"Reponse", "Reponse"},
           {"Numéro client", "Numéro_x0020_client"},
           {"2e essai", "_x0032_e_x0020_essai"},
           {"a:b", "a_x003A_b"},
           {"x-1.2", "x-1.2"},
           {"-x", "_x002D_x"},
           {"_x0041_",
            "_x005F_x0041_"},  // literal escape-like text stays literal
           {"_x", "_x"},
           {"emoji \xF0\x9F\x98\x80", "emoji_x0020_\xF0\x9F\x98\x80"},
           {"tab\there", "tab_x0009_here"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeXmlName(c.name), c.encoded);
    EXPECT_EQ(DecodeXmlName(c.encoded), c.name);
  }
  // The decoder must join a surrogate pair into one code point, U+1F600, although the encoder
  // leaves such characters unescaped.
  EXPECT_EQ(DecodeXmlName("_xD83D__xDE00_"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(DecodeXmlName("a_x0041_b"), "aAb");
  EXPECT_EQ(DecodeXmlName("lone_xD83D_"), std::nullopt);
  EXPECT_EQ(DecodeXmlName("lone_xDE00_"), std::nullopt);
}

TEST(WorkbookFormatTest, ParseNumber_FileSpellings_FiniteNumbersOnly) {
  const std::vector<std::pair<std::string, std::optional<double>>> cases = {
      {"5", 5},
      {"-0.5", -0.5},
      {" 12.25 ", 12.25},
      {"+3", 3},
      {"1E+21", 1e21},
      {".5", 0.5},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"1,5", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e999", std::nullopt},
      {"5 6", std::nullopt},
      {"0x10", std::nullopt},
  };
  // "1e999" is well spelled but overflows a double, so it is refused and not read as infinity.
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseNumber(text), value);
  }
}

TEST(WorkbookFormatTest, FormatNumber_Doubles_ShortestTextReadingBack) {
  for (const double value :
       {5.0, 0.1, -1234.5678, 1e21, 1.0 / 3, 5100047195.0}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(ParseNumber(FormatNumber(value)), value);
  }
  // Reading back alone would also accept "0.10000000000000001"; these literals pin the shortest
  // form.
  EXPECT_EQ(FormatNumber(5), "5");
  EXPECT_EQ(FormatNumber(0.1), "0.1");
}

TEST(WorkbookFormatTest, IsValidUtf8_Sequences_WellFormedOnly) {
  // The refused bytes are, in order: a lead byte without its continuation, an overlong "/", the
  // surrogate U+D800, U+110000, a truncated sequence and a stray continuation byte.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"réponses", true},
      {"\xF0\x9F\x98\x80", true},
      {"", true},
      {"\xE9", false},
      {"\xC0\xAF", false},
      {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false},
      {"\xE2\x82", false},
      {"\x80", false},
  };
  for (const auto& [text, valid] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(IsValidUtf8(text), valid);
  }
  EXPECT_EQ(CountCharacters("réponses"), 8);
}

TEST(WorkbookFormatTest, Tables_EveryEntry_ReadsBack) {
  for (const int32_t code : {2000, 2007, 2015, 2023, 2029, 2036, 2042}) {
    SCOPED_TRACE(code);
    // The dereference relies on the code being in the table; an unknown one, such as 2008 below,
    // yields nullopt.
    EXPECT_EQ(ErrorValueCode(*ErrorValueText(code)), code);
  }
  EXPECT_EQ(ErrorValueText(2008), std::nullopt);
  for (const auto kind :
       {excel::ShapeKind::kCheckBox, excel::ShapeKind::kPicture,
        excel::ShapeKind::kRectangle, excel::ShapeKind::kLabel,
        excel::ShapeKind::kLine, excel::ShapeKind::kOval,
        excel::ShapeKind::kTextBox}) {
    EXPECT_EQ(ShapeKindFromName(ShapeKindName(kind)), kind);
  }
  for (const int32_t state : {1, -4146, 2})
    EXPECT_EQ(CheckValueFromName(*CheckValueName(state)), state);
  for (const auto type :
       {excel::PropertyType::kNumber, excel::PropertyType::kBoolean,
        excel::PropertyType::kDate, excel::PropertyType::kString,
        excel::PropertyType::kFloat}) {
    // Two types sharing one spelling would fail here, since the name can lead back to only one of
    // them.
    EXPECT_EQ(PropertyTypeFromName(PropertyTypeName(type)), type);
  }
}

}  // namespace
}  // namespace sim::workbook_file
