/*
 * Keeps the simulated command bars and their controls and answers calls on them by name. The
 * collection is filled from a built-in table and owns its bars; a bar owns its controls, and a
 * control points back to its bar only weakly. A call by name goes through Invoke and its dispatch
 * table to the typed member, which first runs Enter: this reports the member to the shared
 * Instance and, below the collection of bars, refuses objects that are deleted. Executing a
 * control reaches out to the application, to stop the recorder, show or hide another bar, or run a
 * macro.
 */
#include "sim/excel/command_bars.h"

#include <algorithm>
#include <stdexcept>

#include "automation/strings.h"
#include "sim/excel/application.h"

namespace sim::excel {

using automation::Args;
using automation::CallKind;
using automation::DispatchTable;
using automation::EqualsIgnoreCase;
using automation::Error;
using automation::ToVariant;

namespace {

// The three types decide behaviour later on: controls on a kMenu bar are built as popups, and a
// kPopup bar refuses changes of Visible and any position but its own.
constexpr int32_t kMenu = xl::msoBarTypeMenuBar;
constexpr int32_t kToolbar = xl::msoBarTypeNormal;
constexpr int32_t kPopup = xl::msoBarTypePopup;

// One built-in bar: its name, kind, initial state and its controls' captions
// ("|" between them). A caption "Stop Recording" on the bar of that name stops
// the recorder; "Drawing" on "Standard" shows or hides the "Drawing" bar.
struct BuiltInBar {
  // CommandOf compares this name exactly, letter case included, while Find ignores case. Names
  // must stay distinct without regard to case, since Find stops at the first match.
  const char* name;
  int32_t type;
  // True for three bars only: "Worksheet Menu Bar", "Standard" and "Formatting".
  bool visible;
  // msoBarPopup goes with kPopup and with no other type; SetPosition keeps to the same pairing
  // afterwards.
  int32_t position;
  // An empty string means a bar without controls, as for "Task Pane". Since "|" separates
  // captions, no caption can contain one.
  const char* controls;
};

// The bars in the order the 2003 release lists them: menu bars, toolbars, then
// shortcut menus. The ones the course relies on come first so that a short set
// still has them.
constexpr BuiltInBar kBuiltIn[] = {
    {"Worksheet Menu Bar", kMenu, true, xl::msoBarTop,
     "&File|&Edit|&View|&Insert|F&ormat|&Tools|&Data|&Window|&Help"},
    {"Chart Menu Bar", kMenu, false, xl::msoBarTop,
     "&File|&Edit|&View|&Insert|F&ormat|&Tools|&Chart|&Window|&Help"},
    {"Standard", kToolbar, true, xl::msoBarTop,
     "&New|&Open|&Save|Permission|&Mail Recipient|&Print|Print "
     "Pre&view|&Spelling|"
     "&Research|Cu&t|&Copy|&Paste|&Format Painter|&Undo|&Redo|Insert "
     "Hyperlink|&AutoSum|"
     "Sort &Ascending|Sort Des&cending|&Chart Wizard|&Drawing|&Zoom|Microsoft "
     "Excel &Help"},
    {"Formatting", kToolbar, true, xl::msoBarTop,
     "&Font|&Font Size|&Bold|&Italic|&Underline|Align &Left|&Center|Align "
     "&Right|"
     "&Merge and Center|&Currency Style|&Percent Style|C&omma Style|&Increase "
     "Decimal|"
     "&Decrease Decimal|Decrease Indent|Increase Indent|&Borders|&Fill "
     "Color|&Font Color"},
    {"Drawing", kToolbar, false, xl::msoBarBottom,
     "Dr&aw|Select &Objects|A&utoShapes|&Line|&Arrow|&Rectangle|&Oval|Te&xt "
     "Box|"
     "Insert &WordArt|Insert &Diagram or Organization Chart|Insert &Clip Art|"
     "Insert &Picture From File|&Fill Color|&Line Color|&Font Color|Line "
     "&Style|"
     "&Dash Style|&Arrow Style|&Shadow Style|&3-D Style"},
    {"Task Pane", kToolbar, false, xl::msoBarRight, ""},
    {"Stop Recording", kToolbar, false, xl::msoBarFloating,
     "&Stop Recording|&Relative Reference"},
    {"Chart", kToolbar, false, xl::msoBarFloating,
     "Chart &Objects|Format Chart &Area|Chart &Type|&Legend|&Data Table|By "
     "&Row|By &Column"},
    {"Reviewing", kToolbar, false, xl::msoBarTop,
     "&New Comment|&Previous Comment|&Next Comment|&Show/Hide Comment|Show "
     "&All Comments|"
     "&Delete Comment|&Track Changes|&Reply with Changes|&End Review"},
    {"Forms", kToolbar, false, xl::msoBarFloating,
     "&Label|&Group Box|&Button|&Check Box|&Option Button|&List Box|&Combo "
     "Box|&Scroll Bar|"
     "S&pinner|&Control Properties|&Edit Code|&Toggle Grid|&Run Dialog"},
    {"PivotTable", kToolbar, false, xl::msoBarFloating,
     "&PivotTable|Format &Report|&Chart Wizard|&Hide Detail|&Show "
     "Detail|&Refresh Data"},
    {"External Data", kToolbar, false, xl::msoBarFloating,
     "&Edit Query|Data Range &Properties|&Query Parameters|&Refresh "
     "Data|&Cancel Refresh"},
    {"Formula Auditing", kToolbar, false, xl::msoBarFloating,
     "&Error Checking|Trace &Precedents|&Remove Precedent Arrows|Trace "
     "&Dependents|"
     "Remove &Dependent Arrows|Remove &All Arrows|Trace &Error|&New Comment|"
     "Circle &Invalid Data|Clear &Validation Circles|Show &Watch "
     "Window|&Evaluate Formula"},
    {"Full Screen", kToolbar, false, xl::msoBarFloating, "&Close Full Screen"},
    {"Circular Reference", kToolbar, false, xl::msoBarFloating,
     "&Navigate Circular Reference|Trace &Dependents|Trace &Precedents|Remove "
     "&All Arrows"},
    {"Visual Basic", kToolbar, false, xl::msoBarFloating,
     "&Run Macro|&Record Macro|&Security|&Visual Basic Editor|&Control "
     "Toolbox|&Design Mode"},
    {"Web", kToolbar, false, xl::msoBarFloating,
     "&Back|&Forward|&Stop Current Jump|&Refresh Current Page|&Start "
     "Page|&Search the Web|"
     "&Favorites|&Go|Show &Only Web Toolbar|&Address"},
    {"Control Toolbox", kToolbar, false, xl::msoBarFloating,
     "&Design Mode|&Properties|&View Code|&Check Box|&Text Box|Command &Button|"
     "&Option Button|&List Box|&Combo Box|To&ggle Button|&Spin Button|Scroll "
     "&Bar|&Label|"
     "&Image|&More Controls"},
    {"Exit Design Mode", kToolbar, false, xl::msoBarFloating,
     "&Exit Design Mode"},
    {"Refresh", kToolbar, false, xl::msoBarFloating,
     "&Refresh Data|&Cancel Refresh"},
    {"Watch Window", kToolbar, false, xl::msoBarFloating,
     "&Add Watch|&Delete Watch"},
    {"PivotTable Field List", kToolbar, false, xl::msoBarFloating, "&Add To"},
    {"Borders", kToolbar, false, xl::msoBarFloating,
     "&Draw Border|&Erase Border|&Line Color|Line &Style"},
    {"Protection", kToolbar, false, xl::msoBarFloating,
     "&Protect Sheet|Allow Users to Edit &Ranges|Protect &Workbook|Protect and "
     "&Share Workbook"},
    {"Text To Speech", kToolbar, false, xl::msoBarFloating,
     "&Speak Cells|&Stop Speaking|By &Rows|By &Columns|Speak On &Enter"},
    {"List", kToolbar, false, xl::msoBarFloating,
     "&List|Toggle &Total Row|&Resize List|&Convert to Range|&Publish "
     "List|&Refresh List"},
    {"XML Source", kToolbar, false, xl::msoBarRight, ""},
    {"Compare Side by Side", kToolbar, false, xl::msoBarFloating,
     "&Synchronous Scrolling|&Reset Window Position|&Close Side by Side"},
    {"Drawing Canvas", kToolbar, false, xl::msoBarFloating,
     "&Fit|&Expand|&Scale Drawing"},
    {"Organization Chart", kToolbar, false, xl::msoBarFloating,
     "&Insert Shape|&Layout|Se&lect|&Fit Text|&AutoFormat"},
    {"Diagram", kToolbar, false, xl::msoBarFloating,
     "&Insert Shape|Move Shape &Backward|Move Shape &Forward|&Reverse "
     "Diagram|&Layout|"
     "&AutoFormat|&Change to"},
    {"Shadow Settings", kToolbar, false, xl::msoBarFloating,
     "Shadow &On/Off|Nudge Shadow &Up|Nudge Shadow &Down|Nudge Shadow &Left|"
     "Nudge Shadow &Right|Shadow &Color"},
    {"3-D Settings", kToolbar, false, xl::msoBarFloating,
     "3-D &On/Off|Tilt &Down|Tilt &Up|Tilt &Left|Tilt "
     "&Right|&Depth|D&irection|&Lighting|"
     "&Surface|3-D &Color"},
    {"WordArt", kToolbar, false, xl::msoBarFloating,
     "&Insert WordArt|&Edit Text|WordArt &Gallery|&Format WordArt|WordArt "
     "&Shape|"
     "WordArt Same &Letter Heights|WordArt &Vertical Text|WordArt &Alignment|"
     "WordArt &Character Spacing"},
    {"Picture", kToolbar, false, xl::msoBarFloating,
     "&Insert Picture From File|&Color|&More Contrast|&Less Contrast|More "
     "&Brightness|"
     "Less B&rightness|C&rop|Rotate &Left 90°|&Line Style|C&ompress "
     "Pictures|&Format Picture|"
     "Set &Transparent Color|Reset &Picture"},
    {"Ink Drawing and Writing", kToolbar, false, xl::msoBarFloating,
     "&Select Objects|&Ballpoint Pen|&Eraser|&Color|&Line Style"},
    {"Ink Annotations", kToolbar, false, xl::msoBarFloating,
     "&Ballpoint Pen|&Eraser|&Color|&Line Style|Show/Hide &Markup|&Stop "
     "Inking"},
    {"Cell", kPopup, false, xl::msoBarPopup,
     "Cu&t|&Copy|&Paste|Paste &Special...|&Insert...|&Delete...|Clear "
     "Co&ntents|"
     "Insert Co&mment|&Format Cells...|Pic&k From Drop-down List...|Add &Watch|"
     "Create &List...|&Hyperlink...|&Look Up..."},
    {"Column", kPopup, false, xl::msoBarPopup,
     "Cu&t|&Copy|&Paste|Paste &Special...|&Insert|&Delete|Clear "
     "Co&ntents|&Format Cells...|"
     "&Column Width...|&Hide|&Unhide"},
    {"Row", kPopup, false, xl::msoBarPopup,
     "Cu&t|&Copy|&Paste|Paste &Special...|&Insert|&Delete|Clear "
     "Co&ntents|&Format Cells...|"
     "&Row Height...|&Hide|&Unhide"},
    {"Ply", kPopup, false, xl::msoBarPopup,
     "&Insert...|&Delete|&Rename|&Move or Copy...|&Select All Sheets|&Tab "
     "Color...|"
     "&View Code"},
    {"Workbook tabs", kPopup, false, xl::msoBarPopup, "&Sheet List"},
    {"Formula Bar", kPopup, false, xl::msoBarPopup,
     "Cu&t|&Copy|&Paste|&Paste Function..."},
    {"Shapes", kPopup, false, xl::msoBarPopup,
     "Cu&t|&Copy|&Paste|&Edit Text|&Grouping|O&rder|Assig&n Macro...|Set "
     "AutoShape &Defaults|"
     "F&ormat AutoShape...|&Hyperlink..."},
    {"Pictures Context Menu", kPopup, false, xl::msoBarPopup,
     "Cu&t|&Copy|&Paste|Show Picture &Toolbar|&Grouping|O&rder|Assig&n "
     "Macro...|"
     "F&ormat Picture...|&Hyperlink..."},
    {"Document", kPopup, false, xl::msoBarPopup,
     "&Save|Save &As...|&Print...|Page Set&up...|Print Pre&view"},
    {"Desktop", kPopup, false, xl::msoBarPopup,
     "&New...|&Open...|Save &Workspace..."},
    {"Nondefault Drag and Drop", kPopup, false, xl::msoBarPopup,
     "&Move Here|&Copy Here|Copy Here as &Values Only|Copy Here as &Formats "
     "Only|"
     "&Link Here|Create &Hyperlink Here|Cancel"},
    {"AutoFill", kPopup, false, xl::msoBarPopup,
     "&Copy Cells|Fill &Series|Fill &Formats Only|Fill Wit&hout "
     "Formatting|Fill &Days|"
     "Fill &Weekdays|Fill &Months|Fill &Years|&Linear Trend|&Growth "
     "Trend|S&eries..."},
    {"Button", kPopup, false, xl::msoBarPopup,
     "Cu&t|&Copy|&Paste|&Edit Text|&Grouping|O&rder|Assig&n Macro...|F&ormat "
     "Control..."},
    {"Dialog", kPopup, false, xl::msoBarPopup,
     "&Paste|&Run Dialog|&Tab Order...|Assig&n Macro..."},
    {"Series", kPopup, false, xl::msoBarPopup,
     "F&ormat Data Series...|Chart T&ype...|Source Data...|Add "
     "Trendline...|Clear"},
    {"Plot Area", kPopup, false, xl::msoBarPopup,
     "F&ormat Plot Area...|Chart T&ype...|Source Data...|Chart "
     "Options...|Clear"},
    {"Trendline", kPopup, false, xl::msoBarPopup, "F&ormat Trendline...|Clear"},
    {"Query", kPopup, false, xl::msoBarPopup,
     "&Edit Query...|Data Range &Properties...|&Parameters...|&Refresh Data"},
    {"PivotTable Context Menu", kPopup, false, xl::msoBarPopup,
     "&Format Cells...|Pivot&Chart|&Wizard...|&Refresh "
     "Data|&Hide|&Select|&Group and Show "
     "Detail|&Order|Field Setti&ngs...|Table &Options...|Show Pivot&Table "
     "Toolbar"},
    {"AutoCalculate", kPopup, false, xl::msoBarPopup,
     "&None|&Average|&Count|C&ount Nums|&Max|M&in|&Sum"},
    {"Title Bar (Charting)", kPopup, false, xl::msoBarPopup,
     "&Format Chart Title...|Clear"},
    {"Layout", kPopup, false, xl::msoBarPopup, "&Move|&Copy|&Cancel"},
    {"Phonetic Information", kPopup, false, xl::msoBarPopup,
     "&Show Phonetic Field|&Edit"},
    {"Auto Sum", kPopup, false, xl::msoBarPopup,
     "&Sum|&Average|&Count|&Max|M&in|&More Functions..."},
    {"Paste Special Dropdown", kPopup, false, xl::msoBarPopup,
     "&Formulas|&Values|&No Borders|&Transpose|Paste &Link|Paste &Special..."},
    {"Find Format", kPopup, false, xl::msoBarPopup,
     "&Format...|&Choose Format From Cell|Clear"},
    {"Replace Format", kPopup, false, xl::msoBarPopup,
     "&Format...|&Choose Format From Cell|Clear"},
    {"List Range Popup", kPopup, false, xl::msoBarPopup,
     "Cu&t|&Copy|&Paste|&Insert|&Delete|&List|&Format Cells..."},
    {"XML Range Popup", kPopup, false, xl::msoBarPopup,
     "Cu&t|&Copy|&Paste|&XML|&Format Cells..."},
};

// Captions compare without letter case and without the accelerator marks.
bool CaptionEquals(std::string_view caption, std::string_view wanted) {
  // Only `caption` loses its marks, so `wanted` must be given plain: "Cu&t" matches "cut".
  // Trailing dots count, so "&Insert..." on the "Cell" bar matches "Insert..." but not "Insert".
  std::string plain;
  for (char c : caption)
    if (c != '&') plain += c;
  return EqualsIgnoreCase(plain, wanted);
}

// Decides once, when a built-in control is made, what executing it will do. Both the bar and the
// caption must match: "&Relative Reference" on the "Stop Recording" bar gets kNone. `parameter` is
// written only for kToggleBar, so the caller must pass it in empty.
ControlCommand CommandOf(std::string_view bar, std::string_view caption,
                         std::string& parameter) {
  if (bar == "Stop Recording" && CaptionEquals(caption, "Stop Recording"))
    return ControlCommand::kStopRecording;
  if (bar == "Standard" && CaptionEquals(caption, "Drawing")) {
    parameter = "Drawing";
    return ControlCommand::kToggleBar;
  }
  return ControlCommand::kNone;
}

}  // namespace

// Command bars

int SimCommandBars::BuiltInCount() {
  // Taken from the table itself, so a new row needs no count to be updated.
  return static_cast<int>(std::size(kBuiltIn));
}

// Builds the first `count` bars of the table; -1 asks for the full set and 0 for none. A short set
// can lack a bar that a control refers to: with count 4 "Standard" exists but "Drawing" does not,
// and executing the "Drawing" button then fails.
SimCommandBars::SimCommandBars(std::shared_ptr<Instance> instance, int count)
    : instance_(std::move(instance)) {
  // Runs before -1 is replaced, so that -1 is the only negative value let through. This is a plain
  // C++ exception, not an automation Error.
  if (count < -1 || count > BuiltInCount())
    throw std::invalid_argument("the built-in set has " +
                                std::to_string(BuiltInCount()) +
                                " command bars, not " + std::to_string(count));
  if (count == -1) count = BuiltInCount();
  for (int i = 0; i < count; ++i) {
    const BuiltInBar& b = kBuiltIn[i];
    auto bar = std::make_shared<SimCommandBar>(
        instance_,
        SimCommandBar::Settings{b.name, b.type, true, b.visible, b.position});
    // The view walks over a string literal, which outlives it; the captions themselves are copied.
    std::string_view captions = b.controls;
    while (!captions.empty()) {
      // For "&Stop Recording|&Relative Reference" the separator is at 15, so the first caption is
      // characters 0 to 14 and the rest starts at 16. In the second round nothing is found: substr
      // then takes the whole remainder and the view becomes empty, which ends the loop.
      size_t bar_sep = captions.find('|');
      std::string caption(captions.substr(0, bar_sep));
      std::string parameter;
      ControlCommand command = CommandOf(b.name, caption, parameter);
      // The type follows the bar and not the caption, so on a toolbar even "&Font" and "&Zoom" are
      // plain buttons.
      int32_t type =
          b.type == kMenu ? xl::msoControlPopup : xl::msoControlButton;
      bar->controls().push_back(std::make_shared<SimCommandBarControl>(
          bar, caption, type, command, parameter));
      captions =
          bar_sep == std::string_view::npos ? "" : captions.substr(bar_sep + 1);
    }
    // The move comes last because the controls made above still need `bar` for their back
    // reference.
    bars_.push_back(std::move(bar));
  }
}

// The collection has no deleted state, so unlike the other Enter methods this one has nothing more
// to check.
void SimCommandBars::Enter(MemberName member) {
  instance_->Enter(member);
}

// Serves the code's own lookups and therefore does not call Enter. An unknown name gives null, and
// each caller decides whether that is an error. Names are unique because Add and SetName refuse a
// taken one through this same comparison.
std::shared_ptr<SimCommandBar> SimCommandBars::Find(
    std::string_view name) const {
  for (const auto& bar : bars_)
    if (EqualsIgnoreCase(bar->name(), name)) return bar;
  return nullptr;
}

// Compares object identity, not names. A bar that is not in the list changes nothing. The
// positions of the bars behind it move down by one.
void SimCommandBars::Remove(const SimCommandBar* bar) {
  std::erase_if(bars_, [&](const auto& b) { return b.get() == bar; });
}

int32_t SimCommandBars::Count() {
  Enter("CommandBars.Count");
  return static_cast<int32_t>(bars_.size());
}

Ref<xl::CommandBar> SimCommandBars::Item(const Variant& index) {
  Enter("CommandBars.Item");
  // The key holds either a position or a name; `position` being set decides which.
  ItemKey key = ReadItemKey(index);
  if (key.position) {
    // Positions start at 1. The range is checked before the subtraction, so 0 and negative numbers
    // raise the error instead of indexing outside the vector.
    if (*key.position < 1 || *key.position > static_cast<int32_t>(bars_.size()))
      throw Error::InvalidProcedureCall(kExcelSource);
    return bars_[*key.position - 1];
  }
  std::shared_ptr<SimCommandBar> bar = Find(key.name);
  if (!bar) throw Error::InvalidProcedureCall(kExcelSource);
  return bar;
}

// Adds a hidden bar at the end of the list, floating unless a position is given. The range check
// comes before a name is made up, so a refused position uses up no custom number.
Ref<xl::CommandBar> SimCommandBars::Add(const std::string& name,
                                        std::optional<int32_t> position,
                                        bool menu_bar, bool temporary) {
  Enter("CommandBars.Add");
  int32_t where = position.value_or(xl::msoBarFloating);
  if (where < xl::msoBarLeft || where > xl::msoBarPopup)
    throw Error::InvalidProcedureCall(kExcelSource);
  std::string bar_name = name;
  // A given name skips the loop. An empty one takes "Custom " and the next number until the result
  // is free: if "Custom 1" was already added by name, the number 1 is passed over. The counter
  // only grows, so the number of a deleted bar is not handed out again.
  while (bar_name.empty() || (name.empty() && Find(bar_name)))
    bar_name = "Custom " + std::to_string(next_custom_number_++);
  // A made-up name is free by now, so this refuses only names the caller chose, such as "standard"
  // beside "Standard".
  if (Find(bar_name)) throw Error::InvalidProcedureCall(kExcelSource);
  // The popup position wins over `menu_bar`, which keeps kPopup and msoBarPopup together as
  // SetPosition requires.
  int32_t type = where == xl::msoBarPopup ? kPopup
                 : menu_bar               ? kMenu
                                          : kToolbar;
  auto bar = std::make_shared<SimCommandBar>(
      instance_, SimCommandBar::Settings{bar_name, type, false, false, where});
  bars_.push_back(bar);
  return bar;
}

Variant SimCommandBars::Invoke(std::string_view name, CallKind kind,
                               std::span<const automation::Argument> args) {
  using B = SimCommandBars;
  // Built at the first call and then shared by all collections, so the entries may not capture an
  // object; the one being called arrives as `b`. The table is not freed.
  static const auto* table =
      DispatchTable<B>()
          .Get("Count", Getter(&B::Count))
          .Get("Item", Indexed(&B::Item))
          .Method("Add",
                  [](B& b, Args& a) {
                    // An omitted name becomes the empty string, which makes Add number the bar
                    // itself.
                    std::string name = OptionalText(a, 0, "Name").value_or("");
                    std::optional<int32_t> position;
                    if (std::optional<Variant> v = a.Optional(1, "Position"))
                      position = ToLong(*v);
                    bool menu = OptionalBool(a, 2, "MenuBar").value_or(false);
                    bool temporary =
                        OptionalBool(a, 3, "Temporary").value_or(false);
                    return ToVariant(b.Add(name, position, menu, temporary));
                  })
          .Release();
  return Dispatch(*instance_, *this, *table, name, kind, args);
}

// Command bar

SimCommandBar::SimCommandBar(std::shared_ptr<Instance> instance,
                             Settings settings)
    : instance_(std::move(instance)), settings_(std::move(settings)) {}

// The Instance is told first, so a call on a deleted bar still passes through it before the error
// is raised.
void SimCommandBar::Enter(MemberName member) {
  instance_->Enter(member);
  if (deleted_) throw ObjectDeleted();
}

// Returns the error without throwing it; the callers write the throw themselves, which keeps it
// visible where control leaves.
Error SimCommandBar::Failed(std::string_view method) const {
  return Error(
      automation::errors::kFail, std::string(kExcelSource),
      "Method '" + std::string(method) + "' of object 'CommandBar' failed");
}

std::string SimCommandBar::Name() {
  Enter("CommandBar.Name");
  return settings_.name;
}

bool SimCommandBar::Enabled() {
  Enter("CommandBar.Enabled");
  return enabled_;
}

// Disabling also hides the bar. Enabling does not bring it back: a visible bar switched off and on
// again stays hidden until Visible is set.
void SimCommandBar::SetEnabled(bool enabled) {
  Enter("CommandBar.Enabled=");
  enabled_ = enabled;
  if (!enabled) settings_.visible = false;
}

bool SimCommandBar::Visible() {
  Enter("CommandBar.Visible");
  return visible();
}

void SimCommandBar::SetVisible(bool visible) {
  Enter("CommandBar.Visible=");
  // A popup bar refuses even False. A disabled bar can be hidden but not shown, which keeps the
  // rule that a disabled bar is never visible.
  if (settings_.type == kPopup || (visible && !enabled_))
    throw Failed("Visible");
  settings_.visible = visible;
}

int32_t SimCommandBar::Position() {
  Enter("CommandBar.Position");
  return settings_.position;
}

void SimCommandBar::SetPosition(int32_t position) {
  Enter("CommandBar.Position=");
  bool popup = settings_.type == kPopup;
  // The first test fails when exactly one of the two is a popup: a popup bar accepts only
  // msoBarPopup and the others accept anything but that. The remaining tests refuse numbers
  // outside the range of positions.
  if (popup != (position == xl::msoBarPopup) || position < xl::msoBarLeft ||
      position > xl::msoBarPopup)
    throw Failed("Position");
  settings_.position = position;
}

// Only bars added later can be deleted; a built-in one fails and stays in the list. Besides
// leaving the list, the bar is marked, so that references still held to it raise ObjectDeleted.
void SimCommandBar::Delete() {
  Enter("CommandBar.Delete");
  if (settings_.built_in) throw Failed("Delete");
  instance_->App().command_bars().Remove(this);
  MarkDeleted();
}

Ref<xl::CommandBarControls> SimCommandBar::Controls() {
  Enter("CommandBar.Controls");
  // Each call makes a new collection object, but the list of controls lives in the bar, so two
  // such objects show the same controls. shared_from_this requires the bar to be held by a
  // shared_ptr, as both places that make bars ensure.
  return std::make_shared<SimCommandBarControls>(shared_from_this());
}

bool SimCommandBar::BuiltIn() {
  Enter("CommandBar.BuiltIn");
  return settings_.built_in;
}

int32_t SimCommandBar::Type() {
  Enter("CommandBar.Type");
  return settings_.type;
}

void SimCommandBar::SetName(const std::string& name) {
  Enter("CommandBar.Name=");
  // Finding the bar itself is no conflict, so "report" can be renamed to "Report", which Find
  // treats as the same name.
  std::shared_ptr<SimCommandBar> other =
      instance_->App().command_bars().Find(name);
  if (settings_.built_in || name.empty() || (other && other.get() != this))
    throw Failed("Name");
  settings_.name = name;
}

Variant SimCommandBar::Invoke(std::string_view name, CallKind kind,
                              std::span<const automation::Argument> args) {
  using B = SimCommandBar;
  // Name, Enabled, Visible and Position have both a Get and a Put entry; BuiltIn and Type have
  // only Get and so cannot be assigned by name.
  static const auto* table =
      DispatchTable<B>()
          .Get("Name", Getter(&B::Name))
          .Put("Name", Setter(&B::SetName))
          .Get("Enabled", Getter(&B::Enabled))
          .Put("Enabled", Setter(&B::SetEnabled))
          .Get("Visible", Getter(&B::Visible))
          .Put("Visible", Setter(&B::SetVisible))
          .Get("Position", Getter(&B::Position))
          .Put("Position", Setter(&B::SetPosition))
          .Method("Delete", Action(&B::Delete))
          .Get("Controls",
               [](B& b, Args& a) { return CollectionOrItem(b.Controls(), a); })
          .Get("BuiltIn", Getter(&B::BuiltIn))
          .Get("Type", Getter(&B::Type))
          .Release();
  return Dispatch(*instance_, *this, *table, name, kind, args);
}

// Controls

void SimCommandBarControls::Enter(MemberName member) {
  // The collection has no state of its own and asks the bar, so a collection fetched before the
  // bar was deleted stops working along with it.
  bar_->instance()->Enter(member);
  if (!bar_->alive()) throw ObjectDeleted();
}

int32_t SimCommandBarControls::Count() {
  Enter("CommandBarControls.Count");
  return static_cast<int32_t>(bar_->controls().size());
}

Ref<xl::CommandBarControl> SimCommandBarControls::Item(const Variant& index) {
  Enter("CommandBarControls.Item");
  ItemKey key = ReadItemKey(index);
  const auto& controls = bar_->controls();
  if (key.position) {
    if (*key.position < 1 ||
        *key.position > static_cast<int32_t>(controls.size()))
      throw Error::InvalidProcedureCall(kExcelSource);
    return controls[*key.position - 1];
  }
  // When several controls have the same caption, which Add and SetCaption allow, the first one is
  // returned.
  for (const auto& control : controls)
    if (CaptionEquals(control->caption(), key.name)) return control;
  throw Error::InvalidProcedureCall(kExcelSource);
}

Ref<xl::CommandBarControl> SimCommandBarControls::Add(
    int32_t type, int32_t id, std::optional<int32_t> before) {
  Enter("CommandBarControls.Add");
  // Prepared once because both checks below raise the same error.
  Error failed(automation::errors::kFail, std::string(kExcelSource),
               "Method 'Add' of object 'CommandBarControls' failed");
  auto& controls = bar_->controls();
  if (type != xl::msoControlButton && type != xl::msoControlEdit &&
      type != xl::msoControlDropdown && type != xl::msoControlComboBox &&
      type != xl::msoControlPopup)
    throw failed;
  // `before` counts from 1 and, when omitted, is one past the last control, which appends. A
  // negative value turns into a huge size_t and fails the upper test below, as 0 fails the lower
  // one.
  size_t at = before.value_or(static_cast<int32_t>(controls.size()) + 1);
  if (at < 1 || at > controls.size() + 1) throw failed;
  // The caption comes from the id: 1 gives "Custom", 23 gives "Command 23". Without a built-in
  // command, executing the control does nothing until OnAction is set.
  auto control = std::make_shared<SimCommandBarControl>(
      bar_, id == 1 ? "Custom" : "Command " + std::to_string(id), type,
      ControlCommand::kNone, std::string(), false);
  // With three controls, `before` 1 inserts at index 0, and an omitted one makes `at` 4, so index
  // 3, the end of the vector.
  controls.insert(controls.begin() + (at - 1), control);
  return control;
}

Variant SimCommandBarControls::Invoke(
    std::string_view name, CallKind kind,
    std::span<const automation::Argument> args) {
  using C = SimCommandBarControls;
  static const auto* table =
      DispatchTable<C>()
          .Get("Count", Getter(&C::Count))
          .Get("Item", Indexed(&C::Item))
          .Method(
              "Add",
              [](C& c, Args& a) {
                std::optional<Variant> type = a.Optional(0, "Type");
                std::optional<Variant> id = a.Optional(1, "Id");
                SkipOptional(a, 2, {"Parameter"});
                std::optional<Variant> before = a.Optional(3, "Before");
                SkipOptional(a, 4, {"Temporary"});
                // The defaults are a button with id 1. A missing Before stays missing rather than
                // becoming a number, since Add works out the end of the list itself.
                return ToVariant(c.Add(
                    type ? ToLong(*type) : xl::msoControlButton,
                    id ? ToLong(*id) : 1,
                    before ? std::optional(ToLong(*before)) : std::nullopt));
              })
          .Release();
  return Dispatch(*bar_->instance(), *this, *table, name, kind, args);
}

// Control

SimCommandBarControl::SimCommandBarControl(std::weak_ptr<SimCommandBar> bar,
                                           std::string caption, int32_t type,
                                           ControlCommand command,
                                           std::string parameter, bool built_in)
    : bar_(std::move(bar)),
      caption_(std::move(caption)),
      type_(type),
      command_(command),
      parameter_(std::move(parameter)),
      built_in_(built_in) {}

// Raises ObjectDeleted when the bar is gone, when it is deleted but still held somewhere, or when
// this control was deleted. The returned pointer keeps the bar alive while the caller works with
// it. The back reference is weak because the bar owns its controls; a strong one would form a
// cycle that is never freed.
std::shared_ptr<SimCommandBar> SimCommandBarControl::Bar() const {
  std::shared_ptr<SimCommandBar> bar = bar_.lock();
  if (!bar || !bar->alive() || deleted_) throw ObjectDeleted();
  return bar;
}

void SimCommandBarControl::Enter(MemberName member) {
  std::shared_ptr<SimCommandBar> bar = bar_.lock();
  // Without the bar there is no way to the Instance, so this case must be caught before Enter is
  // reported.
  if (!bar) throw ObjectDeleted();
  bar->instance()->Enter(member);
  // Called only for its checks, which add the deleted bar and the deleted control to the case
  // above.
  Bar();
}

// Runs the built-in command fixed when the control was made, or else the macro in OnAction. A
// control with a built-in command ignores OnAction.
void SimCommandBarControl::Execute() {
  Enter("CommandBarControl.Execute");
  std::shared_ptr<SimCommandBar> bar = Bar();
  Error failed(automation::errors::kFail, std::string(kExcelSource),
               "Method 'Execute' of object '_CommandBarButton' failed");
  // Both the control and its bar must be enabled. Visibility does not matter: "Stop Recording"
  // works although its bar starts hidden.
  if (!enabled_ || !bar->enabled()) throw failed;
  SimApplication& app = bar->instance()->App();
  switch (command_) {
    case ControlCommand::kStopRecording:
      // A false result from StopRecording is passed on as a failed Execute.
      if (!app.StopRecording()) throw failed;
      return;
    case ControlCommand::kToggleBar: {
      std::shared_ptr<SimCommandBar> target =
          app.command_bars().Find(parameter_);
      // A disabled target fails rather than being shown, in line with SetVisible. The lookup
      // happens at each execution, so the target may have been missing or disabled earlier.
      if (!target || !target->enabled()) throw failed;
      target->set_visible(!target->visible());
      return;
    }
    case ControlCommand::kNone:
      // Without a macro the call succeeds and does nothing.
      if (!on_action_.empty()) app.Run(on_action_);
      return;
  }
}

std::string SimCommandBarControl::Caption() {
  Enter("CommandBarControl.Caption");
  return caption_;
}

// Changes what the control is found by, not what it does: the command is kept apart from the
// caption, so a renamed "Drawing" button still shows and hides that bar.
void SimCommandBarControl::SetCaption(const std::string& caption) {
  Enter("CommandBarControl.Caption=");
  caption_ = caption;
}

std::string SimCommandBarControl::OnAction() {
  Enter("CommandBarControl.OnAction");
  return on_action_;
}

// The text is stored without a check, so a wrong macro name can only show up when the control is
// executed. An empty text removes the macro.
void SimCommandBarControl::SetOnAction(const std::string& macro) {
  Enter("CommandBarControl.OnAction=");
  on_action_ = macro;
}

bool SimCommandBarControl::Enabled() {
  Enter("CommandBarControl.Enabled");
  return enabled_;
}

// Separate from the bar's own flag: enabling the control does not help while its bar is disabled.
void SimCommandBarControl::SetEnabled(bool enabled) {
  Enter("CommandBarControl.Enabled=");
  enabled_ = enabled;
}

int32_t SimCommandBarControl::Type() {
  Enter("CommandBarControl.Type");
  return type_;
}

bool SimCommandBarControl::BuiltIn() {
  Enter("CommandBarControl.BuiltIn");
  return built_in_;
}

// Built-in controls can be deleted too, unlike built-in bars. Later controls move down by one
// position, and the flag makes further calls on this one raise ObjectDeleted.
void SimCommandBarControl::Delete() {
  Enter("CommandBarControl.Delete");
  std::erase_if(Bar()->controls(),
                [&](const auto& c) { return c.get() == this; });
  deleted_ = true;
}

Variant SimCommandBarControl::Invoke(
    std::string_view name, CallKind kind,
    std::span<const automation::Argument> args) {
  using C = SimCommandBarControl;
  static const auto* table = DispatchTable<C>()
                                 .Method("Execute", Action(&C::Execute))
                                 .Get("Caption", Getter(&C::Caption))
                                 .Put("Caption", Setter(&C::SetCaption))
                                 .Get("OnAction", Getter(&C::OnAction))
                                 .Put("OnAction", Setter(&C::SetOnAction))
                                 .Get("Enabled", Getter(&C::Enabled))
                                 .Put("Enabled", Setter(&C::SetEnabled))
                                 .Get("Type", Getter(&C::Type))
                                 .Get("BuiltIn", Getter(&C::BuiltIn))
                                 .Method("Delete", Action(&C::Delete))
                                 .Release();
  // Bar() raises ObjectDeleted for a dead control before the member name is looked up, so even an
  // unknown name gives that error. The temporary pointer lasts until Dispatch returns.
  return Dispatch(*Bar()->instance(), *this, *table, name, kind, args);
}

}  // namespace sim::excel
