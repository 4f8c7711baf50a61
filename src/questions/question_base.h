// What every question class shares: its fields, the five read-only properties,
// the working files declared at construction, the common body of `Prepare`, the
// error frame of `TestePoint` and `Fermer`. A class adds only its own steps
// through the three hooks. The question object owns its lists and its
// references; the application belongs to the module that hands it over.
#ifndef K57260_QUESTIONS_QUESTION_BASE_H_
#define K57260_QUESTIONS_QUESTION_BASE_H_

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "automation/error.h"
#include "automation/object.h"
#include "core/lists.h"
#include "excel/application.h"
#include "questions/question.h"

namespace k57260 {

class QuestionBase : public Question {
 public:
  // Implementations of the Question interface.
  automation::Ref<k57260::ComplementInfo> ComplementInfo() override {
    return ComplementInfo_;
  }
  automation::Ref<k57260::FichiersDeTravail> FichiersDeTravail() override {
    return FichiersDeTravail_;
  }
  std::string PathDossierParDefaut() override { return PathDossierParDefaut_; }
  bool BravoNuance() override { return BravoNuance_; }
  std::string CauseErreur() override { return CauseErreur_; }

  // Keeps the paths and the application, opens the exercise workbook (the first
  // working file) from the working folder and activates it by name, then runs
  // the class's extra steps. Any error leaves re-raised with the class's name
  // and "Prepare"; nothing already done is undone.
  void Prepare(
      automation::Ref<excel::Application>& iApplication,
      const std::string& isPathDossier,
      const std::optional<std::string>& isPathModele = std::nullopt) final;
  // Starts a new, empty ComplementInfo and runs the class's check. Errors 13, 5
  // and 6 set "AA" and return; any other leaves re-raised with the class's name
  // and "TestePoint". An error raised inside a handler of the class's own
  // leaves unchanged. The results of the previous check are never cleared.
  void TestePoint() final;
  // Releases oApplication, FichiersDeTravail and ComplementInfo in this order,
  // then runs the class's extra step. No error frame.
  void Fermer() final;

 protected:
  // `classe` is the class's own name ("Question0804"), used in error sources;
  // `fichiers` are its working files in order, the first being the exercise
  // workbook.
  QuestionBase(std::string classe, std::initializer_list<Fichier> fichiers);

  // The class's own steps at the end of Prepare, still inside its error frame.
  virtual void ExtraPrepareSteps() {}
  // The class's check, inside the common frame of TestePoint.
  virtual void Check() = 0;
  // The class's own step after the references are released in Fermer.
  virtual void ExtraFermerSteps() {}

  // A stretch of the check whose errors go to a handler of the class's own
  // instead of the common one: runs `body`, and on an automation error runs
  // `handler(error)`. What the handler raises is not caught again by any trap
  // of TestePoint: it leaves unchanged.
  template <class F, class H>
  void Redirect(F&& body, H&& handler) {
    try {
      std::forward<F>(body)();
    } catch (const automation::Error& e) {
      AsHandler([&] { std::forward<H>(handler)(e); });
    }
  }
  // Runs `steps` as a handler does: an automation error they raise leaves
  // TestePoint unchanged, past every trap.
  template <class F>
  void AsHandler(F&& steps) {
    try {
      std::forward<F>(steps)();
    } catch (const automation::Error& e) {
      throw HandlerEscape{e};
    }
  }

  // The fields, in the order of the contract. The five that back a property of
  // the same name carry a trailing underscore.
  automation::Ref<excel::Application> oApplication;
  automation::Ref<k57260::FichiersDeTravail> FichiersDeTravail_;
  std::string CauseErreur_;
  bool BravoNuance_ = false;
  std::string sPathDossier;
  std::string sPathModele;
  std::string PathDossierParDefaut_;
  automation::Ref<k57260::ComplementInfo> ComplementInfo_;

 private:
  // Carries an error out of a handler past the traps of TestePoint; not an
  // automation::Error, so that no trap takes it for one.
  struct HandlerEscape {
    automation::Error error;
  };

  std::string classe_;
  std::string classeur_;  // the exercise workbook's name
};

}  // namespace k57260

#endif  // K57260_QUESTIONS_QUESTION_BASE_H_
