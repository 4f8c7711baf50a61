// The COM side of the module: the class object of `Module`, the COM objects
// that carry the module and its complementary-information lists to the host
// (by vtable and by name through the type library), and the count of what is
// alive. Every method stops every exception: an automation error leaves as
// its HRESULT with the thread's error object set (source and description),
// and through IDispatch::Invoke as DISP_E_EXCEPTION with its EXCEPINFO.
#ifndef K57260_COM_SERVER_SERVER_WINDOWS_H_
#define K57260_COM_SERVER_SERVER_WINDOWS_H_

#include <windows.h>

#include <functional>

#include "automation/object.h"
#include "core/host.h"

namespace com_server {

// Makes the module behind each new `Module` object; may raise.
using ModuleMaker = std::function<automation::Ref<host::AbstractModule>()>;

// The class object of `Module` (asked for interface `iid`), making its
// modules with `maker`.
HRESULT GetModuleClassObject(ModuleMaker maker, REFIID iid, void** out);

// A COM object over `module`, asked for interface `iid`.
HRESULT NewModuleObject(automation::Ref<host::AbstractModule> module,
                        REFIID iid, void** out);

// True while an object of this server or a lock on it (IClassFactory::
// LockServer) is alive.
bool InUse();

// Lets this server's objects cross the boundary inside Variants (see
// com_client/variant_windows.h). Called once before the first object.
void InstallObjectExporter();

}  // namespace com_server

#endif  // K57260_COM_SERVER_SERVER_WINDOWS_H_
