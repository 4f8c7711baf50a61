// The working-file list of a question (`FichiersDeTravail` of `Fichier`
// records) and the complementary-information list the host reads after a check
// (`ComplementInfo`). Both are counted from 1 for callers; slot 0 exists once
// the first entry is added and is never filled.
#ifndef K57260_CORE_LISTS_H_
#define K57260_CORE_LISTS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "automation/object.h"
#include "core/host.h"
#include "core/identifiers.h"

namespace k57260 {

inline constexpr std::string_view kRecordIdFichier =
    K57260_GUID_TEXT(K57260_RECORDID_FICHIER);
inline constexpr std::string_view kClsidFichiersDeTravail =
    K57260_GUID_TEXT(K57260_CLSID_FICHIERS_DE_TRAVAIL);
inline constexpr std::string_view kIidFichiersDeTravail =
    K57260_GUID_TEXT(K57260_IID_FICHIERS_DE_TRAVAIL);
inline constexpr std::string_view kClsidComplementInfo =
    K57260_GUID_TEXT(K57260_CLSID_COMPLEMENT_INFO);

struct Fichier {
  std::string NomSource;
  std::string NomDest;
  bool Modele = false;
};

class FichiersDeTravail : public virtual automation::Object {
 public:
  // Appends an entry; 6 when the count would overflow a Long.
  void add(const std::string& siNomSource, const std::string& siNomDest,
           bool biModele);
  int32_t count() const;
  // A copy of entry `noItem` (slot 0: an empty record); 9 below 0, above count,
  // or before the first add.
  Fichier Item(int32_t noItem) const;

 private:
  std::vector<Fichier>
      entries_;  // empty until the first add, then slots 0 to count
  int32_t count_ = 0;
};

class ComplementInfo : public host::ComplementInfo {
 public:
  // Implementations of the host::ComplementInfo interface.
  void add(const std::string& value) override { ComplementInfo_add(value); }
  int32_t count() override { return ComplementInfo_count(); }
  std::string item(int32_t noItem) override {
    return ComplementInfo_item(noItem);
  }

  void ComplementInfo_add(const std::string& value);
  int32_t ComplementInfo_count() const;
  std::string ComplementInfo_item(int32_t noItem) const;

 private:
  std::vector<std::string> entries_;
  int32_t count_ = 0;
};

}  // namespace k57260

#endif  // K57260_CORE_LISTS_H_
