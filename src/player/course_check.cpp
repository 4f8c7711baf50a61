#include "player/course_check.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "automation/error.h"
#include "automation/strings.h"
#include "player/scenario.h"
#include "player/session.h"
#include "sim/workbook_file/workbook_file.h"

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
        sim::workbook_file::Read(path);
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

// The exercise started untouched, checked, closed and let go.
void CheckExercise(Session& session, int32_t question,
                   std::vector<std::string>& faults) {
  session.LayFiles(question);
  if (!Call(
          "starting it", [&] { session.InitQuestion(question); }, faults))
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
  for (int32_t question : questions) {
    ExerciseCheck check{question, {}};
    try {
      Session session({.course_folder = course_folder});
      CheckFiles(session, question, check.faults);
      if (check.faults.empty()) CheckExercise(session, question, check.faults);
    } catch (const std::exception& e) {
      check.faults.push_back(e.what());
    }
    checks.push_back(std::move(check));
  }
  return checks;
}

}  // namespace k57260::player
