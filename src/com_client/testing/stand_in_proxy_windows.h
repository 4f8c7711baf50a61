// For tests only: what the system's marshaling makes of an object of another
// process, without the other process. A stand-in proxy forwards every call to
// the object it stands for, but is not that object: it does not answer the
// server's own interfaces, so a client in this process meets it as a foreign
// object, as it meets the real application. Objects crossing back are what
// they are on each side: results are handed out as stand-ins (one per object,
// so that identity holds), stand-ins passed as arguments reach the server as
// its own objects.
#ifndef K57260_COM_CLIENT_TESTING_STAND_IN_PROXY_WINDOWS_H_
#define K57260_COM_CLIENT_TESTING_STAND_IN_PROXY_WINDOWS_H_

#include <oaidl.h>
#include <windows.h>

namespace com::testing {

// The stand-in (AddRef'ed) for `object` (not consumed); nullptr for nullptr.
IDispatch* StandIn(IDispatch* object);

// How many stand-ins are alive.
long LiveStandIns();

}  // namespace com::testing

#endif  // K57260_COM_CLIENT_TESTING_STAND_IN_PROXY_WINDOWS_H_
