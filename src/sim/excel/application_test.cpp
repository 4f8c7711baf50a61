/*
 * Drives one simulated spreadsheet instance through its public calls on a fake desktop and checks
 * both sides: what the object model answers, and what the desktop sees as windows, file locks and
 * revoked registrations. The tests share the fixture's shell_ and app_; the state tests replace
 * app_ with an instance holding a fuller workbook. Object references are fetched while the
 * instance answers and then called again after it hangs, edits a cell, quits or is killed, because
 * the error number depends on which of these happened. The last tests follow the macro recorder
 * from the immediate window into the code of a workbook's module.
 */
#include "sim/excel/application.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/excel/excel_testing.h"

namespace sim::excel {
namespace {

using automation::Error;
using automation::ExpectRaises;
using automation::Variant;
using testing::Excel1004;
using testing::ExcelNumber;
using testing::ExcelTest;
namespace errors = automation::errors;

class ExcelApplicationTest : public ExcelTest {
 protected:
  // Looks the window up in the shell on every call, so each check sees its current title and
  // visibility. The result of Find is dereferenced unchecked: call this only while the main window
  // exists, not after Quit, Kill or a granted close request.
  const testing::FakeShell::Window& Main() {
    return *shell_.Find(app_->main_window());
  }
};

TEST_F(ExcelApplicationTest, Start_NewInstance_HiddenMainWindowAndNothingOpen) {
  // Has to be an ASSERT and come first: Main() dereferences the same lookup, so going on without a
  // window would crash the test instead of failing it.
  ASSERT_NE(shell_.Find(app_->main_window()), nullptr);
  EXPECT_EQ(Main().new_window.class_name, "XLMAIN");
  EXPECT_EQ(Main().title, "Microsoft Excel");
  EXPECT_FALSE(Main().visible);
  EXPECT_FALSE(app_->Visible());
  EXPECT_EQ(app_->Workbooks()->Count(), 0);
  // With nothing open the active objects read as Nothing and do not raise, unlike Range, Cells and
  // Sheets, which raise 1004 in the same situation.
  EXPECT_TRUE(app_->ActiveWorkbook().IsNothing());
  EXPECT_TRUE(app_->ActiveSheet().IsNothing());
  EXPECT_TRUE(app_->ActiveCell().IsNothing());
  EXPECT_TRUE(app_->ActiveWindow().IsNothing());
  EXPECT_TRUE(app_->Selection().IsNothing());
  EXPECT_EQ(app_->Windows()->Count(), 0);
  EXPECT_TRUE(automation::SameObject(app_->App(), Ref<xl::Application>(app_)));
  EXPECT_EQ(app_->TemplatesPath(), "/profile/Templates/");
  EXPECT_EQ(app_->CurrentFolder(), "/profile/Documents/");
  EXPECT_EQ(app_->Name(), "Microsoft Excel");
}

TEST_F(ExcelApplicationTest, SetVisible_True_MainWindowShown) {
  app_->SetVisible(true);
  EXPECT_TRUE(Main().visible);
  EXPECT_TRUE(app_->Visible());
  app_->SetVisible(false);
  EXPECT_FALSE(Main().visible);
}

TEST_F(ExcelApplicationTest, Title_ActiveWorkbook_FollowsActivation) {
  OpenSheets({"facture"}, "Facture.xls");
  EXPECT_EQ(Main().title, "Microsoft Excel - Facture.xls");
  OpenSheets({"réponses"}, "Réponses.xls");
  EXPECT_EQ(Main().title, "Microsoft Excel - Réponses.xls");
  // Closing the active workbook activates the one opened before it, so the title steps back from
  // Réponses.xls to Facture.xls, and then to the bare application name once no workbook is left.
  app_->ActiveWorkbook()->Close(false);
  EXPECT_EQ(Main().title, "Microsoft Excel - Facture.xls");
  app_->ActiveWorkbook()->Close(false);
  EXPECT_EQ(Main().title, "Microsoft Excel");
}

TEST_F(ExcelApplicationTest, GlobalMembers_NoWorksheetActive_FailAsGlobal) {
  ExpectRaises([&] { app_->Range("A1"); },
               Excel1004("Method 'Range' of object '_Global' failed"));
  ExpectRaises([&] { app_->Cells(); },
               Excel1004("Method 'Cells' of object '_Global' failed"));
  ExpectRaises([&] { app_->Sheets(); },
               Excel1004("Method 'Sheets' of object '_Global' failed"));
  // A chart sheet separates the two conditions: Range needs an active worksheet and still fails,
  // while Sheets needs only an active workbook and now counts 1. ActiveCell and Selection give
  // Nothing here and do not raise.
  Open("Graphe.xls",
       testing::Book({testing::Sheet("Graph1", SheetKind::kChart)}));
  ExpectRaises([&] { app_->Range("A1"); },
               Excel1004("Method 'Range' of object '_Global' failed"));
  EXPECT_TRUE(app_->ActiveCell().IsNothing());
  EXPECT_TRUE(app_->Selection().IsNothing());
  EXPECT_EQ(app_->Sheets()->Count(), 1);
}

TEST_F(ExcelApplicationTest, Range_ActiveSheet_AddressesAndSheetNames) {
  OpenSheets({"facture", "remise"});
  struct Case {
    std::string address;
    std::string sheet;
    std::string absolute;
  };
  // The active sheet is facture, so an address without a sheet name lands there and a prefix
  // overrides it, quoted or not and in either case. The grid is 256 columns (A to IV) by 65536
  // rows; a range over all columns is written as whole rows, hence A1:IV65536 reads back as
  // $1:$65536.
  const Case cases[] = {
      {"I14", "facture", "$I$14"},
      {"A1:IV65536", "facture", "$1:$65536"},
      {"remise!A3", "remise", "$A$3"},
      {"'remise'!B3:C4", "remise", "$B$3:$C$4"},
      {"REMISE!A3", "remise", "$A$3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    Ref<xl::Range> range = app_->Range(c.address);
    EXPECT_EQ(range->Worksheet()->Name(), c.sheet);
    EXPECT_EQ(range->Address(), c.absolute);
  }
  // Each of these misses by one rule: no text, row 0, column IW (one past IV), a list of two
  // areas, an unknown sheet, a sheet without a cell, and a blank inside the address. All give the
  // same error as a missing worksheet, so a caller cannot tell the causes apart by the message.
  for (std::string bad :
       {"", "A0", "IW1", "A1,B2", "nulle!A1", "facture!", "Z 1"}) {
    SCOPED_TRACE(bad);
    ExpectRaises([&] { app_->Range(bad); },
                 Excel1004("Method 'Range' of object '_Global' failed"));
  }
}

TEST_F(ExcelApplicationTest, Settings_SetThenRead_Kept) {
  // The values are read back only after all of them have been set, so a setter that disturbed
  // another setting would show up too. The tooltip, full screen and startup dialog values are the
  // opposite of the application's defaults, since setting a default would prove nothing.
  app_->SetShowToolTips(false);
  app_->SetDisplayFullScreen(true);
  app_->SetShowStartupDialog(false);
  app_->SpellingOptions()->SetUserDict("/work/KAP.DIC");
  app_->SetDisplayAlerts(false);
  app_->SetScreenUpdating(false);
  EXPECT_FALSE(app_->DisplayAlerts());
  EXPECT_FALSE(app_->ScreenUpdating());
  EXPECT_FALSE(app_->ShowToolTips());
  EXPECT_TRUE(app_->DisplayFullScreen());
  EXPECT_FALSE(app_->ShowStartupDialog());
  EXPECT_EQ(app_->SpellingOptions()->UserDict(), "/work/KAP.DIC");
  // The order counts: the loop leaves xlCommentIndicatorOnly set, and the rejected value 2 that
  // follows must leave exactly that in place. A failed set changes nothing.
  for (int32_t indicator : {xl::xlCommentAndIndicator, xl::xlNoIndicator,
                            xl::xlCommentIndicatorOnly}) {
    app_->SetDisplayCommentIndicator(indicator);
    EXPECT_EQ(app_->DisplayCommentIndicator(), indicator);
  }
  ExpectRaises(
      [&] { app_->SetDisplayCommentIndicator(2); },
      Excel1004("Unable to set the DisplayCommentIndicator property of the "
                "Application class"));
  EXPECT_EQ(app_->DisplayCommentIndicator(), xl::xlCommentIndicatorOnly);
}

TEST_F(ExcelApplicationTest, ShowWindow_Commands_WindowStateFollows) {
  OpenSheets({"facture"});
  struct Step {
    int32_t command;
    int32_t state;
    bool visible;
  };
  // The steps build on each other, so they cannot be reordered freely. SW_RESTORE returns to the
  // state held before minimising: maximised after the first pair, normal after the last. Hiding
  // keeps the window state and clears only Visible, and a minimised window still counts as
  // visible.
  const Step steps[] = {
      {win32::SW_SHOWMAXIMIZED, xl::xlMaximized, true},
      {win32::SW_SHOWMINIMIZED, xl::xlMinimized, true},
      {win32::SW_RESTORE, xl::xlMaximized, true},
      {win32::SW_SHOWNORMAL, xl::xlNormal, true},
      {win32::SW_HIDE, xl::xlNormal, false},
      {win32::SW_SHOWMINIMIZED, xl::xlMinimized, true},
      {win32::SW_RESTORE, xl::xlNormal, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.command);
    shell_.ShowWindow(app_->main_window(), s.command);
    EXPECT_EQ(app_->ActiveWindow()->WindowState(), s.state);
    EXPECT_EQ(app_->Visible(), s.visible);
  }
  app_->ActiveWindow()->SetWindowState(xl::xlMaximized);
  EXPECT_EQ(app_->ActiveWindow()->WindowState(), xl::xlMaximized);
  // Zero is none of the window states, so the set is refused with 1004, as a macro would see it.
  ExpectRaises(
      [&] { app_->ActiveWindow()->SetWindowState(0); },
      Excel1004("Unable to set the WindowState property of the Window class"));
}

TEST_F(ExcelApplicationTest, Run_NoMacroRunner_MacroNotFound) {
  ExpectRaises(
      [&] { app_->Run("'Facture.xls'!module1.AEffacer"); },
      Excel1004("The macro ''Facture.xls'!module1.AEffacer' cannot be found."));
}

TEST_F(ExcelApplicationTest,
       Run_MacroRunner_GetsMacroAndArgumentsAndGivesResult) {
  std::string seen;
  std::vector<Variant> seen_args;
  // The runner captures locals of this test by reference, so it must not be called once the test
  // body has ended. It receives the macro text unparsed, workbook and module included; splitting
  // it is the runner's work.
  app_->SetMacroRunner([&](SimApplication& app, const std::string& macro,
                           const std::vector<Variant>& args) {
    EXPECT_EQ(&app, app_.get());
    seen = macro;
    seen_args = args;
    return Variant("/work/");
  });
  EXPECT_EQ(app_->Run("X57260.xls!module1.GetRep"), Variant("/work/"));
  EXPECT_EQ(seen, "X57260.xls!module1.GetRep");
  // The first Run passes no arguments, so the runner must get an empty list; the second call then
  // shows that a given argument arrives unchanged.
  EXPECT_TRUE(seen_args.empty());
  app_->Run("X57260.xls!module1.ChangeRep", {Variant("/work/")});
  EXPECT_EQ(seen_args, std::vector<Variant>{Variant("/work/")});
}

TEST_F(ExcelApplicationTest, Quit_OpenWorkbook_LeavesDesktopAndDisconnects) {
  OpenSheets({"facture"});
  // The workbook reference and the window handle are taken before quitting. The reference stays
  // held afterwards so that a call on it can show the disconnection, and the handle is needed to
  // look for a window that the application has already given up.
  Ref<xl::Workbook> book = app_->ActiveWorkbook();
  ASSERT_EQ(shell_.locks().count("/work/Facture.xls"), 1u);
  const win32::Hwnd main = app_->main_window();

  app_->Quit();

  EXPECT_EQ(shell_.Find(main), nullptr);
  EXPECT_EQ(shell_.locks().count("/work/Facture.xls"), 0u);
  ASSERT_EQ(shell_.revoked().size(), 1u);
  // The desktop records the registered object as an automation::Object pointer. The cast gives the
  // address of that base part, which is the one to compare since SimApplication has more than one
  // base class.
  EXPECT_EQ(shell_.revoked()[0],
            static_cast<const automation::Object*>(app_.get()));
  EXPECT_EQ(app_->instance().state(), InstanceState::kGone);
  ExpectRaises([&] { app_->Workbooks(); }, ExcelNumber(errors::kDisconnected));
  ExpectRaises([&] { book->Name(); }, ExcelNumber(errors::kDisconnected));
}

TEST_F(ExcelApplicationTest,
       Kill_OpenWorkbook_FilesReleasedAndServerUnavailable) {
  OpenSheets({"facture"});
  Ref<xl::Range> cell = app_->Range("A1");
  const win32::Hwnd main = app_->main_window();

  app_->Kill();

  EXPECT_EQ(shell_.Find(main), nullptr);
  EXPECT_TRUE(shell_.locks().empty());
  EXPECT_EQ(shell_.revoked().size(), 1u);
  // A killed process answers with another number than one that quit: kRpcServerUnavailable here,
  // kDisconnected after Quit. The cell obtained before the kill fails in the same way as the
  // application itself.
  ExpectRaises([&] { app_->Visible(); },
               ExcelNumber(errors::kRpcServerUnavailable));
  ExpectRaises([&] { cell->Value(); },
               ExcelNumber(errors::kRpcServerUnavailable));
}

TEST_F(ExcelApplicationTest, CloseRequest_MainWindow_QuitsUnlessHung) {
  app_->Hang();
  // Close reports whether the window accepted the request. A hung instance refuses, and nothing is
  // revoked; after Recover the same request goes through as a quit, which sets main_window() to 0
  // and makes later calls fail as disconnected.
  EXPECT_FALSE(shell_.Close(app_->main_window()));
  EXPECT_TRUE(shell_.revoked().empty());
  app_->Recover();
  EXPECT_TRUE(shell_.Close(app_->main_window()));
  EXPECT_EQ(shell_.revoked().size(), 1u);
  EXPECT_EQ(app_->main_window(), 0u);
  ExpectRaises([&] { app_->Visible(); }, ExcelNumber(errors::kDisconnected));
}

TEST_F(ExcelApplicationTest, DestroyedMainWindow_ByDesktop_InstanceGone) {
  // Here the window goes first, without Quit or Kill being called. The instance must notice it and
  // leave the running-object table, exactly once.
  shell_.DestroyWindow(app_->main_window());
  EXPECT_EQ(app_->instance().state(), InstanceState::kGone);
  EXPECT_EQ(shell_.revoked().size(), 1u);
}

TEST_F(ExcelApplicationTest, CellEdit_EscapeOnMainWindow_AnswersAgain) {
  OpenSheets({"facture"});
  app_->BeginCellEdit();
  ExpectRaises([&] { app_->Windows()->Count(); },
               ExcelNumber(errors::kCallRejected));
  // An ordinary key leaves the edit open and only Escape ends it. The key name is accepted in
  // either case: {esc} here, {ESC} further down.
  shell_.SendKeys(app_->main_window(), "a");
  EXPECT_EQ(app_->instance().state(), InstanceState::kCellEdit);
  shell_.SendKeys(app_->main_window(), "{esc}");
  EXPECT_EQ(app_->instance().state(), InstanceState::kAnswering);
  EXPECT_EQ(app_->Windows()->Count(), 1);
  // Escape does nothing for an instance that hangs.
  app_->Hang();
  shell_.SendKeys(app_->main_window(), "{ESC}");
  ExpectRaises([&] { app_->Windows()->Count(); },
               ExcelNumber(errors::kCallRejected));
}

// One member of every object of an instance, obtained while it answers.
std::vector<std::pair<std::string, std::function<void()>>> EveryObject(
    SimApplication& app) {
  // Every object is fetched here and held by the closures, so that a later failure comes from the
  // named member and not from the way to it. The application itself is captured by reference and
  // must outlive the returned list. The names and indexes used are those that Prepared sets up.
  Ref<xl::Workbooks> books = app.Workbooks();
  Ref<xl::Workbook> book = app.ActiveWorkbook();
  Ref<xl::Sheets> sheets = book->Sheets();
  Ref<xl::Worksheet> sheet = sheets->Item(Variant("facture"));
  Ref<xl::Range> cell = sheet->Range("C70");
  Ref<xl::Comment> comment = cell->Comment();
  Ref<xl::Hyperlinks> links = sheet->Range("A17")->Hyperlinks();
  Ref<xl::Hyperlink> link = links->Item(Variant(1));
  Ref<xl::Shapes> shapes = sheet->Shapes();
  Ref<xl::Shape> box = shapes->Item(Variant("Case à cocher 1"));
  Ref<xl::Shape> picture = shapes->Item(Variant("Picture 2"));
  // The picture has to be selected before Selection is read, because ShapeRange and PictureFormat
  // are reached through the selected picture.
  picture->Select();
  Ref<xl::Selection> selection = app.Selection();
  Ref<xl::ShapeRange> shape_range = selection->ShapeRange();
  Ref<xl::PictureFormat> format = shape_range->PictureFormat();
  Ref<xl::CommandBars> bars = app.CommandBars();
  Ref<xl::CommandBar> bar = bars->Item(Variant("Stop Recording"));
  Ref<xl::CommandBarControls> controls = bar->Controls();
  Ref<xl::CommandBarControl> control = controls->Item(Variant(1));
  Ref<xl::Watches> watches = app.Watches();
  Ref<xl::Watch> watch = watches->Item(Variant(1));
  Ref<xl::Window> window = app.ActiveWindow();
  Ref<xl::Windows> windows = app.Windows();
  Ref<xl::SpellingOptions> spelling = app.SpellingOptions();
  Ref<xl::CustomDocumentProperties> properties =
      book->CustomDocumentProperties();
  Ref<xl::DocumentProperty> property = properties->Item(Variant(1));
  Ref<xl::Sheets> worksheets = book->Worksheets();
  // The order matters when the list is run on a live instance after a cell edit. Workbook.Activate
  // comes after Workbooks.Add has brought in another workbook, and Worksheet.Unprotect directly
  // follows Worksheet.Protect, so that Range.Value= does not meet a locked cell.
  return {
      {"Application.Application", [&app] { app.App(); }},
      {"Application.ActiveWorkbook", [&app] { app.ActiveWorkbook(); }},
      {"Application.ActiveSheet", [&app] { app.ActiveSheet(); }},
      {"Application.ActiveCell", [&app] { app.ActiveCell(); }},
      {"Application.ActiveWindow", [&app] { app.ActiveWindow(); }},
      {"Application.Selection", [&app] { app.Selection(); }},
      {"Application.Range", [&app] { app.Range("A1"); }},
      {"Application.Cells", [&app] { app.Cells(); }},
      {"Application.Sheets", [&app] { app.Sheets(); }},
      {"Application.Workbooks", [&app] { app.Workbooks(); }},
      {"Application.Windows", [&app] { app.Windows(); }},
      {"Application.CommandBars", [&app] { app.CommandBars(); }},
      {"Application.Run", [&app] { app.Run("Macro"); }},
      {"Application.Visible=", [&app] { app.SetVisible(true); }},
      {"Application.TemplatesPath", [&app] { app.TemplatesPath(); }},
      {"Application.DisplayFullScreen=",
       [&app] { app.SetDisplayFullScreen(false); }},
      {"Application.ShowToolTips", [&app] { app.ShowToolTips(); }},
      {"Application.DisplayCommentIndicator=",
       [&app] { app.SetDisplayCommentIndicator(0); }},
      {"Application.ShowStartupDialog", [&app] { app.ShowStartupDialog(); }},
      {"Application.SpellingOptions", [&app] { app.SpellingOptions(); }},
      {"Application.Watches", [&app] { app.Watches(); }},
      {"Application.Quit", [&app] { app.Quit(); }},
      {"Workbooks.Count", [books] { books->Count(); }},
      {"Workbooks.Item", [books] { books->Item(Variant(1)); }},
      {"Workbooks.Open", [books] { books->Open("Autre.xls"); }},
      {"Workbooks.Add", [books] { books->Add(); }},
      {"Workbook.Name", [book] { book->Name(); }},
      {"Workbook.Activate", [book] { book->Activate(); }},
      {"Workbook.Close", [book] { book->Close(false); }},
      {"Workbook.ActiveSheet", [book] { book->ActiveSheet(); }},
      {"Workbook.HasPassword", [book] { book->HasPassword(); }},
      {"Workbook.MultiUserEditing", [book] { book->MultiUserEditing(); }},
      {"Workbook.ProtectStructure", [book] { book->ProtectStructure(); }},
      {"Workbook.ListChangesOnNewSheet",
       [book] { book->ListChangesOnNewSheet(); }},
      {"Sheets.Count", [sheets] { sheets->Count(); }},
      {"Worksheets.Item", [worksheets] { worksheets->Item(Variant(1)); }},
      {"Worksheet.Name", [sheet] { sheet->Name(); }},
      {"Worksheet.Select", [sheet] { sheet->Select(); }},
      {"Worksheet.Protect", [sheet] { sheet->Protect(); }},
      {"Worksheet.Unprotect", [sheet] { sheet->Unprotect(); }},
      {"Worksheet.Range", [sheet] { sheet->Range("A1"); }},
      {"Worksheet.Shapes", [sheet] { sheet->Shapes(); }},
      {"Range.Value", [cell] { cell->Value(); }},
      {"Range.Value=", [cell] { cell->SetValue(Variant(1.0)); }},
      {"Range.Text", [cell] { cell->Text(); }},
      {"Range.Locked", [cell] { cell->Locked(); }},
      {"Range.NoteText", [cell] { cell->NoteText(); }},
      {"Range.Find",
       [cell] {
         xl::FindArgs args;
         args.what = Variant("x");
         cell->Find(args);
       }},
      {"Range.Select", [cell] { cell->Select(); }},
      {"Comment.Text", [comment] { comment->Text(); }},
      {"Hyperlinks.Count", [links] { links->Count(); }},
      {"Hyperlink.Address", [link] { link->Address(); }},
      {"Hyperlink.ScreenTip", [link] { link->ScreenTip(); }},
      {"Shapes.Count", [shapes] { shapes->Count(); }},
      {"Shapes.Item", [shapes] { shapes->Item(Variant(1)); }},
      {"Shape.Name", [box] { box->Name(); }},
      {"Shape.Select", [box] { box->Select(); }},
      {"Picture.ShapeRange", [selection] { selection->ShapeRange(); }},
      {"ShapeRange.Width", [shape_range] { shape_range->Width(); }},
      {"ShapeRange.Rotation", [shape_range] { shape_range->Rotation(); }},
      {"PictureFormat.Contrast", [format] { format->Contrast(); }},
      {"PictureFormat.CropBottom", [format] { format->CropBottom(); }},
      {"CommandBars.Count", [bars] { bars->Count(); }},
      {"CommandBars.Item", [bars] { bars->Item(Variant(1)); }},
      {"CommandBar.Enabled", [bar] { bar->Enabled(); }},
      {"CommandBar.Visible=", [bar] { bar->SetVisible(true); }},
      {"CommandBar.Position=", [bar] { bar->SetPosition(xl::msoBarTop); }},
      {"CommandBar.Delete", [bar] { bar->Delete(); }},
      {"CommandBarControls.Count", [controls] { controls->Count(); }},
      {"CommandBarControl.Execute", [control] { control->Execute(); }},
      {"Watches.Count", [watches] { watches->Count(); }},
      {"Watch.Source", [watch] { watch->Source(); }},
      {"Window.WindowState", [window] { window->WindowState(); }},
      {"Windows.Count", [windows] { windows->Count(); }},
      {"SpellingOptions.UserDict=",
       [spelling] { spelling->SetUserDict("PERSO.DIC"); }},
      {"CustomDocumentProperties.Count", [properties] { properties->Count(); }},
      {"DocumentProperty.Type", [property] { property->Type(); }},
  };
}

// An instance with a workbook of the exercises' kind: a comment, a hyperlink, a
// check box, a picture, a custom property and a watch.
std::shared_ptr<SimApplication> Prepared(testing::FakeShell& shell) {
  std::shared_ptr<SimApplication> app = StartExcel(shell);
  WorkbookData data =
      testing::Book({testing::Sheet("facture"), testing::Sheet("remise")});
  // A reference into data, so everything on this sheet must be filled in before data is moved into
  // OpenData below.
  SheetData& facture = data.sheets[0];
  // Cells are keyed by row, then column: {70, 3} is C70 and {17, 1} is A17, the addresses
  // EveryObject asks for.
  facture.cells[{70, 3}].set_comment(
      CellComment{"", "Ne pas supprimer ce commentaire. Merci !"});
  facture.cells[{17, 1}].set_hyperlink(
      CellHyperlink{"Rappel.doc", "", "Rappel", ""});
  ShapeData box;
  box.name = "Case à cocher 1";
  box.kind = ShapeKind::kCheckBox;
  ShapeData picture;
  picture.name = "Picture 2";
  picture.kind = ShapeKind::kPicture;
  picture.picture = PictureSettings{};
  facture.shapes = {box, picture};
  data.custom_properties.push_back(
      {"approuvé", PropertyType::kBoolean, Variant(true)});
  app->workbooks().OpenData(std::move(data), "/work/Facture.xls");
  // Comes after OpenData because Range needs an active worksheet; before that it would raise 1004.
  app->watches().Add(Variant(app->Range("A3").shared()));
  return app;
}

class ExcelInstanceStateTest : public ExcelApplicationTest {
 protected:
  void SetUp() override {
    // The plain instance is killed before its replacement starts on the same shell, so one
    // revocation may already be on record and tests here should not count from zero. The base
    // SetUp is not called, which means app_ must exist by the time this runs.
    app_->Kill();
    app_ = Prepared(shell_);
  }
};

TEST_F(ExcelInstanceStateTest,
       EveryMember_InstanceNotAnswering_FailsWithItsNumber) {
  struct Case {
    std::string name;
    std::function<void(SimApplication&)> enter;
    Error error;
  };
  // Hanging and cell editing give the same number, since a caller only learns that the call was
  // rejected. The two ways of ending differ: a kill reads as an unavailable server, a quit as a
  // disconnected object.
  const Case cases[] = {
      {"hung", [](SimApplication& a) { a.Hang(); },
       ExcelNumber(errors::kCallRejected)},
      {"cell edit", [](SimApplication& a) { a.BeginCellEdit(); },
       ExcelNumber(errors::kCallRejected)},
      {"gone", [](SimApplication& a) { a.Kill(); },
       ExcelNumber(errors::kRpcServerUnavailable)},
      {"quit", [](SimApplication& a) { a.Shutdown(true); },
       ExcelNumber(errors::kDisconnected)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets an instance of its own, as two of the states are final. The member list is
    // built before the state is entered, because fetching the objects would itself fail
    // afterwards.
    std::shared_ptr<SimApplication> app = Prepared(shell_);
    auto calls = EveryObject(*app);
    c.enter(*app);
    for (const auto& [member, call] : calls) {
      SCOPED_TRACE(member);
      ExpectRaises(call, c.error);
    }
    // Late binding fails the same way, for known and unknown names.
    ExpectRaises(
        [&] { app->Invoke("Visible", automation::CallKind::kGet, {}); },
        c.error);
    // An unknown name must give the state's error too, which shows that the state is checked
    // before the name is looked up.
    ExpectRaises(
        [&] { app->Invoke("NoSuchMember", automation::CallKind::kGet, {}); },
        c.error);
    if (c.name == "cell edit") {
      shell_.SendKeys(app->main_window(), "{ESC}");
      for (const auto& [member, call] : calls) {
        // These are left out of the second round because they act for real on an instance that
        // answers again: Quit, Close and Delete take away objects that later entries use, and Run
        // names a macro this workbook does not have.
        if (member.ends_with("Quit") || member.ends_with("Close") ||
            member.ends_with("Delete") || member.ends_with("Open") ||
            member.ends_with("Execute") || member.ends_with("Run"))
          continue;
        SCOPED_TRACE(member + " after the edit");
        EXPECT_NO_THROW(call());
      }
    }
    // The hung and edited instances are still alive here. Killing them releases their window and
    // the lock on /work/Facture.xls before the next case opens the same path on the shared shell.
    if (app->instance().state() != InstanceState::kGone) app->Kill();
  }
}

TEST_F(ExcelInstanceStateTest, FailCall_NthCall_ReachesTheCallerWhole) {
  const Error injected(-2147418113, "Microsoft Office Excel",
                       "Catastrophic failure");
  Ref<xl::Range> cell = app_->Range("C70");
  // Calls are numbered from the start of the instance. If the count is 10 now, the first NoteText
  // is call 11 and passes, the second is call 12 and raises, and the third passes again: the fault
  // hits one call only.
  app_->instance().FailCall(app_->instance().call_count() + 2, injected);
  EXPECT_EQ(cell->NoteText(), "Ne pas supprimer ce commentaire. Merci !");
  ExpectRaises([&] { cell->NoteText(); }, injected);
  EXPECT_EQ(cell->NoteText(), "Ne pas supprimer ce commentaire. Merci !");
}

TEST_F(ExcelInstanceStateTest,
       FailMember_OneMember_EveryCallOfItFailsAndNothingElse) {
  const Error injected(1004, "Microsoft Office Excel",
                       "Unable to get the Value property");
  app_->instance().FailMember("Range.Value", injected);
  for (int i = 0; i < 3; ++i)
    ExpectRaises([&] { app_->Range("A1")->Value(); }, injected);
  ExpectRaises(
      [&] {
        // The late-bound call is matched under the same member name as the direct one, so the
        // fault reaches both.
        app_->Range("A1")->Invoke("Value", automation::CallKind::kGet, {});
      },
      injected);
  app_->Range("A1")->SetValue(Variant("x"));  // the put is another member
  // Text is a member of its own, so it can show that the put went through while reading Value
  // still fails.
  EXPECT_EQ(app_->Range("A1")->Text(), Variant("x"));
  app_->instance().ClearFaults();
  EXPECT_EQ(app_->Range("A1")->Value(), Variant("x"));
}

TEST_F(ExcelInstanceStateTest, CallLog_Calls_InOrderWithPuts) {
  const int64_t start = app_->instance().call_count();
  Ref<xl::Range> cell = app_->Range("B2");
  cell->SetValue(Variant(5.0));
  cell->Value();
  app_->CommandBars()->Item(Variant("standard"))->SetVisible(true);
  cell->Invoke("Text", automation::CallKind::kGet, {});
  const std::vector<std::string> expected = {
      "Application.Range", "Range.Value=",
      "Range.Value",       "Application.CommandBars",
      "CommandBars.Item",  "CommandBar.Visible=",
      "Range.Text"};
  // CallsSince includes the call whose number it is given, hence start + 1 for the first new one.
  // Seven calls are expected: a put carries a trailing =, and the late-bound Text is logged once,
  // under its own name and not as Invoke.
  EXPECT_EQ(app_->instance().CallsSince(start + 1), expected);
  EXPECT_EQ(app_->instance().call_count(), start + 7);
}

TEST_F(ExcelApplicationTest, Recorder_StartAndStop_StateAndBar) {
  std::shared_ptr<SimWorkbook> book = OpenSheets({"facture"});
  std::shared_ptr<SimCommandBar> bar =
      app_->command_bars().Find("Stop Recording");

  app_->StartRecording("AEffacer", book);
  EXPECT_TRUE(app_->recorder().recording);
  EXPECT_EQ(app_->recorder().target.lock(), book);
  EXPECT_TRUE(bar->visible());
  // The refused start must leave the first recording running, so that the StopRecording below
  // still returns true. A second stop finds nothing to end and returns false.
  ExpectRaises([&] { app_->StartRecording("Autre", book); },
               Excel1004("A macro is already being recorded."));

  EXPECT_TRUE(app_->StopRecording());
  EXPECT_FALSE(app_->recorder().recording);
  EXPECT_FALSE(bar->visible());
  EXPECT_FALSE(app_->StopRecording());
}

// The code of `book`'s module `name`; empty when it has none.
std::string ModuleCode(const SimWorkbook& book, const std::string& name) {
  // The name is compared with its case, unlike the lookups of the recorder and RenameModule, so a
  // test must ask for the spelling the module really has. An empty result does not tell a missing
  // module from one without code.
  for (const MacroModule& m : book.modules())
    if (m.name == name) return m.code;
  return "";
}

// While the recorder runs, the statements the immediate window runs are added
// to its macro as the recorder writes them; the macro is there, and runs, from
// the start.
TEST_F(ExcelApplicationTest, Recorder_ImmediateStatements_WrittenAsTheyRun) {
  WorkbookData data = testing::Book({testing::Sheet("facture")});
  // The module is spelled module1 while the recorder's default is Module1. The recording must go
  // into this existing module, after a blank line, and not create a second one.
  data.modules = {{"module1", "Sub Avant()\nEnd Sub"}};
  std::shared_ptr<SimWorkbook> book = Open("Facture.xls", std::move(data));

  app_->StartRecording("AEffacer", book);
  // The module keeps its name as it was written, and its code.
  EXPECT_EQ(ModuleCode(*book, "module1"),
            "Sub Avant()\nEnd Sub\n\nSub AEffacer()\nEnd Sub\n");
  app_->RunImmediate("Range(\"A1\").Value = 5");
  app_->RunImmediate(
      "ActiveSheet.Protect \"pw\"\nActiveSheet.Unprotect \"pw\"");
  // Statements that fail are not part of the macro.
  ExpectRaises([&] { app_->RunImmediate("Sheets(\"absente\").Select"); },
               ExcelNumber(errors::kSubscriptOutOfRange));
  // Nor is what is only looked at.
  EXPECT_EQ(app_->EvaluateImmediate("Range(\"A1\").Value"), Variant(5.0));
  const std::string recorded =
      "Sub Avant()\nEnd Sub\n\n"
      "Sub AEffacer()\n"
      "    Range(\"A1\").Value = 5\n"
      "    ActiveSheet.Protect \"\"\n"
      "    ActiveSheet.Unprotect \"\"\n"
      "End Sub\n";
  EXPECT_EQ(ModuleCode(*book, "module1"), recorded);
  EXPECT_FALSE(book->Saved());

  // Sets A1 back to 0 through the object model, which the recorder does not write down. A 5 found
  // afterwards can then only come from running the recorded macro, although the recording is still
  // open.
  app_->Range("A1")->SetValue(Variant(0.0));
  app_->Run("'Facture.xls'!module1.AEffacer");
  EXPECT_EQ(app_->EvaluateImmediate("Range(\"A1\").Value"), Variant(5.0));
  EXPECT_TRUE(app_->StopRecording());
  app_->RunImmediate("Range(\"A2\").Value = 2");
  EXPECT_EQ(ModuleCode(*book, "module1"), recorded);

  // The toolbar's button, pressed by the statements, stops the recorder
  // before they could be recorded.
  app_->StartRecording("Second", book, "Module2");
  app_->RunImmediate("CommandBars(\"Stop Recording\").Controls(1).Execute");
  EXPECT_FALSE(app_->recorder().recording);
  EXPECT_EQ(ModuleCode(*book, "Module2"), "Sub Second()\nEnd Sub\n");
}

TEST_F(ExcelApplicationTest, Recorder_ModuleRenamedOrBookClosed_Followed) {
  std::shared_ptr<SimWorkbook> book = OpenSheets({"facture"});
  app_->StartRecording("AEffacer", book, "Module2");
  EXPECT_EQ(ModuleCode(*book, "Module2"), "Sub AEffacer()\nEnd Sub\n");
  // The module is named here in another case than its own, Module2, and is found all the same. The
  // recorder must move to the new name, or the next statement would be written under a name that
  // no longer exists.
  book->RenameModule("module2", "Outils");
  app_->RunImmediate("Range(\"A1\").Value = 1");
  EXPECT_EQ(ModuleCode(*book, "Module2"), "");
  EXPECT_EQ(ModuleCode(*book, "Outils"),
            "Sub AEffacer()\n    Range(\"A1\").Value = 1\nEnd Sub\n");

  // A recording into a workbook that was closed writes nowhere.
  OpenSheets({"autre"}, "Autre.xls");
  // Autre.xls was opened first so that the next statement still has an active sheet to run on. The
  // local book keeps the closed workbook object alive, so the recorder's weak reference does not
  // expire here and cannot be what stops the writing.
  book->Close(false);
  app_->RunImmediate("Range(\"A1\").Value = 2");
  // Closing the target does not end the recording; the flag stays set until the recorder is
  // stopped. The statement ran on Autre.xls, which must not receive the macro in its place.
  EXPECT_TRUE(app_->recorder().recording);
  EXPECT_TRUE(app_->active_workbook()->modules().empty());
}

}  // namespace
}  // namespace sim::excel
