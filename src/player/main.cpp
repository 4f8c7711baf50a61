// k57260: the command-line host of the exercise module. It plays the training
// player's part on the simulated desktop: it lists the exercises, lets a person
// play one as the learner, plays scenario files and checks the course files.
#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "automation/error.h"
#include "player/console.h"
#include "player/course_check.h"
#include "player/exercise_list.h"
#include "player/json.h"
#include "player/line_editor.h"
#include "player/module_through_com.h"
#include "player/scenario_runner.h"
#include "player/session.h"
#include "player/standard_streams.h"
#include "questions/catalog.h"
#include "sim/desktop/desktop.h"

namespace {

namespace player = k57260::player;

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

// `k57260 list`: the exercises whose question classes are present.
int RunList(bool json) {
  sim::Desktop desktop;
  win32::Platform platform = desktop.platform();
  const std::vector<int32_t> numbers = k57260::AvailableQuestions();
  if (!json) {
    player::PrintExerciseList(std::cout, numbers, [&platform](int32_t number) {
      return k57260::CreateQuestion(platform, number);
    });
    return kSuccess;
  }
  std::vector<std::string> exercises;
  for (int32_t number : numbers) {
    std::vector<std::string> files;
    for (const k57260::Fichier& f : player::ExerciseFiles(platform, number)) {
      files.push_back(player::JsonObject()
                          .Add("source", f.NomSource)
                          .Add("working_name", f.NomDest)
                          .Add("template", f.Modele)
                          .str());
    }
    exercises.push_back(player::JsonObject()
                            .Add("number", number)
                            .Add("class", k57260::QuestionClassName(number))
                            .AddRaw("files", player::JsonArray(files))
                            .str());
  }
  std::cout << player::JsonArray(exercises) << "\n";
  return kSuccess;
}

// `k57260 play N`: the learner's lines from the terminal, with line editing
// and history.
int RunPlay(int32_t question, const std::string& learner,
            const std::string& course, bool json) {
  player::LineEditor editor(player::kMaxLineBytes);
  player::Session session({.course_folder = course, .learner_folder = learner});
  player::Console console(session, std::cout, std::cerr, json);
  // A start that failed is told at once; the session still goes on, so that
  // the person can look and try another question, but it ends as a failure.
  const bool started = console.Start(question);
  while (console.running()) {
    const std::optional<player::Line> line =
        editor.Read(json ? "" : console.Prompt());
    if (!line) {
      console.EndOfInput();
      break;
    }
    if (line->too_long) {
      console.LineTooLong();
      continue;
    }
    console.Execute(line->text);
  }
  return started ? kSuccess : kFailure;
}

// `k57260 run FILES|DIRS`: one line per scenario, then the summary.
int RunScenarios(const std::vector<std::string>& paths,
                 const std::string& course, bool through_com, bool json) {
  if (through_com && !player::CanHostThroughCom()) {
    std::cerr << "k57260: --through-com: the module is reached through COM on "
                 "Windows only\n";
    return kUsageError;
  }
  std::vector<std::string> files;
  try {
    files = player::CollectScenarioFiles(paths);
  } catch (const std::runtime_error& e) {
    std::cerr << "k57260: " << e.what() << "\n";
    return kUsageError;
  }
  if (files.empty()) {
    std::cerr << "k57260: no scenario file found\n";
    return kUsageError;
  }
  const player::RunOptions options{.course_folder = course,
                                   .through_com = through_com};
  const player::RunSummary summary =
      player::RunScenarioFiles(files, options, json ? nullptr : &std::cout);
  if (json) {
    std::vector<std::string> lines;
    for (const player::ReportLine& l : summary.lines) {
      lines.push_back(player::JsonObject()
                          .Add("file", l.file)
                          .Add("line", l.line)
                          .Add("scenario", l.name)
                          .Add("passed", l.result.passed)
                          .Add("difference", l.result.difference)
                          .Add("skipped", l.result.skipped)
                          .str());
    }
    std::cout << player::JsonObject()
                     .AddRaw("scenarios", player::JsonArray(lines))
                     .Add("passed", summary.passed)
                     .Add("failed", summary.failed)
                     .str()
              << "\n";
  } else {
    std::cout << player::FormatSummary(summary) << "\n";
  }
  return summary.failed == 0 ? kSuccess : kFailure;
}

// `k57260 course check`: every exercise's files and their untouched check.
int RunCourseCheck(const std::string& course, bool json) {
  const std::vector<player::ExerciseCheck> checks = player::CheckCourse(
      course.empty() ? player::DefaultCourseFolder() : course,
      k57260::AvailableQuestions());
  int failed = 0;
  std::vector<std::string> results;
  for (const player::ExerciseCheck& c : checks) {
    if (!c.faults.empty()) ++failed;
    if (json) {
      std::vector<std::string> faults;
      for (const std::string& f : c.faults)
        faults.push_back(player::JsonString(f));
      results.push_back(player::JsonObject()
                            .Add("question", c.question)
                            .Add("ok", c.faults.empty())
                            .AddRaw("faults", player::JsonArray(faults))
                            .str());
      continue;
    }
    if (c.faults.empty()) std::cout << "ok      " << c.question << "\n";
    for (const std::string& f : c.faults)
      std::cout << "FAILED  " << c.question << ": " << f << "\n";
  }
  const int ok = static_cast<int>(checks.size()) - failed;
  if (json) {
    std::cout << player::JsonObject()
                     .AddRaw("exercises", player::JsonArray(results))
                     .Add("ok", ok)
                     .Add("failed", failed)
                     .str()
              << "\n";
  } else {
    std::cout << ok << " ok, " << failed << " failed\n";
  }
  return failed == 0 ? kSuccess : kFailure;
}

}  // namespace

int main(int argc, char** argv) {
  player::WriteStandardStreamsAsIs();
  CLI::App app{
      "k57260: the exercises of the spreadsheet course, played on a simulated "
      "desktop",
      "k57260"};
  app.require_subcommand(1, 1);
  // A path may start with '/' on Windows too: it is never an option there.
  app.allow_windows_style_options(false);

  bool json = false;
  std::string course;
  auto add_common = [&](CLI::App* command, bool with_course) {
    command->add_flag("--json", json, "Print machine-readable results (JSON)");
    if (with_course)
      command
          ->add_option("--course", course,
                       "Folder of the exercises' source files (default: the "
                       "course the program was built with)")
          ->check(CLI::ExistingDirectory);
  };

  CLI::App* list = app.add_subcommand(
      "list",
      "Print each exercise: its number, its class and its working files");
  add_common(list, false);

  int32_t question = 0;
  std::string learner;
  CLI::App* play = app.add_subcommand(
      "play",
      "Play an exercise as the learner: the host starts it, then each line is "
      "a statement of the macro language, a user-interface action or a host "
      "command (type help)");
  play->add_option("N", question, "The question number, 801 to 823")
      ->required();
  play->add_option("--learner", learner,
                   "The learner folder (default: a fresh folder removed at "
                   "the end)");
  add_common(play, true);

  std::vector<std::string> paths;
  CLI::App* run = app.add_subcommand(
      "run",
      "Play scenario files (folders: every *.scenario inside) and report one "
      "line per scenario, then \"N passed, M failed\"");
  run->add_option("FILES", paths, "Scenario files or folders")->required();
  bool through_com = false;
  run->add_flag("--through-com", through_com,
                "Windows: the host creates K57260.Module through COM (the "
                "registered K57260.dll) instead of in process; scenarios "
                "marked simulation-only are skipped");
  add_common(run, true);

  CLI::App* course_command =
      app.add_subcommand("course", "Commands on the course files");
  course_command->require_subcommand(1, 1);
  CLI::App* course_check = course_command->add_subcommand(
      "check",
      "Check that every exercise's files lie in the course folder, open, and "
      "pass the module's check of their workbook when untouched");
  add_common(course_check, true);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help ends here too, successfully; anything else is a usage error.
    const int printed = app.exit(e);
    return printed == 0 ? kSuccess : kUsageError;
  }

  try {
    if (*list) return RunList(json);
    if (*play) return RunPlay(question, learner, course, json);
    if (*run) return RunScenarios(paths, course, through_com, json);
    if (*course_check) return RunCourseCheck(course, json);
  } catch (const automation::Error& e) {
    std::cerr << "k57260: " << k57260::player::ShowError(e);
    return kFailure;
  } catch (const std::exception& e) {
    std::cerr << "k57260: " << e.what() << "\n";
    return kFailure;
  }
  return kUsageError;
}
