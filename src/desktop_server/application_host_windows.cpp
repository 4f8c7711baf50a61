#include "desktop_server/application_host.h"

#include "excel/application.h"
#include "sim/desktop/desktop.h"
#include "word/word.h"

namespace desktop_server {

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
  return app;
}

sim::windows::WindowManager& ApplicationHost::windows() {
  return desktop_->windows();
}

bool ApplicationHost::Running() const {
  // A quitting application leaves the desktop's running objects.
  return started_ && !desktop_->objects().Running(class_name_).empty();
}

}  // namespace desktop_server
