/*
 * Tests how QuestionBase runs a question's hooks and routes their errors, with no spreadsheet
 * behind it. TestQuestion passes each hook to a std::function that the test sets, while the
 * application, workbooks and workbook doubles write Open, Item and Activate into one shared log,
 * so that order is compared as a list of strings. A question goes through Prepare, then
 * TestePoint, then Fermer; tests of TestePoint alone skip Prepare, because their hooks touch no
 * application. Error tests expect either a source rebuilt with SourceText or the error exactly as
 * it was raised.
 */
#include "questions/question_base.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "automation/error.h"
#include "automation/error_testing.h"
#include "core/api.h"
#include "excel/workbook.h"
#include "excel/workbooks.h"

namespace k57260 {
namespace {

using automation::Error;
using automation::Ref;
using automation::Variant;
using ::testing::NiceMock;

constexpr char kExcel[] = "Microsoft Office Excel";
// Ends with the separator because file names are appended directly: "/learner/" and "Exercice.xls"
// give the "/learner/Exercice.xls" expected in the log.
constexpr char kFolder[] = "/learner/";

// A question whose own steps are whatever the test gives it.
class TestQuestion final : public QuestionBase {
 public:
  // Each pair is a source name and a destination name. Prepare opens the first file under its
  // destination name; the second shows that order is kept and that no other file is opened.
  TestQuestion()
      : QuestionBase("Question0899", {{"05726899.xls", "Exercice.xls"},
                                      {"15726899.txt", "Notes.txt"}}) {}

  // The hooks start as lambdas that do nothing, since calling an empty std::function would throw
  // std::bad_function_call. A test therefore sets just the hook it needs.
  std::function<void(TestQuestion&)> extra_prepare = [](TestQuestion&) {};
  std::function<void(TestQuestion&)> check = [](TestQuestion&) {};
  std::function<void(TestQuestion&)> extra_fermer = [](TestQuestion&) {};

  using QuestionBase::AsHandler;
  using QuestionBase::BravoNuance_;
  using QuestionBase::CauseErreur_;
  using QuestionBase::ComplementInfo_;
  using QuestionBase::FichiersDeTravail_;
  using QuestionBase::oApplication;
  using QuestionBase::Redirect;
  using QuestionBase::sPathDossier;
  using QuestionBase::sPathModele;

 protected:
  // Passing *this lets a hook written in a test read and write the members that the
  // using-declarations above make public.
  void ExtraPrepareSteps() override { extra_prepare(*this); }
  void Check() override { check(*this); }
  void ExtraFermerSteps() override { extra_fermer(*this); }
};

// The single workbook these doubles know. Name and Activate have real bodies; the other members
// are mocks that return default values, and NiceMock keeps unexpected calls to them from printing
// warnings.
class WorkbookDouble : public excel::Workbook {
 public:
  explicit WorkbookDouble(std::vector<std::string>& log) : log_(log) {}
  std::string Name() override { return "Exercice.xls"; }
  void Activate() override { log_.push_back("Activate"); }
  MOCK_METHOD(void, Close, (std::optional<bool>), (override));
  MOCK_METHOD(void, SaveAs, (const std::string&), (override));
  MOCK_METHOD(Ref<excel::Worksheet>, ActiveSheet, (), (override));
  MOCK_METHOD(Ref<excel::Sheets>, Sheets, (), (override));
  MOCK_METHOD(Ref<excel::Sheets>, Worksheets, (), (override));
  MOCK_METHOD(bool, HasPassword, (), (override));
  MOCK_METHOD(bool, MultiUserEditing, (), (override));
  MOCK_METHOD(bool, ProtectStructure, (), (override));
  MOCK_METHOD(bool, ListChangesOnNewSheet, (), (override));
  MOCK_METHOD(void, SetListChangesOnNewSheet, (bool), (override));
  MOCK_METHOD(Ref<excel::CustomDocumentProperties>, CustomDocumentProperties,
              (), (override));

 private:
  // Refers to the list owned by ApplicationDouble, which must outlive any call to Activate.
  std::vector<std::string>& log_;
};

// Opens only files of the learner folder named "Exercice.xls" and finds only
// that workbook, failing otherwise as the application does; `open_error` makes
// Open fail.
class WorkbooksDouble : public excel::Workbooks {
 public:
  // The workbook is made at once, so Open and Item hand out the same object; opened_ alone decides
  // whether Item can find it.
  explicit WorkbooksDouble(std::vector<std::string>& log)
      : log_(log), book_(std::make_shared<NiceMock<WorkbookDouble>>(log)) {}

  // Empty by default, so Open succeeds. When set, Open still logs the call but throws before
  // opened_ changes, and a later Item would fail too.
  std::optional<Error> open_error;

  int32_t Count() override { return opened_ ? 1 : 0; }
  Ref<excel::Workbook> Item(const Variant& index) override {
    log_.push_back("Item " + index.string());
    // Even the right name is refused until Open has succeeded, so looking the workbook up before
    // opening it would raise an error.
    if (!opened_ || index.string() != "Exercice.xls") {
      throw Error::SubscriptOutOfRange(kExcel);
    }
    return book_;
  }
  Ref<excel::Workbook> Open(const std::string& filename) override {
    log_.push_back("Open " + filename);
    if (open_error) throw *open_error;
    opened_ = true;
    return book_;
  }
  Ref<excel::Workbook> Add() override {
    // Throws so that an unexpected call shows up as an error instead of returning an empty
    // reference.
    throw automation::InternalError("not used");
  }

 private:
  std::vector<std::string>& log_;
  std::shared_ptr<NiceMock<WorkbookDouble>> book_;
  bool opened_ = false;
};

// An application whose only working part is its workbooks.
class ApplicationDouble : public excel::Application {
 public:
  // Must stay declared before `books`: members are initialised in declaration order, and the
  // workbooks double takes a reference to this list when it is built. Destruction runs in reverse,
  // so the list also goes last.
  std::vector<std::string> log;
  std::shared_ptr<WorkbooksDouble> books =
      std::make_shared<WorkbooksDouble>(log);

  Ref<excel::Workbooks> Workbooks() override { return books; }
  MOCK_METHOD(Ref<excel::Application>, App, (), (override));
  MOCK_METHOD(Ref<excel::Workbook>, ActiveWorkbook, (), (override));
  MOCK_METHOD(Ref<excel::Worksheet>, ActiveSheet, (), (override));
  MOCK_METHOD(Ref<excel::Range>, ActiveCell, (), (override));
  MOCK_METHOD(Ref<excel::Window>, ActiveWindow, (), (override));
  MOCK_METHOD(Ref<excel::Selection>, Selection, (), (override));
  MOCK_METHOD(Ref<excel::Range>, Range, (const std::string&), (override));
  MOCK_METHOD(Ref<excel::Range>, Cells, (), (override));
  MOCK_METHOD(Ref<excel::Sheets>, Sheets, (), (override));
  MOCK_METHOD(Ref<excel::Windows>, Windows, (), (override));
  MOCK_METHOD(Ref<excel::CommandBars>, CommandBars, (), (override));
  MOCK_METHOD(Variant, Run, (const std::string&, const std::vector<Variant>&),
              (override));
  MOCK_METHOD(void, Quit, (), (override));
  MOCK_METHOD(bool, Visible, (), (override));
  MOCK_METHOD(void, SetVisible, (bool), (override));
  MOCK_METHOD(std::string, TemplatesPath, (), (override));
  MOCK_METHOD(bool, DisplayFullScreen, (), (override));
  MOCK_METHOD(void, SetDisplayFullScreen, (bool), (override));
  MOCK_METHOD(bool, ShowToolTips, (), (override));
  MOCK_METHOD(void, SetShowToolTips, (bool), (override));
  MOCK_METHOD(int32_t, DisplayCommentIndicator, (), (override));
  MOCK_METHOD(void, SetDisplayCommentIndicator, (int32_t), (override));
  MOCK_METHOD(bool, ShowStartupDialog, (), (override));
  MOCK_METHOD(void, SetShowStartupDialog, (bool), (override));
  MOCK_METHOD(Ref<excel::SpellingOptions>, SpellingOptions, (), (override));
  MOCK_METHOD(Ref<excel::Watches>, Watches, (), (override));
};

class QuestionBaseTest : public ::testing::Test {
 protected:
  // Prepare as the module calls it, with the templates folder.
  void PrepareWithTemplates() {
    // This reference ends with the helper. Afterwards only the fixture and the question hold the
    // application, which the Fermer test relies on.
    Ref<excel::Application> app = application;
    question.Prepare(app, kFolder, "/templates/KAP Modèles/");
  }

  std::shared_ptr<NiceMock<ApplicationDouble>> application =
      std::make_shared<NiceMock<ApplicationDouble>>();
  TestQuestion question;
};

// Item counts from 1. ComplementInfo is still Nothing here because its list is created by a check,
// not by the constructor.
TEST_F(QuestionBaseTest, Construction_WorkingFilesInOrder_ResultsEmpty) {
  auto files = question.FichiersDeTravail();
  ASSERT_FALSE(files.IsNothing());
  ASSERT_EQ(files->count(), 2);
  EXPECT_EQ(files->Item(1).NomSource, "05726899.xls");
  EXPECT_EQ(files->Item(1).NomDest, "Exercice.xls");
  EXPECT_FALSE(files->Item(1).Modele);
  EXPECT_EQ(files->Item(2).NomSource, "15726899.txt");
  EXPECT_EQ(files->Item(2).NomDest, "Notes.txt");
  EXPECT_EQ(question.CauseErreur(), "");
  EXPECT_FALSE(question.BravoNuance());
  EXPECT_EQ(question.PathDossierParDefaut(), "");
  EXPECT_TRUE(question.ComplementInfo().IsNothing());
}

TEST_F(QuestionBaseTest, Prepare_OpensAndActivatesExerciseThenExtraSteps) {
  // The hook finds oApplication already set, and its own "extra" entry must come last in the log.
  // If the hook never ran, the missing entry would fail the comparison.
  question.extra_prepare = [this](TestQuestion& q) {
    EXPECT_TRUE(automation::SameObject(q.oApplication,
                                       Ref<excel::Application>(application)));
    application->log.push_back("extra");
  };
  PrepareWithTemplates();
  EXPECT_EQ(application->log, (std::vector<std::string>{
                                  "Open /learner/Exercice.xls",
                                  "Item Exercice.xls", "Activate", "extra"}));
  EXPECT_EQ(question.sPathDossier, kFolder);
  EXPECT_EQ(question.PathDossierParDefaut(), kFolder);
  EXPECT_EQ(question.sPathModele, "/templates/KAP Modèles/");
}

TEST_F(QuestionBaseTest, Prepare_WithoutTemplatesFolder_LeavesItEmpty) {
  Ref<excel::Application> app = application;
  question.Prepare(app, kFolder);
  EXPECT_EQ(question.sPathModele, "");
  EXPECT_EQ(question.PathDossierParDefaut(), kFolder);
}

TEST_F(QuestionBaseTest, Prepare_Failures_ReraisedWithClassAndPrepare) {
  const Error missing =
      Error::ApplicationDefined(kExcel, "'Exercice.xls' could not be found.");
  // Each case spoils one stage of Prepare: opening the workbook, the question's own step, or the
  // application reference itself. `raised` is the error before Prepare puts its own source on it.
  struct Case {
    const char* name;
    std::function<void(ApplicationDouble&, TestQuestion&,
                       Ref<excel::Application>&)>
        arrange;
    Error raised;
  };
  const std::vector<Case> cases = {
      {"open fails",
       [&](ApplicationDouble& a, TestQuestion&, Ref<excel::Application>&) {
         a.books->open_error = missing;
       },
       missing},
      {"extra step fails",
       [](ApplicationDouble&, TestQuestion& q, Ref<excel::Application>&) {
         q.extra_prepare = [](TestQuestion&) {
           throw Error::ObjectNotSet(kExcel);
         };
       },
       Error::ObjectNotSet(kExcel)},
      {"no application",
       [](ApplicationDouble&, TestQuestion&, Ref<excel::Application>& app) {
         // Empties the reference handed to Prepare while the double itself lives on. The error
         // then comes from using an empty reference, not from the spreadsheet, so it is expected
         // without kExcel.
         app.Reset();
       },
       Error::ObjectNotSet()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto double_app = std::make_shared<NiceMock<ApplicationDouble>>();
    Ref<excel::Application> app = double_app;
    TestQuestion q;
    c.arrange(*double_app, q, app);
    // The expected source is built from the class name, "Prepare" and the original source, so the
    // first origin of the error goes into the new one.
    automation::ExpectRaises(
        [&] { q.Prepare(app, kFolder, std::nullopt); },
        c.raised.WithSource(
            SourceText("Question0899", "Prepare", c.raised.source())));
    // Nothing done before the failure is undone.
    EXPECT_EQ(q.PathDossierParDefaut(), kFolder);
  }
}

TEST_F(QuestionBaseTest,
       TestePoint_ErrorNumbers_AAOrReraisedWithClassAndTestePoint) {
  struct Case {
    Error raised;
    bool aa;
  };
  // The first three, numbers 13, 5 and 6, mean that the check broke down and become the code "AA".
  // The others must reach the caller, whatever their source.
  const std::vector<Case> cases = {
      {Error::TypeMismatch(kExcel), true},
      {Error::InvalidProcedureCall(kExcel), true},
      {Error::Overflow(), true},
      {Error::SubscriptOutOfRange(kExcel), false},
      {Error::ObjectNotSet(), false},
      {Error::ApplicationDefined(kExcel, "Select method of Range class failed"),
       false},
      {Error(automation::errors::kDisconnected, kExcel,
             "The object invoked has disconnected from its clients."),
       false},
      {Error::InvalidUseOfNull(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raised.number());
    TestQuestion q;
    // A value set beforehand shows both outcomes: "AA" replaces it, while a re-raised error leaves
    // "B" in place.
    q.CauseErreur_ = "B";
    q.check = [&](TestQuestion&) { throw c.raised; };
    if (c.aa) {
      q.TestePoint();
      EXPECT_EQ(q.CauseErreur(), "AA");
    } else {
      automation::ExpectRaises(
          [&] { q.TestePoint(); },
          c.raised.WithSource(
              SourceText("Question0899", "TestePoint", c.raised.source())));
      EXPECT_EQ(q.CauseErreur(), "B");
    }
    // Whatever the outcome, the check had its new, empty list.
    ASSERT_FALSE(q.ComplementInfo().IsNothing());
    EXPECT_EQ(q.ComplementInfo()->count(), 0);
  }
}

TEST_F(QuestionBaseTest, TestePoint_EachRun_NewEmptyListAndResultsKept) {
  question.check = [](TestQuestion& q) {
    // The hook leaves one entry behind in each run. If the second run reused the list, the count
    // here would be 1 instead of 0.
    EXPECT_EQ(q.ComplementInfo_->count(), 0);
    q.ComplementInfo_->add("left by a test");
  };
  // The hook writes neither result, so both values must survive two runs: TestePoint itself does
  // not clear them.
  question.CauseErreur_ = "A";
  question.BravoNuance_ = true;
  question.TestePoint();
  // Holding the first list keeps it alive through the second run, so the new list cannot take its
  // address and pass for the same object.
  auto first = question.ComplementInfo();
  question.TestePoint();
  auto second = question.ComplementInfo();
  EXPECT_FALSE(automation::SameObject(first, second));
  EXPECT_EQ(question.CauseErreur(), "A");
  EXPECT_TRUE(question.BravoNuance());
}

TEST_F(QuestionBaseTest, Redirect_ErrorInBody_GoesToOwnHandler) {
  question.check = [](TestQuestion& q) {
    // Uncaught, a type mismatch would make TestePoint write "AA". Redirect catches it first, and
    // the handler receives the error itself, so number 13 gives "C13".
    q.Redirect([] { throw Error::TypeMismatch(kExcel); },
               [&](const Error& e) {
                 q.CauseErreur_ = "C" + std::to_string(e.number());
               });
  };
  question.TestePoint();
  EXPECT_EQ(question.CauseErreur(), "C13");
}

TEST_F(QuestionBaseTest, Redirect_ErrorInHandler_LeavesUnchanged) {
  // A type mismatch raised by the question's own handler is neither "AA" nor
  // re-raised with the class's name.
  const Error raised = Error::TypeMismatch(kExcel);
  question.check = [&](TestQuestion& q) {
    // The body's error only serves to enter the handler and goes no further; the one that leaves
    // TestePoint is the handler's. "A", written before the throw, stays.
    q.Redirect([] { throw Error::ObjectNotSet(); },
               [&](const Error&) {
                 q.CauseErreur_ = "A";
                 throw raised;
               });
  };
  automation::ExpectRaises([&] { question.TestePoint(); }, raised);
  EXPECT_EQ(question.CauseErreur(), "A");
}

TEST_F(QuestionBaseTest, AsHandler_Error_LeavesUnchanged) {
  // TestePoint re-raises this number with a new source when a check throws it directly. Getting it
  // back unchanged shows that AsHandler takes it past the common handler.
  const Error raised = Error::SubscriptOutOfRange(kExcel);
  question.check = [&](TestQuestion& q) { q.AsHandler([&] { throw raised; }); };
  automation::ExpectRaises([&] { question.TestePoint(); }, raised);
}

TEST_F(QuestionBaseTest, Fermer_ReleasesReferencesThenExtraStep) {
  PrepareWithTemplates();
  // A check is run first so that ComplementInfo_ holds a list; otherwise its being Nothing after
  // Fermer would prove nothing.
  question.TestePoint();
  bool extra_ran = false;
  question.extra_fermer = [&](TestQuestion& q) {
    // Without this flag, the expectations inside the hook would pass unnoticed if Fermer never
    // called it.
    extra_ran = true;
    EXPECT_TRUE(q.oApplication.IsNothing());
    EXPECT_TRUE(q.FichiersDeTravail_.IsNothing());
    EXPECT_TRUE(q.ComplementInfo_.IsNothing());
  };
  // The weak pointer watches the application without holding it. Once the fixture's pointer is
  // reset, the question holds the last reference, so `expired` after Fermer shows that it was
  // released.
  std::weak_ptr<ApplicationDouble> watched = application;
  application.reset();
  question.Fermer();
  EXPECT_TRUE(extra_ran);
  EXPECT_TRUE(watched.expired());
  EXPECT_TRUE(question.FichiersDeTravail().IsNothing());
  EXPECT_TRUE(question.ComplementInfo().IsNothing());
}

}  // namespace
}  // namespace k57260
