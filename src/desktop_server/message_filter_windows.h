// The server thread's message filter: while the application is busy (the
// learner typing into a cell, the application hung) it turns away every call
// into the application's objects with SERVERCALL_RETRYLATER, as the real
// application does; a caller without a filter of its own then sees
// RPC_E_CALL_REJECTED. Calls to the learner's control object, and COM's own
// (reference counting, interface queries), still go through: the learner must
// be able to press Escape. The server owns the filter for its thread's life.
#ifndef K57260_DESKTOP_SERVER_MESSAGE_FILTER_WINDOWS_H_
#define K57260_DESKTOP_SERVER_MESSAGE_FILTER_WINDOWS_H_

#include <windows.h>
#include <objbase.h>

#include <functional>

namespace desktop_server {

class BusyFilter final : public IMessageFilter {
 public:
  // `busy` is asked at each incoming call; calls to `exempt` (an IUnknown,
  // borrowed) are always handled.
  BusyFilter(std::function<bool()> busy, IUnknown* exempt);
  BusyFilter(const BusyFilter&) = delete;
  BusyFilter& operator=(const BusyFilter&) = delete;

  // Makes the filter the calling thread's (CoRegisterMessageFilter), and
  // takes it off again.
  HRESULT Register();
  void Revoke();

  // Implementations of the IMessageFilter interface
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  // The filter lives as long as its server.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD call_type, HTASK caller,
                                             DWORD tick_count,
                                             LPINTERFACEINFO info) override;
  DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK callee, DWORD tick_count,
                                            DWORD reject_type) override;
  DWORD STDMETHODCALLTYPE MessagePending(HTASK callee, DWORD tick_count,
                                         DWORD pending_type) override;

 private:
  std::function<bool()> busy_;
  IUnknown* exempt_;
  bool registered_ = false;
};

}  // namespace desktop_server

#endif  // K57260_DESKTOP_SERVER_MESSAGE_FILTER_WINDOWS_H_
