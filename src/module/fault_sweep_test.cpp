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
#include "module/testing/exercise_host.h"
#include "questions/catalog.h"
#include "sim/excel/excel.h"

namespace k57260::testing {
namespace {

namespace sx = ::sim::excel;
namespace errors = automation::errors;
using automation::Error;

// The bars the exercises use (the first seven of the built-in set): every bar
// costs the same calls, so more bars would only repeat them.
constexpr sx::ExcelOptions kExcel{.command_bar_count = 7};

// Under the sanitizers, and under Wine, a run costs several times as much:
// there each call fails once, the four kinds of fault taking turns from one
// call to the next, while the plain Linux build fails every call with every
// kind.
#if defined(__SANITIZE_ADDRESS__) || defined(_WIN32)
constexpr bool kKindsTakeTurns = true;
#else
constexpr bool kKindsTakeTurns = false;
#endif

// The host's calls in its order, and two that a session also makes: the start
// of the next exercise on the same module and instance, and Quitter with the
// question still open.
enum class HostCall {
  kInitQuestion,
  kTestePoint,
  kFermer,
  kQuitter,
  kNextInitQuestion,
  kQuitterQuestionOpen
};
// The four faults of automation calls first: they take turns by their number.
enum class Fault {
  kTypeMismatch = 0,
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
    case HostCall::kNextInitQuestion:
      return "NextInitQuestion";
    case HostCall::kQuitterQuestionOpen:
      return "QuitterQuestionOpen";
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
  // The start of the next exercise skips the acquisition.
  const std::vector<std::vector<Layer>> acquisition = {
      {get_application}, {save, get_dir}, {save}};
  const std::vector<std::vector<Layer>> start = {
      {init},       {nettoyage},    {renomme}, {prepare},
      {change_dir}, {command_bars}, {},        {init}};
  switch (call) {
    case HostCall::kInitQuestion: {
      Phases phases{acquisition};
      phases.layers.insert(phases.layers.end(), start.begin(), start.end());
      return phases;
    }
    case HostCall::kNextInitQuestion:
      return {start};
    case HostCall::kTestePoint:
      return {{{check}, {}}, /*ordered=*/false};
    case HostCall::kFermer:
      return {{{nettoyage}, {}}};
    case HostCall::kQuitter:
      return {{{quitter, restore, change_dir}, {quitter, restore}, {quitter}}};
    case HostCall::kQuitterQuestionOpen:
      return {{{quitter, nettoyage},
               {quitter},
               {quitter, restore, change_dir},
               {quitter, restore},
               {quitter}}};
  }
  return {};
}

// The calls the host makes before `call`, in its order.
void RunBefore(ExerciseHost& host, HostCall call, int32_t question) {
  if (call == HostCall::kInitQuestion) return;
  host.InitQuestion(question);
  if (call == HostCall::kTestePoint) return;
  host.TestePoint();
  if (call == HostCall::kFermer || call == HostCall::kQuitterQuestionOpen)
    return;
  host.Fermer();
  // The next exercise is the same one, laid again.
  if (call == HostCall::kNextInitQuestion) host.LayExercise(question);
}

void Make(ExerciseHost& host, HostCall call, int32_t question) {
  switch (call) {
    case HostCall::kInitQuestion:
    case HostCall::kNextInitQuestion:
      return host.InitQuestion(question);
    case HostCall::kTestePoint:
      return host.TestePoint();
    case HostCall::kFermer:
      return host.Fermer();
    case HostCall::kQuitter:
    case HostCall::kQuitterQuestionOpen:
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
};

class FaultSweepTest : public ::testing::TestWithParam<SweepCase> {
 protected:
  FaultSweepTest() {
    host_.LayLearnerFiles();
    others_ = Snapshot(host_.Folder());
  }

  int32_t question() const { return GetParam().question; }
  HostCall call() const { return GetParam().call; }

  // The exercise laid, a new module, and the host's calls before the swept
  // one made.
  void Ready() {
    host_.LayExercise(question());
    host_.NewModule();
    RunBefore(host_, call(), question());
  }

  // What the swept call does with no fault: the members it calls and the file
  // operations it makes, in order; and what the exercise's check reports.
  void Measure() {
    Ready();
    // Held here: Quitter lets the instance go.
    std::shared_ptr<sx::Instance> instance;
    if (call() != HostCall::kInitQuestion)
      instance = host_.Excel()->shared_instance();
    const int64_t calls_before = instance ? instance->call_count() : 0;
    host_.files().ClearLog();
    const Outcome o = host_.Attempt([&] { Make(host_, call(), question()); });
    ASSERT_FALSE(o.error) << o.error->description();
    if (!instance) instance = host_.Excel()->shared_instance();
    members_ = instance->CallsSince(calls_before + 1);
    operations_ = host_.files().log();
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

  // What fails at step `k` of the swept call: the member called, or the file
  // operation.
  const std::string& Step(Fault fault, int64_t k) const {
    return (fault == Fault::kFileOperation ? operations_ : members_)[k - 1];
  }

  // Makes step `k` of the swept call fail.
  void Inject(Fault fault, int64_t k) {
    if (fault == Fault::kFileOperation) {
      host_.files().FailOperation(host_.files().count() + k, Injected(fault));
      return;
    }
    auto arm = [fault, k](sx::SimApplication& app, int64_t offset) {
      if (fault == Fault::kInstanceGone) {
        std::weak_ptr<sx::SimApplication> weak = app.shared_from_this();
        app.instance().AtCall(offset + k, [weak] {
          if (auto dying = weak.lock()) dying->Kill();
        });
      } else {
        app.instance().FailCall(offset + k, Injected(fault));
      }
    };
    if (call() == HostCall::kInitQuestion) {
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
  Error Expected(Fault fault, int64_t k) {
    if (fault == Fault::kFileOperation) {
      for (const Fichier& f : host_.ExerciseFiles(question())) {
        if (Step(fault, k) != "Rename " + host_.Folder() + f.NomSource)
          continue;
        return Error::ApplicationDefined(
            sx::kExcelSource,
            "'" + host_.Folder() + f.NomDest +
                "' could not be found. Check the spelling of the file name, "
                "and verify that the file location is correct.");
      }
    }
    return Injected(fault);
  }

  // Judges what the host got; returns the error's layers when it got one.
  std::optional<std::vector<Layer>> Judge(Fault fault, int64_t k,
                                          const Outcome& o, Tally& tally) {
    ++tally.runs;
    const Error expected = Expected(fault, k);
    if (o.error) {
      ++tally.error;
      EXPECT_EQ(o.error->number(), expected.number());
      EXPECT_EQ(o.error->description(), expected.description());
      const ErrorTrace trace = TraceOf(o.error->source());
      EXPECT_EQ(trace.origin, expected.source()) << o.error->source();
      return trace.layers;
    }
    if (call() != HostCall::kTestePoint) {
      ++tally.result;
      return std::nullopt;
    }
    const std::string code = o.cause.value_or("");
    ++tally.codes[(o.erreur_generale ? "general " : "question ") + code];
    if (o.erreur_generale == baseline_.erreur_generale &&
        o.cause == baseline_.cause) {
      ++tally.result;
    } else if (o.erreur_generale) {
      ++tally.module_code;
      // "AA" only for the errors that betray a broken check.
      if (code == "AA") {
        EXPECT_EQ(expected.number(), errors::kTypeMismatch);
      } else {
        EXPECT_TRUE(code == "AN" || code == "AM" || code == "%AL") << code;
      }
    } else {
      ++tally.question_code;
    }
    return std::nullopt;
  }

  // Every step of the swept call fails with `fault` in turn.
  void Sweep(Fault fault) {
    const int64_t count = static_cast<int64_t>(
        (fault == Fault::kFileOperation ? operations_ : members_).size());
    if (count == 0) return;  // the call makes no such step
    const Phases phases = PhasesOf(call(), question());
    // A fault raises at its step, so the layers follow the steps' order; an
    // instance that dies there makes some later call fail instead, in any
    // procedure after it.
    const bool ordered = phases.ordered && fault != Fault::kInstanceGone;
    size_t phase = 0;
    const std::set<std::string> working = host_.WorkingNames(question());
    Tally tally;
    for (int64_t k = 1; k <= count && !HasFailure(); ++k) {
      if (kKindsTakeTurns && fault != Fault::kFileOperation &&
          k % 4 != static_cast<int64_t>(fault)) {
        continue;
      }
      SCOPED_TRACE(std::string(Name(fault)) + " at step " + std::to_string(k) +
                   " of " + std::to_string(count) + ": " + Step(fault, k));
      Ready();
      Inject(fault, k);
      const Outcome o = host_.Attempt([&] { Make(host_, call(), question()); });
      if (const auto layers = Judge(fault, k, o, tally)) {
        size_t found = ordered ? phase : 0;
        while (found < phases.layers.size() && phases.layers[found] != *layers)
          ++found;
        EXPECT_LT(found, phases.layers.size())
            << "source out of place: " << o.error->source();
        if (ordered && found < phases.layers.size()) phase = found;
      }
      EXPECT_EQ(Without(Snapshot(host_.Folder()), working), others_);
      // The host goes on as it would: it reads the results, closes the
      // question and leaves. Each may fail, but only with an automation error,
      // and none may touch the learner's files.
      host_.Attempt([&] { host_.module().BravoNuance(); });
      host_.Attempt([&] { host_.module().Complement(); });
      host_.Attempt([&] { host_.Fermer(); });
      host_.Attempt([&] { host_.Quitter(); });
      EXPECT_EQ(Without(Snapshot(host_.Folder()), working), others_);

      Outcome checked;
      ASSERT_NO_FATAL_FAILURE(Restart(checked));
      EXPECT_EQ(checked.erreur_generale, baseline_.erreur_generale);
      EXPECT_EQ(checked.cause, baseline_.cause);
      // No working file is left once the exercise is closed.
      EXPECT_EQ(Snapshot(host_.Folder()), others_);
    }
    Record(fault, tally);
  }

  // Keeps the tally where the test's output and report keep it.
  void Record(Fault fault, const Tally& tally) {
    std::ostringstream record;
    record << tally.runs << " runs: " << tally.result << " result, "
           << tally.module_code << " module code, " << tally.question_code
           << " question code, " << tally.error << " error";
    for (const auto& [code, n] : tally.codes)
      record << "; " << code << " x" << n;
    RecordProperty(Name(fault), record.str());
    std::cout << "sweep " << question() << " " << Name(call()) << " "
              << Name(fault) << ": " << record.str() << "\n";
  }

  ExerciseHost host_{kExcel};
  FolderSnapshot others_;  // the learner's own files
  // What the swept call does, in order.
  std::vector<std::string> members_;
  std::vector<std::string> operations_;
  Outcome baseline_;
};

TEST_P(FaultSweepTest, EachStepFailsInTurn_TracedOrAbsorbedAndNothingLost) {
  ASSERT_NO_FATAL_FAILURE(Measure());
  for (Fault fault :
       {Fault::kTypeMismatch, Fault::kObjectNotSet, Fault::kApplicationDefined,
        Fault::kInstanceGone, Fault::kFileOperation}) {
    Sweep(fault);
  }
}

// Found by the sweep: a start that fails once the instance is acquired leaves
// drawing locked in its main window, so the learner faces a window that no
// longer draws. Whatever becomes of InitQuestion, the window must draw again.
TEST(FaultSweepFindingTest,
     InitQuestionFailsAfterAcquiring_WindowDrawsAgain) {
  ExerciseHost host(kExcel);
  host.LayExercise(804);
  host.NewModule();
  host.OnExcelStarted([](sx::SimApplication& app) {
    app.instance().FailMember("CommandBars.Count",
                              Injected(Fault::kTypeMismatch));
  });
  const Outcome o = host.Attempt([&] { host.InitQuestion(804); });
  ASSERT_TRUE(o.error);
  EXPECT_EQ(TraceOf(o.error->source()).layers,
            (std::vector<Layer>{{"Module", "SaveParamUser"}}));
  EXPECT_NE(host.desktop().windows().DrawingLock(),
            host.Excel()->main_window());
}

std::vector<SweepCase> AllCases() {
  std::vector<SweepCase> cases;
  for (int32_t question : AvailableQuestions()) {
    for (HostCall call :
         {HostCall::kInitQuestion, HostCall::kTestePoint, HostCall::kFermer,
          HostCall::kQuitter, HostCall::kNextInitQuestion,
          HostCall::kQuitterQuestionOpen}) {
      cases.push_back({question, call});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Exercises, FaultSweepTest,
                         ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<SweepCase>& info) {
                           return std::to_string(info.param.question) + "_" +
                                  Name(info.param.call);
                         });

}  // namespace
}  // namespace k57260::testing
