// The Office command bars of an application: menus and toolbars, built-in and
// custom.
#ifndef K57260_EXCEL_COMMAND_BARS_H_
#define K57260_EXCEL_COMMAND_BARS_H_

#include <string>

#include "excel/fwd.h"

namespace excel {

class CommandBars : public virtual automation::Object {
 public:
  // Top-level bars only.
  virtual int32_t Count() = 0;
  // By 1-based index or by name (letter case ignored); 5 when there is no such
  // bar.
  virtual Ref<excel::CommandBar> Item(const Variant& index) = 0;
};

class CommandBar : public virtual automation::Object {
 public:
  virtual std::string Name() = 0;
  virtual bool Enabled() = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Visible() = 0;
  // A disabled bar cannot be shown (1004 … as the platform answers).
  virtual void SetVisible(bool visible) = 0;
  virtual int32_t Position() = 0;
  virtual void SetPosition(int32_t position) = 0;
  // Custom bars only; a built-in bar refuses.
  virtual void Delete() = 0;
  virtual Ref<excel::CommandBarControls> Controls() = 0;
};

class CommandBarControls : public virtual automation::Object {
 public:
  virtual int32_t Count() = 0;
  // By 1-based index.
  virtual Ref<excel::CommandBarControl> Item(const Variant& index) = 0;
};

class CommandBarControl : public virtual automation::Object {
 public:
  // Runs the control's command.
  virtual void Execute() = 0;
};

}  // namespace excel

#endif  // K57260_EXCEL_COMMAND_BARS_H_
