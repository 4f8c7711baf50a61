#include "windows/testing/chained_objects_windows.h"

#include <objbase.h>
#include <windows.h>
// The system names one of its functions GetObject, as a macro; here the name
// is the run time's.
#undef GetObject

#include <string>

#include "automation/dispatch.h"
#include "com_client/dispatch_object_windows.h"
#include "com_client/testing/stand_in_proxy_windows.h"
#include "com_client/variant_windows.h"
#include "desktop_server/object_dispatch_windows.h"
#include "windows/objects_windows.h"
#include "word/word.h"

namespace windows::testing {

// The applications' sources as the desktop server gives them.
constexpr char kExcelSource[] = "Microsoft Office Excel";
constexpr char kWordSource[] = "Microsoft Word";

automation::Ref<automation::Object> Through(
    std::string_view class_name,
    const automation::Ref<automation::Object>& object) {
  const std::string source =
      automation::AsciiEqualsIgnoreCase(class_name, word::kApplicationClass)
          ? kWordSource
          : kExcelSource;
  IDispatch* exported = desktop_server::Export(object, source);
  IDispatch* proxy = com::testing::StandIn(exported);
  if (exported) exported->Release();
  automation::Ref<automation::Object> wrapped = com::WrapDispatch(proxy);
  if (proxy) proxy->Release();
  return TypedObject(class_name, wrapped);
}

ServerInThisProcess::ServerInThisProcess()
    : ready_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
  desktop_server::InstallExporter(kExcelSource);
}

ServerInThisProcess::~ServerInThisProcess() {
  com::InstallExporter({nullptr, nullptr});
  if (ready_) CoUninitialize();
}

}  // namespace windows::testing
