#include <windows.h>

#include <memory>
#include <string>

#include "automation/error.h"
#include "com_client/dispatch_object_windows.h"
#include "com_client/error_windows.h"
#include "com_client/text_windows.h"
#include "com_server/k57260_idl.h"
#include "core/identifiers.h"
#include "player/module_through_com.h"

namespace k57260::player {
namespace {

// The list the module hands back, called through its own interface.
class ComplementThroughCom : public host::ComplementInfo {
 public:
  // Takes the reference `list`.
  explicit ComplementThroughCom(::ComplementInfo* list) : list_(list) {}
  ~ComplementThroughCom() override { list_->Release(); }
  ComplementThroughCom(const ComplementThroughCom&) = delete;
  ComplementThroughCom& operator=(const ComplementThroughCom&) = delete;

  void add(const std::string& value) override {
    const com::Bstr text(value);
    Check(list_->add(text.get()));
  }
  int32_t count() override {
    long n = 0;
    Check(list_->count(&n));
    return n;
  }
  std::string item(int32_t noItem) override {
    com::Bstr text;
    Check(list_->item(noItem, text.put()));
    return text.text();
  }

 private:
  void Check(HRESULT hr) const {
    if (FAILED(hr)) throw com::ErrorFromCall(hr, list_, IID_ComplementInfo);
  }
  ::ComplementInfo* list_;
};

// What the host holds as the application, as the interface takes it: Nothing
// is a null pointer; an object of another component is its own IDispatch. An
// object of this process's own making has no IDispatch to hand.
IDispatch* DispatchOf(const automation::Ref<automation::Object>& application) {
  if (application.IsNothing()) return nullptr;
  const auto held = application.As<com::DispatchObject>();
  if (!held) throw automation::Error::TypeMismatch();
  return held->AddRefed();
}

// The application the module handed back, released by the interface's
// caller: the host keeps it as an automation object.
automation::Ref<automation::Object> HandedBack(IDispatch* dispatch) {
  if (!dispatch) return nullptr;
  automation::Ref<automation::Object> object = com::WrapDispatch(dispatch);
  dispatch->Release();
  return object;
}

class ModuleThroughCom : public host::AbstractModule {
 public:
  // Takes the apartment reference the creator made and the module's
  // reference.
  ModuleThroughCom(bool apartment, ::AbstractModule* module)
      : apartment_(apartment), module_(module) {}
  ~ModuleThroughCom() override {
    module_->Release();
    if (apartment_) CoUninitialize();
  }
  ModuleThroughCom(const ModuleThroughCom&) = delete;
  ModuleThroughCom& operator=(const ModuleThroughCom&) = delete;

  bool BravoNuance() override {
    VARIANT_BOOL value = VARIANT_FALSE;
    Check(module_->get_BravoNuance(&value));
    return value != VARIANT_FALSE;
  }
  automation::Ref<host::ComplementInfo> Complement() override {
    ::ComplementInfo* list = nullptr;
    Check(module_->get_Complement(&list));
    if (!list) return nullptr;
    return automation::Ref<host::ComplementInfo>(
        std::make_shared<ComplementThroughCom>(list));
  }
  std::string CauseErreur() override {
    com::Bstr code;
    Check(module_->get_CauseErreur(code.put()));
    return code.text();
  }
  bool ErreurGenerale() override {
    VARIANT_BOOL value = VARIANT_FALSE;
    Check(module_->get_ErreurGenerale(&value));
    return value != VARIANT_FALSE;
  }
  void Fermer() override { Check(module_->Fermer()); }
  void TestePoint() override { Check(module_->TestePoint()); }

  // The by-reference arguments come back whatever the call's outcome: the
  // module hands back the application it acquired before a failure too.
  void InitQuestion(int32_t ilQuestion, const std::string& isPathDossier,
                    automation::Ref<automation::Object>& ioApplication,
                    int32_t& ioHandleLogiciel,
                    std::optional<std::string> isPathModele) override {
    const com::Bstr folder(isPathDossier);
    const com::Bstr templates(isPathModele.value_or(""));
    IDispatch* application = DispatchOf(ioApplication);
    long handle = ioHandleLogiciel;
    const HRESULT hr = module_->InitQuestion(
        ilQuestion, folder.get(), &application, &handle, templates.get());
    ioApplication = HandedBack(application);
    ioHandleLogiciel = handle;
    Check(hr);
  }
  void Quitter(automation::Ref<automation::Object>& ioApplication,
               int32_t& ioHandleLogiciel) override {
    IDispatch* application = DispatchOf(ioApplication);
    long handle = ioHandleLogiciel;
    const HRESULT hr = module_->Quitter(&application, &handle);
    ioApplication = HandedBack(application);
    ioHandleLogiciel = handle;
    Check(hr);
  }

 private:
  void Check(HRESULT hr) const {
    if (FAILED(hr)) throw com::ErrorFromCall(hr, module_, IID_AbstractModule);
  }

  bool apartment_;
  ::AbstractModule* module_;
};

}  // namespace

bool CanHostThroughCom() { return true; }

automation::Ref<host::AbstractModule> CreateModuleThroughCom() {
  // The training player's thread is a single-threaded apartment; a thread
  // that already is one keeps it, and each module holds one reference to it.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const bool apartment = SUCCEEDED(init);
  CLSID clsid{};
  ::AbstractModule* module = nullptr;
  if (FAILED(CLSIDFromProgID(L"" K57260_PROGID_MODULE, &clsid)) ||
      FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER,
                              IID_AbstractModule,
                              reinterpret_cast<void**>(&module)))) {
    if (apartment) CoUninitialize();
    throw automation::Error::CannotCreateObject();
  }
  return automation::Ref<host::AbstractModule>(
      std::make_shared<ModuleThroughCom>(apartment, module));
}

}  // namespace k57260::player
