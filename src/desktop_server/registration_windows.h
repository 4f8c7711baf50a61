// The registry entries that make the simulated applications creatable by the
// programmatic identifiers of the real ones: each class of this server, under
// Software\Classes of a hive, with its identifiers, its local server (this
// executable, told which application to serve) and nothing else. The
// registration never takes an identifier that another server holds, so that it
// cannot take over a real installation, and the unregistration removes only
// what names this server's classes.
#ifndef K57260_DESKTOP_SERVER_REGISTRATION_WINDOWS_H_
#define K57260_DESKTOP_SERVER_REGISTRATION_WINDOWS_H_

#include <windows.h>

#include <string>
#include <vector>

namespace desktop_server {

// One class this server serves.
struct ServedClass {
  std::wstring clsid;        // "{...}", this server's own class identifier
  std::wstring description;  // the class's name in the registry
  std::wstring prog_id;      // the release-specific identifier
  std::wstring version_independent_prog_id;  // empty when the class has none
  std::wstring switch_name;  // the command-line switch that selects it: /Excel
};

// The simulated spreadsheet ("Excel.Application.11", "Excel.Application"),
// word processor ("Word.Application.11", "Word.Application") and the learner's
// control of a spreadsheet ("K57260.Desktop.Learner.1",
// "K57260.Desktop.Learner"), in this order.
const std::vector<ServedClass>& ServedClasses();

// The outcome of a registration.
struct RegistrationResult {
  HRESULT hr = S_OK;
  // On refusal, the identifier that belongs to another server.
  std::wstring foreign_prog_id;
};

// Writes the entries of `classes` below `classes_root` (a Software\Classes
// key), the local server being `exe_path`. Refuses with
// HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS), writing nothing, when one of the
// identifiers is there and names another class; on a failure part-way removes
// what it wrote.
RegistrationResult Register(HKEY classes_root,
                            const std::vector<ServedClass>& classes,
                            const std::wstring& exe_path);
// Removes the classes' keys, and each identifier only while it names this
// server's class; S_OK also when nothing is there.
HRESULT Unregister(HKEY classes_root, const std::vector<ServedClass>& classes);

}  // namespace desktop_server

#endif  // K57260_DESKTOP_SERVER_REGISTRATION_WINDOWS_H_
