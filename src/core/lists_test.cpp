/*
 * Checks the two counted lists against their 1-based contract: slot 0 is empty, entries keep the
 * order they were added in, and reads outside the allocated slots raise error 9. Failing reads are
 * passed as lambdas to a helper that catches the automation error and hands it back, so its
 * number, source and text can be compared. Each test builds its own list, so no state passes
 * between tests. The identifier strings are compared with literals.
 */
#include "core/lists.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "automation/error.h"

namespace k57260 {
namespace {

// The error that `call` raises; fails the test when it raises none.
automation::Error RaisedBy(const std::function<void()>& call) {
  try {
    call();
  } catch (const automation::Error& e) {
    return e;
  }
  // ADD_FAILURE does not leave the function, so a placeholder error numbered 0 is returned and the
  // caller's comparisons still run.
  ADD_FAILURE() << "no automation error raised";
  return automation::Error(0, "", "");
}

// Compares the whole error, because the host sees its source and description as well as the
// number.
void ExpectSubscriptOutOfRange(const std::function<void()>& call) {
  automation::Error e = RaisedBy(call);
  EXPECT_EQ(e.number(), 9);
  EXPECT_EQ(e.source(), "K57260");
  EXPECT_EQ(e.description(), "Subscript out of range");
}

void ExpectFichier(const Fichier& f, const std::string& source,
                   const std::string& dest, bool modele) {
  EXPECT_EQ(f.NomSource, source);
  EXPECT_EQ(f.NomDest, dest);
  EXPECT_EQ(f.Modele, modele);
}

// The registry form that the type library and the registration share: a
// macro argument that the preprocessor split differently would show here.
TEST(ListIdentifiersTest, RecordClassAndInterfaceIdentifiers_AsRegistered) {
  EXPECT_EQ(kRecordIdFichier, "{5028AA61-7E41-472A-8E17-AF3BA1865013}");
  EXPECT_EQ(kClsidFichiersDeTravail, "{0F1F8848-D41C-45DA-8900-D32E65006E8B}");
  EXPECT_EQ(kIidFichiersDeTravail, "{42CDD9D8-E74E-47F9-89E9-D6A71549F7AF}");
  EXPECT_EQ(kClsidComplementInfo, "{DCC22ADC-3F6B-411D-BDDA-F2F9F140A57E}");
  EXPECT_EQ(host::kIidComplementInfo, "{B89DEBFC-53AC-11D3-9C0A-004033A65846}");
}

// Slot 0 is out of range here too: the vector stays empty until the first add, and SlotCopy tests
// its size, not the count.
TEST(FichiersDeTravailTest, New_CountZeroAndEveryIndexOutOfRange) {
  FichiersDeTravail list;
  EXPECT_EQ(list.count(), 0);
  for (int32_t index : {0, 1, -1}) {
    SCOPED_TRACE(index);
    ExpectSubscriptOutOfRange([&] { list.Item(index); });
  }
}

// The first add resizes the vector from 0 to 2 slots and fills slot 1. Index 0 therefore answers
// with a default record, while index 2 equals the size and raises.
TEST(FichiersDeTravailTest, OneAdd_SlotZeroEmptyEntryOneFilledTwoOutOfRange) {
  FichiersDeTravail list;
  list.add("05726804.xls", "Facture.xls", false);
  EXPECT_EQ(list.count(), 1);
  ExpectFichier(list.Item(0), "", "", false);
  ExpectFichier(list.Item(1), "05726804.xls", "Facture.xls", false);
  ExpectSubscriptOutOfRange([&] { list.Item(2); });
  ExpectSubscriptOutOfRange([&] { list.Item(-1); });
  EXPECT_EQ(list.count(), 1);
}

TEST(FichiersDeTravailTest, SeveralAdds_OrderKeptAndFieldsCopied) {
  FichiersDeTravail list;
  list.add("a.xls", "A.xls", false);
  // An empty source name is stored like any other value and still takes up a slot.
  list.add("", "B.xls", true);
  list.add("c.xls", "C.xls", false);
  ASSERT_EQ(list.count(), 3);
  ExpectFichier(list.Item(1), "a.xls", "A.xls", false);
  ExpectFichier(list.Item(2), "", "B.xls", true);
  ExpectFichier(list.Item(3), "c.xls", "C.xls", false);
  ExpectSubscriptOutOfRange([&] { list.Item(4); });
}

// Item returns by value, so edits to the result must not reach the stored entry, nor the empty
// slot 0 that later reads rely on.
TEST(FichiersDeTravailTest, ReturnedRecordChanged_ListUnchanged) {
  FichiersDeTravail list;
  list.add("a.xls", "A.xls", false);
  Fichier copy = list.Item(1);
  copy.NomDest = "changed.xls";
  copy.Modele = true;
  ExpectFichier(list.Item(1), "a.xls", "A.xls", false);
  Fichier empty = list.Item(0);
  empty.NomSource = "x";
  ExpectFichier(list.Item(0), "", "", false);
}

TEST(ComplementInfoTest, New_CountZeroAndEveryIndexOutOfRange) {
  ComplementInfo list;
  EXPECT_EQ(list.ComplementInfo_count(), 0);
  for (int32_t index : {0, 1, -1}) {
    SCOPED_TRACE(index);
    ExpectSubscriptOutOfRange([&] { list.ComplementInfo_item(index); });
  }
}

TEST(ComplementInfoTest, AddsThroughHostInterface_SlotZeroEmptyOrderKept) {
  ComplementInfo list;
  // Calls through the base reference go through the virtual add, count and item, which forward to
  // the ComplementInfo_ methods on the same entries.
  host::ComplementInfo& seen_by_host = list;
  seen_by_host.add("premier");
  seen_by_host.add("second");
  EXPECT_EQ(seen_by_host.count(), 2);
  EXPECT_EQ(seen_by_host.item(0), "");
  EXPECT_EQ(seen_by_host.item(1), "premier");
  EXPECT_EQ(seen_by_host.item(2), "second");
  EXPECT_EQ(list.ComplementInfo_item(2), "second");
  ExpectSubscriptOutOfRange([&] { seen_by_host.item(3); });
}

}  // namespace
}  // namespace k57260
