// The typed object models over the system's COM, met in this process: the
// simulated applications exported as COM objects, reached through stand-in
// proxies (as the objects of another process are), wrapped by the generic
// client and typed by the adapters. Each member through that chain answers as
// the simulation answers directly, errors included; the same object stays the
// same object; and the exercises run through it give the host the same codes
// as in process.
#include "windows/object_model_windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "automation/error.h"
#include "automation/object.h"
#include "com_server/testing/module_host_windows.h"
#include "excel/application.h"
#include "excel/command_bars.h"
#include "excel/range.h"
#include "excel/shapes.h"
#include "excel/sheets.h"
#include "excel/watches.h"
#include "excel/workbook.h"
#include "excel/workbooks.h"
#include "excel/worksheet.h"
#include "module/module.h"
#include "module/testing/exercise_host.h"
#include "questions/catalog.h"
#include "sim/excel/excel.h"
#include "sim/word/word_app.h"
#include "windows/testing/chained_objects_windows.h"
#include "word/word.h"

namespace windows {
namespace {

namespace sx = ::sim::excel;
using automation::Error;
using automation::Object;
using automation::Ref;
using automation::SameObject;
using automation::Variant;
using k57260::testing::ExerciseHost;
using k57260::testing::Outcome;

class ObjectModelTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.ready()); }

  // A spreadsheet instance of `host`'s desktop with the invoice workbook of
  // exercise 804 open.
  static Ref<Object> ExcelWithInvoice(ExerciseHost& host,
                                      automation::ObjectServices& objects) {
    host.LayExercise(804);
    Ref<Object> app = objects.CreateObject(excel::kApplicationClass);
    automation::ObjectAs<excel::Application>(Variant(app.shared()))
        ->Workbooks()
        ->Open(host.Folder() + "05726804.xls");
    return app;
  }
  static Ref<excel::Application> Typed(const Ref<Object>& app) {
    return automation::ObjectAs<excel::Application>(Variant(app.shared()));
  }

  testing::ServerInThisProcess server_;
  ExerciseHost direct_host_;
  ExerciseHost chained_host_;
  testing::ChainedObjects chained_objects_{chained_host_.desktop().objects()};
};

// What a member gives: its value, or the error it raises.
struct Answer {
  std::optional<Variant> value;
  std::optional<Error> error;
};
Answer Ask(const std::function<Variant()>& member) {
  try {
    return {member(), std::nullopt};
  } catch (const Error& e) {
    return {std::nullopt, e};
  }
}

// The error as the client sees it: raised by the run time inside the
// simulation, it leaves the server under the application's name.
Error AsServed(const Error& e) {
  if (e.source() != automation::kProjectName) return e;
  return e.WithSource(std::string(sx::kExcelSource));
}

void ExpectSameAnswer(const Answer& direct, const Answer& chained,
                      bool raises) {
  EXPECT_EQ(direct.error.has_value(), raises)
      << (direct.error ? direct.error->description() : "no error");
  ASSERT_EQ(direct.error.has_value(), chained.error.has_value())
      << (direct.error ? direct.error->description()
                       : chained.error->description());
  if (direct.error) {
    const Error served = AsServed(*direct.error);
    EXPECT_EQ(chained.error->number(), served.number());
    EXPECT_EQ(chained.error->source(), served.source());
    EXPECT_EQ(chained.error->description(), served.description());
  } else {
    EXPECT_EQ(*chained.value, *direct.value);
  }
}

// A case whose member must raise (in both), not answer.
constexpr bool kRaises = true;

struct MemberCase {
  const char* name;
  std::function<Variant(excel::Application&)> member;
  bool raises = false;
};

std::string NameOf(const Ref<excel::Worksheet>& sheet) { return sheet->Name(); }

// Members of every interface the component uses, values and puts; a case that
// changes the workbook reads the change back. The cases run in order, on two
// instances that start alike.
const std::vector<MemberCase>& Members() {
  static const auto* cases = new std::vector<MemberCase>{
      {"Application.Visible", [](auto& x) { return x.App()->Visible(); }},
      {"Visible put",
       [](auto& x) {
         x.SetVisible(true);
         return x.Visible();
       }},
      // Each desktop has a profile of its own: the folder's end is the same.
      {"TemplatesPath",
       [](auto& x) {
         return Variant(x.TemplatesPath().ends_with("\\Templates\\"));
       }},
      {"DisplayFullScreen", [](auto& x) { return x.DisplayFullScreen(); }},
      {"ShowToolTips put",
       [](auto& x) {
         x.SetShowToolTips(false);
         return x.ShowToolTips();
       }},
      {"DisplayCommentIndicator put",
       [](auto& x) {
         x.SetDisplayCommentIndicator(excel::xlCommentAndIndicator);
         return x.DisplayCommentIndicator();
       }},
      {"ShowStartupDialog", [](auto& x) { return x.ShowStartupDialog(); }},
      {"SpellingOptions.UserDict",
       [](auto& x) { return x.SpellingOptions()->UserDict(); }},
      {"Watches.Count", [](auto& x) { return x.Watches()->Count(); }},
      {"Windows.Count", [](auto& x) { return x.Windows()->Count(); }},
      {"ActiveWindow.WindowState put",
       [](auto& x) {
         x.ActiveWindow()->SetWindowState(excel::xlMaximized);
         return x.ActiveWindow()->WindowState();
       }},
      {"Workbooks.Count", [](auto& x) { return x.Workbooks()->Count(); }},
      {"Workbooks(1).Name",
       [](auto& x) { return x.Workbooks()->Item(int16_t{1})->Name(); }},
      {"Workbooks(name) any case",
       [](auto& x) {
         return x.Workbooks()->Item("05726804.XLS")->Worksheets()->Count();
       }},
      {"ActiveWorkbook flags",
       [](auto& x) {
         Ref<excel::Workbook> w = x.ActiveWorkbook();
         return Variant(std::to_string(w->HasPassword()) +
                        std::to_string(w->MultiUserEditing()) +
                        std::to_string(w->ProtectStructure()) +
                        std::to_string(w->ListChangesOnNewSheet()));
       }},
      {"CustomDocumentProperties.Count",
       [](auto& x) {
         return x.ActiveWorkbook()->CustomDocumentProperties()->Count();
       }},
      {"Sheets.Count", [](auto& x) { return x.Sheets()->Count(); }},
      {"Sheets(index) and (name)",
       [](auto& x) {
         return Variant(NameOf(x.Sheets()->Item(int16_t{2})) + "|" +
                        NameOf(x.Sheets()->Item("RÉPONSES")));
       }},
      {"ProtectContents",
       [](auto& x) { return x.Sheets()->Item("réponses")->ProtectContents(); }},
      {"ActiveSheet after Select",
       [](auto& x) {
         x.Sheets()->Item(int16_t{2})->Select();
         return Variant(x.ActiveSheet()->Name());
       }},
      {"Workbook.ActiveSheet after Activate",
       [](auto& x) {
         x.Sheets()->Item(int16_t{1})->Activate();
         return Variant(x.ActiveWorkbook()->ActiveSheet()->Name());
       }},
      {"Range.Value", [](auto& x) { return x.Range("A1")->Value(); }},
      {"Range.Text", [](auto& x) { return x.Range("A1")->Text(); }},
      {"Range.Address", [](auto& x) { return x.Range("b2:c3")->Address(); }},
      {"Range.RangeAt",
       [](auto& x) { return x.Range("B2")->RangeAt("B2")->Address(); }},
      {"Range.Worksheet",
       [](auto& x) { return Variant(x.Range("A1")->Worksheet()->Name()); }},
      {"Range.Locked", [](auto& x) { return x.Range("A1:B2")->Locked(); }},
      {"Range.NoteText", [](auto& x) { return x.Range("A1")->NoteText(); }},
      {"Range.Comment is Nothing",
       [](auto& x) { return Variant(x.Range("A1")->Comment().IsNothing()); }},
      {"Range.Hyperlinks.Count",
       [](auto& x) { return x.Range("A1")->Hyperlinks()->Count(); }},
      {"Value put, read back",
       [](auto& x) {
         x.Range("H40")->SetValue(Variant(12.5));
         return x.Range("H40")->Value();
       }},
      {"Find with named arguments",
       [](auto& x) {
         excel::FindArgs find;
         find.what = Variant(12.5);
         find.after = x.Range("A1");
         find.look_in = excel::xlValues;
         find.look_at = excel::xlWhole;
         find.search_order = excel::xlByRows;
         find.match_case = false;
         return Variant(x.Cells()->Find(find)->Address());
       }},
      {"Find nothing",
       [](auto& x) {
         excel::FindArgs find;
         find.what = Variant("no such text anywhere");
         return Variant(x.Cells()->Find(find).IsNothing());
       }},
      {"Select, ActiveCell and Selection",
       [](auto& x) {
         x.Range("C5")->Select();
         return Variant(x.ActiveCell()->Address() + "|" +
                        automation::CStr(x.Selection()->Value()));
       }},
      {"Shapes.Count",
       [](auto& x) { return x.ActiveSheet()->Shapes()->Count(); }},
      {"CommandBars.Count", [](auto& x) { return x.CommandBars()->Count(); }},
      {"CommandBars(1)",
       [](auto& x) {
         Ref<excel::CommandBar> bar = x.CommandBars()->Item(int16_t{1});
         return Variant(bar->Name() + "|" + std::to_string(bar->Enabled()) +
                        std::to_string(bar->Visible()) +
                        std::to_string(bar->Position()) + "|" +
                        std::to_string(bar->Controls()->Count()));
       }},
      {"CommandBar puts",
       [](auto& x) {
         Ref<excel::CommandBar> bar = x.CommandBars()->Item(int16_t{2});
         bar->SetPosition(excel::msoBarLeft);
         bar->SetVisible(true);
         return Variant(std::to_string(bar->Position()) +
                        std::to_string(bar->Visible()));
       }},
      {"Workbooks.Add", [](auto& x) { return x.Workbooks()->Add()->Name(); }},
      {"Run of a missing macro",
       [](auto& x) { return x.Run("NoSuchMacro", {Variant(1)}); }, kRaises},
      // Errors: each with the application's number, source and text.
      {"no such sheet",
       [](auto& x) { return Variant(NameOf(x.Sheets()->Item("nope"))); },
       kRaises},
      {"no such workbook",
       [](auto& x) { return x.Workbooks()->Item(int16_t{9})->Name(); },
       kRaises},
      {"not an address", [](auto& x) { return x.Range("A1::")->Value(); },
       kRaises},
      {"locked cell of a protected sheet",
       [](auto& x) {
         x.Workbooks()->Item("05726804.xls")->Activate();
         x.Sheets()->Item("réponses")->Select();
         x.Range("A1")->SetValue(Variant("x"));
         return Variant();
       },
       kRaises},
      {"wrong password",
       [](auto& x) {
         x.Sheets()->Item("remise")->Protect("secret");
         x.Sheets()->Item("remise")->Unprotect("not the password");
         return Variant();
       },
       kRaises},
      {"right password",
       [](auto& x) {
         x.Sheets()->Item("remise")->Unprotect("secret");
         return Variant(x.Sheets()->Item("remise")->ProtectContents());
       }},
      {"no such bar",
       [](auto& x) { return x.CommandBars()->Item("nope")->Name(); }, kRaises},
      {"no such shape",
       [](auto& x) { return x.ActiveSheet()->Shapes()->Item("nope")->Name(); },
       kRaises},
      {"no such property",
       [](auto& x) {
         return x.ActiveWorkbook()
             ->CustomDocumentProperties()
             ->Item("nope")
             ->Value();
       },
       kRaises},
      {"built-in bar refuses Delete",
       [](auto& x) {
         x.CommandBars()->Item(int16_t{1})->Delete();
         return Variant();
       },
       kRaises},
      {"Workbook.Close without saving",
       [](auto& x) {
         x.ActiveWorkbook()->Close(false);
         return x.Workbooks()->Count();
       }},
  };
  return *cases;
}

TEST_F(ObjectModelTest, EveryMember_AnswersAsTheSimulationDirectly) {
  Ref<excel::Application> direct =
      Typed(ExcelWithInvoice(direct_host_, direct_host_.desktop().objects()));
  Ref<excel::Application> chained =
      Typed(ExcelWithInvoice(chained_host_, chained_objects_));
  for (const MemberCase& c : Members()) {
    SCOPED_TRACE(c.name);
    ExpectSameAnswer(Ask([&] { return c.member(*direct); }),
                     Ask([&] { return c.member(*chained); }), c.raises);
  }
}

// Members met on the exercises' own workbooks: drawing objects selected, a
// comment, a hyperlink, document properties.
struct WorkbookCase {
  const char* file;
  const char* name;
  std::function<Variant(excel::Application&)> member;
  bool raises = false;
};

std::string Figures(std::initializer_list<float> figures) {
  std::string text;
  for (float f : figures) text += std::to_string(f) + " ";
  return text;
}

const std::vector<WorkbookCase>& WorkbookMembers() {
  static const auto* cases = new std::vector<WorkbookCase>{
      {"05726811.xls", "picture selected: its shape range and picture format",
       [](auto& x) {
         x.Sheets()->Item("facture")->Select();
         x.ActiveSheet()->Shapes()->Item("Picture 2")->Select();
         Ref<excel::ShapeRange> shape = x.Selection()->ShapeRange();
         Ref<excel::PictureFormat> picture = shape->PictureFormat();
         return Variant(Figures({shape->Width(), shape->Rotation(),
                                 picture->Contrast(), picture->Brightness(),
                                 picture->CropLeft(), picture->CropRight(),
                                 picture->CropTop(), picture->CropBottom()}));
       }},
      {"05726811.xls", "shapes by index",
       [](auto& x) {
         Ref<excel::Shapes> shapes = x.Sheets()->Item("facture")->Shapes();
         return Variant(std::to_string(shapes->Count()) + " " +
                        shapes->Item(int16_t{1})->Name());
       }},
      {"05726803.xls", "check box selected: its value",
       [](auto& x) {
         x.Sheets()->Item("réponses")->Select();
         x.ActiveSheet()->Shapes()->Item("Case à cocher 1")->Select();
         return x.Selection()->Value();
       }},
      {"05726803.xls", "check box selected: it has no picture format",
       [](auto& x) {
         x.Sheets()->Item("réponses")->Select();
         x.ActiveSheet()->Shapes()->Item("Case à cocher 1")->Select();
         return Variant(
             x.Selection()->ShapeRange()->PictureFormat().IsNothing());
       },
       kRaises},
      {"05726809.xls", "comment the learner adds (by late binding)",
       [](auto& x) {
         Ref<excel::Range> cell = x.Sheets()->Item(int16_t{1})->Range("I12");
         const bool before = cell->Comment().IsNothing();
         cell->Invoke("AddComment", automation::CallKind::kMethod,
                      std::vector<automation::Argument>{{"", Variant("Vu")}});
         return Variant(std::to_string(before) + "|" + cell->NoteText() + "|" +
                        cell->Comment()->Text());
       }},
      {"05726808.xls", "hyperlink the learner adds (by late binding, named)",
       [](auto& x) {
         Ref<excel::Range> cell = x.Sheets()->Item(int16_t{2})->Range("A17");
         cell->Hyperlinks()->Invoke(
             "Add", automation::CallKind::kMethod,
             std::vector<automation::Argument>{
                 {"Anchor", automation::ToVariant(cell)},
                 {"Address", Variant("rappel.doc")},
                 {"ScreenTip", Variant("La lettre de rappel")}});
         Ref<excel::Hyperlink> link = cell->Hyperlinks()->Item(int16_t{1});
         return Variant(std::to_string(cell->Hyperlinks()->Count()) + "|" +
                        link->Address() + "|" + link->ScreenTip());
       }},
      {"05726808.xls", "no such hyperlink",
       [](auto& x) {
         return x.Sheets()
             ->Item(int16_t{2})
             ->Range("A1")
             ->Hyperlinks()
             ->Item(int16_t{1})
             ->Address();
       },
       kRaises},
      {"05726818.xls", "document properties",
       [](auto& x) {
         Ref<excel::CustomDocumentProperties> properties =
             x.ActiveWorkbook()->CustomDocumentProperties();
         std::string text = std::to_string(properties->Count());
         for (int32_t i = 1; i <= properties->Count(); ++i) {
           Ref<excel::DocumentProperty> p = properties->Item(i);
           text += "|" + p->Name() + " " + std::to_string(p->Type()) + " " +
                   automation::CStr(p->Value());
         }
         return Variant(text);
       }},
      {"05726818.xls", "workbook saved under another name",
       [](auto& x) {
         Ref<excel::Workbook> book = x.ActiveWorkbook();
         book->SaveAs(x.Workbooks()->Item(int16_t{1})->Name() + ".copie.xls");
         return Variant(book->Name());
       }},
  };
  return *cases;
}

TEST_F(ObjectModelTest, ExerciseWorkbookMembers_AnswerAsTheSimulationDirectly) {
  for (const WorkbookCase& c : WorkbookMembers()) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.name);
    auto open = [&](ExerciseHost& host, automation::ObjectServices& objects) {
      host.LayExercise(std::stoi(std::string(c.file).substr(5, 3)));
      Ref<excel::Application> app =
          Typed(objects.CreateObject(excel::kApplicationClass));
      app->Workbooks()->Open(host.Folder() + c.file);
      return app;
    };
    Ref<excel::Application> direct =
        open(direct_host_, direct_host_.desktop().objects());
    Ref<excel::Application> chained = open(chained_host_, chained_objects_);
    ExpectSameAnswer(Ask([&] { return c.member(*direct); }),
                     Ask([&] { return c.member(*chained); }), c.raises);
    direct->Quit();
    chained->Quit();
  }
}

TEST_F(ObjectModelTest, SameObjectReachedTwice_IsTheSameObject) {
  Ref<excel::Application> x =
      Typed(ExcelWithInvoice(chained_host_, chained_objects_));
  x->Sheets()->Item(int16_t{1})->Select();
  x->Range("B3")->Select();
  // Every object is the server's through COM, none the simulation's itself.
  EXPECT_TRUE(x.As<sx::SimApplication>().IsNothing());
  EXPECT_TRUE(x->ActiveSheet().As<sx::SimWorksheet>().IsNothing());
  EXPECT_TRUE(SameObject(x->App(), x));
  EXPECT_TRUE(
      SameObject(x->ActiveWorkbook(), x->Workbooks()->Item(int16_t{1})));
  EXPECT_TRUE(SameObject(x->ActiveSheet(), x->Sheets()->Item("facture")));
  EXPECT_TRUE(SameObject(x->Sheets()->Item(int16_t{1}),
                         x->ActiveWorkbook()->Worksheets()->Item(int16_t{1})));
  EXPECT_FALSE(
      SameObject(x->Sheets()->Item(int16_t{1}), x->Sheets()->Item(int16_t{2})));
  EXPECT_TRUE(SameObject(x->CommandBars()->Item(int16_t{1}),
                         x->CommandBars()->Item(int16_t{1})));
  // The casts the component makes answer as the simulation's objects do: the
  // application is the application, a sheet is no range, and selected cells
  // are a range.
  EXPECT_FALSE(x.As<excel::Application>().IsNothing());
  EXPECT_TRUE(x->ActiveSheet().As<excel::Range>().IsNothing());
  EXPECT_FALSE(x->Selection().As<excel::Range>().IsNothing());
  EXPECT_EQ(x->Selection().As<excel::Range>()->Address(), "$B$3");
  // An adapter handed back as an argument is the object it stands for.
  x->Watches()->Invoke("Add", automation::CallKind::kMethod,
                       std::vector<automation::Argument>{
                           {"", automation::ToVariant(x->Range("B3"))}});
  EXPECT_EQ(x->Watches()->Count(), 1);
  EXPECT_NO_THROW(x->Watches()->Item(automation::ToVariant(x->Range("B3"))));
}

TEST_F(ObjectModelTest, WordDocuments_AnswerAsTheSimulationDirectly) {
  // The letter of exercise 808, opened as the learner would open it.
  auto start = [](ExerciseHost& host, automation::ObjectServices& objects) {
    host.LayExercise(808);
    Ref<word::Application> word =
        objects.CreateObject(word::kApplicationClass).As<word::Application>();
    word->Documents()->Invoke(
        "Open", automation::CallKind::kMethod,
        std::vector<automation::Argument>{
            {"", Variant(host.Folder() + "15726808.doc")}});
    return word;
  };
  Ref<word::Application> direct =
      start(direct_host_, direct_host_.desktop().objects());
  Ref<word::Application> chained = start(chained_host_, chained_objects_);
  ASSERT_FALSE(chained.IsNothing());
  const struct {
    const char* name;
    std::function<Variant(word::Application&)> member;
    bool raises = false;
  } cases[] = {
      {"Count", [](auto& w) { return w.Documents()->Count(); }},
      {"Item by index",
       [](auto& w) { return w.Documents()->Item(int16_t{1})->Name(); }},
      {"Item by name, any case",
       [](auto& w) { return w.Documents()->Item("15726808.DOC")->Name(); }},
      {"no such document",
       [](auto& w) { return w.Documents()->Item("rappel.doc")->Name(); },
       kRaises},
      {"Close without saving",
       [](auto& w) {
         w.Documents()->Item(int16_t{1})->Close(false);
         return w.Documents()->Count();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameAnswer(Ask([&] { return c.member(*direct); }),
                     Ask([&] { return c.member(*chained); }), c.raises);
  }
}

// One exercise's whole cycle with the learner doing nothing, on a module of
// `platform`: what the host gets from each call.
struct Cycle {
  Outcome start, check, close, quit;
};
Cycle RunCycle(win32::Platform& platform, ExerciseHost& host,
               int32_t question) {
  k57260::Module module(platform, [&platform](int32_t number) {
    return k57260::CreateQuestion(platform, number);
  });
  Ref<Object> application;
  int32_t handle = 0;
  auto attempt = [&](const std::function<void()>& call) {
    Outcome outcome;
    try {
      call();
    } catch (const Error& e) {
      outcome.error = e;
    }
    outcome.erreur_generale = module.ErreurGenerale();
    try {
      outcome.cause = module.CauseErreur();
    } catch (const Error&) {
    }
    return outcome;
  };
  host.LayExercise(question);
  Cycle cycle;
  cycle.start = attempt([&] {
    module.InitQuestion(question, host.Folder(), application, handle);
  });
  cycle.check = attempt([&] { module.TestePoint(); });
  cycle.close = attempt([&] { module.Fermer(); });
  cycle.quit = attempt([&] { module.Quitter(application, handle); });
  return cycle;
}

void ExpectSameOutcome(const char* call, const Outcome& direct,
                       const Outcome& chained) {
  SCOPED_TRACE(call);
  EXPECT_EQ(chained.erreur_generale, direct.erreur_generale);
  EXPECT_EQ(chained.cause, direct.cause);
  ASSERT_EQ(chained.error.has_value(), direct.error.has_value())
      << (direct.error ? direct.error->source() : chained.error->source());
  if (!direct.error) return;
  EXPECT_EQ(chained.error->number(), direct.error->number());
  EXPECT_EQ(chained.error->source(), direct.error->source());
  EXPECT_EQ(chained.error->description(), direct.error->description());
}

// The platform of `host` with its objects reached through the chain.
win32::Platform ChainedPlatform(ExerciseHost& host,
                                automation::ObjectServices& objects) {
  win32::Platform& p = host.platform();
  return {objects,    p.user32, p.keyboard,
          p.messages, p.files,  p.component_folder};
}

TEST_F(ObjectModelTest, ExerciseCycles_SameCodesAsInProcess) {
  win32::Platform chained = ChainedPlatform(chained_host_, chained_objects_);
  // Every exercise: between them they reach every interface.
  for (int32_t question : k57260::AvailableQuestions()) {
    SCOPED_TRACE("question " + std::to_string(question));
    const Cycle direct =
        RunCycle(direct_host_.platform(), direct_host_, question);
    const Cycle through = RunCycle(chained, chained_host_, question);
    // The exercise ran: a start that failed would prove nothing.
    EXPECT_FALSE(direct.start.error) << direct.start.error->description();
    EXPECT_FALSE(direct.start.erreur_generale);
    ExpectSameOutcome("InitQuestion", direct.start, through.start);
    ExpectSameOutcome("TestePoint", direct.check, through.check);
    ExpectSameOutcome("Fermer", direct.close, through.close);
    ExpectSameOutcome("Quitter", direct.quit, through.quit);
    direct_host_.EndInstances();
    chained_host_.EndInstances();
  }
}

// The training player's way: the module behind its COM server, the
// application it acquired handed to the host and given back to it for the
// next exercise, then to Quitter.
TEST_F(ObjectModelTest, HostGivesTheApplicationBack_SameInstanceUsed) {
  win32::Platform chained = ChainedPlatform(chained_host_, chained_objects_);
  int started = 0;
  chained_host_.OnExcelStarted([&started](sx::SimApplication&) { ++started; });
  com_server::testing::ModuleHost host(
      std::make_shared<k57260::Module>(chained, [&chained](int32_t number) {
        return k57260::CreateQuestion(chained, number);
      }));
  for (int32_t question : {804, 813}) {
    SCOPED_TRACE("question " + std::to_string(question));
    chained_host_.LayExercise(question);
    EXPECT_EQ(host.InitQuestion(question, chained_host_.Folder()), 0);
    EXPECT_TRUE(host.HoldsApplication());
    EXPECT_EQ(host.TestePoint(), 0);
    EXPECT_FALSE(host.ErreurGenerale()) << host.CauseErreur();
    EXPECT_EQ(host.Fermer(), 0);
  }
  EXPECT_EQ(started, 1);
  EXPECT_EQ(host.Quitter(), 0);
  EXPECT_FALSE(host.HoldsApplication());
}

// An exercise's check with its call `fail_at` (from 1; none for 0) failing
// in the server with `fault`: what the host got, and the calls the check made.
struct CheckRun {
  Outcome outcome;
  std::vector<std::string> calls;
};
CheckRun RunCheck(win32::Platform& platform, ExerciseHost& host,
                  int32_t question, int64_t fail_at, const Error& fault) {
  k57260::Module module(platform, [&platform](int32_t number) {
    return k57260::CreateQuestion(platform, number);
  });
  Ref<Object> application;
  int32_t handle = 0;
  host.LayExercise(question);
  module.InitQuestion(question, host.Folder(), application, handle);
  std::shared_ptr<sx::Instance> instance = host.Excel()->shared_instance();
  const int64_t before = instance->call_count();
  if (fail_at > 0) instance->FailCall(before + fail_at, fault);
  CheckRun run;
  try {
    module.TestePoint();
  } catch (const Error& e) {
    run.outcome.error = e;
  }
  run.outcome.erreur_generale = module.ErreurGenerale();
  try {
    run.outcome.cause = module.CauseErreur();
  } catch (const Error&) {
  }
  run.calls = instance->CallsSince(before + 1);
  module.Fermer();
  module.Quitter(application, handle);
  host.EndInstances();
  return run;
}

TEST_F(ObjectModelTest, ErrorInjectedInTheServer_ReachesTheHostWithItsLayers) {
  win32::Platform chained = ChainedPlatform(chained_host_, chained_objects_);
  const Error injected = Error::ApplicationDefined(
      std::string(sx::kExcelSource), "Unable to get the Value property");
  // The check's first reading of the cells' lock, after the module's own
  // probes of the instance.
  const CheckRun measured =
      RunCheck(direct_host_.platform(), direct_host_, 813, 0, injected);
  ASSERT_FALSE(measured.outcome.error);
  int64_t fail_at = 0;
  while (fail_at < static_cast<int64_t>(measured.calls.size()) &&
         measured.calls[fail_at].find("Locked") == std::string::npos) {
    ++fail_at;
  }
  ASSERT_LT(fail_at, static_cast<int64_t>(measured.calls.size()));
  const std::optional<Error> direct =
      RunCheck(direct_host_.platform(), direct_host_, 813, fail_at + 1,
               injected)
          .outcome.error;
  const std::optional<Error> through =
      RunCheck(chained, chained_host_, 813, fail_at + 1, injected)
          .outcome.error;
  ASSERT_TRUE(direct.has_value());
  ASSERT_TRUE(through.has_value());
  EXPECT_EQ(through->number(), injected.number());
  EXPECT_EQ(through->description(), injected.description());
  EXPECT_EQ(through->source(), direct->source());
  const k57260::testing::ErrorTrace trace =
      k57260::testing::TraceOf(through->source());
  EXPECT_EQ(trace.origin, sx::kExcelSource);
  EXPECT_EQ(
      trace.layers,
      (std::vector<k57260::testing::Layer>{{"Question0813", "TestePoint"}}));
}

// Every call of a check fails in turn, in the server, with one of the faults
// the application raises (taking turns from one call to the next): the host
// gets what it gets in process, error or code, through the chain.
TEST_F(ObjectModelTest, EachCallOfACheckFailsInTurn_SameOutcomeAsInProcess) {
  win32::Platform chained = ChainedPlatform(chained_host_, chained_objects_);
  const std::string excel(sx::kExcelSource);
  const Error faults[] = {
      Error::TypeMismatch(excel), Error::ObjectNotSet(excel),
      Error::ApplicationDefined(excel,
                                "Application-defined or object-defined error")};
  // Cells and Find, a check box, a hyperlink, a picture, document properties.
  for (int32_t question : {802, 803, 808, 811, 818}) {
    const CheckRun measured =
        RunCheck(direct_host_.platform(), direct_host_, question, 0, faults[0]);
    ASSERT_FALSE(measured.outcome.error) << question;
    for (size_t k = 1; k <= measured.calls.size(); ++k) {
      const Error& fault = faults[k % std::size(faults)];
      SCOPED_TRACE("question " + std::to_string(question) + ", call " +
                   std::to_string(k) + " " + measured.calls[k - 1] +
                   " fails with " + std::to_string(fault.number()));
      const CheckRun direct =
          RunCheck(direct_host_.platform(), direct_host_, question,
                   static_cast<int64_t>(k), fault);
      const CheckRun through = RunCheck(chained, chained_host_, question,
                                        static_cast<int64_t>(k), fault);
      EXPECT_EQ(through.calls, direct.calls);
      ExpectSameOutcome("TestePoint", direct.outcome, through.outcome);
      if (through.outcome.error) {
        EXPECT_EQ(
            k57260::testing::TraceOf(through.outcome.error->source()).origin,
            excel);
      }
    }
  }
}

}  // namespace
}  // namespace windows
