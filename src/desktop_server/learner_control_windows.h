// The learner's control of a spreadsheet server: the object through which a
// player, acting as the learner, runs statements of the macro language and
// carries out actions of the user interface (typing into a cell, pressing
// Escape, the application hanging, its process killed ...) on the desktop of
// this server process, never through the application's object model.
//
// A late-bound IDispatch of the server's own ("K57260.Desktop.Learner"), with
// no type information:
//   Run(statements)              statements run as typed into the
//                                application's immediate window
//   Evaluate(expression)         the value of an expression
//   Act(name, [argument, ...])   an action of the user interface, each
//                                argument a text
//   ProcessId                    the server's process (property)
//   LearnerFolder                where the files the actions name lie
//                                (property, read and written)
// and, for tests only (no learner does this):
//   Fail(member, number)         every later call of the spreadsheet's
//                                member fails with that error number
//   ClearFaults()                lifts them
// An automation error leaves as DISP_E_EXCEPTION with its number, source and
// description; a step that cannot be carried out (an unknown action, wrong
// arguments, text outside the language) as DISP_E_EXCEPTION with the number
// kStepError, the source kLearnerSource and the reason as description.
//
// The control answers while the application is busy (the server's message
// filter lets its calls through). Each spreadsheet server registers its
// control in the running-object table beside the application, so that the
// control and the application that GetActiveObject finds are the same
// server's. The server owns the control; clients' strong connections are
// counted so that the server lives while a client holds it.
#ifndef K57260_DESKTOP_SERVER_LEARNER_CONTROL_WINDOWS_H_
#define K57260_DESKTOP_SERVER_LEARNER_CONTROL_WINDOWS_H_

#include <oaidl.h>
#include <windows.h>

#include <cstdint>
#include <functional>

#include "desktop_server/application_host.h"

namespace desktop_server {

// A learner's step error: FACILITY_ITF, code 0x200.
inline constexpr int32_t kStepError = static_cast<int32_t>(0x80040200);
inline constexpr char kLearnerSource[] = "K57260.Desktop.Learner";

class LearnerControl final : public IDispatch, public IExternalConnection {
 public:
  // Acts on `host`, which outlives the control; `after_call` runs after each
  // call has been carried out and when the last client lets go.
  LearnerControl(ApplicationHost& host, std::function<void()> after_call);
  LearnerControl(const LearnerControl&) = delete;
  LearnerControl& operator=(const LearnerControl&) = delete;

  // The clients' strong connections.
  long clients() const { return clients_; }

  // Implementations of the IUnknown interface. The server owns the control:
  // the count only tells COM's references.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }

  // Implementations of the IDispatch interface
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names,
                                          UINT count, LCID,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags,
                                   DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception,
                                   UINT* argument_error) override;

  // Implementations of the IExternalConnection interface
  DWORD STDMETHODCALLTYPE AddConnection(DWORD type, DWORD) override;
  DWORD STDMETHODCALLTYPE ReleaseConnection(DWORD type, DWORD,
                                            BOOL last_release_closes) override;

 private:
  HRESULT Answer(DISPID id, WORD flags, const DISPPARAMS& params,
                 VARIANT* result, EXCEPINFO* exception, UINT* argument_error);
  HRESULT Faults(DISPID id, WORD flags, const DISPPARAMS& params,
                 EXCEPINFO* exception);
  HRESULT LearnerFolder(WORD flags, const DISPPARAMS& params, VARIANT* result);

  ApplicationHost& host_;
  std::function<void()> after_call_;
  ULONG references_ = 1;
  long clients_ = 0;
};

}  // namespace desktop_server

#endif  // K57260_DESKTOP_SERVER_LEARNER_CONTROL_WINDOWS_H_
