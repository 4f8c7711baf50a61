/*
 * Tests the order and content of the cell store, and the ownership of a cell's optional parts. The
 * store tests start from the same two cells and compare the positions found by walking the store,
 * which shows both a wrong order and a duplicate. The cell tests check that copies share nothing
 * and that a cell counts as bare only once its last part is gone.
 */
#include "sim/excel/document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sim::excel {
namespace {

using automation::Variant;

std::vector<CellRef> Refs(const CellStore& cells) {
  std::vector<CellRef> refs;
  for (const auto& [ref, cell] : cells) refs.push_back(ref);
  return refs;
}

// B2 and D3, each with a value; D3 also with a comment.
CellStore Stored() {
  CellStore cells;
  // The later cell goes in first, so adding {2, 2} below takes the inserting path of emplace() and
  // not the appending one.
  cells[{3, 4}].value = Variant(2.0);
  cells[{3, 4}].set_comment(CellComment{"KAP", "note"});
  cells[{2, 2}].value = Variant(1.0);
  return cells;
}

TEST(CellStoreTest, Insert_AnyOrder_KeptInRowOrder) {
  CellStore cells = Stored();
  cells.emplace({1, 9}, Cell());
  cells.emplace({3, 1}, Cell());
  // The position is taken: nothing is inserted, and the value 1.0 checked next must survive the
  // empty cell offered here.
  EXPECT_FALSE(cells.emplace({2, 2}, Cell()).second);
  EXPECT_EQ(cells.at({2, 2}).value, Variant(1.0));
  EXPECT_EQ(Refs(cells),
            (std::vector<CellRef>{{1, 9}, {2, 2}, {3, 1}, {3, 4}}));
  EXPECT_EQ(cells.erase({3, 1}), 1u);
  EXPECT_EQ(cells.erase({3, 1}), 0u);
  EXPECT_EQ(Refs(cells), (std::vector<CellRef>{{1, 9}, {2, 2}, {3, 4}}));
}

TEST(CellStoreTest, Fill_AreasAroundStoredCells_EachCellOnceInRowOrder) {
  // The first area starts past {3, 4}, so Fill appends in place; the other three make it merge
  // into a new vector. In the last one {2, 2} is moved over before {2, 3} is added, and {3, 4}
  // follows after the loop.
  const struct {
    std::string name;
    Area area;
    std::vector<CellRef> expected;
  } cases[] = {
      {"after every stored cell",
       {{4, 1}, {4, 2}},
       {{2, 2}, {3, 4}, {4, 1}, {4, 2}}},
      {"before every stored cell",
       {{1, 1}, {1, 2}},
       {{1, 1}, {1, 2}, {2, 2}, {3, 4}}},
      {"over both, between others",
       {{2, 2}, {3, 4}},
       {{2, 2}, {2, 3}, {2, 4}, {3, 2}, {3, 3}, {3, 4}}},
      {"beside a stored cell in its row",
       {{2, 3}, {3, 3}},
       {{2, 2}, {2, 3}, {3, 3}, {3, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CellStore cells = Stored();
    cells.Fill(c.area, [&](Cell& cell) { cell.set_formula("=1"); });
    EXPECT_EQ(Refs(cells), c.expected);
    for (const auto& [ref, cell] : cells) {
      SCOPED_TRACE(testing::Message() << ref.row << "," << ref.column);
      const bool inside =
          ref.row >= c.area.first.row && ref.row <= c.area.last.row &&
          ref.column >= c.area.first.column && ref.column <= c.area.last.column;
      // Stored cells outside the area must come through the merge without a formula.
      EXPECT_EQ(cell.formula(), inside ? "=1" : "");
    }
    // What the cells held beside the filled part stays.
    EXPECT_EQ(cells.at({3, 4}).value, Variant(2.0));
    EXPECT_EQ(cells.at({3, 4}).comment()->text, "note");
  }
}

TEST(CellTest, Copy_ChangedApart_OriginalKeepsItsParts) {
  Cell original;
  original.set_comment(CellComment{"KAP", "note"});
  original.set_hyperlink(CellHyperlink{"Rappel.doc", "", "", ""});
  Cell copy = original;
  copy.mutable_comment().text = "changed";
  // Removes one of two parts, so the copy's notes block must stay for the changed comment.
  copy.set_hyperlink(std::nullopt);
  EXPECT_EQ(original.comment()->text, "note");
  EXPECT_EQ(original.hyperlink()->address, "Rappel.doc");
  EXPECT_EQ(copy.comment()->text, "changed");
  EXPECT_FALSE(copy.hyperlink());
}

TEST(CellTest, Bare_PartsRemovedOneByOne_BareOnlyWhenAllAreGone) {
  Cell cell;
  EXPECT_TRUE(cell.bare());
  cell.set_formula("=A1");
  cell.set_comment(CellComment{"", "x"});
  cell.value = Variant(3.0);
  // The formula goes while the comment remains, so the extras must not be freed yet.
  cell.set_formula("");
  EXPECT_FALSE(cell.bare());
  cell.set_comment(std::nullopt);
  // Now only the value keeps the cell from being bare.
  EXPECT_FALSE(cell.bare());
  cell.value = Variant();
  EXPECT_TRUE(cell.bare());
}

}  // namespace
}  // namespace sim::excel
