#include <windows.h>

#include <cwchar>
#include <string_view>

#include "automation/strings_windows.h"
#include "player/testing/program.h"

namespace k57260::player::testing {
namespace {

using automation::platform::ToUtf16;

// `arg` as the C run time's command-line parsing gives it back: quoted when
// it holds a blank or a quote, quotes escaped, backslashes doubled only before
// a quote.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    return arg;
  std::wstring quoted = L"\"";
  for (auto it = arg.begin();; ++it) {
    size_t backslashes = 0;
    for (; it != arg.end() && *it == L'\\'; ++it) ++backslashes;
    if (it == arg.end()) {
      quoted.append(backslashes * 2, L'\\');
      break;
    }
    if (*it == L'"') {
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    quoted.push_back(*it);
  }
  return quoted + L"\"";
}

// A file handle the child inherits.
HANDLE Inherited(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(ToUtf16(path).c_str(), access,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The process's environment as a block for a child, the temporary folder
// (which the system takes from TMP, then TEMP) set to `temp` when given.
std::wstring Environment(const std::string& temp) {
  std::wstring block;
  wchar_t* const strings = GetEnvironmentStringsW();
  for (const wchar_t* v = strings; *v; v += wcslen(v) + 1) {
    const std::wstring_view variable(v);
    const bool replaced = !temp.empty() && (_wcsnicmp(v, L"TMP=", 4) == 0 ||
                                            _wcsnicmp(v, L"TEMP=", 5) == 0);
    if (!replaced) block.append(variable).push_back(L'\0');
  }
  FreeEnvironmentStringsW(strings);
  if (!temp.empty()) {
    for (const wchar_t* name : {L"TMP=", L"TEMP="})
      block.append(name).append(ToUtf16(temp)).push_back(L'\0');
  }
  block.push_back(L'\0');
  return block;
}

}  // namespace

int RunWithOutputs(const std::string& program,
                   const std::vector<std::string>& args, const std::string& temp,
                   const std::string& input_file, const std::string& out,
                   const std::string& err) {
  int status = -1;
  const HANDLE input = Inherited(input_file.empty() ? "NUL" : input_file,
                                 GENERIC_READ, OPEN_EXISTING);
  const HANDLE output = Inherited(out, GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE error = Inherited(err, GENERIC_WRITE, CREATE_ALWAYS);
  std::wstring command = Quoted(ToUtf16(program));
  for (const std::string& a : args) command += L" " + Quoted(ToUtf16(a));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  std::wstring environment = Environment(temp);
  PROCESS_INFORMATION process{};
  // With no application name, the system finds the program as a shell
  // would, adding its ".exe".
  if (input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE &&
      error != INVALID_HANDLE_VALUE &&
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                     CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr,
                     &startup, &process)) {
    DWORD exit_code = 0;
    if (WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(process.hProcess, &exit_code))
      status = static_cast<int>(exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  for (HANDLE h : {input, output, error})
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return status;
}

}  // namespace k57260::player::testing
