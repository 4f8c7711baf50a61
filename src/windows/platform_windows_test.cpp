// The composed platform reaches the system itself: a window, a file and the
// class registry that the system made or keeps are what the component's
// calls see, through texts no single code page holds.
#include "windows/platform_windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "automation/error_testing.h"
#include "automation/strings_windows.h"
// After the platform: the system's header names GetObject as a macro.
#include <windows.h>
#undef GetObject

namespace windows {
namespace {

namespace fs = std::filesystem;
using automation::platform::ToUtf16;
using automation::platform::ToUtf8;

TEST(SystemPlatformTest, EveryPart_AnsweredByTheSystem) {
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  {
    SystemPlatform system("C:\\Programmes\\K57260 Ωμέγα\\");
    win32::Platform& platform = system.platform();
    EXPECT_EQ(platform.component_folder, "C:\\Programmes\\K57260 Ωμέγα\\");

    const std::string title = "K57260 plateforme Ωμέγα 日本";
    const HWND window =
        CreateWindowExW(0, L"STATIC", ToUtf16(title).c_str(), WS_POPUP, 0, 0,
                        10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform.user32.FindWindowA("Static", title),
              static_cast<win32::Hwnd>(reinterpret_cast<uintptr_t>(window)));
    DestroyWindow(window);

    const fs::path folder =
        fs::temp_directory_path() /
        (L"k57260 plateforme Ωμέγα " + std::to_wstring(GetCurrentProcessId()));
    fs::create_directories(folder);
    std::ofstream(folder / L"Modèle 日本.xls").put('x');
    EXPECT_EQ(platform.files.Dir(ToUtf8(folder.wstring()) + "\\*.xls", 0),
              "Modèle 日本.xls");
    fs::remove_all(folder);

    automation::ExpectRaises(
        [&] { platform.objects.CreateObject("K57260.NoSuchClass"); },
        automation::Error::CannotCreateObject());
  }
  CoUninitialize();
}

}  // namespace
}  // namespace windows
