/*
 * Checks, through the public range interface, how cells of a simulated worksheet are addressed,
 * filled, read, locked, annotated, linked, searched and selected. The fixture opens two sheets and
 * reaches cells through the application, so an unqualified address lands on the active sheet,
 * while the second sheet serves for the cases where a range belongs elsewhere. Most of the larger
 * tests walk a table of cases with a trace naming the case; where cases write to the sheet, the
 * loop resets or overwrites the cells first. Refusals are compared as whole errors, so the wording
 * of a message is part of what is fixed here.
 */
#include "sim/excel/range.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/excel/excel_testing.h"

namespace sim::excel {
namespace {

using automation::ExpectRaises;
using automation::Variant;
using testing::Excel1004;
using testing::ExcelNumber;
using testing::ExcelTest;
namespace errors = automation::errors;

// Each test gets a new fixture, so cell contents, locks and selection don't carry over from one
// test to the next; inside one test they do.
class ExcelRangeTest : public ExcelTest {
 protected:
  // The tests rely on "facture" being the active sheet afterwards: R() reads and writes there
  // until a test selects "remise".
  void SetUp() override { OpenSheets({"facture", "remise"}); }
  // Resolves the address anew at each call, against whichever sheet is active at that moment. Two
  // calls give two handles to the same cells, so a value set through one is read back through the
  // other.
  Ref<xl::Range> R(const std::string& address) { return app_->Range(address); }
  // Looks the sheet up by name without activating it, which lets a test hold a range of "remise"
  // while "facture" stays active.
  Ref<xl::Worksheet> Sheet(const std::string& name) {
    return app_->ActiveWorkbook()->Sheets()->Item(Variant(name));
  }
  // Find on `range` after `after` (its first cell when empty); the address
  // found or "".
  std::string Found(const std::string& range, const Variant& what,
                    const std::string& after,
                    std::optional<int32_t> look_in = std::nullopt,
                    std::optional<int32_t> look_at = std::nullopt,
                    std::optional<int32_t> order = std::nullopt,
                    std::optional<int32_t> direction = std::nullopt,
                    std::optional<bool> match_case = std::nullopt) {
    xl::FindArgs args;
    args.what = what;
    // `after` stays unset for an empty string, so Find has to choose the starting cell itself;
    // passing the first cell here would hide that path.
    if (!after.empty()) args.after = R(after);
    args.look_in = look_in;
    args.look_at = look_at;
    args.search_order = order;
    args.search_direction = direction;
    args.match_case = match_case;
    Ref<xl::Range> found = R(range)->Find(args);
    // A miss comes back as Nothing, on which Address() can't be called; it becomes "" so that hits
    // and misses fit the same column of the case table.
    return found ? found->Address() : "";
  }
};

TEST_F(ExcelRangeTest, WorksheetRange_Addresses_AbsoluteAddressOrGlobalError) {
  Ref<xl::Worksheet> sheet = Sheet("facture");
  struct Case {
    std::string address;
    std::string absolute;
  };
  // Column IV is 9 * 26 + 22 = 256, the last one, and 65536 is the last row. A range over all
  // columns is written as rows only ($1:$65536), one over all rows as columns only ($B:$B). Lower
  // case and the sheet's own name as a prefix are accepted on input and don't appear in the
  // result.
  const Case cases[] = {
      {"A1", "$A$1"},
      {"IV65536", "$IV$65536"},
      {"A1:IV65536", "$1:$65536"},
      {"c11:f24", "$C$11:$F$24"},
      {"facture!C70", "$C$70"},
      {"B:B", "$B:$B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(sheet->Range(c.address)->Address(), c.absolute);
  }
  // One bad address for each rule: empty, row 0, one row too many, column 257, a semicolon as
  // separator, a column without a row, another sheet's name, and two addresses parted by a space.
  for (std::string bad :
       {"", "A0", "A65537", "IW1", "A1;B2", "C", "remise!A1", "A1 B2"}) {
    SCOPED_TRACE(bad);
    ExpectRaises([&] { sheet->Range(bad); },
                 Excel1004("Method 'Range' of object '_Worksheet' failed"));
  }
}

// The inner address counts from the range's first cell, with A1 meaning that cell itself. For
// B2:D4, the address B2:C3 moves one row and one column on and gives C3:D4.
TEST_F(ExcelRangeTest, RangeAt_RelativeAddresses_OffsetFromTheFirstCell) {
  EXPECT_EQ(app_->Cells()->RangeAt("C11")->Address(), "$C$11");
  EXPECT_EQ(R("B2")->RangeAt("A1")->Address(), "$B$2");
  EXPECT_EQ(R("B2:D4")->RangeAt("B2:C3")->Address(), "$C$3:$D$4");
  EXPECT_EQ(R("IV65536")->RangeAt("A1")->Address(), "$IV$65536");
  // One column right of IV would be column 257. The message names object 'Range' here, where the
  // same failure on a sheet names '_Worksheet'.
  ExpectRaises([&] { R("IV65536")->RangeAt("B1"); },
               Excel1004("Method 'Range' of object 'Range' failed"));
  ExpectRaises([&] { R("A1")->RangeAt("x"); },
               Excel1004("Method 'Range' of object 'Range' failed"));
}

TEST_F(ExcelRangeTest, Value_SetThenRead_StoredAsTyped) {
  struct Case {
    Variant given;
    Variant stored;
    std::string text;
  };
  // Numbers of every width are stored as Double, and digits in a String become a number unless an
  // apostrophe comes first, which is dropped from the value. The float 0.1f widens to about
  // 0.10000000149, hence the text 0.100000001. An empty string, Empty and Null all leave the cell
  // empty.
  const Case cases[] = {
      {Variant("Prix total moyen"), Variant("Prix total moyen"),
       "Prix total moyen"},
      {Variant("5100047195"), Variant(5100047195.0), "5100047195"},
      {Variant("'59899999"), Variant("59899999"), "59899999"},
      {Variant(int16_t{4}), Variant(4.0), "4"},
      {Variant(int32_t{-7}), Variant(-7.0), "-7"},
      {Variant(0.1f), Variant(static_cast<double>(0.1f)), "0.100000001"},
      {Variant(true), Variant(true), "TRUE"},
      {Variant(automation::ErrorValue{2007}),
       Variant(automation::ErrorValue{2007}), "#DIV/0!"},
      {Variant(""), Variant(), ""},
      {Variant(), Variant(), ""},
      {Variant::Null(), Variant(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(automation::DebugString(c.given));
    // The same cell is reused for every case, so each value must fully replace the one before,
    // including a change of type and a return to empty.
    R("D7")->SetValue(c.given);
    EXPECT_EQ(R("D7")->Value(), c.stored);
    EXPECT_EQ(R("D7")->Text(), Variant(c.text));
  }
  // A cell that was never written reads as Empty, just like a cleared one.
  EXPECT_EQ(R("Z99")->Value(), Variant());
  // An object isn't a cell value: handing over a Range raises a type mismatch instead of reading
  // that range's own value.
  ExpectRaises([&] { R("A1")->SetValue(Variant(app_->Range("B1").shared())); },
               ExcelNumber(errors::kTypeMismatch));
}

TEST_F(ExcelRangeTest, Value_SeveralCells_EveryCellSetTopLeftRead) {
  R("A1:B2")->SetValue(Variant(3.0));
  EXPECT_EQ(R("B2")->Value(), Variant(3.0));
  EXPECT_EQ(R("A1:B2")->Value(), Variant(3.0));
  EXPECT_EQ(R("A1:B2")->Text(), Variant("3"));
  // Once B2 differs, Text has no common answer for the block and gives Null, whereas it gave "3"
  // while all four cells agreed.
  R("B2")->SetValue(Variant(4.0));
  EXPECT_EQ(R("A1:B2")->Text(), Variant::Null());
  R("A1:IV65536")->SetValue(Variant());  // clears without visiting every cell
  EXPECT_EQ(R("A1:IV65536")->Text(), Variant(""));
  // Clearing must remove the cell records themselves. Leaving blank ones behind would make later
  // whole-sheet answers walk cells that hold nothing.
  EXPECT_TRUE(Active()->data().cells.empty());
  // Filling the sheet would need 256 * 65536 = 16,777,216 cell records, so a value that isn't
  // empty is refused with an out-of-memory error rather than attempted.
  ExpectRaises([&] { R("A1:IV65536")->SetValue(Variant(1.0)); },
               ExcelNumber(errors::kOutOfMemory));
}

TEST_F(ExcelRangeTest, Text_SeveralCells_NullUnlessAllShowTheSame) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, Variant>> cells;
    std::string range;
    Variant text;
  };
  // The comparison is on what the cells show, not on what they hold: the number 2.5 and the text
  // '2.5 count as the same. An empty cell shows "", so one filled cell beside an empty one gives
  // Null, and cells outside the range have no say.
  const Case cases[] = {
      {"all empty", {}, "A1:C3", Variant("")},
      {"all empty, whole sheet", {}, "A1:IV65536", Variant("")},
      {"one filled", {{"A1", Variant(1.0)}}, "A1:B1", Variant::Null()},
      {"both the same",
       {{"A1", Variant(1.0)}, {"B1", Variant("1")}},
       "A1:B1",
       Variant("1")},
      {"number and text alike",
       {{"A1", Variant(2.5)}, {"B1", Variant("'2.5")}},
       "A1:B1",
       Variant("2.5")},
      {"different",
       {{"A1", Variant("a")}, {"B1", Variant("b")}},
       "A1:B1",
       Variant::Null()},
      {"filled outside", {{"Z9", Variant("x")}}, "A1:B1", Variant("")},
      {"the same value thrice",
       {{"A1", Variant(1.0)}, {"B1", Variant(1.0)}, {"C1", Variant(1.0)}},
       "A1:C1",
       Variant("1")},
      {"the same value, then another",
       {{"A1", Variant(1.0)}, {"B1", Variant(1.0)}, {"C1", Variant(2.0)}},
       "A1:C1",
       Variant::Null()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Wipes what the previous case wrote; the "all empty" expectations and the single filled cells
    // depend on it.
    R("A1:IV65536")->SetValue(Variant());
    for (const auto& [address, value] : c.cells) R(address)->SetValue(value);
    EXPECT_EQ(R(c.range)->Text(), c.text);
  }
}

TEST_F(ExcelRangeTest, Locked_AllNoneMixed_SmallAndWholeSheet) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, bool>> settings;
    std::vector<std::pair<std::string, Variant>> reads;
  };
  // Locked gives True or False when the whole range agrees and Null when it is mixed. The ranges
  // read after unlocking C11:F24 lie directly above, to the right of and below that block, so a
  // boundary that is off by one row or column turns an expected True into Null.
  const Case cases[] = {
      {"untouched",
       {},
       {{"C11:F24", Variant(true)},
        {"A1:IV65536", Variant(true)},
        {"F24", Variant(true)}}},
      {"inputs unlocked",
       {{"C11:F24", false}},
       {{"C11:F24", Variant(false)},
        {"A1:IV65536", Variant::Null()},
        {"A1:F10", Variant(true)},
        {"G1:Z35", Variant(true)},
        {"A25:F35", Variant(true)},
        {"A10:B10", Variant(true)},
        {"F24", Variant(false)},
        {"F25", Variant(true)}}},
      {"all but one",
       {{"C11:F24", false}, {"F24", true}},
       {{"C11:F24", Variant::Null()},
        {"F23", Variant(false)},
        {"F24", Variant(true)}}},
      {"whole sheet",
       {{"A1:IV65536", false}},
       {{"A1:IV65536", Variant(false)}, {"C11:F24", Variant(false)}}},
      {"whole columns",
       {{"A:IV", false}, {"IV65536", true}},
       {{"A1:IV65536", Variant::Null()}, {"A1:IV65535", Variant(false)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back the default state, in which every cell is locked, before the settings of the case
    // are applied in their order; later settings override earlier ones, as with F24 inside
    // C11:F24.
    R("A1:IV65536")->SetLocked(true);
    for (const auto& [address, locked] : c.settings)
      R(address)->SetLocked(locked);
    for (const auto& [address, locked] : c.reads) {
      SCOPED_TRACE(address);
      EXPECT_EQ(R(address)->Locked(), locked);
      // Asks again through a range relative to the whole sheet, whose first cell is A1, so both
      // ways must name the same cells and give the same answer.
      EXPECT_EQ(app_->Cells()->RangeAt(address)->Locked(), locked);
    }
  }
}

TEST_F(ExcelRangeTest, ProtectedSheet_LockedCellsRefuseChanges_UnlockedAccept) {
  // Must come before Protect(): on a protected sheet the Locked property can't be changed any
  // more, not even for an unlocked cell, as checked below.
  R("C11:F24")->SetLocked(false);
  Sheet("facture")->Protect();
  R("C11")->SetValue(Variant("saisie"));
  EXPECT_EQ(R("C11")->Value(), Variant("saisie"));
  ExpectRaises(
      [&] { R("A1")->SetValue(Variant(1.0)); },
      Excel1004("Unable to set the Value property of the Range class"));
  // C10 is locked and C11 is not. One locked cell is enough to refuse the whole assignment.
  ExpectRaises(
      [&] { R("C10:C11")->SetValue(Variant(1.0)); },
      Excel1004("Unable to set the Value property of the Range class"));
  ExpectRaises(
      [&] { R("C11")->SetLocked(true); },
      Excel1004("Unable to set the Locked property of the Range class"));
  ExpectRaises([&] { R("A1").As<SimRange>()->ClearContents(); },
               Excel1004("ClearContents method of Range class failed"));
  ExpectRaises([&] { R("C70").As<SimRange>()->AddComment("x"); },
               Excel1004("AddComment method of Range class failed"));
  EXPECT_EQ(R("A1")->Value(), Variant());
}

TEST_F(ExcelRangeTest, Comments_AddReadDelete_NoteTextAndComment) {
  const std::string marker = "Ne pas supprimer ce commentaire. Merci !";
  auto cell = R("C70").As<SimRange>();
  EXPECT_EQ(cell->NoteText(), "");
  EXPECT_TRUE(cell->Comment().IsNothing());
  // Comment() itself succeeds and gives Nothing; the error comes from calling a member through
  // that empty reference.
  ExpectRaises([&] { cell->Comment()->Text(); },
               automation::Error::ObjectNotSet());

  // For a block such as C70:D71 the comment read is that of its top-left cell. A second AddComment
  // on the same cell is refused rather than replacing the text.
  Ref<xl::Comment> comment = cell->AddComment(marker);
  EXPECT_EQ(comment->Text(), marker);
  EXPECT_EQ(R("C70")->NoteText(), marker);
  EXPECT_EQ(R("C70:D71")->NoteText(), marker);
  ExpectRaises([&] { cell->AddComment("encore"); },
               Excel1004("Application-defined or object-defined error"));
  EXPECT_TRUE(R("C71")->Comment().IsNothing());

  comment.As<SimComment>()->SetText("");
  EXPECT_EQ(R("C70")->Comment()->Text(),
            "");  // a comment with empty text is still one
  comment.As<SimComment>()->Delete();
  EXPECT_TRUE(R("C70")->Comment().IsNothing());
  // The handle outlives the comment. Using it afterwards raises the automation error for a deleted
  // object, not the "object not set" error of an absent comment.
  ExpectRaises([&] { comment->Text(); },
               automation::Error(-2147221080, "Microsoft Office Excel",
                                 "Automation error"));

  // 300 characters are stored whole, as Comment()->Text() shows; only reading through NoteText()
  // cuts them to 255.
  cell->SetNoteText(std::string(300, 'n'));
  EXPECT_EQ(cell->NoteText(), std::string(255, 'n'));
  EXPECT_EQ(cell->Comment()->Text(), std::string(300, 'n'));
}

TEST_F(ExcelRangeTest, Hyperlinks_AddReadDelete_AddressScreenTipAndCellText) {
  Ref<xl::Worksheet> remise = Sheet("remise");
  auto links = remise.As<SimWorksheet>()->Hyperlinks();
  Ref<xl::Range> a17 = remise->Range("A17");
  EXPECT_EQ(a17->Hyperlinks()->Count(), 0);
  ExpectRaises([&] { a17->Hyperlinks()->Item(Variant(1)); },
               ExcelNumber(errors::kSubscriptOutOfRange));

  auto link = links->Add(a17, "Rappel.doc", "", "Le rappel").As<SimHyperlink>();
  EXPECT_EQ(a17->Hyperlinks()->Count(), 1);
  EXPECT_EQ(a17->Hyperlinks()->Item(Variant(int16_t{1}))->Address(),
            "Rappel.doc");
  EXPECT_EQ(a17->Hyperlinks()->Item(Variant(1))->ScreenTip(), "Le rappel");
  EXPECT_EQ(a17->Value(),
            Variant("Rappel.doc"));  // an empty cell shows the address
  EXPECT_EQ(link->TextToDisplay(), "Rappel.doc");
  EXPECT_EQ(remise->Range("A16")->Hyperlinks()->Count(), 0);
  EXPECT_EQ(remise->Range("A1:B20")->Hyperlinks()->Count(), 1);

  // The anchor covers four cells but the link goes to its top-left one, A17, where it replaces the
  // first link, so the count stays at 1. The text given also replaces what the cell showed.
  links->Add(remise->Range("A17:B18"), "Autre.doc", "Signet", "", "Voir");
  EXPECT_EQ(a17->Hyperlinks()->Count(), 1);
  EXPECT_EQ(link->Address(), "Autre.doc");  // the cell's new link
  EXPECT_EQ(link->SubAddress(), "Signet");
  EXPECT_EQ(link->ScreenTip(), "");
  EXPECT_EQ(a17->Text(), Variant("Voir"));
  link->SetScreenTip("Astuce");
  EXPECT_EQ(a17->Hyperlinks()->Item(Variant(1))->ScreenTip(), "Astuce");

  link->Delete();
  EXPECT_EQ(a17->Hyperlinks()->Count(), 0);
  EXPECT_EQ(a17->Value(), Variant("Voir"));  // the text stays
  ExpectRaises([&] { link->Address(); },
               automation::Error(-2147221080, "Microsoft Office Excel",
                                 "Automation error"));
  // R("A1") lies on the active sheet "facture" while `links` belongs to "remise"; an anchor must
  // be on the collection's own sheet.
  ExpectRaises([&] { links->Add(R("A1"), "x"); },
               Excel1004("Method 'Add' of object 'Hyperlinks' failed"));
}

TEST_F(ExcelRangeTest, Find_WhatAfterAndOptions_FirstMatchInSearchOrder) {
  // "article" occurs in E5 and B20 only, apart from the comment on A40. By rows E5 comes first, by
  // columns B20 does, so the two orders can be told apart.
  R("C11")->SetValue(Variant("1"));
  R("D11")->SetValue(Variant("désignation et réf."));
  R("B20")->SetValue(Variant("Article 3"));
  R("E5")->SetValue(Variant("article"));
  R("A30")->SetValue(Variant(12345.0));
  R("A40").As<SimRange>()->AddComment("Un article caché");
  struct Case {
    std::string name;
    std::string range;
    Variant what;
    std::string after;
    std::optional<int32_t> look_in, look_at, order, direction;
    std::optional<bool> match_case;
    std::string found;
  };
  // The search starts behind the After cell and reaches that cell last, after wrapping: in E5:E6
  // after E5 it tries E6, then finds E5. Backwards from A1 it wraps to the end and meets B20
  // first. Part matching finds 234 within 12345, and an empty text matched whole stops at the next
  // empty cell, C12, since D11 is filled.
  const Case cases[] = {
      {"by rows from A1", "A1:Z100", Variant("article"), "A1", xl::xlFormulas,
       xl::xlPart, xl::xlByRows, xl::xlNext, false, "$E$5"},
      {"after the first hit",
       "A1:Z100",
       Variant("article"),
       "E5",
       {},
       {},
       {},
       {},
       {},
       "$B$20"},
      {"wraps to the start",
       "A1:Z100",
       Variant("article"),
       "B20",
       {},
       {},
       {},
       {},
       {},
       "$E$5"},
      {"by columns",
       "A1:Z100",
       Variant("article"),
       "A1",
       {},
       {},
       xl::xlByColumns,
       {},
       {},
       "$B$20"},
      {"previous, wraps to the end",
       "A1:Z100",
       Variant("article"),
       "A1",
       {},
       {},
       {},
       xl::xlPrevious,
       {},
       "$B$20"},
      {"match case",
       "A1:Z100",
       Variant("Article"),
       "A1",
       {},
       {},
       {},
       {},
       true,
       "$B$20"},
      {"whole",
       "A1:Z100",
       Variant("ARTICLE"),
       "A1",
       {},
       xl::xlWhole,
       {},
       {},
       {},
       "$E$5"},
      {"whole, none",
       "A1:Z100",
       Variant("arti"),
       "A1",
       {},
       xl::xlWhole,
       {},
       {},
       {},
       ""},
      {"miss", "A1:Z100", Variant("facture"), "A1", {}, {}, {}, {}, {}, ""},
      {"outside the range",
       "A1:D10",
       Variant("article"),
       "A1",
       {},
       {},
       {},
       {},
       {},
       ""},
      {"the After cell last",
       "E5:E6",
       Variant("article"),
       "E5",
       {},
       {},
       {},
       {},
       {},
       "$E$5"},
      {"default After",
       "E5:E6",
       Variant("article"),
       "",
       {},
       {},
       {},
       {},
       {},
       "$E$5"},
      {"accents fold",
       "A1:Z100",
       Variant("DÉSIGNATION"),
       "A1",
       {},
       {},
       {},
       {},
       {},
       "$D$11"},
      {"a number",
       "A1:Z100",
       Variant(int32_t{234}),
       "A1",
       {},
       {},
       {},
       {},
       {},
       "$A$30"},
      {"comments",
       "A1:Z100",
       Variant("caché"),
       "A1",
       xl::xlComments,
       {},
       {},
       {},
       {},
       "$A$40"},
      {"not in values",
       "A1:Z100",
       Variant("caché"),
       "A1",
       xl::xlValues,
       {},
       {},
       {},
       {},
       ""},
      {"empty text, next empty cell",
       "C11:D12",
       Variant(""),
       "C11",
       {},
       xl::xlWhole,
       {},
       {},
       {},
       "$C$12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Found(c.range, c.what, c.after, c.look_in, c.look_at, c.order,
                    c.direction, c.match_case),
              c.found);
  }
}

TEST_F(ExcelRangeTest, Find_Search_SelectionUnchangedAndBadArgumentsRefused) {
  R("E5")->SetValue(Variant("article"));
  R("B2")->Select();
  EXPECT_EQ(Found("A1:Z100", Variant("article"), "A1"), "$E$5");
  EXPECT_EQ(app_->ActiveCell()->Address(), "$B$2");
  const auto failed =
      Excel1004("Unable to get the Find property of the Range class");
  // AA1 is column 27, just outside A1:Z100. The After cell must lie in the searched range, and
  // below also on its sheet; the two calls after this one pass option values that Find doesn't
  // accept.
  ExpectRaises([&] { Found("A1:Z100", Variant("x"), "AA1"); }, failed);
  ExpectRaises([&] { Found("A1:Z100", Variant("x"), "A1", 3); }, failed);
  ExpectRaises([&] { Found("A1:Z100", Variant("x"), "A1", {}, 3); }, failed);
  xl::FindArgs other_sheet;
  other_sheet.what = Variant("x");
  other_sheet.after = Sheet("remise")->Range("A1");
  ExpectRaises([&] { R("A1:Z100")->Find(other_sheet); }, failed);
}

TEST_F(ExcelRangeTest, SelectAndActivate_ActiveSheetOnly_ActiveCellMoves) {
  R("C11:F24")->Select();
  EXPECT_EQ(app_->Selection().As<xl::Range>()->Address(), "$C$11:$F$24");
  EXPECT_EQ(app_->ActiveCell()->Address(), "$C$11");
  R("D12")->Activate();  // inside the selection
  EXPECT_EQ(app_->Selection().As<xl::Range>()->Address(), "$C$11:$F$24");
  EXPECT_EQ(app_->ActiveCell()->Address(), "$D$12");
  R("A1")->Activate();  // outside
  EXPECT_EQ(app_->Selection().As<xl::Range>()->Address(), "$A$1");

  Ref<xl::Range> other = Sheet("remise")->Range("A3");
  ExpectRaises([&] { other->Select(); },
               Excel1004("Select method of Range class failed"));
  ExpectRaises([&] { other->Activate(); },
               Excel1004("Activate method of Range class failed"));
  // The same range that was refused above can be selected once its sheet is active; the handle
  // needn't be fetched again.
  Sheet("remise")->Select();
  other->Select();
  EXPECT_EQ(app_->ActiveCell()->Address(), "$A$3");
  // Each sheet keeps its own selection.
  Sheet("facture")->Select();
  EXPECT_EQ(app_->ActiveCell()->Address(), "$A$1");
}

TEST_F(ExcelRangeTest, ClearContentsAndFormula_Cells_ValuesGoCommentsStay) {
  auto range = R("A1:B2").As<SimRange>();
  R("A1")->SetValue(Variant("=SUM(B1:B2)"));
  EXPECT_EQ(R("A1").As<SimRange>()->Formula(), "=SUM(B1:B2)");
  // The formula's text is kept, but the value stays Empty: no result is worked out for it.
  EXPECT_EQ(R("A1")->Value(), Variant());
  R("B2")->SetValue(Variant(2.5));
  EXPECT_EQ(R("B2").As<SimRange>()->Formula(), "2.5");
  R("B1").As<SimRange>()->AddComment("reste");
  // The range covers the formula in A1, the number in B2 and the commented cell B1. Contents and
  // formula go, the comment stays.
  range->ClearContents();
  EXPECT_EQ(R("B2")->Value(), Variant());
  EXPECT_EQ(R("A1").As<SimRange>()->Formula(), "");
  EXPECT_EQ(R("B1")->NoteText(), "reste");
}

}  // namespace
}  // namespace sim::excel
