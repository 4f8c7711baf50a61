// For tests only: K57260.dll beside the test program, registered and
// unregistered by the system's regsvr32 as an installer does.
#ifndef K57260_COM_SERVER_TESTING_REGSVR32_WINDOWS_H_
#define K57260_COM_SERVER_TESTING_REGSVR32_WINDOWS_H_

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace com_server::testing {

// The path of a file in the test program's folder.
inline std::wstring BesideTests(const wchar_t* name) {
  wchar_t path[MAX_PATH + 1] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1) + name;
}

inline const std::wstring kDll = BesideTests(L"K57260.dll");

// regsvr32's exit status for `arguments` followed by the DLL.
inline DWORD Regsvr32(const std::wstring& arguments) {
  std::wstring command =
      L"regsvr32.exe /s " + arguments + L" \"" + kDll + L"\"";
  STARTUPINFOW startup{sizeof(startup)};
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &startup, &process)) {
    ADD_FAILURE() << "regsvr32 did not start: " << GetLastError();
    return ~0u;
  }
  WaitForSingleObject(process.hProcess, 60000);
  DWORD status = ~0u;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return status;
}

}  // namespace com_server::testing

#endif  // K57260_COM_SERVER_TESTING_REGSVR32_WINDOWS_H_
