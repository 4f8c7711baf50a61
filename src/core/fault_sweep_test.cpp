// The fault sweep: for every exercise and each of the host's calls, every
// automation call the call makes fails in turn (type mismatch, object not set,
// an application error, the instance dying there), and every file operation it
// makes fails in turn. Each run must end with the host holding either its
// result or the injected error traced through the procedures it left, with the
// learner's own files untouched, and a new module on a fresh instance must then
// run the same exercise cleanly.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "automation/error.h"
#include "core/testing/exercise_host.h"
#include "questions/catalog.h"
#include "sim/excel/excel.h"

namespace k57260::testing {
namespace {

namespace sx = ::sim::excel;
namespace errors = automation::errors;
using automation::Error;

// Twenty bars: the ones the exercises use and a few more, above the eighteen
// that the restore puts back. Every bar costs the same calls, so more bars
// would only repeat them.
constexpr sx::ExcelOptions kExcel{.command_bar_count = 20};

enum class HostCall { kInitQuestion, kTestePoint, kFermer, kQuitter };
enum class Fault {
  kTypeMismatch,
  kObjectNotSet,
  kApplicationDefined,
  kInstanceGone,
  kFileOperation
};

const char* Name(HostCall call) {
  switch (call) {
    case HostCall::kInitQuestion:
      return "InitQuestion";
    case HostCall::kTestePoint:
      return "TestePoint";
    case HostCall::kFermer:
      return "Fermer";
    case HostCall::kQuitter:
      return "Quitter";
  }
  return "";
}

const char* Name(Fault fault) {
  switch (fault) {
    case Fault::kTypeMismatch:
      return "TypeMismatch";
    case Fault::kObjectNotSet:
      return "ObjectNotSet";
    case Fault::kApplicationDefined:
      return "ApplicationDefined";
    case Fault::kInstanceGone:
      return "InstanceGone";
    case Fault::kFileOperation:
      return "FileOperation";
  }
  return "";
}

// The error the host must see when the fault is not absorbed.
Error Injected(Fault fault) {
  const std::string excel(sx::kExcelSource);
  switch (fault) {
    case Fault::kTypeMismatch:
      return Error::TypeMismatch(excel);
    case Fault::kObjectNotSet:
      return Error::ObjectNotSet(excel);
    case Fault::kApplicationDefined:
      return Error::ApplicationDefined(
          excel, "Application-defined or object-defined error");
    case Fault::kInstanceGone:
      return Error::FromNumber(errors::kRpcServerUnavailable, excel);
    case Fault::kFileOperation:
      return Error::DeviceIoError();
  }
  return Error(0, "", "");
}

// The layers an error may carry out of each call, in the order the call's
// steps run (the integrity check and the module's own probes report codes, not
// errors). A question's check is the one place where a question's handler may
// let an error out without a layer, at any point of the check.
struct Phases {
  std::vector<std::vector<Layer>> layers;
  bool ordered = true;
};

Phases PhasesOf(HostCall call, int32_t question) {
  const Layer get_application{"Module", "GetApplication"};
  const Layer save{"Module", "SaveParamUser"};
  const Layer get_dir{"Module", "GetDir"};
  const Layer init{"Module", "InitQuestion"};
  const Layer nettoyage{"Module", "Nettoyage"};
  const Layer renomme{"Module", "Renomme"};
  const Layer prepare{QuestionClassName(question), "Prepare"};
  const Layer change_dir{"Module", "ChangeDir"};
  const Layer command_bars{"Module", "InitCommandBar"};
  const Layer check{QuestionClassName(question), "TestePoint"};
  const Layer quitter{"Module", "Quitter"};
  const Layer restore{"Module", "RestaureParamUser"};
  switch (call) {
    case HostCall::kInitQuestion:
      return {{{get_application},
               {save, get_dir},
               {save},
               {init},
               {nettoyage},
               {renomme},
               {prepare},
               {change_dir},
               {command_bars},
               {},
               {init}}};
    case HostCall::kTestePoint:
      return {{{check}, {}}, /*ordered=*/false};
    case HostCall::kFermer:
      return {{{nettoyage}, {}}};
    case HostCall::kQuitter:
      return {{{quitter, restore, change_dir}, {quitter, restore}, {quitter}}};
  }
  return {};
}

// The calls the host makes before `call`, in its order.
void RunBefore(ExerciseHost& host, HostCall call, int32_t question) {
  if (call == HostCall::kInitQuestion) return;
  host.InitQuestion(question);
  if (call == HostCall::kTestePoint) return;
  host.TestePoint();
  if (call == HostCall::kFermer) return;
  host.Fermer();
}

void Make(ExerciseHost& host, HostCall call, int32_t question) {
  switch (call) {
    case HostCall::kInitQuestion:
      return host.InitQuestion(question);
    case HostCall::kTestePoint:
      return host.TestePoint();
    case HostCall::kFermer:
      return host.Fermer();
    case HostCall::kQuitter:
      return host.Quitter();
  }
}

// How the runs of one sweep ended, for the record.
struct Tally {
  int runs = 0;
  int result = 0;         // the host got its result, the fault absorbed
  int module_code = 0;    // ErreurGenerale with the module's own code
  int question_code = 0;  // the question's check reported the failure itself
  int error = 0;          // the injected error reached the host
  std::map<std::string, int> codes;
};

struct SweepCase {
  int32_t question;
  HostCall call;
  Fault fault;
};

class FaultSweepTest : public ::testing::TestWithParam<SweepCase> {
 protected:
  FaultSweepTest() {
    host_.LayLearnerFiles();
    others_ = Snapshot(host_.Folder());
  }

  const SweepCase& c() const { return GetParam(); }
  int32_t question() const { return c().question; }

  // The exercise laid, a new module, and the host's calls before the swept
  // one made.
  void Ready() {
    host_.LayExercise(question());
    host_.NewModule();
    RunBefore(host_, c().call, question());
  }

  // What the swept call costs with no fault: its automation calls or file
  // operations; and what the exercise's check reports.
  void Measure() {
    Ready();
    // Held here: Quitter lets the instance go.
    std::shared_ptr<sx::Instance> instance;
    if (c().call != HostCall::kInitQuestion)
      instance = host_.Excel()->shared_instance();
    const int64_t calls_before = instance ? instance->call_count() : 0;
    host_.files().ClearLog();
    const Outcome o = host_.Attempt([&] { Make(host_, c().call, question()); });
    ASSERT_FALSE(o.error) << o.error->description();
    if (!instance) instance = host_.Excel()->shared_instance();
    steps_ = c().fault == Fault::kFileOperation
                 ? host_.files().log()
                 : instance->CallsSince(calls_before + 1);
    count_ = static_cast<int64_t>(steps_.size());
    ASSERT_NO_FATAL_FAILURE(Restart(baseline_));
  }

  // The module goes, the learner's machine ends its instances, the host lays
  // the exercise again and a new module runs it in the host's order on a fresh
  // instance; `checked` receives its check's outcome.
  void Restart(Outcome& checked) {
    host_.files().ClearFaults();
    host_.DropModule();
    host_.EndInstances();
    host_.LayExercise(question());
    host_.NewModule();
    const Outcome cycle = host_.Attempt([&] {
      host_.InitQuestion(question());
      checked = host_.Attempt([&] { host_.TestePoint(); });
      host_.Fermer();
      host_.Quitter();
    });
    ASSERT_FALSE(cycle.error)
        << cycle.error->source() << ": " << cycle.error->description();
    ASSERT_FALSE(checked.error)
        << checked.error->source() << ": " << checked.error->description();
  }

  // Makes the k-th call (or file operation) of the swept call fail.
  void Inject(int64_t k) {
    if (c().fault == Fault::kFileOperation) {
      host_.files().FailOperation(host_.files().count() + k,
                                  Injected(c().fault));
      return;
    }
    auto arm = [this, k](sx::SimApplication& app, int64_t offset) {
      if (c().fault == Fault::kInstanceGone) {
        std::weak_ptr<sx::SimApplication> weak = app.shared_from_this();
        app.instance().AtCall(offset + k, [weak] {
          if (auto dying = weak.lock()) dying->Kill();
        });
      } else {
        app.instance().FailCall(offset + k, Injected(c().fault));
      }
    };
    if (c().call == HostCall::kInitQuestion) {
      // The instance the call starts, before its first call; only that one.
      host_.OnExcelStarted([this, arm](sx::SimApplication& app) {
        arm(app, 0);
        host_.OnExcelStarted(nullptr);
      });
    } else {
      arm(*host_.Excel(), host_.Excel()->instance().call_count());
    }
  }

  // The error the host must get when the fault at step `k` is not absorbed.
  // A rename of a working file that fails is skipped by design; the file is
  // then missing when the question opens it.
  Error Expected(int64_t k) {
    if (c().fault == Fault::kFileOperation) {
      for (const Fichier& f : host_.ExerciseFiles(question())) {
        if (steps_[k - 1] != "Rename " + host_.Folder() + f.NomSource) continue;
        return Error::ApplicationDefined(
            sx::kExcelSource,
            "'" + host_.Folder() + f.NomDest +
                "' could not be found. Check the spelling of the file name, "
                "and verify that the file location is correct.");
      }
    }
    return Injected(c().fault);
  }

  // Judges what the host got; returns the error's layers when it got one.
  std::optional<std::vector<Layer>> Judge(const Outcome& o, int64_t k) {
    ++tally_.runs;
    const Error injected = Expected(k);
    if (o.error) {
      ++tally_.error;
      EXPECT_EQ(o.error->number(), injected.number());
      EXPECT_EQ(o.error->description(), injected.description());
      const ErrorTrace trace = TraceOf(o.error->source());
      EXPECT_EQ(trace.origin, injected.source()) << o.error->source();
      return trace.layers;
    }
    if (c().call != HostCall::kTestePoint) {
      ++tally_.result;
      return std::nullopt;
    }
    const std::string code = o.cause.value_or("");
    ++tally_.codes[(o.erreur_generale ? "general " : "question ") + code];
    if (o.erreur_generale == baseline_.erreur_generale &&
        o.cause == baseline_.cause) {
      ++tally_.result;
    } else if (o.erreur_generale) {
      ++tally_.module_code;
      // "AA" only for the errors that betray a broken check.
      if (code == "AA") {
        EXPECT_EQ(injected.number(), errors::kTypeMismatch);
      } else {
        EXPECT_TRUE(code == "AN" || code == "AM" || code == "%AL") << code;
      }
    } else {
      ++tally_.question_code;
    }
    return std::nullopt;
  }

  // Records the tally where the test's output keeps it.
  void Record() {
    std::ostringstream record;
    record << tally_.runs << " runs: " << tally_.result << " result, "
           << tally_.module_code << " module code, " << tally_.question_code
           << " question code, " << tally_.error << " error";
    for (const auto& [code, n] : tally_.codes)
      record << "; " << code << " x" << n;
    RecordProperty("outcomes", record.str());
    std::cout << "sweep " << question() << " " << Name(c().call) << " "
              << Name(c().fault) << ": " << record.str() << "\n";
  }

  ExerciseHost host_{kExcel};
  FolderSnapshot others_;  // the learner's own files
  // What the swept call does, in order: the members it calls or the file
  // operations it makes.
  std::vector<std::string> steps_;
  int64_t count_ = 0;
  Outcome baseline_;
  Tally tally_;
};

TEST_P(FaultSweepTest, EachCallFailsInTurn_TracedOrAbsorbedAndNothingLost) {
  ASSERT_NO_FATAL_FAILURE(Measure());
  if (count_ == 0) GTEST_SKIP() << "the call makes no such operation";
  const Phases phases = PhasesOf(c().call, question());
  size_t phase = 0;
  const std::set<std::string> working = host_.WorkingNames(question());
  for (int64_t k = 1; k <= count_ && !HasFailure(); ++k) {
    SCOPED_TRACE("fault at step " + std::to_string(k) + " of " +
                 std::to_string(count_) + ": " + steps_[k - 1]);
    Ready();
    Inject(k);
    const Outcome o = host_.Attempt([&] { Make(host_, c().call, question()); });
    if (const auto layers = Judge(o, k)) {
      size_t found = phases.ordered ? phase : 0;
      while (found < phases.layers.size() && phases.layers[found] != *layers)
        ++found;
      EXPECT_LT(found, phases.layers.size())
          << "source out of place: " << o.error->source();
      if (phases.ordered && found < phases.layers.size()) phase = found;
    }
    EXPECT_EQ(Without(Snapshot(host_.Folder()), working), others_);

    Outcome checked;
    ASSERT_NO_FATAL_FAILURE(Restart(checked));
    EXPECT_EQ(checked.erreur_generale, baseline_.erreur_generale);
    EXPECT_EQ(checked.cause, baseline_.cause);
    // No working file is left once the exercise is closed.
    EXPECT_EQ(Snapshot(host_.Folder()), others_);
  }
  Record();
}

std::vector<SweepCase> AllCases() {
  std::vector<SweepCase> cases;
  for (int32_t question : AvailableQuestions()) {
    for (HostCall call : {HostCall::kInitQuestion, HostCall::kTestePoint,
                          HostCall::kFermer, HostCall::kQuitter}) {
      for (Fault fault : {Fault::kTypeMismatch, Fault::kObjectNotSet,
                          Fault::kApplicationDefined, Fault::kInstanceGone,
                          Fault::kFileOperation}) {
        cases.push_back({question, call, fault});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Exercises, FaultSweepTest,
                         ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<SweepCase>& info) {
                           return std::to_string(info.param.question) + "_" +
                                  Name(info.param.call) + "_" +
                                  Name(info.param.fault);
                         });

}  // namespace
}  // namespace k57260::testing
