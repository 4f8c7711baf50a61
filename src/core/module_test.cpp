/*
 * Exercises the host-facing module from creating a question, through checking it, to closing it,
 * with doubles in place of the application, the questions and the platform. The fixture gives the
 * module a factory that builds a recording question, lets the test configure it, and keeps a
 * shared reference for later inspection. Tests place the application directly in the module's
 * state, call the module as the host would, then compare the recorded calls, the state and the
 * complete error. The layers in an error's source text show which procedure re-raised it. Closing
 * tests use a second module, whose platform doubles tolerate calls.
 */
#include "core/module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/error.h"
#include "core/lists.h"
#include "core/testing/excel_doubles.h"
#include "core/testing/platform_doubles.h"
#include "excel/application.h"
#include "excel/workbooks.h"
#include "questions/question.h"
#include "win32/platform.h"

namespace k57260 {
namespace {

using automation::Error;
using automation::Ref;
using automation::Variant;
using ::testing::NiceMock;

// Open workbooks by name, with the application's error for a name that is not
// open.
class WorkbooksDouble : public excel::Workbooks {
 public:
  // The key is the name that Item looks up, so a test decides which workbooks count as open by
  // filling this map.
  std::map<std::string, std::shared_ptr<NiceMock<testing::MockWorkbook>>> open;

  int32_t Count() override { return static_cast<int32_t>(open.size()); }
  Ref<excel::Workbook> Item(const Variant& index) override {
    // The module looks workbooks up by name, so the index is read as a string. A missing name
    // raises error 9 with the application's own source text, which sets it apart from the list's
    // error 9.
    auto it = open.find(index.string());
    if (it == open.end())
      throw Error::SubscriptOutOfRange("Microsoft Office Excel");
    return it->second;
  }
  // The module is expected to activate a workbook that is already open. Opening or adding one
  // would raise an internal error instead of quietly succeeding.
  Ref<excel::Workbook> Open(const std::string&) override { throw NotUsed(); }
  Ref<excel::Workbook> Add() override { throw NotUsed(); }

 private:
  static automation::InternalError NotUsed() {
    return automation::InternalError("not used by the module");
  }
};

class WindowsDouble : public excel::Windows {
 public:
  int32_t Count() override { return 1; }
};

// An application that is itself (App), with open workbooks and, once it
// answers, windows.
class ApplicationDouble
    : public testing::MockApplication,
      public std::enable_shared_from_this<ApplicationDouble> {
 public:
  // The lambdas call shared_from_this when App is invoked, not during construction, when no shared
  // pointer owns the object yet. The double must therefore be created with make_shared.
  ApplicationDouble() {
    ON_CALL(*this, App()).WillByDefault([this] {
      return Ref<excel::Application>(shared_from_this());
    });
    ON_CALL(*this, Workbooks()).WillByDefault([this] {
      return Ref<excel::Workbooks>(books);
    });
  }

  // A workbook named `name` among the open ones.
  NiceMock<testing::MockWorkbook>& OpenBook(const std::string& name) {
    // A second call with the same name replaces the earlier mock, so a reference obtained before
    // is no longer valid unless something else holds that book. Set expectations on the reference
    // returned last.
    auto& book = books->open[name];
    book = std::make_shared<NiceMock<testing::MockWorkbook>>();
    return *book;
  }

  // The instance answers the probe of whether it still responds.
  void Answers() {
    ON_CALL(*this, Windows()).WillByDefault([] {
      return Ref<excel::Windows>(std::make_shared<WindowsDouble>());
    });
  }

  std::shared_ptr<WorkbooksDouble> books = std::make_shared<WorkbooksDouble>();
};

// A question of the contract whose behaviour each test chooses. It records the
// calls the module makes, in order, and what Prepare received.
class QuestionDouble : public Question {
 public:
  // The default list has one working file whose destination name matches the workbook the fixture
  // opens, so InitQuestion can run to its end without further setup.
  explicit QuestionDouble(int32_t number) : number(number) {
    files->add("0572" + std::to_string(number) + ".xls", "Facture.xls", false);
  }

  // This read, like BravoNuance and CauseErreur below, is not recorded, so the exact call lists in
  // the tests cover just the steps whose order matters.
  Ref<k57260::ComplementInfo> ComplementInfo() override { return complement; }
  Ref<k57260::FichiersDeTravail> FichiersDeTravail() override {
    calls.push_back("FichiersDeTravail");
    return files;
  }
  std::string PathDossierParDefaut() override {
    calls.push_back("PathDossierParDefaut");
    return prepared_dossier;
  }
  bool BravoNuance() override { return bravo; }
  std::string CauseErreur() override { return cause; }
  // The arguments are recorded before the hook runs, so they can be inspected even when the hook
  // throws. The hook gets the same reference the module passed and can replace or clear the
  // application through it.
  void Prepare(Ref<excel::Application>& iApplication,
               const std::string& isPathDossier,
               const std::optional<std::string>& isPathModele) override {
    calls.push_back("Prepare");
    prepared_with = iApplication;
    prepared_dossier = isPathDossier;
    prepared_modele = isPathModele;
    if (on_prepare) on_prepare(iApplication);
  }
  void TestePoint() override {
    calls.push_back("TestePoint");
    if (on_check) on_check(*this);
  }
  // The call is recorded ahead of the hook, so a Fermer that throws still counts as called.
  void Fermer() override {
    calls.push_back("Fermer");
    if (on_fermer) on_fermer();
  }

  const int32_t number;
  Ref<k57260::FichiersDeTravail> files =
      std::make_shared<k57260::FichiersDeTravail>();
  // Left unset by default, so the module's Complement returns Nothing until a test assigns a list.
  Ref<k57260::ComplementInfo> complement;
  std::string cause;
  bool bravo = false;
  // An empty hook means the step succeeds and does nothing more.
  std::function<void(Ref<excel::Application>&)> on_prepare;
  std::function<void(QuestionDouble&)> on_check;
  std::function<void()> on_fermer;

  std::vector<std::string> calls;
  Ref<excel::Application> prepared_with;
  std::string prepared_dossier;
  std::optional<std::string> prepared_modele;
};

// The error `call` raises; fails the test when it raises none or raises another
// type.
Error RaisedBy(const std::function<void()>& call) {
  // Just automation errors are caught. An exception of another type leaves this helper and is
  // reported by the test framework, which shows that the module let it cross the host boundary.
  try {
    call();
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << "no automation error raised";
  return Error(0, "", "");
}

void ExpectError(const Error& e, int32_t number, const std::string& source,
                 const std::string& description) {
  EXPECT_EQ(e.number(), number);
  EXPECT_EQ(e.source(), source);
  EXPECT_EQ(e.description(), description);
}

constexpr char kDossier[] = "/learner/";
constexpr char kNotSet[] = "Object variable or With block variable not set";

class ModuleTest : public ::testing::Test {
 protected:
  // Opens the workbook named by the default question's working file; without it, the activation at
  // the end of InitQuestion would raise error 9.
  ModuleTest() { app_->OpenBook("Facture.xls"); }

  // Hands the module an application, as the hand-over of InitQuestion does.
  void HandOver(const std::shared_ptr<ApplicationDouble>& app) {
    module_.state().moApplication = app;
  }

  // The path in modele stands for the host's templates folder, which the module does not pass on
  // to the question.
  void Init(int32_t number, std::optional<std::string> modele = std::nullopt) {
    module_.InitQuestion(number, kDossier, host_application_, host_handle_,
                         std::move(modele));
  }

  // The question created last; throws (failing the test) when none was.
  QuestionDouble& Created() { return *created_.at(created_.size() - 1); }

  // The module touches no platform service in these steps: the doubles are
  // strict.
  testing::PlatformDoubles<> doubles_;
  win32::Platform& platform_ = doubles_.platform;

  std::shared_ptr<ApplicationDouble> app_ =
      std::make_shared<NiceMock<ApplicationDouble>>();
  Ref<automation::Object> host_application_;
  int32_t host_handle_ = 0;

  // Applied to every question the factory creates, before the module sees it.
  std::function<void(QuestionDouble&)> configure_;
  std::vector<int32_t> factory_calls_;
  std::vector<std::shared_ptr<QuestionDouble>> created_;
  // Declared last because its constructor needs platform_ and its factory writes to the members
  // above. Members are destroyed in reverse order, so the module's destructor, which calls Fermer
  // on a question still active, runs while the application and the recorded questions still exist.
  Module module_{platform_,
                 [this](int32_t number) -> std::shared_ptr<Question> {
                   factory_calls_.push_back(number);
                   // The module and created_ share ownership, so a test can still read the
                   // double's records after the module has dropped it.
                   auto q = std::make_shared<QuestionDouble>(number);
                   if (configure_) configure_(*q);
                   created_.push_back(q);
                   return q;
                 }};
};

TEST(ModuleIdentifiersTest, ClassIdentifiers_AsRegistered) {
  EXPECT_EQ(kClsidModule, "{4086CE64-0D3A-44AC-B81F-9F7475286967}");
  EXPECT_EQ(kProgIdModule, "K57260.Module");
  EXPECT_EQ(host::kIidAbstractModule, "{B89DEBFE-53AC-11D3-9C0A-004033A65846}");
}

TEST_F(ModuleTest, NewModule_EveryFieldEmpty) {
  const ModuleState& s = module_.state();
  EXPECT_TRUE(s.moApplication.IsNothing());
  EXPECT_TRUE(s.moQuestion.IsNothing());
  EXPECT_EQ(s.msCauseErreur, "");
  EXPECT_FALSE(s.mbErreurGenerale);
  EXPECT_EQ(s.mlHandleLogiciel, 0);
  EXPECT_EQ(s.msPathDossier, "");
  EXPECT_EQ(s.msPathModele, "");
  EXPECT_EQ(s.mlQuestion, 0);
  EXPECT_FALSE(s.mbApplicationPropre);
}

// Covers both ends of the accepted range and every number between. The factory creates one
// question per pass, so the size check expects 1 at 801 and 23 at 823.
TEST_F(ModuleTest,
       InitQuestion_EachNumberWithAClass_CreatesThatClassAndStartsIt) {
  HandOver(app_);
  for (int32_t number = 801; number <= 823; ++number) {
    SCOPED_TRACE(number);
    // A fresh mock for each pass, so an activation counts for the current number alone and cannot
    // satisfy a later one.
    auto& book = app_->OpenBook("Facture.xls");
    EXPECT_CALL(book, Activate());
    Init(number);
    ASSERT_EQ(created_.size(), static_cast<size_t>(number - 800));
    EXPECT_EQ(factory_calls_.back(), number);
    EXPECT_EQ(Created().number, number);
    EXPECT_EQ(module_.state().moQuestion.shared(), created_.back());
    EXPECT_EQ(module_.state().mlQuestion, number);
    EXPECT_EQ(module_.state().msPathDossier, kDossier);
    ::testing::Mock::VerifyAndClearExpectations(&book);
  }
}

// 800 and 824 lie just outside the range. CreeQuestion stores the number before it decides whether
// a class exists, so mlQuestion keeps the rejected value. The error has no module layer because
// PrepareQuestion runs outside the re-raising trap.
TEST_F(ModuleTest,
       InitQuestion_NumberWithoutClass_CreatesNothingAndKeepsNumber) {
  for (int32_t number : {800, 824, 0, -1}) {
    SCOPED_TRACE(number);
    Error e = RaisedBy([&] { Init(number); });
    // Nothing to prepare: the first use of the missing question fails.
    ExpectError(e, 91, "K57260", kNotSet);
    EXPECT_TRUE(factory_calls_.empty());
    EXPECT_TRUE(module_.state().moQuestion.IsNothing());
    EXPECT_EQ(module_.state().mlQuestion, number);
  }
}

TEST_F(ModuleTest,
       InitQuestion_NumberWithoutClassAfterAQuestion_NoQuestionLeftActive) {
  HandOver(app_);
  Init(804);
  // The error itself is not compared here; it is caught so that the state left behind can be read.
  // Question 804 must be gone, since CreeQuestion assigns Nothing over it.
  RaisedBy([&] { Init(824); });
  EXPECT_TRUE(module_.state().moQuestion.IsNothing());
  EXPECT_EQ(module_.state().mlQuestion, 824);
}

// A number inside the range whose factory returns null ends like a number outside it: creation
// itself does not fail, and the error comes when PrepareQuestion uses the missing question.
TEST_F(ModuleTest,
       InitQuestion_FactoryHasNoClassForTheNumber_NoQuestionAndError91) {
  Module module(platform_, [](int32_t) { return nullptr; });
  Error e = RaisedBy([&] {
    module.InitQuestion(809, kDossier, host_application_, host_handle_);
  });
  ExpectError(e, 91, "K57260", kNotSet);
  EXPECT_TRUE(module.state().moQuestion.IsNothing());
  EXPECT_EQ(module.state().mlQuestion, 809);
}

// Creation runs inside the trap, so the source gains the InitQuestion layer, with the original
// source after OBJET, while number 53 and the description pass through. The question number was
// already stored before the factory was called.
TEST_F(ModuleTest, InitQuestion_CreationFails_ReRaisedWithModuleLayer) {
  Module module(platform_, [](int32_t) -> std::shared_ptr<Question> {
    throw Error::FileNotFound();
  });
  Error e = RaisedBy([&] {
    module.InitQuestion(801, kDossier, host_application_, host_handle_);
  });
  ExpectError(
      e, 53,
      "DLL K57260 - CLASSE Module\n\r - SERVICE InitQuestion - OBJET K57260",
      "File not found");
  EXPECT_EQ(module.state().mlQuestion, 801);
}

TEST_F(ModuleTest,
       InitQuestion_PrepareGetsApplicationFolderAndModuleTemplatesFolder) {
  HandOver(app_);
  // PrepareQuestion is given this field, so the question must receive this path and not the one
  // passed to Init on the next line.
  module_.state().msPathModele = "/templates/KAP Modèles/";
  Init(804, "/host/templates/");
  QuestionDouble& q = Created();
  EXPECT_EQ(q.prepared_with.shared(), app_);
  EXPECT_EQ(q.prepared_dossier, kDossier);
  // The host's templates folder never reaches the question.
  EXPECT_EQ(q.prepared_modele, "/templates/KAP Modèles/");
}

// The module passes Prepare a local copy of its reference and adopts whatever that copy holds on
// return. Activation comes after the adoption, so the workbook must be activated in the new
// application, and the one of the same name in the old application must be left alone.
TEST_F(
    ModuleTest,
    InitQuestion_PrepareLeavesAnotherApplication_AdoptedAndItsWorkbookActivated) {
  HandOver(app_);
  auto other = std::make_shared<NiceMock<ApplicationDouble>>();
  EXPECT_CALL(other->OpenBook("Facture.xls"), Activate());
  EXPECT_CALL(*app_->books->open["Facture.xls"], Activate()).Times(0);
  configure_ = [&](QuestionDouble& q) {
    q.on_prepare = [&](Ref<excel::Application>& a) {
      a = Ref<excel::Application>(other);
    };
  };
  Init(804);
  EXPECT_EQ(module_.state().moApplication.shared(), other);
}

// Clearing the reference is adopted like any other change. The failure then comes in
// ActiveClasseur, which runs inside the trap, so this error 91 carries the InitQuestion layer,
// unlike one from a missing question.
TEST_F(ModuleTest,
       InitQuestion_PrepareLeavesNothing_NothingAdoptedAndActivationFails) {
  HandOver(app_);
  configure_ = [](QuestionDouble& q) {
    q.on_prepare = [](Ref<excel::Application>& a) { a.Reset(); };
  };
  Error e = RaisedBy([&] { Init(804); });
  ExpectError(
      e, 91,
      "DLL K57260 - CLASSE Module\n\r - SERVICE InitQuestion - OBJET K57260",
      kNotSet);
  EXPECT_TRUE(module_.state().moApplication.IsNothing());
}

// The hook replaces the reference and then throws, so the adoption after Prepare is skipped and
// the module still holds the first application. The source already has the question's layer and
// must not gain another. The call list ends at Prepare because the later steps are not reached.
TEST_F(ModuleTest, InitQuestion_PrepareFails_ErrorUnchangedAndReferenceKept) {
  HandOver(app_);
  const Error raised(
      1004, "DLL K57260 - CLASSE Question0810\n\r - SERVICE Prepare - OBJET x",
      "The macro 'M' cannot be found.");
  auto other = std::make_shared<NiceMock<ApplicationDouble>>();
  configure_ = [&](QuestionDouble& q) {
    q.on_prepare = [&](Ref<excel::Application>& a) {
      a = Ref<excel::Application>(other);
      throw raised;
    };
  };
  Error e = RaisedBy([&] { Init(810); });
  ExpectError(e, raised.number(), raised.source(), raised.description());
  EXPECT_EQ(module_.state().moApplication.shared(), app_);
  EXPECT_EQ(Created().calls, std::vector<std::string>{"Prepare"});
}

TEST_F(ModuleTest,
       InitQuestion_Start_PrepareThenDefaultFolderThenFirstWorkingFile) {
  HandOver(app_);
  EXPECT_CALL(*app_->books->open["Facture.xls"], Activate());
  Init(804);
  EXPECT_EQ(Created().calls,
            (std::vector<std::string>{"Prepare", "PathDossierParDefaut",
                                      "FichiersDeTravail"}));
}

// ActiveClasseur asks for Item(1), the first entry added; slot 0 would give an empty name. The
// second file's workbook is open as well, so activating it by mistake would be noticed.
TEST_F(ModuleTest,
       InitQuestion_FirstWorkingFileNamesTheWorkbook_OthersIgnored) {
  HandOver(app_);
  auto& second = app_->OpenBook("Autre.xls");
  EXPECT_CALL(second, Activate()).Times(0);
  EXPECT_CALL(app_->OpenBook("Donnees.xls"), Activate());
  configure_ = [](QuestionDouble& q) {
    q.files = std::make_shared<FichiersDeTravail>();
    q.files->add("05726801.xls", "Donnees.xls", false);
    q.files->add("05726802.xls", "Autre.xls", false);
  };
  Init(801);
}

// Both cases end in error 9 with the same description, so just the source after OBJET tells them
// apart: the application when the name is not open, the component when the list has no entry 1.
TEST_F(
    ModuleTest,
    InitQuestion_WorkbookToActivateNotOpenOrNoWorkingFile_ReRaisedWithModuleLayer) {
  struct Case {
    const char* name;
    std::function<void(QuestionDouble&)> configure;
    std::string inner_source;
  };
  const std::vector<Case> cases = {
      {"workbook not open",
       [](QuestionDouble& q) {
         q.files = std::make_shared<FichiersDeTravail>();
         q.files->add("05726804.xls", "Absent.xls", false);
       },
       "Microsoft Office Excel"},
      {"empty list",
       [](QuestionDouble& q) {
         q.files = std::make_shared<FichiersDeTravail>();
       },
       "K57260"},
  };
  HandOver(app_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    configure_ = c.configure;
    Error e = RaisedBy([&] { Init(804); });
    ExpectError(
        e, 9,
        "DLL K57260 - CLASSE Module\n\r - SERVICE InitQuestion - OBJET " +
            c.inner_source,
        "Subscript out of range");
  }
}

// CauseErreur reaches the question here because the general-error flag is false. ErreurGenerale
// returns that flag without using the question, so the host can read it at any time.
TEST_F(ModuleTest, PropertyReads_NoQuestion_FailWith91ButErreurGeneraleFalse) {
  const std::vector<std::pair<const char*, std::function<void()>>> reads = {
      {"BravoNuance", [&] { module_.BravoNuance(); }},
      {"Complement", [&] { module_.Complement(); }},
      {"CauseErreur", [&] { module_.CauseErreur(); }},
  };
  for (const auto& [name, read] : reads) {
    SCOPED_TRACE(name);
    ExpectError(RaisedBy(read), 91, "K57260", kNotSet);
  }
  EXPECT_FALSE(module_.ErreurGenerale());
}

TEST_F(ModuleTest, TestePoint_NoQuestion_FailsWith91) {
  ExpectError(RaisedBy([&] { module_.TestePoint(); }), 91, "K57260", kNotSet);
}

// The code is compared exactly, so lower case or a trailing space does not count as a general
// error. AA comes first so that the next case, an empty code, also shows the flag being cleared
// and the question's own code being reported again.
TEST_F(ModuleTest, TestePoint_QuestionCode_MappedOntoHostProperties) {
  struct Case {
    std::string code;
    bool bravo;
    bool erreur_generale;
  };
  const std::vector<Case> cases = {
      {"AA", false, true}, {"", false, false},   {"A", false, false},
      {"B", true, false},  {"aa", false, false}, {"AA ", false, false},
      {"A", false, false},
  };
  HandOver(app_);
  Init(804);
  QuestionDouble& q = Created();
  for (const Case& c : cases) {
    SCOPED_TRACE("code '" + c.code + "'");
    // Set again in each pass because it captures that pass's case by reference.
    q.on_check = [&](QuestionDouble& self) {
      self.cause = c.code;
      self.bravo = c.bravo;
    };
    module_.TestePoint();
    EXPECT_EQ(module_.ErreurGenerale(), c.erreur_generale);
    EXPECT_EQ(module_.CauseErreur(), c.code);
    EXPECT_EQ(module_.BravoNuance(), c.bravo);
  }
}

TEST_F(ModuleTest, TestePoint_CleanCheckAfterAA_QuestionCodeReportedAgain) {
  HandOver(app_);
  Init(804);
  QuestionDouble& q = Created();
  q.cause = "AA";
  module_.TestePoint();
  ASSERT_TRUE(module_.ErreurGenerale());
  // A check that finds nothing wrong leaves the question's earlier code.
  q.cause = "B";
  module_.TestePoint();
  EXPECT_FALSE(module_.ErreurGenerale());
  EXPECT_EQ(module_.CauseErreur(), "B");
  // The module's own code is never cleared.
  EXPECT_EQ(module_.state().msCauseErreur, "AA");
}

// No question is active, so asking it for its code would raise error 91. The value is returned as
// stored, without being compared with AA.
TEST_F(ModuleTest,
       CauseErreur_ModuleErrorSet_ModuleCodeWithoutAskingTheQuestion) {
  module_.state().mbErreurGenerale = true;
  module_.state().msCauseErreur = "AN";
  EXPECT_EQ(module_.CauseErreur(), "AN");
  EXPECT_TRUE(module_.ErreurGenerale());
}

TEST_F(ModuleTest, TestePoint_QuestionReRaises_ErrorReachesHostUnchanged) {
  HandOver(app_);
  Init(809);
  const Error raised(91,
                     "DLL K57260 - CLASSE Question0809\n\r - SERVICE "
                     "TestePoint - OBJET K57260",
                     kNotSet);
  Created().on_check = [&](QuestionDouble&) { throw raised; };
  // Set to true beforehand so that the final check proves TestePoint clears the flag before it
  // runs the question; the error leaves it cleared.
  module_.state().mbErreurGenerale = true;
  Error e = RaisedBy([&] { module_.TestePoint(); });
  ExpectError(e, raised.number(), raised.source(), raised.description());
  EXPECT_FALSE(module_.ErreurGenerale());
}

// Both the check and Prepare run outside the trap, so the boundary alone converts the exception
// and the source is the bare component name. General exceptions become 440 with their own message,
// and failed allocation becomes 7.
TEST_F(ModuleTest,
       HostCalls_QuestionThrowsOtherExceptions_TurnedIntoAutomationErrors) {
  struct Case {
    const char* name;
    std::function<void()> thrower;
    int32_t number;
    std::string description;
  };
  const std::vector<Case> cases = {
      {"runtime_error", [] { throw std::runtime_error("boom"); }, 440, "boom"},
      {"internal error",
       [] { throw automation::InternalError("broken invariant"); }, 440,
       "broken invariant"},
      {"bad_alloc", [] { throw std::bad_alloc(); }, 7, "Out of memory"},
  };
  HandOver(app_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the throwing Prepare hook left by the previous pass, which would otherwise make the
    // next Init fail before the check is reached.
    configure_ = nullptr;
    Init(804);
    Created().on_check = [&](QuestionDouble&) { c.thrower(); };
    ExpectError(RaisedBy([&] { module_.TestePoint(); }), c.number, "K57260",
                c.description);
    configure_ = [&](QuestionDouble& q) {
      q.on_prepare = [&](Ref<excel::Application>&) { c.thrower(); };
    };
    ExpectError(RaisedBy([&] { Init(805); }), c.number, "K57260",
                c.description);
  }
}

TEST_F(ModuleTest, Complement_ReturnsTheQuestionsListThroughTheHostInterface) {
  HandOver(app_);
  Init(804);
  EXPECT_TRUE(module_.Complement().IsNothing());
  auto list = std::make_shared<ComplementInfo>();
  list->add("note");
  Created().complement = list;
  Ref<host::ComplementInfo> seen = module_.Complement();
  // Tests identity and not just equal content: the host must get the question's own list, not a
  // copy.
  EXPECT_TRUE(automation::SameObject(seen, Ref<ComplementInfo>(list)));
  EXPECT_EQ(seen->item(1), "note");
}

// Closing drives the platform's windows: these doubles answer every call with
// nothing (no balloon, no dialog box, no main window).
class ModuleFermerTest : public ModuleTest {
 protected:
  // The inherited strict doubles still belong to module_, which these tests leave without a
  // question, so its destruction makes no platform calls.
  testing::PlatformDoubles<NiceMock> quiet_;
  Module closing_module_{quiet_.platform,
                         [](int32_t n) -> std::shared_ptr<Question> {
                           return std::make_shared<QuestionDouble>(n);
                         }};
};

TEST_F(ModuleFermerTest, Fermer_QuestionActive_QuestionClosedAndReleased) {
  auto q = std::make_shared<QuestionDouble>(804);
  std::weak_ptr<QuestionDouble> watched = q;
  closing_module_.state().moQuestion = q;
  closing_module_.state().moApplication = app_;
  // Drops the test's own reference, so the module is the sole owner and the expired weak pointer
  // below proves the release.
  q.reset();
  closing_module_.Fermer();
  EXPECT_TRUE(closing_module_.state().moQuestion.IsNothing());
  EXPECT_TRUE(watched.expired());
}

// The source has just the Nettoyage layer, because Module::Fermer adds none of its own around the
// cleanup.
TEST_F(ModuleFermerTest,
       Fermer_NoQuestionWhileApplicationAnswers_FailsWith91FromCleanup) {
  app_->Answers();
  closing_module_.state().moApplication = app_;
  Error e = RaisedBy([&] { closing_module_.Fermer(); });
  ExpectError(
      e, 91,
      "DLL K57260 - CLASSE Module\n\r - SERVICE Nettoyage - OBJET K57260",
      kNotSet);
}

// The test keeps its own reference to the question, so the recorded calls can be read after the
// module has released it.
TEST_F(ModuleFermerTest, Quitter_QuestionActive_ClosedThenApplicationReleased) {
  auto q = std::make_shared<QuestionDouble>(804);
  closing_module_.state().moQuestion = q;
  closing_module_.state().moApplication = app_;
  closing_module_.Quitter(host_application_, host_handle_);
  EXPECT_EQ(q->calls, std::vector<std::string>{"Fermer"});
  EXPECT_TRUE(closing_module_.state().moQuestion.IsNothing());
  EXPECT_TRUE(closing_module_.state().moApplication.IsNothing());
}

// With a null file list the cleanup raises error 91, and Quitter wraps a source that already has a
// layer, so the outer procedure comes first in the text. The error leaves before the line that
// resets the application, so both references stay set.
TEST_F(ModuleFermerTest,
       Quitter_CleanupOfTheOpenQuestionFails_TwoLayersAndApplicationKept) {
  app_->Answers();
  auto q = std::make_shared<QuestionDouble>(804);
  q->files = nullptr;
  closing_module_.state().moQuestion = q;
  closing_module_.state().moApplication = app_;
  Error e = RaisedBy(
      [&] { closing_module_.Quitter(host_application_, host_handle_); });
  ExpectError(
      e, 91,
      "DLL K57260 - CLASSE Module\n\r - SERVICE Quitter - OBJET "
      "DLL K57260 - CLASSE Module\n\r - SERVICE Nettoyage - OBJET K57260",
      kNotSet);
  EXPECT_EQ(closing_module_.state().moApplication.shared(), app_);
  EXPECT_FALSE(closing_module_.state().moQuestion.IsNothing());
}

// With no question, Quitter skips FermeQuestion and goes straight to the release, so the strict
// platform doubles are not called.
TEST_F(ModuleTest, Quitter_NoQuestion_ApplicationReleased) {
  HandOver(app_);
  Ref<automation::Object> host_application(app_);
  int32_t handle = 1234;
  module_.Quitter(host_application, handle);
  EXPECT_TRUE(module_.state().moApplication.IsNothing());
}

// The destructor calls Fermer on the question itself and not the module's closing procedure, so
// strict platform doubles suffice. Whatever Fermer throws must be swallowed, since an exception
// leaving a destructor ends the program, and the question must be released all the same.
TEST_F(ModuleTest, Termination_QuestionActive_ClosedOnceAndReleased) {
  struct Case {
    const char* name;
    std::function<void()> on_fermer;
  };
  const std::vector<Case> cases = {
      {"Fermer succeeds", nullptr},
      {"Fermer raises an automation error",
       [] { throw Error::ObjectNotSet(); }},
      {"Fermer throws something else",
       [] { throw std::runtime_error("boom"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept outside the question double, because that double no longer exists when the calls are
    // compared.
    std::vector<std::string> calls;
    auto q = std::make_shared<QuestionDouble>(804);
    q->on_fermer = [&calls, &c] {
      calls.push_back("Fermer");
      if (c.on_fermer) c.on_fermer();
    };
    std::weak_ptr<QuestionDouble> watched = q;
    // Held by pointer so that the reset below runs the destructor at a known moment, before the
    // checks.
    auto module =
        std::make_unique<Module>(platform_, [](int32_t) { return nullptr; });
    module->state().moQuestion = std::move(q);
    module.reset();
    EXPECT_EQ(calls, std::vector<std::string>{"Fermer"});
    EXPECT_TRUE(watched.expired());
  }
}

TEST_F(ModuleTest, Termination_NoQuestion_NothingCalled) {
  {
    // The inner block ends the module's life inside the test body.
    Module module(platform_, [](int32_t) { return nullptr; });
  }
  // The strict platform doubles fail the test on any call.
}

}  // namespace
}  // namespace k57260
