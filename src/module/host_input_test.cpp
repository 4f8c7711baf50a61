// Bad input from the host: learner folders the module cannot use, question
// numbers at the limits of a Long, calls out of the host's order, and an
// application object that is not the spreadsheet. Each gets a clear automation
// error (the one the sequences give it) or the module's result code, and the
// learner's own files stay as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/error.h"
#include "automation/object.h"
#include "core/api.h"
#include "module/testing/exercise_host.h"
#include "sim/files/file_system.h"
#include "word/word.h"

namespace k57260::testing {
namespace {

namespace fs = std::filesystem;
using automation::Error;

constexpr int32_t kQuestion = 804;

// `e` as it leaves the procedures `layers`, outermost first.
Error Through(const Error& e, std::initializer_list<Layer> layers) {
  std::string source = e.source();
  for (auto it = std::rbegin(layers); it != std::rend(layers); ++it)
    source = SourceText(it->classe, it->service, source);
  return e.WithSource(source);
}

void ExpectError(const Outcome& o, const Error& expected) {
  ASSERT_TRUE(o.error) << "no error; expected " << expected.number();
  EXPECT_EQ(o.error->number(), expected.number());
  EXPECT_EQ(o.error->source(), expected.source());
  EXPECT_EQ(o.error->description(), expected.description());
}

void ExpectNoError(const Outcome& o) {
  EXPECT_FALSE(o.error) << o.error->number() << " " << o.error->source() << ": "
                        << o.error->description();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

const Layer kNettoyage{"Module", "Nettoyage"};
const Layer kRenomme{"Module", "Renomme"};

class HostInputTest : public ::testing::Test {
 protected:
  HostInputTest() { host_.LayLearnerFiles(); }

  // The learner's own files and everything else in the folder, now.
  FolderSnapshot Others() {
    return Without(Snapshot(host_.Folder()), host_.WorkingNames(kQuestion));
  }

  ExerciseHost host_;
};

TEST_F(HostInputTest, LearnerFolderMissing_FileNotFoundFromRenommeNothingMade) {
  const FolderSnapshot before = Snapshot(host_.Folder());
  const std::string missing = host_.Folder() + "Absent/";
  host_.NewModule();
  ExpectError(host_.Attempt([&] { host_.InitQuestion(kQuestion, missing); }),
              Through(Error::FileNotFound(), {kRenomme}));
  // The host lets the module go: the question left open is closed.
  ExpectNoError(host_.Attempt([&] { host_.Quitter(); }));
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(Snapshot(host_.Folder()), before);
}

TEST_F(HostInputTest,
       LearnerFolderReadOnly_PermissionDeniedFromRenommeSourceKept) {
  host_.LayExercise(kQuestion);
  const FolderSnapshot before = Snapshot(host_.Folder());
  // A folder the learner may read but not change, as a write-protected share
  // is: its permissions say so, and since the owner of the test process may
  // pass over permissions, the file layer refuses every change of a file the
  // exercise touches as that share would.
  fs::permissions(
      host_.Folder(),
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
      fs::perm_options::remove);
  for (const std::string& name : host_.WorkingNames(kQuestion)) {
    for (auto operation :
         {sim::files::FileOperation::kSetAttr, sim::files::FileOperation::kKill,
          sim::files::FileOperation::kRename}) {
      host_.desktop().files().InjectFault(operation, host_.Folder() + name,
                                          Error::PermissionDenied(),
                                          /*always=*/true);
    }
  }
  host_.NewModule();
  ExpectError(host_.Attempt([&] { host_.InitQuestion(kQuestion); }),
              Through(Error::PermissionDenied(), {kRenomme}));
  ExpectNoError(host_.Attempt([&] { host_.Quitter(); }));
  EXPECT_EQ(Snapshot(host_.Folder()), before);
  fs::permissions(host_.Folder(), fs::perms::owner_write,
                  fs::perm_options::add);
}

TEST_F(HostInputTest, SourceFilesReadOnly_ExerciseRunsAndLeavesNothing) {
  const FolderSnapshot others = Others();
  host_.LayExercise(kQuestion);
  for (const std::string& name : host_.WorkingNames(kQuestion)) {
    if (fs::exists(host_.Folder() + name))
      fs::permissions(host_.Folder() + name, fs::perms::owner_write,
                      fs::perm_options::remove);
  }
  host_.NewModule();
  ExpectNoError(host_.Attempt([&] {
    host_.InitQuestion(kQuestion);
    host_.TestePoint();
    host_.Fermer();
    host_.Quitter();
  }));
  EXPECT_EQ(Snapshot(host_.Folder()), others);
}

// The folder is joined to the file names as it is given: a text that does not
// end with the separator names files beside the folder, an empty text names
// files in the current folder of the host's process, and a relative folder
// names other files for the spreadsheet (its own current folder) than for the
// module (the host's). Those files are the learner's and must stay. The number is stored all the same; a number
// without a class has no files to protect and fails in the cleanup.
TEST_F(HostInputTest,
       LearnerFolderNotEndingWithSeparator_ClearErrorNothingTouched) {
  const std::string beside = host_.Folder() + "Eleve";
  const std::string current = host_.Folder() + "Courant/";
  fs::create_directories(beside);
  fs::create_directories(current);
  host_.LayExercise(kQuestion, beside + "/");
  fs::create_directories(current + "Exercice/");
  host_.LayExercise(kQuestion, current + "Exercice/");
  WriteFile(beside + "Facture.xls", "a workbook of the learner's own");
  WriteFile(current + "Facture.xls", "another workbook of the learner's own");
  const fs::path was = fs::current_path();
  fs::current_path(current);
  struct Case {
    std::string folder;
    int32_t question;
    Error error;
  };
  const Case cases[] = {
      {beside, kQuestion,
       Through(Error::PathNotFound(), {{"Module", "InitQuestion"}})},
      {"", kQuestion,
       Through(Error::PathNotFound(), {{"Module", "InitQuestion"}})},
      {"Exercice/", kQuestion,
       Through(Error::PathNotFound(), {{"Module", "InitQuestion"}})},
      {"./Exercice/", kQuestion,
       Through(Error::PathNotFound(), {{"Module", "InitQuestion"}})},
      {beside, 800, Through(Error::ObjectNotSet(), {kNettoyage})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.folder + "\" " + std::to_string(c.question));
    const FolderSnapshot before = Snapshot(host_.Folder());
    host_.NewModule();
    ExpectError(
        host_.Attempt([&] { host_.InitQuestion(c.question, c.folder); }),
        c.error);
    EXPECT_EQ(host_.module().state().mlQuestion, c.question);
    EXPECT_TRUE(host_.module().state().moQuestion.IsNothing());
    // No question was left whose close could remove files beside the folder.
    ExpectError(host_.Attempt([&] { host_.Fermer(); }),
                Through(Error::ObjectNotSet(), {kNettoyage}));
    ExpectNoError(host_.Attempt([&] { host_.Quitter(); }));
    EXPECT_EQ(Snapshot(host_.Folder()), before);
  }
  fs::current_path(was);
}

// Windows takes '/' as a separator as well as its own: a folder the host
// writes with it at the end is the learner folder.
TEST_F(HostInputTest, LearnerFolderEndingWithForwardSlash_ExerciseRuns) {
  const FolderSnapshot others = Others();
  host_.LayExercise(kQuestion);
  std::string folder = host_.Folder();
  folder.back() = '/';
  host_.NewModule();
  ExpectNoError(host_.Attempt([&] {
    host_.InitQuestion(kQuestion, folder);
    host_.Fermer();
    host_.Quitter();
  }));
  EXPECT_EQ(Snapshot(host_.Folder()), others);
}

TEST_F(HostInputTest, QuestionWithoutClass_ObjectNotSetFromNettoyage) {
  for (int32_t number : {std::numeric_limits<int32_t>::min(), -1, 0, 800, 824,
                         std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(number);
    host_.LayExercise(kQuestion);
    const FolderSnapshot before = Snapshot(host_.Folder());
    host_.NewModule();
    ExpectError(host_.Attempt([&] { host_.InitQuestion(number); }),
                Through(Error::ObjectNotSet(), {kNettoyage}));
    EXPECT_EQ(host_.module().state().mlQuestion, number);
    EXPECT_FALSE(host_.module().ErreurGenerale());
    // The module acquired the instance and leaves it as it found it.
    ExpectNoError(host_.Attempt([&] { host_.Quitter(); }));
    EXPECT_TRUE(host_.application().IsNothing());
    EXPECT_EQ(Snapshot(host_.Folder()), before);
  }
}

// The host's calls out of its order: what the module answers to the last
// call of each sequence.
struct OrderCase {
  std::string name;
  std::vector<std::function<void(ExerciseHost&)>> before;
  std::function<void(ExerciseHost&)> call;
  std::optional<Error> error;
  // For a call that returns: the result the host then reads.
  bool erreur_generale = false;
  std::optional<std::string> cause;
};

void Init(ExerciseHost& h) {
  h.LayExercise(kQuestion);
  h.InitQuestion(kQuestion);
}
void Teste(ExerciseHost& h) { h.TestePoint(); }
void Ferme(ExerciseHost& h) { h.Fermer(); }
void Quitte(ExerciseHost& h) { h.Quitter(); }

TEST_F(HostInputTest, CallsOutOfOrder_ModuleCodeOrClearError) {
  const Error not_set = Error::ObjectNotSet();
  const OrderCase cases[] = {
      {"TestePoint before any InitQuestion",
       {},
       Teste,
       std::nullopt,
       true,
       "AM"},
      {"Fermer before any InitQuestion", {}, Ferme, std::nullopt},
      {"Quitter before any InitQuestion", {}, Quitte, std::nullopt},
      {"CauseErreur before any InitQuestion",
       {},
       [](ExerciseHost& h) { h.module().CauseErreur(); },
       not_set},
      {"BravoNuance before any InitQuestion",
       {},
       [](ExerciseHost& h) { h.module().BravoNuance(); },
       not_set},
      {"Complement before any InitQuestion",
       {},
       [](ExerciseHost& h) { h.module().Complement(); },
       not_set},
      {"Fermer twice", {Init, Ferme}, Ferme, Through(not_set, {kNettoyage})},
      {"TestePoint after Fermer",
       {Init, Ferme},
       Teste,
       std::nullopt,
       true,
       "AN"},
      {"Quitter twice",
       {Init, Ferme, Quitte},
       Quitte,
       Through(not_set, {{"Module", "Quitter"},
                         {"Module", "RestaureParamUser"},
                         {"Module", "ChangeDir"}})},
      {"TestePoint after Quitter",
       {Init, Ferme, Quitte},
       Teste,
       std::nullopt,
       true,
       "AM"},
      {"InitQuestion twice without Fermer",
       {Init},
       Init,
       std::nullopt,
       false,
       ""},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FolderSnapshot others = Others();
    host_.NewModule();
    for (const auto& step : c.before)
      ExpectNoError(host_.Attempt([&] { step(host_); }));
    const Outcome o = host_.Attempt([&] { c.call(host_); });
    if (c.error) {
      ExpectError(o, *c.error);
    } else {
      ExpectNoError(o);
      EXPECT_EQ(o.erreur_generale, c.erreur_generale);
      EXPECT_EQ(o.cause, c.cause);
    }
    // Whatever came before, the host can still close and leave, and only the
    // learner's own files remain.
    host_.Attempt([&] {
      host_.Fermer();
      host_.Quitter();
    });
    host_.DropModule();
    host_.EndInstances();
    EXPECT_EQ(Snapshot(host_.Folder()), others);
  }
}

// The templates-folder wait of InitQuestion gives the thread's messages their
// turn, and a host may call into the module from one of them. Each call meets
// a question created but not prepared yet; the start then goes on from the
// module's fields as that call left them, holding nothing of its own across
// the wait.
struct WaitCase {
  std::string name;
  std::function<void(ExerciseHost&)> call;
  // What the call made during the wait raised, or the results it left.
  std::optional<Error> call_error;
  bool erreur_generale = false;
  std::optional<std::string> cause;
  // What the interrupted InitQuestion then raised.
  std::optional<Error> init_error;
};

TEST_F(HostInputTest, CallDuringTemplatesFolderWait_ClearOutcomeNothingLost) {
  const Error not_set = Error::ObjectNotSet();
  const WaitCase cases[] = {
      // The exercise workbook is not open yet: the integrity check's letter.
      {"TestePoint", Teste, std::nullopt, true, "C", std::nullopt},
      {"Fermer", Ferme, std::nullopt, false, std::nullopt,
       Through(not_set, {kNettoyage})},
      {"Quitter", Quitte, std::nullopt, false, std::nullopt,
       Through(not_set, {kNettoyage})},
      {"InitQuestion", [](ExerciseHost& h) { h.InitQuestion(kQuestion); },
       std::nullopt, false, "", Through(Error::FileNotFound(), {kRenomme})},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FolderSnapshot others = Others();
    host_.NewModule();
    host_.LayExercise(kQuestion);
    std::optional<Outcome> during;
    host_.desktop().messages().Post(
        [&] { during = host_.Attempt([&] { c.call(host_); }); });
    const Outcome init = host_.Attempt([&] { host_.InitQuestion(kQuestion); });
    ASSERT_TRUE(during) << "the call never ran during the wait";
    if (c.call_error) {
      ExpectError(*during, *c.call_error);
    } else {
      ExpectNoError(*during);
      EXPECT_EQ(during->erreur_generale, c.erreur_generale);
      EXPECT_EQ(during->cause, c.cause);
    }
    if (c.init_error) {
      ExpectError(init, *c.init_error);
    } else {
      ExpectNoError(init);
    }
    // The start acquired the instance and took the drawing lock; however the
    // call in between went, the window draws again.
    EXPECT_EQ(host_.desktop().windows().DrawingLock(), 0u);
    // However the start ended, the host can close and leave, and the
    // learner's own files are as they were (a start that failed early leaves
    // the source files the host laid).
    host_.Attempt([&] {
      host_.Fermer();
      host_.Quitter();
    });
    host_.DropModule();
    host_.EndInstances();
    EXPECT_EQ(Without(Snapshot(host_.Folder()), host_.WorkingNames(kQuestion)),
              others);
  }
}

TEST_F(HostInputTest, ApplicationNotTheSpreadsheet_TypeMismatchNothingStarted) {
  host_.LayExercise(kQuestion);
  const FolderSnapshot before = Snapshot(host_.Folder());
  host_.NewModule();
  struct Case {
    std::string name;
    automation::Ref<automation::Object> object;
  };
  const Case cases[] = {
      {"the word processor",
       host_.desktop().objects().CreateObject(word::kApplicationClass)},
      {"another module",
       std::make_shared<Module>(host_.platform(),
                                [](int32_t) { return nullptr; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.application() = c.object;
    host_.handle() = 0;
    ExpectError(host_.Attempt([&] { host_.InitQuestion(kQuestion); }),
                Error::TypeMismatch());
    EXPECT_TRUE(
        host_.desktop().objects().Running(::excel::kApplicationClass).empty());
    EXPECT_EQ(Snapshot(host_.Folder()), before);
  }
}

// An instance the host hands over that cannot be used, because it died or
// because the window handle given with it is not its window: the module quits
// what still answers and starts an instance of its own.
TEST_F(HostInputTest, ApplicationUnusable_ReplacedByANewInstance) {
  struct Case {
    std::string name;
    std::function<void(ExerciseHost&)> spoil;
  };
  const Case cases[] = {
      {"the instance died", [](ExerciseHost& h) { h.Excel()->Kill(); }},
      {"the handle is not its window", [](ExerciseHost& h) { h.handle() = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.NewModule();
    Init(host_);
    host_.Fermer();
    const automation::Ref<automation::Object> old = host_.application();
    const std::shared_ptr<sim::excel::SimApplication> old_excel = host_.Excel();
    c.spoil(host_);
    const FolderSnapshot others = Others();
    const Outcome o = host_.Attempt([&] {
      Init(host_);
      host_.TestePoint();
    });
    ExpectNoError(o);
    EXPECT_FALSE(o.erreur_generale);
    EXPECT_FALSE(automation::SameObject(host_.application(), old));
    EXPECT_EQ(old_excel->instance().state(), sim::excel::InstanceState::kGone);
    EXPECT_NE(host_.handle(), 0);
    ExpectNoError(host_.Attempt([&] {
      host_.Fermer();
      host_.Quitter();
    }));
    EXPECT_EQ(Snapshot(host_.Folder()), others);
    host_.DropModule();
    host_.EndInstances();
  }
}

}  // namespace
}  // namespace k57260::testing
