/*
 * Runs the module through its host interface on a simulated desktop and spreadsheet, with a
 * question double standing in for the real question classes. A Session lays the exercise files in
 * a temporary folder, starts a question and carries the application reference and window handle
 * from one host call to the next, as the host would. The factory applies `configure` to each
 * double before the module receives it, so a hook meant for Prepare has to be set before Init,
 * while a hook for the check can be set on `Created()` afterwards. Results are read from the
 * module's fields, the calls recorded by the double, the window events and the spreadsheet's own
 * call log.
 */
#include "module/module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/error.h"
#include "automation/error_testing.h"
#include "core/lists.h"
#include "excel/application.h"
#include "excel/workbooks.h"
#include "integrity/testing/exercise_books.h"
#include "questions/question.h"
#include "sim/desktop/desktop.h"
#include "sim/excel/excel.h"
#include "sim/excel/excel_testing.h"
#include "sim/excel/workbook.h"
#include "sim/excel/worksheet.h"
#include "sim/files/file_system.h"
#include "sim/files/path.h"
#include "sim/files/temp_folder.h"
#include "sim/windows/user_interface.h"
#include "sim/windows/window_manager.h"
#include "sim/workbook_file/workbook_file.h"
#include "win32/platform.h"

namespace k57260 {
namespace {

namespace sx = ::sim::excel;
using automation::Error;
using automation::ExpectRaises;
using automation::Ref;
using sim::windows::Placement;
using sim::windows::WindowEvent;
using testing::BookUnderCheck;
using testing::WorkingBook;
using testing::WorkingFiles;

// The description that goes with error 91, raised when an empty reference is used. The tests
// compare it word for word together with the number and the source text.
constexpr char kNotSet[] = "Object variable or With block variable not set";

// The source text of an error re-raised by the module's procedure `service`
// over an error whose source was `inner`.
std::string ModuleLayer(std::string_view service,
                        std::string_view inner = "K57260") {
  // Layers nest by passing one result as the `inner` of another: "Quitter" over "Nettoyage" reads
  // "... SERVICE Quitter - OBJET DLL K57260 - CLASSE Module ... SERVICE Nettoyage - OBJET K57260".
  // The line break inside is "\n\r", in that order, and must stay so because the source is
  // compared as a whole.
  return "DLL K57260 - CLASSE Module\n\r - SERVICE " + std::string(service) +
         " - OBJET " + std::string(inner);
}

// A question of the contract whose behaviour each test chooses. By default its
// Prepare opens its working workbooks from the learner folder and activates the
// first, as the question classes do. It records the calls the module makes, in
// order, and what Prepare received.
class QuestionDouble : public Question {
 public:
  // In `number(number)` the outer name is the member and the inner one the parameter. The list in
  // `files` already exists when the body runs, because its default initializer is applied before
  // the constructor body.
  QuestionDouble(int32_t number, const std::vector<Fichier>& fichiers)
      : number(number) {
    for (const Fichier& f : fichiers) files->add(f.NomSource, f.NomDest, false);
  }

  // This read, BravoNuance and CauseErreur leave no trace in `calls`. Only FichiersDeTravail,
  // PathDossierParDefaut, Prepare, TestePoint and Fermer are recorded, so tests that compare the
  // call order need not allow for property reads.
  Ref<k57260::ComplementInfo> ComplementInfo() override { return complement; }
  Ref<k57260::FichiersDeTravail> FichiersDeTravail() override {
    calls.push_back("FichiersDeTravail");
    return files;
  }
  std::string PathDossierParDefaut() override {
    calls.push_back("PathDossierParDefaut");
    // Empty until Prepare has run, since the value is the folder Prepare received. A module that
    // asked for the default folder before Prepare would therefore get an empty path, which the
    // test of the current folder would show.
    return prepared_dossier;
  }
  bool BravoNuance() override { return bravo; }
  std::string CauseErreur() override { return cause; }
  void Prepare(Ref<excel::Application>& iApplication,
               const std::string& isPathDossier,
               const std::optional<std::string>& isPathModele) override {
    // Recorded before the hook runs, so a Prepare that throws still appears as the last call.
    calls.push_back("Prepare");
    // Copied before the hook can replace the reference: this keeps the application the module
    // handed over, not the one Prepare leaves behind.
    prepared_with = iApplication;
    prepared_dossier = isPathDossier;
    prepared_modele = isPathModele;
    // A hook replaces the default opening completely. One that opens no workbook leaves the
    // application without an active window, and the start then fails where the module maximises
    // it.
    if (on_prepare) return on_prepare(iApplication);
    const Ref<excel::Workbooks> books = iApplication->Workbooks();
    // Item numbers start at 1. The list is read through the field and not through
    // FichiersDeTravail(), so the double's own reads do not get into `calls` and pass for reads by
    // the module.
    for (int32_t i = 1; i <= files->count(); ++i) {
      const std::string& name = files->Item(i).NomDest;
      if (name.ends_with(".xls")) books->Open(isPathDossier + name);
    }
    // Several workbooks may have been opened by now; the first working file is brought to the
    // front explicitly, whatever the order of opening left there.
    books->Item(files->Item(1).NomDest)->Activate();
  }
  void TestePoint() override {
    calls.push_back("TestePoint");
    // The hook receives the double itself, so it can set `cause` and `bravo` during the check,
    // which is when the module expects them to change.
    if (on_check) on_check(*this);
  }
  void Fermer() override {
    calls.push_back("Fermer");
    if (on_fermer) on_fermer();
  }

  const int32_t number;
  // Never null by default. A test may set it to nullptr to make the module's cleanup fail with 91.
  Ref<k57260::FichiersDeTravail> files =
      std::make_shared<k57260::FichiersDeTravail>();
  Ref<k57260::ComplementInfo> complement;
  std::string cause;
  bool bravo = false;
  // The three hooks are empty by default, and each is tested before it is called. They often
  // capture locals of the test by reference, so those locals must still exist when the module
  // makes the call.
  std::function<void(Ref<excel::Application>&)> on_prepare;
  std::function<void(QuestionDouble&)> on_check;
  std::function<void()> on_fermer;

  std::vector<std::string> calls;
  Ref<excel::Application> prepared_with;
  std::string prepared_dossier;
  std::optional<std::string> prepared_modele;
};

// One host session: a simulated desktop, a learner folder, the module with a
// factory of question doubles, and the two by-reference values the host
// carries from call to call. Tables whose cases need a clean desktop make one
// session per case.
class Session {
 public:
  // The files the host lays in the learner folder before InitQuestion: each
  // source file of `files` holding `book(file)`.
  void Lay(const std::vector<Fichier>& files,
           const std::function<sx::WorkbookData(const Fichier&)>& book) {
    // A start moves each source file to its working name, so the files have to be laid again
    // before the next start, even for the same question.
    for (const Fichier& f : files)
      sim::workbook_file::Save(book(f), Folder() + f.NomSource);
  }
  // The source files of question `number`, untouched exercise workbooks.
  void Lay(int32_t number) {
    // The book's content is chosen by the working name `NomDest`, while the file is saved under
    // `NomSource`. The module's own renaming brings the two together.
    Lay(WorkingFiles(number),
        [&](const Fichier& f) { return WorkingBook(number, f.NomDest); });
  }
  // Lays question `number`'s files and starts it as the host does.
  void Init(int32_t number, std::optional<std::string> modele = std::nullopt) {
    Lay(number);
    // Both host values are passed by reference and stay in the session. A first Init with Nothing
    // and 0 makes the module acquire an instance; a second Init hands that same instance back and
    // takes the other branch of InitQuestion.
    module.InitQuestion(number, Folder(), host_application, host_handle,
                        std::move(modele));
  }

  const std::string& Folder() const { return learner_.path(); }
  std::string TemplatesFolder() {
    return desktop.TemplatesPath() + "KAP Modèles" + desktop.Separator();
  }
  bool Exists(const std::string& name) const {
    return std::filesystem::exists(Folder() + name);
  }
  // The question created last; throws (failing the test) when none was.
  QuestionDouble& Created() { return *created.at(created.size() - 1); }

  // The instance the module holds.
  std::shared_ptr<sx::SimApplication> Excel() {
    // The shared pointer returned keeps the simulated instance alive, so a test can still inspect
    // it after Quitter or the destructor has dropped the module's reference.
    return module.state().moApplication.As<sx::SimApplication>().shared();
  }
  win32::Hwnd Main() const {
    return static_cast<win32::Hwnd>(module.state().mlHandleLogiciel);
  }
  // A spreadsheet instance the learner started, running and registered.
  std::shared_ptr<sx::SimApplication> LearnersExcel(bool visible = true) {
    // Starting an instance does not register it. AddRunning is what lets an acquisition by the
    // module find this one and attach to it instead of starting another.
    auto app = sx::StartExcel(desktop);
    desktop.objects().AddRunning(excel::kApplicationClass, app);
    if (visible) app->SetVisible(true);
    return app;
  }
  // The host passes its own instance and that instance's main window.
  void HandIn(const std::shared_ptr<sx::SimApplication>& app) {
    // The two values belong together: the module stores both and judges whether the instance is
    // usable by the visibility of the window behind the handle. An instance passed with a handle
    // of 0 would be treated as hidden and replaced.
    host_application = app;
    host_handle = static_cast<int32_t>(app->main_window());
  }
  std::vector<Ref<automation::Object>> Running() {
    return desktop.objects().Running(excel::kApplicationClass);
  }
  // The window events of one kind, in order.
  std::vector<WindowEvent> EventsOf(WindowEvent::Kind kind) {
    std::vector<WindowEvent> found;
    for (const WindowEvent& e : desktop.windows().Events())
      if (e.kind == kind) found.push_back(e);
    return found;
  }

  sim::Desktop desktop;
  // Built from `desktop`, so it must be declared after it. The module in turn borrows this
  // platform by reference and must be gone before it.
  win32::Platform platform{desktop.platform()};

 private:
  sim::files::TempFolder learner_{"k57260-module-"};

 public:
  Ref<automation::Object> host_application;
  int32_t host_handle = 0;

  // Applied to every question the factory creates, before the module sees it.
  std::function<void(QuestionDouble&)> configure;
  // The working files of the questions created; the family's by default.
  std::function<std::vector<Fichier>(int32_t)> files_of = WorkingFiles;
  // The numbers the module asked the factory for. It stays empty when CreeQuestion turns a number
  // away by its range, which sets that case apart from a factory that answers nullptr.
  std::vector<int32_t> factory_calls;
  // Shares ownership of each question, so its recorded calls can be read after the module has
  // released it. A test that checks the release itself has to clear this list first.
  std::vector<std::shared_ptr<QuestionDouble>> created;
  // Declared last on purpose. The factory captures `this` and uses `configure`, `files_of`,
  // `factory_calls` and `created`, which must exist before it can be called. Members are destroyed
  // in reverse order, so the module goes first and can still close an active question while the
  // folder, the platform and the desktop are there.
  Module module{platform, [this](int32_t number) -> std::shared_ptr<Question> {
                  factory_calls.push_back(number);
                  auto q = std::make_shared<QuestionDouble>(number,
                                                            files_of(number));
                  if (configure) configure(*q);
                  created.push_back(q);
                  return q;
                }};
};

// Each TEST_F gets a new session as its base and uses the members without a prefix. Tests that
// build a local Session for each case use that one and leave the inherited one idle.
class ModuleTest : public ::testing::Test, protected Session {};

// --- Identity and fields ---------------------------------------------------

TEST(ModuleIdentifiersTest, ClassIdentifiers_AsRegistered) {
  // These values form the contract with the registry and the host. They are written out here
  // instead of being taken from the macros, so that an accidental edit of a macro fails the test.
  EXPECT_EQ(kClsidModule, "{4086CE64-0D3A-44AC-B81F-9F7475286967}");
  EXPECT_EQ(kProgIdModule, "K57260.Module");
  EXPECT_EQ(host::kIidAbstractModule, "{B89DEBFE-53AC-11D3-9C0A-004033A65846}");
}

TEST_F(ModuleTest, NewModule_EveryFieldEmpty) {
  const ModuleState& s = module.state();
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

// --- InitQuestion: the application ------------------------------------------

TEST_F(ModuleTest, InitQuestion_NothingAndZero_StartsAnInstanceAndHandsItBack) {
  Init(801);

  const auto running = Running();
  ASSERT_EQ(running.size(), 1u);
  EXPECT_TRUE(automation::SameObject(host_application, running[0]));
  EXPECT_TRUE(automation::SameObject(module.state().moApplication, running[0]));
  // The window is looked up by its class on the desktop, independently of the module, so the
  // handle handed back is compared with something the module did not supply itself.
  const win32::Hwnd main =
      desktop.windows().FindWindowA("XLMAIN", std::nullopt);
  EXPECT_NE(main, 0u);
  EXPECT_EQ(host_handle, static_cast<int32_t>(main));
  EXPECT_EQ(Main(), main);
  EXPECT_NE(desktop.windows().IsWindowVisible(main), 0);
  EXPECT_TRUE(module.state().mbApplicationPropre);
}

TEST_F(ModuleTest,
       InitQuestion_HandedBackValues_AcquiresNothingAndSavesNoSettingsAgain) {
  // The learner's own instance, with its own settings and workbook, is the one
  // the module attaches to.
  auto learners = LearnersExcel();
  // Turned off so that the setting differs from what InitQuestion imposes. Only a restore from the
  // snapshot of the first start can give false at the end.
  learners->SetShowToolTips(false);
  // With this workbook open the count is not 0 when Quitter runs, so the instance is minimised
  // instead of quit and its settings can still be read afterwards.
  learners->workbooks().OpenData(testing::ExerciseBook(801), "", "Budget.xls");

  Init(801);
  ASSERT_TRUE(automation::SameObject(host_application,
                                     Ref<excel::Application>(learners)));
  const int32_t handle = host_handle;
  EXPECT_EQ(handle, static_cast<int32_t>(learners->main_window()));
  module.Fermer();

  // The exercise turned the tooltips on; a second snapshot would keep them on.
  Init(802);
  EXPECT_TRUE(automation::SameObject(host_application,
                                     Ref<excel::Application>(learners)));
  EXPECT_EQ(host_handle, handle);
  EXPECT_EQ(Running().size(), 1u);
  // Handing back the same object leaves the ownership flag alone. InitQuestion clears it only when
  // the host's object differs from the one the module holds, and Quitter needs it to restore and
  // let go of the instance.
  EXPECT_TRUE(module.state().mbApplicationPropre);
  module.Fermer();
  module.Quitter(host_application, host_handle);

  EXPECT_FALSE(learners->ShowToolTips());
  EXPECT_EQ(desktop.windows().PlacementOf(learners->main_window()),
            Placement::kMinimized);
}

TEST_F(
    ModuleTest,
    InitQuestion_HostInstanceWithHiddenWindow_QuitOnlyWhenFoundAndAnswering) {
  struct Case {
    const char* what;
    // The host's instance, made on `session` or elsewhere.
    std::function<std::shared_ptr<sx::SimApplication>(Session&)> make;
    bool quit;
  };
  // Declared outside the loop because the instance started on it is compared and inspected after
  // the module has dropped it. Its window belongs to another desktop, so on the session's desktop
  // it counts as not visible and the search by class finds nothing.
  sx::testing::FakeShell elsewhere;
  // In each case the window is not visible to the module, so the host's instance is replaced.
  // Quitting it takes both conditions, a main window found and an answer: the first case has both,
  // the hung one lacks the answer, the last one lacks the window.
  const std::vector<Case> cases = {
      {"answering", [](Session& s) { return s.LearnersExcel(false); }, true},
      {"hung",
       [](Session& s) {
         auto app = s.LearnersExcel(false);
         app->Hang();
         return app;
       },
       false},
      // Its main window is on no desktop the module sees: no "XLMAIN" window.
      {"main window not found",
       [&](Session&) { return sx::StartExcel(elsewhere); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    auto host = c.make(s);
    s.host_application = host;
    const win32::Hwnd hosts_window = host->main_window();
    s.host_handle = static_cast<int32_t>(hosts_window);

    // Drawing in the host's window is locked, as acquiring it would have.
    s.desktop.windows().LockWindowUpdate(hosts_window);
    // Cleared so that the events searched below come from the start alone and the lock just taken
    // is not among them.
    s.desktop.windows().ClearEvents();

    s.Init(801);

    EXPECT_EQ(host->instance().quit(), c.quit);
    if (c.quit) {
      // The drawing lock is released before the instance goes.
      const std::vector<WindowEvent> events = s.desktop.windows().Events();
      auto released = std::find(events.begin(), events.end(),
                                WindowEvent{WindowEvent::Kind::kLock, 0});
      auto gone =
          std::find(events.begin(), events.end(),
                    WindowEvent{WindowEvent::Kind::kDestroyed, hosts_window});
      // Both positions are distances from the start of the list. If the window had never been
      // destroyed, `gone` would be the end of the list and this comparison would still hold, hence
      // the separate check that it was found.
      EXPECT_LT(released - events.begin(), gone - events.begin());
      EXPECT_NE(gone, events.end());
    }
    // Replaced by an instance of the module's own, handed back.
    EXPECT_FALSE(automation::SameObject(s.host_application,
                                        Ref<excel::Application>(host)));
    EXPECT_TRUE(automation::SameObject(s.host_application,
                                       s.module.state().moApplication));
    EXPECT_EQ(s.host_handle, static_cast<int32_t>(s.Excel()->main_window()));
    EXPECT_TRUE(s.Excel()->Visible());
    EXPECT_TRUE(s.module.state().mbApplicationPropre);
  }
}

TEST_F(ModuleTest, InitQuestion_HostsVisibleInstance_UsedAsItsOwn) {
  auto hosts = LearnersExcel();
  HandIn(hosts);

  Init(801);

  EXPECT_TRUE(automation::SameObject(module.state().moApplication,
                                     Ref<excel::Application>(hosts)));
  EXPECT_EQ(Main(), hosts->main_window());
  EXPECT_EQ(Running().size(), 1u);
  // The module held nothing before, so the host's object differs from it and the flag is false.
  // This is what later keeps Quitter from restoring or quitting an instance that belongs to the
  // host.
  EXPECT_FALSE(module.state().mbApplicationPropre);
  EXPECT_EQ(hosts->ActiveWorkbook()->Name(), "Facture.xls");
}

TEST_F(ModuleTest, InitQuestion_DialogLeftOpen_ClosedBeforeTheNextQuestion) {
  Init(801);
  module.Fermer();
  const win32::Hwnd dialog =
      sim::windows::OpenDialog(desktop.windows(), Main(), "Format de cellule");

  Init(802);

  EXPECT_FALSE(desktop.windows().Exists(dialog));
  EXPECT_EQ(Excel()->ActiveWorkbook()->Name(), "Facture.xls");
}

TEST_F(ModuleTest, InitQuestion_HostPassesAnObjectThatIsNoSpreadsheet_13) {
  // An automation object, but not a spreadsheet application. The conversion in InitQuestion raises
  // 13 before any question is created, so the factory has not been called.
  host_application = std::make_shared<k57260::FichiersDeTravail>();
  ExpectRaises([&] { Init(801); }, 13);
  EXPECT_TRUE(created.empty());
}

// --- InitQuestion: question creation
// ------------------------------------------

TEST_F(ModuleTest,
       InitQuestion_EachNumberWithAClass_CreatesThatClassAndStartsIt) {
  // The host never calls Fermer: each InitQuestion closes the question before.
  for (int32_t number = 801; number <= 823; ++number) {
    SCOPED_TRACE(number);
    Init(number);
    // One double per start: 1 after 801, 23 after 823. A second creation in any start would break
    // the equality.
    ASSERT_EQ(created.size(), static_cast<size_t>(number - 800));
    EXPECT_EQ(factory_calls.back(), number);
    EXPECT_EQ(Created().number, number);
    EXPECT_EQ(module.state().moQuestion.shared(), created.back());
    EXPECT_EQ(module.state().mlQuestion, number);
    EXPECT_EQ(module.state().msPathDossier, Folder());
    EXPECT_EQ(Excel()->ActiveWorkbook()->Name(),
              WorkingFiles(number).front().NomDest);
    if (number > 801) {
      // The double before the last one is the previous question. Its last call is Fermer because
      // step 4 closes it before step 5 creates the next.
      EXPECT_EQ(created[created.size() - 2]->calls.back(), "Fermer");
    }
  }
}

TEST_F(ModuleTest, InitQuestion_NumberWithoutClass_91FromCleanupAndNumberKept) {
  // 800 and 824 lie just outside the range 801 to 823. CreeQuestion stores the number, empties the
  // question and returns without an error, so the 91 arises only when the cleanup uses the missing
  // question. The cleanup runs outside the module's InitQuestion trap, so the source text has a
  // single layer, "Nettoyage".
  for (int32_t number : {800, 824, 0, -1}) {
    SCOPED_TRACE(number);
    ExpectRaises([&] { Init(number); }, 91, ModuleLayer("Nettoyage"), kNotSet);
    EXPECT_TRUE(factory_calls.empty());
    EXPECT_TRUE(module.state().moQuestion.IsNothing());
    EXPECT_EQ(module.state().mlQuestion, number);
  }
}

TEST_F(ModuleTest,
       InitQuestion_NumberWithoutClassAfterAQuestion_NoQuestionLeftActive) {
  // The second start closes this question in step 4, before CreeQuestion finds that 824 has no
  // class. The failure therefore leaves no active question instead of the old one.
  Init(804);
  ExpectRaises([&] { Init(824); }, 91, ModuleLayer("Nettoyage"), kNotSet);
  EXPECT_TRUE(module.state().moQuestion.IsNothing());
  EXPECT_EQ(module.state().mlQuestion, 824);
  // The question left open was closed and its working file removed.
  EXPECT_EQ(created.at(0)->calls.back(), "Fermer");
  EXPECT_FALSE(Exists("Facture.xls"));
}

TEST_F(ModuleTest, InitQuestion_FactoryHasNoClassForTheNumber_91FromCleanup) {
  // 809 is inside the range, so this time the factory is asked and answers nullptr. The outcome
  // must be the same as for a number outside the range: the number kept and 91 from the cleanup.
  Module empty(platform, [](int32_t) { return nullptr; });
  Lay(809);
  ExpectRaises(
      [&] { empty.InitQuestion(809, Folder(), host_application, host_handle); },
      91, ModuleLayer("Nettoyage"), kNotSet);
  EXPECT_TRUE(empty.state().moQuestion.IsNothing());
  EXPECT_EQ(empty.state().mlQuestion, 809);
}

TEST_F(ModuleTest, InitQuestion_CreationFails_ReRaisedWithModuleLayer) {
  // The factory is called within the steps trapped as "InitQuestion", so its error gains that
  // layer while number and description stay. The question number is stored before the factory is
  // called and so survives the failure.
  Module failing(platform, [](int32_t) -> std::shared_ptr<Question> {
    throw Error::FileNotFound();
  });
  ExpectRaises(
      [&] {
        failing.InitQuestion(801, Folder(), host_application, host_handle);
      },
      53, ModuleLayer("InitQuestion"), "File not found");
  EXPECT_EQ(failing.state().mlQuestion, 801);
}

// --- InitQuestion: the templates folder -------------------------------------

TEST_F(ModuleTest,
       InitQuestion_PrepareGetsApplicationFolderAndModuleTemplatesFolder) {
  // No folder, a folder and an empty string are three different values of the optional argument.
  // All must lead to the same result, because InitQuestion overwrites its copy with the module's
  // own folder.
  const std::vector<std::optional<std::string>> host_folders = {
      std::nullopt, "/host/templates/", ""};
  for (const auto& host_folder : host_folders) {
    SCOPED_TRACE(host_folder.value_or("(none)"));
    Init(804, host_folder);
    QuestionDouble& q = Created();
    EXPECT_EQ(q.prepared_with.shared(), Excel());
    EXPECT_EQ(q.prepared_dossier, Folder());
    // The host's templates folder never reaches the question.
    EXPECT_EQ(q.prepared_modele, TemplatesFolder());
    EXPECT_EQ(module.state().msPathModele, TemplatesFolder());
    EXPECT_TRUE(std::filesystem::is_directory(sim::files::PathOf(TemplatesFolder())));
    module.Fermer();
  }
}

TEST_F(ModuleTest, InitQuestion_TemplatesFolder_CreatedWithinTheBoundedPasses) {
  struct Case {
    const char* what;
    int failed_passes;  // passes whose folder creation fails; -1: every one
    int32_t yields;
    bool starts;
  };
  // Each pass tries the creation, yields once and only then looks for the folder. A folder that
  // already exists therefore still costs 1 yield; 3 failed passes succeed on the 4th, the last one
  // allowed; and a folder never made uses up all 4 passes before 76.
  const std::vector<Case> cases = {
      {"already there", 0, 1, true},
      {"made on the second pass", 1, 2, true},
      {"made on the last pass", 3, 4, true},
      {"never made", -1, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    // Must be set before the start. With a limit of 4, the last allowed pass and the exhausted
    // wait can both be reached with a few faults.
    s.module.state().settings.max_folder_passes = 4;
    if (c.failed_passes == 0) {
      std::filesystem::create_directories(s.TemplatesFolder());
    }
    // A failing creation leaves no folder; an "always" fault fails every pass.
    const bool always = c.failed_passes < 0;
    // Each one-time fault spoils one pass, so `failed_passes` of them are queued. A permanent
    // fault has to be injected only once.
    for (int i = 0; i < (always ? 1 : c.failed_passes); ++i) {
      s.desktop.files().InjectFault(
          sim::files::FileOperation::kMakeSureDirectoryPathExists,
          s.TemplatesFolder(), Error::PathNotFound(), always);
    }
    const int64_t before = s.desktop.messages().Yields();
    if (c.starts) {
      s.Init(801);
      // The last thing a completed start does with the question is to read its first working file,
      // in order to activate the workbook. This as last call means all steps were passed.
      EXPECT_EQ(s.Created().calls.back(), "FichiersDeTravail");
    } else {
      ExpectRaises([&] { s.Init(801); }, 76, ModuleLayer("InitQuestion"),
                   "Path not found");
      // Nothing was installed or prepared.
      EXPECT_TRUE(s.Created().calls.empty());
      EXPECT_FALSE(s.Exists("Facture.xls"));
    }
    EXPECT_EQ(s.desktop.messages().Yields() - before, c.yields);
  }
}

// --- InitQuestion: Prepare and the start ------------------------------------

TEST_F(ModuleTest,
       InitQuestion_Start_PrepareThenDefaultFolderThenFirstWorkingFile) {
  Init(804);
  const std::vector<std::string>& calls = Created().calls;
  auto prepare = std::find(calls.begin(), calls.end(), "Prepare");
  ASSERT_NE(prepare, calls.end());
  // Before Prepare only the working files are read (cleanup, installation).
  EXPECT_GT(prepare - calls.begin(), 0);
  EXPECT_TRUE(std::all_of(calls.begin(), prepare, [](const std::string& c) {
    return c == "FichiersDeTravail";
  }));
  // The tail is compared exactly: Prepare, then the default folder for ChangeDir, then one read of
  // the list for the activation. An extra or reordered call after Prepare fails here.
  EXPECT_EQ(std::vector<std::string>(prepare, calls.end()),
            (std::vector<std::string>{"Prepare", "PathDossierParDefaut",
                                      "FichiersDeTravail"}));
  // The source file was installed under its working name.
  EXPECT_FALSE(Exists("05726804.xls"));
  EXPECT_TRUE(Exists("Facture.xls"));
  // The question's default folder is the application's current folder.
  EXPECT_EQ(Excel()->CurrentFolder(), Folder());
}

TEST_F(ModuleTest, InitQuestion_ExerciseOnScreen_MaximisedInFrontAndUnlocked) {
  Init(801);
  auto excel = Excel();
  EXPECT_EQ(excel->ActiveWorkbook()->Name(), "Facture.xls");
  EXPECT_EQ(excel->ActiveWindow()->WindowState(), excel::xlMaximized);
  EXPECT_TRUE(excel->ShowToolTips());
  EXPECT_EQ(desktop.windows().Foreground(), Main());
  EXPECT_EQ(desktop.windows().PlacementOf(Main()), Placement::kMaximized);
  // Drawing was locked while the exercise was set up, and released at the end.
  const auto locks = EventsOf(WindowEvent::Kind::kLock);
  // Exactly two events: the lock taken on the main window by the acquisition, and the release with
  // window 0 when InitQuestion is left. A further release could free a lock that belongs to
  // another window.
  ASSERT_EQ(locks.size(), 2u);
  EXPECT_EQ(locks[0].window, Main());
  EXPECT_EQ(locks[1].window, 0u);
  EXPECT_EQ(desktop.windows().DrawingLock(), 0u);
}

// A desktop locks one window at a time: a start releases the lock only when
// its own acquisition took it, and leaves alone a lock another window holds.
TEST(ModuleDrawingLockTest, InitQuestion_LockOfAnotherWindow_LeftInPlace) {
  struct Case {
    const char* what;
    // Runs before the start whose effect on the lock is examined; the lock of
    // another window is taken after it.
    std::function<void(Session&)> before;
  };
  // The first two cases never reach the acquisition, so there is no lock of the module's to
  // release. In the third the acquisition runs, but its lock is refused because the other window
  // already holds it, and the flag stays false.
  const Case cases[] = {
      // The module's own instance, started by an earlier question.
      {"second question on the module's instance",
       [](Session& s) {
         s.Init(801);
         s.module.Fermer();
       }},
      // The host passes the instance it started, its window visible.
      {"host's visible instance",
       [](Session& s) { s.HandIn(s.LearnersExcel()); }},
      // The module acquires, but the lock is taken already: its own lock
      // fails.
      {"acquisition while the lock is held", [](Session&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    c.before(s);
    sim::NewWindow notepad;
    notepad.class_name = "Notepad";
    notepad.title = "Bloc-notes";
    notepad.visible = true;
    const win32::Hwnd other = s.desktop.CreateWindow(std::move(notepad));
    // LockWindowUpdate returns 0 when another window holds the lock. Success here also shows that
    // the start made by the first case left the desktop unlocked.
    ASSERT_NE(s.desktop.windows().LockWindowUpdate(other), 0);

    s.Init(802);

    EXPECT_EQ(s.desktop.windows().DrawingLock(), other);
  }
}

TEST_F(ModuleTest, InitQuestion_CommentIndicators_ShownFor809Only) {
  // The same instance serves all 23 starts, so the setting made for 809 must not carry over to
  // 810. InitQuestion writes one of the two values on each start instead of only switching the
  // comments on.
  for (int32_t number = 801; number <= 823; ++number) {
    SCOPED_TRACE(number);
    Init(number);
    EXPECT_EQ(
        Excel()->DisplayCommentIndicator(),
        number == 809 ? excel::xlCommentAndIndicator : excel::xlNoIndicator);
    module.Fermer();
    // The close puts the learner's setting back.
    EXPECT_EQ(Excel()->DisplayCommentIndicator(),
              excel::xlCommentIndicatorOnly);
  }
}

TEST_F(
    ModuleTest,
    InitQuestion_PrepareLeavesAnotherApplication_AdoptedAndItsWorkbookActivated) {
  // Declared outside the hooks because they capture it by reference and fill it during Init; the
  // checks below read it afterwards.
  std::shared_ptr<sx::SimApplication> other;
  configure = [&](QuestionDouble& q) {
    q.on_prepare = [&](Ref<excel::Application>& a) {
      other = sx::StartExcel(desktop);
      other->SetVisible(true);
      other->Workbooks()->Open(Folder() + "Facture.xls");
      // Opened second, so that Facture.xls is not simply the workbook opened last. It has to be
      // activated by name in the adopted application.
      other->workbooks().OpenData(testing::ExerciseBook(801), "", "Autre.xls");
      a = Ref<excel::Application>(other);
    };
  };
  Init(804);
  EXPECT_EQ(module.state().moApplication.shared(), other);
  EXPECT_EQ(other->ActiveWorkbook()->Name(), "Facture.xls");
  // The host got its reference during the acquisition, before Prepare ran. The replacement changes
  // only what the module holds, so the host still has the first instance.
  EXPECT_TRUE(
      automation::SameObject(host_application, Created().prepared_with));
}

TEST_F(ModuleTest, InitQuestion_PrepareLeavesNothing_91FromChangeDir) {
  configure = [](QuestionDouble& q) {
    // The module moves the emptied reference into its field once Prepare returns. The next step to
    // use the application is ChangeDir, which is why the error carries that layer.
    q.on_prepare = [](Ref<excel::Application>& a) { a.Reset(); };
  };
  ExpectRaises([&] { Init(804); }, 91, ModuleLayer("ChangeDir"), kNotSet);
  EXPECT_TRUE(module.state().moApplication.IsNothing());
}

TEST_F(ModuleTest, InitQuestion_PrepareFails_ErrorUnchangedAndReferenceKept) {
  const Error raised(
      1004, "DLL K57260 - CLASSE Question0810\n\r - SERVICE Prepare - OBJET x",
      "The macro 'M' cannot be found.");
  configure = [&](QuestionDouble& q) {
    q.on_prepare = [&](Ref<excel::Application>& a) {
      // The reference is replaced before the throw. The module passed a local copy and adopts it
      // only after a normal return, so the replacement is lost with the error and the field keeps
      // the earlier application.
      a = Ref<excel::Application>(sx::StartExcel(desktop));
      throw raised;
    };
  };
  ExpectRaises([&] { Init(810); }, raised);
  EXPECT_TRUE(
      automation::SameObject(module.state().moApplication, host_application));
  EXPECT_EQ(Created().calls.back(), "Prepare");
}

TEST_F(ModuleTest,
       InitQuestion_PrepareLeavesNoWindow_91AtMaximisingAndNothingAfter) {
  configure = [](QuestionDouble& q) {
    q.on_prepare = [](Ref<excel::Application>&) {};
  };
  // Maximising takes place between the two trapped groups of steps of InitQuestion, so the source
  // is the plain "K57260" without a module layer.
  ExpectRaises([&] { Init(801); }, 91, "K57260", kNotSet);
  // No new workbook, no start-up pane, no showing of the window, no
  // activation.
  auto excel = Excel();
  EXPECT_EQ(excel->workbooks().Count(), 0);
  for (const std::string& call : excel->instance().calls()) {
    EXPECT_NE(call, "Workbooks.Add");
    EXPECT_NE(call, "Application.ShowStartupDialog=");
    EXPECT_NE(call, "Application.DisplayFullScreen=");
  }
  EXPECT_TRUE(EventsOf(WindowEvent::Kind::kShow).empty());
  EXPECT_EQ(Created().calls.back(), "PathDossierParDefaut");
}

TEST_F(ModuleTest,
       InitQuestion_FirstWorkingFileNamesTheWorkbook_OthersIgnored) {
  const std::vector<Fichier> files = {{"05726801.xls", "Donnees.xls", false},
                                      {"05726802.xls", "Autre.xls", false}};
  files_of = [&](int32_t) { return files; };
  // Prepare leaves the second one in front.
  configure = [&](QuestionDouble& q) {
    q.on_prepare = [&](Ref<excel::Application>& a) {
      a->Workbooks()->Open(Folder() + "Donnees.xls");
      // Opened after Donnees.xls, so the expected result depends on the module activating item 1
      // of the list and not on the order of opening.
      a->Workbooks()->Open(Folder() + "Autre.xls");
    };
  };
  Lay(files, [](const Fichier&) { return testing::ExerciseBook(801); });
  module.InitQuestion(801, Folder(), host_application, host_handle);
  EXPECT_EQ(Excel()->ActiveWorkbook()->Name(), "Donnees.xls");
}

TEST_F(ModuleTest,
       InitQuestion_WorkbookToActivateNotOpenOrNoWorkingFile_9WithModuleLayer) {
  struct Case {
    const char* what;
    std::vector<Fichier> files;
    std::string inner_source;
  };
  // Both cases give 9, but from different places. Looking up a workbook that is not open fails in
  // the spreadsheet, which signs with its own name; reading item 1 of an empty list fails in the
  // list, which signs "K57260". The module's layer goes on top of either.
  const std::vector<Case> cases = {
      {"workbook not open",
       {{"05726804.xls", "Absent.xls", false}},
       "Microsoft Office Excel"},
      {"empty list", {}, "K57260"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files_of = [&](int32_t) { return c.files; };
    s.configure = [&](QuestionDouble& q) {
      q.on_prepare = [&](Ref<excel::Application>& a) {
        // One open workbook is needed to get as far as the activation: without a window the
        // maximising step would fail with 91 first. Its name differs from the one the question
        // lists.
        a->Workbooks()->Open(s.Folder() + "Autre.xls");
      };
    };
    // Autre.xls is not among the question's files, so the cleanup and the installation leave it
    // for the hook to open.
    s.Lay({{"Autre.xls", "Autre.xls", false}},
          [](const Fichier&) { return testing::ExerciseBook(801); });
    s.Lay(c.files, [](const Fichier&) { return testing::ExerciseBook(801); });
    ExpectRaises(
        [&] {
          s.module.InitQuestion(804, s.Folder(), s.host_application,
                                s.host_handle);
        },
        9, ModuleLayer("InitQuestion", c.inner_source),
        "Subscript out of range");
  }
}

// --- Property reads ---------------------------------------------------------

TEST_F(ModuleTest, PropertyReads_NoQuestion_FailWith91ButErreurGeneraleFalse) {
  // The three reads go straight through the active question, so the missing question gives 91.
  // They have no trap that adds a layer, and the source stays "K57260".
  const std::vector<std::pair<const char*, std::function<void()>>> reads = {
      {"BravoNuance", [&] { module.BravoNuance(); }},
      {"Complement", [&] { module.Complement(); }},
      {"CauseErreur", [&] { module.CauseErreur(); }},
  };
  for (const auto& [name, read] : reads) {
    SCOPED_TRACE(name);
    ExpectRaises(read, 91, "K57260", kNotSet);
  }
  EXPECT_FALSE(module.ErreurGenerale());
}

TEST_F(ModuleTest,
       CauseErreur_ModuleErrorSet_ModuleCodeWithoutAskingTheQuestion) {
  // The fields are set directly, with no question active. Had the module asked the question while
  // the flag is true, the read would have failed with 91.
  module.state().mbErreurGenerale = true;
  module.state().msCauseErreur = "AN";
  EXPECT_EQ(module.CauseErreur(), "AN");
  EXPECT_TRUE(module.ErreurGenerale());
}

TEST_F(ModuleTest, Complement_ReturnsTheQuestionsListThroughTheHostInterface) {
  Init(804);
  EXPECT_TRUE(module.Complement().IsNothing());
  auto list = std::make_shared<ComplementInfo>();
  list->add("note");
  Created().complement = list;
  Ref<host::ComplementInfo> seen = module.Complement();
  EXPECT_TRUE(automation::SameObject(seen, Ref<ComplementInfo>(list)));
  EXPECT_EQ(seen->item(1), "note");
}

// --- TestePoint -------------------------------------------------------------

TEST_F(ModuleTest, TestePoint_QuestionCode_MappedOntoHostProperties) {
  struct Case {
    std::string code;
    bool bravo;
    bool erreur_generale;
  };
  // Only the exact text "AA" counts as a general error: lower case or a trailing space makes it an
  // ordinary code. The cases share one module, so the empty code right after "AA" also shows that
  // the flag is cleared by the next check.
  const std::vector<Case> cases = {
      {"AA", false, true}, {"", false, false},   {"A", false, false},
      {"B", true, false},  {"aa", false, false}, {"AA ", false, false},
      {"A", false, false},
  };
  Init(801);
  QuestionDouble& q = Created();
  for (const Case& c : cases) {
    SCOPED_TRACE("code '" + c.code + "'");
    q.on_check = [&](QuestionDouble& self) {
      self.cause = c.code;
      self.bravo = c.bravo;
    };
    module.TestePoint();
    EXPECT_EQ(module.ErreurGenerale(), c.erreur_generale);
    EXPECT_EQ(module.CauseErreur(), c.code);
    // The nuance comes from the question whatever the flag says; a general error changes only
    // where CauseErreur gets its answer.
    EXPECT_EQ(module.BravoNuance(), c.bravo);
  }
}

TEST_F(ModuleTest, TestePoint_ExerciseBroken_ModuleCodeThenQuestionsCodeAgain) {
  struct Case {
    const char* what;
    std::function<void(Session&)> damage;
    // Undoes the damage; nothing when it cannot be undone.
    std::function<void(Session&)> repair;
    std::string code;
  };
  auto remise = [](Session& s) {
    // Takes the sheet by position, not by name, so the repair finds it again after the damage has
    // renamed it. It is looked up at each call because every case has its own session.
    return s.Excel()->workbooks().FindByName("Facture.xls")->sheets().at(1);
  };
  // The codes follow the order of the guards in TestePoint: "AM" when the window cannot be shown,
  // "%AL" when the instance does not answer, then "AN" when the integrity check throws or that
  // check's own letter, here "E", when it finds damage. "AA" alone comes from the question, after
  // all the guards have passed.
  const std::vector<Case> cases = {
      {"the question's check broke down",
       [](Session& s) { s.Created().cause = "AA"; },
       [](Session& s) { s.Created().cause = "B"; }, "AA"},
      {"the learner closed the application's window",
       [](Session& s) {
         s.desktop.windows().SendMessageA(s.Main(), win32::WM_CLOSE, 0, 0);
       },
       nullptr, "AM"},
      {"the main window hidden",
       [](Session& s) { s.Excel()->SetVisible(false); },
       [](Session& s) { s.Excel()->SetVisible(true); }, "AM"},
      {"the instance hung", [](Session& s) { s.Excel()->Hang(); },
       [](Session& s) { s.Excel()->Recover(); }, "%AL"},
      {"a cell being edited", [](Session& s) { s.Excel()->BeginCellEdit(); },
       [](Session& s) { s.Excel()->EndCellEdit(); }, "%AL"},
      {"the integrity check breaks down",
       [](Session& s) {
         s.Excel()->instance().FailMember(
             "Range.NoteText",
             sx::ExcelError(automation::errors::kNotSupported));
       },
       [](Session& s) { s.Excel()->instance().ClearFaults(); }, "AN"},
      {"remise renamed", [&](Session& s) { remise(s)->SetName("Remises"); },
       [&](Session& s) { remise(s)->SetName("remise"); }, "E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.Init(801);
    // Set before the damage, because the first case overwrites it with "AA". In the others the
    // question would answer "B", so any other code must come from the module.
    s.Created().cause = "B";
    c.damage(s);
    s.module.TestePoint();
    EXPECT_TRUE(s.module.ErreurGenerale());
    EXPECT_EQ(s.module.CauseErreur(), c.code);
    // Only a code of the question's own comes from its check.
    const auto& calls = s.Created().calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "TestePoint"),
              c.code == "AA" ? 1 : 0);
    if (!c.repair) continue;

    // A clean check reports the question's code again; the module's own
    // code is never cleared.
    c.repair(s);
    s.Created().cause = "B";
    s.module.TestePoint();
    EXPECT_FALSE(s.module.ErreurGenerale());
    EXPECT_EQ(s.module.CauseErreur(), "B");
    EXPECT_EQ(s.module.state().msCauseErreur, c.code);
  }
}

TEST_F(ModuleTest, TestePoint_NoQuestion_ModuleCode) {
  // Before any InitQuestion there is no window; after Fermer the integrity
  // check finds no question to read.
  module.TestePoint();
  EXPECT_TRUE(module.ErreurGenerale());
  // With no question active this read works only because the flag is true; otherwise the module
  // would ask the missing question and fail with 91.
  EXPECT_EQ(module.CauseErreur(), "AM");

  Init(801);
  module.Fermer();
  module.TestePoint();
  EXPECT_TRUE(module.ErreurGenerale());
  EXPECT_EQ(module.CauseErreur(), "AN");
}

TEST_F(ModuleTest, TestePoint_QuestionReRaises_ErrorReachesHostUnchanged) {
  Init(809);
  const Error raised(91,
                     "DLL K57260 - CLASSE Question0809\n\r - SERVICE "
                     "TestePoint - OBJET K57260",
                     kNotSet);
  Created().on_check = [&](QuestionDouble&) { throw raised; };
  // Set beforehand to show that TestePoint clears the flag as its first step. The error leaves the
  // check before the result is mapped, so nothing else could have cleared it.
  module.state().mbErreurGenerale = true;
  ExpectRaises([&] { module.TestePoint(); }, raised);
  EXPECT_FALSE(module.ErreurGenerale());
}

TEST_F(ModuleTest,
       HostCalls_QuestionThrowsOtherExceptions_TurnedIntoAutomationErrors) {
  struct Case {
    const char* name;
    std::function<void()> thrower;
    int32_t number;
    std::string description;
  };
  // The boundary around each host call turns foreign exceptions into automation errors: 440 with
  // the exception's own text, or 7 with a fixed text when memory runs out.
  const std::vector<Case> cases = {
      {"runtime_error", [] { throw std::runtime_error("boom"); }, 440, "boom"},
      {"internal error",
       [] { throw automation::InternalError("broken invariant"); }, 440,
       "broken invariant"},
      {"bad_alloc", [] { throw std::bad_alloc(); }, 7, "Out of memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous pass left a hook that makes Prepare throw, and the first start of this pass
    // must succeed. The question whose Prepare failed is still active at this point; this start
    // closes it in step 4.
    configure = nullptr;
    Init(801);
    Created().on_check = [&](QuestionDouble&) { c.thrower(); };
    ExpectRaises([&] { module.TestePoint(); }, c.number, "K57260",
                 c.description);
    configure = [&](QuestionDouble& q) {
      q.on_prepare = [&](Ref<excel::Application>&) { c.thrower(); };
    };
    ExpectRaises([&] { Init(802); }, c.number, "K57260", c.description);
  }
}

// --- Fermer -----------------------------------------------------------------

TEST_F(ModuleTest, Fermer_QuestionActive_ClosedReleasedAndFilesRemoved) {
  Init(804);
  std::weak_ptr<QuestionDouble> watched = created.back();
  // Gives up the test's share of the question, which leaves the module as the owner. The weak
  // pointer can then expire only if Fermer really releases it.
  created.clear();
  module.Fermer();
  EXPECT_TRUE(module.state().moQuestion.IsNothing());
  EXPECT_TRUE(watched.expired());
  EXPECT_FALSE(Exists("Facture.xls"));
  EXPECT_EQ(Excel()->workbooks().Count(), 0);
}

TEST_F(ModuleTest, Fermer_Twice_SecondFailsWith91FromCleanup) {
  Init(804);
  module.Fermer();
  ExpectRaises([&] { module.Fermer(); }, 91, ModuleLayer("Nettoyage"), kNotSet);
}

// --- Quitter ----------------------------------------------------------------

TEST_F(ModuleTest, Quitter_InstanceNotTheModulesOwn_TouchesNothing) {
  struct Case {
    const char* what;
    // Starts the question and returns what the host passes to Quitter.
    std::function<std::shared_ptr<sx::SimApplication>(Session&)> start;
  };
  // Quitter acts only if the object passed is the one it holds and that one is its own. The first
  // case fails on ownership, the second on ownership lost when the host's instance replaced the
  // module's, the third on identity although the module does own its instance.
  const std::vector<Case> cases = {
      {"the host's own instance",
       [](Session& s) {
         auto hosts = s.LearnersExcel();
         s.HandIn(hosts);
         s.Init(801);
         return hosts;
       }},
      {"the host's own instance after one of the module's",
       [](Session& s) {
         s.Init(801);
         s.module.Fermer();
         auto hosts = s.LearnersExcel();
         s.HandIn(hosts);
         s.Init(802);
         return hosts;
       }},
      {"another object than the module's",
       [](Session& s) {
         s.Init(801);
         auto other = s.LearnersExcel();
         s.host_application = other;
         s.host_handle = 1234;
         return other;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    auto passed = c.start(s);
    auto used = s.Excel();
    used->SetShowToolTips(false);
    // Closed before the counting starts. Otherwise Quitter would close the question itself, and
    // those calls to the spreadsheet would hide whether it touched the settings.
    s.module.Fermer();
    const int32_t handle = s.host_handle;
    const int64_t calls = used->instance().call_count();

    s.module.Quitter(s.host_application, s.host_handle);

    EXPECT_TRUE(automation::SameObject(s.host_application,
                                       Ref<excel::Application>(passed)));
    EXPECT_EQ(s.host_handle, handle);
    // An unchanged call count is stronger than unchanged settings: it rules out even a restore
    // that writes back the same values.
    EXPECT_EQ(used->instance().call_count(), calls);
    EXPECT_EQ(used->instance().state(), sx::InstanceState::kAnswering);
    EXPECT_NE(s.desktop.windows().PlacementOf(used->main_window()),
              Placement::kMinimized);
    EXPECT_TRUE(s.module.state().moApplication.IsNothing());
  }
}

TEST_F(ModuleTest, Quitter_OwnInstance_RestoresThenQuitsOrMinimises) {
  for (const bool learner_workbook : {false, true}) {
    SCOPED_TRACE(learner_workbook ? "a workbook left open" : "no workbook");
    Session s;
    auto learners = s.LearnersExcel();
    learners->SetShowToolTips(false);
    learners->SetShowStartupDialog(false);
    if (learner_workbook) {
      // This workbook decides the branch: with it the count stays above 0 after Fermer and the
      // window is minimised; without it the count is 0 and the instance quits.
      learners->workbooks().OpenData(testing::ExerciseBook(801), "",
                                     "Budget.xls");
    }
    s.Init(801);
    s.module.Fermer();
    const int64_t before = learners->instance().call_count();

    s.module.Quitter(s.host_application, s.host_handle);

    EXPECT_TRUE(s.host_application.IsNothing());
    EXPECT_EQ(s.host_handle, 0);
    EXPECT_TRUE(s.module.state().moApplication.IsNothing());
    // Starts just after the calls counted before Quitter, so that property writes made by
    // InitQuestion or Fermer cannot be mistaken for the restore.
    const std::vector<std::string> calls =
        learners->instance().CallsSince(before + 1);
    auto restored = [&](const char* member) {
      return std::find(calls.begin(), calls.end(), member) != calls.end();
    };
    EXPECT_TRUE(restored("Application.ShowToolTips="));
    EXPECT_TRUE(restored("Application.ShowStartupDialog="));
    if (learner_workbook) {
      EXPECT_FALSE(learners->ShowToolTips());
      EXPECT_FALSE(learners->ShowStartupDialog());
      EXPECT_EQ(s.desktop.windows().PlacementOf(learners->main_window()),
                Placement::kMinimized);
      EXPECT_EQ(learners->instance().state(), sx::InstanceState::kAnswering);
    } else {
      ASSERT_FALSE(calls.empty());
      // Quit is the last call and both settings were written within the same stretch, so the
      // restore came first. After quitting, the instance could no longer take the settings back.
      EXPECT_EQ(calls.back(), "Application.Quit");
      EXPECT_TRUE(learners->instance().quit());
    }
  }
}

TEST_F(ModuleTest, Quitter_QuestionActive_ClosedThenApplicationReleased) {
  Init(804);
  module.Quitter(host_application, host_handle);
  EXPECT_EQ(Created().calls.back(), "Fermer");
  EXPECT_FALSE(Exists("Facture.xls"));
  EXPECT_TRUE(module.state().moQuestion.IsNothing());
  EXPECT_TRUE(module.state().moApplication.IsNothing());
}

TEST_F(ModuleTest,
       Quitter_CleanupOfTheOpenQuestionFails_TwoLayersAndApplicationKept) {
  Init(804);
  auto excel = Excel();
  // The cleanup now finds no list and fails with 91. It adds its own layer, and Quitter, which
  // closes the question inside its trap, adds a second one around it. The steps that follow are
  // skipped, so the question and both references remain.
  Created().files = nullptr;
  ExpectRaises([&] { module.Quitter(host_application, host_handle); }, 91,
               ModuleLayer("Quitter", ModuleLayer("Nettoyage")), kNotSet);
  EXPECT_EQ(module.state().moApplication.shared(), excel);
  EXPECT_FALSE(module.state().moQuestion.IsNothing());
  EXPECT_FALSE(host_application.IsNothing());
}

TEST_F(ModuleTest, Quitter_NoQuestion_ApplicationReleased) {
  Init(801);
  module.Fermer();
  // Nothing is not the object the module holds, so the restoring branch is skipped and the handle
  // stays as passed, although the module owns its instance. The module's reference is still
  // dropped, as that step depends on no condition.
  Ref<automation::Object> other;
  int32_t handle = 1234;
  module.Quitter(other, handle);
  EXPECT_TRUE(module.state().moApplication.IsNothing());
  EXPECT_EQ(handle, 1234);
}

// --- Termination ------------------------------------------------------------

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
    std::vector<std::string> calls;
    // Built here and placed directly in the module's state below, so no start is needed and the
    // factory is never called. Windows and files stay untouched unless the destructor itself acts
    // on them.
    auto q = std::make_shared<QuestionDouble>(804, WorkingFiles(804));
    q->on_fermer = [&calls, &c] {
      calls.push_back("Fermer");
      if (c.on_fermer) c.on_fermer();
    };
    std::weak_ptr<QuestionDouble> watched = q;
    auto doomed =
        std::make_unique<Module>(platform, [](int32_t) { return nullptr; });
    // Moved, not copied: the module becomes the sole owner, so the weak pointer expires only if
    // the destructor releases the question even when Fermer throws.
    doomed->state().moQuestion = std::move(q);
    doomed.reset();
    EXPECT_EQ(calls, std::vector<std::string>{"Fermer"});
    EXPECT_TRUE(watched.expired());
  }
  // Termination touches neither windows nor files.
  EXPECT_TRUE(desktop.windows().Events().empty());
}

TEST_F(ModuleTest, Termination_Idle_NothingTouched) {
  auto doomed = std::make_unique<Module>(
      platform, [this](int32_t n) -> std::shared_ptr<Question> {
        return std::make_shared<QuestionDouble>(n, WorkingFiles(n));
      });
  Lay(801);
  doomed->InitQuestion(801, Folder(), host_application, host_handle);
  doomed->Fermer();
  // Keeps the instance alive and reachable once the module is destroyed, so that its counters can
  // still be read.
  auto excel = doomed->state().moApplication.As<sx::SimApplication>().shared();
  // Both counts are taken after Fermer, so any difference would come from the destructor. With no
  // question active it returns at once and leaves the spreadsheet running, since only Quitter lets
  // it go.
  const int64_t calls = excel->instance().call_count();
  const size_t events = desktop.windows().Events().size();

  doomed.reset();

  EXPECT_EQ(excel->instance().call_count(), calls);
  EXPECT_EQ(desktop.windows().Events().size(), events);
  EXPECT_EQ(excel->instance().state(), sx::InstanceState::kAnswering);
}

}  // namespace
}  // namespace k57260
