/*
 * Keeps a cell's rarely used parts in two nested heap blocks, and keeps a sheet's cells in one
 * sorted vector. The setters create the blocks through extras() and notes(), then Shrink() drops
 * those left with nothing in them, so a null pointer means there is no formula, comment or link.
 * Lookups are binary searches, which need cells_ strictly ascending by row and then column;
 * emplace() preserves that order and refuses duplicates.
 */
#include "sim/excel/document.h"

#include <stdexcept>

namespace sim::excel {

// The parts sit behind unique pointers, so a copy has to allocate its own blocks at both levels.
// Notes are allocated only where the source has them.
Cell::Cell(const Cell& other) : value(other.value) {
  if (!other.extras_) return;
  extras_ = std::make_unique<Extras>();
  extras_->formula = other.extras_->formula;
  if (other.extras_->notes)
    extras_->notes = std::make_unique<Notes>(*other.extras_->notes);
}

Cell& Cell::operator=(const Cell& other) {
  // The copy is finished before the move assignment starts, so a failed allocation leaves this
  // cell as it was.
  if (this != &other) *this = Cell(other);
  return *this;
}

const std::string& Cell::formula() const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string kNone;
  return extras_ ? extras_->formula : kNone;
}

void Cell::set_formula(std::string formula) {
  if (formula.empty() && !extras_) return;
  extras().formula = std::move(formula);
  Shrink();
}

const std::optional<CellComment>& Cell::comment() const {
  static const std::optional<CellComment> kNone;
  return extras_ && extras_->notes ? extras_->notes->comment : kNone;
}

void Cell::set_comment(std::optional<CellComment> comment) {
  // Clearing what was never set returns here, before notes() would allocate two blocks only for
  // Shrink() to free them.
  if (!comment && !(extras_ && extras_->notes)) return;
  notes().comment = std::move(comment);
  Shrink();
}

CellComment& Cell::mutable_comment() {
  std::optional<CellComment>& comment = notes().comment;
  // A comment made here counts as content even with empty texts, so Shrink() keeps it and bare()
  // turns false.
  if (!comment) comment.emplace();
  return *comment;
}

const std::optional<CellHyperlink>& Cell::hyperlink() const {
  static const std::optional<CellHyperlink> kNone;
  return extras_ && extras_->notes ? extras_->notes->hyperlink : kNone;
}

void Cell::set_hyperlink(std::optional<CellHyperlink> hyperlink) {
  if (!hyperlink && !(extras_ && extras_->notes)) return;
  notes().hyperlink = std::move(hyperlink);
  Shrink();
}

CellHyperlink& Cell::mutable_hyperlink() {
  std::optional<CellHyperlink>& hyperlink = notes().hyperlink;
  if (!hyperlink) hyperlink.emplace();
  return *hyperlink;
}

bool Cell::bare() const { return value.IsEmpty() && !extras_; }

Cell::Extras& Cell::extras() {
  if (!extras_) extras_ = std::make_unique<Extras>();
  return *extras_;
}

Cell::Notes& Cell::notes() {
  Extras& all = extras();
  if (!all.notes) all.notes = std::make_unique<Notes>();
  return *all.notes;
}

void Cell::Shrink() {
  if (!extras_) return;
  // Notes go first, because the next test asks whether they remain. When the only comment of a
  // cell without a formula is cleared, both blocks are freed in one call.
  if (extras_->notes && !extras_->notes->comment && !extras_->notes->hyperlink)
    extras_->notes.reset();
  if (extras_->formula.empty() && !extras_->notes) extras_.reset();
}

namespace {

bool Before(const CellStore::value_type& entry, CellRef ref) {
  return entry.first < ref;
}
bool After(CellRef ref, const CellStore::value_type& entry) {
  return ref < entry.first;
}

}  // namespace

CellStore::iterator CellStore::lower_bound(CellRef ref) {
  return std::lower_bound(cells_.begin(), cells_.end(), ref, Before);
}
CellStore::const_iterator CellStore::lower_bound(CellRef ref) const {
  return std::lower_bound(cells_.begin(), cells_.end(), ref, Before);
}
CellStore::iterator CellStore::upper_bound(CellRef ref) {
  return std::upper_bound(cells_.begin(), cells_.end(), ref, After);
}
CellStore::const_iterator CellStore::upper_bound(CellRef ref) const {
  return std::upper_bound(cells_.begin(), cells_.end(), ref, After);
}

CellStore::iterator CellStore::find(CellRef ref) {
  const auto it = lower_bound(ref);
  // The search may stop at a later cell: with {2, 2} and {3, 4} stored, looking for {2, 3} lands
  // on {3, 4}, so the position must be compared.
  return it != end() && it->first == ref ? it : end();
}
CellStore::const_iterator CellStore::find(CellRef ref) const {
  const auto it = lower_bound(ref);
  return it != end() && it->first == ref ? it : end();
}

const Cell& CellStore::at(CellRef ref) const {
  const auto it = find(ref);
  if (it == end()) throw std::out_of_range("no cell stored there");
  return it->second;
}

Cell& CellStore::operator[](CellRef ref) {
  // An existing cell is left untouched and the empty one dropped. The reference holds only until
  // the vector next inserts, erases or reallocates.
  return emplace(ref, Cell()).first->second;
}

std::pair<CellStore::iterator, bool> CellStore::emplace(CellRef ref,
                                                        Cell cell) {
  // Cells mostly come in row order: appending needs no search.
  if (cells_.empty() || cells_.back().first < ref) {
    cells_.emplace_back(ref, std::move(cell));
    return {std::prev(cells_.end()), true};
  }
  const auto it = lower_bound(ref);
  // The stored cell wins over the one passed in; false tells the caller so.
  if (it != end() && it->first == ref) return {it, false};
  return {cells_.emplace(it, ref, std::move(cell)), true};
}

size_t CellStore::erase(CellRef ref) {
  const auto it = find(ref);
  if (it == end()) return 0;
  cells_.erase(it);
  return 1;
}

}  // namespace sim::excel
