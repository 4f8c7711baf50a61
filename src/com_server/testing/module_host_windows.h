// For tests only: the host's side of the module's COM server, in this
// process. The module sits behind a COM object of the server and is called by
// its vtable, as the training player calls it, with the application reference
// and window handle the host keeps between its calls. Kept apart from the
// system's headers, whose macros would rename the simulation's members in the
// tests that use it.
#ifndef K57260_COM_SERVER_TESTING_MODULE_HOST_WINDOWS_H_
#define K57260_COM_SERVER_TESTING_MODULE_HOST_WINDOWS_H_

#include <cstdint>
#include <string>

#include "automation/object.h"
#include "core/host.h"

namespace com_server::testing {

class ModuleHost {
 public:
  // The module's COM object. The calls hand no list of the module's to the
  // host, so the server's exporter is not needed.
  explicit ModuleHost(automation::Ref<host::AbstractModule> module);
  ~ModuleHost();
  ModuleHost(const ModuleHost&) = delete;
  ModuleHost& operator=(const ModuleHost&) = delete;

  // The calls, each giving the HRESULT the host receives.
  int32_t InitQuestion(int32_t question, const std::string& folder);
  int32_t TestePoint();
  int32_t Fermer();
  int32_t Quitter();

  // The module's results, read as the host reads them.
  bool ErreurGenerale();
  std::string CauseErreur();

  // True while the host holds an application reference.
  bool HoldsApplication() const { return application_ != nullptr; }

 private:
  void* object_ = nullptr;       // the module's AbstractModule
  void* application_ = nullptr;  // the host's IDispatch of the application
  long handle_ = 0;
};

}  // namespace com_server::testing

#endif  // K57260_COM_SERVER_TESTING_MODULE_HOST_WINDOWS_H_
