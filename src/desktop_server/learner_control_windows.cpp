#include "desktop_server/learner_control_windows.h"

#include <charconv>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "automation/error.h"
#include "automation/trap.h"
#include "com_client/error_windows.h"
#include "com_client/text_windows.h"
#include "com_client/variant_windows.h"

namespace desktop_server {
namespace {

enum Member : DISPID {
  kRun = 1,
  kEvaluate,
  kAct,
  kProcessId,
  kLearnerFolder,
  kFail,
  kClearFaults
};

struct Name {
  const wchar_t* text;
  DISPID id;
};
constexpr Name kNames[] = {
    {L"Run", kRun},
    {L"Evaluate", kEvaluate},
    {L"Act", kAct},
    {L"ProcessId", kProcessId},
    {L"LearnerFolder", kLearnerFolder},
    {L"Fail", kFail},
    {L"ClearFaults", kClearFaults},
};

// A call refused before it reached the desktop: the HRESULT Invoke gives.
struct Refused {
  HRESULT hr;
  UINT argument = 0;
};

// The positional arguments as texts, in order; an omitted one at the end is
// left out.
std::vector<std::string> Texts(const DISPPARAMS& params) {
  if (params.cNamedArgs > 0) throw Refused{DISP_E_NONAMEDARGS};
  UINT given = params.cArgs;
  // rgvarg holds the arguments last first.
  while (given > 0 && V_VT(&params.rgvarg[params.cArgs - given]) == VT_ERROR &&
         V_ERROR(&params.rgvarg[params.cArgs - given]) == DISP_E_PARAMNOTFOUND)
    --given;
  std::vector<std::string> texts;
  for (UINT i = params.cArgs; i > params.cArgs - given; --i) {
    try {
      texts.push_back(automation::CStr(com::FromVariant(params.rgvarg[i - 1])));
    } catch (const automation::Error&) {
      throw Refused{DISP_E_TYPEMISMATCH, i - 1};
    }
  }
  return texts;
}

void FillStepError(const std::string& reason, EXCEPINFO* info) {
  com::FillExcepInfo(automation::Error(kStepError, kLearnerSource, reason),
                     info);
}

}  // namespace

LearnerControl::LearnerControl(ApplicationHost& host,
                               std::function<void()> after_call)
    : host_(host), after_call_(std::move(after_call)) {}

HRESULT LearnerControl::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDispatch) {
    *out = static_cast<IDispatch*>(this);
  } else if (iid == IID_IExternalConnection) {
    *out = static_cast<IExternalConnection*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

HRESULT LearnerControl::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT LearnerControl::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT LearnerControl::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count,
                                      LCID, DISPID* ids) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!names || !ids) return E_POINTER;
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    // The members take no named arguments: only the member's name is known.
    if (i == 0 && names[0]) {
      for (const Name& n : kNames) {
        if (CompareStringOrdinal(names[0], -1, n.text, -1, TRUE) == CSTR_EQUAL)
          ids[0] = n.id;
      }
    }
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT LearnerControl::Invoke(DISPID id, REFIID iid, LCID, WORD flags,
                               DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* exception, UINT* argument_error) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (result) VariantInit(result);
  static const DISPPARAMS kNoArguments{};
  const HRESULT hr = Answer(id, flags, params ? *params : kNoArguments, result,
                            exception, argument_error);
  if (after_call_) after_call_();
  return hr;
}

HRESULT LearnerControl::Answer(DISPID id, WORD flags, const DISPPARAMS& params,
                               VARIANT* result, EXCEPINFO* exception,
                               UINT* argument_error) {
  try {
    try {
      if (id == kProcessId) {
        if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
        if (params.cArgs > 0) return DISP_E_BADPARAMCOUNT;
        if (result) {
          V_VT(result) = VT_I4;
          V_I4(result) = static_cast<LONG>(GetCurrentProcessId());
        }
        return S_OK;
      }
      if (id == kLearnerFolder) return LearnerFolder(flags, params, result);
      if (id == kFail || id == kClearFaults)
        return Faults(id, flags, params, exception);
      if (id != kRun && id != kEvaluate && id != kAct)
        return DISP_E_MEMBERNOTFOUND;
      if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
      std::vector<std::string> args = Texts(params);
      if (id == kAct ? args.empty() : args.size() != 1)
        return DISP_E_BADPARAMCOUNT;
      // A step error is the learner's, not the application's: it leaves as
      // such, while anything else unexpected becomes an automation error.
      std::optional<std::string> step_error;
      automation::AtBoundary([&] {
        try {
          if (id == kRun) {
            host_.Run(args[0]);
          } else if (id == kEvaluate) {
            automation::Variant value = host_.Evaluate(args[0]);
            if (result) com::ToVariant(value, result);
          } else {
            const std::string name = std::move(args.front());
            args.erase(args.begin());
            host_.Act(name, args);
          }
        } catch (const StepError& e) {
          step_error = e.what();
        }
      });
      if (!step_error) return S_OK;
      if (exception) FillStepError(*step_error, exception);
      return DISP_E_EXCEPTION;
    } catch (const Refused& refused) {
      if (argument_error) *argument_error = refused.argument;
      return refused.hr;
    } catch (const automation::Error& e) {
      if (result) VariantClear(result);
      if (exception) com::FillExcepInfo(e, exception);
      return DISP_E_EXCEPTION;
    }
  } catch (...) {
    // Out of memory while reporting: the HRESULT alone tells it.
    return E_OUTOFMEMORY;
  }
}

HRESULT LearnerControl::Faults(DISPID id, WORD flags, const DISPPARAMS& params,
                               EXCEPINFO* exception) {
  if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  std::vector<std::string> args = Texts(params);
  if (args.size() != (id == kFail ? 2u : 0u)) return DISP_E_BADPARAMCOUNT;
  if (id == kClearFaults) {
    host_.ClearFaults();
    return S_OK;
  }
  int32_t number = 0;
  const auto [end, ec] =
      std::from_chars(args[1].data(), args[1].data() + args[1].size(), number);
  if (ec != std::errc() || end != args[1].data() + args[1].size() ||
      number == 0)
    throw Refused{DISP_E_TYPEMISMATCH, 0};
  try {
    host_.Fail(args[0], number);
  } catch (const StepError& e) {
    if (exception) FillStepError(e.what(), exception);
    return DISP_E_EXCEPTION;
  }
  return S_OK;
}

HRESULT LearnerControl::LearnerFolder(WORD flags, const DISPPARAMS& params,
                                      VARIANT* result) {
  if (flags & DISPATCH_PROPERTYPUT) {
    if (params.cArgs != 1 || params.cNamedArgs != 1 ||
        params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
      return DISP_E_BADPARAMCOUNT;
    DISPPARAMS value = params;
    value.cNamedArgs = 0;
    std::vector<std::string> folder = Texts(value);
    if (folder.empty()) return DISP_E_PARAMNOTOPTIONAL;
    host_.SetLearnerFolder(std::move(folder.front()));
    return S_OK;
  }
  if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
  if (params.cArgs > 0) return DISP_E_BADPARAMCOUNT;
  if (result)
    com::ToVariant(automation::Variant(host_.learner_folder()), result);
  return S_OK;
}

DWORD LearnerControl::AddConnection(DWORD type, DWORD) {
  if (type & EXTCONN_STRONG) ++clients_;
  return static_cast<DWORD>(clients_);
}

DWORD LearnerControl::ReleaseConnection(DWORD type, DWORD, BOOL) {
  if ((type & EXTCONN_STRONG) && clients_ > 0 && --clients_ == 0 && after_call_)
    after_call_();
  return static_cast<DWORD>(clients_);
}

}  // namespace desktop_server
