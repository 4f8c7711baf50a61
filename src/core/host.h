// The host's interfaces, as the training player's type library defines them:
// the module's interface `AbstractModule` and the complementary-information
// list `ComplementInfo`.
#ifndef K57260_CORE_HOST_H_
#define K57260_CORE_HOST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "automation/object.h"
#include "core/identifiers.h"

namespace host {

using automation::Ref;

// Interface identifiers of the host's type library, for a Windows binding.
inline constexpr std::string_view kIidAbstractModule =
    K57260_GUID_TEXT(K57260_IID_ABSTRACT_MODULE);
inline constexpr std::string_view kIidComplementInfo =
    K57260_GUID_TEXT(K57260_IID_COMPLEMENT_INFO);

class ComplementInfo : public virtual automation::Object {
 public:
  virtual void add(const std::string& value) = 0;
  virtual int32_t count() = 0;
  virtual std::string item(int32_t noItem) = 0;
};

// The operations in the order the interface declares them.
class AbstractModule : public virtual automation::Object {
 public:
  virtual bool BravoNuance() = 0;
  virtual Ref<host::ComplementInfo> Complement() = 0;
  virtual std::string CauseErreur() = 0;
  virtual bool ErreurGenerale() = 0;
  virtual void Fermer() = 0;
  virtual void InitQuestion(
      int32_t ilQuestion, const std::string& isPathDossier,
      Ref<automation::Object>& ioApplication, int32_t& ioHandleLogiciel,
      std::optional<std::string> isPathModele = std::nullopt) = 0;
  virtual void Quitter(Ref<automation::Object>& ioApplication,
                       int32_t& ioHandleLogiciel) = 0;
  virtual void TestePoint() = 0;
};

}  // namespace host

#endif  // K57260_CORE_HOST_H_
