// What the desktop server's tests share: running the server's command line,
// and the server processes of the machine, so that a test can tell that none
// is left behind.
#ifndef K57260_DESKTOP_SERVER_TESTING_SERVERS_WINDOWS_H_
#define K57260_DESKTOP_SERVER_TESTING_SERVERS_WINDOWS_H_

#include <windows.h>
#include <tlhelp32.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "player/testing/program.h"

namespace desktop_server::testing {

// The source of the simulated spreadsheet's errors.
inline constexpr char kExcelSource[] = "Microsoft Office Excel";

// The folder of the test program, where the server lies beside it.
inline std::filesystem::path TestFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).parent_path();
}

// The exit status of the server run with `argument` (/RegServer ...).
inline int RunServer(const std::string& argument) {
  return k57260::player::testing::RunProgram(
             (TestFolder() / "k57260-desktop").string(), {argument})
      .status;
}

// The server processes of this machine.
inline std::vector<DWORD> ServerProcesses() {
  std::vector<DWORD> found;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, L"k57260-desktop.exe") == 0)
      found.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return found;
}

inline bool NoServerWithin(std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ServerProcesses().empty()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

}  // namespace desktop_server::testing

#endif  // K57260_DESKTOP_SERVER_TESTING_SERVERS_WINDOWS_H_
