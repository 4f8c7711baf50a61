#include <windows.h>

#include <iostream>

#include "automation/strings_windows.h"
#include "player/line_editor.h"

namespace k57260::player {
namespace {

// The console's output code page before the player set it to UTF-8; given
// back at the end, since the console outlives the program. 0 when the output
// is no console.
UINT console_output_code_page = 0;

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

LineEditor::LineEditor(size_t max_bytes) : max_bytes_(max_bytes) {
  // The program writes UTF-8; a console shows it as such only in that code
  // page.
  if (IsConsole(GetStdHandle(STD_OUTPUT_HANDLE))) {
    console_output_code_page = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
  }
}

LineEditor::~LineEditor() {
  if (console_output_code_page != 0) {
    std::cout.flush();
    SetConsoleOutputCP(console_output_code_page);
  }
}

std::optional<Line> LineEditor::Read(const std::string& prompt) {
  std::cout << prompt << std::flush;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  Line line;
  if (!IsConsole(input)) {
    int c = std::cin.get();
    if (c == EOF) return std::nullopt;
    for (; c != EOF && c != '\n'; c = std::cin.get()) {
      if (line.text.size() < max_bytes_) {
        line.text.push_back(static_cast<char>(c));
      } else {
        line.too_long = true;
      }
    }
  } else {
    // The console edits the line and hands it over as UTF-16, whatever its
    // input code page, up to and with the line break.
    std::wstring wide;
    bool ended = false;
    while (!ended) {
      wchar_t buffer[256];
      DWORD count = 0;
      if (!ReadConsoleW(input, buffer, std::size(buffer), &count, nullptr) ||
          count == 0) {
        if (wide.empty() && !line.too_long) return std::nullopt;
        break;
      }
      ended = buffer[count - 1] == L'\n';
      // Ctrl+Z at the start of a line ends the input, as in the system's
      // shell.
      if (wide.empty() && !line.too_long && buffer[0] == L'\x1A')
        return std::nullopt;
      wide.append(buffer, count);
      // Every UTF-16 unit is a byte of UTF-8 at least: more units than the
      // bound are surely too many bytes.
      if (wide.size() > max_bytes_) {
        line.too_long = true;
        wide.clear();
      }
    }
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r'))
      wide.pop_back();
    line.text = automation::platform::ToUtf8(wide);
    if (line.text.size() > max_bytes_) line.too_long = true;
  }
  if (line.too_long) line.text.clear();
  return line;
}

}  // namespace k57260::player
