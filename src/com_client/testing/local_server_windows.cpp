#include "com_client/testing/local_server_windows.h"

#include <objbase.h>

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "com_client/error_windows.h"

namespace com::testing {
namespace {

// What the activation's thread and its caller share: the caller may have given
// up and gone by the time the activation ends.
struct Activation {
  std::mutex mutex;
  std::condition_variable changed;
  bool made = false;
  bool done_with = false;  // the caller has the object, or gave up waiting
  HRESULT hr = E_FAIL;
  IStream* object = nullptr;  // the object, marshalled for another apartment
};

void Activate(const std::shared_ptr<Activation>& activation, CLSID clsid,
              IID iid) {
  // The thread's own apartment: the caller's thread is not held while the
  // system starts the server, and nothing here needs the caller's messages.
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IUnknown* made = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, iid,
                                reinterpret_cast<void**>(&made));
  IStream* stream = nullptr;
  if (SUCCEEDED(hr)) {
    hr = CoMarshalInterThreadInterfaceInStream(iid, made, &stream);
    made->Release();
  }
  std::unique_lock lock(activation->mutex);
  activation->hr = hr;
  activation->object = stream;
  activation->made = true;
  activation->changed.notify_all();
  // The apartment the object was made in stays until the caller has its own
  // proxy; an object nobody waits for any more is released here, so that its
  // server ends.
  activation->changed.wait(lock, [&] { return activation->done_with; });
  if (activation->object) {
    IUnknown* left = nullptr;
    if (SUCCEEDED(CoGetInterfaceAndReleaseStream(
            activation->object, IID_IUnknown, reinterpret_cast<void**>(&left))))
      left->Release();
    activation->object = nullptr;
  }
  lock.unlock();
  CoUninitialize();
}

}  // namespace

HRESULT CreateLocalObject(REFCLSID clsid, REFIID iid, void** object,
                          std::chrono::milliseconds limit) {
  *object = nullptr;
  auto activation = std::make_shared<Activation>();
  std::thread(Activate, activation, clsid, iid).detach();
  std::unique_lock lock(activation->mutex);
  const bool made = activation->changed.wait_for(
      lock, limit, [&] { return activation->made; });
  HRESULT hr = RPC_E_TIMEOUT;
  if (made) {
    hr = activation->hr;
    if (SUCCEEDED(hr)) {
      hr = CoGetInterfaceAndReleaseStream(activation->object, iid, object);
      activation->object = nullptr;
    }
  }
  activation->done_with = true;
  activation->changed.notify_all();
  return hr;
}

std::string ActivationFailure(HRESULT hr) {
  char number[16];
  std::snprintf(number, sizeof(number), "0x%08lX",
                static_cast<unsigned long>(hr));
  if (hr == RPC_E_TIMEOUT)
    return std::string("no local server answered in time (") + number +
           "): is the system's RPC service running?";
  return std::string("activation failed: ") + number + " " +
         ErrorFromHResult(hr).description();
}

}  // namespace com::testing
