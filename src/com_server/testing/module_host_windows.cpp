#include "com_server/testing/module_host_windows.h"

#include <windows.h>

#include "com_client/text_windows.h"
#include "com_server/k57260_idl.h"
#include "com_server/server_windows.h"

namespace com_server::testing {
namespace {

::AbstractModule* Module(void* object) {
  return static_cast<::AbstractModule*>(object);
}
IDispatch** Application(void** application) {
  return reinterpret_cast<IDispatch**>(application);
}

}  // namespace

ModuleHost::ModuleHost(automation::Ref<host::AbstractModule> module) {
  NewModuleObject(std::move(module), IID_AbstractModule, &object_);
}

ModuleHost::~ModuleHost() {
  if (application_) (*Application(&application_))->Release();
  if (object_) Module(object_)->Release();
}

int32_t ModuleHost::InitQuestion(int32_t question, const std::string& folder) {
  BSTR path = SysAllocString(com::ToUtf16(folder).c_str());
  const HRESULT hr = Module(object_)->InitQuestion(
      question, path, Application(&application_), &handle_, nullptr);
  SysFreeString(path);
  return hr;
}

int32_t ModuleHost::TestePoint() { return Module(object_)->TestePoint(); }

int32_t ModuleHost::Fermer() { return Module(object_)->Fermer(); }

int32_t ModuleHost::Quitter() {
  return Module(object_)->Quitter(Application(&application_), &handle_);
}

bool ModuleHost::ErreurGenerale() {
  VARIANT_BOOL value = VARIANT_FALSE;
  Module(object_)->get_ErreurGenerale(&value);
  return value != VARIANT_FALSE;
}

std::string ModuleHost::CauseErreur() {
  BSTR value = nullptr;
  if (FAILED(Module(object_)->get_CauseErreur(&value))) return {};
  std::string text = com::ToUtf8(std::wstring_view(value, SysStringLen(value)));
  SysFreeString(value);
  return text;
}

}  // namespace com_server::testing
