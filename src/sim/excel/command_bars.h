// The command bars of a simulated spreadsheet instance: the built-in menus,
// toolbars and shortcut menus of the 2003 release (or the first few of them)
// and the custom toolbars a learner adds. The collection owns the bars, a bar
// owns its controls.
#ifndef K57260_SIM_EXCEL_COMMAND_BARS_H_
#define K57260_SIM_EXCEL_COMMAND_BARS_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "excel/command_bars.h"
#include "sim/excel/instance.h"

namespace sim::excel {

namespace xl = ::excel;
using automation::Ref;
using automation::Variant;

class SimCommandBar;
class SimCommandBarControl;

// What a built-in control does when executed.
enum class ControlCommand {
  kNone,  // a command the simulation does not carry out: executing it does
          // nothing
  kStopRecording,  // stops the macro recorder; fails when nothing is recorded
  kToggleBar,      // shows or hides the bar named by the control's parameter
};

class SimCommandBars : public xl::CommandBars {
 public:
  // The built-in set, or its first `count` bars (-1: all).
  // std::invalid_argument when the set has fewer.
  SimCommandBars(std::shared_ptr<Instance> instance, int count);

  // How many bars the built-in set has.
  static int BuiltInCount();

  // Implementations of the CommandBars interface
  int32_t Count() override;
  Ref<xl::CommandBar> Item(const Variant& index) override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  // A new custom bar, hidden, enabled, floating unless `position` says
  // otherwise; an empty name gives "Custom N". 5 when a bar of that name
  // exists.
  Ref<xl::CommandBar> Add(const std::string& name = {},
                          std::optional<int32_t> position = std::nullopt,
                          bool menu_bar = false, bool temporary = false);

  // Used by the objects of the instance (no state check, no log).
  std::shared_ptr<SimCommandBar> Find(std::string_view name) const;
  void Remove(const SimCommandBar* bar);

 private:
  void Enter(MemberName member);

  std::shared_ptr<Instance> instance_;
  std::vector<std::shared_ptr<SimCommandBar>> bars_;
  int next_custom_number_ = 1;
};

class SimCommandBar : public xl::CommandBar,
                      public std::enable_shared_from_this<SimCommandBar> {
 public:
  struct Settings {
    std::string name;
    int32_t type = xl::msoBarTypeNormal;
    bool built_in = true;
    bool visible = false;
    int32_t position = xl::msoBarFloating;
  };
  SimCommandBar(std::shared_ptr<Instance> instance, Settings settings);

  // Implementations of the CommandBar interface
  std::string Name() override;
  bool Enabled() override;
  // Disabling a bar hides it; enabling it does not show it again.
  void SetEnabled(bool enabled) override;
  bool Visible() override;
  // -2147467259 "Method 'Visible' of object 'CommandBar' failed" for a disabled
  // bar (shown) and for a shortcut menu.
  void SetVisible(bool visible) override;
  int32_t Position() override;
  // msoBarLeft to msoBarFloating; msoBarPopup only for shortcut menus
  // (-2147467259).
  void SetPosition(int32_t position) override;
  // -2147467259 "Method 'Delete' of object 'CommandBar' failed" for a built-in
  // bar.
  void Delete() override;
  Ref<xl::CommandBarControls> Controls() override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  bool BuiltIn();
  int32_t Type();
  void SetName(const std::string& name);

  // Used by the objects of the instance.
  const std::shared_ptr<Instance>& instance() const { return instance_; }
  std::vector<std::shared_ptr<SimCommandBarControl>>& controls() {
    return controls_;
  }
  const std::string& name() const { return settings_.name; }
  bool visible() const { return settings_.visible && enabled_; }
  void set_visible(bool visible) { settings_.visible = visible; }
  bool enabled() const { return enabled_; }
  bool alive() const { return !deleted_; }
  void MarkDeleted() { deleted_ = true; }

 private:
  void Enter(MemberName member);
  automation::Error Failed(std::string_view method) const;

  std::shared_ptr<Instance> instance_;
  Settings settings_;
  bool enabled_ = true;
  bool deleted_ = false;
  std::vector<std::shared_ptr<SimCommandBarControl>> controls_;
};

class SimCommandBarControls : public xl::CommandBarControls {
 public:
  explicit SimCommandBarControls(std::shared_ptr<SimCommandBar> bar)
      : bar_(std::move(bar)) {}

  // Implementations of the CommandBarControls interface
  int32_t Count() override;
  // By 1-based index or by caption (letter case and '&' ignored); 5 when there
  // is none.
  Ref<xl::CommandBarControl> Item(const Variant& index) override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  // A new control (msoControlButton by default) before the 1-based `before`, or
  // last.
  Ref<xl::CommandBarControl> Add(int32_t type = xl::msoControlButton,
                                 int32_t id = 1,
                                 std::optional<int32_t> before = std::nullopt);

 private:
  void Enter(MemberName member);
  std::shared_ptr<SimCommandBar> bar_;
};

class SimCommandBarControl : public xl::CommandBarControl {
 public:
  SimCommandBarControl(std::weak_ptr<SimCommandBar> bar, std::string caption,
                       int32_t type,
                       ControlCommand command = ControlCommand::kNone,
                       std::string parameter = {}, bool built_in = true);

  // Implementations of the CommandBarControl interface
  // Carries out the control's command, or runs its OnAction macro. -2147467259
  // "Method 'Execute' of object '_CommandBarButton' failed" when the control,
  // its bar or its command cannot run (the recorder's stop while nothing is
  // recorded).
  void Execute() override;
  Variant Invoke(std::string_view name, automation::CallKind kind,
                 std::span<const automation::Argument> args) override;

  std::string Caption();
  void SetCaption(const std::string& caption);
  std::string OnAction();
  void SetOnAction(const std::string& macro);
  bool Enabled();
  void SetEnabled(bool enabled);
  int32_t Type();
  bool BuiltIn();
  void Delete();

  const std::string& caption() const { return caption_; }

 private:
  void Enter(MemberName member);
  std::shared_ptr<SimCommandBar> Bar() const;

  std::weak_ptr<SimCommandBar> bar_;
  std::string caption_;
  int32_t type_;
  ControlCommand command_;
  std::string parameter_;
  bool built_in_;
  std::string on_action_;
  bool enabled_ = true;
  bool deleted_ = false;
};

}  // namespace sim::excel

#endif  // K57260_SIM_EXCEL_COMMAND_BARS_H_
