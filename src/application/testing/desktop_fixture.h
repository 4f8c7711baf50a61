// For tests only (it includes GoogleTest and the simulated desktop): a fixture
// that gives the application-control procedures a module state, a simulated
// desktop as their platform, a learner folder of their own, and a question
// double with the working files a test chooses. The fixture owns all of it;
// everything is gone when the test ends.
#ifndef K57260_APPLICATION_TESTING_DESKTOP_FIXTURE_H_
#define K57260_APPLICATION_TESTING_DESKTOP_FIXTURE_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/error.h"
#include "automation/object.h"
#include "core/lists.h"
#include "core/module_state.h"
#include "excel/application.h"
#include "questions/question.h"
#include "sim/desktop/desktop.h"
#include "sim/excel/excel.h"
#include "sim/files/temp_folder.h"
#include "win32/platform.h"

namespace k57260::testing {

// A question reduced to what closing and the working files use of it: its list
// of working files, and its `Fermer`, which the test can make fail.
class FakeQuestion : public Question {
 public:
  explicit FakeQuestion(const std::vector<Fichier>& files)
      : list_(std::make_shared<k57260::FichiersDeTravail>()) {
    for (const Fichier& f : files) list_->add(f.NomSource, f.NomDest, f.Modele);
  }

  // Implementations of the Question interface.
  automation::Ref<k57260::ComplementInfo> ComplementInfo() override {
    return nullptr;
  }
  automation::Ref<k57260::FichiersDeTravail> FichiersDeTravail() override {
    return list_;
  }
  std::string PathDossierParDefaut() override { return {}; }
  bool BravoNuance() override { return false; }
  std::string CauseErreur() override { return {}; }
  void Prepare(automation::Ref<excel::Application>&, const std::string&,
               const std::optional<std::string>&) override {}
  void TestePoint() override {}
  void Fermer() override {
    ++fermer_calls;
    list_.Reset();
    if (fermer_error) throw *fermer_error;
  }

  int fermer_calls = 0;
  std::optional<automation::Error> fermer_error;

 private:
  automation::Ref<k57260::FichiersDeTravail> list_;
};

class DesktopTest : public ::testing::Test {
 protected:
  // A running instance with `command_bar_count` bars (-1: all), visible when
  // asked, held by the module as if it had acquired it.
  std::shared_ptr<sim::excel::SimApplication> StartExcel(
      int command_bar_count = -1, bool visible = true) {
    auto app = sim::excel::StartExcel(
        desktop_,
        sim::excel::ExcelOptions{.command_bar_count = command_bar_count});
    desktop_.objects().AddRunning(excel::kApplicationClass, app);
    if (visible) app->SetVisible(true);
    state_.moApplication = app;
    state_.mlHandleLogiciel = static_cast<int32_t>(app->main_window());
    return app;
  }

  // Makes a question with these working files the active one.
  std::shared_ptr<FakeQuestion> SetQuestion(const std::vector<Fichier>& files) {
    auto question = std::make_shared<FakeQuestion>(files);
    state_.moQuestion = question;
    return question;
  }

  std::string Learner(const std::string& name) const {
    return learner_.path() + name;
  }

  static void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
  }
  static void MakeReadOnly(const std::string& path) {
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
  }
  // The names in a folder, sorted.
  static std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  sim::Desktop desktop_;
  win32::Platform platform_{desktop_.platform()};
  sim::files::TempFolder learner_{"k57260-learner-"};
  ModuleState state_;
};

}  // namespace k57260::testing

#endif  // K57260_APPLICATION_TESTING_DESKTOP_FIXTURE_H_
