// The module as K57260.dll makes it for a host: on the system's own desktop
// (windows::SystemPlatform), where the spreadsheet is the one the class
// registry and the running-object table name. Kept apart from the system's
// headers, whose macros clash with the platform interfaces' names.
#ifndef K57260_COM_SERVER_HOSTED_MODULE_H_
#define K57260_COM_SERVER_HOSTED_MODULE_H_

#include <string>

#include "automation/object.h"
#include "core/host.h"

namespace com_server {

// A new module with the question catalog; `component_folder` (ending with
// the separator) is where the macro workbook lies, beside the DLL.
automation::Ref<host::AbstractModule> NewHostedModule(
    const std::string& component_folder);

}  // namespace com_server

#endif  // K57260_COM_SERVER_HOSTED_MODULE_H_
