// The lines a person types at `k57260 play`. On a Linux terminal they are
// edited and kept in a history (readline); on Windows the console's own line
// input edits them, and the text reaches the program as UTF-8 whatever the
// console's code page. Input that is not a terminal is read line by line.
#ifndef K57260_PLAYER_LINE_EDITOR_H_
#define K57260_PLAYER_LINE_EDITOR_H_

#include <cstddef>
#include <optional>
#include <string>

namespace k57260::player {

struct Line {
  std::string text;       // without its line break
  bool too_long = false;  // longer than the bound: read to its end, not kept
};

class LineEditor {
 public:
  // A line is held in memory until its end, however long it goes on: beyond
  // `max_bytes` the rest of it is read and dropped, and the line is marked too
  // long, so that endless input cannot exhaust the memory.
  explicit LineEditor(size_t max_bytes);
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;
  ~LineEditor();

  // Shows `prompt` and returns the next line; nothing once the input has
  // ended.
  std::optional<Line> Read(const std::string& prompt);

 private:
  size_t max_bytes_;
};

}  // namespace k57260::player

#endif  // K57260_PLAYER_LINE_EDITOR_H_
