#include <readline/history.h>
#include <readline/readline.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <utility>

#include "player/line_editor.h"

namespace k57260::player {
namespace {

// readline takes its characters through one function of the process: the
// bytes of a line are counted there, and beyond the bound the rest of the line
// is read and dropped, and the line ends.
struct LineBound {
  size_t max_bytes = 0;
  size_t length = 0;
  bool too_long = false;
} line_bound;

int BoundedGetc(FILE* stream) {
  int c = rl_getc(stream);
  auto at_end = [](int c) { return c == '\n' || c == '\r' || c == EOF; };
  if (!at_end(c) && ++line_bound.length > line_bound.max_bytes) {
    while (!at_end(c)) c = rl_getc(stream);
    line_bound.too_long = true;
    c = '\n';
  }
  if (at_end(c)) line_bound.length = 0;
  return c;
}

}  // namespace

LineEditor::LineEditor(size_t max_bytes) : max_bytes_(max_bytes) {
  line_bound = {.max_bytes = max_bytes};
  rl_getc_function = BoundedGetc;
  using_history();
  // The history is bounded as the lines are: a long piped session keeps only
  // its last lines.
  stifle_history(1000);
}

LineEditor::~LineEditor() {
  clear_history();
  rl_getc_function = rl_getc;
}

std::optional<Line> LineEditor::Read(const std::string& prompt) {
  // readline writes to the terminal itself: what the program wrote before
  // must be there first.
  std::cout.flush();
  std::unique_ptr<char, decltype(&std::free)> line(readline(prompt.c_str()),
                                                   &std::free);
  if (!line) return std::nullopt;
  if (std::exchange(line_bound.too_long, false)) return Line{.too_long = true};
  if (*line.get() != '\0') add_history(line.get());
  return Line{.text = line.get()};
}

}  // namespace k57260::player
