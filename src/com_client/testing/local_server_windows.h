// For tests only: objects of local servers (other processes) made with a bound
// on the wait. The system starts a local server through its RPC service; on a
// machine (or a Wine prefix) whose service does not answer, CoCreateInstance
// waits a minute or for ever, and so would every test after it. With a bound,
// such an activation fails in seconds and says why.
#ifndef K57260_COM_CLIENT_TESTING_LOCAL_SERVER_WINDOWS_H_
#define K57260_COM_CLIENT_TESTING_LOCAL_SERVER_WINDOWS_H_

#include <windows.h>

#include <chrono>
#include <string>

namespace com::testing {

// What a local server is given to start and answer: ample for a loaded machine
// (a server starts in about a second, a few under load), short enough that a
// pass whose activations hang ends soon.
inline constexpr std::chrono::seconds kActivationLimit{20};

// CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, iid, object), made on a
// thread of its own and the object handed to the calling thread's apartment,
// which must be initialised. Returns the activation's HRESULT, or RPC_E_TIMEOUT
// when it has not answered within `limit`: it is then left to finish alone, and
// what it makes is released.
HRESULT CreateLocalObject(REFCLSID clsid, REFIID iid, void** object,
                          std::chrono::milliseconds limit = kActivationLimit);

// The failure an activation's HRESULT describes, for a test's message: the
// number with the system's text, and for a timeout what to look at.
std::string ActivationFailure(HRESULT hr);

}  // namespace com::testing

#endif  // K57260_COM_CLIENT_TESTING_LOCAL_SERVER_WINDOWS_H_
