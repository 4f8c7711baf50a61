/*
 * Tests the simulated command bars through the objects a macro would hold. Each test gets its bars
 * from the fixture's app_ by name or 1-based index, then checks what the bar reports or which
 * error it raises. Adding bars and controls is not an override of the interface, so those tests go
 * through command_bars() or As<>() to the concrete classes. The recorder and the bars share state:
 * starting a recording shows the stop bar, and executing its control ends the recording and hides
 * the bar.
 */
#include "sim/excel/command_bars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/excel/excel_testing.h"

namespace sim::excel {
namespace {

using automation::Error;
using automation::ExpectRaises;
using automation::Variant;
using testing::ExcelNumber;
using testing::ExcelTest;
namespace errors = automation::errors;

// Builds the error a refused member raises, with the member and object names put into the message.
// Failed("Add", "CommandBarControls") gives "Method 'Add' of object 'CommandBarControls' failed"
// under kFail.
Error Failed(const std::string& method,
             const std::string& object = "CommandBar") {
  return Error(errors::kFail, "Microsoft Office Excel",
               "Method '" + method + "' of object '" + object + "' failed");
}

class ExcelCommandBarsTest : public ExcelTest {
 protected:
  // Looks the bar up afresh on every call, so an assertion reads the collection as it is at that
  // moment. A name or index that matches nothing raises here, before any member of the result is
  // used.
  Ref<xl::CommandBar> Bar(const Variant& index) {
    return app_->CommandBars()->Item(index);
  }
};

TEST_F(ExcelCommandBarsTest, BuiltInSet_Order_MenusFirstAndCourseBarsPresent) {
  Ref<xl::CommandBars> bars = app_->CommandBars();
  EXPECT_EQ(bars->Count(), SimCommandBars::BuiltInCount());
  EXPECT_EQ(Bar(Variant(int16_t{1}))->Name(), "Worksheet Menu Bar");
  EXPECT_EQ(Bar(Variant(int32_t{2}))->Name(), "Chart Menu Bar");
  // Needs a built-in set of at least 18 bars, because Item raises for an index past the end.
  for (int32_t i = 1; i <= 18; ++i) {
    SCOPED_TRACE(i);
    Ref<xl::CommandBar> bar = Bar(Variant(i));
    bar->SetVisible(
        bar->Visible());  // the bars a snapshot restores accept their own state
  }
  struct Case {
    std::string name;
    bool visible;
    int32_t position;
  };
  // Spellings such as "FORMATTING" and "Task pane" differ in letter case from the bars' own names,
  // so the table also covers lookup that ignores case.
  const Case cases[] = {
      {"standard", true, xl::msoBarTop},
      {"FORMATTING", true, xl::msoBarTop},
      {"drawing", false, xl::msoBarBottom},
      {"Task pane", false, xl::msoBarRight},
      {"stop recording", false, xl::msoBarFloating},
      {"Cell", false, xl::msoBarPopup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<xl::CommandBar> bar = Bar(Variant(c.name));
    EXPECT_TRUE(bar->Enabled());
    EXPECT_EQ(bar->Visible(), c.visible);
    EXPECT_EQ(bar->Position(), c.position);
  }
  // Name gives the bar's own spelling, not the one used to find it.
  EXPECT_EQ(Bar(Variant("task pane"))->Name(), "Task Pane");
}

TEST_F(ExcelCommandBarsTest, Item_MissingNameOrIndex_InvalidProcedureCall) {
  // An unknown name, a known name with a trailing space (lookup does not trim), and the two
  // indexes just outside the valid range of 1 to BuiltInCount().
  for (Variant bad :
       {Variant("Facture KAP"), Variant("Standard "), Variant(int32_t{0}),
        Variant(int32_t{SimCommandBars::BuiltInCount() + 1})}) {
    SCOPED_TRACE(automation::DebugString(bad));
    ExpectRaises([&] { Bar(bad); }, ExcelNumber(errors::kInvalidProcedureCall));
  }
}

TEST_F(ExcelCommandBarsTest, ChosenCount_Instance_FirstBarsOfTheSet) {
  // Item(count) is the last bar of the shortened set. Comparing it with the same index in app_
  // shows that bars are cut from the end without changing the order. "Task Pane" has to lie within
  // the first 10 for the smaller count to pass.
  for (int count : {10, 25}) {
    SCOPED_TRACE(count);
    std::shared_ptr<SimApplication> app =
        StartExcel(shell_, {.command_bar_count = count});
    EXPECT_EQ(app->CommandBars()->Count(), count);
    EXPECT_EQ(app->CommandBars()->Item(Variant(count))->Name(),
              app_->CommandBars()->Item(Variant(count))->Name());
    EXPECT_EQ(app->CommandBars()->Item(Variant("Task Pane"))->Name(),
              "Task Pane");
    app->Kill();
  }
  // Asking for one bar too many is a std::invalid_argument from the constructor, not an automation
  // error, so ExpectRaises does not apply.
  EXPECT_THROW(StartExcel(shell_, {.command_bar_count =
                                       SimCommandBars::BuiltInCount() + 1}),
               std::invalid_argument);
}

TEST_F(ExcelCommandBarsTest, Visible_DisabledBarOrShortcutMenu_Refused) {
  Ref<xl::CommandBar> pane = Bar(Variant("Task Pane"));
  pane->SetVisible(true);
  pane->SetEnabled(false);
  EXPECT_FALSE(pane->Visible());  // disabling hides it
  ExpectRaises([&] { pane->SetVisible(true); }, Failed("Visible"));
  pane->SetVisible(false);  // hiding a disabled bar is no change
  // visible() combines the stored flag with enabled_. The bar stays hidden after this only because
  // disabling it also cleared the flag; otherwise enabling would bring it back.
  pane->SetEnabled(true);
  EXPECT_FALSE(pane->Visible());
  pane->SetVisible(true);
  EXPECT_TRUE(pane->Visible());
  // This bar is enabled, so the refusal comes from its being a shortcut menu.
  ExpectRaises([&] { Bar(Variant("Cell"))->SetVisible(true); },
               Failed("Visible"));
}

TEST_F(ExcelCommandBarsTest, Position_Values_DockedFloatingOrRefused) {
  Ref<xl::CommandBar> drawing = Bar(Variant("Drawing"));
  for (int32_t p : {xl::msoBarLeft, xl::msoBarTop, xl::msoBarRight,
                    xl::msoBarBottom, xl::msoBarFloating}) {
    drawing->SetPosition(p);
    EXPECT_EQ(drawing->Position(), p);
  }
  // The popup position is kept for shortcut menus, 7 is outside the known positions, and a
  // shortcut menu in turn cannot be docked.
  ExpectRaises([&] { drawing->SetPosition(xl::msoBarPopup); },
               Failed("Position"));
  ExpectRaises([&] { drawing->SetPosition(7); }, Failed("Position"));
  ExpectRaises([&] { Bar(Variant("Cell"))->SetPosition(xl::msoBarTop); },
               Failed("Position"));
}

TEST_F(ExcelCommandBarsTest, AddAndDelete_CustomBarGoesBuiltInRefuses) {
  auto& bars = app_->command_bars();
  // Counts are compared with this starting value, so the test does not depend on the size of the
  // built-in set.
  const int32_t before = bars.Count();
  Ref<xl::CommandBar> custom = bars.Add("Facture KAP");
  EXPECT_EQ(bars.Count(), before + 1);
  EXPECT_FALSE(custom->Visible());
  EXPECT_TRUE(custom->Enabled());
  EXPECT_EQ(custom->Position(), xl::msoBarFloating);
  // Lookup returns the very object that Add returned, not a second one for the same bar.
  EXPECT_TRUE(automation::SameObject(Bar(Variant("facture kap")), custom));
  ExpectRaises([&] { bars.Add("FACTURE KAP"); },
               ExcelNumber(errors::kInvalidProcedureCall));
  // The bar named explicitly above did not use up a number, so the first unnamed bar is still
  // "Custom 1".
  EXPECT_EQ(bars.Add()->Name(), "Custom 1");

  custom->Delete();
  // Two bars were added and one deleted, which leaves one more than at the start.
  EXPECT_EQ(bars.Count(), before + 1);
  ExpectRaises([&] { Bar(Variant("Facture KAP")); },
               ExcelNumber(errors::kInvalidProcedureCall));
  // The reference outlives the bar's place in the collection: the object still exists but is
  // marked deleted, so even reading its name raises.
  ExpectRaises(
      [&] { custom->Name(); },
      Error(-2147221080, "Microsoft Office Excel", "Automation error"));
  ExpectRaises([&] { Bar(Variant("Standard"))->Delete(); }, Failed("Delete"));
  EXPECT_EQ(Bar(Variant("Standard"))->Name(), "Standard");
}

TEST_F(ExcelCommandBarsTest, Controls_CustomToolbar_CountedAddedAndFound) {
  Ref<xl::CommandBar> custom = app_->command_bars().Add("Facture KAP");
  auto controls = custom->Controls().As<SimCommandBarControls>();
  EXPECT_EQ(controls->Count(), 0);
  controls->Add();
  // Inserting before position 1 puts this control first and moves the earlier one to index 2.
  auto second =
      controls->Add(xl::msoControlButton, 1, 1).As<SimCommandBarControl>();
  // Lookup by caption ignores '&' and letter case, so "imprimer" finds this control below.
  second->SetCaption("&Imprimer");
  EXPECT_EQ(custom->Controls()->Count(), 2);
  EXPECT_TRUE(automation::SameObject(controls->Item(Variant(1)), second));
  EXPECT_TRUE(
      automation::SameObject(controls->Item(Variant("imprimer")), second));
  ExpectRaises([&] { controls->Item(Variant(3)); },
               ExcelNumber(errors::kInvalidProcedureCall));
  ExpectRaises([&] { controls->Add(99); }, Failed("Add", "CommandBarControls"));
  // With two controls, position 4 lies beyond even the place right after the last one.
  ExpectRaises([&] { controls->Add(xl::msoControlButton, 1, 4); },
               Failed("Add", "CommandBarControls"));
  // Deleting a control takes it out of its bar's list, so a controls object obtained earlier sees
  // the new count.
  second->Delete();
  EXPECT_EQ(controls->Count(), 1);
  EXPECT_EQ(Bar(Variant("Stop Recording"))->Controls()->Count(), 2);
}

TEST_F(ExcelCommandBarsTest, StopRecording_Execute_StopsTheRecorderOrFails) {
  std::shared_ptr<SimWorkbook> book = OpenSheets({"facture"});
  // The same reference is used throughout the test, so each outcome depends on the recorder and
  // the bar at the time of Execute, not at lookup.
  Ref<xl::CommandBarControl> stop =
      Bar(Variant("Stop Recording"))->Controls()->Item(Variant(int16_t{1}));
  const Error failed(errors::kFail, "Microsoft Office Excel",
                     "Method 'Execute' of object '_CommandBarButton' failed");
  ExpectRaises([&] { stop->Execute(); }, failed);

  app_->StartRecording("AEffacer", book);
  EXPECT_TRUE(Bar(Variant("stop recording"))->Visible());
  stop->Execute();
  EXPECT_FALSE(app_->recorder().recording);
  EXPECT_FALSE(Bar(Variant("stop recording"))->Visible());
  ExpectRaises([&] { stop->Execute(); }, failed);

  // Something is being recorded this time, so the failure comes from the disabled bar alone. The
  // recorder must still be running afterwards: a refused Execute changes nothing.
  app_->StartRecording("AEffacer", book);
  Bar(Variant("Stop Recording"))->SetEnabled(false);
  ExpectRaises([&] { stop->Execute(); }, failed);
  EXPECT_TRUE(app_->recorder().recording);
}

TEST_F(ExcelCommandBarsTest, Execute_OtherControls_ToggleOrRunTheirMacro) {
  // This control toggles the bar named by its parameter. Drawing starts hidden, so the first
  // Execute shows it and the second hides it.
  Bar(Variant("Standard"))->Controls()->Item(Variant("Drawing"))->Execute();
  EXPECT_TRUE(Bar(Variant("Drawing"))->Visible());
  Bar(Variant("Standard"))->Controls()->Item(Variant("Drawing"))->Execute();
  EXPECT_FALSE(Bar(Variant("Drawing"))->Visible());

  std::string ran;
  // Stands in for running a macro by noting its name in ran, which must outlive the runner because
  // it is captured by reference.
  app_->SetMacroRunner(
      [&](SimApplication&, const std::string& macro, const auto&) {
        ran = macro;
        return Variant();
      });
  auto button = app_->command_bars()
                    .Add("Facture KAP")
                    ->Controls()
                    .As<SimCommandBarControls>()
                    ->Add();
  button->Execute();  // no macro: nothing happens
  EXPECT_EQ(ran, "");
  // The runner receives the OnAction text unchanged, workbook prefix included.
  button.As<SimCommandBarControl>()->SetOnAction("Facture.xls!Imprimer");
  button->Execute();
  EXPECT_EQ(ran, "Facture.xls!Imprimer");
}

}  // namespace
}  // namespace sim::excel
