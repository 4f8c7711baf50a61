// The out-of-process automation server of the client's tests: its class, how
// it is registered, and what its one object answers by name.
//   Value          property get and put (any Variant; Empty at first)
//   Join(First, Second, [Third])
//                  "First|Second|Third", "(missing)" for an omitted Third
//   Fail(Number, Source, Description)
//                  fails with that error through EXCEPINFO
//   NameLookups    how many GetIDsOfNames calls the object has answered
//   ProcessId      the server's process
//   Terminate()    returns, then the server's process ends at once
#ifndef K57260_COM_CLIENT_TEST_SERVER_TEST_SERVER_H_
#define K57260_COM_CLIENT_TEST_SERVER_TEST_SERVER_H_

// {245527A8-3312-4E17-A2E6-334AF4881532}
#define K57260_CLSID_TEST_SERVER                     \
  {                                                  \
    0x245527a8, 0x3312, 0x4e17, {                    \
      0xa2, 0xe6, 0x33, 0x4a, 0xf4, 0x88, 0x15, 0x32 \
    }                                                \
  }
#define K57260_CLSID_TEST_SERVER_TEXT L"{245527A8-3312-4E17-A2E6-334AF4881532}"
#define K57260_PROGID_TEST_SERVER L"K57260.TestServer"
#define K57260_TEST_SERVER_EXE L"k57260_test_server.exe"

#endif  // K57260_COM_CLIENT_TEST_SERVER_TEST_SERVER_H_
