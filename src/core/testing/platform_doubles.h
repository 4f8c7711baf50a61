// Test doubles of the platform (for tests only): gmock mocks of every platform
// interface, bundled into a win32::Platform. Strict by default, so that a test
// fails on any call it did not expect; a test that lets calls through sets its
// own expectations.
#ifndef K57260_CORE_TESTING_PLATFORM_DOUBLES_H_
#define K57260_CORE_TESTING_PLATFORM_DOUBLES_H_

#include <gmock/gmock.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "automation/object.h"
#include "automation/object_services.h"
#include "win32/files.h"
#include "win32/platform.h"
#include "win32/user32.h"

namespace k57260::testing {

class MockObjectServices : public automation::ObjectServices {
 public:
  MOCK_METHOD(automation::Ref<automation::Object>, GetObject,
              (std::string_view), (override));
  MOCK_METHOD(automation::Ref<automation::Object>, CreateObject,
              (std::string_view), (override));
};

class MockUser32 : public win32::User32 {
 public:
  using Name = std::optional<std::string>;
  MOCK_METHOD(win32::Hwnd, FindWindowA, (const Name&, const Name&), (override));
  MOCK_METHOD(win32::Hwnd, FindWindowExA,
              (win32::Hwnd, win32::Hwnd, const Name&, const Name&), (override));
  MOCK_METHOD(win32::Hwnd, GetParent, (win32::Hwnd), (override));
  MOCK_METHOD(win32::Hwnd, GetWindow, (win32::Hwnd, uint32_t), (override));
  MOCK_METHOD(int32_t, GetWindowLongA, (win32::Hwnd, int32_t), (override));
  MOCK_METHOD(int32_t, GetWindowTextA, (win32::Hwnd, std::string&, int32_t),
              (override));
  MOCK_METHOD(int32_t, IsWindowVisible, (win32::Hwnd), (override));
  MOCK_METHOD(int32_t, LockWindowUpdate, (win32::Hwnd), (override));
  MOCK_METHOD(int32_t, SendMessageA, (win32::Hwnd, uint32_t, uint32_t, int32_t),
              (override));
  MOCK_METHOD(int32_t, SetForegroundWindow, (win32::Hwnd), (override));
  MOCK_METHOD(int32_t, ShowWindow, (win32::Hwnd, int32_t), (override));
};

class MockKeyboard : public win32::Keyboard {
 public:
  MOCK_METHOD(void, SendKeys, (const std::string&, bool), (override));
};

class MockMessageQueue : public win32::MessageQueue {
 public:
  MOCK_METHOD(void, DoEvents, (), (override));
};

class MockFileSystem : public win32::FileSystem {
 public:
  MOCK_METHOD(void, SetAttr, (const std::string&, int), (override));
  MOCK_METHOD(void, Kill, (const std::string&), (override));
  MOCK_METHOD(void, Rename, (const std::string&, const std::string&),
              (override));
  MOCK_METHOD(std::string, Dir, (const std::string&, int), (override));
  MOCK_METHOD(int32_t, MakeSureDirectoryPathExists, (const std::string&),
              (override));
  MOCK_METHOD(char, Separator, (), (override));
  MOCK_METHOD(bool, IsSeparator, (char), (override));
};

// Every platform interface as a mock, strict unless another gmock mode is
// chosen (PlatformDoubles<::testing::NiceMock>), and the platform made of them.
template <template <class> class Mode = ::testing::StrictMock>
struct PlatformDoubles {
  Mode<MockObjectServices> objects;
  Mode<MockUser32> user32;
  Mode<MockKeyboard> keyboard;
  Mode<MockMessageQueue> messages;
  Mode<MockFileSystem> files;
  win32::Platform platform{objects,  user32, keyboard,
                           messages, files,  "/component/"};
};

}  // namespace k57260::testing

#endif  // K57260_CORE_TESTING_PLATFORM_DOUBLES_H_
