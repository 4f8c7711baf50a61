// Automation errors at the system boundary. A run-time error number n below
// 65536 travels as the HRESULT 0x800A0000 + n; a number that already is an
// HRESULT (negative) travels as itself. Coming back, the run time's own
// HRESULTs give their numbers again, the dispatch errors the run-time numbers
// they stand for, and any other HRESULT (a busy, hung or vanished server's)
// stays its number.
#ifndef K57260_COM_CLIENT_ERROR_WINDOWS_H_
#define K57260_COM_CLIENT_ERROR_WINDOWS_H_

#include <windows.h>

#include <cstdint>

#include "automation/error.h"

namespace com {

// The HRESULT that carries an error number. A positive number of 65536 or
// more is no HRESULT and has no run-time form: it becomes E_FAIL rather than
// pass for success.
HRESULT HResultFromNumber(int32_t number);
// The error number a failed HRESULT stands for.
int32_t NumberFromHResult(HRESULT hr);

// The error of a failed call: from its EXCEPINFO when the call reported
// DISP_E_EXCEPTION (its deferred part filled in first, in place: the caller
// clears it), else from the HRESULT alone, with the run time's text or the
// system's message for it.
automation::Error ErrorFromHResult(HRESULT hr, EXCEPINFO* info = nullptr);
// The error the thread's error object describes, when the object that failed
// supports error information for `iid`; else as ErrorFromHResult.
automation::Error ErrorFromCall(HRESULT hr, IUnknown* object, REFIID iid);

// Fills an EXCEPINFO with an error (its strings new BSTRs the caller frees).
void FillExcepInfo(const automation::Error& error, EXCEPINFO* info);
// Frees the strings of an EXCEPINFO and clears it.
void ClearExcepInfo(EXCEPINFO* info);

}  // namespace com

#endif  // K57260_COM_CLIENT_ERROR_WINDOWS_H_
