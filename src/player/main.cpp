// k57260: the command-line host of the exercise module. It plays the training
// player's part on the simulated desktop.
#include <CLI/CLI.hpp>
#include <iostream>

#include "automation/error.h"
#include "player/exercise_list.h"
#include "questions/catalog.h"
#include "sim/desktop/desktop.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kFailure = 1;

// `k57260 list`: the exercises whose question classes are present.
int RunList() {
  sim::Desktop desktop;
  win32::Platform platform = desktop.platform();
  k57260::player::PrintExerciseList(
      std::cout, k57260::AvailableQuestions(), [&platform](int32_t number) {
        return k57260::CreateQuestion(platform, number);
      });
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "k57260: the exercises of the spreadsheet course, played on a simulated "
      "desktop",
      "k57260"};
  app.require_subcommand(1, 1);
  CLI::App* list = app.add_subcommand(
      "list",
      "Print each exercise: its number, its class and its working files");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help ends here too, successfully; anything else is a usage error.
    const int printed = app.exit(e);
    return printed == 0 ? 0 : kUsageError;
  }

  try {
    if (*list) return RunList();
  } catch (const automation::Error& e) {
    std::cerr << "k57260: error " << e.number() << ": " << e.description()
              << " (" << e.source() << ")\n";
    return kFailure;
  } catch (const std::exception& e) {
    std::cerr << "k57260: " << e.what() << "\n";
    return kFailure;
  }
  return kUsageError;
}
