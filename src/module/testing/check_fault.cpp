#include "module/testing/check_fault.h"

#include <functional>
#include <set>
#include <vector>

#include "module/testing/exercise_host.h"
#include "sim/excel/excel.h"

namespace k57260::testing {
namespace {

bool SameView(const HostView& a, const HostView& b) {
  if (a.error.has_value() != b.error.has_value()) return false;
  if (a.error && (a.error->number() != b.error->number() ||
                  a.error->source() != b.error->source() ||
                  a.error->description() != b.error->description()))
    return false;
  return a.erreur_generale == b.erreur_generale && a.cause == b.cause;
}

// `call` on a fresh host with `question` open; `arm` runs on the instance
// just before it.
HostView Run(int32_t question, OpenCall call,
             const std::function<void(sim::excel::Instance&)>& arm,
             std::vector<std::string>* calls = nullptr) {
  ExerciseHost host;
  host.LayExercise(question);
  host.NewModule();
  host.InitQuestion(question);
  const std::shared_ptr<sim::excel::SimApplication> excel = host.Excel();
  sim::excel::Instance& instance = excel->instance();
  instance.ClearCallLog();
  arm(instance);
  const Outcome o = host.Attempt([&] {
    call == OpenCall::kTestePoint ? host.TestePoint() : host.Fermer();
  });
  if (calls) *calls = instance.calls();
  return HostView{o.error, o.erreur_generale, o.cause};
}

}  // namespace

std::optional<CallFault> FirstTellingFault(int32_t question, OpenCall call,
                                           const automation::Error& injected) {
  std::vector<std::string> calls;
  const HostView clean = Run(
      question, call, [](sim::excel::Instance&) {}, &calls);
  std::set<std::string> tried;
  for (const std::string& member : calls) {
    if (!tried.insert(member).second) continue;
    const HostView view =
        Run(question, call, [&](sim::excel::Instance& instance) {
          instance.FailMember(member, injected);
        });
    if (!SameView(view, clean)) return CallFault{member, view};
  }
  return std::nullopt;
}

void LayExerciseIn(int32_t question, const std::string& folder) {
  ExerciseHost host;
  host.LayExercise(question, folder);
}

}  // namespace k57260::testing
