#include "player/scenario.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <utility>

#include "automation/strings.h"
#include "player/learner.h"
#include "sim/macros/immediate_window.h"
#include "sim/macros/syntax_error.h"

namespace k57260::player {
namespace {

using sim::macros::CheckImmediate;
constexpr auto kStatements = sim::macros::ImmediateText::kStatements;
constexpr auto kExpression = sim::macros::ImmediateText::kExpression;

// One word of a step line: a bare word or a quoted string, with the column
// (1-based, in bytes) where it starts.
struct Token {
  std::string text;
  bool quoted = false;
  int column = 1;
};

constexpr std::string_view kBlanks = " \t";

std::string_view TrimBlanks(std::string_view s) {
  const size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

// A fault in the words of a line.
struct WordError {
  int column;
  std::string message;
};

std::vector<Token> TokenizeWords(std::string_view line, size_t from) {
  std::vector<Token> tokens;
  size_t i = from;
  while (true) {
    while (i < line.size() && kBlanks.find(line[i]) != std::string::npos) ++i;
    if (i >= line.size()) return tokens;
    Token token;
    token.column = static_cast<int>(i) + 1;
    if (line[i] != '"') {
      const size_t end = std::min(line.find_first_of(kBlanks, i), line.size());
      token.text = std::string(line.substr(i, end - i));
      i = end;
    } else {
      token.quoted = true;
      ++i;
      while (true) {
        if (i >= line.size())
          throw WordError{token.column, "unterminated string"};
        const char c = line[i++];
        if (c == '"') break;
        if (c != '\\') {
          token.text += c;
          continue;
        }
        if (i >= line.size())
          throw WordError{token.column, "unterminated string"};
        switch (const char e = line[i++]) {
          case 'n':
            token.text += '\n';
            break;
          case 'r':
            token.text += '\r';
            break;
          case 't':
            token.text += '\t';
            break;
          case '"':
            token.text += '"';
            break;
          case '\\':
            token.text += '\\';
            break;
          default:
            throw WordError{static_cast<int>(i) - 1,
                            std::string("unknown escape \\") + e};
        }
      }
      if (i < line.size() && kBlanks.find(line[i]) == std::string::npos)
        throw WordError{static_cast<int>(i) + 1,
                        "a blank must follow a string"};
    }
    tokens.push_back(std::move(token));
  }
}

// Reads the steps of one text, line by line.
class Parser {
 public:
  Parser(std::string_view text, std::string_view file)
      : file_(file), lines_(SplitLines(text)) {}

  std::vector<Scenario> Parse() {
    CheckUtf8();
    for (index_ = 0; index_ < lines_.size(); ++index_) {
      const std::string_view line = lines_[index_];
      const std::string_view trimmed = TrimBlanks(line);
      if (trimmed.empty() || trimmed.front() == '#') continue;
      ParseLine(line);
    }
    CheckLastHasSteps();
    return std::move(scenarios_);
  }

 private:
  static std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines.push_back(line);
      start = end + 1;
    }
    return lines;
  }

  int LineNumber() const { return static_cast<int>(index_) + 1; }

  // The text is UTF-8 throughout: other bytes in a name would reach the
  // desktop's files and the player's output as text that no reader can show.
  void CheckUtf8() {
    for (index_ = 0; index_ < lines_.size(); ++index_) {
      const size_t at = automation::FindMalformed(lines_[index_]);
      if (at == std::string_view::npos) continue;
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X",
                    static_cast<unsigned char>(lines_[index_][at]));
      Fail(std::string("not UTF-8 text (the byte ") + byte + ")",
           static_cast<int>(at) + 1);
    }
  }

  [[noreturn]] void Fail(const std::string& message, int column = 0) const {
    throw ScenarioSyntaxError(file_, LineNumber(), column, message);
  }

  // The words of a line after its keyword.
  std::vector<Token> Tokenize(std::string_view line, size_t from) const {
    try {
      return TokenizeWords(line, from);
    } catch (const WordError& e) {
      Fail(e.message, e.column);
    }
  }

  void ParseLine(std::string_view line) {
    const size_t start = line.find_first_not_of(kBlanks);
    const size_t end =
        std::min(line.find_first_of(kBlanks, start), line.size());
    const std::string keyword(line.substr(start, end - start));
    const std::string_view rest = TrimBlanks(line.substr(end));
    const size_t rest_start = line.find_first_not_of(kBlanks, end);
    const int rest_column = rest_start == std::string_view::npos
                                ? 0
                                : static_cast<int>(rest_start) + 1;
    if (keyword == "scenario") {
      if (rest.empty()) Fail("a scenario needs a name");
      CheckLastHasSteps();
      scenarios_.push_back({file_, LineNumber(), std::string(rest), {}, {}});
      return;
    }
    if (scenarios_.empty())
      Fail("'" + keyword + "' before the first 'scenario' line");
    if (keyword == "simulation-only") return MarkSimulationOnly(rest);
    // The learner's statements keep the macro language's own quoting.
    if (keyword == "do") return Add(ParseDo(rest, rest_column));
    if (keyword == "expect" && FirstWord(rest) == "that")
      return Add(ParseExpectThat(line, rest_column + 4));
    const std::vector<Token> args = Tokenize(line, end);
    if (keyword == "folder") return Add(ParseFolder(args));
    if (keyword == "init") return Add(ParseInit(args));
    if (keyword == "check")
      return Add(HostCall(args, HostStep::Call::kTestePoint));
    if (keyword == "close") return Add(HostCall(args, HostStep::Call::kFermer));
    if (keyword == "quit") return Add(HostCall(args, HostStep::Call::kQuitter));
    if (keyword == "read") return Add(ParseRead(args));
    if (keyword == "macro") return ParseMacroBlock(args);
    if (keyword == "ui") return Add(ParseUi(args));
    if (keyword == "expect") return Add(ParseExpect(args));
    if (keyword == "start") return Add(ParseStart(args));
    if (keyword == "desktop") return Add(ParseDesktop(args));
    if (keyword == "templates") return Add(ParseTemplates(args));
    if (keyword == "learner-folder") return Add(ParseLearnerFolder(args));
    Fail("unknown step '" + keyword +
         "' (expected scenario, simulation-only, folder, init, check, close, "
         "quit, read, do, macro, ui, expect, start, desktop, templates or "
         "learner-folder)");
  }

  // Not a step: the reason stays with the scenario, for the report of a run
  // that skips it.
  void MarkSimulationOnly(std::string_view reason) {
    if (reason.empty()) Fail("'simulation-only' needs the reason");
    if (!scenarios_.back().simulation_only.empty())
      Fail("scenario '" + scenarios_.back().name +
           "' is already marked simulation-only");
    scenarios_.back().simulation_only = std::string(reason);
  }

  void Add(decltype(Step::body) body) {
    scenarios_.back().steps.push_back({LineNumber(), std::move(body)});
  }

  void CheckLastHasSteps() const {
    if (!scenarios_.empty() && scenarios_.back().steps.empty()) {
      throw ScenarioSyntaxError(
          file_, scenarios_.back().line, 0,
          "scenario '" + scenarios_.back().name + "' has no steps");
    }
  }

  void ExpectCount(const std::vector<Token>& args, size_t min, size_t max,
                   const std::string& usage) const {
    if (args.size() < min || args.size() > max) Fail("expected " + usage);
  }

  FolderStep ParseFolder(const std::vector<Token>& args) const {
    const std::string usage =
        "'folder missing|read-only <file>' or 'folder leftover <file> [from "
        "<course file>]'";
    ExpectCount(args, 2, 4, usage);
    FolderStep step;
    const std::string& kind = args[0].text;
    if (kind == "missing" || kind == "read-only") {
      ExpectCount(args, 2, 2, usage);
      step.kind = kind == "missing" ? FolderStep::Kind::kMissing
                                    : FolderStep::Kind::kReadOnly;
    } else if (kind == "leftover") {
      step.kind = FolderStep::Kind::kLeftover;
      if (args.size() > 2) {
        if (args.size() != 4 || args[2].text != "from")
          Fail("expected " + usage);
        step.from = EntryName(args[3], "one file name of the course folder");
      }
    } else {
      Fail("unknown folder change '" + kind + "' (expected " + usage + ")",
           args[0].column);
    }
    step.file = EntryName(args[1], "one file name of the learner folder");
    return step;
  }

  // A name that stays inside the folder it is joined to: no separator, no
  // drive, neither `.` nor `..`. Else `folder missing ../x` would delete a file
  // elsewhere, and `folder leftover` overwrite one.
  const std::string& EntryName(const Token& token,
                               const std::string& what) const {
    const std::string& name = token.text;
    constexpr std::string_view kOutside("/\\:\0", 4);
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(kOutside) != std::string::npos)
      Fail("'" + name + "' is not " + what, token.column);
    return name;
  }

  std::optional<int32_t> Number(const Token& token) const {
    int32_t value = 0;
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (token.quoted || ec != std::errc() || ptr != last) return std::nullopt;
    return value;
  }

  InitStep ParseInit(const std::vector<Token>& args) const {
    const std::string usage =
        "'init <question number> [fresh] [folder "
        "without-separator|relative]'";
    ExpectCount(args, 1, 4, usage);
    InitStep step;
    const std::optional<int32_t> number = Number(args[0]);
    if (!number)
      Fail("'" + args[0].text + "' is not a question number", args[0].column);
    step.question = *number;
    size_t next = 1;
    if (next < args.size() && args[next].text == "fresh") {
      step.fresh = true;
      ++next;
    }
    if (next < args.size()) {
      if (args[next].text != "folder" || next + 2 != args.size())
        Fail("expected " + usage, args[next].column);
      step.folder =
          OneOf(args[next + 1], {"without-separator", "relative"}) == "relative"
              ? InitStep::Folder::kRelative
              : InitStep::Folder::kWithoutSeparator;
    }
    return step;
  }

  SetupStep ParseStart(const std::vector<Token>& args) const {
    const std::string usage = "'start spreadsheet [hidden]'";
    ExpectCount(args, 1, 2, usage);
    if (args[0].text != "spreadsheet")
      Fail("expected " + usage, args[0].column);
    SetupStep step;
    step.kind = SetupStep::Kind::kStartSpreadsheet;
    step.flag = args.size() == 1;
    if (!step.flag) OneOf(args[1], {"hidden"});
    return step;
  }

  // Made when the desktop is: nothing may have acted before.
  SetupStep ParseDesktop(const std::vector<Token>& args) const {
    const std::string usage = "'desktop command-bars <count>'";
    ExpectCount(args, 2, 2, usage);
    if (args[0].text != "command-bars")
      Fail("expected " + usage, args[0].column);
    const std::optional<int32_t> count = Number(args[1]);
    if (!count || *count < 0)
      Fail("'" + args[1].text + "' is not a number of command bars",
           args[1].column);
    for (const Step& earlier : scenarios_.back().steps) {
      const auto* setup = std::get_if<SetupStep>(&earlier.body);
      if (!setup || setup->kind != SetupStep::Kind::kCommandBars)
        Fail("'desktop' must come before the scenario's other steps");
    }
    SetupStep step;
    step.kind = SetupStep::Kind::kCommandBars;
    step.number = *count;
    return step;
  }

  SetupStep ParseTemplates(const std::vector<Token>& args) const {
    ExpectCount(args, 1, 1, "'templates present|missing|not-creatable'");
    SetupStep step;
    step.kind = SetupStep::Kind::kTemplates;
    step.text = OneOf(args[0], {"present", "missing", "not-creatable"});
    return step;
  }

  // One folder name, so that the learner folder stays inside the scenario's.
  SetupStep ParseLearnerFolder(const std::vector<Token>& args) const {
    ExpectCount(args, 1, 1, "'learner-folder <folder name>'");
    SetupStep step;
    step.kind = SetupStep::Kind::kLearnerFolder;
    step.text = EntryName(args[0], "one folder name");
    return step;
  }

  HostStep HostCall(const std::vector<Token>& args, HostStep::Call call) const {
    if (!args.empty())
      Fail("unexpected '" + args[0].text + "'", args[0].column);
    return {call};
  }

  HostStep ParseRead(const std::vector<Token>& args) const {
    ExpectCount(args, 1, 1,
                "'read ErreurGenerale|CauseErreur|BravoNuance|Complement'");
    const std::string& p = args[0].text;
    if (p != "ErreurGenerale" && p != "CauseErreur" && p != "BravoNuance" &&
        p != "Complement")
      Fail("unknown property '" + p +
               "' (expected ErreurGenerale, CauseErreur, BravoNuance or "
               "Complement)",
           args[0].column);
    return {HostStep::Call::kRead, p};
  }

  // One word of a closed set, or a fault naming the set.
  std::string OneOf(const Token& token,
                    const std::vector<std::string>& words) const {
    std::string names;
    for (const std::string& w : words) {
      if (token.text == w && !token.quoted) return w;
      names += (names.empty() ? "" : ", ") + w;
    }
    Fail("expected " + names + ", not '" + token.text + "'", token.column);
  }

  // Rethrows a macro syntax error at its place in the file.
  template <class F>
  void CheckMacro(F&& check, int first_line, int first_column) const {
    try {
      check();
    } catch (const sim::macros::SyntaxError& e) {
      const int line = first_line + e.position().line - 1;
      const int column = e.position().line == 1
                             ? first_column + e.position().column - 1
                             : e.position().column;
      throw ScenarioSyntaxError(file_, line, column, e.message());
    }
  }

  MacroStep ParseDo(std::string_view rest, int column) const {
    if (rest.empty()) Fail("'do' needs a statement of the macro language");
    MacroStep step{std::string(rest)};
    CheckMacro([&] { CheckImmediate(step.statements, kStatements); },
               LineNumber(), column);
    return step;
  }

  void ParseMacroBlock(const std::vector<Token>& args) {
    if (!args.empty())
      Fail("unexpected '" + args[0].text + "'", args[0].column);
    const size_t first = index_;
    std::string statements;
    while (true) {
      ++index_;
      if (index_ >= lines_.size()) {
        index_ = first;
        Fail("'macro' without 'end macro'");
      }
      if (TrimBlanks(lines_[index_]) == "end macro") break;
      statements += std::string(lines_[index_]) + "\n";
    }
    const size_t end = index_;
    index_ = first;
    if (TrimBlanks(statements).find_first_not_of("\n") == std::string::npos)
      Fail("empty macro block");
    CheckMacro([&] { CheckImmediate(statements, kStatements); },
               LineNumber() + 1, 1);
    Add(MacroStep{std::move(statements)});
    index_ = end;
  }

  UiStep ParseUi(const std::vector<Token>& args) const {
    if (args.empty()) Fail("'ui' needs an action");
    const auto& actions = UiActions();
    const bool known =
        std::any_of(actions.begin(), actions.end(),
                    [&](const UiAction& a) { return args[0].text == a.name; });
    if (!known) Fail("unknown action '" + args[0].text + "'", args[0].column);
    UiStep step{args[0].text, {}};
    for (size_t i = 1; i < args.size(); ++i) step.args.push_back(args[i].text);
    return step;
  }

  bool Flag(const Token& token) const {
    if (token.text == "True") return true;
    if (token.text == "False") return false;
    Fail("expected True or False, not '" + token.text + "'", token.column);
  }

  ExpectStep ParseExpect(const std::vector<Token>& args) const {
    if (args.empty()) Fail("'expect' needs what to expect");
    ExpectStep step;
    const std::string& what = args[0].text;
    if (what == "ErreurGenerale" || what == "BravoNuance") {
      ExpectCount(args, 2, 2, "'expect " + what + " True|False'");
      step.kind = what == "ErreurGenerale" ? ExpectStep::Kind::kErreurGenerale
                                           : ExpectStep::Kind::kBravoNuance;
      step.flag = Flag(args[1]);
    } else if (what == "CauseErreur") {
      if (args.size() != 2 || !args[1].quoted)
        Fail("expected 'expect CauseErreur \"<code>\"'");
      step.kind = ExpectStep::Kind::kCauseErreur;
      step.text = args[1].text;
    } else if (what == "error") {
      step.kind = ExpectStep::Kind::kError;
      ParseError(args, step);
    } else if (what == "no") {
      if (args.size() != 2 || args[1].text != "error")
        Fail("expected 'expect no error'");
      step.kind = ExpectStep::Kind::kNoError;
    } else if (what == "file") {
      ExpectCount(args, 3, 3, "'expect file <name> present|absent'");
      if (args[2].text == "present") {
        step.kind = ExpectStep::Kind::kFilePresent;
      } else if (args[2].text == "absent") {
        step.kind = ExpectStep::Kind::kFileAbsent;
      } else {
        Fail("expected present or absent, not '" + args[2].text + "'",
             args[2].column);
      }
      step.files.push_back(args[1].text);
    } else if (what == "folder") {
      step.kind = ExpectStep::Kind::kFolder;
      ExpectCount(args, 2, SIZE_MAX, "'expect folder empty|<name> ...'");
      if (!(args.size() == 2 && args[1].text == "empty" && !args[1].quoted)) {
        for (size_t i = 1; i < args.size(); ++i)
          step.files.push_back(args[i].text);
      }
    } else if (what == "Complement") {
      ExpectCount(args, 2, 2, "'expect Complement empty|Nothing'");
      step.kind = ExpectStep::Kind::kComplement;
      step.flag = OneOf(args[1], {"empty", "Nothing"}) == "empty";
    } else if (what == "spreadsheet") {
      ExpectCount(args, 2, 2, "'expect spreadsheet running|stopped|minimised'");
      step.kind = ExpectStep::Kind::kSpreadsheet;
      step.text = OneOf(args[1], {"running", "stopped", "minimised"});
    } else if (what == "window") {
      ExpectCount(args, 3, 3, "'expect window <title or class> open|closed'");
      step.kind = ExpectStep::Kind::kWindow;
      step.text = args[1].text;
      step.flag = OneOf(args[2], {"open", "closed"}) == "open";
    } else if (what == "host") {
      const std::string usage =
          "'expect host application Nothing|spreadsheet|started' or 'expect "
          "host handle 0|window'";
      ExpectCount(args, 3, 3, usage);
      if (args[1].text == "application") {
        step.kind = ExpectStep::Kind::kHostApplication;
        step.text = OneOf(args[2], {"Nothing", "spreadsheet", "started"});
      } else if (args[1].text == "handle") {
        step.kind = ExpectStep::Kind::kHostHandle;
        step.text = OneOf(args[2], {"0", "window"});
      } else {
        Fail("expected " + usage, args[1].column);
      }
    } else if (what == "spreadsheets") {
      ExpectCount(args, 2, 2, "'expect spreadsheets <count>'");
      const std::optional<int32_t> count = Number(args[1]);
      if (!count || *count < 0)
        Fail("'" + args[1].text + "' is not a count", args[1].column);
      step.kind = ExpectStep::Kind::kSpreadsheets;
      step.number = *count;
    } else if (what == "templates") {
      ExpectCount(args, 2, 2, "'expect templates present|missing'");
      step.kind = ExpectStep::Kind::kTemplates;
      step.flag = OneOf(args[1], {"present", "missing"}) == "present";
    } else {
      Fail("unknown expectation '" + what +
               "' (expected ErreurGenerale, CauseErreur, BravoNuance, "
               "Complement, "
               "error, no error, file, folder, spreadsheet, window, host, "
               "spreadsheets, templates or that)",
           args[0].column);
    }
    return step;
  }

  static std::string_view FirstWord(std::string_view text) {
    return text.substr(0, text.find_first_of(kBlanks));
  }

  // `expect that <expression>`; `from` is the column after "that".
  ExpectStep ParseExpectThat(std::string_view line, int from) const {
    ExpectStep step;
    step.kind = ExpectStep::Kind::kThat;
    const size_t start = line.find_first_not_of(kBlanks, from - 1);
    if (start == std::string_view::npos)
      Fail("'expect that' needs an expression");
    step.text = std::string(TrimBlanks(line.substr(start)));
    CheckMacro([&] { CheckImmediate(step.text, kExpression); }, LineNumber(),
               static_cast<int>(start) + 1);
    return step;
  }

  void ParseError(const std::vector<Token>& args, ExpectStep& step) const {
    const std::string usage =
        "'expect error <number> [source \"<text>\"] [description \"<text>\"]'";
    if (args.size() < 2) Fail("expected " + usage);
    const std::optional<int32_t> number = Number(args[1]);
    if (!number)
      Fail("'" + args[1].text + "' is not an error number", args[1].column);
    step.number = *number;
    for (size_t i = 2; i < args.size(); i += 2) {
      const Token& name = args[i];
      if (i + 1 >= args.size() || !args[i + 1].quoted)
        Fail("expected a quoted text after '" + name.text + "'", name.column);
      std::optional<std::string>* field = nullptr;
      if (name.text == "source") field = &step.source;
      if (name.text == "description") field = &step.description;
      if (!field || field->has_value()) Fail("expected " + usage, name.column);
      *field = args[i + 1].text;
    }
  }

  std::string file_;
  std::vector<std::string_view> lines_;
  size_t index_ = 0;
  std::vector<Scenario> scenarios_;
};

}  // namespace

ScenarioSyntaxError::ScenarioSyntaxError(const std::string& file, int line,
                                         int column, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ":" +
                         (column > 0 ? std::to_string(column) + ":" : "") +
                         " " + message),
      line_(line),
      column_(column),
      message_(message) {}

std::vector<Scenario> ParseScenarios(std::string_view text,
                                     std::string_view file) {
  return Parser(text, file).Parse();
}

std::vector<Scenario> ReadScenarioFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScenarioSyntaxError(path, 0, 0, "cannot be read");
  // One byte more than the bound tells a file that is too large, however long
  // it goes on (/dev/zero).
  std::string text(kMaxScenarioFileBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) throw ScenarioSyntaxError(path, 0, 0, "cannot be read");
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxScenarioFileBytes)
    throw ScenarioSyntaxError(path, 0, 0,
                              "larger than a scenario file may be (" +
                                  std::to_string(kMaxScenarioFileBytes) +
                                  " bytes)");
  return ParseScenarios(text, path);
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    switch (c) {
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      default:
        quoted += c;
    }
  }
  return quoted + "\"";
}

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  try {
    for (Token& token : TokenizeWords(text, 0))
      words.push_back(std::move(token.text));
  } catch (const WordError& e) {
    throw std::invalid_argument("column " + std::to_string(e.column) + ": " +
                                e.message);
  }
  return words;
}

std::string DescribeError(const automation::Error& error) {
  return "error " + std::to_string(error.number()) + " source " +
         Quoted(error.source()) + " description " + Quoted(error.description());
}

}  // namespace k57260::player
