/*
 * Keeps the list of watched ranges and answers calls on it and on single watches. Add stores a
 * sheet and an area, and Item finds a watch by position or by a cell inside it. Whichever way a
 * watch leaves the list, it is marked deleted first, because callers may still hold it; its Enter
 * then raises. Sheets and workbooks that go away are dropped through RemoveSheet and
 * RemoveWorkbook. Invoke maps member names to the same methods.
 */
#include "sim/excel/watches.h"

#include <algorithm>

#include "sim/excel/cells.h"
#include "sim/excel/range.h"
#include "sim/excel/workbook.h"
#include "sim/excel/worksheet.h"

namespace sim::excel {

using automation::Args;
using automation::CallKind;
using automation::DispatchTable;
using automation::ToVariant;

namespace {

automation::Error NoSuchWatch() {
  return ExcelError1004(std::string(automation::Error::StandardText(1004)));
}

// A name stands bare in a reference when it holds only letters, digits, "_" and
// ".".
bool NeedsQuotes(std::string_view name) {
  // Bytes from 0x80 up count as letters, so "réponses" stands bare while the space in "ma feuille"
  // needs quotes. The unsigned cast matters because isalnum is undefined for negative values.
  return std::any_of(name.begin(), name.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x80 && !std::isalnum(u) && c != '_' && c != '.';
  });
}

// Null stands for "not a range", whether the variant holds text, an empty object or an object of
// another kind; callers turn it into a 1004.
std::shared_ptr<SimRange> RangeOf(const Variant& v) {
  if (!v.IsObject() || !v.object()) return nullptr;
  return std::dynamic_pointer_cast<SimRange>(v.object());
}

}  // namespace

void SimWatches::Enter(MemberName member) { instance_->Enter(member); }

int32_t SimWatches::Count() {
  Enter("Watches.Count");
  return static_cast<int32_t>(watches_.size());
}

Ref<xl::Watch> SimWatches::Item(const Variant& index) {
  Enter("Watches.Item");
  if (index.IsObject()) {
    std::shared_ptr<SimRange> range = RangeOf(index);
    if (!range) throw NoSuchWatch();
    // Only the top-left cell of the range's first area is tested, and the earliest added match
    // wins. With B3:C4 watched, B3:D9 hits through B3.
    for (const auto& watch : watches_)
      if (watch->sheet() == range->sheet() &&
          Contains(watch->area(), range->area().first))
        return watch;
    throw NoSuchWatch();
  }
  ItemKey key = ReadItemKey(index);
  // A text index such as "A3" gives no position and fails here too.
  if (!key.position || *key.position < 1 ||
      *key.position > static_cast<int32_t>(watches_.size()))
    throw NoSuchWatch();
  return watches_[*key.position - 1];
}

Ref<xl::Watch> SimWatches::Add(const Variant& source) {
  Enter("Watches.Add");
  std::shared_ptr<SimRange> range = RangeOf(source);
  if (!range || !range->sheet()->alive()) throw NoSuchWatch();
  // A duplicate needs the same sheet and exactly the same area; an overlapping range gets a watch
  // of its own.
  for (const auto& watch : watches_)
    if (watch->sheet() == range->sheet() && watch->area() == range->area())
      return watch;
  watches_.push_back(
      std::make_shared<SimWatch>(instance_, range->sheet(), range->area()));
  return watches_.back();
}

void SimWatches::Delete() {
  Enter("Watches.Delete");
  Clear();
}

void SimWatches::Clear() {
  for (const auto& watch : watches_) watch->MarkDeleted();
  watches_.clear();
}

void SimWatches::Remove(const SimWatch* watch) {
  std::erase_if(watches_, [&](const auto& w) {
    if (w.get() != watch) return false;
    w->MarkDeleted();
    return true;
  });
}

void SimWatches::RemoveSheet(const SimWorksheet* sheet) {
  std::erase_if(watches_, [&](const auto& w) {
    if (w->sheet().get() != sheet) return false;
    w->MarkDeleted();
    return true;
  });
}

void SimWatches::RemoveWorkbook(const SimWorkbook* book) {
  std::erase_if(watches_, [&](const auto& w) {
    // alive() is tested before the workbook is asked for, and a watch whose sheet is already dead
    // is removed whichever book is closing.
    if (w->sheet()->alive() && w->sheet()->workbook().get() != book)
      return false;
    w->MarkDeleted();
    return true;
  });
}

Variant SimWatches::Invoke(std::string_view name, CallKind kind,
                           std::span<const automation::Argument> args) {
  using W = SimWatches;
  static const auto* table =
      DispatchTable<W>()
          .Get("Count", Getter(&W::Count))
          .Get("Item", Indexed(&W::Item))
          .Method("Add",
                  [](W& w, Args& a) {
                    return ToVariant(w.Add(a.Required(0, "Source")));
                  })
          .Method("Delete", Action(&W::Delete))
          .Release();
  return Dispatch(*instance_, *this, *table, name, kind, args);
}

SimWatch::SimWatch(std::shared_ptr<Instance> instance,
                   std::shared_ptr<SimWorksheet> sheet, const Area& area)
    : instance_(std::move(instance)), sheet_(std::move(sheet)), area_(area) {}

void SimWatch::Enter(MemberName member) {
  instance_->Enter(member);
  // The instance's check comes first, then the watch's own: it fails once removed or once its
  // sheet is gone.
  if (deleted_ || !sheet_->alive()) throw ObjectDeleted();
}

Variant SimWatch::Source() {
  Enter("Watch.Source");
  std::string book = sheet_->workbook()->name();
  std::string place = "[" + book + "]" + sheet_->name();
  // One pair of quotes encloses book and sheet together, as in '[Facture.xls]ma feuille'!$A$1, so
  // either name can call for it.
  if (NeedsQuotes(book) || NeedsQuotes(sheet_->name()))
    place = "'" + place + "'";
  return Variant(place + "!" + FormatAddress(area_));
}

void SimWatch::Delete() {
  Enter("Watch.Delete");
  // Goes through the collection, which both marks this watch and drops it from the list.
  instance_->App().watches().Remove(this);
}

Variant SimWatch::Invoke(std::string_view name, CallKind kind,
                         std::span<const automation::Argument> args) {
  using W = SimWatch;
  static const auto* table = DispatchTable<W>()
                                 .Get("Source", Getter(&W::Source))
                                 .Method("Delete", Action(&W::Delete))
                                 .Release();
  return Dispatch(*instance_, *this, *table, name, kind, args);
}

}  // namespace sim::excel
