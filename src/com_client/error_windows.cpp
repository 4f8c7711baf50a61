/*
 * Translates failures between COM's forms (HRESULT, EXCEPINFO, the thread's error object) and
 * automation::Error. Incoming failures get their number from NumberFromHResult and, where the
 * server gave no text, their description from Description; outgoing ones pass through
 * HResultFromNumber. Texts are copied into the Error, so the COM structures can be freed as soon
 * as it is built.
 */
#include "com_client/error_windows.h"

#include <string>

#include "com_client/text_windows.h"

namespace com {
namespace {

// The low 16 bits are zero, leaving room for the number: 1004 (0x3EC) gives 0x800A03EC.
constexpr HRESULT kRunTimeBase = static_cast<HRESULT>(0x800A0000);

// The dispatch errors that the run time reports under its own numbers.
int32_t DispatchErrorNumber(HRESULT hr) {
  namespace e = automation::errors;
  // Zero means no run-time number exists, and NumberFromHResult then keeps the HRESULT. Two codes
  // share kNotSupported, so the original code cannot be recovered from the number.
  switch (hr) {
    case DISP_E_UNKNOWNNAME:
    case DISP_E_MEMBERNOTFOUND:
      return e::kNotSupported;
    case DISP_E_BADPARAMCOUNT:
      return e::kWrongArguments;
    case DISP_E_PARAMNOTOPTIONAL:
      return e::kArgumentNotOptional;
    case DISP_E_PARAMNOTFOUND:
      return e::kNamedArgumentNotFound;
    case DISP_E_TYPEMISMATCH:
      return e::kTypeMismatch;
    case DISP_E_OVERFLOW:
      return e::kOverflow;
    case DISP_E_BADINDEX:
      return e::kSubscriptOutOfRange;
    case DISP_E_DIVBYZERO:
      return e::kDivisionByZero;
    case E_OUTOFMEMORY:
      return e::kOutOfMemory;
    default:
      return 0;
  }
}

// The system's message for an HRESULT, without its line end; empty when the
// system has none.
std::string SystemMessage(HRESULT hr) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
  // pointer. IGNORE_INSERTS is needed because no values for placeholders are passed.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&buffer),
      0, nullptr);
  // On failure the length is 0 and the buffer null, which gives an empty text; LocalFree accepts
  // null.
  std::wstring text(buffer ? buffer : L"", length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
    text.pop_back();
  return ToUtf8(text);
}

std::string Description(int32_t number) {
  const std::string_view standard = automation::Error::StandardText(number);
  // The text for 0 serves as the mark of a number without a text of its own.
  if (standard != automation::Error::StandardText(0)) {
    return std::string(standard);
  }
  if (number < 0) {
    std::string system = SystemMessage(number);
    if (!system.empty()) return system;
    return std::string(
        automation::Error::StandardText(automation::errors::kAutomationError));
  }
  return std::string(standard);
}

}  // namespace

HRESULT HResultFromNumber(int32_t number) {
  if (number < 0) return number;
  if (number > 0 && number < 65536) return kRunTimeBase | number;
  // Zero ends here too, so an error never travels as S_OK.
  return E_FAIL;
}

int32_t NumberFromHResult(HRESULT hr) {
  // The unsigned cast matters: shifting a negative value would carry the sign along and never
  // equal 0x800A. 0x800A03EC gives 1004, while 0x800A0000 stays whole, as 0 would not name an
  // error.
  if ((static_cast<uint32_t>(hr) >> 16) == 0x800A && HRESULT_CODE(hr) != 0)
    return HRESULT_CODE(hr);
  if (const int32_t number = DispatchErrorNumber(hr)) return number;
  return hr;
}

automation::Error ErrorFromHResult(HRESULT hr, EXCEPINFO* info) {
  if (hr == DISP_E_EXCEPTION && info) {
    // A server may put off filling in its texts until asked. The pointer is cleared so the
    // callback cannot run twice on the same structure.
    if (info->pfnDeferredFillIn) {
      info->pfnDeferredFillIn(info);
      info->pfnDeferredFillIn = nullptr;
    }
    const EXCEPINFO& filled = *info;
    // A server names its error either by a code of its own (wCode) or by an
    // HRESULT (scode); the run time reads both into one number.
    const int32_t number =
        filled.wCode != 0 ? filled.wCode : NumberFromHResult(filled.scode);
    std::string description = FromBstr(filled.bstrDescription);
    if (description.empty()) description = Description(number);
    return automation::Error(number, FromBstr(filled.bstrSource),
                             std::move(description),
                             FromBstr(filled.bstrHelpFile),
                             static_cast<int32_t>(filled.dwHelpContext));
  }
  // Also reached for DISP_E_EXCEPTION without an EXCEPINFO; the number is then that HRESULT
  // itself.
  const int32_t number = NumberFromHResult(hr);
  return automation::Error(number, std::string(automation::kProjectName),
                           Description(number));
}

automation::Error ErrorFromCall(HRESULT hr, IUnknown* object, REFIID iid) {
  ISupportErrorInfo* support = nullptr;
  bool supported = false;
  if (object &&
      SUCCEEDED(object->QueryInterface(IID_ISupportErrorInfo,
                                       reinterpret_cast<void**>(&support)))) {
    // Compared with S_OK, since S_FALSE means no and would pass SUCCEEDED.
    supported = support->InterfaceSupportsErrorInfo(iid) == S_OK;
    support->Release();
  }
  IErrorInfo* info = nullptr;
  // Asked even when unsupported: GetErrorInfo takes the object off the thread, so a stale one is
  // not left for a later call.
  if (GetErrorInfo(0, &info) != S_OK || !info) return ErrorFromHResult(hr);
  if (!supported) {
    // Someone else's error object, left over on this thread: not ours to
    // report.
    info->Release();
    return ErrorFromHResult(hr);
  }
  Bstr source, description, help_file;
  DWORD help_context = 0;
  info->GetSource(source.put());
  info->GetDescription(description.put());
  info->GetHelpFile(help_file.put());
  info->GetHelpContext(&help_context);
  info->Release();
  // IErrorInfo carries no number, so it comes from the HRESULT.
  const int32_t number = NumberFromHResult(hr);
  std::string text = description.text();
  if (text.empty()) text = Description(number);
  return automation::Error(number, source.text(), std::move(text),
                           help_file.text(),
                           static_cast<int32_t>(help_context));
}

void FillExcepInfo(const automation::Error& error, EXCEPINFO* info) {
  *info = EXCEPINFO{};
  // wCode stays 0, so a reader takes the number from scode: 9 leaves as 0x800A0009 and reads back
  // as 9.
  info->scode = HResultFromNumber(error.number());
  info->bstrSource = ToBstr(error.source());
  info->bstrDescription = ToBstr(error.description());
  info->bstrHelpFile =
      error.help_file().empty() ? nullptr : ToBstr(error.help_file());
  info->dwHelpContext = static_cast<DWORD>(error.help_context());
}

// SysFreeString accepts null, and the reset makes a second call harmless.
void ClearExcepInfo(EXCEPINFO* info) {
  SysFreeString(info->bstrSource);
  SysFreeString(info->bstrDescription);
  SysFreeString(info->bstrHelpFile);
  *info = EXCEPINFO{};
}

}  // namespace com
