#include "windows/user32_windows.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "automation/error.h"
#include "automation/strings_windows.h"
#include "windows/handle_windows.h"

namespace windows {
namespace {

using automation::platform::ToUtf16;
using automation::platform::ToUtf8;

// An absent argument is a null pointer to the system, which matches any.
struct OptionalText {
  explicit OptionalText(const std::optional<std::string>& text)
      : present(text.has_value()), wide(text ? ToUtf16(*text) : std::wstring()) {}
  const wchar_t* get() const { return present ? wide.c_str() : nullptr; }
  bool present;
  std::wstring wide;
};

// How long SendKeys with `wait` gives the active window to take its keys: a
// hung application must not hang the caller, which tests whether it answers
// right after.
constexpr DWORD kInputIdleTimeoutMs = 5000;

// One key of the notation, pressed with the modifiers held for it.
struct Stroke {
  WORD vk = 0;       // 0: a character the keyboard layout cannot type
  wchar_t unit = 0;  // with vk 0: the UTF-16 unit typed as such
  bool shift = false, control = false, alt = false;
};

struct NamedKey {
  std::string_view name;
  WORD vk;
};

constexpr NamedKey kNamedKeys[] = {
    {"BACKSPACE", VK_BACK}, {"BS", VK_BACK},        {"BKSP", VK_BACK},
    {"BREAK", VK_CANCEL},   {"CAPSLOCK", VK_CAPITAL}, {"DELETE", VK_DELETE},
    {"DEL", VK_DELETE},     {"DOWN", VK_DOWN},      {"END", VK_END},
    {"ENTER", VK_RETURN},   {"ESC", VK_ESCAPE},     {"ESCAPE", VK_ESCAPE},     {"HELP", VK_HELP},
    {"HOME", VK_HOME},      {"INSERT", VK_INSERT},  {"INS", VK_INSERT},
    {"LEFT", VK_LEFT},      {"NUMLOCK", VK_NUMLOCK}, {"PGDN", VK_NEXT},
    {"PGUP", VK_PRIOR},     {"PRTSC", VK_SNAPSHOT}, {"RIGHT", VK_RIGHT},
    {"SCROLLLOCK", VK_SCROLL}, {"TAB", VK_TAB},     {"UP", VK_UP},
    {"F1", VK_F1},   {"F2", VK_F2},   {"F3", VK_F3},   {"F4", VK_F4},
    {"F5", VK_F5},   {"F6", VK_F6},   {"F7", VK_F7},   {"F8", VK_F8},
    {"F9", VK_F9},   {"F10", VK_F10}, {"F11", VK_F11}, {"F12", VK_F12},
    {"F13", VK_F13}, {"F14", VK_F14}, {"F15", VK_F15}, {"F16", VK_F16},
};

bool EqualsAsciiIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

// The strokes that type one UTF-16 unit: by its key where the layout has one,
// so that a held Ctrl or Alt combines with it, else as the unit itself.
Stroke CharacterStroke(wchar_t unit) {
  Stroke stroke;
  const SHORT scan = VkKeyScanW(unit);
  if (scan == -1) {
    stroke.unit = unit;
    return stroke;
  }
  stroke.vk = LOBYTE(scan);
  stroke.shift = (HIBYTE(scan) & 1) != 0;
  stroke.control = (HIBYTE(scan) & 2) != 0;
  stroke.alt = (HIBYTE(scan) & 4) != 0;
  return stroke;
}

void AddCharacters(std::string_view utf8, const Stroke& held,
                   std::vector<Stroke>& strokes) {
  for (wchar_t unit : ToUtf16(utf8)) {
    Stroke stroke = CharacterStroke(unit);
    stroke.shift |= held.shift;
    stroke.control |= held.control;
    stroke.alt |= held.alt;
    strokes.push_back(stroke);
  }
}

// The length of the UTF-8 character that starts at `s[i]`.
size_t CharacterLength(std::string_view s, size_t i) {
  size_t j = i + 1;
  while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
  return j - i;
}

class KeysParser {
 public:
  explicit KeysParser(std::string_view keys) : keys_(keys) {}

  std::vector<Stroke> Parse() {
    std::vector<Stroke> strokes;
    while (pos_ < keys_.size()) ParseItem(Stroke(), strokes);
    return strokes;
  }

 private:
  // One key, a braced key or a parenthesised group, with the modifiers held.
  void ParseItem(Stroke held, std::vector<Stroke>& strokes) {
    for (;;) {
      if (pos_ >= keys_.size()) throw automation::Error::InvalidProcedureCall();
      const char c = keys_[pos_];
      if (c == '+') held.shift = true;
      else if (c == '^') held.control = true;
      else if (c == '%') held.alt = true;
      else break;
      ++pos_;
    }
    const char c = keys_[pos_];
    if (c == '(') {
      ++pos_;
      while (pos_ < keys_.size() && keys_[pos_] != ')') ParseItem(held, strokes);
      if (pos_ >= keys_.size()) throw automation::Error::InvalidProcedureCall();
      ++pos_;
    } else if (c == '{') {
      ParseBraced(held, strokes);
    } else if (c == ')' || c == '}') {
      throw automation::Error::InvalidProcedureCall();
    } else if (c == '~') {
      ++pos_;
      Stroke enter = held;
      enter.vk = VK_RETURN;
      strokes.push_back(enter);
    } else {
      const size_t length = CharacterLength(keys_, pos_);
      AddCharacters(keys_.substr(pos_, length), held, strokes);
      pos_ += length;
    }
  }

  // "{name}", "{name count}", and "{}}" whose name is the closing brace.
  void ParseBraced(const Stroke& held, std::vector<Stroke>& strokes) {
    const size_t start = pos_ + 1;
    // The name is at least one character, so "{}}" names "}".
    size_t end = start < keys_.size() ? start + CharacterLength(keys_, start)
                                      : keys_.size();
    end = keys_.find('}', end);
    if (end == std::string_view::npos)
      throw automation::Error::InvalidProcedureCall();
    std::string_view inside = keys_.substr(start, end - start);
    pos_ = end + 1;

    int count = 1;
    if (const size_t space = inside.rfind(' ');
        space != std::string_view::npos && space > 0) {
      const std::string_view digits = inside.substr(space + 1);
      if (digits.empty() || digits.size() > 4 ||
          !std::all_of(digits.begin(), digits.end(),
                       [](char d) { return d >= '0' && d <= '9'; })) {
        throw automation::Error::InvalidProcedureCall();
      }
      count = std::stoi(std::string(digits));
      inside = inside.substr(0, space);
    }
    std::vector<Stroke> one;
    if (CharacterLength(inside, 0) == inside.size()) {
      AddCharacters(inside, held, one);
    } else {
      const auto named = std::find_if(
          std::begin(kNamedKeys), std::end(kNamedKeys),
          [&](const NamedKey& k) { return EqualsAsciiIgnoringCase(k.name, inside); });
      if (named == std::end(kNamedKeys))
        throw automation::Error::InvalidProcedureCall();
      Stroke stroke = held;
      stroke.vk = named->vk;
      one.push_back(stroke);
    }
    for (int i = 0; i < count; ++i)
      strokes.insert(strokes.end(), one.begin(), one.end());
  }

  std::string_view keys_;
  size_t pos_ = 0;
};

INPUT KeyInput(WORD vk, wchar_t unit, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = vk == 0 ? unit : static_cast<WORD>(MapVirtualKeyW(vk, 0));
  input.ki.dwFlags = (vk == 0 ? KEYEVENTF_UNICODE : 0) | (up ? KEYEVENTF_KEYUP : 0);
  return input;
}

std::vector<INPUT> Inputs(const std::vector<Stroke>& strokes) {
  std::vector<INPUT> inputs;
  for (const Stroke& s : strokes) {
    const std::pair<bool, WORD> modifiers[] = {
        {s.shift, VK_SHIFT}, {s.control, VK_CONTROL}, {s.alt, VK_MENU}};
    for (const auto& [held, vk] : modifiers)
      if (held) inputs.push_back(KeyInput(vk, 0, false));
    inputs.push_back(KeyInput(s.vk, s.unit, false));
    inputs.push_back(KeyInput(s.vk, s.unit, true));
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
      if (it->first) inputs.push_back(KeyInput(it->second, 0, true));
  }
  return inputs;
}

// Lets the thread's own windows take the keys just sent: its messages are
// dispatched until every key release sent has been, within the same bound as
// another process gets. The display may hand keys over later than SendInput
// returns, so an empty queue alone proves nothing.
void DispatchUntilReleased(size_t releases) {
  const ULONGLONG deadline = GetTickCount64() + kInputIdleTimeoutMs;
  MSG msg;
  while (releases > 0) {
    if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        return;
      }
      if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) --releases;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
      continue;
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE,
                                static_cast<DWORD>(deadline - now), QS_ALLINPUT);
  }
}

}  // namespace

// Implementations of the User32 interface.

win32::Hwnd SystemUser32::FindWindowA(
    const std::optional<std::string>& class_name,
    const std::optional<std::string>& title) {
  const OptionalText c(class_name), t(title);
  return FromHwnd(::FindWindowW(c.get(), t.get()));
}

win32::Hwnd SystemUser32::FindWindowExA(
    win32::Hwnd parent, win32::Hwnd child_after,
    const std::optional<std::string>& class_name,
    const std::optional<std::string>& title) {
  const OptionalText c(class_name), t(title);
  return FromHwnd(
      ::FindWindowExW(ToHwnd(parent), ToHwnd(child_after), c.get(), t.get()));
}

win32::Hwnd SystemUser32::GetParent(win32::Hwnd window) {
  return FromHwnd(::GetParent(ToHwnd(window)));
}

win32::Hwnd SystemUser32::GetWindow(win32::Hwnd window, uint32_t command) {
  return FromHwnd(::GetWindow(ToHwnd(window), command));
}

int32_t SystemUser32::GetWindowLongA(win32::Hwnd window, int32_t index) {
  return static_cast<int32_t>(::GetWindowLongW(ToHwnd(window), index));
}

int32_t SystemUser32::GetWindowTextA(win32::Hwnd window, std::string& buffer,
                                     int32_t max_count) {
  const HWND h = ToHwnd(window);
  const auto room =
      std::min<size_t>(max_count < 0 ? 0 : max_count, buffer.size());
  if (room == 0 || !::IsWindow(h)) return 0;
  // The whole title first: the cut below is made in UTF-8, where the buffer's
  // size is counted.
  const int length = ::GetWindowTextLengthW(h);
  std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
  wide.resize(static_cast<size_t>(
      ::GetWindowTextW(h, wide.data(), static_cast<int>(wide.size()))));
  std::string title;
  try {
    title = ToUtf8(wide);
  } catch (const automation::InternalError&) {
    // A title holding a lone surrogate has no UTF-8 form; these functions
    // never raise, so it reads as no title.
  }
  size_t n = std::min(title.size(), room - 1);
  while (n > 0 && n < title.size() &&
         (static_cast<unsigned char>(title[n]) & 0xC0) == 0x80) {
    --n;
  }
  buffer.replace(0, n, title, 0, n);
  buffer[n] = '\0';
  return static_cast<int32_t>(n);
}

int32_t SystemUser32::IsWindowVisible(win32::Hwnd window) {
  return ::IsWindowVisible(ToHwnd(window)) ? 1 : 0;
}

int32_t SystemUser32::LockWindowUpdate(win32::Hwnd window) {
  return ::LockWindowUpdate(ToHwnd(window)) ? 1 : 0;
}

int32_t SystemUser32::SendMessageA(win32::Hwnd window, uint32_t message,
                                   uint32_t wparam, int32_t lparam) {
  return static_cast<int32_t>(
      ::SendMessageW(ToHwnd(window), message, wparam, lparam));
}

int32_t SystemUser32::SetForegroundWindow(win32::Hwnd window) {
  return ::SetForegroundWindow(ToHwnd(window)) ? 1 : 0;
}

int32_t SystemUser32::ShowWindow(win32::Hwnd window, int32_t command) {
  return ::ShowWindow(ToHwnd(window), command) ? 1 : 0;
}

// Implementation of the Keyboard interface.

void SystemKeyboard::SendKeys(const std::string& keys, bool wait) {
  std::vector<INPUT> inputs = Inputs(KeysParser(keys).Parse());
  if (inputs.empty()) return;
  ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  if (!wait) return;
  DWORD process = 0;
  const DWORD thread =
      ::GetWindowThreadProcessId(::GetForegroundWindow(), &process);
  if (thread == ::GetCurrentThreadId()) {
    DispatchUntilReleased(static_cast<size_t>(
        std::count_if(inputs.begin(), inputs.end(), [](const INPUT& input) {
          return (input.ki.dwFlags & KEYEVENTF_KEYUP) != 0;
        })));
  } else if (process != 0 && process != ::GetCurrentProcessId()) {
    if (HANDLE p = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION,
                                 FALSE, process)) {
      ::WaitForInputIdle(p, kInputIdleTimeoutMs);
      ::CloseHandle(p);
    }
  }
}

// Implementation of the MessageQueue interface.

void SystemMessageQueue::DoEvents() {
  // The messages that were pending get their turn; a window that posts itself
  // a message for every one it handles would otherwise keep the caller here
  // for ever, so the loop ends once it has dispatched one posted later.
  const DWORD start = ::GetTickCount();
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    if (static_cast<LONG>(msg.time - start) > 0) return;
  }
}

}  // namespace windows
