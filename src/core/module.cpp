#include "core/module.h"

#include <utility>

#include "application/closing.h"
#include "automation/error.h"
#include "automation/trap.h"
#include "automation/variant.h"
#include "core/api.h"
#include "core/lists.h"
#include "excel/workbook.h"
#include "excel/workbooks.h"
#include "questions/question.h"

namespace k57260 {
namespace {

// The code a question writes when its own check broke down.
constexpr std::string_view kCodeVerificationEchouee = "AA";

// Runs steps of a module procedure under a trap that re-raises with the
// module's layer
// ("Module" and the procedure's name) in the source text.
template <class F>
void ReRaise(std::string_view service, F&& steps) {
  automation::OnError(std::forward<F>(steps), [&](const automation::Error& e) {
    LeveErreur(kClasseModule, service, e);
  });
}

}  // namespace

Module::Module(win32::Platform& platform, QuestionFactory create_question)
    : platform_(platform), create_question_(std::move(create_question)) {}

Module::~Module() {
  if (!state_.moQuestion) return;
  // Termination has no caller to report to: a failing Fermer is deliberately
  // swallowed, and the question is released all the same.
  try {
    state_.moQuestion->Fermer();
  } catch (...) {
  }
  state_.moQuestion.Reset();
}

bool Module::BravoNuance() {
  return automation::AtBoundary(
      [&] { return state_.moQuestion->BravoNuance(); });
}

automation::Ref<host::ComplementInfo> Module::Complement() {
  return automation::AtBoundary([&]() -> automation::Ref<host::ComplementInfo> {
    return state_.moQuestion->ComplementInfo();
  });
}

std::string Module::CauseErreur() {
  return automation::AtBoundary([&] {
    return state_.mbErreurGenerale ? state_.msCauseErreur
                                   : state_.moQuestion->CauseErreur();
  });
}

bool Module::ErreurGenerale() { return state_.mbErreurGenerale; }

void Module::Fermer() {
  // No test of whether a question is active: closing with none fails in the
  // cleanup.
  automation::AtBoundary([&] { FermeQuestion(state_, platform_); });
}

void Module::InitQuestion(int32_t ilQuestion, const std::string& isPathDossier,
                          automation::Ref<automation::Object>& ioApplication,
                          int32_t& ioHandleLogiciel,
                          std::optional<std::string> isPathModele) {
  automation::AtBoundary([&] {
    // 1. The learner folder as given; the host's templates folder is never
    // used.
    const std::string path_dossier = isPathDossier;

    ReRaise("InitQuestion", [&] {
      // 5. Question creation.
      CreeQuestion(ilQuestion);
      // 6.
      state_.msPathDossier = path_dossier;
    });

    // 10. Errors of Prepare arrive already re-raised by the question; no layer
    // is added.
    PrepareQuestion(path_dossier, state_.msPathModele);
    // 11. The question's default folder is read once Prepare has run; making
    // it the application's current folder belongs to the environment steps.
    state_.moQuestion->PathDossierParDefaut();

    ReRaise("InitQuestion", [&] {
      // 18.
      ActiveClasseur();
    });
  });
}

void Module::Quitter(automation::Ref<automation::Object>& ioApplication,
                     int32_t& ioHandleLogiciel) {
  automation::AtBoundary([&] {
    ReRaise("Quitter", [&] {
      // 1. A question the host left open is closed first.
      if (state_.moQuestion) FermeQuestion(state_, platform_);
      // 3. In every case the module lets the application go.
      state_.moApplication.Reset();
    });
  });
}

void Module::TestePoint() {
  automation::AtBoundary([&] {
    // 1. Only the flag is reset: the codes of an earlier check stay until
    // overwritten.
    state_.mbErreurGenerale = false;
    // 5. Result mapping.
    AppliqueResultat();
  });
}

void Module::CreeQuestion(int32_t ilQuestion) {
  state_.mlQuestion = ilQuestion;
  const bool has_class =
      ilQuestion >= kPremiereQuestion && ilQuestion <= kDerniereQuestion;
  state_.moQuestion =
      has_class ? automation::Ref<Question>(create_question_(ilQuestion))
                : nullptr;
}

void Module::PrepareQuestion(const std::string& path_dossier,
                             const std::string& path_modele) {
  Question& q = *state_.moQuestion;
  // The question may replace the reference; the module adopts it only once
  // Prepare has returned, as a by-reference argument is copied back after the
  // call.
  automation::Ref<excel::Application> application = state_.moApplication;
  q.Prepare(application, path_dossier, path_modele);
  state_.moApplication = std::move(application);
}

void Module::ActiveClasseur() {
  const std::string nom =
      state_.moQuestion->FichiersDeTravail()->Item(1).NomDest;
  state_.moApplication->App()
      ->Workbooks()
      ->Item(automation::Variant(nom))
      ->Activate();
}

void Module::AppliqueResultat() {
  // No trap of its own: errors the question re-raised reach the host unchanged.
  Question& q = *state_.moQuestion;
  q.TestePoint();
  if (q.CauseErreur() == kCodeVerificationEchouee) {
    state_.mbErreurGenerale = true;
    state_.msCauseErreur = std::string(kCodeVerificationEchouee);
  } else {
    state_.mbErreurGenerale = false;
  }
}

}  // namespace k57260
