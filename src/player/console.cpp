/*
 * Turns one typed line at a time into a call on the session or the learner, and writes what comes
 * of it. While a macro block is open, Execute just collects lines until 'end macro' runs them as
 * one text; otherwise it tries the fixed commands, then the user-interface actions, and hands what
 * is left to the learner as a statement. Calls that reach the session or the learner go through
 * Guarded, which turns the exceptions it knows into messages, so a failed step leaves the console
 * usable. Quit ends the loop by clearing running_, the value Execute returns.
 */
#include "player/console.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "automation/variant.h"
#include "player/host_text.h"
#include "player/json.h"
#include "player/scenario.h"
#include "player/sheet_view.h"
#include "sim/macros/syntax_error.h"

namespace k57260::player {
namespace {

namespace fs = std::filesystem;

// The result is a view into the argument, so the caller has to copy it before that text goes away.
std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  // A blank text stops here: substr would throw if given npos as its start.
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The comparison is exact, case included; a word that differs is left for Execute to run as a
// statement.
bool IsUiAction(const std::string& word) {
  const auto& actions = UiActions();
  return std::any_of(actions.begin(), actions.end(),
                     [&](const UiAction& a) { return word == a.name; });
}

std::string JsonError(const automation::Error& e) {
  return JsonObject()
      .Add("number", e.number())
      .Add("source", e.source())
      .Add("description", e.description())
      .str();
}

}  // namespace

std::string ShowError(const automation::Error& error) {
  return "error " + std::to_string(error.number()) +
         "\n  source:      " + Quoted(error.source()) +
         "\n  description: " + error.description() + "\n";
}

Console::Console(Session& session, std::ostream& out, std::ostream& err,
                 bool json)
    : session_(session), learner_(session), out_(out), err_(err), json_(json) {}

// Exceptions of other types than these pass through to the caller. std::invalid_argument needs its
// own clause because it is a logic_error, which the runtime_error clause would not catch. Only
// automation errors go through Report and so become JSON; the others are plain text on the error
// stream in both modes.
template <class F>
bool Console::Guarded(F&& step) {
  try {
    step();
    return true;
  } catch (const automation::Error& e) {
    Report(e);
  } catch (const StepError& e) {
    err_ << e.what() << "\n";
  } catch (const sim::macros::SyntaxError& e) {
    err_ << e.what() << "\n";
  } catch (const std::invalid_argument& e) {
    err_ << e.what() << "\n";
  } catch (const std::runtime_error& e) {
    err_ << e.what() << "\n";
  }
  return false;
}

void Console::Report(const automation::Error& error) {
  if (json_) {
    // AddRaw, because JsonError already returns a finished object that must be nested, not quoted
    // as a string. The flush lets a program reading the stream get the object at once.
    out_ << JsonObject().AddRaw("error", JsonError(error)).str() << std::endl;
  } else {
    err_ << ShowError(error);
  }
}

bool Console::Start(int32_t question) {
  return Guarded([&] {
    // When laying the files raises, the question is not started and the greeting is not printed,
    // since the whole sequence is one guarded step.
    session_.LayFiles(question);
    session_.InitQuestion(question);
    if (!json_)
      out_ << "Question " << question << " started in "
           << session_.LearnerFolder() << " (type help for the commands)\n";
  });
}

std::string Console::Prompt() const {
  if (in_macro_) return "... ";
  return std::to_string(session_.question()) + "> ";
}

bool Console::Execute(const std::string& raw) {
  // Commands are matched on the trimmed line, while a macro block keeps the raw one with its
  // indentation.
  const std::string line(Trim(raw));
  if (in_macro_) {
    // This test comes before the one for a refused block; otherwise a refused block would swallow
    // its own end and never close.
    if (line == "end macro") {
      in_macro_ = false;
      // The block runs as a single text, so a With ... End With may span its lines. Guarded
      // reports a failure and returns, so the state below is reset either way and the next block
      // starts empty.
      if (!macro_dropped_) Guarded([&] { learner_.Run(macro_); });
      macro_dropped_ = false;
      macro_.clear();
    } else if (macro_dropped_) {
    } else if (macro_.size() + raw.size() + 1 > kMaxScenarioFileBytes) {
      // The sum counts the line about to be added and its line break, so a block of exactly
      // kMaxScenarioFileBytes still passes.
      DropMacro("a macro block longer than " +
                std::to_string(kMaxScenarioFileBytes) + " bytes is refused");
    } else {
      // Blank lines and lines starting with '#' are kept too, as they are skipped only outside a
      // block.
      macro_ += raw + "\n";
    }
    return running_;
  }
  if (line.empty() || line.front() == '#') return running_;
  const size_t space = line.find_first_of(" \t");
  // Without a blank, space is npos and substr yields the whole line.
  const std::string word = line.substr(0, space);
  // The copy into rest is made before the temporary that Trim looks into is destroyed.
  const std::string rest(
      Trim(space == std::string::npos ? "" : line.substr(space)));

  // Commands compared by word accept more text after them, those compared by line do not: 'help
  // me' prints the help, but 'check now' is run as a statement.
  if (word == "help") {
    Help();
  } else if (line == "check") {
    Check();
  } else if (line == "show") {
    Guarded([&] {
      auto excel = session_.Excel();
      if (!excel) throw StepError("no spreadsheet application is running");
      PrintActiveSheet(out_, *excel);
    });
  } else if (line == "files") {
    ShowFiles();
  } else if (line == "close") {
    Guarded([&] { session_.Fermer(); });
  } else if (word == "next") {
    Next(rest);
  } else if (line == "quit") {
    Quit();
  } else if (line == "macro") {
    // Raising the flag is enough: both 'end macro' and DropMacro leave macro_ empty.
    in_macro_ = true;
  } else if (word == "?") {
    Print(rest);
  } else if (word == "ui" || IsUiAction(word)) {
    // An action may be typed bare or after 'ui'. With 'ui', a name that UiActions does not list
    // still reaches the learner as an action, so a mistyped one is told as unknown instead of
    // being parsed as a statement.
    Guarded([&] {
      std::vector<std::string> words = SplitWords(line);
      if (word == "ui") words.erase(words.begin());
      if (words.empty()) throw StepError("'ui' needs an action");
      // Copied before the erase below, which leaves just the arguments in words.
      const std::string action = words.front();
      words.erase(words.begin());
      learner_.Act(action, words);
    });
  } else {
    Guarded([&] { learner_.Run(line); });
  }
  return running_;
}

void Console::EndOfInput() {
  // After a typed quit there is nothing left to do, so Quitter is not called a second time.
  if (running_) Quit();
}

void Console::LineTooLong() {
  const std::string refused = "a line longer than " +
                              std::to_string(kMaxLineBytes) +
                              " bytes is refused";
  if (in_macro_) {
    DropMacro(refused + ", and so is the macro block");
  } else {
    err_ << refused << "\n";
  }
}

// in_macro_ stays set on purpose: the remaining lines are then skipped up to 'end macro' instead
// of being run one by one as statements.
void Console::DropMacro(const std::string& message) {
  err_ << message << ": the block's lines up to 'end macro' are ignored\n";
  macro_dropped_ = true;
  macro_.clear();
}

void Console::Help() {
  out_
      << "The host's calls:\n"
         "  check          asks the module to check the work (TestePoint)\n"
         "  close          closes the question (Fermer)\n"
         "  next <n>       lays the files of question n and starts it "
         "(InitQuestion)\n"
         "  quit           lets the module go (Quitter) and ends the session\n"
         "What the learner sees and does:\n"
         "  show           the active sheet, its comments and drawing objects\n"
         "  files          the files of the learner folder\n"
         "  ? <expression> the value of an expression of the macro language\n"
         "  <statement>    a statement of the macro language, run on the "
         "spreadsheet\n"
         "  macro          several lines of statements, up to 'end macro'\n";
  for (const UiAction& a : UiActions()) {
    std::string usage = std::string(a.name) +
                        (*a.arguments ? std::string(" ") + a.arguments : "");
    // Pads to 15 characters to line up with the fixed text above: a usage of 5 characters gets 10
    // spaces, one of 20 gets a single space.
    usage.resize(std::max<size_t>(usage.size() + 1, 15), ' ');
    out_ << "  " << usage << a.help << "\n";
  }
}

void Console::Check() {
  Guarded([&] {
    // The check returns nothing here; its outcome is read from the module afterwards, so this call
    // has to come first. If it raises, no result is printed.
    session_.TestePoint();
    host::AbstractModule& m = session_.module();
    const bool general = m.ErreurGenerale();
    const std::string cause = m.CauseErreur();
    const bool bravo = m.BravoNuance();
    const std::string text =
        ExplainResult(session_.question(), general, cause, bravo);
    if (json_) {
      out_ << JsonObject()
                  .Add("question", session_.question())
                  .Add("ErreurGenerale", general)
                  .Add("CauseErreur", cause)
                  .Add("BravoNuance", bravo)
                  .Add("text", text)
                  .str()
           << std::endl;
      return;
    }
    out_ << "ErreurGenerale " << (general ? "True" : "False") << "\n"
         << "CauseErreur    " << Quoted(cause) << "\n"
         << "BravoNuance    " << (bravo ? "True" : "False") << "\n"
         << text << "\n";
  });
}

void Console::ShowFiles() {
  Guarded([&] {
    // The names are collected before any is printed, so a listing that fails halfway shows no
    // partial list. They are sorted because a directory iterator gives them in no specified order.
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(session_.LearnerFolder(), error);
         !error && it != fs::directory_iterator(); it.increment(error))
      names.push_back(it->path().filename().string());
    if (error)
      throw StepError("cannot list the learner folder " +
                      session_.LearnerFolder() + ": " + error.message());
    std::sort(names.begin(), names.end());
    if (names.empty()) out_ << "(the learner folder is empty)\n";
    for (const std::string& name : names) out_ << name << "\n";
  });
}

void Console::Print(const std::string& expression) {
  Guarded([&] {
    if (expression.empty()) throw StepError("'?' needs an expression");
    const automation::Variant value = learner_.Evaluate(expression);
    // Strings are shown in quotes, other values with their type, such as "facture" against Long 3.
    out_ << (value.IsString() ? Quoted(value.string())
                              : automation::DebugString(value))
         << "\n";
  });
}

void Console::Next(const std::string& argument) {
  int32_t question = 0;
  const auto [end, ec] = std::from_chars(
      argument.data(), argument.data() + argument.size(), question);
  // The number must fill the argument: 'next 80x' stops at the x, an empty argument yields no
  // number, and one too large for int32_t sets ec. A negative number passes and is left to Start.
  if (ec != std::errc() || end != argument.data() + argument.size()) {
    err_ << "usage: next <question number>\n";
    return;
  }
  Start(question);
}

void Console::Quit() {
  Guarded([&] { session_.Quitter(); });
  // Outside the guarded step, so the console ends even when Quitter raises an error that Guarded
  // reports.
  running_ = false;
}

}  // namespace k57260::player
