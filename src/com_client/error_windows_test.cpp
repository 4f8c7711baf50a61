/*
 * Checks the translation between the run time's error numbers and HRESULTs in both directions,
 * then the passage of a whole error through an EXCEPINFO. The table tests run their rows under
 * SCOPED_TRACE, so a failure names its row. The last two tests pass DISP_E_EXCEPTION, which says
 * nothing by itself: number and texts have to come out of the EXCEPINFO. Both clear it before
 * checking what was read, so the error must hold texts of its own by then.
 */
#include "com_client/error_windows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "com_client/text_windows.h"

namespace com {
namespace {

namespace e = automation::errors;

TEST(HResultTest, NumbersAndTheirHResults_BothWays) {
  struct Case {
    int32_t number;
    HRESULT hr;
  };
  // The small numbers sit in the low 16 bits under 0x800A: 1004 is 0x3EC, hence 0x800A03EC, and
  // 65535 fills those bits completely.
  const Case cases[] = {
      {5, static_cast<HRESULT>(0x800A0005)},
      {91, static_cast<HRESULT>(0x800A005B)},
      {1004, static_cast<HRESULT>(0x800A03EC)},
      {65535, static_cast<HRESULT>(0x800AFFFF)},
      // Numbers that already are HRESULTs travel as themselves.
      {e::kInvalidArg, E_INVALIDARG},
      {e::kDisconnected, RPC_E_DISCONNECTED},
      {e::kFail, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(HResultFromNumber(c.number), c.hr);
    EXPECT_EQ(NumberFromHResult(c.hr), c.number);
  }
}

// Taken as HRESULTs, these numbers have the top bit clear and would read as success; 65536 also
// needs a seventeenth bit, which does not fit beside 0x800A.
TEST(HResultTest, NumberWithoutHResultForm_FailureNotSuccess) {
  for (int32_t number : {0, 65536, 70000}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(HResultFromNumber(number), E_FAIL);
  }
}

TEST(HResultTest, DispatchErrors_RunTimeNumbers_ServerStatesKept) {
  struct Case {
    HRESULT hr;
    int32_t number;
  };
  const Case cases[] = {
      {DISP_E_UNKNOWNNAME, e::kNotSupported},
      {DISP_E_MEMBERNOTFOUND, e::kNotSupported},
      {DISP_E_BADPARAMCOUNT, e::kWrongArguments},
      {DISP_E_PARAMNOTOPTIONAL, e::kArgumentNotOptional},
      {DISP_E_PARAMNOTFOUND, e::kNamedArgumentNotFound},
      {DISP_E_TYPEMISMATCH, e::kTypeMismatch},
      {DISP_E_OVERFLOW, e::kOverflow},
      {DISP_E_BADINDEX, e::kSubscriptOutOfRange},
      {E_OUTOFMEMORY, e::kOutOfMemory},
      // A busy, hung or vanished server: the numbers stay the HRESULTs.
      {RPC_E_CALL_REJECTED, e::kCallRejected},
      {RPC_E_SERVERCALL_RETRYLATER, static_cast<int32_t>(0x8001010A)},
      {RPC_E_DISCONNECTED, e::kDisconnected},
      {HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE), e::kRpcServerUnavailable},
      {HRESULT_FROM_WIN32(RPC_S_CALL_FAILED), static_cast<int32_t>(0x800706BE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hr);
    const automation::Error error = ErrorFromHResult(c.hr);
    EXPECT_EQ(error.number(), c.number);
    EXPECT_FALSE(error.description().empty());
  }
}

TEST(ExcepInfoTest, FilledAndRead_ErrorKeptWhole) {
  const automation::Error raised(
      9, "DLL K57260 - CLASSE Module\n\r - SERVICE TestePoint - OBJET K57260",
      "Indice hors limites é", "aide.chm", 12);
  // Not initialised, so the test relies on FillExcepInfo to set what is read and freed below.
  EXCEPINFO info;
  FillExcepInfo(raised, &info);
  EXPECT_EQ(info.scode, static_cast<HRESULT>(0x800A0009));
  const automation::Error read = ErrorFromHResult(DISP_E_EXCEPTION, &info);
  ClearExcepInfo(&info);
  EXPECT_EQ(read.number(), 9);
  EXPECT_EQ(read.source(), raised.source());
  EXPECT_EQ(read.description(), raised.description());
  EXPECT_EQ(read.help_file(), "aide.chm");
  EXPECT_EQ(read.help_context(), 12);
}

HRESULT STDMETHODCALLTYPE FillLater(EXCEPINFO* e) {
  e->bstrDescription = SysAllocString(L"filled later");
  return S_OK;
}

TEST(ExcepInfoTest, CodeOfTheServersOwnAndDeferredFill_Read) {
  EXCEPINFO info{};
  // The number comes in wCode while scode stays 0, and the description is null until the callback
  // runs, so "filled later" proves that ErrorFromHResult called it.
  info.wCode = 1004;
  info.pfnDeferredFillIn = &FillLater;
  const automation::Error read = ErrorFromHResult(DISP_E_EXCEPTION, &info);
  ClearExcepInfo(&info);
  EXPECT_EQ(read.number(), 1004);
  EXPECT_EQ(read.description(), "filled later");
}

}  // namespace
}  // namespace com
