// The contract of the 23 question classes, as the module sees them: five
// read-only properties, `Prepare`, `TestePoint` and `Fermer`.
#ifndef K57260_QUESTIONS_QUESTION_H_
#define K57260_QUESTIONS_QUESTION_H_

#include <memory>
#include <optional>
#include <string>

#include "automation/object.h"
#include "core/host.h"
#include "core/lists.h"
#include "excel/application.h"

namespace k57260 {

class Question {
 public:
  virtual ~Question() = default;

  // The list of the last check; Nothing before the first `TestePoint` and after
  // `Fermer`.
  virtual automation::Ref<k57260::ComplementInfo> ComplementInfo() = 0;
  // Nothing after `Fermer`.
  virtual automation::Ref<k57260::FichiersDeTravail> FichiersDeTravail() = 0;
  virtual std::string PathDossierParDefaut() = 0;
  virtual bool BravoNuance() = 0;
  virtual std::string CauseErreur() = 0;

  // Opens the exercise; may replace the application reference. Errors leave
  // re-raised with the class's name and "Prepare".
  virtual void Prepare(
      automation::Ref<excel::Application>& iApplication,
      const std::string& isPathDossier,
      const std::optional<std::string>& isPathModele = std::nullopt) = 0;
  // The question's check; writes CauseErreur (and BravoNuance). Errors 13, 5, 6
  // become "AA"; others leave re-raised with the class's name and "TestePoint".
  virtual void TestePoint() = 0;
  // Releases the question's references.
  virtual void Fermer() = 0;
};

}  // namespace k57260

#endif  // K57260_QUESTIONS_QUESTION_H_
