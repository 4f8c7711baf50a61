#include "desktop_server/application_host.h"
#include "excel/application.h"
#include "sim/desktop/desktop.h"
#include "sim/excel/application.h"
#include "word/word.h"

namespace desktop_server {
namespace {

std::string Join(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

}  // namespace

ApplicationHost::ApplicationHost(Application application)
    : desktop_(std::make_unique<sim::Desktop>()),
      class_name_(application == Application::kSpreadsheet
                      ? ::excel::kApplicationClass
                      : ::word::kApplicationClass),
      source_(application == Application::kSpreadsheet
                  ? "Microsoft Office Excel"
                  : "Microsoft Word") {}

ApplicationHost::~ApplicationHost() = default;

automation::Ref<automation::Object> ApplicationHost::Start() {
  automation::Ref<automation::Object> app =
      desktop_->objects().CreateObject(class_name_);
  started_ = true;
  spreadsheet_ =
      std::dynamic_pointer_cast<sim::excel::SimApplication>(app.shared());
  if (std::shared_ptr<sim::excel::SimApplication> excel = spreadsheet_.lock())
    instance_ = excel->shared_instance();
  return app;
}

sim::windows::WindowManager& ApplicationHost::windows() {
  return desktop_->windows();
}

bool ApplicationHost::Running() const {
  // A quitting application leaves the desktop's running objects.
  return started_ && !desktop_->objects().Running(class_name_).empty();
}

void ApplicationHost::ShowToLearner() {
  const automation::Argument visible{"", automation::Variant(true)};
  for (const automation::Ref<automation::Object>& app :
       desktop_->objects().Running(class_name_))
    app->Invoke("Visible", automation::CallKind::kPut,
                std::span<const automation::Argument>(&visible, 1));
  // What the learner types goes to the foreground window.
  if (std::shared_ptr<sim::excel::SimApplication> excel = spreadsheet_.lock())
    desktop_->windows().SetForegroundWindow(excel->main_window());
}

Answering ApplicationHost::answering() const {
  // The instance outlives the application: it still tells how it ended.
  if (!instance_) return Answering::kYes;
  switch (instance_->state()) {
    case sim::excel::InstanceState::kAnswering:
      return Answering::kYes;
    case sim::excel::InstanceState::kCellEdit:
      return Answering::kCellEdit;
    case sim::excel::InstanceState::kHung:
      return Answering::kHung;
    case sim::excel::InstanceState::kGone:
      break;
  }
  return instance_->quit() ? Answering::kQuit : Answering::kKilled;
}

void ApplicationHost::Run(const std::string&) {
  throw StepError("statements are not run by this server yet");
}

automation::Variant ApplicationHost::Evaluate(const std::string&) {
  throw StepError("expressions are not evaluated by this server yet");
}

void ApplicationHost::Act(const std::string& name,
                          const std::vector<std::string>& args) {
  std::shared_ptr<sim::excel::SimApplication> app = spreadsheet_.lock();
  if (!app || !Running())
    throw StepError("no spreadsheet application is running");
  auto expect_args = [&](size_t min, size_t max) {
    if (args.size() < min || args.size() > max)
      throw StepError("wrong number of arguments for " + name);
  };
  if (name == "edit-cell") {
    expect_args(0, 0);
    app->BeginCellEdit();
  } else if (name == "keys") {
    expect_args(1, SIZE_MAX);
    desktop_->windows().SendKeys(Join(args), true);
  } else if (name == "hang") {
    expect_args(0, 0);
    app->Hang();
  } else if (name == "recover") {
    expect_args(0, 0);
    app->Recover();
  } else if (name == "kill") {
    expect_args(0, 0);
    app->Kill();
  } else if (name == "close-window") {
    expect_args(0, 0);
    desktop_->windows().SendMessageA(app->main_window(), win32::WM_CLOSE, 0, 0);
  } else {
    throw StepError("unknown action '" + name + "'");
  }
}

}  // namespace desktop_server
