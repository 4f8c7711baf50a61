#include "desktop_server/message_filter_windows.h"

#include <oaidl.h>

#include <utility>

namespace desktop_server {

BusyFilter::BusyFilter(std::function<bool()> busy, IUnknown* exempt)
    : busy_(std::move(busy)), exempt_(exempt) {}

HRESULT BusyFilter::Register() {
  IMessageFilter* previous = nullptr;
  const HRESULT hr = CoRegisterMessageFilter(this, &previous);
  if (previous) previous->Release();
  registered_ = SUCCEEDED(hr);
  return hr;
}

void BusyFilter::Revoke() {
  if (!registered_) return;
  IMessageFilter* previous = nullptr;
  CoRegisterMessageFilter(nullptr, &previous);
  if (previous) previous->Release();
  registered_ = false;
}

HRESULT BusyFilter::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IMessageFilter) return E_NOINTERFACE;
  *out = static_cast<IMessageFilter*>(this);
  return S_OK;
}

DWORD BusyFilter::HandleInComingCall(DWORD, HTASK, DWORD,
                                     LPINTERFACEINFO info) {
  if (!busy_()) return SERVERCALL_ISHANDLED;
  // Only the object model's calls are turned away: releasing a reference or
  // asking for an interface is COM's business, not the application's.
  if (!info || (info->iid != IID_IDispatch && info->iid != IID_IEnumVARIANT))
    return SERVERCALL_ISHANDLED;
  if (info->pUnk && exempt_) {
    IUnknown* identity = nullptr;
    if (SUCCEEDED(info->pUnk->QueryInterface(
            IID_IUnknown, reinterpret_cast<void**>(&identity)))) {
      identity->Release();
      if (identity == exempt_) return SERVERCALL_ISHANDLED;
    }
  }
  return SERVERCALL_RETRYLATER;
}

// The server calls nobody: these are a caller's part, answered as COM's
// default filter would.
DWORD BusyFilter::RetryRejectedCall(HTASK, DWORD, DWORD) {
  return static_cast<DWORD>(-1);
}

DWORD BusyFilter::MessagePending(HTASK, DWORD, DWORD) {
  return PENDINGMSG_WAITDEFPROCESS;
}

}  // namespace desktop_server
