/*
 * Builds the windows that an application's user interface can leave open, as entries in the
 * WindowManager passed in; nothing is kept here. Dialog and message boxes share OpenBox, which
 * creates the frame, gives it the Escape behaviour and brings it to the front before the callers
 * add the children. The balloon gets the same Escape behaviour without taking the foreground.
 * Escape travels from the manager's SendKeys to the on_keys callback, which sends WM_CLOSE back to
 * the manager.
 */
#include "sim/windows/user_interface.h"

#include <utility>

#include "automation/strings.h"

namespace sim::windows {
namespace {

using win32::Hwnd;

constexpr int32_t kDialogStyle =
    win32::WS_POPUP | win32::WS_CAPTION | win32::WS_SYSMENU;

Hwnd AddChild(WindowManager& windows, Hwnd parent, std::string class_name,
              std::string title) {
  NewWindow new_window;
  new_window.class_name = std::move(class_name);
  new_window.title = std::move(title);
  new_window.parent = parent;
  // IsWindowVisible asks the child as well as its containers, so the child needs its own flag.
  new_window.visible = true;
  return windows.Create(std::move(new_window));
}

// Escape cancels the box: the same close request as its close button.
void CloseOnEscape(WindowManager& windows, Hwnd window) {
  // SetBehaviour replaces the whole behaviour, so callbacks set on this window earlier would be
  // lost. on_close stays absent, which lets WM_CLOSE destroy the window.
  WindowBehaviour behaviour;
  behaviour.on_keys = [&windows, window](const std::string& keys) {
    if (PressesEscape(keys))
      windows.SendMessageA(window, win32::WM_CLOSE, 0, 0);
  };
  windows.SetBehaviour(window, std::move(behaviour));
}

Hwnd OpenBox(WindowManager& windows, Hwnd owner, const std::string& title) {
  NewWindow new_window;
  new_window.class_name = kDialogClass;
  new_window.title = title;
  new_window.owner = owner;
  new_window.visible = true;
  new_window.style = kDialogStyle;
  new_window.ex_style = win32::WS_EX_DLGMODALFRAME;
  const Hwnd box = windows.Create(std::move(new_window));
  // The callback captures the handle, so it can be set only once Create has returned it.
  CloseOnEscape(windows, box);
  windows.SetForegroundWindow(box);
  return box;
}

}  // namespace

bool PressesEscape(const std::string& keys) {
  // The braces are part of the match: "ab{Esc}" counts, the plain letters "ESC" do not.
  const std::string lower = automation::LCase(keys);
  return lower.find("{esc}") != std::string::npos ||
         lower.find("{escape}") != std::string::npos;
}

Hwnd OpenDialog(WindowManager& windows, Hwnd owner, const std::string& title) {
  const Hwnd dialog = OpenBox(windows, owner, title);
  AddChild(windows, dialog, "Button", "OK");
  AddChild(windows, dialog, "Button", "Cancel");
  return dialog;
}

Hwnd OpenMessageBox(WindowManager& windows, Hwnd owner,
                    const std::string& title, const std::string& text) {
  const Hwnd box = OpenBox(windows, owner, title);
  AddChild(windows, box, "Static", text);
  AddChild(windows, box, "Button", "OK");
  return box;
}

Hwnd OpenWindow(WindowManager& windows, Hwnd owner, const std::string& title,
                bool visible) {
  NewWindow new_window;
  new_window.class_name = "Static";
  new_window.title = title;
  new_window.owner = owner;
  new_window.visible = visible;
  new_window.style = win32::WS_POPUP;
  new_window.ex_style = win32::WS_EX_TOOLWINDOW;
  return windows.Create(std::move(new_window));
}

Hwnd ShowAssistantBalloon(WindowManager& windows, Hwnd owner,
                          const std::string& text, int depth) {
  NewWindow new_window;
  new_window.class_name = kBalloonClass;
  new_window.owner = owner;
  new_window.visible = true;
  new_window.style = win32::WS_POPUP;
  new_window.ex_style = win32::WS_EX_TOOLWINDOW | win32::WS_EX_TOPMOST;
  const Hwnd balloon = windows.Create(std::move(new_window));
  CloseOnEscape(windows, balloon);
  AddChild(windows, balloon, "Static", text);
  // Each pass nests one pane inside the last. With depth 2 the button is at level 3 (pane, pane,
  // button); with depth 0 it sits directly in the balloon, beside the text.
  Hwnd pane = balloon;
  for (int level = 0; level < depth; ++level)
    pane = AddChild(windows, pane, "Static", "");
  AddChild(windows, pane, "Button", "OK");
  return balloon;
}

}  // namespace sim::windows
