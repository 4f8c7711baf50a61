// Running objects and new objects by programmatic identifier: the system's own
// in-process dictionary class as the class to create, and a class of the
// tests' own that is only ever entered in the running-object table.
#include "windows/objects_windows.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>
// The system's GDI names one of its functions GetObject, as a macro; here the
// name is the run time's.
#undef GetObject

#include <string>
#include <vector>

#include "automation/error_testing.h"
#include "automation/variant.h"
#include "com_client/dispatch_object_windows.h"
#include "com_client/testing/classes_lock_windows.h"

namespace windows {
namespace {

using automation::Argument;
using automation::CallKind;
using automation::ExpectRaises;
using automation::Ref;
using automation::Variant;

// A class nobody serves: it is only ever entered in the running-object table.
// {6F1C2B1E-57A0-4C3B-9C57-2605726004A1}
const CLSID kActiveClass = {
    0x6f1c2b1e, 0x57a0, 0x4c3b, {0x9c, 0x57, 0x26, 0x05, 0x72, 0x60, 0x04, 0xa1}};
constexpr wchar_t kActiveClassText[] = L"{6F1C2B1E-57A0-4C3B-9C57-2605726004A1}";

// The classes, machine-wide (Wine's COM does not read a user's own), while the
// suite runs.
class SystemObjectServicesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    lock_ = new com::testing::ClassesLock;
    for (const auto& [key, data] : Keys()) {
      ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), nullptr,
                                REG_SZ, data.c_str(),
                                static_cast<DWORD>((data.size() + 1) *
                                                   sizeof(wchar_t))),
                ERROR_SUCCESS);
    }
  }
  static void TearDownTestSuite() {
    for (const auto& [key, data] : Keys()) {
      const std::wstring top = key.substr(0, key.find(L'\\', 17));
      RegDeleteTreeW(HKEY_LOCAL_MACHINE, top.c_str());
      RegDeleteKeyW(HKEY_LOCAL_MACHINE, top.c_str());
    }
    delete lock_;
  }
  static std::vector<std::pair<std::wstring, std::wstring>> Keys() {
    return {{L"Software\\Classes\\K57260.ActiveTest\\CLSID", kActiveClassText}};
  }

  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  }
  void TearDown() override { CoUninitialize(); }

  static inline com::testing::ClassesLock* lock_ = nullptr;
  SystemObjectServices objects_;
};

TEST_F(SystemObjectServicesTest, CreateObjectMakesANewObjectOfTheClass) {
  Ref<automation::Object> dictionary =
      objects_.CreateObject("Scripting.Dictionary");
  ASSERT_FALSE(dictionary.IsNothing());
  const std::vector<Argument> entry = {{"", Variant("clé")}, {"", Variant(1)}};
  dictionary->Invoke("Add", CallKind::kMethod, entry);
  EXPECT_EQ(dictionary->Invoke("Count", CallKind::kGet, {}), Variant(1));
  // Letter case of the identifier does not matter, as in the registry.
  Ref<automation::Object> other = objects_.CreateObject("scripting.dictionary");
  EXPECT_FALSE(automation::SameObject(dictionary, other));
  EXPECT_EQ(other->Invoke("Count", CallKind::kGet, {}), Variant(0));
}

TEST_F(SystemObjectServicesTest, GetObjectAnswersTheRegisteredRunningObject) {
  ExpectRaises([&] { objects_.GetObject("K57260.ActiveTest"); }, 429);
  Ref<automation::Object> server = objects_.CreateObject("Scripting.Dictionary");
  IDispatch* dispatch =
      static_cast<com::DispatchObject&>(*server).AddRefed();
  DWORD cookie = 0;
  const HRESULT hr = RegisterActiveObject(dispatch, kActiveClass,
                                          ACTIVEOBJECT_STRONG, &cookie);
  dispatch->Release();
  ASSERT_EQ(hr, S_OK);
  EXPECT_TRUE(automation::SameObject(objects_.GetObject("K57260.ActiveTest"),
                                     server));
  RevokeActiveObject(cookie, nullptr);
  ExpectRaises([&] { objects_.GetObject("K57260.ActiveTest"); }, 429);
}

TEST_F(SystemObjectServicesTest, NoSuchObjectIs429) {
  // A class that can be created but is not running.
  ExpectRaises([&] { objects_.GetObject("Scripting.Dictionary"); }, 429);
  for (const char* name : {"K57260.Absente", "", "Excel.application.11"}) {
    SCOPED_TRACE(name);
    ExpectRaises([&] { objects_.GetObject(name); }, 429);
    ExpectRaises([&] { objects_.CreateObject(name); }, 429);
  }
}

}  // namespace
}  // namespace windows
