#include "core/lists.h"

#include <limits>
#include <utility>

#include "automation/error.h"

namespace k57260 {
namespace {

// The growth rule both lists share: the count is a Long, so the entry after the
// largest Long overflows; the first entry allocates slots 0 and 1, each later
// one a slot more.
template <class T>
void Append(std::vector<T>& entries, int32_t& count, T entry) {
  if (count == std::numeric_limits<int32_t>::max())
    throw automation::Error::Overflow();
  entries.resize(static_cast<size_t>(count) + 2);
  entries[static_cast<size_t>(count) + 1] = std::move(entry);
  ++count;
}

// Only the allocated bounds are tested, so slot 0 answers once the first entry
// exists.
template <class T>
T SlotCopy(const std::vector<T>& entries, int32_t noItem) {
  if (noItem < 0 || static_cast<size_t>(noItem) >= entries.size()) {
    throw automation::Error::SubscriptOutOfRange();
  }
  return entries[static_cast<size_t>(noItem)];
}

}  // namespace

void FichiersDeTravail::add(const std::string& siNomSource,
                            const std::string& siNomDest, bool biModele) {
  Append(entries_, count_, Fichier{siNomSource, siNomDest, biModele});
}

int32_t FichiersDeTravail::count() const { return count_; }

Fichier FichiersDeTravail::Item(int32_t noItem) const {
  return SlotCopy(entries_, noItem);
}

void ComplementInfo::ComplementInfo_add(const std::string& value) {
  Append(entries_, count_, value);
}

int32_t ComplementInfo::ComplementInfo_count() const { return count_; }

std::string ComplementInfo::ComplementInfo_item(int32_t noItem) const {
  return SlotCopy(entries_, noItem);
}

}  // namespace k57260
