/*
 * Carries a question from opening its workbook to releasing its references, with the class's own
 * steps run through hooks. `Prepare` must come first, since it stores the application that the
 * checks use; `TestePoint` may then run repeatedly, and `Fermer` ends the use of the object.
 */
#include "questions/question_base.h"

#include <memory>

#include "automation/trap.h"
#include "core/api.h"
#include "excel/workbook.h"
#include "excel/workbooks.h"

namespace k57260 {

QuestionBase::QuestionBase(std::string classe,
                           std::initializer_list<Fichier> fichiers)
    : FichiersDeTravail_(std::make_shared<k57260::FichiersDeTravail>()),
      classe_(std::move(classe)) {
  for (const Fichier& f : fichiers) {
    FichiersDeTravail_->add(f.NomSource, f.NomDest, f.Modele);
  }
  // The list must hold at least one file: its first element is read without a test.
  classeur_ = fichiers.begin()->NomDest;
}

void QuestionBase::Prepare(automation::Ref<excel::Application>& iApplication,
                           const std::string& isPathDossier,
                           const std::optional<std::string>& isPathModele) {
  automation::OnError(
      [&] {
        sPathDossier = isPathDossier;
        // Without a model path the one from an earlier call stays.
        if (isPathModele) sPathModele = *isPathModele;
        PathDossierParDefaut_ = sPathDossier;
        oApplication = iApplication;
        // Folder and name are joined as they are, so the folder must end with its separator.
        oApplication->Workbooks()->Open(sPathDossier + classeur_);
        oApplication->Workbooks()->Item(classeur_)->Activate();
        ExtraPrepareSteps();
      },
      [&](const automation::Error& e) { LeveErreur(classe_, "Prepare", e); });
}

void QuestionBase::TestePoint() {
  try {
    automation::OnError(
        [&] {
          ComplementInfo_ = std::make_shared<k57260::ComplementInfo>();
          Check();
        },
        [&](const automation::Error& e) {
          switch (e.number()) {
            case automation::errors::kTypeMismatch:
            case automation::errors::kInvalidProcedureCall:
            case automation::errors::kOverflow:
              CauseErreur_ = "AA";
              return;
            default:
              LeveErreur(classe_, "TestePoint", e);
          }
        });
  } catch (const HandlerEscape& escape) {
    // Unwrapped outside `OnError`: thrown inside it, the error would become "AA" or take the
    // class's name.
    throw escape.error;
  }
}

void QuestionBase::Fermer() {
  oApplication.Reset();
  FichiersDeTravail_.Reset();
  ComplementInfo_.Reset();
  // The hook finds the application and both lists already released.
  ExtraFermerSteps();
}

}  // namespace k57260
