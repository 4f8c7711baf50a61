#include "windows/objects_windows.h"

#include <windows.h>
#include <oleauto.h>
// The system's GDI names one of its functions GetObject, as a macro; here the
// name is the run time's.
#undef GetObject

#include <string>

#include "automation/dispatch.h"
#include "automation/error.h"
#include "automation/strings_windows.h"
#include "com_client/dispatch_object_windows.h"
#include "excel/application.h"
#include "windows/object_model_windows.h"
#include "word/word.h"

namespace windows {
namespace {

using automation::Error;
using automation::Object;
using automation::Ref;

CLSID ClassOf(std::string_view class_name) {
  CLSID clsid;
  if (class_name.empty() ||
      FAILED(::CLSIDFromProgID(
          automation::platform::ToUtf16(class_name).c_str(), &clsid))) {
    throw Error::CannotCreateObject();
  }
  return clsid;
}

// The automation object behind `unknown`, which is released; 429 when it is
// none, as for a class that cannot be had.
Ref<Object> Automation(IUnknown* unknown) {
  IDispatch* dispatch = nullptr;
  const HRESULT hr = unknown->QueryInterface(
      IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  unknown->Release();
  if (FAILED(hr) || dispatch == nullptr) throw Error::CannotCreateObject();
  Ref<Object> object = com::WrapDispatch(dispatch);
  dispatch->Release();
  return object;
}

}  // namespace

Ref<Object> TypedObject(std::string_view class_name, Ref<Object> object) {
  if (automation::AsciiEqualsIgnoreCase(class_name, excel::kApplicationClass))
    return ExcelApplicationOver(object);
  if (automation::AsciiEqualsIgnoreCase(class_name, word::kApplicationClass))
    return WordApplicationOver(object);
  return object;
}

Ref<Object> SystemObjectServices::GetObject(std::string_view class_name) {
  const CLSID clsid = ClassOf(class_name);
  IUnknown* unknown = nullptr;
  if (FAILED(::GetActiveObject(clsid, nullptr, &unknown)) || unknown == nullptr)
    throw Error::CannotCreateObject();
  return TypedObject(class_name, Automation(unknown));
}

Ref<Object> SystemObjectServices::CreateObject(std::string_view class_name) {
  const CLSID clsid = ClassOf(class_name);
  IUnknown* unknown = nullptr;
  if (FAILED(::CoCreateInstance(
          clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
          IID_IUnknown, reinterpret_cast<void**>(&unknown))) ||
      unknown == nullptr) {
    throw Error::CannotCreateObject();
  }
  return TypedObject(class_name, Automation(unknown));
}

}  // namespace windows
