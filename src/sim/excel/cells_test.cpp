/*
 * Checks the cell arithmetic by example: rows of input and expected result run through address
 * parsing and formatting, number display, typed entries and lock flags. A row is wrapped in
 * SCOPED_TRACE and checked with EXPECT, so a failing row is named and the rows after it still run.
 * The lock flag is tested in two ways, against hand-written cases and against a slow cell-by-cell
 * reckoning on random runs. The small helpers at the top build the areas and run lists that these
 * tests share.
 */
#include "sim/excel/cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace sim::excel {
namespace {

using automation::Variant;

// Rows come before columns: C11:F24 is A(11, 3, 24, 6). The corners are taken as given, so the
// caller must pass the top-left one first.
Area A(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  return Area{{r1, c1}, {r2, c2}};
}

// One run per cell of `area`, as a learner setting the flag cell by cell
// leaves them.
std::vector<LockRun> CellByCell(const Area& area, bool locked) {
  // C11:F24 gives 14 rows times 4 columns, so 56 runs. None of them covers the block alone;
  // reading the whole block means putting them together.
  std::vector<LockRun> runs;
  for (int32_t row = area.first.row; row <= area.last.row; ++row) {
    for (int32_t column = area.first.column; column <= area.last.column;
         ++column)
      runs.push_back({A(row, column, row, column), locked});
  }
  return runs;
}

// The runs of `then` go last because later runs win. The other way round, a run over the whole
// sheet would hide the single cells meant to stand out from it.
std::vector<LockRun> Joined(std::vector<LockRun> first,
                            const std::vector<LockRun>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

TEST(ExcelCellsTest, ParseAddress_Addresses_Rectangles) {
  struct Case {
    std::string text;
    std::optional<Area> area;
  };
  // "IV" is 9 * 26 + 22 = 256, the last column, so "IW1" is one column too far and "A65537" one
  // row too far. A lone "A" or "3" is refused although "A:C" and "3:5" are whole columns and rows.
  // Surrounding spaces are refused too, unlike in ParseEntry.
  const Case cases[] = {
      {"A1", A(1, 1, 1, 1)},
      {"a1", A(1, 1, 1, 1)},
      {"$A$1", A(1, 1, 1, 1)},
      {"IV65536", A(65536, 256, 65536, 256)},
      {"A1:IV65536", kWholeSheet},
      {"C11:F24", A(11, 3, 24, 6)},
      {"$C$11:$F$24", A(11, 3, 24, 6)},
      {"F24:C11", A(11, 3, 24, 6)},
      {"A$3", A(3, 1, 3, 1)},
      {"A1:B2:C3", A(1, 1, 3, 3)},
      {"A:C", A(1, 1, 65536, 3)},
      {"$B:$B", A(1, 2, 65536, 2)},
      {"3:5", A(3, 1, 5, 256)},
      {"$1:$65536", kWholeSheet},
      // Near misses.
      {"", std::nullopt},
      {"A0", std::nullopt},
      {"A65537", std::nullopt},
      {"IW1", std::nullopt},
      {"AAA1", std::nullopt},
      {"1A", std::nullopt},
      {"A", std::nullopt},
      {"3", std::nullopt},
      {"A1:", std::nullopt},
      {":A1", std::nullopt},
      {"A1:B", std::nullopt},
      {"A:3", std::nullopt},
      {"A$", std::nullopt},
      {"$", std::nullopt},
      {"$$A1", std::nullopt},
      {"A1 ", std::nullopt},
      {" A1", std::nullopt},
      {"A1,B2", std::nullopt},
      {"pas une adresse", std::nullopt},
      {"A-1", std::nullopt},
      {"A1.5", std::nullopt},
  };
  for (const Case& c : cases) {
    // The quotes make an empty text or a stray space visible in the failure message.
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(ParseAddress(c.text), c.area);
  }
}

TEST(ExcelCellsTest, FormatAddress_Areas_AbsoluteForms) {
  struct Case {
    Area area;
    std::string text;
  };
  // An area is whole columns when it has rows 1 to 65536 and whole rows when it has columns 1 to
  // 256. kWholeSheet is both, and the row form must win.
  const Case cases[] = {
      {A(3, 1, 3, 1), "$A$3"},
      {A(11, 3, 24, 6), "$C$11:$F$24"},
      {A(65536, 256, 65536, 256), "$IV$65536"},
      {A(1, 27, 1, 27), "$AA$1"},
      {A(1, 1, 65536, 3), "$A:$C"},
      {A(2, 1, 2, 256), "$2:$2"},
      {kWholeSheet, "$1:$65536"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatAddress(c.area), c.text);
  }
}

TEST(ExcelCellsTest, FormatGeneral_Numbers_ElevenCharactersAtMost) {
  struct Case {
    double number;
    std::string text;
  };
  // 12345678901 fills the 11 characters exactly and stays plain; one more digit forces the
  // exponent. 99999999999.5 rounds up to 12 digits, hence 1E+11. 0.00001 fits as it is, but
  // 0.0000123456789 would keep only five significant digits in plain form, so it takes the
  // exponent. "-1.23457E+11" has 12 characters because the sign is not counted.
  const Case cases[] = {
      {0, "0"},
      {1, "1"},
      {-1, "-1"},
      {1.5, "1.5"},
      {0.5, "0.5"},
      {5100047195, "5100047195"},
      {59899999, "59899999"},
      {12345678901, "12345678901"},
      {123456789012, "1.23457E+11"},
      {-123456789012, "-1.23457E+11"},
      {1e11, "1E+11"},
      {99999999999.5, "1E+11"},
      {3.14159265358979, "3.141592654"},
      {1234567.891234, "1234567.891"},
      {1.0 / 3, "0.333333333"},
      {2.0 / 3, "0.666666667"},
      {0.1 + 0.2, "0.3"},
      {0.000123456789, "0.000123457"},
      {0.0000123456789, "1.23457E-05"},
      {0.00001, "0.00001"},
      {1e-10, "1E-10"},
      {1.5e300, "1.5E+300"},
      {9.9999996e20, "1E+21"},
      {189.75, "189.75"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatGeneral(c.number), c.text);
  }
}

TEST(ExcelCellsTest, DisplayText_Values_AsShown) {
  EXPECT_EQ(DisplayText(Variant()), "");
  EXPECT_EQ(DisplayText(Variant(true)), "TRUE");
  EXPECT_EQ(DisplayText(Variant(false)), "FALSE");
  EXPECT_EQ(DisplayText(Variant("texte ")), "texte ");
  EXPECT_EQ(DisplayText(Variant(automation::ErrorValue{2007})), "#DIV/0!");
  EXPECT_EQ(DisplayText(Variant(automation::ErrorValue{2042})), "#N/A");
  EXPECT_EQ(DisplayText(Variant(int32_t{42})), "42");
}

TEST(ExcelCellsTest, ParseEntry_TypedTexts_StoredValues) {
  struct Case {
    std::string text;
    Variant value;
    std::string formula;
  };
  // "50%" is 50 / 100 = 0.5. A lone apostrophe stores an empty text, which is not Empty, and a
  // lone "=" is text, not a formula. The comma is no decimal sign and "Vrai" no Boolean, whatever
  // the language of the user.
  const Case cases[] = {
      {"", Variant(), ""},
      {"5100047195", Variant(5100047195.0), ""},
      {" 2 ", Variant(2.0), ""},
      {"-1.5e3", Variant(-1500.0), ""},
      {"+.5", Variant(0.5), ""},
      {"50%", Variant(0.5), ""},
      {"'5100047195", Variant("5100047195"), ""},
      {"'", Variant(""), ""},
      {"TRUE", Variant(true), ""},
      {"false", Variant(false), ""},
      {"#DIV/0!", Variant(automation::ErrorValue{2007}), ""},
      {"=SUM(A1:A3)", Variant(), "=SUM(A1:A3)"},
      {"=", Variant("="), ""},
      {"Prix à la livraison ", Variant("Prix à la livraison "), ""},
      {"1,5", Variant("1,5"), ""},
      {"1e", Variant("1e"), ""},
      {"e5", Variant("e5"), ""},
      {".", Variant("."), ""},
      {"1.2.3", Variant("1.2.3"), ""},
      {"Vrai", Variant("Vrai"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    // The leftover text proves that ParseEntry empties `formula` for an entry that is not a
    // formula, rather than leaving it untouched.
    std::string formula = "stale";
    EXPECT_EQ(ParseEntry(c.text, formula), c.value);
    EXPECT_EQ(formula, c.formula);
  }
}

TEST(ExcelCellsTest, LockedState_Runs_TrueFalseOrNull) {
  const Area inputs = A(11, 3, 24, 6);
  struct Case {
    std::string name;
    std::vector<LockRun> runs;
    Area area;
    Variant locked;
  };
  // In the overlapping case A10:C11 shares only C11 with the inputs, and that one cell is enough
  // for Null. Relocking F24 mixes the inputs, but their rows 11 to 23 stay False. Locking cell by
  // cell over the default changes nothing, so the whole sheet is still True.
  const Case cases[] = {
      {"default, small", {}, A(1, 1, 10, 6), Variant(true)},
      {"default, whole sheet", {}, kWholeSheet, Variant(true)},
      {"inputs unlocked, read inside",
       {{inputs, false}},
       inputs,
       Variant(false)},
      {"inputs unlocked, one cell",
       {{inputs, false}},
       A(24, 6, 24, 6),
       Variant(false)},
      {"inputs unlocked, whole sheet",
       {{inputs, false}},
       kWholeSheet,
       Variant::Null()},
      {"inputs unlocked, heading",
       {{inputs, false}},
       A(1, 1, 10, 6),
       Variant(true)},
      {"inputs unlocked, overlapping",
       {{inputs, false}},
       A(10, 1, 11, 3),
       Variant::Null()},
      {"whole sheet unlocked",
       {{kWholeSheet, false}},
       kWholeSheet,
       Variant(false)},
      {"relocked corner",
       {{inputs, false}, {A(24, 6, 24, 6), true}},
       inputs,
       Variant::Null()},
      {"relocked corner, rest",
       {{inputs, false}, {A(24, 6, 24, 6), true}},
       A(11, 3, 23, 6),
       Variant(false)},
      {"unlocked then relocked all",
       {{inputs, false}, {kWholeSheet, true}},
       kWholeSheet,
       Variant(true)},
      {"sheet unlocked but for inputs",
       {{kWholeSheet, false}, {inputs, true}},
       A(11, 3, 24, 6),
       Variant(true)},
      {"sheet unlocked but for inputs, whole",
       {{kWholeSheet, false}, {inputs, true}},
       kWholeSheet,
       Variant::Null()},
      {"inputs unlocked cell by cell, read inside", CellByCell(inputs, false),
       inputs, Variant(false)},
      {"inputs unlocked cell by cell, whole sheet", CellByCell(inputs, false),
       kWholeSheet, Variant::Null()},
      {"sheet unlocked, inputs relocked cell by cell",
       Joined({{kWholeSheet, false}}, CellByCell(inputs, true)), inputs,
       Variant(true)},
      {"sheet unlocked, inputs relocked cell by cell, whole",
       Joined({{kWholeSheet, false}}, CellByCell(inputs, true)), kWholeSheet,
       Variant::Null()},
      {"inputs locked cell by cell over the default", CellByCell(inputs, true),
       kWholeSheet, Variant(true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LockedState(c.runs, c.area), c.locked);
  }
}

// The flag of every cell of `area` taken from the last run that covers it, as
// the definition says; Null when they differ.
Variant CellByCellState(const std::vector<LockRun>& runs, const Area& area) {
  // Visits every cell and every run, so the cost is cells times runs; it suits only small areas,
  // never the whole sheet.
  bool seen_locked = false, seen_unlocked = false;
  for (int32_t row = area.first.row; row <= area.last.row; ++row) {
    for (int32_t column = area.first.column; column <= area.last.column;
         ++column) {
      bool locked = true;
      for (const LockRun& run : runs) {
        // No break on a match: the loop must go on so that the last covering run decides.
        if (Contains(run.area, CellRef{row, column})) locked = run.locked;
      }
      (locked ? seen_locked : seen_unlocked) = true;
    }
  }
  // An area has at least one cell, so one of the two flags is set; when not both are, seen_locked
  // alone tells True from False.
  if (seen_locked && seen_unlocked) return Variant::Null();
  return Variant(seen_locked);
}

TEST(ExcelCellsTest, LockedState_RandomRuns_AgreesWithEachCellsLastRun) {
  // Runs and areas over a small corner of the sheet, so that every cell can be
  // looked at; a run over the whole corner now and then exercises the runs
  // that cover the whole area.
  std::mt19937 random(57260);
  auto corner_area = [&] {
    std::uniform_int_distribution<int32_t> at(1, 8);
    // The four draws are separate declarations and so happen in a fixed order; as arguments of one
    // call their order would be up to the compiler. They may come out reversed, hence the min and
    // max below.
    int32_t r1 = at(random), r2 = at(random), c1 = at(random), c2 = at(random);
    return A(std::min(r1, r2), std::min(c1, c2), std::max(r1, r2),
             std::max(c1, c2));
  };
  for (int trial = 0; trial < 2000; ++trial) {
    std::vector<LockRun> runs;
    // Zero is included so that the locked default is tried without any run.
    const int count = std::uniform_int_distribution<int>(0, 12)(random);
    for (int i = 0; i < count; ++i) {
      const bool whole = std::uniform_int_distribution<int>(0, 9)(random) == 0;
      runs.push_back({whole ? A(1, 1, 8, 8) : corner_area(),
                      std::uniform_int_distribution<int>(0, 1)(random) == 1});
    }
    const Area area = corner_area();
    SCOPED_TRACE("trial " + std::to_string(trial));
    EXPECT_EQ(LockedState(runs, area), CellByCellState(runs, area));
  }
}

TEST(ExcelCellsTest, SetLocked_CoveringRun_DropsTheRunsItHides) {
  std::vector<LockRun> runs;
  for (int32_t row = 1; row <= 100; ++row)
    SetLocked(runs, A(row, 1, row, 1), false);
  // Runs that merely touch are neither merged nor dropped: 100 single cells stay 100 runs.
  ASSERT_EQ(runs.size(), 100u);
  SetLocked(runs, A(1, 1, 100, 1), true);
  EXPECT_TRUE(
      runs.empty());  // locking over the default leaves nothing to remember
  // The second, identical call covers the first run exactly, and an equal area counts as hidden,
  // so one run remains.
  SetLocked(runs, A(1, 1, 5, 5), false);
  SetLocked(runs, A(1, 1, 5, 5), false);
  EXPECT_EQ(runs.size(), 1u);
  EXPECT_EQ(LockedState(runs, A(5, 5, 5, 5)), Variant(false));
}

}  // namespace
}  // namespace sim::excel
