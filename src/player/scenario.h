// Scenario files: what a host and a learner do on one module, and what the
// host must read after each call. A file holds one or more scenarios; each is a
// list of steps, one per line (a macro block spans several), each step knowing
// the line it came from. The format is described in docs/scenarios.md. Parsing
// checks the whole text, the learner's macro statements included, before
// anything runs.
#ifndef K57260_PLAYER_SCENARIO_H_
#define K57260_PLAYER_SCENARIO_H_

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "automation/error.h"

namespace k57260::player {

// A change to the learner folder, made after the host laid the files of the
// next start and before its InitQuestion.
struct FolderStep {
  enum class Kind {
    kMissing,   // the file is removed
    kReadOnly,  // the file loses its write permission
    kLeftover,  // a copy of a course file is left under the name
  };
  Kind kind = Kind::kMissing;
  std::string file;
  // kLeftover: the course file copied; empty for the first source file of the
  // exercise started next.
  std::string from;
};

// The host lays the exercise's files, then calls InitQuestion.
struct InitStep {
  // How the host types the learner folder it passes.
  enum class Folder {
    kAsLaid,            // the full path, ending with its separator
    kWithoutSeparator,  // the full path without its trailing separator
    kRelative,          // relative to the player's current folder
  };
  int32_t question = 0;
  // Nothing and 0 are passed instead of what the module handed back.
  bool fresh = false;
  Folder folder = Folder::kAsLaid;
};

// What the host arranges besides its calls to the module.
struct SetupStep {
  enum class Kind {
    kStartSpreadsheet,  // the host starts the spreadsheet and holds it and its
                        // main window for its next call; flag: made visible
    kCommandBars,       // number: the command bars of every spreadsheet
                        // started on the desktop (before any step acts)
    kTemplates,         // text: "present", "missing" or "not-creatable", the
                        // exercises' templates folder at the next start
    kLearnerFolder,     // text: the sub-folder the learner folder becomes
  };
  Kind kind = Kind::kStartSpreadsheet;
  bool flag = false;
  int32_t number = 0;
  std::string text;
};

// A host call without arguments, or the read of a property of the module
// (whose error an `expect error` can then check).
struct HostStep {
  enum class Call { kTestePoint, kFermer, kQuitter, kRead };
  Call call = Call::kTestePoint;
  std::string property;  // kRead: ErreurGenerale, CauseErreur, BravoNuance or
                         // Complement
};

// Statements of the macro language, run on the learner's spreadsheet.
struct MacroStep {
  std::string statements;
};

// An action of the user interface (see Learner).
struct UiStep {
  std::string action;
  std::vector<std::string> args;
};

struct ExpectStep {
  enum class Kind {
    kErreurGenerale,  // flag
    kCauseErreur,     // text
    kBravoNuance,     // flag
    kError,           // number, source, description: the last step raised
    kNoError,         // the last step raised nothing
    kFilePresent,     // files[0]
    kFileAbsent,      // files[0]
    kFolder,          // files: exactly these names in the learner folder
    kThat,            // text: a macro expression that must be True
    kComplement,      // flag: an empty list (true) or Nothing (false)
    kSpreadsheet,     // text: "running", "stopped" or "minimised"
    kWindow,          // text: a title or window class; flag: open
    kHostApplication,  // text: what the host holds: "Nothing", "spreadsheet"
                       // (the learner's) or "started" (its own)
    kHostHandle,       // text: "0" or "window" (the main window of the
                       // application the host holds)
    kSpreadsheets,     // number: spreadsheet instances running
    kTemplates,        // flag: the exercises' templates folder exists
  };
  Kind kind = Kind::kErreurGenerale;
  bool flag = false;
  std::string text;
  int32_t number = 0;
  std::optional<std::string> source;
  std::optional<std::string> description;
  std::vector<std::string> files;
};

struct Step {
  int line = 0;
  std::variant<FolderStep, InitStep, HostStep, MacroStep, UiStep, ExpectStep,
               SetupStep>
      body;
};

struct Scenario {
  std::string file;
  int line = 0;  // of its `scenario` line
  std::string name;
  // Why the scenario holds on the simulated desktop only (a fault the system's
  // applications cannot be made to show, say); empty when it holds on both.
  std::string simulation_only;
  std::vector<Step> steps;
};

// A text that is not a scenario file. what() reads "file:line: message", or
// "file:line:column: message" when the column is known.
class ScenarioSyntaxError : public std::runtime_error {
 public:
  ScenarioSyntaxError(const std::string& file, int line, int column,
                      const std::string& message);
  int line() const { return line_; }
  int column() const { return column_; }  // 0 when not known
  const std::string& message() const { return message_; }

 private:
  int line_;
  int column_;
  std::string message_;
};

// The scenarios of `text`, in order; `file` names it in messages and in the
// scenarios. Raises ScenarioSyntaxError at the first fault.
std::vector<Scenario> ParseScenarios(std::string_view text,
                                     std::string_view file);

// The most a scenario file may hold, and so a macro block of `play`: far more
// than any scenario needs, little enough that a file read by mistake (a device,
// a disk image) cannot exhaust the memory.
inline constexpr size_t kMaxScenarioFileBytes = size_t{1} << 20;

// Reads and parses a file. Raises ScenarioSyntaxError, also for a file that
// cannot be read or holds more than kMaxScenarioFileBytes (line 0).
std::vector<Scenario> ReadScenarioFile(const std::string& path);

// `text` as a quoted string of scenario files: in double quotes, with \n, \r,
// \t, \" and \\ for line feed, carriage return, tab, quote and backslash. It is
// how the player shows texts whose line breaks must stay visible.
std::string Quoted(std::string_view text);

// The words of `text`: bare words and quoted strings as Quoted writes them.
// Raises std::invalid_argument for an unterminated string or an unknown escape.
std::vector<std::string> SplitWords(std::string_view text);

// An automation error as an `expect error` step would write it:
// `error 53 source "..." description "File not found"`.
std::string DescribeError(const automation::Error& error);

}  // namespace k57260::player

#endif  // K57260_PLAYER_SCENARIO_H_
