// The interactive host of `k57260 play`: one line at a time, a person acts as
// the learner (statements of the macro language, user-interface actions) and
// asks for what the host does (check, close, next question, quit). The console
// borrows the session and the output streams; reading the lines (LineEditor) is
// the caller's.
#ifndef K57260_PLAYER_CONSOLE_H_
#define K57260_PLAYER_CONSOLE_H_

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "automation/error.h"
#include "player/learner.h"
#include "player/session.h"

namespace k57260::player {

// An automation error as the host shows it: number, source with its line
// breaks visible, description, one per line.
std::string ShowError(const automation::Error& error);

// The most one input line may hold. A line is read whole before anything is
// done with it, so that a bound keeps endless input (a stream without line
// breaks) from exhausting the memory.
inline constexpr size_t kMaxLineBytes = size_t{64} << 10;

class Console {
 public:
  // Results go to `out`, messages and errors to `err`; with `json`, results are
  // one JSON object per line.
  Console(Session& session, std::ostream& out, std::ostream& err, bool json);

  // Lays the files of `question` and starts it, as the host's first call.
  // False when that failed (what failed is reported).
  bool Start(int32_t question);
  // Carries out one line. Returns false once the session is over (after quit).
  bool Execute(const std::string& line);
  // The input ended: the host quits as if asked.
  void EndOfInput();
  // The reader dropped a line longer than kMaxLineBytes: it is refused, and so
  // is the macro block it is part of.
  void LineTooLong();
  // What to prompt with: the question's number, or the macro block's marker.
  std::string Prompt() const;
  bool running() const { return running_; }

 private:
  void Help();
  void Check();
  void ShowFiles();
  void Print(const std::string& expression);
  void Next(const std::string& argument);
  void Quit();
  // Runs a host call or a learner's step, showing what it raises. False when
  // it raised.
  template <class F>
  bool Guarded(F&& step);
  void Report(const automation::Error& error);
  // Refuses the macro block being typed, with `message`: the rest of its lines
  // are read to its end and ignored.
  void DropMacro(const std::string& message);

  Session& session_;
  Learner learner_;
  std::ostream& out_;
  std::ostream& err_;
  bool json_;
  bool running_ = true;
  bool in_macro_ = false;
  bool macro_dropped_ = false;
  std::string macro_;
};

}  // namespace k57260::player

#endif  // K57260_PLAYER_CONSOLE_H_
