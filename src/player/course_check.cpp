#include "player/course_check.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "automation/error.h"
#include "automation/strings.h"
#include "player/scenario.h"
#include "player/session.h"

namespace k57260::player {
namespace {

namespace fs = std::filesystem;

bool IsWorkbook(const std::string& name) {
  const std::string lower = automation::LCase(name);
  return lower.size() > 4 && lower.substr(lower.size() - 4) == ".xls";
}

// The faults of the course files themselves.
void CheckFiles(Session& session, int32_t question,
                std::vector<std::string>& faults) {
  for (const Fichier& file : ExerciseFiles(session.platform(), question)) {
    if (file.NomSource.empty()) continue;
    const std::string path = session.CourseFolder() + file.NomSource;
    if (!fs::is_regular_file(path)) {
      faults.push_back("the course has no " + file.NomSource);
    } else if (IsWorkbook(file.NomSource)) {
      try {
        // Through the desktop, which keeps the parse for the exercise's own
        // open of the same bytes.
        session.desktop().ReadWorkbook(path);
      } catch (const automation::Error& e) {
        faults.push_back(file.NomSource + " does not open: " + e.description());
      }
    } else if (!std::ifstream(path, std::ios::binary)) {
      faults.push_back(file.NomSource + " cannot be read");
    }
  }
}

// Runs one host call; an error becomes a fault. False when it raised.
bool Call(const std::string& what, const std::function<void()>& call,
          std::vector<std::string>& faults) {
  try {
    call();
    return true;
  } catch (const automation::Error& e) {
    faults.push_back(what + " raised " + DescribeError(e));
    return false;
  }
}

// The exercise started untouched, checked, closed and let go. The start
// passes Nothing and 0, as the first start of a host does.
void CheckExercise(Session& session, int32_t question,
                   std::vector<std::string>& faults) {
  session.LayFiles(question);
  if (!Call(
          "starting it", [&] { session.InitQuestion(question, true); }, faults))
    return;
  if (Call(
          "checking it", [&] { session.TestePoint(); }, faults)) {
    host::AbstractModule& m = session.module();
    if (m.ErreurGenerale())
      faults.push_back("untouched, its check reports CauseErreur " +
                       Quoted(m.CauseErreur()) + " with ErreurGenerale True");
  }
  if (!Call(
          "closing it", [&] { session.Fermer(); }, faults))
    return;
  if (!Call(
          "quitting", [&] { session.Quitter(); }, faults))
    return;
  for (const auto& entry : fs::directory_iterator(session.LearnerFolder()))
    faults.push_back("left in the learner folder: " +
                     entry.path().filename().string());
}

}  // namespace

std::vector<ExerciseCheck> CheckCourse(const std::string& course_folder,
                                       const std::vector<int32_t>& questions) {
  std::vector<ExerciseCheck> checks;
  // One session, so one desktop and one learner folder, for every exercise
  // that passes: a sound exercise quits and leaves no file, and what it laid
  // is cleared. After a fault the session may hold anything, so the next
  // exercise gets a new one and no fault reaches past its own exercise.
  std::optional<Session> session;
  for (int32_t question : questions) {
    ExerciseCheck check{question, {}};
    try {
      if (!session)
        session.emplace(SessionOptions{.course_folder = course_folder});
      CheckFiles(*session, question, check.faults);
      if (check.faults.empty()) CheckExercise(*session, question, check.faults);
      if (check.faults.empty()) session->ClearFiles();
    } catch (const std::exception& e) {
      check.faults.push_back(e.what());
    }
    if (!check.faults.empty()) session.reset();
    checks.push_back(std::move(check));
  }
  return checks;
}

}  // namespace k57260::player
